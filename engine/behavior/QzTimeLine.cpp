// Time lines, their six kinds of events, and time synchros.
#include "Qz2/QzTimeLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <typeinfo>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTimeManager.h"
#include "core/QzCurrentScene.h"

namespace {

// Cut toward zero to whole milliseconds; out-of-range values stop at the
// ends of the int range instead of being undefined.
int WholeMs(float ms) {
    if (!(ms == ms)) return 0;
    if (ms >= 2147483648.0f) return 2147483647;
    if (ms <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(ms);
}

// The activation in a scene found, a call of its own.
[[gnu::noinline]] void ActivateIn(QzScene* scene, QZ_ID script) {
    if (QzObject* object = QzGetObject(script)) scene->Activate(object, 1);
}

// Activation goes through the current scene; without one nothing happens.
// Inline up to the scene, since most script steps a time line passes come
// through here: a frame that finds no scene makes no call, and a caller
// keeps no more than itself across the call that finds one.
[[gnu::always_inline]] inline void ActivateInCurrentScene(QZ_ID script) {
    if (QzScene* scene = qzcurrentscene::Get()) ActivateIn(scene, script);
}

void DeActivateInCurrentScene(QZ_ID script) {
    QzScene* scene = qzcurrentscene::Get();
    if (!scene) return;
    if (QzObject* object = QzGetObject(script)) scene->DeActivate(object);
}

// A loop parameter's value read as an int: 0 when it is gone or is not an
// output parameter. Only as many bytes as the value holds are read.
int LoopParameterValue(QZ_ID id) {
    QzObject* object = QzGetObject(id);
    if (!object) return 0;
    // The class itself answers without the class table.
    const QZ_CLASSID cid = object->GetClassID();
    if (cid != QZCID_PARAMETEROUT && !QzIsChildClassOf(cid, QZCID_PARAMETEROUT)) return 0;
    auto* parameter = static_cast<QzParameterOut*>(object);
    const void* data = parameter->GetReadDataPtr(1);
    int size = parameter->GetDataSize();
    if (!data || size <= 0) return 0;
    int value = 0;
    std::memcpy(&value, data, static_cast<std::size_t>(std::min(size, static_cast<int>(sizeof value))));
    return value;
}

const char* NameOf(QZ_ID id) {
    QzObject* object = QzGetObject(id);
    return object ? (object->GetName() ? object->GetName() : "") : nullptr;
}

bool Contains(const std::vector<TimeLine*>& set, const TimeLine* line) {
    return std::find(set.begin(), set.end(), line) != set.end();
}

void Erase(std::vector<TimeLine*>& set, const TimeLine* line) {
    set.erase(std::remove(set.begin(), set.end(), line), set.end());
}

}  // namespace

// ---------------------------------------------------------------- trace text

int FormatEventTime(char* buffer, std::size_t size, int ms) {
    if (!buffer || size == 0) return 0;
    int minutes = ms / 60000;
    int seconds = (ms % 60000) / 1000;
    int millis = ms % 1000;
    int n = minutes != 0 ? std::snprintf(buffer, size, "%d:%02d.%03d", minutes, seconds, millis)
                         : std::snprintf(buffer, size, "%02d.%03d", seconds, millis);
    return n < 0 ? 0 : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), size - 1));
}

int TimeEvent::Describe(char* buffer, std::size_t size, const char* withName, const char* withoutName,
                        const char* name) {
    if (!buffer || size == 0) return 0;
    char time[32];
    FormatEventTime(time, sizeof time, WholeMs(relativeTime_));
    int n = name ? std::snprintf(buffer, size, withName, time, name) : std::snprintf(buffer, size, withoutName, time);
    return n < 0 ? 0 : static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), size - 1));
}

int ScriptTimeEvent::GetDescription(char* buffer, std::size_t size) {
    return Describe(buffer, size, "%s - Script [%s]", "%s - Script : NA", NameOf(script_));
}

int BlockingScriptTimeEvent::GetDescription(char* buffer, std::size_t size) {
    return Describe(buffer, size, "%s - Blocking Script [%s]", "%s - Blocking Script : NA", NameOf(script_));
}

int DeActivateScriptTimeEvent::GetDescription(char* buffer, std::size_t size) {
    return Describe(buffer, size, "%s - DeActivate Script [%s]", "%s - DeActivate Script : NA", NameOf(script_));
}

