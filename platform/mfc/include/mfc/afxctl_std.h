// The class library's standard controls: CButton, CBitmapButton, CStatic,
// CEdit, CListBox, CCheckListBox and CComboBox, thin classes over the
// window system's "Button", "Static", "Edit", "ListBox" and "ComboBox".
// Owner drawing reaches the control's own virtual DrawItem, MeasureItem,
// CompareItem and DeleteItem through the parent's reflection of
// WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM and WM_DELETEITEM.
// Item data is pointer-sized (DWORD_PTR), as the window system keeps it.
#pragma once

#include <vector>

#include "mfc/afxgdi.h"
#include "mfc/afxstr.h"
#include "mfc/afxwnd.h"
#include "win/windows.h"

// ---------------------------------------------------------------- buttons

class CButton : public CWnd {
public:
    // The inline calls below send straight to m_hWnd without testing it, so the button must be
    // created or attached before their answers mean anything.
    virtual BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The answer mixes the check state with the BST_PUSHED and BST_FOCUS flags, so mask it before
    // comparing: a checked button with the focus answers 1 | 8 = 9, not 1.
    UINT GetState() const { return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0)); }
    // Changes only the pressed look. The check state stays as it is and the parent gets no
    // BN_CLICKED.
    void SetState(BOOL highlight) { ::SendMessage(m_hWnd, BM_SETSTATE, highlight, 0); }
    int GetCheck() const { return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0)); }
    // Takes 0, 1 or, for three-state buttons, 2. It sends no BN_CLICKED and, for a radio button,
    // does not clear the others of its group; the caller does that.
    void SetCheck(int check) { ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    // The button-specific part of the style (its low word).
    UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { ::SendMessage(m_hWnd, BM_SETSTYLE, style, redraw); }
    // Answers the handle set before, or null. The button does not destroy images handed to it, so
    // the caller keeps both the old and the new one on its hands.
    HICON SetIcon(HICON icon) {
        return reinterpret_cast<HICON>(::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0)); }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0)); }

    // Owner-drawn buttons (BS_OWNERDRAW) draw here; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    // This is the way from the parent's reflected WM_DRAWITEM to DrawItem; an override that does
    // not pass the message on to the base cuts DrawItem off.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// An owner-drawn push button showing one of up to four bitmaps: up, down
// (pressed), focused and disabled; only the up bitmap is required.
class CBitmapButton : public CButton {
public:
    // The four bitmaps are held by value, so they last as long as the button object and are
    // released with it.
    CBitmap m_bitmap;
    CBitmap m_bitmapSel;
    CBitmap m_bitmapFocus;
    CBitmap m_bitmapDisabled;

    // Bitmaps from the application's resources (CBitmap::LoadBitmap); FALSE
    // when the up bitmap, or any other one named, cannot be loaded.
    BOOL LoadBitmaps(LPCSTR up, LPCSTR down = nullptr, LPCSTR focus = nullptr, LPCSTR disabled = nullptr);
    // Zero for one of the last three ids means no such bitmap, as nullptr does in the overload
    // taking names.
    BOOL LoadBitmaps(UINT up, UINT down = 0, UINT focus = 0, UINT disabled = 0);
    // Subclasses a dialog item and loads the bitmaps its text names with
    // "U", "D", "F" and "X" added, then takes the size of the up bitmap.
    BOOL AutoLoad(UINT id, CWnd* parent);
    // Makes the button as large as its up bitmap.
    void SizeToContent();

    // Reached through the inherited OnChildNotify, since this class declares none of its own; the
    // window therefore needs BS_OWNERDRAW to show its bitmaps.
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

// ---------------------------------------------------------------- statics

class CStatic : public CWnd {
public:
    // The default id 0xFFFF is the usual one for statics nobody looks up. Statics that share it
    // cannot be told apart by id, so pass a real id where the owner must find the control or tell
    // its notifications from others.
    virtual BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);

    // STM_SETICON carries the handle in wParam, unlike STM_SETIMAGE below, which has the image
    // type there and the handle in lParam. The previous icon is answered and stays the caller's to
    // release.
    HICON SetIcon(HICON icon) {
        return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0));
    }
    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0)); }
    HBITMAP SetBitmap(HBITMAP bitmap) {
        return reinterpret_cast<HBITMAP>(
            ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HBITMAP GetBitmap() const {
        return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    // Sets the picture the control displays (it needs the SS_ICON style), not the mouse pointer.
    // Inside this class the name hides the global ::SetCursor.
    HCURSOR SetCursor(HCURSOR cursor) {
        return reinterpret_cast<HCURSOR>(
            ::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_CURSOR, reinterpret_cast<LPARAM>(cursor)));
    }
    HCURSOR GetCursor() const {
        return reinterpret_cast<HCURSOR>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_CURSOR, 0));
    }

    // Owner-drawn statics (SS_OWNERDRAW) draw here; the default draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// ---------------------------------------------------------------- edits

