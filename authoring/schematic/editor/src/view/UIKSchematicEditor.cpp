// The schematic editor: its making and going, its views and graph
// managers, its settings, and the notifications it turns into calls on its
// views (Edit > Undo and Redo among them, through its history).
#include "schematic/editor/view/UIKSchematicEditor.h"

#include <cstdint>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "host/PreviewBitmaps.h"
#include "mfc/afxwin.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKResult.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"
#include "SchematicEditorCommon.h"

// Ties the schematic's views, settings and undo history to the host by registering actions and
// observers as the editor is made. Notifications enter at ReceiveNotification, which passes ids it
// does not handle to ReceiveViewNotification; the handlers either run over the views with EachView
// or act on schematicView_, the view made last. Settings live in theSchematicSettings, while
// Options and TakeOptions exchange them with an editable copy. Teardown has a fixed order: views,
// history, node map, actions, then the remaining managers.
const std::uint32_t kSchematicObservedIds[33] = {UINotify::ShortcutElementDeleted,
                                                 UINotify::ShowScripts,
                                                 UINotify::HideScripts,
                                                 UINotify::GraphChanged,
                                                 UINotify::EditBehavior,
                                                 UINotify::LoadGraph,
                                                 UINotify::BehaviorAdded,
                                                 UINotify::ClearBegin,
                                                 UINotify::ClearEnd,
                                                 UINotify::LoadedObjects,
                                                 UINotify::ObjectsDeleted,
                                                 UINotify::ObjectChanged,
                                                 UINotify::ObjectCreated,
                                                 UINotify::SaveBegin,
                                                 UINotify::SaveEnd,
                                                 UINotify::TraceModeChanged,
                                                 UINotify::EngineStep,
                                                 UINotify::NodeChanged,
                                                 UINotify::ScriptAboutToCopy,
                                                 UINotify::ScriptCopied,
                                                 UINotify::ShowInSchematic,
                                                 UINotify::Play,
                                                 UINotify::Pause,
                                                 UINotify::Step,
                                                 UINotify::Reset,
                                                 UINotify::SchematicPrefsChanged,
                                                 UINotify::CompositionLoaded,
                                                 UINotify::ShortcutHelp,
                                                 UINotify::CurrentSceneChanged,
                                                 UINotify::ObjectAddedToScene,
                                                 UINotify::ObjectRemovedFromScene,
                                                 UINotify::ScriptActivationChanged,
                                                 UINotify::ClipboardCleared};

namespace {

// One row for each action given to the host. Its name must also stand in the deletion list below,
// or the action would stay registered with a pointer to an editor that is gone.
struct ActionEntry {
    const char* name;
    int states;
    // Called with the editor as its user data, which RegisterActions supplies.
    UIKActionCallback callback;
};

// In the order they are created.
const ActionEntry kActions[] = {
    {"Sc Move", 4, &SchematicMoveAction},
    {"Sc Scroll", 4, &SchematicScrollAction},
    {"Sc Zoom", 4, &SchematicZoomAction},
    {"Sc Link", 4, &SchematicLinkAction},
    {"Sc Select", 4, &SchematicSelectAction},
    {"Sc CreateBehavior", 4, &SchematicCreateBehaviorAction},
    {"Sc Context", 3, &SchematicContextAction},
    {"Sc ResizeScript", 3, &SchematicResizeScriptAction},
    {"Sc ResizePostIt", 3, &SchematicResizePostItAction},
    {"Sc ResizeBehavior", 3, &SchematicResizeBehaviorAction},
    {"Sc MinOrMaximizeScript", 1, &SchematicMinOrMaximizeScriptAction},
};

// In the order they are deleted.
const char* const kActionDeletionOrder[] = {
    "Sc Move",
    "Sc Zoom",
    "Sc Scroll",
    "Sc Select",
    "Sc Link",
    "Sc CreateBehavior",
    "Sc Context",
    "Sc ResizeBehavior",
    "Sc ResizePostIt",
    "Sc ResizeScript",
    "Sc MinOrMaximizeScript",
};

// The registry makes editors through this function, so the entity set and window start out null.
CUIKEditor* MakeSchematicEditor() { return new CUIKSchematicEditor(nullptr, nullptr); }
// Exists for its constructor, which runs during static initialization and enters the factory under
// this name.
CUIKEditorRegistration theSchematicEditorRegistration("SchematicEditor", &MakeSchematicEditor);

}  // namespace

