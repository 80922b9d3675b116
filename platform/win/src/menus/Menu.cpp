// Menu objects: the table behind HMENU handles, items and their states, and
// menus made from templates.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "MenuInternal.h"
#include "win/winres.h"

namespace winsys::menu {
namespace {

// Keeps the process's menus in one table that maps HMENU numbers to heap-allocated objects, and
// carries out the Win32 menu calls on it. A call takes MenuLock, turns its handle into a menu with
// Find or straight into an item with Locate, and reads or changes it there; item pointers hold
// only under the lock and until the item list changes. New items come from flags through
// ItemFromFlags or from MENUITEMINFO records through ApplyInfo. Templates are read by a recursive
// reader that builds its menus through the public calls. Calls into window code wait until the
// guard's scope has ended.
struct Table {
    // Held by pointer, so a Menu* stays valid when the map grows and dies only when its entry is
    // erased.
    std::unordered_map<ULONG_PTR, std::unique_ptr<Menu>> menus;
    // Handles run 0x30010, 0x30014, 0x30018 and so on. A destroyed menu's number is not handed out
    // again, so a stale handle finds nothing instead of a newer menu.
    ULONG_PTR next = 0x30010;
};

Table& T() {
    static auto* t = new Table;  // lives until the process ends, like the window table
    return *t;
}

// The lock covers both taking the number and storing the menu, so two threads cannot get the same
// handle.
HMENU NewMenu(bool popup) {
    Guard g(MenuLock());
    auto m = std::make_unique<Menu>();
    ULONG_PTR h = T().next;
    T().next += 4;
    m->handle = reinterpret_cast<HMENU>(h);
    m->popup = popup;
    T().menus[h] = std::move(m);
    return reinterpret_cast<HMENU>(h);
}

// Whether `inner` is `outer` or lies somewhere below it: a menu may not
// become its own submenu.
bool Contains(HMENU outer, HMENU inner, int depth = 0) {
    // Tested before the lookup, so a menu counts as holding itself. If File holds Recent, adding
    // File to Recent asks Contains(File, Recent), gets true and is refused.
    if (outer == inner) return true;
    Menu* m = Find(outer);
    // The depth limit bounds the recursion; anything nested deeper is reported as not contained.
    if (!m || depth > 64) return false;
    for (const Item& it : m->items)
        if (it.sub && Contains(it.sub, inner, depth + 1)) return true;
    return false;
}

// Searches depth first, in item order. The owner and index handed back belong to the menu that
// directly holds the item, which may be a submenu of m. An item with a submenu is held back until
// the rest of its own level has been searched: with a popup of id 5 at index 0 and a command of id
// 5 at index 1, the command wins.
Item* LocateById(Menu* m, UINT id, Menu** owner, int* index, int depth) {
    if (!m || depth > 64) return nullptr;
    Item* popupMatch = nullptr;
    int popupIndex = -1;
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& it = m->items[i];
        if (!it.sub && it.id == id) {
            if (owner) *owner = m;
            if (index) *index = static_cast<int>(i);
            return &it;
        }
        if (it.sub) {
            // The nested call has already filled owner and index, so they must not be overwritten
            // here.
            if (Item* found = LocateById(Find(it.sub), id, owner, index, depth + 1)) return found;
            if (it.id == id && !popupMatch) {
                popupMatch = &it;
                popupIndex = static_cast<int>(i);
            }
        }
    }
    if (popupMatch) {
        if (owner) *owner = m;
        if (index) *index = popupIndex;
    }
    return popupMatch;
}

// An item as AppendMenu, InsertMenu and ModifyMenu describe it.
bool ItemFromFlags(HMENU into, UINT flags, UINT_PTR idOrSub, LPCSTR text, Item* out) {
    Item it;
    // MF_STRING is zero and needs no bit here: an item is text when it is neither separator,
    // bitmap nor owner-drawn.
    it.type = flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP) {
        auto sub = reinterpret_cast<HMENU>(idOrSub);
        // The submenu must exist and must not already hold the menu it goes into, since a cycle
        // would trap every walk down the tree until its depth limit.
        if (!Find(sub) || Contains(sub, into)) return false;
        it.sub = sub;
        // A popup's id is the low 32 bits of its submenu handle, such as 0x30014, so a search by
        // command can find it by that value.
        it.id = static_cast<UINT>(idOrSub);
    } else {
        it.id = static_cast<UINT>(idOrSub);
    }
    // The order of these tests decides what the text argument means. A separator ignores it and
    // loses its id, and owner drawing takes precedence over a bitmap.
    if (it.type & MF_SEPARATOR) {
        it.type &= ~(MF_BITMAP | MF_OWNERDRAW);
        it.id = 0;
    } else if (it.type & MF_OWNERDRAW) {
        // For an owner-drawn item the pointer is the application's own value; it is stored as it
        // is and not read as a string.
        it.data = reinterpret_cast<ULONG_PTR>(text);
    } else if (it.type & MF_BITMAP) {
        // For a bitmap item the text argument carries the bitmap handle.
        it.bmpItem = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
    } else if (text) {
        it.text = text;
    }
    *out = std::move(it);
    return true;
}