int TimeEventStartLoop::GetDescription(char* buffer, std::size_t size) {
    const char* name = endLoop_ ? NameOf(endLoop_->GetParameter()) : nullptr;
    return Describe(buffer, size, "%s - Start Loop : [%s]", "%s - Start Loop : NA", name);
}

int EndLoopTimeEvent::GetDescription(char* buffer, std::size_t size) {
    return Describe(buffer, size, "%s - End Loop : [%s]", "%s - End Loop : NA", NameOf(parameter_));
}

int TimeEventSynchro::GetDescription(char* buffer, std::size_t size) {
    return Describe(buffer, size, "%s - Synchro: [%s]", "%s - Synchro : NA", synchro_ ? synchro_->GetName() : nullptr);
}

// ---------------------------------------------------------------- synchros

TimeSynchro::TimeSynchro(const char* name) : name_(name ? name : "") {}

bool TimeSynchro::IsRegistered(const TimeLine* line) const { return Contains(registered_, line); }

void TimeSynchro::Register(TimeLine* line) {
    if (Contains(registered_, line)) return;
    registered_.push_back(line);
    ++participantCount_;
}

void TimeSynchro::Unregister(TimeLine* line) {
    --participantCount_;
    Erase(registered_, line);
    // A time line that goes away must not stay counted as waiting.
    Erase(arrived_, line);
    Erase(released_, line);
}

int TimeSynchro::Arrive(TimeLine* line) {
    if (!line) return 0;
    if (static_cast<int>(arrived_.size()) != participantCount_) {
        if (!Contains(arrived_, line)) arrived_.push_back(line);
        return 0;
    }
    if (!Contains(arrived_, line)) return 0;
    if (!Contains(released_, line)) released_.push_back(line);
    if (static_cast<int>(released_.size()) == participantCount_) Reset();
    return 1;
}

void TimeSynchro::Reset() {
    arrived_.clear();
    released_.clear();
}

// ---------------------------------------------------------------- events

int ScriptTimeEvent::Process(float* relativeClock, float*, TimeEventPosition*) {
    if (!TimeHasCome(relativeClock)) return 0;
    ActivateInCurrentScene(script_);
    return 1;
}

int DeActivateScriptTimeEvent::Process(float* relativeClock, float*, TimeEventPosition*) {
    if (!TimeHasCome(relativeClock)) return 0;
    DeActivateInCurrentScene(script_);
    return 1;
}

int BlockingScriptTimeEvent::Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition*) {
    if (!TimeHasCome(relativeClock)) return 0;
    if (!started_) {
        started_ = 1;
        *absoluteCurrentTime = GetLineTime();
        ActivateInCurrentScene(script_);
        return 0;
    }
    QzObject* script = QzGetObject(script_);
    bool finished = false;
    if (script) {
        if (!QzIsChildClassOf(script->GetClassID(), QZCID_BEHAVIOR))
            finished = true;  // nothing that could ever end: do not wait on it
        else
            finished = static_cast<QzBehavior*>(script)->IsActive() == 0;
    }
    if (finished) {
        *relativeClock = 0.0f;
        started_ = 0;
        return 1;
    }
    *absoluteCurrentTime = GetLineTime();
    return 0;
}

TimeEventStartLoop::~TimeEventStartLoop() {
    if (endLoop_ && endLoop_->startLoop_ == this) endLoop_->startLoop_ = nullptr;
}

int TimeEventStartLoop::Process(float* relativeClock, float*, TimeEventPosition*) {
    if (!TimeHasCome(relativeClock)) return 0;
    *relativeClock -= GetRelativeTime();
    return 1;
}

EndLoopTimeEvent::~EndLoopTimeEvent() {
    if (startLoop_ && startLoop_->endLoop_ == this) startLoop_->endLoop_ = nullptr;
}

int EndLoopTimeEvent::Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition* current) {
    if (!TimeHasCome(relativeClock)) return 0;
    *relativeClock -= GetRelativeTime();
    if (startLoop_ && startLoop_->IsListed() && LoopParameterValue(parameter_) != 0) {
        *current = startLoop_->GetPosition();
        *absoluteCurrentTime = startLoop_->GetLineTime() + *relativeClock;
    }
    return 1;
}

