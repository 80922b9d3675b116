// The keyframer of a 3DS import: the handlers of the keyframer chunks
// (node names, parents, pivots and key tracks) and stage 3, which turns
// the keys into object animations gathered in one keyed animation,
// optionally drives a character, and hands every object to the caller.
#include <bit>
#include <cmath>
#include <cstring>

#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Reader3DS.h"
#include "Unicity3DS.h"

namespace {

// The first parameter of a key that carries a scale-rotation key.
constexpr float kScaleRotationMarker = 0.12345f;
constexpr char kDummy[] = "$$$DUMMY";

// Each set bit of a key's flag word stands for one float in front of the key's values, so the
// parameters take 4 bytes per bit: 0x1F means 5 floats, 20 bytes.
int SetBits(std::uint16_t word) { return std::popcount(word); }

}  // namespace

// ---- chunks ----------------------------------------------------------------------------

void Reader3DS::OnTrackInfo(int depth, std::int64_t end) {
    // Set before the nested chunks are read, because the name, pivot and key handlers test it to
    // decide whether they act.
    objectTracks_ = true;
    ReadChunks(depth, end);
}

void Reader3DS::OnCameraTrack(int depth, std::int64_t end) {
    // The nested chunks are still walked, but with the flag off the name, pivot and key handlers
    // return early, so a camera's track leaves the current node's keys alone.
    objectTracks_ = false;
    ReadChunks(depth, end);
}

void Reader3DS::OnFrames(int, std::int64_t) {
    std::uint32_t start = 0, last = 0;
    // A range that ends before it starts holds no frame: the chunk is
    // passed over.
    if (!ReadU32(&start) || !ReadU32(&last) || last < start) return;
    // Keys are stored relative to this start: with a range of 10 to 50, a key at frame 30 gets
    // time 20. Until a range is known, the key handlers read keys but store none.
    startFrame_ = start;
    endFrame_ = last;
    hasFrames_ = true;
}

void Reader3DS::OnObjectNumber(int, std::int64_t) {
    std::uint16_t number = 0;
    // Kept for OnTrackObjectName, which gives it to the node it finds or adds, so the number has
    // to come before the name.
    if (ReadU16(&number)) objectNumber_ = number;
}

void Reader3DS::OnTrackObjectName(int, std::int64_t) {
    if (!objectTracks_) return;
    char name[kNameSize3DS];
    ReadName(name, sizeof name);
    Seek(4, 1);
    std::uint16_t parent = 0;
    if (!ReadU16(&parent)) return;
    if (objectNumber_ >= kNoNode3DS) {
        // With no node current, the pivot and keys that follow cannot land on the node named
        // before.
        currentNode_ = -1;
        return;
    }
    int index = FindNode(name);
    if (index < 0) {
        index = AddNode(name);
        nodes_[index].fromKeyframer = true;
    } else if (std::strcmp(name, kDummy) == 0 && nodes_[index].nodeId != objectNumber_) {
        // Every dummy of the file is a node of its own.
        index = AddNode(kDummy);
        nodes_[index].fromKeyframer = true;
    }
    currentNode_ = index;
    // The reference is bound after the last AddNode, since adding a node may move the others;
    // until then the node is held by index.
    Node3DS& node = nodes_[index];
    // A camera node becomes current like any other but keeps the number and parent it already has.
    if (!node.camera) {
        node.nodeId = objectNumber_;
        node.parentId = parent;
    }
}

void Reader3DS::OnPivot(int, std::int64_t) {
    Node3DS* node = CurrentNode();
    float pivot[3];
    // The vector goes into a local first, so a pivot that cannot be read in full leaves the node's
    // earlier one unchanged.
    if (!objectTracks_ || !node || !ReadVector(pivot)) return;
    std::memcpy(node->pivot, pivot, sizeof pivot);
    node->pivotPresent = true;
}

// Reads one float per set bit, lowest bit first, and packs them without gaps: flag word 0x05 fills
// params[0] and params[1]. The result is true when the parameters hold a scale-rotation key.
// Callers that want none pass null for both outputs but still need the call to move past the
// parameters.
bool Reader3DS::ReadKeyParams(std::uint16_t flagWord, WyQuaternion* rotation, float* scale) {
    float params[16] = {};
    int n = 0;
    for (int bit = 0; bit < 16; ++bit) {
        if (!(flagWord & (1u << bit))) continue;
        if (!ReadF32(&params[n])) break;
        ++n;
    }
    // Five or six parameters alone are not enough, as they may be ordinary ones; the first must
    // also equal the marker exactly.
    if ((flagWord != 0x3F && flagWord != 0x1F) || params[0] != kScaleRotationMarker) return false;
    // The second and third components change places, the same exchange of axes that OnRotationKeys
    // makes.
    if (rotation) *rotation = WyQuaternion(params[1], params[3], params[2], params[4]);
    // Without a sixth parameter the key keeps a scale of 1.
    if (scale) *scale = flagWord == 0x3F ? params[5] : 1.0f;
    return true;
}

