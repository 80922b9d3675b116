// ZelkTrackCtrl: a two-pane list of named items, each holding named
// sub-items (tracks). The left pane shows item names with an expand glyph
// and, for expanded items, the sub-item names right-aligned against the
// split bar; the right pane gives every sub-item a horizontal band that a
// host-supplied draw function paints. An embedded vertical ZelkSplitBar
// (child 101) divides the panes and a vertical scroll bar (child 102) on the
// left edge scrolls the rows; a hidden ZelkEdit (child 105) serves the host
// as an inline name editor.
//
// Clicks, double clicks and drags of the three mouse buttons reach the
// parent as WM_NOTIFY with the control's id as wParam and a ZELKTRACKNMHDR
// filled from a hit test at the mouse point.
//
// Indexes are checked: an index out of range makes a query answer -1 or
// null and an operation do nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/ZelkControl.h"
#include "controls/ZelkEdit.h"
#include "controls/ZelkSplitBar.h"
#include "mfc/afxcmn.h"

class ZelkTrackCtrl;

// Paints one sub-item's band in the right pane. Called while painting, with
// the band in the coordinates of the off-screen bitmap, the DC clipped to
// the band and its text and back colours set to the control's.
using ZelkTrackDrawFunction = void (*)(ZelkTrackCtrl* ctrl, int item, int subItem, CDC* dc, RECT band, void* data);

// The notification record. The fields after the standard header are 32-bit
// as they always were; the header's window handle and id are pointer-sized
// here (see NMHDR).
struct ZELKTRACKNMHDR {
    NMHDR hdr;
    std::int32_t item;     // item under the mouse, -1 if none
    std::int32_t subItem;  // sub-item under the mouse, -1 if none
    std::int32_t pointX;   // mouse position in the control's client coordinates
    std::int32_t pointY;
    std::int32_t trackX;  // pointX - right edge of the split bar + sub-item horizontal offset
    std::int32_t trackY;  // pointY - top of the hit item's row (pointY when no item is hit)
};

class ZELKCTL_API ZelkTrackCtrl : public CWnd, public ZelkControl {
public:
    // Child ids.
    static constexpr UINT kSplitBarId = 101;
    static constexpr UINT kScrollBarId = 102;
    static constexpr UINT kNameEditId = 105;

    // Notification codes: click (on release without a drag), double click,
    // begin drag, drag (each move while dragging) and end drag, for the
    // left, middle and right buttons.
    static constexpr UINT kLeftClick = 1, kMiddleClick = 2, kRightClick = 3;
    static constexpr UINT kLeftDoubleClick = 4, kMiddleDoubleClick = 5, kRightDoubleClick = 6;
    static constexpr UINT kLeftBeginDrag = 7, kLeftDrag = 8, kLeftEndDrag = 9;
    static constexpr UINT kMiddleBeginDrag = 10, kMiddleDrag = 11, kMiddleEndDrag = 12;
    static constexpr UINT kRightBeginDrag = 13, kRightDrag = 14, kRightEndDrag = 15;
    // The name editor lost the focus: sent to the owner (else the parent)
    // with wParam 0; the record holds the edited item and sub-item only.
    static constexpr UINT kNameEditDone = 19;

    // Parts answered by HitTest.
    static constexpr UINT kPartNone = 0;
    static constexpr UINT kPartGlyph = 1;
    static constexpr UINT kPartName = 2;
    static constexpr UINT kPartSubItemName = 3;
    static constexpr UINT kPartTrack = 4;

    // SelectItem and SelectSubItem flags.
    static constexpr UINT kSelectRepaint = 1;
    static constexpr UINT kSelectOn = 2;
    static constexpr UINT kSelectOff = 4;
    static constexpr UINT kSelectKeepOthers = 8;  // SelectItem only: else every item is deselected first
    // Expand flags.
    static constexpr UINT kExpand = 1;
    static constexpr UINT kCollapse = 2;
    static constexpr UINT kToggle = 4;
    static constexpr UINT kExpandRelayout = 8;  // redo the scroll bar and repaint

    // Item flags.
    static constexpr DWORD kItemExpanded = 1;
    static constexpr DWORD kItemSelected = 2;

    // Pressed buttons in the state flags.
    static constexpr DWORD kLeftButton = 1;
    static constexpr DWORD kMiddleButton = 2;
    static constexpr DWORD kRightButton = 4;

    ZelkTrackCtrl();
    // Deletes every item before the children go.
    ~ZelkTrackCtrl() override;

    // Creates the window with the style plus a border, the split bar at half
    // the client width, the scroll bar and the hidden name editor. FALSE when
    // the window or the split bar cannot be made.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The font becomes the control font, and the window hears WM_SETFONT.
    void SetFont(CFont* font, BOOL redraw = TRUE);

