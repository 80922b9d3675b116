// The editor object.
//
// Sections:
//   editor         construction and destruction, its views, the lists it
//                  keeps in step with the engine through the application's
//                  notifications, the tool table and the author helpers
//   setup choice   the setup editor that fits an object: frames, 3D objects,
//                  the camera of a camera target, the light of a light
//                  target, the curve of a curve point, then cameras, lights,
//                  curves, textures, meshes, materials, sprites, data arrays
//                  and sounds
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "layout3d/UIK3DEditor.h"
#include "host/TextAnnotation.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DForgetObject.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzSpriteText.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "UIK3DHistory.h"
#include "host/Notifications.h"
#include "uikit/UIKAction.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKMenuButton.h"
#include "uikit/UIKSimpleControls.h"

// ---------------------------------------------------------------- editor

namespace {

// Null until the first editor has been built. The constructor sets it as one of its last steps,
// and the destructor clears it only while it still points at the editor being destroyed.
CUIK3DEditor* gEditor = nullptr;

CUIKEditor* Make3DEditor() { return new CUIK3DEditor; }
CUIKEditorRegistration gRegistration("3DEditor", Make3DEditor);

// HandleClearBefore has to tell these ids apart because a menu button is fetched with
// GetMenuButton and a plain button with GetButton. The control id of a new tool that sits on a
// menu button belongs here too.
bool IsMenuButtonId(UINT id) { return id == 10 || id == 20 || id == 27 || id == 39; }

}  // namespace

CUIK3DEditor* Get3DEditor() { return gEditor; }

// ------------------------------------------------------------ records

HelperRecordArray::HelperRecordArray() : records(new HelperRecord[500]) {}
HelperRecordArray::~HelperRecordArray() { delete[] records; }

// The record is stored before the room is checked, so on entry the slot at count must already
// exist; the growth below restores that for the next call. After Reset, the 500th Add brings count
// to 500, sets capacity to 600 and moves the records into storage for 1000. The next move comes at
// count 1000, when capacity becomes 1100 and the storage 2000.
void HelperRecordArray::Add(const HelperRecord& record) {
    records[count] = record;
    ++count;
    if (count < capacity) return;
    // Room for 100 more, every record kept. The storage itself at least
    // doubles: thousands of helpers would otherwise move every record once
    // for each hundred drawn.
    capacity = count + 100;
    // capacity goes up in steps of 100 inside storage that is already there. With 1000 allocated,
    // the steps to 600, 700 and so on up to 1000 end here without moving anything.
    if (capacity <= allocated) return;
    const int grown = std::max(capacity, 2 * allocated);
    auto* moved = new HelperRecord[static_cast<size_t>(grown)];
    // Only the count records in use are copied, byte for byte, with no constructor or assignment
    // run for them. A HelperRecord therefore must not own memory or point into itself, as the old
    // block is deleted right after.
    std::memcpy(static_cast<void*>(moved), records, sizeof(HelperRecord) * static_cast<size_t>(count));
    delete[] records;
    records = moved;
    allocated = grown;
}

// Gives up grown storage and goes back to a fresh block of 500, so a pointer to an earlier record
// is invalid after this call. The three numbers must agree with the block, or Add would write past
// its end.
void HelperRecordArray::Reset() {
    delete[] records;
    records = new HelperRecord[500];
    count = 0;
    capacity = 500;
    allocated = 500;
}

// ------------------------------------------------------------ life

CUIK3DEditor::CUIK3DEditor(CUIKEntitySet* set, CUIKWindow* window)
    : CUIKEditor(kUIK3DEditorGuid, set, window), history_(std::make_unique<LayoutHistory>()) {
    // The box starts inverted, Max below Min, which is the usual way to hold an empty box: taking
    // the minimum and maximum with a first point at x = 5 gives 5 for both sides, with no special
    // case for the first point.
    m_settings.worldSize.Max = WyVector(-1e6f, -1e6f, -1e6f);
    m_settings.worldSize.Min = WyVector(1e6f, 1e6f, 1e6f);
    SetClassID(UIK_CLASS_3DEDITOR);
    SetName("3DEditor");
    SetUnique(1);
    SetIndestructible(1);
    ResetState(1);
    InitLayoutTools();
    // HandleClearAfter calls ResetSettings and CreateAuthorHelpers again after each clear, so both
    // must cope with running more than once in the life of one editor.
    ResetSettings();
    CreateAuthorHelpers();
    // HandleNotification is reached only for ids the editor observes, so a new case in its switch
    // also needs its id in this list.
    if (CUIKNotificationCenter* center = GetHost()->GetNotificationCenter()) {
        for (std::uint32_t id :
             {UINotify::ClearEnd, UINotify::ClearBegin, UINotify::CompositionLoaded, UINotify::LoadedObjects,
              UINotify::Cut, UINotify::Copy, UINotify::Paste, UINotify::ObjectDeleting, UINotify::ObjectCreated,
              UINotify::ObjectChanged, UINotify::ShortcutHelp, UINotify::CurrentSceneChanged,
              UINotify::SelectionChanged, UINotify::ObjectAddedToScene, UINotify::ObjectRemovedFromScene,
              UINotify::Undo, UINotify::Redo})
            center->AddObserver(this, id);
    }
    // Its steps take their turns with the other editors' (it leaves the
    // order when it goes).
    GetHost()->GetUndoOrder().Add(history_.get());
    // Set after the tools, settings and author helpers exist. Code run by the steps above that
    // calls Get3DEditor still gets the previous value, which is null for the first editor.
    gEditor = this;
    SetLive3DLayout(this);
}