// Walks the keys of a track; a key cut by the chunk's end ends the track,
// and the keys before it stay. A track whose header is cut short is passed
// over and leaves the node's earlier keys of its kind. `onStart(node)`
// empties the node's keys of the track's kind once the header is read;
// `onKey(frame, flagWord)` reads the rest of each key and answers false
// when the key does not fit.
template <typename OnStart, typename OnKey>
void Reader3DS::ReadTrack(std::int64_t end, OnStart onStart, OnKey onKey) {
    // The header is 14 bytes: 10 skipped, a 2-byte count and 2 more skipped.
    if (!objectTracks_ || !Fits(14, end)) return;
    Seek(10, 1);
    std::uint16_t count = 0;
    ReadU16(&count);
    Seek(2, 1);
    if (Node3DS* node = CurrentNode()) {
        onStart(*node);
        // A single key is a fixed pose, so a node counts as animated once one of its tracks
        // announces two or more. BuildAnimations passes over the others.
        if (count > 1) node->animated = true;
    }
    for (int k = 0; k < count; ++k) {
        std::uint16_t frame = 0, flagWord = 0;
        // Each key opens with 6 bytes: the frame, 2 skipped bytes and the flag word. Its
        // parameters and values are checked by onKey, which knows their size.
        if (!Fits(6, end)) return;
        ReadU16(&frame);
        Seek(2, 1);
        ReadU16(&flagWord);
        if (!onKey(frame, flagWord)) return;
    }
}

namespace {

// The keys a track chunk can hold at most, each at least `smallest` bytes.
std::size_t KeysThatFit(std::int64_t bytes, std::int64_t smallest) {
    // A track shorter than its header gives a negative byte count, which must become 0 and not a
    // huge unsigned number. Otherwise 90 bytes at 18 per key give 5.
    return bytes > 0 ? static_cast<std::size_t>(bytes / smallest) : 0;
}

}  // namespace

void Reader3DS::OnPositionKeys(int, std::int64_t end) {
    Node3DS* node = CurrentNode();
    // Worked out before ReadTrack moves the cursor. The smallest key is 18 bytes, a 6-byte head
    // and three floats; reserving by the chunk's size keeps a wrong count in the header from
    // mattering.
    const std::size_t fit = KeysThatFit(end - cursor_ - 14, 18);
    auto start = [fit](Node3DS& n) {
        n.positionKeys.clear();
        n.positionKeys.reserve(fit);
    };
    ReadTrack(end, start, [&](std::uint16_t frame, std::uint16_t flagWord) {
        // Flag word 0x03 asks for 8 bytes of parameters and 12 for the vector, 20 in all.
        if (!Fits(4 * SetBits(flagWord) + 12, end)) return false;
        ReadKeyParams(flagWord, nullptr, nullptr);
        float p[3];
        ReadVector(p);
        // A key outside the frame range is dropped, but the track goes on, since later keys may
        // fall inside it.
        if (node && hasFrames_ && frame >= startFrame_ && frame <= endFrame_)
            node->positionKeys.push_back({static_cast<std::int32_t>(frame - startFrame_), p[0], p[1], p[2]});
        return true;
    });
}

void Reader3DS::OnScaleKeys(int, std::int64_t end) {
    Node3DS* node = CurrentNode();
    const std::size_t fit = KeysThatFit(end - cursor_ - 14, 18);
    auto start = [fit](Node3DS& n) {
        n.scaleKeys.clear();
        n.scaleKeys.reserve(fit);
    };
    ReadTrack(end, start, [&](std::uint16_t frame, std::uint16_t flagWord) {
        if (!Fits(4 * SetBits(flagWord) + 12, end)) return false;
        ReadKeyParams(flagWord, nullptr, nullptr);
        float s[3];
        ReadVector(s);
        // Unlike positions, scales are not kept for cameras.
        if (node && !node->camera && hasFrames_ && frame >= startFrame_ && frame <= endFrame_)
            node->scaleKeys.push_back({static_cast<std::int32_t>(frame - startFrame_), s[0], s[1], s[2]});
        return true;
    });
}

