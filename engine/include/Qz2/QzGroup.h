// Groups: ordered lists of behavioral objects with a cached common class.
// Each member lists its groups; the group keeps both sides in step.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzObjectArray.h"

// Holds its members in one array and keeps their common class beside it with a validity flag, so a
// change to the list that left the flag set could leave a stale class. A group is itself a
// QzBeObject, so by type it can be passed as a member of another group.
class QzGroup : public QzBeObject {
public:
    explicit QzGroup(const char* name = nullptr);
    ~QzGroup() override;

    QZ_CLASSID GetClassID() override { return QZCID_GROUP; }
    int Notify(int kind, QZ_ID id, int arg) override;
    // Copies nothing, not even the base class's part, yet answers QZ_OK: success here does not
    // mean that members were carried over.
    QZERROR Copy(QzCopyContext*) override { return QZ_OK; }
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    // The group and its scripts; its members too when `dependencies` != 0.
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;

    QZERROR AddObject(QzBeObject* obj);
    QZERROR AddObjectFront(QzBeObject* obj);
    QZERROR InsertObjectAt(QzBeObject* obj, int index);
    // A literal 0 is an int and picks this overload, index 0; nullptr picks the pointer one.
    QzBeObject* RemoveObject(int index);
    void RemoveObject(QzBeObject* obj);
    QzBeObject* GetObjectA(int index);
    int GetObjectCount() const { return members_.GetCount(); }
    void Sort(QzObjectCompare compare);
    void MoveObjectUp(QzBeObject* obj);
    void MoveObjectDown(QzBeObject* obj);
    QZERROR Clear();
    QZ_CLASSID GetCommonClassID();

private:
    QZERROR Insert(QzBeObject* obj, int where, int index);
    QZERROR ReadChunk(QzStateChunk* chunk, bool state);

    QzObjectArray members_;
    QZ_CLASSID commonClass_ = QZCID_BEOBJECT;
    // Starts at 0, so the initial QZCID_BEOBJECT above is a placeholder, not a computed answer.
    std::int32_t commonClassValid_ = 0;
};

QzGroup* CreateQzGroup(const char* name);
