// Attaching building blocks and saved behaviors to engine objects.
#include <cstdint>
#include <string>
#include <utility>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "host/EngineObjectHelpers.h"
#include "host/GlobalHelpers.h"
#include "host/LoadFileChecked.h"
#include "host/Notifications.h"
#include "mfc/afxwin.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKResult.h"

namespace {

// Notifications of the editors.
// The level editor's class: only it hears of a script a file brought.
constexpr std::uint32_t kLevelEditorClass = 0xC0000081u;
// A behavior file's objects come into a composition that is open.
constexpr std::uint32_t kBehaviorFileLoadFlags = 10;

// The hook is made empty on first use and is not deleted, so it can still be called while other
// statics are being destroyed at exit. It is returned by reference because
// SetBehaviorParametersDialog swaps its content in place.
BehaviorParametersHook& ParametersDialog() {
    static BehaviorParametersHook* dialog = new BehaviorParametersHook;
    return *dialog;
}

bool IsBehaviorSource(CUIKEntity* entity) {
    const std::int32_t cid = entity->GetQzClassID();
    return cid == QZCID_BEHAVIOR || cid == QZCID_OBJECTDECLARATION;
}

// Carries the id by value in a notification's pointer argument, widened through uintptr_t. The
// receiver must turn it back into an id and not dereference it.
void* IdAsWord(QZ_ID id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }

// The main frame is the parent only when a dialog may open and the frame exists; otherwise it is
// the desktop window.
CWnd* DialogParent(int edit) {
    CWnd* frame = GetHost()->GetMainFrameWnd();
    return edit && frame ? frame : CWnd::GetDesktopWindow();
}

// The script a new behavior goes into: the given one, else the object's
// first, else a new one.
QzBehavior* DestinationScript(QzBeObject* object, QzBehavior* script) {
    if (script) return script;
    if (QzBehavior* first = object->GetScript(0)) return first;
    return CreateScriptOnObject(object);
}

// The behavior fits the object by its compatible class, or by acting on a
// target when it can.
bool Fits(QzBehavior* behavior, QzBeObject* object) {
    // The test has a side effect: a behavior of another class that can take a target is switched
    // to using one here. It therefore has to run before AddSubBehavior.
    if (QzIsChildClassOf(object, behavior->GetCompatibleClassID())) return true;
    if (!behavior->IsTargetable()) return false;
    behavior->UseTarget(1);
    return true;
}

// What follows a behavior's addition to a script: it joins the created
// list, the editors hear of it, and with `edit` its parameters come from
// the source list or from the parameters dialog, whose cancel removes it.
// Answers whether the behavior still exists.
bool FinishAddedBehavior(QzBehavior* behavior, QzBeObject* object, QzBehavior* script, int edit, QzObjectArray* created,
                         QzObjectArray* source, CWnd* parent) {
    // The id is kept because the parameters dialog may delete the behavior. Afterwards existence
    // is decided by looking the id up, not by the pointer.
    const QZ_ID id = behavior->GetID();
    if (created) created->InsertRear(behavior);
    SendUINotification(UINotify::BehaviorAdded, nullptr, behavior);
    SendUINotification(UINotify::GraphChanged, nullptr, nullptr);
    // Without edit the source list is neither read nor advanced.
    if (!edit) return true;
    if (source) {
        QzObject* current = source->GetData();
        if (current && current->GetClassID() == QZCID_BEHAVIOR)
            CopyInputParameterValues(behavior, static_cast<QzBehavior*>(current));
        // Moves on even when the entry was null or no behavior, which keeps later behaviors paired
        // with their own entries. With a source of A, 0, C, the first behavior copies A, the
        // second keeps its values and the third copies C.
        source->Next();
        return true;
    }
    BehaviorParametersHook& dialog = ParametersDialog();
    // With no dialog installed the behavior stays as it was made and counts as existing.
    if (!dialog) return true;
    if (dialog(behavior, object, script, parent) == IDOK) {
        if (QzGetObject(id)) behavior->NotifyEdition();
        return QzGetObject(id) != nullptr;
    }
    // The entry is zeroed, not removed, before the deletion: the list then names no deleted
    // object, and the entries after it keep their positions.
    if (created && created->PtrSeek(behavior)) created->SetDataId(0);
    DeleteEngineObject(QzGetObject(id), nullptr, 1, 1);
    return false;
}

}  // namespace

// Answers the previous hook so that a caller can put it back. An empty hook turns the dialog off.
BehaviorParametersHook SetBehaviorParametersDialog(BehaviorParametersHook dialog) {
    return std::exchange(ParametersDialog(), std::move(dialog));
}

