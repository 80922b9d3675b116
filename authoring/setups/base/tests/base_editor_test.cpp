// The setup editor base on a real box: opening fills the name and the
// transform lines, notifications update only what they concern, renames
// reach the other views and the target, observers go with the editor.
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTimeManager.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "TestSetup.h"
#include "host/GlobalHelpers.h"
#include "setups/base/SetupChanges.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKMessages.h"
#include "win/commctrl.h"

using namespace setuptest;

namespace {

class BaseEditor : public OwnSetupOnBox {
protected:
    void SetUp() override { StartOnBox(); }
};

TEST_F(BaseEditor, OpeningShowsNamePositionAndOnlyTheOfferedTabs) {
    Open(editor, box);
    CUIKWindow* w = view->GetWindow();
    EXPECT_EQ(Text(w, kIdName), "Box");
    ASSERT_EQ(view->GetCurrentPage(), 0);
    CUIKWindow* page = view->GetPageWindow();
    EXPECT_EQ(Text(page, 28), "1.0000");
    EXPECT_EQ(Text(page, 29), "2.0000");
    EXPECT_EQ(Text(page, 30), "3.0000");
    for (UINT tab = 6; tab <= 12; ++tab)
        EXPECT_EQ(w->GetControl(tab) != nullptr, tab == 6 || tab == 12) << "tab " << tab;
    RECT r{};
    w->GetGraphicItemRect(12, &r);
    EXPECT_EQ(r.top, 216);
    EXPECT_EQ(r.bottom, 239);
    // Flags 0x27: scale, world size; no viewed-object lines, no "Set as Unit".
    auto* unit = dynamic_cast<CUIKButton*>(page->GetControl(kIdSetAsUnit));
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->IsHidden());
    EXPECT_FALSE(page->GetGraphicItem(45)->IsHidden());
    EXPECT_TRUE(page->GetGraphicItem(41)->IsHidden());
    // A box without a preview shows the stock snapshot picture.
    EXPECT_EQ(w->GetGraphicItem(kIdSnapshot)->GetBitmapID(), 835);
    EXPECT_SETUP_PICTURE(w, "base/tests/pictures/setup-parameter-page.png");
}

TEST_F(BaseEditor, MovesRewriteOnlyTheLinesOfTheObjectThatMoved) {
    Qz3dEntity* other = Cube("Other", 1.0f, WyVector(7.0f, 8.0f, 9.0f));
    Open(editor, box, other);
    CUIKWindow* page = view->GetPageWindow();
    Commit(page, 41, "0");
    WyVector to(4.0f, 5.0f, 6.0f);
    other->SetPosition(&to);
    box->SetPosition(&to);
    app.center->SendNotification(16, nullptr, other);
    EXPECT_EQ(Text(page, 41), "4.0000");
    EXPECT_EQ(Text(page, 42), "5.0000");
    EXPECT_EQ(Text(page, 43), "6.0000");
    EXPECT_EQ(Text(page, 28), "1.0000") << "the edited object's lines stay";
    // Another object's move changes nothing.
    Qz3dEntity* third = Cube("Third", 1.0f, WyVector(0.0f, 0.0f, 0.0f));
    app.center->SendNotification(16, nullptr, third);
    EXPECT_EQ(Text(page, 28), "1.0000");
    app.center->SendNotification(16, nullptr, box);
    EXPECT_EQ(Text(page, 28), "4.0000");
}

TEST_F(BaseEditor, TurnsUpdateTheCachedAnglesOfViewsOnOtherPages) {
    Open(editor, box);
    view->SelectSubSetup(kPageAttribute);
    WyVector dir(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f), right(1.0f, 0.0f, 0.0f);
    WyMatrix m;
    // Three different angles, so that each lands in its own place.
    Wy3DMatrixFromEulerAngles(&m, 0.2f, 0.5f, 0.3f);
    dir = m.GetRow(2);
    up = m.GetRow(1);
    right = m.GetRow(0);
    box->SetOrientation(&dir, &up, &right);
    app.center->SendNotification(17, nullptr, box);
    float x = 0, y = 0, z = 0;
    view->GetCachedAngles(&x, &y, &z);
    EXPECT_NEAR(x, 0.2f, 1e-5f);
    EXPECT_NEAR(y, 0.5f, 1e-5f);
    EXPECT_NEAR(z, 0.3f, 1e-5f);
    // Back on the parameter page a turn writes the angles in degrees.
    view->SelectSubSetup(kPageParameter);
    view->BuildLines();
    app.center->SendNotification(17, nullptr, box);
    CUIKWindow* page = view->GetPageWindow();
    EXPECT_NEAR(std::stof(Text(page, 31)), 11.4592f, 2e-4f);
    EXPECT_EQ(Text(page, 32), "28.6479");
    EXPECT_NEAR(std::stof(Text(page, 33)), 17.1887f, 2e-4f);
}