TimeEventSynchro::~TimeEventSynchro() {
    if (synchro_) synchro_->Unregister(GetTimeLine());
}

void TimeEventSynchro::SetSynchro(TimeSynchro* synchro) {
    synchro_ = synchro;
    if (synchro_) synchro_->Register(GetTimeLine());
}

int TimeEventSynchro::Process(float* relativeClock, float* absoluteCurrentTime, TimeEventPosition*) {
    if (!TimeHasCome(relativeClock)) return 0;
    if (synchro_ && synchro_->Arrive(GetTimeLine()) == 1) {
        *relativeClock = 0.0f;
        return 1;
    }
    *absoluteCurrentTime = GetLineTime();
    return 0;
}

int TimeEvent::ChangeTime(float r) {
    if (r < 0.0f || !listed_ || !timeLine_) return 0;
    TimeLine* line = timeLine_;
    if (position_ != line->events_.begin()) {
        TimeEvent* previous = *std::prev(position_);
        if (!previous->IsAnchor() && r < previous->relativeTime_) return 0;
    }
    TimeEventPosition next = std::next(position_);
    float old = relativeTime_;
    line->Touch();
    if (next != line->events_.end()) {
        if (IsAnchor()) {
            int shift = WholeMs(r - old);
            for (TimeEventPosition p = next; p != line->events_.end(); ++p)
                (*p)->lineTime_ += static_cast<float>(shift);
        } else if (r > (*next)->relativeTime_) {
            return 0;
        }
    }
    relativeTime_ = r;
    lineTime_ += r - old;
    return 1;
}

void TimeEvent::Changed() {
    if (listed_ && timeLine_) timeLine_->Touch();
}

void ScriptTimeEventBase::SetScript(QZ_ID script) {
    Changed();
    script_ = script;
}

void EndLoopTimeEvent::SetParameter(QZ_ID parameter) {
    Changed();
    parameter_ = parameter;
}

// ---------------------------------------------------------------- time line

namespace {

// The blocks time lines are made in; a block is never given back, its
// places are taken again by the lines made later.
struct TimeLineBlocks {
    static constexpr std::size_t kPerBlock = 32;
    std::mutex lock;
    // Freed places, each holding the next.
    void* freed = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    // Every block, so that a leak check at exit finds them all held.
    std::vector<void*> blocks;
};

TimeLineBlocks& Blocks() {
    // Left to the end of the process: lines of objects destroyed at exit
    // may still be freed after every static object has gone.
    static auto* blocks = new TimeLineBlocks;
    return *blocks;
}

}  // namespace

void* TimeLine::operator new(std::size_t size) { return operator new (size, std::align_val_t{alignof(TimeLine)}); }

void* TimeLine::operator new(std::size_t size, std::align_val_t align) {
    if (size != sizeof(TimeLine) || static_cast<std::size_t>(align) > alignof(TimeLine))
        return ::operator new(size, align);
    TimeLineBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    if (void* place = b.freed) {
        b.freed = *static_cast<void**>(place);
        return place;
    }
    if (b.next == b.end) {
        void* block =
            ::operator new (sizeof(TimeLine) * TimeLineBlocks::kPerBlock, std::align_val_t{alignof(TimeLine)});
        b.blocks.push_back(block);
        b.next = static_cast<char*>(block);
        b.end = b.next + sizeof(TimeLine) * TimeLineBlocks::kPerBlock;
    }
    void* place = b.next;
    b.next += sizeof(TimeLine);
    return place;
}

void TimeLine::operator delete(void* place, std::size_t size) noexcept {
    operator delete (place, size, std::align_val_t{alignof(TimeLine)});
}

void TimeLine::operator delete(void* place, std::size_t size, std::align_val_t align) noexcept {
    if (!place) return;
    if (size != sizeof(TimeLine) || static_cast<std::size_t>(align) > alignof(TimeLine)) {
        ::operator delete(place, align);
        return;
    }
    TimeLineBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    *static_cast<void**>(place) = b.freed;
    b.freed = place;
}

TimeLine::TimeLine() : currentEvent_(events_.end()) { Touch(); }

void TimeLine::Touch() {
    if (playReady_) {
        currentEvent_ = PositionOf(current_);
        playReady_ = false;
    }
    dueTime_ = -std::numeric_limits<float>::infinity();
    dueScript_ = 0;
}

