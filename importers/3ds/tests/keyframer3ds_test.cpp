// The keyframer of a 3DS import: tracks into node records, relative
// rotation keys, the scale-rotation marker, and the object animations,
// keyed animation and character of the third stage.
#include <gtest/gtest.h>

#include <cmath>

#include "Import3DSTestSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzKeyedAnimation.h"
#include "Qz2/QzObjectAnimation.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzTargetCamera.h"

namespace import3ds {
namespace {

// A quarter turn in radians, the unit in which the rotation keys here give their angle. Rounded to
// float it is off by far less than the 1e-6 that ExpectQuaternion allows.
constexpr float kHalfPi = 1.5707963f;

// Builds files whose editor objects and keyframer nodes match by name and number, so a test states
// its tracks and then checks both the reader's node records and the engine objects made from them.
class Keyframer3DS : public ImportTest {
protected:
    // A mesh object per name and a keyframer with a node per name, in
    // order, each with the given tracks.
    static std::string Animated(std::uint32_t start, std::uint32_t end,
                                const std::vector<std::pair<std::string, std::vector<Chunk3DS>>>& nodes) {
        Chunk3DS editor = w::Editor({});
        // The frame range goes in ahead of the nodes, because a track read before "Frames" keeps
        // no keys; NodesOfNumberFFFFAndTracksBeforeFramesKeepNoKeys covers that case.
        Chunk3DS keyframer = w::Keyframer({w::Frames(start, end)});
        std::uint16_t number = 0;
        // One pass fills both sections, so the n-th pair becomes the n-th mesh object and the node
        // with object number n, counted from 0. The tests rely on this when they read node(0),
        // node(1) and so on.
        for (const auto& [name, tracks] : nodes) {
            editor.Add(MeshObject(name, kTri, {{0, 1, 2}}));
            Chunk3DS tag = w::ObjectNode({w::ObjectNumber(number++), w::NodeHeader(name)});
            for (const Chunk3DS& t : tracks) tag.Add(t);
            keyframer.Add(tag);
        }
        return w::Main({editor, keyframer}).Bytes();
    }
    // Compares component by component, sign included: q and -q stand for the same turn but do not
    // pass as equal. The expected values therefore pin the sign the reader produces as well as the
    // turn.
    static void ExpectQuaternion(const WyQuaternion& q, double x, double y, double z, double w) {
        EXPECT_NEAR(q.x, x, 1e-6);
        EXPECT_NEAR(q.y, y, 1e-6);
        EXPECT_NEAR(q.z, z, 1e-6);
        EXPECT_NEAR(q.w, w, 1e-6);
    }
};

// Both ends of the range count as inside: of the keys at 3, 5, 15 and 16, those at 5 and 15 stay.
// An off-by-one at either end changes the number of keys kept.
TEST_F(Keyframer3DS, PositionKeysAreSwappedAndTimedFromTheStartFrame) {
    const std::string file =
        Animated(5, 15,
                 {{"box",
                   {w::PositionTrack({w::PositionKey(3, {9, 9, 9}), w::PositionKey(5, {1, 2, 3}),
                                      w::PositionKey(15, {4, 5, 6}), w::PositionKey(16, {9, 9, 9})})}}});
    // Mode 0x03 joins 0x01, which on its own makes the animations, with 0x02, which on its own
    // makes the scene objects. Both are needed to check that the animation points at the entity.
    ASSERT_EQ(Import(file, 0x03), 0);
    const Node3DS& box = node(0);
    EXPECT_TRUE(box.animated);
    ASSERT_EQ(box.positionKeys.size(), 2u) << "keys outside frames 5 to 15 are dropped";
    auto* entity = Get<Qz3dObject>(QZCID_3DOBJECT, "box");
    auto* animation = Get<QzObjectAnimation>(QZCID_OBJECTANIMATION);
    ASSERT_TRUE(entity && animation);
    EXPECT_EQ(animation->Get3dEntity(), entity);
    WyVector p;
    // The animation counts time from the start frame: file frame 5 is asked for as 5 - 5 = 0 and
    // file frame 15 as 15 - 5 = 10.
    ASSERT_EQ(animation->GetPositionKey(0, &p), 0);
    EXPECT_EQ(p, WyVector(1, 3, 2));
    ASSERT_EQ(animation->GetPositionKey(10, &p), 0);
    EXPECT_EQ(p, WyVector(4, 6, 5));
    EXPECT_EQ(animation->GetKeyBlock()->positionKeyCount, 2);
}

TEST_F(Keyframer3DS, KeysSkipTheirSplineParametersAndATrackReadsTheKeysItCounts) {
    // Tension and continuity before the position; the third key lies past
    // the two the track counts.
    const w::Key shaped{5, 0x3, {0.25f, 0.75f}, {1, 2, 3}};
    // The last argument, 2, is the key count written into the track, while three keys follow it.
    // The reader has to stop at the count and not at the end of the chunk.
    const std::string file = Animated(
        0, 20, {{"box", {w::Track(0xB020, {w::PositionKey(0, {0, 0, 0}), shaped, w::PositionKey(9, {7, 8, 9})}, 2)}}});
    ASSERT_EQ(Import(file, 0x03), 0);
    const Node3DS& box = node(0);
    ASSERT_EQ(box.positionKeys.size(), 2u) << "the track counts two keys";
    auto* animation = Get<QzObjectAnimation>(QZCID_OBJECTANIMATION);
    ASSERT_NE(animation, nullptr);
    WyVector p;
    ASSERT_EQ(animation->GetPositionKey(5, &p), 0);
    // Flag word 0x3 has two bits set, so two floats stand before the position. Were they not
    // skipped, the position would be read as 0.25, 0.75, 1 and arrive here as (0.25, 1, 0.75).
    EXPECT_EQ(p, WyVector(1, 3, 2));
    EXPECT_EQ(animation->GetKeyBlock()->positionKeyCount, 2);
}

TEST_F(Keyframer3DS, RotationKeysComposeWithTheKeyBefore) {
    // A quarter turn about the file's Z axis at frames 5 and 10: the second
    // key stands half a turn from the start. The engine's axis is Y, and
    // the turn is inverted with the handedness.
    const std::string file = Animated(
        0, 20,
        {{"spin",
          {w::RotationTrack({w::RotationKey(0, 0, {0, 0, 1}), w::RotationKey(5, kHalfPi, {0, 0, 1}),
                             w::RotationKey(10, kHalfPi, {0, 0, 1})})}},
         // A key at frame 0 starts again from its own turn.
         {"restart",
          {w::RotationTrack({w::RotationKey(3, kHalfPi, {1, 0, 0}), w::RotationKey(0, kHalfPi, {1, 0, 0})})}},
         // Frame 1 is above frame 0: it turns on from the key before.
         {"next", {w::RotationTrack({w::RotationKey(0, kHalfPi, {1, 0, 0}), w::RotationKey(1, kHalfPi, {1, 0, 0})})}},
         // Turns about two axes: the key before stands on the left.
         {"order",
          {w::RotationTrack({w::RotationKey(0, kHalfPi, {0, 0, 1}), w::RotationKey(5, kHalfPi, {0, 1, 0})})}}});
    ASSERT_EQ(Import(file, 0x03), 0);
    // The sine and cosine of 45 degrees: a quaternion holds half the angle, so a quarter turn has
    // h both in its axis component and in w.
    const double h = std::sqrt(0.5);
    const std::vector<RotationKey3DS>& spin = node(0).rotationKeys;
    ASSERT_EQ(spin.size(), 3u);
    ExpectQuaternion(spin[0].rotation, 0, 0, 0, 1);
    ExpectQuaternion(spin[1].rotation, 0, -h, 0, h);
    // Two quarter turns add up to 180 degrees, with a half angle of 90: the axis component is -1
    // and w is 0. Without composing, this key would equal spin[1].
    ExpectQuaternion(spin[2].rotation, 0, -1, 0, 0);
    const std::vector<RotationKey3DS>& restart = node(1).rotationKeys;
    ASSERT_EQ(restart.size(), 2u);
    // The first key, above frame 0, starts from no turn.
    ExpectQuaternion(restart[0].rotation, -h, 0, 0, h);
    // Had this key been composed with the one before, the result would be the half turn (-1, 0, 0,
    // 0). The record also keeps the keys in file order, frame 3 ahead of frame 0.
    ExpectQuaternion(restart[1].rotation, -h, 0, 0, h);
    const std::vector<RotationKey3DS>& next = node(2).rotationKeys;
    ASSERT_EQ(next.size(), 2u);
    ExpectQuaternion(next[1].rotation, -1, 0, 0, 0);
    const std::vector<RotationKey3DS>& order = node(3).rotationKeys;
    ASSERT_EQ(order.size(), 2u);
    // File Z becomes engine Y and file Y becomes engine Z, so the product is (0, -h, 0, h) * (0,
    // 0, -h, h). The cross product of the axis parts gives x = h * h = 0.5; with the factors
    // exchanged x would be -0.5, which makes this the check on the order.
    ExpectQuaternion(order[1].rotation, 0.5, -0.5, -0.5, 0.5);
    auto* animation = Get<QzObjectAnimation>(QZCID_OBJECTANIMATION);
    ASSERT_NE(animation, nullptr);
    WyQuaternion q;
    // Of the four nodes, "spin" alone has a key at frame 10, so a successful lookup also shows
    // whose animation was found. The start frame is 0, so times equal file frames.
    ASSERT_EQ(animation->GetRotationKey(10, &q), 0);
    ExpectQuaternion(q, 0, -1, 0, 0);
}

// A rotation key can carry a second rotation, and a scale with it, in its spline parameters. It
// counts when the flag word is 0x3F or 0x1F and the first parameter is the marker value; the next
// four are the quaternion and a sixth is the scale.
TEST_F(Keyframer3DS, TheScaleRotationMarker) {
    struct Case {
        const char* what;
        std::uint16_t flagWord;
        std::vector<float> params;
        bool marker;
        float scale;
    };
    // The flag word has one bit set per parameter: six for 0x3F, five for 0x1F and 0x2F. The scale
    // column is compared in the marker cases alone, so the 0 in the other rows is a filler.
    const Case cases[] = {
        {"0x3F with the marker", 0x3F, {0.12345f, 0.1f, 0.2f, 0.3f, 0.9f, 2.0f}, true, 2.0f},
        {"0x1F with the marker: no scale", 0x1F, {0.12345f, 0.1f, 0.2f, 0.3f, 0.9f}, true, 1.0f},
        {"0x3F without the marker", 0x3F, {0.5f, 0.1f, 0.2f, 0.3f, 0.9f, 2.0f}, false, 0},
        {"another flag word", 0x2F, {0.12345f, 0.1f, 0.2f, 0.3f, 0.9f}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::Key marked{4, c.flagWord, c.params, {kHalfPi, 0, 0, 1}};
        // The plain key at frame 0 gives the track a second key, so that an animation is made to
        // query even in the cases without a marker.
        const std::string file =
            Animated(0, 10, {{"twist", {w::RotationTrack({w::RotationKey(0, 0, {0, 0, 1}), marked})}}});
        ASSERT_EQ(Import(file, 0x03), 0);
        const Node3DS& twist = node(0);
        // The parameters are read past in every case: the key's own turn is whole.
        ASSERT_EQ(twist.rotationKeys.size(), 2u);
        const double h = std::sqrt(0.5);
        ExpectQuaternion(twist.rotationKeys[1].rotation, 0, -h, 0, h);
        EXPECT_EQ(twist.hasScaleRotationKeys, c.marker);
        auto* animation = Get<QzObjectAnimation>(QZCID_OBJECTANIMATION);
        ASSERT_NE(animation, nullptr);
        WyQuaternion q;
        float scale = 0;
        if (c.marker) {
            ASSERT_EQ(twist.scaleRotationKeys.size(), 1u);
            ASSERT_EQ(animation->GetScaleRotationKey(4, &q, &scale), 0);
            // The parameters 0.1, 0.2, 0.3, 0.9 have y and z exchanged, but the sign is not
            // inverted as it is for the key's own turn. They are not normalised either: their
            // squares sum to 0.95 and they come back as written.
            ExpectQuaternion(q, 0.1f, 0.3f, 0.2f, 0.9f);
            EXPECT_EQ(scale, c.scale);
        } else {
            EXPECT_TRUE(twist.scaleRotationKeys.empty());
            // A nonzero result means there is no scale-rotation key at that time. The animation
            // itself exists, from the two ordinary rotation keys.
            EXPECT_NE(animation->GetScaleRotationKey(4, &q, &scale), 0);
        }
        // Emptied between cases, so that a lookup by class in the next round meets that round's
        // objects alone.
        objects_.Clear();
    }
}

// Two ways to end up without an animation: a track with one key, which is read but too short to
// animate, and a camera node, whose two keys would have been enough but are not read.
TEST_F(Keyframer3DS, SingleKeyAndCameraTracksMakeNoAnimation) {
    Chunk3DS editor = w::Editor(
        {MeshObject("still", kTri, {{0, 1, 2}}), w::ObjectBlock("eye", {w::Camera({0, -5, 0}, {0, 0, 0}, 35)})});
    Chunk3DS keyframer = w::Keyframer(
        {w::Frames(0, 10),
         w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("still"), w::PositionTrack({w::PositionKey(0, {1, 1, 1})})}),
         w::CameraNode({w::ObjectNumber(1), w::NodeHeader("eye"),
                        w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(10, {0, 9, 0})})})});
    ASSERT_EQ(Import(w::Main({editor, keyframer}).Bytes(), 0x03), 0);
    EXPECT_FALSE(node(0).animated);
    EXPECT_EQ(node(0).positionKeys.size(), 1u) << "the single key is kept in the record";
    EXPECT_TRUE(node(1).positionKeys.empty()) << "camera tracks are passed over";
    EXPECT_EQ(Find(QZCID_OBJECTANIMATION), nullptr);
    EXPECT_EQ(Find(QZCID_KEYEDANIMATION), nullptr);
    WyVector p;
    Get<QzTargetCamera>(QZCID_TARGETCAMERA, "eye")->GetPosition(&p);
    // The camera stays where the editor section put it: file (0, -5, 0) with y and z exchanged.
    // Had the track been applied, it would stand at (0, 0, 0) or (0, 0, 9).
    EXPECT_EQ(p, WyVector(0, 0, -5));
}

