// Object, object-array, string and screen rows, and the 3D entity rows
// run against stand-in entities answering the entity calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "OpsTestSupport.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzTypes.h"
#include "WyBbox.h"
#include "WyColor.h"
#include "WyMatrix.h"
#include "WyVector.h"
#include "core/QzStandIn.h"
#include "scene/QzSceneSubsystem.h"
#include "services/QzServiceSubsystem.h"

using namespace opstest;

namespace {

// A 3D entity with a world position, a parent and a world box.
class Entity : public Thing {
public:
    explicit Entity(QZ_CLASSID cid = QZCID_3DOBJECT, const char* name = nullptr) : Thing(cid, name) {}
    // For a 2D entity x and y also serve as the screen position, cut to integers when read.
    WyVector position{0, 0, 0};
    // Independent of children: setting one does not update the other, so a test fills in whichever
    // its row reads.
    Entity* parent = nullptr;
    WyBbox box{WyVector(-1, -1, -1), WyVector(1, 1, 1)};
    // Handed out unchanged as a body part's character; null means it belongs to none.
    QzObject* character = nullptr;
    // These lists and the other object pointers own nothing. The objects are the tests' locals and
    // must live as long as the rows that read them.
    std::vector<QzObject*> children;    // also the body parts of a character
    std::vector<QzObject*> animations;  // of a character
    QzObject* mesh = nullptr;
    std::vector<WyVector> vertices;  // of a stand-in mesh
    int width = 30, height = 20;     // of a 2D entity
    int visible = 1;
};

// The cast is unchecked. The object must really be an Entity, since a plain Thing has none of
// these members.
Entity* AsEntity(QzObject* o) { return static_cast<Entity*>(o); }

// Object inputs and outputs are passed through the operations as 32-bit ids, not pointers, so
// tests compare ids.
std::int32_t Id(QzObject* o) { return static_cast<std::int32_t>(o->GetID()); }

}  // namespace