class CEdit : public CWnd {
public:
    // There is no caption parameter as for a button, so any starting text has to be set after
    // creation.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    BOOL CanUndo() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_CANUNDO, 0, 0)); }
    // An empty edit still counts one line, so the answer is not a test for emptiness.
    int GetLineCount() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0)); }
    // The flag is set by the user's typing and cleared when the whole text is set from code; clear
    // it here after saving, or GetModify keeps reporting a change.
    void SetModify(BOOL modified = TRUE) { ::SendMessage(m_hWnd, EM_SETMODIFY, modified, 0); }
    // This is the formatting rectangle in which text is laid out, in client coordinates, not the
    // window's own rectangle.
    void GetRect(LPRECT rect) const { ::SendMessage(m_hWnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    // Works on multiline edits only, and repaints the text at once; SetRectNP does the same
    // without the repaint.
    void SetRect(LPCRECT rect) { ::SendMessage(m_hWnd, EM_SETRECT, 0, reinterpret_cast<LPARAM>(rect)); }
    void SetRectNP(LPCRECT rect) { ::SendMessage(m_hWnd, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(rect)); }
    // Start in the low word, end in the high word: characters 3 to 10 give 0x000A0003. Each
    // position has only 16 bits, so texts longer than 65535 characters need the overload with two
    // ints.
    DWORD GetSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0)); }
    void GetSel(int& start, int& end) const;
    // Selects characters start to end (-1: to the end; start -1: none) and
    // shows the caret unless told not to.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    // Takes the packing GetSel() answers. The casts through short turn 0xFFFF back into -1, so
    // 0xFFFF0000 becomes SetSel(0, -1), which selects everything. They also limit positions to
    // 32767: 40000 would arrive as -25536. Use the overload with two ints for longer texts.
    void SetSel(DWORD selection, BOOL noScroll = FALSE) {
        SetSel(static_cast<short>(LOWORD(selection)), static_cast<short>(HIWORD(selection)), noScroll);
    }
    // Copies line `index` into `buffer` (at most `max` characters, no NUL
    // added); answers the characters copied.
    int GetLine(int index, LPSTR buffer, int max) const;
    // In a single-line edit the answer is the index of the first visible character, not a line.
    int GetFirstVisibleLine() const { return static_cast<int>(::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0)); }
    char GetPasswordChar() const { return static_cast<char>(::SendMessage(m_hWnd, EM_GETPASSWORDCHAR, 0, 0)); }
    // The cast through unsigned char stops codes above 127 from being sign-extended: where char is
    // signed, 0x95 is -107 and would widen to a huge WPARAM, but here it goes out as 149. Zero
    // makes the edit show its text again.
    void SetPasswordChar(char ch) { ::SendMessage(m_hWnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch), 0); }
    // Limits what the user can type or paste, not text set from code. Zero means the largest size
    // the control allows, not an empty edit.
    void LimitText(int max = 0) { ::SendMessage(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(max), 0); }
    void SetLimitText(UINT max) { ::SendMessage(m_hWnd, EM_SETLIMITTEXT, max, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    // For -1 the control answers the line holding the caret, or the start of the selection. The
    // widening to WPARAM keeps the sign, so the control still sees -1.
    int LineFromChar(int index = -1) const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(index), 0));
    }
    // Answers the index of the line's first character, counted from the start of the text; -1 asks
    // for the caret's line. A line past the end answers -1.
    int LineIndex(int line = -1) const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
    }
    int LineLength(int index = -1) const {
        return static_cast<int>(::SendMessage(m_hWnd, EM_LINELENGTH, static_cast<WPARAM>(index), 0));
    }
    // The message wants the columns in wParam and the lines in lParam, the reverse of the
    // parameter order here. Both are relative amounts, and negative lines scroll towards the top.
    void LineScroll(int lines, int chars = 0) {
        ::SendMessage(m_hWnd, EM_LINESCROLL, static_cast<WPARAM>(chars), lines);
    }
    // With nothing selected the text goes in at the caret. Unless canUndo is set, the change
    // cannot be undone.
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) {
        ::SendMessage(m_hWnd, EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text));
    }
    BOOL SetReadOnly(BOOL readOnly = TRUE) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, EM_SETREADONLY, readOnly, 0));
    }
    // Both flags are sent, so both margins change on each call; to alter one, read the other from
    // GetMargins first. Widths are in pixels.
    void SetMargins(UINT left, UINT right) {
        ::SendMessage(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                      MAKELPARAM(static_cast<WORD>(left), static_cast<WORD>(right)));
    }
    // Left margin in the low word, right in the high word: margins 4 and 6 give 0x00060004.
    DWORD GetMargins() const { return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETMARGINS, 0, 0)); }
    CPoint PosFromChar(UINT index) const;
    // The character nearest a point (low word) and its line (high word).
    int CharFromPos(CPoint pt) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, EM_CHARFROMPOS, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y))));
    }
    void EmptyUndoBuffer() { ::SendMessage(m_hWnd, EM_EMPTYUNDOBUFFER, 0, 0); }
    // A standard edit keeps one step, so a second Undo puts back what the first one took away.
    BOOL Undo() { return static_cast<BOOL>(::SendMessage(m_hWnd, EM_UNDO, 0, 0)); }
    void Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
    void Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
    void Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
    void Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }
};

