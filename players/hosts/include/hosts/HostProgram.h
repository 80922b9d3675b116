// What the two host programs share: their command line, the window
// back-end, the wait for the engine's frames while the UI thread's
// messages are pumped, and the saving of the player's last frame.
#pragma once

#include <chrono>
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
    Stopped,     // the host's own test ended it (a refusal the player said)
};

// Whether the embedded player has its engine running; a player that could
// not start it shows its failure picture from the start.
bool PlayerEngineRunning();

// The frames a host waits for (-1: until the page closes), whether the end
// of its time ends the play as played, and when that time ends:
// headless 300 frames unless --frames says, on screen until the window
// closes, or for --seconds when it is given without --frames. The time
// (`options.seconds`) counts from the moment the length is decided, the
// host's start, so that what the host does before it waits for the frames
// (embedding the player) is counted in it.
struct PlayLength {
    int frames = -1;
    bool timeIsTheEnd = false;
    std::chrono::steady_clock::time_point ends{};
    // Whether the time ends the play (else only the page's close does).
    bool Timed() const { return frames >= 0 || timeIsTheEnd; }
};
PlayLength PlayLengthOf(const HostOptions& options, bool onScreen);
// When the host's time ends its play, it also ends every download the
// player makes in its process: a file that never comes (a server that
// accepts and never answers, or one that trickles) holds no thread, the
// player's stop or the host past it. Nothing when the host plays until its
// window closes.
void EndDownloadsWithTheTime(const PlayLength& length);

// Pumps the UI thread's messages (and `pump`, when given, each turn) until
// the engine processed `length.frames` frames, the page was closed, the
// time ran out (when the length is timed), or the player ended its engine:
// it does so when the composition cannot be downloaded or read, and shows
// its failure picture instead.
// With `length.timeIsTheEnd` the time running out ends the play as played,
// and does so whatever the frames are. `stop`, when given, is asked each
// turn and ends the play as Stopped when it answers true.
// When it returns, every download of the process has ended: what the host
// does next (keeping the last frame, closing the page) waits for none.
PlayEnd RunFrames(HWND page, const PlayLength& length, const std::function<void()>& pump = {},
                  const std::function<bool()>& stop = {});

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