bool InfoSizeOk(const MENUITEMINFOA* info) {
    // The record without its last member (hbmpItem) is the older form, still accepted.
    return info && info->cbSize >= offsetof(MENUITEMINFOA, hbmpItem);
}

// Changes just the fields that fMask names. Callers must first check the size with InfoSizeOk and
// rule out submenu cycles with Contains, because this function only checks that the submenu
// exists.
void ApplyInfo(Item& it, const MENUITEMINFOA* info) {
    UINT mask = info->fMask;
    // In the 64-bit Windows layout the full record is 80 bytes and the older one 72. Reading
    // hbmpItem from the older one would run past its end.
    bool full = info->cbSize >= sizeof(MENUITEMINFOA);
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) {
        // The known type bits are cleared before the new ones go in, so an old separator or break
        // flag does not linger.
        UINT keep = it.type & ~(MFT_STRING | MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW |
                                MFT_RADIOCHECK | MFT_SEPARATOR | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY);
        it.type = keep | info->fType;
    }
    // MIIM_TYPE sets type and content together, so fType decides whether dwTypeData is a bitmap
    // handle or a string. MIIM_FTYPE changes the type bits alone.
    if (mask & MIIM_TYPE) {
        if (info->fType & MFT_BITMAP) {
            it.bmpItem = reinterpret_cast<HBITMAP>(info->dwTypeData);
        } else if (!(info->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
            it.text = info->dwTypeData ? info->dwTypeData : "";
        }
    }
    if (mask & MIIM_STRING) it.text = info->dwTypeData ? info->dwTypeData : "";
    // MFS_GRAYED is 3 and so covers both MF_GRAYED (1) and MF_DISABLED (2).
    if (mask & MIIM_STATE) it.state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
    if (mask & MIIM_ID) it.id = info->wID;
    // A null or unknown handle leaves the item without a submenu. The previous submenu is only
    // detached and stays in the table.
    if (mask & MIIM_SUBMENU) it.sub = Find(info->hSubMenu) ? info->hSubMenu : nullptr;
    if (mask & MIIM_CHECKMARKS) {
        it.bmpChecked = info->hbmpChecked;
        it.bmpUnchecked = info->hbmpUnchecked;
    }
    if (mask & MIIM_DATA) it.data = info->dwItemData;
    if ((mask & MIIM_BITMAP) && full) it.bmpItem = info->hbmpItem;
}

// Removes the menu first and its submenus afterwards, each under its own hold of the lock. Because
// the entry is already gone, reaching the same menu a second time ends at the failed lookup.
void Destroy(HMENU h, int depth) {
    std::vector<HMENU> subs;
    {
        Guard g(MenuLock());
        auto it = T().menus.find(reinterpret_cast<ULONG_PTR>(h));
        if (it == T().menus.end()) return;
        for (const Item& i : it->second->items)
            if (i.sub) subs.push_back(i.sub);
        // This frees the Menu and its items, which is why the submenu handles were copied out
        // first.
        T().menus.erase(it);
    }
    if (depth < 64)
        for (HMENU s : subs) Destroy(s, depth + 1);
}