void Reader3DS::OnRotationKeys(int, std::int64_t end) {
    Node3DS* node = CurrentNode();
    const std::size_t fit = KeysThatFit(end - cursor_ - 14, 22);
    auto start = [fit](Node3DS& n) {
        n.rotationKeys.clear();
        n.rotationKeys.reserve(fit);
        // Scale-rotation keys travel in the parameters of rotation keys, so both kinds are emptied
        // together.
        n.scaleRotationKeys.clear();
        n.hasScaleRotationKeys = false;
    };
    // 3DS rotation keys turn from the key before; the running rotation
    // starts as none.
    double pw = 1, px = 0, py = 0, pz = 0;
    ReadTrack(end, start, [&](std::uint16_t rawFrame, std::uint16_t flagWord) {
        if (!Fits(4 * SetBits(flagWord) + 16, end)) return false;
        // Taken as signed, 0xFFFF is frame -1, which the test for frames above 0 below treats as a
        // fresh start.
        const std::int16_t frame = static_cast<std::int16_t>(rawFrame);
        const bool stored = node && !node->camera && hasFrames_ && frame >= startFrame_ && frame <= endFrame_;
        const std::int32_t time = static_cast<std::int32_t>(frame - startFrame_);
        WyQuaternion scaleRotation;
        float scale = 1.0f;
        // ReadKeyParams stands first in the condition because it must run for unstored keys too,
        // or the floats after it would be read from the wrong place.
        if (ReadKeyParams(flagWord, &scaleRotation, &scale) && stored) {
            node->scaleRotationKeys.push_back({time, scaleRotation, scale});
            node->hasScaleRotationKeys = true;
        }
        float r[4];
        ReadFloats(r, 4);
        // r[0] is the angle in radians and r[1] to r[3] the axis. A quarter turn about the file's
        // third axis gives ky = -0.707 and kw = 0.707, a turn about the engine's second axis the
        // other way round.
        const double s = std::sin(r[0] / 2.0), c = std::cos(r[0] / 2.0);
        // The axis into engine axes, the turn inverted with the handedness.
        const double kx = -s * r[1], ky = -s * r[3], kz = -s * r[2], kw = c;
        double qw = kw, qx = kx, qy = ky, qz = kz;
        // The product puts the key's turn onto the running rotation: a second quarter turn about
        // that axis gives qw = 0 and qy = -1, a half turn. A key at frame 0 or before stands by
        // itself.
        if (frame > 0) {
            qw = pw * kw - px * kx - py * ky - pz * kz;
            qx = pw * kx + px * kw + py * kz - pz * ky;
            qy = pw * ky - px * kz + py * kw + pz * kx;
            qz = pw * kz + px * ky - py * kx + pz * kw;
        }
        // Carried on for unstored keys as well, because later keys build on them: if the range
        // starts at 10, a key at 5 is dropped but its turn is part of the key at 15. Doubles keep
        // rounding from adding up along the track.
        pw = qw, px = qx, py = qy, pz = qz;
        if (stored)
            node->rotationKeys.push_back({time, WyQuaternion(static_cast<float>(qx), static_cast<float>(qy),
                                                             static_cast<float>(qz), static_cast<float>(qw))});
        return true;
    });
}

// ---- stage 3 ---------------------------------------------------------------------------

namespace {

bool HasKeys(const Node3DS& node) {
    // Scale-rotation keys need no test, since each is stored together with a rotation key.
    return !node.positionKeys.empty() || !node.scaleKeys.empty() || !node.rotationKeys.empty();
}

}  // namespace

// Copies the node's keys into a new unnamed animation. The caller has to put it in the object list
// and attach it to an entity; null means it could not be created.
QzObjectAnimation* Reader3DS::MakeAnimation(const Node3DS& node) {
    QzObjectAnimation* animation = CreateQzObjectAnimation(nullptr);
    if (!animation) return nullptr;
    for (const VectorKey3DS& k : node.positionKeys) {
        WyVector p(k.x, k.y, k.z);
        animation->AddPositionKey(static_cast<float>(k.time), &p);
    }
    for (const VectorKey3DS& k : node.scaleKeys) {
        WyVector s(k.x, k.y, k.z);
        animation->AddScaleKey(static_cast<float>(k.time), &s);
    }
    for (const RotationKey3DS& k : node.rotationKeys) {
        WyQuaternion q = k.rotation;
        animation->AddRotationKey(static_cast<float>(k.time), &q);
    }
    if (node.hasScaleRotationKeys)
        for (const ScaleRotationKey3DS& k : node.scaleRotationKeys) {
            WyQuaternion q = k.rotation;
            animation->AddScaleRotationKey(static_cast<float>(k.time), &q, k.scale);
        }
    return animation;
}

