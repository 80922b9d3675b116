// The simple control windows: the slider's float mapping, the edit field's
// filter and keys, the combo box's keys and texts, the tree's search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sys/debugout.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKSimpleControls.h"
#include "uikit_windows.h"
#include "zelktest/WindowPictures.h"

using uiktest::HookLog;
using uiktest::WindowTest;

namespace {

// Gives the tests below a fresh 400 by 300 panel whose messages pass through a logging hook. A
// test adds a control, drives it by calls or by messages sent straight to its window, and then
// reads either the control's state or what the log says the parent received. The log also holds
// what arrives while a control is being set up, so tests that compare a whole message sequence
// clear it first.
class SimpleControlTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        panel = MakeWindow("Controls", RECT{0, 0, 400, 300});
        panel->SetMessageHook(&log);
    }
    void TearDown() override {
        // The panel goes before the base fixture is taken down, while the windowing set up by the
        // base is still there.
        panel->Release();
        WindowTest::TearDown();
    }
    // The cast is unchecked, so kind has to name the item class given as T; a mismatch compiles
    // and then fails at run time.
    template <class T>
    T* Add(int kind, UINT id, RECT r) {
        return static_cast<T*>(panel->AddGraphicItem("control", kind, r, 0, id, nullptr));
    }
    // Sends the characters straight to the window procedure, so the control needs no focus and no
    // message pump has to run. The cast to unsigned char keeps a character above 127 from becoming
    // a huge sign-extended wParam.
    void Type(CWnd* w, const char* keys) {
        for (const char* k = keys; *k; ++k) w->SendMessage(WM_CHAR, static_cast<unsigned char>(*k), 0);
    }
    CString Text(CWnd* w) {
        CString t;
        w->GetWindowText(t);
        return t;
    }
    CUIKWindow* panel = nullptr;
    HookLog log;
};

}  // namespace

TEST_F(SimpleControlTest, TheSliderMapsFloatsOntoItsSteps) {
    auto* s = Add<CUIKSlider>(CUIK_GRAPHICITEM_SLIDER, 8, RECT{10, 10, 210, 40});
    CUIKWinSlider* w = s->GetWinSlider();
    s->SetRange(0.0f, 10.0f, 100);
    EXPECT_EQ(w->GetRangeMax(), 100);
    struct Case {
        float value;
        int clamp;
        int position;
    };
    // The step is (value - min) / (max - min) * steps with the fraction cut off: 2.5 gives 25, and
    // 7.99 gives 79.9 and so 79, not 80. With the clamp on, 12 and -3 land on the ends, 100 and 0.
    const Case cases[] = {{2.5f, 0, 25}, {12.0f, 1, 100}, {-3.0f, 1, 0}, {7.99f, 0, 79}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        w->SetClamp(c.clamp);
        s->SetPos(c.value);
        EXPECT_EQ(s->GetIntPos(), c.position) << c.value;
    }
    s->SetIntPos(33);
    EXPECT_FLOAT_EQ(s->GetPos(), 3.3f);
    // A range away from 0 counts its steps from its minimum.
    s->SetRange(2.0f, 12.0f, 100);
    // One step is 10 / 100 = 0.1, so step 33 lies at 2 + 3.3 = 5.3. Going back, 4.5 is 2.5 above
    // the minimum and gives step 25.
    s->SetIntPos(33);
    EXPECT_FLOAT_EQ(s->GetPos(), 5.3f);
    s->SetPos(4.5f);
    EXPECT_EQ(s->GetIntPos(), 25);
    // A range of no width has one place, the start.
    s->SetRange(5.0f, 5.0f, 100);
    // With both ends at 5 a plain division by the width would be 0 / 0. Step 40 is asked for
    // first, so the 0 read afterwards is not just a position nobody tried to change.
    s->SetIntPos(40);
    s->SetPos(5.0f);
    EXPECT_EQ(s->GetIntPos(), 0);
    float lo = 0, hi = 0;
    s->GetRange(&lo, &hi);
    EXPECT_EQ(lo, 5.0f);
    EXPECT_EQ(hi, 5.0f);
}

