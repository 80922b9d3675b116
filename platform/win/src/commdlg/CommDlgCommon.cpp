// What every common dialog shares: the error code the thread's last one
// left, the modal loop, application templates, and the file title of a path.
#include <cstring>
#include <string>

#include "commdlg/CommDlgInternal.h"
#include "win/commdlg.h"
#include "win/winmodal.h"

namespace winsys::cdlg {
namespace {

// Keeps a per-thread error code, runs a common dialog modally, measures and copies dialog
// templates, and cuts the title out of a path. RunModal and End share a ModalRun: End records the
// result and RunModal's loop notices it. ApplicationTemplate measures what it finds with
// TemplateLength, which steps through the bytes with the two skip helpers. Those helpers move a
// shared offset forward and report whether it stayed within the limit.
thread_local DWORD t_lastError = 0;

// Reads one name-or-ordinal; false when it runs past `limit`.
bool SkipNameOrOrdinal(const std::uint8_t* p, std::size_t limit, std::size_t* at) {
    if (*at >= limit) return false;
    // An ordinal takes three bytes, the mark and two more. Ending exactly at the limit is still
    // valid, as nothing beyond has been read.
    if (p[*at] == zrcfmt::kOrdinalMark) {
        *at += 3;
        return *at <= limit;
    }
    while (*at < limit && p[*at] != 0) ++*at;
    // The limit came before the terminating zero, so the string is cut off.
    if (*at >= limit) return false;
    ++*at;
    return true;
}

bool SkipString(const std::uint8_t* p, std::size_t limit, std::size_t* at) {
    while (*at < limit && p[*at] != 0) ++*at;
    if (*at >= limit) return false;
    ++*at;
    return true;
}

}  // namespace

void SetError(DWORD code) { t_lastError = code; }
DWORD LastError() { return t_lastError; }

INT_PTR RunModal(HWND dialog, HWND owner, ModalRun* run) {
    HWND disabled = nullptr;
    // Only an owner that was enabled is disabled and later restored. One already disabled, perhaps
    // by an outer dialog, stays that way.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        disabled = owner;
    }
    // The dialog may have ended while it was being created; then it is never shown and the loop is
    // passed over.
    if (IsWindow(dialog) && !run->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    {
        WinModalLoop loop(WinModalKind::CommonDialog, dialog, owner, static_cast<LONG_PTR>(MSGF_DIALOGBOX));
        while (!run->ended && IsWindow(dialog) && IsWindowVisible(dialog)) {
            MSG msg;
            int got = loop.GetMessage(&msg);
            if (got == 0) break;  // WM_QUIT, posted again for the loop outside
            if (got < 0) {
                // The script gave up: the dialog hears Cancel as from its button.
                if (IsWindow(dialog) && !run->ended)
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                break;
            }
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // The owner is enabled before the dialog goes, because Windows cannot hand activation back to
    // a disabled window.
    if (disabled && IsWindow(disabled)) EnableWindow(disabled, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    return run->ended ? run->result : IDCANCEL;
}

void End(HWND dialog, ModalRun* run, INT_PTR result) {
    // The first result stands; later calls change nothing.
    if (run->ended) return;
    run->ended = true;
    run->result = result;
    // Ended from inside a sent message the loop may be waiting: wake it (the
    // message goes with the dialog when nothing takes it).
    if (dialog && IsWindow(dialog)) PostMessage(dialog, WM_NULL, 0, 0);
}

HWND OwnerWindow(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    return GetAncestor(hwnd, GA_ROOT);
}

std::size_t TemplateLength(const void* bytes, std::size_t limit) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    if (!p || limit < sizeof(DLGTEMPLATE)) return 0;
    DLGTEMPLATE head;
    std::memcpy(&head, p, sizeof head);
    std::size_t at = sizeof head;
    // Menu, class and title follow the fixed header, in this order.
    if (!SkipNameOrOrdinal(p, limit, &at) || !SkipNameOrOrdinal(p, limit, &at) || !SkipString(p, limit, &at)) return 0;
    if (head.style & DS_SETFONT) {
        // The point size, two bytes, stands before the font name.
        at += 2;
        if (at > limit || !SkipString(p, limit, &at)) return 0;
    }
    // Each item is a fixed part, a class, a text and a two-byte count followed by that many extra
    // bytes. No padding is skipped between items.
    for (WORD i = 0; i < head.cdit; ++i) {
        at += sizeof(DLGITEMTEMPLATE);
        if (at > limit || !SkipNameOrOrdinal(p, limit, &at) || !SkipNameOrOrdinal(p, limit, &at)) return 0;
        if (at + 2 > limit) return 0;
        std::uint16_t extra = 0;
        std::memcpy(&extra, p + at, 2);
        at += 2u + extra;
        if (at > limit) return 0;
    }
    return at;
}

// The style is the template's first DWORD, so at least four bytes are needed. Bits are removed
// before others are added, so a bit named in both masks ends up set.
std::vector<std::uint8_t> CopyTemplate(const void* bytes, std::size_t length, DWORD removeStyle, DWORD addStyle) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::vector<std::uint8_t> copy(p, p + length);
    DWORD style = 0;
    std::memcpy(&style, copy.data(), sizeof style);
    style = (style & ~removeStyle) | addStyle;
    std::memcpy(copy.data(), &style, sizeof style);
    return copy;
}

bool ApplicationTemplate(HINSTANCE instance, LPCSTR name, bool isHandle, const void** bytes, std::size_t* length,
                         DWORD* error) {
    // Here `instance` is the template's memory itself and has no known size. Half the size_t range
    // serves as the limit, which leaves the offset room to grow without wrapping.
    if (isHandle) {
        // The caller's template in memory, trusted as far as its own counts go.
        *bytes = instance;
        *length = instance ? TemplateLength(instance, static_cast<std::size_t>(-1) / 2) : 0;
        if (!*length) *error = CDERR_NOTEMPLATE;
        return *length != 0;
    }
    if (!name) {
        *error = CDERR_NOTEMPLATE;
        return false;
    }
    HRSRC res = FindResourceA(instance, name, RT_DIALOG);
    if (!res) {
        *error = CDERR_FINDRESFAILURE;
        return false;
    }
    HGLOBAL data = LoadResource(instance, res);
    if (!data) {
        *error = CDERR_LOADRESFAILURE;
        return false;
    }
    *bytes = LockResource(data);
    *length = *bytes ? TemplateLength(*bytes, SizeofResource(instance, res)) : 0;
    // A template whose counts run past the resource is reported in the same way as one that could
    // not be locked.
    if (!*length) {
        *error = CDERR_LOCKRESFAILURE;
        return false;
    }
    return true;
}

}  // namespace winsys::cdlg

DWORD CommDlgExtendedError() { return winsys::cdlg::LastError(); }

// Answers 0 after copying, -1 for an unusable name, or the size needed with its terminator:
// "C:\docs\a.txt" has the title "a.txt" and needs 6.
short GetFileTitleA(LPCSTR file, LPSTR title, WORD size) {
    if (!file) return -1;
    const char* name = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') name = p + 1;
    if (!*name) return -1;
    for (const char* p = name; *p; ++p)
        if (std::strchr("*?\"<>|", *p) || static_cast<unsigned char>(*p) < 0x20) return -1;
    size_t needed = std::strlen(name) + 1;
    // The size must fit a positive short, since negative answers mean failure.
    if (needed > 0x7FFF) return -1;
    if (!title || size < needed) return static_cast<short>(needed);
    std::memcpy(title, name, needed);
    return 0;
}
