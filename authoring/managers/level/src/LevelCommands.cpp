// The level view's context menu and its small commands, and the commands
// that edit the per-scene state of objects: initial conditions, activity,
// activity at scene start and visibility.
#include <cstdint>
#include <string>
#include <vector>

#include "LevelObjects.h"
#include "WaitCursor.h"
#include "Qz2/Qz2dEntity.h"
#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlace.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Notifications.h"
#include "managers/level/LevelEditor.h"
#include "managers/level/LevelServices.h"
#include "schematic/model/BehaviorDescription.h"
#include "mfc/afxwin.h"
#include "uikit/UIKPopupMenu.h"

namespace {

// Commands here read the tree's selection, turn items into engine objects through ItemObject, and
// change those objects or their flags in a scene. The activity and initial condition commands need
// a scene, which is either the item's own through GetItemScene or the engine's current one. The
// tree's cells are brought up to date afterwards, mostly by Redraw. A cell click changes the
// clicked item first, then hands its new state to the same selection commands that the menu names.
// The pointer below holds the installed dialog services and stays null until a folder sets it, so
// it is tested before use.
LevelViewServices* gServices = nullptr;

// Calls `f` with each selected object that is in the scene; one that is not
// is reported on the status bar and passed over.
template <class F>
void ForEachSelectedInScene(const std::vector<CUIKTreeItem*>& selection, QzScene* scene, F&& f) {
    for (CUIKTreeItem* item : selection) {
        QzObject* o = LevelView::ItemObject(item);
        // Folders and other items without an object are passed over silently; the status message
        // is kept for objects that exist but are outside the scene.
        if (!o) continue;
        if (!o->IsInScene(scene, nullptr)) {
            PrintStatus("Object not in current scene", 1);
            continue;
        }
        f(o);
    }
}

}  // namespace

// The leading :: picks the schematic model's free function. Without it the name would resolve to
// this member and the call would recurse without end. The answer is reduced to 1 or 0.
int LevelViewServices::IsScriptGraphHidden(QzBehavior* script) { return ::IsScriptGraphHidden(script) ? 1 : 0; }

// Nothing is deleted here, so the services stay the caller's to free. Passing null uninstalls
// them, and the returned pointer lets a caller put the earlier ones back.
LevelViewServices* SetLevelViewServices(LevelViewServices* services) {
    LevelViewServices* previous = gServices;
    gServices = services;
    return previous;
}

LevelViewServices* GetLevelViewServices() { return gServices; }

// ---------------------------------------------------------------- context menu

