// 3D sprites: the render sprite description behind size, offset, UV
// mapping, mode and material; copies, chunks and the scene services that the
// operations and the file reader use.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzBehavior.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzStateChunk.h"
#include "OpsTestSupport.h"
#include "QzTestFiles.h"
#include "SpriteTestSupport.h"
#include "WyVector.h"
#include "Wy3D/Wy3DRecords.h"
#include "zelktest/TestSupport.h"

namespace {

// Every test gets a fresh fixture and so its own engine, which outlives the test body. The fatal
// assertion in SetUp keeps a body from running when the engine did not start, so the bodies create
// objects without checking for it.
class Sprite3D : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    spritetest::Engine engine;
};

// Copies the bytes instead of converting the value, so floats can be compared exactly with the raw
// words of a chunk: 1.0f gives 0x3F800000, not 1. Going through memcpy also avoids reading a float
// through an integer pointer, which the language leaves undefined.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Operations take their object parameter as an ID, not a pointer; the cast gives it the signed
// 32-bit form that the operation test passes on.
std::int32_t Id(QzObject* o) { return static_cast<std::int32_t>(o->GetID()); }

TEST_F(Sprite3D, DescriptionWordsReadBack) {
    QzSprite3D* s = CreateQzSprite3D("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetClassID(), QZCID_SPRITE3D);
    ASSERT_NE(s->GetWySprite3D(), nullptr);
    // The sprite has one render object, reached through both getters, and the next check follows
    // the link from it back to the entity.
    EXPECT_EQ(s->GetWySprite3D(), s->GetWyMoveable());
    EXPECT_EQ(WyMoveableToQz3dEntity(s->GetWySprite3D()), s);

    s->SetSize(2.0f, 4.0f);
    float w = 0, h = 0;
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 2.0f);
    EXPECT_EQ(h, 4.0f);
    s->SetOffset(0.5f, -1.5f);
    float x = 0, y = 0;
    s->GetOffset(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, -1.5f);
    s->SetUVMapping(0.1f, 0.2f, 0.9f, 0.8f);
    float u0, v0, u1, v1;
    s->GetUVMapping(&u0, &v0, &u1, &v1);
    // Values such as 0.1f have no exact binary form, so these comparisons allow a few units of
    // rounding, while the sizes and offsets above are exact in binary and are compared for
    // equality.
    EXPECT_FLOAT_EQ(u0, 0.1f);
    EXPECT_FLOAT_EQ(v0, 0.2f);
    EXPECT_FLOAT_EQ(u1, 0.9f);
    EXPECT_FLOAT_EQ(v1, 0.8f);
    for (WYSPRITE3D_TYPE mode : {WYSPRITE3D_XROTATE, WYSPRITE3D_YROTATE, WYSPRITE3D_ORIENTABLE, WYSPRITE3D_BILLBOARD}) {
        s->SetMode(mode);
        EXPECT_EQ(s->GetMode(), mode);
    }
    // The entity operations work on the render sprite unchanged.
    s->SetPosition(1.0f, 2.0f, 3.0f);
    WyVector p;
    s->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    QzDestroyObject(s);
}

TEST_F(Sprite3D, MaterialIsKeptAndClearedWhenDeleted) {
    QzSprite3D* s = CreateQzSprite3D("s");
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(s->GetMaterial(), nullptr);
    s->SetMaterial(m);
    EXPECT_EQ(s->GetMaterial(), m);
    EXPECT_EQ(QzIsObjectUsed(s, m), 1);
    // The sprite still holds the material here, so it has to drop its pointer during the deletion
    // or GetMaterial would return a dead object.
    QzDestroyObject(m);
    EXPECT_EQ(s->GetMaterial(), nullptr);
    // The sprite's material is null by now, yet asking about null must not count as a match with
    // that empty field.
    EXPECT_EQ(QzIsObjectUsed(s, nullptr), 0);

    QzMaterial* m2 = CreateQzMaterial(const_cast<char*>("m2"));
    s->SetMaterial(m2);
    // Detaching by hand comes before the deletion, so the sprite has nothing left to clear when m2
    // goes.
    s->SetMaterial(nullptr);
    EXPECT_EQ(s->GetMaterial(), nullptr);
    EXPECT_EQ(QzIsObjectUsed(s, m2), 0);
    // The deletion of an object already gone is answered 0.
    const QZ_ID gone = static_cast<QzObject*>(m2)->GetID();
    // The ID is taken before this call because m2 cannot be read afterwards; the notification
    // below is then sent by hand with that ID.
    QzDestroyObject(m2);
    EXPECT_EQ(s->Notify(QZNOTIFY_DELETE, gone, 0), 0);
    QzDestroyObject(s);
}

