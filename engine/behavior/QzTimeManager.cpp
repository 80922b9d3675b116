// The time manager: frame clock, time scale and pause, the frame
// statistics roll-over, user profiling, and the storage of time lines and
// time synchros with their save and load.
#include "Qz2/QzTimeManager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTimeLine.h"

namespace {

// A behavioral object's time lines in one scene; owns them.
struct TimeLinedObject {
    explicit TimeLinedObject(QZ_ID id) : object(id) {}
    ~TimeLinedObject() {
        for (TimeLine* line : lines) delete line;
    }
    // Copying is barred because two copies would hold the same TimeLine pointers and both
    // destructors would delete them.
    TimeLinedObject(const TimeLinedObject&) = delete;
    TimeLinedObject& operator=(const TimeLinedObject&) = delete;

    // Kept as an id and looked up with QzGetObject at use, so that an object deleted meanwhile is
    // noticed instead of being reached through a stale pointer.
    QZ_ID object;
    std::vector<TimeLine*> lines;
};

using TimeLinedList = std::vector<TimeLinedObject*>;

void DeleteAll(TimeLinedList& list) {
    for (TimeLinedObject* o : list) delete o;
    list.clear();
}

// Without a current scene the key is 0, so time lines added then are filed together under 0
// instead of being refused.
QZ_ID CurrentSceneId() {
    QzScene* scene = QzGetCurrentScene();
    return scene ? scene->GetID() : 0;
}

// The time lines are kept by the id of their scene: an id that names an
// object of another class now (a damaged file's, or one given again after
// its scene went) has no members.
bool MemberOf(QzObject* object, QzObject* scene) {
    if (!QzIsChildClassOf(scene, QZCID_SCENE)) return false;
    return object->IsInScene(static_cast<QzScene*>(scene), nullptr) != 0;
}

// start and end are raw counter readings; seconds sums the spans of a frame's Start and End pairs
// until RollStatistics sets it back to 0.
struct UserProfileSlot {
    std::int64_t start = 0;
    std::int64_t end = 0;
    float seconds = 0.0f;
};

constexpr unsigned int kUserProfileSlots = 16;
UserProfileSlot gUserProfiles[kUserProfileSlots];

// Null means the engine's own clock. Both sources are shared by the whole process, so the
// profiling functions outside the class read the counter chosen through SetClockSources too.
QzTimeMillisecondsSource gMilliseconds = nullptr;
QzTimeCounterSource gCounter = nullptr;

std::int64_t ReadCounter() { return gCounter ? gCounter() : QzReadCounter(); }

}  // namespace

// Owns the time lines, grouped by scene id, and the synchros. It has no destructor of its own, so
// deleting a store frees neither: DeleteTimeLines and then DeleteSynchros must have run before.
struct QzTimeStore {
    std::map<QZ_ID, TimeLinedList> timeLines;
    std::vector<TimeSynchro*> synchros;
    // The counter reading of the previous frame, and the engine start
    // reading it was taken against (a new QzInit starts over from its own).
    std::int64_t frameCounter = 0;
    std::int64_t startCounter = 0;
    // False until RollStatistics has taken a first reading. SetClockSources clears it, because a
    // reading of one clock can't be subtracted from one of another.
    bool counterTaken = false;

    // The map's operator[] makes an empty list for a scene that has none yet, so even a query such
    // as GetTimeLineCount can add a scene entry. FindCurrentList looks up without adding one.
    TimeLinedList& CurrentList() { return timeLines[CurrentSceneId()]; }
    TimeLinedList* FindCurrentList() {
        auto it = timeLines.find(CurrentSceneId());
        return it == timeLines.end() ? nullptr : &it->second;
    }
    void DeleteSynchros() {
        for (TimeSynchro* s : synchros) delete s;
        synchros.clear();
    }
    void DeleteTimeLines() {
        for (auto& [scene, list] : timeLines) DeleteAll(list);
        timeLines.clear();
    }
};

// ---------------------------------------------------------------- life

QzTimeManager::QzTimeManager() : store_(new QzTimeStore) {
    guid_ = kGuid;
    previousTime_ = currentTime_ = Now();
    QzRegisterNewManager(this);
}

QzTimeManager::~QzTimeManager() {
    QzUnRegisterManager(this);
    // Time lines first: their synchro events unhook from the synchros.
    store_->DeleteTimeLines();
    store_->DeleteSynchros();
    delete store_;
    store_ = nullptr;
}

float QzTimeManager::Now() { return gMilliseconds ? gMilliseconds() : QzGetTime(); }
std::int64_t QzTimeManager::Counter() { return ReadCounter(); }

