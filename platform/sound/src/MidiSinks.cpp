// The MIDI sinks: the process-wide choice, the recorder and FluidSynth.
#include <fluidsynth.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "SoundLog.h"
#include "sound/midisink.h"
#include "sys/clock.h"

namespace zsnd {

namespace {
std::atomic<MidiSink*> gMidiSink{nullptr};
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}  // namespace

void SetMidiSink(MidiSink* sink) { gMidiSink = sink; }

MidiSink* GetMidiSink() {
    if (MidiSink* s = gMidiSink.load()) return s;
    // Made once, on first use, and kept for the life of the process.
    static FluidSynthSink* synth = new FluidSynthSink();
    return synth;
}

void RecordingMidiSink::ShortMessage(std::uint32_t message) {
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back({timeGetTime(), message, {}});
}

void RecordingMidiSink::LongMessage(const std::uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> g(lock_);
    entries_.push_back({timeGetTime(), 0, std::vector<std::uint8_t>(data, data + size)});
}

std::vector<RecordingMidiSink::Entry> RecordingMidiSink::Entries() const {
    std::lock_guard<std::mutex> g(lock_);
    return entries_;
}

void RecordingMidiSink::Clear() {
    std::lock_guard<std::mutex> g(lock_);
    entries_.clear();
}

struct FluidSynthSink::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    bool fontLoaded = false;
    std::mutex lock;
};

FluidSynthSink::FluidSynthSink(const char* soundFont, bool withAudioDriver) : impl_(new Impl) {
    // Warnings and errors go to the host's sink, not the terminal (a
    // machine without a sound card is normal for a player); the rest is
    // dropped.
    log::RouteLibraryLogs();
    fluid_set_log_function(FLUID_PANIC, &log::Fluid, nullptr);
    fluid_set_log_function(FLUID_ERR, &log::Fluid, nullptr);
    fluid_set_log_function(FLUID_WARN, &log::Fluid, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    impl_->settings = new_fluid_settings();
    if (!impl_->settings) return;
    fluid_settings_setnum(impl_->settings, "synth.sample-rate", 44100.0);
    impl_->synth = new_fluid_synth(impl_->settings);
    if (!impl_->synth) return;
    const char* font = soundFont ? soundFont : kDefaultSoundFont;
    impl_->fontLoaded = fluid_synth_sfload(impl_->synth, font, 1) != FLUID_FAILED;
    if (withAudioDriver && impl_->fontLoaded) impl_->driver = new_fluid_audio_driver(impl_->settings, impl_->synth);
}

FluidSynthSink::~FluidSynthSink() {
    if (impl_->driver) delete_fluid_audio_driver(impl_->driver);
    if (impl_->synth) delete_fluid_synth(impl_->synth);
    if (impl_->settings) delete_fluid_settings(impl_->settings);
    delete impl_;
}

bool FluidSynthSink::Ok() const { return impl_->synth && impl_->fontLoaded; }

void FluidSynthSink::ShortMessage(std::uint32_t message) {
    if (!impl_->synth) return;
    std::lock_guard<std::mutex> g(impl_->lock);
    int status = message & 0xFF, d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(impl_->synth, ch, d1);
        break;
    case 0x90:
        if (d2)
            fluid_synth_noteon(impl_->synth, ch, d1, d2);
        else
            fluid_synth_noteoff(impl_->synth, ch, d1);
        break;
    case 0xA0:
        fluid_synth_key_pressure(impl_->synth, ch, d1, d2);
        break;
    case 0xB0:
        fluid_synth_cc(impl_->synth, ch, d1, d2);
        break;
    case 0xC0:
        fluid_synth_program_change(impl_->synth, ch, d1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(impl_->synth, ch, d1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(impl_->synth, ch, d1 | (d2 << 7));
        break;
    default:
        break;
    }
}

void FluidSynthSink::LongMessage(const std::uint8_t* data, std::size_t size) {
    if (!impl_->synth || size < 2) return;
    // FluidSynth takes the bytes between F0 and F7.
    std::size_t first = data[0] == 0xF0 ? 1 : 0;
    std::size_t last = data[size - 1] == 0xF7 ? size - 1 : size;
    if (last <= first) return;
    std::lock_guard<std::mutex> g(impl_->lock);
    fluid_synth_sysex(impl_->synth, reinterpret_cast<const char*>(data + first), static_cast<int>(last - first),
                      nullptr, nullptr, nullptr, 0);
}

void FluidSynthSink::Render(std::int16_t* stereo, int frames) {
    if (!impl_->synth || !stereo || frames <= 0) return;
    std::lock_guard<std::mutex> g(impl_->lock);
    fluid_synth_write_s16(impl_->synth, frames, stereo, 0, 2, stereo, 1, 2);
}

}  // namespace zsnd
