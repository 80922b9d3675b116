// The extended combo box: items with images, selected images, overlays,
// indents and pointer-sized data; its combo box and edit children; CB_*
// messages passed on; CBEN_* notifications; images drawn beside the text in
// the list and in the selection field.
#include <cstring>
#include <string>
#include <vector>

#include "control_helpers.h"
#include "win/commctrl.h"

using namespace ctltest;

namespace {

// Drives an extended combo box by messages and checks what its parent hears, what it stores and
// what it paints. The fixture's host window turns WM_NOTIFY messages into ExNote records and then
// lets the test's answer function decide the reply. Make creates the control and clears the
// records, so a test sees just what its own steps cause; Insert and TextAt wrap the item messages.
// Tests that need pictures call UseImages after Make, because it attaches the list to the current
// control.
struct ExNote {
    UINT code;
    INT_PTR item;
    LPARAM param;
    std::string text;
    BOOL changed;
    int newSelection;
    int why;
};

class ComboExTest : public ::testing::Test {
protected:
    Host host{400, 300};
    HWND ex = nullptr;
    std::vector<ExNote> notes;
    // Optional reply to notifications; while it is empty the host answers 0.
    std::function<LRESULT(NMHDR*)> answer;
    HIMAGELIST images = nullptr;

    void SetUp() override {
        host.On(WM_NOTIFY, [this](HWND, WPARAM, LPARAM l) -> LRESULT {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            // Fields that a notification does not carry keep these defaults.
            ExNote n{hdr->code, 0, 0, {}, FALSE, 0, 0};
            if (hdr->code == CBEN_INSERTITEM || hdr->code == CBEN_DELETEITEM || hdr->code == CBEN_GETDISPINFO) {
                auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(l);
                n.item = nm->ceItem.iItem;
                n.param = nm->ceItem.lParam;
                // The callback marker is a special pointer value, not a string, so it must be
                // ruled out before the text is copied.
                if (hdr->code == CBEN_INSERTITEM && nm->ceItem.pszText && nm->ceItem.pszText != LPSTR_TEXTCALLBACK)
                    n.text = nm->ceItem.pszText;
            } else if (hdr->code == CBEN_ENDEDIT) {
                auto* ne = reinterpret_cast<NMCBEENDEDIT*>(l);
                // Copied into a string here, because the record is the sender's and is read just
                // while the message is handled.
                n.text = ne->szText;
                n.changed = ne->fChanged;
                n.newSelection = ne->iNewSelection;
                n.why = ne->iWhy;
            }
            // Recorded before the reply is asked for, so a test sees the note whatever it answers.
            notes.push_back(n);
            return answer ? answer(hdr) : 0;
        });
    }
    void TearDown() override {
        DestroyWindow(host.hwnd());  // while the notes it reports into still exist
        // The test made the image list and destroys it, once the control that draws from it is
        // gone.
        if (images) ImageList_Destroy(images);
    }

