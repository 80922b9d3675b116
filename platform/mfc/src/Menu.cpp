// CMenu: a menu handle with the class library's handle map, owner drawing,
// and the menu members of CWnd.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "mfc/afxmenu.h"
#include "mfc/afxwnd.h"
#include "win/shellapi.h"
#include "ResourceModule.h"

namespace {

// Not recursive, so it must be free whenever FromHandlePermanent, Attach, Detach or ForgetTree is
// called.
std::mutex& MenuMapMutex() {
    static auto* m = new std::mutex;  // lives until the process ends, past every CMenu
    return *m;
}

std::unordered_map<HMENU, CMenu*>& PermanentMenus() {
    static auto* m = new std::unordered_map<HMENU, CMenu*>;
    return *m;
}

// Temporary wrappers handed out by FromHandle, per thread. They never own
// their menus: when the thread ends with some still here, they let go of
// their menus before they go.
struct TempMenus : std::unordered_map<HMENU, std::unique_ptr<CMenu>> {
    ~TempMenus() {
        for (auto& [h, m] : *this) m->m_hMenu = nullptr;
    }
};
thread_local TempMenus t_tempMenus;

// A destroyed menu takes its submenus with it: their objects let go first.
void ForgetTree(HMENU menu, int depth = 0) {
    // The depth test ends the recursion even if a menu contained itself.
    if (!::IsMenu(menu) || depth > 64) return;
    int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i)
        if (HMENU sub = ::GetSubMenu(menu, i)) {
            // Deepest menus first: the walk needs the handles of a submenu's children while that
            // submenu can still be queried. The menu passed in is left to the caller, since only
            // what lies below it is handled here.
            ForgetTree(sub, depth + 1);
            if (CMenu* p = CMenu::FromHandlePermanent(sub)) p->Detach();
            auto it = t_tempMenus.find(sub);
            if (it != t_tempMenus.end()) it->second->m_hMenu = nullptr;
        }
}

}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
    if (!menu) return nullptr;
    std::lock_guard<std::mutex> l(MenuMapMutex());
    auto it = PermanentMenus().find(menu);
    return it == PermanentMenus().end() ? nullptr : it->second;
}

// Looks for an attached object before a temporary one, so an owner is preferred in every thread. A
// temporary pointer is good until DeleteTempMap or the end of the thread.
CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu) return nullptr;
    if (CMenu* p = FromHandlePermanent(menu)) return p;
    auto it = t_tempMenus.find(menu);
    if (it != t_tempMenus.end()) return it->second.get();
    auto tmp = std::make_unique<CMenu>();
    tmp->m_hMenu = menu;  // not in the permanent map: never destroys the menu
    CMenu* raw = tmp.get();
    t_tempMenus[menu] = std::move(tmp);
    return raw;
}

void CMenu::DeleteTempMap() {
    // The handle has to go first: ~CMenu calls DestroyMenu, which would destroy any menu still
    // held.
    for (auto& [h, m] : t_tempMenus) m->m_hMenu = nullptr;
    t_tempMenus.clear();
}

// Refuses when the object already has a menu; nothing is replaced. After success the destructor
// destroys the menu unless Detach is called before.
BOOL CMenu::Attach(HMENU menu) {
    if (!menu || m_hMenu) return FALSE;
    std::lock_guard<std::mutex> l(MenuMapMutex());
    PermanentMenus()[menu] = this;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU h = m_hMenu;
    if (h) {
        std::lock_guard<std::mutex> l(MenuMapMutex());
        auto it = PermanentMenus().find(h);
        // Only an entry that names this object is erased; another object may have been attached to
        // the same handle since.
        if (it != PermanentMenus().end() && it->second == this) PermanentMenus().erase(it);
    }
    m_hMenu = nullptr;
    return h;
}

// m_hMenu is tested before the system call, so no menu is created that Attach would then turn
// down.
BOOL CMenu::CreateMenu() { return !m_hMenu && Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return !m_hMenu && Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(LPCSTR name) {
    // Tested before loading for the same reason as in CreateMenu.
    if (m_hMenu) return FALSE;
    HMENU h = ::LoadMenuA(ResourceModule(), name);
    return h ? Attach(h) : FALSE;
}

BOOL CMenu::LoadMenuIndirect(const void* menuTemplate) {
    if (m_hMenu) return FALSE;
    HMENU h = ::LoadMenuIndirectA(menuTemplate);
    return h ? Attach(h) : FALSE;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu) return FALSE;
    // Must run while the menu still exists, since it finds the submenus by asking the menu for
    // them.
    ForgetTree(m_hMenu);
    // Detached before the destruction, so the map doesn't name a handle that the system may
    // already have given to a new menu.
    HMENU h = Detach();
    return ::DestroyMenu(h);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    UINT state = ::GetMenuState(m_hMenu, position, flags);
    // A missing item yields 0xFFFFFFFF, in which the MF_POPUP bit is set as well, so that value is
    // ruled out first. GetSubMenu takes a position, hence the MF_BYPOSITION test.
    if (state != 0xFFFFFFFFu && (state & MF_POPUP) && (flags & MF_BYPOSITION)) {
        HMENU sub = ::GetSubMenu(m_hMenu, static_cast<int>(position));
        ForgetTree(sub);
        // ForgetTree covers what lies below sub but not sub itself, which ::DeleteMenu destroys
        // along with the item.
        if (CMenu* p = FromHandlePermanent(sub)) p->Detach();
    }
    return ::DeleteMenu(m_hMenu, position, flags);
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
    // With no buffer the call returns the length without the terminator. For "Open", n is 4, the
    // buffer gets 5 bytes, and got is 4 again. A missing item gives 0 and an empty text.
    int n = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    int got = ::GetMenuStringA(m_hMenu, item, buf.data(), n + 1, flags);
    buf.resize(static_cast<size_t>(got));
    text = buf.c_str();
    return got;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Searches the attached menus' direct items; a submenu counts only if it has an attached object of
// its own. The map is unordered, so if two menus use the id, either may be returned.
CMenu* CMenu::FindOwnerDrawn(UINT id) {
    std::vector<CMenu*> menus;
    {
        std::lock_guard<std::mutex> l(MenuMapMutex());
        // Copied under the lock so that the menu calls below run without holding it.
        for (auto& [h, m] : PermanentMenus()) menus.push_back(m);
    }
    for (CMenu* m : menus) {
        int n = ::GetMenuItemCount(m->m_hMenu);
        for (int i = 0; i < n; ++i) {
            MENUITEMINFO mii{};
            mii.cbSize = sizeof mii;
            mii.fMask = MIIM_ID | MIIM_FTYPE;
            if (::GetMenuItemInfoA(m->m_hMenu, static_cast<UINT>(i), TRUE, &mii) && mii.wID == id &&
                (mii.fType & MFT_OWNERDRAW))
                return m;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- CWnd's menu members

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

// A null menu takes the present one off the window without destroying it.
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->GetSafeHmenu() : nullptr); }

void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }

void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }
