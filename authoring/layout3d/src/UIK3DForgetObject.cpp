// What the layout editor lets go of when an engine object is about to be
// deleted: the selection and its lock, the helper lists, the views' camera
// and selection-set lists, the targets that depend on the object, and the
// setup editors that show it.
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
#include "Qz2/QzScene.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzTargetLight.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKList.h"
#include "uikit/UIKObject.h"
#include "uikit/UIKSimpleControls.h"

namespace {

int EntryOf(CUIKComboBox* list, QZ_ID id) {
    if (!list) return -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == id) return i;
    return -1;
}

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

}  // namespace

void CUIK3DEditor::ForgetObject(QzObject* object, int del) {
    CUIKAppServices* app = GetUIKApp();
    QzScene* scene = QzGetCurrentScene();
    if (!object || !scene || !app || !app->GetNotificationCenter()) return;
    CUIK3DEditorHost* host = Get3DEditorHost();

    // An object about to go leaves the selection and the copy of it shown
    // while playing; the selection is unlocked.
    const QZ_ID selectedId = object->GetID();
    const bool selected = m_selection && m_selection->IDFind(selectedId);
    if (selected) SetSelectionLocked(0);
    Drop(m_selection, selectedId);
    Drop(m_playHelpers, selectedId);
    if (selected) SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);

    // The object the steps below let go of (a light's target hands over to
    // its light), and whether it is gone already.
    bool deleted = false;
    QZ_ID objectId = selectedId;
    if (QzIsChildClassOf(object, QZCID_CAMERA)) {
        const QZ_ID id = object->GetID();
        if (del && object->GetClassID() == QZCID_TARGETCAMERA)
            DeleteNow(static_cast<QzTargetCamera*>(object)->GetTarget(), this);
        for (QzObjectArray* l : {m_cameras, m_cameraConesShown, m_camerasShownInPlay}) Drop(l, id);
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIK3DLayoutView* view = GetLayoutView(i);
            if (!view->GetRenderContext()) continue;
            CUIKComboBox* list = view->GetComboBox(kLayoutCameraList);
            const int index = EntryOf(list, id);
            if (index < 0) continue;
            list->DeleteString(index);
            if (view->GetCameraId() != id || list->GetCount() == 0) continue;
            // The view looked through it: the first entry when only the view
            // cameras are left, else the one that took its place.
            int next = index < list->GetCount() ? index : list->GetCount() - 1;
            if (m_authorCameras && list->GetCount() == m_authorCameras->GetCount()) next = 0;
            list->SetCurSel(next);
            QzObject* c = QzGetObject(static_cast<QZ_ID>(list->GetItemData(next)));
            if (!c || !QzIsChildClassOf(c, QZCID_CAMERA)) continue;
            view->SetCameraId(c->GetID());
            if (QzRenderContext* rc = view->GetRenderContext()) rc->AttachViewpointToCamera(static_cast<QzCamera*>(c));
            view->m_invalidated = 1;
        }
    }

    if (QzIsChildClassOf(object, QZCID_LIGHT)) {
        if (del && object->GetClassID() == QZCID_TARGETLIGHT)
            DeleteNow(static_cast<QzTargetLight*>(object)->GetTarget(), this);
        for (QzObjectArray* l : {m_lights, m_lightConesShown, m_lightsShownInPlay}) Drop(l, object->GetID());
    }

    if (object->GetClassID() == QZCID_3DENTITY) {
        if (object->GetID() == m_gridEntityId) return;
        const std::uint32_t flags = static_cast<Qz3dEntity*>(object)->GetFlags();
        if (flags & kFrameEntityFlag) {
            Drop(m_frames, object->GetID());
            Drop(m_framesShownInPlay, object->GetID());
        } else if (flags & 0x100) {
            // A light's target: the light stays listed, its cone and its
            // player-mode helper go, and it is what the setups let go of.
            QzTargetLight* light = FirstInScene<QzTargetLight>(scene, QZCID_LIGHT, [object](QzTargetLight* l) {
                return l->GetClassID() == QZCID_TARGETLIGHT && l->GetTargetId() == object->GetID();
            });
            Drop(m_lights, object->GetID());
            if (light) {
                Drop(m_lightConesShown, light->GetID());
                Drop(m_lightsShownInPlay, light->GetID());
            }
            if (del) {
                DeleteNow(object, this);
                deleted = true;
            }
            if (light) {
                object = light;
                objectId = light->GetID();
                deleted = false;
            }
        } else if (flags & 0x200) {
            QzTargetCamera* camera = FirstInScene<QzTargetCamera>(scene, QZCID_CAMERA, [object](QzTargetCamera* c) {
                return c->GetClassID() == QZCID_TARGETCAMERA && c->GetTargetId() == object->GetID();
            });
            if (camera) camera->SetTarget(nullptr);
        }
    }

    if (deleted) object = nullptr;

    if (object && QzIsChildClassOf(object, QZCID_CURVE)) {
        auto* curve = static_cast<QzCurve*>(object);
        for (int i = 0; i < curve->GetControlPointCount(); ++i)
            if (QzCurvePoint* p = curve->GetControlPoint(i)) Drop(m_currentCurvePoints, p->GetID());
        Drop(m_curvesShownInPlay, curve->GetID());
        Drop(m_curves, curve->GetID());
    }

    if (object && QzIsChildClassOf(object, QZCID_CURVEPOINT)) {
        if (QzCurve* curve = static_cast<QzCurvePoint*>(object)->GetCurve()) {
            Drop(m_currentCurvePoints, object->GetID());
            SendUINotification(UINotify::ObjectDeleting, this,
                               reinterpret_cast<void*>(static_cast<std::uintptr_t>(object->GetID())));
            SendUINotification(UINotify::CurvePointChanged, this, curve);
        }
    }

    if (object && QzIsChildClassOf(object, QZCID_GROUP)) {
        const QZ_ID id = objectId;
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIKComboBox* list = GetLayoutView(i)->GetComboBox(kLayoutGroupList);
            const int index = EntryOf(list, id);
            if (index < 0) continue;
            if (m_selectionGroupId == id) m_selectionGroupId = static_cast<QZ_ID>(-1);
            list->DeleteString(index);
            if (list->GetCount() == 0) {
                list->SetEditText("");
                continue;
            }
            const int next = index < list->GetCount() ? index : list->GetCount() - 1;
            list->SetCurSel(next);
            QzObject* set = QzGetObject(static_cast<QZ_ID>(list->GetItemData(next)));
            if (!set || !QzIsChildClassOf(set, QZCID_GROUP)) continue;
            auto* group = static_cast<QzGroup*>(set);
            m_selection->Clear();
            for (int k = 0; k < group->GetObjectCount(); ++k)
                if (QzObject* member = group->GetObjectA(k); member && QzIsChildClassOf(member, QZCID_3DENTITY))
                    m_selection->InsertRear(member);
            SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
            m_selectionGroupId = group->GetID();
        }
    }

    // The setups that show the object close; one that shows it as its
    // second object only lets it go. A character takes the setups of its
    // body parts with it.
    std::vector<QZ_ID> gone{objectId};
    if (object && QzIsChildClassOf(object, QZCID_CHARACTER)) {
        auto* character = static_cast<QzCharacter*>(object);
        for (int i = 0; i < character->GetBodyPartCount(); ++i)
            if (QzObject* part = character->GetBodyPart(i)) gone.push_back(part->GetID());
    }
    CUIKList setups;
    host->GetEditors(&setups, UIK_CLASS_SETUPEDITOR);
    std::vector<int> closing;  // UI object ids: a view closed may take others with it
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) {
        auto* setup = static_cast<CUIKEditor*>(setups.GetCurrent());
        if (!setup) continue;
        QZ_ID a = 0, b = 0;
        host->GetSetupObjects(setup, &a, &b);
        bool shows = false;
        for (QZ_ID id : gone) shows = shows || (a && a == id);
        if (shows) {
            for (int i = 0; i < setup->GetViewCount(); ++i)
                if (CUIKView* v = setup->GetView(i)) closing.push_back(v->GetID());
        }
        if (b && b == objectId) {
            host->ClearSetupSecondObject(setup);
            SendUINotificationToClass(UIK_CLASS_SETUPEDITOR, UINotify::SetupRefresh, this, nullptr);
        }
    }
    setups.RemoveAll();
    for (int id : closing)
        if (auto* v = dynamic_cast<CUIKView*>(TheObjectManager.GetObject(id))) v->Close();

    if (del && object) DeleteNow(object, this);
}
