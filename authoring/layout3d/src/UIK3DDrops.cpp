// What a drag from another window leaves on a layout view (the view's drops
// part): snapshots become
// the preview of the object under the mouse, building blocks and behavior
// files join that object (or the whole selection), and the organizer's
// media files go to the media drops. Also the answer to a drag asking which
// object of a class lies under the mouse.
#include "layout3d/UIK3DDrops.h"

#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "host/Host.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DEditorHost.h"
#include "layout3d/UIK3DFiles.h"
#include "layout3d/UIK3DUtil.h"
#include "host/DroppedFiles.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKWindow.h"
#include "win/winuser.h"

using namespace layout3d;

namespace {

// The drags of the organizer's building-blocks and resources views.
constexpr std::uint32_t kBuildingBlocksView = 0xC0000027;
constexpr std::uint32_t kResourcesView = 0xC0000101;
// The two classes of editor that are told about drops: the first after a preview bitmap, the
// second after behaviors were loaded from a file.
constexpr std::uint32_t kSetupEditors = 0xC0000024;
constexpr std::uint32_t kSchematicEditors = 0xC0000021;

// The text doubles as a marker ("Bitmap" in ProcessDrop) and as a behavior's file path (in
// DropBehavior). A null text becomes an empty string, because constructing a std::string from null
// is undefined.
std::string InfoOf(CUIKEntity* entity) {
    CUIKString info = entity->GetInfoText();
    const char* text = info;
    return text ? text : "";
}

// Both halves must be nonzero, so a GUID with only one half set is refused too.
bool UsableGuid(QzObjectDeclaration* d) {
    if (!d) return false;
    const QzGUID g = d->GetGuid();
    return g.d1 != 0 && g.d2 != 0;
}

// The object a behavior of that compatible class goes to: the column of
// behavior files, or of building blocks.
QzObject* TargetFor(const CUIK3DDropPick& pick, int cls, bool buildingBlock) {
    // The pick holds IDs, and an object may have gone since it was made, so the result can be
    // null. It may also be of another class than cls, which is why both callers test the class
    // again.
    QzObject* entity3d = Live(pick.entity3d);
    QzObject* character = Live(pick.character);
    // A character takes the drop in place of the part that was hit; holding Ctrl reaches the part
    // itself. Without a live character both cases give the picked entity.
    QzObject* characterUnlessCtrl = character && !pick.ctrlDown ? character : entity3d;
    switch (cls) {
    case QZCID_SCENE:
        return QzGetCurrentScene();
    case QZCID_LEVEL:
        return QzGetCurrentLevel();
    case QZCID_MATERIAL:
        return Live(pick.material);
    case QZCID_TEXTURE:
        return Live(pick.texture);
    case QZCID_MESH:
    case QZCID_PATCHMESH:
        return Live(pick.mesh);
    case QZCID_CHARACTER:
        return character;
    case QZCID_3DENTITY:
    case QZCID_3DOBJECT:
        return characterUnlessCtrl;
    // This case and the body part case below are mirror images. Over a character's arm without
    // Ctrl, a building block for behavioral objects goes to the character and one for body parts
    // to the arm; for a behavior file it is the other way round.
    case QZCID_BEOBJECT:
        return buildingBlock ? characterUnlessCtrl : entity3d;
    case QZCID_BODYPART:
        return buildingBlock ? entity3d : characterUnlessCtrl;
    default:
        return entity3d;
    }
}

// Guards the deletion of a script made for a cancelled drop: anything found in it keeps it alive.
bool ScriptIsEmpty(QzBehavior* script) {
    return script->GetSubBehaviorCount() == 0 && script->GetLocalParameterCount() == 0 &&
           script->GetParameterOperationCount() == 0;
}

}  // namespace

