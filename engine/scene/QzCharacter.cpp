// Characters: body parts, animations, the per-frame animation step, the
// warp between animations and secondary animations.
#include "Qz2/QzCharacter.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"

#include "WyBbox.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "core/QzSettingsPrivate.h"
#include "scene/QzAnimationSupport.h"

using qzanim::AsAnimation;
using qzanim::AsBodyPart;
using qzanim::AsKeyed;

namespace {

// The character whose step ended last: it notes the next one's first reads.
QZ_ID gLastStepped = 0;

QzObject* NewCharacter() { return new (std::nothrow) QzCharacter(); }

struct CharacterFactory {
    CharacterFactory() { QzRegisterObjectFactory(QZCID_CHARACTER, &NewCharacter); }
} gCharacterFactory;

// Transition mode used by secondary animations to warp in and out.
constexpr QZ_ANIMATION_TRANSITION_MODE kSecondaryWarp = 0x102;

// Adds the time since `start` to the frame's animation time while the
// engine profiles.
struct AnimationTimer {
    // Zero doubles as the sign that the engine is not profiling, so the destructor has nothing to
    // add.
    std::int64_t start = QzIsProfilingEnable() ? QzReadCounter() : 0;
    // Doing this in the destructor counts the time on each return path of the functions that hold
    // a timer.
    ~AnimationTimer() {
        if (!start) return;
        if (QzStats* stats = QzGetCurrentStats()) stats->AnimationTime += QzCounterSeconds(start, QzReadCounter());
    }
};

// Brings frame below length by whole lengths (a zero length is left alone).
float Wrap(float frame, float length) {
    // Subtraction repeats until the frame is below the length: 25 with length 10 becomes 15, then
    // 5. A frame equal to the length becomes 0, and a negative one is returned unchanged.
    if (length > 0.0f)
        while (frame >= length) frame -= length;
    return frame;
}

// Releases the body parts of `animation` held by `holder` (or by
// `animation`), leaving those another animation holds.
void Release(QzAnimation* animation, QZ_ID holder) {
    // GetBodyPartList rebuilds the list before the walk, so the parts visited are the animation's
    // current ones.
    if (!animation) return;
    QzObjectArray* parts = animation->GetBodyPartList();
    for (parts->Reset(); !parts->EndOfList(); parts->Next()) {
        QzBodyPart* bp = AsBodyPart(parts->GetData());
        if (!bp) continue;
        const QZ_ID held = bp->GetExclusiveAnimationId();
        // The second test covers a warp, where the transition and not the animation holds the
        // parts. With holder 0, just the parts held by the animation itself are let go.
        if (held == animation->GetID() || (holder && held == holder)) bp->SetExclusiveAnimation(nullptr);
    }
}

// The transition when it is still a live object; records keep a plain
// pointer, so it is compared against the object table, never followed.
QzKeyedAnimation* LiveTransition(QzKeyedAnimation* t) {
    QzObjectManager* om = QzGetObjectManager();
    return (t && om && om->IsLive(t)) ? t : nullptr;
}

// A case-sensitive search anywhere in the name: "Foot" matches "LeftFoot" but not "leftfoot". A
// null or unnamed object does not match.
bool NameHas(QzObject* o, const char* part) {
    const char* name = o ? o->GetName() : nullptr;
    return name && std::strstr(name, part);
}

}  // namespace

QzCharacter* CreateQzCharacter(const char* name) { return new (std::nothrow) QzCharacter(name); }

QzCharacter::QzCharacter(const char* name)
    : Qz3dEntity(name), bodyParts_(new QzObjectArray()), animations_(new QzObjectArray()) {
    // The warper is the character's private animation for blending from one animation to the next.
    // It is kept outside animations_ and destroyed separately. If creation fails, warper_ stays 0
    // and warp requests later return without effect.
    if (QzKeyedAnimation* warper = CreateQzKeyedAnimation("Warper")) {
        warper->SetCharacter(this);
        warper->SetFlags(warper->GetFlags() | QZANIMATION_WARPER);
        warper_ = warper->GetID();
    }
}

// Gathers the ids and empties both lists before destroying anything, so no list is being walked
// while its objects die. Each id is looked up again just before use, and an object that has gone
// in the meantime is skipped.
void QzCharacter::ClearOwnedContents() {
    std::vector<QZ_ID> owned;
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next()) owned.push_back(bodyParts_->GetDataId());
    for (animations_->Reset(); !animations_->EndOfList(); animations_->Next())
        owned.push_back(animations_->GetDataId());
    bodyParts_->Clear();
    animations_->Clear();
    for (QZ_ID id : owned)
        if (QzObject* o = QzGetObject(id)) QzDestroyObjectByOwner(o, this);
    // The loop covers the capacity, not the count: slots beyond the count may still hold a
    // transition that RemoveSecondary or FlushSecondaryAnimations left for reuse.
    for (int i = 0; i < secondaryCapacity_; ++i) {
        // Destroying checks the pointer against the live objects first.
        if (QzKeyedAnimation* t = secondary_[i].transition) QzDestroyObject(t);
        secondary_[i] = QzSecondaryAnimation{};
    }
    secondaryCount_ = 0;
    if (QzObject* w = QzGetObject(warper_)) QzDestroyObject(w);
    warper_ = 0;
    rootBodyPart_ = active_ = next_ = floorReference_ = 0;
}