// Takes things down from the outside in: first the tool box and the views, which could still call
// the editor, then the running tools, then the undo steps, and the object arrays and buffers only
// after that.
CUIK3DEditor::~CUIK3DEditor() {
    if (m_toolWindow) {
        // The open tool box no longer reaches the views.
        m_toolWindow->Hide();
        m_toolWindow->SetMessageHook(nullptr);
        m_toolWindow->Release();
        m_toolWindow = nullptr;
    }
    // The views are told to let go of the editor while its members are still intact, so that a
    // view that lives longer does not call into a destroyed editor.
    for (int i = 0; i < GetLayoutViewCount(); ++i) GetLayoutView(i)->DetachEditor();
    if (CUIKActionManager* actions = GetHost()->GetActionManager()) {
        // Tool 0 means that no tool is active, so valid tools run from 1 to kToolCount - 1. An
        // active tool is stopped before the loop below deletes the actions by name, since
        // afterwards there would be no action to stop.
        if (m_currentTool > 0 && m_currentTool < kToolCount) actions->StopAction(m_toolNames[m_currentTool]);
        if (m_auxTool > 0 && m_auxTool < kToolCount) actions->StopAction(m_toolNames[m_auxTool]);
        for (int i = 0; i < kToolCount; ++i) actions->DeleteAction(m_toolNames[i]);
    }
    // The steps name this editor's composition.
    history_->Clear();
    for (QzObjectArray* a : {m_cameras, m_lights, m_frames, m_currentCurvePoints, m_lightsShownInPlay,
                             m_camerasShownInPlay, m_curvesShownInPlay, m_framesShownInPlay, m_cameraConesShown,
                             m_lightConesShown, m_curves, m_authorCameras, m_selection, m_playHelpers})
        if (a) DeleteQzObjectArray(a);
    DeleteDrawBuffers();
    FreeTextAnnotations(&m_descriptions);
    // If another editor has been built since, the global already points to that one and has to
    // stay as it is. The same holds for the live layout below.
    if (gEditor == this) gEditor = nullptr;
    if (GetLive3DLayout() == this) SetLive3DLayout(nullptr);
}

QzRenderContext* CUIK3DEditor::GetToolViewRenderContext() {
    return m_toolView ? m_toolView->GetRenderContext() : nullptr;
}

// Each pointer is set to null after its delete, so calling this again, or before any buffer was
// made, does nothing.
void CUIK3DEditor::DeleteDrawBuffers() {
    delete[] m_drawPositions;
    delete[] m_drawColors;
    delete[] m_drawSpecular;
    delete[] m_drawIndices;
    delete m_drawData;
    m_drawPositions = nullptr;
    m_drawColors = nullptr;
    m_drawSpecular = nullptr;
    m_drawIndices = nullptr;
    m_drawData = nullptr;
}

// ------------------------------------------------------------ views

int CUIK3DEditor::GetLayoutViewCount() {
    // Only views whose class is exactly the 3D layout view are counted. The result is therefore
    // the limit for GetLayoutView and can be smaller than the length of GetViews().
    int n = 0;
    CUIKList* views = GetViews();
    for (int i = 0; i < views->GetCount(); ++i) {
        auto* v = static_cast<CUIKView*>(views->GetAt(i));
        if (v && v->GetClassID() == UIK_CLASS_3DLAYOUTVIEW) ++n;
    }
    return n;
}

void CUIK3DEditor::ForgetObject(QzObject* object, int flag) { layout3d::ForgetLayoutObject(*this, object, flag); }

void CUIK3DEditor::LoadFileIntoScene(const char* fileName, int, unsigned loadFlags, QzObjectArray* loaded) {
    // When the import reports failure, nothing is redrawn. After a successful one the views are
    // rendered first, and then the pick is worked out again, because the loaded objects may have
    // changed what lies under the cursor.
    if (!fileImport_.LoadFileIntoScene(fileName, loadFlags, loaded, m_pickedCharacterId)) return;
    RenderLayoutViews();
    if (m_toolView) ClassifyPick(m_toolView);
}