// ---- templates ----
struct MenuTemplateReader {
    const std::uint8_t* p;
    const std::uint8_t* end;
    // Once false it stays false, so a caller can do several reads and check once at the end.
    bool ok = true;
    std::uint16_t U16() {
        // On a short read the position stays put and the result is 0, which has meaning only
        // together with ok.
        if (end - p < 2) {
            ok = false;
            return 0;
        }
        std::uint16_t v;
        // Copied bytewise because strings of odd length can leave the next number on an odd
        // address.
        std::memcpy(&v, p, 2);
        p += 2;
        return v;
    }
    std::string Text() {
        // The search for the terminator stops at the end of the data. "Open" moves the position by
        // 5, its zero included; text without a terminator fails the read.
        const std::uint8_t* z = static_cast<const std::uint8_t*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!z) {
            ok = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p), static_cast<size_t>(z - p));
        p = z + 1;
        return s;
    }
};

// Reads items into one menu until one carries the end flag. A popup's items follow it directly, so
// the recursive call consumes exactly those and this level goes on behind them. On false the menu
// may be partly filled, and the caller has to destroy it.
bool ReadLevel(MenuTemplateReader& r, HMENU into, int depth) {
    if (depth > 32) return false;
    for (;;) {
        std::uint16_t flags = r.U16();
        bool popup = flags & zrcfmt::kMenuPopup;
        // Popup records have no id field; reading one would shift everything that follows.
        std::uint16_t id = popup ? 0 : r.U16();
        std::string text = r.Text();
        if (!r.ok) return false;
        UINT mf = 0;
        if (flags & zrcfmt::kMenuGrayed) mf |= MF_GRAYED;
        if (flags & zrcfmt::kMenuDisabled) mf |= MF_DISABLED;
        if (flags & zrcfmt::kMenuChecked) mf |= MF_CHECKED;
        if (flags & zrcfmt::kMenuBarBreak) mf |= MF_MENUBARBREAK;
        if (flags & zrcfmt::kMenuBreak) mf |= MF_MENUBREAK;
        // MF_HELP is the same bit as MF_RIGHTJUSTIFY in the Win32 headers, so ItemFromFlags keeps
        // it as part of the type.
        if (flags & zrcfmt::kMenuHelp) mf |= MF_HELP;
        // A plain item with id 0 and no text is a separator too, even without the flag.
        bool separator = (flags & zrcfmt::kMenuSeparator) || (!popup && id == 0 && text.empty());
        if (popup) {
            HMENU sub = CreatePopupMenu();
            // The submenu is filled before it is attached. If either step fails it has no parent,
            // so destroying the outer menu would not reach it and it has to be destroyed here.
            if (!ReadLevel(r, sub, depth + 1) ||
                !AppendMenuA(into, mf | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else if (separator) {
            AppendMenuA(into, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(into, mf | MF_STRING, id, text.c_str());
        }
        // The end flag sits on the last item itself, so it is tested only after that item has been
        // added.
        if (flags & zrcfmt::kMenuEnd) return true;
    }
}

}  // namespace

// Recursive, so a thread that already holds it can call the public menu functions, which take it
// again. It is not freed, so it stays usable during process exit.
std::recursive_mutex& MenuLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}

// Call with MenuLock held, and use the result only while holding it: another thread could
// otherwise destroy the menu. Null and destroyed handles give nullptr.
Menu* Find(HMENU h) {
    if (!h) return nullptr;
    auto& t = T().menus;
    auto it = t.find(reinterpret_cast<ULONG_PTR>(h));
    return it == t.end() ? nullptr : it->second.get();
}

// By position, just the given menu is looked at; by command, its submenus are searched too.
// MF_BYCOMMAND is zero, so callers pass on only the MF_BYPOSITION bit. owner and index are written
// only on success.
Item* Locate(HMENU h, UINT item, UINT flags, Menu** owner, int* index) {
    Menu* m = Find(h);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return nullptr;
        if (owner) *owner = m;
        if (index) *index = static_cast<int>(item);
        return &m->items[item];
    }
    return LocateById(m, item, owner, index, 0);
}

// Returns the lower-case character after the first single ampersand, or 0 if there is none. A
// double ampersand is a literal one and is skipped: "Save && &Exit" gives 'e'. An ampersand at the
// very end marks nothing.
char Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Cuts at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the whole text is
// the label and the shortcut is empty. Either output may be null.
void SplitLabel(const std::string& text, std::string* label, std::string* shortcut) {
    size_t tab = text.find('\t');
    if (label) *label = text.substr(0, tab);
    if (shortcut) *shortcut = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

}  // namespace winsys::menu

using namespace winsys::menu;

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
    HWND bar = nullptr;
    {
        Guard g(MenuLock());
        Menu* m = Find(menu);
        if (!m) return FALSE;
        bar = m->bar;
    }
    // A window does not keep a destroyed menu as its bar.
    if (bar && IsWindow(bar) && GetMenu(bar) == menu) SetWindowLongPtr(bar, GWLP_ID, 0);
    // Runs after the window has let go of the handle, and takes all submenus down with the menu.
    Destroy(menu, 0);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    Guard g(MenuLock());
    return Find(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrSub, LPCSTR item) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    Item it;
    if (!m || !ItemFromFlags(menu, flags, idOrSub, item, &it)) return FALSE;
    // From here an attached submenu belongs to this menu and is destroyed along with it.
    m->items.push_back(std::move(it));
    return TRUE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    if (!m) return FALSE;
    Menu* into = m;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // A position at or past the end, such as 0xFFFFFFFF, appends.
        if (position < m->items.size()) at = position;
    } else {
        int index = -1;
        // By command, the new item goes in front of the one found, in whichever submenu holds it;
        // Locate redirects `into` for that.
        if (!Locate(menu, position, MF_BYCOMMAND, &into, &index)) return FALSE;
        at = static_cast<size_t>(index);
    }
    Item it;
    if (!ItemFromFlags(into->handle, flags, idOrSub, item, &it)) return FALSE;
    into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSub, LPCSTR item) {
    HMENU dropped = nullptr;
    {
        Guard g(MenuLock());
        Menu* owner = nullptr;
        Item* old = Locate(menu, position, flags & MF_BYPOSITION, &owner);
        Item it;
        // The cycle check uses the menu that really holds the item, which by command may lie below
        // the one passed in. On failure the old item is untouched.
        if (!old || !ItemFromFlags(owner->handle, flags, idOrSub, item, &it)) return FALSE;
        // A submenu replaced by something else goes with the item it belonged to.
        if (old->sub && old->sub != it.sub) dropped = old->sub;
        *old = std::move(it);
    }
    // Done once the item no longer refers to the submenu and the guard is released, because
    // DestroyMenu may call into window code.
    if (dropped) DestroyMenu(dropped);
    return TRUE;
}

