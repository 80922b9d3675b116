// The behavioral object: scripts, attached behaviors, priority, groups,
// scene membership, the per-frame script pass, copies and chunks.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehaviorManager.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzScene.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzCurrentScene.h"
#include "core/QzEntityEdits.h"
#include "core/QzSettingsPrivate.h"

namespace {
// One bit per class id across eight 32-bit words, so ids 0 to 255 fit. The bits are set in the
// QzBeObject constructor, and QzBeObjectClassMask hands out the array itself, not a copy.
std::uint32_t gClassMask[8] = {};

// Section numbers inside a chunk. Writers and readers share them, so changing one means Load and
// ReadState no longer find that section in data already written.
constexpr std::uint32_t kIdBehaviors = 0x100;
constexpr std::uint32_t kIdScripts = 0x800;
constexpr std::uint32_t kIdParameters = 0x200;
constexpr std::uint32_t kIdFlags = 0x40;

// Accepts null and answers false, so callers can pass list entries without testing them first.
bool IsScript(QzBehavior* b) { return b && (b->GetType() & QZBEHAVIOR_TYPE_SCRIPT); }
int Count(const QzObjectArray* a) { return a ? a->GetCount() : 0; }

}  // namespace

const std::uint32_t* QzBeObjectClassMask() { return gClassMask; }

QzBeObject::QzBeObject(const char* name) : QzObject(name) {
    // Word is id / 32 and bit is id % 32: an id of 37 would set bit 5 of word 1. Every
    // construction repeats this, and the OR makes the repeats harmless.
    gClassMask[QZCID_PARAMETERIN / 32] |= 1u << (QZCID_PARAMETERIN % 32);
}

// The nothrow form gives null when memory runs out, and Copy depends on that to report
// QZERR_OUTOFMEMORY.
QzBeObject* CreateQzBeObject(const char* name) { return new (std::nothrow) QzBeObject(name); }

namespace {
// Files name plain behavioral objects by class; the reader creates them here.
QzObject* NewBeObject() { return CreateQzBeObject(nullptr); }
// The one static instance exists for its constructor, which registers the factory during static
// initialization, without an explicit call.
struct BeObjectFactory {
    BeObjectFactory() { QzRegisterObjectFactory(QZCID_BEOBJECT, &NewBeObject); }
} gBeObjectFactory;
}  // namespace

// Positive when b has the higher priority: priorities 5 for a and 10 for b give 5. Equal
// priorities or a null entry give 0. Both pointers are cast unchecked, so a list sorted with this
// must hold only behavioral objects.
int CompareBeObjectPriority(QzObject* a, QzObject* b) {
    if (!a || !b) return 0;
    return static_cast<QzBeObject*>(b)->GetPriority() - static_cast<QzBeObject*>(a)->GetPriority();
}

QzBeObject::~QzBeObject() {
    // A level or scene going away is no longer one from here on.
    qzcurrentscene::Changed();
    // Each member is nulled before its entries are deleted. A deletion that comes back through
    // Notify then finds no list here and cannot alter the array being walked.
    for (QzObjectArray** list : {&behaviors_, &scripts_, &parameters_}) {
        QzObjectArray* a = *list;
        *list = nullptr;
        if (!a) continue;
        for (a->Reset(); !a->EndOfList(); a->Next()) QzDeleteObject(a->GetDataId());
        DeleteQzObjectArray(a);
    }
    // Only the array is freed. The groups are not owned by this object and live on.
    if (groups_) DeleteQzObjectArray(groups_);
    groups_ = nullptr;
    QzObjectAttributes::RemoveAllAttributes(this);
    FlushLastFrameMessages();
    scenes_.Clear();
}

// ---- scripts and behaviors ----

// A list whose entries' deletions reach this object.
QzObjectArray* QzBeObject::HeldList() {
    // Returns null when the array cannot be created, and callers turn that into QZERR_OUTOFMEMORY.
    QzObjectArray* list = CreateQzObjectArray();
    if (list) list->HeldBy(GetID());
    return list;
}

