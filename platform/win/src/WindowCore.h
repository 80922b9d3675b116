// Inside the window manager: window and class records, thread queues and the
// locks that guard them.
//
// Locking: `TreeLock()` (recursive) guards classes, windows and their
// geometry; `QueueLock()` guards every thread queue. The tree lock may be
// taken before the queue lock, never the other way round, and neither is held
// while a window procedure runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Surface.h"
#include "win/winuser.h"

namespace winsys {

using Rects = std::vector<RECT>;

// ---- rectangle lists (non-overlapping rectangles) ----
inline bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
RECT RectAnd(const RECT& a, const RECT& b);
RECT RectOffset(RECT r, int dx, int dy);
void RectsAdd(Rects& rs, const RECT& r);
void RectsSubtract(Rects& rs, const RECT& r);
void RectsClip(Rects& rs, const RECT& r);
Rects RectsAnd(const Rects& a, const Rects& b);
void RectsOffset(Rects& rs, int dx, int dy);
RECT RectsBounds(const Rects& rs);

// ---- classes ----
struct WndClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    WORD menuId = 0;  // when the menu is named by number
    bool system = false;
    int windows = 0;  // live windows of the class
    std::vector<BYTE> extra;
};

WndClass* FindClass(LPCSTR name, HINSTANCE inst);

// ---- thread queues ----
struct Window;

struct QueuedMessage {
    MSG msg;
    int keyVk = -1;  // key whose state changes when the message is taken (or kMenuKeyBreak)
    bool keyDown = false;
    bool input = false;  // device input (PostInput), routed when it was read
};
// The keyVk of a message that only marks, in the input's order, that the
// desktop took the keyboard or the pointer (WinInjectMenuKeyBreak).
constexpr int kMenuKeyBreak = 0x100;

struct SentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    struct ThreadQueue* sender = nullptr;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    std::uint64_t due;
    std::uint64_t order;
};

struct ThreadQueue {
    DWORD tid = 0;
    bool alive = true;
    std::deque<QueuedMessage> posted;
    std::deque<SentMessage*> sent;
    std::condition_variable cv;
    std::uint64_t changes = 0;  // bumped by everything that may wake the thread
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    int inSend = 0;
    // Input state seen by this thread's messages
    HWND focus = nullptr;
    HWND active = nullptr;
    BYTE keys[256] = {};
    DWORD lastTime = 0;
    POINT lastPos = {0, 0};
};

std::mutex& QueueLock();
std::recursive_mutex& TreeLock();
// The calling thread's queue, made on first use.
ThreadQueue* CurrentQueue();
DWORD CurrentThreadId();
ThreadQueue* QueueOfThread(DWORD tid);
// Ends a BackendWait of thread `tid` (its queue changed); nothing for a
// thread that does not wait on the back-end. Safe on any thread.
void BackendWake(DWORD tid);
// Wakes a queue's thread; call with the queue lock held.
inline void Wake(ThreadQueue* q) {
    ++q->changes;
    q->cv.notify_all();
    BackendWake(q->tid);
}
void WakeQueue(ThreadQueue* q);  // takes the queue lock
DWORD MessageTime();
std::uint64_t NowMs();
// Posts an input message built by the input layer.
void PostInput(ThreadQueue* q, const MSG& m, int vk, bool down, bool coalesceMoves);
// A mark in a key message's lParam (a bit the original leaves reserved): the
// keyboard brings the key's printable character itself, as text, so that
// TranslateMessage makes only the control characters from it.
constexpr LPARAM kKeyTextApart = LPARAM{1} << 25;

