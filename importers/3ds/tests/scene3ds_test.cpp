// Lights, target cameras, body parts, visibility, the node hierarchy and
// the answers of the engine's duplicate-name check in a 3DS import.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Cases3DS.h"
#include "Import3DSTestSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzTargetCamera.h"

namespace import3ds {
namespace {

class Scene3DS : public ImportTest {};

TEST_F(Scene3DS, LightsTakePositionAndColour) {
    const std::string file = Scene({w::ObjectBlock("lamp", {w::Light({1, 2, 3}, {w::RgbByte(255, 0, 0)})}),
                                    w::ObjectBlock("sun", {w::Light({0, 0, 9}, {w::RgbFloat(0.0f, 1.0f, 0.0f)})}),
                                    // A background colour met after a light recolours that light.
                                    w::ObjectBlock("late", {w::Light({0, 0, 0}, {w::RgbFloat(1, 1, 1)})}),
                                    w::BackgroundColour({w::RgbByte(0, 0, 255)})});
    ASSERT_EQ(Import(file, 0x02), 0);
    struct Case {
        const char* name;
        WyVector position;
        std::uint32_t colour;
    };
    const Case cases[] = {{"lamp", {1, 3, 2}, 0xFF0000}, {"sun", {0, 9, 0}, 0x00FF00}, {"late", {0, 0, 0}, 0x0000FF}};
    for (const Case& c : cases) {
        auto* light = Get<QzLight>(QZCID_LIGHT, c.name);
        ASSERT_NE(light, nullptr) << c.name;
        WyVector p;
        light->GetPosition(&p);
        EXPECT_EQ(p, c.position) << c.name;
        EXPECT_EQ(light->GetColor() & 0xFFFFFFu, c.colour) << c.name;
        EXPECT_EQ(light->GetParent(), nullptr);
    }
}

TEST_F(Scene3DS, CamerasAimAtATargetOfTheirOwn) {
    const std::string file = Scene({w::ObjectBlock("eye", {w::Camera({0, -10, 2}, {0, 0, 1}, 48.0f)}),
                                    w::ObjectBlock("blind", {w::Camera({0, 0, 0}, {0, 1, 0}, 0.0f)})});
    ASSERT_EQ(Import(file, 0x02), 0);
    auto* eye = Get<QzTargetCamera>(QZCID_TARGETCAMERA, "eye");
    ASSERT_NE(eye, nullptr);
    EXPECT_NEAR(eye->GetFov(), 0.8727f, 1e-4) << "a 48 mm lens sees 50 degrees";
    WyVector p;
    eye->GetPosition(&p);
    EXPECT_EQ(p, WyVector(0, 2, -10));
    Qz3dEntity* target = eye->GetTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetName(), "eye_target");
    target->GetPosition(&p);
    EXPECT_EQ(p, WyVector(0, 1, 0));
    EXPECT_EQ(Find(QZCID_3DENTITY, "eye_target"), target);

    auto* blind = Get<QzTargetCamera>(QZCID_TARGETCAMERA, "blind");
    ASSERT_NE(blind, nullptr);
    EXPECT_EQ(blind->GetFov(), QzCamera().GetFov()) << "lens 0 keeps the camera's own field of view";
}

TEST_F(Scene3DS, ACameraBodyCutShortOfItsWordsMakesNone) {
    // The camera chunks hold fewer than the 32 bytes of their words: one
    // ends the file, the other is followed by a light the camera must not
    // read as its own.
    Chunk3DS camera(0x4700);
    camera.Raw(std::string(28, '\0'));
    ASSERT_EQ(Import(Scene({w::ObjectBlock("short", {camera})}), 0x02), 0);
    EXPECT_TRUE(reader().Nodes().empty());
    EXPECT_EQ(Find(QZCID_CAMERA), nullptr);
    ASSERT_EQ(Import(Scene({w::ObjectBlock("short", {camera}), w::ObjectBlock("lamp", {w::Light({1, 2, 3})})}), 0x02),
              0);
    ASSERT_EQ(reader().Nodes().size(), 1u);
    EXPECT_TRUE(reader().Nodes()[0].light);
    EXPECT_EQ(Find(QZCID_TARGETCAMERA), nullptr);
}

TEST_F(Scene3DS, ACameraBodyEndingTheFileIsRead) {
    // The camera chunk holds 100 bytes and ends the file: its words are read.
    Chunk3DS camera(0x4700);
    camera.Raw(std::string(100, '\0'));
    ASSERT_EQ(Import(Scene({w::ObjectBlock("short", {camera})}), 0x02), 0);
    ASSERT_EQ(reader().Nodes().size(), 1u);
    EXPECT_TRUE(reader().Nodes()[0].camera);
    EXPECT_NE(Find(QZCID_TARGETCAMERA, "short"), nullptr);
}

TEST_F(Scene3DS, HiddenObjectsImportHidden) {
    for (std::uint16_t id : {0x4010, 0x4016}) {
        Chunk3DS mesh = w::TriMesh({w::VertexList(kTri), w::IdentityMatrix(), w::FaceList({{0, 1, 2}})});
        ASSERT_EQ(Import(Scene({w::ObjectBlock("ghost", {mesh, Chunk3DS(id)})}), 0x02), 0);
        auto* ghost = Get<Qz3dObject>(QZCID_3DOBJECT, "ghost");
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->IsVisible(), 0) << std::hex << id;
        objects_.Clear();
    }
}

