// States of elements that other tests do not reach: the comment's resize
// action, status icons over a graph tree, a container without engine
// behavior, pin centres on a snapping grid, descendant counts, the icon cell
// of a local box, and erasing an element.
#include <gtest/gtest.h>

#include "Qz2/QzParameterManager.h"
#include "model_fixture.h"
#include "schematic/model/VGrid.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VParam.h"
#include "schematic/model/VShapes.h"
#include "uikit/UIKString.h"

using vtest::App;
using vtest::Canvas;
using vtest::ContainerOf;
using vtest::MakeContainer;

namespace {

int theResizeSteps = 0;

// Counts its calls, so the test can tell that a press ran the action's step and not merely that
// the action was registered.
int ResizeStep(CUIKAction*, int, void*) {
    ++theResizeSteps;
    return 0;
}

}  // namespace

// Two conditions must both hold for a press to start the action: child 16 is the active one and
// the comment is not minimized. Each is broken once in turn before the press that succeeds.
TEST(VComment, PressingItsRectangleStartsTheResizeActionOnceOpen) {
    App app;
    ASSERT_EQ(app.actions->CreateAction(CUIKString("Sc ResizePostIt"), CUIKString("Resize"), CUIKString(""), ResizeStep,
                                        2, nullptr, 0),
              0);
    auto* node = new VNode;
    auto* comment = new VComment;
    node->SetObject(comment);
    // Build creates the children, so it must come before the lookups by id.
    comment->Build();
    comment->SetActiveChild(comment->FindChildById(17));
    comment->OnMouseDown();
    EXPECT_EQ(app.actions->IsActionRunning(CUIKString("Sc ResizePostIt")), 0);
    comment->SetActiveChild(comment->FindChildById(16));
    comment->SetMinimized(1);
    comment->OnMouseDown();
    EXPECT_EQ(app.actions->IsActionRunning(CUIKString("Sc ResizePostIt")), 0);
    comment->SetMinimized(0);
    comment->OnMouseDown();
    EXPECT_NE(app.actions->IsActionRunning(CUIKString("Sc ResizePostIt")), 0);
    EXPECT_EQ(theResizeSteps, 1);
    // The action is still running after the press and is stopped before the comment it works on is
    // released.
    app.actions->StopAction(CUIKString("Sc ResizePostIt"));
    node->Release();
}

TEST(VBehaviorContainer, IconsOverATreeTakeTheInnerBehaviorsFirstBits) {
    App app;
    QzBehavior* sb = nullptr;
    VNode* script = MakeContainer("script", &sb);
    ContainerOf(script)->SetType(VT_SCRIPT);
    QzBehavior* ob = nullptr;
    VNode* outer = MakeContainer("outer", &ob);
    ContainerOf(outer)->SetRect(0, 0, 100, 60);
    QzBehavior* ib = nullptr;
    VNode* inner = MakeContainer("inner", &ib);
    // Only the innermost behavior gets the two flags, added to those it already has, so icon bits
    // on the outer one must have come up from below.
    ib->SetFlags(ib->GetFlags() | 0x10000 | 0x80000);
    script->AddChild(outer);
    outer->AddChild(inner);
    // One call on the root refreshes the whole tree. The inner element shows bits 1 and 16, the
    // outer one takes over just bit 1, and the script shows none.
    EXPECT_EQ(ContainerOf(script)->UpdateFlagIconsTree(), 1);
    EXPECT_EQ(ContainerOf(script)->GetFlagIconBits(), 0u);  // scripts show none
    EXPECT_EQ(ContainerOf(outer)->GetFlagIconBits(), 1u);
    EXPECT_EQ(ContainerOf(inner)->GetFlagIconBits(), 1u | 16u);
    ASSERT_NE(ContainerOf(outer)->FindChildById(0x50), nullptr);
    // Icon children are numbered from 0x50 by bit position: bit value 1 is position 0 and gives
    // 0x50, bit value 16 is position 4 and gives 0x54.
    EXPECT_EQ(static_cast<VBitmapShape*>(ContainerOf(inner)->FindChildById(0x54)->GetObject())->GetIcon(), 54);
    // Children are released before their parents here.
    inner->Release();
    outer->Release();
    script->Release();
}

TEST(VBehaviorContainer, WithoutAnEngineBehaviorItSaysSoAndDropsItsIcons) {
    App app;
    app.WithStatusBar();
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("orphan", &b);
    auto* c = ContainerOf(node);
    // The breakpoint is set while the engine behavior is still connected, so its mark exists when
    // the connection is cut below.
    c->SetBreakpoint();
    ASSERT_NE(c->FindChildById(0x55), nullptr);
    // Id 0 disconnects the element from its behavior. Calls that need the behavior then answer 0
    // or null, and the status bar gets a message, while shortcut ids are still counted because the
    // element keeps them itself.
    c->SetQzID(0);
    c->AddShortcutId(5);
    EXPECT_EQ(c->GetLocalParameterCount(), 0);
    EXPECT_NE(app.Lines().find("behavior / script <noname> has any QzBehavior connected : you should delete it"),
              std::string::npos);
    EXPECT_EQ(c->GetShortcutCount(), 1);
    EXPECT_EQ(c->AddShortcut(0, 0, b, VPL_MODE_NAME, 0, -1), nullptr);
    EXPECT_EQ(c->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAME, 0), nullptr);
    // Clearing must remove the mark even though there is no behavior left to ask.
    c->ClearBreakpoint();
    EXPECT_EQ(c->FindChildById(0x55), nullptr);
    node->Release();
}

