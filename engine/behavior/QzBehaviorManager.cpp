// The behavior manager: the set of behavioral objects run each frame and
// the locked pass over them.
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "behavior/QzBehaviorPrivate.h"
#include "core/QzSceneServices.h"
#include "core/QzSettingsPrivate.h"

namespace {
// What the last frame found at each place of the active list: the object,
// its first script and where that script's pass starts in memory. A frame
// asks for a place's memory ahead of its turn, so that it arrives while the
// places before run; a place whose object or script changed since costs a
// few useless requests. The addresses kept are only asked for, never read
// through, but for the script's cache while no cache has been destroyed
// since: reading it then costs neither a look-up by id nor a wait for the
// script's own lines.
struct Place {
    const void* object = nullptr;
    std::uint64_t destroyed = 0;  // caches destroyed when the cache was kept
    QzBehaviorExecution::PassLines lines;
};
std::vector<Place> gPlaces;
// The places ahead whose object, script and graph cache are asked for, and
// whose links then (the cache has arrived by then).
constexpr std::size_t kCacheAhead = 2;
constexpr std::size_t kLinksAhead = 1;

void AskForPlace(std::size_t place) {
    if (place >= gPlaces.size()) return;
    const Place& p = gPlaces[place];
    __builtin_prefetch(p.object);
    QzBehaviorExecution::Prefetch(p.lines);
}

void AskForLinks(std::size_t place) {
    if (place >= gPlaces.size()) return;
    const Place& p = gPlaces[place];
    if (p.destroyed != QzBehaviorGraphCache::Destroyed()) return;
    QzBehaviorExecution::PrefetchLinks(static_cast<const QzBehaviorGraphCache*>(p.lines.cache));
}

void RememberPlace(std::size_t place, QzBeObject* object) {
    if (gPlaces.size() <= place) gPlaces.resize(place + 1);
    Place& p = gPlaces[place];
    p.object = object;
    const QzBehavior* script = object->GetScript(0);
    p.lines = script ? QzBehaviorExecution::LinesOf(script) : QzBehaviorExecution::PassLines{};
    p.destroyed = QzBehaviorGraphCache::Destroyed();
}
}  // namespace

int QzBehaviorAnimateCharacter(QzObject* object, QZ_CLASSID cid, float deltaTime) {
    if (cid != QZCID_CHARACTER) return 0;
    QzSceneServices& scene = QzGetSceneServices();
    if (!scene.CharacterIsAutomaticProcess(object)) return 0;
    scene.CharacterProcessAnimation(object, deltaTime);
    return 1;
}

QZERROR QzBehaviorManager::AddObject(QzBeObject* object) {
    if (!object) return QZERR_INVALIDPARAMETER;
    active_.AddIfNotHereSorted(object, CompareBeObjectPriority);
    return QZ_OK;
}

QZERROR QzBehaviorManager::RemoveObject(QzBeObject* object) {
    if (!object) return QZERR_INVALIDPARAMETER;
    return active_.Remove(object) ? QZ_OK : QZERR_NOTPRESENT;
}

QZERROR QzBehaviorManager::RemoveObject(int index) {
    if (!active_.PositionSeek(index)) return QZERR_NOTPRESENT;
    active_.RemoveAt();
    return QZ_OK;
}

QZERROR QzBehaviorManager::RemoveObject(QZ_ID id) { return active_.Remove(id) ? QZ_OK : QZERR_NOTPRESENT; }

QzBeObject* QzBehaviorManager::GetObjectA(int index) {
    if (index < 0 || index >= active_.GetCount()) return nullptr;
    return static_cast<QzBeObject*>(active_.Seek(index));
}

QZERROR QzBehaviorManager::RemoveAllObjects() {
    active_.Clear();
    removeNext_.Clear();
    addNext_.Clear();
    return QZ_OK;
}

QZERROR QzBehaviorManager::AddObjectNextFrame(QzBeObject* object) {
    if (!object) return QZERR_INVALIDPARAMETER;
    addNext_.InsertRearNoCheck(object->GetID());
    while (removeNext_.Remove(object)) {}
    return QZ_OK;
}

