// The display names and icons of engine classes and objects, vector text,
// the reports of refused behaviors and the empty script of an object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "WyVector.h"
#include "host/EngineObjectHelpers.h"
#include "services_fixture.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKString.h"
#include "uikit_fake_app.h"

using apptest::ObjectsTest;

// The text and the icon are compared separately because they fall back separately. Classes 22, 26
// and 27 read "Object", the text for a class without its own, yet expect icons 4, 29 and 13. Ids
// 44, 54, -1 and 1000 expect both defaults, "Object" and icon 20, so an unknown id must give a
// usable answer.
TEST(EngineObjectNames, ClassTextsAndIcons) {
    struct Case {
        QZ_CLASSID id;
        const char* text;
        int icon;
    };
    const Case cases[] = {
        {0, "None", 20},          {8, "Script", 40},      {10, "Scene", 3},      {15, "Object", 30},
        {18, "Object", 30},       {21, "Level", 2},       {22, "Object", 4},     {23, "Group", 31},
        {26, "Object", 29},       {27, "Object", 13},     {28, "2D Sprite", 13}, {30, "Material", 11},
        {31, "Texture", 12},      {32, "Mesh", 6},        {33, "3D Entity", 21}, {34, "Camera", 8},
        {35, "Target Camera", 8}, {36, "CurvePoint", 20}, {37, "3D Sprite", 14}, {38, "Light", 5},
        {39, "Target Light", 5},  {40, "Character", 15},  {41, "3D Object", 21}, {42, "BodyPart", 48},
        {43, "Curve", 22},        {44, "Object", 20},     {50, "Grid", 55},      {52, "Data Array", 56},
        {53, "PatchMesh", 6},     {54, "Object", 20},     {-1, "Object", 20},    {1000, "Object", 20},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ClassIDToDisplayName(c.id), c.text) << c.id;
        EXPECT_EQ(ClassIDToIconIndex(c.id), c.icon) << c.id;
    }
}

// These names depend on the state of an object as well as its class, so objects are created and
// changed before the lookup.
TEST_F(ObjectsTest, ObjectClassTextsByFlagsAndLightType) {
    EXPECT_STREQ(GetObjectClassDisplayName(nullptr), "None");
    struct EntityCase {
        std::uint32_t flags;
        const char* text;
    };
    // The combined rows fix the precedence: 0x2 wins over the target light flag, which wins over
    // the target camera flag. Testing the flags in another order would turn the third row from
    // "Frame" into "Target Light".
    const EntityCase entities[] = {
        {0, "3D Entity"},
        {0x2, "Frame"},
        {0x2 | QZENTITY_TARGETLIGHT, "Frame"},
        {QZENTITY_TARGETLIGHT, "Target Light"},
        {QZENTITY_TARGETLIGHT | QZENTITY_TARGETCAMERA, "Target Light"},
        {QZENTITY_TARGETCAMERA, "Target Camera"},
    };
    for (const EntityCase& c : entities) {
        Qz3dEntity* e = CreateQz3dEntity("e");
        e->SetFlags(c.flags);
        EXPECT_STREQ(GetObjectClassDisplayName(e), c.text) << c.flags;
    }
    // A 3D object is no plain entity: its flags do not count.
    Qz3dObject* object = CreateQz3dObject("o");
    // 0x2 is the bit that made a plain entity a "Frame" above, so a lookup that read flags before
    // checking the exact class would fail here.
    object->SetFlags(0x2);
    EXPECT_STREQ(GetObjectClassDisplayName(object), "3D Object");
    struct LightCase {
        WYLIGHT_TYPE type;
        const char* text;
    };
    const LightCase lights[] = {{WYLIGHT_POINT, "Point Light"},
                                {WYLIGHT_SPOT, "Spot Light"},
                                {WYLIGHT_DIRECTIONAL, "Directional Light"},
                                {WYLIGHT_PARALLEL, "Parallel Light"}};
    for (const LightCase& c : lights) {
        QzLight* light = CreateQzLight("l");
        // The type is set after creation, so the name has to be read from the light itself; the
        // class id alone gives just "Light".
        light->SetType(c.type);
        EXPECT_STREQ(GetObjectClassDisplayName(light), c.text) << c.type;
    }
    EXPECT_STREQ(GetObjectClassDisplayName(CreateQzLevel("level")), "Level");
}

