// The drops on a 3D layout view: what a drag from another window leaves on
// the view, and which object of a class lies under the mouse for a drag that
// asks. The view hands each drop the place it lands on; the layout editor
// picks there and takes the behaviors and files.
#pragma once

#include "Qz2/QzTypes.h"
#include "layout3d/UIK3DRecords.h"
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

namespace layout3d {
// The script dropped behaviors go into: the first shown one, else a new
// active one, made and announced by the layout editor.
QzBehavior* GetOrCreateScript(QzBeObject* object);
// A building block for every compatible object of the layout editor's
// selection, the parameters asked once in a dialog over `dialogParent`: 1
// when done or reported, 0 when cancelled.
int AddBehaviorToSelection(QzObjectDeclaration* declaration, CUIKWindow* dialogParent);
}  // namespace layout3d

// The drops keep nothing between two drops: everything a drop works on is
// handed to it or reached through the layout editor.
class CUIK3DViewDrops {
public:
    // Ends the main window's drag over the view and hands each dragged
    // entity on by its kind; `view` is the view dropped on (a drag it
    // started itself leaves no preview, and it sends the setup editors'
    // refresh); 0.
    static int ProcessDrop(WPARAM word, CUIKObject* view, const CUIK3DDropPlace& place);
    // Files dropped from the desktop on one of the view's windows: each is
    // taken as the organizer's file of its kind would be; the drop is
    // ended. True when the files were handed on (the view is then brought
    // forward).
    static bool DropDesktopFiles(const CUIK3DDropPlace& place, CUIKWindow* window, HDROP drop);
    // A behavior file or building block onto the object under the screen
    // point (or onto the whole selection when dropped on one of several
    // selected objects): 1 when handled or reported.
    static int DropBehavior(const CUIK3DDropPlace& place, CUIKEntity* entity, CUIKEntitySet* set, int x, int y);
    // A snapshot onto the object under the point as its preview: 1, or 0
    // when there is no editor or no object there.
    static int DropPreviewBitmap(const CUIK3DDropPlace& place, CUIKEntity* entity, CUIKEntitySet* set, int x, int y);
    // The id of the object of that class under the mouse, 0 when none.
    static QZ_ID GetObjectUnderMouse(const CUIK3DDropPlace& place, void* ignored, int* classId);

private:
    // Hands each entity of the organizer's kind on by its engine class, the
    // composition marked modified first; (x, y) the screen point of the drop.
    static void DropEntities(const CUIK3DDropPlace& place, CUIKEntitySet* set, int x, int y);
    // An organizer's model, character or animation file loaded into the
    // layout, each with the file import's flags for its kind.
    static void DropEntityFile(CUIKEntity* entity);
    static void DropCharacterFile(CUIKEntity* entity);
    static void DropAnimationFile(CUIKEntity* entity);
    // The object itself when the layout editor's selection holds it, else
    // null (also without editor, selection or object).
    static QzObject* FindInSelection(QzObject* object);
    // A behavior file onto every selected object, the parameters asked for
    // the first one only; 0 without the layout editor.
    static int AddEntityToSelection(CUIKEntity* entity);
};