QzCharacter::~QzCharacter() {
    // The lists and the secondary array are used by this call, so they are deleted after it.
    ClearOwnedContents();
    delete[] secondary_;
    delete bodyParts_;
    delete animations_;
}

// --- body parts -------------------------------------------------------------------------

QZERROR QzCharacter::AddBodyPart(QzBodyPart* part) {
    if (!part) return QZERR_INVALIDPARAMETER;
    if (bodyParts_->IDFind(part->GetID())) return QZERR_ALREADYPRESENT;
    QzCharacter* previous = part->GetCharacter();
    // The part leaves its former character before it is linked to this one. In the other order
    // RemoveBodyPart would clear the new link.
    if (previous && previous != this) previous->RemoveBodyPart(part);
    bodyParts_->InsertRear(part);
    part->SetCharacter(this);
    // A part without a parent is attached to the character and becomes the root; a later
    // parentless part replaces it. The id is assigned directly because SetRootBodyPart would
    // unlink the former root from the character.
    if (!part->GetParent()) {
        AddChild(part, 1);
        rootBodyPart_ = part->GetID();
    }
    // The search looks among the root's children, so it comes after the root has been set.
    if (!GetFloorReferenceObject()) FindFloorReferenceObject();
    return QZ_OK;
}

QZERROR QzCharacter::RemoveBodyPart(QzBodyPart* part) {
    if (!part) return QZERR_INVALIDPARAMETER;
    bodyParts_->Remove(part);
    part->SetCharacter(nullptr);
    // If the floor reference was the part removed, a new one is searched for; without a match it
    // stays 0.
    if (floorReference_ == part->GetID()) {
        floorReference_ = 0;
        FindFloorReferenceObject();
    }
    return QZ_OK;
}

QzBodyPart* QzCharacter::GetBodyPart(int index) { return AsBodyPart(bodyParts_->PositionFind(index)); }
int QzCharacter::GetBodyPartCount() const { return bodyParts_->GetCount(); }

QZERROR QzCharacter::SetRootBodyPart(QzBodyPart* part) {
    const QZ_ID id = part ? part->GetID() : 0;
    // Asking for the current root again changes nothing, not even its character link.
    if (id == rootBodyPart_) return QZ_OK;
    if (QzBodyPart* previous = AsBodyPart(QzGetObject(rootBodyPart_))) previous->SetCharacter(nullptr);
    rootBodyPart_ = id;
    if (part) part->SetCharacter(this);
    return QZ_OK;
}

QzBodyPart* QzCharacter::GetRootBodyPart() { return AsBodyPart(QzGetObject(rootBodyPart_)); }

// --- animations -------------------------------------------------------------------------

QZERROR QzCharacter::AddAnimation(QzAnimation* animation) {
    if (!animation) return QZERR_INVALIDPARAMETER;
    QzKeyedAnimation* keyed = AsKeyed(animation);
    if (keyed) {
        // The root and the body part list are worked out first, because attaching the root and
        // centering below depend on them.
        keyed->ComputeRoot();
        keyed->GetBodyPartList();
    }
    // An animation already in the list is not inserted or attached again, but a keyed one still
    // goes through the root and centering steps below.
    if (!animations_->IDFind(animation->GetID())) {
        animations_->InsertRear(animation);
        // The former owner is read before the link changes. Its RemoveAnimation clears the link,
        // so SetCharacter has to follow.
        QzCharacter* previous = animation->GetCharacter();
        if (previous && previous != this) previous->RemoveAnimation(animation);
        animation->SetCharacter(this);
        if (Qz3dEntity* root = animation->GetRootEntity()) AddChild(root, 1);
    }
    if (keyed) {
        // The animation supplies a root just when the character has no live one. A root that is an
        // entity but not a body part is stored by id alone, since SetRootBodyPart takes body
        // parts.
        if (!QzGetObject(rootBodyPart_)) {
            Qz3dEntity* root = keyed->GetRootEntity();
            if (QzBodyPart* bp = AsBodyPart(root))
                SetRootBodyPart(bp);
            else
                rootBodyPart_ = root ? root->GetID() : 0;
        }
        keyed->CenterAnimation(keyed->GetFrame());
    }
    return QZ_OK;
}

// Unlinks the animation without destroying it; from then on the caller has to look after it.
QZERROR QzCharacter::RemoveAnimation(QzAnimation* animation) {
    if (!animation) return QZERR_INVALIDPARAMETER;
    animations_->Remove(animation);
    animation->SetCharacter(nullptr);
    return QZ_OK;
}

QzAnimation* QzCharacter::GetAnimation(int index) { return AsAnimation(animations_->PositionFind(index)); }
int QzCharacter::GetAnimationCount() const { return animations_->GetCount(); }
QzAnimation* QzCharacter::GetActiveAnimation() { return AsAnimation(QzGetObject(active_)); }

