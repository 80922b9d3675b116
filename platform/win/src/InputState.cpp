// Input: focus, activation, capture, the mouse and the keyboard, cursors,
// system metrics and beeps.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <mutex>

#include "sys/codepage.h"
#include "Bridge.h"
#include "WindowCore.h"
#include "resources/ResourceTable.h"

namespace winsys {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Turns device input into window messages and keeps the state behind focus, activation, capture,
// cursor and keys. The injecting functions update the shared record from G(), choose a target
// window and post to its thread's queue with PostInput; ApplyKeyMessage later carries a posted key
// into that queue's own table. So there are two key tables, the device's in G() and one per queue,
// which may differ while input waits. Focus and the active window belong to a queue, while capture
// and foreground are shared. Since handlers can call back in here, values are copied out and the
// record's lock is released before messages are sent.
struct SystemCursorRec {
    int id;
};

// The address of an entry serves as the cursor's handle, so entries must stay where they are.
// SystemCursor gives the address out and WinCurrentCursorId finds the number again by comparing
// it.
SystemCursorRec g_cursors[] = {{32512}, {32513}, {32514}, {32515}, {32516}, {32642}, {32643},
                               {32644}, {32645}, {32646}, {32648}, {32649}, {32650}, {32651}};

// The mutex is not recursive: code that holds it must not call a function here that takes it, such
// as GetCapture or CurrentCursorPos.
struct InputGlobals {
    std::mutex lock;  // guards the fields below; taken after the tree lock, never before
    POINT cursor{0, 0};
    bool clipped = false;
    RECT clip{0, 0, 0, 0};
    HWND capture = nullptr;
    // One for all threads, unlike the active window, which each queue has for itself. The window
    // may be gone by the time it is read, so readers check it with IsWindow.
    HWND foreground = nullptr;
    // Indexed by virtual key: 0x80 means down and 0x01 is the toggle. SetKey maintains both bits.
    BYTE async[256] = {};
    HCURSOR current = nullptr;
    int showCount = 0;
    UINT dblTime = 500;
    bool swapped = false;
    // The last button press, for double clicks.
    HWND lastDownWnd = nullptr;
    UINT lastDownMsg = 0;
    DWORD lastDownTime = 0;
    // The device's own time of that press, when it gave one.
    bool lastDownTimed = false;
    DWORD lastDownDeviceTime = 0;
    POINT lastDownPt{0, 0};
    // Keeps a third quick press from doubling again: presses run single, double, single, double.
    bool lastWasDouble = false;
    int beeps = 0;
    // Gains an entry with each accepted Beep; WinToneLog returns a copy.
    std::vector<std::pair<DWORD, DWORD>> tones;
};

InputGlobals& G() {
    // Created on first use and never deleted, so code that runs while the program shuts down can
    // still use it.
    static auto* g = new InputGlobals;
    return *g;
}

// Several keys share a code, as on the keyboard itself: both Ctrl keys give 0x1D, and Home and
// numpad 7 both give 0x47. Extended tells some of them apart. Letters and digits can be written as
// characters because their virtual keys equal their ASCII codes.
std::uint8_t ScanCode(int vk) {
    switch (vk) {
    case VK_ESCAPE:
        return 0x01;
    case '1':
        return 0x02;
    case '2':
        return 0x03;
    case '3':
        return 0x04;
    case '4':
        return 0x05;
    case '5':
        return 0x06;
    case '6':
        return 0x07;
    case '7':
        return 0x08;
    case '8':
        return 0x09;
    case '9':
        return 0x0A;
    case '0':
        return 0x0B;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case 'Q':
        return 0x10;
    case 'W':
        return 0x11;
    case 'E':
        return 0x12;
    case 'R':
        return 0x13;
    case 'T':
        return 0x14;
    case 'Y':
        return 0x15;
    case 'U':
        return 0x16;
    case 'I':
        return 0x17;
    case 'O':
        return 0x18;
    case 'P':
        return 0x19;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_6:
        return 0x1B;
    case VK_RETURN:
        return 0x1C;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        return 0x1D;
    case 'A':
        return 0x1E;
    case 'S':
        return 0x1F;
    case 'D':
        return 0x20;
    case 'F':
        return 0x21;
    case 'G':
        return 0x22;
    case 'H':
        return 0x23;
    case 'J':
        return 0x24;
    case 'K':
        return 0x25;
    case 'L':
        return 0x26;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_7:
        return 0x28;
    case VK_OEM_3:
        return 0x29;
    case VK_SHIFT:
    case VK_LSHIFT:
        return 0x2A;
    case VK_OEM_5:
        return 0x2B;
    case 'Z':
        return 0x2C;
    case 'X':
        return 0x2D;
    case 'C':
        return 0x2E;
    case 'V':
        return 0x2F;
    case 'B':
        return 0x30;
    case 'N':
        return 0x31;
    case 'M':
        return 0x32;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
        return 0x35;
    // The same code as the main slash key; Extended answers true for this one.
    case VK_DIVIDE:
        return 0x35;
    case VK_RSHIFT:
        return 0x36;
    case VK_MULTIPLY:
        return 0x37;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_CAPITAL:
        return 0x3A;
    case VK_F1:
        return 0x3B;
    case VK_F2:
        return 0x3C;
    case VK_F3:
        return 0x3D;
    case VK_F4:
        return 0x3E;
    case VK_F5:
        return 0x3F;
    case VK_F6:
        return 0x40;
    case VK_F7:
        return 0x41;
    case VK_F8:
        return 0x42;
    case VK_F9:
        return 0x43;
    case VK_F10:
        return 0x44;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    case VK_HOME:
    case VK_NUMPAD7:
        return 0x47;
    case VK_UP:
    case VK_NUMPAD8:
        return 0x48;
    case VK_PRIOR:
    case VK_NUMPAD9:
        return 0x49;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_LEFT:
    case VK_NUMPAD4:
        return 0x4B;
    case VK_CLEAR:
    case VK_NUMPAD5:
        return 0x4C;
    case VK_RIGHT:
    case VK_NUMPAD6:
        return 0x4D;
    case VK_ADD:
        return 0x4E;
    case VK_END:
    case VK_NUMPAD1:
        return 0x4F;
    case VK_DOWN:
    case VK_NUMPAD2:
        return 0x50;
    case VK_NEXT:
    case VK_NUMPAD3:
        return 0x51;
    case VK_INSERT:
    case VK_NUMPAD0:
        return 0x52;
    case VK_DELETE:
    case VK_DECIMAL:
        return 0x53;
    case VK_F11:
        return 0x57;
    case VK_F12:
        return 0x58;
    case VK_LWIN:
        return 0x5B;
    case VK_RWIN:
        return 0x5C;
    case VK_APPS:
        return 0x5D;
    // 0 means that the key has no code here. InjectKey still sends such a key, with an empty scan
    // code field.
    default:
        return 0;
    }
}

// Keys whose messages carry bit 24 of lParam. A new key that shares its scan code with another
// probably needs an entry here as well as in ScanCode.
bool Extended(int vk) {
    switch (vk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

// The virtual key of a set-1 scan code (the first key having it).
int VkFromScan(UINT scan) {
    // The order decides which key wins a shared code: left keys stand for both sides, 0x47 gives
    // Home and not numpad 7, and 0x35 gives the slash key and not numpad divide.
    static const int order[] = {
        VK_ESCAPE,   '1',         '2',          '3',         '4',      '5',          '6',           '7',      '8',
        '9',         '0',         VK_OEM_MINUS, VK_OEM_PLUS, VK_BACK,  VK_TAB,       'Q',           'W',      'E',
        'R',         'T',         'Y',          'U',         'I',      'O',          'P',           VK_OEM_4, VK_OEM_6,
        VK_RETURN,   VK_LCONTROL, 'A',          'S',         'D',      'F',          'G',           'H',      'J',
        'K',         'L',         VK_OEM_1,     VK_OEM_7,    VK_OEM_3, VK_LSHIFT,    VK_OEM_5,      'Z',      'X',
        'C',         'V',         'B',          'N',         'M',      VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, VK_RSHIFT,
        VK_MULTIPLY, VK_LMENU,    VK_SPACE,     VK_CAPITAL,  VK_F1,    VK_F2,        VK_F3,         VK_F4,    VK_F5,
        VK_F6,       VK_F7,       VK_F8,        VK_F9,       VK_F10,   VK_NUMLOCK,   VK_SCROLL,     VK_HOME,  VK_UP,
        VK_PRIOR,    VK_SUBTRACT, VK_LEFT,      VK_CLEAR,    VK_RIGHT, VK_ADD,       VK_END,        VK_DOWN,  VK_NEXT,
        VK_INSERT,   VK_DELETE,   VK_F11,       VK_F12,      VK_LWIN,  VK_RWIN,      VK_APPS};
    // Every key listed has a code other than 0, so scan 0 finds nothing and answers 0, as does a
    // value with prefix bits above the low byte.
    for (int vk : order)
        if (ScanCode(vk) == scan) return vk;
    return 0;
}

int GenericVk(int vk) {
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return vk;
    }
}

// Updates one 256-byte key table, the device's, a queue's or a DeviceState's. Codes outside the
// table are ignored.
void SetKey(BYTE* keys, int vk, bool down) {
    if (vk < 0 || vk > 255) return;
    // The toggle flips when the key goes from up to down, so auto-repeat leaves it alone. From
    // 0x00, a press gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
    if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggles on each press
    keys[vk] = static_cast<BYTE>(down ? (keys[vk] | 0x80) : (keys[vk] & ~0x80));
    int g = GenericVk(vk);
    if (g != vk) {
        // The generic key is down while either side is.
        int a = g == VK_SHIFT ? VK_LSHIFT : g == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // Relies on the right key's code being the left one's plus 1. With both Shift keys down,
        // releasing the left one leaves VK_SHIFT down because the right one still is.
        bool any = (keys[a] & 0x80) || (keys[a + 1] & 0x80);
        if (any && !(keys[g] & 0x80)) keys[g] ^= 0x01;
        keys[g] = static_cast<BYTE>(any ? (keys[g] | 0x80) : (keys[g] & ~0x80));
    }
}

WPARAM KeyFlags(const BYTE* k) {
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

// Where a move to (x, y) puts the cursor: on the screen, and inside the
// clip rectangle while there is one. Called with the lock held.
POINT CursorPlace(const InputGlobals& g, int x, int y) {
    Surface* s = WinScreenSurface();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow, even on a screen of size zero.
    x = std::clamp(x, 0, std::max(0, s->width - 1));
    y = std::clamp(y, 0, std::max(0, s->height - 1));
    if (g.clipped) {
        // Right and bottom lie outside the rectangle: a clip from 10 to 20 allows 10 to 19. An
        // empty clip pins the cursor to its left or top edge.
        x = std::clamp(x, static_cast<int>(g.clip.left), std::max<int>(g.clip.left, g.clip.right - 1));
        y = std::clamp(y, static_cast<int>(g.clip.top), std::max<int>(g.clip.top, g.clip.bottom - 1));
    }
    return POINT{x, y};
}

// The virtual key of device button `button` (1 to 3: left, right, middle;
// anything else none), the first two swapped or not.
int ButtonVk(int button, bool swapped) {
    if (button == 1) return swapped ? VK_RBUTTON : VK_LBUTTON;
    if (button == 2) return swapped ? VK_LBUTTON : VK_RBUTTON;
    if (button == 3) return VK_MBUTTON;
    return 0;
}

// The device's state now: as the input routed so far left it, past the
// input the back-end read and holds back.
DeviceState DeviceNow() {
    DeviceState d;
    {
        // Released before the back-end is asked to bring the copy up to date, since
        // DeviceState::Pointer takes the same lock.
        std::lock_guard<std::mutex> l(G().lock);
        d.cursor = G().cursor;
        std::copy(std::begin(G().async), std::end(G().async), d.keys);
    }
    BackendInputAhead(&d);
    return d;
}

ThreadQueue* QueueOf(HWND hwnd) {
    // Takes the tree lock, so it must not be called with the input lock held. The answer is null
    // for a window that no longer exists.
    Lock l(TreeLock());
    Window* w = W(hwnd);
    return w ? w->queue : nullptr;
}

// True for the root itself and for its descendants. A null window is in no tree.
bool InTree(HWND root, HWND h) { return h && (h == root || IsChild(root, h)); }

}  // namespace

int CursorShowCount() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().showCount;
}

POINT CurrentCursorPos() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().cursor;
}

