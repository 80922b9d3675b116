// "ComboBoxEx32": items with an image, a selected image, an overlay and an
// indent beside their text, shown by a standard "ComboBox" child that draws
// through us (owner-drawn, with strings, so that its searches still work).
// For CBS_DROPDOWN and CBS_SIMPLE the text is typed into an edit control of
// our own, laid over the combo box's field to the right of the image; the
// combo box itself is then always a drop-down list (or a simple list).
//
// The items live here; the combo box's list holds their texts at the same
// indices. CB_* messages sent to us reach the combo box, except those that
// concern item data and items.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"
#include "win/commctrl.h"

namespace winsys::ctl {
namespace {

// An item with an indent of 3 starts 30 pixels further right in the list. The field ignores the
// indent.
constexpr int kIndentStep = 10;  // pixels per step of COMBOBOXEXITEM.iIndent
constexpr int kImageGap = 4;     // between an image and its text
constexpr int kItemPadding = 2;  // before the image, and each side of the text
// Size of the buffer offered to the owner for CBEN_GETDISPINFO, terminating null included.
constexpr int kTextBuffer = 1024;

// The text is empty while textCallback is set, and TextOf then asks the owner. A negative image
// number draws nothing but keeps the room for an image.
struct ExItem {
    std::string text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    int overlay = 0;
    int indent = 0;
    LPARAM param = 0;
};

// The rows of the combo box's list and `items` must agree in number and order, because the index
// in a draw request or a selection is used directly for `items`. Code that adds or removes on one
// side must do so on the other. As the owner may destroy the control in a notification, the state
// is fetched again after messages.
struct ExState {
    HWND combo = nullptr;
    // Null for CBS_DROPDOWNLIST, where the field is drawn by DrawItem.
    HWND edit = nullptr;
    // The edit's procedure from before it was subclassed; ComboExEditProc passes on to it what it
    // does not handle.
    WNDPROC editProc = nullptr;
    std::vector<ExItem> items;
    // Not owned here: CBEM_SETIMAGELIST hands the old list back to the caller and destroys
    // nothing.
    HIMAGELIST images = nullptr;
    DWORD exStyle = 0;
    HFONT font = nullptr;
    // The height last asked for, field and open list together; WM_SIZE passes it on to the combo
    // box.
    int droppedHeight = 0;
    // The user has typed since the text was last set or the editing last ended. It decides whether
    // F4 and a loss of focus end the editing with a notification.
    bool editChanged = false;
    bool settingEdit = false;
};

ExState* ComboExOf(HWND h) { return State<ExState>(h); }

// Zero without an image list or when its size cannot be read, so callers can add it without a
// test.
int ImageWidth(const ExState* s) {
    int cx = 0, cy = 0;
    return s->images && ImageList_GetIconSize(s->images, &cx, &cy) ? cx : 0;
}

int ImageHeight(const ExState* s) {
    int cx = 0, cy = 0;
    return s->images && ImageList_GetIconSize(s->images, &cx, &cy) ? cy : 0;
}

int TextHeight(HWND h, HFONT font) {
    HDC dc = GetDC(h);
    if (!dc) return 13;
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return tm.tmHeight;
}

// The taller of the two decides: a text height of 13 beside images 16 high gives rows of 16.
int ItemHeight(HWND h, const ExState* s) { return std::max(TextHeight(h, s->font), ImageHeight(s)); }

// Room the selection field gives the image, before its text or edit.
int FieldImageRoom(const ExState* s) {
    // Images 16 wide take 16 + 4 = 20 pixels.
    if (!s->images || (s->exStyle & CBES_EX_NOEDITIMAGEINDENT)) return 0;
    return ImageWidth(s) + kImageGap;
}

std::string WindowTextOf(HWND w) {
    int n = GetWindowTextLength(w);
    std::string t(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    GetWindowText(w, t.data(), n + 1);
    // GetWindowTextLength may report more than the text really has, so the string is cut at the
    // null that was actually written.
    t.resize(std::strlen(t.c_str()));
    return t;
}

LRESULT ToCombo(const ExState* s, UINT msg, WPARAM wp, LPARAM lp) {
    return s->combo ? SendMessage(s->combo, msg, wp, lp) : CB_ERR;
}

int CurSel(const ExState* s) { return static_cast<int>(ToCombo(s, CB_GETCURSEL, 0, 0)); }

// Sends WM_COMMAND with our id to our parent, as the combo box would have.
void Forward(HWND h, WORD code) { NotifyCommand(h, code); }

LRESULT NotifyItem(HWND h, UINT code, int index, const ExItem& item, UINT mask) {
    NMCOMBOBOXEXA nm{};
    nm.ceItem.mask = mask;
    nm.ceItem.iItem = index;
    // The pointer leads into the item itself, so the owner may read the text during the
    // notification and must copy it to keep it.
    nm.ceItem.pszText = item.textCallback ? LPSTR_TEXTCALLBACKA : const_cast<LPSTR>(item.text.c_str());
    nm.ceItem.iImage = item.image;
    nm.ceItem.iSelectedImage = item.selectedImage;
    nm.ceItem.iOverlay = item.overlay;
    nm.ceItem.iIndent = item.indent;
    nm.ceItem.lParam = item.param;
    return NotifyParent(h, &nm.hdr, code);
}

// The item's text, asked of the owner when it answers it on demand.
std::string TextOf(HWND h, int index) {
    ExState* s = ComboExOf(h);
    if (!s || index < 0 || static_cast<size_t>(index) >= s->items.size()) return {};
    // A copy, because the owner can change the items while it answers the notification below.
    ExItem item = s->items[static_cast<size_t>(index)];
    if (!item.textCallback) return item.text;
    char buffer[kTextBuffer] = {};
    NMCOMBOBOXEXA nm{};
    nm.ceItem.mask = CBEIF_TEXT;
    nm.ceItem.iItem = index;
    nm.ceItem.pszText = buffer;
    nm.ceItem.cchTextMax = kTextBuffer;
    nm.ceItem.lParam = item.param;
    NotifyParent(h, &nm.hdr, CBEN_GETDISPINFO);
    // The owner may fill the buffer or point pszText at a string of its own, so the pointer is
    // read back rather than the buffer.
    std::string text = nm.ceItem.pszText && nm.ceItem.pszText != LPSTR_TEXTCALLBACKA ? nm.ceItem.pszText : "";
    // With CBEIF_DI_SETITEM the owner asks for its answer to be kept, so it is not asked again.
    // The index is checked anew because items may have gone meanwhile.
    if ((nm.ceItem.mask & CBEIF_DI_SETITEM) && (s = ComboExOf(h)) && static_cast<size_t>(index) < s->items.size()) {
        s->items[static_cast<size_t>(index)].text = text;
        s->items[static_cast<size_t>(index)].textCallback = false;
    }
    return text;
}

// ---- the edit over the field ----

void SetEditText(HWND h, ExState* s, const std::string& text) {
    if (!s->edit) return;
    // Keeps EN_CHANGE and EN_UPDATE from reaching the owner while the program writes the text.
    // Such text is not typing either, so editChanged is cleared afterwards.
    s->settingEdit = true;
    SetWindowText(s->edit, text.c_str());
    if ((s = ComboExOf(h))) {
        s->settingEdit = false;
        s->editChanged = false;
    }
}

// The field shows the selected item: the edit takes its text.
void SyncField(HWND h) {
    // Takes the window and not the state, so it can be called after a notification without a test
    // of its own.
    ExState* s = ComboExOf(h);
    if (!s) return;
    if (s->edit) {
        int cur = CurSel(s);
        // With nothing selected the edit is emptied. TextOf may ask the owner, hence the new look
        // at the state below.
        std::string text = cur >= 0 ? TextOf(h, cur) : std::string();
        if ((s = ComboExOf(h))) SetEditText(h, s, text);
    }
    if ((s = ComboExOf(h)) && s->combo) InvalidateRect(s->combo, nullptr, FALSE);
}

void LayoutEdit(HWND h, ExState* s) {
    if (!s->edit || !s->combo) return;
    RECT rc{};
    GetClientRect(s->combo, &rc);
    bool simple = (GetWindowLong(s->combo, GWL_STYLE) & 3) == CBS_SIMPLE;
    // The list of a simple combo box lies in the same client area, so the height of the field is
    // worked out: the item height plus the 8 pixels the combo box adds around it.
    int fieldBottom = simple ? ItemHeight(h, s) + 8 : rc.bottom;
    int right = rc.right - 3 - (simple ? 0 : GetSystemMetrics(SM_CXVSCROLL));
    // The combo box sits at the corner of our window, so its client coordinates serve for the edit
    // too. With a client width of 200, a scroll bar of 17 and images 16 wide, the edit runs from
    // 25 to 180. HWND_TOP keeps it above the combo box.
    int left = 3 + kItemPadding + FieldImageRoom(s);
    SetWindowPos(s->edit, HWND_TOP, left, 3, std::max(0, right - left), std::max(0, fieldBottom - 6), SWP_NOACTIVATE);
}

// Ends typing in the edit: the owner hears the text and why, and may keep
// the old one (a non-zero answer); Escape always does.
void EndEdit(HWND h, int why) {
    ExState* s = ComboExOf(h);
    if (!s || !s->edit) return;
    NMCBEENDEDITA ne{};
    ne.fChanged = s->editChanged;
    std::string text = WindowTextOf(s->edit);
    // A text longer than szText is cut for the owner; the search below uses the whole of it.
    std::snprintf(ne.szText, sizeof(ne.szText), "%s", text.c_str());
    ne.iNewSelection = static_cast<int>(
        ToCombo(s, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())));
    // CB_FINDSTRINGEXACT ignores case, so with the case-sensitive style the text found is compared
    // again.
    if ((s->exStyle & CBES_EX_CASESENSITIVE) && ne.iNewSelection >= 0 && TextOf(h, ne.iNewSelection) != text)
        ne.iNewSelection = CB_ERR;
    ne.iWhy = why;
    LRESULT keepOld = NotifyParent(h, &ne.hdr, CBEN_ENDEDIT);
    if (!(s = ComboExOf(h))) return;
    s->editChanged = false;
    if (why == CBENF_ESCAPE || keepOld) {
        SyncField(h);
        return;
    }
    // A text that names another item selects it. One that matches no item stays in the edit and
    // leaves the selection as it was.
    if (ne.iNewSelection >= 0 && ne.iNewSelection != CurSel(s)) {
        ToCombo(s, CB_SETCURSEL, static_cast<WPARAM>(ne.iNewSelection), 0);
        // CB_SETCURSEL sends no notification, so the owner is told from here.
        Forward(h, CBN_SELCHANGE);
        SyncField(h);
    }
}

LRESULT CALLBACK ComboExEditProc(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
    HWND h = GetParent(e);
    ExState* s = ComboExOf(h);
    // Until editProc is stored there is nothing to pass messages on to.
    if (!s || s->edit != e || !s->editProc) return DefWindowProc(e, msg, wp, lp);
    WNDPROC base = s->editProc;
    switch (msg) {
    case WM_KEYDOWN:
        switch (wp) {
        case VK_RETURN:
            EndEdit(h, CBENF_RETURN);
            return 0;
        case VK_ESCAPE:
            EndEdit(h, CBENF_ESCAPE);
            return 0;
        case VK_F4:
            // Typed text is settled before the list opens or closes. The owner may destroy the
            // control on hearing of it, so the state is fetched again before the toggle.
            if (s->editChanged) EndEdit(h, CBENF_DROPDOWN);
            if ((s = ComboExOf(h))) ToCombo(s, CB_SHOWDROPDOWN, !ToCombo(s, CB_GETDROPPEDSTATE, 0, 0), 0);
            return 0;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            // Moving through the items happens in the combo box, which tells us.
            ToCombo(s, WM_KEYDOWN, wp, lp);
            return 0;
        default:
            break;
        }
        break;
    case WM_CHAR:
        // The characters that follow the Enter and Escape key presses handled above; a single-line
        // edit would beep at them.
        if (wp == '\r' || wp == 27) return 0;
        break;
    default:
        break;
    }
    return CallWindowProc(base, e, msg, wp, lp);
}

// ---- creation and size ----

LRESULT Create(HWND h, ExState* s, const CREATESTRUCT* cs) {
    DWORD kind = static_cast<DWORD>(cs->style) & 3;
    bool typed = kind != CBS_DROPDOWNLIST;
    // Fixed owner drawing sends WM_DRAWITEM to us, and CBS_HASSTRINGS keeps the texts in the list
    // for searching. CBS_SORT is not passed on, because a sorted list would no longer match the
    // order of `items`.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                  (kind == CBS_SIMPLE ? CBS_SIMPLE : CBS_DROPDOWNLIST) |
                  (static_cast<DWORD>(cs->style) & (WS_VSCROLL | CBS_NOINTEGRALHEIGHT | CBS_DISABLENOSCROLL));
    s->droppedHeight = cs->cy;
    // The combo box gets our own id. It takes the height for that of the open list and shrinks to
    // its field by itself.
    HWND combo = CreateWindowEx(0, "ComboBox", "", style, 0, 0, cs->cx, cs->cy, h, cs->hMenu, cs->hInstance, nullptr);
    if (!(s = ComboExOf(h)) || !combo) return -1;
    s->combo = combo;
    if (typed) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL;
        HWND edit = CreateWindowEx(0, "Edit", "", es, 0, 0, 0, 0, h,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), cs->hInstance, nullptr);
        if (!(s = ComboExOf(h)) || !edit) return -1;
        s->edit = edit;
        // Stored before the procedure is replaced, since ComboExEditProc needs it from its first
        // message.
        s->editProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboExEditProc));
    }
    RECT wr{};
    // Read after creation, when the combo box has settled on the height of its field; our window
    // then takes the same height.
    GetWindowRect(combo, &wr);
    SetWindowPos(h, nullptr, 0, 0, cs->cx, kind == CBS_SIMPLE ? cs->cy : wr.bottom - wr.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((s = ComboExOf(h))) LayoutEdit(h, s);
    return 0;
}