TEST(EngineObjectNames, ObjectNamesAndUnnamedObjectsById) {
    EXPECT_STREQ(GetObjectDisplayName(nullptr), "");
    EXPECT_STREQ(GetObjectDisplayName(CreateQz3dEntity("Named")), "Named");
    // An empty name counts as a name and comes back empty; the class text and id replace a null
    // name, as shown below.
    EXPECT_STREQ(GetObjectDisplayName(CreateQz3dEntity("")), "");
    // Ids are given in order: fill up to 41 so that the next object is 42.
    while (QzObject* filler = CreateQzObject(nullptr)) {
        // The check follows the creation, so the loop stops on the object that took id 41. This
        // needs ids not to have passed 41 before the test: had 50 been given already, the loop
        // would stop at 51 and the next object would get 52, failing the assertion below.
        if (filler->GetID() >= 41) break;
    }
    Qz3dObject* unnamed = CreateQz3dObject(nullptr);
    ASSERT_EQ(unnamed->GetID(), 42u);
    // 42 is 2a in hexadecimal, so this tells a hexadecimal suffix from a decimal one and fixes
    // lower case without padding.
    EXPECT_STREQ(GetObjectDisplayName(unnamed), "3D Object_2a");
    // The text stays valid until the next call only.
    const char* first = GetObjectDisplayName(CreateQz3dEntity("A"));
    EXPECT_STREQ(first, "A");
    GetObjectDisplayName(CreateQz3dEntity("B"));
    // The old pointer now reads the second name because both calls fill the same string. Code that
    // needs two names at once must copy the first before asking for the second.
    EXPECT_STREQ(first, "B");
}

