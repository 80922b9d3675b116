// The message manager: the message-type table and its save and load, wait
// registrations, posting and the once-per-frame delivery.
#include "Qz2/QzMessageManager.h"

#include <cstdlib>
#include <cstring>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzGroup.h"
#include "Qz2/QzMessage.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "core/QzSceneServices.h"

// Keeps a table of message types, the behaviors waiting on each type and a queue of posted
// messages, and delivers that queue once per Process call. The types_ and waits_ arrays run in
// parallel, indexed by message type, so they grow and go together. SendMessageA takes a reference
// and queues the message; Process clears what the last pass delivered, hands each queued message
// to its receivers, fires the matching waits and releases the queue. Receive notes who got
// something in receivers_, which the next Process or FlushWaiting clears. SaveData and LoadData
// carry type names, so a file's type numbers can be translated to this table's.
void QzFlushLastFrameMessagesById(QZ_ID id);

namespace {
constexpr QzGUID kMessageParameterGuid{0x03881E12, 0x5BA34E2B};
constexpr int kPostGrowth = 100;

// The copy comes from new[], so whoever drops a type name must use delete[]. The text must not be
// null; both callers test that first.
char* CopyMessageName(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// Accepts null, so it can stand directly before a static_cast of a pointer that may have found no
// object.
bool Derives(QzObject* object, QZ_CLASSID cid) { return object && QzIsChildClassOf(object, cid); }
}  // namespace

// The guid, the queue and the default types are in place before the manager is registered.
QzMessageManager::QzMessageManager() {
    guid_ = kGuid;
    postedCapacity_ = kPostGrowth;
    posted_ = static_cast<QzMessage**>(std::calloc(static_cast<std::size_t>(postedCapacity_), sizeof(QzMessage*)));
    RegisterDefaultMessages();
    QzRegisterNewManager(this);
}

// FreeWaits and the loop over the names both run up to typeCount_, so the count is zeroed after
// them. The queued messages are released before the array that holds them is freed.
QzMessageManager::~QzMessageManager() {
    QzUnRegisterManager(this);
    FreeWaits();
    for (int i = 0; i < typeCount_; ++i) delete[] types_[i].name;
    delete[] types_;
    delete[] waits_;
    types_ = nullptr;
    waits_ = nullptr;
    typeCount_ = 0;
    ReleasePosted();
    std::free(posted_);
    posted_ = nullptr;
    postedCapacity_ = 0;
}

// ---- message types ----

int QzMessageManager::AddMessageType(const char* name) {
    if (!name) return -1;
    // A known name returns its existing index, so adding the same name twice is harmless and
    // serves as a lookup.
    for (int i = 0; i < typeCount_; ++i)
        if (types_[i].name && std::strcmp(types_[i].name, name) == 0) return i;
    // Both arrays are replaced by ones a single entry longer. Name pointers and list heads are
    // copied as they stand, so deleting the old arrays leaves the names and wait nodes alive under
    // the new ones.
    auto* types = new QzMessageType[static_cast<std::size_t>(typeCount_) + 1];
    auto* waits = new WaitList[static_cast<std::size_t>(typeCount_) + 1];
    for (int i = 0; i < typeCount_; ++i) {
        types[i] = types_[i];
        waits[i] = waits_[i];
    }
    types[typeCount_] = {typeCount_, CopyMessageName(name)};
    waits[typeCount_] = {typeCount_, nullptr};
    delete[] types_;
    delete[] waits_;
    types_ = types;
    waits_ = waits;
    // The old count is the new type's index: with two types in the table the third gets 2 and the
    // count becomes 3.
    return typeCount_++;
}

const char* QzMessageManager::GetMessageTypeName(int type) const {
    return (type >= 0 && type < typeCount_) ? types_[type].name : nullptr;
}

// The copy is made before the old name is deleted, so the new name may point into the old one. The
// index stays the same, and waits on the type are unaffected.
void QzMessageManager::RenameMessageType(int type, const char* name) {
    if (type < 0 || type >= typeCount_ || !name) return;
    char* copy = CopyMessageName(name);
    delete[] types_[type].name;
    types_[type].name = copy;
}

// An old name not in the table is added first and then renamed. A null old name gives -1, which
// the overload by index ignores.
void QzMessageManager::RenameMessageType(const char* oldName, const char* name) {
    RenameMessageType(AddMessageType(oldName), name);
}

// This is the live array, not a copy: adding a new type replaces it, so the pointer must not be
// kept across AddMessageType.
QzMessageType* QzMessageManager::GetMessageTypeList(int* count) {
    if (count) *count = typeCount_;
    return types_;
}

// On an empty table, as after Reset, these two get the indexes 0 and 1.
QZERROR QzMessageManager::RegisterDefaultMessages() {
    AddMessageType("OnClick");
    AddMessageType("OnDblClick");
    return QZ_OK;
}

// ---- wait registrations ----

QZERROR QzMessageManager::RegisterWait(int type, QzBehavior* behavior, int output, QzBeObject* object) {
    if (type < 0 || type >= typeCount_) return QZERR_UNKNOWNMESSAGETYPE;
    // The node stores ids rather than pointers, with 0 for none. Process looks them up again at
    // delivery, so a behavior or object deleted in the meantime is found missing instead of being
    // read.
    auto* node = new WaitNode{};
    node->behavior = behavior ? behavior->GetID() : 0;
    QzBehaviorIO* io = behavior ? behavior->GetOutput(output) : nullptr;
    node->output = io ? io->GetID() : 0;
    node->object = object ? object->GetID() : 0;
    node->previous = nullptr;
    // The node goes in at the head, so the latest registration is the first one Process reaches.
    node->next = waits_[type].first;
    if (node->next) node->next->previous = node;
    waits_[type].first = node;
    if (behavior) behavior->SetWaitForMessage(true);
    return QZ_OK;
}

// An unknown name becomes a new type here. A null name gives -1 and so ends in
// QZERR_UNKNOWNMESSAGETYPE.
QZERROR QzMessageManager::RegisterWait(const char* name, QzBehavior* behavior, int output, QzBeObject* object) {
    return RegisterWait(AddMessageType(name), behavior, output, object);
}

// The node is deleted here, so a loop over the list must read its next pointer before calling
// this.
void QzMessageManager::Unlink(WaitList& list, WaitNode* node) {
    if (node->previous)
        node->previous->next = node->next;
    else
        list.first = node->next;
    if (node->next) node->next->previous = node->previous;
    delete node;
}

// Removes the behavior's waits on one output. When GetOutput finds no such output, all of the
// behavior's waits on this type go.
QZERROR QzMessageManager::UnRegisterWait(int type, QzBehavior* behavior, int output) {
    if (type < 0 || type >= typeCount_) return QZERR_UNKNOWNMESSAGETYPE;
    QZ_ID behaviorId = behavior ? behavior->GetID() : 0;
    QzBehaviorIO* io = behavior ? behavior->GetOutput(output) : nullptr;
    WaitList& list = waits_[type];
    for (WaitNode* node = list.first; node;) {
        WaitNode* next = node->next;
        if (node->behavior == behaviorId && (!io || node->output == io->GetID())) Unlink(list, node);
        node = next;
    }
    return QZ_OK;
}

QZERROR QzMessageManager::UnRegisterWait(const char* name, QzBehavior* behavior, int output) {
    return UnRegisterWait(AddMessageType(name), behavior, output);
}

int QzMessageManager::GetWaitCount(int type) const {
    if (type < 0 || type >= typeCount_) return 0;
    int n = 0;
    for (WaitNode* node = waits_[type].first; node; node = node->next) ++n;
    return n;
}

// Empties the lists but keeps the waits_ array, so the types stay usable. It must run while
// typeCount_ still matches that array.
void QzMessageManager::FreeWaits() {
    for (int i = 0; i < typeCount_; ++i) {
        for (WaitNode* node = waits_[i].first; node;) {
            WaitNode* next = node->next;
            delete node;
            node = next;
        }
        waits_[i].first = nullptr;
    }
}

// ---- posting and delivery ----

QZERROR QzMessageManager::SendMessageA(QzMessage* message) {
    if (!message) return QZERR_INVALIDPARAMETER;
    // A body part's character receives what is sent to the body part.
    for (int i = 0; i < message->GetRecipientCount(); ++i) {
        // The count is read again on each turn because AddRecipient may lengthen the list being
        // walked. An added character fails the class test below unless it is a body part itself.
        QzObject* r = message->GetRecipient(i);
        if (!r || r->GetClassID() != QZCID_BODYPART) continue;
        if (QzObject* character = QzGetSceneServices().BodyPartGetCharacter(r)) message->AddRecipient(character);
    }
    // The queue's own reference, given back by ReleasePosted. It is taken before the queue grows,
    // so the failure path has to release it.
    message->AddRef();
    if (postedCount_ >= postedCapacity_) {
        // The queue grows by 100 entries: the 101st message takes it from 100 to 200. If the
        // allocation fails the old queue is left as it was.
        int capacity = postedCapacity_ + kPostGrowth;
        auto* grown = static_cast<QzMessage**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(QzMessage*)));
        if (!grown) {
            message->Release();
            return QZERR_OUTOFMEMORY;
        }
        if (postedCount_ > 0) std::memcpy(grown, posted_, sizeof(QzMessage*) * static_cast<std::size_t>(postedCount_));
        std::free(posted_);
        posted_ = grown;
        postedCapacity_ = capacity;
    }
    posted_[postedCount_++] = message;
    if (QzGetInterfaceMode()) {
        QzDebugContext* debug = QzGetDebugContext();
        if (debug && debug->debugging == 1)
            QzSendHostMessage(QZWM_MESSAGEPOSTED, reinterpret_cast<std::uintptr_t>(message), 0);
    }
    return QZ_OK;
}

