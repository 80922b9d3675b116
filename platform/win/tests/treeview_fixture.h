// A tree view in a shown popup whose procedure records every notification
// (copied while it is valid) and answers as a test asks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win/commctrl.h"
#include "window_helpers.h"

namespace tvtest {

// Hosts a tree view in a popup and turns what the tree reports into data that tests can compare.
// SetUp creates the popup and MakeTree the tree, which the other helpers need. Injected clicks and
// keys, or direct messages, make the tree send WM_NOTIFY to ParentProc; Record flattens each into
// a Note, and the answers map then supplies the return value. Tests read the notes through Codes
// and Of, and the screen through Px or a Shot.
struct Note {
    UINT code = 0;
    UINT_PTR idFrom = 0;
    UINT action = 0;
    HTREEITEM oldItem = nullptr;
    // Also holds the item of display-info and label-edit notifications, which have no old and new
    // pair.
    HTREEITEM newItem = nullptr;
    UINT oldState = 0;
    UINT newState = 0;
    LPARAM oldParam = 0;
    LPARAM newParam = 0;
    // The drag point of an NMTREEVIEW, or the position carried by a recorded WM_CONTEXTMENU.
    POINT drag{0, 0};
    std::string text;  // the label of display-info and label-edit notifications
    // Tells a null text pointer from an empty label, since text is empty in both cases.
    bool textNull = false;
    WORD vkey = 0;    // TVN_KEYDOWN
    DWORD stage = 0;  // NM_CUSTOMDRAW
    DWORD_PTR spec = 0;
    UINT itemState = 0;
    int level = 0;
    UINT mask = 0;
};

constexpr UINT kContextMenu = 0xC0DE;  // recorded in place of WM_CONTEXTMENU

class TreeTest : public ::testing::Test {
protected:
    HWND top = nullptr;
    HWND tree = nullptr;
    std::vector<Note> notes;
    // Answers by notification code; the default is 0.
    std::map<UINT, std::function<LRESULT(NMHDR*)>> answers;

    void SetUp() override {
        // Set before the window exists because ParentProc can already be called during creation.
        current_ = this;
        WNDCLASS wc{};
        wc.lpfnWndProc = &TreeTest::ParentProc;
        wc.lpszClassName = "TreeParent";
        // A class brush given as a system colour is passed as its index plus one, so that index 0
        // is not taken for no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        RegisterClass(&wc);
        top = CreateWindowEx(0, "TreeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 320, nullptr, nullptr, nullptr,
                             nullptr);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        // Destroying the popup takes the tree with it. current_ is still set here, so
        // notifications sent meanwhile are recorded; a test may also have destroyed the popup
        // itself.
        if (IsWindow(top)) DestroyWindow(top);
        current_ = nullptr;
    }