void QzTimeManager::SetClockSources(QzTimeMillisecondsSource milliseconds, QzTimeCounterSource counter) {
    gMilliseconds = milliseconds;
    gCounter = counter;
    store_->counterTaken = false;
}

int QzTimeManager::IsPaused() { return paused_; }

// ---------------------------------------------------------------- clock

std::uint32_t QzTimeManager::GetLastDeltaTime() {
    // Cuts the scaled frame time to whole milliseconds but returns at least 1: 16.7 gives 16,
    // while 0.4, 0 and a negative time give 1. Callers can therefore divide by it, even with a
    // time scale of 0.
    std::uint32_t ms = lastDeltaTime_ > 0.0f ? static_cast<std::uint32_t>(lastDeltaTime_) : 0;
    return ms == 0 ? 1 : ms;
}

std::uint32_t QzTimeManager::GetRealLastDeltaTime() {
    float d = currentTime_ - previousTime_;
    return d > 0.0f ? static_cast<std::uint32_t>(d) : 0;
}

std::uint32_t QzTimeManager::GetAbsoluteTime() {
    return absoluteTime_ > 0.0f ? static_cast<std::uint32_t>(absoluteTime_) : 0;
}

std::uint32_t QzTimeManager::GetRealAbsoluteTime() {
    return realAbsoluteTime_ > 0.0f ? static_cast<std::uint32_t>(realAbsoluteTime_) : 0;
}

float QzTimeManager::GetTimeScaleFactor() { return timeScale_; }
// Takes effect at the next PreProcess. A factor of 0 stops absoluteTime_ and hands the time lines
// a step of 0, while realAbsoluteTime_ runs on.
void QzTimeManager::SetTimeScaleFactor(float scale) { timeScale_ = scale; }
// Counts the frames that got past the pause test in PreProcess; paused frames aren't included.
std::uint32_t QzTimeManager::GetMainTickCount() { return frameCount_; }
float QzTimeManager::GetCurrentTime() { return currentTime_; }
float QzTimeManager::GetPausedTime() { return pausedTime_; }

void QzTimeManager::RollStatistics() {
    // Closes the statistics of the frame just ended: measures its length, derives the remaining
    // time, copies the result to the last stats and then clears the current figures for the new
    // frame.
    std::int64_t now = Counter();
    std::int64_t start = QzGetStartCounter();
    if (!store_->counterTaken || start != store_->startCounter) {
        // The first reading is the one QzInit took; without it (or with a
        // test clock) this frame's reading starts the measures.
        store_->startCounter = start;
        // With a test clock the engine's start reading comes from another clock and can't be
        // compared. frameCounter then equals now, and this first frame measures 0 ticks.
        store_->frameCounter = (start != 0 && !gCounter) ? start : now;
        store_->counterTaken = true;
    }
    // Subtracting the low 32 bits gives the right span even when they wrap: from 0xFFFFFFF0 to
    // 0x100000010 is 0x10 - 0xFFFFFFF0 = 32 ticks. A span of 2^32 ticks or more loses its upper
    // part.
    std::uint32_t ticks = static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(store_->frameCounter);
    store_->frameCounter = now;
    std::uint32_t frequency = static_cast<std::uint32_t>(QzGetCounterFrequency());

    QzStats* current = QzGetCurrentStats();
    // A frequency of 0 gives a length of 0 instead of a division by zero. 50000 ticks at a
    // frequency of 1000000 make 0.05.
    float total = frequency ? static_cast<float>(ticks) / static_cast<float>(frequency) : 0.0f;
    current->TotalFrameTime = total;
    // What remains of the frame after the four measured parts. Timings that add up to more than
    // the total would make it negative, so it is held at 0.
    float other = total - current->RenderTime - current->BehaviorTime - current->MessageTime - current->SoundTime;
    current->OtherTime = other < 0.0f ? 0.0f : other;
    *QzGetLastStats() = *current;

    current->RenderTime = 0.0f;
    current->ParameterOperationsTime = 0.0f;
    current->CollisionTime = 0.0f;
    current->AnimationTime = 0.0f;
    current->IKTime = 0.0f;
    current->FloorTime = 0.0f;
    current->SoundTime = 0.0f;
    current->BuildingBlockTime = 0.0f;
    current->BeObjectsExecuted = 0;
    current->BehaviorsExecuted = 0;
    current->BuildingBlockCalls = 0;
    current->LinksTested = 0;
    current->DelayedLinksQueued = 0;
    current->UserProfile0 = 0.0f;
    current->UserProfile1 = 0.0f;
    current->UserProfile2 = 0.0f;
    current->UserProfile3 = 0.0f;
    for (UserProfileSlot& slot : gUserProfiles) slot.seconds = 0.0f;
}