QZERROR QzCharacter::SetActiveAnimation(QzAnimation* animation) {
    // A bare switch: no alignment, centering or frame change, and next_ stays.
    // SetNextActiveAnimation is the call that takes care of those.
    active_ = animation ? animation->GetID() : 0;
    return QZ_OK;
}

QzAnimation* QzCharacter::GetNextActiveAnimation() { return AsAnimation(QzGetObject(next_)); }
QzKeyedAnimation* QzCharacter::GetWarper() { return AsKeyed(QzGetObject(warper_)); }
QzKeyedAnimation* QzCharacter::KeyedActive() { return AsKeyed(QzGetObject(active_)); }

void QzCharacter::SetAutomaticProcess(int automatic) {
    SetFlags(automatic ? (GetFlags() | QZENTITY_AUTOMATICPROCESS) : (GetFlags() & ~QZENTITY_AUTOMATICPROCESS));
}

// --- alignment --------------------------------------------------------------------------

void QzCharacter::AlignCharacterWithRootPosition() {
    // Moves the character to where its root body part has got to. For a keyed animation the root
    // is then realigned, so that the character carries the distance covered by the animation.
    QzAnimation* active = GetActiveAnimation();
    Qz3dEntity* root = qzanim::AsEntity(QzGetObject(rootBodyPart_));
    if (!active) {
        if (root) {
            WyVector p;
            root->GetPosition(&p, nullptr);
            Qz3dEntity::SetPosition(&p, nullptr, 1);
        }
        return;
    }
    QzKeyedAnimation* keyed = AsKeyed(active);
    // An active animation that is not keyed leaves the character where it is.
    if (!keyed) return;
    if (root) {
        if (keyed->DoesCharacterTakeOrientation()) {
            WyMatrix m;
            root->GetWorldMatrix(m);
            WyVector scale;
            GetScale(&scale);
            // The root's axes are brought to unit length and multiplied by the character's own
            // scale, so its orientation is taken over but its scale is not: a root axis 3 long on
            // a character of scale 1 ends up 1 long. Row 3, the position, comes from the root
            // unchanged.
            for (int r = 0; r < 3; ++r) {
                WyVector axis = m.GetRow(r);
                axis.Normalize();
                m.SetRow(r, axis * scale[r]);
            }
            SetWorldMatrix(m, 1);
        } else {
            WyVector p;
            root->GetPosition(&p, nullptr);
            Qz3dEntity::SetPosition(&p, nullptr, 1);
        }
    }
    // The frame is read before the root is realigned and set again afterwards, so the pose is
    // refreshed without moving along in time.
    const float frame = keyed->GetFrame();
    keyed->AlignRootWith(nullptr, frame);
    keyed->SetFrame(frame);
}

// --- per-frame step ---------------------------------------------------------------------