QZERROR QzBehaviorManager::RemoveObjectNextFrame(QzBeObject* object) {
    if (!object) return QZERR_INVALIDPARAMETER;
    removeNext_.InsertRearNoCheck(object->GetID());
    while (addNext_.Remove(object)) {}
    return QZ_OK;
}

void QzBehaviorManager::SortObjects() { active_.Sort(CompareBeObjectPriority); }

void QzBehaviorManager::ApplyNextFrameLists() {
    for (removeNext_.Reset(); !removeNext_.EndOfList(); removeNext_.Next()) {
        QZ_ID id = removeNext_.GetDataId();
        if (auto* o = static_cast<QzBeObject*>(QzGetObject(id))) o->ResetExecutionTime();
        active_.Remove(id);
    }
    for (addNext_.Reset(); !addNext_.EndOfList(); addNext_.Next()) {
        QZ_ID id = addNext_.GetDataId();
        if (active_.GetPosition(id) < 0) active_.InsertRearNoCheck(id);
    }
    removeNext_.Clear();
    addNext_.Clear();
}

QZERROR QzBehaviorManager::Execute(int deltaTime) {
    QzStats* stats = QzGetCurrentStats();
    stats->BehaviorTime = 0.0f;
    QzEnterEngineLock();
    ApplyNextFrameLists();
    const bool profiling = QzIsProfilingEnable() != 0;
    bool metDead = false;
    // Indexed walk: scripts may add to or remove from the active set.
    for (int i = 0; i < active_.GetCount(); ++i) {
        AskForPlace(static_cast<std::size_t>(i) + kCacheAhead);
        AskForLinks(static_cast<std::size_t>(i) + kLinksAhead);
        std::int64_t t0 = profiling ? QzReadCounter() : 0;
        QZ_ID id = active_.PositionSeek(i) ? active_.GetDataId() : 0;
        auto* o = static_cast<QzBeObject*>(QzGetObject(id));
        if (!o) {
            metDead = true;
            continue;
        }
        // Before its scripts run, which may delete it.
        RememberPlace(static_cast<std::size_t>(i), o);
        QzBehaviorAnimateCharacter(o, o->GetClassID(), static_cast<float>(deltaTime));
        std::int64_t t1 = profiling ? QzReadCounter() : 0;
        o->ExecuteBehaviors(deltaTime);
        if (profiling) {
            std::int64_t t2 = QzReadCounter();
            stats->BehaviorTime += QzCounterSeconds(t0, t2);
            float animation = QzCounterSeconds(t0, t1);
            stats->BuildingBlockTime += animation;
            o->AddExecutionTime(animation);
        }
    }
    if (metDead) active_.Check();
    QzLeaveEngineLock();
    if (profiling) stats->BehaviorGraphTime = stats->BehaviorTime - stats->BuildingBlockTime;
    return QZ_OK;
}

QZERROR QzBehaviorManager::StartDebugFrame(int deltaTime) {
    QzGetCurrentStats()->BehaviorTime = 0.0f;
    ApplyNextFrameLists();
    QzGetDebugContext()->Start(&active_, static_cast<float>(deltaTime));
    return QZ_OK;
}

QZERROR QzBehaviorManager::PreClearAll() { return RemoveAllObjects(); }

QZERROR QzBehaviorManager::PreProcess() {
    int count = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
    QZ_ID* ids = QzGetObjectsListByClassID(QZCID_BEHAVIOR);
    for (int i = 0; ids && i < count; ++i)
        if (auto* b = static_cast<QzBehavior*>(QzGetObject(ids[i])))
            b->SetFlags(b->GetFlags() & ~QZBEHAVIOR_EXECUTEDTHISFRAME);
    return QZ_OK;
}

namespace {
void Broadcast(QzObjectArray& active, int message) {
    for (int i = 0; i < active.GetCount(); ++i)
        if (auto* o = static_cast<QzBeObject*>(active.Seek(i)))
            o->CallBehaviorCallbackFunction(QzGUID{}, message, nullptr);
}
}  // namespace

QZERROR QzBehaviorManager::OnQzPause() {
    Broadcast(active_, QZCB_PAUSE);
    return QZ_OK;
}

QZERROR QzBehaviorManager::OnQzPlay() {
    Broadcast(active_, QZCB_RESUME);
    return QZ_OK;
}
