// The hierarchy editor: creation, the notifications it passes to its views
// and the filter chunks it keeps in compositions.
#include <cstdint>
#include <cstring>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "host/GlobalHelpers.h"
#include "managers/hierarchy/HierarchyEditor.h"
#include "host/Notifications.h"
#include "sys/debugout.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKNotification.h"

namespace {

CUIKEditor* MakeHierarchyEditor() { return new HierarchyEditor; }
// A static object: its constructor runs during the program's static initialization and ties the
// editor's name to the function that makes it.
const CUIKEditorRegistration kRegistration(kHierarchyEditorName, MakeHierarchyEditor);

// These ids match the cases in ReceiveNotification. An id added here without a case there only
// produces the debug message.
constexpr std::uint32_t kObserved[] = {
    UINotify::SelectionChanged,  UINotify::ObjectsDeleted, UINotify::ObjectCreated, UINotify::LoadedObjects,
    UINotify::CompositionLoaded, UINotify::ClearEnd,       UINotify::ObjectChanged, UINotify::Reset,
    UINotify::EngineStep,        UINotify::Pause,          UINotify::Step};

// The notification's data pointer carries the id itself, not an address, so it must not be
// dereferenced. The step through uintptr_t makes the narrowing to an id legal where pointers are
// wider.
QZ_ID IdOf(void* data) { return static_cast<QZ_ID>(reinterpret_cast<std::uintptr_t>(data)); }

}  // namespace

HierarchyEditor::HierarchyEditor(CUIKEntitySet* editedEntity, CUIKWindow* window)
    : ManagerEditor(kHierarchyEditorGuid, kHierarchyEditorClassId, kHierarchyEditorName, kHierarchyViewName, kObserved,
                    editedEntity, window) {}

HierarchyEditor::~HierarchyEditor() = default;

int HierarchyEditor::ReceiveNotification(CUIKNotification* notification) {
    if (!notification) return 0;
    const UINT id = notification->GetNotificationID();
    void* data = notification->GetData();
    ForEachView([&](HierarchyView* view) {
        switch (id) {
        case UINotify::LoadedObjects:
        case UINotify::ObjectsDeleted:
        case UINotify::EngineStep:
        case UINotify::Reset:
        case UINotify::Pause:
        case UINotify::Step:
            // Refresh compares the tree with the engine and keeps the items that still fit, where
            // Rebuild would start from nothing.
            view->Refresh();
            break;
        case UINotify::ObjectCreated: {
            QzObject* o = QzGetObject(IdOf(data));
            // The id is resolved and its class tested before the cast, since objects of other
            // kinds are announced here too.
            if (o && QzIsChildClassOf(o, QZCID_3DENTITY)) view->AddEntityWithAncestors(static_cast<Qz3dEntity*>(o));
            break;
        }
        case UINotify::ObjectChanged:
            view->Redraw();
            break;
        case UINotify::ClearEnd:
            view->Clear();
            break;
        case UINotify::SelectionChanged:
            // A view reports its own tree selection with this editor as the sender. Skipping that
            // echo avoids clearing and reselecting items in the tree the selection came from.
            if (notification->GetSender() != this)
                if (QzObjectArray* selection = Get3DSelection()) view->SelectFromSelection(selection);
            break;
        case UINotify::CompositionLoaded:
            view->Rebuild();
            break;
        default:
            ::OutputDebugString("Hierarchy Editor : Notification not Handled");
            break;
        }
    });
    return 0;
}

int HierarchyEditor::SaveInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 1;
    ForEachView([&](HierarchyView* view) {
        unsigned char bits[4];
        const std::uint32_t state = view->GetFilterState();
        // The lowest byte goes first: a state of 5 is stored as 5, 0, 0, 0, whatever the byte
        // order of the machine.
        for (int b = 0; b < 4; ++b) bits[b] = static_cast<unsigned char>(state >> (8 * b));
        QzStateChunk* chunk = CreateQzStateChunk(1);
        chunk->StartWrite();
        chunk->WriteBuffer(4, bits);
        chunk->CloseChunk();
        // One chunk is added for each view in view order; LoadInterfaceData pairs chunks with
        // views by that position.
        data->AddStateChunk(chunk);
    });
    return 1;
}

int HierarchyEditor::LoadInterfaceData(QzInterfaceObjectManager* data) {
    if (!data) return 1;
    // The smaller count ends the loop: with two chunks and three views, the third view keeps the
    // filters it has.
    for (int i = 0; i < data->GetChunkCount() && i < GetViewCount(); ++i) {
        auto* view = dynamic_cast<HierarchyView*>(GetView(i));
        QzStateChunk* chunk = data->GetChunk(i);
        if (!view || !chunk) continue;
        chunk->StartRead();
        void* buffer = nullptr;
        const std::int32_t size = chunk->ReadBuffer(&buffer);
        if (buffer && size >= 4) {
            const auto* b = static_cast<const unsigned char*>(buffer);
            // Unsigned bytes keep a value of 128 or more from spreading its sign into the higher
            // bits.
            view->SetFilterState(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                 static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
            view->Redraw();
        }
        // A buffer under 4 bytes holds no filter word: it is ignored.
        delete[] static_cast<char*>(buffer);
    }
    return 1;
}
