// Toggle buttons, the fading LED and the image list.
//
// ZelkButton is a window that behaves as a toggle button: each left press
// inside flips its check state, hovering is tracked, and clicks and double
// clicks of all three mouse buttons reach the parent as WM_NOTIFY (a plain
// NMHDR, the control's id as wParam): 1, 2, 3 left, middle, right click
// (released inside), 4, 5, 6 left, middle, right double click. It draws
// nothing itself: ZelkBitmapButton paints it from five bitmaps,
// ZelkCheckButton as a check box with its label, and ZelkLed fades between
// its off and on bitmaps over time.
//
// ZelkImageList is a windowless list of bitmaps with masks, drawn in one of
// five ways.
#pragma once

#include <memory>
#include <vector>

#include "controls/ZelkControl.h"

class ZELKCTL_API ZelkButton : public CWnd, public ZelkControl {
public:
    // Notification codes.
    static constexpr UINT kLeftClick = 1, kMiddleClick = 2, kRightClick = 3;
    static constexpr UINT kLeftDoubleClick = 4, kMiddleDoubleClick = 5, kRightDoubleClick = 6;
    // State flags.
    static constexpr DWORD kLeftDown = 1;
    static constexpr DWORD kMiddleDown = 2;
    static constexpr DWORD kRightDown = 4;
    static constexpr DWORD kHovered = 0x10;

    ZelkButton();
    ~ZelkButton() override;

    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // 0 off, 1 on (2 indeterminate for the check button). Stored only: no repaint.
    void SetCheck(int check) { m_check = check; }
    int GetCheck() const { return m_check; }

protected:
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
    void OnKillFocus(CWnd* newWnd) override;

    bool Inside(CPoint point) const;
    bool Hovered() const { return (m_stateFlags & kHovered) != 0; }
    void Notify(UINT code);

    int m_check = 0;

private:
    void OtherButtonUp(DWORD bit, UINT code, CPoint point);
};

class ZELKCTL_API ZelkBitmapButton : public ZelkButton {
public:
    // The transparent colour meaning none.
    static constexpr COLORREF kNoTransparentColor = 0xFFFFFFFF;

    ZelkBitmapButton();
    ~ZelkBitmapButton() override;

    // Not owned; any may be null (nothing is drawn for a missing one).
    void SetBitmaps(CBitmap* off, CBitmap* offHovered, CBitmap* on, CBitmap* onHovered, CBitmap* disabled);
    void SetTransparentColor(COLORREF color) { m_transparent = color; }
    COLORREF GetTransparentColor() const { return m_transparent; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    // Draws a bitmap at (0, 0) at its own size: copied, or keyed on the
    // transparent colour when one is set.
    void DrawBitmap(CDC* dc, CDC* source, int width, int height) const;

    CBitmap* m_off = nullptr;
    CBitmap* m_offHovered = nullptr;
    CBitmap* m_on = nullptr;
    CBitmap* m_onHovered = nullptr;
    CBitmap* m_disabled = nullptr;
    COLORREF m_transparent = kNoTransparentColor;
};

class ZELKCTL_API ZelkCheckButton : public ZelkButton {
public:
    ZelkCheckButton();
    ~ZelkCheckButton() override;

protected:
    void OnPaint() override;
};

class ZELKCTL_API ZelkLed : public ZelkBitmapButton {
public:
    ZelkLed();
    // Stops a running fade.
    ~ZelkLed() override;

    // Stores the state and, unless a fade already runs, starts one: a timer
    // of fade time / fade steps milliseconds moving the level by
    // max(255 / steps, 1) a tick toward 255 (on) or 0 (off).
    virtual void SetCheck(int check);
    // At least 1 millisecond.
    void SetFadeTime(int milliseconds);
    int GetFadeTime() const { return m_fadeTime; }
    // At least 10.
    void SetFadeSteps(int steps);
    int GetFadeSteps() const { return m_fadeSteps; }

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;

    int m_level = 0;  // 0 shows the off bitmap, 255 the on bitmap
    UINT_PTR m_fadeTimer = 0;
    int m_fadeTime = 1000;
    int m_fadeSteps = 25;
};

// A list of images, each with a mask bitmap (may be null) and a colour mask.
// The list never owns what it is given except through DeleteAllImages.
// Copies share the bitmaps: DeleteAllImages on any list deletes each bitmap
// once, and every other list holding one of them reads null there from then
// on and draws nothing for it.
class ZELKCTL_API ZelkImageList {
public:
    // Draw types.
    static constexpr DWORD kDrawCopy = 0;          // the image as is
    static constexpr DWORD kDrawMasked = 1;        // masked by its own mask bitmap
    static constexpr DWORD kDrawGlobalMasked = 2;  // masked by the global mask bitmap
    static constexpr DWORD kDrawKeyed = 3;         // skipping its colour mask
    static constexpr DWORD kDrawGlobalKeyed = 4;   // skipping the global colour mask

    ZelkImageList();
    ZelkImageList(const ZelkImageList& other);
    ZelkImageList& operator=(const ZelkImageList& other);
    // Frees the lists only.
    ~ZelkImageList();

    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    // Both answer the new index; the first with colour mask 0, the second without a mask bitmap.
    int AddImage(CBitmap* image, CBitmap* mask);
    int AddImage(CBitmap* image, COLORREF colorMask);
    // Takes the entry out without deleting its bitmaps.
    void RemoveImage(int index);
    void GetImages(int index, CBitmap** image, CBitmap** mask) const;
    // Stores the new pair and answers the previous one.
    void SetImages(int index, CBitmap* image, CBitmap* mask, CBitmap** oldImage, CBitmap** oldMask);
    // Deletes every image and mask bitmap and the global mask bitmap (each
    // once), and empties the lists.
    void DeleteAllImages();
    void SetGlobalClrMask(COLORREF color) { m_globalClrMask = color; }
    COLORREF GetGlobalClrMask() const { return m_globalClrMask; }
    void SetGlobalBimapMask(CBitmap* mask);
    CBitmap* GetGlobalBitmapMask() const;
    COLORREF GetImageClrMask(int index) const;
    void SetImageClrMask(int index, COLORREF color);

    // Draws image `index` at `position` the way `type` says; an index out of
    // range, a null image, a masked type without its mask or a type above 4
    // draws nothing. Always answers 0.
    int Draw(CDC* dc, int index, POINT position, DWORD type);

    // One bitmap as every list holding it sees it: null once deleted.
    struct Slot;

private:
    using SlotRef = std::shared_ptr<Slot>;
    static SlotRef Share(CBitmap* bitmap);
    static CBitmap* Get(const SlotRef& slot);
    bool Valid(int index) const { return index >= 0 && index < GetImageCount(); }

    std::vector<SlotRef> m_images;
    std::vector<SlotRef> m_masks;
    std::vector<COLORREF> m_colorMasks;
    COLORREF m_globalClrMask = 0;
    SlotRef m_globalMask;
};
