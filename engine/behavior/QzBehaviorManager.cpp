// The behavior manager: the set of behavioral objects run each frame and
// the locked pass over them.
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzEngine.h"
#include "behavior/QzBehaviorPrivate.h"
#include "core/QzSceneServices.h"
#include "core/QzSettingsPrivate.h"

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
        std::int64_t t0 = profiling ? QzReadCounter() : 0;
        QZ_ID id = active_.PositionSeek(i) ? active_.GetDataId() : 0;
        auto* o = static_cast<QzBeObject*>(QzGetObject(id));
        if (!o) {
            metDead = true;
            continue;
        }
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
