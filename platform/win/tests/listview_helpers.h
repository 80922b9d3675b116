// Shared by the list view and header tests: a parent window that records the
// notifications of its controls (copying what their records point to) and
// answers them as a test asks, plus mouse and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "win/commctrl.h"

namespace lvtest {

// One notification flattened into plain values, so a test can read it after the control's own
// record is gone. Record fills just the fields its branch for the code knows and the rest keep
// these defaults, so an item of 0 may also mean not filled in.
struct Note {
    HWND from = nullptr;
    UINT_PTR id = 0;
    UINT code = 0;
    // For LVN_KEYDOWN this holds the virtual key code instead.
    int item = 0;     // iItem of the record
    int subItem = 0;  // list view: iSubItem; header: iButton
    UINT newState = 0;
    UINT oldState = 0;
    // The uChanged mask of a list view change; for clicks and LVN_ITEMACTIVATE it carries
    // uKeyFlags.
    UINT changed = 0;
    LPARAM lParam = 0;
    POINT pt{0, 0};
    bool hasItem = false;             // header: pitem was given
    UINT itemMask = 0;                // header: pitem->mask; list view dispinfo: item.mask
    int width = 0;                    // header: pitem->cxy
    int order = 0;                    // header: pitem->iOrder
    std::optional<std::string> text;  // label-edit and dispinfo texts; empty optional: null text
    DWORD stage = 0;                  // custom draw
    DWORD_PTR spec = 0;
    UINT itemState = 0;
};

struct Drawn {
    DRAWITEMSTRUCT dis;
};

// One vector serves the whole test program, since the function is inline. A push may move its
// elements, so keep no references across pumped messages.
inline std::vector<Note>& Notes() {
    static std::vector<Note> v;
    return v;
}
inline std::vector<Drawn>& DrawItems() {
    static std::vector<Drawn> v;
    return v;
}
// Answers by notification code; the record may be changed in place.
inline std::map<UINT, std::function<LRESULT(NMHDR*)>>& Answers() {
    static std::map<UINT, std::function<LRESULT(NMHDR*)>> m;
    return m;
}
inline std::function<void(const DRAWITEMSTRUCT*)>& DrawItemHandler() {
    static std::function<void(const DRAWITEMSTRUCT*)> f;
    return f;
}

// Codes are negative numbers held in an unsigned type, so the range looks reversed: -300 is the
// upper bound and -399 the lower. A code of -302 passes both tests, while -108 is larger than the
// upper bound and fails.
inline bool IsHeaderCode(UINT code) { return code <= 0u - 300u && code >= 0u - 399u; }

inline void Record(NMHDR* nm) {
    Note n;
    n.from = nm->hwndFrom;
    n.id = nm->idFrom;
    n.code = nm->code;
    char cls[64] = {};
    GetClassName(nm->hwndFrom, cls, sizeof(cls));
    // The sender's class decides how the record is cast, because NM_CLICK and its kin come with a
    // different record from a list view than from other controls. If the class name can't be read,
    // cls stays empty and the sender counts as no header.
    bool header = std::string(cls) == WC_HEADERA;
    if (nm->code == NM_CUSTOMDRAW) {
        auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(nm);
        n.stage = cd->dwDrawStage;
        n.spec = cd->dwItemSpec;
        n.itemState = cd->uItemState;
        n.lParam = cd->lItemlParam;
    } else if (!header &&
               (nm->code == LVN_BEGINLABELEDITA || nm->code == LVN_ENDLABELEDITA || nm->code == LVN_GETDISPINFOA)) {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
        n.item = di->item.iItem;
        n.subItem = di->item.iSubItem;
        n.itemMask = di->item.mask;
        n.lParam = di->item.lParam;
        // LPSTR_TEXTCALLBACKA is a marker, not an address, and must not be read as a string. It
        // leaves text empty, as a null pointer does.
        if (di->item.pszText && di->item.pszText != LPSTR_TEXTCALLBACKA) n.text = std::string(di->item.pszText);
    } else if (!header && (nm->code == NM_CLICK || nm->code == NM_DBLCLK || nm->code == NM_RCLICK ||
                           nm->code == NM_RDBLCLK || nm->code == LVN_ITEMACTIVATE)) {
        auto* ia = reinterpret_cast<NMITEMACTIVATE*>(nm);
        n.item = ia->iItem;
        n.subItem = ia->iSubItem;
        n.pt = ia->ptAction;
        n.lParam = ia->lParam;
        n.changed = ia->uKeyFlags;
    } else if (!header && nm->code == LVN_KEYDOWN) {
        n.item = reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey;
    } else if (!header && nm->code <= LVN_ITEMCHANGING && nm->code >= LVN_BEGINRDRAG) {
        // The unsigned codes run down from LVN_ITEMCHANGING (-100) to LVN_BEGINRDRAG (-111). The
        // label-edit codes -105 and -106 fall in between but carry another record, so their branch
        // has to come first.
        auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
        n.item = lv->iItem;
        n.subItem = lv->iSubItem;
        n.newState = lv->uNewState;
        n.oldState = lv->uOldState;
        n.changed = lv->uChanged;
        n.lParam = lv->lParam;
        n.pt = lv->ptAction;
    } else if (header && IsHeaderCode(nm->code) && nm->code != HDN_GETDISPINFOA) {
        auto* h = reinterpret_cast<NMHEADERA*>(nm);
        n.item = h->iItem;
        n.subItem = h->iButton;
        if (h->pitem) {
            n.hasItem = true;
            n.itemMask = h->pitem->mask;
            n.width = h->pitem->cxy;
            n.order = h->pitem->iOrder;
        }
    }
    Notes().push_back(n);
}

inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(l);
        // Recording comes before answering, so the note shows what the control sent, without the
        // changes an answer makes in place, and it exists even if the answer destroys the sender.
        // An answer must not call Reset or MakeParent, which would destroy the function while it
        // runs.
        Record(nm);
        auto it = Answers().find(nm->code);
        if (it != Answers().end()) return it->second(nm);
        return 0;
    }
    if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        DrawItems().push_back(Drawn{*dis});
        if (DrawItemHandler()) DrawItemHandler()(dis);
        return TRUE;
    }
    return DefWindowProc(h, m, w, l);
}