// All refusals come before the script is touched: null, already listed, then a class mismatch.
// Only after that does ownership change, followed by the list and the scenes.
QZERROR QzBeObject::AddScript(QzBehavior* script) {
    if (!script) return QZERR_INVALIDPARAMETER;
    if (scripts_ && scripts_->PtrFind(script)) return QZERR_ALREADYPRESENT;
    // A script that uses a target skips the class test. Any other needs this object to be of its
    // compatible class or derived from it.
    if (!script->IsUsingTarget() && !QzIsChildClassOf(this, script->GetCompatibleClassID()))
        return QZERR_BEHAVIORNOTALLOWED;
    // Remembered so that a refused SetOwner can be undone and the script stays with whoever had
    // it.
    QzBeObject* previous = script->GetOwner();
    QZERROR r = script->SetOwner(this);
    if (r != QZ_OK) {
        script->SetOwner(previous);
        return r;
    }
    if (!scripts_) scripts_ = HeldList();
    if (!scripts_) return QZERR_OUTOFMEMORY;
    scripts_->InsertSorted(script, CompareBehaviorPriority);
    // Scripts follow their object's scene membership, so each scene already holding this object
    // receives the new script as well. RemoveFromList does the reverse.
    for (int i = 0; i < scenes_.Count(); ++i)
        if (QzScene* scene = scenes_.Get(i)) scene->AddObjectToScene(script, 0);
    return QZ_OK;
}

// Scripts are diverted to AddScript, so this path puts only non-script behaviors in behaviors_. A
// duplicate is refused before its owner is set.
QZERROR QzBeObject::AddBehavior(QzBehavior* behavior) {
    if (!behavior) return QZERR_INVALIDPARAMETER;
    if (IsScript(behavior)) return AddScript(behavior);
    if (!behaviors_) behaviors_ = HeldList();
    if (!behaviors_) return QZERR_OUTOFMEMORY;
    if (!behaviors_->AddIfNotHereSorted(behavior, CompareBehaviorPriority)) return QZERR_ALREADYPRESENT;
    behavior->SetOwner(this);
    return QZ_OK;
}

// Shared by the script and behavior removals. The list is passed by reference so that the member
// itself can be nulled once it is empty. The removed behavior is returned, not deleted, and an
// index that cannot be reached gives null.
QzBehavior* QzBeObject::RemoveFromList(QzObjectArray*& list, int index, int dependencies) {
    if (!list || !list->PositionSeek(index)) return nullptr;
    // The entry has to be read before RemoveAt, which takes it out of the current position.
    auto* b = static_cast<QzBehavior*>(list->GetData());
    list->RemoveAt();
    if (b) b->SetOwner(nullptr);
    // An emptied array is freed at once, so code that loops over a list must test the member again
    // after anything that may remove entries.
    if (list->GetCount() == 0) {
        DeleteQzObjectArray(list);
        list = nullptr;
    }
    if (IsScript(b))
        for (int i = 0; i < scenes_.Count(); ++i)
            if (QzScene* scene = scenes_.Get(i)) scene->RemoveObjectFromScene(b, dependencies);
    return b;
}

QzBehavior* QzBeObject::RemoveScript(int index) { return RemoveFromList(scripts_, index, 0); }

QzBehavior* QzBeObject::RemoveScript(QZ_ID id) {
    // IDSeek leaves the list positioned on the match, and GetCurrentPos turns that position into
    // the index the other overload takes.
    if (!scripts_ || !scripts_->IDSeek(id)) return nullptr;
    return RemoveScript(scripts_->GetCurrentPos());
}

QzBehavior* QzBeObject::RemoveBehavior(int index) { return RemoveFromList(behaviors_, index, 0); }

QzBehavior* QzBeObject::RemoveBehavior(QZ_ID id) {
    QzObject* o = QzGetObject(id);
    if (o && o->GetClassID() == QZCID_BEHAVIOR && IsScript(static_cast<QzBehavior*>(o))) RemoveScript(id);
    if (!behaviors_ || !behaviors_->IDSeek(id)) return nullptr;
    return RemoveFromList(behaviors_, behaviors_->GetCurrentPos(), 1);
}

// Takes the list's scripts out of each scene this object belongs to and leaves the list itself
// unchanged. Entries that are not scripts are skipped, which lets RemoveAllBehaviors pass its own
// list.
void QzBeObject::RemoveScriptsFromScenes(QzObjectArray* list, int dependencies) {
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) {
        auto* b = static_cast<QzBehavior*>(list->Seek(i));
        if (!IsScript(b)) continue;
        for (int k = 0; k < scenes_.Count(); ++k)
            if (QzScene* scene = scenes_.Get(k)) scene->RemoveObjectFromScene(b, dependencies);
    }
}

