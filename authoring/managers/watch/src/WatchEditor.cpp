// The watch editor: creation, the notifications it passes to its views and
// the watch chunks it saves into compositions and reads back.
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"
#include "host/Notifications.h"
#include "sys/debugout.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"
#include "managers/watch/WatchEditor.h"

namespace {

// Calls the constructor without arguments, so an editor made through the registration below starts
// with no edited entity set and no window.
CUIKEditor* MakeWatchEditor() { return new WatchEditor; }
const CUIKEditorRegistration kRegistration(kWatchEditorName, MakeWatchEditor);

// The ids handed to the base class as those to observe. Each has its own case in
// HandleNotification; an id added here without a case there would end in the default branch and
// change nothing in the views.
constexpr std::uint32_t kObserved[] = {UINotify::ClearEnd,   UINotify::ObjectChanged, UINotify::Reset,
                                       UINotify::EngineStep, UINotify::Pause,         UINotify::ObjectsDeleted,
                                       UINotify::Step,       UINotify::SetupRefresh};

}  // namespace

WatchEditor::WatchEditor(CUIKEntitySet* editedEntity, CUIKWindow* window)
    : ManagerEditor(kWatchEditorGuid, kWatchEditorClassId, kWatchEditorName, kWatchViewName, kObserved, editedEntity,
                    window) {}

WatchEditor::~WatchEditor() = default;

// The switch runs once for each view, so an editor without views does nothing, and the result is 0
// in every case.
int WatchEditor::HandleNotification(CUIKNotification* notification) {
    if (!notification) return 0;
    const UINT id = notification->GetNotificationID();
    ForEachView([&](WatchView* view) {
        switch (id) {
        case UINotify::ClearEnd:
            view->OnClearAll();
            break;
        case UINotify::ObjectsDeleted:
            view->Refresh();
            break;
        // These can change a value while the set of rows stays the same. Cells fetch their text
        // when painted, so the repaint is what makes a new value show.
        case UINotify::ObjectChanged:
        case UINotify::EngineStep:
        case UINotify::Reset:
        case UINotify::Pause:
        case UINotify::Step:
        case UINotify::SetupRefresh:
            view->Refresh();
            view->Redraw();
            break;
        default:
            ::OutputDebugString("Watch Editor : Notification not Handled\n");
            break;
        }
    });
    return 0;
}

int WatchEditor::SaveInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 1;
    QzObjectArray* work = CreateQzObjectArray();
    for (int i = 0; i < GetViewCount(); ++i) {
        auto* view = dynamic_cast<WatchView*>(GetView(i));
        CUIKEntityListCtrl* list = view ? view->GetList() : nullptr;
        if (!list) continue;
        // One array serves all views in turn. Without this Clear, a view's chunk would also hold
        // the rows of the views before it.
        work->Clear();
        for (int r = 0; r < list->GetRowCount(); ++r)
            if (CUIKListRow* row = list->GetRow(r)) work->InsertRear(row->object);
        if (work->GetCount() == 0) continue;
        QzStateChunk* chunk = CreateQzStateChunk(1);
        chunk->StartWrite();
        chunk->WriteObjectArray(work);
        chunk->CloseChunk();
        // The chunk is handed over and not deleted here, unlike the work array, which this
        // function creates and deletes itself.
        data->AddStateChunk(chunk);
    }
    DeleteQzObjectArray(work);
    return 1;
}

int WatchEditor::LoadInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 1;
    for (int i = 0; i < data->GetChunkCount(); ++i) {
        auto* view = i < GetViewCount() ? dynamic_cast<WatchView*>(GetView(i)) : nullptr;
        QzStateChunk* chunk = data->GetChunk(i);
        // The views have to exist before loading: a chunk with no view at its index is passed
        // over, not kept for later.
        if (!view || !view->GetList() || !chunk) continue;
        chunk->StartRead();
        QzObjectArray* ids = chunk->ReadObjectArray();
        // A null array ends the loop at once. An entry without an object goes in as id 0, and
        // AddParameter turns away whatever is not a parameter or is already listed. Its redraw
        // argument is 0, so the view is painted once after the loop.
        for (int k = 0; ids && k < ids->GetCount(); ++k)
            view->AddParameter(ids->PositionFind(k) ? ids->PositionFind(k)->GetID() : 0, 0);
        if (ids) DeleteQzObjectArray(ids);
        view->Redraw();
    }
    return 1;
}
