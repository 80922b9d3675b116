// A camera that the render context turns towards its target entity before
// every frame. The target carries entity flag QZENTITY_TARGETCAMERA while
// it is one.
#pragma once

#include <cstdint>

#include "Qz2/QzCamera.h"

enum : std::uint32_t {
    QZTARGETCAMERA_CHUNK_TARGET = 0x10000000,
};

class QzTargetCamera : public QzCamera {
public:
    explicit QzTargetCamera(const char* name = nullptr);
    ~QzTargetCamera() override;

    QZ_CLASSID GetClassID() override { return QZCID_TARGETCAMERA; }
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

    // Nothing when `target` is the camera itself; null clears the target.
    void SetTarget(Qz3dEntity* target);
    Qz3dEntity* GetTarget();
    QZ_ID GetTargetId() const { return target_; }

private:
    QZ_ID target_ = 0;
};

// Null when memory runs out.
QzTargetCamera* CreateQzTargetCamera(const char* name);