TEST(VNode, PinCentresSnapToTheirCellAndDescendantsCount) {
    App app;
    VGrid grid;
    grid.SetSnapping(1);
    auto* pinNode = new VNode;
    auto* pin = new VParamIn(0x3000);
    pinNode->SetObject(pin);
    pin->BuildShape(0);  // (0, 0, 20, 7)
    pinNode->SetPosition(VPointF(23, 47));
    // The 20 by 7 shape at (23, 47) has its centre at 23 + 10 = 33 and 47 + 3.5 = 50.5. With the
    // snapping grid set below, the same pin answers (30, 50) without having been moved.
    EXPECT_TRUE(pinNode->GetCenter() == VPointF(33, 50.5f));
    pinNode->SetGrid(&grid);
    EXPECT_TRUE(pinNode->GetCenter() == VPointF(30, 50));
    pinNode->Release();

    auto* root = new VNode;
    root->SetObject(new VRectangle);
    auto* a = new VNode;
    a->SetObject(new VText);
    auto* b = new VNode;
    b->SetObject(new VText);
    root->AddChild(a);
    a->AddChild(b);
    int count = 0;
    CUIKList listed;
    // The count covers the whole subtree, both the child and the grandchild, while the list
    // receives only one of the two. Callers must not take the list's length for the count.
    EXPECT_EQ(root->CountDescendantsOfType(VT_TEXT, &count, &listed), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(listed.GetCount(), 1);
    // Without a counter and a list the call is refused with -1001.
    EXPECT_EQ(root->CountDescendantsOfType(VT_TEXT, nullptr, nullptr), -1001);
    b->Release();
    a->Release();
    root->Release();
}

TEST(VParamLocal, ABreakpointTakesTheIconCellBeforeShortcuts) {
    App app;
    QzBehavior* b = nullptr;
    VNode* node = MakeContainer("cells", &b);
    auto* c = ContainerOf(node);
    VNode* boxNode = c->AddLocalParameter(0, 0, nullptr, VPL_MODE_NAMEVALUE, 0);
    auto* box = static_cast<VParamLocal*>(boxNode->GetObject());
    box->UpdateShape(0, 1, 0);
    ASSERT_NE(box->FindChildById(VLID_LOCAL_ICON), nullptr);
    // Name "local 0 :" (77 wide unmeasured: 100) then the value "0" (40).
    EXPECT_TRUE(box->GetRect() == VRectF(0, 0, 120, 20));
    EXPECT_TRUE(box->FindChildById(VLID_LOCAL_VALUE)->GetPosition() == VPointF(101, 0));
    VNode* other = c->AddShortcut(0, 40, b->GetLocalParameter(0), VPL_MODE_NAME, 0, -1);
    box->AddShortcut(other);
    // Adding the shortcut already changes the box's shape: the icon is gone although the test has
    // not called UpdateShape again.
    EXPECT_EQ(box->FindChildById(VLID_LOCAL_ICON), nullptr);
    box->SetBreakpoint();
    // The last argument forces a rebuild. Mode and variant are the same as before, so without it
    // the new breakpoint would not show up in the shape.
    box->UpdateShape(0, 1, 1);
    EXPECT_NE(box->FindChildById(VLID_BREAKPOINT_MARK), nullptr);
    EXPECT_EQ(box->FindChildById(VLID_SHORTCUT_MARK), nullptr);
    EXPECT_EQ(box->FindChildById(VLID_LOCAL_ICON), nullptr);
    // Rebuilt only when the mode or the variant changes, or when forced.
    VNode* text = box->FindChildById(VLID_LOCAL_NAME);
    box->UpdateShape(0, 1, 0);
    // The same node pointer shows that the children were kept and not rebuilt.
    EXPECT_EQ(box->FindChildById(VLID_LOCAL_NAME), text);
    node->Release();
}

TEST(VObject, EraseFillsTheScreenRectangleWithTheBackground) {
    App app;
    VRectangle r;
    // At scale 2 the half units become whole pixels: 10.5 gives 21 and 5.5 gives 11, so 21 * 11 =
    // 231 pixels must differ from the white canvas, with no partly covered edge.
    r.SetRect(0, 0, 10.5f, 5.5f);
    r.SetBackColor(0x123456);  // the element's own fill is not the background
    Canvas c(40, 40);
    r.Erase(&c.dc, VPointF(0, 0), VPointF(5, 5), 2.0f);
    EXPECT_EQ(c.CountNot(0xFFFFFF), 21 * 11);
    EXPECT_EQ(c.At(10, 10), VManager::GetBackgroundColor());
    EXPECT_EQ(VManager::GetBackgroundColor(), GetUIColor(2));
}
