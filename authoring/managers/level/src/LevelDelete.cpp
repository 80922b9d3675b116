// Deleting from the level view (destroying, or only taking references
// away, by the branch an item sits in) and saving selected objects and
// scripts to object and script files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "LevelObjects.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "host/CuikFileDialog.h"
#include "host/DeletePlaceDialog.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "managers/level/LevelEditor.h"
#include "managers/level/LevelServices.h"
#include "mfc/afxdlgs.h"

namespace {

// Many selected objects are each read for the first time in a while: the
// items `kFar` ahead are asked for, and the objects of those `kNear` ahead,
// whose items have come by then, so that the reads overlap.
void AskForSelectedObjects(const std::vector<CUIKTreeItem*>& selected, std::size_t at) {
    constexpr std::size_t kNear = 4, kFar = 8;
    if (at + kFar < selected.size()) __builtin_prefetch(selected[at + kFar]);
    if (at + kNear >= selected.size()) return;
    if (QzObject* o = LevelItems::ItemObject(selected[at + kNear])) __builtin_prefetch(o);
}

// The answer of the last "Deleting Place" dialog, for the whole run: the
// second and later places of one deletion reuse it.
int gPlaceDialogAnswer = IDCANCEL;

// Every bit but 0x40000.
constexpr std::uint32_t kSaveFlags = 0xFFFBFFFFu;

// Saves the objects into the file, between notifications 19 and 20 when
// `notify`; a failure is shown in a message box.
void SaveObjects(CUIKEditor* editor, const CString& path, QzObjectArray* array, bool notify) {
    if (notify) SendUINotification(UINotify::SaveBegin, editor, array);
    std::string file(static_cast<const char*>(path));
    QZERROR result = QzSave(file.data(), nullptr, array, kSaveFlags);
    if (notify) SendUINotification(UINotify::SaveEnd, editor, array);
    if (result != QZ_OK) {
        CString text;
        text.Format("Save Error:: %s", QzErrorToString(result));
        UIMessageBox(text, nullptr, MB_OK);
    }
}

}  // namespace

void LevelView::ForgetScene(QzScene* scene) {
    if (!scene) return;
    if (scene == QzGetCurrentScene()) ShowLevel(1);
    RemoveSceneFromList(scene);
}

