// The clipboard: one per process, guarded by a lock, its text mirrored to
// the desktop's clipboard while the SDL2 back-end is on screen.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../WindowCore.h"
#include "sys/codepage.h"
#include "sys/memory.h"
#include "win/winclip.h"
#include "win/wingdi.h"

namespace winsys {
namespace {

// One format on the clipboard. The clipboard owns the block and frees it through FreeData; a null
// block means the owner has promised the format and renders it on request. The order in the vector
// is the order of enumeration.
struct Entry {
    UINT format;
    HANDLE data;
};

// The lock guards all fields and is not recursive. Window messages are therefore sent only after
// it is released, since their handlers may call the clipboard functions again.
struct Clip {
    std::mutex lock;
    bool open = false;
    DWORD openThread = 0;
    // Becomes the owner only when EmptyClipboard is called; opening alone does not change
    // ownership.
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    DWORD renderingThread = 0;  // the owner renders a delayed format on this thread
    std::vector<Entry> entries;
    DWORD sequence = 0;
    bool textSet = false;     // CF_TEXT was set during this opening
    std::string desktopText;  // what the desktop's clipboard held when we last looked or wrote
    bool desktopKnown = false;
    std::vector<std::string> names;  // registered formats from 0xC000
};

Clip& C() {
    static auto* c = new Clip;  // lives until the process ends: windows may still own it then
    return *c;
}

// ---- text as the desktop has it ----

// The desktop's text has no room for the code page's unassigned bytes, nor
// the code page for most of the desktop's characters: each becomes '?'.
std::string AnsiToDesktop(const char* text, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Drops the CR of a CR LF pair, so "a\r\nb" becomes "a\nb"; a CR on its own stays.
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') continue;
        const char32_t u = zsys::UnicodeFromAnsi(c);
        zsys::AppendUtf8(out, u >= 0x80 && u < 0xA0 ? U'?' : u);
    }
    return out;
}

std::string DesktopToAnsi(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t u;
        unsigned char c = '?';
        if (!zsys::DecodeUtf8(utf8, &i, &u)) {
            ++i;
        } else if ((u < 0x80 || u >= 0xA0) && zsys::AnsiFromUnicode(u, &c)) {
            // A line feed without a CR before it gets one, so "a\nb" becomes "a\r\nb" while an
            // existing CR LF is not doubled.
            if (u == '\n' && (out.empty() || out.back() != '\r')) out += '\r';
        } else {
            c = '?';
        }
        out += static_cast<char>(c);
    }
    return out;
}

HGLOBAL TextBlock(const std::string& ansi) {
    // One byte more than the text, for the NUL that CF_TEXT readers look for.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1);
    if (!g) return nullptr;
    auto* p = static_cast<char*>(GlobalLock(g));
    std::memcpy(p, ansi.c_str(), ansi.size() + 1);
    GlobalUnlock(g);
    return g;
}

// The NUL-terminated text of a CF_TEXT block.
std::string BlockText(HANDLE data) {
    if (!data) return {};
    auto* p = static_cast<const char*>(GlobalLock(data));
    if (!p) return {};
    // Limited by the block size, in case the block holds no NUL.
    size_t n = strnlen(p, GlobalSize(data));
    std::string s(p, n);
    GlobalUnlock(data);
    return s;
}

// ---- blocks ----