TEST_F(Keyframer3DS, OutputOrderKeyedAnimationCharacterThenEachObjectAndItsAnimation) {
    const std::string file = Animated(
        5, 25, {{"a", {w::PositionTrack({w::PositionKey(5, {0, 0, 0}), w::PositionKey(25, {1, 0, 0})})}}, {"b", {}}});
    ASSERT_EQ(Import(file, 0x07, nullptr, "walk.3ds"), 0);
    std::vector<QZ_CLASSID> classes;
    for (QzObject* o : Objects()) classes.push_back(o->GetClassID());
    // With 0x04 added to the mode, the objects come out as body parts under a character instead of
    // plain 3D objects. The checks below use positions in this list: 2 is body part "a", 3 its
    // animation, 4 body part "b".
    EXPECT_EQ(classes,
              (std::vector<QZ_CLASSID>{QZCID_KEYEDANIMATION, QZCID_CHARACTER, QZCID_BODYPART, QZCID_OBJECTANIMATION,
                                       QZCID_BODYPART, QZCID_MESH, QZCID_MATERIAL, QZCID_MESH}));
    auto* keyed = Get<QzKeyedAnimation>(QZCID_KEYEDANIMATION);
    auto* character = Get<QzCharacter>(QZCID_CHARACTER);
    ASSERT_TRUE(keyed && character);
    EXPECT_STREQ(keyed->GetName(), "walk");
    EXPECT_STREQ(character->GetName(), "walk");
    EXPECT_FLOAT_EQ(keyed->GetLength(), 20.0f) << "end frame minus start frame";
    // "b" has no tracks and adds no animation, yet it still counts as one of the character's two
    // body parts.
    EXPECT_EQ(keyed->GetAnimationCount(), 1);
    EXPECT_EQ(keyed->GetAnimation(0), Objects()[3]);
    EXPECT_EQ(static_cast<QzObjectAnimation*>(Objects()[3])->Get3dEntity(), Objects()[2]);
    EXPECT_EQ(character->GetBodyPartCount(), 2);
    ASSERT_EQ(character->GetAnimationCount(), 1);
    EXPECT_EQ(character->GetAnimation(0), keyed);
}

