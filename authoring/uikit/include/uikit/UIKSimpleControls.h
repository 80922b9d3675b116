// The framework's simple control windows: combo box (with its subclassed
// edit field and drop-down list), edit field, list box, slider and tree
// control, each a class-library control that also derives from CUIKControl,
// so that it draws in the control's five colours and reports Tab, Enter,
// Escape and clicks to its parent with the framework's messages; and the
// wrappers CUIKComboBox, CUIKEdit and CUIKSlider that graphic items create.
//
// Colours: 1 background (and its brush), 2 text, 3 text background of fields
// and lists, 4 and 5 text and background of selected tree items.
#pragma once

#include <cstdint>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKMessages.h"

class CUIKComboBox;
class CUIKSlider;
class CUIKWindow;
class CUIKWinEdit;
class CUIKWinListBox;

class CUIKWinComboBox : public CComboBox, public CUIKControl {
public:
    CUIKWinComboBox();
    ~CUIKWinComboBox() override;

    // The selected entry's text: -38 without selection or for an empty text.
    int GetSelectedString(CUIKString* out);
    CUIKString GetEditText();
    void SetEditText(const CUIKString& text);
    // Null before the first show.
    CUIKWinEdit* GetWinEdit() const { return edit_; }
    CUIKWinListBox* GetWinListBox() const { return list_; }
    void SetEditMargins(int left, int right);
    void SetItemHeightValue(int height) { itemHeight_ = height; }
    void SetOwnerCombo(CUIKComboBox* owner) { owner_ = owner; }
    CUIKComboBox* GetOwnerCombo() const { return owner_; }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnDestroy() override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

private:
    CUIKComboBox* owner_ = nullptr;
    std::int32_t stopEscape_ = 0;
    int itemHeight_ = 0;
    CUIKWinListBox* list_ = nullptr;
    CUIKWinEdit* edit_ = nullptr;
};

class CUIKWinEdit : public CEdit, public CUIKControl {
public:
    CUIKWinEdit() { SetWnd(this); }
    // The character filter: 2 digits and control characters only, 1 also
    // '.', 0 everything.
    enum : DWORD { kInputAll = 0, kInputDecimal = 1, kInputDigits = 2 };

    void SetInputStyle(DWORD flags) { filter_ = flags; }
    DWORD GetInputStyle() const { return filter_; }
    // The combo box the field belongs to, null for a field of its own.
    CUIKWinComboBox* GetCombo() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    BOOL OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void PostNcDestroy() override;

    // A field subclassed inside a combo box deletes itself with its window.
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

private:
    DWORD filter_ = kInputAll;
    bool autoDelete_ = false;
};

