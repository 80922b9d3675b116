// CamlightLights and target lights over the render engine's light.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CamlightSupport.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzRenderEngine.h"
#include "Qz2/QzRenderFunctions.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzTargetLight.h"

using camlighttest::DescOf;

namespace {

// Fixture that gives each test an engine of its own. GoogleTest builds a new fixture per test and
// destroys it after the body, so the tests release their objects and chunks while engine_ is still
// alive.
class CamlightLights : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no light is created on an
    // engine that did not start.
    void SetUp() override { ASSERT_TRUE(engine_.Started()); }
    camlighttest::Engine engine_;
};

// Every word of the description a light reads and writes, set to
// distinct values (the two flags differ, so that swapping them shows).
void SetAll(QzLight* l) {
    l->SetType(WYLIGHT_SPOT);
    l->SetColor(0.25f, 0.5f, 0.75f);
    l->Active(0);
    l->SetSpecularFlag(1);
    l->SetConstantAttenuation(1.5f);
    l->SetLinearAttenuation(0.25f);
    l->SetQuadraticAttenuation(0.125f);
    l->SetRange(321.0f);
    l->SetFallOff(0.8f);
    l->SetHotSpot(0.4f);
    l->SetFallOffShape(2.0f);
}

// Counterpart of SetAll: the two must change together. It reads the description straight from the
// render light, so a setter that only stored its value on the engine side would fail here.
void ExpectAll(const WyLightDesc& d) {
    // The bare number pins the stored value of WYLIGHT_SPOT; a copied or reloaded light must hold
    // the same one.
    EXPECT_EQ(d.Type, 2);
    EXPECT_FLOAT_EQ(d.Color.r, 0.25f);
    EXPECT_FLOAT_EQ(d.Color.g, 0.5f);
    EXPECT_FLOAT_EQ(d.Color.b, 0.75f);
    // SetColor was given three channels, and the fourth is expected to be zero, not one.
    EXPECT_FLOAT_EQ(d.Color.a, 0.0f);
    EXPECT_EQ(d.Active, 0);
    EXPECT_EQ(d.Specular, 1);
    EXPECT_FLOAT_EQ(d.Attenuation0, 1.5f);
    EXPECT_FLOAT_EQ(d.Attenuation1, 0.25f);
    EXPECT_FLOAT_EQ(d.Attenuation2, 0.125f);
    EXPECT_FLOAT_EQ(d.Range, 321.0f);
    EXPECT_FLOAT_EQ(d.FallOff, 0.8f);
    EXPECT_FLOAT_EQ(d.HotSpot, 0.4f);
    EXPECT_FLOAT_EQ(d.FallOffShape, 2.0f);
}

}  // namespace

TEST_F(CamlightLights, LightIsAnEntityOverARenderLight) {
    QzLight* l = CreateQzLight("sun");
    QzTargetLight* t = CreateQzTargetLight("spot");
    // Literal ids, so that renumbering the class constants fails here. The loop further down
    // compares against the constants instead.
    EXPECT_EQ(l->GetClassID(), 38);
    EXPECT_EQ(t->GetClassID(), 39);
    EXPECT_TRUE(QzIsChildClassOf(t, QZCID_LIGHT));
    ASSERT_NE(l->GetWyLight(), nullptr);
    // The render light is itself the entity's moveable, which is why the position call below needs
    // no light-specific code.
    EXPECT_EQ(l->GetWyLight(), l->GetWyMoveable());
    EXPECT_EQ(camlighttest::RenderClassOf(l->GetWyLight()), 0x10201u);
    // Same render class as the plain light: being a target light makes no difference on the render
    // side.
    EXPECT_EQ(camlighttest::RenderClassOf(t->GetWyLight()), 0x10201u);
    // The render light leads back to the engine object.
    EXPECT_EQ(WyLightToQzLight(l->GetWyLight()), l);
    // Entity operations reach the render light.
    l->SetPosition(1, 2, 3);
    WyVector p;
    l->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    for (QZ_CLASSID cid : {QZCID_LIGHT, QZCID_TARGETLIGHT}) {
        QzObject* made = QzCreateObjectOfClass(cid);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetClassID(), cid);
        QzDestroyObject(made);
    }
    QzDestroyObject(l);
    QzDestroyObject(t);
}