// The node map and the bitmap lock are set up before Prepare, and actions and observers follow
// once that has run. The map and the actions have their counterparts in the destructor, so a step
// added here may need one there.
CUIKSchematicEditor::CUIKSchematicEditor(CUIKEntitySet* set, CUIKWindow* window)
    : CUIKEditor(kSchematicEditorGuid, set, window) {
    SetClassID(kSchematicEditorClassId);
    SetName("SchematicEditor");
    SetIndestructible(1);
    InitQzNodeMap();
    // Scripts' snapshots go into the graphs' chunks under the application's
    // lock, which the preview bitmaps take too.
    SetVManagerBitmapWriteLock(&LockBitmapWrite, &UnlockBitmapWrite);
    Prepare();
    RegisterActions();
    // Without a notification center the editor is still built, but none of the cases in the two
    // notification methods would be reached through it.
    if (CUIKNotificationCenter* center = GetHost()->GetNotificationCenter()) {
        // An id handled in either switch must also be in this list, or be added beside it as Undo
        // and Redo are; otherwise its case is not reached.
        for (std::uint32_t id : kSchematicObservedIds) center->AddObserver(this, id);
        // Edit > Undo and Redo reach the schematic's history.
        for (std::uint32_t id : {UINotify::Undo, UINotify::Redo}) center->AddObserver(this, id);
    }
    // Its steps take their turns with the other editors' (it leaves the
    // order when it goes).
    GetHost()->GetUndoOrder().Add(&history_);
    options_.automaticLink = theSchematicSettings.automaticLink;
}

CUIKSchematicEditor::~CUIKSchematicEditor() {
    // The views give back their graph managers while the editor is whole:
    // the base editor releases them only after this part is gone.
    for (int i = 0; i < GetViewCount(); ++i)
        if (auto* view = dynamic_cast<CUIKSchematicView*>(GetView(i))) view->CloseView();
    // The kept copies are engine objects, which outlive the editor.
    history_.Clear();
    // Runs after the views have closed and the history is empty, both of which work with graph
    // nodes.
    ClearQzNodeMap();
    UnregisterActions();
    // Releases the managers still in the list. One taken out earlier through RemoveManager is not
    // released again here, and the list is emptied only after the walk.
    for (managers_.Rewind(); !managers_.IsAtEnd(); managers_.Next())
        static_cast<VManager*>(managers_.GetCurrent())->Release();
    managers_.RemoveAll();
}

// Naming CUIKObject outright bypasses any Release that CUIKEditor may have.
int CUIKSchematicEditor::Release() { return CUIKObject::Release(); }

// With no action manager nothing is registered, and UnregisterActions makes the same test, so the
// pair stays balanced.
void CUIKSchematicEditor::RegisterActions() {
    CUIKActionManager* manager = GetHost()->GetActionManager();
    if (!manager) return;
    // Each action reads its user data as the editor whose current view it
    // runs on.
    CUIKEditor* editor = this;
    // The one name fills all three text arguments and is also the key by which UnregisterActions
    // deletes the action.
    for (const ActionEntry& a : kActions)
        manager->CreateAction(a.name, a.name, a.name, a.callback, a.states, editor, 0);
}

// Deletes by name alone, so it depends on the deletion list naming each row of kActions. The order
// differs from that of creation.
void CUIKSchematicEditor::UnregisterActions() {
    CUIKActionManager* manager = GetHost()->GetActionManager();
    if (!manager) return;
    for (const char* name : kActionDeletionOrder) manager->DeleteAction(name);
}