class CUIKWinListBox : public CListBox, public CUIKControl {
public:
    CUIKWinListBox() { SetWnd(this); }
    int GetSelectedString(CUIKString* out);
    void SetImageList(CImageList* list) { images_ = list; }
    void SetPopupOwner(CWnd* owner) { popupOwner_ = owner; }
    void SetOwnerCombo(CUIKWinComboBox* combo) { combo_ = combo; }
    CUIKWinComboBox* GetOwnerCombo() const { return combo_; }
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    int OnCreate(LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    CImageList* images_ = nullptr;
    CWnd* popupOwner_ = nullptr;
    CUIKWinComboBox* combo_ = nullptr;
    BOOL capture_ = FALSE;
    int itemHeight_ = 16;
    bool autoDelete_ = false;
};

class CUIKWinSlider : public CSliderCtrl, public CUIKControl {
public:
    CUIKWinSlider() { SetWnd(this); }
    // position -> value: position x (max - min) / steps + min.
    float GetFloatPos();
    // With clamp, values outside the range go to its ends; a range of zero
    // width puts the slider at position 0.
    void SetFloatPos(float value);
    void GetFloatRange(float* minimum, float* maximum) const;
    void SetFloatRange(float minimum, float maximum, int steps);
    void SetClamp(int clamp) { clamp_ = clamp; }
    int GetSteps() const { return steps_; }
    void SetOwnerSlider(CUIKSlider* owner) { ownerSlider_ = owner; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnPaint() override;

private:
    void OnChanged();
    void OnTextChanged(CWnd* edit);
    int steps_ = 100;
    float min_ = 0.0f;
    float max_ = 100.0f;
    int clamp_ = 0;
    CUIKSlider* ownerSlider_ = nullptr;
};

class CUIKWinTreeCtrl : public CTreeCtrl, public CUIKControl {
public:
    CUIKWinTreeCtrl() { SetWnd(this); }
    // The first item whose data equals `data`, from `start` (the root when
    // null) and its following siblings, children first unless depth is 0
    // (-1: no limit); with climb, the search goes on after the nearest
    // ancestor that has a next sibling, never past `stop`.
    HTREEITEM FindItemByData(DWORD_PTR data, HTREEITEM start, BOOL climb, HTREEITEM stop, int depth);
    void SetExpandOnDblClk(BOOL expand);
    BOOL GetExpandOnDblClk() const { return (flags_ & 1) != 0; }
    void SetUserWord(DWORD_PTR word) { userWord_ = word; }
    DWORD_PTR GetUserWord() const { return userWord_; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnKeyUp(UINT ch, UINT repeat, UINT flags) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    BOOL OnReflectedMessage(UINT reflected, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    LRESULT CustomDraw(NMCUSTOMDRAW* cd);
    HTREEITEM Search(DWORD_PTR data, HTREEITEM start, int depth);
    DWORD_PTR userWord_ = 0;
    DWORD flags_ = 0;
};

// ---------------------------------------------------------------- wrappers

class CUIKComboBox : public CUIKWrapper {
public:
    // The open list is ten times the given height.
    CUIKComboBox(const RECT& rect, DWORD unused, CUIKWindow* parent, UINT id, DWORD style);
    ~CUIKComboBox() override;

    int AddString(const CUIKString& text);
    int InsertString(int index, const CUIKString& text);
    int DeleteString(int index);
    int DeleteStringByText(const CUIKString& text);
    int ResetContent();
    int GetCount();
    int GetCurSel();
    int SetCurSel(int index);
    int SelectString(const CUIKString& text);
    int FindStringExact(const char* text);
    CUIKString GetSelectedString();
    CUIKString GetEditText();
    void SetEditText(const CUIKString& text);
    void SetText(const CUIKString& text);
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index);
    int SetItemDataPtr(int index, void* data);
    void* GetItemDataPtr(int index);
    void SetComboStyle(int style);
    int Draw();
    CUIKWinComboBox* GetWinComboBox() const { return window_; }

private:
    CUIKWinComboBox* window_ = nullptr;
};

class CUIKEdit : public CUIKWrapper {
public:
    CUIKEdit(const RECT& rect, DWORD unused, CWnd* parent, UINT id);
    CUIKEdit(const RECT& rect, DWORD unused, CUIKWindow* parent, UINT id);
    ~CUIKEdit() override;

    void GetText(CString* out);
    void SetText(const CUIKString& text);
    CUIKWinEdit* GetWinEdit() const { return window_; }
    int Draw();

private:
    void Build(const RECT& rect, CWnd* parent, UINT id);
    CUIKWinEdit* window_ = nullptr;
};

class CUIKSlider : public CUIKWrapper {
public:
    CUIKSlider(const RECT& rect, DWORD unused, CUIKWindow* parent, UINT id);
    ~CUIKSlider() override;

    int Show();
    int Hide();
    int Draw();
    void MoveWindow(int left, int top, int width, int height);
    void MoveWindow(const RECT* rect);
    void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5);
    void GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5);
    void SetRange(float minimum, float maximum, int steps);
    void GetRange(float* minimum, float* maximum);
    void SetPos(float value);
    float GetPos();
    void SetIntPos(int position);
    int GetIntPos();
    void SetFontIndex(int index);
    int IsSliderHidden() const { return hidden_; }
    CUIKWinSlider* GetWinSlider() const { return window_; }

private:
    CUIKWinSlider* window_ = nullptr;
    int hidden_ = 0;
};
