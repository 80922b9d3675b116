// The layout's state inside a composition: one engine state chunk, marked
// 0xF0F0AAAA, holding the selection (or the selection set chosen), the
// selection lock, which helpers are shown, the camera of every layout view
// and the setup editors that were open with the objects they showed.
// Object ids are engine references, remapped by the engine on load.
#include <cstdint>

#include "Qz2/QzCamera.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzRenderContext.h"
#include "Qz2/QzStateChunk.h"
#include "host/Notifications.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKList.h"
#include "uikit/UIKSimpleControls.h"

namespace {

// Saves and restores the layout's working state as one sequential stream. The reader takes the
// fields in the order the writer put them: group id, selection count and optional array, lock,
// seven object arrays, views, then setups. The identifier at the front is the only marker written,
// so a field added on one side must be added at the same place on the other. Restoring overwrites
// the editor's own lists in place and announces selection and setup changes as it goes.
constexpr std::uint32_t kChunkIdentifier = 0xF0F0AAAA;

// The entry of a combo box whose data word is the id, added with the
// object's display name when missing; its index.
int EntryFor(CUIKComboBox* list, QzObject* object) {
    // Matching is by id, so two objects with the same display name keep separate entries. If
    // adding fails, the negative index is returned and no data word is set.
    const QZ_ID id = object->GetID();
    for (int i = 0; i < list->GetCount(); ++i)
        if (static_cast<QZ_ID>(list->GetItemData(i)) == id) return i;
    const int index = list->AddString(layout3d::DisplayName(object).c_str());
    if (index >= 0) list->SetItemData(index, id);
    return index;
}

}  // namespace

int CUIK3DEditor::SaveInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 0;
    QzStateChunk* chunk = CreateQzStateChunk(1);
    if (!chunk) return 0;
    chunk->StartWrite();
    chunk->WriteIdentifier(kChunkIdentifier);
    const QZ_ID group = m_selectionGroupId;
    chunk->WriteObjectID(group);
    QzObject* set = group && group != static_cast<QZ_ID>(-1) ? QzGetObject(group) : nullptr;
    // A set that still resolves makes the count 0, since loading refills the selection from the
    // group. With no set and three objects selected, the count 3 is written and then the array.
    const int n = set ? 0 : m_selection->GetCount();
    chunk->WriteInt(n);
    if (n) chunk->WriteObjectArray(m_selection);
    chunk->WriteInt(m_selectionLocked);
    for (QzObjectArray* a : {m_lightConesShown, m_cameraConesShown, m_framesShownInPlay, m_camerasShownInPlay,
                             m_lightsShownInPlay, m_curvesShownInPlay, m_curves})
        chunk->WriteObjectArray(a);
    CUIKList* views = GetViews();
    chunk->WriteInt(views->GetCount());
    for (int i = 0; i < views->GetCount(); ++i) {
        auto* v = static_cast<CUIKView*>(views->GetAt(i));
        const bool layout = v && v->GetClassID() == UIK_CLASS_3DLAYOUTVIEW;
        // Views of other classes are written as id 0 so that each id keeps the position of its
        // view. Three views, the second of another class, give 3, camera, 0, camera.
        chunk->WriteObjectID(layout ? static_cast<CUIK3DLayoutView*>(v)->GetCameraId() : 0);
    }
    CUIKList setups;
    Get3DEditorHost()->GetEditors(&setups, UIK_CLASS_SETUPEDITOR);
    chunk->WriteInt(setups.GetCount());
    for (setups.Rewind(); !setups.IsAtEnd(); setups.Next()) {
        auto* setup = static_cast<CUIKEditor*>(setups.GetCurrent());
        QZ_ID a = 0, b = 0;
        Get3DEditorHost()->GetSetupObjects(setup, &a, &b);
        chunk->WriteGuid(setup->GetGUID());
        chunk->WriteObjectID(a);
        chunk->WriteObjectID(b);
    }
    setups.RemoveAll();
    chunk->CloseChunk();
    // The chunk is closed before it is handed to the manager, and it is not deleted here.
    data->AddStateChunk(chunk);
    return 1;
}

