// The view's construction: the toolbar's 29 items and where they sit, the
// vector window under it, the layout on resize, closing and the reference
// count.
#include "SchematicFixture.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKPopupMenu.h"

namespace {

using stest::Schematic;

struct ItemCase {
    UINT id;
    const char* name;
    int kind;
};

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
        if (c.kind == 2) {
            EXPECT_NE(dynamic_cast<CUIKButton*>(frame->GetControl(c.id)), nullptr) << c.id;
        }
        ++count;
    }
    EXPECT_EQ(count, 29);
    EXPECT_NE(dynamic_cast<CUIKPopupMenu*>(frame->GetControl(kTbPopup)), nullptr);
}

TEST_F(Schematic, ToolbarItemsSitInTheirColumnsWithTheirTooltipsAndBitmaps) {
    struct Place {
        UINT id;
        const char* name;
        int left, right;
        const char* tooltip;
        UINT bitmap;  // a button's up bitmap, or a bitmap item's one
    };
    const Place places[] = {
        {8, "", 1, 7, "", 834},
        {4096, "0", 7, 8, "", 705},
        {85, "Context", 11, 136, "", 0},
        {35, "selection", 146, 326, "Selected object name", 0},
        {4097, "1", 330, 331, "", 705},
        {68, "M", 335, 352, "Expand selected scripts", 976},
        {69, "M", 356, 373, "Collapse selected scripts", 978},
        {55, "FilterBox", 377, 396, "Open/close filter Box", 777},
        {32, "l", 400, 466, "Link parameters function (Shortcut : <L> key) ", 865},
        {4098, "2", 470, 471, "", 705},
        {64, "M", 475, 541, "Show all scripts", 1136},
        {65, "M", 545, 611, "hide all scripts", 1124},
        {66, "M", 615, 681, "Hide selected scripts", 1128},
        {67, "M", 685, 751, "Hide unselected scripts", 1132},
        {4099, "3", 755, 756, "", 705},
        {50, "G", 760, 777, "Show / hide grid", 965},
        {60, "P", 781, 798, "Show / hide scripts left part", 989},
        {61, "P", 802, 819, "Show / hide control points", 992},
        {52, "Draw link delay", 823, 840, "Show / hide Links delays", 1002},
        {59, "P", 844, 861, "Show / hide priorities", 972},
        {4100, "4", 865, 866, "", 705},
        {25, "p", 870, 887, "Reset zoom value and window origin", 877},
        {18, "z", 891, 908, "Zoom action", 893},
        {4101, "5", 912, 913, "", 705},
        {62, "RD", 917, 934, "Debugging Tools", 1080},
        {53, "Trace Off", 938, 1004, "Trace mode", 885},
    };
    for (const Place& c : places) {
        SCOPED_TRACE(c.id);
        CUIKGraphicItem* item = frame->GetGraphicItem(c.id, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetRect().left, c.left);
        EXPECT_EQ(item->GetRect().right, c.right);
        EXPECT_STREQ(static_cast<const char*>(item->GetTooltip()), c.tooltip);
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

TEST_F(Schematic, ButtonChecksFollowTheSettingsApplied) {
    theSchematicSettings.showScriptLeftPart = 0;
    theSchematicSettings.showGrid = 1;
    theSchematicSettings.showControlPoints = 1;
    view->ApplySettings();
    EXPECT_EQ(view->GetButtonCheck(kTbLeftPart), 1);
    EXPECT_EQ(view->GetButtonCheck(kTbGrid), 1);
    EXPECT_EQ(view->GetButtonCheck(kTbControlPoints), 0);
    EXPECT_FLOAT_EQ(ScriptLeftPartWidth, 0.0f);
}

TEST_F(Schematic, AfterAResizeTheVectorWindowSitsUnderTheToolbar) {
    for (const SIZE& s : {SIZE{900, 500}, SIZE{640, 300}}) {
        frame->GetWnd()->MoveWindow(0, 0, s.cx, s.cy, TRUE);
        view->HandleViewEvent(view, frame, WM_SIZE, 0, MAKELPARAM(s.cx, s.cy));
        RECT client{0, 0, 0, 0};
        frame->GetClientRect(&client);
        RECT w{0, 0, 0, 0};
        ::GetWindowRect(Hwnd(), &w);
        POINT topLeft{w.left, w.top};
        ::ScreenToClient(frame->GetWnd()->GetSafeHwnd(), &topLeft);
        EXPECT_EQ(topLeft.x, client.left + 7);
        EXPECT_EQ(topLeft.y, client.top + 21);
        EXPECT_EQ(topLeft.x + (w.right - w.left), client.right + 1);
        RECT band{0, 0, 0, 0};
        frame->GetGraphicItemRect(kTbBackground, &band);
        EXPECT_EQ(band.right, client.right);
    }
}

TEST_F(Schematic, CloseViewDropsTheVectorWindowsAndActions) {
    Command(kTbZoom);
    EXPECT_EQ(view->GetCurrentActionCode(), kScZoom);
    view->CloseView();
    EXPECT_EQ(view->GetVectorWindow(), nullptr);
    EXPECT_EQ(view->GetVectorWindowOfMode(1), nullptr);
    EXPECT_EQ(view->GetCurrentActionCode(), 0);
    EXPECT_EQ(view->HasCurrentAction(), 0);
    EXPECT_EQ(view->Redraw(), 0);
}

TEST_F(Schematic, AViewWithoutWindowHasNoVectorWindow) {
    auto* bare = new CUIKSchematicView(editor, nullptr);
    EXPECT_EQ(bare->InitializeView(), 0);
    EXPECT_EQ(bare->GetVectorWindow(), nullptr);
    EXPECT_EQ(bare->Redraw(), 0);
    EXPECT_EQ(bare->OnDrop(kVectorWindowId), -1);
    bare->AddRef();
    EXPECT_EQ(bare->Release(), 1);
    EXPECT_EQ(bare->Release(), 0);
}

}  // namespace
