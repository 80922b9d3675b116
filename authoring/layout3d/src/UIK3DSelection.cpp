// The selection and picking.
//
// Sections:
//   selection   adding and removing, the lock, the selection commands
//               (duplicate, delete, remove from scene, clear, select all,
//               invert), the selection pane of the status bar and the Select
//               tool. The selection keeps ids; an object about to be deleted
//               leaves it (and the working copy) when the editor hears of it.
//   picking     the engine's own pick and the helpers the layout drew over
//               the scene, whichever is nearer; what lies under the cursor
//               spread over the editor's picked-object members; rectangle
//               picks
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DForgetObject.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzSprite3D.h"
#include "Qz2/QzTexture.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "win/winuser.h"
#include "UIK3DHelperBatch.h"
#include "UIK3DToolCommon.h"

// ---------------------------------------------------------------- selection

namespace {

bool IsEntity(QzObject* o) { return o && (QzIsChildClassOf(o, QZCID_3DENTITY) || QzIsChildClassOf(o, QZCID_2DENTITY)); }

// Entities the selection commands take from the scene: no body part and
// none of the editor's own objects.
bool Selectable(QzObject* o) {
    // The entity test comes first: it turns away null and makes the cast on the next line valid.
    if (!IsEntity(o) || QzIsChildClassOf(o, QZCID_BODYPART)) return false;
    return !(static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag);
}

// The scene's 3D entities, then its 2D entities, in the scene's order.
void SceneEntities(QzScene* scene, QzObjectArray* out) {
    // Appends to out without emptying it, so the caller clears it when it wants these entities
    // alone. The working list is cleared before each class, otherwise the 3D entities would be
    // appended a second time along with the 2D ones.
    QzObjectArray* list = CreateQzObjectArray();
    for (QZ_CLASSID cid : {QZCID_3DENTITY, QZCID_2DENTITY}) {
        list->Clear();
        scene->ComputeObjectList(list, cid, 1);
        for (list->Reset(); !list->EndOfList(); list->Next())
            if (QzObject* o = list->GetData(); Selectable(o)) out->InsertRear(o);
    }
    DeleteQzObjectArray(list);
}

}  // namespace

// The lock keeps the object out unless force is set, and what is neither a 3D nor a 2D entity is
// ignored. The status pane is refreshed in both cases.
void CUIK3DEditor::AddToSelection(QzObject* object, int force) {
    if (!object) return;
    if (!m_selectionLocked || force)
        if (IsEntity(object)) m_selection->InsertRear(object);
    ShowSelectionStatus(m_selection);
}

// The same filter as AddToSelection, but a locked selection returns before the status is touched.
// The pane is refreshed once after the loop and not per object.
void CUIK3DEditor::AddObjectsToSelection(QzObjectArray* objects, int force) {
    if (!objects) return;
    if (m_selectionLocked && !force) return;
    for (objects->Reset(); !objects->EndOfList(); objects->Next())
        if (QzObject* o = objects->GetData(); IsEntity(o)) m_selection->InsertRear(o);
    ShowSelectionStatus(m_selection);
}

// Unlike the two methods that add, this one leaves the status pane as it is; a caller that wants
// it current calls ShowSelectionStatus.
void CUIK3DEditor::RemoveFromSelection(QzObject* object, int force) {
    if (!object || (m_selectionLocked && !force)) return;
    m_selection->Remove(object);
}

int CUIK3DEditor::GetSelectionCount() { return m_selection ? m_selection->GetCount() : 0; }

// Gives null when there is no selection array. What Seek answers for an index out of range is
// passed on unchanged.
QzObject* CUIK3DEditor::GetSelectedObject(int index) const { return m_selection ? m_selection->Seek(index) : nullptr; }

void CUIK3DEditor::SetSelectionLocked(int flag) {
    m_selectionLocked = flag;
    // A button that shows the state already, the cursor off it, would be
    // drawn again as it is, its bitmap loaded once more: every object a
    // deletion takes out of the selection unlocks it.
    for (int i = 0; i < GetLayoutViewCount(); ++i)
        if (CUIKButton* b = GetLayoutView(i)->GetButton(kLayoutLockSelection)) {
            const CUIKWinButton* shown = b->GetWinButton();
            // Skips the button when it has a window, shows the wanted state and is not under the
            // cursor. In the other cases SetCheck is called, also when there is no window yet.
            if (shown && shown->GetSafeHwnd() && shown->GetCheck() == (flag ? 1 : 0) && !shown->IsHot()) continue;
            b->SetCheck(flag ? 1 : 0);
        }
}

