// The 3D audio service: an audio object with its listener, occlusion
// geometry and sources, over OpenAL Soft. A source owns a block of wave
// data that callers lock and fill like a ring; what is written is sent to
// OpenAL as it is unlocked, so a source may be refilled while it plays.
#pragma once

#include <cstdint>

#include "sound/mmsystem.h"

struct HWND__;
using HWND = HWND__*;

namespace zsnd {

using HRESULT = std::int32_t;
constexpr HRESULT A3D_OK = 0;
constexpr HRESULT A3DERROR_FAILED = static_cast<HRESULT>(0x80004005);
constexpr HRESULT A3DERROR_INVALIDPARAM = static_cast<HRESULT>(0x80070057);
constexpr HRESULT A3DERROR_NOMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT A3DERROR_NODEVICE = static_cast<HRESULT>(0x88780078);

// Feature flags of Create and IsFeatureAvailable.
constexpr DWORD A3D_1ST_REFLECTIONS = 0x2;
constexpr DWORD A3D_OCCLUSIONS = 0x40;
constexpr DWORD A3D_DISABLE_SPLASHSCREEN = 0x80;

// Source creation flags and render modes.
constexpr DWORD A3DSOURCE_INITIAL_RENDERMODE_NATIVE = 0x1;  // not positioned
constexpr DWORD A3DSOURCE_TYPEDEFAULT = 0x4;
constexpr DWORD A3DSOURCE_RENDERMODE_A3D = 0x1;
constexpr DWORD A3DSOURCE_RENDERMODE_1ST_REFLECTIONS = 0x4;
constexpr DWORD A3DSOURCE_RENDERMODE_OCCLUSIONS = 0x8;
constexpr DWORD A3DSOURCE_RENDERMODE_NATIVE = 0x20;
// Status bits.
constexpr DWORD A3DSTATUS_PLAYING = 0x1;
constexpr DWORD A3DSTATUS_LOOPING = 0x4;
// Play modes.
constexpr int A3D_SINGLE = 0;
constexpr int A3D_LOOPED = 1;
// Transform modes.
constexpr DWORD A3DSOURCE_TRANSFORMMODE_NORMAL = 0;
constexpr DWORD A3DSOURCE_TRANSFORMMODE_HEADRELATIVE = 1;
// Geometry primitives.
constexpr DWORD A3D_TRIANGLES = 3;

class AudioSource {
public:
    virtual HRESULT SetWaveFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT GetWaveFormat(WAVEFORMATEX* format) = 0;
    virtual HRESULT AllocateWaveData(DWORD bytes) = 0;
    virtual HRESULT FreeWaveData() = 0;
    virtual DWORD GetWaveSize() = 0;
    // Locks bytes at offset, wrapping at the end of the data into a second part.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* size1, void** part2, DWORD* size2) = 0;
    virtual HRESULT Unlock(void* part1, DWORD size1, void* part2, DWORD size2) = 0;
    virtual HRESULT Play(int mode) = 0;
    virtual HRESULT Stop() = 0;    // keeps the play position
    virtual HRESULT Rewind() = 0;  // play position back to 0
    virtual HRESULT GetWavePosition(DWORD* bytes) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT SetPosition3f(float x, float y, float z) = 0;
    virtual HRESULT GetPosition3f(float* x, float* y, float* z) = 0;
    virtual HRESULT SetVelocity3f(float x, float y, float z) = 0;
    virtual HRESULT GetVelocity3f(float* x, float* y, float* z) = 0;
    virtual HRESULT SetOrientation6f(float fx, float fy, float fz, float ux, float uy, float uz) = 0;
    virtual HRESULT GetOrientation6f(float* fx, float* fy, float* fz, float* ux, float* uy, float* uz) = 0;
    virtual HRESULT SetCone(float insideAngle, float outsideAngle, float outsideGain) = 0;
    virtual HRESULT GetCone(float* insideAngle, float* outsideAngle, float* outsideGain) = 0;
    virtual HRESULT SetMinMaxDistance(float minimum, float maximum, DWORD muteAfterMax) = 0;
    virtual HRESULT GetMinMaxDistance(float* minimum, float* maximum, DWORD* muteAfterMax) = 0;
    virtual HRESULT SetGain(float gain) = 0;
    virtual HRESULT GetGain(float* gain) = 0;
    virtual HRESULT SetPitch(float pitch) = 0;
    virtual HRESULT GetPitch(float* pitch) = 0;
    virtual HRESULT SetDopplerScale(float scale) = 0;
    virtual HRESULT GetDopplerScale(float* scale) = 0;
    virtual HRESULT SetDistanceModelScale(float scale) = 0;
    virtual HRESULT GetDistanceModelScale(float* scale) = 0;
    virtual HRESULT SetEq(float eq) = 0;
    virtual HRESULT GetEq(float* eq) = 0;
    virtual HRESULT SetPriority(float priority) = 0;
    virtual HRESULT GetPriority(float* priority) = 0;
    virtual HRESULT SetRenderMode(DWORD mode) = 0;
    virtual HRESULT GetRenderMode(DWORD* mode) = 0;
    // Two gains: left then right channel.
    virtual HRESULT SetPanValues(DWORD count, const float* gains) = 0;
    virtual HRESULT GetPanValues(DWORD count, float* gains) = 0;
    virtual HRESULT SetTransformMode(DWORD mode) = 0;
    virtual HRESULT GetTransformMode(DWORD* mode) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~AudioSource() = default;
};

class AudioListener {
public:
    virtual HRESULT SetPosition3f(float x, float y, float z) = 0;
    virtual HRESULT GetPosition3f(float* x, float* y, float* z) = 0;
    virtual HRESULT SetVelocity3f(float x, float y, float z) = 0;
    virtual HRESULT GetVelocity3f(float* x, float* y, float* z) = 0;
    virtual HRESULT SetOrientation6f(float fx, float fy, float fz, float ux, float uy, float uz) = 0;
    virtual HRESULT GetOrientation6f(float* fx, float* fy, float* fz, float* ux, float* uy, float* uz) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~AudioListener() = default;
};

// A recorded list of geometry calls.
class AudioList {
public:
    virtual HRESULT Begin() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT EnableBoundingVol() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~AudioList() = default;
};

// Occluding geometry. Kept for the scene's sake: OpenAL has no occlusion,
// so the triangles are recorded and counted but change no sound.
class AudioGeometry {
public:
    virtual HRESULT LoadIdentity() = 0;
    virtual HRESULT LoadMatrix(const float matrix[16]) = 0;
    virtual HRESULT Enable(DWORD feature) = 0;
    virtual HRESULT Begin(DWORD primitive) = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT Normal3f(float x, float y, float z) = 0;
    virtual HRESULT Vertex3f(float x, float y, float z) = 0;
    virtual HRESULT NewList(AudioList** list) = 0;
    virtual HRESULT CallList(AudioList* list) = 0;
    // Triangles given since the last frame clear (direct and through lists).
    virtual DWORD GetTriangleCount() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~AudioGeometry() = default;
};

class Audio3D {
public:
    // Opens the output device. Fails with A3DERROR_NODEVICE when none opens.
    static HRESULT Create(DWORD features, Audio3D** audio);

