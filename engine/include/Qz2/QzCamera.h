// The entity that carries the settings of a view: field of view, clipping
// planes, projection type, orthographic zoom and aspect ratio. A camera
// only holds numbers; a render context whose viewpoint follows it copies
// them into the device's projection and marks them up to date.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"

// Identifiers of the camera's part of a state chunk; SaveState writes
// those whose bit is set in its flags.
enum : std::uint32_t {
    QZCAMERA_CHUNK_FOV = 0x400000,
    QZCAMERA_CHUNK_PROJECTION = 0x800000,
    QZCAMERA_CHUNK_ZOOM = 0x1000000,
    QZCAMERA_CHUNK_ASPECT = 0x2000000,
    QZCAMERA_CHUNK_PLANES = 0x4000000,
};

// Projection types; any value other than perspective is orthographic.
enum : int {
    QZPROJECTION_PERSPECTIVE = 1,
    QZPROJECTION_ORTHOGRAPHIC = 2,
};

class QzCamera : public Qz3dEntity {
public:
    explicit QzCamera(const char* name = nullptr);
    ~QzCamera() override;

    QZ_CLASSID GetClassID() override { return QZCID_CAMERA; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    // Every setter clears the settings-up-to-date mark, even when the value
    // does not change; no value is checked.
    void SetFov(float fov);
    float GetFov() const { return fov_; }
    void SetFrontPlane(float front);
    float GetFrontPlane() const { return frontPlane_; }
    void SetBackPlane(float back);
    float GetBackPlane() const { return backPlane_; }
    void SetProjectionType(int type);
    int GetProjectionType() const { return projectionType_; }
    void SetOrthographicZoom(float zoom);
    float GetOrthographicZoom() const { return orthographicZoom_; }
    void SetAspectRatio(int width, int height);
    void GetAspectRatio(int& width, int& height) const {
        width = aspectWidth_;
        height = aspectHeight_;
    }

    // Set by the render context once it has copied the settings.
    void MarkSettingsUpToDate(int upToDate) { upToDate_ = upToDate; }
    int AreSettingsUpToDate() const { return upToDate_; }

    // Turns the camera about its own viewing axis.
    void Roll(float angle);
    // Keeps direction and position and puts the up axis in the vertical
    // plane through the direction.
    void ResetRoll();

private:
    void ReadCameraPart(QzStateChunk* chunk);

    float fov_ = 0.5f;
    float frontPlane_ = 1.0f;
    float backPlane_ = 4000.0f;
    int projectionType_ = QZPROJECTION_PERSPECTIVE;
    float orthographicZoom_ = 1.0f;
    int aspectWidth_ = 4;
    int aspectHeight_ = 3;
    int upToDate_ = 0;
};

// Null when memory runs out.
QzCamera* CreateQzCamera(const char* name);
