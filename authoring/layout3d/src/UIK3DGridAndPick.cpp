// Two services of a layout view for the setup editors: a new grid placed
// in front of the view's camera, and the entity pick a setup view asks
// for (is the entity under the mouse one it can edit, take it, end the
// pick).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DDrops.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKWindow.h"

namespace {

// "Grid%04d" with the lowest number no grid of the composition shows.
std::string FreeGridName() {
    // Names are compared by what DisplayName gives. Without a manager or its array there is
    // nothing to compare with, so the first name is returned at once.
    QzGridManager* manager = QzGetGridManager();
    QzObjectArray* grids = manager ? manager->GetGridArray(1) : nullptr;
    if (!grids) return "Grid0000";
    char name[32];
    // The first gap is taken: with Grid0000 and Grid0002 present, n = 1 gives Grid0001. The four
    // digits are a minimum width, so 9999 is followed by Grid10000, which still fits the buffer.
    for (int n = 0;; ++n) {
        std::snprintf(name, sizeof name, "Grid%04d", n);
        bool taken = false;
        // The array keeps its own reading position, so it is rewound for each candidate number.
        for (grids->Reset(); !grids->EndOfList() && !taken; grids->Next())
            if (QzObject* g = grids->GetData()) taken = layout3d::DisplayName(g) == name;
        if (!taken) return name;
    }
}

// An id of 0 stands for no object and gives null, which lets callers pass ids that may be unset.
QzObject* Get(QZ_ID id) { return id ? QzGetObject(id) : nullptr; }

// The first object of the class (derived ones included) in the current
// scene for which `match` holds.
template <class T, class F>
T* FirstInScene(QZ_CLASSID cls, F match) {
    QzScene* scene = QzGetCurrentScene();
    if (!scene) return nullptr;
    // This list is created here and must be deleted here, so the search ends through the loop
    // condition and not by an early return.
    QzObjectArray* list = CreateQzObjectArray();
    scene->ComputeObjectList(list, cls, 1);
    T* found = nullptr;
    // The cast rests on the caller: cls must name T or a class derived from it, since nothing here
    // compares the two.
    for (list->Reset(); !list->EndOfList() && !found; list->Next())
        if (QzObject* o = list->GetData(); o && match(static_cast<T*>(o))) found = static_cast<T*>(o);
    DeleteQzObjectArray(list);
    return found;
}

QzCurve* CurveHolding(QzObject* point) {
    // Points are matched by identity, not by position, and the first curve listed that holds the
    // point wins.
    return FirstInScene<QzCurve>(QZCID_CURVE, [point](QzCurve* c) {
        for (int i = 0; i < c->GetControlPointCount(); ++i)
            if (c->GetControlPoint(i) == point) return true;
        return false;
    });
}

}  // namespace

void CUIK3DLayoutView::CreateGridObject() {
    CUIK3DEditor* e = m_3dEditor;
    const std::string name = FreeGridName();
    QzGrid* grid = CreateQzGrid(name.c_str());
    if (!grid) return;
    if (QzLevel* level = QzGetCurrentLevel()) {
        level->AddObject(grid);
        QzScene* scene = QzGetCurrentScene();
        // The extra call is for a current scene other than the level's own; when the two are the
        // same, adding to the level is the single add made.
        if (scene && scene != level->GetLevelScene()) scene->AddObjectToScene(grid, 1);
    }
    QzObjectAttributes::SetAttribute(grid, "Grid");
    // The sizes here and the height validity below are repeated as halves in the position offset
    // further down, so they have to change together.
    grid->SetDimensions(10, 10, 30.0f, 30.0f);
    grid->SetHeightValidity(10.0f);
    WyVector position(0, 0, 0);
    if (QzCamera* camera = GetCurrentCamera()) {
        if (camera->GetProjectionType() == 1) {
            // A point on the camera's own axis, 60 units past its front plane: a front plane at 1
            // gives (0, 0, 61) in the camera's coordinates, which Transform then turns into world
            // ones.
            const WyVector local(0, 0, camera->GetFrontPlane() + 60.0f);
            camera->Transform(&position, &local, nullptr);
        } else {
            WyVector back, origin;
            const WyVector behind(0, 0, -1), zero(0, 0, 0);
            camera->Transform(&back, &behind, nullptr);
            camera->Transform(&origin, &zero, nullptr);
            WyVector d(back.x - origin.x, back.y - origin.y, back.z - origin.z);
            const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (length > 0) position = WyVector(d.x / length * 10, d.y / length * 10, d.z / length * 10);
        }
    }
    // Moves the position back by half of the 30 by 30 extent and half of the height of 10, so that
    // the point found above falls at the middle of the grid and not at its corner. Without a
    // camera, (0, 0, 0) becomes (-15, -5, -15).
    position = WyVector(position.x - 15, position.y - 5, position.z - 15);
    grid->SetPosition(&position, nullptr, 0);
    grid->AddClassification("- Default Grid Class -");
    if (QzLayer* layer = grid->AddLayer(1, 0))
        if (QzSquare* squares = layer->GetSquareArray())
            for (int i = 0; i < grid->GetWidth() * grid->GetLength(); ++i) squares[i] = 0;
    grid->ConstructMeshTexture(0.5f);
    char text[256];
    std::snprintf(text, sizeof text, "Grid '%s' created.", name.c_str());
    Get3DEditorHost()->PrintStatus(text, 0);
    if (e && e->m_settings.autoShowSetup) Get3DEditorHost()->ShowGridSetup(grid);
    if (e) e->InvalidateLayoutViews();
    // What travels in the pointer argument is the grid's id, not its address; a receiver must
    // convert it back to an id and not dereference it.
    SendUINotification(UINotify::ObjectCreated, e, reinterpret_cast<void*>(static_cast<std::uintptr_t>(grid->GetID())));
    if (CUIKButton* b = GetButton(kLayoutCreateGrid)) b->SetCheck(0);
    Get3DEditorHost()->SetLevelModified(1);
}

