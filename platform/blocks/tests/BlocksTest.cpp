// The blocks of the sample compositions in scripts, run frame by frame on
// the real engine: a turning entity, a wait for a message, a material's
// colour, the active camera and a bar scaled by a level attribute.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzRenderManager.h"
#include "QzTestEngine.h"
#include "WyColor.h"
#include "WyVector.h"
#include "win/winuser.h"
#include "blocks/Blocks.h"

namespace {

// The parameter type the level test registers its attribute with; the values are then written from
// a plain float.
constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};

// The fixture holds a running engine; Script wires one or two blocks into a graph on an owner, the
// test fills in the block inputs, and ExecuteBehaviors then plays single frames.
class Blocks : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is a member, so it has been constructed before SetUp runs; a fatal check here
        // keeps the later steps from using an engine that did not start.
        ASSERT_TRUE(engine_.Started());
        ASSERT_EQ(QzParseDll(ZELK_BLOCKS_DIR), QZ_OK);
        // Looking up the declarations now makes a block absent from the DLL fail here, before
        // Block tries to create it by the same GUID.
        for (QzGUID g : {zblocks::kRotate, zblocks::kWaitMessage, zblocks::kSetDiffuse, zblocks::kSetAsActiveCamera,
                         zblocks::kScaleByAttribute})
            ASSERT_NE(QzGetObjectDeclarationFromGuid(g), nullptr);
    }
    // A script on `owner`: Start -> first block -> second block (when given).
    QzBehavior* Script(QzBeObject* owner, QzGUID first, QzBehavior** a, QzGUID second = {}, QzBehavior** b = nullptr) {
        QzBehavior* script = CreateQzBehavior("script");
        script->UseGraph();
        script->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        script->AddInput("Start");
        *a = Block(first);
        script->AddSubBehavior(*a);
        // This has to come before SetText, which writes through each input's direct source.
        zblocks::GiveInputSources(script, *a);
        Link(script, script->GetInput(0), (*a)->GetInput(0));
        if (b) {
            *b = Block(second);
            script->AddSubBehavior(*b);
            zblocks::GiveInputSources(script, *b);
            Link(script, (*a)->GetOutput(0), (*b)->GetInput(0));
        }
        // The owner receives a finished graph. Activating it runs no block yet, so a test can
        // still set inputs after Script returns and before the first frame.
        EXPECT_EQ(owner->AddScript(script), QZ_OK);
        script->Activate(1, 1);
        return script;
    }
    static QzBehavior* Block(QzGUID guid) {
        QzBehavior* b = CreateQzBehavior(nullptr);
        // A non-fatal check, because gtest's ASSERT macros need a function returning void and this
        // one returns the block.
        EXPECT_EQ(b->InitFromGuid(guid), 0);
        return b;
    }
    static void Link(QzBehavior* script, QzBehaviorIO* from, QzBehaviorIO* to) {
        QzBehaviorLink* l = CreateQzBehaviorLink("link");
        l->SetInBehaviorIO(from);
        l->SetOutBehaviorIO(to);
        // With both delays at zero the signal passes on within the frame; the message test relies
        // on this when it expects the colour one frame after the click.
        l->SetInitialActivationDelay(0);
        l->SetActivationDelay(0);
        script->AddSubBehaviorLink(l);
    }
    static void SetText(QzBehavior* b, int i, const char* text) {
        // Values are given as text in the notation of the parameter's type. A failed ASSERT leaves
        // only SetText, not the calling test.
        ASSERT_EQ(b->GetInputParameter(i)->GetDirectSource()->SetStringValue(const_cast<char*>(text)), QZ_OK);
    }
    // The options are filled in by a lambda called on the spot, since a member initializer has to
    // be a single expression. The camera test needs the window for its render context.
    qztest::Engine engine_{[] {
        qztest::EngineOptions o;
        o.shown = true;
        return o;
    }()};
};

TEST_F(Blocks, RotateTurnsItsOwnerAtItsRateEveryFrame) {
    Qz3dEntity* e = CreateQz3dEntity("turning");
    QzBehavior* rotate = nullptr;
    Script(e, zblocks::kRotate, &rotate);
    SetText(rotate, zblocks::kRotateAngle, "0:90");  // a quarter turn a second
    WyVector dir, up;
    e->GetOrientation(&dir, &up);
    // The baseline: an entity that has not been turned looks along +z, so the later x component
    // comes from the block alone.
    EXPECT_NEAR(dir.z, 1.0f, 1e-5f);
    // The argument is in milliseconds: 500 ms at 90 degrees a second is 45 degrees, and both
    // components become sqrt(0.5), about 0.7071, in size.
    e->ExecuteBehaviors(500);
    e->GetOrientation(&dir, &up);
    // The absolute value leaves the sense of the turn open; only its size is checked.
    EXPECT_NEAR(std::fabs(dir.x), std::sqrt(0.5f), 1e-4f) << "45 degrees after half a second";
    EXPECT_NEAR(dir.z, std::sqrt(0.5f), 1e-4f);
    e->ExecuteBehaviors(500);
    e->GetOrientation(&dir, &up);
    EXPECT_NEAR(std::fabs(dir.x), 1.0f, 1e-4f) << "still active: the next frame turns it on";
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "about the vertical axis";
}

