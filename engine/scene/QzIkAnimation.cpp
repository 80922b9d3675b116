// The IK animation: paths of body parts along curves, solved through
// kinematic chains at each step.
#include "Qz2/QzIkAnimation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzKinematicChain.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "WyVector.h"

namespace {

constexpr float kStepChange = 0.001f;
// SetStep multiplies by a literal 0.1f, the inverse of this count. The two have to change
// together, or the last part no longer lands on the requested step.
constexpr int kSubSteps = 10;

// Paths hold ids, not pointers, so each use resolves them here again. An id whose object is gone
// or is of another class gives null, and the callers skip that path or return null.
template <typename T>
T* As(QZ_ID id, QZ_CLASSID cid) {
    QzObject* o = QzGetObject(id);
    return (o && QzIsChildClassOf(o, cid)) ? static_cast<T*>(o) : nullptr;
}

QzObject* NewIkAnimation() { return CreateQzIkAnimation(nullptr); }
struct IkAnimationFactory {
    // Runs during static initialization, so the class is registered as soon as the module's
    // globals are built.
    IkAnimationFactory() { QzRegisterObjectFactory(QZCID_IKANIMATION, &NewIkAnimation); }
} ikAnimationFactory;

}  // namespace

QzIkAnimation* CreateQzIkAnimation(const char* name) { return new (std::nothrow) QzIkAnimation(name); }

QzIkAnimation::QzIkAnimation(const char* name) : QzAnimation(name) {}

QzIkAnimation::~QzIkAnimation() {
    delete[] paths_;
    paths_ = nullptr;
    pathCount_ = 0;
}

// --- paths -----------------------------------------------------------------------------

int QzIkAnimation::FindPath(QZ_ID part) const {
    for (int i = 0; i < pathCount_; ++i)
        if (paths_[i].bodyPart == part) return i;
    return -1;
}

const QzIkPath* QzIkAnimation::GetEntityPathRecord(int index) const {
    return (index >= 0 && index < pathCount_) ? &paths_[index] : nullptr;
}

// A body part has at most one path: adding it again replaces the chain and the curve in place. A
// null chain or curve is stored as id 0, and SetStep passes over such a path until both are set.
void QzIkAnimation::AddEntityPath(QzKinematicChain* chain, QzBodyPart* part, QzCurve* curve) {
    if (!part) return;
    const QZ_ID chainId = chain ? chain->GetID() : 0;
    const QZ_ID curveId = curve ? curve->GetID() : 0;
    const int at = FindPath(part->GetID());
    if (at >= 0) {
        paths_[at].chain = chainId;
        paths_[at].curve = curveId;
        return;
    }
    // The array grows by exactly one record. The old one is freed only after the copy, so a failed
    // allocation leaves the existing paths as they were.
    auto* grown = new (std::nothrow) QzIkPath[static_cast<std::size_t>(pathCount_) + 1];
    if (!grown) return;
    if (pathCount_) std::memcpy(grown, paths_, sizeof(QzIkPath) * static_cast<std::size_t>(pathCount_));
    grown[pathCount_] = QzIkPath{chainId, part->GetID(), curveId};
    delete[] paths_;
    paths_ = grown;
    ++pathCount_;
}

void QzIkAnimation::RemoveEntityPath(QzBodyPart* part) {
    if (!part) return;
    const int at = FindPath(part->GetID());
    if (at < 0) return;
    // Closes the gap by moving the later records down, which keeps their order. The allocation is
    // not shrunk; it is freed only when the last path goes, so an empty list has a null array.
    for (int i = at; i + 1 < pathCount_; ++i) paths_[i] = paths_[i + 1];
    if (--pathCount_ == 0) {
        delete[] paths_;
        paths_ = nullptr;
    }
}

void QzIkAnimation::RemoveAllPaths() {
    delete[] paths_;
    paths_ = nullptr;
    pathCount_ = 0;
    // SetStep measures its change from step_, so paths added after this start from the beginning
    // of their curves.
    step_ = 0.0f;
}