void LevelView::BuildContextMenu(CUIKTreeItem* item, CUIKPopupMenu* menu) {
    if (!item || !menu || !items_.tree) return;
    const auto& selection = items_.tree->GetSelection();
    const int count = static_cast<int>(selection.size());
    // Stays true unless a selected item has an object that is not a behavior. Items without an
    // object do not count against it, so a script selected together with a folder still gives the
    // scripts' menu.
    bool allScripts = true;
    for (CUIKTreeItem* s : selection)
        if (QzObject* o = ItemObject(s); o && !IsA(o, QZCID_BEHAVIOR)) allScripts = false;
    QzLevel* level = QzGetCurrentLevel();

    // The clicked item decides which menu is built, while the size of the selection decides which
    // single-item entries it gets.
    if ((item->flags & kItemObject) && item->object) {
        QzObject* object = QzGetObject(item->object);
        // An item whose id no longer finds an object gets no entries at all, instead of falling
        // through to the folder and workset menu below.
        if (!object) return;
        if (count == 1) {
            if (IsA(object, QZCID_BEHAVIOR)) {
                menu->AddItem("Show In Schematic", kLevelCmdShowInSchematic, FALSE, FALSE, FALSE);
            } else {
                menu->AddItem("Show Setup", kLevelCmdShowSetup, FALSE, FALSE, FALSE);
                if (IsA(object, QZCID_GRID))
                    menu->AddItem("Show Grid Setup", kLevelCmdShowGridSetup, FALSE, FALSE, FALSE);
                CUIKTreeItem* parent = item->parent;
                // Moving makes sense only inside a group, where the order of the parent's children
                // is compared. With three children the first gets only Move Down, the middle one
                // both and the last only Move Up; a lone child gets neither.
                if (IsA(ItemObject(ContainerOf(item)), QZCID_GROUP) && parent && parent->children) {
                    if (parent->children[0] != item) menu->AddItem("Move Up (+)", kLevelCmdMoveUp, FALSE, FALSE, FALSE);
                    if (parent->children[parent->childCount - 1] != item)
                        menu->AddItem("Move Down (-)", kLevelCmdMoveDown, FALSE, FALSE, FALSE);
                }
            }
            // An object item offers this only while it is expanded. The folder menu further down
            // offers it for collapsed items too, which works because SelectChildren expands the
            // item itself.
            if (item->childCount > 0 && (item->flags & UIK_TREE_EXPANDED))
                menu->AddItem("Select Children", kLevelCmdSelectChildren, FALSE, FALSE, FALSE);
            menu->AddSeparator();
        }
        menu->AddItem("Set Initial Condition", kLevelCmdSetInitial, FALSE, FALSE, FALSE);
        menu->AddItem("Restore Initial Condition", kLevelCmdRestoreInitial, FALSE, FALSE, FALSE);
        menu->AddItem("Remove Initial Condition", kLevelCmdRemoveInitial, FALSE, FALSE, FALSE);
        menu->AddSeparator();
        menu->AddItem("Activate (A)", kLevelCmdActivate, FALSE, FALSE, FALSE);
        menu->AddItem("Deactivate (D)", kLevelCmdDeactivate, FALSE, FALSE, FALSE);
        menu->AddSeparator();
        if (!allScripts) {
            menu->AddItem("Add Attributes", kLevelCmdAddAttributes, FALSE, FALSE, FALSE);
            menu->AddSeparator();
            menu->AddItem("Show Selected 2d/3d Entities (V)", kLevelCmdShowEntities, FALSE, FALSE, FALSE);
            menu->AddItem("Hide Selected 2d/3d Entities (H)", kLevelCmdHideEntities, FALSE, FALSE, FALSE);
            menu->AddSeparator();
        }
        menu->AddItem("Send To Level", kLevelCmdSendToLevel, FALSE, FALSE, FALSE);
        if (level) {
            if (level->GetPlaceCount() > 0) {
                menu->AddItem("Send To Place", kLevelCmdSendToPlace, TRUE, FALSE, FALSE);
                // The command id carries the place's index in the level: the third place gets
                // kLevelCmdPlaceBase + 2. A place without a name still gets its entry, with empty
                // text, so that ids and indices stay in step.
                for (int i = 0; i < level->GetPlaceCount(); ++i) {
                    QzPlace* place = level->GetPlace(i);
                    menu->InsertSubMenuItem(kLevelCmdSendToPlace, static_cast<UINT>(i),
                                            place && place->GetName() ? place->GetName() : "",
                                            kLevelCmdPlaceBase + static_cast<UINT>(i), FALSE, FALSE, FALSE);
                }
            }
            if (level->GetSceneCount() > 0) {
                menu->AddSeparator();
                menu->AddItem("Send To Scene", kLevelCmdSceneBase, TRUE, FALSE, FALSE);
                for (int i = 0; i < level->GetSceneCount(); ++i) {
                    QzScene* scene = level->GetScene(i);
                    menu->InsertSubMenuItem(kLevelCmdSceneBase, static_cast<UINT>(i),
                                            scene && scene->GetName() ? scene->GetName() : "",
                                            kLevelCmdSceneBase + static_cast<UINT>(i), FALSE, FALSE, FALSE);
                }
            }
            menu->AddSeparator();
            menu->AddItem("Create Group (G)", kLevelCmdCreateGroup, FALSE, FALSE, FALSE);
        }
        if (count == 1 && (IsA(object, QZCID_LEVEL) || IsA(object, QZCID_SCENE)))
            menu->AddItem("Save Level Objects as qob...", kLevelCmdSaveLevelObjects, FALSE, FALSE, FALSE);
        else
            menu->AddItem("Save...", kLevelCmdSave, FALSE, FALSE, FALSE);
        menu->AddSeparator();
        if (count == 1 && !allScripts) {
            menu->AddItem("Load Script...", kLevelCmdLoadScript, FALSE, FALSE, FALSE);
            menu->AddSeparator();
        }
        menu->AddItem("Delete (Del)", kLevelCmdDelete, FALSE, FALSE, FALSE);
        if (count == 1) menu->AddItem("Rename (F2)", kLevelCmdRename, FALSE, FALSE, FALSE);
        return;
    }
    // From here on the item is a folder or a workset without an object, and its commands work on
    // one item only, so a multiple selection leaves the menu empty.
    if (count != 1) return;
    // Remembers that an entry was added above, so that the workset entries start with a separator
    // only when there is something to separate.
    bool children = false;
    if (item->childCount > 0) {
        menu->AddItem("Select Children", kLevelCmdSelectChildren, FALSE, FALSE, FALSE);
        children = true;
    }
    if (IsWorksetItem(item)) {
        if (children) menu->AddSeparator();
        menu->AddItem("Create Workset", kLevelCmdCreateWorkset, FALSE, FALSE, FALSE);
        menu->AddSeparator();
        menu->AddItem("Show Workset Scripts in Schematic", kLevelCmdShowWorksetScripts, FALSE, FALSE, FALSE);
        menu->AddItem("Hide Workset Scripts in Schematic", kLevelCmdHideWorksetScripts, FALSE, FALSE, FALSE);
    }
}