    // 1 when an output device is open, else 0.
    virtual DWORD GetHardwareCaps() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT SetCoordinateSystem(DWORD system) = 0;
    virtual HRESULT QueryListener(AudioListener** listener) = 0;
    virtual HRESULT QueryGeometry(AudioGeometry** geometry) = 0;
    virtual HRESULT NewSource(DWORD flags, AudioSource** source) = 0;
    // A new source sharing the original's wave data, format and settings.
    virtual HRESULT DuplicateSource(AudioSource* original, AudioSource** copy) = 0;
    // Changes between Clear and Flush take effect together.
    virtual HRESULT Clear() = 0;
    virtual HRESULT Flush() = 0;
    virtual BOOL IsFeatureAvailable(DWORD feature) = 0;
    virtual HRESULT SetDistanceModelScale(float v) = 0;
    virtual HRESULT GetDistanceModelScale(float* v) = 0;
    virtual HRESULT SetUnitsPerMeter(float v) = 0;
    virtual HRESULT GetUnitsPerMeter(float* v) = 0;
    virtual HRESULT SetDopplerScale(float v) = 0;
    virtual HRESULT GetDopplerScale(float* v) = 0;
    virtual HRESULT SetEq(float v) = 0;
    virtual HRESULT GetEq(float* v) = 0;
    virtual HRESULT SetOutputGain(float v) = 0;
    virtual HRESULT GetOutputGain(float* v) = 0;
    virtual HRESULT SetPriorityBias(float v) = 0;
    virtual HRESULT GetPriorityBias(float* v) = 0;
    virtual HRESULT SetNumFallbackSources(DWORD n) = 0;
    virtual HRESULT GetNumFallbackSources(DWORD* n) = 0;
    // Only for an object made in loopback mode: mixes the next frames
    // (interleaved 16-bit stereo at 44100 Hz) into the buffer.
    virtual HRESULT RenderSamples(std::int16_t* stereo, int frames) = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~Audio3D() = default;
};

// Objects created from now on mix into memory (RenderSamples) instead of
// the sound card: deterministic output for tests.
void SetLoopbackOutput(bool loopback);

// Where the audio libraries' own messages go (OpenAL Soft, ALSA under it,
// FluidSynth), one line at a time, instead of the terminal; without a sink
// they are dropped. The first time no audio device can be opened adds the
// line "No audio device found".
using LogSink = void (*)(const char* line);
void SetLogSink(LogSink sink);

}  // namespace zsnd
