// The 3D audio service over OpenAL Soft.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "SoundLog.h"
#include "sound/audio3d.h"

namespace zsnd {
namespace {

// Plays and positions sounds on an OpenAL context, and counts triangles of geometry without
// letting them alter the sound. Create opens the device into an Output, which the audio object,
// its listeners and its sources hold together by shared pointer. Callers write into a source's
// wave data between Lock and Unlock. Those bytes are converted to the layout OpenAL is to play,
// then sent either as a full upload or as a patch of the changed frames. Setters keep the value as
// given for the matching getter and pass OpenAL a version within its limits.
std::atomic<bool> gLoopback{false};

using SubDataFn = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei);

// One device with its one context. It is filled in step by step while opening, so its members may
// still be null when it is destroyed after a failed attempt.
struct Output {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    SubDataFn subData = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    // OpenAL calls act on the current context, which is process-wide by default. Methods call this
    // before touching OpenAL, so that two audio objects alive together do not change each other's
    // sources.
    void Current() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    // The device closes when its last user goes: a source may outlive the
    // audio object that made it.
    ~Output() {
        if (context) {
            // The order matters: a context must not be current when it is destroyed, and a device
            // cannot be closed while it still has a context.
            if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

// Settings kept only as values: stored as given, read back through a pointer.
HRESULT Get3(const float* v, float* x, float* y, float* z) {
    // Null pointers are skipped, so a caller may ask for a single component. Get1 has only one
    // result to give and treats null as an error.
    if (x) *x = v[0];
    if (y) *y = v[1];
    if (z) *z = v[2];
    return A3D_OK;
}
HRESULT Get1(float v, float* out) {
    if (!out) return A3DERROR_INVALIDPARAM;
    *out = v;
    return A3D_OK;
}
HRESULT Set1(float& field, float v) {
    field = v;
    return A3D_OK;
}

// Pairs one OpenAL source with one OpenAL buffer. The wave data in data_ is the master copy; the
// buffer holds a converted copy with the pan gains already applied, and dirty_ says that copy must
// be rebuilt in full.
class Source final : public AudioSource {
public:
    explicit Source(std::shared_ptr<Output> out) : out_(std::move(out)) {
        out_->Current();
        alGenSources(1, &source_);
        alGenBuffers(1, &buffer_);
    }
    ~Source() override {
        // The buffer can be deleted only once no source uses it, so the source is stopped and
        // detached first. out_ is released after this body, which keeps the context alive for
        // these calls.
        out_->Current();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(1, &buffer_);
    }
    // Both names start at 0 and stay 0 when OpenAL cannot generate them. The creating method
    // checks this before handing the source out.
    bool Valid() const { return source_ != 0 && buffer_ != 0; }

    // Copies the fields first, then runs the setters whose values OpenAL must know, because
    // copying a field does not reach the OpenAL source. Doppler, eq and priority are plain values
    // and need no setter; pan takes effect when the samples are converted.
    void CopySettingsFrom(const Source& o) {
        format_ = o.format_;
        hasFormat_ = o.hasFormat_;
        // Shares the block rather than copying it. Each source still fills its own OpenAL buffer
        // from it, and a later AllocateWaveData on one source leaves the other with the old block.
        data_ = o.data_;
        gain_ = o.gain_;
        pitch_ = o.pitch_;
        doppler_ = o.doppler_;
        distanceScale_ = o.distanceScale_;
        eq_ = o.eq_;
        priority_ = o.priority_;
        pan_[0] = o.pan_[0];
        pan_[1] = o.pan_[1];
        cone_[0] = o.cone_[0];
        cone_[1] = o.cone_[1];
        cone_[2] = o.cone_[2];
        minDist_ = o.minDist_;
        maxDist_ = o.maxDist_;
        mute_ = o.mute_;
        transform_ = o.transform_;
        SetRenderMode(o.renderMode_);
        SetGain(gain_);
        SetPitch(pitch_);
        SetCone(cone_[0], cone_[1], cone_[2]);
        SetMinMaxDistance(minDist_, maxDist_, mute_);
        SetDistanceModelScale(distanceScale_);
        dirty_ = true;
    }

    HRESULT SetWaveFormat(const WAVEFORMATEX* f) override {
        // Accepts PCM with 1 or 2 channels of 8 or 16 bits. Conversion and the choice of OpenAL
        // format handle just these cases.
        if (!f || f->wFormatTag != WAVE_FORMAT_PCM || (f->nChannels != 1 && f->nChannels != 2) ||
            (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) || f->nSamplesPerSec == 0)
            return A3DERROR_INVALIDPARAM;
        format_ = *f;
        // Computed here instead of taken from the caller, since byte and frame positions are
        // divided by it. For 16-bit stereo it is 2 * 16 / 8 = 4; the check above keeps it at 1 or
        // more.
        format_.nBlockAlign = static_cast<WORD>(f->nChannels * f->wBitsPerSample / 8);
        hasFormat_ = true;
        dirty_ = true;
        return A3D_OK;
    }
    HRESULT GetWaveFormat(WAVEFORMATEX* f) override {
        if (!f) return A3DERROR_INVALIDPARAM;
        if (!hasFormat_) return A3DERROR_FAILED;
        *f = format_;
        return A3D_OK;
    }
    HRESULT AllocateWaveData(DWORD bytes) override {
        if (bytes == 0) return A3DERROR_INVALIDPARAM;
        try {
            // The filler depends on the format known at this moment, so 8-bit data gets its proper
            // silence only if SetWaveFormat came first. The old block is replaced, and pointers
            // from an earlier Lock do not belong to the new one.
            data_ = std::make_shared<std::vector<std::uint8_t>>(bytes, Silence());
        } catch (const std::bad_alloc&) {
            return A3DERROR_NOMEMORY;
        }
        dirty_ = true;
        return A3D_OK;
    }
    HRESULT FreeWaveData() override {
        out_->Current();
        // OpenAL refuses to change the buffer of a playing or paused source, so it is stopped
        // before being detached.
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        data_.reset();
        dirty_ = true;
        return A3D_OK;
    }
    DWORD GetWaveSize() override { return data_ ? static_cast<DWORD>(data_->size()) : 0; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2) override {
        // An offset equal to the size is rejected, and a lock can cover the data at most once.
        if (!data_ || !p1 || !n1 || offset >= data_->size() || bytes > data_->size()) return A3DERROR_INVALIDPARAM;
        DWORD size = static_cast<DWORD>(data_->size());
        // With 1000 bytes of data, locking 300 at offset 900 gives a first part of min(300, 100) =
        // 100 bytes and a second part of 200 bytes from the start of the data.
        DWORD first = std::min(bytes, size - offset);
        *p1 = data_->data() + offset;
        *n1 = first;
        if (p2) *p2 = first < bytes ? data_->data() : nullptr;
        if (n2) *n2 = bytes - first;
        // A lock that wraps needs somewhere to return the second part. The first part's pointer
        // and size have already been written when this fails.
        if (first < bytes && !p2) return A3DERROR_INVALIDPARAM;
        return A3D_OK;
    }
    HRESULT Unlock(void* p1, DWORD n1, void* p2, DWORD n2) override {
        // The pointers must be those Lock returned for the current block, because Written turns
        // them back into offsets. A null or empty second part is ignored there.
        if (!data_) return A3DERROR_FAILED;
        Written(static_cast<std::uint8_t*>(p1), n1);
        Written(static_cast<std::uint8_t*>(p2), n2);
        return A3D_OK;
    }
    HRESULT Play(int mode) override {
        if (!data_ || !hasFormat_) return A3DERROR_FAILED;
        out_->Current();
        // Format, pan and data changes made while the source was idle gather in dirty_ and are
        // paid for here with one upload.
        if (dirty_) UploadAll();
        looping_ = mode == A3D_LOOPED;
        alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
        // A source paused by Stop resumes from its place; one that is already playing starts again
        // from the beginning, as OpenAL defines it.
        alSourcePlay(source_);
        return alGetError() == AL_NO_ERROR ? A3D_OK : A3DERROR_FAILED;
    }
    HRESULT Stop() override {
        out_->Current();
        // Pausing is what keeps the play position; an OpenAL stop would lose it.
        if (State() == AL_PLAYING) alSourcePause(source_);
        return A3D_OK;
    }
    HRESULT Rewind() override {
        out_->Current();
        // Puts the source back in its initial state, so one that was playing also falls silent.
        alSourceRewind(source_);
        return A3D_OK;
    }
    HRESULT GetWavePosition(DWORD* bytes) override {
        if (!bytes) return A3DERROR_INVALIDPARAM;
        out_->Current();
        ALint sample = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &sample);
        *bytes = hasFormat_ ? static_cast<DWORD>(sample) * format_.nBlockAlign : 0;
        // Keeps the result a valid offset for Lock, which refuses one equal to the size.
        if (data_ && *bytes >= data_->size()) *bytes = 0;
        return A3D_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (!status) return A3DERROR_INVALIDPARAM;
        out_->Current();
        *status = State() == AL_PLAYING ? (A3DSTATUS_PLAYING | (looping_ ? A3DSTATUS_LOOPING : 0)) : 0;
        return A3D_OK;
    }
    HRESULT SetPosition3f(float x, float y, float z) override {
        pos_[0] = x, pos_[1] = y, pos_[2] = z;
        ApplyPlacement();
        return A3D_OK;
    }
    HRESULT GetPosition3f(float* x, float* y, float* z) override { return Get3(pos_, x, y, z); }
    HRESULT SetVelocity3f(float x, float y, float z) override {
        vel_[0] = x, vel_[1] = y, vel_[2] = z;
        out_->Current();
        alSource3f(source_, AL_VELOCITY, x, y, z);
        return A3D_OK;
    }
    HRESULT GetVelocity3f(float* x, float* y, float* z) override { return Get3(vel_, x, y, z); }
    HRESULT SetOrientation6f(float fx, float fy, float fz, float ux, float uy, float uz) override {
        front_[0] = fx, front_[1] = fy, front_[2] = fz;
        // An OpenAL source has a direction but no up vector, so up is only kept for reading back.
        up_[0] = ux, up_[1] = uy, up_[2] = uz;
        out_->Current();
        alSource3f(source_, AL_DIRECTION, fx, fy, fz);
        return A3D_OK;
    }
    HRESULT GetOrientation6f(float* fx, float* fy, float* fz, float* ux, float* uy, float* uz) override {
        Get3(front_, fx, fy, fz);
        return Get3(up_, ux, uy, uz);
    }
    HRESULT SetCone(float inside, float outside, float outsideGain) override {
        cone_[0] = inside, cone_[1] = outside, cone_[2] = outsideGain;
        out_->Current();
        // OpenAL rejects angles outside 0 to 360 and outer gains outside 0 to 1. The stored cone
        // keeps the caller's own numbers.
        alSourcef(source_, AL_CONE_INNER_ANGLE, std::clamp(inside, 0.0f, 360.0f));
        alSourcef(source_, AL_CONE_OUTER_ANGLE, std::clamp(outside, 0.0f, 360.0f));
        alSourcef(source_, AL_CONE_OUTER_GAIN, std::clamp(outsideGain, 0.0f, 1.0f));
        return A3D_OK;
    }
    HRESULT GetCone(float* a, float* b, float* c) override { return Get3(cone_, a, b, c); }
    HRESULT SetMinMaxDistance(float minimum, float maximum, DWORD mute) override {
        // The mute setting is stored and returned but not passed to OpenAL.
        minDist_ = minimum, maxDist_ = maximum, mute_ = mute;
        out_->Current();
        alSourcef(source_, AL_REFERENCE_DISTANCE, std::max(minimum, 0.0f));
        alSourcef(source_, AL_MAX_DISTANCE, std::max(maximum, 0.0f));
        return A3D_OK;
    }
    HRESULT GetMinMaxDistance(float* minimum, float* maximum, DWORD* mute) override {
        if (minimum) *minimum = minDist_;
        if (maximum) *maximum = maxDist_;
        if (mute) *mute = mute_;
        return A3D_OK;
    }
    HRESULT SetGain(float gain) override {
        gain_ = gain;
        out_->Current();
        // OpenAL does not take negative gains. A NaN or infinite gain silences the source, while
        // GetGain still returns what was given.
        alSourcef(source_, AL_GAIN, std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f);
        return A3D_OK;
    }
    HRESULT GetGain(float* g) override { return Get1(gain_, g); }
    HRESULT SetPitch(float pitch) override {
        pitch_ = pitch;
        out_->Current();
        // OpenAL needs a positive pitch.
        alSourcef(source_, AL_PITCH, std::isfinite(pitch) && pitch > 0.001f ? pitch : 0.001f);
        return A3D_OK;
    }
    HRESULT GetPitch(float* p) override { return Get1(pitch_, p); }
    HRESULT SetDopplerScale(float s) override { return Set1(doppler_, s); }
    HRESULT GetDopplerScale(float* s) override { return Get1(doppler_, s); }
    HRESULT SetDistanceModelScale(float s) override {
        distanceScale_ = s;
        out_->Current();
        // A scale that is not finite falls back to 1, OpenAL's default rolloff.
        alSourcef(source_, AL_ROLLOFF_FACTOR, std::isfinite(s) ? std::max(s, 0.0f) : 1.0f);
        return A3D_OK;
    }
    HRESULT GetDistanceModelScale(float* s) override { return Get1(distanceScale_, s); }
    HRESULT SetEq(float v) override { return Set1(eq_, v); }
    HRESULT GetEq(float* v) override { return Get1(eq_, v); }
    HRESULT SetPriority(float v) override { return Set1(priority_, v); }
    HRESULT GetPriority(float* v) override { return Get1(priority_, v); }
    HRESULT SetRenderMode(DWORD mode) override {
        bool wasNative = Native();
        renderMode_ = mode;
        // Switching in or out of native mode can change a mono sound's channel count, which makes
        // the uploaded samples the wrong layout.
        if (wasNative != Native()) dirty_ = true;
        ApplyPlacement();
        // State does not select the context itself and relies on ApplyPlacement having just done
        // so. An idle source is left for the next Play to upload.
        if (dirty_ && State() != AL_INITIAL && State() != AL_STOPPED) Reupload();
        return A3D_OK;
    }
    HRESULT GetRenderMode(DWORD* mode) override {
        if (!mode) return A3DERROR_INVALIDPARAM;
        *mode = renderMode_;
        return A3D_OK;
    }
    HRESULT SetPanValues(DWORD count, const float* gains) override {
        if (count < 2 || !gains) return A3DERROR_INVALIDPARAM;
        pan_[0] = gains[0];
        pan_[1] = gains[1];
        // Pan gains are multiplied into the samples, so a change means converting the whole block
        // again. They have no effect on a positioned mono sound, which is sent with one channel.
        dirty_ = true;
        Reupload();
        return A3D_OK;
    }
    HRESULT GetPanValues(DWORD count, float* gains) override {
        if (count < 2 || !gains) return A3DERROR_INVALIDPARAM;
        gains[0] = pan_[0];
        gains[1] = pan_[1];
        return A3D_OK;
    }
    HRESULT SetTransformMode(DWORD mode) override {
        transform_ = mode;
        ApplyPlacement();
        return A3D_OK;
    }
    HRESULT GetTransformMode(DWORD* mode) override {
        if (!mode) return A3DERROR_INVALIDPARAM;
        *mode = transform_;
        return A3D_OK;
    }
    ULONG Release() override {
        delete this;
        return 0;
    }

private:
    // Unsigned 8-bit samples rest at 128, 16-bit ones at 0. Before a format is set this gives 0.
    std::uint8_t Silence() const { return hasFormat_ && format_.wBitsPerSample == 8 ? 0x80 : 0; }
    bool Native() const { return (renderMode_ & A3DSOURCE_RENDERMODE_NATIVE) != 0; }
    // Mono sounds that are not positioned are sent as stereo so that the pan
    // gains reach each side; positioned mono sounds stay mono for OpenAL to
    // place them.
    int OutChannels() const { return format_.nChannels == 2 || Native() ? 2 : 1; }
    ALenum OutFormat() const {
        bool sixteen = format_.wBitsPerSample == 16;
        if (OutChannels() == 2) return sixteen ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
        return sixteen ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    }
    ALint State() {
        ALint st = AL_INITIAL;
        alGetSourcei(source_, AL_SOURCE_STATE, &st);
        return st;
    }
    // Converts whole sample frames [first, first + count) of the data.
    std::vector<std::uint8_t> Convert(std::size_t first, std::size_t count) const {
        // Needs a format and data, and a range that lies within Frames(). The result may be larger
        // than the input: 100 frames of native 16-bit mono are 200 bytes in and 100 * 2 * 2 = 400
        // bytes out.
        const int bytes = format_.wBitsPerSample / 8;
        const int inCh = format_.nChannels, outCh = OutChannels();
        // Gains of exactly 1 on both sides skip the arithmetic, so the samples pass through
        // unchanged.
        const bool scale = !(pan_[0] == 1.0f && pan_[1] == 1.0f) && outCh == 2;
        std::vector<std::uint8_t> out(count * outCh * bytes);
        const std::uint8_t* in = data_->data() + first * inCh * bytes;
        for (std::size_t f = 0; f < count; ++f) {
            for (int c = 0; c < outCh; ++c) {
                // Mono input feeds the same sample to both output channels.
                int src = inCh == 2 ? c : 0;
                float g = scale ? pan_[c] : 1.0f;
                if (bytes == 2) {
                    std::int16_t s;
                    std::memcpy(&s, in + (f * inCh + src) * 2, 2);
                    // Clamped before the narrowing cast, which would otherwise wrap a loud sample
                    // to the opposite sign: 30000 at gain 1.5 is 45000 and becomes 32767.
                    if (scale) s = static_cast<std::int16_t>(std::lround(std::clamp(s * g, -32768.0f, 32767.0f)));
                    std::memcpy(&out[(f * outCh + c) * 2], &s, 2);
                } else {
                    int s = in[f * inCh + src];
                    // The gain applies to the distance from the 128 midpoint. A sample of 200 at
                    // gain 0.5 becomes 128 + 36 = 164; scaling 200 itself would shift the silence
                    // level.
                    if (scale) s = 128 + static_cast<int>(std::lround((s - 128) * g));
                    out[f * outCh + c] = static_cast<std::uint8_t>(std::clamp(s, 0, 255));
                }
            }
        }
        return out;
    }
    // Callers check hasFormat_ first, since the block size is 0 until a format is set. Bytes short
    // of a whole frame at the end are left out: 10 bytes at 4 per frame give 2 frames.
    std::size_t Frames() const { return data_ ? data_->size() / format_.nBlockAlign : 0; }
    void UploadAll() {
        // Detached first because OpenAL will not refill a buffer that a source is using. The
        // caller must have selected the context, have data and a format, and have the source not
        // playing or paused.
        alSourcei(source_, AL_BUFFER, 0);
        std::vector<std::uint8_t> bytes = Convert(0, Frames());
        alBufferData(buffer_, OutFormat(), bytes.data(), static_cast<ALsizei>(bytes.size()),
                     static_cast<ALsizei>(format_.nSamplesPerSec));
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        // Remembered so that Written can tell whether a partial update still matches the buffer's
        // layout.
        uploadedFormat_ = OutFormat();
        dirty_ = false;
    }
    // A full new upload while the source is in use keeps its place and state.
    void Reupload() {
        if (!data_ || !hasFormat_) return;
        out_->Current();
        ALint st = State();
        if (st == AL_INITIAL || st == AL_STOPPED) return;  // the next Play uploads
        ALint offset = 0;
        // The offset is in sample frames, not bytes, so it still marks the same moment if the
        // upload changes between mono and stereo.
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
        alSourceStop(source_);
        UploadAll();
        alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
        // Set after the buffer is attached and before playing: on a source that is not running,
        // OpenAL applies the offset at the next play.
        alSourcei(source_, AL_SAMPLE_OFFSET, offset);
        if (st == AL_PLAYING)
            alSourcePlay(source_);
        else
            alSourcePause(source_);
    }
    void Written(std::uint8_t* p, DWORD n) {
        if (!p || n == 0 || !hasFormat_) return;
        // A partial update needs the OpenAL extension, an up-to-date buffer and an unchanged
        // layout. Otherwise the whole block is marked stale, and sent at once only if the source
        // is in use.
        if (dirty_ || !out_->subData || uploadedFormat_ != OutFormat()) {
            dirty_ = true;
            Reupload();
            return;
        }
        // Only the changed frames go to OpenAL, so a playing ring keeps playing.
        std::size_t begin = static_cast<std::size_t>(p - data_->data()) / format_.nBlockAlign;
        // Begin rounds down and end rounds up so that partly written frames are included. With
        // 4-byte frames, 4 bytes written at offset 6 give begin 6 / 4 = 1 and end (6 + 4 + 3) / 4
        // = 3, so frames 1 and 2 are sent.
        std::size_t end =
            (static_cast<std::size_t>(p - data_->data()) + n + format_.nBlockAlign - 1) / format_.nBlockAlign;
        // A write into a ragged tail would round up to a frame that was never uploaded.
        end = std::min(end, Frames());
        if (end <= begin) return;
        std::vector<std::uint8_t> bytes = Convert(begin, end - begin);
        out_->Current();
        // The buffer offset is in converted bytes. For native 16-bit mono, frame 100 lies at byte
        // 200 of the data but at byte 400 of the buffer.
        const std::size_t outBlock = static_cast<std::size_t>(OutChannels()) * format_.wBitsPerSample / 8;
        out_->subData(buffer_, OutFormat(), bytes.data(), static_cast<ALsizei>(begin * outBlock),
                      static_cast<ALsizei>(bytes.size()));
    }
    void ApplyPlacement() {
        out_->Current();
        if (Native()) {
            // Position 0 relative to the listener puts the sound at the listener wherever it
            // moves. pos_ is left alone, so leaving native mode restores the placement.
            alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source_, AL_POSITION, 0, 0, 0);
        } else {
            alSourcei(source_, AL_SOURCE_RELATIVE,
                      transform_ == A3DSOURCE_TRANSFORMMODE_HEADRELATIVE ? AL_TRUE : AL_FALSE);
            alSource3f(source_, AL_POSITION, pos_[0], pos_[1], pos_[2]);
        }
    }
    std::shared_ptr<Output> out_;
    ALuint source_ = 0, buffer_ = 0;
    WAVEFORMATEX format_{};
    bool hasFormat_ = false;
    // Shared with duplicates, so the block lives until its last source drops it.
    std::shared_ptr<std::vector<std::uint8_t>> data_;
    bool dirty_ = true;
    ALenum uploadedFormat_ = 0;
    bool looping_ = false;
    float pos_[3]{}, vel_[3]{}, front_[3]{0, 0, 1}, up_[3]{0, 1, 0};
    float cone_[3]{360, 360, 1};
    float minDist_ = 1, maxDist_ = 1e9f;
    DWORD mute_ = 0;
    float gain_ = 1, pitch_ = 1, doppler_ = 1, distanceScale_ = 1, eq_ = 1, priority_ = 0.5f;
    float pan_[2]{1, 1};
    DWORD renderMode_ = A3DSOURCE_RENDERMODE_A3D;
    DWORD transform_ = A3DSOURCE_TRANSFORMMODE_NORMAL;
};

// A handle on the context's single OpenAL listener. Getters return what was set through this
// object; they do not ask OpenAL.
class Listener final : public AudioListener {
public:
    explicit Listener(std::shared_ptr<Output> out) : out_(std::move(out)) {}
    HRESULT SetPosition3f(float x, float y, float z) override {
        pos_[0] = x, pos_[1] = y, pos_[2] = z;
        out_->Current();
        alListener3f(AL_POSITION, x, y, z);
        return A3D_OK;
    }
    HRESULT GetPosition3f(float* x, float* y, float* z) override { return Get3(pos_, x, y, z); }
    HRESULT SetVelocity3f(float x, float y, float z) override {
        vel_[0] = x, vel_[1] = y, vel_[2] = z;
        out_->Current();
        alListener3f(AL_VELOCITY, x, y, z);
        return A3D_OK;
    }
    HRESULT GetVelocity3f(float* x, float* y, float* z) override { return Get3(vel_, x, y, z); }
    HRESULT SetOrientation6f(float fx, float fy, float fz, float ux, float uy, float uz) override {
        front_[0] = fx, front_[1] = fy, front_[2] = fz;
        up_[0] = ux, up_[1] = uy, up_[2] = uz;
        // OpenAL takes the orientation as one array of six, front first and then up.
        const ALfloat v[6] = {fx, fy, fz, ux, uy, uz};
        out_->Current();
        alListenerfv(AL_ORIENTATION, v);
        return A3D_OK;
    }
    HRESULT GetOrientation6f(float* fx, float* fy, float* fz, float* ux, float* uy, float* uz) override {
        Get3(front_, fx, fy, fz);
        return Get3(up_, ux, uy, uz);
    }
    ULONG Release() override {
        delete this;
        return 0;
    }

private:
    std::shared_ptr<Output> out_;
    float pos_[3]{};
    float vel_[3]{};
    float front_[3]{0, 0, -1}, up_[3]{0, 1, 0};  // the audio library's own start
};

// Declared ahead because a list points to its geometry, and List::Release, defined below Geometry,
// calls Forget.
class Geometry;

// A list belongs to the geometry that made it: one its user never released
// goes with the geometry (with the audio object).
class List final : public AudioList {
public:
    explicit List(Geometry* owner) : owner_(owner) {}
    HRESULT Begin() override {
        recording_ = true;
        // Recording again replaces the earlier count instead of adding to it.
        triangles_ = 0;
        return A3D_OK;
    }
    HRESULT End() override {
        recording_ = false;
        return A3D_OK;
    }
    HRESULT EnableBoundingVol() override { return A3D_OK; }
    ULONG Release() override;
    bool recording_ = false;
    DWORD triangles_ = 0;
    Geometry* owner_;
};

// Keeps only counts: vertices and matrices are dropped as they arrive. It owns the lists in lists_
// and is itself a member of the audio object.
class Geometry final : public AudioGeometry {
public:
    Geometry() = default;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
    ~Geometry() override {
        // Deletes directly rather than through Release, which would erase from lists_ while this
        // loop walks it.
        for (List* list : lists_) delete list;
    }
    // A released list is no longer the geometry's, nor the one it records.
    void Forget(List* list) {
        lists_.erase(list);
        if (open_ == list) open_ = nullptr;
    }
    HRESULT LoadIdentity() override { return A3D_OK; }
    HRESULT LoadMatrix(const float*) override { return A3D_OK; }
    HRESULT Enable(DWORD) override { return A3D_OK; }
    HRESULT Begin(DWORD primitive) override {
        if (primitive != A3D_TRIANGLES) return A3DERROR_INVALIDPARAM;
        // One or two vertices left over from the last batch must not help complete a triangle in
        // this one.
        vertices_ = 0;
        return A3D_OK;
    }
    HRESULT End() override { return A3D_OK; }
    HRESULT Normal3f(float, float, float) override { return A3D_OK; }
    HRESULT Vertex3f(float, float, float) override {
        // Each third vertex completes a triangle, so 7 vertices count as 2. It goes to the newest
        // list while that is recording, otherwise to the frame's count.
        if (++vertices_ % 3 == 0) {
            if (open_ && open_->recording_)
                ++open_->triangles_;
            else
                ++triangles_;
        }
        return A3D_OK;
    }
    HRESULT NewList(AudioList** list) override {
        if (!list) return A3DERROR_INVALIDPARAM;
        open_ = new List(this);
        lists_.insert(open_);
        *list = open_;
        return A3D_OK;
    }
    HRESULT CallList(AudioList* list) override {
        if (!list) return A3DERROR_INVALIDPARAM;
        // The list must be one made by this service, as the cast is not checked. A list of 12
        // triangles called twice in a frame adds 24.
        triangles_ += static_cast<List*>(list)->triangles_;
        return A3D_OK;
    }
    DWORD GetTriangleCount() override { return triangles_; }
    // Resets the frame's count only; lists keep theirs so they can be called again in the next
    // frame.
    void ClearFrame() { triangles_ = 0; }
    ULONG Release() override { return 1; }  // owned by the audio object

private:
    DWORD vertices_ = 0;
    DWORD triangles_ = 0;
    List* open_ = nullptr;
    std::set<List*> lists_;
};

ULONG List::Release() {
    // Must come before the delete: a list still in lists_ would be deleted a second time by the
    // geometry's destructor.
    owner_->Forget(this);
    delete this;
    return 0;
}

// Hands out sources and listeners that share its Output and may outlive it. The geometry is a
// member, so a pointer from QueryGeometry is valid only until this object is released.
class Audio final : public Audio3D {
public:
    explicit Audio(std::shared_ptr<Output> out) : out_(std::move(out)) {}
    DWORD GetHardwareCaps() override { return out_->device ? 1 : 0; }
    HRESULT SetCooperativeLevel(HWND, DWORD) override { return A3D_OK; }
    HRESULT SetCoordinateSystem(DWORD) override { return A3D_OK; }
    HRESULT QueryListener(AudioListener** l) override {
        if (!l) return A3DERROR_INVALIDPARAM;
        *l = new Listener(out_);
        return A3D_OK;
    }
    HRESULT QueryGeometry(AudioGeometry** g) override {
        if (!g) return A3DERROR_INVALIDPARAM;
        *g = &geometry_;
        return A3D_OK;
    }
    HRESULT NewSource(DWORD flags, AudioSource** s) override {
        if (!s) return A3DERROR_INVALIDPARAM;
        auto* src = new Source(out_);
        // Creation can fail when OpenAL has no more sources to give. Release frees the half-made
        // object and the caller gets null.
        if (!src->Valid()) {
            src->Release();
            *s = nullptr;
            return A3DERROR_FAILED;
        }
        // The native flag is the only one read. The call also sends the source's first placement
        // to OpenAL.
        src->SetRenderMode((flags & A3DSOURCE_INITIAL_RENDERMODE_NATIVE) ? A3DSOURCE_RENDERMODE_NATIVE
                                                                         : A3DSOURCE_RENDERMODE_A3D);
        *s = src;
        return A3D_OK;
    }
    HRESULT DuplicateSource(AudioSource* original, AudioSource** copy) override {
        if (!original || !copy) return A3DERROR_INVALIDPARAM;
        auto* src = new Source(out_);
        if (!src->Valid()) {
            src->Release();
            *copy = nullptr;
            return A3DERROR_FAILED;
        }
        // The original must be a source of this service, since the cast is not checked.
        src->CopySettingsFrom(*static_cast<Source*>(original));
        *copy = src;
        return A3D_OK;
    }
    HRESULT Clear() override {
        geometry_.ClearFrame();
        // Suspending makes OpenAL Soft hold back changes until Flush resumes the context, so a
        // Clear needs a matching Flush for them to be heard.
        alcSuspendContext(out_->context);
        return A3D_OK;
    }
    HRESULT Flush() override {
        alcProcessContext(out_->context);
        return A3D_OK;
    }
    // OpenAL offers neither occlusion nor early reflections.
    BOOL IsFeatureAvailable(DWORD) override { return FALSE; }
    HRESULT SetDistanceModelScale(float v) override { return Set1(distance_, v); }
    HRESULT GetDistanceModelScale(float* v) override { return Get1(distance_, v); }
    HRESULT SetUnitsPerMeter(float v) override { return Set1(units_, v); }
    HRESULT GetUnitsPerMeter(float* v) override { return Get1(units_, v); }
    HRESULT SetDopplerScale(float v) override {
        doppler_ = v;
        out_->Current();
        // The factor applies to the whole context; a source's own doppler scale is only stored.
        alDopplerFactor(std::isfinite(v) ? std::max(v, 0.0f) : 1.0f);
        return A3D_OK;
    }
    HRESULT GetDopplerScale(float* v) override { return Get1(doppler_, v); }
    HRESULT SetEq(float v) override { return Set1(eq_, v); }
    HRESULT GetEq(float* v) override { return Get1(eq_, v); }
    HRESULT SetOutputGain(float v) override {
        gain_ = v;
        out_->Current();
        // Uses the listener's gain, which scales everything heard. A value that is not finite
        // means 1 here, unlike a source's gain, where it means silence.
        alListenerf(AL_GAIN, std::isfinite(v) ? std::max(v, 0.0f) : 1.0f);
        return A3D_OK;
    }
    HRESULT GetOutputGain(float* v) override { return Get1(gain_, v); }
    HRESULT SetPriorityBias(float v) override { return Set1(bias_, v); }
    HRESULT GetPriorityBias(float* v) override { return Get1(bias_, v); }
    HRESULT SetNumFallbackSources(DWORD n) override {
        fallback_ = n;
        return A3D_OK;
    }
    HRESULT GetNumFallbackSources(DWORD* n) override {
        if (!n) return A3DERROR_INVALIDPARAM;
        *n = fallback_;
        return A3D_OK;
    }
    HRESULT RenderSamples(std::int16_t* stereo, int frames) override {
        // The render function is loaded only for loopback outputs. The buffer must hold two
        // samples per frame: 441 frames are 882 samples, or 10 ms at 44100 Hz.
        if (!out_->loopback || !out_->render || !stereo || frames < 0) return A3DERROR_FAILED;
        out_->render(out_->device, stereo, frames);
        return A3D_OK;
    }
    ULONG Release() override {
        delete this;
        return 0;
    }

private:
    std::shared_ptr<Output> out_;
    Geometry geometry_;
    float distance_ = 1, units_ = 1, doppler_ = 1, eq_ = 1, gain_ = 1, bias_ = 0.5f;
    DWORD fallback_ = 12;
};

}  // namespace

void SetLoopbackOutput(bool loopback) { gLoopback = loopback; }

namespace {

// Opens the output device (or the loopback one) with its context.
HRESULT OpenOutput(Audio3D** audio) {
    // Each early return below drops this pointer, and the destructor then frees whatever had been
    // opened so far.
    auto out = std::make_shared<Output>();
    if (gLoopback) {
        // Looked up with a null device because none is open yet and this function is what opens
        // one.
        auto open =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        out->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !out->render) return A3DERROR_NODEVICE;
        out->device = open(nullptr);
        out->loopback = true;
        if (!out->device) return A3DERROR_NODEVICE;
        // A loopback device has no hardware format to follow, so the context is told one. It must
        // agree with what RenderSamples promises; the final 0 ends the list.
        const ALCint attrs[] = {
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0};
        out->context = alcCreateContext(out->device, attrs);
    } else {
        out->device = alcOpenDevice(nullptr);
        if (!out->device) return A3DERROR_NODEVICE;
        out->context = alcCreateContext(out->device, nullptr);
    }
    if (!out->context) return A3DERROR_NODEVICE;
    // Extension queries and function lookups need a current context, so this comes before them.
    alcMakeContextCurrent(out->context);
    // The extension is optional: without it subData stays null and Written falls back to full
    // uploads.
    if (alIsExtensionPresent("AL_SOFT_buffer_sub_data"))
        out->subData = reinterpret_cast<SubDataFn>(alGetProcAddress("alBufferSubDataSOFT"));
    *audio = new Audio(std::move(out));
    return A3D_OK;
}

}  // namespace

// The feature flags are not used. The result is set to null before opening, so a failed call
// leaves no stale pointer behind.
HRESULT Audio3D::Create(DWORD, Audio3D** audio) {
    if (!audio) return A3DERROR_INVALIDPARAM;
    *audio = nullptr;
    log::RouteLibraryLogs();
    log::NameOpenAlLog();
    HRESULT r = OpenOutput(audio);
    // The two log calls after the open run whether or not it succeeded, so messages from a failed
    // attempt are drained too.
    log::OpenAlStarted();
    log::DrainOpenAlLog();
    if (r == A3DERROR_NODEVICE) log::ReportNoDevice();
    return r;
}

}  // namespace zsnd