// The index counts layout views only. The decrement sits last in the condition, so other views do
// not use up a number: with the list [other, A, B], index 1 skips the first, drops to 0 at A and
// returns B. An index past the last layout view, or a negative one, gives null.
CUIK3DLayoutView* CUIK3DEditor::GetLayoutView(int index) {
    CUIKList* views = GetViews();
    for (int i = 0; i < views->GetCount(); ++i) {
        auto* v = static_cast<CUIKView*>(views->GetAt(i));
        if (v && v->GetClassID() == UIK_CLASS_3DLAYOUTVIEW && index-- == 0) return static_cast<CUIK3DLayoutView*>(v);
    }
    return nullptr;
}

QZ_ID CUIK3DEditor::GetLayoutViewRenderContext(int index) {
    CUIK3DLayoutView* view = GetLayoutView(index);
    return view ? view->GetRenderContextId() : 0;
}

// "3D Layout" is the one name answered here; another name gives null and leaves the view list
// unchanged.
CUIKView* CUIK3DEditor::CreateView(CUIKString name) {
    if (std::strcmp(name, "3D Layout") != 0) return nullptr;
    auto* view = new CUIK3DLayoutView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    // The new view is already in the list, so a count above 1 means that the editor had a view
    // before. The first view does not get its context prepared here.
    if (GetViews()->GetCount() > 1) view->PrepareContext(0);
    return view;
}

int CUIK3DEditor::RemoveView(CUIKView* view) {
    // Cleared before the base class removes the view, so that the tool code, InvalidateCurrentView
    // and HandleClearAfter do not go on using a view that has left the editor.
    if (view == m_toolView) m_toolView = nullptr;
    CUIKEditor::RemoveView(view);
    return 0;
}

// ------------------------------------------------------------ lists

void CUIK3DEditor::ListNewObject(QzObject* o) {
    // The flag is added to those already set, so marking an object twice changes nothing and its
    // other flags survive.
    auto mark = [](QzObject* obj) {
        auto* be = static_cast<QzBeObject*>(obj);
        be->SetBeObjectFlags(be->GetBeObjectFlags() | kLayoutKnownFlag);
    };
    // The first match decides. An entity with the frame flag reaches m_frames only when it is not
    // a camera, a light or a curve, so moving the frame test up could change where such an object
    // is listed.
    if (QzIsChildClassOf(o, QZCID_CAMERA)) {
        m_cameras->AddIfNotHere(o);
        mark(o);
    } else if (QzIsChildClassOf(o, QZCID_LIGHT)) {
        m_lights->AddIfNotHere(o);
        mark(o);
    } else if (QzIsChildClassOf(o, QZCID_CURVE)) {
        m_curves->AddIfNotHere(o);
        auto* curve = static_cast<QzCurve*>(o);
        // For a curve the flag goes on its control points, not on the curve; PrepareCurveHelpers
        // marks the same way.
        for (int i = 0; i < curve->GetControlPointCount(); ++i)
            if (QzCurvePoint* p = curve->GetControlPoint(i)) mark(p);
    } else if (QzIsChildClassOf(o, QZCID_3DENTITY) && (static_cast<Qz3dEntity*>(o)->GetFlags() & kFrameEntityFlag)) {
        m_frames->AddIfNotHere(o);
        mark(o);
    }
}

// The object is listed before the others hear of it, so a receiver that asks this editor already
// finds it. If the notification comes back here, the lists are gone through again, and
// AddIfNotHere and the unique check keep the object from appearing twice.
void CUIK3DEditor::AnnounceCreated(QzObject* o) {
    if (!o) return;
    ListNewObject(o);
    AddToViewLists(o, true);
    // The data is the object's id packed into the pointer, not an address. HandleNotification
    // unpacks it and looks the object up, so an object that has gone by then is simply not found.
    SendUINotification(UINotify::ObjectCreated, this, reinterpret_cast<void*>(static_cast<std::uintptr_t>(o->GetID())));
}

// Cameras and groups are the only objects with an entry in the views' lists. With unique set, a
// view that already lists the id is passed over; without it the entry is added unchecked.
void CUIK3DEditor::AddToViewLists(QzObject* o, bool unique) {
    const bool camera = QzIsChildClassOf(o, QZCID_CAMERA) != 0;
    const bool group = QzIsChildClassOf(o, QZCID_GROUP) != 0;
    if (!camera && !group) return;
    const UINT control = camera ? kLayoutCameraList : kLayoutGroupList;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        CUIKComboBox* list = view->GetComboBox(control);
        layout3d::ComboIds& ids = view->ListedIds(control);
        if (!list || (unique && ids.Lists(list, o->GetID()))) continue;
        ids.Add(list, o);
    }
}