    // The height counts the drop-down list too, not just the field. The control gets the id 55,
    // which the tests use to find its notifications, and the ones sent during creation are thrown
    // away.
    HWND Make(DWORD style, int height = 150) {
        ex = host.Add(WC_COMBOBOXEX, "", style | WS_VSCROLL, 20, 20, 200, height, 55);
        Pump();
        notes.clear();
        host.Clear();
        return ex;
    }
    // Returns the index where the item landed, or -1 on failure. An index of -1 appends.
    int Insert(INT_PTR at, const char* text, int image = 0, int selected = 0, int indent = 0, LPARAM data = 0) {
        COMBOBOXEXITEM it{};
        it.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM;
        it.iItem = at;
        it.pszText = const_cast<LPSTR>(text);
        it.iImage = image;
        it.iSelectedImage = selected;
        it.iIndent = indent;
        it.lParam = data;
        return static_cast<int>(SendMessage(ex, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
    }
    std::string TextAt(INT_PTR index) {
        char buffer[64] = {};
        COMBOBOXEXITEM it{};
        it.mask = CBEIF_TEXT;
        it.iItem = index;
        it.pszText = buffer;
        it.cchTextMax = sizeof(buffer);
        if (!SendMessage(ex, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return "<none>";
        return buffer;
    }
    HWND Combo() { return reinterpret_cast<HWND>(SendMessage(ex, CBEM_GETCOMBOCONTROL, 0, 0)); }
    HWND Edit() { return reinterpret_cast<HWND>(SendMessage(ex, CBEM_GETEDITCONTROL, 0, 0)); }
    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const ExNote& n : notes) out.push_back(n.code);
        return out;
    }
    // 16 x 16 images in solid red, green, blue and yellow.
    void UseImages() {
        images = ImageList_Create(16, 16, ILC_COLOR32, 4, 1);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // A strip four images wide; adding it to the list cuts it into 16-pixel pieces, so image i
        // has colours[i].
        HBITMAP bmp = CreateCompatibleBitmap(screen, 64, 16);
        HGDIOBJ old = SelectObject(dc, bmp);
        const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
        for (int i = 0; i < 4; ++i) {
            RECT r{i * 16, 0, i * 16 + 16, 16};
            HBRUSH b = CreateSolidBrush(colours[i]);
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        // The bitmap must leave the device context before the image list can read it.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ImageList_Add(images, bmp, nullptr);
        // The image list has copied the pixels, so the strip is no longer needed.
        DeleteObject(bmp);
        // Setting returns the list that was there before, which is none.
        EXPECT_EQ(SendMessage(ex, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
        EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessage(ex, CBEM_GETIMAGELIST, 0, 0)), images);
    }
};

}  // namespace

// Runs the same checks on a list-only and a typed control, and looks for the edit child in the
// typed one alone.
TEST_F(ComboExTest, HoldsAComboBoxAndForTypedKindsAnEdit) {
    struct Case {
        DWORD style;
        bool edit;
    };
    const Case cases[] = {{CBS_DROPDOWNLIST, false}, {CBS_DROPDOWN, true}};
    for (const Case& c : cases) {
        Make(c.style);
        HWND combo = Combo();
        ASSERT_NE(combo, nullptr);
        char cls[32] = {};
        GetClassName(combo, cls, sizeof cls);
        EXPECT_STREQ(cls, "ComboBox");
        EXPECT_EQ(GetParent(combo), ex);
        // The inner combo box has the same id as the control around it.
        EXPECT_EQ(GetDlgCtrlID(combo), 55);
        EXPECT_EQ(Edit() != nullptr, c.edit);
        if (c.edit) {
            GetClassName(Edit(), cls, sizeof cls);
            EXPECT_STREQ(cls, "Edit");
        }
        // The window keeps the height of its field, as a combo box does.
        RECT er{}, cr{};
        GetWindowRect(ex, &er);
        GetWindowRect(combo, &cr);
        // 150 was the height asked for with the list; the window itself shrinks to the field.
        EXPECT_LT(er.bottom - er.top, 150);
        EXPECT_EQ(er.bottom - er.top, cr.bottom - cr.top);
        // Destroyed on each turn, because Make overwrites ex and the next control takes the same
        // place and id.
        DestroyWindow(ex);
    }
}

TEST_F(ComboExTest, ItemsInsertAnywhereAndKeepTheirFieldsAndPointerData) {
    Make(CBS_DROPDOWNLIST);
    int anchor = 0;
    LPARAM pointer = reinterpret_cast<LPARAM>(&anchor);
    // The inserts are traced by index: "second" lands at 0, "first" pushes it to 1, 99 is cut to 2
    // for "last", and "third" at 2 pushes that to 3.
    EXPECT_EQ(Insert(-1, "second", 1, 2, 0, pointer), 0);
    EXPECT_EQ(Insert(0, "first"), 0);
    EXPECT_EQ(Insert(99, "last", 3, 3, 2), 2);  // beyond the end: appended
    EXPECT_EQ(Insert(2, "third"), 2);
    EXPECT_EQ(SendMessage(ex, CB_GETCOUNT, 0, 0), 4);
    const char* order[] = {"first", "second", "third", "last"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TextAt(i), order[i]);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].code, CBEN_INSERTITEM);
    // Pins the number as well as the name, since programs are built with the value.
    EXPECT_EQ(notes[0].code, static_cast<UINT>(-801));
    // The note carries the place the item really got: 0 here though -1 was asked for, and 2 below
    // for 99.
    EXPECT_EQ(notes[0].item, 0);
    EXPECT_EQ(notes[0].text, "second");
    EXPECT_EQ(notes[2].item, 2);
    // The combo box searches the texts.
    EXPECT_EQ(SendMessage(ex, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("THIRD")), 2);
    // Plain strings are refused; items come in through CBEM_INSERTITEM.
    EXPECT_EQ(SendMessage(ex, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("plain")), CB_ERR);

