// Keyframed character animations: object animations stepped together,
// merged animations and transitions between animations.
#include "Qz2/QzKeyedAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"

#include "WyMatrix.h"
#include "WyVector.h"
#include "core/QzCurrentScene.h"
#include "core/QzEntityEdits.h"
#include "scene/Qz3dEntityRender.h"
#include "scene/QzAnimationSupport.h"
#include "scene/QzKeptStep.h"

using qzanim::AsObjectAnimation;

namespace qzkeptstep {
std::uint64_t gEdits = 0;
}  // namespace qzkeptstep

namespace {

// Both bits together mark an object animation that CreateTransition has not used yet. They are
// cleared before it ends, so they carry no meaning between calls.
constexpr std::uint32_t kSpareMarks = QZOBJANIM_TRANSITIONMARK1 | QZOBJANIM_TRANSITIONMARK2;

// Takes a snapshot of the list's object animations, leaving out entries that do not resolve. The
// array holds its own walk position, so a loop whose body walks the same array, as GetAnimation
// does, would lose its place without this.
std::vector<QzObjectAnimation*> Live(QzObjectArray* list) {
    std::vector<QzObjectAnimation*> out;
    out.reserve(static_cast<std::size_t>(list->GetCount()));
    for (list->Reset(); !list->EndOfList(); list->Next())
        if (QzObjectAnimation* a = AsObjectAnimation(list->GetData())) out.push_back(a);
    return out;
}

float Distance(const WyVector& a, const WyVector& b) {
    // The sum of the differences per axis, not the straight distance: (0,0,0) to (1,2,2) gives 5,
    // not 3. It only ranks frames in CreateTransition.
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Asks for the cache lines holding the first `bytes` bytes of the record at p.
// These helpers are always put in place: the compiler counts a function that
// only asks for lines as one without effects, and drops its calls.
__attribute__((always_inline)) inline void PrefetchRange(const void* p, std::size_t bytes) {
    constexpr std::uintptr_t kLine = 64;
    // The start is rounded down to a line boundary so a range that straddles lines is covered in
    // full. For an address ending in 0x30 and 100 bytes, the lines at offsets 0x00, 0x40 and 0x80
    // are requested.
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(p);
    for (std::uintptr_t a = base & ~(kLine - 1); a < base + bytes; a += kLine)
        __builtin_prefetch(reinterpret_cast<const void*>(a));
}

// What it reads of the render engine's moveable record: the flags and the
// screen extents, the parent, the world counts, the matrices and the count of
// children, together from the record's 64th byte on.
constexpr std::size_t kMoveableHotFrom = 64;
// Together with the start this covers bytes 64 to 243, three lines when the record begins on one.
// The range is only used for prefetching, so if it does not match the record, speed suffers but
// not results.
constexpr std::size_t kMoveableHotBytes = 180;

__attribute__((always_inline)) inline void PrefetchMoveable(const WyObject* m) {
    PrefetchRange(reinterpret_cast<const char*>(m) + kMoveableHotFrom, kMoveableHotBytes);
}

QzObject* NewKeyedAnimation() { return new (std::nothrow) QzKeyedAnimation(); }

struct KeyedAnimationFactory {
    KeyedAnimationFactory() { QzRegisterObjectFactory(QZCID_KEYEDANIMATION, &NewKeyedAnimation); }
} gKeyedAnimationFactory;

}  // namespace

QzKeyedAnimation* CreateQzKeyedAnimation(const char* name) { return new (std::nothrow) QzKeyedAnimation(name); }

QzKeyedAnimation::QzKeyedAnimation(const char* name) : QzAnimation(name), animations_(new QzObjectArray()) {}

QzKeyedAnimation::~QzKeyedAnimation() {
    // The ids are collected and the list emptied before anything is deleted, so deletion does not
    // run while the list is being walked or still names the objects.
    std::vector<QZ_ID> owned;
    for (animations_->Reset(); !animations_->EndOfList(); animations_->Next())
        owned.push_back(animations_->GetDataId());
    animations_->Clear();
    for (QZ_ID id : owned) {
        // Object animations can be shared, since CreateMergedAnimation lists some of its sources'
        // own. One that another keyed animation still lists is left alive, and the last keyed
        // animation listing it deletes it.
        if (!QzGetObject(id) || SharedWithOther(id)) continue;
        QzDeleteObject(id);
    }
    delete animations_;
}

bool QzKeyedAnimation::SharedWithOther(QZ_ID id) {
    const int count = QzGetObjectsCountByClassID(QZCID_KEYEDANIMATION);
    const QZ_ID* ids = QzGetObjectsListByClassID(QZCID_KEYEDANIMATION);
    for (int i = 0; ids && i < count; ++i) {
        if (ids[i] == GetID()) continue;
        QzObject* o = QzGetObject(ids[i]);
        // The exact class is checked before the cast, because animations_ is read from the other
        // object directly.
        if (o && o->GetClassID() == QZCID_KEYEDANIMATION && static_cast<QzKeyedAnimation*>(o)->animations_->IDFind(id))
            return true;
    }
    return false;
}

// --- list -------------------------------------------------------------------------------

QZERROR QzKeyedAnimation::AddAnimation(QzObjectAnimation* animation) {
    if (!animation) return QZERR_INVALIDPARAMETER;
    // New animations go to the front, so the list runs from the latest added to the earliest. Each
    // change of the list marks the step ids stale; without that, StepOnto would go on using the
    // old parts.
    animations_->InsertFront(animation);
    stepIdsStale_ = true;
    ComputeRoot();
    return QZ_OK;
}

QZERROR QzKeyedAnimation::RemoveAnimation(QzObjectAnimation* animation) {
    if (!animation) return QZERR_INVALIDPARAMETER;
    animations_->Remove(animation);
    stepIdsStale_ = true;
    if (rootAnimation_ == animation->GetID()) rootAnimation_ = 0;
    return QZ_OK;
}

int QzKeyedAnimation::GetAnimationCount() const { return animations_->GetCount(); }

QzObjectAnimation* QzKeyedAnimation::GetAnimation(int index) {
    return AsObjectAnimation(animations_->PositionFind(index));
}

QzObjectAnimation* QzKeyedAnimation::GetAnimation(Qz3dEntity* entity) {
    if (!entity) return nullptr;
    const QZ_ID id = entity->GetID();
    for (animations_->Reset(); !animations_->EndOfList(); animations_->Next()) {
        QzObjectAnimation* a = AsObjectAnimation(animations_->GetData());
        if (a && a->Get3dEntityId() == id) return a;
    }
    return nullptr;
}

void QzKeyedAnimation::RebuildBodyPartList() {
    bodyParts_->Clear();
    for (animations_->Reset(); !animations_->EndOfList(); animations_->Next()) {
        QzObjectAnimation* a = AsObjectAnimation(animations_->GetData());
        // Only entities that still exist are listed, each once.
        if (a && a->Get3dEntity()) bodyParts_->AddIfNotHere(a->Get3dEntityId());
    }
}

void QzKeyedAnimation::ComputeRootIfMissing() { ComputeRoot(); }

// Takes the first listed animation with a live entity and climbs its parents to the entity just
// below the character. For a hand under an arm under hips under the character, root_ becomes the
// hips. If no entity is found, root_ keeps its value; the cached root animation is dropped in
// either case.
void QzKeyedAnimation::ComputeRoot() {
    rootAnimation_ = 0;
    Qz3dEntity* entity = nullptr;
    for (animations_->Reset(); !animations_->EndOfList() && !entity; animations_->Next()) {
        QzObjectAnimation* a = AsObjectAnimation(animations_->GetData());
        if (a) entity = a->Get3dEntity();
    }
    if (!entity) return;
    for (;;) {
        Qz3dEntity* parent = entity->GetParent();
        if (!parent) {
            // The climb ended without meeting the character although it exists, so this entity is
            // not part of its hierarchy and root_ is left alone. With no character, the topmost
            // entity becomes the root.
            if (character_ && GetCharacter()) return;
            break;
        }
        if (parent->GetClassID() == QZCID_CHARACTER || parent->GetID() == character_) break;
        entity = parent;
    }
    root_ = entity->GetID();
}

// Rebuilds the flat id list only after the animation list has changed. The rebuild counter serves
// as a version number: StepOnto compares it with keptFrom_ to see whether its records belong to
// this list.
const std::vector<QZ_ID>& QzKeyedAnimation::StepIds() {
    if (stepIdsStale_) {
        stepIds_.clear();
        stepIds_.reserve(static_cast<std::size_t>(animations_->GetCount()));
        for (animations_->Reset(); !animations_->EndOfList(); animations_->Next())
            stepIds_.push_back(animations_->GetDataId());
        stepIdsStale_ = false;
        ++stepIdsRebuilds_;
    }
    return stepIds_;
}

bool QzKeyedAnimation::Lists(QZ_ID id) {
    for (QZ_ID listed : StepIds()) {
        if (!listed) break;
        if (listed == id) return true;
    }
    return false;
}

QzObjectAnimation* QzKeyedAnimation::RootAnimation() {
    // The cached id is trusted only while it names a live object animation that is still in the
    // list; it may have been deleted or removed since. Otherwise it is looked up again through the
    // root entity and stored.
    if (QzObjectAnimation* cached = AsObjectAnimation(QzGetObject(rootAnimation_))) {
        if (Lists(rootAnimation_)) return cached;
    }
    rootAnimation_ = 0;
    Qz3dEntity* root = GetRootEntity();
    QzObjectAnimation* a = root ? GetAnimation(root) : nullptr;
    if (a) rootAnimation_ = a->GetID();
    return a;
}

// --- stepping ---------------------------------------------------------------------------

void QzKeyedAnimation::SetLength(float length) {
    for (QzObjectAnimation* a : Live(animations_)) a->SetLength(length);
    QzAnimation::SetLength(length);
}

void QzKeyedAnimation::SetFrame(float frame) { SetStep(frame / length_); }

// Always put in place, as the helpers above.
__attribute__((always_inline)) inline void QzKeyedAnimation::AskFor(const QzObjectAnimation::KeptStep& part) {
    if (const QzObjectAnimation* a = part.animation) {
        // Asks for the members from flags_ up to keys_. The subtraction needs flags_ to be
        // declared before keys_ in QzObjectAnimation; the other way round it would wrap to a huge
        // size.
        const char* head = reinterpret_cast<const char*>(&a->flags_);
        PrefetchRange(head, static_cast<std::size_t>(reinterpret_cast<const char*>(&a->keys_) - head));
    }
    if (part.moveable) PrefetchMoveable(part.moveable);
}

// Makes one record per step id, in the same order, and decides whether the whole set can be
// stepped in place. An id that no longer resolves gets an empty record, so the sizes still match
// when StepOnto compares them.
void QzKeyedAnimation::KeepParts(std::vector<QzObjectAnimation::KeptStep>& parts) {
    parts.clear();
    parts.reserve(stepIds_.size());
    keptMoveables_.clear();
    keptPlaces_.clear();
    bool inPlace = true;
    for (QZ_ID id : stepIds_) {
        QzObjectAnimation* a = AsObjectAnimation(QzGetObject(id));
        parts.push_back(a ? a->Keep(this) : QzObjectAnimation::KeptStep{});
        const QzObjectAnimation::KeptStep& p = parts.back();
        if (!p.hasEntity) continue;
        if (!p.byKeys) inPlace = false;
        // The two arrays run in parallel: entry j of keptPlaces_ is the index in parts of the
        // record behind moveable j. If the second of three ids has no entity, the places are 0 and
        // 2.
        keptMoveables_.push_back(p.moveable);
        keptPlaces_.push_back(static_cast<std::uint32_t>(parts.size() - 1));
    }
    // In-place stepping needs each part with an entity to go by its keys and no moveable to occur
    // twice. Sorting a copy puts equal pointers side by side for the check and leaves the real
    // order, which keptPlaces_ depends on, untouched.
    if (inPlace) {
        std::vector<WyObject*> sorted = keptMoveables_;
        std::sort(sorted.begin(), sorted.end());
        inPlace = std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
    }
    // Empty arrays are the sign StepInPlace reads as not possible, which sends StepOnto part by
    // part.
    if (!inPlace) {
        keptMoveables_.clear();
        keptPlaces_.clear();
    }
    // Three stamps for the records: the version of the id list, the count of objects made and
    // unmade, and the count of edits. StepOnto rebuilds the records when any of them differs from
    // its current value.
    keptFrom_ = stepIdsRebuilds_;
    keptObjects_ = qzcurrentscene::gChanges;
    keptEdits_ = qzkeptstep::gEdits;
}

// What StepPartLocal needs, passed through the render engine's untyped context pointer. It points
// into StepInPlace's locals and arguments, so it is valid only during that one call.
struct QzKeyedAnimation::InPlaceStep {
    float step;
    QzObjectAnimation::KeptStep* parts;
    const std::uint32_t* places;
    std::size_t count;
    // Parts found merged at the step, stepped after the others.
    std::vector<std::uint32_t>* merged;
};

// Called back by the render engine with a moveable's local matrix and its index in the array it
// was given. At index 0 it asks for what part 2 points to and for the record of part 4.
int QzKeyedAnimation::StepPartLocal(WyMatrix* local, int index, void* context) {
    InPlaceStep& s = *static_cast<InPlaceStep*>(context);
    const std::size_t i = static_cast<std::size_t>(index);
    // What a part reads beyond its record, asked for a few parts ahead; the
    // record itself as many parts before that, so that reading it to ask
    // finds it.
    constexpr std::size_t kAhead = 2;
    if (i + kAhead < s.count) AskFor(s.parts[s.places[i + kAhead]]);
    if (i + 2 * kAhead < s.count)
        PrefetchRange(&s.parts[s.places[i + 2 * kAhead]], sizeof(QzObjectAnimation::KeptStep));
    QzObjectAnimation::KeptStep& p = s.parts[s.places[i]];
    // A negative result means the part was found merged; it is queued, and its matrix is reported
    // as not done. Only a positive result is passed on as 1.
    const int done = p.animation->StepKeptLocal(s.step, p, *local);
    if (done < 0) s.merged->push_back(s.places[i]);
    return done > 0;
}

// Returns false before touching any part when the render engine lacks the call or KeepParts ruled
// it out, so the caller can step the parts itself. On true, all the kept parts have been handled
// and must not be stepped again.
bool QzKeyedAnimation::StepInPlace(float step, std::vector<QzObjectAnimation::KeptStep>& parts) {
    const auto edit = QzRenderFunctions().WyMoveable_EditLocalMatrices;
    if (!edit || keptMoveables_.empty()) return false;
    std::vector<std::uint32_t> merged;
    InPlaceStep s{step, parts.data(), keptPlaces_.data(), keptPlaces_.size(), &merged};
    constexpr std::size_t kAhead = 2;
    // The callback asks from index 2 onward, so the first two parts are asked for here.
    for (std::size_t j = 0; j < kAhead && j < s.count; ++j) AskFor(parts[keptPlaces_[j]]);
    edit(keptMoveables_.data(), static_cast<int>(keptMoveables_.size()), &StepPartLocal, &s);
    // A part found merged after its record was made takes StepEntity's way,
    // its moveable marked local-only as the other steps leave theirs.
    for (std::uint32_t place : merged) {
        QzObjectAnimation::KeptStep& p = parts[place];
        qzentity::SetMoveableBits(p.moveable, qzentity::kMoveableLocalOnly, true);
        p.animation->StepKept(step, this, p);
        qzentity::SetMoveableBits(p.moveable, qzentity::kMoveableLocalOnly, false);
    }
    return true;
}

// Fills out with addresses the next step will read, for a caller that wants to fetch them early,
// and returns how many were written. Null addresses are skipped, and once room is used up further
// ones are dropped, so the order below is the priority.
int QzKeyedAnimation::FirstReads(const void** out, int room) const {
    int n = 0;
    auto add = [&](const void* p) {
        if (p && n < room) out[n++] = p;
    };
    const QzObjectManager* objects = QzGetObjectManager();
    // Every line of its own record: the step reads fields from all of them.
    const char* self = reinterpret_cast<const char*>(this);
    for (std::size_t b = 0; b < sizeof *this; b += 64) add(self + b);
    // The object may start in the middle of a line, in which case steps of 64 can miss its last
    // one; the final byte covers that.
    add(self + sizeof *this - 1);
    add(objects->PlaceOf(character_));
    add(objects->PlaceOf(rootAnimation_));
    // The root animation's position keys, which the re-centring after the
    // step searches, and the line of its record that points to them: read
    // one through the other, they would be waited for twice.
    if (const QzObjectAnimation* root = AsObjectAnimation(QzGetObject(rootAnimation_))) {
        add(&root->keys_.positionKeys);
        if (root->keys_.positionKeyCount > 0) add(root->keys_.positionKeys);
    }
    // The first two records, which the step asks ahead from.
    const char* records = reinterpret_cast<const char*>(kept_.data());
    const std::size_t recordBytes = std::min<std::size_t>(kept_.size(), 2) * sizeof(QzObjectAnimation::KeptStep);
    for (std::size_t b = 0; b < recordBytes; b += 64) add(records + b);
    add(keptPlaces_.data());
    add(keptMoveables_.data());
    add(stepIds_.data());
    // The first two parts' animations and moveables (the records are away
    // while a step uses them).
    for (std::size_t j = 0; j < 2 && j < keptPlaces_.size() && keptPlaces_[j] < kept_.size(); ++j) {
        const QzObjectAnimation::KeptStep& p = kept_[keptPlaces_[j]];
        if (p.animation) {
            const char* head = reinterpret_cast<const char*>(&p.animation->flags_);
            add(head);
            add(head + 64);
        }
        if (const char* m = reinterpret_cast<const char*>(p.moveable))
            for (std::size_t b = kMoveableHotFrom; b < kMoveableHotFrom + kMoveableHotBytes; b += 64) add(m + b);
    }
    return n;
}

void QzKeyedAnimation::SetStep(float step) { StepOnto(step, GetCharacter(), nullptr); }

void QzKeyedAnimation::AskForKept() const {
    // The first four parts' records, which the step asks ahead from before
    // its own requests reach them, and the arrays it reads them through.
    PrefetchRange(kept_.data(), std::min<std::size_t>(kept_.size(), 4) * sizeof(QzObjectAnimation::KeptStep));
    PrefetchRange(keptPlaces_.data(), keptPlaces_.size() * sizeof(std::uint32_t));
    PrefetchRange(keptMoveables_.data(), keptMoveables_.size() * sizeof(WyObject*));
}

// Steps as SetFrame does, but ends by placing the character onto the given root in the same world
// update. The conditions are checked before anything changes, so false means no step was made and
// the caller has to use the ordinary way. The character passed must be this animation's own.
bool QzKeyedAnimation::SetFrameOnto(float frame, Qz3dEntity* character, Qz3dEntity* root) {
    if (!QzRenderFunctions().WyMoveable_SetWorldMatrixOnto || !character || !root) return false;
    QzCharacter* own = GetCharacter();
    if (!own || own != character || !character->GetWyMoveable() || !root->GetWyMoveable()) return false;
    // With an empty list StepOnto would not reach the placing, yet this would have reported
    // success.
    if (StepIds().empty()) return false;
    StepOnto(frame / length_, own, root);
    return true;
}

// With a character, steps each part's local matrix first and then updates the world matrices once
// from the character down. Without one, each object animation is stepped on its own. With a
// character but an empty list, only step_ changes.
void QzKeyedAnimation::StepOnto(float step, QzCharacter* character, Qz3dEntity* root) {
    if (character && !StepIds().empty()) {
        // The records are taken while in use, so that a step reached again
        // from inside finds records of its own.
        std::vector<QzObjectAnimation::KeptStep> parts;
        // The swap avoids a copy and leaves kept_ empty, so a nested step fails the size test
        // below and builds its own records.
        parts.swap(kept_);
        if (keptFrom_ != stepIdsRebuilds_ || parts.size() != stepIds_.size() ||
            keptObjects_ != qzcurrentscene::gChanges || keptEdits_ != qzkeptstep::gEdits)
            KeepParts(parts);
        const std::size_t n = parts.size();
        // The character's moveable heads the world update that ends the step.
        if (WyObject* m = character->GetWyMoveable()) PrefetchMoveable(m);
        // Every part through the keys it keeps, each local matrix edited in
        // place by one call into the render engine, when it can; else part by
        // part.
        if (!StepInPlace(step, parts)) {
            // The records lie in order; what each points to (the animation's
            // flags and offsets, the moveable) is asked for a few parts ahead.
            constexpr std::size_t kAhead = 2;
            for (std::size_t j = 0; j < kAhead && j < n; ++j) AskFor(parts[j]);
            for (std::size_t i = 0; i < n; ++i) {
                if (i + kAhead < n) AskFor(parts[i + kAhead]);
                // A part's step creates and destroys nothing: the records stay
                // valid through the walk.
                QzObjectAnimation::KeptStep& p = parts[i];
                // Empty records and parts without an entity have nothing to move.
                if (!p.hasEntity) continue;
                // Marked local-only, a moveable takes its local matrix and
                // leaves the hierarchy's world matrices as they are: they are
                // made once, by one update from the top, when every part has
                // stepped.
                if (p.moveable) qzentity::SetMoveableBits(p.moveable, qzentity::kMoveableLocalOnly, true);
                if (p.byKeys)
                    p.animation->StepKept(step, this, p);
                else
                    p.animation->StepEntity(step, this, p.animation->Get3dEntity());
            }
            // The entities stepped are given back their world updates.
            for (const QzObjectAnimation::KeptStep& p : parts)
                if (p.moveable) qzentity::SetMoveableBits(p.moveable, qzentity::kMoveableLocalOnly, false);
        }
        // Puts the records back for the next step. Any that a nested step left in kept_ end up in
        // parts and are freed with it.
        parts.swap(kept_);
        WyMatrix world;
        character->GetWorldMatrix(world);
        if (!root) {
            // Sets the character to the world matrix it already has. The value does not change,
            // but the call brings the children's world matrices up to date with their new local
            // ones.
            character->SetWorldMatrix(world, 0);
        } else {
            // The placing leaves the character's world as it was; the move
            // onto the root counts as an edit when it moved it.
            WyMatrix placed = world;
            // A separate copy is passed, so world stays as the reference for the comparison below.
            QzRenderFunctions().WyMoveable_SetWorldMatrixOnto(character->GetWyMoveable(), &placed,
                                                              root->GetWyMoveable());
            WyMatrix moved;
            character->GetWorldMatrix(moved);
            if (std::memcmp(&moved, &world, sizeof moved) != 0) qzentityedits::Changed();
        }
    } else if (!character) {
        for (QzObjectAnimation* a : Live(animations_)) a->SetStep(step, this);
    }
    step_ = step;
}

void QzKeyedAnimation::SetMergeFactor(float factor) {
    mergeFactor_ = factor;
    for (QzObjectAnimation* a : Live(animations_)) a->SetMergeFactor(factor);
}

void QzKeyedAnimation::CenterAnimation(float frame) {
    QzObjectAnimation* root = RootAnimation();
    if (!root) return;
    WyVector position(0.0f, 0.0f, 0.0f);
    // The position is read at the frame's share of the root's own length. If it is (3, 0, -2), the
    // root is translated by (-3, 0, 2), which brings that frame to the origin.
    root->GetKeys(frame / root->GetLength(), nullptr, &position, nullptr, nullptr, nullptr);
    WyVector opposite = -position;
    root->Translate(&opposite);
}

void QzKeyedAnimation::AlignRootWith(Qz3dEntity*, float frame) { CenterAnimation(frame); }

// --- building ---------------------------------------------------------------------------

QzKeyedAnimation* QzKeyedAnimation::CreateMergedAnimation(QzKeyedAnimation* other, int onlyCommon) {
    if (!other) return nullptr;
    const char* mine = GetName();
    const char* theirs = other->GetName();
    // Walk and Run give Walk+Run; a missing name counts as empty.
    const std::string name = std::string(mine ? mine : "") + "+" + (theirs ? theirs : "");
    QzKeyedAnimation* merged = CreateQzKeyedAnimation(name.c_str());
    if (!merged) return nullptr;
    merged->character_ = character_;
    // The longer of the two lengths is used. It is set while the list is still empty, so the
    // shared animations added later keep their own length.
    merged->SetLength(length_ > other->length_ ? length_ : other->length_);
    merged->merged_ = 1;
    merged->root_ = root_;

    // Adds at the rear to keep the sources' order and records the entity as a body part. The id
    // may be 0 for an animation without an entity, which then gets no entry.
    auto add = [merged](QzObjectAnimation* a) {
        merged->animations_->InsertRear(a);
        merged->stepIdsStale_ = true;
        if (a->Get3dEntityId()) merged->bodyParts_->AddIfNotHere(a->Get3dEntityId());
    };
    // An entity animated on both sides gets a merged object animation. One animated only here is
    // listed as the same object, not copied, so it is then shared with this animation; onlyCommon
    // leaves these out.
    for (QzObjectAnimation* a : Live(animations_)) {
        Qz3dEntity* entity = a->Get3dEntity();
        QzObjectAnimation* b = entity ? other->GetAnimation(entity) : nullptr;
        if (b) {
            if (QzObjectAnimation* m = a->CreateMergedAnimation(b)) add(m);
        } else if (!onlyCommon) {
            add(a);
        }
    }
    if (!onlyCommon) {
        for (QzObjectAnimation* b : Live(other->animations_)) {
            Qz3dEntity* entity = b->Get3dEntity();
            // Adds what the first pass could not see: animations of the other side whose entity is
            // not animated here, or which have no live entity.
            if (!entity || !GetAnimation(entity)) add(b);
        }
    }
    merged->ComputeRoot();
    return merged;
}

// Fills this animation with a transition between two others and returns the frame of the target at
// which it arrives. Returns 0 for a missing animation or when both are the same, and -1 when they
// belong to different characters. Its own object animations are reused, and this may itself be the
// source.
float QzKeyedAnimation::CreateTransition(QzKeyedAnimation* from, QzKeyedAnimation* to,
                                         QZ_ANIMATION_TRANSITION_MODE flags, float length, float toFrame) {
    if (!from || !to || from == to) return 0.0f;
    const float fromStep = from->GetFrame() / from->length_;
    float toStep = toFrame / to->length_;
    Qz3dEntity* toRoot = to->GetRootEntity();
    root_ = toRoot ? toRoot->GetID() : 0;
    character_ = to->character_;
    rootAnimation_ = 0;
    if (from->character_ != to->character_) return -1.0f;

    LinkToFrameRate(to->IsLinkedToFrameRate(), std::fabs(to->frameRate_));
    flags_ = (flags_ & ~QZANIMATION_WARPER) | (to->flags_ & QZANIMATION_WARPER);

    const std::vector<QzObjectAnimation*> targets = Live(to->animations_);
    const std::vector<QzObjectAnimation*> sources = Live(from->animations_);
    // matches[i] is the source's animation of the same entity as targets[i], or null. If the
    // source lists an entity more than once, the last one is taken.
    std::vector<QzObjectAnimation*> matches(targets.size(), nullptr);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const QZ_ID entity = targets[i]->Get3dEntityId();
        for (QzObjectAnimation* f : sources)
            if (entity && f->Get3dEntityId() == entity) matches[i] = f;
    }