// Any type name but the schematic's gives null and leaves the list unchanged. EachView relies on
// this, since it casts list entries without a check.
CUIKView* CUIKSchematicEditor::CreateView(CUIKString name) {
    if (std::strcmp(static_cast<const char*>(name), kSchematicViewType) != 0) return nullptr;
    auto* view = new CUIKSchematicView(this, nullptr);
    GetViews()->AddTail(view);
    // The latest view takes over as the target of printing, undo, loading a graph and the other
    // calls that go to a single view.
    schematicView_ = view;
    return view;
}

// The new manager stays in managers_ until RemoveManager takes it out or the destructor releases
// it. Code that releases one itself must have it removed first, or the destructor would release it
// again.
VManager* CUIKSchematicEditor::CreateManager() {
    auto* manager = new VManager;
    managers_.AddTail(manager);
    return manager;
}

// Only takes the manager off the list; releasing it is left to the caller. NothingDone reports a
// null manager or one not in the list.
int CUIKSchematicEditor::RemoveManager(VManager* manager) {
    if (!manager || !managers_.Remove(manager)) return UIKResult::NothingDone;
    return 0;
}

namespace {

// Calls `call` with each of the editor's schematic views.
template <class F>
void EachView(CUIKList* views, F&& call) {
    // The position is kept in the list itself, not in a local iterator. A call that walks the same
    // list again would move it and upset this loop, so the functions passed in must not do that.
    for (views->Rewind(); !views->IsAtEnd(); views->Next()) call(static_cast<CUIKSchematicView*>(views->GetCurrent()));
}

}  // namespace

// Returns 0 without touching the views when there is no data or it holds no chunks. Otherwise each
// view reads its state from the same data, together with its vector window.
int CUIKSchematicEditor::LoadInterfaceData(QzInterfaceObjectManager* data) {
    if (!data || data->GetChunkCount() <= 0) return 0;
    EachView(GetViews(),
             [data](CUIKSchematicView* v) { v->GetPersistence().ReadViewState(v->GetVectorWindow(), data); });
    return 1;
}

// The counterpart of LoadInterfaceData: the views write into the one object in list order. Only
// null data gives 0.
int CUIKSchematicEditor::SaveInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 0;
    CUIKList* views = GetViews();
    for (views->Rewind(); !views->IsAtEnd(); views->Next())
        static_cast<CUIKSchematicView*>(views->GetCurrent())->GetPersistence().WriteViewState(data);
    return 1;
}

int CUIKSchematicEditor::RunConsistencyTest() {
    EachView(GetViews(), [](CUIKSchematicView* v) { v->GetReplacer().TestBuildingBlocks(v->GetVectorWindow()); });
    return 1;
}

// The settings table holds each name, default and member pointer, and WriteSettings walks the same
// table, so a setting added there is both read and written.
int CUIKSchematicEditor::ReadSettings() {
    CWinApp* app = AfxGetApp();
    for (int i = 0; i < kSchematicSettingCount; ++i) {
        const SchematicSettingEntry& e = kSchematicSettingEntries[i];
        // A value missing from the profile falls back to the table's default, and so does each
        // setting when there is no application object.
        int value = app ? static_cast<int>(app->GetProfileInt(kSchematicSettingsSection, e.name, e.defaultValue))
                        : e.defaultValue;
        theSchematicSettings.*(e.field) = value;
    }
    // Called for its effect and not its result: the options copy has to match the settings just
    // read. The views apply them after that.
    Options();
    CUIKList* views = GetViews();
    for (views->Rewind(); !views->IsAtEnd(); views->Next())
        static_cast<CUIKSchematicView*>(views->GetCurrent())->ApplySettings();
    return 1;
}

// Stores theSchematicSettings as it stands. A change still held only in options_ is not written
// until TakeOptions has run. Without an application object nothing is stored, yet the result is 1.
int CUIKSchematicEditor::WriteSettings() {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    for (int i = 0; i < kSchematicSettingCount; ++i) {
        const SchematicSettingEntry& e = kSchematicSettingEntries[i];
        app->WriteProfileInt(kSchematicSettingsSection, e.name, theSchematicSettings.*(e.field));
    }
    return 1;
}

