// The level editor: the notifications it follows and how each reaches its
// level views, and the worksets it keeps in compositions.
#include "managers/level/LevelEditor.h"

#include <cstdint>

#include "Qz2/QzAnimation.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "host/Notifications.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzPlace.h"
#include "sys/debugout.h"

namespace {

// The argument-free new works through the constructor's default arguments. The registration below
// hands this function on, so that an editor can be made from its name alone.
CUIKEditor* MakeLevelEditor() { return new LevelEditor; }
const CUIKEditorRegistration kRegistration(kLevelEditorName, MakeLevelEditor);

// Each identifier here has a case in HandleNotification. An identifier added here without a case
// there ends in that method's default branch, which only writes a debug line.
constexpr std::uint32_t kObserved[] = {UINotify::ClearEnd,
                                       UINotify::ClearBegin,
                                       UINotify::ObjectChanged,
                                       UINotify::ObjectCreated,
                                       UINotify::LoadedObjects,
                                       UINotify::CompositionLoaded,
                                       UINotify::ObjectsDeleted,
                                       UINotify::SelectionChanged,
                                       UINotify::Reset,
                                       UINotify::CurrentSceneChanged,
                                       UINotify::ScriptsLoaded,
                                       UINotify::ObjectRemovedFromScene,
                                       UINotify::ObjectAddedToScene,
                                       UINotify::ObjectRemovedFromGroup,
                                       UINotify::ObjectAddedToGroup,
                                       UINotify::LevelObjectNoted,
                                       UINotify::EngineStep,
                                       UINotify::Pause};

// For the notifications that carry an object ID, the data pointer is the ID itself and not an
// address. It must be converted back like this and never dereferenced.
QZ_ID IdOf(void* data) { return static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data)); }

// The [first, second] pair of notifications 49 to 53.
bool PairOf(void* data, QzObject** first, QzObject** second) {
    auto* array = static_cast<QzObjectArray*>(data);
    // A missing array, fewer than two entries or a null entry all give false. In the last case the
    // outputs have already been written, so a caller may use them only after true.
    if (!array || array->GetCount() < 2) return false;
    *first = array->PositionFind(0);
    *second = array->PositionFind(1);
    return *first && *second;
}

// The created object's item in the view, by the object's class.
void AddCreatedObject(LevelView* v, QzObject* object) {
    // The first matching class decides, so one object gets at most one kind of item. An object of
    // none of these classes gets no item here; CreateGroup, for one, files its new group itself.
    if (QzIsChildClassOf(object, QZCID_SCENE)) {
        v->AddSceneItem(static_cast<QzScene*>(object), 1, 1, 0);
    } else if (QzIsChildClassOf(object, QZCID_PLACE)) {
        v->AddPlaceItem(static_cast<QzPlace*>(object), 1, 1, 0);
    } else if (QzIsChildClassOf(object, QZCID_BEHAVIOR)) {
        v->OnBehaviorCreated(static_cast<QzBehavior*>(object));
    } else if (QzIsChildClassOf(object, QZCID_ANIMATION)) {
        // An animation is put into the current level before its item is made, while an object
        // animation further down gets an item only. Without a current level the item is still
        // attempted.
        if (QzLevel* level = QzGetCurrentLevel()) level->AddObject(object);
        v->AddLevelObjectUnlessInPlace(object, 1, 1);
    } else if (QzIsChildClassOf(object, QZCID_OBJECTANIMATION)) {
        v->AddLevelObjectUnlessInPlace(object, 1, 1);
    }
}

// An object added to or removed from a scene or a group (data: the pair
// container, object) in the view's items.
void FollowMembership(LevelView* v, std::uint32_t id, void* data) {
    QzObject* a = nullptr;
    QzObject* b = nullptr;
    if (!PairOf(data, &a, &b)) return;
    // The container's class is checked as well as the notification, because the casts below are
    // valid only for a real scene or group. For a pair [group, cube] sent with ObjectAddedToScene,
    // scene is false and nothing happens.
    const bool scene = QzIsChildClassOf(a, QZCID_SCENE) != 0, group = QzIsChildClassOf(a, QZCID_GROUP) != 0;
    if (id == UINotify::ObjectAddedToScene && scene) v->OnObjectAddedToScene(b, static_cast<QzScene*>(a));
    if (id == UINotify::ObjectRemovedFromScene && scene) v->OnObjectRemovedFromScene(b, static_cast<QzScene*>(a));
    // The group calls return at once while the engine plays. Changes made during play reach the
    // tree later, when Reset or Pause calls RefreshGroups.
    if (id == UINotify::ObjectAddedToGroup && group) v->AddGroupMemberItems(b, static_cast<QzGroup*>(a), 0);
    if (id == UINotify::ObjectRemovedFromGroup && group) v->RemoveGroupMemberItems(b, static_cast<QzGroup*>(a), 0);
}

}  // namespace

