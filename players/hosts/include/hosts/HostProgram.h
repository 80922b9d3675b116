// What the two host programs share: their command line, the window
// back-end, the wait for the engine's frames while the UI thread's
// messages are pumped, and the saving of the player's last frame.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "win/windows.h"

namespace hosts {

// The largest side of the page a host plays in. The window's surface, the
// render engine's buffers and the frame kept take about 20 bytes a pixel:
// 4096x4096 plays the sample in about 460 MB, twice that side would take
// four times as much.
constexpr int kMaxWindowSide = 4096;

struct HostOptions {
    std::string composition;  // path or address of the composition
    std::string page;         // the page's address ("" for none)
    std::map<std::string, std::string> parameters;
    int width = 640, height = 480;
    int frames = -1;    // -1: 300 headless, until the window closes with --window
    int seconds = 120;  // the longest wait for the frames
    // --seconds was given: with --window and no --frames, the time the
    // window plays before the host ends.
    bool secondsGiven = false;
    bool window = false;  // on screen through SDL2 when a display is present
    std::string out;      // the PNG of the last frame
};

// Reads the command line into the program's text (names and values in its
// code page); false (with the reason) on a bad argument.
bool ParseHostOptions(int argc, char** argv, HostOptions* options, std::string* error);
std::string HostUsage(const char* program);
// The folder of the running program, ending in a separator.
std::string ProgramFolder();

// Marks a page window so that closing it (the window's close button) is
// only recorded: the host then keeps the last frame before it goes.
void WatchClose(HWND page);
bool CloseRequested(HWND page);

// How a wait for the frames ended.
enum class PlayEnd {
    Played,      // the frames were reached, or the page was closed
    TimedOut,    // the time ran out first
    Unreadable,  // the player gave the composition up and ended its engine
};

// Whether the embedded player has its engine running; a player that could
// not start it shows its failure picture from the start.
bool PlayerEngineRunning();

// Pumps the UI thread's messages (and `pump`, when given, each turn) until
// the engine processed `frames` frames, the page was closed (`frames` < 0),
// the time ran out, or the player ended its engine: it does so when the
// composition cannot be downloaded or read, and shows its failure picture
// instead.
// With `timeIsTheEnd` the time running out ends the play as played, and
// does so whatever `frames` is.
PlayEnd RunFrames(HWND page, int frames, int seconds, const std::function<void()>& pump = {},
                  bool timeIsTheEnd = false);
// The frames a host waits for (-1: until the page closes) and whether the
// end of `options.seconds` ends the play as played: headless 300 frames
// unless --frames says, on screen until the window closes, or for
// --seconds when it is given without --frames.
struct PlayLength {
    int frames = -1;
    bool timeIsTheEnd = false;
};
PlayLength PlayLengthOf(const HostOptions& options, bool onScreen);
// When the host's time (`options.seconds` from now) ends its play, it also
// ends every download the player makes in its process: a file that never
// comes (a server that accepts and never answers) holds no thread, the
// player's stop or the host past it. Nothing when the host plays until its
// window closes.
void EndDownloadsWithTheTime(const HostOptions& options, const PlayLength& length);

// Whether a refusal the player said (a line of its console) leaves it
// nothing to play: a file the composition names that the page may not make
// it read is refused alone, and the composition plays on without it
// whenever the refusal comes.
bool RefusalEndsThePlay(const std::string& text);

// The line a host prints when the wait ended otherwise than Played.
std::string PlayEndMessage(const char* program, PlayEnd end, const std::string& composition, int frames);

// Saves the window's pixels as PNG; the absolute path as the machine names
// it (to print), "" on failure.
std::string SaveFrame(HWND window, const std::string& path);

}  // namespace hosts
