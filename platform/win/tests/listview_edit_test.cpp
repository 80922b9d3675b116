// List view label editing: the edit control over the label, typing, Enter,
// Escape, losing the focus, refusals, and the click that starts an edit.
#include "listview_helpers.h"
#include "sys/clock.h"

using namespace lvtest;

namespace {

// Each test builds its own parent window with a three-row list in it. Destroying the parent also
// destroys the list and any edit control still open inside it, so a test may stop in the middle of
// an edit.
struct Editable {
    HWND parent;
    HWND list;
    explicit Editable(DWORD style = LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS) {
        parent = MakeParent();
        list = MakeList(parent, style, 0, 0, 300, 200);
        AddColumn(list, "Name", 150);
        // The first letter goes in as the item's data. Row 1 therefore carries 's', which the
        // first test finds again in the lParam of the end notification.
        for (const char* w : {"first", "second", "third"}) AddItem(list, w, w[0]);
        SetFocus(list);
        WinPumpMessages();
        // The queue is pumped before this, so that notifications from building the list and moving
        // the focus are dropped and a test counts only what it causes itself.
        Notes().clear();
    }
    ~Editable() { DestroyWindow(parent); }
};

// Feeds the text in as key presses. The virtual key code of a letter is its upper-case ASCII code,
// so 'x' (0x78) is sent as 0x58; with no Shift held it arrives as "x". Other characters are sent
// as their own code, which fits digits and the space but not punctuation. The pump at the end
// delivers the keys before the caller looks at the result.
void Type(const char* text) {
    for (const char* p = text; *p; ++p) {
        int vk = *p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p;
        WinInjectKey(vk, true);
        WinInjectKey(vk, false);
    }
    WinPumpMessages();
}

}  // namespace

TEST(ListViewEdit, TypingXAndEnterEndsWithTheNewText) {
    Editable e;
    HWND edit = ListView_EditLabel(e.list, 1);
    ASSERT_TRUE(edit);
    EXPECT_EQ(ListView_GetEditControl(e.list), edit);
    EXPECT_EQ(GetFocus(), edit);
    char cls[16] = {};
    GetClassName(edit, cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    char text[32] = {};
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "second");
    // The edit lies over the label.
    RECT label = ItemRectOf(e.list, 1, LVIR_LABEL);
    RECT er{};
    GetWindowRect(edit, &er);
    // The window rectangle is in screen coordinates and the label rectangle in the list's client
    // ones, so the list's client origin is subtracted before they are compared.
    POINT origin{0, 0};
    ClientToScreen(e.list, &origin);
    EXPECT_EQ(er.left - origin.x, label.left);
    EXPECT_EQ(er.top - origin.y, label.top);
    // The label's text is selected when the edit opens, so a single key replaces all of it: the
    // end notification carries "x", not "secondx".
    Type("x");
    Key(VK_RETURN);
    EXPECT_EQ(Codes({LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}),
              (std::vector<UINT>{LVN_BEGINLABELEDITA, LVN_ENDLABELEDITA}));
    auto begin = NotesOf(LVN_BEGINLABELEDITA)[0];
    EXPECT_EQ(begin.code, static_cast<UINT>(-105));
    EXPECT_EQ(begin.item, 1);
    EXPECT_EQ(begin.text, std::optional<std::string>("second"));
    auto end = NotesOf(LVN_ENDLABELEDITA)[0];
    EXPECT_EQ(end.code, static_cast<UINT>(-106));
    EXPECT_EQ(end.item, 1);
    EXPECT_EQ(end.lParam, 's');
    EXPECT_EQ(end.text, std::optional<std::string>("x"));
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(ListView_GetEditControl(e.list), nullptr);
    EXPECT_EQ(GetFocus(), e.list);
    // The parent answered 0: the label stays as it was.
    EXPECT_EQ(TextOf(e.list, 1), "second");
}

TEST(ListViewEdit, EscapeEndsWithANullText) {
    Editable e;
    HWND edit = ListView_EditLabel(e.list, 0);
    ASSERT_TRUE(edit);
    Type("abc");
    Key(VK_ESCAPE);
    auto ends = NotesOf(LVN_ENDLABELEDITA);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].item, 0);
    // A missing text is how the parent tells a cancelled edit from one that ended with a text,
    // even though "abc" had been typed.
    EXPECT_FALSE(ends[0].text.has_value());
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(TextOf(e.list, 0), "first");
}

TEST(ListViewEdit, AnAcceptedTextBecomesTheLabel) {
    Editable e;
    Answers()[LVN_ENDLABELEDITA] = [](NMHDR*) -> LRESULT { return TRUE; };
    ASSERT_TRUE(ListView_EditLabel(e.list, 2));
    Type("renamed");
    Key(VK_RETURN);
    EXPECT_EQ(TextOf(e.list, 2), "renamed");
}