TimeLine::Step TimeLine::StepOf(TimeEvent* event) const {
    Step step{};
    step.time = event->relativeTime_;
    step.jump = -1;
    // The exact class: a class derived from one of these may play otherwise.
    const std::type_info& type = typeid(*event);
    if (type == typeid(ScriptTimeEvent) || type == typeid(DeActivateScriptTimeEvent)) {
        step.kind = type == typeid(ScriptTimeEvent) ? Step::kScript : Step::kDeActivate;
        step.object = static_cast<ScriptTimeEventBase*>(event)->GetScript();
    } else if (type == typeid(TimeEventStartLoop)) {
        step.kind = Step::kStartLoop;
        step.lineTime = event->lineTime_;
    } else if (type == typeid(EndLoopTimeEvent)) {
        auto* end = static_cast<EndLoopTimeEvent*>(event);
        step.kind = Step::kEndLoop;
        step.object = end->parameter_;
        // Only a start loop of this line can be jumped back to.
        TimeEventStartLoop* start = end->startLoop_;
        if (start && start->listed_ && start->timeLine_ == this) step.jump = start->playIndex_;
    } else if (type == typeid(BlockingScriptTimeEvent)) {
        step.kind = Step::kBlocking;
    } else if (type == typeid(TimeEventSynchro)) {
        step.kind = Step::kSynchro;
    } else {
        step.kind = Step::kOther;
    }
    return step;
}

void TimeLine::BuildSteps() {
    order_.assign(events_.begin(), events_.end());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i]->playIndex_ = static_cast<std::int32_t>(i);
    steps_.clear();
    steps_.reserve(order_.size() + 1);
    for (TimeEvent* event : order_) steps_.push_back(StepOf(event));
    Step end{};
    end.time = std::numeric_limits<float>::infinity();
    end.jump = -1;
    end.kind = Step::kEnd;
    steps_.push_back(end);
    if (steps_.size() <= kNearSteps) {
        std::copy(steps_.begin(), steps_.end(), nearSteps_);
        step_ = nearSteps_;
    } else {
        step_ = steps_.data();
    }
    current_ = currentEvent_ != events_.end() ? (*currentEvent_)->playIndex_ : static_cast<std::int32_t>(order_.size());
    playReady_ = true;
}

TimeLine::~TimeLine() {
    // Events are deleted one by one so that each can unhook itself (synchro
    // registrations, loop partners) while the others still exist.
    while (!events_.empty()) {
        TimeEvent* event = events_.front();
        events_.pop_front();
        event->listed_ = false;
        delete event;
    }
    std::free(name_);
}

void TimeLine::SetName(const char* name) {
    char* copy = QzStrdup(name);
    std::free(name_);
    name_ = copy;
}

TimeEvent* TimeLine::GetEvent(int index) {
    if (index < 0 || index >= eventCount_) return nullptr;
    auto p = events_.begin();
    std::advance(p, index);
    return *p;
}

TimeEventPosition TimeLine::GetNextEvent(float t, float& relative) {
    TimeEventPosition from = events_.begin();
    return GetNextEventFrom(t, relative, from);
}

TimeEventPosition TimeLine::GetNextEventFrom(float t, float& relative, TimeEventPosition& from) {
    for (TimeEventPosition p = from; p != events_.end(); ++p) {
        TimeEvent* e = *p;
        if (e->lineTime_ >= t) {
            relative = e->relativeTime_ - (e->lineTime_ - t);
            return p;
        }
    }
    if (events_.empty()) {
        relative = t;
        return events_.end();
    }
    TimeEvent* last = events_.back();
    relative = t - last->lineTime_;
    if (!last->IsAnchor()) relative += last->relativeTime_;
    return events_.end();
}

TimeEventPosition TimeLine::InsertAt(TimeEvent* event, TimeEventPosition where) {
    Touch();
    TimeEventPosition p = events_.insert(where, event);
    event->timeLine_ = this;
    event->position_ = p;
    event->listed_ = true;
    ++eventCount_;
    // A time line that has not started yet plays from its first event, as
    // it would after a reset; one under way keeps its place.
    if (relativeClock_ == 0.0f && absoluteCurrentTime_ == 0.0f) currentEvent_ = events_.begin();
    return p;
}

