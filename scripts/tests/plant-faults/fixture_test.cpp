// The tiny test program of the fault-planting tool's fixture: it fails
// (exit 1) when Larger answers wrongly. Asked to, it hangs instead, after
// saying so in the file "hanging", so that the tool's test can stop the tool
// while a fault is planted.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "fixture.h"

int main() {
    if (Larger(2, 5) != 5 || Larger(7, 1) != 7) {
        if (std::getenv("PLANT_FIXTURE_HANG")) {
            std::fclose(std::fopen("hanging", "w"));
            sleep(60);
        }
        std::puts("Larger answers wrongly");
        return 1;
    }
    return CallsLabelled() == 3 ? 0 : 1;
}