// Answers from the routed state alone, without looking at input still held back, as
// GetAsyncKeyState does.
bool RoutedKeyDown(int vk) {
    if (vk < 0 || vk > 255) return false;
    std::lock_guard<std::mutex> l(G().lock);
    return G().async[vk] & 0x80;
}

// Moves this snapshot on and leaves the shared state as it is. The lock is needed for the clip
// rectangle and the swapped buttons; button 0 moves the cursor without touching a key.
void DeviceState::Pointer(int x, int y, int button, bool down) {
    std::lock_guard<std::mutex> l(G().lock);
    cursor = CursorPlace(G(), x, y);
    if (int vk = ButtonVk(button, G().swapped)) SetKey(keys, vk, down);
}

void DeviceState::Key(int vk, bool down) {
    if (vk > 0 && vk <= 255) SetKey(keys, vk, down);
}

void ApplyKeyMessage(ThreadQueue* q, const QueuedMessage& m) {
    // A button pressed, or the desktop taking the keyboard or the pointer,
    // between Alt's press and its release: the release does not ask for the
    // menu bar. Taken in the order the input came in, after the Alt press
    // read before it.
    if (m.keyVk == kMenuKeyBreak ||
        (m.keyDown && (m.keyVk == VK_LBUTTON || m.keyVk == VK_RBUTTON || m.keyVk == VK_MBUTTON)))
        MenuKeyInterrupted();
    // Moves, wheel turns and characters are posted with key -1 and so change nothing here. The
    // queue's table follows the messages and not the device.
    if (m.keyVk >= 0 && m.keyVk <= 255) SetKey(q->keys, m.keyVk, m.keyDown);
}

