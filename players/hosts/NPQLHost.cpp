// NPQLHost: plays a composition in the browser plug-in, embedded as a
// browser embeds it (the page's stream delivered as a file, from a local
// path at once or from an address as it arrives), and keeps the last frame
// as a PNG whose path it prints. The plug-in finds its folder through the
// ActiveX control's registration, which this host makes first.
#include <chrono>
#include <cstdio>
#include <thread>

#include "hosts/HostProgram.h"
#include "hosts/PluginBrowser.h"
#include "sys/files.h"
#include "sys/module.h"

namespace {

// A relative name is taken from the working directory, else from beside
// the program; addresses stand as they are.
std::string StreamUrl(const std::string& name) {
    if (name.find("://") != std::string::npos || name.rfind("file:", 0) == 0 || name.rfind("FILE:", 0) == 0)
        return name;
    char full[MAX_PATH];
    if (zsys::FileExists(name.c_str()) && GetFullPathName(name.c_str(), sizeof full, full, nullptr)) return full;
    return hosts::ProgramFolder() + name;
}

bool RegisterControl() {
    HMODULE control = LoadLibraryA((hosts::ProgramFolder() + "ZelkAX.so").c_str());
    if (!control) return false;
    using RegisterFn = HRESULT (*)();
    auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(control, "DllRegisterServer"));
    return reg && reg() == S_OK;
}

// The plug-in refuses a composition the page may not name as soon as its
// stream opens; the host then says why (the plug-in's status line) and ends.
bool RefusedStream(hosts::PluginBrowser& browser, std::chrono::steady_clock::time_point until) {
    while (!browser.StreamOpened() && !browser.StreamFinished() && std::chrono::steady_clock::now() < until)
        if (!browser.Pump()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!browser.StreamRefused()) return false;
    const auto texts = browser.StatusTexts();
    std::fprintf(stderr, "NPQLHost: %s\n", texts.empty() ? "the composition was refused" : texts.back().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    hosts::HostOptions o;
    std::string error;
    if (!hosts::ParseHostOptions(argc, argv, &o, &error)) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), hosts::HostUsage("NPQLHost").c_str());
        return 2;
    }
    if (o.window && WinSetBackend(WinBackend::Sdl) != WinBackend::Sdl)
        std::fprintf(stderr, "NPQLHost: no display, playing headless\n");
    if (!o.window) WinSetBackend(WinBackend::Headless);
    const bool onScreen = WinGetBackend() == WinBackend::Sdl;
    const hosts::PlayLength length = hosts::PlayLengthOf(o, onScreen);
    const int frames = length.frames;
    hosts::EndDownloadsWithTheTime(length);
    if (o.out.empty()) o.out = "NPQLHost-last-frame.png";
    if (!RegisterControl())
        std::fprintf(stderr, "NPQLHost: the ActiveX control beside this program could not be registered\n");

    hosts::PluginBrowser::Options bo;
    bo.width = o.width;
    bo.height = o.height;
    bo.page = o.page;
    hosts::PluginBrowser browser(hosts::ProgramFolder() + "NPQL.so", bo);
    if (!browser.Loaded() || browser.InitializeResult() != NPERR_NO_ERROR) {
        std::fprintf(stderr, "NPQLHost: the plug-in could not be loaded\n");
        return 1;
    }
    hosts::WatchClose(browser.Window());
    if (browser.Embed() != NPERR_NO_ERROR) {
        std::fprintf(stderr, "NPQLHost: the plug-in refused the page\n");
        return 1;
    }
    // A local composition is delivered at once, so the engine is looked at
    // before it arrives.
    if (!hosts::PlayerEngineRunning()) {
        std::fprintf(stderr, "NPQLHost: the player could not start its engine\n");
        return 1;
    }
    // A page names its composition relative to itself, as in a browser.
    const std::string url = o.page.empty() ? StreamUrl(o.composition) : browser.Resolve(o.composition);
    if (!browser.OpenStream(url)) {
        std::fprintf(stderr, "NPQLHost: the plug-in refused the page\n");
        return 1;
    }
    if (RefusedStream(browser, length.ends)) return 1;
    const hosts::PlayEnd end = hosts::RunFrames(browser.Window(), length, [&] { browser.Pump(); });
    if (end != hosts::PlayEnd::Played) {
        // A redirect the plug-in refused ends the stream after it opened.
        for (const std::string& text : browser.StatusTexts())
            if (text.rfind("Zelk: refused: ", 0) == 0) std::fprintf(stderr, "NPQLHost: %s\n", text.c_str());
        std::fprintf(stderr, "%s\n", hosts::PlayEndMessage("NPQLHost", end, o.composition, frames).c_str());
    }
    // The plug-in's own Pause command keeps the last frame on screen.
    if (HWND player = browser.PlayerWindow()) SendMessage(player, WM_COMMAND, 105, 0);
    const std::string saved = hosts::SaveFrame(browser.PlayerWindow(), o.out);
    browser.Destroy();
    if (saved.empty()) {
        std::fprintf(stderr, "NPQLHost: the frame could not be saved to %s\n", o.out.c_str());
        return 1;
    }
    std::printf("%s\n", saved.c_str());
    return end == hosts::PlayEnd::Played ? 0 : 1;
}