// The call to Options brings the editable copy up to date after the reset; the views are not told
// from here.
int CUIKSchematicEditor::ResetPreferences() {
    ResetSchematicSettings();
    Options();
    return 1;
}

// Hands out a reference to the member, so the caller's edits land in options_ directly and are
// noticed at the next call. A new option needs a line here and one in TakeOptions.
CUIKSchematicOptions& CUIKSchematicEditor::Options() {
    // The preferences window edits the options between two calls; what it
    // changed is taken into the settings before they are refreshed from them.
    TakeOptions();
    const SchematicSettings& s = theSchematicSettings;
    options_.automaticLink = s.automaticLink;
    options_.automaticScroll = s.automaticScroll;
    options_.horizontalScrollbar = s.horizontalScrollbar;
    options_.verticalScrollbar = s.verticalScrollbar;
    options_.strictMultiSelection = s.strictMultiSelection;
    options_.saveScriptSnapshot = s.saveScriptSnapshot;
    options_.askForTargetableBehavior = s.askForTargetableBehavior;
    options_.openCloseBehaviorAroundInput = s.openCloseBehaviorAroundInput;
    options_.autoResizeScripts = s.autoResizeScripts;
    options_.ioDistribution = s.ioDistribution;
    // This copy is the baseline for the next comparison, so it must be made after all the fields
    // are refreshed and before the caller can edit them.
    optionsTaken_ = options_;
    return options_;
}

void CUIKSchematicEditor::TakeOptions() {
    // Only the values the preferences window changed since the options were
    // last handed out: settings changed elsewhere meanwhile are kept.
    SchematicSettings& s = theSchematicSettings;
    // Compares the option now with its value when handed out. Handed out as 1 and edited to 0, the
    // setting becomes 0; left at 1 while the setting was changed to 0 elsewhere, the setting keeps
    // its 0.
    auto take = [](int& setting, std::int32_t now, std::int32_t before) {
        if (now != before) setting = now;
    };
    take(s.automaticLink, options_.automaticLink, optionsTaken_.automaticLink);
    take(s.automaticScroll, options_.automaticScroll, optionsTaken_.automaticScroll);
    take(s.horizontalScrollbar, options_.horizontalScrollbar, optionsTaken_.horizontalScrollbar);
    take(s.verticalScrollbar, options_.verticalScrollbar, optionsTaken_.verticalScrollbar);
    take(s.strictMultiSelection, options_.strictMultiSelection, optionsTaken_.strictMultiSelection);
    take(s.saveScriptSnapshot, options_.saveScriptSnapshot, optionsTaken_.saveScriptSnapshot);
    take(s.askForTargetableBehavior, options_.askForTargetableBehavior, optionsTaken_.askForTargetableBehavior);
    take(s.openCloseBehaviorAroundInput, options_.openCloseBehaviorAroundInput,
         optionsTaken_.openCloseBehaviorAroundInput);
    take(s.autoResizeScripts, options_.autoResizeScripts, optionsTaken_.autoResizeScripts);
    take(s.ioDistribution, options_.ioDistribution, optionsTaken_.ioDistribution);
    // Moving the baseline up makes each edit count once. Otherwise an old edit would still look
    // new and would overwrite a later change made elsewhere.
    optionsTaken_ = options_;
}

// Prints the view made last and does nothing before there is one.
void CUIKSchematicEditor::Print() {
    if (schematicView_) schematicView_->PrintSchematic();
}

// The composition is paused while the page opens and goes on afterwards only if it was playing
// before.
int CUIKSchematicEditor::ShowHelp() {
    CUIKString path = GetHost()->GetApplicationDirectory();
    path += "\\";
    path += GetHost()->GetDocumentationDirectory();
    path += "\\Editors\\Schematic Shortcuts.html";
    const int playing = GetHost()->IsPlaying();
    if (playing) QzPause();
    // The HTML editor is brought up first so that it is there to receive the page sent by the next
    // call.
    GetHost()->ShowEditorView("HTML Editor", "Online Reference", 1, -1);
    // The pointer leads into the local string, so a receiver that needs the path after this method
    // returns has to copy it.
    SendUINotification(UINotify::ShowReferencePage, this, const_cast<char*>(static_cast<const char*>(path)));
    if (playing) QzPlay();
    return 1;
}