namespace {

// An organizer's file loaded into the layout with the file import's flags.
void LoadIntoLayout(CUIKEntity* entity, unsigned flags) {
    const std::string path = PathOf(entity);
    if (path.empty()) return;
    if (CUIK3DEditor* e = Get3DEditor()) e->LoadFileIntoScene(path.c_str(), 0, flags, nullptr);
}

// The layout editor's mouse fields set to the screen point over the view
// and what lies under it picked there; false when there is no layout editor.
bool PickUnderScreenPoint(const CUIK3DDropPlace& place, int x, int y, CUIK3DDropPick* pick) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e) return false;
    // ClassifyPick is given no point, so the mouse has to be placed in the editor's fields first.
    // They keep these values after the call.
    e->m_cursorScreenX = x;
    e->m_cursorScreenY = y;
    POINT p{x, y};
    CWnd* wnd = place.renderWindow ? place.renderWindow->GetWnd() : nullptr;
    // Without a window handle the point stays in screen coordinates.
    if (wnd && wnd->GetSafeHwnd()) ::ScreenToClient(wnd->GetSafeHwnd(), &p);
    e->m_mouseX = p.x;
    e->m_mouseY = p.y;
    e->m_mouseWindow = place.renderWindow;
    e->ClassifyPick(place.pick);
    // The results are copied out because the editor's fields change with the next pick, while a
    // drop may still have a dialog to run. IDs rather than pointers let the later steps notice
    // deleted objects.
    pick->entity3d = e->m_picked3dEntityId;
    pick->entity2d = e->m_picked2dEntityId;
    pick->character = e->m_pickedCharacterId;
    pick->mesh = e->m_pickedMeshId;
    pick->material = e->m_pickedMaterialId;
    pick->texture = e->m_pickedTextureId;
    pick->ctrlDown = e->m_ctrlDown != 0;
    return true;
}

}  // namespace

// The three file drops differ only in the load flags they pass.
void CUIK3DViewDrops::DropEntityFile(CUIKEntity* entity) { LoadIntoLayout(entity, 11); }
void CUIK3DViewDrops::DropCharacterFile(CUIKEntity* entity) { LoadIntoLayout(entity, 15); }
void CUIK3DViewDrops::DropAnimationFile(CUIKEntity* entity) { LoadIntoLayout(entity, 1); }

// Returns the object itself when its ID is in the selection, so the answer serves as a yes or no
// as well; a missing editor, selection or object counts as not selected.
QzObject* CUIK3DViewDrops::FindInSelection(QzObject* object) {
    CUIK3DEditor* e = Get3DEditor();
    if (!e || !e->m_selection || !object) return nullptr;
    return e->m_selection->IDFind(object->GetID()) ? object : nullptr;
}

int CUIK3DViewDrops::AddEntityToSelection(CUIKEntity* entity) {
    CUIK3DEditor* e = Get3DEditor();
    return e ? Get3DEditorHost()->AddEntityToObjects(entity, e->m_selection, 1) : 0;
}

// Ends the host's drag and hands its entities on in two passes: preview bitmaps first, then, if
// the drag came from one of the two organizer views, everything by class. The cursor is read in
// screen coordinates, as PickUnderScreenPoint expects.
int CUIK3DViewDrops::ProcessDrop(WPARAM, CUIKObject* view, const CUIK3DDropPlace& place) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    POINT cursor{0, 0};
    host->GetCursorPos(&cursor);
    CUIKEntitySet* set = nullptr;
    CUIKObject* source = nullptr;
    if (host->EndDrag(&set, &source) && set && source) {
        // A view that is the source of its own drag does not take its bitmaps back.
        if (source != view) {
            for (set->Rewind(); !set->IsAtEnd(); set->Next()) {
                CUIKEntity* entity = set->GetCurrent();
                if (!entity || InfoOf(entity) != "Bitmap") continue;
                DropPreviewBitmap(place, entity, set, cursor.x, cursor.y);
                SendUINotificationToClass(kSetupEditors, UINotify::SetupRefresh, view, nullptr);
            }
        }
        const std::uint32_t from = source->GetClassID();
        if (from == kBuildingBlocksView || from == kResourcesView) DropEntities(place, set, cursor.x, cursor.y);
    }
    // The release stands outside the condition, so a set that came without a source, or from a
    // drag that failed, is let go as well.
    if (set) set->Release();
    return 0;
}

void CUIK3DViewDrops::DropEntities(const CUIK3DDropPlace& place, CUIKEntitySet* set, int x, int y) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    // The entities are copied out first because the set carries its own cursor, and it is passed
    // on to DropBehavior while they are being handled.
    std::vector<CUIKEntity*> entities;
    for (set->Rewind(); !set->IsAtEnd(); set->Next())
        if (CUIKEntity* entity = set->GetCurrent()) entities.push_back(entity);
    for (CUIKEntity* entity : entities) {
        host->SetLevelModified(1);
        const int cls = entity->GetQzClassID();
        // The first matching class wins, so narrow classes stand before wide ones: characters and
        // 3D sprites are 3D entities too, and would be loaded as plain entity files if that test
        // came first. An entity matching no test is passed over.
        if (QzIsChildClassOf(cls, QZCID_BEHAVIOR) || QzIsChildClassOf(cls, QZCID_OBJECTDECLARATION))
            DropBehavior(place, entity, set, x, y);
        else if (QzIsChildClassOf(cls, QZCID_ANIMATION))
            DropAnimationFile(entity);
        else if (QzIsChildClassOf(cls, QZCID_CHARACTER))
            DropCharacterFile(entity);
        else if (QzIsChildClassOf(cls, QZCID_SPRITE3D))
            layout3d::DropSprite3DFile(entity);
        else if (QzIsChildClassOf(cls, QZCID_3DENTITY))
            DropEntityFile(entity);
        else if (QzIsChildClassOf(cls, QZCID_SOUND))
            layout3d::DropSoundFile(entity);
        else if (QzIsChildClassOf(cls, QZCID_SPRITE))
            layout3d::DropSpriteFile(entity);
        else if (QzIsChildClassOf(cls, QZCID_TEXTURE))
            layout3d::DropTextureFile(entity);
    }
}