// One object is shown by name, as 'Cube' selected. with the quotes; three give "3 objects
// selected."; none gives a null text. During a status batch the result is stored, so just the last
// one is shown by ShowWaitingSelectionStatus.
void CUIK3DEditor::ShowSelectionStatus(QzObjectArray* objects) {
    const int n = objects ? objects->GetCount() : 0;
    std::string text;
    if (n == 1) {
        text = "'" + layout3d::DisplayName(objects->Seek(0)) + "' selected.";
    } else if (n > 1) {
        char count[48];
        std::snprintf(count, sizeof count, "%d objects selected.", n);
        text = count;
    }
    // Drawn at once, the pane would be drawn for every object such a work
    // takes out of the selection, each text replacing the last at once.
    if (Get3DEditorHost()->IsStatusBatchOpen()) {
        m_selectionStatusWaiting.waiting = true;
        // Kept apart from the text, so that an empty selection can be passed on later as null and
        // not as an empty string.
        m_selectionStatusWaiting.nothing = n == 0;
        m_selectionStatusWaiting.text = std::move(text);
        return;
    }
    SetSelectionStatusNow(n == 0 ? nullptr : text.c_str());
}

// Dropping the waiting mark first keeps an older stored text from being shown later over this
// newer one.
void CUIK3DEditor::SetSelectionStatusNow(const char* text) {
    m_selectionStatusWaiting.waiting = false;
    Get3DEditorHost()->SetStatusSelectionText(text);
}

// Does nothing while a batch is still open, so the stored text survives until a call made after it
// closes.
void CUIK3DEditor::ShowWaitingSelectionStatus() {
    if (!m_selectionStatusWaiting.waiting || Get3DEditorHost()->IsStatusBatchOpen()) return;
    // Moved into a local, since the pointer handed on has to stay valid while
    // SetSelectionStatusNow changes the waiting record.
    const std::string text = std::move(m_selectionStatusWaiting.text);
    SetSelectionStatusNow(m_selectionStatusWaiting.nothing ? nullptr : text.c_str());
}

// Runs one selection command: 2 duplicates, 4 deletes, 5 takes out of the scene, 10 clears, 11
// selects all, 12 inverts. The lock holds back the last three, and force lifts it. The return is 0
// when the notification center, level or scene is missing, and 1 otherwise, even if nothing
// changed.
int CUIK3DEditor::ClearSelection(int mode, int notify, int force) {
    QzLevel* level = QzGetCurrentLevel();
    QzScene* scene = QzGetCurrentScene();
    if (!GetHost()->GetNotificationCenter() || !level || !scene) return 0;
    const bool locked = m_selectionLocked && !force;
    bool changed = false;
    switch (mode) {
    case 2: {
        if (m_selection->GetCount() == 0) break;
        // The grid entity is not to be duplicated, so it leaves the selection for good before the
        // list is built.
        if (m_gridEntityId) m_selection->Remove(m_gridEntityId);
        // A separate list is walked, because creating objects sends notifications while the walk
        // is going on, and the selection's own cursor could be moved by whoever hears them.
        QzObjectArray* copies = CreateQzObjectArray();
        for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next())
            if (QzObject* o = m_selection->GetData()) copies->InsertRear(o);
        for (copies->Reset(); !copies->EndOfList(); copies->Next()) {
            QzObject* o = copies->GetData();
            QzObject* copy = nullptr;
            // An object that cannot be copied is skipped and the others go on. The copy takes the
            // name of its source.
            if (o->CreateCopy(o->GetName(), &copy) != QZ_OK || !copy) continue;
            level->AddObject(copy);
            scene->AddObjectToScene(copy, 1);
            // The notification carries the id in the pointer argument, not an address; a receiver
            // has to turn it back into an id. The selection still holds the originals, so changed
            // stays false.
            SendUINotification(UINotify::ObjectCreated, this,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(copy->GetID())));
        }
        DeleteQzObjectArray(copies);
        layout3d::MarkCompositionModified();
        break;
    }
    case 4: {
        if (m_selection->GetCount() == 0) break;
        QzObjectArray* doomed = CreateQzObjectArray();
        for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next())
            if (QzObject* o = m_selection->GetData()) doomed->InsertRear(o);
        // The selection is emptied first: every object leaves it before the
        // editors hear of its deletion.
        m_selection->Clear();
        Get3DEditorHost()->DeleteObjects(doomed, this);
        DeleteQzObjectArray(doomed);
        // Runs after the deletion, when ids can be tested for objects that no longer exist; it
        // also clears the picked-object ids that named them.
        ForgetDeletedObjects();
        layout3d::MarkCompositionModified();
        changed = true;
        break;
    }
    case 5: {
        if (m_selection->GetCount() == 0) break;
        // The same pattern as for deletion: the objects go to a list of their own, the selection
        // is emptied, then the work is done on the list.
        QzObjectArray* leaving = CreateQzObjectArray();
        for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next())
            if (QzObject* o = m_selection->GetData()) leaving->InsertRear(o);
        m_selection->Clear();
        for (leaving->Reset(); !leaving->EndOfList(); leaving->Next()) {
            QzObject* o = leaving->GetData();
            // Curve points leave the selection but stay in the scene, and no notification is sent
            // for them.
            if (QzIsChildClassOf(o, QZCID_CURVEPOINT)) continue;
            scene->RemoveObjectFromScene(o, 1);
            SendUINotification(UINotify::ObjectLeftScene, this,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())));
        }
        DeleteQzObjectArray(leaving);
        layout3d::MarkCompositionModified();
        changed = true;
        break;
    }
    case 10:
        if (m_selection->GetCount() == 0 || locked) break;
        m_selection->Clear();
        changed = true;
        break;
    case 11:
        if (locked) break;
        // Emptied first because SceneEntities appends.
        m_selection->Clear();
        SceneEntities(scene, m_selection);
        changed = true;
        break;
    case 12: {
        if (locked) break;
        // The selected ids are noted before the selection is cleared, then what the scene holds
        // and the set does not is put in. Example: with A, B and C in the scene and B selected, A
        // and C end up selected. A selected object that is not Selectable simply drops out.
        std::unordered_set<QZ_ID> selected;
        for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next())
            if (QzObject* o = m_selection->GetData()) selected.insert(o->GetID());
        QzObjectArray* all = CreateQzObjectArray();
        SceneEntities(scene, all);
        m_selection->Clear();
        for (all->Reset(); !all->EndOfList(); all->Next())
            if (QzObject* o = all->GetData(); !selected.count(o->GetID())) m_selection->InsertRear(o);
        DeleteQzObjectArray(all);
        changed = true;
        break;
    }
    default:
        break;
    }
    // notify governs this message alone; the ones about created objects and objects leaving the
    // scene are sent regardless.
    if (changed && notify) SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    return 1;
}