// Two mesh objects and a dummy, linked by the keyframer: "hand" under
// "arm", the dummy under "hand".
std::string Linked() {
    Chunk3DS arm = w::TriMesh(
        {w::VertexList({{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}), w::IdentityMatrix({1, 0, 0}), w::FaceList({{0, 1, 2}})});
    Chunk3DS hand = w::TriMesh(
        {w::VertexList({{5, 0, 0}, {6, 0, 0}, {5, 1, 0}}), w::IdentityMatrix({5, 0, 0}), w::FaceList({{0, 1, 2}})});
    return Scene({w::ObjectBlock("arm", {arm}), w::ObjectBlock("hand", {hand})},
                 w::Keyframer({w::Frames(0, 10), w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("arm")}),
                               w::ObjectNode({w::ObjectNumber(1), w::NodeHeader("hand", 0)}),
                               w::ObjectNode({w::ObjectNumber(2), w::NodeHeader("$$$DUMMY", 1), w::Pivot({1, 2, 3})}),
                               w::ObjectNode({w::ObjectNumber(3), w::NodeHeader("$$$DUMMY", 7)})}));
}

TEST_F(Scene3DS, ChildrenKeepTheirWorldPlaceUnderTheirParents) {
    ASSERT_EQ(Import(Linked(), 0x02), 0);
    auto* arm = Get<Qz3dObject>(QZCID_3DOBJECT, "arm");
    auto* hand = Get<Qz3dObject>(QZCID_3DOBJECT, "hand");
    ASSERT_TRUE(arm && hand);
    EXPECT_EQ(arm->GetParent(), nullptr);
    EXPECT_EQ(hand->GetParent(), arm);
    WyVector p;
    hand->GetPosition(&p);
    EXPECT_EQ(p, WyVector(5, 0, 0));
    hand->GetPosition(&p, arm);
    EXPECT_EQ(p, WyVector(4, 0, 0));
    // Each dummy is an entity of its own; one sits under "hand" with its
    // pivot, the other names a parent that does not exist and stays at the root.
    ASSERT_EQ(reader().Nodes().size(), 4u);
    Qz3dEntity* first = node(2).entity;
    Qz3dEntity* second = node(3).entity;
    ASSERT_TRUE(first && second && first != second);
    EXPECT_STREQ(first->GetName(), "$$$DUMMY");
    EXPECT_STREQ(second->GetName(), "$$$DUMMY");
    EXPECT_EQ(first->GetClassID(), QZCID_3DENTITY);
    EXPECT_EQ(first->GetParent(), hand);
    EXPECT_EQ(second->GetParent(), nullptr);
    first->GetPosition(&p);
    EXPECT_EQ(p, WyVector(1, 3, 2)) << "the pivot, in the dummy's own axes";
    EXPECT_EQ(first->GetAppData(), reinterpret_cast<void*>(2));
}

