// The MIDI sinks: the process-wide choice, the recorder and FluidSynth.
#include <atomic>
#include <mutex>

#include "SoundLog.h"
#include "Synth.h"
#include "sound/midisink.h"
#include "sys/clock.h"
#include "sys/module.h"

namespace zsnd {

namespace {
std::atomic<MidiSink*> gMidiSink{nullptr};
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
    const MidiSynthCalls* calls = nullptr;
    void* synth = nullptr;
};

namespace {

constexpr const char* kSynthModule = "libZelkMidiSynth.so";

// The synthesizer's module, loaded once when the first synthesizer is made,
// from this library's folder, and kept; null when it cannot be loaded, and
// every synthesizer is then one that is not Ok.
const MidiSynthCalls* SynthCalls() {
    static const MidiSynthCalls* const calls = zsys::ModuleTableBeside<MidiSynthCalls>(
        reinterpret_cast<const void*>(&SynthCalls), kSynthModule, "ZelkMidiSynth");
    return calls;
}

}  // namespace

FluidSynthSink::FluidSynthSink(const char* soundFont, bool withAudioDriver) : impl_(new Impl) {
    // Warnings and errors go to the host's sink, not the terminal (a
    // machine without a sound card is normal for a player); the rest is
    // dropped.
    log::RouteLibraryLogs();
    impl_->calls = SynthCalls();
    if (impl_->calls) impl_->synth = impl_->calls->create(soundFont, withAudioDriver, &log::Fluid);
}

FluidSynthSink::~FluidSynthSink() {
    if (impl_->synth) impl_->calls->destroy(impl_->synth);
    delete impl_;
}

bool FluidSynthSink::Ok() const { return impl_->synth && impl_->calls->ok(impl_->synth); }

void FluidSynthSink::ShortMessage(std::uint32_t message) {
    if (impl_->synth) impl_->calls->shortMessage(impl_->synth, message);
}

void FluidSynthSink::LongMessage(const std::uint8_t* data, std::size_t size) {
    if (impl_->synth) impl_->calls->longMessage(impl_->synth, data, size);
}

void FluidSynthSink::Render(std::int16_t* stereo, int frames) {
    if (impl_->synth) impl_->calls->render(impl_->synth, stereo, frames);
}

}  // namespace zsnd
