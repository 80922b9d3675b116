// A light that the render context turns towards its target entity before
// every frame, unless it is a point light. The target carries entity flag
// QZENTITY_TARGETLIGHT while it is one.
#pragma once

#include <cstdint>

#include "Qz2/QzLight.h"

enum : std::uint32_t {
    QZTARGETLIGHT_CHUNK_TARGET = 0x80000000u,
};

class QzTargetLight : public QzLight {
public:
    explicit QzTargetLight(const char* name = nullptr);
    ~QzTargetLight() override;

    QZ_CLASSID GetClassID() override { return QZCID_TARGETLIGHT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    // Copying through a copy context copies nothing and answers 0.
    QZERROR Copy(QzCopyContext* context) override;
    // Also copies the target, naming the copy `name` + "_target".
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void AddToScene(QzScene* scene, int dependencies) override;
    void RemoveFromScene(QzScene* scene, int dependencies) override;

    // Nothing when `target` is the light itself; null clears the target.
    void SetTarget(Qz3dEntity* target);
    Qz3dEntity* GetTarget();
    QZ_ID GetTargetId() const { return target_; }

private:
    QZ_ID target_ = 0;
};

// Null when memory runs out.
QzTargetLight* CreateQzTargetLight(const char* name);
