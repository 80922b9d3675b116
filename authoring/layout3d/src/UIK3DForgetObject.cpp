// The 3D layout editor's forgetting of an object about to be deleted.
#include "layout3d/UIK3DForgetObject.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzCharacter.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKSimpleControls.h"

namespace {

void Drop(QzObjectArray* list, QZ_ID id) {
    if (list)
        while (list->Remove(id)) {}
}

// Deleted as the application's delete command does, the editors told.
void DeleteNow(QzObject* object, CUIKObject* sender) {
    if (object) DeleteEngineObjectByID(object->GetID(), sender, 1, 1);
}

// The first object of the scene's list of that class (derived classes
// included) that the test accepts.
template <class T, class Test>
T* FirstInScene(QzScene* scene, QZ_CLASSID cid, Test test) {
    QzObjectArray* list = CreateQzObjectArray();
    scene->ComputeObjectList(list, cid, 1);
    T* found = nullptr;
    for (list->Reset(); !list->EndOfList() && !found; list->Next())
        if (QzObject* o = list->GetData(); o && test(static_cast<T*>(o))) found = static_cast<T*>(o);
    DeleteQzObjectArray(list);
    return found;
}

// An object about to go leaves the selection and the copy of it shown
// while playing; the selection is unlocked.
void ForgetSelected(CUIK3DEditor* e, QZ_ID id) {
    // The removal says whether the object was selected, through the
    // array's index: a search first would walk the selection for every
    // object a deletion takes, and the selection is often what goes.
    const bool selected = e->m_selection && e->m_selection->Remove(id);
    if (selected) {
        Drop(e->m_selection, id);
        e->SetSelectionLocked(0);
    }
    Drop(e->m_playHelpers, id);
    if (selected) SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
}

// A view that looked through the camera looks through the first entry when
// only the view cameras are left, else the one that took its place.
void ForgetCameraInViews(CUIK3DEditor* e, QZ_ID id) {
    for (int i = 0; i < e->GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = e->GetLayoutView(i);
        if (!view->GetRenderContext()) continue;
        CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
        const int index = layout3d::FindComboEntry(list, id);
        if (index < 0) continue;
        list->DeleteString(index);
        view->ListedIds(kLayoutCameraList).Forget();
        if (view->GetCameraId() != id || list->GetCount() == 0) continue;
        int next = index < list->GetCount() ? index : list->GetCount() - 1;
        if (e->m_authorCameras && list->GetCount() == e->m_authorCameras->GetCount()) next = 0;
        list->SetCurSel(next);
        QzObject* c = QzGetObject(static_cast<QZ_ID>(list->GetItemData(next)));
        if (!c || !QzIsChildClassOf(c, QZCID_CAMERA)) continue;
        view->SetCameraId(c->GetID());
        if (QzRenderContext* rc = view->GetRenderContext()) rc->AttachViewpointToCamera(static_cast<QzCamera*>(c));
        view->m_invalidated = 1;
    }
}

void ForgetCamera(CUIK3DEditor* e, QzObject* object, int del) {
    const QZ_ID id = object->GetID();
    if (del && object->GetClassID() == QZCID_TARGETCAMERA)
        DeleteNow(static_cast<QzTargetCamera*>(object)->GetTarget(), e);
    for (QzObjectArray* l : {e->m_cameras, e->m_cameraConesShown, e->m_camerasShownInPlay}) Drop(l, id);
    ForgetCameraInViews(e, id);
}

void ForgetLight(CUIK3DEditor* e, QzObject* object, int del) {
    if (del && object->GetClassID() == QZCID_TARGETLIGHT)
        DeleteNow(static_cast<QzTargetLight*>(object)->GetTarget(), e);
    for (QzObjectArray* l : {e->m_lights, e->m_lightConesShown, e->m_lightsShownInPlay}) Drop(l, object->GetID());
}

// The object the later steps let go of (a light's target hands over to its
// light), and whether it is gone already.
struct Forgotten {
    QzObject* object;
    QZ_ID id;
    bool deleted;
};

// A light's target: the light stays listed, its cone and its player-mode
// helper go, and it is what the setups let go of.
void ForgetLightTarget(CUIK3DEditor* e, QzScene* scene, Forgotten& f, int del) {
    QzObject* object = f.object;
    QzTargetLight* light = FirstInScene<QzTargetLight>(scene, QZCID_LIGHT, [object](QzTargetLight* l) {
        return l->GetClassID() == QZCID_TARGETLIGHT && l->GetTargetId() == object->GetID();
    });
    Drop(e->m_lights, object->GetID());
    if (light) {
        Drop(e->m_lightConesShown, light->GetID());
        Drop(e->m_lightsShownInPlay, light->GetID());
    }
    if (del) {
        DeleteNow(object, e);
        f.deleted = true;
    }
    if (light) f = {light, light->GetID(), false};
}

// A plain 3D entity: a frame, a light's or a camera's target. False for
// the grid, which the editor keeps and nothing else lets go of.
bool ForgetEntity(CUIK3DEditor* e, QzScene* scene, Forgotten& f, int del) {
    QzObject* object = f.object;
    if (object->GetID() == e->m_gridEntityId) return false;
    const std::uint32_t flags = static_cast<Qz3dEntity*>(object)->GetFlags();
    if (flags & kFrameEntityFlag) {
        Drop(e->m_frames, object->GetID());
        Drop(e->m_framesShownInPlay, object->GetID());
    } else if (flags & QZENTITY_TARGETLIGHT) {
        ForgetLightTarget(e, scene, f, del);
    } else if (flags & QZENTITY_TARGETCAMERA) {
        QzTargetCamera* camera = FirstInScene<QzTargetCamera>(scene, QZCID_CAMERA, [object](QzTargetCamera* c) {
            return c->GetClassID() == QZCID_TARGETCAMERA && c->GetTargetId() == object->GetID();
        });
        if (camera) camera->SetTarget(nullptr);
    }
    return true;
}

void ForgetCurve(CUIK3DEditor* e, QzCurve* curve) {
    for (int i = 0; i < curve->GetControlPointCount(); ++i)
        if (QzCurvePoint* p = curve->GetControlPoint(i)) Drop(e->m_currentCurvePoints, p->GetID());
    Drop(e->m_curvesShownInPlay, curve->GetID());
    Drop(e->m_curves, curve->GetID());
}

void ForgetCurvePoint(CUIK3DEditor* e, QzCurvePoint* point) {
    QzCurve* curve = point->GetCurve();
    if (!curve) return;
    Drop(e->m_currentCurvePoints, point->GetID());
    SendUINotification(UINotify::ObjectDeleting, e,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(point->GetID())));
    SendUINotification(UINotify::CurvePointChanged, e, curve);
}

