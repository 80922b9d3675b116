// The isolate button of the top bar: a click shows the selected behavior
// alone in its graph (even one nested in another behavior, whose script's
// local parameter boxes go too), the next click shows everything again, and
// a graph saved while a behavior is shown alone comes back so.
#include <cstdlib>

#include "SchematicFixture.h"
#include "Qz2/QzObjectArray.h"
#include "host/Notifications.h"
#include "schematic/model/VBehaviorContainer.h"
#include "uikit/UIKButton.h"

namespace {

using stest::Schematic;

class Isolation : public Schematic {
protected:
    void SetUp() override {
        Schematic::SetUp();
        outer = AddGraphBehavior(scriptNode, "Outer", 180, 40, 420, 300);
        inner = AddGraphBehavior(outer, "Inner", 220, 100, 160, 100);
        other = AddGraphBehavior(scriptNode, "Other", 700, 60, 120, 80);
        local = static_cast<VBehaviorContainer*>(scriptNode->GetObject())->AddLocalParameter(700, 250, nullptr, 0, 1);
        ASSERT_NE(local, nullptr);
        Window()->Draw(nullptr, true, nullptr, false);
    }

    CUIKButton* Button() { return dynamic_cast<CUIKButton*>(frame->GetControl(kTbIsolate)); }
    // A click on the button, as the mouse gives it.
    void Click() {
        CUIKButton* button = Button();
        ASSERT_NE(button, nullptr);
        HWND hwnd = button->GetCWnd()->GetSafeHwnd();
        ::SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        ::SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
        Idle();
        Window()->Draw(nullptr, true, nullptr, false);
    }
    // Whether a pixel within 8 of `p` differs between the pictures (a small
    // box's outline).
    static bool ChangedNear(const Picture& a, const Picture& b, POINT p) {
        for (const POINT& c : Changes(a, b))
            if (std::abs(c.x - p.x) <= 8 && std::abs(c.y - p.y) <= 8) return true;
        return false;
    }
    static QzBehavior* EngineOf(VNode* node) { return static_cast<VBehavior*>(node->GetObject())->GetQzBehavior(); }

    VNode* outer = nullptr;
    VNode* inner = nullptr;
    VNode* other = nullptr;
    VNode* local = nullptr;
};

TEST_F(Isolation, TheButtonShowsTheSelectedBehaviorAloneAndThenEverythingAgain) {
    view->GetSelection().SelectOnly(view->GetVectorWindow(), inner, 0);
    Window()->Draw(nullptr, true, nullptr, false);
    const Picture all = Snap();
    const POINT otherAt = CenterOf(other), localAt = CenterOf(local), innerAt = CenterOf(inner);
    ASSERT_NE(all.At(otherAt), all.At(POINT{otherAt.x, 2})) << "the other box is drawn over the ground";

    Click();
    EXPECT_EQ(Button()->GetCheck(), 1);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, static_cast<std::int32_t>(inner->GetID()));
    const Picture alone = Snap();
    EXPECT_NE(alone.At(otherAt), all.At(otherAt)) << "a box beside it is gone from the screen";
    EXPECT_TRUE(ChangedNear(all, alone, localAt)) << "the script's local parameter box is gone";
    EXPECT_EQ(alone.At(innerAt), all.At(innerAt)) << "the isolated box stays";
    EXPECT_FALSE(other->IsVisible());
    EXPECT_FALSE(local->IsVisible());
    EXPECT_TRUE(inner->IsVisible());
    EXPECT_TRUE(scriptNode->IsVisible());

    Click();
    EXPECT_EQ(Button()->GetCheck(), 0);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, 0);
    const Picture again = Snap();
    EXPECT_TRUE(Changes(all, again).empty()) << "everything is drawn as before";

    // Without a behavior selected the button isolates nothing.
    view->GetSelection().DeselectAll(view->GetVectorWindow(), 0, 0);
    Click();
    EXPECT_EQ(Button()->GetCheck(), 0);
    EXPECT_TRUE(other->IsVisible());
}

// The isolated behavior deleted, the button no longer shows anything alone.
TEST_F(Isolation, DeletingTheIsolatedBehaviorReleasesTheButton) {
    view->GetSelection().SelectOnly(view->GetVectorWindow(), inner, 0);
    Click();
    ASSERT_EQ(Button()->GetCheck(), 1);
    view->GetSelection().SelectOnly(view->GetVectorWindow(), inner, 0);
    view->GetSelection().DeleteSelection(view->GetVectorWindow(), 1);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, 0);
    EXPECT_EQ(Button()->GetCheck(), 0);
}

TEST_F(Isolation, AGraphSavedWhileABehaviorIsAloneComesBackSo) {
    view->GetSelection().SelectOnly(view->GetVectorWindow(), inner, 0);
    Click();
    ASSERT_FALSE(other->IsVisible());
    QzBehavior* innerBehavior = EngineOf(inner);
    QzBehavior* otherBehavior = EngineOf(other);

    // Save, as the composition's save asks it (the graphs go with their
    // scripts), then read again into an emptied view.
    SendUINotification(UINotify::SaveBegin, nullptr, nullptr);
    ASSERT_NE(script->GetInterfaceChunk(), nullptr);
    view->ResetView();
    ASSERT_EQ(GetNodeFromQzObject(innerBehavior), nullptr);
    EXPECT_EQ(Button()->GetCheck(), 0) << "an emptied view shows nothing alone";
    QzObjectArray* batch = CreateQzObjectArray();
    batch->InsertRear(script);
    view->GetPersistence().AddScriptsOfObjects(view->GetVectorWindow(), batch, 0);
    DeleteQzObjectArray(batch);
    Window()->Draw(nullptr, true, nullptr, false);

    VNode* innerBack = GetNodeFromQzObject(innerBehavior);
    VNode* otherBack = GetNodeFromQzObject(otherBehavior);
    ASSERT_NE(innerBack, nullptr);
    ASSERT_NE(otherBack, nullptr);
    EXPECT_EQ(static_cast<VBehavior*>(innerBack->GetObject())->IsIsolated(), 1);
    EXPECT_EQ(view->GetIsolation().isolatedBehavior, static_cast<std::int32_t>(innerBack->GetID()));
    EXPECT_EQ(Button()->GetCheck(), 1);
    EXPECT_FALSE(otherBack->IsVisible());
    EXPECT_TRUE(innerBack->IsVisible());
    const Picture alone = Snap();

    // The button then shows the rest again.
    Click();
    EXPECT_TRUE(otherBack->IsVisible());
    const Picture all = Snap();
    const POINT otherAt = CenterOf(otherBack);
    EXPECT_NE(alone.At(otherAt), all.At(otherAt));
}

}  // namespace