void QzCharacter::ProcessAnimation(float deltaMs) {
    AnimationTimer timer;
    // The first reads of this step, asked for a whole step ahead, and the
    // table's place of the character stepped before, looked up at its end.
    for (const void* p : nextReads_) __builtin_prefetch(p);
    // nextList_ points at the next character's own list of addresses, fetched in 64-byte strides.
    // The last byte is asked for separately because an array that does not start on a 64-byte
    // boundary reaches into one more stride. Prefetching is a hint that does not fault on a stale
    // address, so these pointers are not checked first.
    if (const char* list = static_cast<const char*>(nextList_)) {
        for (std::size_t b = 0; b < sizeof nextReads_; b += 64) __builtin_prefetch(list + b);
        __builtin_prefetch(list + sizeof nextReads_ - 1);
    }
    __builtin_prefetch(QzGetObjectManager()->PlaceOf(gLastStepped));
    QzAnimation* a = GetActiveAnimation();
    QzKeyedAnimation* k = AsKeyed(a);
    // The step's first reads, asked for while the frame is worked out.
    if (k) k->AskForKept();
    QzAnimation* n = GetNextActiveAnimation();
    QzKeyedAnimation* nk = AsKeyed(n);

    // With nothing active, the waiting animation is promoted and the character aligned. The new
    // animation is not advanced here; that begins with the next call.
    if (!a) {
        active_ = n ? n->GetID() : 0;
        AlignCharacterWithRootPosition();
        next_ = 0;
    } else {
        const float length = a->GetLength();
        float frame = a->GetFrame();
        // An uninterruptible animation hands over once it stands on its last frame. The exact
        // comparison fits the clamp further down, which sets the frame to the length itself.
        if (frame == length && !a->CanBeInterrupt()) {
            active_ = n ? n->GetID() : 0;
            next_ = 0;
            if (n) {
                // Centering comes before SetFrame, so the pose is computed with the centered root.
                // warpEndFrame_ is where a warp into the next animation lands, and 0 when there
                // was no warp.
                if (nk) nk->CenterAnimation(warpEndFrame_);
                frame = Wrap(frame, length);
                n->SetFrame(frame + warpEndFrame_);
            }
        } else {
            float nf = a->GetNextFrame(deltaMs);
            // A negative frame means the animation ran backwards past its start. The shortfall is
            // taken from the end of the next one: -2 with length 30 becomes 28. The length test
            // keeps the loop from running forever on zero.
            if (nf < 0.0f) {
                AlignCharacterWithRootPosition();
                active_ = n ? n->GetID() : 0;
                next_ = 0;
                if (n) {
                    if (nk && nk->GetLength() != 0.0f)
                        while (nf < 0.0f) nf += nk->GetLength();
                    if (nk) nk->CenterAnimation(nf + warpEndFrame_);
                    n->SetFrame(nf + warpEndFrame_);
                }
            } else if (nf >= length && (a->CanBeInterrupt() || n)) {
                // Alignment works with the active animation, so it must happen before active_
                // changes.
                AlignCharacterWithRootPosition();
                active_ = n ? n->GetID() : 0;
                next_ = 0;
                if (n) {
                    if (nk) nk->CenterAnimation(warpEndFrame_);
                    // The overshoot is carried over so that no time is lost: 105.5 in an animation
                    // of length 100 leaves 5.5, added to the frame where the warp ended.
                    nf = Wrap(nf, length);
                    n->SetFrame(nf + warpEndFrame_);
                }
            } else {
                // An uninterruptible animation with nothing waiting stops on its last frame here;
                // the next call finds it there and ends it.
                if (nf >= length) nf = length;
                // The step's world update and the move onto the root in one
                // walk of the hierarchy where the keyed step can take both.
                Qz3dEntity* root = qzanim::AsEntity(QzGetObject(rootBodyPart_));
                // If the combined step is refused, or the animation is not keyed, the two halves
                // are done one after the other: first the frame, then the character's move onto
                // the root's new position.
                if (!k || !k->SetFrameOnto(nf, this, root)) {
                    a->SetFrame(nf);
                    if ((root = qzanim::AsEntity(QzGetObject(rootBodyPart_)))) {
                        WyVector p;
                        root->GetPosition(&p, nullptr);
                        Qz3dEntity::SetPosition(&p, nullptr, 1);
                    }
                }
                if (k) k->CenterAnimation(k->GetFrame());
            }
        }
    }
    // Runs after the main animation in each branch, because a secondary animation that starts to
    // warp out reads the active animation's current frame.
    ProcessSecondaryAnimations(deltaMs);
    // This character's first reads are what the one stepped before it asks
    // for at the next frame, when characters step in the same order.
    if (QzObject* o = QzGetObject(gLastStepped); o && o != this && QzIsChildClassOf(o, QZCID_CHARACTER))
        static_cast<QzCharacter*>(o)->NoteNext(this);
    // An id is kept rather than a pointer, so a character destroyed between frames is simply not
    // found.
    gLastStepped = GetID();
}

void QzCharacter::NoteNext(const QzCharacter* next) {
    int n = 0;
    // Skips null addresses and stops at the array's size. The order of the calls below is
    // therefore a priority: what comes last is dropped first when space runs out.
    auto add = [&](const void* p) {
        if (p && n < kNextReads) nextReads_[n++] = p;
    };
    // Its record: the head, the ids it looks up, the moveable's place; the
    // table's places of those ids.
    nextList_ = next->nextReads_;
    const char* head = reinterpret_cast<const char*>(next);
    add(head);
    add(head + 64);
    add(&next->rootBodyPart_);
    add(next->StepFields());
    const QzObjectManager* objects = QzGetObjectManager();
    add(objects->PlaceOf(next->active_));
    add(objects->PlaceOf(next->next_));
    add(objects->PlaceOf(next->rootBodyPart_));
    // Its moveable's lines that the world update reads, and its root's
    // record.
    if (const char* m = reinterpret_cast<const char*>(next->GetWyMoveable())) {
        add(m + 64);
        add(m + 128);
        add(m + 192);
    }
    if (const Qz3dEntity* root = qzanim::AsEntity(QzGetObject(next->rootBodyPart_))) {
        add(root);
        add(root->StepFields());
    }
    // The active animation may fill the places that are left and answers how many it used.
    if (QzKeyedAnimation* k = AsKeyed(QzGetObject(next->active_))) n += k->FirstReads(nextReads_ + n, kNextReads - n);
    // Clears the unused tail, so addresses from an earlier call are not fetched again.
    for (; n < kNextReads; ++n) nextReads_[n] = nullptr;
}