void CUIK3DEditor::HandleBulkAdd(QzObjectArray* array) {
    if (!array || array->GetCount() == 0) return;
    // The array keeps its own reading position. Each walk has to start with Reset, and code called
    // inside the loop must not walk the same array, or this walk would lose its place.
    for (array->Reset(); !array->EndOfList(); array->Next()) {
        QzObject* o = array->GetData();
        if (!o) continue;
        auto mark = [](QzObject* obj) {
            auto* be = static_cast<QzBeObject*>(obj);
            be->SetBeObjectFlags(be->GetBeObjectFlags() | kLayoutKnownFlag);
        };
        if (QzIsChildClassOf(o, QZCID_CAMERA)) {
            // A load can bring in thousands of objects, and a search for duplicates at each insert
            // would cost time that grows with the square of their number. The price is that the
            // caller must pass objects that are not in these arrays yet.
            m_cameras->InsertRearNoCheck(o->GetID());
            mark(o);
        } else if (QzIsChildClassOf(o, QZCID_LIGHT)) {
            m_lights->InsertRearNoCheck(o->GetID());
            mark(o);
        } else if (QzIsChildClassOf(o, QZCID_CURVE)) {
            PrepareCurveHelpers(static_cast<QzCurve*>(o));
            // Here the data is the curve's address, unlike ObjectCreated, which carries an id.
            SendUINotification(UINotify::PlacementChanged, this, o);
        } else if (QzIsChildClassOf(o, QZCID_3DENTITY) &&
                   (static_cast<Qz3dEntity*>(o)->GetFlags() & kFrameEntityFlag)) {
            m_frames->InsertRearNoCheck(o->GetID());
            mark(o);
        }
        // Loaded objects that have at least one script are handed to the behavior manager; those
        // without scripts have nothing for it to run.
        if (QzIsChildClassOf(o, QZCID_BEOBJECT) && static_cast<QzBeObject*>(o)->GetScriptCount() > 0)
            if (QzBehaviorManager* bm = QzGetBehaviorManager()) bm->AddObject(static_cast<QzBeObject*>(o));
    }
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
        CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
        // Filling the lists is a second pass over the array, once for each view, after every
        // object has been recorded and marked. The view is flagged for redrawing once at the end
        // rather than per entry.
        for (array->Reset(); !array->EndOfList(); array->Next()) {
            QzObject* o = array->GetData();
            if (!o) continue;
            if (QzIsChildClassOf(o, QZCID_CAMERA))
                layout3d::AddComboEntry(cameras, o);
            else if (QzIsChildClassOf(o, QZCID_GROUP))
                layout3d::AddComboEntry(groups, o);
        }
        view->m_invalidated = 1;
    }
}

void CUIK3DEditor::HandleRename(QzObject* o) {
    // The status text depends on the object's name only when that object is the whole selection,
    // so a rename inside a larger selection leaves the text alone.
    if (m_selection->GetCount() == 1 && m_selection->Seek(0) == o) ShowSelectionStatus(m_selection);
    if (QzIsChildClassOf(o, QZCID_CURVE) && o->GetName()) {
        auto* curve = static_cast<QzCurve*>(o);
        for (int i = 0; i < curve->GetControlPointCount(); ++i) {
            QzCurvePoint* p = curve->GetControlPoint(i);
            if (!p) continue;
            char name[512];
            // The points follow the name of their curve by index: a curve named Path gets
            // Path_Point0000, Path_Point0001 and so on. snprintf cuts a longer result at 511
            // characters.
            std::snprintf(name, sizeof name, "%s_Point%04d", o->GetName(), i);
            p->SetName(name);
        }
    }
    const bool camera = QzIsChildClassOf(o, QZCID_CAMERA) != 0;
    const bool group = QzIsChildClassOf(o, QZCID_GROUP) != 0;
    if (!camera && !group) return;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIKComboBox* list = GetLayoutView(i)->GetComboBox(camera ? kLayoutCameraList : kLayoutGroupList);
        int index = layout3d::FindComboEntry(list, o->GetID());
        if (index < 0) continue;
        // Asked before the entry is deleted, because deleting the selected entry loses the
        // selection. The entry goes back at the same index, so the order of the list is kept.
        const bool current = list->GetCurSel() == index;
        list->DeleteString(index);
        std::string name = layout3d::DisplayName(o);
        list->InsertString(index, name.c_str());
        // The inserted string is a new entry without an id. FindComboEntry and the group search in
        // HandleSelectionChanged work by the id, so without this line the renamed object could no
        // longer be found in the list.
        list->SetItemData(index, o->GetID());
        if (current) {
            list->SetCurSel(index);
            list->SetEditText(name.c_str());
        }
    }
}

