// The drops on a 3D layout view: what a drag from another window leaves on
// the view, and which object of a class lies under the mouse for a drag that
// asks. The view owns its drops part.
#pragma once

#include "Qz2/QzTypes.h"
#include "mfc/afxwin.h"
#include "win/shellapi.h"

class CUIK3DLayoutView;
class CUIKEntity;
class CUIKEntitySet;
class CUIKWindow;

class CUIK3DViewDrops {
public:
    explicit CUIK3DViewDrops(CUIK3DLayoutView& view) : view_(view) {}

    // Ends the main window's drag over the view and hands each dragged
    // entity on by its kind; 0.
    int ProcessDrop(WPARAM word);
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

    CUIK3DLayoutView& view_;
};
