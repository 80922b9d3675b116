// Popup menus.
#include "uikit/UIKPopupMenu.h"

#include "Qz2/QzEngine.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKWindow.h"

namespace {

const char kCannotCreate[] = "CUIKPopupMenu::CUIKPopupMenu, cannot create popup menu";

}  // namespace

// Shared by the constructors that own their menu. The other methods work through menu_; here it
// points at own_, while the CMenu* constructor points it at the caller's menu and leaves own_
// without a handle. A failed creation is only reported, so menu_ is non-null afterwards either
// way.
void CUIKPopupMenu::MakeMenu() {
    SetClassID(UIK_CLASS_POPUPMENU);
    menu_ = &own_;
    if (!own_.CreatePopupMenu()) UIMessageBox(kCannotCreate, nullptr, MB_OK);
}

CUIKPopupMenu::CUIKPopupMenu(CUIKWindow* owner) {
    MakeMenu();
    if (owner) owner_ = owner->GetWnd();
}

CUIKPopupMenu::CUIKPopupMenu(CWnd* owner) {
    MakeMenu();
    owner_ = owner;
}

CUIKPopupMenu::CUIKPopupMenu() { MakeMenu(); }

CUIKPopupMenu::CUIKPopupMenu(CMenu* menu) {
    SetClassID(UIK_CLASS_POPUPMENU);
    menu_ = menu;
}

CUIKPopupMenu::~CUIKPopupMenu() {
    // RemoveAllItems frees the sub-menus but leaves a fresh empty menu behind menu_; when that
    // menu is our own, the DestroyMenu call below releases it.
    RemoveAllItems();
    owner_ = nullptr;
    own_.DestroyMenu();
}

CMenu* CUIKPopupMenu::GetSubMenu(UINT id) const {
    auto it = subMenus_.find(id);
    return it == subMenus_.end() ? nullptr : it->second;
}

CMenu* CUIKPopupMenu::NewSubMenu(UINT id) {
    // One id names at most one sub-menu. Overwriting the map entry would lose the pointer through
    // which RemoveAllItems frees the old CMenu.
    if (subMenus_.count(id)) return nullptr;
    auto* sub = new CMenu;
    sub->CreatePopupMenu();
    subMenus_[id] = sub;
    return sub;
}

