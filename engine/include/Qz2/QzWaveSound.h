// A wave sound (class 25): a sampled sound decoded by a sound-reader
// plug-in into a source of the sound manager's audio object, held whole or
// streamed through a ring buffer.
#pragma once

#include "Qz2/QzSound.h"
#include "WyVector.h"

class QzSoundReader;
class Qz3dEntity;
namespace zsnd {
class AudioSource;
}

// State bits of a wave sound.
enum : std::uint32_t {
    QZWAVE_TYPEMASK = 0x7,  // 1 = not positioned
    QZWAVE_LOOP = 0x8,
    QZWAVE_MEMORYSTREAMING = 0x10,
    QZWAVE_FADINGIN = 0x20,
    QZWAVE_FADINGOUT = 0x40,
    QZWAVE_REWINDFIRST = 0x80,
    QZWAVE_NOMINIONS = 0x100,
    QZWAVE_OCCLUSIONS = 0x200,
    QZWAVE_REFLECTIONS = 0x400,
    QZWAVE_RENDERA3D = 0x800,
    QZWAVE_POSITIONCHANGED = 0x1000,
    QZWAVE_FILESTREAMING = 0x2000,
    QZWAVE_BLOCKWAITING = 0x4000,
    QZWAVE_WHOLE = 0x8000,
};

class QzWaveSound : public QzSound {
public:
    explicit QzWaveSound(const char* name = nullptr);
    ~QzWaveSound() override;

    QZ_CLASSID GetClassID() override { return QZCID_WAVESOUND; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext*) override { return QZ_OK; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    int Create(bool streamed, const char* fileName);
    int SetSoundFileName(const char* name);
    const char* GetSoundFileName() const { return fileName_; }

    void Play(float fadeIn = 0.0f);
    void Stop(float fadeOut = 0.0f);
    void Pause();
    void Resume();
    void Rewind();
    unsigned long IsPlaying();
    int IsPaused();

    int SetType(std::uint32_t type);
    std::uint32_t GetType() const { return state_ & QZWAVE_TYPEMASK; }
    int SetState(std::uint32_t state);
    std::uint32_t GetState() const { return state_; }
    void SetLoopMode(bool loop);
    int GetLoopMode() const { return (state_ & QZWAVE_LOOP) ? 1 : 0; }
    void SetMemoryStreaming(bool on);
    int GetMemoryStreaming() const { return (state_ & QZWAVE_MEMORYSTREAMING) ? 1 : 0; }
    void SetFileStreaming(bool on);
    int GetFileStreaming() const { return (state_ & QZWAVE_FILESTREAMING) ? 1 : 0; }

    void SetGain(float gain);
    float GetGain();
    void SetPitch(float v);
    float GetPitch();
    void SetEq(float v);
    float GetEq();
    void SetDopplerFactor(float v);
    float GetDopplerFactor();
    void SetDistanceFactor(float v);
    float GetDistanceFactor();
    void SetPriority(float v);
    float GetPriority();
    void SetPan(float p);
    float GetPan();
    void SetCone(float insideAngle, float outsideAngle, float outsideGain);
    void GetCone(float* insideAngle, float* outsideAngle, float* outsideGain);
    void SetMinMaxDistance(float minimum, float maximum, int muteAfterMax);
    void GetMinMaxDistance(float* minimum, float* maximum, int* muteAfterMax);
    void SetVelocity(WyVector& v);
    void GetVelocity(WyVector& v);
    void SetOrientation(WyVector& front, WyVector& up);
    void GetOrientation(WyVector& front, WyVector& up);
    void SetHeadRelative(bool on);
    int IsHeadRelative();
    // Places the sound on an entity (null: the position and direction are
    // world ones); a null position or direction keeps the stored one. The
    // source follows at the next 3D update, or at once with `now`.
    void PositionSound(Qz3dEntity* entity, WyVector* position = nullptr, WyVector* direction = nullptr,
                       bool now = false);
    Qz3dEntity* GetAttachedEntity();
    void GetPosition(WyVector& p) const { p = position_; }
    void GetDirection(WyVector& d) const { d = direction_; }
    // Sends the world position, velocity and orientation to the source.
    void UpdatePosition();
    // Starts a one-shot copy of the sound that the sound manager keeps until
    // it has played: `plain` plays it unpositioned, otherwise it is placed
    // on `entity` (world when null) at `position` facing `direction`.
    void PlayMinion(bool plain, Qz3dEntity* entity = nullptr, WyVector* position = nullptr,
                    WyVector* direction = nullptr);
    void GetSound3DInformation(WyVector& position, WyVector& direction, float& distance);

    int GetSamplingRate();
    int GetChannelsCount();
    int GetSamplesBitsSize();
    unsigned long GetSoundLength();
    unsigned long GetSamplesCount();
    unsigned long GetPlayPosition();
    int WriteData(const void* bytes, unsigned long length);

    // Driven by the sound manager each frame.
    void Refill();
    void AdvanceFade(std::uint32_t elapsedMs);
    // Creates the source and fills it from the file (0, or -1 on failure).
    int Reload();
    void ReleaseSource();
    void StopNow();
    zsnd::AudioSource* GetSource() { return source_; }
    float GetStoredGain() const { return gain_; }

private:
    void FillSilence(bool advance);
    void ReaderError();
    void ApplyRenderMode();
    void Write3DSettings(QzStateChunk* c);
    void Read3DSettings(QzStateChunk* c);

    zsnd::AudioSource* source_ = nullptr;
    std::uint32_t state_ = 0x11;
    char* fileName_ = nullptr;
    QZ_ID entity_ = 0;
    WyVector lastWorldPosition_{0, 0, 0};
    WyVector position_{0, 0, 0};
    WyVector direction_{0, 0, 1};
    float gain_ = 1.0f;
    std::int32_t fadeDuration_ = 0;
    std::int32_t fadeElapsed_ = 0;
    std::int32_t writeCursor_ = -1;
    std::uint32_t bufferSize_ = 0;
    QzSoundReader* reader_ = nullptr;
    std::uint32_t bytesQueued_ = 0;
    std::uint32_t dataSize_ = 0;
    // Signed: after a loop rewinds the reader it counts the data still
    // queued from the previous pass as not yet played.
    std::int64_t bytesPlayed_ = 0;
    std::uint32_t lastPlayPosition_ = 0;
};

QzWaveSound* CreateQzWaveSound(const char* name);
