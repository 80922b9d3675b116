// The SoundManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostProcess, PostClearAll, OnQzInit, OnQzEnd, OnQzPlay, OnQzPause, OnQzReset.
#pragma once

#include <cstdint>
#include <vector>
#include <string>

#include "Qz2/QzManager.h"

class QzSoundReader;
class Qz3dEntity;
struct WyVector;
namespace zsnd {
class Audio3D;
class AudioListener;
class AudioGeometry;
class AudioList;
class AudioSource;
}  // namespace zsnd

class QzSoundManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0xDCE135F6, 0};
    static constexpr std::uint32_t kCallbackMask = 0x43E8;

    QzSoundManager() {
        guid_ = kGuid;
        QzRegisterNewManager(this);
    }
    ~QzSoundManager() override { QzUnRegisterManager(this); }
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    QZERROR OnQzInit() override;
    QZERROR OnQzEnd() override;
    QZERROR PostProcess() override;
    QZERROR PostClearAll() override;
    QZERROR OnQzPause() override;
    QZERROR OnQzPlay() override;
    QZERROR OnQzReset() override;

    // Settings of the audio object; getters answer 0 without one.
    void SetDistanceFactor(float v);
    float GetDistanceFactor();
    void SetUnitsPerMeter(float v);
    float GetUnitsPerMeter();
    void SetDopplerFactor(float v);
    float GetDopplerFactor();
    void SetEq(float v);
    float GetEq();
    void SetGlobalGain(float v);
    float GetGlobalGain();
    void SetPriorityBias(float v);
    float GetPriorityBias();
    void SetSoftwareSourcesNumber(unsigned long n);
    unsigned long GetSoftwareSourcesNumber();
    int IsOcclusionAvailable();
    int IsReflectionAvailable();

    // Length of the ring of a file-streamed sound, in milliseconds.
    void SetStreamedBufferSize(unsigned long ms) { streamedBufferSize_ = ms; }
    unsigned long GetStreamedBufferSize() { return streamedBufferSize_; }

    // File extensions declared by the sound-reader plug-ins.
    int IsSupportedFileFormat(const char* extension);
    int GetSupportedFileFormatCount();
    const char* GetSupportedFileFormat(int index);
    // Collects the extensions of the reader plug-ins of a folder and its sub-folders.
    QZERROR RegisterSoundReaders(const char* folder);
    // A new reader for the file from the plug-ins folder's readers, or null.
    QzSoundReader* GetSoundReader(const char* fileName);

    // The entity that hears: the one set while it exists, else the
    // player's viewpoint (the viewpoint of render context 0).
    void SetListener(Qz3dEntity* entity);
    Qz3dEntity* GetListener();

    // Sound obstacles: entities carrying the obstacle attribute, whose
    // parameter (a pointer) holds the entity's recorded triangle list.
    // Nothing registers that attribute by itself: -1 until it is set.
    void SetObstacleAttributeType(int type) { obstacleAttributeType_ = type; }
    // Gives the geometry the triangles of the entity's current mesh in
    // world space.
    void UpdateSoundObstacle(Qz3dEntity* entity);
    // Records the entity's triangles in a new list kept in its obstacle
    // attribute parameter (the old list released); null without geometry
    // or without the attribute.
    zsnd::AudioList* UpdateSoundTriangleList(Qz3dEntity* entity);

    // One-shot copies of wave sounds, newest first. The manager owns the
    // source from then on and releases it once it stopped playing;
    // `lastWorld` is the world position the source was last given.
    void AddOneShot(zsnd::AudioSource* source, QZ_ID entity, const WyVector& position, const WyVector& direction,
                    const WyVector& lastWorld);
    int GetOneShotCount() const;
    zsnd::AudioSource* GetOneShotSource(int index);

    zsnd::Audio3D* GetAudio() { return audio_; }
    zsnd::AudioListener* GetAudioListener() { return listener_; }
    zsnd::AudioGeometry* GetAudioGeometry() { return geometry_; }
    int GetObstacleAttributeType() const { return obstacleAttributeType_; }

    // The wave sounds started with Play, driven each frame.
    void AddPlayingSound(QZ_ID id);
    void RemovePlayingSound(QZ_ID id);
    int IsPlayingSound(QZ_ID id);

private:
    zsnd::Audio3D* audio_ = nullptr;
    zsnd::AudioListener* listener_ = nullptr;
    zsnd::AudioGeometry* geometry_ = nullptr;
    int obstacleAttributeType_ = -1;
    unsigned long streamedBufferSize_ = 2000;
    std::vector<std::string> formats_;  // the readers' extensions, each once
    struct PlayingSet;
    PlayingSet* playing_ = nullptr;
    QZ_ID listenerEntity_ = 0;
    struct OneShots;
    OneShots* oneShots_ = nullptr;

    void ReleaseOneShots();
    void UpdateListener();
    void RenderObstacles(bool rebuildAll);
};