// Objects deleted behind the editor's back leave its helper lists and ids.
void CUIK3DEditor::ForgetDeletedObjects() {
    // Does nothing without a notification center or a current scene, so ids may then stay as they
    // were.
    if (!GetHost()->GetNotificationCenter() || !QzGetCurrentScene()) return;
    layout3d::CloseSetupsOfDeleted();
    for (QzObjectArray* l : {m_frames, m_cameras, m_lights, m_currentCurvePoints, m_curves, m_framesShownInPlay,
                             m_camerasShownInPlay, m_lightsShownInPlay, m_curvesShownInPlay, m_cameraConesShown,
                             m_lightConesShown, m_selection, m_playHelpers}) {
        // Lists that do not exist are passed over.
        if (l) l->Check();
    }
    // Ids whose object is gone become 0, the value that stands for nothing picked in the rest of
    // the editor code here.
    for (QZ_ID* id : {&m_picked2dEntityId, &m_picked3dEntityId, &m_pickedCharacterId, &m_dropTargetId})
        if (*id && !QzGetObject(*id)) *id = 0;
    layout3d::ForgetDeletedInViews(*this);
}

// ------------------------------------------------------------ Select tool

namespace {

// The states of the tool's action.
enum SelectState : int { kSelectStart = 0, kSelectWait = 1, kSelectRubberBand = 2, kSelectApply = 3, kSelectEnd = 4 };

// What one run of the Select tool carries from state to state: where the button went down, and how
// far the mouse must travel before the band is drawn.
struct SelectRun {
    int nested = 0;
    POINT press{0, 0};
    int dragX = 4;
    int dragY = 4;
} gSelect;

// Ends a Select run started from within another tool. m_auxTool is cleared after ProcessActions,
// so an end state run by that call still sees itself as nested and leaves the action text of the
// outer tool in the status bar.
void EndNested(CUIK3DEditor* e, CUIKAction* action) {
    CUIKActionManager* actions = GetHost()->GetActionManager();
    actions->SetRunningActionToLastState(action);
    actions->ProcessActions();
    e->m_auxTool = 0;
}

// Redraws the views only if a band was showing, to wipe it off.
void HideBand(CUIK3DEditor* e) {
    if (!e->m_rubberBandActive) return;
    e->m_rubberBandActive = 0;
    e->InvalidateLayoutViews();
}

// A click on an object: it joins the selection or leaves it (Ctrl keeps the
// rest); a click on one of several selected objects keeps that one alone.
void ClickSelect(CUIK3DEditor* e, QzObject* target) {
    // Example with A, B and C selected: a click on B leaves B alone, with Ctrl it leaves A and C.
    // A click on the sole selected object empties the selection, with or without Ctrl. A click on
    // an unselected D selects D alone, or adds it with Ctrl.
    QzObjectArray* sel = e->m_selection;
    if (sel->PtrFind(target)) {
        if (sel->GetCount() > 1 && !e->m_ctrlDown) {
            sel->Clear();
            sel->InsertRear(target);
        } else {
            sel->Remove(target);
        }
    } else {
        if (!e->m_ctrlDown) sel->Clear();
        sel->InsertRear(target);
    }
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
}

// The objects inside the band join the selection (Ctrl keeps the rest); a
// body part brings its character.
void BandSelect(CUIK3DEditor* e, CUIK3DLayoutView* view) {
    QzObjectArray* sel = e->m_selection;
    // Cleared before the pick, so a band around nothing without Ctrl empties the selection.
    if (!e->m_ctrlDown) sel->Clear();
    QzObjectArray* picked = CreateQzObjectArray();
    const int* r = e->m_rubberBand;
    // The band keeps the press in its first corner and the cursor in its second, so dragging left
    // or up gives reversed values; min and max put them in order. From (300, 200) to (100, 50) the
    // rectangle is 100, 50, 300, 200.
    QZRECT band{std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]), std::max(r[1], r[3])};
    e->RectPick(view, band, picked, e->m_strictSelection);
    for (picked->Reset(); !picked->EndOfList(); picked->Next()) {
        QzObject* o = picked->GetData();
        if (!o) continue;
        if (QzIsChildClassOf(o, QZCID_BODYPART)) {
            // Several parts of one character may lie in the band, and AddIfNotHere keeps the
            // character from being entered more than once. A part without a character is ignored.
            if (QzObject* c = static_cast<QzBodyPart*>(o)->GetCharacter()) sel->AddIfNotHere(c);
        } else if (QzIsChildClassOf(o, QZCID_3DENTITY) || QzIsChildClassOf(o, QZCID_SPRITE)) {
            sel->AddIfNotHere(o);
        }
    }
    DeleteQzObjectArray(picked);
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
}