namespace {

// Builds a pure translation with the offset in row 3. Sign 1 gives the entity's world matrix and
// -1 its inverse; for a position of (100, 100, 100) the inverse holds -100 in each of the three
// cells.
WyMatrix Moved(const WyVector& by, float sign) {
    WyMatrix m;
    // Only three cells are written below, so the rest must already be those of an identity matrix.
    Wy3DMatrixIdentity(&m);
    m.m[3][0] = sign * by.x;
    m.m[3][1] = sign * by.y;
    m.m[3][2] = sign * by.z;
    return m;
}

// The entity calls, answered by the stand-ins.
class EntityScene : public QzSceneSubsystem {
public:
    int TextureGetSlotCount(QzObject*) override { return 3; }
    // Transforms by the entity's position: points move, vectors are doubled.
    void EntityTransform(QzObject* e, WyVector* r, const WyVector* v, QzObject*) override {
        *r = *v + AsEntity(e)->position;
    }
    // Undoes the move, so (4, 5, 6) for an entity at (1, 2, 3) gives (3, 3, 3). The reference
    // object is ignored here, as it is in the other three transforms.
    void EntityInverseTransform(QzObject* e, WyVector* r, const WyVector* v, QzObject*) override {
        *r = *v - AsEntity(e)->position;
    }
    // Position is left out and a factor used instead, so a row that calls a point transform by
    // mistake gives a different result.
    void EntityTransformVector(QzObject*, WyVector* r, const WyVector* v, QzObject*) override { *r = *v * 2.0f; }
    void EntityInverseTransformVector(QzObject*, WyVector* r, const WyVector* v, QzObject*) override { *r = *v * 0.5f; }
    int EntityGetAnimationCount(QzObject* e) override { return static_cast<int>(AsEntity(e)->animations.size()); }
    // An index outside the list gives null, unlike the character lookups below, which index
    // without a check.
    QzObject* EntityGetAnimation(QzObject* e, int i) override {
        auto& all = AsEntity(e)->animations;
        return i >= 0 && i < static_cast<int>(all.size()) ? all[static_cast<std::size_t>(i)] : nullptr;
    }
    void EntityGetPosition(QzObject* e, WyVector* pos, QzObject* ref) override {
        WyVector p = AsEntity(e)->position;
        if (ref) {
            WyVector r = AsEntity(ref)->position;
            p = WyVector(p.x - r.x, p.y - r.y, p.z - r.z);
        }
        *pos = p;
    }
    // Gives the stored box as it is: position is not added, and the last argument makes no
    // difference.
    int EntityGetBoundingBox(QzObject* e, WyBbox* box, int) override {
        *box = AsEntity(e)->box;
        return 1;
    }
    QzObject* BodyPartGetCharacter(QzObject* part) override { return AsEntity(part)->character; }
    // Appends without clearing the array, so whatever the caller left in it stays. The test that
    // runs the children row twice relies on this.
    void EntityGetChildren(QzObject* e, QzObjectArray* array) override {
        for (QzObject* c : AsEntity(e)->children) array->InsertRear(c);
    }
    int CharacterGetBodyPartCount(QzObject* c) override { return static_cast<int>(AsEntity(c)->children.size()); }
    // The index is not checked; it must be from 0 up to one less than CharacterGetBodyPartCount.
    QzObject* CharacterGetBodyPart(QzObject* c, int i) override {
        return AsEntity(c)->children[static_cast<std::size_t>(i)];
    }
    int CharacterGetAnimationCount(QzObject* c) override { return static_cast<int>(AsEntity(c)->animations.size()); }
    QzObject* CharacterGetAnimation(QzObject* c, int i) override {
        return AsEntity(c)->animations[static_cast<std::size_t>(i)];
    }
    // Supplies only a width and a height, so a row that fills a 3D vector from it has no z to
    // write.
    void Sprite3DGetSize(QzObject*, float* w, float* h) override {
        *w = 16;
        *h = 9;
    }
    // The bytes are alpha, red, green and blue from the top: 0x7F is 127/255 = 0.498, 0x80 is
    // 128/255 = 0.502, then 0 and 1. Four different values reveal swapped channels.
    std::uint32_t LightGetColor(QzObject*) override { return 0x7F8000FFu; }
    void Entity2dGetSize(QzObject* e, int* w, int* h) override {
        *w = AsEntity(e)->width;
        *h = AsEntity(e)->height;
    }
    int Entity2dIsVisible(QzObject* e) override { return AsEntity(e)->visible; }
    void Entity2dGetPosition(QzObject* e, int* x, int* y) override {
        *x = static_cast<int>(AsEntity(e)->position.x);
        *y = static_cast<int>(AsEntity(e)->position.y);
    }
    // Differs from the sprite size above, so a test can tell which of the two calls supplied the
    // scale.
    void EntityGetScale(QzObject*, WyVector* s) override { *s = WyVector(2, 2, 2); }
    QzObject* EntityGetCurrentMesh(QzObject* e) override { return AsEntity(e)->mesh; }
    int MeshGetVertexCount(QzObject* m) override { return static_cast<int>(AsEntity(m)->vertices.size()); }
    // Vertices come back in the mesh's own coordinates, without the position of the entity that
    // uses the mesh. The index must be below the vertex count.
    void MeshGetVertexPosition(QzObject* m, int i, WyVector* p) override {
        *p = AsEntity(m)->vertices[static_cast<std::size_t>(i)];
    }
    // Null marks a root and ends a walk up the parents.
    QzObject* EntityGetParent(QzObject* e) override { return AsEntity(e)->parent; }
    // A stand-in entity is only moved, never turned or scaled.
    void EntityGetWorldMatrix(QzObject* e, WyMatrix* m) override { *m = Moved(AsEntity(e)->position, 1); }
    // Negating the offset is a full inverse only because the world matrix has no rotation or
    // scale.
    void EntityGetInverseWorldMatrix(QzObject* e, WyMatrix* m) override { *m = Moved(AsEntity(e)->position, -1); }
    void MeshGetLocalBox(QzObject* m, WyBbox* box) override { *box = AsEntity(m)->box; }
    // Each axis is a different unit vector, so a row that reads the wrong one of the three is
    // noticed. The reference object is ignored.
    void EntityGetOrientation(QzObject*, WyVector* dir, WyVector* up, WyVector* right, QzObject*) override {
        *dir = WyVector(1, 0, 0);
        *up = WyVector(0, 1, 0);
        *right = WyVector(0, 0, 1);
    }
};

// For the whole program, and never removed: the engine library still asks
// the scene layer while it unloads.
[[maybe_unused]] const bool gInstalled = QzInstallSceneServices(new EntityScene) != nullptr;

}  // namespace