QZERROR QzBeObject::RemoveAllScripts() {
    // Has to run before the array is freed, since the list is what gets walked. Only the array is
    // released afterwards; the script objects are not deleted here.
    RemoveScriptsFromScenes(scripts_, 1);
    if (scripts_) DeleteQzObjectArray(scripts_);
    scripts_ = nullptr;
    return QZ_OK;
}

QZERROR QzBeObject::RemoveAllBehaviors() {
    RemoveScriptsFromScenes(behaviors_, 1);
    if (behaviors_) DeleteQzObjectArray(behaviors_);
    behaviors_ = nullptr;
    return QZ_OK;
}

// A negative index, one past the end, or a missing list gives null, so callers need not check the
// count first.
QzBehavior* QzBeObject::GetScript(int index) {
    return (scripts_ && index >= 0 && index < scripts_->GetCount()) ? static_cast<QzBehavior*>(scripts_->Seek(index))
                                                                    : nullptr;
}
int QzBeObject::GetScriptCount() const { return Count(scripts_); }
QzBehavior* QzBeObject::GetBehavior(int index) {
    return (behaviors_ && index >= 0 && index < behaviors_->GetCount())
               ? static_cast<QzBehavior*>(behaviors_->Seek(index))
               : nullptr;
}
int QzBeObject::GetBehaviorCount() const { return Count(behaviors_); }

void QzBeObject::SortScripts() {
    if (scripts_) scripts_->Sort(CompareBehaviorPriority);
}

void QzBeObject::ResetExecutionTime() {
    lastExecutionTime_ = 0.0f;
    if (!scripts_) return;
    for (scripts_->Reset(); !scripts_->EndOfList(); scripts_->Next())
        if (auto* s = static_cast<QzBehavior*>(scripts_->GetData())) s->ResetExecutionTime();
}

void QzBeObject::ExecuteBehaviors(int deltaTime) {
    // Counted before the list is looked at, so objects without scripts are included.
    gQzCurrentStats.BeObjectsExecuted++;
    // A script's time is only kept while profiling; without it there is
    // nothing to clear but the object's own.
    if (gQzProfiling)
        ResetExecutionTime();
    else
        lastExecutionTime_ = 0.0f;
    if (!scripts_) return;
    // Indexed walk: a script may change the list while it runs.
    for (int i = 0; scripts_ && i < scripts_->GetCount(); ++i) {
        // The loop condition tests scripts_ again on each round, because removing the last script
        // frees the array and nulls the member.
        auto* s = static_cast<QzBehavior*>(scripts_->Seek(i));
        if (!s) continue;
        // Taken before Activate, so the reset request handed to it is the one that was pending
        // when this script's turn came.
        std::uint32_t flags = s->GetFlags();
        // A pending activation wins when both requests are set, because the deactivation is only
        // tested in the else branch.
        if (flags & QZBEHAVIOR_ACTIVATENEXTFRAME) {
            s->Activate(1, flags & QZBEHAVIOR_RESETNEXTFRAME);
            // The flags are read afresh instead of using the saved copy, so changes made by
            // Activate survive and only the bits outside the mask are dropped.
            s->SetFlags(s->GetFlags() & QZBEHAVIOR_NEXTFRAMEMASK);
        } else if (flags & QZBEHAVIOR_DEACTIVATENEXTFRAME) {
            s->Activate(0, flags & QZBEHAVIOR_RESETNEXTFRAME);
            s->SetFlags(s->GetFlags() & QZBEHAVIOR_NEXTFRAMEMASK);
        }
        // Tested after the pending requests are handled: a script activated just above already
        // runs in this pass, and one just deactivated does not.
        if (s->IsActive()) s->Execute(deltaTime);
        // Added for inactive scripts too, which is why the profiling branch first clears the time
        // of each script.
        lastExecutionTime_ += s->GetLastExecutionTime();
    }
}