namespace {

// A scene and an object (the array's first two): whether the object is in
// the scene and has scripts or behaviors.
bool SceneObjectHasScripts(QzObjectArray* array) {
    // PositionFind is called only when both entries exist. A short or null array counts as no
    // scripts, and the callers then leave the layout alone.
    if (!array || array->GetCount() < 2) return false;
    QzObject* scene = array->PositionFind(0);
    QzObject* object = array->PositionFind(1);
    // The class test has to come before the cast to QzBeObject below, which is itself unchecked.
    if (!scene || !object || !QzIsChildClassOf(object->GetClassID(), 19)) return false;
    auto* be = static_cast<QzBeObject*>(object);
    if (!be->IsInScene(static_cast<QzScene*>(scene), nullptr)) return false;
    return be->GetScriptCount() + be->GetBehaviorCount() > 0;
}

// A script the 3D layout made on an object from its menu or a drop: its
// making is undone with the schematic's edits, which may fill it.
QzBehavior* ScriptMadeInLayout(QzObject* object, CUIKObject* sender) {
    // The sender can be any object, or null, so dynamic_cast filters it first. Only the live 3D
    // layout passes the next test, which also makes the cast to QzBehavior valid.
    auto* layout = dynamic_cast<CUIK3DEditorShortcuts*>(sender);
    if (!layout || layout != GetLive3DLayout() || !IsBehavior(object)) return nullptr;
    auto* script = static_cast<QzBehavior*>(object);
    // A behavior that is not a script, or a script with no owner yet, gives null, and the caller
    // then records nothing in the history.
    return script->GetType() == QZBEHAVIOR_TYPE_SCRIPT && script->GetOwner() ? script : nullptr;
}

// The drawn graph of a behavior or script into its interface chunk.
void SaveGraphOf(QzObject* behavior) {
    if (!IsBehavior(behavior)) return;
    // A behavior that has no node yet has no drawn graph to save, so it is passed over.
    VNode* node = GetNodeFromQzObject(behavior);
    if (node && node->CanTakeLink()) VManager::SaveBehaviorGeometry(node, nullptr, 1);
}

}  // namespace

namespace {

// The scripts of the objects shown (hidden) in the window the view works in.
void ShowScriptsInView(CUIKSchematicView* view, QzObjectArray* objects, bool show) {
    SchematicScriptColumn& column = view->GetScriptColumn();
    CUIKVectorWindow* window = view->GetVectorWindow();
    if (show)
        column.ShowScripts(window, objects);
    else
        column.HideScripts(window, objects);
}

}  // namespace

