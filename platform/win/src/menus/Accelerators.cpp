// Keyboard accelerators: tables made from ACCEL lists and the translation of
// key messages into commands.
#include <algorithm>

#include "AccelTable.h"
#include "MenuInternal.h"
#include "WindowCore.h"

namespace {

bool Down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Whether a key message matches an entry: virtual-key entries take key-down
// messages with exactly their Shift, Ctrl and Alt; the others take the
// character messages (Alt ones as WM_SYSCHAR).
bool Matches(const winsys::AccelKey& k, const MSG& m) {
    bool alt = Down(VK_MENU) || ((m.message == WM_SYSKEYDOWN || m.message == WM_SYSCHAR) && (m.lParam & (1 << 29)));
    if (k.fVirt & FVIRTKEY) {
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
        if (m.wParam != k.key) return false;
        return Down(VK_SHIFT) == ((k.fVirt & FSHIFT) != 0) && Down(VK_CONTROL) == ((k.fVirt & FCONTROL) != 0) &&
               alt == ((k.fVirt & FALT) != 0);
    }
    if (m.message != WM_CHAR && m.message != WM_SYSCHAR) return false;
    if (m.wParam != k.key) return false;
    return alt == ((k.fVirt & FALT) != 0);
}

// Whether hwnd's menu bar holds the command greyed or disabled.
bool DisabledInMenu(HWND hwnd, WORD cmd) {
    HMENU bar = GetMenu(hwnd);
    if (!bar) return false;
    UINT state = GetMenuState(bar, cmd, MF_BYCOMMAND);
    return state != 0xFFFFFFFFu && (state & (MF_GRAYED | MF_DISABLED)) && !(state & MF_POPUP);
}

}  // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    std::vector<winsys::AccelKey> keys;
    keys.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        keys.push_back(winsys::AccelKey{static_cast<BYTE>(entries[i].fVirt & 0x7F), entries[i].key, entries[i].cmd});
    return winsys::NewAccelTable(std::move(keys));
}

BOOL DestroyAcceleratorTable(HACCEL table) { return winsys::DestroyAccelTable(table) ? TRUE : FALSE; }

int CopyAcceleratorTableA(HACCEL table, LPACCEL out, int count) {
    winsys::AccelKeys keys = winsys::AccelTableKeys(table);
    if (!keys) return 0;
    int n = static_cast<int>(keys->size());
    if (!out) return n;
    int copy = std::min(n, std::max(count, 0));
    for (int i = 0; i < copy; ++i) {
        const winsys::AccelKey& k = (*keys)[static_cast<size_t>(i)];
        out[i] = ACCEL{k.fVirt, k.key, k.cmd};
    }
    return copy;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
    if (!msg || !IsWindow(hwnd)) return 0;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
    winsys::AccelKeys keys = winsys::AccelTableKeys(table);
    if (!keys) return 0;
    for (const winsys::AccelKey& k : *keys) {
        if (!Matches(k, *msg)) continue;
        // The key is the command's now: Alt going up after it opens no menu.
        winsys::MenuAcceleratorUsed();
        if (HMENU bar = GetMenu(hwnd)) SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
        if (!IsWindowEnabled(hwnd) || DisabledInMenu(hwnd, k.cmd)) return 1;
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(k.cmd, 1), 0);
        return 1;
    }
    return 0;
}