QzCurve* QzIkAnimation::GetEntityPath(QzBodyPart* part) {
    const int at = part ? FindPath(part->GetID()) : -1;
    return at < 0 ? nullptr : As<QzCurve>(paths_[at].curve, QZCID_CURVE);
}

QzKinematicChain* QzIkAnimation::GetEntityKinematicChain(QzBodyPart* part) {
    const int at = part ? FindPath(part->GetID()) : -1;
    return at < 0 ? nullptr : As<QzKinematicChain>(paths_[at].chain, QZCID_KINEMATICCHAIN);
}

void QzIkAnimation::RebuildBodyPartList() {
    bodyParts_->Clear();
    for (int i = 0; i < pathCount_; ++i) {
        auto* chain = As<QzKinematicChain>(paths_[i].chain, QZCID_KINEMATICCHAIN);
        auto* part = As<QzBodyPart>(paths_[i].bodyPart, QZCID_BODYPART);
        if (!chain || !part) continue;
        // The chain is pointed at this path's part before it is asked for its bodies, and it keeps
        // that end effector afterwards. Bodies are then added from the last index down to 0, each
        // once even when several chains share it.
        chain->SetEndEffector(part);
        for (int k = chain->GetChainBodyCount() - 1; k >= 0; --k)
            if (QzBodyPart* bp = chain->GetEffector(k)) bodyParts_->AddIfNotHere(bp);
    }
}

// --- playing ---------------------------------------------------------------------------

void QzIkAnimation::SetFrame(float frame) {
    if (length_ == 0.0f) return;
    SetStep(frame / length_);
}

// Clamps the step to 0..1, stores it, then moves each body part to its curve's position there
// through its chain. The old step is read first because the size of the change decides how finely
// the curve is followed. A path with its chain, part or curve missing is skipped.
void QzIkAnimation::SetStep(float step) {
    const float previous = step_;
    step = step < 0.0f ? 0.0f : (step > 1.0f ? 1.0f : step);
    step_ = step;
    const float change = step - previous;
    for (int i = 0; i < pathCount_; ++i) {
        auto* chain = As<QzKinematicChain>(paths_[i].chain, QZCID_KINEMATICCHAIN);
        auto* part = As<QzBodyPart>(paths_[i].bodyPart, QZCID_BODYPART);
        auto* curve = As<QzCurve>(paths_[i].curve, QZCID_CURVE);
        if (!chain || !part || !curve) continue;
        WyVector pos;
        // A large change is solved at ten points along the curve, so the chain follows its shape
        // instead of jumping to the end. From 0.2 to 0.5 the points are 0.23, 0.26 and so on up to
        // 0.5; a negative change walks back the same way. A point the curve cannot give is left
        // out.
        if (std::fabs(change) > kStepChange) {
            for (int k = 1; k <= kSubSteps; ++k) {
                if (curve->GetPos(previous + change * static_cast<float>(k) * 0.1f, &pos, nullptr) == QZ_OK)
                    chain->IKSetEffectorPos(&pos, nullptr, part);
            }
        } else if (curve->GetPos(step, &pos, nullptr) == QZ_OK) {
            chain->IKSetEffectorPos(&pos, nullptr, part);
        }
    }
}

// --- object interface ------------------------------------------------------------------

int QzIkAnimation::Notify(int kind, QZ_ID id, int arg) {
    if (kind == QZNOTIFY_GETSIZE) return QzAnimation::Notify(kind, id, arg) + 8;
    return QzAnimation::Notify(kind, id, arg);
}

QZERROR QzIkAnimation::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_IKANIMATION, [&] { return CreateQzIkAnimation(name); }); r != QZ_OK)
        return r;
    QZERROR r = QzAnimation::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    auto* target = static_cast<QzIkAnimation*>(*out);
    // The target may be an existing animation with paths of its own, so these go first. The count
    // is set only once the new array exists; without memory the target is left with no paths. The
    // copied ids still name the source's objects until RemapIds runs.
    delete[] target->paths_;
    target->paths_ = nullptr;
    target->pathCount_ = 0;
    if (pathCount_) {
        target->paths_ = new (std::nothrow) QzIkPath[static_cast<std::size_t>(pathCount_)];
        if (!target->paths_) return QZERR_OUTOFMEMORY;
        std::memcpy(target->paths_, paths_, sizeof(QzIkPath) * static_cast<std::size_t>(pathCount_));
        target->pathCount_ = pathCount_;
    }
    return QZ_OK;
}