// What the data pointer holds depends on the id: an object array, an object, or an engine id
// stored as a number. Each case must read it in the form its notification uses. The pointers taken
// from the view are null until a view exists, so the cases test them first.
int CUIKSchematicEditor::ReceiveNotification(CUIKNotification* notification) {
    if (!notification) return 0;
    void* data = notification->GetData();
    const std::uint32_t id = notification->GetNotificationID();
    CUIKSchematicView* view = schematicView_;
    SchematicScriptColumn* column = view ? &view->GetScriptColumn() : nullptr;
    SchematicViewPersistence* persistence = view ? &view->GetPersistence() : nullptr;
    CUIKVectorWindow* window = view ? view->GetVectorWindow() : nullptr;
    auto each = [this](auto&& call) { EachView(GetViews(), call); };
    // Here the pointer's value is the id itself and must not be dereferenced. The object is looked
    // up on each call, so it is resolved when a view needs it.
    auto objectOf = [data]() { return QzGetObject(static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data))); };
    auto idOf = [data]() { return static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data)); };
    switch (id) {
    case UINotify::LoadedObjects:
    case UINotify::CompositionLoaded:
        // Scripts are added to each view's own column, using that view's window.
        each([&](CUIKSchematicView* v) {
            v->GetPersistence().AddScriptsOfObjects(v->GetVectorWindow(), static_cast<QzObjectArray*>(data), 0);
        });
        break;
    case UINotify::ObjectCreated:
        each([&](CUIKSchematicView* v) { v->OnObjectCreated(objectOf()); });
        // The views learn of the object first. The history then notes it only if
        // ScriptMadeInLayout accepts it, so objects created by other senders add no step here.
        if (QzBehavior* script = ScriptMadeInLayout(objectOf(), notification->GetSender())) history_.NoteMade(script);
        break;
    case UINotify::EditBehavior:
        if (view) view->EditBehavior(data);
        break;
    case UINotify::LoadGraph:
        if (persistence) persistence->LoadGraph(idOf());
        break;
    case UINotify::ObjectChanged:
        each([&](CUIKSchematicView* v) { v->OnObjectChanged(objectOf()); });
        break;
    case UINotify::ClearBegin:
        // The history goes first, so that no undo step is left referring to graphs the views are
        // about to drop.
        history_.Clear();
        each([](CUIKSchematicView* v) { v->Clear(); });
        // The edited set is emptied and then let go, so the editor does not keep pointing at
        // objects of the cleared composition.
        if (CUIKEntitySet* set = GetEditedEntity()) {
            set->Clear();
            SetEditedEntity(nullptr);
        }
        break;
    case UINotify::ClearEnd:
        each([](CUIKSchematicView* v) { v->AfterClear(); });
        break;
    case UINotify::BehaviorAdded: {
        auto* behavior = static_cast<QzObject*>(data);
        // A script of type 1 freezes the column's layout before it is added. GraphChanged lifts
        // the freeze, so such an addition has to be followed by it, or the column stays as it was.
        if (IsBehavior(behavior) && column) {
            // Scripts attached in a batch are laid out once, at its end (30).
            if (static_cast<QzBehavior*>(behavior)->GetType() == 1) column->SetLayoutFrozen(1);
            column->AddScript(static_cast<QzBehavior*>(behavior), 0);
        }
        break;
    }
    case UINotify::SaveBegin:
        // The graphs saved here are kept until SaveEnd, where ClearSavedGraphs drops them; the two
        // notifications belong together.
        each([](CUIKSchematicView* v) { v->GetPersistence().SaveGraphs(v->GetVectorWindow()); });
        break;
    case UINotify::SaveEnd:
        each([](CUIKSchematicView* v) { v->GetPersistence().ClearSavedGraphs(); });
        break;
    case UINotify::ObjectsDeleted:
        // Deletion passes on the id and not the object, so the views need not reach an object that
        // is being removed.
        each([&](CUIKSchematicView* v) { v->OnObjectDeleted(idOf()); });
        break;
    case UINotify::Undo:
        // The 3D layout's placements share the keys: the newest step acts.
        // A step of thousands of boxes lasts: the wait cursor shows meanwhile.
        if (history_.TakesUndoTurn(false) && view) {
            // The wait cursor lasts as long as this variable, so it must share the block with the
            // call it covers.
            CWaitCursor wait;
            history_.Undo(view->HistoryParts(), window);
        }
        break;
    case UINotify::Redo:
        // True asks for the redo turn, as false does for undo above. If the turn belongs to
        // another editor, this one does nothing and leaves the step to it.
        if (history_.TakesUndoTurn(true) && view) {
            CWaitCursor wait;
            history_.Redo(view->HistoryParts(), window);
        }
        break;
    case UINotify::GraphChanged:
        if (column) {
            // The freeze must be lifted before the update, or the batch of added scripts would not
            // be laid out.
            column->SetLayoutFrozen(0);
            column->UpdateScriptLayout(window);
        }
        break;
    case UINotify::ScriptAboutToCopy:
        // The drawn graph is put into the script's interface chunk before the copy is made, so
        // that the copy can carry it along.
        SaveGraphOf(static_cast<QzObject*>(data));
        break;
    case UINotify::ScriptCopied: {
        auto* behavior = static_cast<QzObject*>(data);
        if (IsBehavior(behavior)) {
            // The graph is reloaded before the chunk is removed on the next line, since the chunk
            // is where it was stored. Without a view the chunk is still dropped.
            if (view) view->GetPersistence().ReloadBehaviorGraph(static_cast<QzBehavior*>(behavior));
            static_cast<QzBehavior*>(behavior)->SetInterfaceChunk(nullptr);
        }
        break;
    }
    default:
        return ReceiveViewNotification(id, data);
    }
    return 0;
}

