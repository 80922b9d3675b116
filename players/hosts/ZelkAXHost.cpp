// ZelkAXHost: plays a composition in the ActiveX player control, embedded
// as a page embeds it, and keeps the last frame as a PNG whose path it
// prints. Headless it plays 300 frames; with --window (and a display) it
// plays in a window until the window is closed, or for --seconds.
#include <cstdio>
#include <filesystem>

#include "ZelkAXIds.h"
#include "hosts/ControlContainer.h"
#include "hosts/HostProgram.h"
#include "sys/debugout.h"

namespace {
constexpr const char* kRefused = "ZelkAX: refused: ";
}  // namespace

int main(int argc, char** argv) {
    hosts::HostOptions o;
    std::string error;
    if (!hosts::ParseHostOptions(argc, argv, &o, &error)) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), hosts::HostUsage("ZelkAXHost").c_str());
        return 2;
    }
    if (o.window && WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        std::fprintf(stderr, "ZelkAXHost: no display, playing headless\n");
    if (!o.window) WinSetBackend(WinBackend::Headless);
    const bool onScreen = WinGetBackend() == WinBackend::Sdl;
    const hosts::PlayLength length = hosts::PlayLengthOf(o, onScreen);
    const int frames = length.frames;
    hosts::EndDownloadsWithTheTime(length);
    if (o.out.empty()) o.out = "ZelkAXHost-last-frame.png";

    // Installed beside this program, as the player folder wants it.
    hosts::ControlContainer container(hosts::ProgramFolder() + "ZelkAX.so");
    if (FAILED(container.RegisterResult())) {
        std::fprintf(stderr, "ZelkAXHost: the control could not be registered (0x%08X)\n",
                     static_cast<unsigned>(container.RegisterResult()));
        return 1;
    }
    o.parameters["FileToLoad"] = o.composition;
    // The control says on its console what a page may not make it read,
    // as it loads or later, when a redirect leads elsewhere.
    zsys::DebugOutputCapture console;
    auto refusal = [&console] {
        for (const std::string& text : console.Texts())
            if (text.rfind(kRefused, 0) == 0 && hosts::RefusalEndsThePlay(text)) return text;
        return std::string();
    };
    const HRESULT r = container.Embed(o.page, o.parameters, o.width, o.height);
    if (FAILED(r)) {
        std::fprintf(stderr, "ZelkAXHost: the control could not be embedded (0x%08X)\n", static_cast<unsigned>(r));
        return 1;
    }
    if (const std::string refused = refusal(); !refused.empty()) {
        std::fprintf(stderr, "ZelkAXHost: %s", refused.c_str());
        container.Close();
        return 1;
    }
    if (!hosts::PlayerEngineRunning()) {
        std::fprintf(stderr, "ZelkAXHost: the player could not start its engine\n");
        return 1;
    }
    hosts::WatchClose(container.Window());
    // A refusal said later (a loading transition whose redirect leads
    // elsewhere, fetched while the page plays) ends the play as one said
    // at once does.
    const hosts::PlayEnd end =
        hosts::RunFrames(container.Window(), length, {}, [&refusal] { return !refusal().empty(); });
    if (end == hosts::PlayEnd::Stopped) {
        std::fprintf(stderr, "ZelkAXHost: %s", refusal().c_str());
        container.Close();
        return 1;
    }
    if (end != hosts::PlayEnd::Played) {
        if (const std::string refused = refusal(); !refused.empty())
            std::fprintf(stderr, "ZelkAXHost: %s", refused.c_str());
        std::fprintf(stderr, "%s\n", hosts::PlayEndMessage("ZelkAXHost", end, o.composition, frames).c_str());
    }
    // The last frame stays on screen while it is kept.
    container.Call(zelkax::kDispPause, {}, nullptr);
    const std::string saved = hosts::SaveFrame(container.PlayerWindow(), o.out);
    container.Close();
    if (saved.empty()) {
        std::fprintf(stderr, "ZelkAXHost: the frame could not be saved to %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s\n", saved.c_str());
    return end == hosts::PlayEnd::Played ? 0 : 1;
}
