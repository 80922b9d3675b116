// CUIKPopupMenu: the context menu every editor builds in code (items with
// command ids, nested sub-menus, separators, check marks, disabled items),
// shows at a screen point, and whose chosen item reaches its owner window as
// WM_COMMAND. It has no window of its own. While it is open a playing engine
// is paused, so that a composition does not advance behind the menu.
#pragma once

#include <map>

#include "mfc/afxmenu.h"
#include "mfc/afxwin.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKString.h"

class CUIKWindow;

class CUIKPopupMenu : public CUIKWrapper {
public:
    explicit CUIKPopupMenu(CUIKWindow* owner);
    explicit CUIKPopupMenu(CWnd* owner);
    CUIKPopupMenu();
    // Wraps a menu of the caller's: it is the menu in use; nothing is created.
    explicit CUIKPopupMenu(CMenu* menu);
    ~CUIKPopupMenu() override;

    // Each answers 0, -1 without a menu in use, -22 for a sub-menu id that
    // is already taken.
    int AddItem(const CUIKString& text, UINT id, BOOL submenu, BOOL checked, BOOL grayed);
    int AddSubMenuItem(UINT parent, const CUIKString& text, UINT id, BOOL submenu, BOOL checked, BOOL disabled);
    int AddSeparator();
    int AddSubMenuSeparator(UINT parent);
    int InsertItem(UINT position, const CUIKString& text, UINT id, BOOL submenu, BOOL checked, BOOL disabled);
    int InsertSubMenuItem(UINT parent, UINT position, const CUIKString& text, UINT id, BOOL submenu, BOOL checked,
                          BOOL disabled);
    int InsertSeparator(UINT position);
    int InsertSubMenuSeparator(UINT position, UINT parent);
    int RemoveItem(UINT id);
    int RemoveItemAt(UINT position);
    int RemoveAllItems();
    int SetOwner(CWnd* owner);
    int SetOwner(CUIKWindow* owner);
    int LoadMenu(UINT id);
    // Shows the menu until it closes; a playing engine pauses meanwhile.
    int Track(int x, int y);
    int GetItemCount();
    CMenu* GetMenu() const { return menu_; }
    CWnd* GetOwner() const { return owner_; }
    // The sub-menu kept under an id, null when none.
    CMenu* GetSubMenu(UINT id) const;

private:
    void MakeMenu();
    // Creates the sub-menu of `id` (null when the id is taken).
    CMenu* NewSubMenu(UINT id);
    // Adds a string or sub-menu item to `target` at the end or a position.
    int Put(CMenu* target, bool insert, UINT position, const CUIKString& text, UINT id, BOOL submenu, BOOL checked,
            UINT disableFlag, BOOL disabled);

    CMenu own_;
    CMenu* menu_ = nullptr;
    std::map<UINT_PTR, CMenu*> subMenus_;
    CWnd* owner_ = nullptr;
};