// ---------------------------------------------------------------- small commands

void LevelView::ShowInSchematic() {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    if (QzObject* o = ItemObject(items_.tree->GetFirstSelectedItem()))
        SendUINotification(UINotify::ShowInSchematic, GetEditor(), o);
}

// Mode -1 chooses the editor by class: a script goes to the schematic, a grid to the grid editor,
// the rest to the general setup. Any other mode goes straight to the general setup, even for
// scripts and grids. A null object stands for the first selected item's object.
void LevelView::ShowSetup(QzObject* object, int mode) {
    if (!object && items_.tree && !items_.tree->GetSelection().empty())
        object = ItemObject(items_.tree->GetFirstSelectedItem());
    if (!object) return;
    if (mode != -1) {
        ShowObjectSetup(object);
        return;
    }
    if (IsA(object, QZCID_BEHAVIOR)) {
        SendUINotification(UINotify::ShowInSchematic, GetEditor(), object);
    } else if (IsA(object, QZCID_GRID)) {
        CUIKEditor* grid = GetHost()->GetEditor("GridEditor");
        // The grid editor is created only when the host has none yet. Its tab is brought forward
        // even when no services are installed to fill the layer panel.
        if (!grid) grid = GetHost()->CreateEditor("GridEditor", 2, -1);
        if (!grid) return;
        if (gServices) gServices->FillGridPanel(grid, static_cast<QzGrid*>(object));
        if (CUIKView* view = grid->GetCurrentView()) view->ActivateTab();
    } else {
        ShowObjectSetup(object);
    }
}

void LevelView::SelectChildren() {
    if (!items_.tree) return;
    // A copy is needed, because the next line clears the selection that GetSelection refers to and
    // the loop still has to walk the old items.
    const std::vector<CUIKTreeItem*> selected = items_.tree->GetSelection();
    items_.tree->ClearSelection(FALSE, FALSE);
    QzObjectArray* array = CreateQzObjectArray();
    for (CUIKTreeItem* item : selected) {
        items_.tree->Expand(item, 2);
        items_.tree->CollectShownItems(nullptr);
        for (int i = 0; i < item->childCount; ++i) {
            CUIKTreeItem* child = item->children[i];
            items_.tree->SelectItem(child, 9, FALSE);
            QzObject* o = ItemObject(child);
            // The 3D selection is gathered beside the tree's own. A place stands for all its
            // entities and a group for those members that are 3D entities, while children of other
            // classes are selected in the tree only.
            if (IsA(o, QZCID_3DENTITY)) {
                array->InsertRear(o);
            } else if (IsA(o, QZCID_PLACE)) {
                auto* place = static_cast<QzPlace*>(o);
                for (int e = 0; e < place->GetEntityCount(); ++e) array->InsertRear(place->GetEntityObject(e));
            } else if (IsA(o, QZCID_GROUP)) {
                auto* group = static_cast<QzGroup*>(o);
                for (int m = 0; m < group->GetObjectCount(); ++m)
                    if (IsA(group->GetObjectA(m), QZCID_3DENTITY)) array->InsertRear(group->GetObjectA(m));
            }
        }
    }
    // The old 3D selection is dropped before the new one is made, and the notification comes last,
    // when both the tree and the 3D selection are in their final state. The array is deleted only
    // after that.
    Clear3DSelection(0, 0);
    Select3DObjects(array, 0);
    NotifySelectionChanged(GetEditor());
    DeleteQzObjectArray(array);
    Redraw();
}