// Runs while the old composition still exists. Setup editors are closed and tools stopped first,
// since they work on objects that are about to go; only then is the editor's own state reset.
void CUIK3DEditor::HandleClearBefore() {
    CUIKList setups;
    Get3DEditorHost()->GetEditors(&setups, UIK_CLASS_SETUPEDITOR);
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) static_cast<CUIKEditor*>(setups.GetCurrent())->Close();
    CUIKActionManager* actions = GetHost()->GetActionManager();
    if (m_currentTool > 0 && m_currentTool < kToolCount) {
        actions->StopAction(m_toolNames[m_currentTool]);
        if (m_toolView && m_toolView->GetWindow()) {
            // The scale button is unchecked by its own id, whichever button is recorded in
            // m_currentToolButton, which is handled further down.
            if (m_currentTool == kToolScale)
                if (CUIKMenuButton* b = m_toolView->GetMenuButton(kLayoutScaleMenu)) b->SetCheck(0);
            // This is a range test, so the point tools must stay next to each other in the tool
            // enumeration, with kToolAddPoints first and kToolDeletePoints last.
            if (m_currentTool >= kToolAddPoints && m_currentTool <= kToolDeletePoints)
                for (std::uint32_t id : UINotify::kPointToolsEnded) SendUINotification(id, this, nullptr);
        }
        // Set to 0 only now, because the stop call and the two tests above still need the tool's
        // number.
        m_currentTool = 0;
        if (m_currentToolButton && m_toolView) {
            if (IsMenuButtonId(m_currentToolButton)) {
                if (CUIKMenuButton* b = m_toolView->GetMenuButton(m_currentToolButton)) b->SetCheck(0);
            } else if (CUIKButton* b = m_toolView->GetButton(m_currentToolButton)) {
                b->SetCheck(0);
            }
        }
    }
    if (m_auxTool > 0 && m_auxTool < kToolCount) {
        actions->StopAction(m_toolNames[m_auxTool]);
        m_auxTool = 0;
    }
    if (m_toolWindow) {
        // Our reference only: others holding the window keep it alive.
        m_toolWindow->Hide();
        m_toolWindow->SetMessageHook(nullptr);
        m_toolWindow->Release();
        m_toolWindow = nullptr;
    }
    ResetState(0);
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        if (CUIKButton* lock = view->GetButton(kLayoutLockSelection)) lock->SetCheck(0);
        if (CUIKWindow* w = view->GetWindow())
            if (CUIKWrapper* c = w->GetControl(kLayoutHiddenOnClear)) c->Hide();
        view->ResetBackground();
    }
}

void CUIK3DEditor::HandleClearAfter() {
    ResetSettings();
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = GetLayoutView(i);
        // The first layout view becomes the tool view if there is none, so the tools and
        // InvalidateCurrentView have a view to work with again.
        if (!m_toolView) m_toolView = view;
        // The view is given the context it already has, so that whatever SetRenderContext sets up
        // is done again for the emptied composition.
        if (QzRenderContext* rc = view->GetRenderContext()) view->SetRenderContext(rc);
    }
    SetSelectionStatusNow(nullptr);
    Get3DEditorHost()->SetStatusActionText(nullptr);
    CreateAuthorHelpers();
    RenderLayoutViews();
    RenderLayoutViews();
}

void CUIK3DEditor::HandleSelectionChanged() {
    // A selection that was empty and still is changes nothing on screen, so the search through the
    // groups and the redraw are skipped. Clearing many objects one by one would otherwise repeat
    // them for each.
    const bool empty = m_selection->GetCount() == 0;
    // A text still waiting from a batch is shown by this one's end.
    if (empty && m_selectionWasEmpty && !m_selectionStatusWaiting.waiting) return;
    m_selectionWasEmpty = empty ? 1 : 0;
    for (int i = 0; i < GetLayoutViewCount(); ++i) {
        CUIKComboBox* groups = GetLayoutView(i)->GetComboBox(kLayoutGroupList);
        if (!groups) continue;
        // A field that shows no group already is not drawn again: every
        // object a deletion takes out of the selection comes here.
        if (groups->GetCurSel() != -1) groups->SetCurSel(-1);
        if (!groups->GetEditText().IsEmpty()) groups->SetEditText("");
        // An id of -1 means that no listed group equals the selection. It is set before the
        // search, so it stays when the selection is empty or nothing matches.
        m_selectionGroupId = static_cast<QZ_ID>(-1);
        if (empty) continue;
        for (int k = 0; k < groups->GetCount(); ++k) {
            QzObject* o = QzGetObject(static_cast<QZ_ID>(groups->GetItemData(k)));
            if (!o || !QzIsChildClassOf(o, QZCID_GROUP)) continue;
            auto* g = static_cast<QzGroup*>(o);
            // With equal counts, finding every group member in the selection is enough to show
            // that the two sets are the same. For a selection of A, B and C, a group of A and B
            // fails on the count, one of A, B and D fails at D, and one of C, A and B matches. The
            // first match in the list is taken.
            if (g->GetObjectCount() != m_selection->GetCount()) continue;
            bool all = true;
            for (int m = 0; m < g->GetObjectCount() && all; ++m)
                all = g->GetObjectA(m) && m_selection->IDFind(g->GetObjectA(m)->GetID());
            if (!all) continue;
            groups->SetCurSel(k);
            m_selectionGroupId = o->GetID();
            break;
        }
    }
    // An id of 0 stands for nothing picked and always gives 0; otherwise the flag tells whether
    // the picked entity is part of the selection just reported.
    m_picked3dEntitySelected = m_picked3dEntityId && m_selection->IDFind(m_picked3dEntityId) ? 1 : 0;
    m_picked2dEntitySelected = m_picked2dEntityId && m_selection->IDFind(m_picked2dEntityId) ? 1 : 0;
    m_pickedCharacterSelected = m_pickedCharacterId && m_selection->IDFind(m_pickedCharacterId) ? 1 : 0;
    ShowSelectionStatus(m_selection);
    InvalidateLayoutViews();
}

