// A control point of a 3D curve: a 3D entity placed as a child of its
// curve, carrying the tension, continuity and bias of the tangent rule, its
// two tangents, its distance along the path and the positions the curve
// last computed for it. Moving the point, or changing one of its values,
// makes the curve compute everything again.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"
#include "WyVector.h"

class QzCurve;

// Identifiers of the curve point's state chunk.
enum : std::uint32_t {
    QZCURVEPOINT_CHUNK_CURVE = 0x10000000,     // curve id, not-TCB, linear, world position
    QZCURVEPOINT_CHUNK_TCB = 0x20000000,       // tension, continuity, bias
    QZCURVEPOINT_CHUNK_TANGENTS = 0x40000000,  // first tangent, second tangent
    QZCURVEPOINT_CHUNK_POSITION = 0x80000000,  // position in the curve's frame
};

class QzCurvePoint : public Qz3dEntity {
public:
    explicit QzCurvePoint(const char* name = nullptr);
    ~QzCurvePoint() override;

    QZ_CLASSID GetClassID() override { return QZCID_CURVEPOINT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    // Each movement does the entity's work, then updates the curve.
    using Qz3dEntity::AddScale;
    using Qz3dEntity::Rotate;
    using Qz3dEntity::SetPosition;
    using Qz3dEntity::SetScale;
    using Qz3dEntity::Translate;
    void Rotate(WyVector* axis, float angle, Qz3dEntity* ref = nullptr, int keepChildren = 0) override;
    void Translate(WyVector* v, Qz3dEntity* ref = nullptr, int keepChildren = 0) override;
    void AddScale(WyVector* s, int keepChildren = 0) override;
    void SetPosition(WyVector* pos, Qz3dEntity* ref = nullptr, int keepChildren = 0) override;
    void SetOrientation(WyVector* dir, WyVector* up, WyVector* right = nullptr, Qz3dEntity* ref = nullptr,
                        int keepChildren = 0) override;
    void SetQuaternion(WyQuaternion* q, Qz3dEntity* ref = nullptr, int keepChildren = 0) override;
    // Scaling a point does not move it: no update.
    void SetScale(WyVector* s, int keepChildren = 0) override;
    int ConstructWorldMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat) override;
    int ConstructWorldMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                               float sign) override;
    int ConstructLocalMatrix(WyVector* pos, WyVector* scale, WyQuaternion* quat) override;
    int ConstructLocalMatrixEx(WyVector* pos, WyVector* scale, WyQuaternion* quat, WyQuaternion* shear,
                               float sign) override;

    // A curve makes the point its child (world position kept); null only
    // forgets the curve.
    void SetCurve(QzCurve* curve);
    QzCurve* GetCurve();
    QZ_ID GetCurveId() const { return curve_; }

    void SetTension(float t);
    float GetTension() const { return tension_; }
    void SetContinuity(float c);
    float GetContinuity() const { return continuity_; }
    void SetBias(float b);
    float GetBias() const { return bias_; }
    void SetLinear(int linear);
    int IsLinear() const { return linear_; }
    // Without the tangent rule the stored tangents are used as they are.
    void UseTCB(int use) { notTcb_ = use ? 0 : 1; }
    int IsTCB() const { return notTcb_ ? 0 : 1; }

    // Either vector may be null (skipped). No update.
    void SetTangents(const WyVector* first, const WyVector* second);
    void GetTangents(WyVector* first, WyVector* second) const;

    float GetLength() const { return length_; }
    void SetLength(float length) { length_ = length; }

    // Written by the curve's Update.
    const WyVector& GetCurvePosition() const { return position_; }
    void SetCurvePosition(const WyVector& p) { position_ = p; }
    const WyVector& GetFittedPosition() const { return fitted_; }
    void SetFittedPosition(const WyVector& p) { fitted_ = p; }

    // The curve's Update; 0.
    int NotifyUpdate();

private:
    void UpdateCurve();
    void CopyValuesInto(QzCurvePoint* target) const;

    QZ_ID curve_ = 0;
    float tension_ = 0.0f;
    float continuity_ = 0.0f;
    float bias_ = 0.0f;
    float length_ = 0.0f;
    WyVector position_;
    WyVector first_;
    WyVector second_;
    WyVector fitted_;
    std::int32_t notTcb_ = 0;
    std::int32_t linear_ = 0;
};

QzCurvePoint* CreateQzCurvePoint(const char* name);
