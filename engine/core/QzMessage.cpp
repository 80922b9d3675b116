// Messages: reference counting, parameters, recipients, the send functions
// and the last-frame message lists of behavioral objects.
#include "Qz2/QzMessage.h"

#include <new>
#include <unordered_map>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzMessageManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzParameter.h"

// Deletes the parameters that AddParameter marked as owned by the message; the others are left to
// whoever made them. The member is set to null first, so the message no longer shows the list
// while its parameters are being deleted.
QzMessage::~QzMessage() {
    if (parameters_) {
        QzObjectArray* list = parameters_;
        parameters_ = nullptr;
        for (list->Reset(); !list->EndOfList(); list->Next()) {
            auto* p = static_cast<QzParameterOut*>(list->GetData());
            if (p && p->IsMessageOwned()) QzDeleteObject(p);
        }
        DeleteQzObjectArray(list);
    }
}

// Returns the references left. After a 0 the message is gone and the pointer must not be used,
// which also means messages have to be created with new.
int QzMessage::Release() {
    if (--refCount_ <= 0) {
        delete this;
        return 0;
    }
    return refCount_;
}

// The array is made with the first parameter. The ownership flag is stored in the parameter, not
// in the list, so adding the same parameter again overwrites the earlier choice.
QZERROR QzMessage::AddParameter(QzParameterOut* parameter, int deleteWithMessage) {
    if (!parameter) return QZERR_INVALIDPARAMETER;
    if (!parameters_) parameters_ = CreateQzObjectArray();
    if (!parameters_) return QZERR_OUTOFMEMORY;
    parameter->SetMessageOwned(deleteWithMessage);
    parameters_->InsertRear(parameter);
    return QZ_OK;
}

// Only takes the parameter off the list and does not delete it, even when it is marked as owned.
// The message's destructor will no longer reach it, so the caller has to look after it.
QZERROR QzMessage::RemoveParameter(QzParameterOut* parameter) {
    if (!parameter || !parameters_) return QZERR_INVALIDPARAMETER;
    parameters_->Remove(parameter);
    // An emptied array is freed, and a null member again means no parameters; AddParameter makes a
    // new one when needed.
    if (parameters_->GetCount() == 0) {
        DeleteQzObjectArray(parameters_);
        parameters_ = nullptr;
    }
    return QZ_OK;
}

int QzMessage::GetParameterCount() const { return parameters_ ? parameters_->GetCount() : 0; }

QzParameterOut* QzMessage::GetParameter(int index) {
    return parameters_ ? static_cast<QzParameterOut*>(parameters_->PositionFind(index)) : nullptr;
}

// The sender is kept as an id, with 0 for none, and GetSender looks the object up on each call, so
// no pointer to the sender is held.
void QzMessage::SetSender(QzBeObject* sender) { sender_ = sender ? sender->GetID() : 0; }

QzBeObject* QzMessage::GetSender() const { return static_cast<QzBeObject*>(QzGetObject(sender_)); }

// The class is checked before anything is written, so a refused class leaves the previous
// addressing intact. Broadcast, single and group replace one another: each setter changes the send
// type and clears the recipients, and the last accepted call wins.
QZERROR QzMessage::SetBroadcastObjectType(QZ_CLASSID classId) {
    if (!QzIsChildClassOf(classId, QZCID_BEOBJECT)) return QZERR_INVALIDPARAMETER;
    sendType_ = QZ_MESSAGE_BROADCAST;
    recipients_.Clear();
    broadcastClass_ = classId;
    return QZ_OK;
}

QZERROR QzMessage::SetRecipient(QzObject* recipient) {
    if (!recipient) return QZERR_INVALIDPARAMETER;
    sendType_ = QZ_MESSAGE_SINGLE;
    recipients_.Clear();
    recipients_.InsertRear(recipient);
    return QZ_OK;
}

QZERROR QzMessage::SetRecipientList(QzObjectArray* recipients) {
    if (!recipients) return QZERR_INVALIDPARAMETER;
    sendType_ = QZ_MESSAGE_GROUP;
    recipients_.Clear();
    recipients_.Append(recipients);
    return QZ_OK;
}