TEST(ListViewEdit, LosingTheFocusEndsTheEditWithItsText) {
    Editable e;
    // Something else to take the focus, placed at y 210, below the first list, which ends at 200.
    HWND other = MakeList(e.parent, LVS_REPORT, 0, 210, 50, 50, 8);
    HWND edit = ListView_EditLabel(e.list, 0);
    ASSERT_TRUE(edit);
    Type("zz");
    SetFocus(other);
    WinPumpMessages();
    auto ends = NotesOf(LVN_ENDLABELEDITA);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].text, std::optional<std::string>("zz"));
    EXPECT_FALSE(IsWindow(edit));
}

TEST(ListViewEdit, ThePartsRefusalsAndCancels) {
    Editable e;
    // The parent refuses: no edit at all.
    Answers()[LVN_BEGINLABELEDITA] = [](NMHDR*) -> LRESULT { return TRUE; };
    EXPECT_EQ(ListView_EditLabel(e.list, 0), nullptr);
    EXPECT_EQ(ListView_GetEditControl(e.list), nullptr);
    EXPECT_TRUE(NotesOf(LVN_ENDLABELEDITA).empty());
    // Left in place, the refusal would also stop the edits that follow.
    Answers().clear();
    // LVM_EDITLABEL -1 cancels a running edit.
    HWND edit = ListView_EditLabel(e.list, 0);
    ASSERT_TRUE(edit);
    ListView_EditLabel(e.list, -1);
    EXPECT_FALSE(IsWindow(edit));
    ASSERT_EQ(NotesOf(LVN_ENDLABELEDITA).size(), 1u);
    EXPECT_FALSE(NotesOf(LVN_ENDLABELEDITA)[0].text.has_value());
    // Deleting the edited item cancels too.
    Notes().clear();
    edit = ListView_EditLabel(e.list, 1);
    ASSERT_TRUE(edit);
    ListView_DeleteItem(e.list, 1);
    EXPECT_FALSE(IsWindow(edit));
    // The edit has to end before the item is reported as deleted, so the parent never gets an end
    // notification for an item it has already been told is gone.
    EXPECT_EQ(Codes({LVN_ENDLABELEDITA, LVN_DELETEITEM}), (std::vector<UINT>{LVN_ENDLABELEDITA, LVN_DELETEITEM}));
    EXPECT_EQ(ListView_EditLabel(e.list, 9), nullptr);
}

TEST(ListViewEdit, AClickOnTheSelectedLabelStartsAnEditAfterTheDoubleClickTime) {
    UINT saved = GetDoubleClickTime();
    // 120 ms keeps the waits short: each Sleep below lasts 170 ms.
    SetDoubleClickTime(120);
    Editable e;
    POINT p = LabelPoint(e.list, 1);
    Click(e.list, p.x, p.y);  // selects
    EXPECT_EQ(SelectedItems(e.list), (std::vector<int>{1}));
    // Let the double-click time pass, so that the next click is a click of its own.
    Sleep(GetDoubleClickTime() + 50);
    Click(e.list, p.x, p.y);
    // Nothing opens yet, because a second click could still turn this one into a double click. The
    // edit comes only once that time has passed and the messages have been pumped.
    EXPECT_EQ(ListView_GetEditControl(e.list), nullptr);
    Sleep(GetDoubleClickTime() + 50);
    WinPumpMessages();
    HWND edit = ListView_GetEditControl(e.list);
    ASSERT_TRUE(edit);
    EXPECT_EQ(NotesOf(LVN_BEGINLABELEDITA).size(), 1u);
    Key(VK_ESCAPE);
    // A double click never starts one.
    Notes().clear();
    Sleep(GetDoubleClickTime() + 50);
    Click(e.list, p.x, p.y);
    Click(e.list, p.x, p.y);
    Sleep(GetDoubleClickTime() + 50);
    WinPumpMessages();
    EXPECT_TRUE(NotesOf(LVN_BEGINLABELEDITA).empty());
    // Without LVS_EDITLABELS clicks never edit.
    Editable plain(LVS_REPORT);
    POINT q = LabelPoint(plain.list, 0);
    Click(plain.list, q.x, q.y);
    Sleep(GetDoubleClickTime() + 50);
    // The first click selected the row, so with LVS_EDITLABELS this second, separate click would
    // have started an edit.
    Click(plain.list, q.x, q.y);
    Sleep(GetDoubleClickTime() + 50);
    WinPumpMessages();
    EXPECT_EQ(ListView_GetEditControl(plain.list), nullptr);
    SetDoubleClickTime(saved);
}
