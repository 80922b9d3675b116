// Modal loops: the message source every modal loop of the window system
// shares, with the owner's idle notice and the thread's test script.
#include "win/winmodal.h"

#include <utility>

#include "WindowCore.h"

namespace {

bool DisablesOwnerFamily(WinModalKind kind) {
    return kind == WinModalKind::Dialog || kind == WinModalKind::MessageBox || kind == WinModalKind::CommonDialog;
}

// The enabled top-level windows of `owner`'s family (its top owner and what
// that owns), but for `modal` and the windows it owns.
std::vector<HWND> OwnerFamily(HWND modal, HWND owner) {
    using namespace winsys;
    std::vector<HWND> family;
    std::lock_guard<std::recursive_mutex> l(TreeLock());
    Window* m = W(modal);
    Window* root = W(owner);
    if (!m || !root) return family;
    root = TopLevelOf(root);
    while (root->owner) root = root->owner;
    auto ownedBy = [](const Window* o, const Window* by) {
        for (const Window* r = o->owner; r; r = r->owner)
            if (r == by) return true;
        return false;
    };
    for (Window* t : Desktop()->children)
        if (t != m && !t->destroying && !(t->style & WS_DISABLED) && (t == root || ownedBy(t, root)) && !ownedBy(t, m))
            family.push_back(t->handle);
    return family;
}

// Whether the desktop is told `window` is modal: for as long as its loop
// runs, so that a window kept after its loop is an ordinary one again.
void MarkModal(HWND window, bool modal) {
    std::lock_guard<std::recursive_mutex> l(winsys::TreeLock());
    if (winsys::Window* w = winsys::W(window)) w->modal = modal;
}

thread_local WinModalLoop* t_innermost = nullptr;
thread_local WinModalScript* t_script = nullptr;

}  // namespace

WinModalScript WinSetModalScript(WinModalScript script) {
    WinModalScript old = t_script ? std::move(*t_script) : WinModalScript{};
    delete t_script;
    t_script = script ? new WinModalScript(std::move(script)) : nullptr;
    return old;
}

bool WinModalScriptInstalled() { return t_script && *t_script; }

bool WinCurrentModalLoop(WinModalState* state) {
    if (!t_innermost) return false;
    if (state) *state = t_innermost->state_;
    return true;
}

WinModalLoop::WinModalLoop(WinModalKind kind, HWND window, HWND owner, LONG_PTR idleCode)
    : state_{kind, window, owner, t_innermost ? t_innermost->state_.depth + 1 : 1, 0},
      idleCode_(idleCode),
      outer_(t_innermost) {
    t_innermost = this;
    if (!DisablesOwnerFamily(kind) || !window || !owner) return;
    MarkModal(window, true);
    markedModal_ = window;
    disabled_ = OwnerFamily(window, owner);
    for (HWND h : disabled_) EnableWindow(h, FALSE);
}

WinModalLoop::~WinModalLoop() {
    // Loops end in the reverse order they began; the outer one is innermost again.
    if (t_innermost == this) t_innermost = outer_;
    if (markedModal_) MarkModal(markedModal_, false);
    for (HWND h : disabled_)
        if (IsWindow(h)) EnableWindow(h, TRUE);
}

void WinModalLoop::SetWindow(HWND window) { state_.window = window; }

void WinModalLoop::Cancel() { cancelled_ = true; }

int WinModalLoop::GetMessage(MSG* msg) {
    MSG scratch;
    if (!msg) msg = &scratch;
    for (;;) {
        if (cancelled_) return -1;
        if (PeekMessage(msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg->message == WM_QUIT) {
                // The application's own loop must still see it.
                PostQuitMessage(static_cast<int>(msg->wParam));
                return 0;
            }
            return 1;
        }
        if (idleCode_ >= 0 && state_.owner && IsWindow(state_.owner)) {
            SendMessage(state_.owner, WM_ENTERIDLE, static_cast<WPARAM>(idleCode_),
                        reinterpret_cast<LPARAM>(state_.window));
            if (cancelled_) return -1;
            if (PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) continue;
        }
        // Only the innermost loop runs the script: a loop outside it is not
        // taking messages while the inner one runs.
        if (t_script && *t_script && t_innermost == this) {
            WinModalState now = state_;
            ++state_.idleCount;
            WinModalScript script = *t_script;  // the script may replace itself
            BOOL go = script(now);
            if (!go) cancelled_ = true;
            // A loop whose window or owner went away has nothing left to run for.
            if ((state_.window && !IsWindow(state_.window)) || (state_.owner && !IsWindow(state_.owner)))
                cancelled_ = true;
            if (cancelled_) return -1;
            if (PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) continue;
        }
        WaitMessage();
    }
}
