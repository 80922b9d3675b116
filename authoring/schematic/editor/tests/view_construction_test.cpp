// The view's construction: the toolbar's 29 items and where they sit, the
// vector window under it, the layout on resize, closing and the reference
// count.
#include <vector>

#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "SchematicFixture.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"

namespace {

using stest::Schematic;

// One expected toolbar item: the id and name are passed together to GetGraphicItem, and kind is
// compared with GetKind. Rows of kind 2 must also have a CUIKButton as their control.
struct ItemCase {
    UINT id;
    const char* name;
    int kind;
};

// The number checked at the end counts the rows of this table, so adding or removing a row means
// changing the 29 too. The button with id 54 is not in this table; the placement test below looks
// it up.
TEST_F(Schematic, TheToolbarHoldsItsTwentyNineItems) {
    const ItemCase items[] = {
        {36, "popup", 4},     {9, "", 0},
        {6, "Free Space", 0}, {8, "", 10},
        {4096, "0", 10},      {85, "Context", 11},
        {35, "selection", 5}, {4097, "1", 10},
        {68, "M", 2},         {69, "M", 2},
        {55, "FilterBox", 2}, {32, "l", 2},
        {4098, "2", 10},      {64, "M", 2},
        {65, "M", 2},         {66, "M", 2},
        {67, "M", 2},         {4099, "3", 10},
        {50, "G", 2},         {60, "P", 2},
        {61, "P", 2},         {52, "Draw link delay", 2},
        {59, "P", 2},         {4100, "4", 10},
        {25, "p", 2},         {18, "z", 2},
        {4101, "5", 10},      {62, "RD", 2},
        {53, "Trace Off", 2},
    };
    int count = 0;
    for (const ItemCase& c : items) {
        CUIKGraphicItem* item = frame->GetGraphicItem(c.id, c.name);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetKind(), c.kind) << c.id;
        // An item and its control are separate lookups: GetGraphicItem takes id and name,
        // GetControl the id alone. A button needs both to answer.
        if (c.kind == 2) {
            EXPECT_NE(dynamic_cast<CUIKButton*>(frame->GetControl(c.id)), nullptr) << c.id;
        }
        ++count;
    }
    EXPECT_EQ(count, 29);
    // The popup's row has kind 4, which the loop's button check passes over, so its control's type
    // is checked here.
    EXPECT_NE(dynamic_cast<CUIKPopupMenu*>(frame->GetControl(kTbPopup)), nullptr);
}