LevelEditor::LevelEditor(CUIKEntitySet* editedEntity, CUIKWindow* window)
    : ManagerEditor(kLevelEditorGuid, kLevelEditorClassId, kLevelEditorName, kLevelViewName, kObserved, editedEntity,
                    window) {
    SetIndestructible(1);
}

LevelEditor::~LevelEditor() = default;

int LevelEditor::ReceiveNotification(CUIKNotification* notification) { return HandleNotification(notification); }

// The views come in GetView order, and SaveInterfaceData and LoadInterfaceData both rely on that
// order to match chunks to views. The class ID check is what makes the downcast valid. The
// pointers are borrowed, so the list should not be kept beyond the current work.
std::vector<LevelView*> LevelEditor::GetLevelViews() {
    std::vector<LevelView*> views;
    for (int i = 0; i < GetViewCount(); ++i) {
        CUIKView* view = GetView(i);
        if (view && view->GetClassID() == kLevelViewClassId) views.push_back(static_cast<LevelView*>(view));
    }
    return views;
}

// Works in two stages: the frequent membership changes and deletions are dealt with and return
// first, and the other notifications share one list of views made after that. The result is 0 on
// every path, handled or not.
int LevelEditor::HandleNotification(CUIKNotification* notification) {
    if (!notification) return 0;
    const std::uint32_t id = notification->GetNotificationID();
    void* data = notification->GetData();
    // Membership changes and deletions come once an object for work on
    // many: the views are reached in place, without a list of them made for
    // each.
    auto eachView = [this](auto&& act) {
        for (int i = 0; i < GetViewCount(); ++i) {
            CUIKView* view = GetView(i);
            if (view && view->GetClassID() == kLevelViewClassId) act(static_cast<LevelView*>(view));
        }
    };
    switch (id) {
    case UINotify::ObjectAddedToScene:
    case UINotify::ObjectRemovedFromScene:
    case UINotify::ObjectAddedToGroup:
    case UINotify::ObjectRemovedFromGroup:
        eachView([&](LevelView* v) { FollowMembership(v, id, data); });
        return 0;
    case UINotify::ObjectsDeleted:
        // The view is given the ID rather than an object pointer, so nothing here looks up an
        // object that is being deleted.
        eachView([&](LevelView* v) { v->OnObjectDeleted(IdOf(data), 1); });
        return 0;
    default:
        break;
    }
    std::vector<LevelView*> views = GetLevelViews();
    LevelView* first = views.empty() ? nullptr : views.front();
    switch (id) {
    case UINotify::LoadedObjects:
        // The zero picks the path that files the loaded objects into the level one by one instead
        // of rebuilding the view.
        AddObjectsToLevel(static_cast<QzObjectArray*>(data), 0);
        return 0;
    case UINotify::ObjectCreated:
        // The ID is resolved once for all views. If it no longer names an object, no view is
        // touched.
        if (QzObject* object = QzGetObject(IdOf(data)))
            for (LevelView* v : views) AddCreatedObject(v, object);
        return 0;
    case UINotify::ObjectChanged:
        for (LevelView* v : views) v->OnObjectRenamed(IdOf(data), 1);
        return 0;
    case UINotify::ClearBegin: {
        Stopwatch watch("#### Level Editor Clear All ");
        // ClearBegin empties the trees and ClearEnd builds the level part again, so between the
        // two notifications the views hold no level items to rely on.
        for (LevelView* v : views) v->ClearTree();
        return 0;
    }
    case UINotify::ClearEnd: {
        Stopwatch watch("#### Level Editor Clear All ");
        for (LevelView* v : views) v->BuildLevelPart();
        return 0;
    }
    case UINotify::EngineStep:
        // This runs on every engine step, so only the views that ask for it are redrawn.
        for (LevelView* v : views)
            if (v->IsRefreshEachStep()) v->Redraw();
        return 0;
    case UINotify::Reset:
    case UINotify::Pause: {
        Stopwatch watch("=> Level Editor Update Group : ");
        // Brings in the group membership that AddGroupMemberItems and RemoveGroupMemberItems
        // passed over during play.
        for (LevelView* v : views) v->RefreshGroups();
        return 0;
    }
    case UINotify::SelectionChanged: {
        QzObjectArray* selection = Get3DSelection();
        if (!selection) return 0;
        for (LevelView* v : views) v->SelectItemsOfObjects(selection);
        return 0;
    }
    case UINotify::CurrentSceneChanged: {
        Stopwatch watch("#### Level Editor Scene Changed ");
        for (LevelView* v : views) v->ShowLevelOrScene();
        return 0;
    }
    case UINotify::CompositionLoaded: {
        Stopwatch watch("#### Level Editor LEVELLOAD ");
        // Loading the composition goes through the first view only, unlike most cases here, which
        // go to each view.
        if (first) first->LoadLevel();
        return 0;
    }
    case UINotify::ScriptsLoaded: {
        Stopwatch watch("#### Level Editor Script Loaded ");
        if (first) first->OnScriptsLoaded(static_cast<QzObjectArray*>(data));
        return 0;
    }
    // Observed but deliberately without effect; the explicit case keeps it from reaching the debug
    // output of the default branch.
    case UINotify::LevelObjectNoted:
        return 0;
    default:
        OutputDebugString("CUIK Level Editor : Notification not Handled");
        return 0;
    }
}

