// Inside the tree view ("SysTreeView32"): the items, the rows on show, and
// the control's state. The window procedure (TreeViewProc.cpp) decodes each
// message and calls one operation here; items and walks are in
// TreeViewItems.cpp, the rows, scrolling, expanding and selecting in
// TreeViewView.cpp, drawing in TreeViewPaint.cpp, and mouse, keys and label
// editing in TreeViewInput.cpp.
//
// Anything the control keeps across a notification (the caret, the drop
// target, the edited item) is kept as a handle and looked up again: the
// owner may delete items, or the control itself, while it answers.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/commctrl.h"

namespace winsys::tree {

// cChildren of an item that never set it: the item has children when it
// really has some.
constexpr int kChildrenAuto = -2;

// Space each side of an item's label text.
constexpr int kLabelPadding = 2;

struct Item {
    HTREEITEM handle = nullptr;
    Item* parent = nullptr;  // the hidden root for top-level items
    Item* next = nullptr;
    Item* prev = nullptr;
    Item* first = nullptr;
    Item* last = nullptr;
    std::string text;
    bool textCallback = false;
    int image = 0;
    int selectedImage = 0;
    UINT state = 0;
    int children = kChildrenAuto;  // 0, 1, I_CHILDRENCALLBACK or kChildrenAuto
    LPARAM param = 0;
    int depth = 0;       // 0 for top-level items
    int row = -1;        // place among the rows on show; -1 while hidden
    int textWidth = -1;  // label text width, -1 until measured
};

// Where the parts of a shown row lie, in client coordinates.
struct Row {
    int top = 0;
    int bottom = 0;
    int slots = 0;      // indent columns left of the content
    int slotLeft = 0;   // the item's own column (button and line), when slots > 0
    int stateLeft = 0;  // state image (empty when none)
    int stateRight = 0;
    int imageLeft = 0;  // normal image (empty when none)
    int imageRight = 0;
    int labelLeft = 0;
    int labelRight = 0;
};

class Tree {
public:
    explicit Tree(HWND hwnd);
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    HWND hwnd;
    bool destroyed = false;

    // ---- items and walks (TreeViewItems.cpp)
    Item* Find(HTREEITEM h) const;  // a live item, or null
    // The parent named by an insert or sort: null and TVI_ROOT are the root.
    Item* FindParent(HTREEITEM h);
    HTREEITEM Insert(const TVINSERTSTRUCTA* is);
    BOOL Delete(HTREEITEM h);
    BOOL GetItem(TVITEMA* out);
    BOOL SetItem(const TVITEMA* in);
    UINT GetItemState(HTREEITEM h, UINT mask) const;
    HTREEITEM GetNext(HTREEITEM h, UINT code);
    BOOL SortChildren(HTREEITEM parent, BOOL recurse, const TVSORTCB* cb);
    UINT Count() const { return static_cast<UINT>(items_.size()); }
    bool HasChildren(Item* it);  // asks the owner for I_CHILDRENCALLBACK
    std::string TextOf(Item* it);
    int ImageOf(Item* it, bool selected);
    std::string searchText;  // type-ahead (TVM_GETISEARCHSTRING)

    // ---- rows, geometry, scrolling, expanding, selecting (TreeViewView.cpp)
    void SetFont(HFONT font, bool redraw);
    HFONT Font() const { return font_; }
    void MetricsChanged();  // font, image lists or style changed
    // The TVS_* bits, read again when the style changes.
    DWORD Style() const { return style_; }
    void StyleChanged() { style_ = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0xFFFF; }
    int ItemHeight() const { return itemHeight_; }
    int SetItemHeight(int cy);
    int Indent() const { return indent_; }
    void SetIndent(int indent);
    HIMAGELIST ImageList(int which) const { return which == TVSIL_STATE ? stateList_ : normalList_; }
    HIMAGELIST SetImageList(int which, HIMAGELIST list);
    COLORREF GetColor(int which) const;  // 0 background, 1 text, 2 lines; -1 when the default
    COLORREF SetColor(int which, COLORREF c);
    COLORREF BkColor() const;
    COLORREF TextColor() const;
    COLORREF LineColor() const;

    const std::vector<Item*>& Rows();
    Row RowOf(Item* it);  // call with the rows built
    int TopRow() {
        Rows();
        return top_;
    }
    int PageRows() const;  // rows that fit whole
    BOOL GetItemRect(HTREEITEM h, bool textOnly, RECT* out);
    HTREEITEM HitTest(TVHITTESTINFO* info);
    BOOL Expand(HTREEITEM h, UINT code, bool byUser);
    BOOL Select(HTREEITEM h, UINT code, UINT action);
    BOOL EnsureVisible(HTREEITEM h);
    void ScrollTo(int row, int x);
    void OnScroll(int bar, WORD request, WORD thumb = 0);
    void OnWheel(int delta);
    void OnSize();
    void SetRedraw(bool on);
    // Structure changed: rows, scroll bars and repaint. `keepWidth` when the
    // change can only have widened the content (an item added).
    void Relayout(bool keepWidth = false);
    // Rows came: the rows and bars are worked out once the messages of the
    // moment are through (kPostedLayout), so that adding items one by one
    // does not lay the whole tree out each time.
    void RowsAdded();
    void PostedLayout();
    void InvalidateItem(Item* it);
    bool Focused() const { return focused_; }
    void SetFocused(bool f);
    HTREEITEM caret = nullptr;
    HTREEITEM dropHilite = nullptr;