int CUIK3DEditor::LoadInterfaceData(QzInterfaceObjectManager* data) {
    CUIKAppServices* app = GetUIKApp();
    QzStateChunk* chunk = data ? data->GetChunk(0) : nullptr;
    if (!chunk || !app || !app->GetNotificationCenter()) return 0;
    chunk->StartRead();
    // Nothing in the editor has changed up to this point, so an answer of 0 leaves the layout's
    // state as it was.
    if (!chunk->SeekIdentifier(kChunkIdentifier)) return 0;

    m_selectionGroupId = chunk->ReadObjectID();
    QzObject* set = m_selectionGroupId ? QzGetObject(m_selectionGroupId) : nullptr;
    if (set && QzIsChildClassOf(set, QZCID_GROUP)) {
        auto* group = static_cast<QzGroup*>(set);
        for (int i = 0; i < GetLayoutViewCount(); ++i) {
            CUIKComboBox* list = GetLayoutView(i)->GetComboBox(kLayoutGroupList);
            if (!list) continue;
            const int index = EntryFor(list, group);
            list->SetCurSel(index);
            // Clearing on each pass keeps the refill from piling up: two views and a group of four
            // leave four objects, not eight.
            m_selection->Clear();
            for (int k = 0; k < group->GetObjectCount(); ++k)
                if (QzObject* o = group->GetObjectA(k)) m_selection->InsertRear(o);
            SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
        }
    }
    // The array is in the stream only when this count is not zero; reading it regardless would
    // swallow the fields that follow.
    if (const int n = chunk->ReadInt(); n != 0) {
        m_selection->Clear();
        chunk->ReadObjectArray(m_selection);
        SendUINotification(UINotify::SelectionChanged, nullptr, nullptr);
    }
    m_selectionLocked = chunk->ReadInt();
    for (int i = 0; i < GetLayoutViewCount(); ++i)
        if (CUIKButton* lock = GetLayoutView(i)->GetButton(kLayoutLockSelection)) lock->SetCheck(m_selectionLocked);
    for (QzObjectArray* a : {m_lightConesShown, m_cameraConesShown, m_framesShownInPlay, m_camerasShownInPlay,
                             m_lightsShownInPlay, m_curvesShownInPlay, m_curves}) {
        a->Clear();
        chunk->ReadObjectArray(a);
    }

    CUIKList* views = GetViews();
    const int v = chunk->ReadInt();
    if (v > 0 && chunk->CheckCount(v, 1)) {
        const bool matches = v == views->GetCount();
        for (int i = 0; i < v; ++i) {
            const QZ_ID id = chunk->ReadObjectID();
            // The ids are read even when the number of views differs, because the setup count
            // comes after them. With three saved and two views now, three ids are consumed and
            // none is applied.
            if (!matches) continue;
            auto* view = static_cast<CUIKView*>(views->GetAt(i));
            if (!view || view->GetClassID() != UIK_CLASS_3DLAYOUTVIEW) continue;
            QzObject* camera = id ? QzGetObject(id) : nullptr;
            // A view whose saved camera no longer resolves keeps the camera it has.
            if (!camera || !QzIsChildClassOf(camera, QZCID_CAMERA)) continue;
            auto* layout = static_cast<CUIK3DLayoutView*>(view);
            layout->SetCameraId(id);
            if (CUIKComboBox* list = layout->GetComboBox(kLayoutCameraList)) list->SetCurSel(EntryFor(list, camera));
            if (QzRenderContext* rc = layout->GetRenderContext())
                rc->AttachViewpointToCamera(static_cast<QzCamera*>(camera));
        }
    }
    RenderLayoutViews();

    const int s = chunk->ReadInt();
    for (int i = 0; i < s && chunk->CheckCount(1, 1); ++i) {
        const QzGUID guid = chunk->ReadGuid();
        // Separate statements fix the order of the two reads; as arguments of one call they could
        // be evaluated in either order and swap the objects.
        QzObject* a = QzGetObject(chunk->ReadObjectID());
        QzObject* b = QzGetObject(chunk->ReadObjectID());
        if (Get3DEditorHost()->RestoreSetup(guid, a, b)) SendUINotification(UINotify::SetupOpened, this, a);
    }
    InvalidateLayoutViews();
    return 1;
}