TEST_F(Schematic, ToolbarItemsSitInTheirColumnsWithTheirTooltipsAndBitmaps) {
    // Edges are compared one by one with GetRect. From the selection box on, each row starts four
    // pixels after the previous one ends: selection ends at 326, the separator is 330 to 331, the
    // next button starts at 335. Widening one item therefore shifts the expected left and right of
    // every row after it.
    struct Place {
        UINT id;
        const char* name;
        // The client area's top is 0: the rows of the buttons measured from
        // it and those of the other items are the same numbers.
        int left, top, right, bottom;
        // An index handed to GetUIColor, not a colour value, so the check follows whatever palette
        // that function answers with.
        int color;  // UI colour
        const char* tooltip;
        // Zero stands in the rows of ids 85 and 35, whose kinds are 11 and 5; neither branch below
        // compares a bitmap for them.
        UINT bitmap;  // a button's up bitmap, or a bitmap item's one
    };
    const Place places[] = {
        {8, "", 1, 1, 7, 20, 2, "", 834},
        {4096, "0", 7, 1, 8, 20, 2, "", 705},
        {85, "Context", 11, 1, 136, 16, 7, "", 0},
        {35, "selection", 146, 4, 326, 16, 0, "Selected object name", 0},
        {4097, "1", 330, 1, 331, 20, 2, "", 705},
        {68, "M", 335, 1, 352, 18, 2, "Expand selected scripts", 976},
        {69, "M", 356, 1, 373, 18, 2, "Collapse selected scripts", 978},
        {55, "FilterBox", 377, 1, 396, 20, 3, "Open/close filter Box", 777},
        {32, "l", 400, 2, 466, 19, 0, "Link parameters function (Shortcut : <L> key) ", 865},
        {4098, "2", 470, 1, 471, 20, 2, "", 705},
        {64, "M", 475, 2, 541, 19, 2, "Show all scripts", 1136},
        {65, "M", 545, 2, 611, 19, 2, "hide all scripts", 1124},
        {66, "M", 615, 2, 681, 19, 2, "Hide selected scripts", 1128},
        {67, "M", 685, 2, 751, 19, 2, "Hide unselected scripts", 1132},
        {4099, "3", 755, 1, 756, 20, 2, "", 705},
        {50, "G", 760, 1, 777, 20, 3, "Show / hide grid", 965},
        {60, "P", 781, 1, 798, 20, 3, "Show / hide scripts left part", 989},
        {61, "P", 802, 1, 819, 20, 3, "Show / hide control points", 992},
        {52, "Draw link delay", 823, 1, 840, 20, 0, "Show / hide Links delays", 1002},
        {59, "P", 844, 1, 861, 20, 3, "Show / hide priorities", 972},
        {4100, "4", 865, 1, 866, 20, 2, "", 705},
        {25, "p", 870, 1, 887, 18, 0, "Reset zoom value and window origin", 877},
        {18, "z", 891, 1, 908, 18, 0, "Zoom action", 893},
        {4101, "5", 912, 1, 913, 20, 2, "", 705},
        {62, "RD", 917, 1, 934, 20, 3, "Debugging Tools", 1080},
        {53, "Trace Off", 938, 2, 1004, 19, 0, "Trace mode", 885},
        // The isolate button, after the toolbar's own items, with pictures of
        // its own: the filter box's Delete and Goto have theirs.
        {54, "ALONE", 1008, 2, 1074, 19, 0, "Show the selected behavior alone", 1237},
    };
    for (const Place& c : places) {
        // The checks in this loop print no id of their own; the trace adds the row's id to each
        // failure.
        SCOPED_TRACE(c.id);
        CUIKGraphicItem* item = frame->GetGraphicItem(c.id, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetRect().left, c.left);
        EXPECT_EQ(item->GetRect().top, c.top);
        EXPECT_EQ(item->GetRect().right, c.right);
        EXPECT_EQ(item->GetRect().bottom, c.bottom);
        EXPECT_EQ(item->GetColor(), GetUIColor(c.color));
        EXPECT_STREQ(static_cast<const char*>(item->GetTooltip()), c.tooltip);
        // A button's picture belongs to the window button behind its control, so it is read
        // through GetWinButton. An item of kind 10 carries its bitmap id itself.
        if (item->GetKind() == 2) {
            auto* button = dynamic_cast<CUIKButton*>(frame->GetControl(c.id));
            ASSERT_NE(button, nullptr);
            ASSERT_NE(button->GetWinButton(), nullptr);
            EXPECT_EQ(button->GetWinButton()->GetBitmapID(0), c.bitmap);
        } else if (item->GetKind() == 10) {
            EXPECT_EQ(static_cast<UINT>(item->GetBitmapID()), c.bitmap);
        }
    }
}

TEST_F(Schematic, TheToolbarsBandCaptionAndSelectionHaveTheirLooks) {
    CUIKGraphicItem* band = frame->GetGraphicItem(kTbBackground, "");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->GetColor(), GetUIColor(7));
    EXPECT_EQ(band->GetBackColor(), GetUIColor(3));
    CUIKGraphicItem* strip = frame->GetGraphicItem(kTbFreeSpace, "Free Space");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetColor(), GetUIColor(6));
    CUIKGraphicItem* context = frame->GetGraphicItem(kTbContext, "Context");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetBackColor(), GetUIColor(7));
    EXPECT_EQ(context->GetTextColor(), GetUIColor(0));
    EXPECT_EQ(context->GetFontIndex(), 1);
    CUIKGraphicItem* selection = frame->GetGraphicItem(kTbSelection, "selection");
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->GetControl(), nullptr);
    COLORREF c[5] = {};
    // GetColors fills five separate outputs, and their order here must match the palette indices
    // in expected: the first is compared with colour 7, the second with colour 0, and so on.
    selection->GetControl()->GetColors(&c[0], &c[1], &c[2], &c[3], &c[4]);
    const int expected[5] = {7, 0, 7, 3, 7};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c[i], GetUIColor(expected[i])) << i;
    // The whole toolbar is compared with a kept picture as well, which covers what the single
    // property checks above do not read.
    EXPECT_TRUE(zelktest::MatchesPicture(ToolbarPicture(), stest::Kept("toolbar")));
}

