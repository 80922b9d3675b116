// CUIKListCtrl: the framework's plain list of labelled items with images, a
// wrapper around a list-view window (CUIKWinListCtrl) that draws with the
// control's colours and reports presses and keys to its parent. Items carry
// a text, an image and a data word (usually an engine object id); the
// wrapper finds, deletes and selects them by data word or text, and answers
// which item the last press hit.
#pragma once

#include <cstdint>
#include <functional>

#include "mfc/afxcmn.h"
#include "mfc/afxwin.h"
#include "uikit/UIKControl.h"
#include "uikit/UIKString.h"

class CUIKWindow;
class CUIKListCtrl;

class CUIKWinListCtrl : public CListCtrl, public CUIKControl {
public:
    CUIKWinListCtrl();
    void SetColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5) override;
    void GetColors(COLORREF* c1, COLORREF* c2, COLORREF* c3, COLORREF* c4, COLORREF* c5) override;
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW* cd);
    int GetHitItem() const { return hitItem_; }
    CBrush* GetBrush() const { return brush_; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int hitItem_ = -1;
};

class CUIKListCtrl : public CUIKWrapper {
public:
    CUIKListCtrl(const RECT& rect, DWORD color, CUIKWindow* parent, UINT id);
    ~CUIKListCtrl() override;

    int InsertItem(int index, const CUIKString& text, int image, DWORD data);
    // The same from a name as the engine holds it, not copied first.
    int InsertItem(int index, const char* text, int image, DWORD data);
    // -1 when none (or the list is empty).
    int FindItem(DWORD data);
    // -1 for an empty list, -23 when none or refused; 0.
    int DeleteItemByData(DWORD data);
    int DeleteItemByText(const CUIKString& text);
    int DeleteItem(int index);
    int Clear();
    int GetItemCount();
    DWORD GetItemData(int index);
    CString* GetItemText(CString* out, int index, int subitem);
    void SetItemText(int index, const char* text);
    int GetSelectedCount();
    int GetSelectedItems(int* out);
    int SelectItems(int count, const int* indexes);
    int SetItemSelected(int index, BOOL selected);
    int IsItemSelected(int index);
    void DeselectAll();
    // The item the last press hit: 0, or -23 with index -1 and no text.
    int GetClickedItem(int* index, CUIKString* text, DWORD* data);
    CImageList* CreateDragImage(int index);
    CBitmap* GetItemBitmap(int index);
    int SetImageLists(CImageList* normal, CImageList* small);
    int AddIcon(UINT iconId, int which);
    int AddIconHandle(HICON icon);
    int AddBitmap(UINT bitmapId, int which);
    int AddBitmapByName(const CUIKString& name, int which);
    void SetIconView();
    void SetSortedListView();
    void SetSortedIconView();
    void SetSortedReportView();
    void SetUnsorted();
    void EnableEditLabels(BOOL enable);
    void EditLabel(int index);
    void SetFocus();
    void SetText(const CUIKString& text);
    int Draw();
    CUIKWinListCtrl* GetWindow() const { return window_; }
    int UsesExternalLists() const { return external_; }

private:
    void SetType(DWORD type, DWORD set, DWORD clear);
    // The icon lists made on demand.
    void MakeIconLists();
    int AddToLists(int which, const std::function<int(CImageList*)>& add);

    CUIKWinListCtrl* window_;
    // The colour the list was made with; the window takes the system's.
    [[maybe_unused]] DWORD color_;
    CImageList ownSmall_;
    CImageList ownNormal_;
    int external_ = 0;
};
