// Writes the fuzzer's seed files: the sound scene, the damaged files and a
// small grid, one file each, into the folder named on the command line.
#include <cstdio>
#include <fstream>
#include <string>

#include "Cases3DS.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    write("rich.3ds", cases3ds::RichScene());
    write("grid.3ds", cases3ds::GridFile(cases3ds::MakeGrid(5, 4)));
    int n = 0;
    for (const cases3ds::Damaged& c : cases3ds::DamagedFiles()) {
        char name[32];
        std::snprintf(name, sizeof name, "damaged-%02d.3ds", n++);
        write(name, c.bytes);
    }
    return 0;
}