TEST_F(Blocks, WaitMessageFiresOnceItsOwnerReceivesTheMessageThenSetDiffuseColoursTheMaterial) {
    Qz3dEntity* e = CreateQz3dEntity("clicked");
    QzMaterial* m = CreateQzMaterial(const_cast<char*>("paint"));
    // Starting from pure red, painting green moves r from 1 to 0 and g from 0 to 1, so either
    // channel shows whether the second block ran.
    m->SetDiffuse(1.0f, 0.0f, 0.0f, 1.0f);
    QzBehavior *wait = nullptr, *paint = nullptr;
    Script(e, zblocks::kWaitMessage, &wait, zblocks::kSetDiffuse, &paint);
    SetText(wait, zblocks::kWaitMessageName, "OnClick");
    QZ_ID material = m->GetID();
    // The input holds the material by its object id, not by pointer.
    paint->GetInputParameter(zblocks::kSetDiffuseMaterial)->GetDirectSource()->SetValue(&material, 0);
    SetText(paint, zblocks::kSetDiffuseColor, "0,255,0,255");
    QzMessageManager* messages = QzGetMessageManager();
    const int click = messages->AddMessageType("OnClick");
    const int other = messages->AddMessageType("OnDblClick");

    // The first frame takes Start into the wait block, which registers itself as the one waiter on
    // the click type. The messages are sent only after that.
    e->ExecuteBehaviors(16);
    EXPECT_EQ(messages->GetWaitCount(click), 1);
    QzSendMessageSingle(other, e, nullptr);
    // Sending only queues the message for this test's purposes; Process runs before the next frame
    // so that the block can see the result.
    messages->Process();
    e->ExecuteBehaviors(16);
    WyColor c{};
    m->GetDiffuse(&c);
    EXPECT_EQ(c.r, 1.0f) << "another message does not wake it";
    QzSendMessageSingle(click, e, nullptr);
    messages->Process();
    // The wait is already withdrawn once the message has been processed, before the block runs
    // again.
    EXPECT_EQ(messages->GetWaitCount(click), 0);
    // In this frame the wait block fires its output and the linked block paints: the text
    // 0,255,0,255 arrives as the float colour 0, 1, 0, 1.
    e->ExecuteBehaviors(16);
    m->GetDiffuse(&c);
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.g, 1.0f);
}

TEST_F(Blocks, SetAsActiveCameraMakesItsOwnerTheViewpointOfEveryContext) {
    RECT r{};
    GetClientRect(engine_.Window(), &r);
    QzRenderContext* rc =
        QzGetRenderManager()->CreateRenderContext(QZRECT{0, 0, r.right, r.bottom}, engine_.Window(), "rc");
    ASSERT_NE(rc, nullptr);
    QzCamera* camera = CreateQzCamera("eye");
    QzBehavior* block = nullptr;
    Script(camera, zblocks::kSetAsActiveCamera, &block);
    // Activating the script has not touched the context; the camera is attached only when a frame
    // runs.
    EXPECT_EQ(rc->GetAttachedCamera(), nullptr);
    camera->ExecuteBehaviors(16);
    EXPECT_EQ(rc->GetAttachedCamera(), camera);
    // On anything but a camera it does nothing.
    rc->DetachViewpointFromCamera();
    // The context was detached just before, so a null camera after this entity's frame shows that
    // the block attached nothing.
    Qz3dEntity* plain = CreateQz3dEntity("plain");
    Script(plain, zblocks::kSetAsActiveCamera, &block);
    plain->ExecuteBehaviors(16);
    EXPECT_EQ(rc->GetAttachedCamera(), nullptr);
}

TEST_F(Blocks, ScaleByAttributeFollowsTheLevelsProgress) {
    QzLevel* level = CreateQzLevel("level");
    // The block reads its attribute from the current level, so this must be set before the first
    // frame.
    QzSetCurrentLevel(level);
    QzAttributeManager* attributes = QzGetAttributeManager();
    // The type is registered for levels and has to exist before SetAttribute can put it on one.
    const int type = attributes->RegisterNewAttributeType("Progress", kFloat, QZCID_LEVEL, 0);
    ASSERT_GE(type, 0);
    ASSERT_NE(QzObjectAttributes::SetAttribute(level, type), 0);
    QzParameterOut* progress = QzObjectAttributes::GetAttributeParameter(level, "Progress");
    ASSERT_NE(progress, nullptr);
    Qz3dEntity* bar = CreateQz3dEntity("bar");
    QzBehavior* block = nullptr;
    Script(bar, zblocks::kScaleByAttribute, &block);
    struct Case {
        float progress;
        float x;
    };
    // The same script runs once per case, so the value has to be read again each frame. Progress
    // 0.25 gives x = 0.25, while 2.0 is held at 1.0.
    for (Case c : {Case{0.25f, 0.25f}, Case{0.5f, 0.5f}, Case{2.0f, 1.0f}}) {
        float v = c.progress;
        progress->SetValue(&v, 0);
        bar->ExecuteBehaviors(16);
        WyVector s;
        bar->GetScale(&s);
        EXPECT_NEAR(s.x, c.x, 1e-5f) << c.progress;
        // Only x follows the attribute; the bar keeps its height.
        EXPECT_NEAR(s.y, 1.0f, 1e-5f);
    }
    // A level without the attribute leaves the scale as it is.
    QzSetCurrentLevel(CreateQzLevel("other"));
    // The last case left x at 1.0, so a missing attribute taken as zero would show up here.
    bar->ExecuteBehaviors(16);
    WyVector s;
    bar->GetScale(&s);
    EXPECT_NEAR(s.x, 1.0f, 1e-5f);
}

}  // namespace