TEST(OpsObject, StringsKeepTheirDataSizes) {
    Op add(QZOP_ADDITION, "String", "String", "String");
    add.AText("ab").BText("c").Run();
    EXPECT_EQ(add.Text(), "abc");
    // The size equals both inputs with their terminators, (2 + 1) + (1 + 1) = 5, although "abc"
    // itself needs only 4 bytes.
    EXPECT_EQ(add.out()->GetDataSize(), 5);

    Op number(QZOP_SET_VALUE, "String", "Integer");
    // Written as a subtraction because 2147483648 on its own does not fit a 32-bit int.
    number.A(std::int32_t{-2147483647 - 1}).Run();
    EXPECT_EQ(number.Text(), "-2147483648");
    // Eleven characters and the terminator; no 32-bit integer has a longer decimal text.
    EXPECT_EQ(number.out()->GetDataSize(), 12);

    Op copy(QZOP_SET_VALUE, "String", "String");
    copy.AText("hello").Run();
    EXPECT_EQ(copy.Text(), "hello");
    // A plain copy counts one terminator: 5 + 1.
    EXPECT_EQ(copy.out()->GetDataSize(), 6);

    EXPECT_EQ(Op(QZOP_GET_LENGTH, "Integer", "String").AText("four").Do<std::int32_t>(), 4);
    // Unlinked strings read as empty texts.
    EXPECT_EQ(Op(QZOP_GET_LENGTH, "Integer", "String").Prior(std::int32_t{9}).Do<std::int32_t>(), 0);
    Op empty(QZOP_ADDITION, "String", "String", "String");
    empty.Run();
    EXPECT_EQ(empty.Text(), "");
    Op emptyCopy(QZOP_SET_VALUE, "String", "String");
    emptyCopy.Run();
    EXPECT_EQ(emptyCopy.Text(), "");
}

TEST(OpsObject, ScriptsByIndexAndByAPartOfTheirName) {
    QzBeObject* object = CreateQzBeObject("scripted");
    QzBehavior* walk = CreateQzBehavior("walk slowly");
    QzBehavior* run = CreateQzBehavior("run fast");
    for (QzBehavior* s : {walk, run}) {
        s->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        // Asserted, not just expected, because the lookups below need both scripts on the object.
        ASSERT_EQ(object->AddScript(s), 0);
    }
    const std::int32_t id = Id(object);
    EXPECT_EQ(Op(QZOP_GET_SCRIPT_COUNT, "Integer", "Behavioral Object").A(id).Do<std::int32_t>(), 2);
    // Compared with the object's own GetScript(1), so the test does not rely on the order in which
    // scripts are stored.
    EXPECT_EQ(Op(QZOP_GET_SCRIPT, "Script", "Behavioral Object", "Integer").A(id).B(std::int32_t{1}).Do<std::int32_t>(),
              Id(object->GetScript(1)));
    // "fas" occurs in "run fast" but not in "walk slowly", so a part of the name is enough to pick
    // the script.
    EXPECT_EQ(Op(QZOP_GET_SCRIPT, "Script", "Behavioral Object", "String").A(id).BText("fas").Do<std::int32_t>(),
              Id(run));
    // The capital F finds nothing, so the search respects case, and a failed search leaves the
    // earlier 3 in the output.
    EXPECT_EQ(Op(QZOP_GET_SCRIPT, "Script", "Behavioral Object", "String")
                  .A(id)
                  .BText("Fast")
                  .Prior(std::int32_t{3})
                  .Do<std::int32_t>(),
              3);
}

TEST(OpsObject, NamesTypesAndCasts) {
    Entity object(QZCID_3DOBJECT, "ops-thing-name");
    Op name(QZOP_GET_NAME, "String", "Basic Object");
    name.A(Id(&object)).Run();
    EXPECT_EQ(name.Text(), "ops-thing-name");
    // Fourteen characters and the terminator.
    EXPECT_EQ(name.out()->GetDataSize(), 15);

    EXPECT_EQ(Op(QZOP_GET_OBJECT_BY_NAME, "Basic Object", "String").AText("ops-thing-name").Do<std::int32_t>(),
              Id(&object));
    // An unknown name writes 0 over the earlier 5, unlike the script search by name, which leaves
    // its output alone.
    EXPECT_EQ(
        Op(QZOP_GET_OBJECT_BY_NAME, "Basic Object", "String").AText("nobody").Prior(std::int32_t{5}).Do<std::int32_t>(),
        0);
    EXPECT_EQ(Op(QZOP_GET_TYPE, "Integer", "Basic Object").A(Id(&object)).Do<std::int32_t>(), QZCID_3DOBJECT);

    // The object is a 3D object and no camera, so the cast fails and writes 0 instead of keeping
    // the 5.
    EXPECT_EQ(
        Op(QZOP_DYNAMIC_CAST, "Camera", "Behavioral Object").A(Id(&object)).Prior(std::int32_t{5}).Do<std::int32_t>(),
        0);
    // A cast that succeeds hands back the same object, so the id does not change.
    EXPECT_EQ(Op(QZOP_DYNAMIC_CAST, "3D Entity", "Behavioral Object").A(Id(&object)).Do<std::int32_t>(), Id(&object));
}