// Gives the character a key produces under the given table, or -1 for none. The punctuation
// follows the US layout.
int CharFromKey(int vk, bool, const BYTE* keys) {
    bool shift = keys[VK_SHIFT] & 0x80;
    bool ctrl = keys[VK_CONTROL] & 0x80;
    bool caps = keys[VK_CAPITAL] & 0x01;
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl with a letter gives a control code, A to 1 and Z to 26. With Alt down as well, the
        // letter is treated as an ordinary one.
        if (ctrl && !(keys[VK_MENU] & 0x80)) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other out. Lower case lies 32 above: 'A' is 65 and 'a'
        // is 97.
        bool upper = shift != caps;
        return upper ? vk : vk + 32;
    }
    if (ctrl && !(keys[VK_MENU] & 0x80)) {
        switch (vk) {
        case VK_OEM_4:
            return 0x1B;
        case VK_OEM_5:
            return 0x1C;
        case VK_OEM_6:
            return 0x1D;
        case VK_RETURN:
            return 0x0A;
        case VK_BACK:
            return 0x7F;
        case VK_SPACE:
            return ' ';
        case VK_ESCAPE:
            return 0x1B;
        case VK_CANCEL:
            return 0x03;
        // Ctrl with any other key, digits included, gives no character. This must come before the
        // digit test below, which does not look at Ctrl.
        default:
            return -1;
        }
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by digit starting from 0, so shifted '0' is ')' and shifted '2' is '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_BACK:
        return 0x08;
    case VK_TAB:
        return '\t';
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case VK_OEM_1:
        return shift ? ':' : ';';
    case VK_OEM_PLUS:
        return shift ? '+' : '=';
    case VK_OEM_COMMA:
        return shift ? '<' : ',';
    case VK_OEM_MINUS:
        return shift ? '_' : '-';
    case VK_OEM_PERIOD:
        return shift ? '>' : '.';
    case VK_OEM_2:
        return shift ? '?' : '/';
    case VK_OEM_3:
        return shift ? '~' : '`';
    case VK_OEM_4:
        return shift ? '{' : '[';
    case VK_OEM_5:
        return shift ? '|' : '\\';
    case VK_OEM_6:
        return shift ? '}' : ']';
    case VK_OEM_7:
        return shift ? '"' : '\'';
    default:
        return -1;
    }
}

HCURSOR SystemCursor(int id) {
    for (auto& c : g_cursors)
        if (c.id == id) return reinterpret_cast<HCURSOR>(&c);
    return nullptr;
}