TEST_F(Keyframer3DS, AnimationsAloneBindToTheCharactersBodyPartsByName) {
    QzCharacter* hero = CreateQzCharacter("hero");
    ASSERT_NE(hero, nullptr);
    QzBodyPart* arm = CreateQzBodyPart("arm");
    QzBodyPart* leg = CreateQzBodyPart("leg");
    ASSERT_EQ(hero->AddBodyPart(arm), 0);
    ASSERT_EQ(hero->AddBodyPart(leg), 0);
    // Two keys per node, since a single key would make no animation. The character has no body
    // part called "tail", which is the third node's name.
    auto moves = [] {
        return std::vector<Chunk3DS>{w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(8, {0, 0, 1})})};
    };
    const std::string file = Animated(0, 8, {{"arm", moves()}, {"leg", moves()}, {"tail", moves()}});
    // Taken after the character and its parts exist, so that the IDs above it belong to what the
    // import creates.
    const QZ_ID highest = QzGetObjectManager()->GetHighestId();
    ASSERT_EQ(Import(file, 0x01, hero, "wave.3ds"), 0);
    // No scene object. Each animation goes in front as it is made, the
    // keyed animation in front when the first one needs it.
    std::vector<QzObject*> all = Objects();
    // Front to back the list is tail, leg, keyed, arm: the animation for "arm" is made first, the
    // keyed animation goes in front of it, then "leg" and "tail" go in front of that.
    ASSERT_EQ(all.size(), 4u);
    auto* keyed = static_cast<QzKeyedAnimation*>(all[2]);
    ASSERT_EQ(keyed->GetClassID(), QZCID_KEYEDANIMATION);
    EXPECT_STREQ(keyed->GetName(), "wave");
    EXPECT_FLOAT_EQ(keyed->GetLength(), 8.0f);
    EXPECT_EQ(static_cast<QzObjectAnimation*>(all[3])->Get3dEntity(), arm);
    EXPECT_EQ(static_cast<QzObjectAnimation*>(all[1])->Get3dEntity(), leg);
    // No body part matches "tail". Its animation is still made and still counted in the keyed
    // animation, but with no entity, so callers must expect null here.
    EXPECT_EQ(static_cast<QzObjectAnimation*>(all[0])->Get3dEntity(), nullptr);
    EXPECT_EQ(keyed->GetAnimationCount(), 3);
    ASSERT_EQ(hero->GetAnimationCount(), 1);
    EXPECT_EQ(hero->GetAnimation(0), keyed);
    int made = 0;
    // Walks the engine's own IDs and not the returned list, so an entity, mesh or material created
    // but left out of the list would be counted too. IDs that hold no object give null and add
    // nothing.
    for (QZ_ID id = highest + 1; id <= QzGetObjectManager()->GetHighestId(); ++id) made += QzGetObject(id) != nullptr;
    EXPECT_EQ(made, 4) << "the animations only";
}