// Each notification brings the page a view shows up to date: a reopening
// rereads the parameter lines, a scale rewrites the scale and world-size
// lines, a general refresh rereads the text page.
TEST_F(BaseEditor, NotificationsRefreshThePageEachViewShows) {
    Open(editor, box);
    CUIKWindow* page = view->GetPageWindow();
    WyVector moved(7.0f, 8.0f, 9.0f);
    box->SetPosition(&moved);
    app.center->SendNotification(3, nullptr, box);
    EXPECT_EQ(Text(page, 28), "7.0000") << "a reopened parameter page reads the object again";
    EXPECT_EQ(Text(page, 45), "2.0000");
    WyVector scale(3.0f, 3.0f, 3.0f);
    box->SetScale(&scale);
    app.center->SendNotification(18, nullptr, box);
    EXPECT_EQ(Text(page, 36), "3.0000");
    EXPECT_EQ(Text(page, 45), "6.0000") << "the world size follows the scale";
    EXPECT_EQ(Text(page, 47), "6.0000");
    editor->ActivateSubSetup(kPageText);
    CUIKWindow* text = view->GetPageWindow();
    dynamic_cast<CUIKEdit*>(text->GetControl(kIdTextDescription))->SetText("typed, never committed");
    Qz3dEntity* other = Cube("Other", 1.0f, WyVector(0.0f, 0.0f, 0.0f));
    app.center->SendNotification(47, nullptr, other);
    EXPECT_EQ(Text(text, kIdTextDescription), "") << "the text page is read again from the object's record";
    // The handler answers 0 to every notification, a missing one too.
    EXPECT_EQ(editor->HandleNotification(nullptr), 0);
}