// Changes the active window of one thread's queue and tells everyone concerned: focus loss first,
// then the application, then the old window and last the new one. A null window deactivates on the
// calling thread. Call it with no lock held, as it sends messages.
void ActivateTopLevel(HWND hwnd, bool byMouse) {
    ThreadQueue* q = hwnd ? QueueOf(hwnd) : CurrentQueue();
    if (!q) return;
    HWND old = q->active;
    if (old == hwnd) return;
    // An active window that has since been destroyed counts as none, so the application messages
    // below are sent again and no message goes to the dead handle.
    if (old && !IsWindow(old)) old = nullptr;
    // The keyboard focus does not stay in a window that is no longer active.
    HWND focus = q->focus;
    if (focus && old && InTree(old, focus)) {
        // Cleared before the message goes out, so a handler that asks for the focus no longer
        // finds the old window.
        q->focus = nullptr;
        if (IsWindow(focus)) SendMessage(focus, WM_KILLFOCUS, 0, 0);
    }
    // Set before the messages below, so a handler that activates the same window again returns at
    // the comparison above and does not recurse.
    q->active = hwnd;
    // The application as a whole gains or loses activation when no window of
    // its thread was active before, or none is now.
    if ((old == nullptr) != (hwnd == nullptr)) {
        // Handles are gathered under the tree lock and used after it is released. Each is checked
        // again before sending, because an earlier handler may have destroyed it.
        std::vector<HWND> tops;
        {
            Lock l(TreeLock());
            for (Window* t : Desktop()->children)
                if (t->queue == q && !t->messageOnly) tops.push_back(t->handle);
        }
        for (HWND t : tops)
            if (IsWindow(t)) SendMessage(t, WM_ACTIVATEAPP, hwnd ? TRUE : FALSE, 0);
    }
    if (old) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), reinterpret_cast<LPARAM>(hwnd));
    }
    if (hwnd) {
        {
            // Happens for a real window only: deactivating with null leaves the recorded
            // foreground window as it was.
            std::lock_guard<std::mutex> l(G().lock);
            G().foreground = hwnd;
        }
        SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
        SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(byMouse ? WA_CLICKACTIVE : WA_ACTIVE, IsIconic(hwnd) ? 1 : 0),
                    reinterpret_cast<LPARAM>(old));
    }
}

void InputWindowHidden(HWND hwnd) {
    ThreadQueue* q = QueueOf(hwnd);
    if (!q || q->active != hwnd) return;
    // Activation goes to the next shown top-level window of the same thread.
    HWND next = nullptr;
    {
        Lock l(TreeLock());
        Window* w = W(hwnd);
        // A visible owner on the same thread comes first. Otherwise it is the first window in the
        // desktop's order that is shown, enabled, not message-only and on the same thread.
        if (w && w->owner && (w->owner->style & WS_VISIBLE) && w->owner->tid == w->tid) next = w->owner->handle;
        if (!next)
            for (Window* t : Desktop()->children)
                if (t->handle != hwnd && t->tid == (w ? w->tid : 0) && (t->style & WS_VISIBLE) && !t->messageOnly &&
                    !(t->style & WS_DISABLED)) {
                    next = t->handle;
                    break;
                }
    }
    ActivateTopLevel(next, false);
}

// Runs while the window can still receive messages. Focus or capture held by the window or by any
// descendant is given up with the usual notices.
void InputWindowDestroying(HWND hwnd) {
    ThreadQueue* q = QueueOf(hwnd);
    if (q && q->focus && InTree(hwnd, q->focus)) {
        HWND f = q->focus;
        q->focus = nullptr;
        SendMessage(f, WM_KILLFOCUS, 0, 0);
    }
    HWND cap;
    {
        std::lock_guard<std::mutex> l(G().lock);
        cap = G().capture;
    }
    // Works on the copied handle, as ReleaseCapture takes the input lock itself.
    if (cap && InTree(hwnd, cap)) ReleaseCapture();
}

// Drops whatever references to the handle remain, this time without messages. Forgetting the last
// press also means that it can no longer pair up into a double click.
void InputWindowDestroyed(HWND hwnd) {
    {
        std::lock_guard<std::mutex> l(G().lock);
        if (G().capture == hwnd) G().capture = nullptr;
        if (G().foreground == hwnd) G().foreground = nullptr;
        if (G().lastDownWnd == hwnd) G().lastDownWnd = nullptr;
    }
    ThreadQueue* q = QueueOf(hwnd);
    if (!q) return;
    if (q->focus == hwnd) q->focus = nullptr;
    if (q->active == hwnd) q->active = nullptr;
}

}  // namespace winsys

using namespace winsys;

// ---------------------------------------------------------------- focus and activation