void LevelView::ExpandSelection(int expand) {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    // The loop walks a copy, so a change to the tree's selection while branches open or close
    // cannot disturb it. The flags come to 18 for expanding and 20 for collapsing.
    for (CUIKTreeItem* item : std::vector<CUIKTreeItem*>(items_.tree->GetSelection()))
        items_.tree->ExpandBranch(item, (expand ? 2u : 4u) | 16u);
    Redraw();
    if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
}

void LevelView::SetVisibleCell(CUIKTreeItem* item, int shown) {
    CUIKListCell* cell = items_.tree ? items_.tree->GetCell(item, ColumnVisible) : nullptr;
    if (!cell) return;
    // Both state bits are cleared before one is set, so a cell is not left on and off together.
    // Showing turns 0x8000 into 0x2000, and other bits, such as the not applicable one, are kept.
    cell->flags = (cell->flags & ~(kCellOn | kCellOff)) | (shown ? kCellOn : kCellOff);
}

void LevelView::ShowOrHideSelection(int show) {
    if (!items_.tree) return;
    for (CUIKTreeItem* item : items_.tree->GetSelection()) {
        QzObject* o = ItemObject(item);
        if (IsA(o, QZCID_3DENTITY))
            static_cast<Qz3dEntity*>(o)->Show(show);
        else if (IsA(o, QZCID_MESH))
            static_cast<QzMesh*>(o)->Show(show);
        else if (IsA(o, QZCID_2DENTITY))
            static_cast<Qz2dEntity*>(o)->Show(show);
        else
            continue;
        SetVisibleCell(item, show);
    }
    Redraw();
    Invalidate3DViews();
}

void LevelView::ShowSelectedEntities() { ShowOrHideSelection(1); }

void LevelView::HideSelectedEntities() { ShowOrHideSelection(0); }

void LevelView::AddAttributes() {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    QzObjectArray* objects = CreateQzObjectArray();
    // Only behavioral objects are collected; selected folders and objects of other classes are
    // left out of the dialog's array.
    for (CUIKTreeItem* item : items_.tree->GetSelection())
        if (QzObject* o = ItemObject(item); IsA(o, QZCID_BEOBJECT)) objects->InsertRear(o);
    {
        // The inner block limits the guard's life to the dialog: it is released as soon as the
        // dialog returns, before the array is deleted and the tree takes the focus.
        TimePauseGuard pause;
        if (gServices) gServices->RunAttributesDialog(objects, GetWindow() ? GetWindow()->GetWnd() : nullptr);
    }
    DeleteQzObjectArray(objects);
    if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
}

QzScene* LevelView::NewScene() {
    QzScene* scene = CreateQzScene("New Scene");
    if (!scene) return nullptr;
    if (QzLevel* level = QzGetCurrentLevel()) level->AddScene(scene);
    AddSceneItem(scene, 1, 1, 1);
    return scene;
}

QzPlace* LevelView::NewPlace() {
    QzPlace* place = CreateQzPlace("New Place");
    if (!place) return nullptr;
    if (QzLevel* level = QzGetCurrentLevel()) level->AddPlace(place);
    // The name is tested because building a std::string from a null pointer is undefined behavior.
    PrintStatus((std::string("Place Created  : ") + (place->GetName() ? place->GetName() : "")).c_str(), 0);
    AddPlaceItem(place, 1, 1, 1);
    return place;
}