// The band follows the drag until the release.
int FollowRubberBand(CUIKAction* action, CUIK3DEditor* e, bool nested) {
    // The selection can be locked while the band is open: the band is given up and nothing is
    // selected. On its own the tool goes back to waiting; nested, it ends.
    if (e->m_selectionLocked) {
        HideBand(e);
        if (!nested) {
            e->m_mouseButtons = 0;
            action->SetState(kSelectWait);
            return kActionKeepRunning;
        }
        EndNested(e, action);
        return kActionFinished;
    }
    if (e->m_mouseButtons != 0) {
        // Without motion the band keeps its corner and no redraw is asked for.
        if (e->m_mouseDeltaX == 0 && e->m_mouseDeltaY == 0) return kActionKeepRunning;
        e->m_rubberBand[2] = e->m_mouseX;
        e->m_rubberBand[3] = e->m_mouseY;
        // The band appears once one side exceeds the threshold of its direction, strictly: with a
        // threshold of 4, a move of 4 pixels shows nothing and 5 does. Once shown it stays shown,
        // even if the mouse returns near the press.
        if (std::abs(e->m_rubberBand[3] - e->m_rubberBand[1]) > gSelect.dragY ||
            std::abs(e->m_rubberBand[2] - e->m_rubberBand[0]) > gSelect.dragX)
            e->m_rubberBandActive = 1;
        if (e->m_rubberBandActive) e->InvalidateLayoutViews();
        return kActionKeepRunning;
    }
    // The button is up: the last corner is taken from the cursor and the band wiped off before the
    // state that applies the selection runs.
    if (e->m_rubberBandActive) {
        e->m_rubberBand[2] = e->m_mouseX;
        e->m_rubberBand[3] = e->m_mouseY;
        HideBand(e);
    }
    action->GoToNextState();
    return kActionKeepRunning;
}

}  // namespace

