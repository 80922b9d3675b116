// The class library's bar controls and image lists: CScrollBar, CImageList,
// CSliderCtrl, CProgressCtrl, CSpinButtonCtrl and CToolTipCtrl, thin
// classes over the window system's controls.
#pragma once

#include "mfc/afxwin.h"
#include "win/commctrl.h"

// ---------------------------------------------------------------- scroll bar

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const { return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS, 0, 0)); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) {
        return static_cast<int>(::SendMessage(m_hWnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    }
    void GetScrollRange(int* minPos, int* maxPos) const {
        ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
    }
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) {
        ::SendMessage(m_hWnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    }
    void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    int GetScrollLimit();
};

// ---------------------------------------------------------------- image list

class CImageList {
public:
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    virtual ~CImageList();  // destroys the attached list

    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // The object attached to a list, or a temporary one that lives until
    // DeleteTempMap (the message loop calls it when idle) and never destroys it.
    static CImageList* FromHandle(HIMAGELIST list);
    static CImageList* FromHandlePermanent(HIMAGELIST list);
    static void DeleteTempMap();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A bitmap resource cut into images cx wide; CLR_NONE for no mask colour.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
    BOOL Create(LPCSTR bitmapName, int cx, int grow, COLORREF mask);
    // One image made of a's image ia with b's image ib over it at (dx, dy).
    BOOL Create(CImageList& a, int ia, CImageList& b, int ib, int dx, int dy);
    // A copy of another list.
    BOOL Create(CImageList* source);

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    BOOL SetImageCount(UINT count) { return ImageList_SetImageCount(m_hImageList, count); }
    COLORREF SetBkColor(COLORREF bk) { return ImageList_SetBkColor(m_hImageList, bk); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int index, IMAGEINFO* info) const { return ImageList_GetImageInfo(m_hImageList, index, info); }
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF mask);
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Replace(int index, CBitmap* image, CBitmap* mask);
    int Replace(int index, HICON icon) { return ImageList_ReplaceIcon(m_hImageList, index, icon); }
    HICON ExtractIcon(int index) { return ImageList_GetIcon(m_hImageList, index, ILD_NORMAL); }
    BOOL Draw(CDC* dc, int index, POINT pt, UINT style);
    BOOL SetOverlayImage(int image, int overlay) { return ImageList_SetOverlayImage(m_hImageList, image, overlay); }

    // The drag image.
    BOOL BeginDrag(int image, CPoint hotSpot) { return ImageList_BeginDrag(m_hImageList, image, hotSpot.x, hotSpot.y); }
    BOOL SetDragCursorImage(int drag, CPoint hotSpot) {
        return ImageList_SetDragCursorImage(m_hImageList, drag, hotSpot.x, hotSpot.y);
    }
    static void EndDrag() { ImageList_EndDrag(); }
    static BOOL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    static BOOL DragEnter(CWnd* lock, CPoint pt) { return ImageList_DragEnter(lock ? lock->m_hWnd : nullptr, pt.x, pt.y); }
    static BOOL DragLeave(CWnd* lock) { return ImageList_DragLeave(lock ? lock->m_hWnd : nullptr); }
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    static CImageList* GetDragImage(LPPOINT pt, LPPOINT hotSpot) {
        return FromHandle(ImageList_GetDragImage(pt, hotSpot));
    }
};