// Does the work for the four item methods that add or insert. With submenu set it makes an empty
// popup under id, which later calls reach by passing that id as parent; -22 means the id already
// has one, and nothing is added. disableFlag counts only when disabled is set: AddItem passes
// MF_GRAYED, the others MF_DISABLED.
int CUIKPopupMenu::Put(CMenu* target, bool insert, UINT position, const CUIKString& text, UINT id, BOOL submenu,
                       BOOL checked, UINT disableFlag, BOOL disabled) {
    UINT where = insert ? MF_BYPOSITION : 0;
    if (submenu) {
        CMenu* sub = NewSubMenu(id);
        if (!sub) return -22;
        UINT_PTR handle = reinterpret_cast<UINT_PTR>(sub->GetSafeHmenu());
        if (insert)
            target->InsertMenu(position, MF_BYPOSITION | MF_POPUP | MF_STRING, handle, text.GetString());
        else
            target->AppendMenu(MF_POPUP | MF_STRING, handle, text.GetString());
    } else if (insert) {
        // Without MF_BYPOSITION the position would be read as a command id.
        target->InsertMenu(position, where | MF_STRING, id, text.GetString());
    } else {
        target->AppendMenu(MF_STRING, id, text.GetString());
    }
    // Check and enable by command through the top-level menu, which
    // searches its sub-menus.
    menu_->CheckMenuItem(id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    menu_->EnableMenuItem(id, MF_BYCOMMAND | (disabled ? disableFlag : MF_ENABLED));
    return 0;
}

int CUIKPopupMenu::AddItem(const CUIKString& text, UINT id, BOOL submenu, BOOL checked, BOOL grayed) {
    if (!menu_) return -1;
    return Put(menu_, false, 0, text, id, submenu, checked, MF_GRAYED, grayed);
}

int CUIKPopupMenu::AddSubMenuItem(UINT parent, const CUIKString& text, UINT id, BOOL submenu, BOOL checked,
                                  BOOL disabled) {
    if (!menu_) return -1;
    CMenu* target = GetSubMenu(parent);
    // An unknown parent adds nothing yet returns 0, the same as success.
    if (!target) return 0;
    return Put(target, false, 0, text, id, submenu, checked, MF_DISABLED, disabled);
}

int CUIKPopupMenu::AddSeparator() {
    if (!menu_) return -1;
    menu_->AppendMenu(MF_SEPARATOR);
    return 0;
}

int CUIKPopupMenu::AddSubMenuSeparator(UINT parent) {
    if (!menu_) return -1;
    if (CMenu* target = GetSubMenu(parent)) target->AppendMenu(MF_SEPARATOR);
    return 0;
}

int CUIKPopupMenu::InsertItem(UINT position, const CUIKString& text, UINT id, BOOL submenu, BOOL checked,
                              BOOL disabled) {
    if (!menu_) return -1;
    return Put(menu_, true, position, text, id, submenu, checked, MF_DISABLED, disabled);
}

int CUIKPopupMenu::InsertSubMenuItem(UINT parent, UINT position, const CUIKString& text, UINT id, BOOL submenu,
                                     BOOL checked, BOOL disabled) {
    if (!menu_) return -1;
    CMenu* target = GetSubMenu(parent);
    if (!target) return 0;
    return Put(target, true, position, text, id, submenu, checked, MF_DISABLED, disabled);
}

int CUIKPopupMenu::InsertSeparator(UINT position) {
    if (!menu_) return -1;
    menu_->InsertMenu(position, MF_BYPOSITION | MF_SEPARATOR);
    return 0;
}

int CUIKPopupMenu::InsertSubMenuSeparator(UINT position, UINT parent) {
    if (!menu_) return -1;
    if (CMenu* target = GetSubMenu(parent)) target->InsertMenu(position, MF_BYPOSITION | MF_SEPARATOR);
    return 0;
}

int CUIKPopupMenu::RemoveItem(UINT id) {
    if (!menu_) return -1;
    menu_->RemoveMenu(id, MF_BYCOMMAND);
    return 0;
}

// An item that opens a sub-menu is only detached: RemoveMenu does not destroy the popup, and
// subMenus_ keeps it. Its id stays taken, so NewSubMenu refuses it until RemoveAllItems has run.
int CUIKPopupMenu::RemoveItemAt(UINT position) {
    if (!menu_) return -1;
    menu_->RemoveMenu(position, MF_BYPOSITION);
    return 0;
}

int CUIKPopupMenu::RemoveAllItems() {
    if (!menu_) return -1;
    // Sub-menus still in the menu go with it; detach them first so that
    // each is destroyed exactly once.
    for (auto& entry : subMenus_) {
        CMenu* sub = entry.second;
        HMENU h = sub->GetSafeHmenu();
        for (CMenu* holder : {menu_}) {
            int n = ::GetMenuItemCount(holder->GetSafeHmenu());
            // Counting down keeps the indices still to be visited valid, since a removal shifts
            // the later items.
            for (int i = n - 1; i >= 0; --i)
                if (::GetSubMenu(holder->GetSafeHmenu(), i) == h)
                    ::RemoveMenu(holder->GetSafeHmenu(), i, MF_BYPOSITION);
        }
        // A sub-menu may hang in another sub-menu, so those are searched as well. The links must
        // all be cut before the first DestroyMenu below, which also destroys popups that are still
        // attached.
        for (auto& other : subMenus_) {
            HMENU oh = other.second->GetSafeHmenu();
            int n = ::GetMenuItemCount(oh);
            for (int i = n - 1; i >= 0; --i)
                if (::GetSubMenu(oh, i) == h) ::RemoveMenu(oh, i, MF_BYPOSITION);
        }
    }
    for (auto& entry : subMenus_) {
        entry.second->DestroyMenu();
        delete entry.second;
    }
    subMenus_.clear();
    // menu_ gets a new empty handle, so items can be added again straight away.
    menu_->DestroyMenu();
    if (!menu_->CreatePopupMenu()) UIMessageBox(kCannotCreate, nullptr, MB_OK);
    return 0;
}

int CUIKPopupMenu::SetOwner(CWnd* owner) {
    owner_ = owner;
    return 0;
}

int CUIKPopupMenu::SetOwner(CUIKWindow* owner) {
    owner_ = owner ? owner->GetWnd() : nullptr;
    return 0;
}

int CUIKPopupMenu::LoadMenu(UINT id) {
    if (!menu_) return -1;
    menu_->DestroyMenu();
    return menu_->LoadMenu(id) ? 0 : -1;
}

// TrackPopupMenu returns only once the menu has closed, so playback is paused for that whole time.
// The state is read beforehand so that a stopped player is not started afterwards. The chosen
// command reaches owner_ as a message, not the caller as a return value.
int CUIKPopupMenu::Track(int x, int y) {
    if (!menu_) return -1;
    CUIKAppServices* app = GetUIKApp();
    bool wasPlaying = app ? app->IsPlaying() != 0 : QzIsPlaying() != 0;
    if (wasPlaying) QzPause();
    menu_->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_LEFTALIGN, x, y, owner_);
    if (wasPlaying) QzPlay();
    return 0;
}

int CUIKPopupMenu::GetItemCount() {
    if (!menu_) return -1;
    return ::GetMenuItemCount(menu_->GetSafeHmenu());
}
