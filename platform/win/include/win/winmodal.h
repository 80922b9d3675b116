// Modal loops and their test script (this system's own addition).
//
// Every modal loop of the window system (menus; dialogs, message boxes and
// common dialogs; a press on a scroll bar) takes its messages through a `WinModalLoop`. When the
// calling thread's queue is empty the loop first tells its owner
// (WM_ENTERIDLE, unless switched off), then calls the thread's modal script,
// if one is installed, with the loop's kind and window. The script drives the
// loop as a user would: it injects input (WinInjectKey, WinInjectMouse),
// posts or sends messages, reads pixels, then returns; the loop processes
// what the script queued and calls it again at the next idle moment. A
// script that returns FALSE ends the innermost loop as if it were cancelled
// (a menu closes choosing nothing; a dialog ends as with Escape), so that a
// test never hangs on a loop it did not expect.
//
// A modal loop written elsewhere (the dialog manager) does the same:
//
//     WinModalLoop loop(WinModalKind::Dialog, dialog, owner, MSGF_DIALOGBOX);
//     MSG msg;
//     while (!ended) {
//         int got = loop.GetMessage(&msg);
//         if (got <= 0) { ...end: 0 is WM_QUIT (posted again for the outer loop), -1 the script's cancel... }
//         if (!IsDialogMessage(dialog, &msg)) { TranslateMessage(&msg); DispatchMessage(&msg); }
//     }
#pragma once

#include <functional>
#include <vector>

#include "win/windef.h"
#include "win/winuser.h"

enum class WinModalKind { Menu = 1, Dialog = 2, MessageBox = 3, CommonDialog = 4, ScrollBar = 5 };

struct WinModalState {
    WinModalKind kind;
    HWND window;      // the menu window (or the window whose bar is tracked), the dialog...
    HWND owner;       // who hears the loop's notifications
    int depth;        // 1 for the outermost modal loop of the thread
    DWORD idleCount;  // how many times this loop became idle before, from 0
};

// Called on the loop's thread whenever a modal loop of that thread becomes
// idle. FALSE ends the loop (cancelled).
using WinModalScript = std::function<BOOL(const WinModalState& state)>;

// Installs the calling thread's script (an empty function removes it) and
// answers the one it replaces.
WinModalScript WinSetModalScript(WinModalScript script);

// Whether the calling thread has a script installed.
bool WinModalScriptInstalled();

// The innermost modal loop the calling thread runs; false when none runs.
bool WinCurrentModalLoop(WinModalState* state);

class WinModalLoop {
public:
    // `idleCode` is the WM_ENTERIDLE wParam sent to the owner when the queue
    // empties (MSGF_MENU, MSGF_DIALOGBOX...); -1 sends none. For a dialog,
    // a message box or a common dialog, every other window of the owner's
    // family (the windows its top owner owns, such as a separate menu bar)
    // is disabled while the loop runs, as its owner is: none of them takes
    // a click or a key meanwhile.
    WinModalLoop(WinModalKind kind, HWND window, HWND owner, LONG_PTR idleCode);
    ~WinModalLoop();
    WinModalLoop(const WinModalLoop&) = delete;
    WinModalLoop& operator=(const WinModalLoop&) = delete;

    // The window the loop reports (a menu opening a deeper popup changes it).
    void SetWindow(HWND window);
    // Takes the next message of the thread's queue, waiting for one. 1: a
    // message; 0: WM_QUIT, which is posted again for the loop outside; -1:
    // the script ended the loop.
    int GetMessage(MSG* msg);
    // Ends the loop from inside (EndMenu, EndDialog...): GetMessage answers
    // -1 at its next call.
    void Cancel();
    bool Cancelled() const { return cancelled_; }

private:
    WinModalState state_;
    LONG_PTR idleCode_;
    bool cancelled_ = false;
    WinModalLoop* outer_ = nullptr;
    // Windows the loop disabled for a modal window, enabled again as it ends.
    std::vector<HWND> disabled_;
    HWND markedModal_ = nullptr;  // the window the desktop is told is modal, while the loop runs
    friend bool WinCurrentModalLoop(WinModalState* state);
};