QZERROR TimeLine::InsertEvent(TimeEvent* event, float t) {
    if (!event) return QZERR_INVALIDPARAMETER;
    event->timeLine_ = this;
    float relative = 0.0f;
    TimeEventPosition where = GetNextEvent(t, relative);
    event->relativeTime_ = relative;
    TimeEventPosition p = InsertAt(event, where);
    if (event->IsAnchor()) {
        for (TimeEventPosition q = std::next(p); q != events_.end(); ++q) {
            (*q)->relativeTime_ = (*q)->lineTime_ - t;
            if ((*q)->IsAnchor()) break;
        }
    }
    event->lineTime_ = t;
    return QZ_OK;
}

QZERROR TimeLine::InsertScriptEvent(QZ_ID script, float time) {
    if (script == 0) return QZERR_INVALIDPARAMETER;
    return InsertEvent(new ScriptTimeEvent(script), time);
}

QZERROR TimeLine::InsertBlockingScriptEvent(QZ_ID script, float time) {
    if (script == 0) return QZERR_INVALIDPARAMETER;
    return InsertEvent(new BlockingScriptTimeEvent(script), time);
}

QZERROR TimeLine::InsertDeActivateScriptEvent(QZ_ID script, float time) {
    if (script == 0) return QZERR_INVALIDPARAMETER;
    return InsertEvent(new DeActivateScriptTimeEvent(script), time);
}

TimeEventStartLoop* TimeLine::InsertStartLoopEvent(float time) {
    auto* start = new TimeEventStartLoop();
    InsertEvent(start, time);
    return start;
}

QZERROR TimeLine::InsertEndLoopEvent(QZ_ID parameter, TimeEventStartLoop* start, float t) {
    if (!start) return QZERR_INVALIDPARAMETER;
    bool ok = parameter != 0 && QzGetObject(parameter) != nullptr && start->listed_ && start->timeLine_ == this &&
              start->endLoop_ == nullptr;
    if (ok) {
        float relative = 0.0f;
        TimeEventPosition where = GetNextEvent(t, relative);
        // Walk back from the insertion place to the start loop: what lies
        // between must be whole loops.
        int balance = 0;
        bool found = false;
        TimeEventPosition p = where;
        while (p != events_.begin()) {
            --p;
            if (*p == start) {
                found = true;
                break;
            }
            int type = (*p)->GetType();
            if (type == QZTIMEEVENT_ENDLOOP)
                ++balance;
            else if (type == QZTIMEEVENT_STARTLOOP)
                --balance;
        }
        ok = found && balance == 0;
    }
    if (!ok) {
        if (start->listed_ && start->timeLine_ == this) RemoveEvent(start, 1);
        return QZERR_INVALIDPARAMETER;
    }
    auto* end = new EndLoopTimeEvent(parameter);
    end->startLoop_ = start;
    start->endLoop_ = end;
    return InsertEvent(end, t);
}

QZERROR TimeLine::InsertSynchroEvent(TimeSynchro* synchro, float time) {
    if (!synchro) return QZERR_INVALIDPARAMETER;
    for (TimeEvent* e : events_)
        if (e->GetType() == QZTIMEEVENT_SYNCHRO && static_cast<TimeEventSynchro*>(e)->GetSynchro() == synchro)
            return QZERR_INVALIDPARAMETER;
    auto* event = new TimeEventSynchro();
    InsertEvent(event, time);
    event->SetSynchro(synchro);
    return QZ_OK;
}

void TimeLine::RemoveEvent(TimeEvent* event, int deleteIt) {
    if (!event || !event->listed_ || event->timeLine_ != this) return;
    Touch();
    if (deleteIt && event->GetType() == QZTIMEEVENT_STARTLOOP) {
        auto* start = static_cast<TimeEventStartLoop*>(event);
        if (EndLoopTimeEvent* end = start->endLoop_) {
            // Unlinked first, so that the end loop does not take this one
            // down with it while it is still being removed.
            start->endLoop_ = nullptr;
            end->startLoop_ = nullptr;
            RemoveEvent(end, 1);
        }
    }
    TimeEventPosition p = event->position_;
    TimeEventPosition next = events_.erase(p);
    if (currentEvent_ == p) currentEvent_ = next;
    event->listed_ = false;
    --eventCount_;
    if (event->IsAnchor()) {
        for (TimeEventPosition q = next; q != events_.end(); ++q) {
            (*q)->relativeTime_ += event->relativeTime_;
            if ((*q)->IsAnchor()) break;
        }
    }
    if (!deleteIt) return;
    if (event->GetType() == QZTIMEEVENT_ENDLOOP) {
        auto* end = static_cast<EndLoopTimeEvent*>(event);
        TimeEventStartLoop* start = end->startLoop_;
        if (start && start->listed_ && start->timeLine_ == this) {
            start->endLoop_ = nullptr;
            end->startLoop_ = nullptr;
            RemoveEvent(start, 1);
        }
    }
    delete event;
}

