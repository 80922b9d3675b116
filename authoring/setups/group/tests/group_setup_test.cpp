// The group setup: an empty page 0 and a hook that answers as the base does.
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzGroup.h"
#include "SetupFixture.h"
#include "setups/group/GroupSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

class GroupSetupTest : public Setup {
protected:
    // The view is made before the group exists, and Open then puts the group into the editor.
    // Without that last step HandleViewEvent would answer 0 to everything, and the tests that
    // expect a reaction would fail.
    void SetUp() override {
        StartSetups();
        view = MakeSetup<GroupEditor, GroupSetupView>("GroupEditor", "Group Setup", 700, 360, &groupEditor);
        ASSERT_NE(view, nullptr);
        group = Add(CreateQzGroup("Team"));
        Open(groupEditor, group);
    }
    GroupEditor* groupEditor = nullptr;
    GroupSetupView* view = nullptr;
    QzGroup* group = nullptr;
};

TEST_F(GroupSetupTest, IdentityAndTheTwoPagesItOffers) {
    EXPECT_EQ(groupEditor->GetClassID(), 0xC0000089u);
    // The first half is spelled out here instead of using kSetupGuidFirst, so a change to the
    // shared constant shows up as a failure.
    EXPECT_EQ(groupEditor->GetGUID(), QzGUID(0x023E7DEE, 0x46053B0C));
    EXPECT_EQ(view->GetClassID(), 0xC000008Au);
    EXPECT_STREQ(view->GetName(), "Group Setup");
    // Tabs only for the parameter page and the attribute page.
    for (int page = 0; page < kPageCount; ++page)
        EXPECT_EQ(view->GetWindow()->GetControl(kIdFirstTab + static_cast<UINT>(page)) != nullptr,
                  page == kPageParameter || page == kPageAttribute)
            << "tab of page " << page;
    EXPECT_WINDOW_PICTURE(view->GetPageWindow()->GetWnd()->GetSafeHwnd(),
                          "authoring/setups/group/tests/pictures/group-page-parameter.png");
    // The tab's command is passed straight to the handler, without a real click. It reaches the
    // base only because the fixture has a live group open.
    view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0);
    EXPECT_EQ(view->GetCurrentPage(), kPageAttribute);
    // Pending window messages are handled first, so that the picture is taken of the page after
    // the switch.
    WinPumpMessages();
    EXPECT_WINDOW_PICTURE(view->GetPageWindow()->GetWnd()->GetSafeHwnd(),
                          "authoring/setups/group/tests/pictures/group-page-attribute.png");
}

TEST_F(GroupSetupTest, PageZeroIsEmptyAtTheBaseSize) {
    // The name does not match the prefix "Group Setup", so CreateView returns before it makes or
    // lists a view, and the fixture's view stays as it was.
    EXPECT_EQ(groupEditor->CreateView("Frame Setup"), nullptr);
    EXPECT_EQ(view->GetClassID(), UIK_CLASS_GROUPSETUPVIEW);
    EXPECT_EQ(view->GetLineFlags(), 0u);
    EXPECT_EQ(view->GetCurrentPage(), kPageParameter);
    int w = 0, h = 0;
    view->GetPageSize(0, &w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 200);
    CUIKWindow* page = view->GetPageWindow();
    ASSERT_NE(page, nullptr);
    // "Position Line" is looked up along with the three transform names, so a leftover separate
    // item would be found too.
    for (const char* name : {"Position", "Orientation", "Scale", "Position Line"})
        EXPECT_EQ(page->GetGraphicItem(name), nullptr) << "no transform lines: " << name;
    EXPECT_EQ(page->GetControl(kIdSetAsUnit), nullptr);
}

TEST_F(GroupSetupTest, ClosingAnswersAsTheBaseSoNothingHandlesItFurther) {
    struct Case {
        const char* how;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{"close button", WM_COMMAND, kIdClose}, {"Delete key", WM_KEYUP, VK_DELETE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The first case ends with the view closed, so each pass selects the parameter page again
        // to get a page window for the next case.
        view->SelectSubSetup(kPageParameter);
        CUIKWindow* page = view->GetPageWindow();
        ASSERT_NE(page, nullptr);
        // The hook is set by hand so that the null found after the event proves that closing
        // cleared it, and not that it was never set.
        page->SetMessageHook(view);
        EXPECT_NE(view->HandleViewEvent(view, view->GetWindow(), c.message, c.wParam, 0), 0)
            << "the base's answer: handled";
        EXPECT_EQ(page->GetMessageHook(), nullptr) << "the base closed the view";
    }
    WinPumpMessages();
}

// The same close command that answers nonzero for a live group must answer 0 here, because the
// group lookup fails before the base is called.
TEST_F(GroupSetupTest, ADeletedGroupLeavesTheViewDeaf) {
    const std::string before = Text(view->GetWindow(), kIdName);
    // From here on the fixture's group pointer must not be used; the test reads only the view and
    // the text saved before.
    QzDestroyObject(group->GetID());
    EXPECT_EQ(view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdClose, 0), 0);
    EXPECT_NE(view->GetWindow(), nullptr);
    EXPECT_EQ(
        view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0),
        0);
    EXPECT_EQ(view->GetCurrentPage(), kPageParameter) << "the tabs no longer react";
    EXPECT_EQ(Text(view->GetWindow(), kIdName), before);
}

TEST_F(GroupSetupTest, AnObjectThatIsNoGroupLeavesTheViewDeaf) {
    // This replaces the fixture's group as the edited object. The entity exists, but it is not of
    // class kSetupClassGroup, so the lookup fails just as it does for a deleted group.
    Open(groupEditor, Add(CreateQz3dEntity("Box")));
    EXPECT_EQ(
        view->HandleViewEvent(view, view->GetWindow(), WM_COMMAND, kIdFirstTab + static_cast<UINT>(kPageAttribute), 0),
        0);
    EXPECT_EQ(view->GetCurrentPage(), kPageParameter) << "the tabs do not react";
}

TEST_F(GroupSetupTest, ClosingTheViewClosesItsPageAndAnswersZero) {
    // The page has to be there first, or the null check after closing would prove nothing.
    ASSERT_NE(view->GetPageWindow(), nullptr);
    // The 0 is GroupSetupView's own fixed answer, whatever the base's close returns, so the effect
    // is checked through the page window.
    EXPECT_EQ(view->CloseView(), 0);
    EXPECT_EQ(view->GetPageWindow(), nullptr);
    WinPumpMessages();
}

}  // namespace