TEST(EngineObjectNames, VectorTextBothWays) {
    struct Case {
        const char* text;
        WyVector v;
    };
    // The first and last separators decide the split. "5" has none, so it goes to z; in "1;2" they
    // are the same one, so y is empty and reads 0. In "1;2;3;4" the middle part is "2;3", which
    // reads as 2, and z is 4.
    const Case cases[] = {
        {"1;2;3", {1, 2, 3}}, {"5", {0, 0, 5}},           {"1;2", {1, 0, 2}},     {"", {0, 0, 0}},
        {";;", {0, 0, 0}},    {"-1.5;;4", {-1.5f, 0, 4}}, {"1;2;3;4", {1, 2, 4}}, {"7;", {7, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starting from 9 shows that empty parts are written as 0 and not left as they were.
        WyVector v(9, 9, 9);
        ASSERT_EQ(ParseVectorText(c.text, ';', &v), 1) << c.text;
        EXPECT_FLOAT_EQ(v.x, c.v.x) << c.text;
        EXPECT_FLOAT_EQ(v.y, c.v.y) << c.text;
        EXPECT_FLOAT_EQ(v.z, c.v.z) << c.text;
    }
    WyVector v;
    // Null text is refused with 0, while the empty text in the table succeeds and gives a zero
    // vector.
    EXPECT_EQ(ParseVectorText(nullptr, ';', &v), 0);
    EXPECT_EQ(ParseVectorText("1;2;3", 0, &v), 0);
    EXPECT_EQ(ParseVectorText("1;2;3", ';', nullptr), 0);

    CUIKString text;
    // The values cover a fraction, a negative whole number and one small enough to need an
    // exponent, which fixes the short number format.
    const WyVector w(1.5f, -2, 1e-7f);
    ASSERT_EQ(FormatVectorText(&text, ',', &w), 1);
    EXPECT_STREQ(static_cast<const char*>(text), "1.5,-2,1e-07");
    EXPECT_EQ(FormatVectorText(nullptr, ',', &w), 0);
    EXPECT_EQ(FormatVectorText(&text, 0, &w), 0);
    EXPECT_EQ(FormatVectorText(&text, ',', nullptr), 0);
    WyVector back;
    // The refused calls above were handed this same text, so reading -2 back also shows that they
    // left it intact; a cleared text would parse as 0.
    ASSERT_EQ(ParseVectorText(text, ',', &back), 1);
    EXPECT_FLOAT_EQ(back.y, -2.0f);
}

TEST_F(ObjectsTest, AddBehaviorErrorReportsTheirLinesAtLevelOne) {
    QzObject* object = CreateQz3dEntity("Box");
    QzBehavior* script = CreateQzBehavior("Box Script");
    QzBehavior* behavior = CreateQzBehavior("Rotate");
    struct Case {
        QZERROR error;
        QzObject* object;
        QzBehavior* script;
        QzBehavior* behavior;
        const char* line;  // null: nothing printed
    };
    // Which pointers are null selects the wording. With script and behavior the target named is
    // the script; with one of them it is the object. A refusal with neither, another error code or
    // a null object prints nothing, even when the other arguments are present.
    const Case cases[] = {
        {QZERR_BEHAVIORNOTALLOWED, object, script, behavior,
         "Incompatible Class, cannot add Behavior <Rotate> to Script <Box Script>"},
        {QZERR_BEHAVIORNOTALLOWED, object, script, nullptr,
         "Incompatible Class, cannot add Script <Box Script> to Object <Box>"},
        {QZERR_BEHAVIORNOTALLOWED, object, nullptr, behavior,
         "Incompatible Class, cannot add behavior <Rotate> to Object <Box>"},
        {QZERR_BEHAVIORREFUSED, object, script, behavior,
         "Behavior add denied by behavior, cannot add Behavior <Rotate> to script <Box Script>"},
        {QZERR_BEHAVIORREFUSED, object, nullptr, behavior,
         "Behavior add denied by behavior, cannot add Behavior <Rotate> to object <Box>"},
        {QZERR_BEHAVIORREFUSED, object, script, nullptr,
         "Behavior add denied a behavior in script, cannot add Script <Box Script> to Object <Box>"},
        {QZERR_BEHAVIORREFUSED, object, nullptr, nullptr, nullptr},
        {QZERR_INVALIDPARAMETER, object, script, behavior, nullptr},
        {QZERR_BEHAVIORNOTALLOWED, nullptr, script, behavior, nullptr},
    };
    for (const Case& c : cases) {
        // Reset for each case, since a flag left at 1 by an earlier report would hide a report
        // that failed to set it.
        theStatusErrorFlag = 0;
        ReportAddBehaviorError(c.error, c.object, c.script, c.behavior);
        std::vector<std::string> lines = NewLines();
        if (c.line) {
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
            EXPECT_EQ(theStatusErrorFlag, 1) << c.line;
        } else {
            EXPECT_TRUE(lines.empty()) << c.error;
        }
    }
}

TEST_F(ObjectsTest, CreateScriptOnObjectMakesAnEmptyGraphScriptOnBehavioralObjectsOnly) {
    uiktest::Recorder heard;
    app.center->AddObserver(&heard, 6);
    std::vector<void*> data;
    // Keeps the data of each notification as it arrives, so that its count and value can be
    // checked after the call.
    heard.during = [&](CUIKNotification* n) { data.push_back(n->GetData()); };

    EXPECT_EQ(CreateScriptOnObject(nullptr), nullptr);
    EXPECT_EQ(CreateScriptOnObject(CreateQzObject("plain")), nullptr);
    // Both refusals must stay silent: observers hear of a script only when one was made.
    EXPECT_EQ(heard.heard, 0);

    Qz3dEntity* box = CreateQz3dEntity("Box");
    QzBehavior* script = CreateScriptOnObject(box);
    ASSERT_NE(script, nullptr);
    EXPECT_STREQ(script->GetName(), "Box script");
    EXPECT_EQ(script->GetType(), QZBEHAVIOR_TYPE_SCRIPT);
    // Not using a function makes the script a graph, to which building blocks can be added.
    EXPECT_EQ(script->IsUsingFunction(), 0u);
    EXPECT_EQ(script->GetCompatibleClassID(), QZCID_BEOBJECT);
    ASSERT_EQ(script->GetInputCount(), 1);
    EXPECT_STREQ(script->GetInput(0)->GetName(), "Start");
    EXPECT_EQ(box->GetScriptCount(), 1);
    EXPECT_EQ(box->GetScript(0), script);
    EXPECT_EQ(NewLines(), std::vector<std::string>{"Script Added To : Box"});
    ASSERT_EQ(data.size(), 1u);
    // The notification carries the script's id in its data pointer, not the address of the script,
    // so a receiver must look the object up by id.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data[0]), script->GetID());

    // An unnamed object gives its script the class text and id.
    Qz3dEntity* unnamed = CreateQz3dEntity(nullptr);
    QzBehavior* second = CreateScriptOnObject(unnamed);
    ASSERT_NE(second, nullptr);
    char expected[64];
    // The expected name is built from the actual id, because this test does not control which id
    // the object gets.
    std::snprintf(expected, sizeof expected, "3D Entity_%x script", static_cast<unsigned>(unnamed->GetID()));
    EXPECT_STREQ(second->GetName(), expected);
    // The recorder lives on this test's stack, so it is unregistered before it goes out of scope.
    app.center->RemoveObserver(&heard, 6);
}