void CUIK3DEditor::HandleSceneChanged() {
    QzScene* scene = QzGetCurrentScene();
    if (!scene || !QzGetCurrentLevel()) return;
    // While a view is full screen the camera lists and the views' cameras are left alone. The
    // selection is still cut down to the new scene below.
    if (!m_fullScreenContextId) {
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIK3DLayoutView* view = GetLayoutView(i);
            CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
            if (!list) continue;
            list->ResetContent();
            // The list was just emptied, so the view's record of listed ids has to be dropped with
            // it. Otherwise AddToViewLists could take an old id as still listed and leave the
            // camera out.
            view->ListedIds(kLayoutCameraList).Forget();
            QZ_ID last = 0;
            auto add = [&](QzObject* o) {
                if (layout3d::AddComboEntry(list, o) >= 0) last = o->GetID();
            };
            // The author cameras go in first, so last ends on a camera of the scene if one was
            // added, and on an author camera only if none was.
            for (m_authorCameras->Reset(); !m_authorCameras->EndOfList(); m_authorCameras->Next())
                if (QzObject* o = m_authorCameras->GetData()) add(o);
            for (m_cameras->Reset(); !m_cameras->EndOfList(); m_cameras->Next()) {
                QzObject* o = m_cameras->GetData();
                if (!o) continue;
                // A camera flagged as an interface object is listed in every scene, whether it
                // belongs to the scene or not.
                if (o->IsInScene(scene, nullptr) ||
                    (static_cast<QzBeObject*>(o)->GetBeObjectFlags() & kInterfaceObjectFlag))
                    add(o);
            }
            // A view keeps its camera if the new list still holds it. If not, it changes to the
            // last camera added, and its render context is attached to that camera too, so that
            // the picture and the list agree. With no camera at all, the view stays as it was.
            int index = layout3d::FindComboEntry(list, view->GetCameraId());
            if (index >= 0) {
                list->SetCurSel(index);
                if (QzObject* c = QzGetObject(view->GetCameraId())) list->SetEditText(layout3d::DisplayName(c).c_str());
            } else if (last) {
                view->SetCameraId(last);
                if (QzRenderContext* rc = view->GetRenderContext())
                    rc->AttachViewpointToCamera(static_cast<QzCamera*>(QzGetObject(last)));
                index = layout3d::FindComboEntry(list, last);
                list->SetCurSel(index);
                list->SetEditText(layout3d::DisplayName(QzGetObject(last)).c_str());
            }
        }
    }
    // The survivors are collected in a new array, since removing entries from m_selection during
    // the walk would upset its reading position. Only 3D entities in the new scene are kept, so
    // selected 2D entities drop out. The old array is deleted, so a pointer to it must not be held
    // across a scene change.
    QzObjectArray* kept = CreateQzObjectArray();
    for (m_selection->Reset(); !m_selection->EndOfList(); m_selection->Next()) {
        QzObject* o = m_selection->GetData();
        if (o && QzIsChildClassOf(o, QZCID_3DENTITY) && o->IsInScene(scene, nullptr)) kept->InsertRear(o);
    }
    DeleteQzObjectArray(m_selection);
    m_selection = kept;
}

int CUIK3DEditor::HandleShortcutHelp() {
    CUIK3DEditorHost* host = Get3DEditorHost();
    CUIKString path = host->GetApplicationDirectory();
    path += "/";
    path += host->GetDocumentationDirectory();
    path += "/Editors/3DLayout Shortcuts.html";
    // Remembered so that playback resumes at the end only if it was running before; a composition
    // that was already stopped stays stopped.
    const bool paused = QzIsPlaying() != 0;
    if (paused) QzPause();
    // The reference view is opened before the page is sent, so that it is there to receive it.
    host->ShowEditorView("HTML Editor", "Online Reference");
    // The text belongs to the local path and is gone when this method returns. A receiver that
    // wants to keep it has to copy it.
    SendUINotification(UINotify::ShowReferencePage, this, const_cast<char*>(static_cast<const char*>(path)));
    if (paused) QzPlay();
    return 1;
}

