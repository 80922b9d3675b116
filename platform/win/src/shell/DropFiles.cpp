// Files dropped on windows: the HDROP block, its queries, and the routing
// of a drop to the window that accepts it.
#include <cstring>

#include "sys/memory.h"
#include "win/shellapi.h"

namespace {

// The block behind a drop, locked for reading; null for a bad handle.
const DROPFILES* Header(HDROP drop, SIZE_T* size) {
    auto h = reinterpret_cast<HGLOBAL>(drop);
    // The size is checked before the header is read, so a block too small for a DROPFILES is
    // turned away without touching its fields.
    SIZE_T n = GlobalSize(h);
    if (n < sizeof(DROPFILES)) return nullptr;
    auto* d = static_cast<const DROPFILES*>(GlobalLock(h));
    GlobalUnlock(h);  // blocks never move: the pointer stays good until GlobalFree
    // pFiles is the offset of the name list from the start of the block. It may equal the block's
    // size, in which case Names finds no names.
    if (!d || d->pFiles < sizeof(DROPFILES) || d->pFiles > n) return nullptr;
    *size = n;
    return d;
}

// The names of a drop, each a (pointer, length) within the block.
std::vector<std::pair<const char*, size_t>> Names(HDROP drop, const DROPFILES** header = nullptr) {
    std::vector<std::pair<const char*, size_t>> out;
    SIZE_T size = 0;
    const DROPFILES* d = Header(drop, &size);
    if (header) *header = d;
    if (!d) return out;
    const char* base = reinterpret_cast<const char*>(d);
    const char* p = base + d->pFiles;
    const char* end = base + size;
    // An empty name ends the list. A name with no zero before the end of the block is left out, so
    // each pair returned is zero-ended inside the block. The pointers die with the block.
    while (p < end && *p) {
        const void* z = std::memchr(p, 0, static_cast<size_t>(end - p));
        if (!z) break;
        size_t len = static_cast<size_t>(static_cast<const char*>(z) - p);
        out.emplace_back(p, len);
        p += len + 1;
    }
    return out;
}

bool Accepts(HWND h) { return (static_cast<DWORD>(GetWindowLong(h, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES) != 0; }

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
    if (!IsWindow(hwnd)) return;
    DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
    ex = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES);
    SetWindowLong(hwnd, GWL_EXSTYLE, static_cast<LONG>(ex));
}

// Index 0xFFFFFFFF asks for the number of files. Without a buffer the answer is the name's length
// without its zero, so a caller allocates one more. With a buffer of 4, "/a/b.c" is cut to "/a/"
// and 3 is returned.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    auto names = Names(drop);
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
    if (index >= names.size()) return 0;
    auto [text, len] = names[index];
    if (!buffer || size == 0) return static_cast<UINT>(len);
    size_t n = std::min<size_t>(len, size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
    SIZE_T size = 0;
    const DROPFILES* d = Header(drop, &size);
    if (!d || !pt) return FALSE;
    *pt = d->pt;
    // The point is filled in either way; the result tells whether it lay in the client area.
    return d->fNC ? FALSE : TRUE;
}

void DragFinish(HDROP drop) {
    SIZE_T size = 0;
    if (Header(drop, &size)) GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}

bool WinInjectDropFiles(int x, int y, const std::vector<std::string>& files) {
    if (files.empty()) return false;
    POINT screen{x, y};
    HWND target = WindowFromPoint(screen);
    // A child that does not take files passes the drop to its parent.
    while (target && !Accepts(target)) {
        // Only a child window hands the drop on. A window without WS_CHILD that does not accept
        // files ends the search, so the drop never climbs to an owner.
        if (!(GetWindowLong(target, GWL_STYLE) & WS_CHILD)) return false;
        target = GetParent(target);
    }
    if (!target) return false;
    // The extra byte is the empty name that ends the list. For "/a" and "/bc" the names take 3 + 4
    // bytes, and the total is the header plus 8.
    SIZE_T bytes = sizeof(DROPFILES) + 1;
    for (const std::string& f : files) bytes += f.size() + 1;
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    if (!block) return false;
    auto* d = static_cast<DROPFILES*>(GlobalLock(block));
    d->pFiles = sizeof(DROPFILES);
    POINT client = screen;
    ScreenToClient(target, &client);
    RECT cr;
    GetClientRect(target, &cr);
    d->pt = client;
    d->fNC = PtInRect(&cr, client) ? FALSE : TRUE;
    d->fWide = FALSE;
    char* p = reinterpret_cast<char*>(d) + sizeof(DROPFILES);
    for (const std::string& f : files) {
        std::memcpy(p, f.c_str(), f.size() + 1);
        p += f.size() + 1;
    }
    *p = 0;
    GlobalUnlock(block);
    // Once posted, the block belongs to the receiver, which releases it with DragFinish. If
    // posting fails nobody else has it, so it is freed here.
    if (!PostMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0)) {
        GlobalFree(block);
        return false;
    }
    return true;
}