QzKeyedAnimation* Reader3DS::KeyedAnimation(QzObjectArray* objects, std::uint32_t flags) {
    // Made on the first request, so an import without animations gets none. A refusal is
    // remembered too, so the name check is not run again for each further animation.
    if (keyed_ || keyedRefused_) return keyed_;
    const std::string title = FileTitle();
    Unicity3DS check(title.c_str(), QZCID_KEYEDANIMATION, flags);
    if (check.Creates()) keyed_ = CreateQzKeyedAnimation(check.Name());
    if (!keyed_) {
        keyedRefused_ = true;
        return nullptr;
    }
    objects->InsertFront(keyed_);
    return keyed_;
}

void Reader3DS::BuildAnimations(QzObjectArray* objects, std::uint32_t flags) {
    if (!objects) return;
    // The character is settled before the objects are handed over, because body parts are added to
    // it in that loop. One already set is used as it is and not inserted into the list.
    if (!character_ && (flags & kLoad3DSAsCharacter)) {
        const std::string title = FileTitle();
        Unicity3DS check(title.c_str(), QZCID_CHARACTER, flags);
        if (check.Creates())
            character_ = CreateQzCharacter(check.Name());
        else if (check.UsesExisting())
            character_ = static_cast<QzCharacter*>(check.Existing(QZCID_CHARACTER));
        if (character_) objects->InsertFront(character_);
    }

    if (scratch_) {
        for (scratch_->Reset(); !scratch_->EndOfList(); scratch_->Next()) {
            QzObject* object = scratch_->GetData();
            if (!object) continue;
            if ((flags & kLoad3DSAsCharacter) && character_ && QzIsChildClassOf(object, QZCID_BODYPART))
                character_->AddBodyPart(static_cast<QzBodyPart*>(object));
            objects->InsertRear(object);
            if (!(flags & kLoad3DSAnimations) || !QzIsChildClassOf(object, QZCID_3DENTITY)) continue;
            auto record = recordOf_.find(object->GetID());
            if (record == recordOf_.end()) continue;
            const Node3DS& node = nodes_[record->second];
            // Both tests are needed: a track may announce several keys and still have none inside
            // the frame range.
            if (!node.animated || !HasKeys(node)) continue;
            QzObjectAnimation* animation = MakeAnimation(node);
            if (!animation) continue;
            // Inserted before the keyed animation is asked for, so the caller receives the
            // animation even when the keyed one is refused.
            objects->InsertRear(animation);
            QzKeyedAnimation* keyed = KeyedAnimation(objects, flags);
            animation->Set3dEntity(static_cast<Qz3dEntity*>(object));
            if (keyed) keyed->AddAnimation(animation);
        }
    }

    // With animations wanted but no geometry, the nodes themselves are walked, and each animation
    // is tied to the character's body part of the same name. Without a match it is still handed
    // over, with no entity set.
    if (!(flags & kLoad3DSGeometry) && (flags & kLoad3DSAnimations)) {
        for (const Node3DS& node : nodes_) {
            if (!node.animated || !HasKeys(node)) continue;
            QzObjectAnimation* animation = MakeAnimation(node);
            if (!animation) continue;
            objects->InsertFront(animation);
            if (character_) {
                for (int i = 0; i < character_->GetBodyPartCount(); ++i) {
                    QzBodyPart* part = character_->GetBodyPart(i);
                    if (part && part->GetName() && std::strcmp(part->GetName(), node.name) == 0)
                        animation->Set3dEntity(part);
                }
            }
            if (QzKeyedAnimation* keyed = KeyedAnimation(objects, flags)) keyed->AddAnimation(animation);
        }
    }

    if (keyed_) {
        // Done after both loops, when the animations are gathered. The length is the whole frame
        // range, not the time of the last key: 10 to 50 gives 40.
        keyed_->SetLength(static_cast<float>(endFrame_ - startFrame_));
        if (character_) character_->AddAnimation(keyed_);
    }
}