TEST_F(Sprite3D, CopyHasItsOwnRenderSpriteWithTheSameDescription) {
    QzSprite3D* s = CreateQzSprite3D("s");
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    s->SetMaterial(m);
    s->SetSize(6.0f, 2.0f);
    s->SetOffset(1.0f, 1.0f);
    s->SetUVMapping(0.0f, 0.5f, 0.5f, 1.0f);
    s->SetMode(WYSPRITE3D_YROTATE);

    QzObject* target = nullptr;
    QzCopyContext context;
    context.target = &target;
    // The context's target leads to an empty slot, and Copy succeeds without creating anything in
    // it. Making the new object is left to CreateCopy.
    EXPECT_EQ(s->Copy(&context), QZ_OK);
    EXPECT_EQ(target, nullptr);
    // CreateCopy needs somewhere to put the result and refuses to overwrite one: a null slot
    // pointer fails here, and a slot already holding an object fails below. Only an empty slot is
    // accepted.
    EXPECT_EQ(s->CreateCopy(const_cast<char*>("c"), nullptr), QZERR_INVALIDPARAMETER);
    QzObject* same = CreateQzSprite3D("same");
    target = same;
    EXPECT_EQ(s->CreateCopy(const_cast<char*>("c"), &target), QZERR_INVALIDPARAMETER);
    target = nullptr;
    ASSERT_EQ(s->CreateCopy(const_cast<char*>("c"), &target), QZ_OK);
    auto* copy = static_cast<QzSprite3D*>(target);
    EXPECT_EQ(copy->GetClassID(), QZCID_SPRITE3D);
    EXPECT_NE(copy->GetWySprite3D(), s->GetWySprite3D());
    EXPECT_EQ(WyMoveableToQz3dEntity(copy->GetWySprite3D()), copy);
    EXPECT_EQ(copy->GetMaterial(), m);
    float w, h, u0, v0, u1, v1;
    copy->GetSize(&w, &h);
    EXPECT_EQ(w, 6.0f);
    EXPECT_EQ(h, 2.0f);
    copy->GetUVMapping(&u0, &v0, &u1, &v1);
    EXPECT_FLOAT_EQ(v0, 0.5f);
    EXPECT_FLOAT_EQ(u1, 0.5f);
    EXPECT_EQ(copy->GetMode(), WYSPRITE3D_YROTATE);
    // Resizing the copy and then reading the source shows a shared description at once: the source
    // would report 1 instead of 6.
    copy->SetSize(1.0f, 1.0f);
    s->GetSize(&w, &h);
    EXPECT_EQ(w, 6.0f) << "own render sprite";
    // The copy hears of its material's deletion too.
    QzDestroyObject(m);
    EXPECT_EQ(copy->GetMaterial(), nullptr);
    QzDestroyObject(copy);
    QzDestroyObject(same);
    QzDestroyObject(s);
}