int SelectTool(CUIKAction* action, int state, void* data) {
    auto* view = static_cast<CUIK3DLayoutView*>(data);
    CUIK3DEditor* e = Get3DEditor();
    if (!view || !e || !GetHost()->GetActionManager()) return UIKResult::NothingDone;
    CUIKActionManager* actions = GetHost()->GetActionManager();
    // True when another tool started this one to change the selection; the tool then ends after a
    // successful choice, where on its own it goes back to waiting.
    const bool nested = e->m_auxTool == kToolSelect;
    switch (state) {
    case kSelectStart:
        if (!view->GetRenderContext()) {
            actions->SetRunningActionToLastState(action);
            return kActionKeepRunning;
        }
        // Thresholds read from Windows at each start, in pixels, and used by FollowRubberBand.
        gSelect.dragX = ::GetSystemMetrics(68);
        gSelect.dragY = ::GetSystemMetrics(69);
        if (!nested) e->ShowToolStatus(1);
        view->UpdateCursor();
        action->GoToNextState();
        return kActionKeepRunning;
    case kSelectWait:
        // Waits for a press with the buttons value 1, and leaves the press alone while the setup
        // layout is picking an object for itself.
        if (e->m_mouseButtons != 1 || e->GetSetupLayout()->IsPickingForSetup()) return kActionKeepRunning;
        // Both corners of the band start at the press. The position is also kept in gSelect, which
        // tells a click from a drag when the selection is applied.
        gSelect.press = POINT{e->m_mouseX, e->m_mouseY};
        e->m_rubberBand[0] = e->m_rubberBand[2] = e->m_mouseX;
        e->m_rubberBand[1] = e->m_rubberBand[3] = e->m_mouseY;
        e->m_rubberBandActive = 0;
        // Nested with an entity under the cursor, the choice is applied at the press without
        // waiting for the release, so the same press can serve the outer tool. Over empty space a
        // band is started.
        if (nested && e->m_picked3dEntityId && QzGetObject(e->m_picked3dEntityId))
            action->SetState(kSelectApply);
        else
            action->SetState(kSelectRubberBand);
        return kActionCallAgain;
    case kSelectRubberBand:
        return FollowRubberBand(action, e, nested);
    case kSelectApply: {
        // The picked ids are looked up afresh, so an object deleted since the pick counts as not
        // picked.
        QzObject* e3 = e->m_picked3dEntityId ? QzGetObject(e->m_picked3dEntityId) : nullptr;
        QzObject* ch = e->m_pickedCharacterId ? QzGetObject(e->m_pickedCharacterId) : nullptr;
        QzObject* e2 = e->m_picked2dEntityId ? QzGetObject(e->m_picked2dEntityId) : nullptr;
        if (e->m_selectionLocked) {
            if (!nested) {
                action->SetState(kSelectWait);
                return kActionKeepRunning;
            }
            EndNested(e, action);
            return kActionFinished;
        }
        QzObjectArray* sel = e->m_selection;
        // A click means the cursor is exactly where it was pressed; the drag thresholds play no
        // part here. One pixel away, the band decides.
        if (e->m_mouseX == gSelect.press.x && e->m_mouseY == gSelect.press.y) {
            // A click on empty space clears the selection, unless Ctrl is held, and the tool waits
            // for the next press, nested or not.
            if (!e3 && !e2) {
                if (!e->m_ctrlDown) {
                    sel->Clear();
                    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
                }
                action->SetState(kSelectWait);
                return kActionKeepRunning;
            }
            // A 2D entity comes before 3D ones, and a character before its body part, so clicking
            // an arm selects the whole character.
            ClickSelect(e, e2 ? e2 : ch ? ch : e3);
        } else {
            BandSelect(e, view);
        }
        if (!nested) {
            action->SetState(kSelectWait);
            return kActionKeepRunning;
        }
        // Nested, the tool ends only with something selected. If the click or the band left the
        // selection empty, it waits for another press.
        if (sel->GetCount() > 0) {
            action->GoToNextState();
            actions->ProcessActions();
            // Cleared last, as in EndNested, so that an end state run by ProcessActions still
            // finds the tool nested.
            e->m_auxTool = 0;
            return kActionFinished;
        }
        action->SetState(kSelectWait);
        return kActionKeepRunning;
    }
    case kSelectEnd:
        if (CUIKButton* b = view->GetButton(kLayoutSelectButton)) b->SetCheck(0);
        // Nested, the text belongs to the outer tool and is left in place.
        if (!nested) Get3DEditorHost()->SetStatusActionText(nullptr);
        view->UpdateCursor();
        e->m_rubberBandActive = 0;
        return kActionFinished;
    default:
        return kActionKeepRunning;
    }
}

int CUIK3DEditor::IsSelectionAnyOfClass(int classId) {
    if (!m_selection) return 0;
    // Uses the array's own cursor: calling this from inside another walk over m_selection would
    // upset that walk.
    for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next())
        if (QzObject* o = m_selection->GetData(); o && QzIsChildClassOf(o, classId)) return 1;
    return 0;
}

