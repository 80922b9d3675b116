// Menu buttons: a tool button showing one item (its current choice) that,
// when the left button is held on it for a moment (100 ms), grows over its
// neighbours in one direction to show all its items. Releasing over an item
// makes it current (pressed); releasing over the button toggles its pressed
// state; either way the parent hears WM_COMMAND with the button's id.
// CUIKMenuButton is the wrapper editors hold; CUIKWinMenuButton its
// owner-drawn button window.
#pragma once

#include <cstdint>
#include <vector>

#include "mfc/afxctl_std.h"
#include "mfc/afxwin.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKString.h"

class CUIKFrame;
class CUIKMenuButton;
class CUIKWindow;

// Button flags.
enum : DWORD {
    UIK_MENUBUTTON_TEXT = 0x0001,
    UIK_MENUBUTTON_IMAGE = 0x0002,
    UIK_MENUBUTTON_BITMAP = 0x0008,
    UIK_MENUBUTTON_BELOW = 0x0010,
    UIK_MENUBUTTON_LEFT = 0x0020,
    UIK_MENUBUTTON_RIGHT = 0x0040,
    UIK_MENUBUTTON_ABOVE = 0x0080,
    UIK_MENUBUTTON_CENTER = 0x0F00,
    UIK_MENUBUTTON_FRAME = 0x1000,
};

// Mask bits of SetItem and SetCurrentItem.
enum : DWORD {
    UIK_MBMASK_TEXT = 0x001,
    UIK_MBMASK_IMAGE = 0x002,
    UIK_MBMASK_IMAGE2 = 0x004,
    UIK_MBMASK_NORMAL = 0x008,
    UIK_MBMASK_HOT = 0x010,
    UIK_MBMASK_CHECKED = 0x020,
    UIK_MBMASK_COLOR1 = 0x040,
    UIK_MBMASK_COLOR2 = 0x080,
    UIK_MBMASK_FONT = 0x100,
    UIK_MBMASK_FLAGS = 0x200,
    UIK_MBMASK_USER = 0x400,
    UIK_MBMASK_ID = 0x800,
};

// The eleven values of an item besides its text.
struct CUIKMenuButtonValues {
    std::int32_t id = -1;
    std::int32_t image = 1;
    std::int32_t image2 = 1;
    std::uint32_t normalBitmap = 0xFFFFFFFF;
    std::uint32_t hotBitmap = 0xFFFFFFFF;
    std::uint32_t checkedBitmap = 0xFFFFFFFF;
    std::uint32_t color1 = 0;
    std::uint32_t color2 = 0xFFFFFF;
    std::int32_t font = 0;
    std::uint32_t flags = 0x1011;
    std::uint32_t user = 0;
};

// An item drawn by its three bitmaps (normal, hot, checked), with no images
// and no flags.
inline CUIKMenuButtonValues BitmapItemValues(std::int32_t id, const unsigned int (&bitmaps)[3]) {
    CUIKMenuButtonValues v;
    v.id = id;
    v.image = -1;
    v.image2 = -1;
    v.normalBitmap = bitmaps[0];
    v.hotBitmap = bitmaps[1];
    v.checkedBitmap = bitmaps[2];
    v.color2 = 0xFFFFFFFF;
    v.flags = 0;
    return v;
}

struct CUIKMenuButtonItem {
    CUIKMenuButtonItem() = default;
    CUIKMenuButtonItem(const CUIKMenuButtonItem&) = delete;
    CUIKMenuButtonItem& operator=(const CUIKMenuButtonItem&) = delete;
    ~CUIKMenuButtonItem() { delete[] text; }
    void SetText(const char* t);
    // Takes the fields chosen by the mask.
    void Set(DWORD mask, const char* t, const CUIKMenuButtonValues& v);
    // A copy of another item's record: its own copy of the text; the
    // rectangle stays.
    void CopyFrom(const CUIKMenuButtonItem& other);

