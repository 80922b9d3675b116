// Geometric part of the impact description.
#include "Qz2/QzCollisionImpact.h"

#include "Qz2/QzCollisionQueries.h"
#include "QzCollisionMath.h"

namespace {

// Yields -1 for a side without a mesh, which the caller's range tests read as "none found". The
// point is taken into the mesh's own frame, so no vertex has to be transformed.
int NearestVertexTo(const QzImpactSide& side, const WyVector& worldPoint) {
    if (!side.mesh) return -1;
    return QzCollisionQueries::NearestVertex(*side.mesh, Xform(side.inverseWorld, worldPoint));
}

int NearestFaceTo(const QzImpactSide& side, const WyVector& worldPoint) {
    if (!side.mesh) return -1;
    return QzCollisionQueries::NearestFace(*side.mesh, Xform(side.inverseWorld, worldPoint));
}

}  // namespace

void QzFillImpactGeometry(std::uint32_t flags, const QzImpactSide& touching, const QzImpactSide& touched,
                          const WyVector& faceReference, ImpactDesc& impact) {
    if (flags & QZ_IMPACT_TOUCHEDVERTEX) impact.touchedVertex = NearestVertexTo(touched, touching.barycentre);
    // The impact point is built from the touching vertex, so asking for the point alone also
    // writes touchingVertex.
    if (flags & (QZ_IMPACT_TOUCHINGVERTEX | QZ_IMPACT_IMPACTPOINT))
        impact.touchingVertex = NearestVertexTo(touching, touched.barycentre);
    if (flags & (QZ_IMPACT_TOUCHEDFACE | QZ_IMPACT_IMPACTPOINT | QZ_IMPACT_IMPACTNORMAL))
        impact.touchedFace = NearestFaceTo(touched, faceReference);
    if (flags & QZ_IMPACT_TOUCHINGFACE) impact.touchingFace = NearestFaceTo(touching, touched.barycentre);

    // Stays false for the -1 of a side without a mesh, so no face is read by a bad index;
    // impactPoint and impactNormal then keep what the caller put in them.
    const bool face = touched.mesh && impact.touchedFace >= 0 && impact.touchedFace < touched.mesh->faceCount &&
                      touched.mesh->FaceValid(impact.touchedFace);
    if ((flags & QZ_IMPACT_IMPACTPOINT) && face && touching.mesh && impact.touchingVertex >= 0) {
        // The touching vertex in the touched entity's frame, dropped on the
        // touched face's plane, back to world.
        const WyVector world = Xform(touching.world, touching.mesh->Vertex(impact.touchingVertex));
        // The projection works on untransformed mesh data, hence the trip from touching frame to
        // world to touched frame and back.
        const WyVector local = Xform(touched.inverseWorld, world);
        impact.impactPoint =
            Xform(touched.world, QzCollisionQueries::ProjectOnFace(*touched.mesh, impact.touchedFace, local));
    }
    if ((flags & QZ_IMPACT_IMPACTNORMAL) && face) {
        WyVector n;
        const WyVector stored = touched.mesh->FaceNormal(impact.touchedFace);
        Wy3DRotateVector(n, touched.world, stored);
        // A scale in the touched world matrix changes the length of the rotated normal, so it is
        // brought back to unit length.
        impact.impactNormal = Normalize(n);
    }
    // Needs convex shapes on both sides but no face or vertex; without them the distance and both
    // closest points are left as they were.
    if ((flags & QZ_IMPACT_DISTANCE) && touching.convex && touched.convex && touching.convex->shape &&
        touched.convex->shape) {
        const ConvexTransform ta(touching.world), tb(touched.world);
        double pa[3], pb[3];
        const double d = ConvexDistance(touching.convex->shape.get(), touched.convex->shape.get(), &ta, &tb, pa, pb);
        impact.distance = static_cast<float>(d);
        // The first shape given to ConvexDistance is the touching side, so pa belongs to the
        // entity and pb to the obstacle.
        impact.closestPointOnEntity =
            WyVector(static_cast<float>(pa[0]), static_cast<float>(pa[1]), static_cast<float>(pa[2]));
        impact.closestPointOnObstacle =
            WyVector(static_cast<float>(pb[0]), static_cast<float>(pb[1]), static_cast<float>(pb[2]));
    }
}
