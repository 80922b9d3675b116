// The attribute manager editor: creation and the notifications it passes to
// its views. It keeps nothing in compositions.
#include <cstdint>

#include "managers/attributes/AttributeManager.h"
#include "host/Notifications.h"
#include "sys/debugout.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"

namespace {

// Registers a factory for the editor when the program loads, and turns observed notifications into
// calls on the editor's views. HandleNotification reads the id and the data word once, then runs
// the same switch for each view it is given. The data word has no type of its own: attribute types
// and renamed categories arrive as integers, added and deleted categories as names, so a sender
// and its case here must agree.
CUIKEditor* MakeAttributeManager() { return new AttributeManagerEditor; }
// Its constructor does the registration during static initialisation, so nothing else here refers
// to it.
const CUIKEditorRegistration kRegistration(kAttributeManagerEditorName, MakeAttributeManager);

// Handed to the ManagerEditor constructor. Each id here has a case in HandleNotification, so the
// two are to be changed together.
constexpr std::uint32_t kObserved[] = {UINotify::CompositionLoaded,
                                       UINotify::ClearEnd,
                                       UINotify::ObjectChanged,
                                       UINotify::Reset,
                                       UINotify::EngineStep,
                                       UINotify::Play,
                                       UINotify::Pause,
                                       UINotify::AttributeTypeAdded,
                                       UINotify::AttributeTypeDeleted,
                                       UINotify::AttributeCategoryDeleted,
                                       UINotify::AttributeCategoryAdded,
                                       UINotify::AttributeCategoryRenamed,
                                       UINotify::AttributeTypeRenamed,
                                       UINotify::BehaviorAdded,
                                       UINotify::Step,
                                       UINotify::SetupRefresh};

// The integer travels as the pointer's own value: type 7 arrives as address 7 and must not be
// dereferenced. Going through intptr_t matches the pointer's width before narrowing.
int IntOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }

}  // namespace

AttributeManagerEditor::AttributeManagerEditor(CUIKEntitySet* editedEntity, CUIKWindow* window)
    : ManagerEditor(kAttributeManagerEditorGuid, kAttributeManagerEditorClassId, kAttributeManagerEditorName,
                    kAttributeManagerViewName, kObserved, editedEntity, window) {}

AttributeManagerEditor::~AttributeManagerEditor() = default;

int AttributeManagerEditor::HandleNotification(CUIKNotification* notification) {
    if (!notification) return 0;
    const UINT id = notification->GetNotificationID();
    void* data = notification->GetData();
    ForEachView([&](AttributeManagerView* view) {
        switch (id) {
        case UINotify::ObjectChanged:
        case UINotify::EngineStep:
        case UINotify::Reset:
        case UINotify::Step:
        case UINotify::SetupRefresh:
            // Refresh comes first so that types still without a tree item are added and the list
            // is current before it is repainted.
            view->Refresh();
            view->Redraw();
            break;
        case UINotify::ClearEnd:
            view->OnClearAll();
            break;
        case UINotify::BehaviorAdded:
            view->Refresh();
            break;
        case UINotify::Play:
            view->DisableValueWindows();
            break;
        case UINotify::Pause:
            view->EnableValueWindows();
            view->Redraw();
            break;
        case UINotify::CompositionLoaded:
            view->RebuildTree();
            break;
        case UINotify::AttributeTypeAdded:
            view->OnAttributeRegistered(IntOf(data));
            break;
        case UINotify::AttributeTypeDeleted:
            view->OnAttributeUnregistered(IntOf(data));
            break;
        case UINotify::AttributeCategoryDeleted:
            // The name is borrowed. DeleteSelected in the view sends the characters of a local
            // string, so the pointer must not be kept after the call.
            view->OnCategoryRemoved(static_cast<const char*>(data));
            break;
        case UINotify::AttributeCategoryAdded:
            view->OnCategoryAdded(static_cast<const char*>(data));
            break;
        case UINotify::AttributeCategoryRenamed:
            view->OnCategoryRenamed(IntOf(data));
            break;
        case UINotify::AttributeTypeRenamed:
            view->OnAttributeRenamed(IntOf(data));
            break;
        default:
            ::OutputDebugString("Attribut Editor : Notification not Handled");
            break;
        }
    });
    return 0;
}