// ---------------------------------------------------------------- list boxes

class CListBox : public CWnd {
public:
    // Virtual so that creation through a CListBox pointer reaches the version of CCheckListBox.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0)); }
    int GetHorizontalExtent() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0)); }
    // The list box does not work this width out from its strings. Without it, long rows are cut
    // off and a WS_HSCROLL list gets no scroll bar.
    void SetHorizontalExtent(int extent) {
        ::SendMessage(m_hWnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);
    }
    int GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int index) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0));
    }
    // A bad index answers LB_ERR, which becomes all ones as a DWORD_PTR and cannot be told from a
    // stored -1.
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    int SetItemData(int index, DWORD_PTR data) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    // A bad index gives a pointer with all bits set, not null, so check the index rather than the
    // pointer. The list stores only the value; what it points to stays with the caller.
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    int GetItemRect(int index, LPRECT rect) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
    }
    // The item nearest a point; `outside` tells whether the point lies outside it.
    UINT ItemFromPoint(CPoint pt, BOOL& outside) const;
    // The height travels in a 16-bit word. Rows differ in height only with LBS_OWNERDRAWVARIABLE;
    // for other lists pass index 0, which sets all rows.
    int SetItemHeight(int index, UINT height) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(index),
                                              MAKELPARAM(static_cast<WORD>(height), 0)));
    }
    int GetItemHeight(int index) const {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
    }
    // Positive for selected, 0 for not, LB_ERR (-1) for a bad index. Test for > 0, since -1 also
    // counts as true.
    int GetSel(int index) const {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETSEL, static_cast<WPARAM>(index), 0));
    }
    // The list box is not told the buffer's size, so provide GetTextLen(index) + 1 characters. The
    // answer leaves out the terminating NUL.
    int GetText(int index, LPSTR buffer) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const {
        return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    }
    // Answers -1 when nothing is selected. In a multiple-selection list it gives the item with the
    // focus, selected or not; use GetSelItems there.
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0)); }
    // For single-selection lists. An index of -1 clears the selection and answers -1 as well, so
    // that answer is not a failure then.
    int SetCurSel(int index) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0));
    }
    // For multiple-selection lists only. The message takes the flag in wParam and the index in
    // lParam, and index -1 applies the flag to all rows.
    int SetSel(int index, BOOL select = TRUE) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETSEL, select, index));
    }
    int GetSelCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT, 0, 0)); }
    int GetSelItems(int max, int* items) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_GETSELITEMS, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(items)));
    }
    void SetAnchorIndex(int index) { ::SendMessage(m_hWnd, LB_SETANCHORINDEX, static_cast<WPARAM>(index), 0); }
    int GetAnchorIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETANCHORINDEX, 0, 0)); }
    // The flag reads differently from its name: FALSE scrolls until the item is fully visible,
    // TRUE is content with part of it showing.
    int SetCaretIndex(int index, BOOL scroll = TRUE) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(index), scroll));
    }
    int GetCaretIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCARETINDEX, 0, 0)); }
    // Both ends are included and each is cut to 16 bits, so only the first 65536 rows can be
    // reached; row 65536 would arrive as 0.
    int SelItemRange(BOOL select, int first, int last) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_SELITEMRANGE, select,
                                              MAKELPARAM(static_cast<WORD>(first), static_cast<WORD>(last))));
    }
    // With LBS_SORT the row goes to its sorted place, so use the answered index, not the old
    // count, for a following SetItemData. Negative answers mean failure.
    int AddString(LPCSTR text) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // Later rows move up by one, so delete several from the highest index down. The answer is the
    // number of rows left.
    int DeleteString(UINT index) { return static_cast<int>(::SendMessage(m_hWnd, LB_DELETESTRING, index, 0)); }
    // Does not sort, even with LBS_SORT; index -1 appends at the end.
    int InsertString(int index, LPCSTR text) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    void ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0); }
    // Case-blind searches starting after `start` (-1: from the top) and wrapping.
    int FindString(int start, LPCSTR text) const {
        // Matches an item that begins with the text: "app" finds "Apple". FindStringExact wants
        // the whole string.
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int start, LPCSTR text) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int SelectString(int start, LPCSTR text) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Only reserves memory ahead of a large fill; no row is added.
    int InitStorage(int items, UINT bytes) {
        return static_cast<int>(::SendMessage(m_hWnd, LB_INITSTORAGE, static_cast<WPARAM>(items), bytes));
    }

    // Owner drawing, reached through the parent's reflection.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // With LBS_OWNERDRAWFIXED the request comes once, while the window is still being created;
    // with LBS_OWNERDRAWVARIABLE it comes for each row added. Members an override reads must be
    // set before Create.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    // Sorted lists without strings: < 0, 0 or > 0 as item 1 sorts before, with or after item 2.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);
    // Called as rows with item data go away, also on ResetContent and destruction, which makes it
    // the place to free what that data points to.
    virtual void DeleteItem(LPDELETEITEMSTRUCT dis);
    // LBS_WANTKEYBOARDINPUT: -1 does the default, -2 takes the key, >= 0 goes to that item.
    virtual int VKeyToItem(UINT key, UINT index);
    // The counterpart for typed characters in owner-drawn lists without strings; the answer has
    // the same meaning as that of VKeyToItem.
    virtual int CharToItem(UINT ch, UINT index);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A list box with a check box before every item: an owner-drawn list
