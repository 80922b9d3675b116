// CUIKHeaderCtrl: the column header of the entity list and tree controls. It
// paints itself entirely, off screen: flat items with centred text, black
// separators and top and bottom lines, one item that may be "marked" in
// colours of its own, and the owner window's title while it has no items.
// The owner gives it its colours and items and hears its notifications; the
// header keeps no column model.
#pragma once

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"

class CUIKHeaderCtrl : public CHeaderCtrl {
public:
    // The style every owner creates it with.
    static constexpr DWORD kStyle = WS_VISIBLE | HDS_BUTTONS | HDS_HIDDEN | HDS_DRAGDROP;

    CUIKHeaderCtrl() = default;
    ~CUIKHeaderCtrl() override;

    void SetOwnerCtrl(CWnd* owner) { owner_ = owner; }
    CWnd* GetOwnerCtrl() const { return owner_; }

    // Nothing for a null rectangle.
    void GetItemRect(int item, RECT* r) const;
    int GetItemWidth(int item) const;
    void SetItemWidth(int item, int width);
    // The item at a client point (-1 for none); the HHT_* flags go to *flags.
    int HitTest(int x, int y, UINT* flags) const;
    // The right edge of the last item; 0 without items.
    int GetTotalWidth() const;

    void SetColors(COLORREF fill, COLORREF text, COLORREF textBack, COLORREF markedText, COLORREF markedFill);
    void GetColors(COLORREF* fill, COLORREF* text, COLORREF* textBack, COLORREF* markedText,
                   COLORREF* markedFill) const;
    // -1 for none; redraws the whole control when its window exists.
    void SetMarkedItem(int item);
    int GetMarkedItem() const { return marked_; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    CWnd* owner_ = nullptr;
    COLORREF fill_ = 0, text_ = 0, textBack_ = 0, markedText_ = 0, markedFill_ = 0;
    int marked_ = -1;
};