TEST(OpsObject, ObjectArraysAddRemoveCountAndIndex) {
    Thing a(QZCID_MATERIAL), b(QZCID_TEXTURE);
    QzParameterOut* arraySource = CreateQzParameterOut(nullptr, "Object Array");
    QzObjectArray* array = nullptr;
    // Reads the pointer to the array held by the parameter, so the test can count the elements
    // without going through a row.
    arraySource->GetValue(&array, 0);
    ASSERT_NE(array, nullptr);

    // Links the operation's first input to the shared parameter. All operations set up this way
    // see one array, so the order of the steps below matters: additions first, then count and
    // lookups, then removal. The operation is returned for chaining.
    auto withArray = [&](Op& op) -> Op& {
        op.get()->GetInParameter1()->SetDirectSource(arraySource);
        return op;
    };
    Op add(QZOP_ADDITION, "Boolean", "Object Array", "Basic Object");
    withArray(add).B(Id(&a));
    EXPECT_EQ(add.Do<std::int32_t>(), 1);
    // Adding the same object again is refused and reported as 0, which is why the count below is 2
    // and not 3.
    EXPECT_EQ(add.Do<std::int32_t>(), 0);
    Op addB(QZOP_ADDITION, "Boolean", "Object Array", "Basic Object");
    withArray(addB).B(Id(&b));
    EXPECT_EQ(addB.Do<std::int32_t>(), 1);
    EXPECT_EQ(array->GetCount(), 2);

    Op count(QZOP_GET_COUNT, "Integer", "Object Array");
    EXPECT_EQ(withArray(count).Do<std::int32_t>(), 2);
    Op second(QZOP_GET_ELEMENT, "Basic Object", "Object Array", "Integer");
    // Elements keep the order in which they were added, so index 1 is the second object.
    EXPECT_EQ(withArray(second).B(std::int32_t{1}).Do<std::int32_t>(), Id(&b));
    Op past(QZOP_GET_ELEMENT, "Basic Object", "Object Array", "Integer");
    // Index 2 equals the count and so is one past the end; 0 replaces the earlier 3.
    EXPECT_EQ(withArray(past).B(std::int32_t{2}).Prior(std::int32_t{3}).Do<std::int32_t>(), 0);

    Op remove(QZOP_SUBSTRACTION, "Boolean", "Object Array", "Basic Object");
    withArray(remove).B(Id(&a));
    EXPECT_EQ(remove.Do<std::int32_t>(), 1);
    // The first run has already taken the object out, so there is nothing left to remove.
    EXPECT_EQ(remove.Do<std::int32_t>(), 0);
    EXPECT_EQ(array->GetCount(), 1);

    // Without an array or an object the rows write 0 and do not fault.
    EXPECT_EQ(Op(QZOP_GET_COUNT, "Integer", "Object Array").Prior(std::int32_t{4}).Do<std::int32_t>(), 0);
    // The object is given but the array is not, and the earlier 4 is still overwritten with 0.
    EXPECT_EQ(Op(QZOP_ADDITION, "Boolean", "Object Array", "Basic Object")
                  .B(Id(&a))
                  .Prior(std::int32_t{4})
                  .Do<std::int32_t>(),
              0);
    EXPECT_EQ(Op(QZOP_GET_ELEMENT, "Basic Object", "Object Array", "Integer").Prior(std::int32_t{4}).Do<std::int32_t>(),
              0);
}