TEST_F(SimpleControlTest, TheSliderShowsItsValueAndFollowsTypedNumbers) {
    auto* s = Add<CUIKSlider>(CUIK_GRAPHICITEM_SLIDER, 8, RECT{10, 10, 210, 40});
    auto* e = Add<CUIKEdit>(CUIK_GRAPHICITEM_EDIT, 9, RECT{10, 50, 110, 70});
    // The link works both ways: the slider writes its value into the edit field, and a text change
    // in the field moves the slider.
    s->SetAttachedControl(e);
    s->SetRange(0.0f, 10.0f, 100);
    s->SetIntPos(25);
    CUIKWinSlider* w = s->GetWinSlider();
    // Step 25 of 100 over 0 to 10 is written as 2.5. The position was set by code and the change
    // message sent after it, yet the parent gets a single report.
    w->SendMessage(CUIKWM_CHANGED, 0, 0);
    EXPECT_EQ(Text(e->GetCWnd()), CString("2.5"));
    auto changed = log.Of(CUIKWM_SLIDERCHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].wParam, 8u);
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(s));
    // The validation names the edit field, id 9, while the slider's own report names the slider,
    // id 8.
    ASSERT_EQ(log.Of(CUIKWM_VALIDATE).size(), 1u);
    EXPECT_EQ(log.Of(CUIKWM_VALIDATE)[0].wParam, 9u);
    // A typed number moves the slider; letters leave it where it is.
    e->SetText("7.5");
    // The message is sent by hand with the field's window in lParam, the way the slider learns
    // whose text changed. 7.5 of 10 is step 75.
    w->SendMessage(CUIKWM_TEXTCHANGED, 0, reinterpret_cast<LPARAM>(e->GetCWnd()));
    EXPECT_EQ(s->GetIntPos(), 75);
    // The slider stands at 75 here, so letters taken for a 0 would show up as a move to the start.
    e->SetText("abc");
    w->SendMessage(CUIKWM_TEXTCHANGED, 0, reinterpret_cast<LPARAM>(e->GetCWnd()));
    EXPECT_EQ(s->GetIntPos(), 75);
    // So does text that reads as no number a float holds.
    for (const char* typed : {"nan", "inf", "-inf", "1e39"}) {
        // A NaN fails every ordered comparison and so slips through a simple range check, and 1e39
        // is above the largest float, about 3.4e38.
        e->SetText(typed);
        w->SendMessage(CUIKWM_TEXTCHANGED, 0, reinterpret_cast<LPARAM>(e->GetCWnd()));
        EXPECT_EQ(s->GetIntPos(), 75) << typed;
    }
    // A value far beyond an unclamped range puts the slider at its end.
    w->SetClamp(0);
    // 1e12 works out at 1e13 steps, more than an int can hold, so the value has to be limited
    // before it is converted, even with the clamp off.
    s->SetPos(1e12f);
    EXPECT_EQ(s->GetIntPos(), 100);
    s->SetPos(-1e12f);
    EXPECT_EQ(s->GetIntPos(), 0);
    // The slider paints itself: its background in colour 1.
    s->SetColors(RGB(10, 20, 30), 0, 0, 0, 0);
    s->Show();
    w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The last position set was 0, which leaves the thumb at the left end, so this point in the
    // middle near the bottom edge shows background.
    EXPECT_EQ(uiktest::ClientPixel(w->GetSafeHwnd(), 100, 28), RGB(10, 20, 30));
    s->Hide();
    EXPECT_EQ(s->IsSliderHidden(), 1);
}

TEST_F(SimpleControlTest, TheSliderIsDrawnAsOneWithoutTickMarks) {
    // Drawn as a slider made without tick marks is: the thumb where such a
    // slider puts it.
    auto* s = Add<CUIKSlider>(CUIK_GRAPHICITEM_SLIDER, 8, RECT{10, 10, 210, 40});
    CUIKWinSlider plain;
    // Same size as the item's slider, 200 by 30, but 10 pixels below it, so neither covers the
    // other and their client areas can be compared pixel by pixel.
    ASSERT_TRUE(
        plain.Create(WS_CHILD | WS_VISIBLE | TBS_TOP | TBS_NOTICKS, CRect(10, 50, 210, 80), panel->GetWnd(), 40));
    CUIKWinSlider* w = s->GetWinSlider();
    // Both sliders get the same colours, range and position, which leaves the way they were
    // created as the only source of a difference.
    for (CUIKWinSlider* each : {w, &plain}) {
        each->CUIKControl::SetColors(RGB(10, 20, 30), 0, 0, 0, 0);
        each->SetFloatRange(0.0f, 10.0f, 100);
        each->SetFloatPos(5.0f);
    }
    s->Show();
    for (CUIKWinSlider* each : {w, &plain}) each->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    uiktest::ClientShot made(w->GetSafeHwnd()), expected(plain.GetSafeHwnd());
    int differing = 0, thumb = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            differing += made.At(x, y) != expected.At(x, y);
            thumb += expected.At(x, y) == RGB(0, 0, 0);
        }
    // Guards the comparison below: two blank sliders would match as well, so some black thumb
    // pixels have to be there first.
    EXPECT_GT(thumb, 0);
    EXPECT_EQ(differing, 0);
    EXPECT_WINDOW_PICTURE(w->GetSafeHwnd(), "authoring/uikit/tests/pictures/slider-half-way.png");
    plain.DestroyWindow();
}