QzObject* LevelView::NewArray() {
    QzDataArray* array = CreateQzDataArray("New Array");
    if (!array) return nullptr;
    if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(array);
    SendUINotification(UINotify::ObjectCreated, GetEditor(), IdWord(array->GetID()));
    if (CUIKEditor* editor = GetHost()->CreateEditor("DataArray Editor", 2, -1))
        if (gServices) gServices->SetEditedObject(editor, array);
    SendUINotification(UINotify::SetupOpened, nullptr, array);
    return array;
}

// ---------------------------------------------------------------- scene object states

void LevelView::SetInitialCondition() {
    if (!items_.tree) return;
    WaitCursor wait;
    for (CUIKTreeItem* item : items_.tree->GetSelection()) {
        QzObject* o = ItemObject(item);
        // The state is stored in the scene of the item's own branch, not in the current scene, so
        // one selection spanning two scenes writes to both. The remove and restore commands work
        // on the current scene instead.
        QzScene* scene = o ? GetItemScene(item) : nullptr;
        if (!scene) continue;
        QzStateChunk* chunk = o->SaveState(0xFFFFFFFFu);
        // The flag is set only once a state has been saved, so an object that yields none keeps
        // its earlier initial condition. Bit 2 marks that a condition exists: flags 1 become 3.
        if (!chunk) continue;
        scene->SetObjectFlags(o, scene->GetObjectFlags(o) | 2u);
        scene->SetObjectInitialValue(o, chunk);
    }
    Redraw();
    if (items_.tree->GetSafeHwnd()) items_.tree->SetFocus();
}

void LevelView::RemoveInitialCondition() {
    QzScene* scene = QzGetCurrentScene();
    if (!items_.tree || !scene) return;
    WaitCursor wait;
    ForEachSelectedInScene(items_.tree->GetSelection(), scene, [&](QzObject* o) {
        // Only bit 2 is cleared, so flags 3 become 1 and the activity at scene start survives. The
        // stored value is dropped along with the mark, which keeps the two in agreement.
        scene->SetObjectFlags(o, scene->GetObjectFlags(o) & ~2u);
        scene->SetObjectInitialValue(o, nullptr);
    });
    Redraw();
}

void LevelView::RestoreInitialCondition() {
    QzScene* scene = QzGetCurrentScene();
    if (!items_.tree || !scene) return;
    WaitCursor wait;
    ForEachSelectedInScene(items_.tree->GetSelection(), scene, [&](QzObject* o) {
        // An object without a stored value is left as it is. The scene's flags and stored value
        // are not written here, only the object's state.
        if (QzStateChunk* chunk = scene->GetObjectInitialValue(o)) o->ReadState(chunk);
    });
    Invalidate3DViews();
}

// The presence of the cell serves as the test for whether an item has an activity state; the
// activity commands skip items without it.
int LevelView::HasActiveNowCell(CUIKTreeItem* item) {
    return items_.tree && items_.tree->GetCell(item, ColumnActiveNow) ? 1 : 0;
}

void LevelView::ActivateSelection(int activate) {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    for (CUIKTreeItem* item : items_.tree->GetSelection()) {
        QzObject* o = ItemObject(item);
        // The item must lie in a branch whose section item itself has a living object; otherwise
        // the scene stays null and the item is skipped.
        QzScene* scene = o && ItemObject(SectionOf(item)) ? GetItemScene(item) : nullptr;
        if (!scene || !HasActiveNowCell(item)) continue;
        if (activate)
            scene->Activate(o, 1);
        else
            scene->DeActivate(o);
        if (IsA(o, QZCID_BEHAVIOR)) SendUINotification(UINotify::ScriptActivationChanged, GetEditor(), o);
    }
    Redraw();
}

void LevelView::SetStartActiveSelection(int set) {
    if (!items_.tree || items_.tree->GetSelection().empty()) return;
    for (CUIKTreeItem* item : items_.tree->GetSelection()) {
        QzObject* o = ItemObject(item);
        QzScene* scene = o && ItemObject(SectionOf(item)) ? GetItemScene(item) : nullptr;
        if (!scene || !HasActiveNowCell(item)) continue;
        const std::uint32_t flags = scene->GetObjectFlags(o);
        // Bit 1 is activity at scene start. Only this bit changes and Activate is not called,
        // unlike in ActivateSelection: flags 8 become 9 when set, and 9 become 8 when cleared.
        scene->SetObjectFlags(o, set ? (flags | 1u) : (flags & ~1u));
    }
    Redraw();
}