TEST_F(BaseEditor, RenamingInOneViewRenamesTheOthersNotItself) {
    auto* second = static_cast<SetupView*>(editor->CreateView("Test Setup"));
    auto* w2 = new CUIKWindow;
    ASSERT_EQ(w2->Create("Second", RECT{0, 0, 700, 300}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
    second->SetWindowsFrame(w2);
    w2->Release();
    Open(editor, box);
    uiktest::Recorder* renamed = Listen(10);
    // The author types into the first view's name edit; the second follows.
    Commit(view->GetWindow(), kIdName, "Crate");
    EXPECT_STREQ(box->GetName(), "Crate");
    EXPECT_EQ(renamed->heard, 1);
    EXPECT_EQ(Text(second->GetWindow(), kIdName), "Crate");
}

TEST_F(BaseEditor, RenamingATargetCameraRenamesItsTarget) {
    QzTargetCamera* camera = Add(CreateQzTargetCamera("Cam"));
    ASSERT_NE(camera, nullptr);
    Qz3dEntity* target = Add(CreateQz3dEntity("Cam_Target"));
    camera->SetTarget(target);
    ASSERT_EQ(camera->GetTarget(), target);
    Open(editor, camera, target);
    uiktest::Recorder* renamed = Listen(10);
    Commit(view->GetWindow(), kIdName, "T");
    EXPECT_STREQ(camera->GetName(), "T");
    EXPECT_STREQ(target->GetName(), "T_Target");
    EXPECT_EQ(renamed->heard, 2);
}

TEST_F(BaseEditor, TypedLookUpsAnswerOnlyForTheirClass) {
    editor->SetEditedObject(box);
    struct Case {
        QZ_CLASSID cid;
        int expected;
    };
    for (const Case& c : {Case{19, 1}, Case{33, 1}, Case{34, 0}, Case{43, 0}}) {
        QzObject* out = reinterpret_cast<QzObject*>(1);
        EXPECT_EQ(editor->GetEditedObject(&out, c.cid), c.expected) << c.cid;
        EXPECT_EQ(out, c.expected ? static_cast<QzObject*>(box) : nullptr) << c.cid;
    }
    EXPECT_EQ(editor->GetEditedObject(nullptr, 19), 0);
    QzDestroyObject(box->GetID());
    QzObject* out = nullptr;
    EXPECT_EQ(editor->GetEditedObject(&out, 19), 0);
    // A missing object makes every notification a no-op.
    app.center->SendNotification(47, nullptr, nullptr);
}

TEST_F(BaseEditor, TheEditorLeavesTheObserverListsWhenReleased) {
    const int before = app.center->GetObserverCount(3);
    auto* extra = new TestSetupEditor;
    EXPECT_EQ(app.center->GetObserverCount(3), before + 1);
    for (std::uint32_t id : {10u, 7u, 21u, 16u, 17u, 18u, 47u}) EXPECT_GE(app.center->GetObserverCount(id), 1) << id;
    extra->Release();
    EXPECT_EQ(app.center->GetObserverCount(3), before);
    app.center->SendNotification(3, nullptr, box);
}

TEST_F(BaseEditor, ActivatingTheShownPageOnlyRechecksItsTab) {
    Open(editor, box);
    CUIKWindow* page = view->GetPageWindow();
    Click(view->GetWindow(), 6);  // the click unchecks the tab of the shown page
    EXPECT_EQ(Check(view->GetWindow(), 6), 1) << "re-checked";
    EXPECT_EQ(view->GetPageWindow(), page) << "nothing rebuilt";
    editor->ActivateSubSetup(kPageParameter);
    EXPECT_EQ(view->GetPageWindow(), page);
    editor->ActivateSubSetup(kPageText);
    EXPECT_EQ(view->GetCurrentPage(), kPageText);
    EXPECT_NE(view->GetPageWindow()->GetGraphicItem("Description Edit Box", kIdTextDescription), nullptr);
}

}  // namespace

// A value committed in the setup marks the composition modified; a message
// that changes nothing leaves it as it was; a renamed or deleted object
// counts as changed.
TEST_F(BaseEditor, ChangesToTheEditedObjectMarkTheCompositionModified) {
    constexpr UINT kNoControl = 0xFFFF;
    Open(editor, box);
    CUIKWindow* page = view->GetPageWindow();
    SetLevelModified(0);
    view->HandleWindowMessage(view->GetWindow(), WM_COMMAND, MAKEWPARAM(kNoControl, 0), 0);
    EXPECT_EQ(IsLevelModified(), 0) << "a command that changes nothing";
    Commit(page, 28, "5");
    EXPECT_EQ(IsLevelModified(), 1) << "a new position";

    const ObjectSnapshot before(box->GetID());
    EXPECT_FALSE(before.Changed());
    box->SetName("Renamed");
    EXPECT_TRUE(before.Changed());
    EXPECT_FALSE(ObjectSnapshot(0).Changed()) << "no object, nothing to change";
    // A time line that moves to another object, alike in every word, is a
    // change of the time lines.
    QzTimeManager* times = QzGetTimeManager();
    Qz3dEntity* other = CreateQz3dEntity("Other");
    TimeLine* line = times->AddTimeLine(box);
    ASSERT_NE(line, nullptr);
    const TimeLinesSnapshot lines;
    EXPECT_FALSE(lines.Changed());
    times->RemoveTimeLine(line);
    ASSERT_NE(times->AddTimeLine(other), nullptr);
    EXPECT_TRUE(lines.Changed()) << "the line's object";

    // A list's notices of rows the program inserted or deleted are not the
    // user's edits; its other notices may be.
    NMHDR inserted{nullptr, 1, LVN_INSERTITEM}, deleted{nullptr, 1, LVN_DELETEITEM},
        cleared{nullptr, 1, LVN_DELETEALLITEMS}, changed{nullptr, 1, LVN_ITEMCHANGED};
    auto notice = [](NMHDR& h) { return reinterpret_cast<LPARAM>(&h); };
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool mayChange;
    } cases[] = {{WM_COMMAND, 0, 0, true},
                 {CUIKWM_VALIDATE, 0, 0, true},
                 {WM_LBUTTONUP, 0, 0, true},
                 {WM_MOUSEMOVE, MK_LBUTTON, 0, true},
                 {WM_MOUSEMOVE, 0, 0, false},
                 {WM_PAINT, 0, 0, false},
                 {WM_SIZE, 0, 0, false},
                 {WM_NOTIFY, 1, notice(changed), true},
                 {WM_NOTIFY, 1, notice(inserted), false},
                 {WM_NOTIFY, 1, notice(deleted), false},
                 {WM_NOTIFY, 1, notice(cleared), false}};
    for (const Case& c : cases)
        EXPECT_EQ(MayChangeEditedObjects(c.message, c.wParam, c.lParam), c.mayChange) << c.message << ' ' << c.lParam;
}