// The check state does not simply equal the setting. The grid button is checked when its setting
// is 1, while the left-part button is checked when its setting is 0 and the control-points button
// is unchecked when its setting is 1. ApplySettings must also bring the global ScriptLeftPartWidth
// to 0, which moves the drawing.
TEST_F(Schematic, ButtonChecksFollowTheSettingsApplied) {
    theSchematicSettings.showScriptLeftPart = 0;
    theSchematicSettings.showGrid = 1;
    theSchematicSettings.showControlPoints = 1;
    view->ApplySettings();
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbLeftPart), 1);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbGrid), 1);
    EXPECT_EQ(GetSchematicButtonCheck(view->GetWindow(), kTbControlPoints), 0);
    EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 0.0f);
    EXPECT_TRUE(zelktest::MatchesPicture(FramePicture(), stest::Kept("view-grid-and-no-left-part")));
}

// The vector window's top left in the frame's client area: seven pixels in,
// under the toolbar's 21.
POINT ExpectVectorWindowUnderTheToolbar(CUIKWindow* frame, HWND vector) {
    RECT client{0, 0, 0, 0};
    frame->GetClientRect(&client);
    RECT w{0, 0, 0, 0};
    ::GetWindowRect(vector, &w);
    // GetWindowRect answers in screen coordinates, so the corner is converted in place to the
    // frame's client coordinates before it is compared. The converted corner is returned so that a
    // caller can add the window's size to it.
    POINT topLeft{w.left, w.top};
    ::ScreenToClient(frame->GetWnd()->GetSafeHwnd(), &topLeft);
    EXPECT_EQ(topLeft.x, client.left + 7);
    EXPECT_EQ(topLeft.y, client.top + 21);
    return topLeft;
}

TEST_F(Schematic, AfterAResizeTheVectorWindowSitsUnderTheToolbar) {
    // The second size is smaller in both directions, so the layout has to shrink the window and
    // not only grow it.
    for (const SIZE& s : {SIZE{900, 500}, SIZE{640, 300}}) {
        frame->GetWnd()->MoveWindow(0, 0, s.cx, s.cy, TRUE);
        // The view is handed the size event directly. MoveWindow takes the outer size, so the
        // expectations below come from the client rectangle read afterwards, not from s.
        view->HandleViewEvent(view, frame, WM_SIZE, 0, MAKELPARAM(s.cx, s.cy));
        RECT client{0, 0, 0, 0};
        frame->GetClientRect(&client);
        RECT w{0, 0, 0, 0};
        ::GetWindowRect(Hwnd(), &w);
        const POINT topLeft = ExpectVectorWindowUnderTheToolbar(frame, Hwnd());
        // Width and height are the same in screen and client coordinates, so they can be added to
        // the converted corner. The window reaches one pixel past the client's right edge: with a
        // client area from 0 to 900 it runs from 7 to 901 and is 894 wide. At the bottom it ends
        // exactly on the edge.
        EXPECT_EQ(topLeft.x + (w.right - w.left), client.right + 1);
        EXPECT_EQ(topLeft.y + (w.bottom - w.top), client.bottom);
        RECT band{0, 0, 0, 0};
        frame->GetGraphicItemRect(kTbBackground, &band);
        // The band's bottom, 21, is the line where both the strip and the vector window begin. The
        // strip then fills the seven pixels left of that window down to the client's bottom.
        EXPECT_EQ(band.left, client.left + 6);
        EXPECT_EQ(band.right, client.right);
        EXPECT_EQ(band.bottom, client.top + 21);
        RECT strip{0, 0, 0, 0};
        frame->GetGraphicItemRect(kTbFreeSpace, &strip);
        EXPECT_EQ(strip.left, 0);
        EXPECT_EQ(strip.top, client.top + 21);
        EXPECT_EQ(strip.right, 7);
        EXPECT_EQ(strip.bottom, client.bottom);
    }
}