TEST_F(SimpleControlTest, DrawingAnEditShowsItsTextAtOnce) {
    auto* e = Add<CUIKEdit>(CUIK_GRAPHICITEM_EDIT, 5, RECT{10, 10, 110, 30});
    CUIKWinEdit* w = e->GetWinEdit();
    // Hiding the window and emptying the queue gets earlier paints out of the way, so the ink
    // counted below has to come from Draw.
    w->ShowWindow(SW_HIDE);
    WinPumpMessages();
    e->SetText("8888");
    e->Draw();
    // Read before any message is handled: what Draw itself painted.
    uiktest::ClientShot shot(w->GetSafeHwnd());
    // Taken near the left edge as the paper colour; pixels that differ from it count as ink,
    // summed over the 20 rows.
    const COLORREF paper = shot.At(1, 10);
    int ink = 0;
    for (int y = 0; y < 20; ++y) ink += static_cast<int>(shot.Ink(y, 0, 100, paper).size());
    EXPECT_GT(ink, 10);
}

TEST_F(SimpleControlTest, TheEditFilterDropsWhatItsStyleRefuses) {
    auto* e = Add<CUIKEdit>(CUIK_GRAPHICITEM_EDIT, 5, RECT{10, 10, 110, 30});
    CUIKWinEdit* w = e->GetWinEdit();
    struct Case {
        DWORD style;
        const char* typed;
        const char* kept;
    };
    // Style 2 keeps digits only, so 1a.-2 becomes 12. Style 1 lets the point through too but drops
    // this minus, giving 1.2, and style 0 keeps everything typed.
    const Case cases[] = {{2, "1a.-2", "12"}, {1, "1a.-2", "1.2"}, {0, "1a.-2", "1a.-2"}};
    for (const Case& c : cases) {
        // Typed characters add to the text already there, so the field is emptied before the next
        // style is tried.
        e->SetText("");
        w->SetInputStyle(c.style);
        Type(w, c.typed);
        EXPECT_EQ(Text(w), CString(c.kept)) << c.style;
    }
    EXPECT_EQ(e->GetClassID(), UIK_CLASS_COMBOBOX);
    EXPECT_EQ(w->GetStyle() & ES_CENTER, static_cast<DWORD>(ES_CENTER));
}