// ---- windows ----
struct Window {
    HWND handle = nullptr;
    WndClass* cls = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR user = 0;
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;  // z-order, topmost first
    RECT rect = {0, 0, 0, 0};       // window rectangle in the parent's client coordinates
    RECT client = {0, 0, 0, 0};     // client rectangle in window coordinates
    RECT normal = {0, 0, 0, 0};     // rectangle to restore to from minimized/maximized
    ThreadQueue* queue = nullptr;
    DWORD tid = 0;
    std::vector<std::pair<std::string, HANDLE>> props;
    std::vector<BYTE> extra;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    Rects update;  // client coordinates
    bool erase = false;
    bool ncPaint = false;
    bool internalPaint = false;
    bool destroying = false;
    bool created = false;
    bool messageOnly = false;
    std::unique_ptr<Surface> surface;  // top-level windows only
    HDC ownDC = nullptr;
    void* backend = nullptr;  // the back-end's window for a shown top-level window
    bool dirty = false;       // pixels changed since last shown
    // Where they changed (surface coordinates), or all of them: a present
    // sends the display only that part.
    RECT dirtyArea = {0, 0, 0, 0};
    bool dirtyWhole = false;
    bool modal = false;                // a modal loop runs for it: the desktop keeps it above its owner
    bool restoreMaximized = false;     // minimized from maximized: restoring maximizes it again
    bool hiddenWithOwner = false;      // hidden as its owner was minimized; shown again with it
    std::shared_ptr<void> scrollBars;  // the window's own scroll bars (controls/WindowScrollBars.cpp)
};

Window* Desktop();
// The window of a handle, or null (with the tree lock held).
Window* W(HWND hwnd);

// The tree's epoch: moves on (with the tree lock held) whenever a window goes
// or what routes a message to or from one changes: its procedure, parent,
// owner, id or style. What a thread read of a window under the lock stays
// true while the epoch stays, so that messages on a window's own thread need
// not take the lock each time. It starts at 1: a cache entry never filled
// holds 0.
extern std::atomic<std::uint64_t> g_treeEpoch;
inline std::uint64_t TreeEpoch() { return g_treeEpoch.load(std::memory_order_acquire); }
inline void TreeChanged() { g_treeEpoch.fetch_add(1, std::memory_order_acq_rel); }
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool VisibleChain(const Window* w);
// Screen position of the window's top-left corner and its client origin.
POINT WindowOrigin(const Window* w);
POINT ClientOrigin(const Window* w);
// Client origin and window origin in the top-level surface.
POINT SurfaceClientOrigin(const Window* w);
POINT SurfaceWindowOrigin(const Window* w);
// Where a DC of the window may draw (surface coordinates).
Rects VisibleRects(const Window* w, bool clientArea);
// The window under a screen point as WindowFromPoint finds it, passing over
// the windows listed (those that answered HTTRANSPARENT) to what lies beneath.
HWND WindowFromPointPassing(POINT pt, const HWND* passed, std::size_t count);
// Client-area size.
inline int ClientWidth(const Window* w) { return w->client.right - w->client.left; }
inline int ClientHeight(const Window* w) { return w->client.bottom - w->client.top; }
// Non-client thickness for a style (left, top, right, bottom insets).
RECT NonClientInsets(DWORD style, DWORD exStyle, bool menu);
void EnsureSurface(Window* w);
void MarkDirty(Window* w);
// The whole picture of top-level window `t` to be shown again (it was
// shown, moved, sized or uncovered).
void MarkWholeDirty(Window* t);
void SetError(DWORD code);
// What WM_GETMINMAXINFO starts from: maximized size and place, tracking sizes.
MINMAXINFO DefaultMinMaxInfo(HWND hwnd);

// ---- painting (WindowPaint.cpp) ----
// Adds to / removes from update regions; flags as RedrawWindow's.
void InvalidateWindow(Window* w, const Rects* rects, UINT flags);
bool NeedsPaint(const Window* w);
// First window of the thread that needs painting, parents before children.
HWND FindWindowToPaint(DWORD tid, HWND filter);
void ForgetUpdate(Window* w);  // window hidden: drops its and its children's update state
void ReleaseWindowDCs(Window* w);
void DrawNonClient(HWND hwnd);

// ---- input (Input*.cpp) ----
void InputWindowDestroying(HWND hwnd);  // before WM_DESTROY: focus and capture leave the tree
void InputWindowDestroyed(HWND hwnd);   // the handle is about to go
void InputWindowHidden(HWND hwnd);      // activation passes on from a hidden top-level window
// Called as a shown top-level window is activated or loses activation.
void ActivateTopLevel(HWND hwnd, bool byMouse);
HCURSOR SystemCursor(int id);
POINT CurrentCursorPos();
int CursorShowCount();  // the cursor is shown while it is 0 or more
// Whether the input routed so far left key or button `vk` down.
bool RoutedKeyDown(int vk);
// The device as GetCursorPos and GetAsyncKeyState tell it: where the
// cursor is and which keys and buttons are down (0x80).
struct DeviceState {
    POINT cursor{0, 0};
    BYTE keys[256] = {};
    // Input read from the device, applied as routing it applies it:
    // `button` 0 is a move, 1 to 3 the left, right and middle buttons as
    // the device names them.
    void Pointer(int x, int y, int button, bool down);
    void Key(int vk, bool down);
};

