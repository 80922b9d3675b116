// The tree view's window procedure: decodes each message and calls the
// control's operation for it.
#include <cstring>
#include <map>
#include <mutex>

#include "ControlKit.h"
#include "SystemClasses.h"
#include "TreeView.h"

namespace winsys::tree {

namespace {

// Every live tree by window. The procedure holds its own reference while a
// message runs, so that a control destroyed by its owner during a
// notification stays whole until the handler returns.
struct Registry {
    // Guards trees; WM_NCCREATE, WM_NCDESTROY and TreeOf take it.
    std::mutex lock;
    // The map's reference ends at WM_NCDESTROY; the tree itself is freed when the last running
    // handler lets go of its own.
    std::map<HWND, std::shared_ptr<Tree>> trees;
};

Registry& Trees() {
    static Registry* r = new Registry;  // lives until the process ends
    return *r;
}

// The macros keep the sign: with the mouse captured, a point left of the window arrives as -5,
// where LOWORD would give 65531.
POINT PointOf(LPARAM l) { return POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

COLORREF ColorAnswer(COLORREF c) { return c == CLR_NONE ? static_cast<COLORREF>(-1) : c; }

// Unpacks the arguments of the tree view's own messages and passes the operation's result back as
// an LRESULT. TreeProc has already looked up the tree and holds a reference to it during the call.
LRESULT TreeMessage(Tree& t, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case TVM_INSERTITEMA:
        return reinterpret_cast<LRESULT>(t.Insert(reinterpret_cast<const TVINSERTSTRUCTA*>(l)));
    case TVM_DELETEITEM:
        return t.Delete(reinterpret_cast<HTREEITEM>(l));
    case TVM_EXPAND:
        return t.Expand(reinterpret_cast<HTREEITEM>(l), static_cast<UINT>(w), false);
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(l);
        if (!r) return FALSE;
        HTREEITEM h = nullptr;
        // The caller puts the item handle in the same memory that receives the rectangle, so it is
        // copied out before GetItemRect can write there. memcpy avoids reading a RECT through a
        // handle pointer.
        std::memcpy(&h, r, sizeof(h));
        return t.GetItemRect(h, w != 0, r);
    }
    case TVM_GETCOUNT:
        return t.Count();
    case TVM_GETINDENT:
        return t.Indent();
    case TVM_SETINDENT:
        t.SetIndent(static_cast<int>(w));
        return TRUE;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(t.ImageList(static_cast<int>(w)));
    case TVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(t.SetImageList(static_cast<int>(w), reinterpret_cast<HIMAGELIST>(l)));
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(t.GetNext(reinterpret_cast<HTREEITEM>(l), static_cast<UINT>(w)));
    case TVM_SELECTITEM:
        // Keeps the low 15 bits, so a flag in 0x8000 does not disturb the action code: 0x8009
        // becomes 9, TVGN_CARET.
        return t.Select(reinterpret_cast<HTREEITEM>(l), static_cast<UINT>(w) & 0x7FFF, TVC_UNKNOWN);
    case TVM_GETITEMA:
        return t.GetItem(reinterpret_cast<TVITEMA*>(l));
    case TVM_SETITEMA:
        return t.SetItem(reinterpret_cast<const TVITEMA*>(l));
    case TVM_EDITLABELA:
        return reinterpret_cast<LRESULT>(t.EditLabel(reinterpret_cast<HTREEITEM>(l)));
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(t.EditControl());
    case TVM_ENDEDITLABELNOW:
        return t.EndEdit(w != 0);
    case TVM_GETVISIBLECOUNT:
        return t.PageRows();
    case TVM_HITTEST:
        return reinterpret_cast<LRESULT>(t.HitTest(reinterpret_cast<TVHITTESTINFO*>(l)));
    case TVM_CREATEDRAGIMAGE:
        return reinterpret_cast<LRESULT>(t.CreateDragImage(reinterpret_cast<HTREEITEM>(l)));
    case TVM_SORTCHILDREN:
        return t.SortChildren(reinterpret_cast<HTREEITEM>(l), static_cast<BOOL>(w), nullptr);
    case TVM_SORTCHILDRENCB: {
        auto* cb = reinterpret_cast<const TVSORTCB*>(l);
        // The parent is read from the structure itself, so a null pointer has to be refused before
        // the call.
        if (!cb || !cb->lpfnCompare) return FALSE;
        return t.SortChildren(cb->hParent, static_cast<BOOL>(w), cb);
    }
    case TVM_ENSUREVISIBLE:
        return t.EnsureVisible(reinterpret_cast<HTREEITEM>(l));
    case TVM_GETISEARCHSTRINGA: {
        // An empty search leaves the caller's buffer untouched. Otherwise the terminator is copied
        // but not counted: "abc" writes 4 bytes and returns 3. A null buffer gets just the length,
        // which lets a caller size its buffer first.
        if (t.searchText.empty()) return 0;
        if (auto* out = reinterpret_cast<LPSTR>(l)) std::memcpy(out, t.searchText.c_str(), t.searchText.size() + 1);
        return static_cast<LRESULT>(t.searchText.size());
    }
    case TVM_SETITEMHEIGHT:
        // The low word is read as signed, so a request of -1 arrives as -1 and not as 65535.
        return t.SetItemHeight(static_cast<int>(static_cast<SHORT>(LOWORD(w))));
    case TVM_GETITEMHEIGHT:
        return t.ItemHeight();
    case TVM_SETBKCOLOR:
        // Colour slots for SetColor and GetColor: 0 is the background, 1 the text, 2 the lines.
        return ColorAnswer(t.SetColor(0, static_cast<COLORREF>(l)));
    case TVM_SETTEXTCOLOR:
        return ColorAnswer(t.SetColor(1, static_cast<COLORREF>(l)));
    case TVM_SETLINECOLOR:
        return ColorAnswer(t.SetColor(2, static_cast<COLORREF>(l)));
    case TVM_GETBKCOLOR:
        return ColorAnswer(t.GetColor(0));
    case TVM_GETTEXTCOLOR:
        return ColorAnswer(t.GetColor(1));
    case TVM_GETLINECOLOR:
        return ColorAnswer(t.GetColor(2));
    case TVM_GETITEMSTATE:
        // Here the handle comes in w and the state mask in l, unlike the messages above that carry
        // the handle in l.
        return t.GetItemState(reinterpret_cast<HTREEITEM>(w), static_cast<UINT>(l));
    default:
        return DefWindowProc(t.hwnd, msg, w, l);
    }
}

// Creates the tree at WM_NCCREATE, then finds it again for each message. The local reference t
// lasts until the return. Windows sends some messages before WM_NCCREATE; these find no tree and
// get default handling.
LRESULT TreeProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // No return here: the message runs on to DefWindowProc below, whose answer lets the creation
    // of the window continue.
    if (msg == WM_NCCREATE) {
        std::lock_guard<std::mutex> g(Trees().lock);
        Trees().trees[hwnd] = std::make_shared<Tree>(hwnd);
    }
    std::shared_ptr<Tree> t = TreeOf(hwnd);
    if (!t) return DefWindowProc(hwnd, msg, w, l);
    Tree& tree = *t;
    switch (msg) {
    case WM_CREATE:
        tree.StyleChanged();
        tree.MetricsChanged();
        return 0;
    case WM_DESTROY:
        // The tree stays registered until WM_NCDESTROY, so messages arriving between the two still
        // find it.
        KillTimer(hwnd, kEditTimer);
        tree.DestroyAll();
        return DefWindowProc(hwnd, msg, w, l);
    case WM_NCDESTROY: {
        // Set before the map lets go, so that a handler further up the stack, such as Paint in the
        // middle of a notification, sees it and stops drawing.
        tree.destroyed = true;
        std::lock_guard<std::mutex> g(Trees().lock);
        Trees().trees.erase(hwnd);
        return DefWindowProc(hwnd, msg, w, l);
    }
    case WM_PAINT:
        tree.Paint();
        return 0;
    case kPostedLayout:
        tree.PostedLayout();
        return 0;
    case WM_ERASEBKGND:
        tree.EraseBackground(reinterpret_cast<HDC>(w));
        // Nonzero reports the background as erased, so BeginPaint does not ask for it again.
        return 1;
    case WM_SIZE:
        tree.OnSize();
        return 0;
    case WM_SETFONT:
        tree.SetFont(reinterpret_cast<HFONT>(w), LOWORD(l) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(tree.Font());
    case WM_SETREDRAW:
        // Default handling comes first because it switches the window's visible style; the tree
        // then reacts with that already in force.
        DefWindowProc(hwnd, msg, w, l);
        tree.SetRedraw(w != 0);
        return 0;
    case WM_STYLECHANGED:
        tree.StyleChanged();
        tree.MetricsChanged();
        return 0;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS: {
        // The flag changes before the owner hears of it, so a repaint made during the notification
        // already uses the new focus colours. WM_KILLFOCUS keeps the same order.
        tree.SetFocused(true);
        NMHDR nm{};
        tree.Notify(&nm, NM_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS: {
        tree.SetFocused(false);
        NMHDR nm{};
        tree.Notify(&nm, NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
        tree.OnButtonDown(false, PointOf(l));
        return 0;
    case WM_RBUTTONDOWN:
        tree.OnButtonDown(true, PointOf(l));
        return 0;
    case WM_LBUTTONDBLCLK:
        tree.OnDoubleClick(false, PointOf(l));
        return 0;
    case WM_RBUTTONDBLCLK:
        tree.OnDoubleClick(true, PointOf(l));
        return 0;
    case WM_RBUTTONUP:
        return 0;  // the context menu went with the press
    case WM_MOUSEWHEEL:
        tree.OnWheel(GET_WHEEL_DELTA_WPARAM(w));
        return 0;
    case WM_VSCROLL:
        tree.OnScroll(SB_VERT, LOWORD(w), HIWORD(w));
        return 0;
    case WM_HSCROLL:
        tree.OnScroll(SB_HORZ, LOWORD(w), HIWORD(w));
        return 0;
    case WM_KEYDOWN:
        tree.OnKeyDown(static_cast<int>(w));
        return 0;
    case WM_CHAR:
        tree.OnChar(static_cast<char>(w));
        return 0;
    case WM_GETDLGCODE:
        // Without this a dialog would keep arrow keys and characters for its own navigation. Tab
        // and Enter are not claimed.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_TIMER:
        if (w == kEditTimer) {
            tree.OnTimer(w);
            return 0;
        }
        return DefWindowProc(hwnd, msg, w, l);
    case WM_COMMAND:
        // Leaving the edit box ends the edit with false, the same value a zero TVM_ENDEDITLABELNOW
        // passes. The second EditControl() test matters when no edit is open: a null l would
        // otherwise equal the null edit handle.
        if (HIWORD(w) == EN_KILLFOCUS && reinterpret_cast<HWND>(l) == tree.EditControl() && tree.EditControl())
            tree.EndEdit(false);
        return 0;
    default:
        if (msg >= TV_FIRST && msg < TV_FIRST + 0x100) return TreeMessage(tree, msg, w, l);
        return DefWindowProc(hwnd, msg, w, l);
    }
}

// Its constructor runs during static initialization. CS_DBLCLKS is needed for the window to
// receive the double-click messages handled above.
const SystemClassRegistrar registrar{SystemClassDef{WC_TREEVIEWA, &TreeProc, CS_DBLCLKS, 0, IDC_ARROW, nullptr}};

}  // namespace

// Copies the shared pointer under the lock, so the tree cannot be freed between lookup and use. An
// unknown window gives null; find is used because operator[] would add an empty entry.
std::shared_ptr<Tree> TreeOf(HWND hwnd) {
    std::lock_guard<std::mutex> g(Trees().lock);
    auto it = Trees().trees.find(hwnd);
    return it == Trees().trees.end() ? nullptr : it->second;
}

}  // namespace winsys::tree
