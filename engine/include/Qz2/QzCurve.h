// A smooth 3D path through an ordered list of control points: a cubic
// Hermite segment between each two neighbouring points, with tangents from
// the tension/continuity/bias rule, optional straight segments, an optional
// closing segment and a fitting coefficient that pulls each point towards
// the middle of its neighbours. The curve knows its length, answers the
// position and direction at a fraction of it, and shows the path as a line
// mesh (its current mesh).
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"

class QzCurvePoint;
class QzObjectArray;

// Identifiers of the curve's state chunk.
enum : std::uint32_t {
    QZCURVE_CHUNK_FITTING = 0x400000,
    QZCURVE_CHUNK_POINTS = 0x800000,
    QZCURVE_CHUNK_STEPS = 0x1000000,
    QZCURVE_CHUNK_OPEN = 0x2000000,
    // Only in SaveState: each point's own state as a sub-chunk.
    QZCURVE_CHUNK_POINTSTATES = 0xFF000000,
};

class QzCurve : public Qz3dEntity {
public:
    explicit QzCurve(const char* name = nullptr);
    ~QzCurve() override;

    QZ_CLASSID GetClassID() override { return QZCID_CURVE; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;
    void PreSave(QzFile* file, std::uint32_t flags) override;
    void Show(int show = 1) override;

    // Control points.
    QZERROR AddControlPoint(QzCurvePoint* point);
    QZERROR InsertControlPoint(QzCurvePoint* before, QzCurvePoint* point);
    QZERROR RemoveControlPoint(QzCurvePoint* point, int all = 0);
    QZERROR RemoveAllControlPoints();
    int GetControlPointCount() const;
    QzCurvePoint* GetControlPoint(int index);
    int GetControlPointIndex(QzCurvePoint* point);

    void Open();
    void Close();
    int IsOpen() const { return open_; }
    QZERROR SetStepCount(int steps);
    int GetStepCount() const { return steps_; }
    void SetFittingCoeff(float f);
    float GetFittingCoeff() const { return fitting_; }
    void SetColor(std::uint32_t argb);
    std::uint32_t GetColor() const { return color_; }
    float GetLength() const { return length_; }

    // Position and (optional, normalised) direction at fraction t of the
    // length: GetPos in world coordinates, GetLocalPos in the curve's frame.
    // -1 with fewer than two points or a null position.
    QZERROR GetPos(float t, WyVector* pos, WyVector* dir = nullptr);
    QZERROR GetLocalPos(float t, WyVector* pos, WyVector* dir = nullptr);

    QZERROR GetTangents(int index, WyVector* first, WyVector* second);
    QZERROR GetTangents(QzCurvePoint* point, WyVector* first, WyVector* second);
    // Chooses the point's bias so that its two tangents sum to first + second
    // on the axis where they differ most.
    QZERROR SetTangents(int index, WyVector* first, WyVector* second);
    QZERROR SetTangents(QzCurvePoint* point, WyVector* first, WyVector* second);

    // Neighbour of index i, wrapping on a closed curve and clamping on an
    // open one.
    int GetNeighbourIndex(int i) const;

    QZERROR Update();
    QZERROR CreateLineMesh();
    QZERROR UpdateMesh();

private:
    QzCurvePoint* PointAt(int index);
    int PointIndex(QzCurvePoint* point);
    void CopySettingsInto(QzCurve* target);

    QzObjectArray* points_ = nullptr;
    std::int32_t open_ = 1;
    float length_ = 0.0f;
    std::int32_t steps_ = 100;
    float fitting_ = 0.0f;
    std::uint32_t color_ = 0xFFFFFFFF;
    QZ_ID lineMesh_ = 0;  // the line mesh this curve made
};

QzCurve* CreateQzCurve(const char* name);