// The set of the box's entry becomes the selection, its 3D entities only,
// and the set chosen.
void SelectGroupEntities(CUIK3DEditor* e, CUIKComboBox* list, int entry) {
    QzObject* set = QzGetObject(static_cast<QZ_ID>(list->GetItemData(entry)));
    if (!set || !QzIsChildClassOf(set, QZCID_GROUP)) return;
    auto* group = static_cast<QzGroup*>(set);
    e->m_selection->Clear();
    for (int k = 0; k < group->GetObjectCount(); ++k)
        if (QzObject* member = group->GetObjectA(k); member && QzIsChildClassOf(member, QZCID_3DENTITY))
            e->m_selection->InsertRear(member);
    SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    e->m_selectionGroupId = group->GetID();
}

// Entries whose object is gone leave the box. A selected one hands the
// selection to the entry before it, or to the next when it was the first.
void DropGoneEntries(CUIKComboBox* list, layout3d::ComboIds& ids) {
    if (!list) return;
    ids.Forget();
    for (int i = 0; i < list->GetCount();) {
        if (QzGetObject(static_cast<QZ_ID>(list->GetItemData(i)))) {
            ++i;
            continue;
        }
        int kept = list->GetCurSel();
        if (kept == i) kept = i > 0 ? i - 1 : (list->GetCount() > 1 ? 1 : -1);
        list->DeleteString(i);
        // The kept entry moved up when it stood after the one removed.
        list->SetCurSel(kept > i ? kept - 1 : kept);
    }
}

// A selection set leaves the views' lists; a view that showed it shows the
// set that took its place and selects its 3D entities.
void ForgetGroup(CUIK3DEditor* e, QZ_ID id) {
    for (int i = 0; i < e->GetLayoutViewCount(); ++i) {
        CUIKComboBox* list = e->GetLayoutView(i)->GetComboBox(kLayoutGroupList);
        const int index = layout3d::FindComboEntry(list, id);
        if (index < 0) continue;
        if (e->m_selectionGroupId == id) e->m_selectionGroupId = static_cast<QZ_ID>(-1);
        list->DeleteString(index);
        e->GetLayoutView(i)->ListedIds(kLayoutGroupList).Forget();
        if (list->GetCount() == 0) {
            list->SetEditText("");
            continue;
        }
        const int next = index < list->GetCount() ? index : list->GetCount() - 1;
        list->SetCurSel(next);
        SelectGroupEntities(e, list, next);
    }
}