// ---------------------------------------------------------------- picking

namespace {

// The pick ray through a client point, in the camera's own space.
void PickRay(QzRenderContext* rc, QzCamera* camera, int x, int y, WyVector* origin, WyVector* end) {
    QZRECT clip{};
    rc->GetClipRect(&clip);
    const float w = static_cast<float>(clip.right - clip.left);
    const float h = static_cast<float>(clip.bottom - clip.top);
    // Both coordinates are divided by half the width, which keeps them in one scale; y is turned
    // so that up is positive. In a clip of 800 by 600 at the origin, the point (600, 150) gives px
    // = 0.5 and py = 0.375.
    float px = w != 0 ? ((static_cast<float>(x - clip.left)) - w / 2) * 2 / w : 0;
    float py = w != 0 ? ((h / 2 + static_cast<float>(clip.top)) - static_cast<float>(y)) * 2 / w : 0;
    const float f = camera->GetFrontPlane();
    // Perspective: the ray leaves the eye and passes the point on the front plane. With a front
    // plane of 1 and a field of view of 90 degrees, t is 1 and the example ends at (0.5, 0.375,
    // 1).
    if (camera->GetProjectionType() == 1) {
        const float t = f * std::tan(camera->GetFov() / 2);
        px *= t;
        py *= t;
        *origin = WyVector(0, 0, 0);
    } else {
        // Orthographic: origin and end share x and y, so the ray runs straight along the camera's
        // depth. A zoom of 0.5 doubles the example to (1, 0.75); a zoom of 0 is skipped to avoid
        // the division.
        const float zoom = camera->GetOrthographicZoom();
        if (zoom != 0) {
            px /= zoom;
            py /= zoom;
        }
        *origin = WyVector(px, py, 0);
    }
    *end = WyVector(px, py, f);
}

}  // namespace

QzObject* CUIK3DEditor::PickAtPoint(CUIK3DLayoutView* view, int x, int y, QzPICKRESULT* result,
                                    Qz3dEntity* onlyHelper) {
    // Without a view an empty place is passed on, which the overload below answers with null
    // unless its ids and helpers are set.
    return PickAtPoint(view ? view->GetPickPlace() : CUIK3DPickPlace{}, x, y, result, onlyHelper);
}

// Tests the engine's pick against the helpers drawn over the scene and returns the nearer. With
// onlyHelper the engine is not asked and that helper alone can be the answer. result receives the
// data of the winner.
QzObject* CUIK3DEditor::PickAtPoint(const CUIK3DPickPlace& place, int x, int y, QzPICKRESULT* result,
                                    Qz3dEntity* onlyHelper) {
    // The place holds ids, so the render context and the camera are looked up and their class
    // checked before the casts.
    QzObject* rcObject = place.renderContext ? QzGetObject(place.renderContext) : nullptr;
    QzRenderContext* rc =
        rcObject && rcObject->GetClassID() == QZCID_RENDERCONTEXT ? static_cast<QzRenderContext*>(rcObject) : nullptr;
    QzObject* cameraObject = place.camera ? QzGetObject(place.camera) : nullptr;
    QzCamera* camera =
        cameraObject && QzIsChildClassOf(cameraObject, QZCID_CAMERA) ? static_cast<QzCamera*>(cameraObject) : nullptr;
    if (!rc || !camera || !place.helpers) return nullptr;
    QzPICKRESULT engine{};
    Qz3dEntity* engineObject = onlyHelper ? nullptr : rc->Pick(x, y, &engine);
    WyVector origin, end;
    PickRay(rc, camera, x, y, &origin, &end);
    float best = 1.0e30f;
    QzObject* answer = nullptr;
    const HelperRecordArray& records = *place.helpers;
    // A helper tried is given its mesh and its drawing's place for the ray,
    // then put back as it was: the view's drawing need not walk its frames
    // again for that.
    const std::uint64_t edits = QzGetEntityEditCount();
    for (int i = 0; i < records.count; ++i) {
        const HelperRecord& r = records.records[i];
        if (onlyHelper && r.entity != onlyHelper->GetID()) continue;
        // Only a helper whose screen box holds the point is looked up.
        const bool inside = x >= r.extents.left && x <= r.extents.right && y >= r.extents.top && y <= r.extents.bottom;
        Qz3dEntity* helper = inside ? layout3d::EntityOf(r.entity) : nullptr;
        QzObject* mesh = inside && r.mesh ? QzGetObject(r.mesh) : nullptr;
        // A helper that already has a mesh of its own is not tried; this is also what makes it
        // right to put back a null mesh afterwards.
        if (helper && helper->IsPickable() && mesh && mesh->GetClassID() == QZCID_MESH && !helper->GetCurrentMesh()) {
            WyMatrix saved;
            helper->GetWorldMatrix(saved);
            helper->SetCurrentMesh(static_cast<QzMesh*>(mesh), 0);
            helper->SetWorldMatrix(r.world, 1);
            WyIntersectionDesc hit{};
            if (helper->RayIntersection(&origin, &end, &hit, camera)) {
                WyVector p;
                // The hit comes in the helper's space. It is brought into the camera's, where the
                // ray's origin is given, so distances of different helpers and of the engine's hit
                // can be compared.
                helper->Transform(&p, &hit.Point, camera);
                const float d = Magnitude(p - origin);
                if (d < best) {
                    best = d;
                    answer = helper;
                    if (result) {
                        result->HitX = hit.Point.x;
                        result->HitY = hit.Point.y;
                        result->HitZ = hit.Point.z;
                        result->NormalX = hit.Normal.x;
                        result->NormalY = hit.Normal.y;
                        result->NormalZ = hit.Normal.z;
                        result->U = hit.U;
                        result->V = hit.V;
                        result->Distance = hit.Distance;
                        result->FaceIndex = hit.Face;
                    }
                }
            }
            // Undoes the trial whether or not the ray hit: first the place, then the mesh. Leaving
            // the loop body between the two changes would leave the helper altered in the scene.
            helper->SetWorldMatrix(saved, 1);
            helper->SetCurrentMesh(nullptr, 0);
        }
        // With an only-helper object, its first record alone is tried.
        if (onlyHelper) break;
    }
    if (place.batches) place.batches->FramesWalk().PutBack(edits, QzGetEntityEditCount());
    if (engineObject) {
        WyVector hit(engine.HitX, engine.HitY, engine.HitZ), p;
        engineObject->Transform(&p, &hit, camera);
        // A helper at the same distance wins: the engine must be nearer.
        if (Magnitude(p - origin) < best) {
            answer = engineObject;
            if (result) *result = engine;
        }
    }
    // Helper hits do not fill in the sprite and the engine's result is copied only when it wins,
    // so it is set here in both cases; ClassifyPick relies on it.
    if (result) result->Sprite = engine.Sprite;
    return answer;
}