TEST_F(CamlightLights, EachSetterChangesOneWordOfTheRenderLight) {
    QzLight* l = CreateQzLight("l");
    SetAll(l);
    ExpectAll(DescOf(l));
    EXPECT_EQ(l->GetType(), WYLIGHT_SPOT);
    EXPECT_EQ(l->GetActivity(), 0);
    EXPECT_EQ(l->GetSpecularFlag(), 1);
    EXPECT_FLOAT_EQ(l->GetConstantAttenuation(), 1.5f);
    EXPECT_FLOAT_EQ(l->GetLinearAttenuation(), 0.25f);
    EXPECT_FLOAT_EQ(l->GetQuadraticAttenuation(), 0.125f);
    EXPECT_FLOAT_EQ(l->GetRange(), 321.0f);
    EXPECT_FLOAT_EQ(l->GetFallOff(), 0.8f);
    EXPECT_FLOAT_EQ(l->GetHotSpot(), 0.4f);
    EXPECT_FLOAT_EQ(l->GetFallOffShape(), 2.0f);
    // One word changes, the others stay.
    l->SetRange(5.0f);
    // A snapshot taken after the range change. The later calls on the light do not alter d, so
    // they are checked through the getters.
    WyLightDesc d = DescOf(l);
    EXPECT_FLOAT_EQ(d.Range, 5.0f);
    EXPECT_FLOAT_EQ(d.HotSpot, 0.4f);
    EXPECT_EQ(d.Type, 2);
    l->Active(1);
    EXPECT_EQ(l->GetActivity(), 1);
    // No value is checked.
    l->SetRange(-1.0f);
    EXPECT_FLOAT_EQ(l->GetRange(), -1.0f);
    QzDestroyObject(l);
}

TEST_F(CamlightLights, ColourForms) {
    QzLight* l = CreateQzLight("l");
    // The braced type selects the packed colour overload. Red is 0xFF, giving 1.0; green is 0x80,
    // giving 128/255; blue is 0.
    l->SetColor(std::uint32_t{0x00FF8000});
    WyLightDesc d = DescOf(l);
    EXPECT_FLOAT_EQ(d.Color.r, 1.0f);
    EXPECT_FLOAT_EQ(d.Color.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.Color.b, 0.0f);
    EXPECT_FLOAT_EQ(d.Color.a, 0.0f);
    EXPECT_EQ(l->GetColor(), 0x00FF8000u);
    // The top byte of the colour is not alpha: alpha stays 0. Every bit of
    // each channel is kept.
    l->SetColor(std::uint32_t{0xFF112131});
    // The channels 0x11, 0x21 and 0x31 go through floats as 17/255, 33/255 and 49/255. A
    // conversion back that cut off a slightly low product would return one less.
    EXPECT_EQ(l->GetColor(), 0x00112131u);

    // Integer arguments are channel bytes and are scaled, so 255 must land where the float 1.0
    // does; taken unscaled, red would be 255.0.
    l->SetColor(255, 0, 0);
    const WyLightDesc fromBytes = DescOf(l);
    l->SetColor(1.0f, 0.0f, 0.0f);
    const WyLightDesc fromFloats = DescOf(l);
    EXPECT_FLOAT_EQ(fromBytes.Color.r, fromFloats.Color.r);
    EXPECT_EQ(fromBytes.Color.g, fromFloats.Color.g);
    EXPECT_EQ(fromBytes.Color.b, fromFloats.Color.b);
    EXPECT_EQ(fromBytes.Color.a, fromFloats.Color.a);
    EXPECT_EQ(l->GetColor(), 0x00FF0000u);
    // Floats are taken as they are, out of range included.
    l->SetColor(2.0f, -1.0f, 0.5f);
    d = DescOf(l);
    EXPECT_FLOAT_EQ(d.Color.r, 2.0f);
    EXPECT_FLOAT_EQ(d.Color.g, -1.0f);
    QzDestroyObject(l);
}