    HWND MakeTree(DWORD style, int width = 200, int height = 200, int x = 10, int y = 10) {
        // For a child window the menu argument is the control's identifier, so 77 comes back as
        // idFrom.
        tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | style, x, y, width, height, top,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), nullptr, nullptr);
        EXPECT_NE(tree, nullptr);
        WinPumpMessages();
        // Drops whatever creation and the first paint reported, so tests start from an empty list.
        notes.clear();
        return tree;
    }

    HTREEITEM Add(HTREEITEM parent, const char* text, LPARAM data = 0, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCT is{};
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<LPSTR>(text);
        is.item.lParam = data;
        return TreeView_InsertItem(tree, &is);
    }

    std::string Text(HTREEITEM h) {
        char buffer[128] = {};
        TVITEM it{};
        it.mask = TVIF_TEXT;
        it.hItem = h;
        it.pszText = buffer;
        it.cchTextMax = sizeof(buffer);
        // The marker keeps a failed lookup apart from an item whose label is empty.
        if (!TreeView_GetItem(tree, &it)) return "<none>";
        return buffer;
    }

    // Labels of the rows on show, top to bottom, walked with TVGN_NEXTVISIBLE.
    std::string Shown() {
        // Labels are joined by single spaces: rows Alpha and Bravo give "Alpha Bravo", and an
        // empty tree gives "".
        std::string out;
        for (HTREEITEM h = TreeView_GetRoot(tree); h; h = TreeView_GetNextVisible(tree, h))
            out += (out.empty() ? "" : " ") + Text(h);
        return out;
    }

    // Keeps the order of arrival. A list passed by the caller replaces the default, so custom-draw
    // codes come back unless it names them too.
    std::vector<UINT> Codes(std::initializer_list<UINT> skip = {NM_CUSTOMDRAW}) const {
        std::vector<UINT> out;
        for (const Note& n : notes)
            if (std::find(skip.begin(), skip.end(), n.code) == skip.end()) out.push_back(n.code);
        return out;
    }
    // Returns copies, which stay usable after notes is cleared.
    std::vector<Note> Of(UINT code) const {
        std::vector<Note> out;
        for (const Note& n : notes)
            if (n.code == code) out.push_back(n);
        return out;
    }

    // Screen point of a client point of the tree.
    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(tree, &p);
        return p;
    }
    // Takes client coordinates of the tree but injects screen ones. Press and release are both
    // injected before the messages are pumped.
    void Click(int x, int y, int button = 1) {
        POINT p = Screen(x, y);
        WinInjectMouse(p.x, p.y, button, true);
        WinInjectMouse(p.x, p.y, button, false);
        WinPumpMessages();
    }
    void Key(int vk) {
        WinInjectKey(vk, true);
        WinInjectKey(vk, false);
        WinPumpMessages();
    }
    // The centre of an item's row part, from TVM_GETITEMRECT.
    POINT LabelCentre(HTREEITEM h) {
        RECT r{};
        // TRUE asks for the rectangle of the label text alone instead of the whole row.
        EXPECT_TRUE(TreeView_GetItemRect(tree, h, &r, TRUE));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The tree's pixel at a client point, 0xRRGGBB, read afresh.
    std::uint32_t Px(int x, int y) {
        POINT p{x, y};
        // Pixels are read from the popup, so the point is moved into its coordinates: in a
        // borderless tree placed at 10, 10, client point 5, 5 becomes 15, 15.
        MapWindowPoints(tree, top, &p, 1);
        return wtest::Pixel(top, p.x, p.y);
    }
    // The tree's pixels read once, for looking over whole areas.
    struct Shot {
        std::vector<std::uint32_t> px;
        int width = 0, height = 0;
        // Where the tree's client area begins within the popup's pixels.
        POINT origin{0, 0};
        std::uint32_t At(int x, int y) const {
            x += origin.x;
            y += origin.y;
            // Bounds are those of the popup, not the tree. This value cannot be mistaken for a
            // pixel, because real ones have their top byte masked off.
            if (x < 0 || y < 0 || x >= width || y >= height) return 0xDEADBEEF;
            // Rows are stored one after another: with a width of 320, popup point 15, 15 is index
            // 15 × 320 + 15 = 4815.
            return px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFFu;
        }
    };
    // The result is a snapshot; later painting needs a new Take.
    Shot Take() {
        Shot s;
        WinReadWindowPixels(top, &s.px, &s.width, &s.height);
        MapWindowPoints(tree, top, &s.origin, 1);
        return s;
    }

private:
    // Links the static window procedure to the running test; null outside SetUp to TearDown.
    static inline TreeTest* current_ = nullptr;

    // Copies the fields out because the structure behind hdr is only valid during the
    // notification. The caller must have checked current_.
    static void Record(NMHDR* hdr) {
        Note n;
        n.code = hdr->code;
        n.idFrom = hdr->idFrom;
        switch (hdr->code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_BEGINDRAG:
        case TVN_BEGINRDRAG:
        case TVN_DELETEITEM: {
            auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
            n.action = nm->action;
            n.oldItem = nm->itemOld.hItem;
            n.newItem = nm->itemNew.hItem;
            n.oldState = nm->itemOld.state;
            n.newState = nm->itemNew.state;
            n.oldParam = nm->itemOld.lParam;
            n.newParam = nm->itemNew.lParam;
            n.drag = nm->ptDrag;
            // A deletion describes its item in itemOld, so the mask is taken from there.
            n.mask = hdr->code == TVN_DELETEITEM ? nm->itemOld.mask : nm->itemNew.mask;
            break;
        }
        case TVN_GETDISPINFO:
        case TVN_SETDISPINFO:
        case TVN_BEGINLABELEDIT:
        case TVN_ENDLABELEDIT: {
            auto* di = reinterpret_cast<NMTVDISPINFO*>(hdr);
            n.newItem = di->item.hItem;
            n.newParam = di->item.lParam;
            n.mask = di->item.mask;
            n.textNull = di->item.pszText == nullptr;
            // For TVN_GETDISPINFO the text pointer is a buffer for the owner to fill, so its
            // contents are not read.
            if (di->item.pszText && hdr->code != TVN_GETDISPINFO) n.text = di->item.pszText;
            break;
        }
        case TVN_KEYDOWN:
            n.vkey = reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey;
            break;
        case NM_CUSTOMDRAW: {
            auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
            n.stage = cd->nmcd.dwDrawStage;
            n.spec = cd->nmcd.dwItemSpec;
            n.itemState = cd->nmcd.uItemState;
            n.newParam = cd->nmcd.lItemlParam;
            n.level = cd->iLevel;
            break;
        }
        default:
            break;
        }
        current_->notes.push_back(n);
    }

    static LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_NOTIFY && current_) {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            // Recording comes before the answer, so the note shows the values as sent even if the
            // answer function changes the structure.
            Record(hdr);
            auto it = current_->answers.find(hdr->code);
            return it == current_->answers.end() ? 0 : it->second(hdr);
        }
        if (m == WM_CONTEXTMENU && current_) {
            Note n;
            n.code = kContextMenu;
            // These macros keep the sign, so an lParam of -1 gives the point -1, -1 and not 65535,
            // 65535.
            n.drag = POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            current_->notes.push_back(n);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    }
};

}  // namespace tvtest