// The cast is unchecked, so the object must be a QzBeObject. Noting it in receivers_ is what lets
// the next Process flush the messages stored here.
void QzMessageManager::Receive(QzObject* object, QzMessage* message) {
    QzAddLastFrameMessage(static_cast<QzBeObject*>(object), message);
    receivers_.AddIfNotHere(object);
}

// The array and its capacity are kept for the next frame; just the references go.
void QzMessageManager::ReleasePosted() {
    for (int i = 0; i < postedCount_; ++i) {
        if (posted_[i]) posted_[i]->Release();
        posted_[i] = nullptr;
    }
    postedCount_ = 0;
}

QZERROR QzMessageManager::Process() {
    // Read once, so that the start and the end of the measurement agree on whether it is being
    // taken.
    const bool profiling = QzIsProfilingEnable() != 0;
    const std::int64_t start = profiling ? QzReadCounter() : 0;

    // What the last pass delivered is cleared before anything new is handed out, so an object
    // holds the messages of one pass at a time. The walk goes by id, not by pointer.
    for (receivers_.Reset(); !receivers_.EndOfList(); receivers_.Next())
        QzFlushLastFrameMessagesById(receivers_.GetDataId());
    receivers_.Clear();

    QzScene* scene = QzGetCurrentScene();
    // Broadcast receivers and group members must be waiting and active in the current scene, so
    // without a scene they get nothing. Direct recipients are held to the waiting flag alone.
    auto waitingAndActive = [scene](QzObject* o) {
        return o && static_cast<QzBeObject*>(o)->IsWaitingForMessages() && scene && o->IsActiveInScene(scene);
    };
    // The count is read on each turn, so a message posted while this loop runs is still delivered
    // in the same pass.
    for (int i = 0; i < postedCount_; ++i) {
        QzMessage* message = posted_[i];
        if (!message) continue;
        const bool broadcast = message->GetSendingType() == QZ_MESSAGE_BROADCAST;
        const QZ_CLASSID target = message->GetBroadcastObjectType();
        if (broadcast) {
            // Class lists hold objects of one exact class, so a broadcast to a base class has to
            // visit the list of each built-in class derived from it.
            for (QZ_CLASSID c = 0; c <= QZCID_LASTBUILTIN; ++c) {
                if (!QzIsChildClassOf(c, target)) continue;
                int n = QzGetObjectsCountByClassID(c);
                QZ_ID* ids = QzGetObjectsListByClassID(c);
                for (int k = 0; ids && k < n; ++k) {
                    QzObject* o = QzGetObject(ids[k]);
                    if (waitingAndActive(o)) Receive(o, message);
                    // Both are fetched again after each delivery, since the list may have changed
                    // length or moved in memory.
                    n = QzGetObjectsCountByClassID(c);
                    ids = QzGetObjectsListByClassID(c);
                }
            }
        } else {
            for (int r = 0; r < message->GetRecipientCount(); ++r) {
                QzObject* o = message->GetRecipient(r);
                if (!Derives(o, QZCID_BEOBJECT) || !static_cast<QzBeObject*>(o)->IsWaitingForMessages()) continue;
                Receive(o, message);
                if (!QzIsChildClassOf(o, QZCID_GROUP)) continue;
                auto* group = static_cast<QzGroup*>(o);
                // A group passes the message on to its members, one level deep: a member that is
                // itself a group receives it but does not spread it further.
                for (int m = 0; m < group->GetObjectCount(); ++m) {
                    QzObject* member = group->GetObjectA(m);
                    if (Derives(member, QZCID_BEOBJECT) && waitingAndActive(member)) Receive(member, message);
                }
            }
        }
        // A type outside the table has already reached its receivers above; it merely has no wait
        // list to check.
        const int type = message->GetMsgType();
        if (type < 0 || type >= typeCount_) continue;
        WaitList& list = waits_[type];
        for (WaitNode* node = list.first; node;) {
            WaitNode* next = node->next;
            // A wait matches when its object is among the recipients or, for a broadcast, when its
            // object is alive and of the target class.
            bool match = message->GetRecipients()->IDFind(node->object) != nullptr;
            QzObject* object = QzGetObject(node->object);
            if (!match && broadcast) match = object && QzIsChildClassOf(object, target);
            // A wait fires once: its output is activated, the behavior stops waiting and the node
            // goes. Each id is looked up on its own, so a missing one skips just its step.
            if (match) {
                if (Derives(object, QZCID_BEOBJECT)) Receive(object, message);
                if (auto* io = static_cast<QzBehaviorIO*>(QzGetObject(node->output))) io->Activate(1);
                if (auto* b = static_cast<QzBehavior*>(QzGetObject(node->behavior))) b->SetWaitForMessage(false);
                Unlink(list, node);
            }
            node = next;
        }
    }
    ReleasePosted();

    if (profiling) {
        // Ticks divided by the counter's frequency: 30000 ticks at 10000000 give 0.003. A zero
        // rate leaves the old figure in place.
        auto ticks = static_cast<std::uint32_t>(QzReadCounter() - start);
        auto rate = static_cast<std::uint32_t>(QzGetCounterFrequency());
        if (QzStats* stats = QzGetCurrentStats(); stats && rate)
            stats->MessageTime = static_cast<float>(ticks) / static_cast<float>(rate);
    }
    return QZ_OK;
}

