// Places: regions of a level, an ordered list of 3D entities with a
// bounding box, the level that holds them and a default camera. Entities
// follow their place into and out of scenes.
#pragma once

#include <cstdint>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzObjectArray.h"
#include "WyBbox.h"

class QzCamera;

class QzPlace : public QzBeObject {
public:
    explicit QzPlace(const char* name = nullptr);
    ~QzPlace() override;

    QZ_CLASSID GetClassID() override { return QZCID_PLACE; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    // The place and its scripts, then every entity whatever `dependencies`.
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;

    void AddEntity(Qz3dEntity* entity);
    void RemoveEntity(Qz3dEntity* entity);
    Qz3dEntity* GetEntity(int index);
    QzObject* GetEntityObject(int index);
    int GetEntityCount() const { return entities_.GetCount(); }
    QzLevel* GetLevel();
    void SetLevel(QzLevel* level);
    QzCamera* GetDefaultCamera();
    void SetDefaultCamera(QzCamera* camera);
    void GetCurrentBoundingBox(WyBbox* out) const;
    void ComputeBoundingBox();

private:
    QZERROR ReadChunk(QzStateChunk* chunk, bool state);

    QzObjectArray entities_;
    WyBbox box_;
    QZ_ID level_ = 0;
    QZ_ID camera_ = 0;
};

QzPlace* CreateQzPlace(const char* name);
