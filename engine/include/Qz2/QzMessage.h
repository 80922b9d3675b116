// Messages between behavioral objects: a reference-counted record with a
// type, a sender, recipients (one object, a list, or every object of a
// class) and optional parameters. Messages are posted at any time and
// delivered once per frame by the message manager.
//
// In-memory records here hold native pointers (64 bits wide where the
// original records held 32-bit pointers); none of them is saved as is.
#pragma once

#include <cstdint>

#include "Qz2/QzErrors.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzTypes.h"

class QzParameterOut;

// Send types of a message.
enum : int {
    QZ_MESSAGE_BROADCAST = 1,
    QZ_MESSAGE_SINGLE = 2,
    QZ_MESSAGE_GROUP = 3,
};

class QzMessage {
public:
    QzMessage() = default;
    QzMessage(const QzMessage&) = delete;
    QzMessage& operator=(const QzMessage&) = delete;

    void AddRef() { ++refCount_; }
    // Destroys the message when the count reaches 0 (answers 0).
    int Release();

    QZERROR AddParameter(QzParameterOut* parameter, int deleteWithMessage);
    QZERROR RemoveParameter(QzParameterOut* parameter);
    int GetParameterCount() const;
    QzParameterOut* GetParameter(int index);

    void SetSender(QzBeObject* sender);
    QzBeObject* GetSender() const;
    void SetMsgType(int type) { type_ = type; }
    int GetMsgType() const { return type_; }

    QZERROR SetBroadcastObjectType(QZ_CLASSID classId);
    QZ_CLASSID GetBroadcastObjectType() const { return broadcastClass_; }
    QZERROR SetRecipient(QzObject* recipient);
    QZERROR SetRecipientList(QzObjectArray* recipients);
    QZERROR AddRecipient(QzObject* recipient);
    QzObject* GetRecipient(int index) { return recipients_.PositionFind(index); }
    int GetRecipientCount() const { return recipients_.GetCount(); }
    QzObjectArray* GetRecipients() { return &recipients_; }
    int GetSendingType() const { return sendType_; }
    int GetRefCount() const { return refCount_; }

private:
    ~QzMessage();

    std::int32_t refCount_ = 1;
    std::int32_t type_ = -1;
    QzObjectArray* parameters_ = nullptr;
    std::int32_t sendType_ = QZ_MESSAGE_SINGLE;
    QZ_CLASSID broadcastClass_ = 19;
    QZ_ID sender_ = 0;
    QzObjectArray recipients_;
};

// Create a message, post it and drop the creator's reference: the message
// lives until the end of the delivery. Null when it cannot be created.
QzMessage* QzSendMessageSingle(int type, QzBeObject* recipient, QzBeObject* sender);
QzMessage* QzSendMessageGroup(int type, QzObjectArray* recipients, QzBeObject* sender);
QzMessage* QzSendMessageBroadcast(int type, QZ_CLASSID classId, QzBeObject* sender);
int QzAddMessageType(const char* name);
const char* QzGetMessageTypeName(int type);

// The messages a behavioral object received in the last delivery. Each
// entry holds one reference, released by the next delivery's flush.
QZERROR QzAddLastFrameMessage(QzBeObject* object, QzMessage* message);
QZERROR QzFlushLastFrameMessages(QzBeObject* object);
int QzGetLastFrameMessageCount(QzBeObject* object);
QzMessage* QzGetLastFrameMessage(QzBeObject* object, int index);
