/*
 * Does the window work that manager views share: filling the strip above a view, styling lists and
 * trees, building their icon lists, and finding the row or item at a point. Strip items are
 * described as data and created in one pass; buttons are later found again through the window by
 * id. The cursor variants of the lookup read the cursor and call the point variants, which meet in
 * one hit-test template.
 */
#include "managers/common/ManagerViews.h"

#include "mfc/afxwin.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"

void ObserveNotifications(CUIKEditor* editor, std::span<const std::uint32_t> ids) {
    CUIKNotificationCenter* center = GetHost()->GetNotificationCenter();
    if (!center || !editor) return;
    for (std::uint32_t id : ids) center->AddObserver(editor, id);
}

void AddManagerStripItems(CUIKWindow* window, std::span<const ManagerStripItem> items) {
    if (!window) return;
    const COLORREF back = theUIColors[2];
    for (const ManagerStripItem& i : items) {
        CUIKObject* made = window->AddGraphicItem(i.name, i.kind, i.rect, back, i.id, i.tip);
        if (!made) continue;
        // The type of the created object decides here, not the described kind. A bitmap item is
        // fetched again by id and name together, because the two grip pictures share id 0.
        if (auto* b = dynamic_cast<CUIKButton*>(made)) {
            b->SetButtonStyle(4);
            b->LoadBitmaps(i.bitmaps[0], i.bitmaps[1], i.bitmaps[2], i.bitmaps[3], i.bitmaps[4]);
        } else if (i.kind == CUIK_GRAPHICITEM_BITMAP) {
            if (CUIKGraphicItem* g = window->GetGraphicItem(i.id, i.name)) g->SetBitmap(static_cast<int>(i.bitmaps[0]));
        }
    }
}

ManagerStripItem ManagerCloseItem(const RECT& client, UINT id) {
    // Placed from the right edge: a client area 300 wide puts the button at x 275 to 291. The
    // caller has to build the item anew for another width.
    return {"Close View", CUIK_GRAPHICITEM_BUTTON,  {client.right - 25, 4, client.right - 9, 17}, id,
            nullptr,      {613, 613, 614, 614, 613}};
}

CUIKButton* ManagerButton(CUIKWindow* window, UINT id) {
    return window ? dynamic_cast<CUIKButton*>(window->GetControl(id)) : nullptr;
}

void ReleaseManagerButton(CUIKWindow* window, UINT id) {
    if (CUIKButton* b = ManagerButton(window, id)) b->SetCheck(0);
}

void DropManagerDrag() {
    CUIKMainWindow* main = GetHost()->GetMainWindow();
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    if (main && main->IsDragging()) main->EndDrag(&set, &source, nullptr);
    // The set stays null when no drag was running, so a plain click releases nothing.
    if (set) set->Release();
}

template <class Ctrl>
void ApplyManagerLook(Ctrl* ctrl) {
    if (!ctrl) return;
    ctrl->SetColors(theUIColors[2], theUIColors[7], theUIColors[2], theUIColors[0], theUIColors[4], theUIColors[6]);
    if (CFont* font = GetUIFont(0)) ctrl->SetFont(font, FALSE);
}

template <class Ctrl>
void SetManagerColumns(Ctrl* ctrl, std::initializer_list<ManagerColumn> columns) {
    if (!ctrl) return;
    ctrl->SetColumnCount(static_cast<int>(columns.size()));
    int index = 0;
    for (const ManagerColumn& c : columns) ctrl->SetColumn(index++, c.title, 0, c.width);
}

// The template bodies are in this source file, so each control type used elsewhere needs its
// instantiation here; without it the caller fails to link.
template void ApplyManagerLook(CUIKEntityListCtrl*);
template void ApplyManagerLook(CUIKEntityTreeCtrl*);
template void SetManagerColumns(CUIKEntityListCtrl*, std::initializer_list<ManagerColumn>);
template void SetManagerColumns(CUIKEntityTreeCtrl*, std::initializer_list<ManagerColumn>);

CImageList* MakeManagerIconList(std::initializer_list<UINT> ids) {
    auto* list = new CImageList;
    list->Create(11, 11, ILC_COLOR24 | ILC_MASK, static_cast<int>(ids.size()), 1);
    CUIKGDIManager* gdi = GetHost()->GetGDIManager();
    // Without a GDI manager the caller still gets a list to own, with no icons in it.
    if (!gdi) return list;
    for (UINT id : ids) gdi->AddModuleIconOrDefault(*list, id, 11);
    return list;
}

CImageList* MakeManagerTreeGlyphs() { return MakeManagerIconList({373u, 217u, 218u}); }

namespace {

// What the control's hit test finds at the screen point.
template <class Control>
auto HitAt(Control* control, POINT screen, int* column, std::uint32_t* part) {
    // The type comes from the control's own HitTest, which is not evaluated here, so a list yields
    // a row and a tree an item. A null control returns null and leaves column and part unwritten.
    decltype(control->HitTest(0, 0, nullptr, nullptr)) found = nullptr;
    if (!control) return found;
    // The point is a by-value copy, so the caller's screen coordinates survive the conversion.
    control->ScreenToClient(&screen);
    int c = 0;
    std::uint32_t p = 0;
    found = control->HitTest(screen.x, screen.y, &c, &p);
    if (column) *column = c;
    if (part) *part = p;
    return found;
}

}  // namespace

CUIKListRow* ManagerRowAt(CUIKEntityListCtrl* list, POINT screen, int* column, std::uint32_t* part) {
    return HitAt(list, screen, column, part);
}

CUIKTreeItem* ManagerItemAt(CUIKEntityTreeCtrl* tree, POINT screen, int* column, std::uint32_t* part) {
    return HitAt(tree, screen, column, part);
}

CUIKListRow* ManagerRowUnderCursor(CUIKEntityListCtrl* list, int* column, std::uint32_t* part) {
    POINT p;
    ::GetCursorPos(&p);
    return ManagerRowAt(list, p, column, part);
}

CUIKTreeItem* ManagerItemUnderCursor(CUIKEntityTreeCtrl* tree, int* column, std::uint32_t* part) {
    POINT p;
    ::GetCursorPos(&p);
    return ManagerItemAt(tree, p, column, part);
}