QZERROR TimeLine::MoveEvent(TimeEvent* event, float t, int move) {
    if (!event || !event->listed_ || event->timeLine_ != this) return QZERR_INVALIDPARAMETER;
    float relative = 0.0f;
    TimeEventPosition p = GetNextEvent(t, relative);
    int type = event->GetType();
    if (type == QZTIMEEVENT_STARTLOOP) {
        auto* start = static_cast<TimeEventStartLoop*>(event);
        int open = 0;
        bool met = false;
        for (TimeEventPosition q = p; q != events_.end(); ++q) {
            TimeEvent* e = *q;
            if (e == event) continue;
            int t2 = e->GetType();
            if (t2 == QZTIMEEVENT_STARTLOOP) {
                ++open;
            } else if (t2 == QZTIMEEVENT_ENDLOOP) {
                if (e == start->endLoop_) {
                    met = open == 0;
                    break;
                }
                if (open == 0) break;
                --open;
            }
        }
        if (!met) return QZ_OK;
    } else if (type == QZTIMEEVENT_ENDLOOP) {
        auto* end = static_cast<EndLoopTimeEvent*>(event);
        TimeEventStartLoop* start = end->startLoop_;
        if (!start || !start->listed_) return QZ_OK;
        for (TimeEventPosition q = p; q != events_.end(); ++q)
            if (*q == start) return QZ_OK;
        int balance = 0;
        bool reached = false;
        TimeEventPosition q = p;
        while (q != events_.begin()) {
            --q;
            TimeEvent* e = *q;
            if (e == event) continue;
            if (e == start) {
                reached = balance == 0;
                break;
            }
            int t2 = e->GetType();
            if (t2 == QZTIMEEVENT_ENDLOOP) {
                ++balance;
            } else if (t2 == QZTIMEEVENT_STARTLOOP) {
                if (--balance < 0) break;
            }
        }
        if (!reached) return QZ_OK;
    }
    if (p != events_.end() && (*p)->lineTime_ == t) return QZERR_INVALIDPARAMETER;
    if (move) {
        Touch();
        bool wasCurrent = currentEvent_ == event->position_;
        RemoveEvent(event, 0);
        InsertEvent(event, t);
        if (wasCurrent) currentEvent_ = event->position_;
    }
    return QZ_OK;
}

int TimeLine::GetEventsInRange(float from, float to, std::list<TimeEvent*>& list) {
    list.clear();
    float relative = 0.0f;
    TimeEventPosition p = GetNextEvent(from, relative);
    TimeEventPosition stop = GetNextEvent(to, relative);
    if (p != events_.end() && (*p)->lineTime_ > to) return 0;
    for (; p != events_.end() && p != stop; ++p) list.push_back(*p);
    return static_cast<int>(list.size());
}

int TimeLine::GetEventsInRangeFrom(float, float to, std::list<TimeEvent*>& list, TimeEventPosition& position) {
    list.clear();
    float relative = 0.0f;
    TimeEventPosition from = position;
    TimeEventPosition stop = GetNextEventFrom(to, relative, from);
    while (position != events_.end() && position != stop && (*position)->lineTime_ <= to) {
        list.push_back(*position);
        ++position;
    }
    return static_cast<int>(list.size());
}

inline int TimeLine::PlayStep(const Step& step) {
    switch (step.kind) {
    case Step::kScript:
        ActivateInCurrentScene(step.object);
        return 1;
    case Step::kDeActivate:
        DeActivateInCurrentScene(step.object);
        return 1;
    case Step::kStartLoop:
        relativeClock_ -= step.time;
        return 1;
    case Step::kEndLoop: {
        relativeClock_ -= step.time;
        const std::int32_t start = step.jump;
        // Reading the parameter may run the engine, which may change this
        // line: the jump is made only while the steps still stand for it.
        if (start >= 0 && LoopParameterValue(step.object) != 0 && playReady_) {
            current_ = start;
            absoluteCurrentTime_ = step_[start].lineTime + relativeClock_;
        }
        return 1;
    }
    default:
        return PlayEventItself(step.kind);
    }
}