// The flags given to SaveState choose the parts written, and the light part answers to identifier
// 0x400000. Reads advance through the chunk, so the order and the int or float type of each read
// below are the format itself.
TEST_F(CamlightLights, StateChunkCarriesTheFourteenWords) {
    QzLight* l = CreateQzLight("l");
    SetAll(l);
    QzStateChunk* none = l->SaveState(0);
    none->StartRead();
    EXPECT_EQ(none->SeekIdentifier(0x400000), 0);
    QzStateChunk* with = l->SaveState(0x400000);
    with->StartRead();
    ASSERT_NE(with->SeekIdentifier(0x400000), 0);
    // Words 1 to 14 in order.
    EXPECT_EQ(with->ReadInt(), 2);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.25f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.5f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.75f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.0f);
    EXPECT_EQ(with->ReadInt(), 0);
    EXPECT_EQ(with->ReadInt(), 1);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 1.5f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.25f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.125f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 321.0f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.8f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 0.4f);
    EXPECT_FLOAT_EQ(with->ReadFloat(), 2.0f);
    // Unlike SaveState(0) above, Save with zero flags still carries the light part, as the Load
    // into n shows.
    QzStateChunk* saved = l->Save(nullptr, 0);

    QzLight* m = CreateQzLight("m");
    // Moves m away from its initial range, so that a read which reset the light to defaults would
    // show up in the comparison.
    m->SetRange(9.0f);
    const WyLightDesc before = DescOf(m);
    ASSERT_EQ(m->ReadState(none), QZ_OK);
    const WyLightDesc after = DescOf(m);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "no light part: untouched";
    // This chunk was already read through above; ReadState must still find the light part from
    // wherever the reading stopped.
    ASSERT_EQ(m->ReadState(with), QZ_OK);
    ExpectAll(DescOf(m));
    QzLight* n = CreateQzLight("n");
    ASSERT_EQ(n->Load(saved), QZ_OK);
    ExpectAll(DescOf(n));
    EXPECT_EQ(n->Load(nullptr), QZERR_INVALIDPARAMETER);
    for (QzStateChunk* x : {none, with, saved}) DeleteQzStateChunk(x);
    for (QzObject* x : std::vector<QzObject*>{l, m, n}) QzDestroyObject(x);
}

