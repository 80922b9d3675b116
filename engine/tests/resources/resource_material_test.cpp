// Materials over the OpenGL render engine: defaults, colour conversions,
// transparency, texture tracking, chunks and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Qz2/QzMaterial.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTexture.h"
#include "QzTestFiles.h"
#include "ResourceTestSupport.h"
#include "WyColor.h"
#include "WyImage.h"
#include "zelktest/TestSupport.h"

namespace {

// Checks how a material stores its colours, modes and texture, and what becomes of them in state
// chunks, copies, scenes and files. The fixture holds the engine as a member, so each test gets a
// fresh one. Customise gives a material a full set of values and ExpectCustomised checks that same
// set, which lets the chunk, copy and file tests share one list of properties. The two must change
// together, or those tests compare against stale values. Colours are compared through ExpectColor,
// the modes exactly.
class Material : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to create
    // objects without a started engine.
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    restest::Engine engine;
};

// The tolerance of 1e-5 absorbs float rounding from the integer conversions, yet is far smaller
// than one byte step of about 0.0039. The label tells which colour failed, since a failure is
// reported from these shared lines.
void ExpectColor(const WyColor& c, float r, float g, float b, float a, const char* what) {
    EXPECT_NEAR(c.r, r, 1e-5f) << what;
    EXPECT_NEAR(c.g, g, 1e-5f) << what;
    EXPECT_NEAR(c.b, b, 1e-5f) << what;
    EXPECT_NEAR(c.a, a, 1e-5f) << what;
}

TEST_F(Material, NewMaterialAnswersTheRenderEngineDefaults) {
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetWyMaterial(), nullptr);
    // The class number is written out instead of using QZCID_MATERIAL, so a change to the
    // constant's value would be noticed here.
    EXPECT_EQ(m->GetClassID(), 30);
    WyColor c;
    m->GetDiffuse(&c);
    ExpectColor(c, 0.7f, 0.7f, 0.7f, 1.0f, "diffuse");
    m->GetAmbient(&c);
    ExpectColor(c, 0.3f, 0.3f, 0.3f, 1.0f, "ambient");
    m->GetSpecular(&c);
    ExpectColor(c, 0.5f, 0.5f, 0.5f, 1.0f, "specular");
    m->GetEmissive(&c);
    ExpectColor(c, 0.0f, 0.0f, 0.0f, 1.0f, "emissive");
    EXPECT_EQ(m->GetPower(), 0.0f);
    EXPECT_EQ(m->GetTexture(), nullptr);
    EXPECT_EQ(m->IsTwoSided(), 0);
    EXPECT_EQ(m->GetTextureBlendMode(), WYTEXTUREBLEND_MODULATE);
    EXPECT_EQ(m->GetTextureMinMode(), WYFILTER_LINEAR);
    EXPECT_EQ(m->GetTextureMagMode(), WYFILTER_LINEAR);
    // One and zero mean the source replaces what is already there, so a new material draws opaque.
    EXPECT_EQ(m->GetSourceBlend(), WYBLEND_ONE);
    EXPECT_EQ(m->GetDestBlend(), WYBLEND_ZERO);
    EXPECT_EQ(m->GetShadeMode(), WYSHADE_GOURAUD);
    EXPECT_EQ(m->GetFillMode(), WYFILL_SOLID);
    EXPECT_EQ(m->GetTextureAddressMode(), WYTEXTURE_ADDRESSWRAP);
    EXPECT_EQ(m->GetTextureBorderColor(), 0u);
    QzDestroyObject(m);
}

