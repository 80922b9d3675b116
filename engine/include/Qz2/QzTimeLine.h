// Time lines: schedules of events that play the scripts of a behavioral
// object against time (activate, deactivate, activate and wait for the end,
// loop while a parameter is true, meet other time lines at a named synchro).
//
// Events hold native pointers (their time line, their loop partner, their
// synchro), 64 bits wide where the original records held 32-bit pointers;
// only ids, indices and times reach a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

class TimeLine;
class TimeEvent;
class TimeEventStartLoop;

// A place in a time line's event list; the list's end means "after the last".
using TimeEventPosition = std::list<TimeEvent*>::iterator;

// Event types, as saved.
enum : int {
    QZTIMEEVENT_SCRIPT = 0,
    QZTIMEEVENT_BLOCKINGSCRIPT = 1,
    QZTIMEEVENT_DEACTIVATESCRIPT = 2,
    QZTIMEEVENT_STARTLOOP = 3,
    QZTIMEEVENT_ENDLOOP = 4,
    QZTIMEEVENT_SYNCHRO = 5,
};

// Room GetDescription assumes when the caller gives none.
inline constexpr std::size_t QZ_TIMEEVENT_DESCRIPTION_SIZE = 512;

// Formats whole milliseconds as "m:ss.mmm", or "ss.mmm" under a minute.
int FormatEventTime(char* buffer, std::size_t size, int ms);

// A named meeting point: every registered time line waits at its synchro
// event until all participants have arrived, then all pass.
class TimeSynchro {
public:
    explicit TimeSynchro(const char* name);
    TimeSynchro(const TimeSynchro&) = delete;
    TimeSynchro& operator=(const TimeSynchro&) = delete;

    const char* GetName() const { return name_.c_str(); }
    void Register(TimeLine* line);
    void Unregister(TimeLine* line);
    // 1 when the time line may pass, 0 while it must wait.
    int Arrive(TimeLine* line);
    // Empties the arrived and released sets.
    void Reset();

    int GetParticipantCount() const { return participantCount_; }
    void SetParticipantCount(int count) { participantCount_ = count; }
    int GetRegisteredCount() const { return static_cast<int>(registered_.size()); }
    int GetArrivedCount() const { return static_cast<int>(arrived_.size()); }
    bool IsRegistered(const TimeLine* line) const;

private:
    std::string name_;
    // Small sets: a handful of time lines meet at one synchro.
    std::vector<TimeLine*> registered_;
    std::vector<TimeLine*> arrived_;
    std::vector<TimeLine*> released_;
    int participantCount_ = 0;
};

class TimeEvent {
public:
    TimeEvent() = default;
    TimeEvent(const TimeEvent&) = delete;
    TimeEvent& operator=(const TimeEvent&) = delete;

    // Virtual slots, in the order of the engine's event interface.
    virtual ~TimeEvent() = default;
    // 1 when the event has been passed, 0 while the time line waits at it.
    // A time line asks only once its relative clock is past the event's
    // time; before that every event answers 0 and does nothing.
    virtual int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) = 0;
    virtual void Reset() {}
    virtual int IsAnchor() = 0;
    virtual int GetType() = 0;
    // The trace text: the event's time then what it does; answers the
    // length written (bounded by `size`, the text is cut to fit).
    virtual int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) = 0;

    // 1 when done, 0 when refused.
    int ChangeTime(float relativeTime);

    TimeLine* GetTimeLine() const { return timeLine_; }
    float GetRelativeTime() const { return relativeTime_; }
    float GetLineTime() const { return lineTime_; }
    bool IsListed() const { return listed_; }
    // Its place in its time line (meaningful while listed).
    TimeEventPosition GetPosition() const { return position_; }

protected:
    // To be called before the event changes what its time line plays.
    void Changed();
    // 1 once the time line's relative clock is past the event's time.
    bool TimeHasCome(const float* relativeClock) const { return *relativeClock > relativeTime_; }
    // Appends " - what" to the time already in the buffer.
    int Describe(char* buffer, std::size_t size, const char* withName, const char* withoutName, const char* name);

private:
    friend class TimeLine;
    TimeLine* timeLine_ = nullptr;
    float relativeTime_ = 0.0f;
    float lineTime_ = 0.0f;
    bool listed_ = false;
    TimeEventPosition position_{};
    // Its place in its time line's steps (meaningful while they are built).
    std::int32_t playIndex_ = -1;
};

// Events that name a script by id (the id stays when the script is gone).
class ScriptTimeEventBase : public TimeEvent {
public:
    explicit ScriptTimeEventBase(QZ_ID script) : script_(script) {}
    QZ_ID GetScript() const { return script_; }
    // The event plays another script from now on (0: none).
    void SetScript(QZ_ID script);

protected:
    QZ_ID script_;
};