bool CUIK3DViewDrops::DropDesktopFiles(const CUIK3DDropPlace& place, CUIKWindow* window, HDROP drop) {
    POINT at{0, 0};
    const std::vector<std::string> files = DroppedFileNames(drop, &at);
    // DragFinish frees the memory behind the handle, so the names and the point must be read
    // before it. It also precedes the early returns below, so the handle is freed on each path.
    DragFinish(drop);
    CWnd* wnd = window ? window->GetWnd() : nullptr;
    // The point becomes a screen point because DropEntities hands it to PickUnderScreenPoint,
    // which converts it back for the render window.
    if (wnd && wnd->GetSafeHwnd()) ::ClientToScreen(wnd->GetSafeHwnd(), &at);
    if (!QzGetCurrentLevel() || !QzGetCurrentScene()) return false;
    CUIKEntitySet* set = DroppedFilesEntitySet(files, QZCID_TEXTURE);
    if (!set) return false;
    DropEntities(place, set, at.x, at.y);
    set->Release();
    return true;
}

// Returns 0 when no editor or receiver is found, and 1 otherwise, even if the entity brought no
// bitmap.
int CUIK3DViewDrops::DropPreviewBitmap(const CUIK3DDropPlace& place, CUIKEntity* entity, CUIKEntitySet*, int x, int y) {
    CUIK3DDropPick pick;
    if (!entity || !PickUnderScreenPoint(place, x, y, &pick)) return 0;
    CBitmap* bitmap = entity->GetBitmap();
    if (!bitmap) return 1;
    // The character is preferred to the part that was hit, and Ctrl makes no difference here,
    // unlike in TargetFor.
    QzObject* receiver = Live(pick.character);
    if (!receiver) receiver = Live(pick.entity3d);
    if (!receiver) return 0;
    // The bitmap is owned once: by the preview when it is kept there.
    if (Get3DEditorHost()->SetPreviewBitmap(receiver->GetID(), bitmap)) entity->SetBitmap(nullptr);
    return 1;
}

// classId is only read: it names the class the caller asks about. The scene and level answers do
// not depend on the pick, though a missing editor still gives 0 for them.
QZ_ID CUIK3DViewDrops::GetObjectUnderMouse(const CUIK3DDropPlace& place, void*, int* classId) {
    if (!classId) return 0;
    POINT cursor{0, 0};
    Get3DEditorHost()->GetCursorPos(&cursor);
    CUIK3DDropPick pick;
    if (!PickUnderScreenPoint(place, cursor.x, cursor.y, &pick)) return 0;
    auto live = [](QZ_ID id) { return Live(id) ? id : 0; };
    switch (*classId) {
    case QZCID_SCENE:
        return IdOf(QzGetCurrentScene());
    case QZCID_LEVEL:
        return IdOf(QzGetCurrentLevel());
    // These classes share one answer, the picked 3D entity, without comparing its class with the
    // one asked for; that is left to the caller.
    case QZCID_BEOBJECT:
    case QZCID_3DENTITY:
    case QZCID_CAMERA:
    case QZCID_TARGETCAMERA:
    case QZCID_SPRITE3D:
    case QZCID_LIGHT:
    case QZCID_TARGETLIGHT:
    case QZCID_3DOBJECT:
    case QZCID_BODYPART:
        return live(pick.entity3d);
    case QZCID_SPRITE:
    case QZCID_SPRITETEXT:
        return live(pick.entity2d);
    case QZCID_MATERIAL:
        return live(pick.material);
    case QZCID_TEXTURE:
        return live(pick.texture);
    case QZCID_MESH:
    case QZCID_PATCHMESH:
        return live(pick.mesh);
    case QZCID_CHARACTER:
        return live(pick.character);
    case QZCID_CURVE: {
        QzObject* o = Live(pick.entity3d);
        // A hit on a curve usually lands on one of its points, so the point is exchanged for its
        // curve. A point without a curve, or another entity, is answered with its own ID.
        if (o && QzIsChildClassOf(o, QZCID_CURVEPOINT))
            if (QzObject* curve = static_cast<QzCurvePoint*>(o)->GetCurve()) return curve->GetID();
        return o ? o->GetID() : 0;
    }
    default:
        return 0;
    }
}