QZERROR QzTimeManager::PreProcess() {
    // Runs before the pause test, so the statistics go on rolling while the clock and the time
    // lines stand still.
    RollStatistics();
    if (paused_ == 1) return QZERR_PAUSED;

    ++frameCount_;
    // Readings of 1000 and then 1020 with a scale of 0.5 give d = 20, so realAbsoluteTime_ gains
    // 20, while lastDeltaTime_ is 10 and absoluteTime_ gains 10.
    previousTime_ = currentTime_;
    currentTime_ = Now();
    float d = currentTime_ - previousTime_;
    realAbsoluteTime_ += d;
    lastDeltaTime_ = d * timeScale_;
    absoluteTime_ += lastDeltaTime_;

    TimeLinedList* list = store_->FindCurrentList();
    if (!list) return QZ_OK;
    // By index: a time line's work may add time lines to this list.
    for (std::size_t i = 0; i < list->size();) {
        TimeLinedObject* o = (*list)[i];
        // The owner was deleted since the last frame, so its time lines go too. The index stays,
        // because the erase moves the next entry into this place.
        if (!QzGetObject(o->object)) {
            delete o;
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        for (std::size_t k = 0; k < o->lines.size(); ++k) o->lines[k]->Process(lastDeltaTime_);
        ++i;
    }
    return QZ_OK;
}

QZERROR QzTimeManager::OnQzPause() {
    paused_ = 1;
    // Marks when the pause began; OnQzPlay subtracts it. A pause at 5000 and play at 8000 add 3000
    // to pausedTime_.
    currentTime_ = Now();
    return QZ_OK;
}

QZERROR QzTimeManager::OnQzPlay() {
    float now = Now();
    pausedTime_ += now - currentTime_;
    // Must follow the sum above, which still needs the old currentTime_. Moving both times to now
    // keeps the pause out of the next frame's step.
    previousTime_ = currentTime_ = now;
    paused_ = 0;
    return QZ_OK;
}

QZERROR QzTimeManager::OnQzReset() {
    previousTime_ = currentTime_ = Now();
    paused_ = 1;
    pausedTime_ = absoluteTime_ = realAbsoluteTime_ = 0.0f;
    for (TimeSynchro* s : store_->synchros) s->Reset();

    for (auto it = store_->timeLines.begin(); it != store_->timeLines.end();) {
        QzObject* scene = QzGetObject(it->first);
        if (!scene) {
            DeleteAll(it->second);
            it = store_->timeLines.erase(it);
            continue;
        }
        TimeLinedList& list = it->second;
        for (std::size_t i = 0; i < list.size();) {
            TimeLinedObject* o = list[i];
            QzObject* object = QzGetObject(o->object);
            // Time lines are rewound for objects still in the scene they are filed under and
            // deleted for the others. This covers the stored scenes, not just the current one.
            if (object && MemberOf(object, scene)) {
                for (TimeLine* line : o->lines) line->Reset();
                ++i;
            } else {
                delete o;
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        ++it;
    }
    return QZ_OK;
}

QZERROR QzTimeManager::PostClearAll() {
    store_->DeleteTimeLines();
    store_->DeleteSynchros();
    return QZ_OK;
}

// ---------------------------------------------------------------- time lines

TimeLine* QzTimeManager::AddTimeLine(QzBeObject* object) {
    if (!object) return nullptr;
    QZ_ID id = object->GetID();
    // Files the line under the current scene, so the same object can have separate time lines in
    // several scenes.
    TimeLinedList& list = store_->CurrentList();
    auto found = std::find_if(list.begin(), list.end(), [id](TimeLinedObject* o) { return o->object == id; });
    TimeLinedObject* owner = found != list.end() ? *found : list.emplace_back(new TimeLinedObject(id));
    auto* line = new TimeLine();
    owner->lines.push_back(line);
    // The store keeps ownership: the caller gives the line back through RemoveTimeLine and must
    // not delete it.
    return line;
}

void QzTimeManager::RemoveTimeLine(TimeLine* line) {
    if (!line) return;
    TimeLinedList& list = store_->CurrentList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        TimeLinedObject* o = list[i];
        auto it = std::find(o->lines.begin(), o->lines.end(), line);
        if (it == o->lines.end()) continue;
        o->lines.erase(it);
        delete line;
        // With its last line gone the entry goes too, so GetTimeLinedObjectsCount no longer counts
        // the object.
        if (o->lines.empty()) {
            delete o;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

int QzTimeManager::GetTimeLineCount(QzBeObject* object) {
    if (!object) return 0;
    QZ_ID id = object->GetID();
    for (TimeLinedObject* o : store_->CurrentList())
        if (o->object == id) return static_cast<int>(o->lines.size());
    return 0;
}

TimeLine* QzTimeManager::GetTimeLine(QzBeObject* object, int index) {
    if (!object) return nullptr;
    QZ_ID id = object->GetID();
    for (TimeLinedObject* o : store_->CurrentList())
        if (o->object == id)
            return (index >= 0 && index < static_cast<int>(o->lines.size())) ? o->lines[static_cast<std::size_t>(index)]
                                                                             : nullptr;
    return nullptr;
}

int QzTimeManager::GetTimeLinedObjectsCount() { return static_cast<int>(store_->CurrentList().size()); }

QzBeObject* QzTimeManager::GetTimeLinedObjects(int index) {
    TimeLinedList& list = store_->CurrentList();
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return static_cast<QzBeObject*>(QzGetObject(list[static_cast<std::size_t>(index)]->object));
}

int QzTimeManager::GetTimeLineSceneCount() { return static_cast<int>(store_->timeLines.size()); }

// ---------------------------------------------------------------- synchros

TimeSynchro* QzTimeManager::GetTimeSynchroByName(const char* name) {
    if (!name) return nullptr;
    for (TimeSynchro* s : store_->synchros)
        if (std::strcmp(s->GetName(), name) == 0) return s;
    // An unknown name creates the synchro, so callers that ask for the same name share one. It
    // belongs to the store.
    return store_->synchros.emplace_back(new TimeSynchro(name));
}

TimeSynchro* QzTimeManager::GetTimeSynchro(int index) {
    if (index < 0 || index >= static_cast<int>(store_->synchros.size())) return nullptr;
    return store_->synchros[static_cast<std::size_t>(index)];
}

int QzTimeManager::GetTimeSynchroCount() { return static_cast<int>(store_->synchros.size()); }

int QzTimeManager::GetTimeSynchroIndex(TimeSynchro* synchro) {
    auto it = std::find(store_->synchros.begin(), store_->synchros.end(), synchro);
    return it == store_->synchros.end() ? -1 : static_cast<int>(it - store_->synchros.begin());
}

// ---------------------------------------------------------------- save and load

QzStateChunk* QzTimeManager::SaveData(QzObjectDescriptor*, int) {
    // Saving changes the store: synchros nobody is registered with and dead entries are deleted
    // first, so that the counts written below match the records that follow.
    auto& synchros = store_->synchros;
    for (std::size_t i = 0; i < synchros.size();) {
        if (synchros[i]->GetRegisteredCount() == 0) {
            delete synchros[i];
            synchros.erase(synchros.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    auto& scenes = store_->timeLines;
    for (auto it = scenes.begin(); it != scenes.end();) {
        QzObject* scene = QzGetObject(it->first);
        TimeLinedList& list = it->second;
        if (!scene || list.empty()) {
            DeleteAll(list);
            it = scenes.erase(it);
            continue;
        }
        for (std::size_t i = 0; i < list.size();) {
            QzObject* object = QzGetObject(list[i]->object);
            // The level object's time lines are kept even when it isn't a member of the scene.
            if (!object || (!MemberOf(object, scene) && object->GetClassID() != QZCID_LEVEL)) {
                delete list[i];
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
        ++it;
    }
    if (scenes.empty() && synchros.empty()) return nullptr;

    QzStateChunk* chunk = CreateQzStateChunk(1);
    chunk->StartWrite();
    if (!synchros.empty()) {
        // Two optional sections, 64 for the synchros and then 1 for the time lines; LoadData seeks
        // them in the same order.
        chunk->WriteIdentifier(64);
        chunk->WriteDword(static_cast<std::uint32_t>(synchros.size()));
        for (TimeSynchro* s : synchros) {
            chunk->WriteString(s->GetName());
            chunk->WriteDword(static_cast<std::uint32_t>(s->GetParticipantCount()));
        }
    }
    if (!scenes.empty()) {
        chunk->WriteIdentifier(1);
        chunk->WriteDword(static_cast<std::uint32_t>(scenes.size()));
        for (auto& [sceneId, list] : scenes) {
            chunk->WriteObject(QzGetObject(sceneId));
            chunk->WriteDword(static_cast<std::uint32_t>(list.size()));
            for (TimeLinedObject* o : list) {
                chunk->WriteObject(QzGetObject(o->object));
                chunk->WriteDword(static_cast<std::uint32_t>(o->lines.size()));
                for (TimeLine* line : o->lines) line->Save(chunk);
            }
        }
    }
    chunk->CloseChunk();
    return chunk;
}

QZERROR QzTimeManager::LoadData(QzStateChunk* chunk, QzObjectDescriptor*, int) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    if (chunk->SeekIdentifier(64)) {
        std::int32_t count = chunk->ReadInt();
        // Counts come from the file: each synchro takes at least two words.
        for (std::int32_t i = 0; i < count && chunk->GetRemainingWords() >= 2; ++i) {
            char* name = nullptr;
            chunk->ReadString(&name);
            auto* synchro = new TimeSynchro(name);
            delete[] name;
            synchro->SetParticipantCount(chunk->ReadInt());
            store_->synchros.push_back(synchro);
        }
    }
    if (!chunk->SeekIdentifier(1)) return QZ_OK;
    std::int32_t sceneCount = chunk->ReadInt();
    for (std::int32_t s = 0; s < sceneCount && chunk->GetRemainingWords() >= 2; ++s) {
        QzObject* scene = chunk->ReadObject(QZCID_SCENE);
        QZ_ID sceneId = 0;
        if (scene) {
            sceneId = scene->GetID();
        } else {
            // A scene that can't be resolved hands its time lines to the current level's own
            // scene, or to key 0 if the level has none. Without a level there is nowhere to file
            // them and reading ends.
            QzLevel* level = QzGetCurrentLevel();
            QzScene* levelScene = level ? level->GetLevelScene() : nullptr;
            if (!level) break;
            sceneId = levelScene ? levelScene->GetID() : 0;
        }
        TimeLinedList& list = store_->timeLines[sceneId];
        std::int32_t objectCount = chunk->ReadInt();
        for (std::int32_t o = 0; o < objectCount && chunk->GetRemainingWords() >= 2; ++o) {
            // Time lines belong to behavioral objects.
            QzObject* object = chunk->ReadObject(QZCID_BEOBJECT);
            // An object that can't be resolved still gets an entry, with id 0, because its lines
            // must be read to bring the cursor to the next record.
            auto* timeLined = new TimeLinedObject(object ? object->GetID() : 0);
            list.push_back(timeLined);
            std::int32_t lineCount = chunk->ReadInt();
            for (std::int32_t l = 0; l < lineCount && chunk->GetRemainingWords() >= 2; ++l) {
                auto* line = new TimeLine();
                // Stored before Load, so the entry owns the line and frees it later even when Load
                // fails.
                timeLined->lines.push_back(line);
                // A record this engine cannot read leaves the rest of the
                // section unreadable.
                if (line->Load(chunk) != QZ_OK) return QZ_OK;
            }
        }
    }
    return QZ_OK;
}

// ---------------------------------------------------------------- user profiling

void QzUserProfileStart(unsigned int slot) {
    if (slot >= kUserProfileSlots) return;
    gUserProfiles[slot].start = ReadCounter();
}

float QzUserProfileEnd(unsigned int slot) {
    if (slot >= kUserProfileSlots) return 0.0f;
    UserProfileSlot& s = gUserProfiles[slot];
    s.end = ReadCounter();
    std::uint32_t ticks = static_cast<std::uint32_t>(s.end) - static_cast<std::uint32_t>(s.start);
    // Adds to the frame's sum, so a slot can time several stretches. An End needs a Start of its
    // own: Start at 100 with Ends at 150 and 180 would add 50 and then 80 ticks.
    s.seconds += static_cast<float>(ticks) * QzGetCounterFactor();
    QzStats* stats = QzGetCurrentStats();
    // The first four slots are mirrored in the current stats; slots 4 to 15 are read through the
    // return value or QzGetLastUserProfileTime.
    switch (slot) {
    case 0:
        stats->UserProfile0 = s.seconds;
        break;
    case 1:
        stats->UserProfile1 = s.seconds;
        break;
    case 2:
        stats->UserProfile2 = s.seconds;
        break;
    case 3:
        stats->UserProfile3 = s.seconds;
        break;
    default:
        break;
    }
    return s.seconds;
}

float QzGetLastUserProfileTime(unsigned int slot) {
    return slot < kUserProfileSlots ? gUserProfiles[slot].seconds : 0.0f;
}
