// The program ZELK: the application object runs MFC's start-up and loop.
#include "app/UIKWinApp.h"

int main(int argc, char** argv) {
    // The application objects live in the application's library; handing
    // the arguments to theApp links them into the program.
    theApp.SetArguments(argc, argv);
    return AfxWinMain();
}