TEST_F(Sprite3D, ChunkHoldsHalfSizesAndReadsBack) {
    QzSprite3D* s = CreateQzSprite3D("s");
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    s->SetMaterial(m);
    s->SetSize(2.0f, 4.0f);
    s->SetOffset(0.25f, 0.75f);
    s->SetUVMapping(0.125f, 0.375f, 1.0f, 0.5f);
    s->SetMode(WYSPRITE3D_ORIENTABLE);

    QzStateChunk* chunk = s->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), QZCID_SPRITE3D);
    // The size 2 by 4 is stored as 1 and 2, while the offset and the four UV values follow
    // unhalved. A missing identifier gives an empty vector, so the comparison fails without
    // reading unrelated words.
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZSPRITE3D_CHUNK_DESC, 9),
              (std::vector<std::uint32_t>{3u, Bits(1.0f), Bits(2.0f), Bits(0.25f), Bits(0.75f), Bits(0.125f),
                                          Bits(0.375f), Bits(1.0f), Bits(0.5f)}));
    EXPECT_FALSE(spritetest::Has(chunk, 0x4000)) << "no mesh block for a 3D sprite";

    QzSprite3D* back = CreateQzSprite3D("back");
    EXPECT_EQ(back->Load(nullptr), QZERR_INVALIDPARAMETER);
    // Loading has to double the stored halves again: 1 and 2 come back as the size 2 by 4 checked
    // below.
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    float w, h, x, y;
    back->GetSize(&w, &h);
    back->GetOffset(&x, &y);
    EXPECT_EQ(w, 2.0f);
    EXPECT_EQ(h, 4.0f);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.75f);
    float u[4] = {};
    back->GetUVMapping(&u[0], &u[1], &u[2], &u[3]);
    EXPECT_EQ(std::vector<float>(u, u + 4), (std::vector<float>{0.125f, 0.375f, 1.0f, 0.5f}));
    EXPECT_EQ(back->GetMode(), WYSPRITE3D_ORIENTABLE);
    EXPECT_EQ(back->GetMaterial(), m);
    EXPECT_EQ(QzIsObjectUsed(back, m), 1) << "the material id came with the render material";
    DeleteQzStateChunk(chunk);

    // The flags choose what SaveState writes: with 0 the description is left out, and passing its
    // identifier further down brings it in.
    QzStateChunk* none = s->SaveState(0);
    EXPECT_FALSE(spritetest::Has(none, QZSPRITE3D_CHUNK_DESC));
    DeleteQzStateChunk(none);
    s->SetMaterial(nullptr);
    QzStateChunk* state = s->SaveState(QZSPRITE3D_CHUNK_DESC);
    // The second sprite still holds the material from the earlier load, so reading a state saved
    // without one must clear it, not merely skip it.
    ASSERT_EQ(back->ReadState(state), QZ_OK);
    EXPECT_EQ(back->GetMaterial(), nullptr);
    EXPECT_EQ(QzIsObjectUsed(back, m), 0);
    DeleteQzStateChunk(state);
    QzDestroyObject(back);
    QzDestroyObject(m);
    QzDestroyObject(s);
}

TEST_F(Sprite3D, MemorySizeAddsTheMaterialId) {
    QzSprite3D* s = CreateQzSprite3D("s");
    Qz3dEntity* e = CreateQz3dEntity("e");
    auto size = QzRenderFunctions().Wy3DGetObjectSize;
    ASSERT_NE(size, nullptr);
    // Subtracting the plain entity cancels what both objects have in common. What remains is the
    // difference between their render objects, as measured by the render engine, plus 4 bytes for
    // the material ID.
    EXPECT_EQ(QzGetObjectSize(s) - QzGetObjectSize(e), 4 + size(s->GetWySprite3D()) - size(e->GetWyMoveable()));
    QzDestroyObject(e);
    QzDestroyObject(s);
}