TEST_F(CamlightLights, CopiesTakeEveryLightProperty) {
    QzLight* l = CreateQzLight("l");
    SetAll(l);
    l->SetPosition(7, 8, 9);
    // A null pointer on entry asks CreateCopy for a new object; a non-null one names an existing
    // object to copy into, as tried further down.
    QzObject* copy = nullptr;
    ASSERT_EQ(l->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    auto* lc = static_cast<QzLight*>(copy);
    EXPECT_EQ(lc->GetClassID(), QZCID_LIGHT);
    EXPECT_STREQ(lc->GetName(), "copy");
    EXPECT_NE(lc->GetWyLight(), l->GetWyLight());
    EXPECT_EQ(camlighttest::RenderClassOf(lc->GetWyLight()), 0x10201u);
    ExpectAll(DescOf(lc));
    WyVector p;
    lc->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.z, 9.0f);
    // The copy's render light is its own.
    lc->SetRange(1.0f);
    EXPECT_FLOAT_EQ(l->GetRange(), 321.0f);

    // A copy context copies nothing.
    QzObject* viaContext = nullptr;
    QzCopyContext ctx;
    ctx.target = &viaContext;
    // Success is returned although no object is made, so callers cannot take QZ_OK as proof of a
    // copy here.
    EXPECT_EQ(l->Copy(&ctx), QZ_OK);
    EXPECT_EQ(viaContext, nullptr);
    // An existing object of the light's own class is refused as a destination, while one of the
    // derived target light class is accepted and filled in.
    QzObject* same = CreateQzLight("same");
    EXPECT_EQ(l->CreateCopy(nullptr, &same), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(l->CreateCopy(nullptr, nullptr), QZERR_INVALIDPARAMETER);
    QzObject* derived = CreateQzTargetLight("derived");
    EXPECT_EQ(l->CreateCopy(nullptr, &derived), QZ_OK);
    ExpectAll(DescOf(static_cast<QzLight*>(derived)));
    for (QzObject* x : std::vector<QzObject*>{l, copy, same, derived}) QzDestroyObject(x);
}

// A render engine that refuses the copy of a light: the copy reports its
// error rather than success.
TEST_F(CamlightLights, ACopyTheRenderEngineRefusesReportsItsError) {
    // The bound table is the engine's own; the test swaps its copy entry for
    // one that refuses, and puts it back.
    auto& table = const_cast<Wy3DFunctionTable&>(QzRenderFunctions());
    const auto kept = table.Wy3DCreateCopy;
    QzLight* l = CreateQzLight("l");
    QzObject* copy = nullptr;
    // Returns 0 for failure and leaves the output pointer unwritten.
    table.Wy3DCreateCopy = [](const char*, WyObject*, WyObject**) { return 0; };
    const QZERROR r = l->CreateCopy(const_cast<char*>("copy"), &copy);
    // Put back before any expectation or cleanup, since the table is shared and later copies would
    // otherwise be refused too.
    table.Wy3DCreateCopy = kept;
    EXPECT_EQ(r, QZERR_RENDERENGINEERROR);
    if (copy) QzDestroyObject(copy);
    QzDestroyObject(l);
}

TEST_F(CamlightLights, TargetLightMarksAndCopiesItsTarget) {
    QzTargetLight* t = CreateQzTargetLight("t");
    Qz3dEntity* a = CreateQz3dEntity("a");
    Qz3dEntity* b = CreateQz3dEntity("b");
    t->SetTarget(a);
    EXPECT_EQ(t->GetTarget(), a);
    EXPECT_NE(a->GetFlags() & QZENTITY_TARGETLIGHT, 0u);
    EXPECT_EQ(a->GetFlags() & QZENTITY_TARGETCAMERA, 0u);
    // A light cannot target itself: the call is ignored and the earlier target stays.
    t->SetTarget(t);
    EXPECT_EQ(t->GetTarget(), a);
    // Changing target moves the mark: it is taken off the old entity and put on the new one.
    t->SetTarget(b);
    EXPECT_EQ(a->GetFlags() & QZENTITY_TARGETLIGHT, 0u);
    EXPECT_NE(b->GetFlags() & QZENTITY_TARGETLIGHT, 0u);
    // Answers 1 only for the id of the current target. The call alone does not drop the target: b
    // still exists, and the state saved below brings it back.
    EXPECT_EQ(t->Notify(0, b->GetID(), 0), 1);
    EXPECT_EQ(t->Notify(0, a->GetID(), 0), 0);
    // The qualified call runs the base version, so the difference is what the target light adds to
    // the sum, 4.
    EXPECT_EQ(t->Notify(2, 0, 0) - t->QzLight::Notify(2, 0, 0), 4);

    t->SetColor(std::uint32_t{0x00336699});
    QzObject* copy = nullptr;
    ASSERT_EQ(t->CreateCopy(const_cast<char*>("N"), &copy), QZ_OK);
    auto* tc = static_cast<QzTargetLight*>(copy);
    EXPECT_EQ(tc->GetClassID(), QZCID_TARGETLIGHT);
    EXPECT_EQ(tc->GetColor(), 0x00336699u);
    ASSERT_NE(tc->GetTarget(), nullptr);
    // Copying the light copies its target as well, named after the copy: "N" gives "N_target".
    EXPECT_STREQ(tc->GetTarget()->GetName(), "N_target");
    EXPECT_NE(tc->GetTarget()->GetFlags() & QZENTITY_TARGETLIGHT, 0u);
    QzObject* same = CreateQzTargetLight("same");
    EXPECT_EQ(t->CreateCopy(nullptr, &same), QZERR_INVALIDPARAMETER);
    QzObject* viaContext = nullptr;
    QzCopyContext ctx;
    ctx.target = &viaContext;
    EXPECT_EQ(t->Copy(&ctx), QZ_OK);
    EXPECT_EQ(viaContext, nullptr);

    // The target's chunk part uses the sign bit.
    QzStateChunk* none = t->SaveState(0x7FFFFFFF);
    none->StartRead();
    EXPECT_EQ(none->SeekIdentifier(0x80000000u), 0);
    QzStateChunk* with = t->SaveState(0x80000000u);
    // Switches away from b, so that the two reads differ: without the part a stays, with it b
    // returns.
    t->SetTarget(a);
    t->ReadState(none);
    EXPECT_EQ(t->GetTarget(), a);
    t->ReadState(with);
    EXPECT_EQ(t->GetTarget(), b);
    QzStateChunk* saved = t->Save(nullptr, 0);
    QzTargetLight* u = CreateQzTargetLight("u");
    ASSERT_EQ(u->Load(saved), QZ_OK);
    // Loading refers to the same entity b, where CreateCopy made a separate target.
    EXPECT_EQ(u->GetTarget(), b);
    EXPECT_EQ(u->GetColor(), 0x00336699u);

    // Deleting the target forgets it; a check finds a vanished target.
    QzDestroyObject(b);
    EXPECT_EQ(t->GetTarget(), nullptr);
    EXPECT_EQ(t->GetTargetId(), 0u);
    for (QzStateChunk* x : {none, with, saved}) DeleteQzStateChunk(x);
    for (QzObject* x : std::vector<QzObject*>{t, a, copy, same, u}) QzDestroyObject(x);
}

// The scene checks sit in the shared helper, which borrows both objects; they are still destroyed
// here.
TEST_F(CamlightLights, TargetLightTakesItsTargetIntoScenes) {
    QzTargetLight* t = CreateQzTargetLight("t");
    Qz3dEntity* a = CreateQz3dEntity("a");
    t->SetTarget(a);
    camlighttest::ExpectTargetFollowsScene(t, a);
    QzDestroyObject(t);
    QzDestroyObject(a);
}