void QzCharacter::ProcessSecondaryAnimations(float deltaMs) {
    for (int i = 0; i < secondaryCount_; ++i) {
        QzSecondaryAnimation& e = secondary_[i];
        QzAnimation* anim = AsAnimation(QzGetObject(e.animation));
        if (!anim) {
            // Removal shifts later entries down by one, so the index steps back to visit the entry
            // that moved into this slot. The reference e then names another entry and must not be
            // used again.
            RemoveSecondary(i--);
            continue;
        }
        if (e.state == QZSECONDARY_WARPIN) {
            QzKeyedAnimation* t = e.transition;
            if (!t) {
                // The transition was destroyed: play the animation itself.
                e.state = QZSECONDARY_PLAYING;
                anim->SetBodyPartsExclusive(anim);
                anim->SetFrame(e.startingFrame);
                continue;
            }
            const float nf = t->GetNextFrame(deltaMs);
            // Time past the end of the warp goes into the animation: frame 12.5 of a transition 10
            // long with starting frame 5 gives 7.5. The body parts pass from the transition to the
            // animation before its frame is set.
            if (nf > t->GetLength()) {
                e.state = QZSECONDARY_PLAYING;
                anim->SetBodyPartsExclusive(anim);
                anim->SetFrame(nf - t->GetLength() + e.startingFrame);
            } else {
                t->SetFrame(nf);
            }
        } else if (e.state == QZSECONDARY_PLAYING) {
            const float nf = anim->GetNextFrame(deltaMs);
            const float length = anim->GetLength();
            const float over = nf - length;
            bool ended = false;
            // Landing exactly on the last frame still counts as playing; the end is handled once
            // the frame goes beyond it.
            if (over <= 0.0f) {
                anim->SetFrame(nf);
            } else if (e.flags & QZ_SECONDARYANIMATION_LOOP) {
                anim->SetFrame(over);
            } else if (e.flags & QZ_SECONDARYANIMATION_LOOPNTIMES) {
                // The count includes the current pass: with 3, the first two ends restart the
                // animation and the third finishes it, so it plays three times.
                --e.loopCount;
                if (e.loopCount > 0) {
                    anim->SetFrame(over);
                } else if (e.flags & QZ_SECONDARYANIMATION_LASTFRAME) {
                    anim->SetFrame(length);
                    // Dropping this flag sends later steps to the last-frame branch below, which
                    // holds the pose. Otherwise the count would go on falling.
                    e.flags &= ~QZ_SECONDARYANIMATION_LOOPNTIMES;
                } else {
                    ended = true;
                }
            } else if (e.flags & QZ_SECONDARYANIMATION_LASTFRAME) {
                anim->SetFrame(length);
            } else {
                ended = true;
            }
            if (ended) {
                QzKeyedAnimation* active = KeyedActive();
                QzKeyedAnimation* keyed = AsKeyed(anim);
                // A warp out needs keyed animations on both sides; otherwise the entry is removed
                // at once.
                if ((e.flags & QZ_SECONDARYANIMATION_DOWARP) && keyed && active) {
                    QzKeyedAnimation* t = EnsureTransition(e);
                    if (!t) {
                        RemoveSecondary(i--);
                        continue;
                    }
                    // The warp aims at the frame the active animation will have reached when the
                    // warp is over. At frame 95 of 100 with a warp of 10 that is 105, brought back
                    // to 5.
                    float f = active->GetFrame() + e.warpLength;
                    const float activeLength = active->GetLength();
                    if (activeLength > 0.0f)
                        while (f > activeLength) f -= activeLength;
                    t->CreateTransition(keyed, active, kSecondaryWarp, e.warpLength, f);
                    e.flags |= QZ_SECONDARYANIMATION_DOWARP;
                    t->SetFrame(0.0f);
                    // The transition takes the parts over from the animation while it blends back;
                    // RemoveSecondary releases them when it is done.
                    t->SetBodyPartsExclusive(t);
                    e.state = QZSECONDARY_WARPOUT;
                } else {
                    RemoveSecondary(i--);
                }
            }
        } else if (e.state == QZSECONDARY_WARPOUT) {
            QzKeyedAnimation* t = e.transition;
            const float nf = t ? t->GetNextFrame(deltaMs) : 0.0f;
            if (!t || nf > t->GetLength())
                RemoveSecondary(i--);
            else
                t->SetFrame(nf);
        }
    }
}