void QzIkAnimation::RemapIds() {
    QzAnimation::RemapIds();
    QzObjectManager* om = QzGetObjectManager();
    if (!om) return;
    // Curves are shared, not copied along: their ids stay.
    for (int i = 0; i < pathCount_; ++i) {
        // RemapId gives 0 for an object that was not copied along, and the path then keeps the
        // original id.
        if (const QZ_ID part = om->RemapId(static_cast<int>(paths_[i].bodyPart))) paths_[i].bodyPart = part;
        if (const QZ_ID chain = om->RemapId(static_cast<int>(paths_[i].chain))) paths_[i].chain = chain;
    }
}

void QzIkAnimation::WritePaths(QzStateChunk* c) {
    // Each path is three ids in the order chain, body part, curve, after the count. ReadPaths
    // reads them in the same order.
    c->WriteIdentifier(QZIKANIMATION_CHUNK_PATHS);
    c->WriteDword(static_cast<std::uint32_t>(pathCount_));
    for (int i = 0; i < pathCount_; ++i) {
        c->WriteObjectID(paths_[i].chain);
        c->WriteObjectID(paths_[i].bodyPart);
        c->WriteObjectID(paths_[i].curve);
    }
}

void QzIkAnimation::ReadPaths(QzStateChunk* c) {
    if (!c->SeekIdentifier(QZIKANIMATION_CHUNK_PATHS)) return;
    // Three words make one path, so with 10 words left at most 3 paths are read, whatever the
    // stored count says.
    std::uint32_t count = c->ReadDword();
    // A count larger than the data (a damaged chunk) stops at its end.
    if (count > c->GetRemainingWords() / 3) count = c->GetRemainingWords() / 3;
    for (std::uint32_t i = 0; i < count; ++i) {
        const QZ_ID chain = c->ReadObjectID(QZCID_KINEMATICCHAIN);
        const QZ_ID part = c->ReadObjectID(QZCID_BODYPART);
        const QZ_ID curve = c->ReadObjectID(QZCID_CURVE);
        // Going through AddEntityPath keeps one path per body part. A record whose part does not
        // resolve is dropped, while one with only its chain or curve missing is kept with id 0.
        AddEntityPath(As<QzKinematicChain>(chain, QZCID_KINEMATICCHAIN), As<QzBodyPart>(part, QZCID_BODYPART),
                      As<QzCurve>(curve, QZCID_CURVE));
    }
}

QzStateChunk* QzIkAnimation::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_IKANIMATION, QzAnimation::SaveState(flags));
    if (!c) return nullptr;
    // A state carries the paths only when the caller's flags ask for them; Save writes them
    // regardless of its flags. Either way they go in before the chunk is closed.
    if (flags & QZIKANIMATION_CHUNK_PATHS) WritePaths(c);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzIkAnimation::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_IKANIMATION, QzAnimation::Save(file, flags));
    if (!c) return nullptr;
    WritePaths(c);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzIkAnimation::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzAnimation::ReadState(chunk);
    ReadPaths(chunk);
    return QZ_OK;
}

QZERROR QzIkAnimation::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzAnimation::Load(chunk);
    ReadPaths(chunk);
    return QZ_OK;
}

void QzIkAnimation::PreSave(QzFile* file, std::uint32_t flags) {
    QzAnimation::PreSave(file, flags);
    if (!file) return;
    for (int i = 0; i < pathCount_; ++i) {
        // The chunk refers to these objects by id only, so they are handed to the file as well.
        // Ids that no longer resolve are passed over.
        if (QzObject* curve = QzGetObject(paths_[i].curve)) file->SaveObject(curve, flags);
        if (QzObject* part = QzGetObject(paths_[i].bodyPart)) file->SaveObject(part, flags);
        if (QzObject* chain = QzGetObject(paths_[i].chain)) file->SaveObject(chain, flags);
    }
}