namespace {

// A behavior file dropped on one object: its top-level behaviors join it.
int DropBehaviorFile(const CUIK3DDropPlace& place, const CUIK3DDropPick& pick, const std::string& path) {
    CUIK3DEditorHost* host = Get3DEditorHost();
    QzObjectArray* loaded = CreateQzObjectArray();
    if (!loaded) return 1;
    const QZERROR err = QzLoad(path.c_str(), nullptr, loaded, 0xFFFFFFFFu);
    if (err != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "Cannot load file, Error : %d", err);
        host->PrintStatus(text, 1);
        DeleteQzObjectArray(loaded);
        return 1;
    }
    QzObjectArray* behaviors = CreateQzObjectArray();
    QzObjectArray* scripts = CreateQzObjectArray();
    // IDs are collected before anything is attached, because the dialog and the deletions in the
    // loop below can remove behaviors that are still waiting.
    std::vector<QZ_ID> collected;
    for (loaded->Reset(); !loaded->EndOfList(); loaded->Next())
        if (QzObject* o = loaded->GetData(); o && QzIsChildClassOf(o, QZCID_BEHAVIOR))
            if (static_cast<QzBehavior*>(o)->GetFlags() & QZBEHAVIOR_TOPLEVEL) collected.push_back(o->GetID());
    bool lastAttached = false;
    for (QZ_ID id : collected) {
        auto* b = static_cast<QzBehavior*>(Live(id));
        if (!b) continue;
        if (behaviors) behaviors->InsertRear(b);
        const bool isScript = (b->GetType() & 1) != 0;
        if (isScript && scripts) scripts->InsertRear(b);
        lastAttached = false;
        QzObject* target = TargetFor(pick, b->GetCompatibleClassID(), false);
        // The target must be a behavioral object, since the cast further down relies on it. A
        // behavior that finds no place is deleted, so it does not remain in the level without an
        // owner.
        if (!target || !QzIsChildClassOf(target, QZCID_BEOBJECT)) {
            DeleteEngineObjectByID(id, nullptr, 1, 1);
            continue;
        }
        // Unlike a building block in DropBehavior, a behavior from a file gets no chance to use a
        // target when the classes differ.
        if (!QzIsChildClassOf(target, b->GetCompatibleClassID())) {
            host->PrintStatus("Cannot assign behavior, incompatible Class", 1);
            DeleteEngineObjectByID(id, nullptr, 1, 1);
            continue;
        }
        auto* owner = static_cast<QzBeObject*>(target);
        // A script is attached to the object directly and needs no dialog; other behaviors have to
        // sit inside a script, which is found or made for them.
        if (isScript) {
            owner->AddScript(b);
            lastAttached = true;
            continue;
        }
        QzBehavior* script = layout3d::GetOrCreateScript(owner);
        if (!script) {
            DeleteEngineObjectByID(id, nullptr, 1, 1);
            continue;
        }
        const int answer = host->EditBehaviorParameters(place.dialogParent, id, owner->GetID(), script->GetID());
        // The dialog works on IDs and may end with the behavior gone, so the pointer is fetched
        // again before use.
        b = static_cast<QzBehavior*>(Live(id));
        if (!b) continue;
        if (answer == IDOK) {
            const QZERROR r = script->AddSubBehavior(b);
            if (r == 0) {
                b->NotifyEdition();
                lastAttached = true;
            } else {
                host->ReportAddBehaviorError(r, script->GetOwner(), script, b);
                QzDestroyObject(b);
            }
        } else {
            RemoveMadeSources(b, script);
            QzDestroyObject(b);
        }
    }
    CUIKObject* sender = Get3DEditor();
    if (lastAttached && behaviors)
        SendUINotificationToClass(kSchematicEditors, UINotify::LoadedObjects, sender, behaviors);
    if (scripts && scripts->GetCount() > 0) SendUINotification(UINotify::ScriptsLoaded, sender, scripts);
    // The arrays are freed only after the notifications, which carry pointers to them.
    if (behaviors) DeleteQzObjectArray(behaviors);
    if (scripts) DeleteQzObjectArray(scripts);
    DeleteQzObjectArray(loaded);
    return 1;
}

}  // namespace