// Common part of RemoveMenu, which leaves a submenu alive for the caller to reuse or destroy, and
// DeleteMenu, which destroys it.
static BOOL Remove(HMENU menu, UINT position, UINT flags, bool destroySub) {
    HMENU sub = nullptr;
    {
        Guard g(MenuLock());
        Menu* owner = nullptr;
        int index = -1;
        if (!Locate(menu, position, flags & MF_BYPOSITION, &owner, &index)) return FALSE;
        // Read before the erase, which ends the item's life.
        sub = owner->items[static_cast<size_t>(index)].sub;
        owner->items.erase(owner->items.begin() + index);
    }
    if (destroySub && sub) DestroyMenu(sub);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, false); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return Remove(menu, position, flags, true); }

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Guard g(MenuLock());
    Item* it = Locate(menu, item, flags & MF_BYPOSITION);
    // The value -1 means no such item; otherwise the result is the earlier check state, 0 or
    // MF_CHECKED.
    if (!it) return static_cast<DWORD>(-1);
    DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Guard g(MenuLock());
    Item* it = Locate(menu, item, flags & MF_BYPOSITION);
    if (!it) return -1;
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    // MF_ENABLED is zero, so passing it clears both bits. Greying an enabled item returns 0 and
    // leaves MF_GRAYED set.
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    Guard g(MenuLock());
    bool any = false;
    if (flags & MF_BYPOSITION) {
        Menu* m = Find(menu);
        // By position the whole range must lie within the menu, otherwise nothing changes.
        if (!m || first > last || last >= m->items.size()) return FALSE;
        for (UINT i = first; i <= last; ++i) {
            Item& it = m->items[i];
            bool on = i == check;
            it.state = on ? (it.state | MFS_CHECKED) : (it.state & ~MFS_CHECKED);
            if (on) it.type |= MFT_RADIOCHECK;
            any = any || on;
        }
        return any ? TRUE : FALSE;
    }
    for (UINT id = first; id <= last; ++id) {
        Item* it = Locate(menu, id, MF_BYCOMMAND);
        // By command, gaps in the id range are passed over. The result is TRUE only if the item to
        // check was found.
        if (!it) continue;
        bool on = id == check;
        it->state = on ? (it->state | MFS_CHECKED) : (it->state & ~MFS_CHECKED);
        if (on) it->type |= MFT_RADIOCHECK;
        any = any || on;
        // Without this, a range ending at 0xFFFFFFFF would wrap to 0 and never finish.
        if (id == 0xFFFFFFFFu) break;
    }
    return any ? TRUE : FALSE;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT flags) {
    {
        Guard g(MenuLock());
        Item* it = Locate(menu, item, flags & MF_BYPOSITION);
        if (!it) return FALSE;
        it->state = (it->state & ~MF_HILITE) | (flags & MF_HILITE);
    }
    // The guard has been released by now, because redrawing the frame calls into window code. Only
    // the window's own bar is redrawn, not one for a submenu.
    if (hwnd && GetMenu(hwnd) == menu) DrawMenuBar(hwnd);
    return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    if (!m) return FALSE;
    Item* target = nullptr;
    // 0xFFFFFFFF stands for no item: the default is then just cleared.
    if (item != 0xFFFFFFFFu) {
        if (byPosition) {
            if (item >= m->items.size()) return FALSE;
            target = &m->items[item];
        } else {
            // Unlike Locate, this looks only at the menu's own items and skips those with
            // submenus.
            for (Item& it : m->items)
                if (!it.sub && it.id == item) target = &it;
            if (!target) return FALSE;
        }
    }
    // Cleared only once the target is known, so a failed call keeps the old default and a
    // successful one leaves at most one.
    for (Item& it : m->items) it.state &= ~MFS_DEFAULT;
    if (target) target->state |= MFS_DEFAULT;
    return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    if (!m) return 0xFFFFFFFFu;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].state & MFS_DEFAULT) return byPosition ? static_cast<UINT>(i) : m->items[i].id;
    return 0xFFFFFFFFu;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Guard g(MenuLock());
    Menu* m = Find(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFFu;
    const Item& it = m->items[static_cast<size_t>(position)];
    // An item with a submenu answers 0xFFFFFFFF, the same as a bad position; a separator made from
    // flags answers 0.
    return it.sub ? 0xFFFFFFFFu : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Guard g(MenuLock());
    Item* it = Locate(menu, item, flags & MF_BYPOSITION);
    if (!it) return 0xFFFFFFFFu;
    UINT bits =
        (it->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT)) |
        (it->type & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBREAK | MF_MENUBARBREAK | MF_RIGHTJUSTIFY));
    if (it->sub) {
        Menu* sub = Find(it->sub);
        UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
        // For a submenu the item count sits above the low eight flag bits: a greyed popup with 3
        // items gives 0x311. The mask drops higher flags such as MF_SEPARATOR, which would mix
        // with the count.
        return (count << 8) | ((bits | MF_POPUP) & 0xFF);
    }
    return bits;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags) {
    Guard g(MenuLock());
    Item* it = Locate(menu, item, flags & MF_BYPOSITION);
    if (!it) return 0;
    // Without a buffer the full length is returned, terminator not counted.
    if (!buffer || max <= 0) return static_cast<int>(it->text.size());
    // max includes the terminator: "Open" with max 4 is cut to "Ope" and returns 3.
    int n = std::min<int>(static_cast<int>(it->text.size()), max - 1);
    std::memcpy(buffer, it->text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
    if (!InfoSizeOk(info)) return FALSE;
    Guard g(MenuLock());
    Item* it = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it) return FALSE;
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
    if (mask & MIIM_STATE) info->fState = it->state;
    if (mask & MIIM_ID) info->wID = it->id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
    if (mask & MIIM_CHECKMARKS) {
        info->hbmpChecked = it->bmpChecked;
        info->hbmpUnchecked = it->bmpUnchecked;
    }
    if (mask & MIIM_DATA) info->dwItemData = it->data;
    // The older, shorter record has no room for hbmpItem, so writing it would overrun the caller's
    // memory.
    if ((mask & MIIM_BITMAP) && info->cbSize >= sizeof(MENUITEMINFOA)) info->hbmpItem = it->bmpItem;
    bool textual = !(it->type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP));
    if ((mask & MIIM_TYPE) && (it->type & MFT_BITMAP)) {
        // MIIM_TYPE on a bitmap item hands back the bitmap handle in the text pointer; cch is left
        // alone.
        info->dwTypeData = reinterpret_cast<LPSTR>(it->bmpItem);
    } else if ((mask & MIIM_STRING) || ((mask & MIIM_TYPE) && textual)) {
        UINT len = static_cast<UINT>(it->text.size());
        // cch is the buffer size on entry and the text length on return. A caller may ask first
        // with a null buffer, get 4 for "Open", and call again with 5. Requiring cch above 0 also
        // keeps cch - 1 from wrapping.
        if (info->dwTypeData && info->cch > 0) {
            UINT n = std::min(len, info->cch - 1);
            std::memcpy(info->dwTypeData, it->text.data(), n);
            info->dwTypeData[n] = 0;
            info->cch = n;
        } else {
            info->cch = len;
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
    if (!InfoSizeOk(info)) return FALSE;
    Guard g(MenuLock());
    Menu* owner = nullptr;
    Item* it = Locate(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &owner);
    if (!it) return FALSE;
    // Checked against the item's real owner and before ApplyInfo, which does not look for cycles
    // itself.
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && Contains(info->hSubMenu, owner->handle)) return FALSE;
    ApplyInfo(*it, info);
    return TRUE;
}

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
    if (!InfoSizeOk(info)) return FALSE;
    Guard g(MenuLock());
    Menu* m = Find(menu);
    if (!m) return FALSE;
    Menu* into = m;
    size_t at = m->items.size();
    if (byPosition) {
        // Same placement as InsertMenuA: past the end appends, and by command it goes before the
        // item found.
        if (item < m->items.size()) at = item;
    } else {
        int index = -1;
        if (!Locate(menu, item, MF_BYCOMMAND, &into, &index)) return FALSE;
        at = static_cast<size_t>(index);
    }
    if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu && Contains(info->hSubMenu, into->handle)) return FALSE;
    Item it;
    // Starts from a blank item, so fields the mask leaves out keep their defaults.
    ApplyInfo(it, info);
    into->items.insert(into->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
    return TRUE;
}

