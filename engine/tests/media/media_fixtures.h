// Fixtures of the input and sound tests: a running engine with a host
// window whose posted messages can be read back, and MIDI file building.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/windef.h"
#include "zelktest/TestSupport.h"

namespace mediatest {

struct Posted {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// QzInit on a test render engine and a window of this thread; QzEnd at the end.
class RunningEngine {
public:
    explicit RunningEngine(std::uint32_t startOptions = 3);
    ~RunningEngine();
    HWND Window() const { return window_; }
    bool Ok() const { return ok_; }
    // Takes the messages posted to the window so far.
    std::vector<Posted> TakeMessages();

private:
    zelktest::TempDir dir_;
    HWND window_ = nullptr;
    bool ok_ = false;
};

// A track of a standard MIDI file under construction.
class TrackBuilder {
public:
    TrackBuilder& Delta(std::uint32_t ticks);
    TrackBuilder& Bytes(std::initializer_list<std::uint8_t> bytes);
    // Channel message after a delta.
    TrackBuilder& Msg(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes);
    TrackBuilder& Tempo(std::uint32_t delta, std::uint32_t microsPerQuarter);
    TrackBuilder& SysEx(std::uint32_t delta, const std::vector<std::uint8_t>& body);  // F0 body
    TrackBuilder& Meta(std::uint32_t delta, std::uint8_t type, const std::string& data);
    TrackBuilder& End(std::uint32_t delta = 0);
    const std::string& Data() const { return data_; }

private:
    std::string data_;
};

std::string MidiFile(std::uint16_t format, std::uint16_t division, const std::vector<TrackBuilder>& tracks);
std::string RmidFile(const std::string& midi);

}  // namespace mediatest