// MakeParent calls this, so answers and the draw handler must be set after the parent is made, or
// they are lost.
inline void Reset() {
    Notes().clear();
    DrawItems().clear();
    Answers().clear();
    DrawItemHandler() = nullptr;
}

// A borderless top-level parent at the screen's origin, so that client,
// window and screen coordinates agree.
inline HWND MakeParent(int w = 400, int h = 300) {
    // The initialiser runs once per process, since registering the same class name again would
    // fail. A failure is remembered for later calls too.
    static bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "LvTestParent";
        return RegisterClass(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    Reset();
    return CreateWindowEx(0, "LvTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
}

// An empty list lets every code through. Order and repeats are kept, so comparing the result with
// a vector checks both sequence and counts.
inline std::vector<UINT> Codes(std::initializer_list<UINT> only = {}) {
    std::vector<UINT> out;
    for (const Note& n : Notes())
        if (only.size() == 0 || std::find(only.begin(), only.end(), n.code) != only.end()) out.push_back(n.code);
    return out;
}

inline std::vector<Note> NotesOf(UINT code) {
    std::vector<Note> out;
    for (const Note& n : Notes())
        if (n.code == code) out.push_back(n);
    return out;
}

// Screen point of a client point of a window.
inline POINT Screen(HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
}

// Unlike Click, this doesn't pump messages, so a test can choose whether several events are
// handled together or one at a time.
inline void Press(HWND h, int x, int y, int button = 1) {
    POINT p = Screen(h, x, y);
    WinInjectMouse(p.x, p.y, button, true);
}
inline void Release(HWND h, int x, int y, int button = 1) {
    POINT p = Screen(h, x, y);
    WinInjectMouse(p.x, p.y, button, false);
}
inline void MoveTo(HWND h, int x, int y) {
    POINT p = Screen(h, x, y);
    WinInjectMouse(p.x, p.y, 0, false);
}
inline void Click(HWND h, int x, int y, int button = 1) {
    Press(h, x, y, button);
    Release(h, x, y, button);
    WinPumpMessages();
}
inline void Key(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
    WinPumpMessages();
}

// A COLORREF keeps red in its low byte, the surface keeps it in the third: 0x00563412 becomes
// 0x00123456.
constexpr std::uint32_t Rgb(COLORREF c) {
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// The pixels of a window's top-level surface, read once and addressed in the
// window's client coordinates (0x00RRGGBB).
class Shot {
public:
    explicit Shot(HWND h) {
        HWND top = GetAncestor(h, GA_ROOT);
        RECT wr{};
        GetWindowRect(top, &wr);
        POINT o{0, 0};
        ClientToScreen(h, &o);
        // The offset from the surface's corner to the client's corner: 10 and 20 for a borderless
        // list at (10, 20) in a parent from MakeParent.
        dx_ = o.x - wr.left;
        dy_ = o.y - wr.top;
        WinReadWindowPixels(top, &px_, &w_, &h2_);
    }
    std::uint32_t At(int x, int y) const {
        int sx = x + dx_, sy = y + dy_;
        // The value outside the surface has a nonzero top byte, while real pixels have theirs
        // masked off, so no colour passed to Count can match it.
        if (sx < 0 || sy < 0 || sx >= w_ || sy >= h2_) return 0xDEADBEEF;
        return px_[static_cast<size_t>(sy) * static_cast<size_t>(w_) + static_cast<size_t>(sx)] & 0x00FFFFFFu;
    }
    int Count(RECT r, COLORREF c) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(x, y) == Rgb(c);
        return n;
    }

    // Text is drawn with grey edges: ink is any pixel with every channel below 0x80.
    bool Dark(int x, int y) const {
        std::uint32_t p = At(x, y);
        return p != 0xDEADBEEF && ((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80;
    }
    int CountDark(RECT r) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += Dark(x, y);
        return n;
    }

private:
    std::vector<std::uint32_t> px_;
    int w_ = 0, h2_ = 0, dx_ = 0, dy_ = 0;
};

// ---------------------------------------------------------------- list views

inline HWND MakeList(HWND parent, DWORD style, int x = 0, int y = 0, int w = 300, int h = 200, int id = 5) {
    return CreateWindowEx(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

inline int AddColumn(HWND list, const char* title, int width, int fmt = LVCFMT_LEFT) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    c.pszText = const_cast<LPSTR>(title);
    c.cx = width;
    c.fmt = fmt;
    // The header's current count is the index after the last column, so columns are appended in
    // call order.
    return ListView_InsertColumn(list, Header_GetItemCount(ListView_GetHeader(list)), &c);
}

inline int AddItem(HWND list, const char* text, LPARAM data = 0, int at = -1) {
    LVITEMA it{};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    it.iItem = at < 0 ? ListView_GetItemCount(list) : at;
    it.pszText = const_cast<LPSTR>(text);
    it.lParam = data;
    return ListView_InsertItem(list, &it);
}

inline std::string TextOf(HWND list, int i, int sub = 0) {
    char buf[128] = {};
    ListView_GetItemText(list, i, sub, buf, sizeof(buf));
    return buf;
}

inline std::vector<std::string> Labels(HWND list) {
    std::vector<std::string> out;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) out.push_back(TextOf(list, i));
    return out;
}

inline std::vector<int> SelectedItems(HWND list) {
    std::vector<int> out;
    // The search starts after the index it is given, so -1 includes row 0 and passing i moves on.
    // Results come in rising row order, whatever order the rows were selected in.
    for (int i = ListView_GetNextItem(list, -1, LVNI_SELECTED); i >= 0;
         i = ListView_GetNextItem(list, i, LVNI_SELECTED))
        out.push_back(i);
    return out;
}

inline RECT ItemRectOf(HWND list, int i, int code = LVIR_BOUNDS) {
    RECT r{};
    EXPECT_TRUE(ListView_GetItemRect(list, i, &r, code));
    return r;
}

// The centre of an item's label, for clicks.
inline POINT LabelPoint(HWND list, int i) {
    RECT r = ItemRectOf(list, i, LVIR_LABEL);
    // Four pixels inside the left edge, so that short text is hit too, and half way down: a label
    // from (10, 20) to (100, 40) gives (14, 30).
    return POINT{r.left + 4, (r.top + r.bottom) / 2};
}

}  // namespace lvtest
