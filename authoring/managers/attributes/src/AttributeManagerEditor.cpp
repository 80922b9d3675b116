// The attribute manager editor: creation and the notifications it passes to
// its views. It keeps nothing in compositions.
#include <cstdint>

#include "attributes/AttributeManager.h"
#include "sys/debugout.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"

namespace {

CUIKEditor* MakeAttributeManager() { return new AttributeManagerEditor; }
const CUIKEditorRegistration kRegistration(kAttributeManagerEditorName, MakeAttributeManager);

constexpr std::uint32_t kObserved[] = {44, 13, 10, 34, 28, 35, 36, 55, 56, 57, 58, 59, 60, 15, 37, 47};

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
        case 10:
        case 28:
        case 34:
        case 37:
        case 47:
            view->Refresh();
            view->Redraw();
            break;
        case 13:
            view->OnClearAll();
            break;
        case 15:
            view->Refresh();
            break;
        case 35:
            view->DisableValueWindows();
            break;
        case 36:
            view->EnableValueWindows();
            view->Redraw();
            break;
        case 44:
            view->RebuildTree();
            break;
        case 55:
            view->OnAttributeRegistered(IntOf(data));
            break;
        case 56:
            view->OnAttributeUnregistered(IntOf(data));
            break;
        case 57:
            view->OnCategoryRemoved(static_cast<const char*>(data));
            break;
        case 58:
            view->OnCategoryAdded(static_cast<const char*>(data));
            break;
        case 59:
            view->OnCategoryRenamed(IntOf(data));
            break;
        case 60:
            view->OnAttributeRenamed(IntOf(data));
            break;
        default:
            ::OutputDebugString("Attribut Editor : Notification not Handled");
            break;
        }
    });
    return 0;
}
