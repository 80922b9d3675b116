// The built-in operation rows that read curves, run on a real curve.
#include <cstdint>
#include <cstring>

#include "CurveIkTestSupport.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzOperations.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzParameterOperation.h"

namespace curveiktest {
namespace {

QzGUID Type(const char* name) { return QzGetParameterManager()->ParameterNameToGuid(name); }

// Links an operation input to a new source holding `value`.
template <typename T>
void Feed(QzParameterIn* in, const char* type, T value) {
    // The byte count comes from T, so the argument's type must match the named parameter type:
    // curves and integers go in as 32-bit values, which is why Id() casts the object id.
    QzParameterOut* src = CreateQzParameterOut(nullptr, Type(type));
    src->SetValue(&value, static_cast<int>(sizeof value));
    in->SetDirectSource(src);
}

// Builds a straight path of 10 units: two points, the first marked linear. The curve is raised to
// y = 2 only after the points have joined, so world positions differ from the coordinates given to
// the points. TearDown runs while engine_ is still alive, as the member is destroyed later.
class CurveOperations : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        curve = CreateQzCurve("ops");
        const float xs[] = {0.0f, 10.0f};
        for (int i = 0; i < 2; ++i) {
            QzCurvePoint* p = CreateQzCurvePoint(i ? "ops1" : "ops0");
            p->SetPosition(xs[i], 0.0f, 0.0f);
            curve->AddControlPoint(p);
        }
        curve->GetControlPoint(0)->SetLinear(1);
        curve->SetPosition(0.0f, 2.0f, 0.0f);
    }
    void TearDown() override { QzDestroyObject(curve); }
    std::int32_t Id() const { return static_cast<std::int32_t>(curve->GetID()); }
    QzCurve* curve = nullptr;
};

TEST_F(CurveOperations, LengthPositionAndPointRows) {
    QzParameterOperation* length =
        CreateQzParameterOperation("len", QZOP_GET_LENGTH, Type("Float"), Type("Curve"), Type("Null Param"));
    Feed(length->GetInParameter1(), "Curve", Id());
    length->DoOperation();
    float l = 0.0f;
    length->GetOutParameter()->GetValue(&l, 0);
    EXPECT_FLOAT_EQ(l, 10.0f);

    // This row takes the fraction first and the curve second. A quarter of the 10-unit path gives
    // x = 2.5, and y = 2 comes from the curve's own position.
    QzParameterOperation* position =
        CreateQzParameterOperation("pos", QZOP_GET_CURVE_POSITION, Type("Vector"), Type("Float"), Type("Curve"));
    Feed(position->GetInParameter1(), "Float", 0.25f);
    Feed(position->GetInParameter2(), "Curve", Id());
    position->DoOperation();
    WyVector p;
    position->GetOutParameter()->GetValue(&p, 0);
    ExpectNear(p, 2.5f, 2.0f, 0.0f);

    // The curve point comes out as a 32-bit object id, not a pointer, and the index counts from
    // zero, so 1 is the last point.
    QzParameterOperation* point =
        CreateQzParameterOperation("pt", QZOP_GET_CURVE_POINT, Type("Curve Point"), Type("Curve"), Type("Integer"));
    Feed(point->GetInParameter1(), "Curve", Id());
    Feed(point->GetInParameter2(), "Integer", std::int32_t{1});
    point->DoOperation();
    std::int32_t id = 0;
    point->GetOutParameter()->GetValue(&id, 0);
    EXPECT_EQ(static_cast<QZ_ID>(id), curve->GetControlPoint(1)->GetID());
}

}  // namespace
}  // namespace curveiktest
