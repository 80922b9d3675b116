// Graphic items: the elements of a framework window (a filled or outlined
// rectangle, a text line, a bitmap or icon, or the holder of a control).
// Windows keep them in a list, draw them in list order on every paint, find
// them by name (the item's text), by id or by both, and route tooltips and
// the tab order through them.
//
// Text position of frames and text items, for a text of extent (w, h):
// horizontal 0 left + 5, 1 centred, 2 right - 5 - w; vertical 0 top + 2,
// 1 centred, 2 bottom - 2 - h (halves truncated toward zero).
#pragma once

#include <cstdint>

#include "mfc/afxwin.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKString.h"

class CUIKWindow;
class CUIKWrapper;

enum CUIK_GRAPHICITEM : std::int32_t {
    CUIK_GRAPHICITEM_FRAME = 0,
    CUIK_GRAPHICITEM_COMBOBOX = 1,
    CUIK_GRAPHICITEM_BUTTON = 2,
    CUIK_GRAPHICITEM_MENUBUTTON = 3,
    CUIK_GRAPHICITEM_POPUPMENU = 4,
    CUIK_GRAPHICITEM_EDIT = 5,
    CUIK_GRAPHICITEM_BOX = 6,
    CUIK_GRAPHICITEM_LISTCTRL = 7,
    CUIK_GRAPHICITEM_SLIDER = 8,
    CUIK_GRAPHICITEM_EMPTY = 9,
    CUIK_GRAPHICITEM_BITMAP = 10,
    CUIK_GRAPHICITEM_TEXT = 11,
};

class CUIKGraphicItem : public CUIKObject {
public:
    // A new item, or null for a kind above 11. The tooltip is a text or a
    // string id of the application (below 0x10000); null for none.
    static CUIKGraphicItem* CreateCUIKGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color,
                                                  CUIKWindow* parent, UINT id, const char* tooltip);

    // The controls of the menu button, popup menu and list control kinds
    // are classes of the upper half of the framework; they register how an
    // item makes theirs. Until they do, such items hold no control.
    using ControlMaker = CUIKWrapper* (*)(const CUIKString& name, const RECT& rect, COLORREF color, CUIKWindow* parent,
                                          UINT id);
    static void SetControlMaker(int kind, ControlMaker maker);

    // Deletes the control and an owned bitmap.
    ~CUIKGraphicItem() override;

    bool operator==(const CUIKGraphicItem& other) const { return id_ == other.id_; }
    void Draw(CDC* dc);

    void SetRect(const RECT& rect);
    void SetColor(COLORREF color);
    void SetBackColor(COLORREF color);
    void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5);
    void SetTextColor(COLORREF color) { textColor_ = color; }
    // The item's text; a combo box's edit text, an edit's window text.
    void GetText(CUIKString* out);
    void SetText(const CUIKString& text);
    // The same for a text given as characters (null: empty); an item that
    // only draws its text keeps it in the storage it already holds.
    void ReplaceText(const char* text);
    int SetFontProperties(int index);
    int SetDrawFrame(int fill);
    int SetDrawBorder(int border);
    int SetDrawTitle(int title);
    void SetXAlign(int align);
    void SetYAlign(int align);
    void Show();
    void Hide();
    void SetBitmap(CBitmap* bitmap, int owned);
    void SetBitmap(int id);
    void SetIcon(HICON icon);

    // The text under which the item is found.
    const CUIKString& GetItemText() const { return text_; }
    CUIKWrapper* GetControl() const { return control_; }
    const RECT& GetRect() const { return rect_; }
    int GetKind() const { return kind_; }
    UINT GetItemID() const { return id_; }
    COLORREF GetColor() const { return color_; }
    COLORREF GetBackColor() const { return backColor_; }
    COLORREF GetTextColor() const { return textColor_; }
    const CUIKString& GetTooltip() const { return tooltip_; }
    int HasTooltip() const { return hasTooltip_; }
    int IsHidden() const { return hidden_; }
    int GetFontIndex() const { return font_; }
    int GetXAlign() const { return xAlign_; }
    int GetYAlign() const { return yAlign_; }
    int GetBitmapID() const { return bitmapId_; }
    CBitmap* GetBitmapObject() const { return bitmap_; }

private:
    CUIKGraphicItem(const CUIKString& name, int kind, const RECT& rect, COLORREF color, UINT id);
    void DrawText(CDC* dc, const RECT& clip, COLORREF background);
    // Kinds whose control window follows the item's rectangle.
    bool MovesControl() const;

    CUIKString text_;
    CUIKWrapper* control_ = nullptr;
    RECT rect_;
    std::int32_t kind_;
    COLORREF color_;
    COLORREF backColor_ = 0;
    COLORREF textColor_ = 0;
    UINT id_;
    CUIKString tooltip_;
    int hasTooltip_ = 0;
    int border_ = 0;
    int fill_ = 1;
    int title_ = 0;
    int xAlign_ = 0;
    int yAlign_ = 0;
    CBitmap* bitmap_ = nullptr;
    int bitmapId_ = -1;
    HICON icon_ = nullptr;
    int bitmapOwned_ = 0;
    int font_ = 0;
    int hidden_ = 0;
};