TEST(OpsObject, EntityRowsThroughTheEntityCalls) {
    Entity root, child, grandchild, stranger;
    child.parent = &root;
    grandchild.parent = &child;
    root.position = WyVector(1, 2, 3);
    // Chosen to lie (3, 4, 0) away from the root, which makes the distance exactly 5. Positions
    // are world positions, so the parents add nothing.
    grandchild.position = WyVector(4, 6, 3);

    EXPECT_FLOAT_EQ(Op(QZOP_GET_X_POSITION, "Float", "3D Entity").A(Id(&grandchild)).Do<float>(), 4);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_Y_POSITION, "Float", "3D Entity").A(Id(&grandchild)).Do<float>(), 6);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_Z_POSITION, "Float", "3D Entity").A(Id(&grandchild)).Do<float>(), 3);
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_DISTANCE, "Float", "3D Entity", "3D Entity").A(Id(&root)).B(Id(&grandchild)).Do<float>(), 5);
    // The row declares no second input type, so the reference entity is linked with its type named
    // explicitly.
    WyVector rel =
        Op(QZOP_GET_POSITION, "Vector", "3D Entity").A(Id(&grandchild)).B(Id(&root), "3D Entity").Do<WyVector>();
    EXPECT_FLOAT_EQ(rel.x, 3);
    EXPECT_FLOAT_EQ(rel.y, 4);

    // From the first entity to the second.
    WyVector apart =
        Op(QZOP_GET_DISTANCE, "Vector", "3D Entity", "3D Entity").A(Id(&root)).B(Id(&grandchild)).Do<WyVector>();
    EXPECT_FLOAT_EQ(apart.x, 3);
    EXPECT_FLOAT_EQ(apart.y, 4);
    EXPECT_FLOAT_EQ(apart.z, 0);
    // The expected axes match those answered by EntityGetOrientation.
    const struct {
        QzGUID op;
        WyVector axis;
    } axes[] = {{QZOP_GET_DIR, {1, 0, 0}}, {QZOP_GET_UP, {0, 1, 0}}, {QZOP_GET_RIGHT, {0, 0, 1}}};
    for (const auto& c : axes) {
        WyVector got = Op(c.op, "Vector", "3D Entity").A(Id(&root)).Do<WyVector>();
        EXPECT_EQ(got.x, c.axis.x);
        EXPECT_EQ(got.y, c.axis.y);
        EXPECT_EQ(got.z, c.axis.z);
    }
    // The 42 shows that a root's missing parent is written as 0 and not skipped.
    EXPECT_EQ(Op(QZOP_GET_PARENT, "3D Entity", "3D Entity").A(Id(&root)).Prior(std::int32_t{42}).Do<std::int32_t>(), 0);
    EXPECT_EQ(Op(QZOP_GET_PARENT, "3D Entity", "3D Entity").A(Id(&child)).Do<std::int32_t>(), Id(&root));
    auto childOf = [](Entity& e, Entity& f) {
        return Op(QZOP_IS_CHILD_OF, "Boolean", "3D Entity", "3D Entity").A(Id(&e)).B(Id(&f)).Do<std::int32_t>();
    };
    // The root is two links up, by way of child, so looking at the direct parent alone would not
    // find it.
    EXPECT_EQ(childOf(grandchild, root), 1);
    // An entity does not count as its own child.
    EXPECT_EQ(childOf(root, root), 0);
    EXPECT_EQ(childOf(stranger, root), 0);
    EXPECT_EQ(childOf(grandchild, stranger), 0);  // parents, but not that one

    Entity big, small;
    big.box = WyBbox(WyVector(10, 10, 10), WyVector(-10, -10, -10));
    auto collide = [](Entity& e, Entity& f) {
        return Op(QZOP_IS_COLLISION, "Boolean", "3D Entity", "3D Entity").A(Id(&e)).B(Id(&f)).Do<std::int32_t>();
    };
    EXPECT_EQ(collide(small, big), 1);
    EXPECT_EQ(collide(big, small), 0);

    // A missing entity leaves the output unchanged; an object of another
    // class is not taken for an entity.
    Thing material(QZCID_MATERIAL);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_X_POSITION, "Float", "3D Entity").Prior(8.5f).Do<float>(), 8.5f);
    EXPECT_FLOAT_EQ(Op(QZOP_GET_X_POSITION, "Float", "3D Entity").A(Id(&material)).Prior(8.5f).Do<float>(), 8.5f);
}

// Each transform row gives the entity's own transform of the point or vector.
TEST(OpsObject, TransformsThroughTheEntity) {
    Entity moved;
    moved.position = WyVector(1, 2, 3);
    // For (4, 5, 6) and an entity at (1, 2, 3) the four calls give four different vectors, so a
    // row wired to the wrong transform fails.
    const struct {
        QzGUID op;
        WyVector expected;
    } rows[] = {{QZOP_TRANSFORM, {5, 7, 9}},
                {QZOP_INVERSE_TRANSFORM, {3, 3, 3}},
                {QZOP_TRANSFORM_VECTOR, {8, 10, 12}},
                {QZOP_INVERSE_TRANSFORM_VECTOR, {2, 2.5f, 3}}};
    for (const auto& row : rows) {
        WyVector got = Op(row.op, "Vector", "Vector", "3D Entity").A(WyVector(4, 5, 6)).B(Id(&moved)).Do<WyVector>();
        EXPECT_FLOAT_EQ(got.x, row.expected.x);
        EXPECT_FLOAT_EQ(got.y, row.expected.y);
        EXPECT_FLOAT_EQ(got.z, row.expected.z);
    }
    // An entity's animation, found by a part of its name.
    Thing walk(QZCID_OBJECTANIMATION, "walk"), run(QZCID_OBJECTANIMATION, "run");
    moved.animations = {&walk, &run};
    // "un" is part of "run" but not of "walk", so the second animation must be found.
    EXPECT_EQ(
        Op(QZOP_GET_ANIMATION, "Object Animation", "3D Entity", "String").A(Id(&moved)).BText("un").Do<std::int32_t>(),
        Id(&run));
}