class ScriptTimeEvent : public ScriptTimeEventBase {
public:
    using ScriptTimeEventBase::ScriptTimeEventBase;
    int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) override;
    int IsAnchor() override { return 0; }
    int GetType() override { return QZTIMEEVENT_SCRIPT; }
    int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) override;
};

class BlockingScriptTimeEvent : public ScriptTimeEventBase {
public:
    using ScriptTimeEventBase::ScriptTimeEventBase;
    int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) override;
    void Reset() override { started_ = 0; }
    int IsAnchor() override { return 1; }
    int GetType() override { return QZTIMEEVENT_BLOCKINGSCRIPT; }
    int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) override;
    int IsStarted() const { return started_; }

private:
    int started_ = 0;
};

class DeActivateScriptTimeEvent : public ScriptTimeEventBase {
public:
    using ScriptTimeEventBase::ScriptTimeEventBase;
    int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) override;
    int IsAnchor() override { return 0; }
    int GetType() override { return QZTIMEEVENT_DEACTIVATESCRIPT; }
    int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) override;
};

class EndLoopTimeEvent;

class TimeEventStartLoop : public TimeEvent {
public:
    ~TimeEventStartLoop() override;
    int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) override;
    int IsAnchor() override { return 1; }
    int GetType() override { return QZTIMEEVENT_STARTLOOP; }
    int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) override;
    EndLoopTimeEvent* GetEndLoop() const { return endLoop_; }

private:
    friend class TimeLine;
    friend class EndLoopTimeEvent;
    EndLoopTimeEvent* endLoop_ = nullptr;
};

// The start loop is held by pointer (not by list place), so that it stays
// right while the start loop is taken out of the list and put back.
class EndLoopTimeEvent : public TimeEvent {
public:
    explicit EndLoopTimeEvent(QZ_ID parameter) : parameter_(parameter) {}
    ~EndLoopTimeEvent() override;
    int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) override;
    int IsAnchor() override { return 1; }
    int GetType() override { return QZTIMEEVENT_ENDLOOP; }
    int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) override;
    TimeEventStartLoop* GetStartLoop() const { return startLoop_; }
    QZ_ID GetParameter() const { return parameter_; }
    // The loop goes on while this Boolean parameter is true.
    void SetParameter(QZ_ID parameter);

private:
    friend class TimeLine;
    friend class TimeEventStartLoop;
    TimeEventStartLoop* startLoop_ = nullptr;
    QZ_ID parameter_;
};

class TimeEventSynchro : public TimeEvent {
public:
    ~TimeEventSynchro() override;
    int Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) override;
    int IsAnchor() override { return 1; }
    int GetType() override { return QZTIMEEVENT_SYNCHRO; }
    int GetDescription(char* buffer, std::size_t size = QZ_TIMEEVENT_DESCRIPTION_SIZE) override;
    // Binds the synchro and registers this event's time line with it.
    void SetSynchro(TimeSynchro* synchro);
    TimeSynchro* GetSynchro() const { return synchro_; }

private:
    TimeSynchro* synchro_ = nullptr;
};

// Aligned to a cache line: what a frame reads of a time line (its clocks,
// the time of the next due event, its place and its steps) then lies on one.
class alignas(64) TimeLine {
public:
    TimeLine();
    ~TimeLine();
    TimeLine(const TimeLine&) = delete;
    TimeLine& operator=(const TimeLine&) = delete;

    // Time lines made with new lie side by side in blocks of their own,
    // in the order they were made (a freed place is taken again first): a
    // frame that plays many lines then reads their first lines one after
    // the other, rather than one spread among each line's events.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* place, std::size_t size) noexcept;
    static void operator delete(void* place, std::size_t size, std::align_val_t align) noexcept;

    QZERROR InsertScriptEvent(QZ_ID script, float time);
    QZERROR InsertBlockingScriptEvent(QZ_ID script, float time);
    QZERROR InsertDeActivateScriptEvent(QZ_ID script, float time);
    TimeEventStartLoop* InsertStartLoopEvent(float time);
    // On failure the start loop is removed and deleted.
    QZERROR InsertEndLoopEvent(QZ_ID parameter, TimeEventStartLoop* start, float time);
    QZERROR InsertSynchroEvent(TimeSynchro* synchro, float time);
    QZERROR InsertEvent(TimeEvent* event, float time);

    // -1 for a null event or a time held by another event, 0 otherwise
    // (also when a loop-breaking move is refused); move 0 only tests.
    QZERROR MoveEvent(TimeEvent* event, float time, int move);
    // With deleteIt 0 the event stays alive for a re-insertion.
    void RemoveEvent(TimeEvent* event, int deleteIt);