// The requests are tested in a fixed order: no animation, nothing active, the same animation
// again, break, queue, and last the warp. A mode that combines several bits takes the first case
// whose conditions hold.
QZERROR QzCharacter::SetNextActiveAnimation(QzAnimation* anim, QZ_ANIMATION_TRANSITION_MODE mode, float warpLength) {
    AnimationTimer timer;
    QzAnimation* active = GetActiveAnimation();
    // Null still has an effect, despite the error answer: it cancels the waiting animation and, if
    // the active one can be interrupted, stops it.
    if (!anim) {
        next_ = 0;
        if (active && active->CanBeInterrupt()) active_ = 0;
        return QZERR_INVALIDPARAMETER;
    }
    // The animation's own mode takes over when the caller asks for it; a stored mode of 0 means
    // there is none and the caller's mode stays.
    if ((mode & QZ_ANIMATION_TRANSITION_USEANIMATION) && anim->GetTransitionMode() != 0)
        mode = anim->GetTransitionMode();
    if (anim->GetCharacter() != this) return QZERR_INVALIDPARAMETER;
    QzKeyedAnimation* keyed = AsKeyed(anim);
    if (!active) {
        // The animation is put at its start and left waiting; ProcessAnimation makes it active at
        // its next call.
        next_ = anim->GetID();
        anim->SetStep(0.0f);
        if (keyed) {
            keyed->CenterAnimation(0.0f);
            keyed->SetStep(0.0f);
        }
        warpEndFrame_ = 0.0f;
        return QZ_OK;
    }
    if ((mode & QZ_ANIMATION_TRANSITION_LOOPIFSAME) && anim == active) {
        // Naming the active animation as its own successor makes ProcessAnimation start it again
        // at its end, with the overshoot carried over.
        next_ = anim->GetID();
        warpEndFrame_ = 0.0f;
        return QZ_OK;
    }
    // The switch is immediate, but just for an interruptible animation; otherwise the request goes
    // on to the tests below. A break into the animation that is already active only queues it.
    if ((mode & QZ_ANIMATION_TRANSITION_BREAK) && active->CanBeInterrupt()) {
        if (anim == active) {
            next_ = anim->GetID();
        } else {
            AlignCharacterWithRootPosition();
            active_ = anim->GetID();
            if (keyed) keyed->CenterAnimation(0.0f);
            anim->SetStep(0.0f);
            next_ = 0;
        }
        warpEndFrame_ = 0.0f;
        return QZ_OK;
    }
    // A warp needs bit 0x02 together with 0x10 or 0x20: 0x12 and 0x22 pass, while 0x10 or 0x02
    // alone is queued like a plain request.
    if ((mode & QZ_ANIMATION_TRANSITION_QUEUE) || ((mode & 0x12) != 0x12 && (mode & 0x22) != 0x22)) {
        next_ = anim->GetID();
        warpEndFrame_ = 0.0f;
        return QZ_OK;
    }
    // Warp.
    if (anim->GetID() == next_) return QZ_OK;
    // An animation without keys cannot be blended, so it becomes active straight away.
    if (!keyed) {
        active_ = anim->GetID();
        next_ = 0;
        warpEndFrame_ = 0.0f;
        return QZ_OK;
    }
    QzKeyedAnimation* warper = GetWarper();
    QzAnimation* waiting = GetNextActiveAnimation();
    // A warp that leads to an uninterruptible animation is left to finish; the new request is
    // dropped and still answers QZ_OK.
    if (active_ == warper_ && waiting && !waiting->CanBeInterrupt()) return QZ_OK;
    QzKeyedAnimation* activeKeyed = AsKeyed(active);
    if (!activeKeyed || !warper) return QZ_OK;
    // An uninterruptible animation can be left by a warp just when it stands on its last frame.
    if (!activeKeyed->CanBeInterrupt() && activeKeyed->GetFrame() != activeKeyed->GetLength()) return QZ_OK;
    AlignCharacterWithRootPosition();
    // The source may be the warper itself when a warp is already running. The answer is the frame
    // of the target at which the blend lands; it is kept in warpEndFrame_ for ProcessAnimation to
    // add when the warper ends.
    const float d = warper->CreateTransition(activeKeyed, keyed, mode, warpLength, 0.0f);
    warper->CenterAnimation(0.0f);
    warper->SetStep(0.0f);
    active_ = warper_;
    next_ = anim->GetID();
    warpEndFrame_ = d;
    return QZ_OK;
}

// --- secondary animations ---------------------------------------------------------------

int QzCharacter::FindSecondary(QZ_ID animation) const {
    // Searches the entries in use; idle slots beyond the count are not looked at.
    for (int i = 0; i < secondaryCount_; ++i)
        if (secondary_[i].animation == animation) return i;
    return -1;
}

QzSecondaryAnimation* QzCharacter::GetSecondaryAnimation(int index) {
    if (index < 0 || index >= secondaryCount_) return nullptr;
    // The pointer leads into the array. It must not be kept across calls that play or remove
    // secondary animations, since those may reallocate the array or shift its entries.
    return &secondary_[index];
}

QzKeyedAnimation* QzCharacter::EnsureTransition(QzSecondaryAnimation& entry) {
    // A pointer to a destroyed transition becomes null here and is replaced below; a live one left
    // in the slot is used again.
    entry.transition = LiveTransition(entry.transition);
    if (!entry.transition) {
        entry.transition = CreateQzKeyedAnimation(nullptr);
        if (!entry.transition) return nullptr;
        entry.transition->SetFlags(entry.transition->GetFlags() | QZANIMATION_REBUILDBODYPARTS);
        entry.transition->SetCharacter(this);
    }
    return entry.transition;
}

void QzCharacter::RemoveSecondary(int index) {
    if (index < 0 || index >= secondaryCount_) return;
    // The entry is copied first because the shift below overwrites its slot, while its animation
    // and transition are still needed.
    QzSecondaryAnimation removed = secondary_[index];
    removed.transition = LiveTransition(removed.transition);
    Release(AsAnimation(QzGetObject(removed.animation)), removed.transition ? removed.transition->GetID() : 0);
    if (removed.transition) Release(removed.transition, 0);
    for (int i = index; i + 1 < secondaryCount_; ++i) secondary_[i] = secondary_[i + 1];
    --secondaryCount_;
    secondary_[secondaryCount_] = QzSecondaryAnimation{};
    // The transition is parked in the slot that became free, for a later animation to reuse.
    // Removing A from A, B, C leaves B, C and an empty third slot with A's transition. Without
    // this line nothing would refer to it and ClearOwnedContents could not destroy it.
    secondary_[secondaryCount_].transition = removed.transition;
}