// The pivot moves the object's origin along the object's own axes: the
// object below is turned so that its X axis is the engine's Z.
TEST_F(Scene3DS, ThePivotIsTakenInTheObjectsOwnAxes) {
    Chunk3DS mesh = w::TriMesh(
        {w::VertexList(kTri), w::Matrix({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 0, 0}), w::FaceList({{0, 1, 2}})});
    const std::string file =
        Scene({w::ObjectBlock("turned", {mesh})},
              w::Keyframer({w::Frames(0, 10),
                            w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("turned"), w::Pivot({1, 0, 0})})}));
    ASSERT_EQ(Import(file, 0x02), 0);
    auto* object = Get<Qz3dObject>(QZCID_3DOBJECT, "turned");
    ASSERT_NE(object, nullptr);
    WyVector p;
    object->GetPosition(&p);
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST_F(Scene3DS, AsACharacterGeometryNodesBecomeBodyPartsWithJoints) {
    std::vector<std::uint32_t> words(43);
    for (std::uint32_t i = 0; i < 43; ++i) words[i] = 100 + i;
    Chunk3DS mesh =
        w::TriMesh({w::VertexList(kTri), w::IdentityMatrix(), w::FaceList({{0, 1, 2}}), w::JointData(words)});
    const std::string file = Scene({w::ObjectBlock("thigh", {mesh}), w::ObjectBlock("lamp", {w::Light({0, 0, 0})}),
                                    w::ObjectBlock("eye", {w::Camera({0, 0, 0}, {0, 1, 0}, 35)})});
    ASSERT_EQ(Import(file, 0x06), 0);
    auto* thigh = Get<QzBodyPart>(QZCID_BODYPART, "thigh");
    ASSERT_NE(thigh, nullptr);
    EXPECT_NE(Get<QzLight>(QZCID_LIGHT, "lamp"), nullptr);
    EXPECT_NE(Get<QzTargetCamera>(QZCID_TARGETCAMERA, "eye"), nullptr);
    QzIkJoint rotation{}, position{};
    thigh->GetRotationJoint(&rotation);
    thigh->GetPositionJoint(&position);
    std::uint32_t r[18], p[18];
    std::memcpy(r, &rotation, sizeof r);
    std::memcpy(p, &position, sizeof p);
    // Groups of three words, from these words of the joint data.
    const int rotationFrom[6] = {0, 30, 36, 6, 12, 24}, positionFrom[6] = {3, 33, 39, 9, 15, 27};
    for (int g = 0; g < 6; ++g)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(r[3 * g + k], 100u + rotationFrom[g] + k) << g << "," << k;
            EXPECT_EQ(p[3 * g + k], 100u + positionFrom[g] + k) << g << "," << k;
        }
    ASSERT_NE(Find(QZCID_CHARACTER), nullptr);
    EXPECT_EQ(static_cast<QzObject*>(thigh->GetCharacter()), Find(QZCID_CHARACTER));
}

TEST_F(Scene3DS, WithoutTheGeometryFlagNothingIsBuilt) {
    ASSERT_EQ(Import(Linked(), 0x00), 0);
    EXPECT_EQ(objects_.GetCount(), 0);
    EXPECT_EQ(reader().Nodes().size(), 4u);
}

// The duplicate check answers what the test says, per class.
struct Answers {
    std::map<QZ_CLASSID, QZ_LOADMODE> byClass;
    std::map<QZ_CLASSID, QzObject*> existing;
};

QZ_LOADMODE Answer(QZ_CLASSID cid, char* name, char* newName, QzObject** existing, void* data) {
    auto* answers = static_cast<Answers*>(data);
    auto found = answers->byClass.find(cid);
    if (found == answers->byClass.end()) return 0;
    if (found->second == 2) std::snprintf(newName, 64, "%s renamed", name);
    if (found->second == 3) *existing = answers->existing[cid];
    return found->second;
}