bool IsGdiFormat(UINT f) {
    return f == CF_BITMAP || f == CF_PALETTE || f == CF_DSPBITMAP || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

void FreeData(UINT format, HANDLE data) {
    if (!data) return;
    // These formats hold GDI objects rather than global memory, so they need DeleteObject.
    if (IsGdiFormat(format)) {
        DeleteObject(static_cast<HGDIOBJ>(data));
    } else {
        GlobalFree(data);
    }
}

// Empties the clipboard; answers the owner that must hear WM_DESTROYCLIPBOARD.
HWND ClearLocked(Clip& c, std::vector<Entry>* freed) {
    *freed = std::move(c.entries);
    c.entries.clear();
    HWND old = c.owner;
    c.owner = nullptr;
    // The caller must hold the lock. The blocks are handed over rather than freed here, so that
    // the old owner can be told first, outside the lock.
    ++c.sequence;
    return old;
}

void FreeAll(const std::vector<Entry>& freed) {
    for (const Entry& e : freed) FreeData(e.format, e.data);
}

Entry* Find(Clip& c, UINT format) {
    for (Entry& e : c.entries)
        if (e.format == format) return &e;
    return nullptr;
}

// Takes the desktop's text when another program put new text there.
void PullDesktop() {
    // Must be called without the lock, which is taken further down. When the back-end gives no
    // text, the clipboard keeps what it has.
    std::string now;
    if (!BackendGetClipboardText(&now)) return;
    Clip& c = C();
    std::vector<Entry> freed;
    HWND oldOwner = nullptr;
    {
        std::lock_guard<std::mutex> l(c.lock);
        // Text equal to what was last read or written is not news, and replacing the entries would
        // lose the other formats.
        if (c.desktopKnown && now == c.desktopText) return;
        bool first = !c.desktopKnown;
        c.desktopKnown = true;
        c.desktopText = now;
        // An empty desktop at the very first look does not wipe what the program has already put
        // here. Later, a change to empty text does clear the clipboard.
        if (first && now.empty()) return;
        oldOwner = ClearLocked(c, &freed);
        if (!now.empty()) c.entries.push_back(Entry{CF_TEXT, TextBlock(DesktopToAnsi(now))});
    }
    if (oldOwner && IsWindow(oldOwner)) SendMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll(freed);
}

void PushDesktop(const std::string& ansi) {
    std::string utf8 = AnsiToDesktop(ansi.data(), ansi.size());
    if (!BackendSetClipboardText(utf8)) return;
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    // Remembered in the desktop's own form, so the next PullDesktop recognises this text as ours
    // and leaves the entries alone.
    c.desktopText = utf8;
    c.desktopKnown = true;
}

// The opening belongs to a thread, not to a window. The caller must hold the lock.
bool OpenedByMe(const Clip& c) { return c.open && c.openThread == CurrentThreadId(); }

}  // namespace
}  // namespace winsys

using namespace winsys;

BOOL OpenClipboard(HWND hwnd) {
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    // The thread that has it open may open it again, which replaces the window; other threads are
    // refused.
    if (c.open && c.openThread != CurrentThreadId()) return FALSE;
    c.open = true;
    c.openThread = CurrentThreadId();
    c.openWindow = hwnd;
    c.textSet = false;
    return TRUE;
}

BOOL CloseClipboard() {
    Clip& c = C();
    bool push = false;
    HWND owner = nullptr;
    HANDLE text = nullptr;
    {
        std::lock_guard<std::mutex> l(c.lock);
        if (!OpenedByMe(c)) return FALSE;
        c.open = false;
        c.openThread = 0;
        c.openWindow = nullptr;
        // Only text set during this opening goes to the desktop; a program that merely read the
        // clipboard sends nothing.
        push = c.textSet;
        c.textSet = false;
        if (Entry* e = Find(c, CF_TEXT)) text = e->data;
        owner = c.owner;
    }
    if (!push) return TRUE;
    if (!text && owner && IsWindow(owner)) {
        // The desktop needs the text now: the owner renders it.
        {
            std::lock_guard<std::mutex> l(c.lock);
            // The clipboard is already closed here, so this is what lets a SetClipboardData made
            // on this thread during the message succeed.
            c.renderingThread = CurrentThreadId();
        }
        SendMessage(owner, WM_RENDERFORMAT, CF_TEXT, 0);
        std::lock_guard<std::mutex> l(c.lock);
        c.renderingThread = 0;
        if (Entry* e = Find(c, CF_TEXT)) text = e->data;
    }
    if (text) PushDesktop(BlockText(text));
    return TRUE;
}

BOOL EmptyClipboard() {
    Clip& c = C();
    std::vector<Entry> freed;
    HWND oldOwner;
    {
        std::lock_guard<std::mutex> l(c.lock);
        if (!OpenedByMe(c)) return FALSE;
        oldOwner = ClearLocked(c, &freed);
        // The window given to OpenClipboard becomes the owner; if that was null, there is no owner
        // to render promised formats.
        c.owner = c.openWindow;
    }
    if (oldOwner && IsWindow(oldOwner)) SendMessage(oldOwner, WM_DESTROYCLIPBOARD, 0, 0);
    FreeAll(freed);
    return TRUE;
}