TEST(OpsObject, ATexturesSlotCount) {
    Thing texture(QZCID_TEXTURE);
    EXPECT_EQ(Op(QZOP_GET_SLOT_COUNT, "Integer", "Texture").A(Id(&texture)).Prior(std::int32_t{9}).Do<std::int32_t>(),
              3);
}

TEST(OpsObject, BodyPartsAndCharacters) {
    Entity character(QZCID_CHARACTER), part(QZCID_BODYPART), derived(QZCID_BODYPART);
    part.character = &character;
    EXPECT_EQ(Op(QZOP_GET_CHARACTER, "Character", "3D Entity").A(Id(&part)).Do<std::int32_t>(), Id(&character));
    // A character is not a body part, so the row writes nothing and the 6 stays.
    EXPECT_EQ(
        Op(QZOP_GET_CHARACTER, "Character", "3D Entity").A(Id(&character)).Prior(std::int32_t{6}).Do<std::int32_t>(),
        6);
    auto partOf = [](Entity& p, Entity& c) {
        return Op(QZOP_IS_BODY_PART_OF, "Boolean", "Character Body Part", "Character")
            .A(Id(&p))
            .B(Id(&c))
            .Do<std::int32_t>();
    };
    // An entity that is no body part has no character, whatever it holds.
    Entity other;
    other.character = &character;
    EXPECT_EQ(Op(QZOP_GET_CHARACTER, "Character", "3D Entity").A(Id(&other)).Prior(std::int32_t{6}).Do<std::int32_t>(),
              6);
    EXPECT_EQ(partOf(part, character), 1);
    // Only a body part is a part of a character, whatever else it holds.
    EXPECT_EQ(partOf(other, character), 0);
    // This one has the body part class but no character set, so the comparison with the given
    // character fails.
    EXPECT_EQ(partOf(derived, character), 0);
}

TEST(OpsObject, ScreenRowsWithoutRenderContext) {
    // The earlier 640 shows that the 0 is written and not just left over; the height and pick rows
    // are checked the same way.
    EXPECT_EQ(Op(QZOP_GET_WIDTH, "Integer", "Null Param").Prior(std::int32_t{640}).Do<std::int32_t>(), 0);
    EXPECT_EQ(Op(QZOP_GET_HEIGHT, "Integer", "Null Param").Prior(std::int32_t{480}).Do<std::int32_t>(), 0);
    EXPECT_EQ(Op(QZOP_PICK_OBJECT, "Basic Object", "Integer", "Integer")
                  .A(std::int32_t{5})
                  .B(std::int32_t{5})
                  .Prior(std::int32_t{9})
                  .Do<std::int32_t>(),
              0);
    // The entity input is left unlinked as well, and the row still clears both coordinates of the
    // earlier (7, 7).
    Wy2DVector t = Op(QZOP_TRANSFORM, "Vector 2D", "Vector", "3D Entity")
                       .A(WyVector(1, 2, 3))
                       .Prior(Wy2DVector(7, 7))
                       .Do<Wy2DVector>();
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
}

namespace {

// An input manager whose mouse stands where the test puts it, or that is
// missing.
class MouseServices : public QzServiceSubsystem {
public:
    // On false the position is not touched, so a caller must check the result before using it.
    bool InputGetMousePosition(QzPOINT* position) override {
        if (!present) return false;
        *position = at;
        return true;
    }
    bool present = true;
    QzPOINT at{0, 0};
};

}  // namespace

// The mouse rows give the input manager's mouse position; without a manager
// the output keeps its value.
TEST(OpsObject, MouseRowsReadTheInputManager) {
    MouseServices services;
    QzServiceManagersStandIn standIn(services);
    services.at = QzPOINT{37, -12};
    EXPECT_EQ(Op(QZOP_GET_MOUSE_X, "Integer", "Null Param").Prior(std::int32_t{5}).Do<std::int32_t>(), 37);
    EXPECT_EQ(Op(QZOP_GET_MOUSE_Y, "Integer", "Null Param").Prior(std::int32_t{5}).Do<std::int32_t>(), -12);
    Wy2DVector at = Op(QZOP_GET_MOUSE_POSITION, "Vector 2D", "Null Param").Prior(Wy2DVector(5, 5)).Do<Wy2DVector>();
    EXPECT_EQ(at.x, 37);
    EXPECT_EQ(at.y, -12);

    services.present = false;
    EXPECT_EQ(Op(QZOP_GET_MOUSE_X, "Integer", "Null Param").Prior(std::int32_t{5}).Do<std::int32_t>(), 5);
    EXPECT_EQ(Op(QZOP_GET_MOUSE_Y, "Integer", "Null Param").Prior(std::int32_t{5}).Do<std::int32_t>(), 5);
    // The earlier coordinates differ from each other, so both are shown to be kept in place.
    Wy2DVector kept = Op(QZOP_GET_MOUSE_POSITION, "Vector 2D", "Null Param").Prior(Wy2DVector(5, 6)).Do<Wy2DVector>();
    EXPECT_EQ(kept.x, 5);
    EXPECT_EQ(kept.y, 6);
}