int CUIK3DEditor::ClassifyPick(CUIK3DLayoutView* view) {
    return ClassifyPick(view ? view->GetPickPlace() : CUIK3DPickPlace{});
}

// Spreads what lies under the mouse over the m_picked members. A 2D entity in front hides the 3D
// pick, a background one gives way to it. For a 3D entity it also finds the character, mesh,
// material and texture, and whether entity and character are selected.
int CUIK3DEditor::ClassifyPick(const CUIK3DPickPlace& place) {
    m_pickResult = QzPICKRESULT{};
    QzObject* picked = PickAtPoint(place, m_mouseX, m_mouseY, &m_pickResult, nullptr);
    // Resets the 3D members alone; the 2D ones are handled separately, so a picked 2D entity
    // survives it.
    auto clear3d = [this] {
        m_picked3dEntityId = m_pickedCharacterId = m_pickedMeshId = m_pickedMaterialId = m_pickedTextureId = 0;
        m_picked3dEntitySelected = m_pickedCharacterSelected = 0;
    };
    QzObject* sprite = m_pickResult.Sprite ? QzGetObject(m_pickResult.Sprite) : nullptr;
    if (sprite && QzIsChildClassOf(sprite, QZCID_2DENTITY)) {
        m_picked2dEntityId = sprite->GetID();
        m_picked2dEntitySelected = m_selection->IDFind(sprite->GetID()) ? 1 : 0;
        if (picked) {
            // Something 3D was hit as well: a 2D entity that is not background wins, and the 3D
            // members are emptied. A background is dropped in the lines below and the 3D entity
            // goes on to be classified.
            if (!static_cast<Qz2dEntity*>(sprite)->IsBackground()) {
                clear3d();
                return 1;
            }
            m_picked2dEntityId = 0;
            m_pickResult.Sprite = 0;
            m_picked2dEntitySelected = 0;
        }
    } else {
        m_picked2dEntityId = 0;
        m_pickResult.Sprite = 0;
        m_picked2dEntitySelected = 0;
    }
    if (!picked || !QzIsChildClassOf(picked, QZCID_3DENTITY)) {
        clear3d();
        return 0;
    }
    auto* entity = static_cast<Qz3dEntity*>(picked);
    m_picked3dEntityId = entity->GetID();
    // A body part keeps its own id as the picked entity and names its character separately, so
    // tools can test either for being selected.
    QzCharacter* character =
        QzIsChildClassOf(entity, QZCID_BODYPART) ? static_cast<QzBodyPart*>(entity)->GetCharacter() : nullptr;
    m_pickedCharacterId = character ? character->GetID() : 0;
    m_pickedCharacterSelected = character && m_selection->IDFind(character->GetID()) ? 1 : 0;
    QzMaterial* material = nullptr;
    if (QzIsChildClassOf(entity, QZCID_SPRITE3D)) {
        material = static_cast<QzSprite3D*>(entity)->GetMaterial();
        m_pickedMeshId = 0;
    } else {
        // PickAtPoint has taken the mesh off a helper again by now, so a helper without a mesh of
        // its own gives 0 for mesh, material and texture.
        QzMesh* mesh = entity->GetCurrentMesh();
        m_pickedMeshId = mesh ? mesh->GetID() : 0;
        // The face index comes from the pick and is checked against this mesh before use; out of
        // range, there is no material and so no texture.
        if (mesh && m_pickResult.FaceIndex >= 0 && m_pickResult.FaceIndex < mesh->GetFaceCount())
            material = mesh->GetFaceMaterial(m_pickResult.FaceIndex);
    }
    m_pickedMaterialId = material ? material->GetID() : 0;
    QzTexture* texture = material ? material->GetTexture() : nullptr;
    m_pickedTextureId = texture ? texture->GetID() : 0;
    m_picked3dEntitySelected = m_selection->IDFind(entity->GetID()) ? 1 : 0;
    return 1;
}