    if (flags & QZ_ANIMATION_TRANSITION_WARPBEST) {
        // Looks for the best arrival among the first half of the target's frames, at least one. A
        // length of 60 gives frames 0 to 29. Each frame's score adds up over the matched parts how
        // far the target's pose is from the source's current one; the lowest wins.
        const int n = std::max(1, static_cast<int>(to->length_ * 0.5f));
        std::vector<float> score(static_cast<std::size_t>(n), 0.0f);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            QzObjectAnimation* t = targets[i];
            QzObjectAnimation* f = matches[i];
            if (!f) continue;
            const bool rot = t->HasRotationInfo() != 0;
            const bool pos = t->HasPositionInfo() != 0;
            const bool scl = t->HasScaleInfo() != 0;
            WyQuaternion qf, qt;
            WyVector pf, pt, sf, st;
            f->GetKeys(fromStep, rot ? &qf : nullptr, pos ? &pf : nullptr, scl ? &sf : nullptr, nullptr, nullptr);
            for (int k = 0; k < n; ++k) {
                t->GetKeys(static_cast<float>(k) / to->length_, rot ? &qt : nullptr, pos ? &pt : nullptr,
                           scl ? &st : nullptr, nullptr, nullptr);
                float s = 0.0f;
                if (pos) s += Distance(pf, pt);
                if (scl) s += Distance(sf, st);
                // The absolute dot product treats q and -q alike, since they are the same
                // rotation. Equal unit rotations add 0, a dot of 0.9 adds 1 and a dot of 0 adds
                // 10, which sets the weight of rotation against distances in world units.
                if (rot) s += 10.0f * (1.0f - std::fabs(qf.x * qt.x + qf.y * qt.y + qf.z * qt.z + qf.w * qt.w));
                score[static_cast<std::size_t>(k)] += s;
            }
        }
        float best = 1.0e9f;
        int chosen = 0;
        for (int k = 0; k < n; ++k) {
            // The strict comparison makes the earliest frame win a tie. Frame 0 is kept if no
            // score is below the starting value.
            if (score[static_cast<std::size_t>(k)] < best) {
                best = score[static_cast<std::size_t>(k)];
                chosen = k;
            }
        }
        toStep = static_cast<float>(chosen) / to->length_;
    }

    // Makes sure there is one object animation per target before they are handed out by index. If
    // one cannot be made the loop ends, and targets past the end of own are skipped below.
    while (animations_->GetCount() < static_cast<int>(targets.size())) {
        QzObjectAnimation* fresh = CreateQzObjectAnimation(nullptr);
        if (!fresh) break;
        animations_->InsertRear(fresh);
        stepIdsStale_ = true;
    }
    std::vector<QzObjectAnimation*> own = Live(animations_);
    // All are marked as unused first. The loop below clears the marks on those it fills, so what
    // is still marked afterwards is left over from earlier use and gets emptied.
    for (QzObjectAnimation* o : own) o->SetFlags(o->GetFlags() | kSpareMarks);

    const int velocityFlag = (flags & QZ_ANIMATION_TRANSITION_VELOCITY) ? 1 : 0;
    const int takesOrientation = from->DoesCharacterTakeOrientation();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        QzObjectAnimation* t = targets[i];
        QzObjectAnimation* f = matches[i];
        // When this is also the source, the transition is written into the source's own animation
        // of the entity; otherwise slot i is used.
        QzObjectAnimation* o = (from == this) ? f : (i < own.size() ? own[i] : nullptr);
        if (!t || !f || !o) {
            if (from != this && o) o->Clear();
            continue;
        }
        o->SetFlags(o->GetFlags() & ~kSpareMarks);
        const bool isRoot = root_ && t->Get3dEntityId() == root_;
        // Velocity and orientation apply to the root's part only; the others get 0.
        o->CreateTransition(length, f, fromStep, t, toStep, isRoot ? velocityFlag : 0, isRoot ? takesOrientation : 0);
    }

    const bool rebuild = (flags_ & QZANIMATION_REBUILDBODYPARTS) != 0;
    if (rebuild) bodyParts_->Clear();
    for (QzObjectAnimation* o : own) {
        if (o->GetFlags() & kSpareMarks) {
            // Cleared, not deleted, so the object stays in the list for the next transition.
            o->Clear();
        } else if (rebuild && o->Get3dEntityId()) {
            bodyParts_->AddIfNotHere(o->Get3dEntityId());
        }
        o->SetFlags(o->GetFlags() & ~kSpareMarks);
    }
    // Done last because it passes the length on to the object animations, including the ones added
    // above.
    SetLength(length);
    // Turns the step back into a frame: step 0.2 of a target 60 long gives 12.
    return toStep * to->length_;
}