// Drops waits, queued messages and delivered ones but keeps the message types, unlike Reset.
QZERROR QzMessageManager::FlushWaiting() {
    FreeWaits();
    ReleasePosted();
    for (receivers_.Reset(); !receivers_.EndOfList(); receivers_.Next())
        QzFlushLastFrameMessagesById(receivers_.GetDataId());
    receivers_.Clear();
    return QZ_OK;
}

// Rebuilds the table with just the default types, so type indexes obtained earlier no longer hold.
QZERROR QzMessageManager::Reset() {
    FreeWaits();
    for (int i = 0; i < typeCount_; ++i) delete[] types_[i].name;
    delete[] types_;
    delete[] waits_;
    types_ = nullptr;
    waits_ = nullptr;
    typeCount_ = 0;
    ReleasePosted();
    RegisterDefaultMessages();
    return QZ_OK;
}

// ---- save and load of the type table ----

QzStateChunk* QzMessageManager::SaveData(QzObjectDescriptor* table, int count) {
    if (!table || count <= 0 || typeCount_ <= 0) return nullptr;
    // Marks the types that the saved objects refer to, found through their output parameters of
    // the message type. If none is marked no chunk is made.
    bool* used = new bool[static_cast<std::size_t>(typeCount_)]();
    bool any = false;
    for (int i = 0; i < count; ++i) {
        QzObject* o = table[i].object ? table[i].object : QzGetObject(table[i].id);
        if (!o || !QzIsChildClassOf(o, QZCID_PARAMETEROUT)) continue;
        auto* p = static_cast<QzParameterOut*>(o);
        if (p->GetGUID() != kMessageParameterGuid) continue;
        std::int32_t type = -1;
        if (p->GetValue(&type, 0) != QZ_OK) continue;
        if (type >= 0 && type < typeCount_) used[type] = any = true;
    }
    QzStateChunk* chunk = any ? CreateQzStateChunk(static_cast<QZ_CLASSID>(kChunkId)) : nullptr;
    if (chunk) {
        chunk->StartWrite();
        chunk->WriteIdentifier(kChunkId);
        chunk->WriteDword(static_cast<std::uint32_t>(typeCount_));
        // An unused type still takes a place, as a null string, so a string's position is its type
        // index. With four types and just the last in use, three nulls come before its name.
        for (int i = 0; i < typeCount_; ++i) chunk->WriteString(used[i] ? types_[i].name : nullptr);
        chunk->CloseChunk();
    }
    delete[] used;
    return chunk;
}

QZERROR QzMessageManager::LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(kChunkId)) return QZ_OK;
    std::int32_t n = chunk->ReadInt();
    // Each name takes at least a word: a larger count is a damaged chunk.
    if (n <= 0 || n > static_cast<std::int32_t>(chunk->GetDataSize())) return QZ_OK;
    // remap[i] is this table's index for the file's type i, so a name stored as 5 in the file may
    // become 2 here. A name read as null maps to -1.
    auto* remap = new std::int32_t[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; ++i) {
        char* name = nullptr;
        chunk->ReadString(&name);
        remap[i] = AddMessageType(name);
        delete[] name;
    }
    // The translation is made in the objects' chunks, on the integers stored under this manager's
    // guid.
    for (int i = 0; table && i < count; ++i)
        if (table[i].chunk) table[i].chunk->RemapManagerInt(kGuid, remap, n);
    delete[] remap;
    return QZ_OK;
}
