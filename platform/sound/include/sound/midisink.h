// Where MIDI streams send their messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zsnd {

class MidiSink {
public:
    virtual ~MidiSink() = default;
    // A channel message: status | data1 << 8 | data2 << 16.
    virtual void ShortMessage(std::uint32_t message) = 0;
    // A system-exclusive message, F0 byte included when the sender gave it.
    virtual void LongMessage(const std::uint8_t* data, std::size_t size) = 0;
};

// The sink of every stream opened from now on; null restores the default
// (the FluidSynth synthesizer). The caller keeps the sink alive while
// streams use it.
void SetMidiSink(MidiSink* sink);
MidiSink* GetMidiSink();

// Records every message with the millisecond clock (timeGetTime) reading.
class RecordingMidiSink : public MidiSink {
public:
    struct Entry {
        std::uint32_t time;
        std::uint32_t message;            // 0 for a long message
        std::vector<std::uint8_t> bytes;  // long message bytes
    };
    void ShortMessage(std::uint32_t message) override;
    void LongMessage(const std::uint8_t* data, std::size_t size) override;
    std::vector<Entry> Entries() const;
    void Clear();

private:
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

// The General MIDI synthesizer. It plays through the sound card when
// FluidSynth finds an audio driver; without one it still synthesizes, and
// Render pulls its output (interleaved stereo, 44100 Hz).
class FluidSynthSink : public MidiSink {
public:
    // Null sound font: the system's General MIDI font.
    explicit FluidSynthSink(const char* soundFont = nullptr, bool withAudioDriver = true);
    ~FluidSynthSink() override;
    bool Ok() const;  // the synthesizer exists and its sound font loaded
    void ShortMessage(std::uint32_t message) override;
    void LongMessage(const std::uint8_t* data, std::size_t size) override;
    void Render(std::int16_t* stereo, int frames);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace zsnd
