// Convex models of meshes and the distance between two placed hulls
// (Gilbert-Johnson-Keerthi with Johnson's sub-algorithm, double precision).
#pragma once

#include <memory>
#include <vector>

#include "Qz2/QzCollisionGeometry.h"
#include "WyMatrix.h"

// Placement of a shape: world = p x M3 + T, from a 4x4 float world matrix
// (rows 0-2: the 3x3 part, row 3: the translation).
struct ConvexTransform {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    ConvexTransform() = default;
    explicit ConvexTransform(const WyMatrix& world);
    void Apply(const double p[3], double out[3]) const;
    // The local direction whose support point maps to the world support
    // point in direction d: M3 applied to d as a column.
    void LocalDirection(const double d[3], double out[3]) const;
};

class ConvexShape {
public:
    virtual ~ConvexShape() = default;
    // The point (own frame) with the largest dot product with d.
    virtual void Support(const double d[3], double out[3]) const = 0;
    // Axis-aligned bounds in the transformed frame, from six support queries.
    virtual void Bounds(const ConvexTransform& t, double centre[3], double halfExtents[3]) const;
};

// A shape over indexed points. The points are reached through a holder (a
// pointer to the array's pointer) so that the array can be replaced without
// touching the shape; the shape keeps its own copy of the indices.
class ConvexIndexedShape : public ConvexShape {
public:
    ConvexIndexedShape(const double* const* pointsHolder, const int* indices, int count);
    int Count() const { return static_cast<int>(indices_.size()); }
    const double* Point(int i) const { return *holder_ + 3 * static_cast<std::ptrdiff_t>(indices_[i]); }

protected:
    const double* const* holder_;
    std::vector<int> indices_;
};

// Support by a scan in index order; the first point of largest dot product wins.
class ConvexPointSet : public ConvexIndexedShape {
public:
    using ConvexIndexedShape::ConvexIndexedShape;
    void Support(const double d[3], double out[3]) const override;
};

// One per mesh: its distinct vertex positions (closer than 0.0001 counts
// as the same) in order of first appearance.
struct ConvexMeshModel {
    std::vector<double> points;  // 3 doubles per point
    std::vector<int> indices;    // 0 .. k-1
    const double* holder = nullptr;
    std::unique_ptr<ConvexPointSet> shape;

    ConvexMeshModel() = default;
    ConvexMeshModel(const ConvexMeshModel&) = delete;
    ConvexMeshModel& operator=(const ConvexMeshModel&) = delete;
    int PointCount() const { return static_cast<int>(indices.size()); }
};

class QzMesh;

// The model of a mesh, from the positions it draws (those its faces
// join; for a patch mesh its tessellation, not its control points); null
// for a null mesh.
std::unique_ptr<ConvexMeshModel> BuildConvexMeshModel(QzMesh* mesh);
// The same over bare arrays; null for a null vertex array with a nonzero count.
std::unique_ptr<ConvexMeshModel> BuildConvexMeshModel(const QzCollisionMesh& mesh);
std::unique_ptr<ConvexMeshModel> BuildConvexMeshModel(const WyVector* positions, int count);

// Distance between the two transformed hulls; pa and pb receive the closest
// points, each in its own shape's frame. Overlapping hulls give a distance
// near 0. When the first support points already coincide the distance is 0
// and those points are the closest points.
double ConvexDistance(const ConvexShape* a, const ConvexShape* b, const ConvexTransform* ta, const ConvexTransform* tb,
                      double pa[3], double pb[3]);