TEST(OpsObject, ChildrenAppendWhileBodyPartsAndAnimationsReplace) {
    Entity parent, a, b;
    parent.children = {&a, &b};
    Op children(QZOP_GET_CHILDREN, "Object Array", "3D Entity");
    children.A(Id(&parent));
    children.Run();
    children.Run();
    QzObjectArray* array = children.Get<QzObjectArray*>();
    ASSERT_NE(array, nullptr);
    // Two children over two runs give four entries, since neither the row nor the entity call
    // empties the array.
    EXPECT_EQ(array->GetCount(), 4);

    Entity character(QZCID_CHARACTER);
    // The same member stands for body parts when the owner is a character.
    character.children = {&a};
    Op parts(QZOP_GET_BODYPARTS, "Object Array", "Character");
    parts.A(Id(&character));
    parts.Run();
    parts.Run();
    QzObjectArray* list = parts.Get<QzObjectArray*>();
    ASSERT_NE(list, nullptr);
    // Still one entry after two runs, so the row empties the array before filling it.
    EXPECT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->PositionFind(0), &a);

    Thing walk(QZCID_ANIMATION, "walk"), run(QZCID_ANIMATION, "run");
    character.animations = {&walk, &run};
    Op animations(QZOP_GET_ANIMATION, "Object Array", "Character");
    animations.A(Id(&character));
    animations.Run();
    animations.Run();
    QzObjectArray* played = animations.Get<QzObjectArray*>();
    ASSERT_NE(played, nullptr);
    // Asserted because the next check reads index 1.
    ASSERT_EQ(played->GetCount(), 2);
    EXPECT_EQ(played->PositionFind(1), &run);
    // One animation, found by a part of its name.
    EXPECT_EQ(
        Op(QZOP_GET_ANIMATION, "Animation", "Character", "String").A(Id(&character)).BText("un").Do<std::int32_t>(),
        Id(&run));
}