// A new font or image list changes the height of the field and the rows.
void Remeasure(HWND h, ExState* s) {
    if (!s->combo) return;
    int height = ItemHeight(h, s);
    // Index -1 is the field. The combo box changes its own height in answer, which is why its
    // rectangle is read further down.
    ToCombo(s, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    if (!(s = ComboExOf(h))) return;
    // With fixed owner drawing the height set for row 0 holds for all rows.
    ToCombo(s, CB_SETITEMHEIGHT, 0, height);
    if (!(s = ComboExOf(h))) return;
    bool simple = (GetWindowLong(s->combo, GWL_STYLE) & 3) == CBS_SIMPLE;
    RECT cr{}, own{};
    GetWindowRect(s->combo, &cr);
    GetWindowRect(h, &own);
    if (!simple)
        SetWindowPos(h, nullptr, 0, 0, own.right - own.left, cr.bottom - cr.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((s = ComboExOf(h))) LayoutEdit(h, s);
    if ((s = ComboExOf(h))) InvalidateRect(s->combo, nullptr, TRUE);
}

// ---- items ----

ExItem FromRecord(const COMBOBOXEXITEMA& in, ExItem item) {
    // Changes what the mask names and nothing else. InsertItem starts from a blank item and
    // SetItem from the present one, so fields left out get defaults or keep their values.
    if (in.mask & CBEIF_TEXT) {
        item.textCallback = in.pszText == LPSTR_TEXTCALLBACKA;
        item.text = (!item.textCallback && in.pszText) ? in.pszText : "";
    }
    if (in.mask & CBEIF_IMAGE) item.image = in.iImage;
    if (in.mask & CBEIF_SELECTEDIMAGE) item.selectedImage = in.iSelectedImage;
    if (in.mask & CBEIF_OVERLAY) item.overlay = in.iOverlay;
    if (in.mask & CBEIF_INDENT) item.indent = in.iIndent;
    if (in.mask & CBEIF_LPARAM) item.param = in.lParam;
    return item;
}

LRESULT InsertItem(HWND h, ExState* s, const COMBOBOXEXITEMA* in) {
    if (!in || !s->combo) return -1;
    INT_PTR count = static_cast<INT_PTR>(s->items.size());
    // A negative index, or one past the end, appends: with 3 items, -1 and 7 both become 3.
    INT_PTR index = in->iItem < 0 || in->iItem > count ? count : in->iItem;
    ExItem item = FromRecord(*in, ExItem{});
    // The combo box goes first, so if it refuses the string, `items` is still unchanged and both
    // sides agree.
    LRESULT at = ToCombo(s, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.text.c_str()));
    if (!(s = ComboExOf(h)) || at < 0) return -1;
    s->items.insert(s->items.begin() + index, item);
    NotifyItem(h, CBEN_INSERTITEM, static_cast<int>(index), item, in->mask);
    return static_cast<LRESULT>(index);
}

LRESULT DeleteItem(HWND h, ExState* s, WPARAM which) {
    // The index is unsigned, so -1 becomes a huge number and is refused here as well.
    if (which >= s->items.size()) return CB_ERR;
    int index = static_cast<int>(which);
    // Asked before the deletion, because afterwards the selection no longer tells which item was
    // shown.
    bool wasShown = CurSel(s) == index;
    // Sent while the item still exists, so the owner can release what lParam stands for. It may
    // also delete items itself, hence the second check of the index.
    NotifyItem(h, CBEN_DELETEITEM, index, s->items[which], CBEIF_LPARAM);
    if (!(s = ComboExOf(h)) || which >= s->items.size()) return CB_ERR;
    s->items.erase(s->items.begin() + index);
    LRESULT left = ToCombo(s, CB_DELETESTRING, which, 0);
    if (wasShown) SyncField(h);
    return left;
}

void DeleteAll(HWND h) {
    // Works from the last item backwards, which shifts no other item, and fetches the state each
    // time round because the owner is notified of each deletion.
    for (ExState* s = ComboExOf(h); s && !s->items.empty(); s = ComboExOf(h)) DeleteItem(h, s, s->items.size() - 1);
}

BOOL GetItem(HWND h, ExState* s, COMBOBOXEXITEMA* out) {
    if (!out) return FALSE;
    INT_PTR index = out->iItem;
    bool field = index < 0;
    // A negative index means the field, so images and lParam come from the selected item, if there
    // is one.
    if (field) index = CurSel(s);
    if (!field && (index < 0 || static_cast<size_t>(index) >= s->items.size())) return FALSE;
    // For a typed field the text is what the edit holds now, which may match no item.
    if (field && s->edit && (out->mask & CBEIF_TEXT) && out->pszText && out->cchTextMax > 0) {
        std::snprintf(out->pszText, static_cast<size_t>(out->cchTextMax), "%s", WindowTextOf(s->edit).c_str());
    } else if (out->mask & CBEIF_TEXT) {
        std::string text = index >= 0 ? TextOf(h, static_cast<int>(index)) : std::string();
        if (!(s = ComboExOf(h))) return FALSE;
        if (out->pszText && out->cchTextMax > 0)
            std::snprintf(out->pszText, static_cast<size_t>(out->cchTextMax), "%s", text.c_str());
    }
    // With nothing selected, a typed field still succeeds because its text was delivered; a drawn
    // one has nothing to report.
    if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return field && s->edit ? TRUE : FALSE;
    const ExItem& item = s->items[static_cast<size_t>(index)];
    if (out->mask & CBEIF_IMAGE) out->iImage = item.image;
    if (out->mask & CBEIF_SELECTEDIMAGE) out->iSelectedImage = item.selectedImage;
    if (out->mask & CBEIF_OVERLAY) out->iOverlay = item.overlay;
    if (out->mask & CBEIF_INDENT) out->iIndent = item.indent;
    if (out->mask & CBEIF_LPARAM) out->lParam = item.param;
    return TRUE;
}

BOOL SetItem(HWND h, ExState* s, const COMBOBOXEXITEMA* in) {
    if (!in) return FALSE;
    if (in->iItem < 0) {
        // The selection field: only a typed field has text of its own.
        if (!s->edit || !(in->mask & CBEIF_TEXT)) return FALSE;
        SetEditText(h, s, in->pszText && in->pszText != LPSTR_TEXTCALLBACKA ? in->pszText : "");
        return TRUE;
    }
    if (static_cast<size_t>(in->iItem) >= s->items.size()) return FALSE;
    size_t index = static_cast<size_t>(in->iItem);
    ExItem& item = s->items[index];
    item = FromRecord(*in, item);
    if (in->mask & CBEIF_TEXT) {
        // The combo box keeps the text for its searches: replace it in place.
        int cur = CurSel(s);
        // Copied because `item` points into the vector, which may change or go away while the
        // messages below are handled.
        std::string text = item.text;
        ToCombo(s, CB_DELETESTRING, index, 0);
        if (!(s = ComboExOf(h))) return FALSE;
        ToCombo(s, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
        if (!(s = ComboExOf(h))) return FALSE;
        // Deleting the selected row loses the selection, so the one saved in `cur` is put back; -1
        // leaves nothing selected.
        ToCombo(s, CB_SETCURSEL, static_cast<WPARAM>(cur), 0);
        if (cur == static_cast<int>(index)) SyncField(h);
    }
    if ((s = ComboExOf(h)) && s->combo) InvalidateRect(s->combo, nullptr, FALSE);
    return TRUE;
}

// ---- drawing through the combo box ----

void DrawItem(HWND h, const DRAWITEMSTRUCT* di) {
    ExState* s = ComboExOf(h);
    if (!s) return;
    RECT rc = di->rcItem;
    bool field = (di->itemState & ODS_COMBOBOXEDIT) != 0;
    bool selected = (di->itemState & ODS_SELECTED) != 0;
    int index = static_cast<int>(di->itemID);
    // The rows of the list are filled here; the ground of the field was already painted by the
    // combo box.
    if (!field) FillSolid(di->hDC, rc, GetSysColor(COLOR_WINDOW));
    if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return;
    // Under an edit the text is not drawn, so the owner is not asked for it.
    std::string text = s->edit && field ? std::string() : TextOf(h, index);
    if (!(s = ComboExOf(h)) || static_cast<size_t>(index) >= s->items.size()) return;
    ExItem item = s->items[static_cast<size_t>(index)];
    int x = rc.left + kItemPadding + (field ? 0 : item.indent * kIndentStep);
    // CBES_EX_NOEDITIMAGEINDENT takes away the image and its room in the field, while
    // CBES_EX_NOEDITIMAGE hides the image and keeps the room.
    bool imageRoom = s->images && !(field && (s->exStyle & CBES_EX_NOEDITIMAGEINDENT));
    if (imageRoom) {
        bool drawImage = !(field && (s->exStyle & CBES_EX_NOEDITIMAGE));
        // The field always uses the selected image, whether or not it is highlighted.
        int image = (selected || field) ? item.selectedImage : item.image;
        if (drawImage && image >= 0) {
            UINT style = ILD_NORMAL | (item.overlay > 0 ? INDEXTOOVERLAYMASK(static_cast<UINT>(item.overlay)) : 0);
            ImageList_Draw(s->images, image, di->hDC, x, rc.top + (rc.bottom - rc.top - ImageHeight(s)) / 2, style);
        }
        // The room is skipped even when no image was drawn, so the texts of items with the same
        // indent line up.
        x += ImageWidth(s) + kImageGap;
    }
    if (field && s->edit) return;  // the edit shows the text
    HGDIOBJ oldFont = SelectObject(di->hDC, ControlFont(s->font));
    SIZE size{};
    GetTextExtentPoint32(di->hDC, text.c_str(), static_cast<int>(text.size()), &size);
    // The highlight covers the text and not the whole row: a text 40 wide at x = 22 gives a box
    // from 22 to 66, cut off at the row's right edge.
    RECT box{x, rc.top, std::min<LONG>(rc.right, x + size.cx + 2 * kItemPadding), rc.bottom};
    COLORREF ink = GetSysColor((di->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
    if (selected) {
        FillSolid(di->hDC, box, GetSysColor(COLOR_HIGHLIGHT));
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetBkMode(di->hDC, TRANSPARENT);
    SetTextColor(di->hDC, ink);
    RECT inner{box.left + kItemPadding, box.top, box.right, box.bottom};
    DrawText(di->hDC, text.c_str(), static_cast<int>(text.size()), &inner,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (di->itemState & ODS_FOCUS) DrawFocusRect(di->hDC, &box);
    SelectObject(di->hDC, oldFont);
}

// ---- messages ----

void OnCommand(HWND h, ExState* s, WPARAM wp, LPARAM lp) {
    // Sorts notifications by the child that sent them. The owner sees them as coming from us,
    // since Forward sends them on under our own id.
    HWND from = reinterpret_cast<HWND>(lp);
    WORD code = HIWORD(wp);
    if (from && from == s->edit) {
        switch (code) {
        case EN_CHANGE:
            if (s->settingEdit) return;
            s->editChanged = true;
            Forward(h, CBN_EDITCHANGE);
            return;
        case EN_UPDATE:
            if (!s->settingEdit) Forward(h, CBN_EDITUPDATE);
            return;
        case EN_SETFOCUS: {
            NMHDR nm{};
            // The owner hears that editing begins before it hears of the focus.
            NotifyParent(h, &nm, CBEN_BEGINEDIT);
            Forward(h, CBN_SETFOCUS);
            return;
        }
        case EN_KILLFOCUS:
            // Typing that is still open is ended first, so the owner knows the final text before
            // it hears that the focus is gone.
            if (s->editChanged) EndEdit(h, CBENF_KILLFOCUS);
            Forward(h, CBN_KILLFOCUS);
            return;
        default:
            return;
        }
    }
    if (from && from == s->combo) {
        // The edit is brought up to date before the owner is told, so a handler that reads the
        // text gets the new one.
        if (code == CBN_SELCHANGE || code == CBN_SELENDOK || code == CBN_CLOSEUP) SyncField(h);
        Forward(h, code);
    }
}

LRESULT ComboMessage(HWND h, ExState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DIR:
        return CB_ERR;  // items come with CBEM_INSERTITEM
    case CB_DELETESTRING:
        return DeleteItem(h, s, wp);
    case CB_RESETCONTENT:
        DeleteAll(h);
        if ((s = ComboExOf(h))) ToCombo(s, CB_RESETCONTENT, 0, 0);
        SyncField(h);
        return CB_OKAY;
    case CB_GETITEMDATA:
        // The item's lParam serves as its item data; the combo box's own item data is not used.
        return wp < s->items.size() ? s->items[wp].param : CB_ERR;
    case CB_SETITEMDATA:
        if (wp >= s->items.size()) return CB_ERR;
        s->items[wp].param = lp;
        return CB_OKAY;
    case CB_SETCURSEL:
    case CB_SELECTSTRING: {
        LRESULT r = ToCombo(s, msg, wp, lp);
        // The combo box reports no selection made by the program, so the edit is brought in line
        // here.
        SyncField(h);
        return r;
    }
    default:
        return ToCombo(s, msg, wp, lp);
    }
}

LRESULT ExMessage(HWND h, ExState* s, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case CBEM_INSERTITEMA:
        return InsertItem(h, s, reinterpret_cast<const COMBOBOXEXITEMA*>(lp));
    case CBEM_GETITEMA:
        return GetItem(h, s, reinterpret_cast<COMBOBOXEXITEMA*>(lp));
    case CBEM_SETITEMA:
        return SetItem(h, s, reinterpret_cast<const COMBOBOXEXITEMA*>(lp));
    case CBEM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lp);
        Remeasure(h, s);
        return reinterpret_cast<LRESULT>(old);
    }
    case CBEM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case CBEM_GETCOMBOCONTROL:
        return reinterpret_cast<LRESULT>(s->combo);
    case CBEM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(s->edit);
    case CBEM_SETEXSTYLE:
    case CBEM_SETEXTENDEDSTYLE: {
        DWORD old = s->exStyle;
        // A mask of 0 means every bit, and CBEM_SETEXSTYLE ignores wp. With an old style of 5, a
        // mask of 4 and a value of 0 the result is 1.
        DWORD mask = (msg == CBEM_SETEXTENDEDSTYLE && wp) ? static_cast<DWORD>(wp) : 0xFFFFFFFFu;
        s->exStyle = (old & ~mask) | (static_cast<DWORD>(lp) & mask);
        // The style may have changed the room for the image, and with it the left edge of the
        // edit.
        LayoutEdit(h, s);
        if ((s = ComboExOf(h)) && s->combo) InvalidateRect(s->combo, nullptr, TRUE);
        return static_cast<LRESULT>(old);
    }
    case CBEM_GETEXSTYLE:
        return static_cast<LRESULT>(s->exStyle);
    case CBEM_HASEDITCHANGED:
        return s->editChanged ? TRUE : FALSE;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT CALLBACK ComboExProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    ExState* s = ComboExOf(h);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        CreateState<ExState>(h);
        // The scroll bars asked for belong to the combo box's list; our own
        // painting stays off the children that cover us.
        DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
        SetWindowLong(h, GWL_STYLE, static_cast<LONG>((style & ~(WS_VSCROLL | WS_HSCROLL)) | WS_CLIPCHILDREN));
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_CREATE:
        return Create(h, s, reinterpret_cast<CREATESTRUCT*>(lp));
    case WM_DESTROY:
        // The children still exist when their parent gets WM_DESTROY, so the items can be removed
        // in the normal way, each with its CBEN_DELETEITEM.
        DeleteAll(h);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (pos && !(pos->flags & SWP_NOSIZE) && s->combo && (GetWindowLong(s->combo, GWL_STYLE) & 3) != CBS_SIMPLE) {
            // As for a combo box, a height asked for is that of the open list.
            RECT cr{};
            GetWindowRect(s->combo, &cr);
            // With a combo box 24 high, a request for 200 is remembered in droppedHeight and the
            // window stays 24 high. Asking for 24 changes nothing, which lets our own resizing
            // through.
            if (pos->cy != cr.bottom - cr.top) {
                s->droppedHeight = pos->cy;
                pos->cy = cr.bottom - cr.top;
            }
        }
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_SIZE:
        if (s->combo) {
            bool simple = (GetWindowLong(s->combo, GWL_STYLE) & 3) == CBS_SIMPLE;
            // A drop-down combo box takes this height for its open list and keeps its field's
            // height. A simple one really fills the height of our window.
            SetWindowPos(s->combo, nullptr, 0, 0, LOWORD(lp), simple ? HIWORD(lp) : s->droppedHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if ((s = ComboExOf(h))) LayoutEdit(h, s);
        }
        return 0;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        if (s->combo) SendMessage(s->combo, WM_SETFONT, wp, lp);
        if ((s = ComboExOf(h)) && s->edit) SendMessage(s->edit, WM_SETFONT, wp, lp);
        // Comes after both children have the font, as it sets the row height and then places the
        // edit anew.
        if ((s = ComboExOf(h))) Remeasure(h, s);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
        if (s->edit) {
            SetEditText(h, s, lp ? reinterpret_cast<LPCSTR>(lp) : "");
            return TRUE;
        }
        return ToCombo(s, msg, wp, lp);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return SendMessage(s->edit ? s->edit : s->combo, msg, wp, lp);
    case WM_ENABLE:
        if (s->combo) EnableWindow(s->combo, wp != 0);
        if ((s = ComboExOf(h)) && s->edit) EnableWindow(s->edit, wp != 0);
        return 0;
    case WM_SETFOCUS:
        if (HWND target = s->edit ? s->edit : s->combo) SetFocus(target);
        return 0;
    case WM_COMMAND:
        OnCommand(h, s, wp, lp);
        return 0;
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // The combo box asks for this while Create is still making it, so s->combo is null at that
        // time; ItemHeight uses just the font and the images.
        if (mi) mi->itemHeight = static_cast<UINT>(ItemHeight(h, s));
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawItem(h, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX: {
        // The owner colours our children as it would a combo box's.
        if (HWND target = NotifyTarget(h))
            if (LRESULT r = SendMessage(target, msg, wp, lp)) return r;
        return DefWindowProc(h, msg, wp, lp);
    }
    default:
        // The CB_ messages lie below WM_USER and the CBEM_ messages above it, so the two ranges
        // cannot overlap.
        if (msg >= CB_GETEDITSEL && msg <= CB_INITSTORAGE) return ComboMessage(h, s, msg, wp, lp);
        if (msg > WM_USER && msg <= CBEM_SETEXTENDEDSTYLE) return ExMessage(h, s, msg, wp, lp);
        return DefWindowProc(h, msg, wp, lp);
    }
}

const SystemClassRegistrar registrar{SystemClassDef{WC_COMBOBOXEXA, &ComboExProc, 0, 0, IDC_ARROW, nullptr}};

}  // namespace
}  // namespace winsys::ctl