int QzBeObject::CallBehaviorCallbackFunction(QzGUID guid, int message, void* argument) {
    // With no behavior or script reached, the caller gets its own argument back, narrowed to int.
    // Otherwise the result of the last call made replaces it, and scripts come after behaviors.
    int result = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
    if (behaviors_)
        for (int i = 0; behaviors_ && i < behaviors_->GetCount(); ++i) {
            auto* b = static_cast<QzBehavior*>(behaviors_->Seek(i));
            if (!b) continue;
            // Pause and resume messages go only to active behaviors; other messages reach inactive
            // ones too. The script loop below makes no such distinction.
            if (b->IsActive() || (message != QZCB_PAUSE && message != QZCB_RESUME))
                result = b->CallSubBehaviorsCallbackFunction(guid, message, argument);
        }
    if (scripts_)
        for (int i = 0; scripts_ && i < scripts_->GetCount(); ++i)
            if (auto* s = static_cast<QzBehavior*>(scripts_->Seek(i)))
                result = s->CallSubBehaviorsCallbackFunction(guid, message, argument);
    return result;
}

// Moves entries that sit in the wrong list: scripts out of behaviors_, then non-scripts out of
// scripts_. Returns 1 if anything was found misplaced. The second pass leaves alone what the first
// one moved, because those entries are scripts.
int QzBeObject::FixBehaviorLists() {
    int converted = 0;
    if (behaviors_) {
        behaviors_->Reset();
        while (behaviors_ && !behaviors_->EndOfList()) {
            auto* b = static_cast<QzBehavior*>(behaviors_->GetData());
            if (IsScript(b)) {
                converted = 1;
                AddScript(b);
                behaviors_->RemoveAt();
            } else {
                // The walk steps on only when nothing was removed. After RemoveAt it relies on the
                // position already being at the entry that followed.
                behaviors_->Next();
            }
        }
    }
    if (scripts_) {
        scripts_->Reset();
        while (scripts_ && !scripts_->EndOfList()) {
            auto* b = static_cast<QzBehavior*>(scripts_->GetData());
            if (b && !IsScript(b)) {
                converted = 1;
                AddBehavior(b);
                scripts_->RemoveAt();
            } else {
                scripts_->Next();
            }
        }
    }
    return converted;
}

// ---- priority, groups, waiting ----

void QzBeObject::SetPriority(int priority) {
    priority_ = priority;
    QzScene* scene = QzGetCurrentScene();
    // The manager is sorted again only when the object belongs to the current scene; for others
    // the new priority is just stored.
    if (scene && IsInScene(scene, nullptr)) QzGetBehaviorManager()->SortObjects();
}

QZERROR QzBeObject::SetBeObjectFlags(std::uint32_t flags) {
    flags_ = flags;
    return QZ_OK;
}

std::uint32_t QzBeObject::GetBeObjectFlags() const { return flags_; }

// Shares flags_ with SetBeObjectFlags, so a value set through either name replaces the whole value
// set through the other.
QZERROR QzBeObject::SetModificationFlag(std::uint32_t flags) { return SetBeObjectFlags(flags); }

std::uint32_t QzBeObject::GetModificationFlag() const { return flags_; }

// Records the group on this object's side only. Returns 1 when newly added, and 0 for null, a
// duplicate or a failed allocation.
int QzBeObject::AddToGroup(QzGroup* group) {
    if (!group) return 0;
    if (!groups_) groups_ = CreateQzObjectArray();
    if (!groups_) return 0;
    return groups_->AddIfNotHere(group) ? 1 : 0;
}

int QzBeObject::RemoveFromGroup(QzGroup* group) {
    if (!group || !groups_) return 0;
    if (!groups_->Remove(group)) return 0;
    if (groups_->GetCount() == 0) {
        DeleteQzObjectArray(groups_);
        groups_ = nullptr;
    }
    return 1;
}

int QzBeObject::IsInGroup(QzGroup* group) { return (group && groups_ && groups_->PtrSeek(group)) ? 1 : 0; }

QzGroup* QzBeObject::GetGroup(int index) {
    if (!groups_ || !groups_->PositionSeek(index)) return nullptr;
    return static_cast<QzGroup*>(groups_->GetData());
}

int QzBeObject::GetGroupCount() const { return Count(groups_); }