void TimeLine::PlayDueEvents() {
    // The frame that passes one script and stops before the next step, the
    // most frequent, in a straight line; the rest in a call of its own, so
    // that this path keeps a small frame. The script's time has come: the
    // caller compared it.
    if (const QZ_ID script = dueScript_) {
        ActivateInCurrentScene(script);
        // The next step read after the call: only the line itself is kept
        // across it.
        if (playReady_) {
            const Step& next = step_[++current_];
            if (!(relativeClock_ > next.time)) {
                WaitAt(next);
                return;
            }
        } else if (currentEvent_ != events_.end()) {
            ++currentEvent_;
        }
    }
    PlayFromCurrent();
}

void TimeLine::PlayFromCurrent() {
    for (;;) {
        if (!playReady_) BuildSteps();
        const Step& step = step_[current_];
        // An event whose time has not come answers 0 untouched, so it is
        // not asked: its time is the next one due. The last step's time
        // never comes.
        if (!(relativeClock_ > step.time)) {
            WaitAt(step);
            return;
        }
        const float time = step.time;
        const int passed = PlayStep(step);
        if (!playReady_) {
            // What the event started changed this line: its place in the
            // list, where the change left it, is the one to go on from.
            if (!passed) return;
            if (currentEvent_ != events_.end()) ++currentEvent_;
            continue;
        }
        if (!passed) {
            // Waiting at an event that plays itself (the place it left may
            // be another): the next frame takes the general way.
            dueTime_ = time;
            dueScript_ = 0;
            return;
        }
        ++current_;
    }
}

int TimeLine::PlayEventItself(Step::Kind kind) {
    TimeEvent* event = order_[static_cast<std::size_t>(current_)];
    const TimeEventPosition here = event->position_;
    TimeEventPosition place = here;
    int passed = 0;
    // The classes are known exactly: their own functions, not through the table.
    if (kind == Step::kBlocking)
        passed = static_cast<BlockingScriptTimeEvent*>(event)->BlockingScriptTimeEvent::Process(
            &relativeClock_, &absoluteCurrentTime_, &place);
    else if (kind == Step::kSynchro)
        passed = static_cast<TimeEventSynchro*>(event)->TimeEventSynchro::Process(&relativeClock_,
                                                                                  &absoluteCurrentTime_, &place);
    else
        passed = event->Process(&relativeClock_, &absoluteCurrentTime_, &place);
    if (place != here) {
        // The event moved the line's place itself.
        if (playReady_)
            current_ = place != events_.end() ? (*place)->playIndex_ : static_cast<std::int32_t>(order_.size());
        else
            currentEvent_ = place;
    }
    return passed;
}

void TimeLine::Reset() {
    Touch();
    relativeClock_ = 0.0f;
    absoluteCurrentTime_ = 0.0f;
    for (TimeEvent* e : events_) e->Reset();
    currentEvent_ = events_.begin();
}

void TimeLine::Save(QzStateChunk* chunk) {
    if (!chunk) return;
    chunk->WriteString(name_);
    chunk->WriteDword(static_cast<std::uint32_t>(eventCount_));
    for (TimeEvent* e : events_) {
        int type = e->GetType();
        chunk->WriteDword(static_cast<std::uint32_t>(type));
        switch (type) {
        case QZTIMEEVENT_ENDLOOP: {
            auto* end = static_cast<EndLoopTimeEvent*>(e);
            std::int32_t index = -1;
            if (end->startLoop_ && end->startLoop_->listed_ && end->startLoop_->timeLine_ == this)
                index = static_cast<std::int32_t>(std::distance(events_.begin(), end->startLoop_->position_));
            chunk->WriteDword(static_cast<std::uint32_t>(index));
            chunk->WriteObject(QzGetObject(end->parameter_));
            break;
        }
        case QZTIMEEVENT_SCRIPT:
        case QZTIMEEVENT_BLOCKINGSCRIPT:
        case QZTIMEEVENT_DEACTIVATESCRIPT:
            chunk->WriteObject(QzGetObject(static_cast<ScriptTimeEventBase*>(e)->GetScript()));
            break;
        case QZTIMEEVENT_SYNCHRO: {
            TimeSynchro* s = static_cast<TimeEventSynchro*>(e)->GetSynchro();
            int index = s ? QzGetTimeManager()->GetTimeSynchroIndex(s) : -1;
            chunk->WriteDword(static_cast<std::uint32_t>(index));
            break;
        }
        default:
            break;
        }
        chunk->WriteDword(static_cast<std::uint32_t>(WholeMs(e->relativeTime_)));
    }
}