QZERROR QzCharacter::PlaySecondaryAnimation(QzAnimation* anim, float startingFrame, QZ_SECONDARYANIMATION_FLAGS flags,
                                            float warpLength, int loopCount) {
    if (!anim || anim->GetCharacter() != this) return QZERR_INVALIDPARAMETER;
    if ((flags & QZ_SECONDARYANIMATION_USEANIMATION) && anim->GetSecondaryAnimationMode() != 0)
        flags = anim->GetSecondaryAnimationMode();
    if (flags & (QZ_SECONDARYANIMATION_LOOP | QZ_SECONDARYANIMATION_LOOPNTIMES)) anim->SetLoopable(1);
    // An animation that is already playing continues undisturbed; the new starting frame, flags
    // and loop count are not applied.
    if (FindSecondary(anim->GetID()) >= 0) return QZ_OK;
    if (secondaryCount_ >= secondaryCapacity_) {
        const int capacity = secondaryCapacity_ + 2;
        auto* grown = new (std::nothrow) QzSecondaryAnimation[static_cast<std::size_t>(capacity)];
        if (!grown) return QZERR_OUTOFMEMORY;
        // The whole old capacity is copied, so transitions parked in idle slots move along. If the
        // allocation fails, the old array remains in use.
        for (int i = 0; i < secondaryCapacity_; ++i) grown[i] = secondary_[i];
        delete[] secondary_;
        secondary_ = grown;
        secondaryCapacity_ = static_cast<std::uint16_t>(capacity);
    }
    QzSecondaryAnimation& e = secondary_[secondaryCount_];
    QzKeyedAnimation* keyed = AsKeyed(anim);
    QzKeyedAnimation* active = KeyedActive();
    QzKeyedAnimation* t = nullptr;
    // The transition is requested last in the condition, so none is created when no warp is
    // possible. If it cannot be had, the animation plays directly.
    if ((flags & QZ_SECONDARYANIMATION_DOWARP) && keyed && active && (t = EnsureTransition(e))) {
        t->CreateTransition(active, keyed, kSecondaryWarp, warpLength, startingFrame);
        t->SetFrame(0.0f);
        t->SetBodyPartsExclusive(t);
        e.state = QZSECONDARY_WARPIN;
        e.warpLength = warpLength;
    } else {
        anim->SetFrame(startingFrame);
        anim->SetBodyPartsExclusive(anim);
        e.state = QZSECONDARY_PLAYING;
    }
    // Kept for the end of the warp, when the animation itself takes over from this frame.
    e.startingFrame = startingFrame;
    e.animation = anim->GetID();
    e.flags = flags;
    e.loopCount = loopCount;
    // The count rises after the entry has been filled.
    ++secondaryCount_;
    return QZ_OK;
}

QZERROR QzCharacter::StopSecondaryAnimation(QzAnimation* anim, int warp, float warpLength) {
    if (!anim || anim->GetCharacter() != this) return QZERR_INVALIDPARAMETER;
    const int index = FindSecondary(anim->GetID());
    if (index < 0) return QZ_OK;
    QzSecondaryAnimation& e = secondary_[index];
    if (warp) {
        // A warp out already under way is not restarted.
        if (e.state == QZSECONDARY_WARPOUT) return QZ_OK;
        if (QzKeyedAnimation* active = KeyedActive()) {
            // An entry still warping in is blended from its transition, the pose shown at that
            // moment. The source is chosen before EnsureTransition, which may replace the entry's
            // pointer.
            QzKeyedAnimation* source = e.state == QZSECONDARY_PLAYING ? AsKeyed(anim) : e.transition;
            QzKeyedAnimation* t = EnsureTransition(e);
            if (t) {
                if (source) {
                    float f = active->GetFrame() + warpLength;
                    const float activeLength = active->GetLength();
                    if (activeLength > 0.0f)
                        while (f > activeLength) f -= activeLength;
                    t->CreateTransition(source, active, kSecondaryWarp, warpLength, f);
                }
                e.flags |= QZ_SECONDARYANIMATION_DOWARP;
                e.warpLength = warpLength;
                t->SetFrame(0.0f);
                t->SetBodyPartsExclusive(t);
                e.state = QZSECONDARY_WARPOUT;
                return QZ_OK;
            }
        }
    }
    // Reached without a warp request, and also when there is no keyed active animation to warp to
    // or no transition could be made.
    RemoveSecondary(index);
    return QZ_OK;
}

QZERROR QzCharacter::StopSecondaryAnimation(QzAnimation* anim, float warpLength) {
    // The animation's own secondary mode decides about the warp. Null counts as no warp and is
    // turned down by the other overload.
    const int warp = anim && (anim->GetSecondaryAnimationMode() & QZ_SECONDARYANIMATION_DOWARP) ? 1 : 0;
    return StopSecondaryAnimation(anim, warp, warpLength);
}

