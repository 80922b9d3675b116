// Objects that let behaviors coordinate frame by frame: an on/off state, a
// critical section held by one behavioral object at a time, and a
// rendez-vous that lets a set number of objects go on together. Nothing in
// them blocks a thread; a refused behavior tries again on a later frame.
//
// The operations take and answer behavioral objects (QzBeObject) through
// their QzObject base.
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"

class QzStateObject : public QzObject {
public:
    explicit QzStateObject(const char* name = nullptr);
    ~QzStateObject() override;

    void EnterState() { state_ = 1; }
    void LeaveState() { state_ = 0; }
    void Reset() { state_ = 0; }
    int IsStateActive() const { return state_; }

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

private:
    std::int32_t state_ = 0;
};

class QzCriticalSectionObject : public QzObject {
public:
    explicit QzCriticalSectionObject(const char* name = nullptr);
    ~QzCriticalSectionObject() override;

    // 1 when `object` now holds the section; 0 for null or a held section.
    int EnterCriticalSection(QzObject* object);
    // 1 when `object` held the section and freed it.
    int LeaveCriticalSection(QzObject* object);
    void Reset() { owner_ = 0; }
    QZ_ID GetOwner() const { return owner_; }

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

private:
    QZ_ID owner_ = 0;
};

class QzSynchroObject : public QzObject {
public:
    explicit QzSynchroObject(const char* name = nullptr);
    ~QzSynchroObject() override;

    void SetRendezVousNumberOfWaiters(int count) { waiters_ = count; }
    int GetRendezVousNumberOfWaiters() const { return waiters_; }
    int CanIPassRendezVous(QzObject* object);
    int GetRendezVousNumberOfArrivedObjects() const;
    QzObject* GetRendezVousArrivedObject(int index);
    int GetRendezVousNumberOfPassedObjects() const;
    void Reset();

    QZ_CLASSID GetClassID() override;
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

private:
    QzStateChunk* Write(QzStateChunk* base, QZ_CLASSID cid);
    std::int32_t waiters_ = 0;
    QzObjectArray* arrived_ = nullptr;
    QzObjectArray* passed_ = nullptr;
};

QzStateObject* CreateQzStateObject(char* name);
QzCriticalSectionObject* CreateQzCriticalSectionObject(char* name);
QzSynchroObject* CreateQzSynchroObject(char* name);
