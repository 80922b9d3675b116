/*
 * Builds and arranges the controls inside a view's window: a strip and margin drawn as graphic
 * items, and a tree and a list as child windows below. AddOrganizerStrip and CreateOrganizerPanes
 * place them, and LayoutOrganizerPanes repeats the same measures after a resize, a strip 21 high
 * and a margin 6 wide, so a change to one must be made in all three. The remaining functions serve
 * the list: its columns, the item under the cursor and the drag of its selection.
 */
#include "OrganizerPanes.h"

#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "managers/common/ManagerViews.h"
#include "managers/organizer/Organizer.h"
#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKWindow.h"

void AddOrganizerStrip(CUIKWindow* window, const RECT& client) {
    if (!window) return;
    // LayoutOrganizerPanes finds the frame and the margin again by the names "0" and "free", so
    // the names must match there.
    const ManagerStripItem items[] = {
        {"0", CUIK_GRAPHICITEM_FRAME, {client.left, client.top, client.right, client.top + 21}, 0, nullptr, {}},
        kManagerGrip[0],
        kManagerGrip[1],
        {"free",
         CUIK_GRAPHICITEM_FRAME,
         {client.left, client.top + 21, client.left + 6, client.bottom},
         0,
         nullptr,
         {}},
    };
    AddManagerStripItems(window, items);
    if (CUIKGraphicItem* margin = window->GetGraphicItem("free")) margin->SetDrawBorder(0);
}

// In a client area of 400 by 300 with a tree width of 150, the tree spans 6 to 156 and the list
// 156 to 400, both from 21 down to 300.
void CreateOrganizerPanes(CWnd* parent, const RECT& client, int treeWidth, DWORD listStyle, DWORD listExtendedStyle,
                          CTreeCtrl** tree, CListCtrl** list) {
    auto* t = new CTreeCtrl;
    t->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
              RECT{client.left + 6, client.top + 21, client.left + 6 + treeWidth, client.bottom}, parent,
              kOrganizerTreeId);
    auto* l = new CListCtrl;
    l->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | listStyle,
              RECT{client.left + 6 + treeWidth, client.top + 21, client.right, client.bottom}, parent,
              kOrganizerListId);
    if (listExtendedStyle) l->SetExtendedStyle(listExtendedStyle);
    if (CFont* font = GetUIFont(0)) {
        t->SetFont(font, FALSE);
        l->SetFont(font, FALSE);
    }
    const COLORREF back = theUIColors[2];
    t->SetBkColor(back);
    t->SetTextColor(theUIColors[7]);
    l->SetBkColor(back);
    // A list view keeps the colour behind its text apart from its background, so both are set to
    // avoid differently coloured boxes around the names.
    l->SetTextBkColor(back);
    l->SetTextColor(theUIColors[7]);
    *tree = t;
    *list = l;
}

void LayoutOrganizerPanes(CUIKWindow* window, CTreeCtrl* tree, CListCtrl* list, int treeWidth) {
    if (!window || !window->GetWnd()) return;
    RECT c{0, 0, 0, 0};
    window->GetWnd()->GetClientRect(&c);
    if (CUIKGraphicItem* i = window->GetGraphicItem("0")) i->SetRect(RECT{c.left, c.top, c.right, c.top + 21});
    if (CUIKGraphicItem* i = window->GetGraphicItem("free")) i->SetRect(RECT{c.left, c.top + 21, c.left + 6, c.bottom});
    // MoveWindow takes a width and height, not a right and bottom edge. For 400 by 300 and a tree
    // of 150, the list lands at 156, 21 with size 244 by 279.
    if (tree && tree->GetSafeHwnd()) tree->MoveWindow(c.left + 6, c.top + 21, treeWidth, c.bottom - c.top - 21, TRUE);
    if (list && list->GetSafeHwnd())
        list->MoveWindow(c.left + 6 + treeWidth, c.top + 21, c.right - c.left - 6 - treeWidth, c.bottom - c.top - 21,
                         TRUE);
}

void InsertOrganizerColumns(CListCtrl* list, std::initializer_list<OrganizerColumn> columns) {
    if (!list) return;
    int index = 0;
    // Columns are numbered in the order given, and SortByColumn in the database view depends on
    // that order.
    for (const OrganizerColumn& c : columns) list->InsertColumn(index++, c.caption, c.format, c.width);
}

int OrganizerListItemUnderCursor(CListCtrl* list) {
    if (!list) return -1;
    POINT p;
    ::GetCursorPos(&p);
    // The cursor position comes in screen coordinates, while HitTest expects those of the list.
    list->ScreenToClient(&p);
    LVHITTESTINFO hit{};
    hit.pt = p;
    return list->HitTest(&hit);
}

void BeginOrganizerDrag(CUIKObject* source, CListCtrl* list, CUIKEntitySet* set, int first) {
    CImageList* image = nullptr;
    if (list && list->GetSelectedCount() == 1 && first >= 0) {
        const DWORD ex = list->GetExtendedStyle();
        list->SetExtendedStyle(ex & ~LVS_EX_FULLROWSELECT);
        POINT origin{0, 0};
        image = list->CreateDragImage(first, &origin);
        // Puts back the whole saved style, so other bits such as header dragging are kept.
        list->SetExtendedStyle(ex);
    }
    if (!image) image = CreateDragImageFromIcon(538);
    if (CUIKMainWindow* main = GetHost()->GetMainWindow()) main->BeginDrag(set, image, -10, 0, source, 0);
    // Gives up the caller's reference even when there is no main window to drag in; the caller
    // must not use or release the set afterwards.
    set->Release();
}