void QzBeObject::RemoveFromAllGroups() {
    // Runs backwards because RemoveObject may shorten groups_ through RemoveFromGroup. With three
    // groups the indexes go 2, 1, 0, and removing one leaves the places of those still to visit
    // unchanged.
    for (int i = GetGroupCount() - 1; i >= 0; --i) {
        QzGroup* group = GetGroup(i);
        if (group)
            group->RemoveObject(this);
        else if (groups_ && groups_->PositionSeek(i))
            groups_->RemoveAt();  // a group that died without telling
    }
    // RemoveAt can empty the array without freeing it, so that is done here. If RemoveFromGroup
    // already freed it, the member is null.
    if (groups_ && groups_->GetCount() == 0) {
        DeleteQzObjectArray(groups_);
        groups_ = nullptr;
    }
}

void QzBeObject::RemoveFromAllScenes() {
    for (int i = scenes_.Count() - 1; i >= 0; --i) {
        // Letting go of one scene may remove more than one entry, so the index is checked against
        // the present count.
        if (i >= scenes_.Count()) continue;
        // The id is read first because the entry may be gone after RemoveObjectReference. Removing
        // by id then cannot hit a neighbour that moved into index i.
        QZ_ID id = scenes_.GetId(i);
        if (QzScene* scene = scenes_.Get(i)) scene->RemoveObjectReference(this);
        // A scene that did not let go (or is gone) is forgotten here.
        scenes_.Remove(id);
    }
}

int QzBeObject::GetLastFrameMessageCount() { return QzGetLastFrameMessageCount(this); }
QzMessage* QzBeObject::GetLastFrameMessage(int index) { return QzGetLastFrameMessage(this, index); }
QZERROR QzBeObject::AddLastFrameMessage(QzMessage* message) { return QzAddLastFrameMessage(this, message); }
QZERROR QzBeObject::FlushLastFrameMessages() { return QzFlushLastFrameMessages(this); }

void QzBeObject::SetAsWaitingForMessages(int waiting) {
    // A counter, so waits nest: two calls with 1 and one with 0 leave it at 1. An extra release
    // stops at 0 and cannot cancel a later wait.
    if (waiting) {
        ++waiting_;
    } else if (--waiting_ < 0) {
        waiting_ = 0;
    }
}

int QzBeObject::GetParameterCount() const { return Count(parameters_); }
QzObject* QzBeObject::GetParameter(int index) {
    return (parameters_ && index >= 0 && index < parameters_->GetCount()) ? parameters_->Seek(index) : nullptr;
}

// ---- scenes ----

int QzBeObject::IsInScene(QzScene* scene, int* index) {
    if (!scene || scenes_.Count() == 0) return 0;
    QZ_ID id = scene->GetID();
    // A scene counts as being in itself, at no real position, hence -1. The test above comes
    // first, so this applies only when the object has at least one scene entry.
    if (id == GetID()) {
        if (index) *index = -1;
        return 1;
    }
    // Settling is done only when the caller wants the position; a plain membership test does not
    // depend on it.
    if (index) QzScene::SettlePositions(scene);
    return scenes_.Find(id, index);
}

QzScene* QzBeObject::GetScene(int index, int* descriptorIndex) {
    // The scene is looked up once without its position, settled, and then read again below, so the
    // descriptor index returned is the one after settling.
    if (descriptorIndex) QzScene::SettlePositions(scenes_.Get(index, nullptr));
    return scenes_.Get(index, descriptorIndex);
}

// Updates only this object's side of the membership; the scene's own entry is not touched. Entries
// are keyed by scene id.
void QzBeObject::AddToSceneList(QzScene* scene, int descriptorIndex) {
    if (!scene) return;
    qzentityedits::Changed();
    scenes_.Set(scene->GetID(), descriptorIndex);
}

void QzBeObject::RemoveFromSceneList(QzScene* scene) {
    if (!scene) return;
    qzentityedits::Changed();
    scenes_.Remove(scene->GetID());
}

// ---- notification ----

static const bool kBeObjectDeleteReactions =
    QzDeclareDeleteReactions(typeid(QzBeObject), QzBeObject::kDeleteReactions, QzBeObject::kHeldDeletions);