QZERROR TimeLine::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Touch();
    char* name = nullptr;
    chunk->ReadString(&name);
    SetName(name);
    delete[] name;
    std::int32_t count = chunk->ReadInt();
    QZERROR result = QZ_OK;
    std::vector<TimeEvent*> read;
    for (std::int32_t i = 0; i < count; ++i) {
        // A count larger than what the chunk still holds comes from a
        // damaged file: every event takes at least two words.
        const QzStateChunk::Cursor* cursor = chunk->GetCursor();
        if (!cursor || cursor->position + 2 > chunk->GetDataSize()) {
            result = QZERR_INVALIDPARAMETER;
            break;
        }
        std::int32_t type = chunk->ReadInt();
        TimeEvent* event = nullptr;
        switch (type) {
        case QZTIMEEVENT_SCRIPT:
            event = new ScriptTimeEvent(chunk->ReadObjectID(QZCID_BEHAVIOR));
            break;
        case QZTIMEEVENT_BLOCKINGSCRIPT:
            event = new BlockingScriptTimeEvent(chunk->ReadObjectID(QZCID_BEHAVIOR));
            break;
        case QZTIMEEVENT_DEACTIVATESCRIPT:
            event = new DeActivateScriptTimeEvent(chunk->ReadObjectID(QZCID_BEHAVIOR));
            break;
        case QZTIMEEVENT_STARTLOOP:
            event = new TimeEventStartLoop();
            break;
        case QZTIMEEVENT_ENDLOOP: {
            std::int32_t at = chunk->ReadInt();
            auto* end = new EndLoopTimeEvent(0);
            // Only a start loop among those already read, still free, may
            // be linked: anything else in a file would link the loop wrong.
            if (at >= 0 && at < static_cast<std::int32_t>(read.size()) &&
                read[static_cast<std::size_t>(at)]->GetType() == QZTIMEEVENT_STARTLOOP) {
                auto* start = static_cast<TimeEventStartLoop*>(read[static_cast<std::size_t>(at)]);
                if (!start->endLoop_) {
                    start->endLoop_ = end;
                    end->startLoop_ = start;
                }
            }
            end->parameter_ = chunk->ReadObjectID(QZCID_PARAMETEROUT);
            event = end;
            break;
        }
        case QZTIMEEVENT_SYNCHRO: {
            std::int32_t index = chunk->ReadInt();
            auto* synchro = new TimeEventSynchro();
            synchro->timeLine_ = this;
            TimeSynchro* s = QzGetTimeManager()->GetTimeSynchro(index);
            // A second event of this time line on the same synchro (only
            // a damaged file holds one) stays unbound, as an insertion
            // would refuse it: both would share one registration.
            for (TimeEvent* e : read)
                if (e->GetType() == QZTIMEEVENT_SYNCHRO && static_cast<TimeEventSynchro*>(e)->GetSynchro() == s)
                    s = nullptr;
            if (s) {
                s->Register(this);
                s->SetParticipantCount(s->GetParticipantCount() - 1);
                synchro->SetSynchro(s);
            }
            event = synchro;
            break;
        }
        default:
            // An unknown record cannot be skipped: its size is unknown.
            result = QZERR_INVALIDPARAMETER;
            break;
        }
        if (!event) break;
        float relative = static_cast<float>(chunk->ReadInt());
        event->relativeTime_ = relative;
        if (events_.empty()) {
            event->lineTime_ = relative;
        } else {
            TimeEvent* last = events_.back();
            event->lineTime_ =
                last->IsAnchor() ? relative + last->lineTime_ : relative - last->relativeTime_ + last->lineTime_;
        }
        InsertAt(event, events_.end());
        read.push_back(event);
    }
    currentEvent_ = events_.begin();
    return result;
}