// (LBS_OWNERDRAWFIXED or LBS_OWNERDRAWVARIABLE). The check boxes lie in a
// margin at the left of every row; DrawItem gets the rest of the row, with
// ODS_DISABLED for a disabled item. A click in the margin, or Space, changes
// the check and tells the parent with CLBN_CHKCHANGE.
constexpr WORD CLBN_CHKCHANGE = 40;

// The window system's list box knows nothing of checks, so the rows live there and their checks in
// m_items. The inherited AddString, InsertString and DeleteString are not virtual and only send
// messages, so WindowProc is where this class can see rows come and go.
class CCheckListBox : public CListBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;

    // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE or BS_AUTO3STATE (the default is BS_AUTOCHECKBOX).
    void SetCheckStyle(UINT style);
    // Answered from the member without a message, so it also works before the window exists.
    UINT GetCheckStyle() const { return m_checkStyle; }
    void SetCheck(int index, int check);
    int GetCheck(int index) const;
    void Enable(int index, BOOL enable = TRUE);
    BOOL IsEnabled(int index) const;
    // The width of the check-box margin.
    static int CheckMargin() { return 14; }

    // The default draws the item's text (and the check box in the margin).
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Draws the check box of an item into its margin.
    void DrawCheck(CDC* dc, const RECT& margin, int check, BOOL enabled);

private:
    // The initial values make a new row unchecked and enabled.
    struct ItemState {
        int check = 0;
        bool enabled = true;
    };
    void Toggle(int index);
    // Entry i belongs to row i, so each insertion or removal must happen at the same index in
    // both: a row inserted at 2 moves the state of the old row 2 to entry 3. A sorted list picks
    // the index itself, and that one counts.
    std::vector<ItemState> m_items;  // parallel to the list's rows
    UINT m_checkStyle = BS_AUTOCHECKBOX;
};

// ---------------------------------------------------------------- combo boxes

