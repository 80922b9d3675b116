/*
 * Starts an engine on a hidden host window for tests and builds MIDI files in memory byte by byte.
 * RunningEngine ties plug-in folder, window and engine to one object, and its destructor undoes
 * them in reverse. TrackBuilder appends events to a byte string, and MidiFile then puts the chunk
 * headers with their lengths around the finished tracks. RmidFile can wrap that result once more.
 */
#include "media_fixtures.h"

#include <filesystem>

#include "Qz2/QzEngine.h"
#include "Qz2/QzRenderEngine.h"
#include "win/winuser.h"

namespace mediatest {

namespace {
// The static initialiser registers the class on first use only, since registering the same name a
// second time would fail.
const char* ClassName() {
    static const char* name = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "MediaTestHost";
        RegisterClass(&wc);
        return "MediaTestHost";
    }();
    return name;
}

// Writes the low bytes of v, highest first, as MIDI files need. For example, 500000 in 3 bytes
// gives 07 A1 20.
void PutBe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Seven bits go into each byte, and all but the last carry the top bit. The loop collects them
// lowest first and then writes them backwards: 480 becomes 83 60. Five bytes are enough for 32
// bits.
void PutVlq(std::string& s, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n) s.push_back(static_cast<char>(buf[--n]));
}
}  // namespace

RunningEngine::RunningEngine(std::uint32_t startOptions) {
    // The plug-in gets a folder of its own, because the engine is given a folder to parse and not
    // a file.
    std::filesystem::copy_file(MEDIA_RENDER_ENGINE, dir_ / "engine.so");
    QzParseRenderDll(dir_.Path().c_str());
    window_ =
        CreateWindowEx(0, ClassName(), "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // The descriptions of folders parsed before stay listed for the life
    // of the library: this folder's plug-in is the last one.
    ok_ = window_ && QzInit(window_, QzGetRenderEngineCount() - 1, startOptions) == QZ_OK;
}

RunningEngine::~RunningEngine() {
    // The engine ends only if it started, and before the window it was given is destroyed.
    if (ok_) QzEnd();
    if (window_) DestroyWindow(window_);
}

std::vector<Posted> RunningEngine::TakeMessages() {
    std::vector<Posted> out;
    MSG msg;
    // Removes messages without waiting, so a second call returns only what was posted since.
    while (PeekMessage(&msg, window_, 0, 0, PM_REMOVE))
        out.push_back({msg.message, static_cast<std::uintptr_t>(msg.wParam), static_cast<std::intptr_t>(msg.lParam)});
    return out;
}

TrackBuilder& TrackBuilder::Delta(std::uint32_t ticks) {
    PutVlq(data_, ticks);
    return *this;
}
TrackBuilder& TrackBuilder::Bytes(std::initializer_list<std::uint8_t> bytes) {
    for (auto b : bytes) data_.push_back(static_cast<char>(b));
    return *this;
}
TrackBuilder& TrackBuilder::Msg(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    return Delta(delta).Bytes(bytes);
}
TrackBuilder& TrackBuilder::Tempo(std::uint32_t delta, std::uint32_t t) {
    Delta(delta).Bytes({0xFF, 0x51, 0x03});
    PutBe(data_, t, 3);
    return *this;
}
TrackBuilder& TrackBuilder::SysEx(std::uint32_t delta, const std::vector<std::uint8_t>& body) {
    Delta(delta).Bytes({0xF0});
    // The length counts the body alone, without the F0 in front.
    PutVlq(data_, static_cast<std::uint32_t>(body.size()));
    for (auto b : body) data_.push_back(static_cast<char>(b));
    return *this;
}
TrackBuilder& TrackBuilder::Meta(std::uint32_t delta, std::uint8_t type, const std::string& d) {
    Delta(delta).Bytes({0xFF, type});
    PutVlq(data_, static_cast<std::uint32_t>(d.size()));
    data_ += d;
    return *this;
}
TrackBuilder& TrackBuilder::End(std::uint32_t delta) { return Delta(delta).Bytes({0xFF, 0x2F, 0x00}); }

std::string MidiFile(std::uint16_t format, std::uint16_t division, const std::vector<TrackBuilder>& tracks) {
    std::string f = "MThd";
    // The header takes 14 bytes in all, so the first track's magic is at offset 14, its length at
    // 18 and its events at 22.
    PutBe(f, 6, 4);
    PutBe(f, format, 2);
    PutBe(f, static_cast<std::uint32_t>(tracks.size()), 2);
    PutBe(f, division, 2);
    for (const auto& t : tracks) {
        f += "MTrk";
        PutBe(f, static_cast<std::uint32_t>(t.Data().size()), 4);
        f += t.Data();
    }
    return f;
}

std::string RmidFile(const std::string& midi) {
    auto le = [](std::string& s, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::string body = "RMID";
    // A small chunk stands before the data, so a reader has to skip by size to find the song.
    body += "INFO";
    le(body, 2);
    body += "ab";
    body += "data";
    le(body, static_cast<std::uint32_t>(midi.size()));
    body += midi;
    // RIFF chunks are padded to an even length. The pad byte counts in the outer size but not in
    // the size of the data chunk.
    if (midi.size() & 1) body.push_back('\0');
    std::string f = "RIFF";
    le(f, static_cast<std::uint32_t>(body.size()));
    return f + body;
}

}  // namespace mediatest