// Adds to the current recipients without touching the send type, and a recipient already present
// is not added twice.
QZERROR QzMessage::AddRecipient(QzObject* recipient) {
    if (!recipient) return QZERR_INVALIDPARAMETER;
    recipients_.AddIfNotHere(recipient);
    return QZ_OK;
}

// ---- send functions ----

namespace {
template <typename Setup>
QzMessage* Send(int type, QzBeObject* sender, Setup setup) {
    auto* message = new (std::nothrow) QzMessage();
    if (!message) return nullptr;
    message->SetMsgType(type);
    message->SetSender(sender);
    setup(message);  // a refused recipient or class leaves the creation values
    QzGetMessageManager()->SendMessageA(message);
    // Gives up this function's own claim on the message. Other holders keep it alive through
    // AddRef, as QzAddLastFrameMessage does.
    message->Release();
    return message;
}
}  // namespace

QzMessage* QzSendMessageSingle(int type, QzBeObject* recipient, QzBeObject* sender) {
    return Send(type, sender, [&](QzMessage* m) { m->SetRecipient(recipient); });
}

QzMessage* QzSendMessageGroup(int type, QzObjectArray* recipients, QzBeObject* sender) {
    return Send(type, sender, [&](QzMessage* m) { m->SetRecipientList(recipients); });
}

QzMessage* QzSendMessageBroadcast(int type, QZ_CLASSID classId, QzBeObject* sender) {
    return Send(type, sender, [&](QzMessage* m) { m->SetBroadcastObjectType(classId); });
}

int QzAddMessageType(const char* name) { return QzGetMessageManager()->AddMessageType(name); }

const char* QzGetMessageTypeName(int type) { return QzGetMessageManager()->GetMessageTypeName(type); }

// ---- last-frame messages ----

namespace {
// Keyed by object id so that an object deleted before the next flush still
// has its references released by that flush.
std::unordered_map<QZ_ID, std::vector<QzMessage*>>& LastFrame() {
    static auto* table = new std::unordered_map<QZ_ID, std::vector<QzMessage*>>();
    return *table;
}
}  // namespace

// Used by the manager's flush for receivers that may no longer exist.
void QzFlushLastFrameMessagesById(QZ_ID id) {
    auto& table = LastFrame();
    auto it = table.find(id);
    if (it == table.end()) return;
    // The list is moved out and its entry erased before the first Release, because a Release may
    // delete a message along with its parameters. By then the table no longer refers to any of
    // them.
    std::vector<QzMessage*> list = std::move(it->second);
    table.erase(it);
    for (QzMessage* m : list)
        if (m) m->Release();
}

// Each object holds one reference per message. A repeat returns early without AddRef, so the
// single Release in the flush balances: a message listed for three objects gains three references
// and loses them over three flushes.
QZERROR QzAddLastFrameMessage(QzBeObject* object, QzMessage* message) {
    if (!object || !message) return QZERR_INVALIDPARAMETER;
    auto& list = LastFrame()[object->GetID()];
    for (QzMessage* m : list)
        if (m == message) return QZ_OK;
    list.push_back(message);
    message->AddRef();
    return QZ_OK;
}

QZERROR QzFlushLastFrameMessages(QzBeObject* object) {
    if (object) QzFlushLastFrameMessagesById(object->GetID());
    return QZ_OK;
}

// Uses find rather than operator[], so asking about an object without messages adds no empty
// entry.
int QzGetLastFrameMessageCount(QzBeObject* object) {
    if (!object) return 0;
    auto& table = LastFrame();
    auto it = table.find(object->GetID());
    return it == table.end() ? 0 : static_cast<int>(it->second.size());
}

// The message is returned without an added reference. A caller that needs it beyond the object's
// next flush must call AddRef.
QzMessage* QzGetLastFrameMessage(QzBeObject* object, int index) {
    if (!object || index < 0) return nullptr;
    auto& table = LastFrame();
    auto it = table.find(object->GetID());
    if (it == table.end() || index >= static_cast<int>(it->second.size())) return nullptr;
    return it->second[static_cast<std::size_t>(index)];
}
