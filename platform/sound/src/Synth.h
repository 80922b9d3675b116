// FluidSynth and what it loads (sound files' codecs, audio servers, GLib,
// the OpenMP run time...) are a few dozen shared libraries that every
// program starting the engine would map at start, whether it plays MIDI or
// not. The synthesizer is therefore a module of its own
// (libZelkMidiSynth.so) that FluidSynthSink loads when the first
// synthesizer is made.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zsnd {

using MidiSynthLog = void (*)(int level, const char* message, void* data);

// The module's entry points; a synthesizer is the handle create answers
// (never null), whatever failed inside it (then ok answers false).
struct MidiSynthCalls {
    void* (*create)(const char* soundFont, bool withAudioDriver, MidiSynthLog log);
    void (*destroy)(void* synth);
    bool (*ok)(const void* synth);
    void (*shortMessage)(void* synth, std::uint32_t message);
    void (*longMessage)(void* synth, const std::uint8_t* data, std::size_t size);
    void (*render)(void* synth, std::int16_t* stereo, int frames);
};

}  // namespace zsnd

// The module's one exported function.
extern "C" const zsnd::MidiSynthCalls* ZelkMidiSynth();