// Answers what the kind asks about this object's lists, then passes most kinds on to
// QzObject::Notify. Cases that return early, such as a used id that was found, never reach the
// base class.
int QzBeObject::Notify(int kind, QZ_ID id, int arg) {
    QzObject* object = QzGetObject(id);
    switch (kind) {
    case QZNOTIFY_ISUSED:
        if (!object) return 0;
        if (object == this) return 1;
        if (object->GetClassID() == QZCID_PARAMETEROUT && parameters_ && parameters_->IDFind(id)) return 1;
        if (object->GetClassID() == QZCID_BEHAVIOR &&
            ((behaviors_ && !behaviors_->ListEmpty() && behaviors_->IDFind(id)) ||
             (scripts_ && !scripts_->ListEmpty() && scripts_->IDFind(id))))
            return 1;
        break;
    case QZNOTIFY_DELETE:
        // With the object already gone its class cannot be asked, so no single list can be picked.
        // All lists are checked instead.
        if (!object) return Notify(QZNOTIFY_CHECK, 0, 0);
        // For this object's own deletion the lists are left to the destructor.
        if (object == this) return 0;
        switch (object->GetClassID()) {
        case QZCID_PARAMETEROUT:
            if (parameters_) parameters_->Remove(id);
            break;
        case QZCID_BEHAVIOR:
            // Scripts and plain behaviors share one class id, so both lists are tried. Arrays
            // emptied here stay allocated, unlike in RemoveFromList.
            if (scripts_) scripts_->Remove(id);
            if (behaviors_) behaviors_->Remove(id);
            break;
        case QZCID_SCENE:
            RemoveFromSceneList(static_cast<QzScene*>(object));
            break;
        case QZCID_GROUP:
            if (groups_) groups_->Remove(id);
            break;
        default:
            break;
        }
        break;
    case QZNOTIFY_GETSIZE: {
        int size = QzObject::Notify(kind, id, arg) + 52;
        // Each existing array adds 20 plus 12 per entry, so one with three entries adds 56, and an
        // absent one adds nothing.
        for (QzObjectArray* a : {parameters_, behaviors_, scripts_, groups_})
            if (a) size += 20 + 12 * a->GetCount();
        // The message list exists only while it holds a message.
        if (int messages = GetLastFrameMessageCount()) size += 20 + 12 * messages;
        return size;
    }
    case QZNOTIFY_CHECK:
        for (QzObjectArray* a : {parameters_, behaviors_, scripts_, groups_})
            if (a) a->Check();
        break;
    default:
        break;
    }
    return QzObject::Notify(kind, id, arg);
}

// ---- copies ----

QZERROR QzBeObject::CreateCopy(char* name, QzObject** target) {
    if (QZERROR r = PrepareCopyTarget(
            target, QZCID_BEOBJECT, [&] { return CreateQzBeObject(name); }, QZERR_INVALIDPARAMETER);
        r != QZ_OK)
        return r;
    QZERROR r = QzObject::CreateCopy(name, target);
    if (r != QZ_OK) return r;
    // Besides what the base class copies, only the flags are carried over here. Scripts, groups,
    // scenes and priority are not; Copy handles the first three.
    static_cast<QzBeObject*>(*target)->flags_ = flags_;
    return QZ_OK;
}

