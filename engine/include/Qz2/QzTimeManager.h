// The TimeManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PreProcess, PostClearAll, OnQzPlay, OnQzPause, OnQzReset.
//
// It measures each frame's time, scales it, keeps the play times that
// behaviors read, rolls the frame statistics over, and owns the time lines
// (per scene and per object) and the named time synchros.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"

class TimeLine;
class TimeSynchro;
struct QzTimeStore;

// The clock sources the time manager reads: milliseconds (QzGetTime) and
// the performance counter (QzReadCounter). Tests replace them to drive
// frames deterministically; null restores the engine's own.
using QzTimeMillisecondsSource = float (*)();
using QzTimeCounterSource = std::int64_t (*)();

class QzTimeManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x89CE7B32, 0};
    static constexpr std::uint32_t kCallbackMask = 0x4324;

    QzTimeManager();
    ~QzTimeManager() override;
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }

    QzStateChunk* SaveData(QzObjectDescriptor* table, int count) override;
    QZERROR LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) override;
    QZERROR PostClearAll() override;
    QZERROR PreProcess() override;
    QZERROR OnQzReset() override;
    QZERROR OnQzPause() override;
    QZERROR OnQzPlay() override;
    virtual int IsPaused();

    // The frame delta in whole milliseconds, at least 1.
    std::uint32_t GetLastDeltaTime();
    std::uint32_t GetRealLastDeltaTime();
    std::uint32_t GetAbsoluteTime();
    std::uint32_t GetRealAbsoluteTime();
    float GetTimeScaleFactor();
    // Any value; it applies from the next frame.
    void SetTimeScaleFactor(float scale);
    std::uint32_t GetMainTickCount();
    // The clock's current time and the total time spent paused, in ms.
    float GetCurrentTime();
    float GetPausedTime();

    // Time lines of the current scene (scene id 0 without one).
    TimeLine* AddTimeLine(QzBeObject* object);
    void RemoveTimeLine(TimeLine* line);
    int GetTimeLineCount(QzBeObject* object);
    TimeLine* GetTimeLine(QzBeObject* object, int index);
    int GetTimeLinedObjectsCount();
    QzBeObject* GetTimeLinedObjects(int index);

    // Time synchros; GetTimeSynchroByName makes the synchro when missing
    // (null only for a null name).
    TimeSynchro* GetTimeSynchroByName(const char* name);
    TimeSynchro* GetTimeSynchro(int index);
    int GetTimeSynchroCount();
    int GetTimeSynchroIndex(TimeSynchro* synchro);

    void SetClockSources(QzTimeMillisecondsSource milliseconds, QzTimeCounterSource counter);
    // Number of scenes with a time-line list (also empty ones).
    int GetTimeLineSceneCount();

private:
    float Now();
    std::int64_t Counter();
    void RollStatistics();

    std::uint32_t frameCount_ = 0;
    float previousTime_ = 0.0f;
    float currentTime_ = 0.0f;
    float pausedTime_ = 0.0f;
    float absoluteTime_ = 0.0f;
    float realAbsoluteTime_ = 0.0f;
    float lastDeltaTime_ = 0.0f;
    int paused_ = 1;
    float timeScale_ = 1.0f;
    QzTimeStore* store_ = nullptr;
};

// User profiling: 16 slots (0 to 15) summing the seconds measured between
// Start and End since the current frame began; slots 0 to 3 also show in
// the frame statistics.
void QzUserProfileStart(unsigned int slot);
float QzUserProfileEnd(unsigned int slot);
float QzGetLastUserProfileTime(unsigned int slot);