HWND SetFocus(HWND hwnd) {
    ThreadQueue* me = CurrentQueue();
    if (!hwnd) {
        // A null window takes the focus from the calling thread only. The field is cleared before
        // the old window hears of it.
        HWND old = me->focus;
        me->focus = nullptr;
        if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    ThreadQueue* q = QueueOf(hwnd);
    if (!q) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND top = GetAncestor(hwnd, GA_ROOT);
    // Activation comes first and sends messages whose handlers may move the focus, so the old
    // focus is read after it.
    if (q->active != top && IsWindowVisible(top)) ActivateTopLevel(top, false);
    HWND old = q->focus;
    if (old == hwnd) return old;
    q->focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have moved the focus or destroyed the window, and then
    // WM_SETFOCUS would be wrong.
    if (q->focus == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() {
    // Looks at the calling thread's queue, so focus held in another thread's window is not
    // reported. GetActiveWindow works the same way.
    HWND f = CurrentQueue()->focus;
    return IsWindow(f) ? f : nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
    ThreadQueue* me = CurrentQueue();
    // Read before the switch, as the queue will hold the new window by the time the function
    // returns.
    HWND old = me->active;
    if (hwnd) {
        HWND top = GetAncestor(hwnd, GA_ROOT);
        if (!top) {
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Raises the window without letting SetWindowPos activate it; ActivateTopLevel does that
        // next and sends the messages in its own order.
        SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ActivateTopLevel(top, false);
    } else {
        ActivateTopLevel(nullptr, false);
    }
    return IsWindow(old) ? old : nullptr;
}

HWND GetActiveWindow() {
    HWND a = CurrentQueue()->active;
    return IsWindow(a) ? a : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    HWND top = GetAncestor(hwnd, GA_ROOT);
    ThreadQueue* q = QueueOf(top);
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (q == CurrentQueue()) {
        ActivateTopLevel(top, false);
    } else {
        // For a window of another thread the foreground record alone changes. That thread's active
        // window stays and no activation messages are sent from here.
        std::lock_guard<std::mutex> l(G().lock);
        G().foreground = top;
    }
    return TRUE;
}

HWND GetForegroundWindow() {
    HWND f;
    {
        std::lock_guard<std::mutex> l(G().lock);
        f = G().foreground;
    }
    return IsWindow(f) ? f : nullptr;
}

// ---------------------------------------------------------------- capture

HWND SetCapture(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND old;
    {
        std::lock_guard<std::mutex> l(G().lock);
        old = G().capture;
        G().capture = hwnd;
    }
    // Sent once the lock is released, since the handler may ask for the capture. Setting the
    // capture to the window that has it already sends nothing.
    if (old && old != hwnd && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return IsWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        std::lock_guard<std::mutex> l(G().lock);
        old = G().capture;
        // Cleared before the old window is told, so its handler finds no capture.
        G().capture = nullptr;
    }
    if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    HWND c;
    {
        std::lock_guard<std::mutex> l(G().lock);
        c = G().capture;
    }
    return IsWindow(c) ? c : nullptr;
}

// ---------------------------------------------------------------- mouse

namespace {

// Routes one mouse event: place the cursor, record the button, find the window, activate it on a
// press, let it set the cursor, recognise a double click and post the message. Button 0 is a plain
// move; deviceMs may be null when the device gave no time.
void InjectMouse(int x, int y, int button, bool down, const DWORD* deviceMs) {
    auto& g = G();
    BYTE keys[256];
    bool swapped;
    POINT pt;
    HWND capture;
    {
        std::lock_guard<std::mutex> l(g.lock);
        g.cursor = CursorPlace(g, x, y);
        pt = g.cursor;
        swapped = g.swapped;
        capture = g.capture;
    }
    const int vk = ButtonVk(button, swapped);
    UINT base = WM_MOUSEMOVE;  // client form; the non-client form is base - WM_MOUSEMOVE + WM_NCMOUSEMOVE
    // ButtonVk has already applied the swap, so the message follows the logical button. With no
    // button, base stays WM_MOUSEMOVE.
    if (vk == VK_LBUTTON) base = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    if (vk == VK_RBUTTON) base = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    if (vk == VK_MBUTTON) base = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    {
        std::lock_guard<std::mutex> l(g.lock);
        // Done before any of the early returns below, so a button released over no window, or over
        // a disabled one, does not stay down in the table.
        if (vk) SetKey(g.async, vk, down);
        std::copy(std::begin(g.async), std::end(g.async), keys);
    }
    if (capture && !IsWindow(capture)) capture = nullptr;
    HWND target = capture ? capture : WindowFromPoint(pt);
    if (!target) return;
    // With the capture set there is no hit test: the capturing window gets client messages
    // wherever the cursor is.
    LRESULT hit = HTCLIENT;
    if (!capture) {
        // A window that answers HTTRANSPARENT (a shown tooltip, a group
        // box) lets the mouse through to whatever lies beneath it there: a
        // sibling under it, its parent, or another window of the desktop.
        HWND passed[8];
        std::size_t count = 0;
        for (;;) {
            hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
            // Ends at a window that takes the mouse or after eight have been passed. In the latter
            // case hit is still HTTRANSPARENT and the event is dropped below.
            if (hit != HTTRANSPARENT || count == std::size(passed)) break;
            passed[count++] = target;
            target = WindowFromPointPassing(pt, passed, count);
            if (!target) return;
        }
        if (hit == HTTRANSPARENT || !IsWindowEnabled(target)) return;
    }
    bool downMsg = base == WM_LBUTTONDOWN || base == WM_RBUTTONDOWN || base == WM_MBUTTONDOWN;
    if (downMsg) {
        HWND top = GetAncestor(target, GA_ROOT);
        ThreadQueue* q = QueueOf(top);
        // The target is asked about activation only when its top-level window is not active yet
        // and nobody holds the capture.
        if (q && q->active != top && !capture) {
            LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) {
                SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                ActivateTopLevel(top, true);
            }
            // The two "eat" answers stop the press here, after any activation. It has already been
            // recorded in the device's key table.
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
        }
    }
    if (!capture && IsWindow(target))
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                    MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
    // The handlers run above may have destroyed the window.
    if (!IsWindow(target)) return;
    UINT msg = base;
    if (downMsg) {
        bool dbl = false;
        DWORD now = MessageTime();
        bool classDbl = GetClassLongPtr(target, GCL_STYLE) & CS_DBLCLKS;
        {
            std::lock_guard<std::mutex> l(g.lock);
            // Asked with the input lock held, which works because these two indices return plain
            // numbers; SM_SWAPBUTTON would try to take the same lock. 4 / 2 allows the second
            // press to be 2 pixels off in each direction.
            int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            bool near = std::abs(pt.x - g.lastDownPt.x) <= cx && std::abs(pt.y - g.lastDownPt.y) <= cy;
            // Two presses the device timed are measured by its clock: a
            // busy program may read them far apart.
            const DWORD elapsed = deviceMs && g.lastDownTimed ? *deviceMs - g.lastDownDeviceTime : now - g.lastDownTime;
            // A double click needs the same window, the same button, a short enough time and a
            // near enough point. The times are unsigned, so their difference survives a wrap: 5 -
            // 0xFFFFFFFB is 10. A double then becomes base + 2, turning 0x0201 into 0x0203.
            if (g.lastDownWnd == target && g.lastDownMsg == base && elapsed <= g.dblTime && near && !g.lastWasDouble)
                dbl = true;
            g.lastDownWnd = target;
            g.lastDownMsg = base;
            g.lastDownTime = now;
            g.lastDownTimed = deviceMs != nullptr;
            g.lastDownDeviceTime = deviceMs ? *deviceMs : 0;
            g.lastDownPt = pt;
            // Every press is recorded, double or not, so the next one is compared with this one.
            g.lastWasDouble = dbl;
        }
        // Without the class style a second click is just another press.
        if (dbl && (classDbl || hit != HTCLIENT)) msg = base + 2;
    }
    MSG m{};
    m.hwnd = target;
    m.time = MessageTime();
    m.pt = pt;
    if (hit == HTCLIENT) {
        POINT c = pt;
        ScreenToClient(target, &c);
        m.message = msg;
        // The key table was copied after this event was recorded, so a press reports its own
        // button as down and a release does not.
        m.wParam = KeyFlags(keys);
        m.lParam = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    } else {
        // Both message groups run in the same order: 0x0201 - 0x0200 + 0x00A0 gives 0x00A1. Here
        // wParam carries the hit code, and the point stays in screen coordinates.
        m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
    }
    ThreadQueue* q = QueueOf(target);
    if (q) PostInput(q, m, vk ? vk : -1, down, msg == WM_MOUSEMOVE);
}

}  // namespace

void WinInjectMouse(int x, int y, int button, bool down) { InjectMouse(x, y, button, down, nullptr); }

void winsys::WinReplayButton(POINT pt, UINT up, bool down) {
    bool swapped;
    {
        std::lock_guard<std::mutex> l(G().lock);
        swapped = G().swapped;
    }
    // Undoes the swap, because InjectMouse applies it again. With swapped buttons WM_RBUTTONUP
    // becomes device button 1, which ButtonVk maps back to VK_RBUTTON.
    int button = up == WM_MBUTTONUP ? 3 : (up == WM_RBUTTONUP) != swapped ? 2 : 1;
    InjectMouse(pt.x, pt.y, button, down, nullptr);
}

void WinInjectMouseAt(int x, int y, int button, bool down, DWORD deviceMs) {
    InjectMouse(x, y, button, down, &deviceMs);
}

void WinInjectWheel(int x, int y, int delta) {
    POINT pt{x, y};
    {
        std::lock_guard<std::mutex> l(G().lock);
        G().cursor = pt;
    }
    // The wheel speaks to the window with the keyboard focus.
    HWND fg = GetForegroundWindow();
    HWND target = nullptr;
    if (fg) {
        ThreadQueue* q = QueueOf(fg);
        if (q && q->focus && IsWindow(q->focus)) target = q->focus;
        if (!target) target = fg;
    }
    // Reached only when there is no foreground window at all.
    if (!target) target = WindowFromPoint(pt);
    if (!target) return;
    BYTE keys[256];
    {
        std::lock_guard<std::mutex> l(G().lock);
        std::copy(std::begin(G().async), std::end(G().async), keys);
    }
    // The low word of wParam holds the buttons and modifiers, the high word the signed turn: -120
    // is stored as 0xFF88. The point is in screen coordinates.
    MSG m{target,
          WM_MOUSEWHEEL,
          MAKEWPARAM(static_cast<WORD>(KeyFlags(keys)), static_cast<WORD>(static_cast<short>(delta))),
          MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)),
          MessageTime(),
          pt};
    if (ThreadQueue* q = QueueOf(target)) PostInput(q, m, -1, false, false);
}

namespace {

// Records a key change and posts it to the foreground window's thread. Any bits in marks are added
// to the message's lParam.
void InjectKey(int vk, bool down, LPARAM marks) {
    if (vk <= 0 || vk > 255) return;
    bool wasDown, alt, ctrl;
    {
        std::lock_guard<std::mutex> l(G().lock);
        // Must be read before SetKey changes it, since bit 30 reports the state before the event.
        // Alt and Ctrl are read after it and so include the event itself.
        wasDown = G().async[vk] & 0x80;
        SetKey(G().async, vk, down);
        alt = G().async[VK_MENU] & 0x80;
        ctrl = G().async[VK_CONTROL] & 0x80;
    }
    HWND fg = GetForegroundWindow();
    // The key table is already updated, so a key stays recorded even when no window is there to
    // hear it.
    if (!fg) return;
    ThreadQueue* q = QueueOf(fg);
    if (!q) return;
    HWND target = (q->focus && IsWindow(q->focus)) ? q->focus : nullptr;
    // Alt is named separately because its own release has already cleared alt. Ctrl together with
    // Alt gives ordinary key messages.
    bool sys = (alt && !ctrl) || vk == VK_F10 || GenericVk(vk) == VK_MENU;
    if (!target) {
        // Without a focus the active window hears the keys as system keys.
        target = (q->active && IsWindow(q->active)) ? q->active : fg;
        sys = true;
    }
    // The repeat count is always 1 and the scan code sits in bits 16 to 23. With no marks and no
    // Alt, pressing 'A' gives 0x001E0001, a repeat 0x401E0001 and the release 0xC01E0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(ScanCode(vk)) << 16) | marks;
    if (Extended(vk)) lp |= 1 << 24;
    if (alt) lp |= 1 << 29;
    if (wasDown || !down) lp |= 1 << 30;
    // The shift is done on an unsigned 1, as bit 31 is the sign bit of an int.
    if (!down) lp |= static_cast<LPARAM>(1u << 31);
    UINT msg = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    POINT pt = CurrentCursorPos();
    // The message names the generic key, VK_SHIFT for either side, while PostInput gets the exact
    // one so that the queue's table can tell left from right.
    MSG m{target, msg, static_cast<WPARAM>(GenericVk(vk)), lp, MessageTime(), pt};
    PostInput(q, m, vk, down, false);
}

}  // namespace

void WinInjectKey(int vk, bool down) { InjectKey(vk, down, 0); }

void winsys::WinInjectMenuKeyBreak() {
    HWND fg = GetForegroundWindow();
    ThreadQueue* q = fg ? QueueOf(fg) : nullptr;
    if (!q) return;
    HWND target = (q->focus && IsWindow(q->focus)) ? q->focus : (q->active && IsWindow(q->active)) ? q->active : fg;
    // WM_NULL asks nothing of the window. The marker travels in the queue behind earlier input, so
    // ApplyKeyMessage interrupts the menu key at the right point in the order.
    PostInput(q, MSG{target, WM_NULL, 0, 0, MessageTime(), CurrentCursorPos()}, kMenuKeyBreak, false, false);
}

void WinInjectDeviceKey(int vk, bool down) { InjectKey(vk, down, kKeyTextApart); }

bool WinInjectText(const char* utf8) {
    if (!utf8) return false;
    std::string text;
    if (!zsys::AnsiFromUtf8(utf8, &text)) {
        // Nothing of it goes in: a part would be a name other than the one typed.
        MessageBeep(0);
        return false;
    }
    HWND fg = GetForegroundWindow();
    ThreadQueue* q = fg ? QueueOf(fg) : nullptr;
    // With no window to take it the text is dropped, yet the answer is true: false is kept for a
    // null or unconvertible text.
    if (!q) return true;
    HWND target = (q->focus && IsWindow(q->focus)) ? q->focus : (q->active && IsWindow(q->active)) ? q->active : fg;
    // One WM_CHAR per byte of the converted text. The cast through unsigned char keeps 0xE9 from
    // being sign-extended into a huge wParam.
    for (char c : text) {
        MSG m{target, WM_CHAR,       static_cast<WPARAM>(static_cast<unsigned char>(c)),
              1,      MessageTime(), CurrentCursorPos()};
        PostInput(q, m, -1, false, false);
    }
    return true;
}

HCURSOR LoadCursor(HINSTANCE inst, LPCSTR name) {
    if (!inst && IS_INTRESOURCE(name)) {
        // Without a module a number is looked up among the system cursors. An unknown one falls
        // through to the null result and the error below.
        HCURSOR c = SystemCursor(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
        if (c) return c;
    }
    // A module's cursor at the system's cursor size, shared as the original platform shares it.
    HCURSOR c =
        inst ? reinterpret_cast<HCURSOR>(res::LoadIconResource(inst, name, true, 0, 0, LR_DEFAULTSIZE | LR_SHARED))
             : nullptr;
    if (!c) SetError(1814);
    return c;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old;
    {
        std::lock_guard<std::mutex> l(G().lock);
        old = G().current;
        G().current = cursor;
    }
    // Called with the lock released, since asking for the current cursor takes it.
    BackendCursorChanged();
    return old;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().current;
}

int WinCurrentCursorId() {
    std::lock_guard<std::mutex> l(G().lock);
    for (auto& c : g_cursors)
        if (reinterpret_cast<HCURSOR>(&c) == G().current) return c.id;
    // 0 stands for no cursor as well as for one loaded from a module.
    return 0;
}

int ShowCursor(BOOL show) {
    int count;
    {
        std::lock_guard<std::mutex> l(G().lock);
        // A counter and not a flag: two hides need two shows, and it may go below zero.
        G().showCount += show ? 1 : -1;
        count = G().showCount;
    }
    BackendCursorChanged();
    return count;
}

BOOL GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    // A loop that polls the cursor without taking messages must still see
    // the device move: the back-end looks at the input that came, without
    // routing it ahead of the input the program is still taking.
    *pt = DeviceNow().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Treated as a device move with no button, so the position is clipped and the window under the
    // cursor gets its messages.
    WinInjectMouse(x, y, 0, false);
    return TRUE;
}

BOOL ClipCursor(LPCRECT rect) {
    POINT p;
    {
        std::lock_guard<std::mutex> l(G().lock);
        if (!rect) {
            G().clipped = false;
            return TRUE;
        }
        Surface* s = WinScreenSurface();
        // The clip is cut to the screen, which GetClipCursor then reports in place of the
        // rectangle passed in.
        G().clip = RectAnd(*rect, RECT{0, 0, s->width, s->height});
        G().clipped = true;
        p = G().cursor;
        // A cursor already inside needs no move and causes no mouse message. Otherwise the move
        // waits until the lock is released, as InjectMouse takes it again.
        if (PtInRect(&G().clip, p)) return TRUE;
    }
    WinInjectMouse(p.x, p.y, 0, false);  // brings the cursor inside
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
    if (!rect) return FALSE;
    std::lock_guard<std::mutex> l(G().lock);
    if (G().clipped) {
        *rect = G().clip;
    } else {
        Surface* s = WinScreenSurface();
        *rect = RECT{0, 0, s->width, s->height};
    }
    return TRUE;
}

BOOL DragDetect(HWND hwnd, POINT pt) {
    if (!IsWindow(hwnd)) return FALSE;
    RECT r{pt.x, pt.y, pt.x, pt.y};
    // The rectangle reaches 4 pixels each way from the point. For x = 100 it spans 96 to 104 with
    // the right edge excluded, so a move to 95 or 104 is a drag.
    InflateRect(&r, GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG));
    // The capture brings in moves outside the window too, so a quick drag is not missed.
    HWND old = SetCapture(hwnd);
    BOOL result = FALSE;
    for (;;) {
        MSG m;
        if (PeekMessage(&m, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) break;
            if (m.message == WM_MOUSEMOVE && !PtInRect(&r, m.pt)) {
                result = TRUE;
                break;
            }
            continue;
        }
        // Keys pressed meanwhile are removed from the queue and lost to the program; Escape ends
        // the wait with FALSE.
        if (PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            if (m.message == WM_KEYDOWN && m.wParam == static_cast<WPARAM>(VK_ESCAPE)) break;
            continue;
        }
        // With the button already up and nothing queued, no drag can start.
        if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000) && !(GetAsyncKeyState(VK_RBUTTON) & 0x8000)) break;
        WaitMessage();
    }
    // Given back only if the window still holds it, as another may have taken the capture during
    // the loop.
    if (GetCapture() == hwnd) {
        if (old) {
            SetCapture(old);
        } else {
            ReleaseCapture();
        }
    }
    return result;
}