    TimeEvent* GetEvent(int index);
    int GetEventCount() const { return eventCount_; }
    TimeEventPosition Begin() { return events_.begin(); }
    TimeEventPosition End() { return events_.end(); }
    TimeEventPosition GetCurrentEvent() const { return playReady_ ? PositionOf(current_) : currentEvent_; }

    TimeEventPosition GetNextEvent(float time, float& relative);
    TimeEventPosition GetNextEventFrom(float time, float& relative, TimeEventPosition& from);
    int GetEventsInRange(float from, float to, std::list<TimeEvent*>& list);
    int GetEventsInRangeFrom(float from, float to, std::list<TimeEvent*>& list, TimeEventPosition& position);

    char* GetName() const { return name_; }
    void SetName(const char* name);
    float GetAbsoluteCurrentTime() const { return absoluteCurrentTime_; }
    float GetRelativeClock() const { return relativeClock_; }

    // Advances both clocks and plays what has come due. Inline: most frames
    // of a time line fall between two events and end on one comparison
    // (false for NaN, as the events' own comparison is).
    void Process(float delta) {
        relativeClock_ += delta;
        absoluteCurrentTime_ += delta;
        if (relativeClock_ > dueTime_) PlayDueEvents();
    }
    void Reset();
    void Save(QzStateChunk* chunk);
    // QZERR_INVALIDPARAMETER for an event record this engine cannot read;
    // the events read before it are kept.
    QZERROR Load(QzStateChunk* chunk);

private:
    friend class TimeEvent;
    // What playing an event reads of it, side by side with the others in an
    // array in the order of the events: passing an event reads no list
    // node, no event object and calls no virtual function.
    struct Step {
        enum Kind : std::uint8_t { kScript, kDeActivate, kStartLoop, kEndLoop, kBlocking, kSynchro, kOther, kEnd };
        float time;  // relative, as the event's
        union {
            QZ_ID object;    // the script, or the loop's parameter
            float lineTime;  // start loop: its time on the line
        };
        std::int32_t jump;  // end loop: the index of its start loop, -1 for none
        Kind kind;
    };

    TimeEventPosition InsertAt(TimeEvent* event, TimeEventPosition where);
    TimeEventPosition Next(TimeEventPosition p) { return ++p; }
    // Before any change of the events, of their times or of what they play:
    // the current event's place goes back to the list, and the next frame
    // builds the steps again.
    void Touch();
    void BuildSteps();
    Step StepOf(TimeEvent* event) const;
    TimeEventPosition PositionOf(std::int32_t index) const {
        return index < static_cast<std::int32_t>(order_.size()) ? order_[static_cast<std::size_t>(index)]->position_
                                                                : listEnd_;
    }
    // Passes the events whose time has come, from the current one on.
    void PlayDueEvents();
    // The line waits at `step`, the current one, until its time comes.
    void WaitAt(const Step& step) {
        dueTime_ = step.time;
        dueScript_ = step.kind == Step::kScript ? step.object : 0;
    }
    // The same, in the general case.
    void PlayFromCurrent();
    // 1 when the step's event has been passed, 0 while the line waits at it.
    int PlayStep(const Step& step);
    // Blocking scripts, synchros and events of other classes: played by
    // the event itself.
    int PlayEventItself(Step::Kind kind);

    // What every frame reads, first and together.
    float relativeClock_ = 0.0f;
    float absoluteCurrentTime_ = 0.0f;
    // The relative clock passes this before anything is due (infinite
    // after the last event, below any time while the steps are to be
    // built): most frames compare it and end there.
    float dueTime_ = 0.0f;
    // The current event while the steps are built: its index in them.
    std::int32_t current_ = 0;
    // The script of the current step while it is a script step (0 for any
    // other step, or while the steps are to be built): a frame that passes
    // it reads it here, beside the clocks, not in the steps.
    QZ_ID dueScript_ = 0;
    // The first step (in nearSteps_ or in steps_), read without going
    // through a vector; the steps end on one that is never due, so that
    // playing needs no count.
    const Step* step_ = nullptr;
    // Whether the steps and current_ stand for the list; otherwise
    // currentEvent_ holds the current event.
    bool playReady_ = false;
    // A short line's steps lie right after the fields above, in the same
    // few cache lines; a longer one's in steps_.
    static constexpr std::size_t kNearSteps = 12;
    Step nearSteps_[kNearSteps];
    std::vector<Step> steps_;
    // The events in the order of the steps.
    std::vector<TimeEvent*> order_;
    std::list<TimeEvent*> events_;
    // The list's end, which no change of the list moves.
    const TimeEventPosition listEnd_ = events_.end();
    int eventCount_ = 0;
    TimeEventPosition currentEvent_;
    char* name_ = nullptr;
};