void LevelEditor::AddObjectsToLevel(QzObjectArray* array, int rebuild) {
    std::vector<LevelView*> views = GetLevelViews();
    LevelView* first = views.empty() ? nullptr : views.front();
    // With rebuild set the array is ignored, so it may be null. The level part has to be built
    // before LoadLevel runs on the same view.
    if (rebuild) {
        if (first) {
            first->BuildLevelPart();
            first->LoadLevel();
        }
        return;
    }
    QzLevel* level = QzGetCurrentLevel();
    // This return must stay ahead of BeginObjectBatch, since leaving after it would keep the views
    // in an open batch with no matching EndObjectBatch.
    if (!array || !level) return;
    for (LevelView* v : views) v->BeginObjectBatch();
    for (int i = 0; i < array->GetCount(); ++i) {
        QzObject* object = array->PositionFind(i);
        // The level cannot be filed inside itself, and any other level in the array is passed over
        // too.
        if (!object || object == level || QzIsChildClassOf(object, QZCID_LEVEL)) continue;
        // The narrow classes are tested before the general one, so that scenes and places go
        // through AddScene and AddPlace and not through AddObject. Objects matching no test are
        // left out of the level.
        if (QzIsChildClassOf(object, QZCID_SCENE))
            level->AddScene(static_cast<QzScene*>(object));
        else if (QzIsChildClassOf(object, QZCID_PLACE))
            level->AddPlace(static_cast<QzPlace*>(object));
        else if (QzIsChildClassOf(object, QZCID_BEOBJECT) || QzIsChildClassOf(object, QZCID_ANIMATION))
            level->AddObject(object);
    }
    // Each view draws itself once as its batch ends.
    for (LevelView* v : views) v->EndObjectBatch();
}

// One chunk per level view, in view order: the chunk at index i goes back
// to the i-th view. A view without worksets therefore still writes its
// (empty) chunk, so that the views after it keep their places; the editor
// takes part only when some view has worksets.
int LevelEditor::SaveInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 0;
    std::vector<LevelView*> views = GetLevelViews();
    std::vector<QzStateChunk*> chunks;
    int any = 0;
    for (LevelView* v : views) {
        // A null result means that the view has no worksets. With two views of which only the
        // second has some, the list becomes [empty chunk, worksets] and both are stored, so the
        // second view finds its data at index 1 again.
        QzStateChunk* chunk = v->SaveWorksets();
        if (chunk) {
            any = 1;
        } else {
            chunk = CreateQzStateChunk(1);
            chunk->StartWrite();
            chunk->CloseChunk();
        }
        chunks.push_back(chunk);
    }
    if (!any) {
        // Nothing was handed over on this path, so the placeholder chunks are still owned here and
        // must be deleted. On the path below they go to the manager and are not deleted here.
        for (QzStateChunk* c : chunks) DeleteQzStateChunk(c);
        return 0;
    }
    for (QzStateChunk* c : chunks) data->AddStateChunk(c);
    return 1;
}

int LevelEditor::LoadInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 1;
    std::vector<LevelView*> views = GetLevelViews();
    // The shorter of the two lists sets the limit. With three chunks and two views, chunks 0 and 1
    // are loaded and the third is ignored; with more views than chunks, the later views stay as
    // they are.
    for (int i = 0; i < data->GetChunkCount() && i < static_cast<int>(views.size()); ++i) {
        views[static_cast<size_t>(i)]->LoadWorksets(data->GetChunk(i));
        views[static_cast<size_t>(i)]->Redraw();
    }
    return 1;
}
