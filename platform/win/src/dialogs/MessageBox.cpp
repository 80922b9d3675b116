// Message boxes: a dialog with the text, an icon of the stock icons and the
// buttons of its MB_ type, run in a modal loop; without anyone to answer
// (headless, no test script) the default button answers at once. Every box
// is recorded with its answer.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/DialogInternal.h"
#include "win/windlg.h"
#include "win/winmodal.h"

namespace winsys::dlg {
namespace {

struct BoxLog {
    std::mutex lock;
    int answer = 0;  // set by WinSetMessageBoxAnswer; 0: each box's own answer
    std::vector<WinMessageBoxRecord> boxes;
};

BoxLog& Log() {
    static auto* log = new BoxLog;  // lives until the process ends
    return *log;
}

struct ButtonDef {
    int id;
    const char* text;
};

// The buttons of each MB_ type, left to right.
const std::vector<ButtonDef>& ButtonsOf(UINT type) {
    static const std::vector<ButtonDef> kinds[6] = {
        {{IDOK, "OK"}},
        {{IDOK, "OK"}, {IDCANCEL, "Cancel"}},
        {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}},
        {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}},
        {{IDYES, "&Yes"}, {IDNO, "&No"}},
        {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}},
    };
    UINT kind = type & MB_TYPEMASK;
    return kinds[kind > 5 ? 0 : kind];
}

// MB_DEFBUTTONn names the n-th button; past the last button, the last one.
int DefaultButton(UINT type) {
    const auto& buttons = ButtonsOf(type);
    size_t n = (type & MB_DEFMASK) >> 8;
    if (n > 2) n = 0;
    return buttons[std::min(n, buttons.size() - 1)].id;
}

LPCSTR IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    default:
        return nullptr;
    }
}

struct Box {
    std::string text;
    std::string caption;
    UINT type;
    HWND owner;
};

constexpr int kMargin = 12;
constexpr int kGap = 6;
constexpr int kButtonW = 75, kButtonH = 23;  // 50 x 14 dialog units
constexpr int kIcon = 32;
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 20;

