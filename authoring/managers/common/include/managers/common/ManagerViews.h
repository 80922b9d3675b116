// What the manager editors and their views have in common: an editor that
// observes a fixed set of notifications and makes one kind of view by name;
// the title strip of graphic items over a view; the look, columns and
// expand glyphs of their lists and trees; finding the row or item under the
// cursor; and the drag that ends over a view which takes nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "Qz2/QzTypes.h"
#include "uikit/UIKEditor.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKString.h"
#include "win/windef.h"

class CImageList;
class CUIKButton;
class CUIKEntityListCtrl;
class CUIKEntityTreeCtrl;
class CUIKWindow;
class CUIKListRow;
class CUIKTreeItem;

// The editor registers as an observer of each notification of `ids`.
void ObserveNotifications(CUIKEditor* editor, std::span<const std::uint32_t> ids);

// An editor whose views are all of one class, made under one name. `View`
// is constructed from the editor alone.
template <class View>
class ManagerEditor : public CUIKEditor {
public:
    // A new view when `name` is the view's name, else null; the view joins
    // the editor's views and becomes the last created one.
    CUIKView* CreateView(CUIKString name) override {
        if (name != viewName_) return nullptr;
        auto* view = new View(this);
        GetViews()->AddTail(view);
        lastView_ = view;
        return view;
    }
    View* GetLastCreatedView() const { return lastView_; }

protected:
    ManagerEditor(QzGUID guid, std::uint32_t classId, const char* name, const char* viewName,
                  std::span<const std::uint32_t> observed, CUIKEntitySet* editedEntity, CUIKWindow* window)
        : CUIKEditor(guid, editedEntity, window), viewName_(viewName) {
        SetClassID(classId);
        SetName(name);
        ObserveNotifications(this, observed);
    }

    // Calls `f` with every view of the editor that is a `View`, in order.
    template <class F>
    void ForEachView(F&& f) {
        for (int i = 0; i < GetViewCount(); ++i)
            if (auto* view = dynamic_cast<View*>(GetView(i))) f(view);
    }

private:
    const char* viewName_;
    View* lastView_ = nullptr;
};

// A manager view: its class id and name, and the messages of its window
// handed to HandleMessage.
class ManagerView : public CUIKView {
public:
    int CloseView() override { return 0; }
    LRESULT HandleViewEvent(CUIKView*, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override {
        return HandleMessage(window, message, wParam, lParam);
    }
    virtual LRESULT HandleMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ManagerView(CUIKEditor* editor, CUIKWindow* window, std::uint32_t classId, const char* name)
        : CUIKView(editor, window) {
        SetClassID(classId);
        SetName(name);
    }
};

// A graphic item of a view's title strip. Buttons take the five bitmaps,
// bitmap items the first.
struct ManagerStripItem {
    const char* name;
    int kind;
    RECT rect;
    UINT id;
    const char* tip;
    UINT bitmaps[5];
};

// The strip's close button, at the right of a client area, and its grip,
// the two pictures at its left.
ManagerStripItem ManagerCloseItem(const RECT& client, UINT id);
// The one-pixel separator between two groups of buttons, at `x`.
constexpr ManagerStripItem ManagerSeparatorItem(int x, UINT id, int top = 1, int bottom = 20) {
    return {"Synchro2", CUIK_GRAPHICITEM_BITMAP, {x, top, x + 1, bottom}, id, nullptr, {705}};
}
inline constexpr ManagerStripItem kManagerGrip[] = {
    {"1", CUIK_GRAPHICITEM_BITMAP, {1, 1, 7, 20}, 0, nullptr, {834}},
    {"2", CUIK_GRAPHICITEM_BITMAP, {7, 1, 8, 20}, 0, nullptr, {705}},
};

// Adds the items to the window in order, on the interface's back colour:
// buttons get the flat style and their bitmaps, bitmap items their picture.
void AddManagerStripItems(CUIKWindow* window, std::span<const ManagerStripItem> items);

// The window's button of that id, null when there is none.
CUIKButton* ManagerButton(CUIKWindow* window, UINT id);

// Pops the window's button of that id back up, as a click leaves it.
void ReleaseManagerButton(CUIKWindow* window, UINT id);

// A drag that ends over a view which takes nothing from it: the drag stops
// and its set is released.
void DropManagerDrag();

// The interface's colours and first font on a list or a tree
// (`Ctrl` CUIKEntityListCtrl or CUIKEntityTreeCtrl).
template <class Ctrl>
void ApplyManagerLook(Ctrl* ctrl);

// A column: its title and width.
struct ManagerColumn {
    const char* title;
    int width;
};

// Gives the list or tree exactly these columns.
template <class Ctrl>
void SetManagerColumns(Ctrl* ctrl, std::initializer_list<ManagerColumn> columns);

// An image list of the resource module's 11 x 11 icons of those ids, in
// order (the default icon where one is missing). The caller owns the list.
CImageList* MakeManagerIconList(std::initializer_list<UINT> ids);
// The expand, collapse and leaf glyphs of a manager tree, as above.
CImageList* MakeManagerTreeGlyphs();

// The list row or tree item under the screen point, with its column and the
// part hit; null over nothing.
CUIKListRow* ManagerRowAt(CUIKEntityListCtrl* list, POINT screen, int* column, std::uint32_t* part = nullptr);
CUIKTreeItem* ManagerItemAt(CUIKEntityTreeCtrl* tree, POINT screen, int* column, std::uint32_t* part = nullptr);
// The same under the cursor.
CUIKListRow* ManagerRowUnderCursor(CUIKEntityListCtrl* list, int* column, std::uint32_t* part = nullptr);
CUIKTreeItem* ManagerItemUnderCursor(CUIKEntityTreeCtrl* tree, int* column, std::uint32_t* part = nullptr);

// Destroys the control's window (when it has one), deletes the control and
// forgets it.
template <class Control>
void DestroyManagerControl(Control*& control) {
    if (!control) return;
    if (control->GetSafeHwnd()) control->DestroyWindow();
    delete control;
    control = nullptr;
}
