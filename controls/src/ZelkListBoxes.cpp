// Coloured list boxes and combo boxes.
#include "controls/ZelkListBoxes.h"

#include <algorithm>

namespace {

// The closed combo's face: back colour, a line along the bottom, a downward
// arrow whose widest line starts `arrowFromRight` pixels left of the right
// edge, and the focus rectangle.
void PaintComboFace(CWnd* combo, const ZelkControl& colours, int arrowFromRight) {
    // CPaintDC also validates the update region; without it Windows would keep sending WM_PAINT.
    CPaintDC dc(combo);
    CRect client;
    combo->GetClientRect(&client);
    dc.FillSolidRect(&client, colours.GetBackColor());
    CPen pen(PS_SOLID, 1, colours.GetTextColor());
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(client.left, client.bottom - 1);
    dc.LineTo(client.right, client.bottom - 1);
    // Centres the four-line arrow: a client height of 20 gives top 8, so the lines lie at 8 to 11.
    // LineTo leaves out its end pixel, which makes them 7, 5, 3 and 1 pixels wide.
    const int top = client.Height() / 2 - 2;
    for (int k = 0; k < 4; ++k) {
        dc.MoveTo(client.right - arrowFromRight + k, top + k);
        dc.LineTo(client.right - arrowFromRight + 7 - k, top + k);
    }
    // The pen must be out of the DC before its destructor deletes it.
    dc.SelectObject(old);
    if (::GetFocus() == combo->m_hWnd) dc.DrawFocusRect(&client);
}

}  // namespace

// ---------------------------------------------------------------- list boxes

ZelkListBox::ZelkListBox() = default;
ZelkListBox::~ZelkListBox() = default;
HBRUSH ZelkListBox::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }

ZelkCheckListBox::ZelkCheckListBox() = default;
ZelkCheckListBox::~ZelkCheckListBox() = default;
HBRUSH ZelkCheckListBox::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }

void ZelkCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis) {
    // An empty list box sends item id -1 to have its focus drawn; the cast makes that id negative,
    // and there is no text or check to fetch for it.
    if (!dis || static_cast<int>(dis->itemID) < 0) return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect item(dis->rcItem);
    const int height = item.Height();
    const bool disabled = (dis->itemState & ODS_DISABLED) || !IsWindowEnabled();
    // A pure focus change skips the text, because the focus rectangle below is drawn by inversion:
    // drawing it a second time over untouched pixels removes it.
    if (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        COLORREF text = disabled ? kDisabledText : GetTextColor();
        COLORREF back = GetBackColor();
        // Disabled wins over selected, so a disabled item never shows the highlight colours.
        if ((dis->itemState & ODS_SELECTED) && !disabled) {
            text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
            back = ::GetSysColor(COLOR_HIGHLIGHT);
        }
        CString label;
        GetText(static_cast<int>(dis->itemID), label);
        COLORREF oldText = dc->SetTextColor(text);
        COLORREF oldBack = dc->SetBkColor(back);
        CSize size = dc->GetTextExtent(label);
        // ETO_OPAQUE fills the whole item with the back colour, so no separate erase is needed. An
        // item 16 high with text 13 high starts the text 1 pixel down; the max keeps taller text
        // from starting above the item.
        dc->ExtTextOut(item.left + 2, item.top + std::max(0, (height - static_cast<int>(size.cy)) / 2), ETO_OPAQUE,
                       &item, label, nullptr);
        dc->SetTextColor(oldText);
        dc->SetBkColor(oldBack);
    }
    if (dis->itemAction & ODA_FOCUS) dc->DrawFocusRect(&item);

    // The check-box margin, left of the item.
    CRect client;
    GetClientRect(&client);
    // The margin is repainted on each call, whatever the action, so a changed check mark replaces
    // the old one.
    CRect margin(client.left, item.top, item.left, item.bottom);
    CBrush back(GetBackColor());
    dc->FillRect(&margin, &back);
    // An item 16 high gives (16 - 11) / 2 + 1 = 3, so the 11-pixel box runs from 3 to 14 below the
    // item's top.
    const int top = item.top + std::max(0, (height - 11) / 2) + 1;
    CRect box(client.left + 1, top, client.left + 12, top + 11);
    CBrush frame(GetTextColor());
    dc->FrameRect(&box, &frame);
    // 1 draws a red tick and 2 a grey filling; another value leaves the box empty.
    const int check = GetCheck(static_cast<int>(dis->itemID));
    if (check == 1) {
        CPen tick(PS_SOLID, 2, RGB(0xFF, 0, 0));
        CPen* old = dc->SelectObject(&tick);
        const POINT points[3] = {{box.left + 1, (box.top + box.bottom) / 2},
                                 {(box.left + box.right) / 2 - 1, box.bottom - 2},
                                 {box.right - 1, box.top + 1}};
        dc->Polyline(points, 3);
        dc->SelectObject(old);
    } else if (check == 2) {
        CRect inside = box;
        // Shrinks by one pixel a side so that the filling leaves the frame visible.
        inside.DeflateRect(1, 1);
        CBrush grey(RGB(0x7D, 0x7D, 0x7D));
        dc->FillRect(&inside, &grey);
    }
}

// ---------------------------------------------------------------- combo boxes

ZelkComboBox::ZelkComboBox() = default;
ZelkComboBox::~ZelkComboBox() = default;
HBRUSH ZelkComboBox::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }

// Asked by the combo's own child windows, such as its edit field, which thus get the same colours
// as the combo.
HBRUSH ZelkComboBox::OnCtlColor(CDC* dc, CWnd*, UINT) { return AnswerColorRequest(dc); }

// With 9, the arrow's widest line ends two pixels short of the right edge; the 10 used by
// ZelkComboEx leaves three.
void ZelkComboBox::OnPaint() { PaintComboFace(this, *this, 9); }

ZelkComboEx::ZelkComboEx() = default;
ZelkComboEx::~ZelkComboEx() = default;
HBRUSH ZelkComboEx::CtlColor(CDC* dc, UINT) { return AnswerColorRequest(dc); }

HBRUSH ZelkComboEx::OnCtlColor(CDC* dc, CWnd*, UINT) { return AnswerColorRequest(dc); }

void ZelkComboEx::OnPaint() { PaintComboFace(this, *this, 10); }