void LevelView::DeletePlace(QzPlace* place, QzObjectArray* collection, int ask) {
    if (!place || !collection) return;
    if (ask) {
        DeletePlaceDialog dialog(GetWindow() ? GetWindow()->GetWnd() : nullptr);
        dialog.SetDeleteEntities(deletePlaceEntities_);
        gPlaceDialogAnswer = static_cast<int>(dialog.DoModal());
        if (gPlaceDialogAnswer == IDOK) deletePlaceEntities_ = dialog.GetDeleteEntities() ? 1 : 0;
    }
    if (gPlaceDialogAnswer != IDOK) return;
    PlaceNode* node = FindPlaceNode(place, items_.levelItem);
    if (!node) return;
    std::vector<Qz3dEntity*> entities;
    for (int i = 0; i < place->GetEntityCount(); ++i)
        if (Qz3dEntity* e = place->GetEntity(i)) entities.push_back(e);
    for (Qz3dEntity* e : entities) {
        place->RemoveEntity(e);
        if (deletePlaceEntities_) collection->InsertRear(e);
    }
    if (!deletePlaceEntities_) {
        for (CUIKTreeItem* folder : node->folders.folder) {
            if (!folder) continue;
            for (int i = folder->childCount - 1; i >= 0; --i)
                FileItemInClassFolder(folder->children[i], &levelFolders_, 1);
        }
    }
    collection->InsertRear(place);
    if (items_.tree && items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
}

int LevelView::CollectForDeletion(CUIKTreeItem* item, QzObjectArray* collection, int askPlace) {
    QzObject* o = ItemObject(item);
    CUIKTreeItem* container = ContainerOf(item);
    if (!o || IsWorksetItem(container)) return askPlace;
    if (SectionOf(item) != items_.levelItem) {
        if (IsA(o, QZCID_BEHAVIOR)) {
            QzBeObject* owner = static_cast<QzBehavior*>(o)->GetOwner();
            if (IsA(owner, QZCID_SCENE))
                collection->InsertRear(o);
            else if (owner)
                PrintStatus("Please delete object Scripts in the level part.", 1);
        } else if (IsA(o, QZCID_SCENE)) {
            collection->InsertRear(o);
            ForgetScene(static_cast<QzScene*>(o));
        }
        return askPlace;
    }
    if (!container) return askPlace;
    QzObject* c = ItemObject(container);
    if (c && IsA(c, QZCID_GROUP) && container != item) {
        if (IsA(o, QZCID_BEHAVIOR)) collection->InsertRear(o);
        return askPlace;
    }
    if (IsA(o, QZCID_PLACE)) {
        DeletePlace(static_cast<QzPlace*>(o), collection, askPlace);
        return 0;
    }
    if (IsA(o, QZCID_LEVEL)) return askPlace;
    collection->InsertRear(o);
    if (IsA(o, QZCID_SCENE)) ForgetScene(static_cast<QzScene*>(o));
    return askPlace;
}

bool LevelView::RemoveReference(CUIKTreeItem* item, GroupQuestion* question) {
    CUIKTreeItem* container = ContainerOf(item);
    if (!(item->flags & kItemObject) || !item->object) {
        if (IsWorksetItem(item) && IsWorksetItem(item->parent))
            items_.tree->DeleteItem(item, FALSE);
        else
            items_.tree->SelectItem(item, 2 | 8, FALSE);
        return false;
    }
    QzObject* o = QzGetObject(item->object);
    if (IsWorksetItem(container) || !o) {
        items_.tree->DeleteItem(item, FALSE);
        return false;
    }
    QzObject* c = ItemObject(container);
    const bool inGroup = c && container != item && IsA(c, QZCID_GROUP);
    if (SectionOf(item) == items_.levelItem) {
        if (inGroup && IsA(o, QZCID_BEOBJECT)) {
            static_cast<QzGroup*>(c)->RemoveObject(static_cast<QzBeObject*>(o));
            RemoveGroupMemberItems(o, static_cast<QzGroup*>(c), 0);
        }
    } else if (inGroup) {
        PrintStatus("Cannot remove an entity from a group in a scene, please use level part", 1);
    } else if (QzScene* scene = GetItemScene(item)) {
        // The first group with members asks; the answer goes with it alone,
        // and the later groups of the deletion leave as every other object
        // does, with what their members depend on.
        int dependencies = 1;
        if (IsA(o, QZCID_GROUP) && static_cast<QzGroup*>(o)->GetObjectCount() > 0 && question->ask) {
            dependencies = UIMessageBox("Remove every object in removed group from scene too ?",
                                        "Remove Group From Scene", MB_YESNO) == IDYES
                               ? 1
                               : 0;
            question->ask = 0;
        }
        scene->RemoveObjectFromScene(o, dependencies);
        // The engine's report removes the scene's item, and `item` with it;
        // without a report (no host window) the view removes it itself. So
        // the item is asked for again before it is read.
        if (SceneNode* node = FindSceneNode(scene))
            if (items_.tree->FindObjectItem(o->GetID(), node->sceneItem) == item && items_.tree->IsItemSelected(item))
                items_.tree->DeleteItem(item, FALSE);
    }
    return true;
}

void LevelView::SelectNearDeleted(int middle) {
    int column = 0;
    std::uint32_t part = 0;
    CUIKTreeItem* next = items_.tree->GetSafeHwnd() ? items_.tree->HitTest(50, middle, &column, &part) : nullptr;
    if (!next) next = items_.tree->GetFirstShownItem();
    if (!next) return;
    items_.tree->ClearSelection(FALSE, FALSE);
    items_.tree->SelectItem(next, 1 | 16, TRUE);
}

void LevelView::DeleteSelection() {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    QzObjectArray* collection = CreateQzObjectArray();
    int askPlace = 1;
    items_.tree->EnableDrawing(0);
    CUIKTreeItem* first = items_.tree->GetFirstSelectedItem();
    const int middle = first->top + first->height / 2 - items_.tree->GetScrollPosition(SB_VERT);
    {
        // A copy, since collecting can change the selection; it lives only
        // while collecting.
        const std::vector<CUIKTreeItem*> selected(items_.tree->GetSelection());
        for (std::size_t at = 0; at < selected.size(); ++at) {
            AskForSelectedObjects(selected, at);
            askPlace = CollectForDeletion(selected[at], collection, askPlace);
        }
    }
    if (collection->GetCount() > 0) {
        BeginObjectBatch();
        // Each object, and its mesh, leaves the level's scene: the record of
        // those removals is made once at its size, not grown as they come.
        batchRemoved_.reserve(2 * static_cast<std::size_t>(collection->GetCount()));
        const int deleted = DeleteEngineObjects(collection, GetEditor(), 1, 1);
        EndObjectBatch();
        if (!deleted) {
            DeleteQzObjectArray(collection);
            items_.tree->EnableDrawing(1);
            Redraw();
            return;
        }
        OnObjectDeleted(0, 0);
    }
    DeleteQzObjectArray(collection);

    GroupQuestion question;
    // A set: many references taken away at once would otherwise search
    // the items handled so far once each.
    std::unordered_set<const CUIKTreeItem*> handled;
    while (!items_.tree->GetSelection().empty()) {
        CUIKTreeItem* item = items_.tree->GetFirstSelectedItem();
        if (!handled.insert(item).second) {
            items_.tree->SelectItem(item, 2 | 8, FALSE);
            continue;
        }
        if (!RemoveReference(item, &question)) continue;
        // Whatever is still selected leaves the selection once.
        if (!items_.tree->GetSelection().empty() && items_.tree->GetFirstSelectedItem() == item)
            items_.tree->SelectItem(item, 2 | 8, FALSE);
    }

    if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
    Clear3DSelection(0, 1);
    items_.tree->EnableDrawing(1);
    // Redrawing a tree on screen collects its shown items first; one
    // without a window is collected here.
    if (!items_.tree->GetSafeHwnd()) items_.tree->CollectShownItems(nullptr);
    Redraw();
    SelectNearDeleted(middle);
}

// ---------------------------------------------------------------- saving

void LevelView::SaveSelection() {
    if (!items_.tree) return;
    TimePauseGuard pause;
    bool scripts = false;
    for (CUIKTreeItem* item : items_.tree->GetSelection())
        if (QzObject* o = ItemObject(item)) {
            if (!IsA(o, QZCID_BEHAVIOR)) {
                scripts = false;
                break;
            }
            scripts = true;
        }
    const char* filter = scripts ? "Zelk Scripts (*.qsc)|*.qsc||" : "Zelk Files (*.qob)|*.qob||";
    const char* extension = scripts ? "qsc" : "qob";
    CuikFileDialog dialog(FALSE, extension, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                          GetWindow() ? GetWindow()->GetWnd() : nullptr);
    if (dialog.DoModal() != IDOK) {
        if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
        return;
    }
    if (CWnd* main = GetHost()->GetMainFrameWnd()) main->UpdateWindow();
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    QzObjectArray* array = CreateQzObjectArray();
    CString path = dialog.GetPathName();
    const auto& selection = items_.tree->GetSelection();
    if (selection.size() == 1) {
        QzObject* o = ItemObject(selection.front());
        if (IsA(o, QZCID_BEHAVIOR)) {
            LevelViewServices* services = GetLevelViewServices();
            int answer = services ? services->RunBehaviorInfoDialog(o->GetID(), path,
                                                                    GetWindow() ? GetWindow()->GetWnd() : nullptr)
                                  : IDOK;
            if (answer != IDOK) {
                DeleteQzObjectArray(array);
                ::SetCursor(previous);
                return;
            }
        }
        if (o) array->InsertRear(o);
    } else {
        for (CUIKTreeItem* item : selection)
            if (QzObject* o = ItemObject(item)) array->InsertRear(o);
    }
    SaveObjects(GetEditor(), path, array, !dialog.IsScriptHidingChecked());
    DeleteQzObjectArray(array);
    ::SetCursor(previous);
    if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
}

void LevelView::SaveLevelObjects() {
    if (!items_.tree) return;
    TimePauseGuard pause;
    QzObject* o = items_.tree->GetSelection().empty() ? nullptr : ItemObject(items_.tree->GetFirstSelectedItem());
    if (!o) return;
    CFileDialog dialog(FALSE, "qob", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Zelk Files (*.qob)|*.qob||",
                       GetWindow() ? GetWindow()->GetWnd() : nullptr);
    if (dialog.DoModal() != IDOK) return;
    HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (CWnd* main = GetHost()->GetMainFrameWnd()) main->UpdateWindow();
    CString path = dialog.GetPathName();
    QzObjectArray* array = CreateQzObjectArray();
    if (IsA(o, QZCID_LEVEL))
        static_cast<QzLevel*>(o)->ComputeObjectList(array, QZCID_BEOBJECT, 1);
    else if (IsA(o, QZCID_SCENE))
        static_cast<QzScene*>(o)->ComputeObjectList(array, QZCID_BEOBJECT, 1);
    SaveObjects(GetEditor(), path, array, true);
    DeleteQzObjectArray(array);
    ::SetCursor(previous);
    if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
}