    COMBOBOXEXITEM it{};
    // The mask asks for these fields alone; the text is left out, so no buffer is needed.
    it.mask = CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_INDENT | CBEIF_LPARAM | CBEIF_OVERLAY;
    it.iItem = 1;
    ASSERT_TRUE(SendMessage(ex, CBEM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.iImage, 1);
    EXPECT_EQ(it.iSelectedImage, 2);
    EXPECT_EQ(it.iIndent, 0);
    EXPECT_EQ(it.iOverlay, 0);
    // The address must come back whole, which fails if the data is kept in 32 bits.
    EXPECT_EQ(it.lParam, pointer);
    EXPECT_EQ(SendMessage(ex, CB_GETITEMDATA, 1, 0), pointer);
    // The changed value is compared but not followed, so it need not point at anything.
    EXPECT_EQ(SendMessage(ex, CB_SETITEMDATA, 0, pointer + 8), CB_OKAY);
    EXPECT_EQ(SendMessage(ex, CB_GETITEMDATA, 0, 0), pointer + 8);
    EXPECT_EQ(SendMessage(ex, CB_GETITEMDATA, 9, 0), CB_ERR);

    // Changing an item's text keeps the selection where it was.
    SendMessage(ex, CB_SETCURSEL, 3, 0);
    COMBOBOXEXITEM set{};
    set.mask = CBEIF_TEXT | CBEIF_OVERLAY;
    set.iItem = 3;
    set.pszText = const_cast<LPSTR>("fourth");
    set.iOverlay = 1;
    EXPECT_TRUE(SendMessage(ex, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    EXPECT_EQ(TextAt(3), "fourth");
    // Item 3 was chosen before its text changed, and the field below shows the new text.
    EXPECT_EQ(SendMessage(ex, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(TextAt(-1), "fourth");  // the selection field
    char text[32] = {};
    GetWindowText(ex, text, sizeof text);
    EXPECT_STREQ(text, "fourth");
    // Bad records and indices are refused.
    set.iItem = 17;
    // The record is the valid one from above with just its index changed, so the index is what
    // gets it refused.
    EXPECT_FALSE(SendMessage(ex, CBEM_SETITEM, 0, reinterpret_cast<LPARAM>(&set)));
    // A null record is refused too, by reading and, below, by inserting.
    EXPECT_FALSE(SendMessage(ex, CBEM_GETITEM, 0, 0));
    EXPECT_EQ(SendMessage(ex, CBEM_INSERTITEM, 0, 0), -1);
    EXPECT_EQ(TextAt(17), "<none>");
}

// Covers three ways items go: one by one, by a reset, and with the window. The data values differ
// so that the notes can be told apart.
TEST_F(ComboExTest, DeletingTellsTheOwnerEachItemWithItsData) {
    Make(CBS_DROPDOWNLIST);
    Insert(-1, "a", 0, 0, 0, 10);
    Insert(-1, "b", 0, 0, 0, 20);
    Insert(-1, "c", 0, 0, 0, 30);
    Insert(-1, "d", 0, 0, 0, 40);
    notes.clear();
    EXPECT_EQ(SendMessage(ex, CBEM_DELETEITEM, 1, 0), 3);  // items left
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].code, static_cast<UINT>(-802));
    EXPECT_EQ(notes[0].item, 1);
    EXPECT_EQ(notes[0].param, 20);
    // The items behind the deleted one move up, so "c" is now at index 1.
    EXPECT_EQ(TextAt(1), "c");
    EXPECT_EQ(SendMessage(ex, CBEM_DELETEITEM, 7, 0), CB_ERR);
    notes.clear();
    SendMessage(ex, CB_RESETCONTENT, 0, 0);
    // Three items were left after the one deletion, and each is reported.
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBEN_DELETEITEM, CBEN_DELETEITEM, CBEN_DELETEITEM}));
    EXPECT_EQ(SendMessage(ex, CB_GETCOUNT, 0, 0), 0);
    Insert(-1, "x", 0, 0, 0, 1);
    Insert(-1, "y", 0, 0, 0, 2);
    notes.clear();
    DestroyWindow(ex);
    // Destroying the control reports the items it still holds, which lets an owner free their
    // data.
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBEN_DELETEITEM, CBEN_DELETEITEM}));
}