int CUIK3DEditor::HandleNotification(CUIKNotification* n) {
    CUIKHost* host = GetHost();
    if (!n || !host->GetActionManager() || !host->GetNotificationCenter()) return 0;
    void* data = n->GetData();
    // The data holds an address for some notifications and an id for others. The cast is made for
    // all of them, but the result means something only in the cases that carry an id.
    const QZ_ID dataId = static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data));
    switch (n->GetNotificationID()) {
    case UINotify::LoadedObjects:
    case UINotify::CompositionLoaded:
        HandleBulkAdd(static_cast<QzObjectArray*>(data));
        break;
    case UINotify::ObjectCreated:
        if (QzObject* o = QzGetObject(dataId)) {
            ListNewObject(o);
            AddToViewLists(o, true);
        }
        break;
    case UINotify::ObjectAddedToScene: {
        auto* array = static_cast<QzObjectArray*>(data);
        if (array && array->GetCount() >= 2)
            if (QzObject* o = array->Seek(1)) {
                ListNewObject(o);
                AddToViewLists(o, true);
            }
        break;
    }
    case UINotify::ObjectDeleting:
        // This arrives before the object is destroyed, so it can usually still be looked up and
        // taken out of the lists. The history works by id alone and is told even when the lookup
        // finds nothing.
        if (QzObject* o = QzGetObject(dataId)) ForgetObject(o, 0);
        history_->Forget(dataId);
        break;
    case UINotify::Undo:
        // The schematic's steps share the keys: the newest step acts.
        if (history_->TakesUndoTurn(false) && history_->Undo(this)) InvalidateLayoutViews();
        break;
    case UINotify::Redo:
        if (history_->TakesUndoTurn(true) && history_->Redo(this)) InvalidateLayoutViews();
        break;
    case UINotify::ObjectChanged:
        if (QzObject* o = QzGetObject(dataId))
            if (QzGetCurrentLevel() && QzGetCurrentScene()) HandleRename(o);
        break;
    case UINotify::ClearBegin:
        // The recorded steps refer to objects of the composition being cleared, so they are
        // dropped before the rest is taken apart.
        history_->Clear();
        HandleClearBefore();
        break;
    case UINotify::ClearEnd:
        HandleClearAfter();
        break;
    case UINotify::Paste:
    case UINotify::Copy:
    case UINotify::Cut: {
        // ClearSelection gets 1 for a cut, 2 for a copy and 3 for a paste, and only for views that
        // are active, so the shared command does nothing here while the user works in another
        // editor.
        const int mode = n->GetNotificationID() == UINotify::Paste  ? 3
                         : n->GetNotificationID() == UINotify::Copy ? 2
                                                                    : 1;
        for (int i = 0; i < GetLayoutViewCount(); ++i)
            if (GetLayoutView(i)->IsActive()) ClearSelection(mode, 1, 0);
        break;
    }
    case UINotify::SelectionChanged:
        HandleSelectionChanged();
        break;
    case UINotify::CurrentSceneChanged:
        HandleSceneChanged();
        break;
    case UINotify::ShortcutHelp:
        // The one case that returns 1; the others end at the return of 0 below.
        return HandleShortcutHelp();
    default:
        break;
    }
    return 0;
}

// ------------------------------------------------------------ services

void CUIK3DEditor::PrepareCurveHelpers(QzCurve* curve) {
    if (!curve) return;
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (QzCurvePoint* p = curve->GetControlPoint(i)) p->SetBeObjectFlags(p->GetBeObjectFlags() | kLayoutKnownFlag);
}

void CUIK3DEditor::ShowSceneCurves(int authoring) {
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return;
    QzObjectArray* curves = CreateQzObjectArray();
    scene->ComputeObjectList(curves, QZCID_CURVE, 1);
    for (curves->Reset(); !curves->EndOfList(); curves->Next()) {
        auto* c = static_cast<Qz3dEntity*>(curves->GetData());
        if (!c) continue;
        // In author mode one setting decides for all curves. In play mode a curve is shown if the
        // general setting says so or if it is listed in m_curvesShownInPlay: with the setting off,
        // only the listed ones appear.
        if (authoring)
            c->Show(m_settings.showCurvesAuthorMode);
        else
            c->Show(m_settings.showCurvesPlayerMode || m_curvesShownInPlay->IDFind(c->GetID()) ? 1 : 0);
    }
    DeleteQzObjectArray(curves);
}

// ---------------------------------------------------------------- setup choice

