// Window classes: registration by name or atom, lookup and class data.
#include <cstring>
#include <strings.h>

#include <map>

#include "WindowCore.h"
#include "controls/SystemClasses.h"

namespace winsys {
namespace {

// Keeps window classes as records in one table and answers lookups and changes on them. The
// register calls check their input and meet in Register, which appends a record. FindClass then
// picks the record that best fits a name and module, and GetClassInfo copies from it. The
// class-long functions start from a window instead and reach the record through its cls pointer.
// The table owns the records through unique_ptr, so their addresses stay put while the vector
// grows. These entry points take the recursive TreeLock() and may call each other while holding
// it.
struct ClassTable {
    std::vector<std::unique_ptr<WndClass>> classes;
    // Handed out by increment to classes registered by text: the first gets 0xC000, the next
    // 0xC001.
    ATOM nextAtom = 0xC000;
};

// Built at the first call, so registration from a static initialiser elsewhere finds a working
// table.
ClassTable& Table() {
    static ClassTable* t = new ClassTable;  // lives until the process ends
    return *t;
}

// A name is either text, compared without regard to case, or a small integer in pointer form,
// compared with the atom. The integer test must come before strcasecmp, which would read the
// integer as an address.
bool NameMatches(const WndClass& c, LPCSTR name) {
    if (!name) return false;
    if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    return strcasecmp(c.name.c_str(), name) == 0;
}

void FillFrom(WndClass& c, UINT style, WNDPROC proc, int clsExtra, int wndExtra, HINSTANCE inst, HICON icon,
              HCURSOR cursor, HBRUSH brush, LPCSTR menu, HICON iconSm) {
    c.style = style;
    c.proc = proc;
    // Negative sizes count as 0, because the value becomes an unsigned vector size below.
    c.cbClsExtra = clsExtra < 0 ? 0 : clsExtra;
    c.cbWndExtra = wndExtra < 0 ? 0 : wndExtra;
    c.instance = inst;
    c.icon = icon;
    c.cursor = cursor;
    c.background = brush;
    c.iconSmall = iconSm;
    // A menu is named by number or by text, and only one of menuId and menuName is filled.
    // MenuNameOf relies on this to rebuild the caller's form; with a null menu both stay empty.
    if (menu && IS_INTRESOURCE(menu)) {
        c.menuId = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(menu));
    } else if (menu) {
        c.menuName = menu;
    }
    // The class's extra bytes start as zeros. The size of this vector is the limit the class-long
    // functions check offsets against.
    c.extra.assign(static_cast<size_t>(c.cbClsExtra), 0);
}

ATOM Register(UINT style, WNDPROC proc, int clsExtra, int wndExtra, HINSTANCE inst, HICON icon, HCURSOR cursor,
              HBRUSH brush, LPCSTR menu, LPCSTR name, HICON iconSm) {
    // The empty-text test reads *name, so it applies only once the name is known not to be an
    // integer.
    if (!name || !proc || (!IS_INTRESOURCE(name) && !*name)) {
        SetError(87);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    // One class of a name per module; a class registered by the system is
    // shadowed by one of the application's own.
    for (auto& c : Table().classes)
        if (!c->system && NameMatches(*c, name) && (c->instance == inst || (c->style & CS_GLOBALCLASS))) {
            // Reached for a class of the same module, and also for another module's class if that
            // one carries CS_GLOBALCLASS. System classes are passed over, which is what lets an
            // application reuse their names.
            SetError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto c = std::make_unique<WndClass>();
    if (IS_INTRESOURCE(name)) {
        c->atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        // A class registered by number still gets a text name: atom 32 becomes "#32", so both the
        // integer 32 and the text "#32" find it.
        c->name = "#" + std::to_string(c->atom);
    } else {
        c->name = name;
        c->atom = Table().nextAtom++;
    }
    FillFrom(*c, style, proc, clsExtra, wndExtra, inst, icon, cursor, brush, menu, iconSm);
    // Read out before the move below, which leaves c null.
    ATOM atom = c->atom;
    Table().classes.push_back(std::move(c));
    SetError(0);
    return atom;
}

}  // namespace

// Adds a class without looking for a duplicate and without taking the lock, so the caller has to
// hold TreeLock(), as FindClass does around EnsureSystemClasses. The null instance and
// CS_GLOBALCLASS mark it as belonging to no single module.
void RegisterSystemClassNow(const SystemClassDef& def) {
    auto c = std::make_unique<WndClass>();
    c->name = def.name;
    c->atom = Table().nextAtom++;
    HCURSOR cursor = def.cursor ? LoadCursor(nullptr, def.cursor) : nullptr;
    FillFrom(*c, def.style | CS_GLOBALCLASS, def.proc, 0, def.cbWndExtra, nullptr, nullptr, cursor, def.background,
             nullptr, nullptr);
    c->system = true;
    Table().classes.push_back(std::move(c));
}

WndClass* FindClass(LPCSTR name, HINSTANCE inst) {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    // System classes must be in the table before the search, or the first lookup of one would
    // fail.
    EnsureSystemClasses();
    WndClass* any = nullptr;
    for (auto& c : Table().classes) {
        if (!NameMatches(*c, name)) continue;
        // The module's own class wins at once, wherever it stands in the table. With a null inst,
        // a class registered with a null instance counts as such an exact match.
        if (c->instance == inst) return c.get();
        // Remembers the first match from elsewhere, but lets an application's class replace a
        // system class already remembered.
        if (!any || (any->system && !c->system)) any = c.get();
    }
    // Classes of other modules are found too: the suite's modules share one
    // process and register their classes for each other.
    return any;
}

}  // namespace winsys

using namespace winsys;

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc) {
        SetError(87);
        return 0;
    }
    return Register(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor,
                    wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr);
}