TEST_F(Sprite3D, AFileOfASpriteBringsItsMaterial) {
    zelktest::TempDir dir;
    std::string path = (dir.Path() / "sprite3d.nmo").string();
    QzSprite3D* s = CreateQzSprite3D("s");
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    s->SetMaterial(m);
    s->SetSize(8.0f, 2.0f);
    // Its script travels with it as with any entity.
    QzBehavior* script = CreateQzBehavior("script");
    script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(s->AddScript(script), QZ_OK);

    std::vector<QzObject*> loaded;
    ASSERT_TRUE(qztest::SaveAndLoad(s, path, loaded));  // the material travels with it
    QzSprite3D* s2 = nullptr;
    QzMaterial* m2 = nullptr;
    for (QzObject* o : loaded) {
        // The originals are still alive during the load, so the class alone does not identify the
        // loaded object; comparing with s and m rules out picking up an original.
        if (o->GetClassID() == QZCID_SPRITE3D && o != s) s2 = static_cast<QzSprite3D*>(o);
        if (o->GetClassID() == QZCID_MATERIAL && o != m) m2 = static_cast<QzMaterial*>(o);
    }
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(m2, nullptr);
    // The reference must lead to the material that came from the file, although the original m
    // still exists and would look the same by name.
    EXPECT_EQ(s2->GetMaterial(), m2);
    float w = 0, h = 0;
    s2->GetSize(&w, &h);
    EXPECT_EQ(w, 8.0f);
    EXPECT_EQ(h, 2.0f);
    ASSERT_EQ(s2->GetScriptCount(), 1);
    ASSERT_NE(s2->GetScript(0), nullptr);
    EXPECT_NE(s2->GetScript(0), script);
    EXPECT_STREQ(s2->GetScript(0)->GetName(), "script");
    // This list includes s2 and m2, so they must not be destroyed again on their own.
    for (QzObject* o : loaded) QzDestroyObject(o);
    QzDestroyObject(s);
    QzDestroyObject(m);
}

// ---- operations over the real classes ----

TEST_F(Sprite3D, OperationRowsReachTwoDimensionalObjectsAndThreeDimensionalSprites) {
    using opstest::Op;
    QzSprite3D* s3 = CreateQzSprite3D("s3");
    s3->SetSize(3.0f, 5.0f);
    // Asked as a 3D entity, the sprite answers the scale operation with its size, 3 by 5, in x and
    // y.
    const WyVector scale = Op(QZOP_GET_SCALE, "Vector", "3D Entity").A(Id(s3)).Do<WyVector>();
    EXPECT_FLOAT_EQ(scale.x, 3.0f);
    EXPECT_FLOAT_EQ(scale.y, 5.0f);

    QzSpriteText* text = CreateQzSpriteText("text");
    // One call per slot, 0 and 1, which gives the slot count of 2 expected below.
    text->Create(4, 4, 32, 0);
    text->Create(4, 4, 32, 1);
    text->SetText(const_cast<char*>("row"));
    // The rectangle differs from the 4 by 4 image on purpose: width 17 - 7 = 10 and height 28 - 8
    // = 20 can only come from the rectangle.
    text->SetRect(7, 8, 17, 28);
    text->Show(0);
    EXPECT_EQ(Op(QZOP_GET_WIDTH, "Integer", "2D Entity").A(Id(text)).Do<std::int32_t>(), 10);
    EXPECT_EQ(Op(QZOP_GET_HEIGHT, "Integer", "2D Entity").A(Id(text)).Do<std::int32_t>(), 20);
    EXPECT_EQ(Op(QZOP_IS_VISIBLE, "Boolean", "2D Entity").A(Id(text)).Do<std::int32_t>(), 0);
    EXPECT_EQ(Op(QZOP_GET_SLOT_COUNT, "Integer", "2D Sprite").A(Id(text)).Do<std::int32_t>(), 2);
    // A string result is fetched in a second step, so the operation is kept in a variable: Run has
    // to come before Text.
    Op get(QZOP_GET_TEXT, "String", "Text Sprite");
    get.A(Id(text)).Run();
    EXPECT_EQ(get.Text(), "row");
    // Receives the raw result of the 2D position operation, so it must stay two floats in the
    // order x, y. The values expected are the rectangle's left and top, 7 and 8.
    struct V2 {
        float x, y;
    };
    const V2 pos = Op(QZOP_GET_POSITION, "Vector 2D", "2D Entity").A(Id(text)).Do<V2>();
    EXPECT_EQ(pos.x, 7.0f);
    EXPECT_EQ(pos.y, 8.0f);
    QzDestroyObject(text);
    QzDestroyObject(s3);
}

}  // namespace