// firstFlags says what the target keeps of its own, copyFlags what it receives from this object.
// With the scripts bit only in copyFlags the target's scripts are replaced, with it in both they
// are merged, and with it in neither the target ends up without scripts.
QZERROR QzBeObject::Copy(QzCopyContext* context) {
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    bool created = false;
    if (!*context->target) {
        *context->target = CreateQzBeObject(nullptr);
        if (!*context->target) return QZERR_OUTOFMEMORY;
        created = true;
    }
    QZERROR r = QzObject::Copy(context);
    if (r != QZ_OK) {
        // Only a target made in this call is destroyed on failure; one supplied by the caller is
        // left in place.
        if (created) {
            QzDestroyObject(*context->target);
            *context->target = nullptr;
        }
        return r;
    }
    auto* target = static_cast<QzBeObject*>(*context->target);
    // The callback receives the addresses of both flag words and may change them, so it has to run
    // before the first test of either. It is skipped when the target is of a derived class.
    if (context->callback && target->GetClassID() == QZCID_BEOBJECT)
        context->callback(this, &context->firstFlags, &context->copyFlags, context->userData);
    target->flags_ = flags_;
    if (!(context->firstFlags & QZBECOPY_SCRIPTS)) target->RemoveAllScripts();
    if (context->copyFlags & QZBECOPY_SCRIPTS) {
        const int count = GetScriptCount();
        for (int i = 0; i < count; ++i) {
            QzBehavior* script = GetScript(i);
            if (!script) continue;
            QzSendHostMessage(QZWM_SCRIPTCOPYSTART, 0, reinterpret_cast<std::intptr_t>(script));
            QzObject* copy = nullptr;
            script->CreateCopy(script->GetName(), &copy);
            // A failed script copy ends the script loop only. Attributes, groups and scenes are
            // still handled, and the function can still return QZ_OK.
            if (!copy || copy->GetClassID() != QZCID_BEHAVIOR) break;
            auto* scriptCopy = static_cast<QzBehavior*>(copy);
            // The copy drops the editor's geometry; the original keeps it.
            scriptCopy->SetInterfaceChunk(nullptr);
            // A copy the target refuses has no list holding it, so it is destroyed here.
            if (target->AddScript(scriptCopy) != QZ_OK)
                QzDestroyObject(scriptCopy);
            else
                QzSendHostMessage(QZWM_SCRIPTCOPIED, 0, reinterpret_cast<std::intptr_t>(scriptCopy));
        }
    }
    if (!(context->firstFlags & QZBECOPY_ATTRIBUTES)) QzObjectAttributes::RemoveAllAttributes(target);
    if (context->copyFlags & QZBECOPY_ATTRIBUTES) {
        const int count = QzObjectAttributes::GetAttributeCount(this);
        for (int i = 0; i < count; ++i) {
            int type = QzObjectAttributes::GetAttributeType(this, i);
            // The attribute must exist on the target before its parameter can be fetched there.
            // Where either side has no parameter, only the attribute itself is carried over.
            QzObjectAttributes::SetAttribute(target, type);
            QzParameterOut* mine = QzObjectAttributes::GetAttributeParameter(this, type);
            QzParameterOut* theirs = QzObjectAttributes::GetAttributeParameter(target, type);
            if (mine && theirs) theirs->CopyValue(mine);
        }
    }
    if (!(context->firstFlags & QZBECOPY_GROUPS)) target->RemoveFromAllGroups();
    if (context->copyFlags & QZBECOPY_GROUPS)
        for (int i = 0; i < GetGroupCount(); ++i)
            if (QzGroup* group = GetGroup(i)) group->AddObject(target);
    if (!(context->firstFlags & QZBECOPY_SCENES)) target->RemoveFromAllScenes();
    if (context->copyFlags & QZBECOPY_SCENES)
        for (int i = 0; i < scenes_.Count(); ++i) {
            QzScene* scene = scenes_.Get(i);
            if (!scene) continue;
            // The target joins the scene first, because the flags and states set next are stored
            // with the scene's record of it.
            scene->AddObjectReference(target);
            scene->SetObjectFlags(target, scene->GetObjectFlags(this));
            // A new chunk is made from the original's, so the two objects do not share one state.
            if (QzStateChunk* initial = scene->GetObjectInitialValue(this))
                scene->SetObjectInitialValue(target, CreateQzStateChunk(initial));
            if (QzStateChunk* last = scene->GetObjectLastTimeValue(this))
                scene->SetObjectLastTimeValue(target, CreateQzStateChunk(last));
        }
    return QZ_OK;
}

// ---- chunks ----

void QzBeObject::PreSave(QzFile* file, std::uint32_t flags) {
    if (!file) return;
    // Hands the listed objects themselves to the file, since Save writes only the arrays that
    // refer to them.
    if (behaviors_) file->SaveObjects(behaviors_, 0xFFFFFFFF);
    if (scripts_) file->SaveObjects(scripts_, 0xFFFFFFFF);
    if (parameters_) file->SaveObjects(parameters_, 0xFFFFFFFF);
    QzObjectAttributes::PreSave(this, file, flags);
}