TEST_F(Schematic, TheVectorWindowIsTheViewsScriptWindowA00) {
    EXPECT_EQ(::GetDlgCtrlID(Hwnd()), static_cast<int>(kVectorWindowId));
    EXPECT_EQ(::GetParent(Hwnd()), frame->GetWnd()->GetSafeHwnd());
    char name[32] = {};
    ::GetWindowText(Hwnd(), name, sizeof name);
    EXPECT_STREQ(name, "vectorwindow");
    // Mode 1 is the key under which the window set finds this window; the closing test below
    // expects the same lookup to answer null.
    EXPECT_EQ(Window()->GetMode(), 1);
    EXPECT_EQ(Window()->GetOwnerView(), view);
    EXPECT_EQ(view->GetWindowSet().FindWindowByMode(1), Window());
    // IsWindowVisible is true only if the parent windows are visible too, so this depends on the
    // frame being shown.
    EXPECT_TRUE(::IsWindowVisible(Hwnd()));
}

TEST_F(Schematic, AFrameGivenToTheViewGetsItsVectorWindowUnderTheToolbarBeforeAnyResize) {
    // Taking the frame away drops the vector window, and giving it back makes one again. No size
    // event is sent in between, so SetWindowsFrame itself has to place the window.
    view->SetWindowsFrame(nullptr);
    ASSERT_EQ(view->GetVectorWindow(), nullptr);
    view->SetWindowsFrame(frame);
    ASSERT_NE(view->GetVectorWindow(), nullptr);
    ExpectVectorWindowUnderTheToolbar(frame, Hwnd());
}

TEST_F(Schematic, CloseViewDropsTheVectorWindowsAndActions) {
    // Starts an action so that closing has one to drop. Without the check on the next line, the
    // zero code expected after CloseView could hold merely because nothing had started.
    Command(kTbZoom);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), kScZoom);
    view->CloseView();
    EXPECT_EQ(view->GetVectorWindow(), nullptr);
    EXPECT_EQ(view->GetWindowSet().FindWindowByMode(1), nullptr);
    EXPECT_EQ(view->GetActionSlots().GetCurrentActionCode(), 0);
    EXPECT_EQ(view->GetActionSlots().HasCurrentAction(), 0);
    // The script nodes went with the window's graph manager.
    EXPECT_EQ(view->GetScriptColumn().Scripts().GetCount(), 0);
    // Redraw still answers 0 once the view is closed, the same as for a view that never had a
    // window.
    EXPECT_EQ(view->Redraw(), 0);
}

// A view state read back restacks the column, and a view without its
// debugging tools reads one holding the debugging part all the same.
TEST_F(Schematic, AViewStateReadBackRestacksTheColumnWithOrWithoutDebuggingTools) {
    // Precondition of the test: with no debugging tools in the view, the read below has to cope
    // with the debugging part on its own.
    ASSERT_EQ(view->GetPanels().debuggingTools, nullptr);
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(second), 0);
    VNode* below = view->GetScriptColumn().AddScript(second, 0);
    ASSERT_NE(below, nullptr);
    const float y = below->GetPosition().y;
    // Pushes the second script 300 down from its stacked place so that a restack can be seen. If y
    // were 200, the node would stand at 500 until the read brings it back to 200.
    below->SetPosition(VPointF(0.0f, y + 300.0f));

    QzInterfaceObjectManager* read = CreateQzInterfaceObjectManager();
    QzStateChunk* chunk = CreateQzStateChunk(QZ_CLASSID(1));
    // The chunk has to be opened for writing, filled and closed before the manager gets it. Only
    // the last identifier is followed by data, a single 0; the first two stand alone.
    chunk->StartWrite();
    chunk->WriteIdentifier(0x123);
    chunk->WriteIdentifier(0x125);
    chunk->WriteIdentifier(0xA12312F5u);
    chunk->WriteInt(0);
    chunk->CloseChunk();
    read->AddStateChunk(chunk);
    EXPECT_EQ(view->GetPersistence().ReadViewState(view->GetVectorWindow(), read), 0);
    QzDeleteObject(read);
    EXPECT_FLOAT_EQ(below->GetPosition().y, y);
}