// The block passes to the clipboard, and the caller must no longer free it. A null block promises
// the format for later; the answer is then null as well, just as on failure.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clip& c = C();
    HANDLE old = nullptr;
    {
        std::lock_guard<std::mutex> l(c.lock);
        bool rendering = c.renderingThread == CurrentThreadId();
        if (!OpenedByMe(c) && !rendering) return nullptr;
        if (format == 0) return nullptr;
        if (Entry* e = Find(c, format)) {
            old = e->data;
            // Replacing in place keeps the format's position in the enumeration.
            e->data = data;
        } else {
            c.entries.push_back(Entry{format, data});
        }
        // Data delivered in answer to WM_RENDERFORMAT does not count as newly set text, so it does
        // not cause a push at closing.
        if (format == CF_TEXT && !rendering) c.textSet = true;
        ++c.sequence;
    }
    // Setting the same handle again must not free the block that is still in use.
    if (old && old != data) FreeData(format, old);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    // Done before the lock is taken, because PullDesktop takes it itself.
    if (format == CF_TEXT) PullDesktop();
    Clip& c = C();
    HWND owner;
    {
        std::lock_guard<std::mutex> l(c.lock);
        if (!OpenedByMe(c)) return nullptr;
        Entry* e = Find(c, format);
        if (!e) return nullptr;
        // The handle still belongs to the clipboard: the caller may read it but not free it.
        if (e->data) return e->data;
        owner = c.owner;
        c.renderingThread = CurrentThreadId();
    }
    // Set with a null block: the owner renders it now.
    if (owner && IsWindow(owner)) SendMessage(owner, WM_RENDERFORMAT, format, 0);
    std::lock_guard<std::mutex> l(c.lock);
    c.renderingThread = 0;
    // Looked up again because the owner's handler may have changed the vector, which would leave
    // the earlier pointer dangling.
    Entry* e = Find(c, format);
    return e ? e->data : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format == CF_TEXT) PullDesktop();
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    // A promised format counts as available even though its block is still null.
    return Find(c, format) ? TRUE : FALSE;
}

int CountClipboardFormats() {
    PullDesktop();
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    return static_cast<int>(c.entries.size());
}

UINT EnumClipboardFormats(UINT format) {
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    if (!OpenedByMe(c)) return 0;
    if (format == 0) return c.entries.empty() ? 0 : c.entries.front().format;
    // With CF_TEXT and CF_BITMAP stored, 0 answers CF_TEXT, CF_TEXT answers CF_BITMAP and
    // CF_BITMAP answers 0. Writing i + 1 < size avoids the wrap-around that size - 1 would give on
    // an empty vector.
    for (size_t i = 0; i + 1 < c.entries.size(); ++i)
        if (c.entries[i].format == format) return c.entries[i + 1].format;
    return 0;
}

HWND GetClipboardOwner() {
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    // The owner may have been destroyed since, so the handle is tested before it is given out.
    return IsWindow(c.owner) ? c.owner : nullptr;
}

HWND GetOpenClipboardWindow() {
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    // Null also when the clipboard was opened without a window.
    return c.open ? c.openWindow : nullptr;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name) return 0;
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    for (size_t i = 0; i < c.names.size(); ++i)
        if (c.names[i] == name) return static_cast<UINT>(0xC000 + i);
    // Names are not removed, so an id stays valid once given. The limit makes 0xFFFE the highest
    // id.
    if (c.names.size() >= 0x3FFF) return 0;
    c.names.emplace_back(name);
    return static_cast<UINT>(0xC000 + c.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR buffer, int max) {
    if (!buffer || max <= 0 || format < 0xC000) return 0;
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    size_t i = format - 0xC000;
    if (i >= c.names.size()) return 0;
    // One place is kept for the NUL: with max 5, "Rich Text" is cut to "Rich" and the answer is 4.
    size_t n = std::min(c.names[i].size(), static_cast<size_t>(max - 1));
    std::memcpy(buffer, c.names[i].data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD GetClipboardSequenceNumber() {
    Clip& c = C();
    std::lock_guard<std::mutex> l(c.lock);
    // Grows at each clearing and each SetClipboardData, so emptying and then setting one format
    // adds 2.
    return c.sequence;
}