// The entity leads to one of two routes: a non-empty info text is taken as a behavior file,
// otherwise its object must be a declaration whose GUID makes the behavior. Only null arguments
// answer NothingDone; a refused behavior is reported to the user or dropped, and the answer is
// still 0.
int AddBehaviorToObject(CUIKEntity* entity, QzBeObject* object, QzBehavior* script, int edit, QzObjectArray* created,
                        QzObjectArray* source) {
    if (!entity || !object) return UIKResult::NothingDone;
    // Each call pairs from the first entry, so one source list can serve many targets in turn.
    if (source) source->Reset();
    CWnd* parent = DialogParent(edit);
    if (!IsBehaviorSource(entity)) return 0;
    // One array for both: an empty one collects, a filled one gives.
    if (created && created == source) {
        // Decided before anything is inserted; otherwise a behavior just collected could be read
        // back as its own source. A caller passing the same array for three objects fills it with
        // the first and reads it for the other two.
        if (created->ListEmpty())
            source = nullptr;
        else
            created = nullptr;
    }
    SetLevelModified(1);

    const CUIKString file = entity->GetInfoText();
    if (!file.IsEmpty()) {
        AddBehaviorFileToObject(file, object, script, edit, created, source);
        return 0;
    }
    QzObject* prototype = entity->GetQzObject();
    if (!prototype || prototype->GetClassID() != QZCID_OBJECTDECLARATION) return 0;
    auto* declaration = static_cast<QzObjectDeclaration*>(prototype);
    const QzGUID guid = declaration->GetGuid();
    // Both halves must be non-zero: a GUID of (5, 0) is refused like (0, 0).
    if (!guid.d1 || !guid.d2) return 0;
    QzBehavior* behavior = CreateQzBehavior(nullptr);
    if (!behavior) return 0;
    // Must come before Fits, which asks the behavior for its compatible class and whether it can
    // take a target.
    behavior->InitFromGuid(guid);
    behavior->SetName(declaration->GetName());

    QzBehavior* destination = DestinationScript(object, script);
    // A behavior with nowhere to go is referred to by nothing: it goes.
    if (!destination || !Fits(behavior, object)) {
        QzDestroyObject(behavior);
        return 0;
    }
    const QZERROR r = destination->AddSubBehavior(behavior);
    if (r == QZ_OK) {
        FinishAddedBehavior(behavior, object, destination, edit, created, source, parent);
    } else {
        // Reported before the destruction, since the report is given the behavior.
        ReportAddBehaviorError(r, destination->GetOwner(), nullptr, behavior);
        QzDestroyObject(behavior);
    }
    return 0;
}

// Answers -1 when the file does not load and 0 otherwise, even if every behavior was refused. The
// given script receives only the building blocks; scripts from the file are added to the object
// itself.
int AddBehaviorFileToObject(const char* file, QzBeObject* object, QzBehavior* script, int edit, QzObjectArray* created,
                            QzObjectArray* source) {
    if (!file || !object) return UIKResult::NothingDone;
    CWnd* parent = DialogParent(edit);
    QzObjectArray* loaded = CreateQzObjectArray();
    if (LoadFileChecked(file, nullptr, loaded, kBehaviorFileLoadFlags) != QZ_OK) {
        DeleteQzObjectArray(loaded);
        return -1;
    }
    // The behaviors of no other behavior, scripts first.
    QzObjectArray* work = CreateQzObjectArray();
    for (loaded->Reset(); !loaded->EndOfList(); loaded->Next()) {
        QzObject* o = loaded->GetData();
        if (!o || o->GetClassID() != QZCID_BEHAVIOR) continue;
        auto* b = static_cast<QzBehavior*>(o);
        if (!(b->GetFlags() & QZBEHAVIOR_TOPLEVEL)) continue;
        // Scripts go in front so that, when no script was given and the object had none, the
        // blocks join one the file brought instead of a new one. Inserting in front reverses the
        // scripts: S1, B1, S2, B2 becomes S2, S1, B1, B2.
        if (b->GetType() == QZBEHAVIOR_TYPE_SCRIPT)
            work->InsertFront(b);
        else
            work->InsertRear(b);
    }

    bool added = false;
    bool incompatible = false;
    for (work->Reset(); !work->EndOfList(); work->Next()) {
        QzObject* o = work->GetData();
        if (!o) continue;
        auto* b = static_cast<QzBehavior*>(o);
        if (b->GetType() == QZBEHAVIOR_TYPE_SCRIPT) {
            const QZERROR r = object->AddScript(b);
            if (r != QZ_OK) {
                // Zeroed before the deletion, because the list is sent to the editors after the
                // loop. The entry itself stays, so the iteration goes on undisturbed.
                work->SetDataId(0);
                incompatible = true;
                ReportAddBehaviorError(r, object, b, nullptr);
                DeleteEngineObject(b, nullptr, 1, 1);
            } else {
                added = true;
                SendUINotificationTo(kLevelEditorClass, UINotify::ObjectCreated, nullptr, IdAsWord(b->GetID()));
            }
            continue;
        }
        QzBehavior* destination = DestinationScript(object, script);
        if (!destination || destination->GetClassID() != QZCID_BEHAVIOR) {
            work->SetDataId(0);
            incompatible = true;
            DeleteEngineObject(b, nullptr, 1, 1);
            continue;
        }
        if (!Fits(b, object)) {
            // Attached to nothing, it would stay in memory unseen.
            work->SetDataId(0);
            incompatible = true;
            DeleteEngineObject(b, nullptr, 1, 1);
            continue;
        }
        const QZERROR r = destination->AddSubBehavior(b);
        if (r == QZ_OK) {
            // A behavior cancelled in its dialog leaves the list but does not count as
            // incompatible.
            if (FinishAddedBehavior(b, object, destination, edit, created, source, parent))
                added = true;
            else
                work->SetDataId(0);
        } else {
            work->SetDataId(0);
            incompatible = true;
            ReportAddBehaviorError(r, object, nullptr, b);
            DeleteEngineObject(b, nullptr, 1, 1);
        }
    }
    if (added) SendUINotification(UINotify::LoadedObjects, nullptr, work);
    // Only for a mixed outcome: one script accepted and one block refused prints it, while a file
    // refused as a whole leaves just the separate error reports.
    if (added && incompatible) PrintStatus("Warning : Some Incompatible Behaviors Found !", 1);
    DeleteQzObjectArray(work);
    DeleteQzObjectArray(loaded);
    return 0;
}