// ---- menu bars (menus/MenuBar.cpp) ----
// Lays out the bar of a window `width` pixels wide and answers the height it
// takes below the caption (0 without a bar). Sends WM_MEASUREITEM for
// owner-drawn items: call without the tree lock.
int MenuBarReserve(HWND hwnd, DWORD style, DWORD exStyle, int width);
// Whether a point (window coordinates) lies on the window's bar.
bool MenuBarHit(HWND hwnd, POINT windowPt);
void MenuBarPaint(HWND hwnd);  // after the rest of the frame
// Default handling of the keys that open the bar (Alt, F10, Alt+mnemonic);
// true when the key was used.
bool MenuDefKey(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void MenuSysCommand(HWND hwnd, WPARAM cmd, LPARAM lParam);  // SC_KEYMENU, SC_MOUSEMENU
void MenuAcceleratorUsed();                                 // a key became a command: Alt is no longer pressed alone
void MenuKeyInterrupted();  // a button or the desktop came between: Alt is no longer pressed alone
// Marks in the foreground queue's input that the desktop took the keyboard
// or the pointer (the window manager's own Alt chords and drags): an Alt
// press before it opens no menu at its release.
void WinInjectMenuKeyBreak();
// Injects once more a press (`down`) or release of the button whose release
// message is `up`, at screen point `pt`: routed, activating and counted for
// double clicks as the device's own.
void WinReplayButton(POINT pt, UINT up, bool down);
void MenuWindowDestroyed(HWND hwnd);  // a window's bar goes with it

// ---- timers (MessageQueue.cpp) ----
void KillWindowTimers(HWND hwnd);
void RemoveWindowMessages(HWND hwnd);

// ---- back-ends (Backend*.cpp) ----
void BackendWindowShown(Window* w);
void BackendWindowHidden(Window* w);
void BackendWindowMoved(Window* w);
void BackendWindowDestroyed(Window* w);
void BackendTitleChanged(Window* w);
void BackendPresentDirty();
// What was just painted on the caller's demand (UpdateWindow, RedrawWindow
// with RDW_UPDATENOW) reaches the screen now: a program busy after it reads
// no message, and the screen would keep showing what was there before (a
// closed dialog) until it does.
void BackendPresentPainted();
// The cursor the windows asked for (SetCursor, ShowCursor) is shown now,
// for the same reason: a wait cursor set before long work must show while
// no message is read.
void BackendCursorChanged();
// Moves device events into the input layer; answers whether any came.
// With `inputWaiting`, device input is read one event at a time: the next
// mouse or key event stays with the back-end while `inputWaiting` answers
// that input read before is still waiting for the program to take it.
// Input is routed (to the capture, the focus, the window under the
// pointer) when it is read, and the program taking the input before may
// move the capture or the focus. Without it everything that came is read.
bool BackendPump(const std::function<bool()>& inputWaiting = {});
// Brings `state`, as the input routed so far left the device, past the
// device input that came since and is not routed yet (a busy program's,
// held back by BackendPump), without routing any of it: that input keeps
// its turn behind the input the program is taking.
void BackendInputAhead(DeviceState* state);
// Longest wait before device events must be looked at again (ms), or -1.
int BackendPollInterval();
// On the thread that shows the windows: waits at most `ms` (-1: no limit)
// for device events or a BackendWake of this thread; false elsewhere (the
// caller waits on its queue).
bool BackendWait(int ms);
// The size of the screen windows live on: the display's when the SDL2
// back-end shows them, else 1920 x 1080; ZELK_SCREEN_SIZE ("WxH") overrides
// both.
void BackendScreenSize(int* width, int* height);
// The part of the screen the desktop's panels leave to windows (screen
// coordinates); false when the back-end knows of none.
bool BackendWorkArea(RECT* area);
// The desktop's clipboard text (UTF-8) while the SDL2 back-end is on screen;
// false when there is no desktop to ask (headless, or another thread).
bool BackendSetClipboardText(const std::string& utf8);
bool BackendGetClipboardText(std::string* utf8);

}  // namespace winsys