    char* text = nullptr;
    CUIKMenuButtonValues values;
    RECT rect{0, 0, 0, 0};
    std::int32_t index = -1;
};

class CUIKWinMenuButton : public CButton, public CUIKControl {
public:
    CUIKWinMenuButton();
    ~CUIKWinMenuButton() override;

    BOOL Create(const CString& text, const RECT& rect, CWnd* parent, UINT id, const RECT& unused, DWORD flags);
    void SetOwner(CUIKMenuButton* owner);
    CUIKMenuButton* GetOwner() const { return owner_; }
    void AddItem(const char* text, const CUIKMenuButtonValues& v);
    void SetItem(int index, DWORD mask, const char* text, const CUIKMenuButtonValues& v);
    void SetCurrentItem(DWORD mask, const char* text, const CUIKMenuButtonValues& v);
    void SetCellRect(int left, int top, int right, int bottom);
    void SetFlags(DWORD flags) { flags_ = flags; }
    DWORD GetFlags() const { return flags_; }
    int SelectItem(int index);
    int GetSelectedItem() const { return current_.index; }
    void SetCheck(int check);
    int GetCheck() const { return checked_; }
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    void RemoveAllItems();
    void SetHoldDelay(int ms) { holdDelay_ = ms; }
    int GetHoldDelay() const { return holdDelay_; }
    int IsExpanded() const { return expanded_; }
    const CUIKMenuButtonItem& GetCurrentItem() const { return current_; }
    const CUIKMenuButtonItem* GetItem(int index) const;
    CUIKMenuButtonItem* GetHotItem() const { return hot_; }
    UINT_PTR GetTimerId() const { return reinterpret_cast<UINT_PTR>(this); }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD Direction() const;
    void Expand();
    void Collapse();
    void ItemCell(int i, RECT* r) const;
    CUIKMenuButtonItem* HitTest(POINT p);
    // Draws `item` on `paint` (the paint message's DC), or on a DC of its
    // own between paints.
    void DrawCuikItem(CUIKMenuButtonItem* item, CDC* paint = nullptr);
    void OnPress();
    void OnRelease(POINT p);
    void OnMove(UINT keys, POINT p);
    void Redraw();
    UINT ControlId() const;

    CUIKMenuButton* owner_ = nullptr;
    CUIKMenuButtonItem current_;
    CUIKMenuButtonItem* hot_ = nullptr;
    int checked_ = 0;
    int expanded_ = 0;
    DWORD flags_ = 0x1011;
    std::vector<CUIKMenuButtonItem*> items_;
    RECT cell_{0, 0, 0, 0};
    RECT home_{0, 0, 0, 0};
    UINT_PTR timer_ = 0;
    int holdDelay_ = 100;
};

class CUIKMenuButton : public CUIKWrapper {
public:
    CUIKMenuButton();
    ~CUIKMenuButton() override;

    // -3 without parent; -1 when the window cannot be made; 0.
    int Create(const CString& text, const RECT& rect, CWnd* parent, UINT id, int unused1, int unused2);
    int Create(const CString& text, const RECT& rect, CUIKWindow* parent, UINT id, int unused1, int unused2);
    int Create(const CString& text, const RECT& rect, CUIKFrame* parent, UINT id, int unused1, int unused2);
    int AddItem(const char* text, const CUIKMenuButtonValues& values);
    int SetItem(int index, DWORD mask, const char* text, const CUIKMenuButtonValues& values);
    int SetCurrentItem(DWORD mask, const char* text, const CUIKMenuButtonValues& values);
    int SetCellRect(int left, int top, int right, int bottom);
    void SetFlags(DWORD flags);
    int SelectItem(int index);
    int GetSelectedItem();
    void SetCheck(int check);
    int GetCheck();
    int GetItemCount();
    void RemoveAllItems();
    int Draw();
    CUIKWinMenuButton* GetWindow() const { return window_; }

private:
    CUIKWinMenuButton* window_;
};