HWND Child(HWND box, LPCSTR cls, LPCSTR text, DWORD style, int id, HFONT font) {
    HWND h = CreateWindowEx(WS_EX_NOPARENTNOTIFY, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, box,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    if (h && font) SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return h;
}

// Lays the box out in pixels: icon and text side by side, the buttons
// centred below, the box centred on its owner (or the screen).
void Layout(HWND box, const Box& b) {
    auto font = reinterpret_cast<HFONT>(SendMessage(box, WM_GETFONT, 0, 0));
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    int maxText = std::max(200, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
    RECT tr{0, 0, maxText, 0};
    DrawText(dc, b.text.empty() ? " " : b.text.c_str(), -1, &tr,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SIZE cap{0, 0};
    GetTextExtentPoint32(dc, b.caption.c_str(), static_cast<int>(b.caption.size()), &cap);
    SelectObject(dc, old);
    ReleaseDC(box, dc);

    bool icon = IconOf(b.type) != nullptr;
    int textW = tr.right - tr.left, textH = tr.bottom - tr.top;
    int textX = kMargin + (icon ? kIcon + kMargin : 0);
    int bodyH = std::max(textH, icon ? kIcon : 0);
    const auto& buttons = ButtonsOf(b.type);
    int n = static_cast<int>(buttons.size());
    int rowW = n * kButtonW + (n - 1) * kGap;
    int clientW = std::max({textX + textW + kMargin, rowW + 2 * kMargin, static_cast<int>(cap.cx) + 60});
    int clientH = kMargin + bodyH + kMargin + kButtonH + kMargin;

    if (HWND i = GetDlgItem(box, kIconId)) MoveWindow(i, kMargin, kMargin, kIcon, kIcon, FALSE);
    if (HWND t = GetDlgItem(box, kTextId)) MoveWindow(t, textX, kMargin + (bodyH - textH) / 2, textW, textH, FALSE);
    int x = (clientW - rowW) / 2, y = kMargin + bodyH + kMargin;
    for (const ButtonDef& d : buttons) {
        if (HWND h = GetDlgItem(box, d.id)) MoveWindow(h, x, y, kButtonW, kButtonH, FALSE);
        x += kButtonW + kGap;
    }
    RECT wr{0, 0, clientW, clientH};
    AdjustWindowRectEx(&wr, static_cast<DWORD>(GetWindowLong(box, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(box, GWL_EXSTYLE)));
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    // A box that belongs to a shown window opens over its middle, where the
    // user looks; kept on the screen.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    RECT over{0, 0, sw, sh};
    if (b.owner && IsWindowVisible(b.owner) && !IsIconic(b.owner)) GetWindowRect(b.owner, &over);
    const int left = std::max(0, std::min<int>((over.left + over.right - w) / 2, sw - w));
    const int top = std::max(0, std::min<int>((over.top + over.bottom - h) / 2, sh - h));
    SetWindowPos(box, nullptr, left, top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool HasCancel(UINT type) {
    for (const ButtonDef& d : ButtonsOf(type))
        if (d.id == IDCANCEL) return true;
    return false;
}

INT_PTR CALLBACK BoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    auto* b = reinterpret_cast<Box*>(GetWindowLongPtr(box, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtr(box, DWLP_USER, lp);
        b = reinterpret_cast<Box*>(lp);
        auto font = reinterpret_cast<HFONT>(SendMessage(box, WM_GETFONT, 0, 0));
        if (LPCSTR icon = IconOf(b->type)) {
            HWND i = Child(box, "Static", nullptr, SS_ICON, kIconId, font);
            SendMessage(i, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, icon)), 0);
        }
        Child(box, "Static", b->text.c_str(), SS_LEFT | SS_NOPREFIX, kTextId, font);
        int def = DefaultButton(b->type);
        bool first = true;
        for (const ButtonDef& d : ButtonsOf(b->type)) {
            DWORD style = WS_TABSTOP | (first ? WS_GROUP : 0) | (d.id == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            Child(box, "Button", d.text, style, d.id, font);
            first = false;
        }
        Layout(box, *b);
        SendMessage(box, DM_SETDEFID, static_cast<WPARAM>(def), 0);
        DlgSetFocus(box, GetDlgItem(box, def));
        return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
        if (!b || HIWORD(wp) != BN_CLICKED) return FALSE;
        int id = LOWORD(wp);
        if (id == IDCANCEL && !HasCancel(b->type)) {
            // Escape and the close box answer a box that has OK alone; others must be answered.
            if ((b->type & MB_TYPEMASK) == MB_OK || (b->type & MB_TYPEMASK) > 5) EndDialog(box, IDOK);
            return TRUE;
        }
        for (const ButtonDef& d : ButtonsOf(b->type))
            if (d.id == id) EndDialog(box, id);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
        // The owner may colour its message boxes (as its application colours its dialogs).
        if (!b || !b->owner || !IsWindow(b->owner)) return FALSE;
        return static_cast<INT_PTR>(SendMessage(b->owner, WM_CTLCOLORMSGBOX, wp, reinterpret_cast<LPARAM>(box)));
    }
    default:
        return FALSE;
    }
}

void Record(const char* text, const char* caption, UINT type, int answer) {
    std::lock_guard<std::mutex> l(Log().lock);
    Log().boxes.push_back(WinMessageBoxRecord{text ? text : "", caption ? caption : "Error", type, answer});
}

}  // namespace
}  // namespace winsys::dlg

using namespace winsys::dlg;

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    int preset;
    {
        std::lock_guard<std::mutex> l(Log().lock);
        preset = Log().answer;
    }
    if (preset || (!WinModalScriptInstalled() && WinGetBackend() != WinBackend::Sdl)) {
        // Nobody could answer a box shown now: the set answer, else the default button.
        int answer = preset ? preset : DefaultButton(type);
        Record(text, caption, type, answer);
        return answer;
    }
    if (owner && !IsWindow(owner)) owner = nullptr;
    if (owner) owner = GetAncestor(owner, GA_ROOT);
    Box b{text ? text : "", caption ? caption : "Error", type, owner};
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    WinDialogTemplate t(style, 0, 0, 100, 40, b.caption.c_str());
    HWND box = CreateDialogIndirectParamA(nullptr, t.Get(), owner, BoxProc, reinterpret_cast<LPARAM>(&b));
    int answer = -1;
    if (box) {
        if (type & (MB_SYSTEMMODAL | MB_TOPMOST))
            SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        answer = static_cast<int>(RunModal(box, owner, true));
    }
    if (answer <= 0) answer = 0;  // no box could be shown, or WM_QUIT ended it
    Record(text, caption, type, answer);
    return answer;
}

void WinSetMessageBoxAnswer(int answer) {
    std::lock_guard<std::mutex> l(Log().lock);
    Log().answer = answer;
}

std::vector<WinMessageBoxRecord> WinMessageBoxLog() {
    std::lock_guard<std::mutex> l(Log().lock);
    return Log().boxes;
}

void WinClearMessageBoxLog() {
    std::lock_guard<std::mutex> l(Log().lock);
    Log().boxes.clear();
}