    // ---- drawing (TreeViewPaint.cpp)
    void Paint();
    void EraseBackground(HDC dc);
    HIMAGELIST CreateDragImage(HTREEITEM h);
    int MeasureText(Item* it);

    // ---- input and label editing (TreeViewInput.cpp)
    void OnButtonDown(bool right, POINT pt);
    void OnDoubleClick(bool right, POINT pt);
    void OnKeyDown(int vk);
    void OnChar(char ch);
    void OnTimer(UINT_PTR id);
    HWND EditLabel(HTREEITEM h);
    BOOL EndEdit(bool cancel);
    HWND EditControl() const { return edit_; }

    // ---- notifications
    LRESULT Notify(NMHDR* hdr, UINT code);
    LRESULT NotifyTree(UINT code, UINT action, Item* oldItem, Item* newItem, POINT drag = POINT{0, 0});
    static void FillItem(TVITEMA& out, Item* it, UINT mask);
    void DestroyAll();  // WM_DESTROY: every item goes, with TVN_DELETEITEM

private:
    friend LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);

    Item* NewItem();
    void Link(Item* parent, Item* item, HTREEITEM after);
    void Unlink(Item* item);
    void Free(Item* item);
    bool HoldsWidest(Item* top);
    void InsertSorted(Item* parent, Item* item);
    void SortLevel(Item* parent, bool recurse, const TVSORTCB* cb);
    void ApplyDispInfo(Item* it, const TVITEMA& answer);
    TVITEMA AskDispInfo(Item* it, UINT mask, char* buffer, int size);

    void BuildRows();
    void AddRows(Item* parent);
    void ClampTop();
    void UpdateScrollBars();
    int ContentWidth();
    int ItemRight(Item* it);  // the label's right edge, in content coordinates
    void NoteWidth(int right);
    bool SetBarInfo(int bar, const SCROLLINFO& info);  // false when nothing changed
    int DefaultItemHeight();
    void CollapseSelection(Item* collapsed);
    bool DoExpand(Item* it, UINT action, bool notify);
    void ScrollAfterExpand(HTREEITEM h);

    void PaintRow(HDC dc, Item* it, bool notifyItem, HFONT font);
    void DrawLinesAndButton(HDC dc, Item* it, const Row& r, bool hasChildren);
    void DrawLabel(HDC dc, Row& r, const std::string& label, COLORREF text, COLORREF back, HFONT font);
    HFONT BoldFont();

    void StartEditTimer();
    HTREEITEM SearchFrom(HTREEITEM start, const std::string& prefix, bool includeStart);

    std::unordered_map<ULONG_PTR, std::unique_ptr<Item>> items_;
    ULONG_PTR nextHandle_ = 1;
    Item root_;

    std::vector<Item*> rows_;
    bool rowsDirty_ = true;
    int top_ = 0;                  // first row on show
    HTREEITEM topItem_ = nullptr;  // keeps the view still while rows come and go above it
    int xOffset_ = 0;
    int contentWidth_ = 0;  // widest label's right edge over the rows on show
    int widestCount_ = 0;   // rows as wide as that
    bool widthDirty_ = true;
    SCROLLINFO bars_[2] = {};  // what the bars were last given (horizontal, vertical)
    bool redraw_ = true;
    bool layoutPosted_ = false;  // kPostedLayout is on its way
    bool inScrollUpdate_ = false;
    bool focused_ = false;
    DWORD style_ = 0;

    HFONT font_ = nullptr;  // null: the default GUI font
    HFONT bold_ = nullptr;
    int textHeight_ = 0;
    int itemHeight_ = 16;
    int explicitHeight_ = 0;  // set by TVM_SETITEMHEIGHT; 0 for the default
    int indent_ = 19;
    bool explicitIndent_ = false;
    HIMAGELIST normalList_ = nullptr;
    HIMAGELIST stateList_ = nullptr;
    COLORREF colors_[3] = {CLR_NONE, CLR_NONE, CLR_NONE};

    HWND edit_ = nullptr;
    HTREEITEM editItem_ = nullptr;
    WNDPROC editProc_ = nullptr;
    HTREEITEM pendingEdit_ = nullptr;  // the click that may start an edit
    bool suppressChar_ = false;        // TVN_KEYDOWN kept the key from type-ahead
    DWORD searchTime_ = 0;
};

// The control behind a tree view window; null for any other window.
std::shared_ptr<Tree> TreeOf(HWND hwnd);

// Private timer of the click that starts a label edit.
constexpr UINT_PTR kEditTimer = 0x7E01;
// Posted to itself: bring the rows and scroll bars up to date.
constexpr UINT kPostedLayout = WM_USER + 0x7F1;

// Whether `item` is `ancestor` or lies anywhere below it.
inline bool IsBelow(const Item* item, const Item* ancestor) {
    for (const Item* p = item; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

}  // namespace winsys::tree