// Closes every open setup editor for which `shuts`, given the editor and
// the objects it shows, says so. The views are found again by id: a view
// closed may take others with it.
template <class Shuts>
void CloseSetups(Shuts shuts) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    // Every object a deletion takes comes here, mostly with no setup open.
    if (!host->HasEditors(UIK_CLASS_SETUPEDITOR)) return;
    CUIKList setups;
    host->GetEditors(&setups, UIK_CLASS_SETUPEDITOR);
    std::vector<int> closing;
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) {
        auto* setup = static_cast<CUIKEditor*>(setups.GetCurrent());
        if (!setup) continue;
        QZ_ID a = 0, b = 0;
        host->GetSetupObjects(setup, &a, &b);
        if (!shuts(setup, a, b)) continue;
        for (int i = 0; i < setup->GetViewCount(); ++i)
            if (CUIKView* v = setup->GetView(i)) closing.push_back(v->GetID());
    }
    setups.RemoveAll();
    for (int id : closing)
        if (auto* v = dynamic_cast<CUIKView*>(TheObjectManager.GetObject(id))) v->Close();
}

// The setups that show the object close; one that shows it as its second
// object only lets it go. A character takes the setups of its body parts
// with it.
void CloseSetupsOf(CUIK3DEditor* e, QzObject* object, QZ_ID objectId) {
    // Read before any setup closes. Most objects have no parts: every
    // object a deletion takes comes here, and needs no list of its own.
    std::vector<QZ_ID> parts;
    if (object && QzIsChildClassOf(object, QZCID_CHARACTER)) {
        auto* character = static_cast<QzCharacter*>(object);
        for (int i = 0; i < character->GetBodyPartCount(); ++i)
            if (QzObject* part = character->GetBodyPart(i)) parts.push_back(part->GetID());
    }
    CloseSetups([&](CUIKEditor* setup, QZ_ID a, QZ_ID b) {
        if (b && b == objectId) {
            Get3DEditorHost()->ClearSetupSecondObject(setup);
            SendUINotificationToClass(UIK_CLASS_SETUPEDITOR, UINotify::SetupRefresh, e, nullptr);
        }
        return a && (a == objectId || std::find(parts.begin(), parts.end(), a) != parts.end());
    });
}

}  // namespace

void layout3d::ForgetLayoutObject(CUIK3DEditor& editor, QzObject* object, int del) {
    CUIK3DEditor* e = &editor;
    QzScene* scene = QzGetCurrentScene();
    if (!object || !scene || !GetHost()->GetNotificationCenter()) return;
    ForgetSelected(e, object->GetID());
    Forgotten f{object, object->GetID(), false};
    if (QzIsChildClassOf(object, QZCID_CAMERA)) ForgetCamera(e, object, del);
    if (QzIsChildClassOf(object, QZCID_LIGHT)) ForgetLight(e, object, del);
    if (object->GetClassID() == QZCID_3DENTITY && !ForgetEntity(e, scene, f, del)) return;
    if (f.deleted) f.object = nullptr;
    if (f.object && QzIsChildClassOf(f.object, QZCID_CURVE)) ForgetCurve(e, static_cast<QzCurve*>(f.object));
    if (f.object && QzIsChildClassOf(f.object, QZCID_CURVEPOINT))
        ForgetCurvePoint(e, static_cast<QzCurvePoint*>(f.object));
    if (f.object && QzIsChildClassOf(f.object, QZCID_GROUP)) ForgetGroup(e, f.id);
    CloseSetupsOf(e, f.object, f.id);
    if (del && f.object) DeleteNow(f.object, e);
}

void layout3d::CloseSetupsOfDeleted() {
    CloseSetups([](CUIKEditor*, QZ_ID a, QZ_ID) { return !a || !QzGetObject(a); });
}

void layout3d::ForgetDeletedInViews(CUIK3DEditor& editor) {
    CUIK3DEditor* e = &editor;
    for (int i = 0; i < e->GetLayoutViewCount(); ++i) {
        CUIK3DLayoutView* view = e->GetLayoutView(i);
        QzRenderContext* rc = view->GetRenderContext();
        if (!rc) continue;
        CUIKComboBox* cameras = view->GetComboBox(kLayoutCameraList);
        DropGoneEntries(cameras, view->ListedIds(kLayoutCameraList));
        if (cameras && !QzGetObject(view->GetCameraId())) {
            cameras->SetCurSel(0);
            QzObject* c = cameras->GetCount() ? QzGetObject(static_cast<QZ_ID>(cameras->GetItemData(0))) : nullptr;
            if (c && QzIsChildClassOf(c, QZCID_CAMERA)) {
                view->SetCameraId(c->GetID());
                rc->AttachViewpointToCamera(static_cast<QzCamera*>(c));
                view->m_invalidated = 1;
            } else {
                view->SetCameraId(0);
            }
        }
        CUIKComboBox* groups = view->GetComboBox(kLayoutGroupList);
        DropGoneEntries(groups, view->ListedIds(kLayoutGroupList));
        if (!groups) continue;
        if (groups->GetCurSel() < 0)
            groups->SetEditText("");
        else
            SelectGroupEntities(e, groups, groups->GetCurSel());
    }
}