ATOM RegisterClassEx(const WNDCLASSEX* wc) {
    // cbSize must equal this build's structure size, since the fields read below are laid out by
    // it.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEX)) {
        SetError(87);
        return 0;
    }
    return Register(wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance, wc->hIcon, wc->hCursor,
                    wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, wc->hIconSm);
}

// Needs the exact instance the class was registered with; FindClass's fallback to other modules
// does not apply here.
BOOL UnregisterClass(LPCSTR className, HINSTANCE inst) {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    auto& cs = Table().classes;
    for (size_t i = 0; i < cs.size(); ++i) {
        if (!NameMatches(*cs[i], className) || cs[i]->instance != inst) continue;
        // Windows point at their class by raw pointer, so erasing the record while windows live
        // would leave those pointers dangling.
        if (cs[i]->windows > 0) {
            SetError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        cs.erase(cs.begin() + static_cast<std::ptrdiff_t>(i));
        SetError(0);
        return TRUE;
    }
    SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

std::vector<WinClassRecord> WinRegisteredClasses() {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    std::vector<WinClassRecord> out;
    for (const auto& c : Table().classes)
        if (!c->system) out.push_back({c->name, c->instance});
    return out;
}

// Gives the menu back as it was registered: an integer in pointer form, a text, or null for no
// menu. The text belongs to the class record and dies with it.
static LPCSTR MenuNameOf(const WndClass* c) {
    if (c->menuId) return MAKEINTRESOURCEA(c->menuId);
    return c->menuName.empty() ? nullptr : c->menuName.c_str();
}

BOOL GetClassInfo(HINSTANCE inst, LPCSTR className, WNDCLASS* out) {
    if (!out) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    WndClass* c = FindClass(className, inst);
    if (!c) {
        SetError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->cbClsExtra;
    out->cbWndExtra = c->cbWndExtra;
    // This is the class's own module, which differs from inst when the lookup fell back to another
    // module's class.
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = MenuNameOf(c);
    // Points into the record rather than at a copy, so it is good only until the class is
    // unregistered.
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

BOOL GetClassInfoEx(HINSTANCE inst, LPCSTR className, WNDCLASSEX* out) {
    if (!out) return FALSE;
    WNDCLASS wc{};
    if (!GetClassInfo(inst, className, &wc)) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    // Looked up again for the small icon, which WNDCLASS has no field for.
    WndClass* c = FindClass(className, inst);
    out->cbSize = sizeof(WNDCLASSEX);
    out->style = wc.style;
    out->lpfnWndProc = wc.lpfnWndProc;
    out->cbClsExtra = wc.cbClsExtra;
    out->cbWndExtra = wc.cbWndExtra;
    out->hInstance = wc.hInstance;
    out->hIcon = wc.hIcon;
    out->hCursor = wc.hCursor;
    out->hbrBackground = wc.hbrBackground;
    out->lpszMenuName = wc.lpszMenuName;
    out->lpszClassName = wc.lpszClassName;
    out->hIconSm = c ? c->iconSmall : nullptr;
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int max) {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    Window* w = W(hwnd);
    if (!w || !buf || max <= 0) {
        // A bad handle is reported before a bad buffer: the second code is used only if the window
        // exists.
        SetError(w ? 87 : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::string& n = w->cls->name;
    // One byte is kept for the closing zero. With max 5, "Button" gives "Butt" and the answer 4.
    int len = static_cast<int>(std::min<size_t>(n.size(), static_cast<size_t>(max - 1)));
    std::memcpy(buf, n.data(), static_cast<size_t>(len));
    buf[len] = 0;
    return len;
}

// Negative indexes name fields of the class, while indexes from 0 are byte offsets into its extra
// bytes. The error code is set only on failure, so 0 may also be a stored value.
ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WndClass* c = w->cls;
    switch (index) {
    case GCLP_MENUNAME:
        return reinterpret_cast<ULONG_PTR>(MenuNameOf(c));
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c->iconSmall);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA:
        return static_cast<ULONG_PTR>(c->cbWndExtra);
    case GCL_CBCLSEXTRA:
        return static_cast<ULONG_PTR>(c->cbClsExtra);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
        return c->style;
    case GCW_ATOM:
        return c->atom;
    default:
        break;
    }
    // The whole value must fit. With 12 extra bytes and an 8-byte ULONG_PTR, offset 4 is the last
    // one accepted. The copy goes through memcpy because an offset need not be aligned.
    if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c->extra.data() + index, sizeof v);
        return v;
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

// Changes the class itself, so its windows share the effect: DefWindowProc reads background and
// cursor from the class each time it needs them. Menu name, atom and extra sizes can be read but
// not set, and end in ERROR_INVALID_INDEX.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
    std::lock_guard<std::recursive_mutex> lock(TreeLock());
    Window* w = W(hwnd);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WndClass* c = w->cls;
    // Must be read before the switch overwrites the field. The nested call takes the tree lock
    // again, which works because it is recursive.
    ULONG_PTR old = GetClassLongPtr(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c->background = reinterpret_cast<HBRUSH>(value);
        return old;
    case GCLP_HCURSOR:
        c->cursor = reinterpret_cast<HCURSOR>(value);
        return old;
    case GCLP_HICON:
        c->icon = reinterpret_cast<HICON>(value);
        return old;
    case GCLP_HICONSM:
        c->iconSmall = reinterpret_cast<HICON>(value);
        return old;
    case GCLP_HMODULE:
        c->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    case GCLP_WNDPROC:
        c->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GCL_STYLE:
        c->style = static_cast<UINT>(value);
        return old;
    default:
        break;
    }
    if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c->extra.size()) {
        std::memcpy(c->extra.data() + index, &value, sizeof value);
        return old;
    }
    SetError(ERROR_INVALID_INDEX);
    return 0;
}

DWORD GetClassLong(HWND hwnd, int index) {
    if (index >= 0) {
        std::lock_guard<std::recursive_mutex> lock(TreeLock());
        Window* w = W(hwnd);
        // Extra bytes are read here in units of 4, so an offset too near the end for
        // GetClassLongPtr can still work: with 12 bytes, offset 8 is valid here and refused there.
        if (w && static_cast<size_t>(index) + 4 <= w->cls->extra.size()) {
            DWORD v;
            std::memcpy(&v, w->cls->extra.data() + index, 4);
            return v;
        }
    }
    // Field indexes, bad windows and offsets out of range end up here, so that GetClassLongPtr
    // sets the error. Its result is cut to 32 bits.
    return static_cast<DWORD>(GetClassLongPtr(hwnd, index));
}

DWORD SetClassLong(HWND hwnd, int index, LONG value) {
    if (index >= 0) {
        std::lock_guard<std::recursive_mutex> lock(TreeLock());
        Window* w = W(hwnd);
        if (w && static_cast<size_t>(index) + 4 <= w->cls->extra.size()) {
            DWORD old;
            std::memcpy(&old, w->cls->extra.data() + index, 4);
            std::memcpy(w->cls->extra.data() + index, &value, 4);
            return old;
        }
    }
    // The value is widened with its sign, so -1 stays -1 in the pointer-sized call.
    return static_cast<DWORD>(SetClassLongPtr(hwnd, index, value));
}