// Builds a menu bar from template bytes: two 16-bit words, version and header size, then the
// header, then the items. Returns nullptr for malformed data; the caller owns the menu it gets.
HMENU WinLoadMenuTemplate(const void* menuTemplate, size_t size) {
    if (!menuTemplate || size < 4) return nullptr;
    MenuTemplateReader r{static_cast<const std::uint8_t*>(menuTemplate),
                         static_cast<const std::uint8_t*>(menuTemplate) + size};
    std::uint16_t version = r.U16();
    std::uint16_t header = r.U16();
    // The header size is compared with what is left after the first four bytes. With 20 bytes and
    // a header of 4, 16 remain and the items start at byte 8.
    if (version != 0 || static_cast<size_t>(r.end - r.p) < header) return nullptr;
    r.p += header;
    HMENU menu = CreateMenu();
    if (r.p == r.end) return menu;  // a template without items is an empty menu
    if (!ReadLevel(r, menu, 0)) {
        // Also destroys the submenus already attached, so a half-read template leaves nothing in
        // the table.
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

HMENU LoadMenuIndirectA(const void* menuTemplate) {
    // Without a size the template is trusted to end where its last MF_END says.
    return WinLoadMenuTemplate(menuTemplate, 1u << 24);
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    HRSRC res = FindResourceA(instance, name, RT_MENU);
    if (!res) return nullptr;
    HGLOBAL data = LoadResource(instance, res);
    const void* bytes = LockResource(data);
    // A null pointer or a size below 4 is turned away there, so a failed load ends as nullptr.
    return WinLoadMenuTemplate(bytes, SizeofResource(instance, res));
}