TEST_F(ComboExTest, AClickInTheListSelectsAndTheParentHearsItUnderTheControlsId) {
    Make(CBS_DROPDOWN);
    UseImages();
    Insert(-1, "Alpha", 0, 1);
    Insert(-1, "Beta", 2, 3);
    Insert(-1, "Gamma", 0, 1, 1);
    SendMessage(ex, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    int itemHeight = static_cast<int>(SendMessage(ex, CB_GETITEMHEIGHT, 0, 0));
    // A row is at least as high as the 16-pixel images.
    EXPECT_GE(itemHeight, 16);
    // The drop-down is a window of its own, found by its class and not as a child of the control.
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(IsWindowVisible(list));
    host.Clear();
    // Aims at the middle of the third row: with rows of 16 pixels, y is 2 * 16 + 8 = 40.
    Click(list, 60, 2 * itemHeight + itemHeight / 2);
    EXPECT_EQ(SendMessage(ex, CB_GETCURSEL, 0, 0), 2);
    EXPECT_GE(host.CountCode(55, CBN_SELCHANGE), 1);
    // The host must see the outer control as the sender, not the combo box inside it.
    for (const wtest::Rec& r : wtest::RecordsOf(WM_COMMAND)) {
        if (r.hwnd == host.hwnd() && HIWORD(r.wParam) == CBN_SELCHANGE) {
            EXPECT_EQ(reinterpret_cast<HWND>(r.lParam), ex);
        }
    }
    EXPECT_EQ(WindowText(Edit()), "Gamma");
    EXPECT_EQ(WindowText(ex), "Gamma");
    // Setting the selection by message moves the field too, without a notification.
    host.Clear();
    SendMessage(ex, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(WindowText(Edit()), "Beta");
    EXPECT_EQ(host.CountCode(55, CBN_SELCHANGE), 0);
}

TEST_F(ComboExTest, ImagesDrawBesideTheTextInTheFieldAndTheList) {
    Make(CBS_DROPDOWNLIST);
    UseImages();
    Insert(-1, "Alpha", 0, 1);
    Insert(-1, "Beta", 2, 3, 2);
    SendMessage(ex, CB_SETCURSEL, 1, 0);
    Pump();
    HWND combo = Combo();
    RECT cr{};
    GetClientRect(combo, &cr);
    // The field shows Beta's selected image (yellow) at its left, then its text.
    EXPECT_EQ(ClientPixel(combo, 3 + 2 + 8, cr.bottom / 2), wtest::Rgb(255, 255, 0));
    // x = 45 lies past the image, which ends at 21, and so falls in the text's part of the field.
    EXPECT_NE(ClientPixel(combo, 3 + 2 + 16 + 4 + 20, cr.bottom / 2), wtest::Rgb(255, 255, 0));
    // In the open list each row has its image; Beta is indented two steps.
    SendMessage(ex, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    int itemHeight = static_cast<int>(SendMessage(ex, CB_GETITEMHEIGHT, 0, 0));
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    auto at = [&](int x, int y) { return ClientPixel(list, x, y); };
    // Alpha is not highlighted, so its normal image 0 (red) is drawn; x = 10 is the middle of an
    // image that starts at 2.
    EXPECT_EQ(at(2 + 8, itemHeight / 2), wtest::Rgb(255, 0, 0));                      // Alpha's image
    // Two steps of indent move the image by 20 pixels, so its middle is at x = 30.
    EXPECT_EQ(at(2 + 20 + 8, itemHeight + itemHeight / 2), wtest::Rgb(255, 255, 0));  // Beta: highlighted, indented
    // Beta's normal image is the blue one; it must not show at the place without indent.
    EXPECT_NE(at(2 + 8, itemHeight + itemHeight / 2), wtest::Rgb(0, 0, 255));
    SendMessage(ex, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboExTest, TypingEndsWithEnterOrEscapeAndTheOwnerHearsWhy) {
    Make(CBS_DROPDOWN);
    Insert(-1, "Red");
    Insert(-1, "Green");
    Insert(-1, "Blue");
    SendMessage(ex, CB_SETCURSEL, 0, 0);
    HWND edit = Edit();
    host.Clear();
    notes.clear();
    // Setting the edit's text counts as typing: it raises the changed flag and sends
    // CBN_EDITCHANGE.
    SetWindowText(edit, "green");
    EXPECT_TRUE(SendMessage(ex, CBEM_HASEDITCHANGED, 0, 0));
    EXPECT_GE(host.CountCode(55, CBN_EDITCHANGE), 1);
    // The key goes straight to the edit, so the test does not depend on focus.
    SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(Codes(), (std::vector<UINT>{CBEN_ENDEDIT}));
    EXPECT_EQ(notes[0].code, static_cast<UINT>(-805));
    EXPECT_EQ(notes[0].text, "green");
    EXPECT_TRUE(notes[0].changed);
    // "green" matches "Green" at index 1 without regard to case, and the field then takes the
    // item's own spelling.
    EXPECT_EQ(notes[0].newSelection, 1);
    EXPECT_EQ(notes[0].why, CBENF_RETURN);
    EXPECT_EQ(SendMessage(ex, CB_GETCURSEL, 0, 0), 1);  // the typed item is chosen
    EXPECT_EQ(WindowText(edit), "Green");
    // Ending the edit clears the changed flag.
    EXPECT_FALSE(SendMessage(ex, CBEM_HASEDITCHANGED, 0, 0));
    // Escape goes back to the chosen item's text.
    notes.clear();
    SetWindowText(edit, "nothing like it");
    SendMessage(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].why, CBENF_ESCAPE);
    // Escape chooses nothing, so the note carries CB_ERR although item 1 stays selected.
    EXPECT_EQ(notes[0].newSelection, CB_ERR);
    EXPECT_EQ(WindowText(edit), "Green");
    // An owner answering non-zero keeps the old choice.
    answer = [](NMHDR*) -> LRESULT { return TRUE; };
    SetWindowText(edit, "blue");
    SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    // "blue" would match index 2, but the refusal leaves index 1 and its text.
    EXPECT_EQ(SendMessage(ex, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowText(edit), "Green");
}

TEST_F(ComboExTest, CallbackTextIsAskedOfTheOwnerAndExtendedStylesReturnTheOldOnes) {
    Make(CBS_DROPDOWNLIST);
    // Writes the text into the buffer the control supplies, held to its size by cchTextMax. Other
    // notifications get 0 and are left alone.
    answer = [](NMHDR* hdr) -> LRESULT {
        if (hdr->code == CBEN_GETDISPINFO) {
            auto* nm = reinterpret_cast<NMCOMBOBOXEX*>(hdr);
            std::snprintf(nm->ceItem.pszText, static_cast<size_t>(nm->ceItem.cchTextMax), "row %d",
                          static_cast<int>(nm->ceItem.iItem));
        }
        return 0;
    };
    COMBOBOXEXITEM it{};
    it.mask = CBEIF_TEXT;
    it.iItem = -1;
    it.pszText = LPSTR_TEXTCALLBACK;
    SendMessage(ex, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    // The same record goes in twice, so the items are alike, and "row 1" can only come from the
    // index sent with the request.
    SendMessage(ex, CBEM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_EQ(TextAt(1), "row 1");
    // A mask of 0 means the whole style word is replaced; the return is the old value, 0.
    EXPECT_EQ(SendMessage(ex, CBEM_SETEXTENDEDSTYLE, 0, CBES_EX_NOEDITIMAGE), 0);
    // With a mask, just the masked bits change, so CBES_EX_NOEDITIMAGE from the call before stays
    // set.
    EXPECT_EQ(SendMessage(ex, CBEM_SETEXTENDEDSTYLE, CBES_EX_CASESENSITIVE, CBES_EX_CASESENSITIVE),
              static_cast<LRESULT>(CBES_EX_NOEDITIMAGE));
    EXPECT_EQ(SendMessage(ex, CBEM_GETEXTENDEDSTYLE, 0, 0),
              static_cast<LRESULT>(CBES_EX_NOEDITIMAGE | CBES_EX_CASESENSITIVE));
}