TEST_F(Schematic, AViewWithoutWindowHasNoVectorWindow) {
    auto* bare = new CUIKSchematicView(editor, nullptr);
    EXPECT_EQ(bare->InitializeView(), 0);
    EXPECT_EQ(bare->GetVectorWindow(), nullptr);
    EXPECT_EQ(bare->Redraw(), 0);
    // A drop is refused with -1 here, whereas the redraw and the refresh answer 0 when there is no
    // window to work on.
    EXPECT_EQ(bare->OnDrop(kVectorWindowId), -1);
    EXPECT_EQ(bare->RefreshValueBoxes(0), 0) << "no value box rebuilt without a window";
    // A new view already holds one reference: AddRef makes it two, and the two releases answer 1
    // and then 0. The view is not touched after the last one.
    bare->AddRef();
    EXPECT_EQ(bare->Release(), 1);
    EXPECT_EQ(bare->Release(), 0);
}

}  // namespace

// A changed element is shown by the active view at once; an inactive one
// waits.
TEST_F(Schematic, AChangedNodeIsRepaintedByTheActiveView) {
    VNode* box = AddGraphBehavior(scriptNode, "Box", 300, 100, 160, 100);
    Window()->Draw(nullptr, true, nullptr, false);
    VNode* main = static_cast<VBehavior*>(box->GetObject())->FindChildById(VLID_MAINBOX);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(view->IsActive(), 1);
    std::vector<COLORREF> before = stest::SampledPixels(Hwnd());
    main->GetObject()->SetColor(RGB(200, 30, 160));
    // The colour is set on the main box inside the graph, but the notification names the outer
    // node. The pixels are sampled straight after it, so the repaint must happen within the call
    // and not wait for a later paint message.
    SendUINotification(UINotify::NodeChanged, nullptr, box);
    EXPECT_NE(stest::SampledPixels(Hwnd()), before);

    view->HandleViewEvent(view, frame, 1135, 0, 0);
    // Sampled again because the window now shows the first new colour. Compared with the old
    // sample, the equality below would fail even if nothing had been repainted.
    before = stest::SampledPixels(Hwnd());
    main->GetObject()->SetColor(RGB(30, 200, 60));
    SendUINotification(UINotify::NodeChanged, nullptr, box);
    EXPECT_EQ(stest::SampledPixels(Hwnd()), before);
    // Asked to redraw, the view shows it whether active or not.
    view->Redraw();
    EXPECT_NE(stest::SampledPixels(Hwnd()), before);
}

// Redrawing the selection repaints the toolbar, where the selection's name
// and the scene's are shown.
TEST_F(Schematic, RedrawingTheSelectionRepaintsTheToolbar) {
    HWND toolbar = frame->GetWnd()->GetSafeHwnd();
    // Redrawn once before sampling, so that the later difference comes from the new text and not
    // from a repaint still due.
    view->RedrawSelection();
    const std::vector<COLORREF> before = stest::SampledPixels(toolbar);
    CUIKGraphicItem* context = frame->GetGraphicItem(kTbContext, "Context");
    ASSERT_NE(context, nullptr);
    context->SetText("A scene with a long name");
    // SetText changes only the item and leaves the screen as it was; the second RedrawSelection is
    // what shows the new name.
    EXPECT_EQ(stest::SampledPixels(toolbar), before);
    view->RedrawSelection();
    EXPECT_NE(stest::SampledPixels(toolbar), before);
}