TEST_F(Scene3DS, DuplicateAnswersRenameTakeOverOrSkip) {
    QzMesh* old = CreateQzMesh("tri");
    ASSERT_NE(old, nullptr);
    QzLight* oldLamp = CreateQzLight("lamp");
    ASSERT_NE(oldLamp, nullptr);
    oldLamp->SetPosition(7, 7, 7);
    // The check asks only about names already in use.
    ASSERT_NE(CreateQz3dObject("tri"), nullptr);
    ASSERT_NE(CreateQzTargetCamera("eye"), nullptr);
    Answers answers;
    answers.byClass = {{QZCID_3DOBJECT, 2}, {QZCID_MESH, 3}, {QZCID_LIGHT, 3}, {QZCID_TARGETCAMERA, 1}};
    answers.existing = {{QZCID_MESH, old}, {QZCID_LIGHT, oldLamp}};
    QzSetUserLoadCallback(Answer, &answers);
    const std::string file = Scene({MeshObject("tri", kTri, {{0, 1, 2}}), w::ObjectBlock("lamp", {w::Light({1, 2, 3})}),
                                    w::ObjectBlock("eye", {w::Camera({0, 0, 0}, {0, 1, 0}, 35)})});
    ASSERT_EQ(Import(file, 0x02 | 0x08), 0);
    QzSetUserLoadCallback(nullptr, nullptr);

    // 2: the object is made under the new name and the record takes it.
    auto* object = Get<Qz3dObject>(QZCID_3DOBJECT, "tri renamed");
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(node(0).name, "tri renamed");
    EXPECT_STREQ(node(0).meshName, "tri") << "the mesh name is checked on its own";
    // 3: the existing mesh serves, unfilled, and is handed over.
    EXPECT_EQ(object->GetCurrentMesh(), old);
    EXPECT_TRUE(node(0).meshTakenOver);
    EXPECT_EQ(old->GetVertexCount(), 0);
    EXPECT_EQ(Find(QZCID_MESH), old);
    // 3 for a light: the existing light stands for the node, as it was.
    EXPECT_EQ(node(1).entity, oldLamp);
    EXPECT_EQ(Find(QZCID_LIGHT), oldLamp);
    WyVector p;
    oldLamp->GetPosition(&p);
    EXPECT_EQ(p, WyVector(7, 7, 7));
    EXPECT_EQ(CountNamed(QZCID_LIGHT, "lamp"), 1);
    // Another answer: the node gets no object.
    EXPECT_EQ(node(2).entity, nullptr);
    EXPECT_EQ(Find(QZCID_CAMERA), nullptr);
    EXPECT_EQ(Find(QZCID_3DENTITY, "eye_target"), nullptr);
}

// Renaming on import: the first object keeps the name, the others take
// the free numbered names in turn, the meshes on their own. A second
// import of the same file goes on from the first free number: its first
// object's name is taken too.
TEST_F(Scene3DS, ObjectsOfOneNameTakeNumberedNamesInTurn) {
    struct Case {
        const char* name;
        int count;
        int imports;
    };
    for (const Case c : {Case{"box", 5000, 1}, Case{"crate", 300, 2}}) {
        SCOPED_TRACE(std::string(c.name) + " imported " + std::to_string(c.imports) + " times");
        QzSetAutomaticLoadMode(QZLOADMODE_RENAME, QZLOADMODE_RENAME, QZLOADMODE_RENAME, QZLOADMODE_RENAME);
        const QZ_ID highest = QzGetObjectManager()->GetHighestId();
        for (int i = 0; i < c.imports; ++i)
            ASSERT_EQ(Import(cases3ds::SameNamedObjects(c.count, c.name), 0x02 | 0x08), 0);
        QzSetAutomaticLoadMode(QZLOADMODE_ASK, QZLOADMODE_ASK, QZLOADMODE_ASK, QZLOADMODE_ASK);
        for (QZ_CLASSID cid : {QZCID_3DOBJECT, QZCID_MESH}) {
            std::map<std::string, int> names;
            const QZ_ID* ids = QzGetObjectsListByClassID(cid);
            for (int i = 0; i < QzGetObjectsCountByClassID(cid); ++i)
                if (QzObject* o = QzGetObject(ids[i]); o && ids[i] > highest) ++names[o->GetName() ? o->GetName() : ""];
            std::map<std::string, int> expected{{c.name, 1}};
            char name[32];
            for (int n = 0; n < c.count * c.imports - 1; ++n) {
                std::snprintf(name, sizeof name, "%s%03d", c.name, n);
                expected[name] = 1;
            }
            EXPECT_EQ(names, expected) << "class " << cid;
        }
    }
}

}  // namespace
}  // namespace import3ds