TEST_F(Keyframer3DS, NodesOfNumberFFFFAndTracksBeforeFramesKeepNoKeys) {
    // Both nodes carry two keys inside frames 0 to 10, enough for an animation. What stops them is
    // the position of the first, ahead of "Frames", and the number of the second.
    Chunk3DS keyframer =
        w::Keyframer({w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("early"),
                                     w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(4, {1, 1, 1})})}),
                      w::Frames(0, 10),
                      w::ObjectNode({w::ObjectNumber(0xFFFF), w::NodeHeader("nobody"),
                                     w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(4, {1, 1, 1})})})});
    ASSERT_EQ(Import(w::Main({w::Editor({MeshObject("early", kTri, {{0, 1, 2}})}), keyframer}).Bytes(), 0x03), 0);
    ASSERT_EQ(reader().Nodes().size(), 1u) << "a node numbered 0xFFFF is no node";
    EXPECT_TRUE(node(0).positionKeys.empty()) << "before \"Frames\" the frame range is unknown";
    EXPECT_EQ(Find(QZCID_OBJECTANIMATION), nullptr);
}

// A camera named among the object tracks takes their position keys, but
// neither scale nor rotation keys.
TEST_F(Keyframer3DS, ACameraAmongObjectTracksKeepsOnlyPositionKeys) {
    Chunk3DS editor = w::Editor({w::ObjectBlock("eye", {w::Camera({0, -5, 0}, {0, 0, 0}, 35)})});
    // The node is an object node that bears a camera's name. In a camera node the same position
    // track would be passed over, as SingleKeyAndCameraTracksMakeNoAnimation shows.
    Chunk3DS keyframer = w::Keyframer(
        {w::Frames(0, 10),
         w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("eye"),
                        w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(10, {0, 9, 0})}),
                        w::ScaleTrack({w::PositionKey(0, {1, 1, 1}), w::PositionKey(10, {2, 2, 2})}),
                        w::RotationTrack({w::RotationKey(0, 0, {0, 0, 1}), w::RotationKey(10, kHalfPi, {0, 0, 1})})})});
    ASSERT_EQ(Import(w::Main({editor, keyframer}).Bytes(), 0x03), 0);
    ASSERT_EQ(reader().Nodes().size(), 1u);
    EXPECT_TRUE(node(0).camera);
    EXPECT_EQ(node(0).positionKeys.size(), 2u);
    EXPECT_TRUE(node(0).scaleKeys.empty());
    EXPECT_TRUE(node(0).rotationKeys.empty());
}