TEST_F(SimpleControlTest, EscapeInALoneEditSendsOkThenTheTextChange) {
    auto* e = Add<CUIKEdit>(CUIK_GRAPHICITEM_EDIT, 5, RECT{10, 10, 110, 30});
    CUIKWinEdit* w = e->GetWinEdit();
    w->SetInputStyle(CUIKWinEdit::kInputDigits);
    log.messages.clear();
    w->SendMessage(WM_CHAR, 27, 0);
    // The whole sequence is compared, so an extra message or a changed order fails as well as a
    // missing one.
    EXPECT_EQ(log.Framework(), (std::vector<UINT>{WM_COMMAND, CUIKWM_TEXTCHANGED}));
    EXPECT_EQ(log.Of(WM_COMMAND)[0].wParam, static_cast<WPARAM>(IDOK));
    EXPECT_EQ(log.Of(CUIKWM_TEXTCHANGED)[0].wParam, reinterpret_cast<WPARAM>(e));
    EXPECT_EQ(log.Of(CUIKWM_TEXTCHANGED)[0].lParam, reinterpret_cast<LPARAM>(w));
    struct Case {
        UINT key;
        std::vector<UINT> sent;
    };
    // Tab puts its move to the next control between the validation and the text change. The 7
    // passes the digits filter and reports only the change; the x is refused and sends nothing at
    // all.
    const Case cases[] = {{'\r', {CUIKWM_VALIDATE, CUIKWM_TEXTCHANGED}},
                          {'\t', {CUIKWM_VALIDATE, CUIKWM_TABNEXT, CUIKWM_TEXTCHANGED}},
                          {'7', {CUIKWM_TEXTCHANGED}},
                          {'x', {}}};
    for (const Case& c : cases) {
        log.messages.clear();
        w->SendMessage(WM_CHAR, c.key, 0);
        EXPECT_EQ(log.Framework(), c.sent) << c.key;
    }
    // Losing the focus validates with the high word set and the edit's handle.
    log.messages.clear();
    ::SetFocus(w->GetSafeHwnd());
    ::SetFocus(top.GetSafeHwnd());
    auto validated = log.Of(CUIKWM_VALIDATE);
    ASSERT_EQ(validated.size(), 1u);
    // The wParam is 0x00010005, so a handler has to take the low word to get the id 5; comparing
    // the whole value with the id would miss this validation.
    EXPECT_EQ(validated[0].wParam, MAKEWPARAM(5, 1));
    EXPECT_EQ(validated[0].lParam, reinterpret_cast<LPARAM>(w->GetSafeHwnd()));
    // The capture has to exist before the notification is sent, or the text written while handling
    // it would be missed.
    zsys::DebugOutputCapture debug;
    NMHDR nm{w->GetSafeHwnd(), 5, NM_CUSTOMDRAW};
    w->SendMessage(WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(debug.Text(), "CD\n");
}

TEST_F(SimpleControlTest, TabInAComboBoxValidatesAroundTheTab) {
    auto* c = Add<CUIKComboBox>(CUIK_GRAPHICITEM_COMBOBOX, 6, RECT{10, 10, 160, 30});
    CUIKWinComboBox* w = c->GetWinComboBox();
    log.messages.clear();
    w->SendMessage(WM_CHAR, '\t', 0);
    // A Tab sent to the combo box itself validates before and after the move, unlike a Tab in its
    // inner edit field or open list, which validates once.
    EXPECT_EQ(log.Framework(), (std::vector<UINT>{CUIKWM_VALIDATE, CUIKWM_TABNEXT, CUIKWM_VALIDATE}));
    for (const auto& m : log.Of(CUIKWM_VALIDATE)) EXPECT_EQ(m.wParam, 6u);
    EXPECT_EQ(log.Of(CUIKWM_TABNEXT)[0].lParam, reinterpret_cast<LPARAM>(w));
    // The edit field inside: Tab validates through the combo box, Escape escapes.
    ASSERT_NE(w->GetWinEdit(), nullptr);
    log.messages.clear();
    w->GetWinEdit()->SendMessage(WM_CHAR, '\t', 0);
    EXPECT_EQ(log.Framework(), (std::vector<UINT>{CUIKWM_VALIDATE, CUIKWM_TABNEXT}));
    // The inner field reports under the combo box's id, so the parent does not have to know that
    // the field exists.
    EXPECT_EQ(log.Of(CUIKWM_TABNEXT)[0].wParam, 6u);
    log.messages.clear();
    // An edit field on its own answers Escape with IDOK and a text change; inside a combo box it
    // sends only the escape message.
    w->GetWinEdit()->SendMessage(WM_CHAR, 27, 0);
    EXPECT_EQ(log.Framework(), (std::vector<UINT>{CUIKWM_ESCAPE}));
    // The open list: Tab there validates and tabs on behalf of the combo box.
    c->AddString("Flat");
    // The list box is asked for only after the list has been opened and the resulting messages
    // handled.
    w->ShowDropDown(TRUE);
    WinPumpMessages();
    ASSERT_NE(w->GetWinListBox(), nullptr);
    log.messages.clear();
    w->GetWinListBox()->SendMessage(WM_CHAR, '\t', 0);
    EXPECT_EQ(log.Framework(), (std::vector<UINT>{CUIKWM_VALIDATE, CUIKWM_TABNEXT}));
    for (const auto& m : log.Of(CUIKWM_VALIDATE)) EXPECT_EQ(m.wParam, 6u);
    for (const auto& m : log.Of(CUIKWM_TABNEXT)) {
        EXPECT_EQ(m.wParam, 6u);
        EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(w));
    }
    w->ShowDropDown(FALSE);
}