// Each row pairs a setter call with the getter that should show its effect. The setters are
// overloaded, so small lambdas pick the overload by argument type and count, while the getters can
// be plain member pointers.
TEST_F(Material, ColourSettersConvertTheirArguments) {
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    ASSERT_NE(m, nullptr);
    // The factor is 1/255 rounded to a float, so byte 128 becomes about 0.50196. As an example,
    // 0x80FF0000 splits into alpha 0x80, red 0xFF, green 0 and blue 0, which gives red 1 and alpha
    // k. In the same way 300 becomes about 1.176, above 1 because nothing clamps it.
    const float k = 128 * 0.003921569f;
    struct Case {
        const char* what;
        void (*set)(QzMaterial*);
        void (QzMaterial::*get)(WyColor*);
        WyColor expected;
    } cases[] = {
        {"ambient word takes its alpha from the top byte",
         [](QzMaterial* x) { x->SetAmbient(0x80FF0000ul); },
         &QzMaterial::GetAmbient,
         {1.0f, 0.0f, 0.0f, k}},
        {"diffuse word", [](QzMaterial* x) { x->SetDiffuse(0x00000080ul); }, &QzMaterial::GetDiffuse, {0, 0, k, 0}},
        {"specular integers get alpha 1",
         [](QzMaterial* x) { x->SetSpecular(255, 128, 0); },
         &QzMaterial::GetSpecular,
         {1.0f, k, 0.0f, 1.0f}},
        {"diffuse integers are not clamped",
         [](QzMaterial* x) { x->SetDiffuse(300, 0, 0, 255); },
         &QzMaterial::GetDiffuse,
         {300 * 0.003921569f, 0, 0, 1.0f}},
        {"emissive floats get alpha 1",
         [](QzMaterial* x) { x->SetEmissive(0.25f, 0.5f, 2.0f); },
         &QzMaterial::GetEmissive,
         {0.25f, 0.5f, 2.0f, 1.0f}},
        {"diffuse floats kept as given",
         [](QzMaterial* x) { x->SetDiffuse(0.1f, 0.2f, 0.3f, 0.4f); },
         &QzMaterial::GetDiffuse,
         {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    // All rows act on the same material in order, and diffuse is overwritten by later rows.
    // Ambient is set by the first row alone, which is why it can be checked again after the loop;
    // another ambient row would change that last expectation.
    for (const Case& c : cases) {
        c.set(m);
        WyColor got;
        (m->*c.get)(&got);
        ExpectColor(got, c.expected.r, c.expected.g, c.expected.b, c.expected.a, c.what);
    }
    // One colour's setter leaves the others alone.
    WyColor ambient;
    m->GetAmbient(&ambient);
    ExpectColor(ambient, 1.0f, 0.0f, 0.0f, k, "ambient after other setters");
    QzDestroyObject(m);
}

// A material counts as transparent when its diffuse alpha is below 1 or its destination blend is
// not zero. Alpha 0.5 is enough by itself, and so is a destination blend of one with alpha 1. The
// row with alpha 2 shows that the comparison is "below 1" and not "different from 1".
TEST_F(Material, AlphaTransparencyFollowsDiffuseAlphaAndDestinationBlend) {
    struct Case {
        float alpha;
        WYBLEND_MODE dest;
        int expected;
    } cases[] = {{1.0f, WYBLEND_ZERO, 0}, {0.5f, WYBLEND_ZERO, 1}, {1.0f, WYBLEND_ONE, 1}, {2.0f, WYBLEND_ZERO, 0}};
    for (const Case& c : cases) {
        QzMaterial* m = CreateQzMaterial(nullptr);
        ASSERT_NE(m, nullptr);
        m->SetDiffuse(0.5f, 0.5f, 0.5f, c.alpha);
        m->SetDestBlend(c.dest);
        EXPECT_EQ(m->IsAlphaTransparent(), c.expected) << c.alpha << " " << c.dest;
        QzDestroyObject(m);
    }
    // A material holding no render material (a render context's background
    // when the render engine gives none) has no description to read.
    auto* bare = new QzMaterial("bare", nullptr);
    EXPECT_EQ(bare->GetWyMaterial(), nullptr);
    EXPECT_EQ(bare->IsAlphaTransparent(), 0);
    QzDestroyObject(bare);
}

// The texture is destroyed while the material still refers to it. The material has to drop both
// its pointer and the ID it reports, otherwise a later GetTexture would hand out a dead object.
TEST_F(Material, DeletingTheTextureClearsTheMaterialsTexture) {
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    QzTexture* t = CreateQzTexture(const_cast<char*>("t"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(t, nullptr);
    m->SetTexture(t);
    EXPECT_EQ(m->GetTexture(), t);
    EXPECT_EQ(m->GetTextureID(), t->GetID());
    // ISUSED is asked with an object's ID, and the answer is 1 because the material currently uses
    // that texture.
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, t->GetID(), 0), 1);
    QzDestroyObject(t);
    EXPECT_EQ(m->GetTexture(), nullptr);
    EXPECT_EQ(m->GetTextureID(), 0);
    QzDestroyObject(m);
}

// Each property gets a value different from the defaults checked in the first test, for example
// power 12.5 against 0 and flat shading against Gouraud. A property lost on the way through a
// chunk, copy or file therefore shows up as its default. Keep that true when adding a property,
// and add the matching check to ExpectCustomised.
void Customise(QzMaterial* m, QzTexture* t) {
    m->SetDiffuse(0.1f, 0.2f, 0.3f, 0.4f);
    m->SetAmbient(0.5f, 0.6f, 0.7f);
    m->SetSpecular(0.8f, 0.9f, 1.0f);
    m->SetEmissive(0.15f, 0.25f, 0.35f);
    m->SetPower(12.5f);
    m->SetTexture(t);
    m->SetTwoSided(1);
    m->SetTextureBlendMode(WYTEXTUREBLEND_ADD);
    m->SetTextureMinMode(WYFILTER_MIPLINEAR);
    m->SetTextureMagMode(WYFILTER_NEAREST);
    m->SetSourceBlend(WYBLEND_SRCALPHA);
    m->SetDestBlend(WYBLEND_INVSRCALPHA);
    m->SetShadeMode(WYSHADE_FLAT);
    m->SetFillMode(WYFILL_WIREFRAME);
    m->SetTextureAddressMode(WYTEXTURE_ADDRESSCLAMP);
    m->SetTextureBorderColor(0x11223344ul);
}

// The texture is a parameter because the expected one depends on the route: a chunk or copy keeps
// the same texture, while a loaded file brings its own. A null texture is expected to be reported
// as ID 0.
void ExpectCustomised(QzMaterial* m, QzTexture* t) {
    WyColor c;
    m->GetDiffuse(&c);
    ExpectColor(c, 0.1f, 0.2f, 0.3f, 0.4f, "diffuse");
    // Customise passes three floats for ambient, specular and emissive, so their alpha is expected
    // to be 1; only diffuse was given an alpha of its own.
    m->GetAmbient(&c);
    ExpectColor(c, 0.5f, 0.6f, 0.7f, 1.0f, "ambient");
    m->GetSpecular(&c);
    ExpectColor(c, 0.8f, 0.9f, 1.0f, 1.0f, "specular");
    m->GetEmissive(&c);
    ExpectColor(c, 0.15f, 0.25f, 0.35f, 1.0f, "emissive");
    EXPECT_EQ(m->GetPower(), 12.5f);
    EXPECT_EQ(m->GetTexture(), t);
    EXPECT_EQ(m->GetTextureID(), t ? t->GetID() : 0);
    EXPECT_EQ(m->IsTwoSided(), 1);
    EXPECT_EQ(m->GetTextureBlendMode(), WYTEXTUREBLEND_ADD);
    EXPECT_EQ(m->GetTextureMinMode(), WYFILTER_MIPLINEAR);
    EXPECT_EQ(m->GetTextureMagMode(), WYFILTER_NEAREST);
    EXPECT_EQ(m->GetSourceBlend(), WYBLEND_SRCALPHA);
    EXPECT_EQ(m->GetDestBlend(), WYBLEND_INVSRCALPHA);
    EXPECT_EQ(m->GetShadeMode(), WYSHADE_FLAT);
    EXPECT_EQ(m->GetFillMode(), WYFILL_WIREFRAME);
    EXPECT_EQ(m->GetTextureAddressMode(), WYTEXTURE_ADDRESSCLAMP);
    EXPECT_EQ(m->GetTextureBorderColor(), 0x11223344ul);
}

// The material's section is written only when its flag is passed to SaveState. Without it the
// chunk is still valid and reads back with QZ_OK, but it leaves the reader at its defaults.
TEST_F(Material, StateChunkCarriesEveryPropertyOnlyWithItsFlag) {
    QzMaterial* source = CreateQzMaterial(const_cast<char*>("src"));
    QzTexture* t = CreateQzTexture(const_cast<char*>("tex"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(t, nullptr);
    Customise(source, t);

    QzStateChunk* without = source->SaveState(0);
    ASSERT_NE(without, nullptr);
    // Reading starts from StartRead; after it, a seek that answers 0 means the section is not in
    // the chunk.
    without->StartRead();
    EXPECT_EQ(without->SeekIdentifier(QZ_MATERIAL_CHUNK_ID), 0);
    QzMaterial* untouched = CreateQzMaterial(const_cast<char*>("u"));
    EXPECT_EQ(untouched->ReadState(without), QZ_OK);
    EXPECT_EQ(untouched->GetPower(), 0.0f);
    EXPECT_EQ(untouched->GetFillMode(), WYFILL_SOLID);
    EXPECT_EQ(untouched->GetTexture(), nullptr);

    QzStateChunk* with = source->SaveState(QZ_MATERIAL_CHUNK_ID);
    ASSERT_NE(with, nullptr);
    EXPECT_EQ(with->GetChunkClassID(), QZCID_MATERIAL);
    QzMaterial* target = CreateQzMaterial(const_cast<char*>("dst"));
    EXPECT_EQ(target->ReadState(with), QZ_OK);
    // The chunk leads back to the very same texture object, not to a copy, so the texture has to
    // stay alive until the chunk has been read.
    ExpectCustomised(target, t);

    EXPECT_EQ(target->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(without);
    DeleteQzStateChunk(with);
    QzDestroyObject(source);
    QzDestroyObject(untouched);
    QzDestroyObject(target);
    QzDestroyObject(t);
}

// CreateCopy wants the address of a null pointer. A null address is refused, and so is a pointer
// that already holds a material or a texture, so existing objects are not overwritten.
TEST_F(Material, CreateCopyTakesPropertiesAndRefusesTheMaterialClassItself) {
    QzMaterial* source = CreateQzMaterial(const_cast<char*>("src"));
    QzTexture* t = CreateQzTexture(const_cast<char*>("tex"));
    ASSERT_NE(source, nullptr);
    Customise(source, t);

    EXPECT_EQ(source->CreateCopy(const_cast<char*>("x"), nullptr), QZERR_INVALIDPARAMETER);
    QzObject* other = CreateQzMaterial(const_cast<char*>("other"));
    EXPECT_EQ(source->CreateCopy(const_cast<char*>("x"), &other), QZERR_INVALIDPARAMETER);
    QzObject* texture = t;
    EXPECT_EQ(source->CreateCopy(const_cast<char*>("x"), &texture), QZERR_INVALIDPARAMETER);

    QzObject* copy = nullptr;
    ASSERT_EQ(source->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClassID(), QZCID_MATERIAL);
    // The cast relies on the class ID asserted just above, as CreateCopy hands back a plain
    // QzObject pointer.
    auto* m = static_cast<QzMaterial*>(copy);
    // The copy has its own render material but shares the texture. That separation is what lets
    // the power change below leave the source at 12.5.
    EXPECT_NE(m->GetWyMaterial(), source->GetWyMaterial());
    ExpectCustomised(m, t);
    // The copy is independent of its source.
    m->SetPower(3.0f);
    EXPECT_EQ(source->GetPower(), 12.5f);

    QzDestroyObject(copy);
    QzDestroyObject(other);
    QzDestroyObject(source);
    QzDestroyObject(t);
}

// The second argument decides whether dependencies come along. With 0 the scene gets the material
// alone and t1 stays out; with 1 it gets t2 as well, and removing with 1 takes both out again.
TEST_F(Material, SceneTakesTheTextureAlongOnlyWithDependencies) {
    QzScene* scene = CreateQzScene("scene");
    QzMaterial* alone = CreateQzMaterial(const_cast<char*>("alone"));
    QzMaterial* with = CreateQzMaterial(const_cast<char*>("with"));
    QzTexture* t1 = CreateQzTexture(const_cast<char*>("t1"));
    QzTexture* t2 = CreateQzTexture(const_cast<char*>("t2"));
    ASSERT_NE(scene, nullptr);
    alone->SetTexture(t1);
    with->SetTexture(t2);
    scene->AddObjectToScene(alone, 0);
    scene->AddObjectToScene(with, 1);
    EXPECT_EQ(scene->IsObjectHere(alone), 1);
    EXPECT_EQ(scene->IsObjectHere(t1), 0);
    EXPECT_EQ(scene->IsObjectHere(t2), 1);
    scene->RemoveObjectFromScene(with, 1);
    EXPECT_EQ(scene->IsObjectHere(with), 0);
    EXPECT_EQ(scene->IsObjectHere(t2), 0);
    // A null scene is ignored.
    with->AddToScene(nullptr, 1);
    QzDestroyObject(alone);
    QzDestroyObject(with);
    QzDestroyObject(t1);
    QzDestroyObject(t2);
    QzDestroyObject(scene);
}

TEST_F(Material, FileOfAMaterialBringsItsTextureAndPointsToTheLoadedOne) {
    zelktest::TempDir dir;
    std::string path = (dir.Path() / "material.nmo").string();
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("mat"));
    QzTexture* t = CreateQzTexture(const_cast<char*>("tex"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(t, nullptr);
    t->Create(2, 2, 32, 0);
    t->SetPixel(1, 0, 0xFF00FF00ul, 0);
    // The wanted format is set before saving so that it can be looked for in the loaded texture.
    // It differs from the 32-bit slot created above, so it cannot be mistaken for the slot's own
    // format.
    WyImageDesc wanted{};
    wanted.BitsPerPixel = 16;
    wanted.RedMask = 0xF800;
    t->ChangeVideoFormat(&wanted);
    Customise(m, t);

    std::vector<QzObject*> loaded;
    ASSERT_TRUE(qztest::SaveAndLoad(m, path, loaded));  // the texture travels with it
    QzMaterial* m2 = nullptr;
    QzTexture* t2 = nullptr;
    // The loaded objects are told apart by class ID, so the test does not depend on their order in
    // the list.
    for (QzObject* o : loaded) {
        if (o->GetClassID() == QZCID_MATERIAL) m2 = static_cast<QzMaterial*>(o);
        if (o->GetClassID() == QZCID_TEXTURE) t2 = static_cast<QzTexture*>(o);
    }
    ASSERT_NE(m2, nullptr);
    ASSERT_NE(t2, nullptr);
    EXPECT_NE(m2, m);
    EXPECT_NE(t2, t);
    // The originals are still alive beside the loaded objects. Passing t2 proves that the
    // material's reference was moved to the loaded texture and does not still point at t.
    ExpectCustomised(m2, t2);
    EXPECT_EQ(t2->GetPixel(1, 0, 0) & 0xFFFFFFu, 0x00FF00u);
    WyImageDesc got{};
    EXPECT_EQ(t2->GetDesiredVideoFormat(&got), 1) << "a file chunk carries the desired video format";
    EXPECT_EQ(got.RedMask, 0xF800u);
}

TEST_F(Material, MemorySizeCountsTheRenderMaterial) {
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("m"));
    ASSERT_NE(m, nullptr);
    auto size = QzRenderFunctions().Wy3DGetObjectSize;
    ASSERT_NE(size, nullptr);
    // The qualified call to QzBeObject::Notify bypasses virtual dispatch and gives the base
    // class's share of the size. The material then adds a fixed 8 and whatever the render engine
    // reports for its render material. The check after it makes sure that last term is above zero,
    // so leaving it out could not pass unnoticed.
    EXPECT_EQ(m->Notify(QZNOTIFY_GETSIZE, 0, 0),
              m->QzBeObject::Notify(QZNOTIFY_GETSIZE, 0, 0) + 8 + size(m->GetWyMaterial()));
    EXPECT_GT(size(m->GetWyMaterial()), 0);
    QzDestroyObject(m);
}

}  // namespace