class CComboBox : public CWnd {
public:
    // For the drop-down styles the height of rect covers the opened list too, not just the closed
    // field.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0)); }
    // Answers -1 when no list item is selected, which includes text the user has typed into the
    // edit.
    int GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0)); }
    // Index -1 clears both the selection and the edit. The parent gets no CBN_SELCHANGE for a
    // selection made from code.
    int SetCurSel(int index) {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
    }
    DWORD GetEditSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0)); }
    // Unlike EM_SETSEL, both positions share lParam as 16-bit words. SetEditSel(0, -1) sends
    // 0xFFFF0000, which selects all the text.
    BOOL SetEditSel(int start, int end) {
        return static_cast<BOOL>(
            ::SendMessage(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(start), static_cast<WORD>(end))));
    }
    BOOL LimitText(int max) {
        return static_cast<BOOL>(::SendMessage(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(max), 0));
    }
    DWORD_PTR GetItemData(int index) const {
        return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    int SetItemData(int index, DWORD_PTR data) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<DWORD_PTR>(data)); }
    // As with a list box, the buffer must hold GetLBTextLen(index) + 1 characters, for its size is
    // not passed.
    int GetLBText(int index, LPSTR buffer) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
    }
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const {
        return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    }
    // Index -1 sets the height of the selection field; index 0 sets that of the list rows, unless
    // CBS_OWNERDRAWVARIABLE gives each row its own.
    int SetItemHeight(int index, UINT height) {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(index),
                                              MAKELPARAM(static_cast<WORD>(height), 0)));
    }
    int GetItemHeight(int index) const {
        return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0));
    }
    int SetExtendedUI(BOOL extended = TRUE) {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SETEXTENDEDUI, extended, 0));
    }
    BOOL GetExtendedUI() const { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETEXTENDEDUI, 0, 0)); }
    // The rectangle is in screen coordinates; convert it before using it with positions in the
    // parent.
    void GetDroppedControlRect(LPRECT rect) const {
        ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
    }
    BOOL GetDroppedState() const { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0)); }
    int GetDroppedWidth() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0)); }
    // This is a least width: the opened list is never narrower than the combo box itself.
    int SetDroppedWidth(UINT width) { return static_cast<int>(::SendMessage(m_hWnd, CB_SETDROPPEDWIDTH, width, 0)); }
    UINT GetHorizontalExtent() const { return static_cast<UINT>(::SendMessage(m_hWnd, CB_GETHORIZONTALEXTENT, 0, 0)); }
    void SetHorizontalExtent(UINT extent) { ::SendMessage(m_hWnd, CB_SETHORIZONTALEXTENT, extent, 0); }
    int GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETTOPINDEX, 0, 0)); }
    int SetTopIndex(int index) {
        return static_cast<int>(::SendMessage(m_hWnd, CB_SETTOPINDEX, static_cast<WPARAM>(index), 0));
    }
    void ShowDropDown(BOOL show = TRUE) { ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, show, 0); }
    int AddString(LPCSTR text) {
        return static_cast<int>(::SendMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return static_cast<int>(::SendMessage(m_hWnd, CB_DELETESTRING, index, 0)); }
    // Keeps the given place even with CBS_SORT, unlike AddString; index -1 appends.
    int InsertString(int index, LPCSTR text) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
    }
    void ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0); }
    // A case-blind prefix search that starts after `start` and wraps round; -1 searches from the
    // top, and -1 comes back when nothing matches.
    int FindString(int start, LPCSTR text) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int start, LPCSTR text) const {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    // Finds by prefix as FindString does, then selects the match and puts its text in the edit;
    // without a match the selection stays as it was.
    int SelectString(int start, LPCSTR text) {
        return static_cast<int>(
            ::SendMessage(m_hWnd, CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
    }
    int InitStorage(int items, UINT bytes) {
        return static_cast<int>(::SendMessage(m_hWnd, CB_INITSTORAGE, static_cast<WPARAM>(items), bytes));
    }
    // Clear, Copy, Cut and Paste act on the combo's edit, so they do nothing with
    // CBS_DROPDOWNLIST, which has none.
    void Clear() { ::SendMessage(m_hWnd, WM_CLEAR, 0, 0); }
    void Copy() { ::SendMessage(m_hWnd, WM_COPY, 0, 0); }
    void Cut() { ::SendMessage(m_hWnd, WM_CUT, 0, 0); }
    void Paste() { ::SendMessage(m_hWnd, WM_PASTE, 0, 0); }

    // Owner drawing, reached through the parent's reflection.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    // An itemID of -1 asks for the height of the selection field, not of a row. Requests can come
    // while the window is still being created.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    // Needed for CBS_SORT without CBS_HASSTRINGS; the sign of the answer orders the items as in
    // CListBox.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT cis);
    virtual void DeleteItem(LPDELETEITEMSTRUCT dis);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