TEST_F(SimpleControlTest, TheComboBoxPaintsItsFieldWithALineAlongTheBottom) {
    auto* c = Add<CUIKComboBox>(CUIK_GRAPHICITEM_COMBOBOX, 6, RECT{10, 10, 160, 30});
    CUIKWinComboBox* w = c->GetWinComboBox();
    // The second colour is the line along the bottom and the third fills the field, so the last
    // row is red and the row above it already blue.
    w->CUIKControl::SetColors(RGB(1, 2, 3), RGB(200, 0, 0), RGB(0, 0, 200), 0, 0);
    w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CRect client;
    w->GetClientRect(&client);
    uiktest::ClientShot shot(w->GetSafeHwnd());
    EXPECT_EQ(shot.At(1, client.bottom - 1), RGB(200, 0, 0));
    EXPECT_EQ(shot.At(1, client.bottom - 2), RGB(0, 0, 200));
    EXPECT_EQ(shot.At(1, 1), RGB(0, 0, 200));
    EXPECT_WINDOW_PICTURE(w->GetSafeHwnd(), "authoring/uikit/tests/pictures/combo-box-field.png");
}

TEST_F(SimpleControlTest, ADropListShowsItsCurrentItemInTheField) {
    CUIKWinComboBox combo;
    ASSERT_TRUE(combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD | WS_VISIBLE, CRect(10, 40, 130, 58),
                             panel->GetWnd(), 77));
    combo.CUIKControl::SetColors(RGB(128, 128, 128), RGB(255, 255, 255), RGB(128, 128, 128), 0, 0);
    for (const char* entry : {"Zero", "One", "SrcColor"}) combo.AddString(entry);
    struct Case {
        int selection;
        const char* picture;
    };
    // Without a selection the field is bare; with one it shows the entry,
    // and a new choice replaces it.
    const Case cases[] = {{-1, "authoring/uikit/tests/pictures/drop-list-no-choice.png"},
                          {2, "authoring/uikit/tests/pictures/drop-list-srccolor.png"},
                          {1, "authoring/uikit/tests/pictures/drop-list-one.png"}};
    // The longer entry SrcColor is drawn before the shorter One, so letters left over from the
    // previous choice would show in the last picture.
    for (const Case& c : cases) {
        combo.SetCurSel(c.selection);
        combo.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        EXPECT_WINDOW_PICTURE(combo.GetSafeHwnd(), c.picture);
    }
}

TEST_F(SimpleControlTest, TheComboBoxKeepsItsEntriesAndEditText) {
    auto* c = Add<CUIKComboBox>(CUIK_GRAPHICITEM_COMBOBOX, 6, RECT{10, 10, 160, 30});
    CUIKWinComboBox* w = c->GetWinComboBox();
    CUIKString selected;
    EXPECT_EQ(c->GetSelectedString(), CString(""));
    EXPECT_EQ(w->GetSelectedString(&selected), -38);
    EXPECT_EQ(c->AddString("Wireframe"), 0);
    EXPECT_EQ(c->AddString("Flat"), 1);
    // Entries keep the order they were given, unsorted: after this insertion Gouraud is 0,
    // Wireframe 1 and Flat 2.
    EXPECT_EQ(c->InsertString(0, "Gouraud"), 0);
    EXPECT_EQ(c->GetCount(), 3);
    // The result is 0 for a match and -1 for none, not the entry's index: "fla" matches the start
    // of Flat, ignoring case, and selects index 2.
    EXPECT_EQ(c->SelectString("fla"), 0);
    EXPECT_EQ(c->GetCurSel(), 2);
    EXPECT_EQ(c->GetSelectedString(), CString("Flat"));
    EXPECT_EQ(c->FindStringExact("Wireframe"), 1);
    EXPECT_EQ(c->SelectString("Nope"), -1);
    EXPECT_EQ(c->SelectString("gou"), 0);  // the first entry is found as well
    EXPECT_EQ(c->GetCurSel(), 0);
    // Wireframe stood at index 1 and two entries remain, so this 0 too means success rather than
    // an index or a count.
    EXPECT_EQ(c->DeleteStringByText("wire"), 0);
    EXPECT_EQ(c->GetCount(), 2);
    EXPECT_EQ(c->DeleteStringByText("Nope"), -1);
    EXPECT_EQ(c->DeleteString(9), -1);
    c->SetEditText("typed");
    EXPECT_EQ(c->GetEditText(), CString("typed"));
    CUIKString viaItem;
    // Read through the general item interface, the text is what the field holds, not the selected
    // list entry.
    panel->GetGraphicItem(6u)->GetText(&viaItem);
    EXPECT_EQ(viaItem, CString("typed"));
    EXPECT_EQ(c->SetItemDataPtr(0, this), 0);
    EXPECT_EQ(c->GetItemDataPtr(0), this);
    c->ResetContent();
    EXPECT_EQ(c->GetCount(), 0);
    // The open list is ten times the height the item gave.
    CRect dropped;
    w->GetDroppedControlRect(&dropped);
    // The item was given a height of 20, from 10 to 30, which makes the list 200 high.
    EXPECT_EQ(dropped.Height(), 200);
}