namespace {

// One row ties a class of object to the setup editor that opens for it: the editor's registered
// name and the class ids of the editor and its view. OpenSetupForObject passes all three to the
// host.
struct SetupKind {
    QZ_CLASSID cid;  // 0 for the kinds chosen by entity flags
    const char* name;
    std::uint32_t editorClass;
    std::uint32_t viewClass;
};

constexpr SetupKind kFrame{0, "FrameEditor", 0xC0000075, 0xC0000076};
constexpr SetupKind kObject{0, "3DObjectEditor", 0xC0000104, 0xC0000105};
// Tested in this order; a later match replaces an earlier choice.
constexpr SetupKind kChain[] = {
    {QZCID_CAMERA, "CameraEditor", 0xC0000071, 0xC0000072},
    {QZCID_LIGHT, "LightEditor", 0xC0000073, 0xC0000074},
    {QZCID_CURVE, "CurveEditor", 0xC0000077, 0xC0000078},
    {QZCID_TEXTURE, "TextureEditor", 0xC0000092, 0xC0000093},
    {QZCID_MESH, "MeshEditor", 0xC0000087, 0xC0000088},
    {QZCID_MATERIAL, "MaterialEditor", 0xC0000096, 0xC0000097},
    {QZCID_SPRITE3D, "Sprite3DEditor", 0xC0000085, 0xC0000086},
    {QZCID_SPRITE, "Sprite2DEditor", 0xC0000102, 0xC0000103},
    {QZCID_DATAARRAY, "DataArray Editor", 0xC000010E, 0xC000010F},
    {QZCID_WAVESOUND, "Sound Editor", 0xC0000023, 0xC0000033},
};

// The first target light of the scene whose target is `target`.
QzObject* LightOfTarget(QzScene* scene, QZ_ID target) {
    // The array is a temporary one and is deleted on the single way out. The loop ends as soon as
    // a light is found, so if two lights share a target, the first in the scene's list is
    // returned.
    QzObjectArray* list = CreateQzObjectArray();
    scene->ComputeObjectList(list, QZCID_LIGHT, 1);
    QzObject* found = nullptr;
    for (list->Reset(); !list->EndOfList() && !found; list->Next()) {
        QzObject* o = list->GetData();
        if (o && QzIsChildClassOf(o, QZCID_TARGETLIGHT) && static_cast<QzTargetLight*>(o)->GetTargetId() == target)
            found = o;
    }
    DeleteQzObjectArray(list);
    return found;
}

}  // namespace

// Only sets the flag for a later redraw. Without a tool view the first layout view is taken, and
// with no view at all nothing happens.
void CUIK3DEditor::InvalidateCurrentView() {
    CUIK3DLayoutView* view = m_toolView ? m_toolView : GetLayoutView(0);
    if (view) view->m_invalidated = 1;
}

// Works in two stages. Entity flags first choose the frame or object editor, or swap a target for
// its camera or light; then the class table is searched with the object that results. For the
// target T of a camera C, object becomes C, the table gives CameraEditor, and T is passed along as
// the second object.
void CUIK3DEditor::OpenSetupForObject(QzObject* object, int page) {
    QzScene* scene = QzGetCurrentScene();
    if (!object || !scene || !GetHost()->GetNotificationCenter()) return;
    const SetupKind* kind = nullptr;
    const QZ_CLASSID own = object->GetClassID();
    if (own == QZCID_3DENTITY || own == QZCID_CHARACTER || own == QZCID_GRID ||
        QzIsChildClassOf(object, QZCID_3DOBJECT)) {
        const std::uint32_t flags =
            QzIsChildClassOf(object, QZCID_3DENTITY) ? static_cast<Qz3dEntity*>(object)->GetFlags() : 0;
        // The bits are tested in order, so an entity with both 0x2 and 0x200 set is treated as a
        // frame. With none of the three bits set it gets the 3D object editor.
        if (flags & 0x2) {
            kind = &kFrame;
        } else if (flags & 0x200) {
            // A camera target opens the setup of its camera.
            if (m_cameras)
                for (m_cameras->Reset(); !m_cameras->EndOfList(); m_cameras->Next()) {
                    QzObject* c = m_cameras->GetData();
                    if (c && c->GetClassID() == QZCID_TARGETCAMERA &&
                        static_cast<QzTargetCamera*>(c)->GetTargetId() == object->GetID()) {
                        object = c;
                        break;
                    }
                }
        } else if (flags & 0x100) {
            // If no light points at this target, the object stays the target itself and no kind is
            // chosen here. The camera branch above behaves the same way, and the method then
            // usually ends at the test for a missing kind.
            if (QzObject* light = LightOfTarget(scene, object->GetID())) object = light;
        } else {
            kind = &kObject;
        }
    }
    if (QzIsChildClassOf(object, QZCID_CURVEPOINT))
        if (QzCurve* curve = static_cast<QzCurvePoint*>(object)->GetCurve()) object = curve;
    // The first row that fits wins and replaces a frame or object editor chosen above. An object
    // that fits two rows gets the upper one, so a more specific class has to stand before its base
    // class.
    for (const SetupKind& k : kChain)
        if (QzIsChildClassOf(object, k.cid)) {
            kind = &k;
            break;
        }
    if (!kind) return;
    // Stays null except for target cameras and target lights, whose target is handed over so that
    // the setup can deal with both objects.
    QzObject* second = nullptr;
    if (object->GetClassID() == QZCID_TARGETCAMERA) second = static_cast<QzTargetCamera*>(object)->GetTarget();
    if (QzIsChildClassOf(object, QZCID_TARGETLIGHT)) second = static_cast<QzTargetLight*>(object)->GetTarget();
    Get3DEditorHost()->OpenSetupEditor(kind->name, kind->editorClass, kind->viewClass, object, second, page, this);
}
