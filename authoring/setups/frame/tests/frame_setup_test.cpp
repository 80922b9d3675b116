// The frame setup on a real frame and the layout editor's player-mode list.
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzObjectArray.h"
#include "SetupFixture.h"
#include "setups/frame/FrameSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

class FrameSetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        view = MakeSetup<FrameEditor, FrameSetupView>("FrameEditor", "Frame Setup", 700, 360, &frameEditor);
        ASSERT_NE(view, nullptr);
        frame = Add(CreateQz3dEntity("Pivot"));
        frame->SetFlags(frame->GetFlags() | 0x2);
        Open(frameEditor, frame);
        page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
    }
    QzObjectArray* Shown() { return GetSetupLayout()->PlayerModeFrames(); }
    HWND Drawn() { return page->GetWnd()->GetSafeHwnd(); }
    bool Listed() { return Shown()->PtrFind(frame) != nullptr; }

    FrameEditor* frameEditor = nullptr;
    FrameSetupView* view = nullptr;
    Qz3dEntity* frame = nullptr;
    CUIKWindow* page = nullptr;
};

TEST_F(FrameSetupTest, TheViewIsMadeByItsName) {
    EXPECT_EQ(frameEditor->CreateView("Mesh Setup"), nullptr);
    EXPECT_EQ(frameEditor->GetClassID(), UIK_CLASS_FRAMEEDITOR);
    EXPECT_EQ(view->GetClassID(), UIK_CLASS_FRAMESETUPVIEW);
    EXPECT_EQ(view->GetSubSetupMask(), 0x41u);
    EXPECT_EQ(view->GetLineFlags(), 0x27u);
    int w = 0, h = 0;
    view->GetPageSize(0, &w, &h);
    EXPECT_EQ(w, 620);
    EXPECT_EQ(h, 150);
    CUIKWrapper* setAsUnit = page->GetControl(kIdSetAsUnit);
    EXPECT_TRUE(!setAsUnit || setAsUnit->IsHidden()) << "the scale line never offers Set as Unit";
    // The general line is a one-pixel rule left of the player-mode box.
    CUIKGraphicItem* line = page->GetGraphicItem("General Line");
    ASSERT_NE(line, nullptr);
    const RECT r = line->GetRect();
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{25, 110, 26, 130}));
    // The box and its label, each by name and id where the page puts them.
    const struct {
        const char* name;
        UINT id;
        std::vector<LONG> rect;
    } items[] = {{"Check InPlayerMode", kFramePlayerModeBox, {45, 114, 57, 126}},
                 {"Show in player mode", kFramePlayerModeLabel, {60, 110, 200, 130}}};
    for (const auto& item : items) {
        CUIKGraphicItem* g = page->GetGraphicItem(item.name, item.id);
        ASSERT_NE(g, nullptr) << item.name;
        const RECT b = g->GetRect();
        EXPECT_EQ((std::vector<LONG>{b.left, b.top, b.right, b.bottom}), item.rect) << item.name;
    }
    // The transform lines, the rule, the empty box and its label, all at once.
    EXPECT_WINDOW_PICTURE(Drawn(), "authoring/setups/frame/tests/pictures/frame-page.png");
    // Closing the view closes its page and answers 0.
    EXPECT_EQ(view->CloseView(), 0);
    EXPECT_EQ(view->GetPageWindow(), nullptr);
    WinPumpMessages();
}

// The frame's own page still takes the transform edits of every setup.
TEST_F(FrameSetupTest, TheTransformLinesMoveTheFrame) {
    Commit(page, 29, "4");
    WyVector p;
    frame->GetPosition(&p);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
    EXPECT_EQ(Text(page, 29), "4.0000");
}

TEST_F(FrameSetupTest, TheBoxTogglesMembershipAndAppendsAtTheEnd) {
    Qz3dEntity* other = Add(CreateQz3dEntity("Other"));
    EXPECT_EQ(Check(page, kFramePlayerModeBox), 1) << "not listed: an empty box";
    Click(page, kFramePlayerModeBox);
    EXPECT_TRUE(Listed());
    EXPECT_EQ(Check(page, kFramePlayerModeBox), 0);
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(Drawn(), "authoring/setups/frame/tests/pictures/frame-page-ticked.png");
    Click(page, kFramePlayerModeBox);
    EXPECT_FALSE(Listed());
    EXPECT_EQ(Check(page, kFramePlayerModeBox), 1);
    Shown()->InsertRear(other);
    Click(page, kFramePlayerModeBox);
    Shown()->Reset();
    EXPECT_EQ(Shown()->GetData(), other);
    Shown()->Next();
    EXPECT_EQ(Shown()->GetData(), frame) << "appended after the frames already listed";
    // A refresh reads the list again.
    Shown()->Remove(frame);
    view->RefreshValues();
    EXPECT_EQ(Check(page, kFramePlayerModeBox), 1);
    // The command alone, the box not yet toggled, lists the frame and ticks
    // the box.
    view->HandleViewEvent(view, page, WM_COMMAND, kFramePlayerModeBox, 0);
    EXPECT_TRUE(Listed());
    EXPECT_EQ(Check(page, kFramePlayerModeBox), 0);
}

TEST_F(FrameSetupTest, WhilePlayingASelectedFrameStaysTicked) {
    struct Case {
        bool listed;
        bool selected;
        bool listedAfter;
        int checkAfter;
        int authoring;
    };
    // While authoring a selected frame toggles like any other.
    const Case cases[] = {{true, true, true, 0, 0},
                          {false, true, false, 0, 0},
                          {true, false, false, 1, 0},
                          {false, false, true, 0, 0},
                          {true, true, false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed << c.selected << c.authoring);
        editor->SetAuthoringMode(1);
        Shown()->Remove(frame);
        if (c.listed) Shown()->InsertRear(frame);
        editor->ClearSelection(1);
        if (c.selected) editor->AddToSelection(frame, 1);
        editor->SetAuthoringMode(c.authoring);
        Click(page, kFramePlayerModeBox);
        EXPECT_EQ(Listed(), c.listedAfter);
        EXPECT_EQ(Check(page, kFramePlayerModeBox), c.checkAfter);
    }
    editor->SetAuthoringMode(1);
}

// Closing the view closes its page: the page's window is gone and the view
// holds no page any more.
TEST_F(FrameSetupTest, ClosingTheViewClosesItsPage) {
    const HWND shown = page->GetWnd()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(shown));
    EXPECT_EQ(view->CloseView(), 0);
    WinPumpMessages();
    EXPECT_EQ(view->GetPageWindow(), nullptr);
    EXPECT_FALSE(::IsWindow(shown));
}

TEST_F(FrameSetupTest, OtherCommandsAndWindowsChangeNothing) {
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kFramePlayerModeBox, 0);
    view->HandleViewEvent(view, page, WM_COMMAND, kFramePlayerModeLabel, 0);
    view->HandleViewEvent(view, page, WM_COMMAND, 999, 0);
    EXPECT_FALSE(Listed());
    QzDestroyObject(frame->GetID());
    view->HandleViewEvent(view, page, WM_COMMAND, kFramePlayerModeBox, 0);
    EXPECT_EQ(Shown()->GetCount(), 0) << "a deleted frame is not listed";
}

}  // namespace