namespace {

// An empty x means that nothing fits, whatever the other fields hold; y may stay null beside a
// valid x, as for a camera without a target.
struct SetupPick {
    QzObject* x = nullptr;
    QzObject* y = nullptr;
    bool fromCurve = false;
};

// What a click picks for a setup editor of that UI class: the object it
// shows (x), the second one it shows (y: a target, a curve's point), and
// whether the curve itself was picked. No object when nothing fits.
SetupPick PickedForSetup(CUIK3DEditor* e, std::uint32_t setupClass, QzObject* p3, QzObject* p2) {
    SetupPick pick;
    // The cast is unchecked, so a class test proving that the object is a 3D entity must come
    // before each use.
    auto flags = [](QzObject* o) { return static_cast<Qz3dEntity*>(o)->GetFlags(); };
    switch (setupClass) {
    case 0xC0000072:  // camera
        if (!p3) return pick;
        if (QzIsChildClassOf(p3, QZCID_CAMERA)) {
            pick.x = p3;
            // The exact class is compared because the cast below it needs a target camera; other
            // cameras leave y null.
            if (p3->GetClassID() == QZCID_TARGETCAMERA) pick.y = static_cast<QzTargetCamera*>(p3)->GetTarget();
        } else if (QzIsChildClassOf(p3, QZCID_3DENTITY) && (flags(p3) & 0x200)) {
            // Goes from a target back to its camera: clicking target T of camera C gives x = C and
            // y = T. The walk moves the reading position of the editor's own camera list, and a
            // flagged entity that no listed camera aims at picks nothing.
            for (e->m_cameras->Reset(); !e->m_cameras->EndOfList() && !pick.x; e->m_cameras->Next())
                if (QzObject* c = e->m_cameras->GetData();
                    c && c->GetClassID() == QZCID_TARGETCAMERA && static_cast<QzTargetCamera*>(c)->GetTarget() == p3)
                    pick.x = c;
            if (pick.x) pick.y = p3;
        }
        break;
    case 0xC0000074:  // light
        if (!p3) return pick;
        if (QzIsChildClassOf(p3, QZCID_LIGHT)) {
            pick.x = p3;
            if (p3->GetClassID() == QZCID_TARGETLIGHT) pick.y = static_cast<QzTargetLight*>(p3)->GetTarget();
        } else if (QzIsChildClassOf(p3, QZCID_3DENTITY) && (flags(p3) & 0x100)) {
            // Same way back as for cameras, but searched in the current scene instead of a list
            // held by the editor.
            pick.x = FirstInScene<QzLight>(QZCID_LIGHT, [p3](QzLight* l) {
                return l->GetClassID() == QZCID_TARGETLIGHT && static_cast<QzTargetLight*>(l)->GetTarget() == p3;
            });
            if (pick.x) pick.y = p3;
        }
        break;
    case 0xC0000076:  // frame
        if (!p3) return pick;
        if (QzIsChildClassOf(p3, QZCID_3DENTITY) && (flags(p3) & kFrameEntityFlag)) pick.x = p3;
        break;
    case 0xC0000078:  // curve
        if (!p3) return pick;
        if (p3->GetClassID() == QZCID_CURVE) {
            pick.x = p3;
            pick.fromCurve = true;
        } else if (p3->GetClassID() == QZCID_CURVEPOINT) {
            // A point that no curve of the scene holds picks nothing.
            pick.x = CurveHolding(p3);
            if (pick.x) pick.y = p3;
        }
        break;
    case 0xC0000086:  // 3D sprite
        if (!p3) return pick;
        if (p3->GetClassID() == QZCID_SPRITE3D) pick.x = p3;
        break;
    case 0xC0000105: {  // 3D object
        if (!p3) return pick;
        const QZ_CLASSID cls = p3->GetClassID();
        // A plain 3D entity must match exactly, because cameras and lights derive from that class
        // too and have cases of their own. The flag test below likewise turns away targets and
        // frames.
        const bool kind = cls == QZCID_3DENTITY || QzIsChildClassOf(p3, QZCID_3DOBJECT) ||
                          QzIsChildClassOf(p3, QZCID_BODYPART) || QzIsChildClassOf(p3, QZCID_GRID);
        if (kind && !(flags(p3) & (0x100 | 0x200 | kFrameEntityFlag))) {
            pick.x = p3;
            // A click on a body part means its whole character unless Shift or Ctrl is held; if no
            // character is found, the part itself stays picked.
            if (cls == QZCID_BODYPART && !e->m_shiftDown && !e->m_ctrlDown)
                if (QzObject* character = Get(e->m_pickedCharacterId)) pick.x = character;
        }
        break;
    }
    case 0xC0000088:  // mesh
        // Mesh, texture and material come from ids the editor keeps, not from the entities passed
        // in.
        pick.x = Get(e->m_pickedMeshId);
        if (!pick.x) return pick;
        break;
    case 0xC0000093:  // texture
        pick.x = Get(e->m_pickedTextureId);
        if (!pick.x) return pick;
        break;
    case 0xC0000097:  // material
        pick.x = Get(e->m_pickedMaterialId);
        if (!pick.x) return pick;
        break;
    case 0xC0000103:  // 2D sprite
        pick.x = p2;
        if (!pick.x) return pick;
        break;
    default:
        break;
    }
    return pick;
}

}  // namespace