// The first behavioural object among the targets collects the values, and the later ones read them
// without a dialog. Without edit there is no list and each target gets the behavior as made.
int AddBehaviorToObjects(CUIKEntity* entity, QzObjectArray* targets, int edit) {
    if (!entity || !targets) return UIKResult::NothingDone;
    if (!IsBehaviorSource(entity)) return 0;
    // The values chosen for the first target are given to the others.
    QzObjectArray* chosen = edit ? CreateQzObjectArray() : nullptr;
    int result = 0;
    bool first = true;
    for (int i = 0; i < targets->GetCount(); ++i) {
        QzObject* o = targets->PositionFind(i);
        // Skipped before `first` is cleared, so a leading target of another kind does not use up
        // the collecting turn.
        if (!o || !QzIsChildClassOf(o, QZCID_BEOBJECT)) continue;
        auto* object = static_cast<QzBeObject*>(o);
        if (first)
            result |= AddBehaviorToObject(entity, object, nullptr, edit, chosen, nullptr);
        else
            result |= AddBehaviorToObject(entity, object, nullptr, edit, nullptr, chosen);
        first = false;
    }
    if (chosen) DeleteQzObjectArray(chosen);
    return result;
}

// Entities form the outer loop and each has its own list of chosen values: two declarations put on
// three objects open two dialogs, not six.
int AddBehaviorsToObjects(CUIKEntitySet* entities, QzObjectArray* targets, int edit) {
    if (!entities || !targets) return UIKResult::NothingDone;
    int result = 0;
    for (int i = 0; i < entities->GetCount(); ++i) {
        CUIKEntity* entity = entities->GetAt(i);
        if (entity && IsBehaviorSource(entity)) result |= AddBehaviorToObjects(entity, targets, edit);
    }
    return result;
}

// The answers for the single entities are dropped; with valid arguments the result is 0.
int AddBehaviorsToObject(CUIKEntitySet* entities, QzBeObject* object, QzBehavior* script, int edit,
                         QzObjectArray* created, QzObjectArray* source) {
    if (!entities || !object) return UIKResult::NothingDone;
    for (int i = 0; i < entities->GetCount(); ++i) {
        CUIKEntity* entity = entities->GetAt(i);
        if (entity && IsBehaviorSource(entity)) AddBehaviorToObject(entity, object, script, edit, created, source);
    }
    return 0;
}

// Inputs are matched by position, so the counts must be equal, but a pair that cannot be copied is
// passed over without failing the call. With three inputs of which the second has no direct
// source, the first and third are still copied and the answer is 0.
int CopyInputParameterValues(QzBehavior* destination, QzBehavior* source) {
    // A pointer a caller took for a behavior's is asked its class as the
    // object it is, before anything of a behavior is asked of it.
    auto isBehavior = [](QzBehavior* b) { return reinterpret_cast<QzObject*>(b)->GetClassID() == QZCID_BEHAVIOR; };
    if (!destination || !source || !isBehavior(destination) || !isBehavior(source)) return UIKResult::NothingDone;
    const int count = destination->GetInputParameterCount();
    if (count != source->GetInputParameterCount()) return UIKResult::NothingDone;
    for (int i = 0; i < count; ++i) {
        QzParameterIn* to = destination->GetInputParameter(i);
        QzParameterIn* from = source->GetInputParameter(i);
        // The value is written into the parameter feeding the input, so whatever else reads that
        // parameter sees the change.
        QzParameterOut* target = to ? to->GetDirectSource() : nullptr;
        QzParameterOut* value = from ? from->GetDirectSource() : nullptr;
        if (target && value && target->GetType() == value->GetType()) target->CopyValue(value);
    }
    return 0;
}
