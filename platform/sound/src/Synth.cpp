// The FluidSynth synthesizer behind FluidSynthSink, a module of its own that
// the sink loads when the first synthesizer is made (src/Synth.h says why).
#include "Synth.h"

#include <fluidsynth.h>

#include <mutex>

namespace zsnd {
namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// State behind the handle. Each pointer stays null when its step in Create failed, so the calls
// below test synth before using it.
struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    bool fontLoaded = false;
    // Keeps messages and rendering from overlapping. FluidSynth's own driver thread doesn't take
    // it.
    std::mutex lock;
};

void* Create(const char* soundFont, bool withAudioDriver, MidiSynthLog log) {
    // FluidSynth's log functions are process-wide, so the latest Create decides where the messages
    // of every synthesizer go. A null function drops that level.
    fluid_set_log_function(FLUID_PANIC, log, nullptr);
    fluid_set_log_function(FLUID_ERR, log, nullptr);
    fluid_set_log_function(FLUID_WARN, log, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    auto* s = new Synth;
    s->settings = new_fluid_settings();
    if (!s->settings) return s;
    fluid_settings_setnum(s->settings, "synth.sample-rate", 44100.0);
    s->synth = new_fluid_synth(s->settings);
    if (!s->synth) return s;
    const char* font = soundFont ? soundFont : kDefaultSoundFont;
    // The 1 makes FluidSynth reassign the channels' programs from the new font.
    s->fontLoaded = fluid_synth_sfload(s->synth, font, 1) != FLUID_FAILED;
    // The driver starts pulling sound at once, so it comes after the font.
    if (withAudioDriver && s->fontLoaded) s->driver = new_fluid_audio_driver(s->settings, s->synth);
    return s;
}

void Destroy(void* handle) {
    auto* s = static_cast<Synth*>(handle);
    // Reverse order of creation: the driver still renders from the synth, and both use the
    // settings.
    if (s->driver) delete_fluid_audio_driver(s->driver);
    if (s->synth) delete_fluid_synth(s->synth);
    if (s->settings) delete_fluid_settings(s->settings);
    delete s;
}

bool Ok(const void* handle) {
    auto* s = static_cast<const Synth*>(handle);
    return s->synth && s->fontLoaded;
}

void ShortMessage(void* handle, std::uint32_t message) {
    auto* s = static_cast<Synth*>(handle);
    if (!s->synth) return;
    std::lock_guard<std::mutex> g(s->lock);
    // The status is in the low byte: 0x007F3C90 gives status 0x90, channel 0, d1 60 and d2 127.
    int status = message & 0xFF, d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    int ch = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(s->synth, ch, d1);
        break;
    case 0x90:
        // By MIDI convention a note on with velocity 0 is a note off.
        if (d2)
            fluid_synth_noteon(s->synth, ch, d1, d2);
        else
            fluid_synth_noteoff(s->synth, ch, d1);
        break;
    case 0xA0:
        fluid_synth_key_pressure(s->synth, ch, d1, d2);
        break;
    case 0xB0:
        fluid_synth_cc(s->synth, ch, d1, d2);
        break;
    case 0xC0:
        fluid_synth_program_change(s->synth, ch, d1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(s->synth, ch, d1);
        break;
    case 0xE0:
        // Two 7-bit halves, low one first: d1 0 and d2 64 give 8192, the centre.
        fluid_synth_pitch_bend(s->synth, ch, d1 | (d2 << 7));
        break;
    default:
        break;
    }
}

void LongMessage(void* handle, const std::uint8_t* data, std::size_t size) {
    auto* s = static_cast<Synth*>(handle);
    // Also keeps data[size - 1] within the buffer.
    if (!s->synth || size < 2) return;
    // FluidSynth takes the bytes between F0 and F7.
    std::size_t first = data[0] == 0xF0 ? 1 : 0;
    std::size_t last = data[size - 1] == 0xF7 ? size - 1 : size;
    // A bare F0 F7 gives first 1 and last 1, so there is nothing to send.
    if (last <= first) return;
    std::lock_guard<std::mutex> g(s->lock);
    fluid_synth_sysex(s->synth, reinterpret_cast<const char*>(data + first), static_cast<int>(last - first), nullptr,
                      nullptr, nullptr, 0);
}

void Render(void* handle, std::int16_t* stereo, int frames) {
    auto* s = static_cast<Synth*>(handle);
    if (!s->synth || !stereo || frames <= 0) return;
    std::lock_guard<std::mutex> g(s->lock);
    // Both channels go to one buffer, at offsets 0 and 1 with a step of 2, so it must hold frames
    // * 2 samples.
    fluid_synth_write_s16(s->synth, frames, stereo, 0, 2, stereo, 1, 2);
}

}  // namespace
}  // namespace zsnd

extern "C" __attribute__((visibility("default"))) const zsnd::MidiSynthCalls* ZelkMidiSynth() {
    // Filled by position, so the order must match the members of MidiSynthCalls.
    static const zsnd::MidiSynthCalls calls{zsnd::Create,       zsnd::Destroy,     zsnd::Ok,
                                            zsnd::ShortMessage, zsnd::LongMessage, zsnd::Render};
    return &calls;
}
