// The setup view's frame: context title, snapshot drops, the text page and
// its colour box, the picker.
#include "Qz2/QzScene.h"
#include "SetupFixture.h"
#include "SetupPictures.h"
#include "TestSetup.h"
#include "host/PreviewBitmaps.h"
#include "host/TextAnnotation.h"
#include "setups/base/SetupItems.h"
#include "setups/colourbox/UIKColorBox.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKList.h"
#include "uikit/UIKSimpleControls.h"
#include "win/winmodal.h"

using namespace setuptest;

namespace {

class BaseFrame : public OwnSetupOnBox {
protected:
    void SetUp() override {
        StartOnBox();
        Open(editor, box);
    }
    CBitmap* NewBitmap(int w, int h) {
        auto* b = new CBitmap;
        b->CreateBitmap(w, h, 1, 32, nullptr);
        return b;
    }
    int Records() { return GetSetupLayout()->Annotations()->GetCount(); }
    TextAnnotation* Record() {
        CUIKList* list = GetSetupLayout()->Annotations();
        return list->GetCount() ? static_cast<TextAnnotation*>(list->GetAt(0)) : nullptr;
    }
    // The cursor on the centre of a page-window control's window.
    void CursorOn(UINT id) {
        CWnd* child = view->GetPageWindow()->GetWnd()->GetDlgItem(static_cast<int>(id));
        ASSERT_NE(child, nullptr);
        RECT r;
        child->GetWindowRect(&r);
        ::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(BaseFrame, TheContextNamesTheLevelOrTheCurrentScene) {
    view->Redraw();
    CUIKGraphicItem* item = view->GetWindow()->GetGraphicItem(kIdContext);
    CUIKString text;
    item->GetText(&text);
    EXPECT_STREQ(text, "Level") << "the level's own scene is current";
    QzScene* other = CreateQzScene("Intro");
    level->AddScene(other);
    level->LaunchScene(other, 0, 0);
    ASSERT_EQ(QzGetCurrentScene(), other);
    view->Redraw();
    item->GetText(&text);
    EXPECT_STREQ(text, "Intro");
}

// Only the tab of the page shown stays checked, and a page that changes
// size is shown again from its top-left corner.
TEST_F(BaseFrame, APageSwitchMovesTheCheckAndANewSizeStartsUnscrolled) {
    CUIKWindow* w = view->GetWindow();
    ASSERT_EQ(view->GetCurrentPage(), kPageParameter);
    for (int page : {kPageAttribute, kPageParameter}) {
        view->SelectSubSetup(page);
        EXPECT_EQ(Check(w, 6), page == kPageParameter ? 1 : 0) << page;
        EXPECT_EQ(Check(w, 12), page == kPageAttribute ? 1 : 0) << page;
        if (page == kPageAttribute) {
            EXPECT_SETUP_PICTURE(w, "base/tests/pictures/setup-attribute-page.png");
        }
    }
    view->SetPageSize(kPageParameter, 100, 1000);
    HWND parent = view->GetPageParent()->GetWnd()->GetSafeHwnd();
    ::SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
    ASSERT_EQ(view->GetVerticalOffset(), 50);
    view->SetPageSize(kPageParameter, 100, 1200);
    EXPECT_EQ(view->GetVerticalOffset(), 0);
    RECT r;
    view->GetPageWindow()->GetWindowRect(&r);
    POINT origin{r.left, r.top};
    ::ScreenToClient(parent, &origin);
    EXPECT_EQ(origin.y, 0);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(::GetScrollInfo(parent, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 0);
    EXPECT_EQ(si.nMax, 1200);
}

TEST_F(BaseFrame, ADroppedBitmapBecomesThePreviewAndOnlyTheBitmapIsTaken) {
    CBitmap* picture = NewBitmap(40, 30);
    auto* set = new CUIKEntitySet;
    auto* bitmapEntity = new CUIKEntity(0, "Picture", "Bitmap", nullptr);
    bitmapEntity->SetBitmap(picture);
    set->AddEntity(bitmapEntity);
    set->AddObject(box);
    set->AddRef();
    view->OnDrop(set);
    EXPECT_EQ(GetPreviewBitmap(box->GetID()), picture);
    EXPECT_EQ(bitmapEntity->GetBitmap(), nullptr) << "the map owns it now";
    CUIKGraphicItem* snapshot = view->GetWindow()->GetGraphicItem(kIdSnapshot);
    EXPECT_EQ(snapshot->GetBitmapObject(), picture);
    EXPECT_EQ(snapshot->GetRect().left, 15);
    EXPECT_EQ(snapshot->GetRect().top, 26);
    EXPECT_EQ(snapshot->GetRect().right - snapshot->GetRect().left, 40);
    EXPECT_EQ(snapshot->GetRect().bottom - snapshot->GetRect().top, 30);
    EXPECT_SETUP_PICTURE(view->GetWindow(), "base/tests/pictures/setup-dropped-snapshot.png");
    set->Release();
    // "Remove Snapshot": the resource picture again, no preview.
    view->OnMenuCommand(kIdRemoveSnapshot);
    EXPECT_EQ(GetPreviewBitmap(box->GetID()), nullptr);
    EXPECT_EQ(snapshot->GetBitmapID(), 835);
    // A drop from the view itself changes nothing.
    CBitmap* second = NewBitmap(10, 10);
    auto* own = new CUIKEntitySet;
    auto* e2 = new CUIKEntity(0, "Picture", "Bitmap", nullptr);
    e2->SetBitmap(second);
    own->AddEntity(e2);
    own->SetSource(view);
    own->AddRef();
    view->OnDrop(own);
    EXPECT_EQ(GetPreviewBitmap(box->GetID()), nullptr);
    EXPECT_EQ(e2->GetBitmap(), second);
    own->Release();
}

// A refresh shows the object's preview in the snapshot; a right click on it
// offers "Remove Snapshot", which puts the resource picture back and forgets
// the object's preview.
TEST_F(BaseFrame, ARefreshedSnapshotIsRemovedFromItsMenu) {
    CBitmap* picture = NewBitmap(40, 30);
    SetPreviewBitmap(box->GetID(), picture);
    view->RefreshSnapshot();
    CUIKGraphicItem* snapshot = view->GetWindow()->GetGraphicItem(kIdSnapshot);
    ASSERT_EQ(snapshot->GetBitmapObject(), picture);
    const RECT r = snapshot->GetRect();
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    view->GetWindow()->GetWnd()->ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
    bool chosen = false;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Menu || chosen) return s.kind == WinModalKind::Menu;
        chosen = true;
        ::PostMessage(s.window, WM_KEYDOWN, VK_DOWN, 0);
        ::PostMessage(s.window, WM_KEYDOWN, VK_RETURN, 0);
        return TRUE;
    });
    view->OnRightButtonUp(0);
    // The chosen entry comes as a command after the menu.
    WinPumpMessages();
    WinSetModalScript({});
    ASSERT_TRUE(chosen) << "the menu opened";
    EXPECT_EQ(GetPreviewBitmap(box->GetID()), nullptr);
    EXPECT_EQ(snapshot->GetBitmapObject(), nullptr);
    EXPECT_EQ(snapshot->GetBitmapID(), 835);
}

TEST_F(BaseFrame, TheTextPageCreatesNoRecordUntilActiveIsTicked) {
    editor->ActivateSubSetup(kPageText);
    CUIKWindow* page = view->GetPageWindow();
    WinPumpMessages();
    EXPECT_EQ(Records(), 0);
    int width = 0, height = 0;
    view->GetPageSize(kPageText, &width, &height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
    // Both check boxes show the tick while their state is 0.
    for (UINT id : {static_cast<UINT>(kIdTextActive), 62u}) {
        auto* box = dynamic_cast<CUIKButton*>(page->GetControl(id));
        ASSERT_NE(box, nullptr) << id;
        ASSERT_NE(box->GetWinButton(), nullptr) << id;
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(box->GetWinButton()->GetBitmapID(state));
        EXPECT_EQ(pictures, (std::vector<UINT>{609, 611, 610, 612, 609})) << id;
    }
    struct Case {
        UINT id;
        std::string shown;
    };
    for (const Case& c : {Case{kIdTextStyle, "Surrounding box"}, Case{kIdTextPosition, "South East"},
                          Case{kIdTextAlign, "Center"}, Case{kIdTextLineStyle, "Line and text"}})
        EXPECT_EQ(Text(page, c.id), c.shown) << c.id;
    // The combos' fields take no typing.
    for (UINT id : {kIdTextStyle, kIdTextPosition, kIdTextAlign, kIdTextLineStyle}) {
        auto* combo = dynamic_cast<CUIKComboBox*>(page->GetControl(id));
        ASSERT_NE(combo, nullptr) << id;
        CUIKWinEdit* field = combo->GetWinComboBox() ? combo->GetWinComboBox()->GetWinEdit() : nullptr;
        ASSERT_NE(field, nullptr) << id;
        const std::string before = Text(page, id);
        field->SendMessage(WM_CHAR, 'x', 0);
        EXPECT_EQ(Text(page, id), before) << id;
    }
    // The "Align text to" label heads its row at 130, level with its combo.
    CUIKGraphicItem* alignLabel = page->GetGraphicItem(CUIKString("Align text to"), 56);
    ASSERT_NE(alignLabel, nullptr);
    EXPECT_EQ(alignLabel->GetRect().top, 130);
    EXPECT_EQ(Check(page, kIdTextActive), 1) << "unticked";
    // A click on the page beside the swatches makes no record either.
    ::SetCursorPos(5, 5);
    page->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    page->GetWnd()->SendMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Records(), 0);
    Click(page, kIdTextActive);
    ASSERT_EQ(Records(), 1);
    TextAnnotation* a = Record();
    EXPECT_EQ(a->object, box->GetID());
    EXPECT_EQ(a->flags, 1u);
    EXPECT_EQ(a->textStyle, 2);
    EXPECT_EQ(a->textPosition, 7);
    EXPECT_EQ(a->lineStyle, 1);
    EXPECT_EQ(a->lineColor, 0xFFFFFF00u);
    // Each combo's choice lands in its own field of the record.
    struct Choice {
        UINT id;
        int index;
        std::int8_t TextAnnotation::*field;
    };
    const Choice choices[] = {{kIdTextPosition, 3, &TextAnnotation::textPosition},
                              {kIdTextStyle, 0, &TextAnnotation::textStyle},
                              {kIdTextLineStyle, 4, &TextAnnotation::lineStyle},
                              {kIdTextAlign, 2, &TextAnnotation::textAlignment}};
    for (const Choice& c : choices) Choose(page, c.id, c.index);
    for (const Choice& c : choices) EXPECT_EQ(a->*c.field, c.index) << c.id;
    Commit(page, kIdTextDescription, "Door");
    EXPECT_STREQ(a->description, "Door");
    Click(page, kIdTextActive);
    EXPECT_EQ(a->flags, 0u);
}

// The text page's tab shows the object's record: what was chosen on it
// before the author went to another page.
TEST_F(BaseFrame, TheTextTabShowsTheRecordAgain) {
    const UINT parameterTab = kIdFirstTab + static_cast<UINT>(kPageParameter);
    const UINT textTab = kIdFirstTab + static_cast<UINT>(kPageText);
    view->SetSubSetupMask(view->GetSubSetupMask() | (1u << kPageText));
    Click(view->GetWindow(), textTab);
    CUIKWindow* page = view->GetPageWindow();
    Click(page, kIdTextActive);
    ASSERT_EQ(Records(), 1);
    Choose(page, kIdTextPosition, 3);
    Choose(page, kIdTextStyle, 0);
    Commit(page, kIdTextDescription, "Door");
    Click(view->GetWindow(), parameterTab);
    ASSERT_EQ(view->GetCurrentPage(), kPageParameter);
    Click(view->GetWindow(), textTab);
    ASSERT_EQ(view->GetCurrentPage(), kPageText);
    page = view->GetPageWindow();
    EXPECT_EQ(Text(page, kIdTextPosition), "West");
    EXPECT_EQ(Text(page, kIdTextDescription), "Door");
    EXPECT_EQ(Check(page, kIdTextActive), 0) << "ticked";
    EXPECT_EQ(Text(page, kIdTextAlign), "Center");
    EXPECT_SETUP_PICTURE(view->GetWindow(), "base/tests/pictures/setup-text-page.png");
}

TEST_F(BaseFrame, TheLineSwatchPaintsTheRecordsColour) {
    editor->ActivateSubSetup(kPageText);
    WinPumpMessages();
    CWnd* page = view->GetPageWindow()->GetWnd();
    EXPECT_EQ(Pixel(page, 465, 100), 0xFFFF00u) << "yellow line";
    EXPECT_EQ(Pixel(page, 465, 70), 0xFFFFFFu) << "white text";
    EXPECT_EQ(Pixel(page, 465, 40), 0x00FF00u) << "green text background";
    EXPECT_EQ(Pixel(page, 450, 90), 0x000000u) << "black frame";
}

TEST_F(BaseFrame, TheColourBoxEditsTheSwatchAndCancelPutsItBack) {
    editor->ActivateSubSetup(kPageText);
    CUIKWindow* page = view->GetPageWindow();
    CursorOn(kIdSwatchText);
    page->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    CUIKColorBox* box2 = view->GetColorBox();
    ASSERT_NE(box2, nullptr);
    EXPECT_EQ(view->GetEditedColor(), 1);
    ASSERT_EQ(Records(), 1);
    box2->SetColor(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(Record()->textColor, 0x00FF0000u) << "alpha 0";
    // The box's own commits and its edits' commands reach the view's hook
    // only as the box's reports: they must neither drop the box nor switch
    // the page.
    view->HandleViewEvent(view, box2, WM_COMMAND, 8, 0);
    view->HandleViewEvent(view, box2, WM_COMMAND, 11, 0);
    view->HandleViewEvent(view, box2, CUIKWM_VALIDATE, 8, 0);
    EXPECT_EQ(view->GetCurrentPage(), kPageText);
    EXPECT_EQ(view->GetColorBox(), box2);
    EXPECT_EQ(Record()->textColor, 0x00FF0000u);
    box2->GetWnd()->SendMessage(WM_COMMAND, 2, 0);
    EXPECT_EQ(view->GetColorBox(), nullptr);
    EXPECT_EQ(Record()->textColor, 0x00FFFFFFu) << "the starting colour, alpha 0";
    WinPumpMessages();
}

// Each swatch clicked opens the box on that swatch's colour (the record's
// defaults: green background, white text, yellow line), the box reused.
TEST_F(BaseFrame, TheColourBoxStartsOnTheClickedSwatchsColour) {
    editor->ActivateSubSetup(kPageText);
    CUIKWindow* page = view->GetPageWindow();
    struct Case {
        UINT id;
        int edited;
        float r, g, b;
    };
    const Case cases[] = {{kIdSwatchLine, 2, 1.0f, 1.0f, 0.0f},
                          {kIdSwatchTextBack, 0, 0.0f, 1.0f, 0.0f},
                          {kIdSwatchText, 1, 1.0f, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        CursorOn(c.id);
        page->GetWnd()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
        CUIKColorBox* colours = view->GetColorBox();
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(view->GetEditedColor(), c.edited);
        EXPECT_FLOAT_EQ(colours->GetRed(), c.r) << c.id;
        EXPECT_FLOAT_EQ(colours->GetGreen(), c.g) << c.id;
        EXPECT_FLOAT_EQ(colours->GetBlue(), c.b) << c.id;
    }
    view->GetColorBox()->GetWnd()->SendMessage(WM_COMMAND, 2, 0);
    WinPumpMessages();
}

TEST_F(BaseFrame, ThePickerTogglesAndMovesBetweenSetups) {
    auto* other = new TestSetupEditor;
    auto* otherView = static_cast<SetupView*>(other->CreateView("Test Setup"));
    Frame(other, otherView);
    Qz3dEntity* crate = Cube("Crate", 1.0f, WyVector(0, 0, 0));
    Open(other, crate);
    CUIKSetupLayout* layout = GetSetupLayout();
    Click(view->GetWindow(), kIdPicker);
    EXPECT_EQ(layout->IsPickingForSetup(), 1);
    EXPECT_EQ(layout->PickRequester(), view);
    Click(otherView->GetWindow(), kIdPicker);
    EXPECT_EQ(layout->PickRequester(), otherView);
    EXPECT_EQ(Check(view->GetWindow(), kIdPicker), 0) << "the first setup's picker is unchecked";
    Click(otherView->GetWindow(), kIdPicker);
    EXPECT_EQ(layout->IsPickingForSetup(), 0);
    EXPECT_EQ(layout->PickRequester(), nullptr);
    EXPECT_EQ(Check(otherView->GetWindow(), kIdPicker), 0);
}

// The page's boxes and lines are drawn straight onto the page whenever a
// value changes: whatever lies on them (the edit fields) keeps showing.
TEST_F(BaseFrame, DrawingOnThePageLeavesTheControlsOnItShowing) {
    CWnd* page = view->GetPageWindow()->GetWnd();
    HWND control = nullptr;
    for (HWND c = ::GetWindow(page->GetSafeHwnd(), GW_CHILD); c && !control; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::IsWindowVisible(c)) control = c;
    ASSERT_NE(control, nullptr);
    RECT r;
    ::GetWindowRect(control, &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ScreenToClient(page->GetSafeHwnd(), &centre);
    const std::uint32_t before = Pixel(page, centre.x, centre.y);
    ASSERT_NE(before, 0xFF00FFu);
    HDC dc = ::GetDC(page->GetSafeHwnd());
    RECT all;
    ::GetClientRect(page->GetSafeHwnd(), &all);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    ::ReleaseDC(page->GetSafeHwnd(), dc);
    EXPECT_EQ(Pixel(page, centre.x, centre.y), before);
    EXPECT_EQ(Pixel(page, 1, 1), 0xFF00FFu) << "the page itself takes the drawing";
}

// The view's toolbar and column: each item by name and id at its place, the
// buttons' windows there with their five pictures (normal, hot, checked,
// checked and hot, disabled); and the tabs of the pages the setup has (0
// and 6 here) at their fixed places.
TEST_F(BaseFrame, TheToolbarAndTheTabsSitAtTheirPlaces) {
    CUIKWindow* w = view->GetWindow();
    RECT c{0, 0, 0, 0};
    w->GetClientRect(&c);
    const std::vector<LaidOutItem> items = {
        {"Free Space", 3, 0, {0, c.top + 21, 6, c.bottom}, {}},
        {"TOOLBARBITMAP", 16, 0, {c.left, c.top, c.right, c.top + 21}, {}},
        {"", 24, 10, {1, 1, 7, 20}, {}},
        {"Syncro OnePix", 27, 2, {7, 1, 8, 20}, {705, 705, 705, 705, 705}},
        {"", 21, 11, {11, 1, 136, 20}, {}},  // "Context", which the context's name replaces
        {"Picker", 20, 2, {150, 1, 169, 20}, {719, 721, 720, 720, 719}},
        {"Name:", 13, 11, {171, 1, 216, 20}, {}},
        {"", 18, 5, {216, 6, 356, 20}, {}},
        {"OnePix", 25, 10, {357, 1, 358, 20}, {}},
        {"Close Setup", 19, 2, {c.right - 25, 4, c.right - 9, 17}, {613, 613, 614, 614, 613}},
        {"Background", 5, 0, {6, c.top + 21, 76, c.bottom}, {}},
        {"", 48, 0, {75, c.top + 21, 76, c.bottom}, {}},
        {"Snapshot", 4, 10, {15, c.top + 26, 67, c.top + 66}, {}},
        {"Parameter", 6, 2, {9, 76, 72, 99}, {792, 794, 793, 793, 792}},
        {"Attribute", 12, 2, {9, 216, 72, 239}, {783, 785, 784, 784, 783}},
    };
    ExpectLaidOut(w, items);
    for (UINT absent : {7u, 8u, 9u, 10u, 11u})
        EXPECT_EQ(w->GetControl(absent), nullptr) << "no tab for page " << absent - 6;
    // Offered every page, the setup shows all seven tabs at their places.
    const std::vector<LaidOutItem> tabs = {
        {"Parameter", 6, 2, {9, 76, 72, 99}, {792, 794, 793, 793, 792}},
        {"Geometry", 7, 2, {9, 104, 72, 127}, {789, 791, 790, 790, 789}},
        {"Sound", 11, 2, {9, 132, 72, 155}, {795, 797, 796, 796, 795}},
        {"Animation", 8, 2, {9, 160, 72, 183}, {780, 782, 781, 781, 780}},
        {"Text", 10, 2, {9, 188, 72, 211}, {798, 800, 799, 799, 798}},
        {"Attribute", 12, 2, {9, 216, 72, 239}, {783, 785, 784, 784, 783}},
        {"Behaviour", 9, 2, {9, 244, 72, 267}, {786, 788, 787, 787, 786}},
    };
    view->SetSubSetupMask(0x7F);
    for (const LaidOutItem& i : tabs) {
        SCOPED_TRACE(i.name);
        auto* button = dynamic_cast<CUIKButton*>(w->GetControl(i.id));
        ASSERT_NE(button, nullptr);
        CUIKWinButton* b = button->GetWinButton();
        ASSERT_NE(b, nullptr);
        CRect r;
        b->GetWindowRect(&r);
        w->GetWnd()->ScreenToClient(&r);
        EXPECT_EQ(r, CRect(i.place));
        std::vector<UINT> pictures;
        for (int state = 0; state < 5; ++state) pictures.push_back(b->GetBitmapID(state));
        EXPECT_EQ(pictures, i.pictures);
    }
    // Offered pages 0 and 6 again, the setup takes the other tabs away.
    view->SetSubSetupMask(0x41);
    for (UINT gone : {7u, 8u, 9u, 10u, 11u}) EXPECT_EQ(w->GetControl(gone), nullptr) << "tab " << gone;
    for (UINT kept : {6u, 12u}) EXPECT_NE(w->GetControl(kept), nullptr) << "tab " << kept;
}

// The toolbar's two labels write palette 0 on the toolbar's palette 7.
TEST_F(BaseFrame, TheToolbarLabelsWriteOnTheToolbarsGround) {
    CUIKWindow* w = view->GetWindow();
    for (UINT id : {static_cast<UINT>(kIdContext), 13u}) {
        CUIKGraphicItem* label = w->GetGraphicItem(id);
        ASSERT_NE(label, nullptr) << id;
        EXPECT_EQ(label->GetBackColor(), GetUIColor(7)) << id;
        EXPECT_EQ(label->GetTextColor(), GetUIColor(0)) << id;
    }
}

// Drawing on the page's parent leaves the page showing: the parent clips
// its child away.
TEST_F(BaseFrame, DrawingOnThePagesParentLeavesThePageShowing) {
    CWnd* parent = view->GetPageParent()->GetWnd();
    CWnd* page = view->GetPageWindow()->GetWnd();
    RECT r;
    page->GetWindowRect(&r);
    POINT inside{r.left + 3, r.top + 3};
    ::ScreenToClient(parent->GetSafeHwnd(), &inside);
    const std::uint32_t before = Pixel(parent, inside.x, inside.y);
    ASSERT_NE(before, 0xFF00FFu);
    HDC dc = ::GetDC(parent->GetSafeHwnd());
    RECT all;
    ::GetClientRect(parent->GetSafeHwnd(), &all);
    HBRUSH magenta = ::CreateSolidBrush(RGB(255, 0, 255));
    ::FillRect(dc, &all, magenta);
    ::DeleteObject(magenta);
    ::ReleaseDC(parent->GetSafeHwnd(), dc);
    EXPECT_EQ(Pixel(parent, inside.x, inside.y), before);
}

TEST_F(BaseFrame, CloseWithoutAnObjectDoesNothing) {
    QzDestroyObject(box->GetID());
    Click(view->GetWindow(), kIdClose);
    EXPECT_NE(view->GetWindow(), nullptr);
    EXPECT_EQ(view->HandleViewEvent(view, view->GetWindow(), WM_KEYUP, VK_DELETE, 0), 0);
}

}  // namespace

// A label made by the pages' helper shows its text in colour 7 (black) on
// colour 1; an area made by it is one plain fill of colour 1, border included.
TEST_F(BaseFrame, HelperLabelsAndAreasShowInThePageColours) {
    CUIKWindow* page = view->GetPageWindow();
    ASSERT_NE(page, nullptr);
    const RECT label{300, 120, 430, 140}, area{300, 150, 430, 180};  // below the page's lines
    ASSERT_NE(setupitems::Label(page, "WWWWWWWW", label, 900), nullptr);
    ASSERT_NE(setupitems::Area(page, "Sample Area", area, 901, false), nullptr);
    page->GetWnd()->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    auto rgb = [](COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    const std::uint32_t back = rgb(GetUIColor(1));
    ASSERT_EQ(rgb(GetUIColor(7)), 0x000000u);
    // The letters' edges are smoothed: what is darker than the back colour is ink.
    int ink = 0, brighter = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            const std::uint32_t level = Pixel(page->GetWnd(), x, y) & 0xFF;
            if (level < 0x40) ++ink;
            if (level > (back & 0xFF)) ++brighter;
        }
    EXPECT_GT(ink, 20) << "the letters in colour 7";
    EXPECT_EQ(brighter, 0) << "nothing lighter than the back colour";
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) ASSERT_EQ(Pixel(page->GetWnd(), x, y), back) << x << "," << y;
}