// Collects in out the engine's own picks and the pickable helpers in the rectangle. fullyInside
// asks for a helper's whole screen box to lie within; otherwise touching it can be enough, checked
// by probing points.
int CUIK3DEditor::RectPick(CUIK3DLayoutView* view, QZRECT rect, QzObjectArray* out, int fullyInside) {
    QzRenderContext* rc = view ? view->GetRenderContext() : nullptr;
    if (!rc || !view->GetCamera() || !out) return 0;
    rc->RectPick(rect, out, fullyInside);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // Puts the edges in order, so the tests on helpers hold for a rectangle given from any corner.
    const int L = rect.left < rect.right ? rect.left : rect.right;
    const int R = rect.left < rect.right ? rect.right : rect.left;
    const int T = rect.top < rect.bottom ? rect.top : rect.bottom;
    const int B = rect.top < rect.bottom ? rect.bottom : rect.top;
    const HelperRecordArray& records = view->m_helpers;
    for (int i = 0; i < records.count; ++i) {
        const HelperRecord r = records.records[i];
        Qz3dEntity* helper = layout3d::EntityOf(r.entity);
        if (!helper || !helper->IsPickable()) continue;
        const int l = r.extents.left, t = r.extents.top, rr = r.extents.right, b = r.extents.bottom;
        bool selected = false;
        if (fullyInside) {
            // Edges that coincide count as inside.
            selected = l >= L && rr <= R && t >= T && b <= B;
        } else {
            // The boxes do not overlap, so no probe could hit.
            if (T > b || B < t || L > rr || R < l) continue;
            // A box strictly within the rectangle is taken without a ray test.
            if (L < l && R > rr && T < t && B > b) {
                selected = true;
            } else {
                // For a partial overlap the helper itself is probed with the pick ray, since its
                // screen box may be far larger than what is drawn. The first hit settles it.
                QzPICKRESULT scratch{};
                auto hits = [&](int px, int py) { return PickAtPoint(view, px, py, &scratch, helper) != nullptr; };
                // The rectangle's centre is tried first, and just when it lies inside the helper's
                // box.
                if (l < cx && cx < rr && t < cy && cy < b) selected = hits(cx, cy);
                // The middles of the four sides, then four points halfway between centre and
                // corners. For a rectangle from 0 to 100 these include (50, 0) and (25, 25). A
                // point off the helper's box costs little, as PickAtPoint checks the box before
                // casting a ray.
                const int points[8][2] = {{cx, T},
                                          {cx, B},
                                          {L, cy},
                                          {R, cy},
                                          {(L + cx) / 2, (T + cy) / 2},
                                          {(cx + R) / 2, (T + cy) / 2},
                                          {(L + cx) / 2, (B + cy) / 2},
                                          {(cx + R) / 2, (B + cy) / 2}};
                for (int k = 0; k < 8 && !selected; ++k) selected = hits(points[k][0], points[k][1]);
            }
        }
        // Helpers go to the front of the list, ahead of what the engine found.
        if (selected) out->InsertFront(helper);
    }
    return 1;
}