UINT GetDoubleClickTime() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().dblTime;
}

BOOL SetDoubleClickTime(UINT ms) {
    std::lock_guard<std::mutex> l(G().lock);
    // 0 restores the initial 500 milliseconds.
    G().dblTime = ms ? ms : 500;
    return TRUE;
}

BOOL SwapMouseButton(BOOL swap) {
    std::lock_guard<std::mutex> l(G().lock);
    BOOL old = G().swapped;
    G().swapped = swap != FALSE;
    return old;
}

// ---------------------------------------------------------------- keyboard

SHORT GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    // The calling thread's own table, which follows the messages and may lag behind
    // GetAsyncKeyState.
    BYTE k = CurrentQueue()->keys[vk];
    // A key that is down gives a negative number, so callers may test the sign: down and toggled
    // is 0xFF81, up and toggled is 1.
    return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    // The state of the device itself, read now: loops that poll keys without
    // taking messages end when the key is released on screen too. The
    // input read for it keeps its turn (see GetCursorPos).
    return static_cast<SHORT>((DeviceNow().keys[vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state256) {
    if (!state256) return FALSE;
    std::copy(std::begin(CurrentQueue()->keys), std::end(CurrentQueue()->keys), state256);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
    if (!state256) return FALSE;
    // Replaces the calling thread's table alone; GetAsyncKeyState and other threads see no change.
    std::copy(state256, state256 + 256, CurrentQueue()->keys);
    return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        return code <= 255 ? ScanCode(static_cast<int>(code)) : 0;
    case MAPVK_VSC_TO_VK:
        // Scan code 0x2A gives VK_SHIFT here and VK_LSHIFT in the _EX form below.
        return static_cast<UINT>(GenericVk(VkFromScan(code)));
    case MAPVK_VSC_TO_VK_EX:
        return static_cast<UINT>(VkFromScan(code));
    case MAPVK_VK_TO_CHAR: {
        if (code > 255) return 0;
        // A table with all keys up gives each key's unshifted character. Keys without one answer
        // -1, which becomes 0.
        BYTE none[256] = {};
        int c = CharFromKey(static_cast<int>(code), false, none);
        if (c < 0) return 0;
        if (c >= 'a' && c <= 'z') c -= 32;  // the unshifted character, letters in capitals
        return static_cast<UINT>(c);
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- metrics, beeps

int GetSystemMetrics(int index) {
    // Sizes that depend on the screen are worked out from the current surface on each call: a
    // surface 1024 wide gives 1036 for SM_CXMAXTRACK. The rest are fixed numbers.
    Surface* s = WinScreenSurface();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXMAXTRACK:
        return s->width + (index == SM_CXMAXTRACK ? 12 : 0);
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
    case SM_CYMAXTRACK:
        return s->height + (index == SM_CYMAXTRACK ? 12 : 0);
    case SM_CXFULLSCREEN:
        return s->width;
    case SM_CYFULLSCREEN:
        return s->height - 19;
    case SM_CXMAXIMIZED:
        return s->width + 8;
    case SM_CYMAXIMIZED:
        return s->height + 8;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
    case SM_CYSMCAPTION:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    // InjectMouse halves the double-click sizes and DragDetect uses the drag sizes in full, so a
    // change here alters how both behave.
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE:
        return 15;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_SWAPBUTTON: {
        // The one index that takes the input lock, so it must not be asked for while holding it.
        std::lock_guard<std::mutex> l(G().lock);
        return G().swapped ? 1 : 0;
    }
    default:
        return 0;
    }
}

BOOL MessageBeep(UINT) {
    std::lock_guard<std::mutex> l(G().lock);
    // Only counts the request; no sound is made here. WinInjectText also lands here when it
    // refuses a text.
    ++G().beeps;
    return TRUE;
}

int WinMessageBeepCount() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().beeps;
}

BOOL Beep(DWORD frequency, DWORD duration) {
    // Frequencies from 37 to 32767 are accepted. Others fail and leave no entry in the log.
    if (frequency < 37 || frequency > 32767) return FALSE;
    std::lock_guard<std::mutex> l(G().lock);
    // The tone is logged and the call returns at once, without waiting for the duration.
    G().tones.emplace_back(frequency, duration);
    return TRUE;
}

std::vector<std::pair<DWORD, DWORD>> WinToneLog() {
    std::lock_guard<std::mutex> l(G().lock);
    return G().tones;
}