void LevelView::OnCellClick(int) {
    if (!items_.tree || !items_.tree->GetSafeHwnd()) return;
    int column = -2;
    std::uint32_t part = 0;
    // The argument is ignored; the item, column and part come from the cursor's position. A click
    // that hits no cell only gives the tree the focus.
    CUIKTreeItem* item = ManagerItemUnderCursor(items_.tree, &column, &part);
    CUIKListCell* cell = item && (part & 0xC0) ? items_.tree->GetCell(item, column) : nullptr;
    if (!cell) {
        items_.tree->SetFocus();
        return;
    }
    const bool selected = items_.tree->IsItemSelected(item) != 0;
    QzObject* o = ItemObject(item);
    switch (column) {
    case ColumnShowHide: {
        // Read before ShowItem is called, so the whole selection follows the clicked item: a
        // hidden one shows them all, even those that had the opposite state.
        const BOOL show = (item->flags & kItemHiddenMark) ? TRUE : FALSE;
        items_.tree->ShowItem(item, show);
        const bool wide = selected && items_.tree->GetSelectedCount() > 0;
        if (wide)
            for (CUIKTreeItem* s : items_.tree->GetSelection()) items_.tree->ShowItem(s, show);
        // The whole tree is laid out again when hidden items are left out of it or when several
        // items changed; otherwise repainting the one item is enough.
        if (items_.tree->IsHidingItems() || wide)
            Redraw();
        else
            items_.tree->RedrawItems(0, item, TRUE);
        break;
    }
    case ColumnVisible: {
        int shown = 0;
        if (IsA(o, QZCID_3DENTITY)) {
            auto* e = static_cast<Qz3dEntity*>(o);
            shown = !e->IsVisible();
            e->Show(shown);
        } else if (IsA(o, QZCID_MESH)) {
            auto* m = static_cast<QzMesh*>(o);
            shown = !m->IsVisible();
            m->Show(shown);
        } else if (IsA(o, QZCID_2DENTITY)) {
            auto* e = static_cast<Qz2dEntity*>(o);
            shown = !e->IsVisible();
            e->Show(shown);
        } else {
            // Objects that cannot be shown or hidden leave the switch here, so the level is not
            // marked modified.
            break;
        }
        SetVisibleCell(item, shown);
        Invalidate3DViews();
        Redraw();
        // The selection is given the clicked object's new state rather than toggled one by one, so
        // a mixed selection ends up uniform.
        if (selected) ShowOrHideSelection(shown);
        SetLevelModified(1);
        break;
    }
    case ColumnActiveAtStart:
    case ColumnActiveNow: {
        QzScene* scene = o && ItemObject(SectionOf(item)) ? GetItemScene(item) : nullptr;
        // The scene's own item and the level's item are left out, so a click cannot change their
        // activity.
        if (!scene || !HasActiveNowCell(item) || o == scene || o == QzGetCurrentLevel()) break;
        const std::uint32_t flags = scene->GetObjectFlags(o);
        if (column == ColumnActiveAtStart) {
            const int set = (flags & 1u) ? 0 : 1;
            if (selected)
                SetStartActiveSelection(set);
            else
                scene->SetObjectFlags(o, set ? (flags | 1u) : (flags & ~1u));
            if (IsA(o, QZCID_BEHAVIOR)) SendUINotification(UINotify::ScriptActivationChanged, GetEditor(), o);
        } else {
            // Bit 8 tells whether the object is active now, separately from bit 1. With flags 9,
            // active both at start and now, a click on this column deactivates the object.
            const int activate = (flags & 8u) ? 0 : 1;
            if (activate)
                scene->Activate(o, 1);
            else
                scene->DeActivate(o);
            if (selected) ActivateSelection(activate);
        }
        SetLevelModified(1);
        Redraw();
        break;
    }
    case ColumnPriority:
        items_.tree->EditCell(item, ColumnPriority);
        // Returns instead of breaking, so that the SetFocus at the end does not take the keyboard
        // focus away from the cell being edited.
        return;
    default:
        break;
    }
    items_.tree->SetFocus();
}