void QzCharacter::FlushSecondaryAnimations() {
    if (!GetFloorReferenceObject()) FindFloorReferenceObject();
    for (int i = 0; i < secondaryCount_; ++i) {
        QzSecondaryAnimation& e = secondary_[i];
        QzKeyedAnimation* t = LiveTransition(e.transition);
        Release(AsAnimation(QzGetObject(e.animation)), t ? t->GetID() : 0);
        if (t) Release(t, 0);
    }
    // Resetting the count is enough to empty the set. The slots keep their transitions, and
    // PlaySecondaryAnimation refills the other fields it needs.
    secondaryCount_ = 0;
}

// --- queries ----------------------------------------------------------------------------

void QzCharacter::GetEstimatedVelocity(float deltaMs, WyVector* velocity) {
    // The result is set to zero right after this test, so the early returns below mean no
    // movement.
    if (!velocity) return;
    *velocity = WyVector(0.0f, 0.0f, 0.0f);
    QzKeyedAnimation* keyed = KeyedActive();
    Qz3dEntity* root = qzanim::AsEntity(QzGetObject(rootBodyPart_));
    if (!keyed || !root) return;
    QzObjectAnimation* ra = keyed->GetAnimation(root);
    // A root without a track of its own in the animation gives no estimate.
    if (!ra) return;
    const float length = keyed->GetLength();
    WyVector now, later;
    // GetKeys is given the position as a fraction of the length. The result is the root's
    // displacement over deltaMs and not a speed per second: 10 now and 10.4 later gives 0.4.
    ra->GetKeys(keyed->GetFrame() / length, nullptr, &now, nullptr, nullptr, nullptr);
    ra->GetKeys(keyed->GetNextFrame(deltaMs) / length, nullptr, &later, nullptr, nullptr, nullptr);
    *velocity = later - now;
}

Qz3dEntity* QzCharacter::GetFloorReferenceObject() { return qzanim::AsEntity(QzGetObject(floorReference_)); }

void QzCharacter::SetFloorReferenceObject(Qz3dEntity* object) { floorReference_ = object ? object->GetID() : 0; }

void QzCharacter::FindFloorReferenceObject() {
    Qz3dEntity* root = qzanim::AsEntity(QzGetObject(rootBodyPart_));
    if (!root) return;
    QzObjectArray children;
    root->GetChildren(&children);
    // The names are tried in order of preference, so a "FloorRef" child beats a "Foot" child
    // wherever they stand. Without a match the current reference stays.
    for (const char* part : {"FloorRef", "Foot", "Pas"}) {
        QZ_ID found = 0;
        // The walk does not stop at a match, so the last one wins: with "LeftFoot" before
        // "RightFoot", the right one is chosen.
        for (children.Reset(); !children.EndOfList(); children.Next())
            if (NameHas(children.GetData(), part)) found = children.GetDataId();
        if (found) {
            floorReference_ = found;
            return;
        }
    }
}

void QzCharacter::GetBox(WyBbox* box) {
    box->Reset();
    GetHierarchicalBox(box, 0);
}

float QzCharacter::GetRadius() {
    WyBbox box;
    GetBox(&box);
    // A hierarchy with nothing to measure leaves the box empty (inverted):
    // its radius is 0, not minus the box's starting extent.
    if (!box.IsValid()) return 0.0f;
    const WyVector size = box.GetSize();
    // Half of the longest side, not half of the diagonal: a box of 2 by 4 by 6 gives 3, although
    // its corners lie about 3.74 from the center.
    float largest = size.x;
    if (size.y > largest) largest = size.y;
    if (size.z > largest) largest = size.z;
    return largest * 0.5f;
}

int QzCharacter::GetBaryCenter(WyVector* center) {
    // The answer is 1 even when there is nowhere to store the center.
    if (!center) return 1;
    WyBbox box;
    GetBox(&box);
    *center = box.GetCenter();
    return 1;
}

int QzCharacter::GetBoundingBox(WyBbox* box, int local) { return GetHierarchicalBox(box, local); }

void QzCharacter::Show(int show) {
    Qz3dEntity::Show(show);
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next())
        if (QzBodyPart* bp = AsBodyPart(bodyParts_->GetData())) bp->Show(show);
}

void QzCharacter::AddToScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    Qz3dEntity::AddToScene(scene, dependencies);
    // The parts are collected before the first one is added, because the list keeps its own
    // walking position and a call that walks it again would upset this loop.
    std::vector<QzBodyPart*> parts;
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next())
        if (QzBodyPart* bp = AsBodyPart(bodyParts_->GetData())) parts.push_back(bp);
    for (QzBodyPart* bp : parts) bp->AddToScene(scene, dependencies);
}

void QzCharacter::RemoveFromScene(QzScene* scene, int dependencies) {
    if (!scene) return;
    Qz3dEntity::RemoveFromScene(scene, dependencies);
    // Collected beforehand for the same reason as in AddToScene.
    std::vector<QzBodyPart*> parts;
    for (bodyParts_->Reset(); !bodyParts_->EndOfList(); bodyParts_->Next())
        if (QzBodyPart* bp = AsBodyPart(bodyParts_->GetData())) parts.push_back(bp);
    for (QzBodyPart* bp : parts) bp->RemoveFromScene(scene, dependencies);
}
