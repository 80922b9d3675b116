// The program ZELK: the application object runs MFC's start-up and loop.
#include <cstdlib>

#include "app/UIKWinApp.h"

int main(int argc, char** argv) {
    // On screen, interrupt and termination signals end the program as they
    // do headless, rather than being kept by the display library.
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 0);
    // The sound library's own diagnostics (a machine without a sound device
    // is normal) would fill the status console with its lines; the sound
    // layer says once, in our words, that there is no device. A level the
    // user set is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // The application objects live in the application's library; handing
    // the arguments to theApp links them into the program.
    theApp.SetArguments(argc, argv);
    return AfxWinMain();
}