// --- notifications and copies -----------------------------------------------------------

int QzKeyedAnimation::Notify(int kind, QZ_ID id, int arg) {
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (id && animations_->IDFind(id)) return 1;
        break;
    case QZNOTIFY_DELETE:
        // The list is mended before the root is worked out again, so the deleted animation is not
        // considered. The base class is still told afterwards.
        if (id && animations_->Remove(id)) {
            stepIdsStale_ = true;
            ComputeRoot();
        } else if (id && (id == root_ || id == rootAnimation_))
            ComputeRoot();
        break;
    case QZNOTIFY_GETSIZE:
        return QzAnimation::Notify(kind, id, arg) + 12 * animations_->GetCount() + 32;
    case QZNOTIFY_CHECK:
        // The check may take entries out of the list, so both the step ids and the root are worked
        // out again.
        animations_->Check();
        stepIdsStale_ = true;
        ComputeRoot();
        break;
    default:
        break;
    }
    return QzAnimation::Notify(kind, id, arg);
}

QZERROR QzKeyedAnimation::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(target, QZCID_KEYEDANIMATION, [&] { return CreateQzKeyedAnimation(name); });
        r != QZ_OK)
        return r;
    QZERROR r = QzAnimation::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    auto* copy = static_cast<QzKeyedAnimation*>(*target);
    copy->merged_ = merged_;
    copy->mergeFactor_ = mergeFactor_;

    QzObjectManager* om = QzGetObjectManager();
    const bool openHere = om && !om->IsRemapping();
    // If a remapping is already running, an outer copy opened it and will call RemapIds itself.
    // Only one opened here is used and closed here. The highest id plus one covers ids from 0 up
    // to that of the newest existing object.
    if (openHere) om->BeginIdRemap(static_cast<int>(om->GetHighestId()) + 1);
    for (QzObjectAnimation* a : Live(animations_)) {
        // Names are built without a length limit.
        const char* own = a->GetName();
        std::string copyName = std::string(own ? own : "") + "_Copy";
        QzObject* made = nullptr;
        r = a->CreateCopy(copyName.data(), &made);
        // An object animation that fails to copy is dropped and the rest go on, so the copy may
        // list fewer than the source.
        if (r != QZ_OK || !made) {
            if (made) QzDeleteObject(made);
            continue;
        }
        // Records which copy stands for which original; RemapIds uses this to turn ids of
        // originals into ids of copies.
        if (om) om->SetRemappedId(made, static_cast<int>(a->GetID()));
        copy->animations_->InsertRear(made);
        copy->stepIdsStale_ = true;
    }
    if (openHere) {
        copy->RemapIds();
        om->EndIdRemap();
    }
    return QZ_OK;
}

