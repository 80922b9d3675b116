// The MessageManager of the engine: one global instance, registered when the
// engine library loads. Callbacks: PostProcess, PreClearAll. It keeps the
// table of message types, the posted messages of the frame and the wait
// registrations of behaviors.
#pragma once

#include <cstdint>

#include "Qz2/QzManager.h"
#include "Qz2/QzObjectArray.h"

class QzMessage;

struct QzMessageType {
    std::int32_t type;  // equal to the entry's index
    char* name;         // owned copy
};

class QzMessageManager : public QzBaseManager {
public:
    static constexpr QzGUID kGuid{0x466A0FAC, 0};
    static constexpr std::uint32_t kCallbackMask = 0x18;
    // Chunk class and identifier of the saved type table.
    static constexpr std::uint32_t kChunkId = 83;

    QzMessageManager();
    ~QzMessageManager() override;
    std::uint32_t GetCallbackMask() override { return kCallbackMask; }
    int GetCallbackPriority(std::uint32_t) override { return 0; }

    QzStateChunk* SaveData(QzObjectDescriptor* table, int count) override;
    QZERROR LoadData(QzStateChunk* chunk, QzObjectDescriptor* table, int count) override;
    QZERROR PreClearAll() override { return Reset(); }
    QZERROR PostProcess() override { return Process(); }

    // Message types.
    int AddMessageType(const char* name);
    const char* GetMessageTypeName(int type) const;
    int GetMessageTypeCount() const { return typeCount_; }
    void RenameMessageType(int type, const char* name);
    void RenameMessageType(const char* oldName, const char* name);
    QzMessageType* GetMessageTypeList(int* count);

    // Wait registrations: a registration fires once.
    QZERROR RegisterWait(int type, QzBehavior* behavior, int output, QzBeObject* object);
    QZERROR RegisterWait(const char* name, QzBehavior* behavior, int output, QzBeObject* object);
    QZERROR UnRegisterWait(int type, QzBehavior* behavior, int output);
    QZERROR UnRegisterWait(const char* name, QzBehavior* behavior, int output);
    // Number of registrations waiting on a type (0 outside the table).
    int GetWaitCount(int type) const;

    // Posting and delivery.
    QZERROR SendMessageA(QzMessage* message);
    int GetPostedCount() const { return postedCount_; }
    QzObjectArray* GetReceivers() { return &receivers_; }

    // Drops every waiting and posted message.
    QZERROR FlushWaiting();
    // Delivers the messages posted during the frame.
    QZERROR Process();

    QZERROR Reset();
    QZERROR RegisterDefaultMessages();

private:
    struct WaitNode {
        QZ_ID behavior;
        QZ_ID output;
        QZ_ID object;
        WaitNode* next;
        WaitNode* previous;
    };
    struct WaitList {
        std::int32_t type;
        WaitNode* first;
    };
    void FreeWaits();
    void ReleasePosted();
    void Unlink(WaitList& list, WaitNode* node);
    void Receive(QzObject* object, QzMessage* message);

    std::int32_t typeCount_ = 0;
    QzMessageType* types_ = nullptr;
    std::int32_t postedCount_ = 0;
    std::int32_t postedCapacity_ = 0;
    QzMessage** posted_ = nullptr;
    WaitList* waits_ = nullptr;
    QzObjectArray receivers_;
};
