// The drops on a 3D layout view: what a drag from another window leaves on
// the view, and which object of a class lies under the mouse for a drag that
// asks. The view owns its drops part and is its drop site.
#pragma once

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"
#include "win/shellapi.h"

class CUIKEntity;
class CUIKEntitySet;
class CUIKObject;
class CUIKWindow;
class QzBeObject;
class QzBehavior;
class QzObject;
class QzObjectDeclaration;

// What the layout editor found under a drop's point.
struct CUIK3DDropPick {
    QZ_ID entity3d = 0;
    QZ_ID entity2d = 0;
    QZ_ID character = 0;
    QZ_ID mesh = 0;
    QZ_ID material = 0;
    QZ_ID texture = 0;
    // Ctrl held: a drop meant for a character goes to the picked 3D entity.
    bool ctrlDown = false;
};

// The view a drop lands on, as the drops reach it.
class CUIK3DDropSite {
public:
    // The mouse moved to the screen point over the view and what lies under
    // it picked there; false when there is no layout editor to pick.
    virtual bool PickUnderScreenPoint(int x, int y, CUIK3DDropPick* pick) = 0;
    // The view's tab brought forward once a drop is taken.
    virtual void ShowDropView() = 0;
    // Whether the object is one of several the layout's selection holds.
    virtual bool IsOneOfSelection(QzObject* object) = 0;
    // A building block, or a behavior file, for every compatible selected
    // object: 1 when done or reported, 0 when cancelled.
    virtual int AddBehaviorToSelection(QzObjectDeclaration* declaration) = 0;
    virtual int AddEntityToSelection(CUIKEntity* entity) = 0;
    // The script dropped behaviors go into: the first shown one, else a new
    // active one.
    virtual QzBehavior* GetOrCreateScript(QzBeObject* object) = 0;
    // The window the behavior's parameters dialog opens over.
    virtual CUIKWindow* DropDialogParent() = 0;
    // The sender of the notifications about dropped behaviors: the layout
    // editor, which has made its own changes already.
    virtual CUIKObject* DropNotifier() = 0;
    // A file loaded into the layout with the load flags of the layout
    // editor's file import.
    virtual void LoadDroppedFile(const char* path, unsigned flags) = 0;

protected:
    ~CUIK3DDropSite() = default;
};

class CUIK3DViewDrops {
public:
    explicit CUIK3DViewDrops(CUIK3DDropSite& site) : site_(site) {}

    // Ends the main window's drag over the view and hands each dragged
    // entity on by its kind; `view` is the view dropped on (a drag it
    // started itself leaves no preview); 0.
    int ProcessDrop(WPARAM word, CUIKObject* view);
    // Files dropped from the desktop on one of the view's windows: each is
    // taken as the organizer's file of its kind would be; the drop is
    // ended. 1.
    int DropDesktopFiles(CUIKWindow* window, HDROP drop);
    // A behavior file or building block onto the object under the screen
    // point (or onto the whole selection when dropped on one of several
    // selected objects): 1 when handled or reported.
    int DropBehavior(CUIKEntity* entity, CUIKEntitySet* set, int x, int y);
    // A snapshot onto the object under the point as its preview: 1, or 0
    // when there is no editor or no object there.
    int DropPreviewBitmap(CUIKEntity* entity, CUIKEntitySet* set, int x, int y);
    // The id of the object of that class under the mouse, 0 when none.
    QZ_ID GetObjectUnderMouse(void* ignored, int* classId);

private:
    // Hands each entity of the organizer's kind on by its engine class, the
    // composition marked modified first; (x, y) the screen point of the drop.
    void DropEntities(CUIKEntitySet* set, int x, int y);

    CUIK3DDropSite& site_;
};
