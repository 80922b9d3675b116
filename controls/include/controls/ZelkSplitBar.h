// ZelkSplitBar: a thin child window that the user drags to divide its
// parent's area. It moves itself and tells its parent through WM_NOTIFY
// (a plain NMHDR, the bar's id as wParam) when a drag begins (code 1, sent
// twice), while it moves in live mode (2, each move) and when it ends (3,
// sent twice); the parent lays its panes out from the bar's position.
#pragma once

#include "controls/ZelkControl.h"

class ZELKCTL_API ZelkSplitBar : public CWnd, public ZelkControl {
public:
    // Bits of the style word given to the constructor.
    static constexpr DWORD kVertical = 1;      // moves left and right; else a horizontal bar moving up and down
    static constexpr DWORD kUpDownCursor = 2;  // shows the up-down sizing cursor
    static constexpr DWORD kLiveDrag = 4;      // follows the mouse and reports each move; else outline drag

    // Notification codes.
    static constexpr UINT kDragBegins = 1;
    static constexpr UINT kMoved = 2;
    static constexpr UINT kDragEnds = 3;

    // Dragging bit in the state flags.
    static constexpr DWORD kDragging = 1;

    explicit ZelkSplitBar(DWORD dragStyle = 0);
    ~ZelkSplitBar() override;

    // The rectangle's extent across the bar is replaced by the bar's size.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetSize() const { return m_size; }
    // Before Create, only stores the size Create then uses.
    void SetSize(int size);
    void SetDragStyle(int style) { m_dragStyle = static_cast<DWORD>(style); }
    int GetDragStyle() const { return static_cast<int>(m_dragStyle); }

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

private:
    void Notify(UINT code);
    // Where the bar goes for a mouse point of its client area (parent coordinates).
    CRect DragRect(CPoint point) const;
    void DrawOutline(const RECT* rect, const RECT* last);

    DWORD m_dragStyle;
    int m_size = 4;
    CRect m_lastRect;  // the outline drawn last, parent coordinates
};