// ------------------------------------------------------------ drops

int CUIK3DLayoutView::ProcessDrop(WPARAM word) {
    // The answer is held so that the tab is activated after the drop has been handled, whatever
    // the outcome.
    const int answer = CUIK3DViewDrops::ProcessDrop(word, this, GetDropPlace());
    ActivateTab();
    return answer;
}

int CUIK3DLayoutView::DropBehavior(CUIKEntity* entity, CUIKEntitySet* set, int x, int y) {
    return CUIK3DViewDrops::DropBehavior(GetDropPlace(), entity, set, x, y);
}

int CUIK3DLayoutView::DropPreviewBitmap(CUIKEntity* entity, CUIKEntitySet* set, int x, int y) {
    return CUIK3DViewDrops::DropPreviewBitmap(GetDropPlace(), entity, set, x, y);
}

QZ_ID CUIK3DLayoutView::GetObjectUnderMouse(void* ignored, int* classId) {
    return CUIK3DViewDrops::GetObjectUnderMouse(GetDropPlace(), ignored, classId);
}

// ------------------------------------------------------------ setup picks

int CUIK3DLayoutView::PickForSetup(int mode) {
    CUIK3DEditor* e = m_3dEditor;
    if (!e) return 0;
    CUIKView* requester = e->GetSetupLayout()->PickRequester();
    CUIK3DEditorHost* host = Get3DEditorHost();
    // Ending comes before the checks below, so a pick can be ended even when its requester or the
    // scene is gone.
    if (mode == 3) {
        ++m_setupPickEnds;
        if (requester)
            if (CUIKWindow* w = requester->GetWindow())
                if (auto* b = dynamic_cast<CUIKButton*>(w->GetControl(20))) b->SetCheck(0);
        e->ShowToolStatus(37);
        e->GetSetupLayout()->SetPickForSetup(0, nullptr);
        return 1;
    }
    if (!requester || !requester->GetEditor()) return 0;
    if (!QzGetCurrentScene()) return 0;
    QzObject* p3 = Get(e->m_picked3dEntityId);
    QzObject* p2 = Get(e->m_picked2dEntityId);
    if (!p3 && !p2) return 0;
    // Read before SetSetupObjects replaces it, as the old object is still needed for the
    // comparison and the recolouring.
    QzObject* edited = host->GetSetupEditedObject(requester);
    const SetupPick pick = PickedForSetup(e, requester->GetClassID(), p3, p2);
    QzObject* x = pick.x;
    QzObject* y = pick.y;
    const bool pickable = x != nullptr;
    // Asking stops here with no change made, and an object already being edited still counts as
    // pickable. Taking returns 0 whether or not it changed anything.
    if (mode == 1) return pickable ? 1 : 0;
    if (mode != 2 || !pickable || x == edited) return 0;
    // The picked curve turns opaque red and the one edited before goes back to white. The two
    // differ, since x == edited has already returned, so the second call cannot undo the first.
    if (requester->GetClassID() == 0xC0000078) {
        if (pick.fromCurve) static_cast<QzCurve*>(x)->SetColor(0xFFFF0000);
        if (edited && edited->GetClassID() == QZCID_CURVE) static_cast<QzCurve*>(edited)->SetColor(0xFFFFFFFF);
    }
    host->SetSetupObjects(requester, x, y);
    // Here the object's pointer itself is sent, unlike the id sent when a grid is created.
    SendUINotification(UINotify::SetupOpened, e, x);
    return 0;
}
