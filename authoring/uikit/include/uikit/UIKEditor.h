// The bases of every editor and every view of the authoring application, and
// of editor plug-ins: their virtual tables are part of the application's
// exported interface, so the order of the virtual operations is fixed.
//
// An editor owns its views (one reference each, in creation order), an
// edited entity set and a selection set, and the GUID under which its data
// travels in compositions. A view belongs to one editor, draws in one
// framework window (one reference held) and sees that window's messages
// first, as its message hook.
#pragma once

#include <cstdint>

#include "Qz2/QzTypes.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKList.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKString.h"
#include "uikit/UIKWindow.h"

class CUIKFrame;
class CUIKView;
class QzInterfaceObjectManager;

class CUIKEditor : public CUIKNotificationReceiver {
public:
    // The set and window are not kept: every editor starts with an empty
    // edited entity set of its own.
    CUIKEditor(QzGUID guid, CUIKEntitySet* set, CUIKWindow* window);
    ~CUIKEditor() override;

    int Release() override;
    int ReceiveNotification(CUIKNotification* notification) override = 0;
    // Closes every view (they stay in the list); 0.
    virtual int Close();
    virtual int IsUnique();
    virtual int SetUnique(int unique);
    virtual int IsIndestructible();
    virtual int SetIndestructible(int indestructible);
    // 1 unless the editor is indestructible and this is the last view of
    // its class.
    virtual int CanDeleteView(CUIKView* view);
    virtual CUIKEntitySet* GetEditedEntity();
    virtual int SetEditedEntity(CUIKEntitySet* set);
    virtual int SetWindowsFrame(CUIKWindow* window);
    virtual CUIKView* CreateView(CUIKString name) = 0;
    // Takes the view out of the list (releasing it); the editor releases
    // itself once its last view is gone.
    virtual int RemoveView(CUIKView* view);
    virtual int FirstAvailableViewName(CUIKString* name);
    virtual int NextAvailableViewName(CUIKString* name);
    virtual int AvailableView();
    virtual CUIKEntitySet* GetSelection();
    virtual int SetSelection(CUIKEntitySet* set, CUIKView* view);
    virtual int LoadInterfaceData(QzInterfaceObjectManager* data);
    virtual int SaveInterfaceData(QzInterfaceObjectManager* data);
    virtual int LoadPreferences();
    virtual int SavePreferences();
    virtual int ResetPreferences();

    CUIKView* GetView(CUIKString name);
    CUIKView* GetView(int index);
    CUIKView* GetViewFromID(unsigned id);
    int GetViewCount() const { return views_.GetCount(); }
    // The active view, else the last view, else null.
    CUIKView* GetCurrentView();
    int SetActiveView(CUIKView*) { return 1; }
    // 1 when there is no edited entity or it is empty.
    int HasEditedEntity();
    QzGUID GetGUID() const { return guid_; }

protected:
    // The views in creation order; a derived CreateView appends here.
    CUIKList* GetViews() { return &views_; }

private:
    // Holds `set` in `slot` (one reference); the set already held changes
    // nothing.
    static void Hold(CUIKEntitySet** slot, CUIKEntitySet* set);

    CUIKList views_;
    CUIKEntitySet* editedEntity_ = nullptr;
    CUIKEntitySet* selection_ = nullptr;
    std::int32_t unique_ = 0;
    std::int32_t indestructible_ = 0;
    QzGUID guid_;
};

class CUIKView : public CUIKObject, public CUIKMessageHook {
public:
    CUIKView();
    CUIKView(CUIKEditor* editor, CUIKWindow* window = nullptr, unsigned id = 0);
    ~CUIKView() override;

    int Release() override;
    // Renames the view and its tab.
    void SetName(const char* name) override;
    virtual int InitializeView();
    virtual int CloseView();
    // Closes the view's tab (and its separate window); the view stays in
    // its editor's list.
    virtual int Close();
    virtual void NoteFrameChangedSize();
    virtual int SetWindowsFrame(CUIKWindow* window);
    virtual int RedrawSelection();
    virtual int Redraw();
    // Over the whole screen and back.
    virtual int OnFullScreen();
    // Shows or hides the window; the previous shown flag.
    virtual int Show(int show);
    virtual int IsActive();
    virtual LRESULT HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // A view may look at the messages around its handling (an editor that
    // watches its objects for changes); the handling is HandleViewEvent.
    LRESULT HandleWindowMessage(CUIKWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override {
        return HandleViewEvent(this, window, message, wParam, lParam);
    }

    CUIKEditor* GetEditor() const { return editor_; }
    CUIKWindow* GetWindow() const { return window_; }
    unsigned GetViewId() const { return viewId_; }
    unsigned SetViewId(unsigned id);
    int SetActive(int active);
    int IsShown() const { return shown_; }
    void ActivateTab();
    // 1, 2 or 3 when the view is the current tab of the 3D, organizer or
    // schematic frame; else 0.
    int IsActivatedInTab();
    // The frame whose window holds the view's window; null when none.
    CUIKFrame* GetFrame();

private:
    CUIKEditor* editor_ = nullptr;
    CUIKWindow* window_ = nullptr;
    CWnd* savedParent_ = nullptr;
    RECT savedRect_{0, 0, 0, 0};
    std::int32_t active_ = 0;
    std::int32_t shown_ = 0;
    unsigned viewId_ = 0;
};