// Takes the ids that ReceiveNotification leaves over, and its result becomes that method's result:
// 0 except for ShortcutHelp, which returns what ShowHelp gives. An unknown id is ignored.
int CUIKSchematicEditor::ReceiveViewNotification(std::uint32_t id, void* data) {
    auto each = [this](auto&& call) { EachView(GetViews(), call); };
    switch (id) {
    case UINotify::TraceModeChanged:
        each([](CUIKSchematicView* v) { v->RefreshActiveState(); });
        break;
    case UINotify::EngineStep:
        each([](CUIKSchematicView* v) { v->OnFrame(); });
        break;
    case UINotify::NodeChanged:
        each([&](CUIKSchematicView* v) {
            // Only active views redraw the changed node; the others skip it here.
            if (v->IsActive()) v->RedrawNode(static_cast<VNode*>(data));
        });
        break;
    case UINotify::ShowInSchematic:
        each([&](CUIKSchematicView* v) { v->UpdateObjectScripts(static_cast<QzObject*>(data)); });
        break;
    case UINotify::Reset:
        each([](CUIKSchematicView* v) { v->OnReset(); });
        break;
    case UINotify::Play:
        each([](CUIKSchematicView* v) { v->OnPlay(); });
        break;
    case UINotify::Pause:
        each([](CUIKSchematicView* v) { v->OnPause(); });
        break;
    case UINotify::Step:
        each([](CUIKSchematicView* v) { v->OnStep(); });
        break;
    case UINotify::SchematicPrefsChanged:
        // The edited options are moved into the settings first, because the views would otherwise
        // apply the old values.
        TakeOptions();
        each([](CUIKSchematicView* v) { v->ApplyPreferences(); });
        break;
    case UINotify::CurrentSceneChanged:
        each([](CUIKSchematicView* v) { v->UpdateTitle(); });
        break;
    case UINotify::ShortcutHelp:
        return ShowHelp();
    case UINotify::ObjectAddedToScene:
    case UINotify::ObjectRemovedFromScene:
        // Restacking is limited to objects with scripts or behaviors, since others have nothing in
        // the column. Null names no particular script, unlike the activation case below.
        if (SceneObjectHasScripts(static_cast<QzObjectArray*>(data)))
            each([](CUIKSchematicView* v) { v->GetScriptColumn().RestackScripts(nullptr); });
        break;
    case UINotify::ScriptActivationChanged: {
        auto* behavior = static_cast<QzObject*>(data);
        // Only behaviors of type 1 lead to a restack, and the changed one is passed along.
        // IsBehavior is tested first because the data arrives as a plain object.
        if (IsBehavior(behavior) && static_cast<QzBehavior*>(behavior)->GetType() == 1)
            each(
                [&](CUIKSchematicView* v) { v->GetScriptColumn().RestackScripts(static_cast<QzBehavior*>(behavior)); });
        break;
    }
    case UINotify::ShowScripts:
    case UINotify::HideScripts:
        // One case serves both ids, and the comparison decides whether the scripts in the array
        // are shown or hidden.
        each([&](auto* v) { ShowScriptsInView(v, static_cast<QzObjectArray*>(data), id == UINotify::ShowScripts); });
        break;
    case UINotify::ShortcutElementDeleted:
        each([&](CUIKSchematicView* v) { v->UpdateShortcuts(data); });
        break;
    case UINotify::ClipboardCleared:
        // Called once and not for each view, because the clipboard is not kept by the views.
        ClearSchematicClipboard();
        break;
    default:
        break;
    }
    return 0;
}