// An entity with a path is a behavior file; one without is a building block, built from its
// declaration's GUID. A result of 0 means there was nothing to drop or nowhere to pick, while 1
// also covers drops that were refused with a status message or cancelled in the dialog.
int CUIK3DViewDrops::DropBehavior(const CUIK3DDropPlace& place, CUIKEntity* entity, CUIKEntitySet*, int x, int y) {
    if (!entity) return 0;
    CUIK3DDropPick pick;
    if (!PickUnderScreenPoint(place, x, y, &pick)) return 0;
    CUIK3DEditorHost* host = Get3DEditorHost();
    const std::string path = InfoOf(entity);
    QzObject* declarationObject = entity->GetQzObject();
    auto* declaration = declarationObject && QzIsChildClassOf(declarationObject, QZCID_OBJECTDECLARATION)
                            ? static_cast<QzObjectDeclaration*>(declarationObject)
                            : nullptr;
    QzObject* picked = Live(pick.entity3d);
    // The drop spreads over the selection only if the picked object belongs to it and it holds
    // more than one; otherwise just the object under the mouse is served. FindInSelection has
    // already established that the editor and its selection exist.
    if (picked && FindInSelection(picked) && Get3DEditor()->m_selection->GetCount() > 1) {
        if (!path.empty()) return AddEntityToSelection(entity);
        return UsableGuid(declaration) ? layout3d::AddBehaviorToSelection(declaration, place.dialogParent) : 0;
    }
    if (!path.empty()) return DropBehaviorFile(place, pick, path);
    if (!UsableGuid(declaration)) return 0;
    QzBehavior* b = CreateQzBehavior(nullptr);
    if (!b) return 1;
    // The compatible class is asked for only after this, since it comes from the prototype behind
    // the GUID.
    b->InitFromGuid(declaration->GetGuid());
    b->SetName(declaration->GetName());
    QzObject* target = TargetFor(pick, b->GetCompatibleClassID(), true);
    if (!target || !QzIsChildClassOf(target, QZCID_BEOBJECT)) {
        host->PrintStatus("Cannot assign behavior, incompatible Class", 1);
        QzDestroyObject(b);
        return 1;
    }
    if (!QzIsChildClassOf(target, b->GetCompatibleClassID())) {
        // Differing classes refuse only a block that cannot take a target. A targetable one is
        // switched to use its target and still joins the picked object's script.
        if (!b->IsTargetable()) {
            const std::string text = std::string("Incompatible Class, cannot add behavior <") +
                                     (b->GetName() ? b->GetName() : "") + "> to Object <" +
                                     (target->GetName() ? target->GetName() : "") + ">";
            host->PrintStatus(text.c_str(), 1);
            QzDestroyObject(b);
            return 1;
        }
        b->UseTarget(1);
    }
    auto* owner = static_cast<QzBeObject*>(target);
    // Only a script this drop made goes again when the dialog is cancelled.
    const bool hadScript = owner->GetScriptCount() > 0 && host->GetFirstShownScript(owner);
    QzBehavior* script = layout3d::GetOrCreateScript(owner);
    if (!script) {
        QzDestroyObject(b);
        return 1;
    }
    // The IDs are kept across the dialog so that both pointers can be looked up again; if either
    // object is gone, there is nothing left to join.
    const QZ_ID behaviorId = b->GetID(), scriptId = script->GetID();
    const int answer = host->EditBehaviorParameters(place.dialogParent, behaviorId, owner->GetID(), scriptId);
    b = static_cast<QzBehavior*>(Live(behaviorId));
    script = static_cast<QzBehavior*>(Live(scriptId));
    if (!b || !script) return 1;
    if (answer == IDOK) {
        const QZERROR r = script->AddSubBehavior(b);
        if (r == 0) {
            SendUINotification(UINotify::BehaviorAdded, Get3DEditor(), b);
            SendUINotification(UINotify::GraphChanged, Get3DEditor(), nullptr);
            b->NotifyEdition();
        } else {
            // The error is reported before the behavior is destroyed, as the report is given the
            // behavior itself.
            host->ReportAddBehaviorError(r, script->GetOwner(), script, b);
            QzDestroyObject(b);
        }
        return 1;
    }
    // The order matters: the made sources go while behavior and script both still exist, and
    // before the script is tested for emptiness. A script that was there before the drop is left
    // alone even when empty.
    RemoveMadeSources(b, script);
    QzDestroyObject(b);
    if (!hadScript && ScriptIsEmpty(script)) DeleteEngineObjectByID(scriptId, nullptr, 1, 1);
    return 1;
}
