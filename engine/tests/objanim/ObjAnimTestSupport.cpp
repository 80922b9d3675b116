/*
 * Builds the entities, animations and meshes that the object-animation tests share, and compares
 * vectors and matrices within a tolerance. The builders record a test failure when a creation
 * fails but still return the pointer, so the test goes on with null. An entity passed to a builder
 * is linked to the new object at once.
 */
#include "ObjAnimTestSupport.h"

#include <cmath>

#include "Qz2/QzEngine.h"

namespace objanimtest {

Qz3dEntity* ObjAnimTest::NewEntity(const char* name) {
    Qz3dEntity* e = CreateQz3dEntity(name);
    EXPECT_NE(e, nullptr);
    // Written so that a failed creation records a second failure here and does not read through
    // null.
    EXPECT_NE(e ? e->GetWyMoveable() : nullptr, nullptr);
    return e;
}

QzObjectAnimation* ObjAnimTest::NewAnimation(const char* name, Qz3dEntity* entity) {
    QzObjectAnimation* a = CreateQzObjectAnimation(name);
    EXPECT_NE(a, nullptr);
    if (a && entity) a->Set3dEntity(entity);
    return a;
}

QzMesh* ObjAnimTest::NewMesh(Qz3dEntity* entity, int count) {
    QzMesh* m = CreateQzMesh("mesh");
    EXPECT_NE(m, nullptr);
    if (!m) return nullptr;
    m->SetLitMode(WYMESH_LITMODE_LIT);
    EXPECT_EQ(m->SetVertexCount(count), QZ_OK);
    for (int i = 0; i < count; ++i) {
        WyVector p(static_cast<float>(i), 0.0f, 0.0f);
        m->SetVertexPosition(i, &p);
    }
    // The two faces use vertices 0 to 3, so a smaller mesh stays without faces.
    if (count >= 4) {
        EXPECT_EQ(m->SetFaceCount(2), QZ_OK);
        m->SetFaceVertexIndex(0, 0, 1, 2);
        m->SetFaceVertexIndex(1, 1, 3, 2);
    }
    if (entity) entity->SetCurrentMesh(m);
    return m;
}

WyMatrix LocalOf(Qz3dEntity* e) {
    WyMatrix m;
    e->GetLocalMatrix(m);
    return m;
}

::testing::AssertionResult NearVector(const WyVector& a, const WyVector& b, float eps) {
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

::testing::AssertionResult NearMatrix(const WyMatrix& a, const WyMatrix& b, float eps) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a.m[r][c] - b.m[r][c]) > eps)
                return ::testing::AssertionFailure()
                       << "element [" << r << "][" << c << "]: " << a.m[r][c] << " vs " << b.m[r][c];
    return ::testing::AssertionSuccess();
}

}  // namespace objanimtest