TEST(OpsObject, ScaleOfSpritesMeshesAndBoxTests) {
    Entity sprite(QZCID_SPRITE3D), object;
    // A sprite's size covers only x and y, so z keeps the earlier 5.
    WyVector s = Op(QZOP_GET_SCALE, "Vector", "3D Entity").A(Id(&sprite)).Prior(WyVector(0, 0, 5)).Do<WyVector>();
    EXPECT_EQ(s.x, 16);
    EXPECT_EQ(s.y, 9);
    EXPECT_EQ(s.z, 5);
    // Any z but 5 could only come from the general scale call, which answers 2 on each axis.
    WyVector plain = Op(QZOP_GET_SCALE, "Vector", "3D Entity").A(Id(&object)).Do<WyVector>();
    EXPECT_EQ(plain.z, 2);

    Entity mesh(QZCID_MESH);
    // The first vertex lies outside the unit box and the second inside it, so a single vertex
    // within the box must be enough for a hit.
    mesh.vertices = {WyVector(5, 5, 5), WyVector(0.5f, 0.5f, 0.5f)};
    object.mesh = &mesh;
    object.position = WyVector(100, 100, 100);  // not applied: mesh coordinates are tested
    WyBbox unit(WyVector(1, 1, 1), WyVector(0, 0, 0));
    // The earlier 7 is neither 0 nor 1, which separates a result of false from no result at all.
    auto inBox = [&](WyBbox box) {
        return Op(QZOP_IS_COLLISION, "Boolean", "Box", "3D Entity")
            .A(box)
            .B(Id(&object))
            .Prior(std::int32_t{7})
            .Do<std::int32_t>();
    };
    EXPECT_EQ(inBox(unit), 1);
    EXPECT_EQ(inBox(WyBbox(WyVector(-1, -1, -1), WyVector(-2, -2, -2))), 0);
    // Bounds included: a vertex on any face of the box is inside.
    for (const WyBbox& touching : {WyBbox(WyVector(0.75f, 0.75f, 0.75f), WyVector(0.5f, 0.5f, 0.5f)),
                                   WyBbox(WyVector(0.5f, 0.5f, 0.5f), WyVector(0.25f, 0.25f, 0.25f)),
                                   WyBbox(WyVector(0.75f, 0.75f, 0.5f), WyVector(0.25f, 0.25f, 0.25f)),
                                   WyBbox(WyVector(0.75f, 0.75f, 0.75f), WyVector(0.5f, 0.25f, 0.25f))})
        EXPECT_EQ(inBox(touching), 1) << touching.Max.x << " " << touching.Max.z << " " << touching.Min.x;
    // A vertex within the box on two axes but past it on the third is outside.
    for (const WyBbox& beside :
         {WyBbox(WyVector(0.4f, 1, 1), WyVector(0, 0, 0)), WyBbox(WyVector(1, 0.4f, 1), WyVector(0, 0, 0)),
          WyBbox(WyVector(1, 1, 0.4f), WyVector(0, 0, 0))})
        EXPECT_EQ(inBox(beside), 0) << beside.Max.x << " " << beside.Max.y << " " << beside.Max.z;
    EXPECT_EQ(Op(QZOP_GET_CURRENT, "Mesh", "3D Entity").A(Id(&object)).Do<std::int32_t>(), Id(&mesh));

    // A world point is taken into the entity's frame before the mesh's box.
    mesh.box = unit;
    // Goes through the entity's inverse world matrix: with the entity at 100 on each axis, 100.5
    // becomes 0.5 and lies inside the 0 to 1 box.
    auto pointIn = [&](WyVector point) {
        return Op(QZOP_IS_VECTOR_IN_BBOX, "Boolean", "Vector", "3D Entity")
            .A(point)
            .B(Id(&object))
            .Prior(std::int32_t{7})
            .Do<std::int32_t>();
    };
    EXPECT_EQ(pointIn(WyVector(100.5f, 100.5f, 100.5f)), 1);
    // In the entity's frame this point is at -99.5 on each axis. It would pass only if the
    // position were ignored.
    EXPECT_EQ(pointIn(WyVector(0.5f, 0.5f, 0.5f)), 0);
    // Bounds included: a point on the box's faces is inside.
    for (const WyVector& onFace :
         {WyVector(100, 100.5f, 100.5f), WyVector(101, 100.5f, 100.5f), WyVector(100.5f, 100, 100.5f),
          WyVector(100.5f, 101, 100.5f), WyVector(100.5f, 100.5f, 100), WyVector(100.5f, 100.5f, 101)})
        EXPECT_EQ(pointIn(onFace), 1) << onFace.x << " " << onFace.y << " " << onFace.z;
    // Past the box on one axis only is outside.
    for (const WyVector& beside :
         {WyVector(101.5f, 100.5f, 100.5f), WyVector(100.5f, 101.5f, 100.5f), WyVector(100.5f, 100.5f, 101.5f)})
        EXPECT_EQ(pointIn(beside), 0) << beside.x << " " << beside.y << " " << beside.z;

    object.mesh = nullptr;
    // Without a mesh there is nothing to test against, so neither row writes and the 7 stays.
    EXPECT_EQ(inBox(unit), 7);
    EXPECT_EQ(pointIn(WyVector(100.5f, 100.5f, 100.5f)), 7);
}

TEST(OpsObject, LightColourAndTwoDimensionalDistance) {
    Entity light(QZCID_LIGHT);
    WyColor c = Op(QZOP_GET_COLOR, "Color(r,g,b,a)", "Light").A(Id(&light)).Do<WyColor>();
    // Expected values are the colour bytes divided by 255, here 128 / 255.
    EXPECT_FLOAT_EQ(c.r, 0.5019608f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 1.0f);
    EXPECT_FLOAT_EQ(c.a, 0.49803922f);

    // Two different class ids, sprite and sprite text, are both accepted as 2D entities.
    Entity a(QZCID_SPRITE), b(QZCID_SPRITETEXT);
    a.position = WyVector(1, 2, 0);
    b.position = WyVector(4, 6, 0);
    // The offset is (3, 4), so the distance is 5.
    EXPECT_FLOAT_EQ(Op(QZOP_GET_DISTANCE, "Float", "2D Entity", "2D Entity").A(Id(&a)).B(Id(&b)).Do<float>(), 5);
    Wy2DVector size = Op(QZOP_GET_SIZE, "Vector 2D", "2D Entity").A(Id(&a)).Do<Wy2DVector>();
    EXPECT_EQ(size.x, 30);
    EXPECT_EQ(size.y, 20);
    // Trying both states rules out a row that gives a fixed answer.
    for (const int visible : {0, 1}) {
        b.visible = visible;
        EXPECT_EQ(Op(QZOP_IS_VISIBLE, "Boolean", "2D Entity").A(Id(&b)).Do<std::int32_t>(), visible);
    }
    // A 3D entity is not a 2D entity: nothing is written.
    Entity solid;
    EXPECT_FLOAT_EQ(
        Op(QZOP_GET_DISTANCE, "Float", "2D Entity", "2D Entity").A(Id(&a)).B(Id(&solid)).Prior(3.5f).Do<float>(), 3.5f);
}