void QzKeyedAnimation::RemapIds() {
    QzAnimation::RemapIds();
    for (QzObjectAnimation* a : Live(animations_)) a->RemapIds();
    // The cached id may still name the original's animation. RootAnimation finds the right one on
    // its next call.
    rootAnimation_ = 0;
}

// --- chunks -----------------------------------------------------------------------------

QzStateChunk* QzKeyedAnimation::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_KEYEDANIMATION, QzAnimation::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZKEYEDANIMATION_CHUNK_LIST) {
        c->WriteIdentifier(QZKEYEDANIMATION_CHUNK_LIST);
        c->WriteObjectArray(animations_);
    }
    if (flags & QZKEYEDANIMATION_CHUNK_STATES) {
        c->WriteIdentifier(QZKEYEDANIMATION_CHUNK_STATES);
        c->WriteInt(animations_->GetCount());
        for (animations_->Reset(); !animations_->EndOfList(); animations_->Next()) {
            QzObject* a = animations_->GetData();
            // An entry that does not resolve is still written, as id 0 with a null sub-chunk, so
            // the number of pairs matches the count written before them.
            c->WriteObjectID(a ? a->GetID() : 0);
            QzStateChunk* sub = a ? a->SaveState(flags) : nullptr;
            c->WriteSubChunk(sub);
            if (sub) DeleteQzStateChunk(sub);
        }
    }
    if (flags & QZKEYEDANIMATION_CHUNK_MERGE) {
        c->WriteIdentifier(QZKEYEDANIMATION_CHUNK_MERGE);
        c->WriteInt(merged_);
        c->WriteFloat(mergeFactor_);
    }
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* QzKeyedAnimation::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_KEYEDANIMATION, QzAnimation::Save(file, flags));
    if (!c) return nullptr;
    // Unlike SaveState, this writes no states: PreSave hands the object animations to the file as
    // objects, and the list refers to them.
    c->WriteIdentifier(QZKEYEDANIMATION_CHUNK_LIST);
    c->WriteObjectArray(animations_);
    c->WriteIdentifier(QZKEYEDANIMATION_CHUNK_MERGE);
    c->WriteInt(merged_);
    c->WriteFloat(mergeFactor_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzKeyedAnimation::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzAnimation::ReadState(chunk);
    if (chunk->SeekIdentifier(QZKEYEDANIMATION_CHUNK_LIST)) {
        qzanim::ReadObjectList(chunk, animations_, QZCID_OBJECTANIMATION);
        stepIdsStale_ = true;
    }
    if (chunk->SeekIdentifier(QZKEYEDANIMATION_CHUNK_STATES)) {
        const int count = chunk->ReadInt();
        // Each state takes the animation's id and a sub-chunk.
        if (!chunk->CheckCount(count, 2)) return QZERR_INVALIDFILE;
        for (int i = 0; i < count; ++i) {
            QzObject* a = chunk->ReadObject(QZCID_OBJECTANIMATION);
            // The sub-chunk is read even when its animation is missing, so the next pair starts at
            // the right place. It is freed here in either case.
            QzStateChunk* sub = chunk->ReadSubChunk();
            if (a && sub && a->GetClassID() == QZCID_OBJECTANIMATION) a->ReadState(sub);
            if (sub) DeleteQzStateChunk(sub);
        }
    }
    if (chunk->SeekIdentifier(QZKEYEDANIMATION_CHUNK_MERGE)) {
        merged_ = chunk->ReadInt();
        mergeFactor_ = chunk->ReadFloat();
    }
    // Comes last because the root depends on the list that was just read.
    ComputeRoot();
    return QZ_OK;
}

QZERROR QzKeyedAnimation::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    QzAnimation::Load(chunk);
    if (chunk->SeekIdentifier(QZKEYEDANIMATION_CHUNK_LIST)) {
        qzanim::ReadObjectList(chunk, animations_, QZCID_OBJECTANIMATION);
        stepIdsStale_ = true;
    }
    if (chunk->SeekIdentifier(QZKEYEDANIMATION_CHUNK_MERGE)) {
        merged_ = chunk->ReadInt();
        mergeFactor_ = chunk->ReadFloat();
    }
    // Only the cache is dropped here; the root entity is not searched for. RootAnimation fills the
    // cache when it is first asked.
    rootAnimation_ = 0;
    return QZ_OK;
}

void QzKeyedAnimation::PreSave(QzFile* file, std::uint32_t flags) {
    if (file) file->SaveObjects(animations_, flags);
}