QzStateChunk* QzBeObject::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_BEOBJECT, QzObject::Save(file, flags));
    if (!c) return nullptr;
    if (behaviors_) {
        c->WriteIdentifier(kIdBehaviors);
        c->WriteObjectArray(behaviors_);
    }
    if (scripts_) {
        c->WriteIdentifier(kIdScripts);
        c->WriteObjectArray(scripts_);
    }
    if (parameters_) {
        c->WriteIdentifier(kIdParameters);
        c->WriteObjectArray(parameters_);
    }
    c->WriteIdentifier(kIdFlags);
    c->WriteDword(flags_);
    // Load reads and discards these three zeros. Leaving one out would shift the rest, and Load
    // would take waiting_ for the priority.
    c->WriteDword(0);
    c->WriteDword(0);
    c->WriteDword(0);
    c->WriteInt(priority_);
    c->WriteInt(waiting_);
    QzObjectAttributes::SaveBlock(this, c);
    // Closes only when the object is exactly of this class; a derived class still has its own data
    // to append.
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBeObject::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::Load(chunk);
    // Every user of the lists takes their entries for objects of the class
    // they hold (and the object deletes them with itself): an id of another
    // class, or of the object itself, comes from a damaged file and goes.
    auto readList = [&](std::uint32_t id, QzObjectArray*& list, QZ_CLASSID holds) {
        // A missing section leaves the present list as it is, while a section that is found
        // replaces it. Only the old array is freed, not its entries.
        if (!chunk->SeekIdentifier(id)) return;
        if (list) DeleteQzObjectArray(list);
        list = chunk->ReadObjectArray(holds);
        if (list) list->KeepOnly(holds, GetID());
        // The array just read replaces one made by HeldList, so it must be tied to this object
        // again for deletions to reach Notify.
        if (list) list->HeldBy(GetID());
    };
    readList(kIdBehaviors, behaviors_, QZCID_BEHAVIOR);
    readList(kIdScripts, scripts_, QZCID_BEHAVIOR);
    readList(kIdParameters, parameters_, QZCID_OBJECT);
    if (chunk->SeekIdentifier(kIdFlags)) {
        flags_ = chunk->ReadDword();
        chunk->ReadDword();
        chunk->ReadDword();
        chunk->ReadDword();
        priority_ = chunk->ReadInt();
        // The saved count is ignored: a loaded object starts with no waits outstanding.
        waiting_ = 0;
    }
    QzObjectAttributes::LoadBlock(this, chunk, nullptr);
    return QZ_OK;
}

QzStateChunk* QzBeObject::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_BEOBJECT, QzObject::SaveState(flags));
    if (!c) return nullptr;
    if ((flags & 0x200) && parameters_) {
        c->WriteIdentifier(kIdParameters);
        c->WriteDword(static_cast<std::uint32_t>(parameters_->GetCount()));
        for (parameters_->Reset(); !parameters_->EndOfList(); parameters_->Next()) {
            QzObject* p = parameters_->GetData();
            // A null parameter still writes an id of 0 and an empty sub-chunk, so the number of
            // entries matches the count written before them.
            c->WriteObjectID(p ? p->GetID() : 0);
            QzStateChunk* sub = p ? p->SaveState(0x40) : nullptr;
            c->WriteSubChunk(sub);
            DeleteQzStateChunk(sub);
        }
    }
    if (flags & 0x40) {
        // The same section number as in Save but another layout: flags, an object id, then the
        // waiting count, with no priority. Load must therefore not be given a state chunk, nor
        // ReadState a saved one.
        c->WriteIdentifier(kIdFlags);
        c->WriteDword(flags_);
        c->WriteObjectID(0);
        c->WriteInt(waiting_);
    }
    if (flags & 0x10) QzObjectAttributes::SaveStateBlock(this, c, flags);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR QzBeObject::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    QzObject::ReadState(chunk);
    if (chunk->SeekIdentifier(kIdFlags)) {
        flags_ = chunk->ReadDword();
        // Read only to step past the id. The waiting count after it is not read, so waiting_ keeps
        // its current value.
        chunk->ReadObjectID();
    }
    QzObjectAttributes::ReadStateBlock(this, chunk);
    return QZ_OK;
}

// ---- joining and leaving scenes ----

void QzBeObject::AddToScene(QzScene* scene, int dependencies) { QzBeObjectAddToScene(this, scene, dependencies); }

void QzBeObject::RemoveFromScene(QzScene* scene, int dependencies) {
    QzBeObjectRemoveFromScene(this, scene, dependencies);
}