// A track too short for its header is passed over: the node keeps the
// keys an earlier track of that kind gave it, whichever the kind.
TEST_F(Keyframer3DS, ATrackCutInItsHeaderLeavesTheKeysBefore) {
    for (std::uint16_t id : {0xB020, 0xB021, 0xB022}) {
        // The trace prints the ID in decimal: 45088 for the position track, 45089 for rotation and
        // 45090 for scale.
        SCOPED_TRACE(id);
        Chunk3DS track =
            id == 0xB021   ? w::RotationTrack({w::RotationKey(0, 0, {0, 0, 1}), w::RotationKey(5, kHalfPi, {0, 0, 1})})
            : id == 0xB020 ? w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(5, {1, 2, 3})})
                           : w::ScaleTrack({w::PositionKey(0, {1, 1, 1}), w::PositionKey(5, {2, 2, 2})});
        // The second track has the same ID but just eight bytes of data, which end inside the
        // header. A reader that emptied the node's list before it had the whole header would lose
        // the two keys of the first track.
        const std::string file = Animated(0, 10, {{"box", {track, Chunk3DS(id).Raw(std::string(8, '\0'))}}});
        ASSERT_EQ(Import(file, 0x03), 0);
        const Node3DS& box = node(0);
        const std::size_t kept = id == 0xB020   ? box.positionKeys.size()
                                 : id == 0xB021 ? box.rotationKeys.size()
                                                : box.scaleKeys.size();
        EXPECT_EQ(kept, 2u);
        // The keys kept are also put to use: the cut track does not keep the animation from being
        // made.
        EXPECT_NE(Find(QZCID_OBJECTANIMATION), nullptr);
        objects_.Clear();
    }
}

}  // namespace
}  // namespace import3ds