TEST_F(SimpleControlTest, TheTreeFindsDataWithinItsDepthAndClimbsUpToItsStop) {
    CUIKWinTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 100, 200, 300), panel->GetWnd(), 30));
    // a(1) [ a1(11) [ a11(111) ], a2(12) ], b(2) [ b1(21) ]
    auto add = [&](DWORD_PTR data, HTREEITEM parent) {
        HTREEITEM item = tree.InsertItem("x", parent);
        tree.SetItemData(item, data);
        return item;
    };
    HTREEITEM a = add(1, TVI_ROOT), a1 = add(11, a), a11 = add(111, a1), a2 = add(12, a);
    HTREEITEM b = add(2, TVI_ROOT), b1 = add(21, b);
    struct Case {
        const char* what;
        DWORD_PTR data;
        HTREEITEM start;
        // Whether the search, once the siblings after the start are used up, goes on with those of
        // the parent.
        BOOL climb;
        // The climb ends at this item: starting from a11 with the stop at a, the branch b is not
        // reached even without a depth limit.
        HTREEITEM stop;
        // Levels below the start that are searched: 0 stays on the start's level, 1 adds the
        // children, -1 sets no limit. Climbing does not count it anew: from a11 with depth 0 the
        // search still finds b1, a child of b, because b1 lies higher in the tree than a11.
        int depth;
        HTREEITEM found;
    };
    // A null start begins at the top of the tree. A search from b for 1 finds nothing, since a
    // comes before b and earlier siblings are not visited.
    const Case cases[] = {
        {"from the root, no limit", 111, nullptr, FALSE, nullptr, -1, a11},
        {"depth 0 keeps to the level", 11, nullptr, FALSE, nullptr, 0, nullptr},
        {"depth 1 reaches children", 11, nullptr, FALSE, nullptr, 1, a1},
        {"depth 1 not grandchildren", 111, nullptr, FALSE, nullptr, 1, nullptr},
        {"the following siblings only", 1, b, FALSE, nullptr, -1, nullptr},
        {"climbing on to the next branch", 21, a11, TRUE, nullptr, 0, b1},
        {"not past the item it ends at", 21, a11, TRUE, a, -1, nullptr},
        {"without climbing", 21, a11, FALSE, nullptr, -1, nullptr},
        {"a sibling after the start", 12, a1, FALSE, nullptr, 0, a2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree.FindItemByData(c.data, c.start, c.climb, c.stop, c.depth), c.found) << c.what;
    // Keys go to the parent as NM_KEYDOWN with the key.
    tree.SendMessage(WM_KEYDOWN, VK_DELETE, 0x00530001);
    // Only this code is counted, so other notifications the tree may have sent do not disturb the
    // result.
    EXPECT_EQ(std::count(log.notifyCodes.begin(), log.notifyCodes.end(), NM_KEYDOWN), 1);
    // Custom drawing answers the control's colours.
    tree.CUIKControl::SetColors(1, 2, 3, 4, 5);
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    // Without this answer the tree control sends no item stages, and the colours set per item
    // would not be asked for.
    EXPECT_EQ(tree.SendMessage(CUIKWM_CUSTOMDRAW, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_NOTIFYITEMDRAW);
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.uItemState = CDIS_SELECTED;
    EXPECT_EQ(tree.SendMessage(CUIKWM_CUSTOMDRAW, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_NEWFONT);
    EXPECT_EQ(cd.clrText, 4u);
    EXPECT_EQ(cd.clrTextBk, 5u);
    cd.nmcd.uItemState = 0;
    // The same structure is used again, still holding 4 and 5 from the selected item, so the
    // handler has to write the normal colours 2 and 3 rather than leave the fields alone.
    EXPECT_EQ(tree.SendMessage(CUIKWM_CUSTOMDRAW, 0, reinterpret_cast<LPARAM>(&cd)), CDRF_DODEFAULT);
    EXPECT_EQ(cd.clrText, 2u);
    EXPECT_EQ(cd.clrTextBk, 3u);
    // The tree object lives on the stack, so its window is closed here, before the object goes and
    // while the parent panel still exists.
    tree.DestroyWindow();
}