    // The heights only take effect for rows added afterwards: set them first.
    int GetItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height) { m_itemHeight = height; }
    int GetSubItemHeight() const { return m_subItemHeight; }
    void SetSubItemHeight(int height) { m_subItemHeight = height; }

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The name is copied. -1 when it is null.
    int AddItem(const char* name, void* data);
    void RemoveItem(int item);
    void DeleteAllItem();
    char* GetItemText(int item);
    void SetItemData(int item, void* data);
    void* GetItemData(int item);

    int GetSubItemCount(int item);
    // The name (may be null) is copied. -1 when the item is out of range.
    int AddSubItem(int item, const char* name, void* data);
    void RemoveSubItem(int item, int subItem);
    char* GetSubItemText(int item, int subItem);
    void SetSubItemData(int item, int subItem, void* data);
    void* GetSubItemData(int item, int subItem);
    // A sub-item without a function of its own is painted by the default one.
    void SetSubItemDrawFunction(int item, int subItem, ZelkTrackDrawFunction function, void* data);
    void SetSubItemDefaultDrawFunction(ZelkTrackDrawFunction function, void* data);

    // The item whose row holds the point, or -1; `part` gets a kPart* value,
    // `subItem` the sub-item line under the point for parts 3 and 4 (else
    // -1), `rowRect` the row. Any of them may be null.
    int HitTest(POINT point, UINT* part, int* subItem, RECT* rowRect);

    void SelectItem(int item, UINT flags);
    void SelectSubItem(int item, int subItem, UINT flags);
    void Expand(int item, UINT flags);

    // Enters only the track x of notifications; draw functions read it themselves.
    void SetSubItemHOffset(int offset) { m_subItemHOffset = offset; }
    int GetSubItemHOffset() const { return m_subItemHOffset; }

    // The split bar's left edge in client coordinates.
    void SetSplitBarPosition(int x);
    int GetSplitBarPosition() const;
    ZelkSplitBar* GetSplitBar() { return &m_splitBar; }

    // Searches from `start`: by name and data together, by name only (null
    // data), by data only (null name); -1 when nothing matches.
    int FindItem(const char* name, void* data, int start);
    int FindSubItem(int item, const char* name, void* data, int start);

    // None of these repaints.
    void SwapItems(int first, int second);
    // Takes the item out at `from` and inserts it so that it ends at index `to`.
    void MoveItem(int from, int to);
    void SwapSubItems(int item, int first, int second);
    void MoveSubItem(int item, int from, int to);

    // Records what is edited; the host places the editor and moves its text.
    void EditItemName(int item);
    void EditSubItemName(int item, int subItem);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKillFocus(CWnd* newWnd) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMButtonDown(UINT flags, CPoint point) override;
    void OnMButtonUp(UINT flags, CPoint point) override;
    void OnMButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct SubItem {
        std::unique_ptr<char[]> name;  // null when added without one
        void* data = nullptr;
        DWORD flags = 0;
        void* drawData = nullptr;
        ZelkTrackDrawFunction draw = nullptr;
    };
    struct Item {
        std::unique_ptr<char[]> name;
        std::vector<std::unique_ptr<SubItem>> subItems;
        void* data = nullptr;
        DWORD flags = kItemExpanded;
    };
    struct Panes {
        CRect left, right;
    };

    bool ValidItem(int item) const { return item >= 0 && item < static_cast<int>(m_items.size()); }
    SubItem* Sub(int item, int subItem);
    int RowHeight(const Item& item) const;
    void SetExpanded(Item& item, bool expanded);
    Panes PaneRects() const;
    CRect SplitBarRect() const;
    void LayoutScrollBar();
    void ScrollTo(int position);

    void DrawRow(CDC* dc, int index, const CRect& left, const CRect& right, CBrush* back, bool focused);
    void DrawGlyph(CDC* dc, const Item& item, const CRect& left) const;

    void Press(DWORD button, CPoint point);
    void Release(DWORD button, CPoint point);
    void Click(UINT code, CPoint point);
    void DoubleClick(UINT code, CPoint point);
    LRESULT Notify(UINT code, CPoint point);

    ZelkSplitBar m_splitBar;
    CScrollBar m_scrollBar;
    ZelkEdit m_nameEdit;
    std::vector<std::unique_ptr<Item>> m_items;

    int m_itemHeight = 20;
    int m_subItemHeight = 20;
    int m_scrollBarWidth = 0;  // 0 while the scroll bar is hidden
    int m_bottomMargin = 0;
    int m_contentHeight = 0;
    int m_scrollPos = 0;

    ZelkTrackDrawFunction m_defaultDraw = nullptr;
    void* m_defaultDrawData = nullptr;
    int m_subItemHOffset = 0;

    int m_currentItem = -1;
    int m_currentSubItem = -1;

    int m_dragState = 0;  // 0 idle, 1 a button is down, 2 dragging
    CPoint m_pressPoint;

    int m_editedItem = -1;
    int m_editedSubItem = -1;
};
