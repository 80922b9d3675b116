// Boolean results: logic, comparisons, string tests and the class test.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Qz2/QzClassTable.h"
#include "behavior/QzOperationsFunctions.h"
#include "behavior/QzOperationsPrivate.h"

namespace qzop {

namespace {
// Computes Boolean operation results from one or two input parameters and stores them as 32-bit
// integers. Each row reads its operands through typed readers such as B, I, F, Text or Vec,
// applies one test and writes the answer, mostly through PutB, which turns the C++ bool into
// exactly 1 or 0. The rows share no state of their own here, and the suffix letters of the
// comparison rows give the operand types in order.
void PutB(QzParameterOut* out, bool v) { Put<std::int32_t>(out, v ? 1 : 0); }
}  // namespace

// Operands are tested against zero before being combined, so 2 and 4 give 1, where a bitwise and
// would give 0.
void BoolAnd(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, B(a) != 0 && B(b) != 0); }
void BoolOr(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, B(a) != 0 || B(b) != 0); }
void BoolXor(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Put<std::int32_t>(o, static_cast<std::int32_t>(B(a) ^ B(b)));
}
void BoolEqualBB(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, B(a) == B(b)); }
// Also "Opposite" of a Boolean.
void BoolNot(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutB(o, B(a) == 0); }
void BoolSetBoolean(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { Put<std::int32_t>(o, B(a)); }
void BoolSetInteger(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutB(o, I(a) != 0); }
// No truncation to integer takes place: 0.25 gives 1. Negative zero gives 0 and NaN gives 1.
void BoolSetFloat(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) { PutB(o, F(a) != 0.0f); }
void BoolRandom(QzParameterOut* o, QzParameterIn* a, QzParameterIn*) {
    Put<std::int32_t>(o, Rand() & 1);
    Redraw(a);
}

// Numeric comparisons; mixed rows compare exactly in double precision.
void BoolEqualFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, F(a) == F(b)); }
// Float cannot hold every 32-bit integer, but double can. 16777217 against 16777216.0f gives 0
// here, whereas converting the integer to float would round it and give 1.
void BoolEqualIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, static_cast<double>(I(a)) == F(b)); }
// Also "Equal" of two Basic Object values: the 32-bit ids compared, the
// objects not looked up.
void BoolEqualII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, I(a) == I(b)); }
void BoolNotEqualFF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, F(a) != F(b)); }
void BoolNotEqualIF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    PutB(o, static_cast<double>(I(a)) != F(b));
}
void BoolNotEqualII(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, I(a) != I(b)); }

// Generates four rows per relation. Unlike equality, an ordering is not symmetric, so FI and IF
// both exist. Integer pairs are compared as integers, and mixed pairs are widened to double.
#define QZOP_COMPARE(Name, rel)                                                                            \
    void Bool##Name##FF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, F(a) rel F(b)); } \
    void Bool##Name##FI(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {                           \
        PutB(o, static_cast<double>(F(a)) rel static_cast<double>(I(b)));                                  \
    }                                                                                                      \
    void Bool##Name##IF(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {                           \
        PutB(o, static_cast<double>(I(a)) rel static_cast<double>(F(b)));                                  \
    }                                                                                                      \
    void Bool##Name##II(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) { PutB(o, I(a) rel I(b)); }
// With a = 3 and b = 2.5f, BoolInferiorIF tests 3.0 < 2.5 and gives 0, while BoolSuperiorIF gives
// 1. If either float is NaN, all four relations give 0.
QZOP_COMPARE(Inferior, <)
QZOP_COMPARE(Superior, >)
QZOP_COMPARE(InferiorOrEqual, <=)
QZOP_COMPARE(SuperiorOrEqual, >=)
#undef QZOP_COMPARE

void BoolEqualSS(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::size_t la = 0, lb = 0;
    const char* ta = Text(a, &la);
    const char* tb = Text(b, &lb);
    // The views carry the lengths reported by Text, so the comparison covers exactly that many
    // bytes and is case-sensitive.
    PutB(o, std::string_view(ta, la) == std::string_view(tb, lb));
}
void BoolContainString(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    std::size_t la = 0, lb = 0;
    const char* ta = Text(a, &la);
    const char* tb = Text(b, &lb);
    // Looks for b inside a, so the operand order matters: "engine" and "gin" give 1, swapped they
    // give 0. An empty b is found in every text.
    PutB(o, std::string_view(ta, la).find(std::string_view(tb, lb)) != std::string_view::npos);
}
void BoolEqualVV(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyVector x = Vec(a), y = Vec(b);
    // Exact comparison per component without tolerance; 0.0 equals -0.0, and a NaN component makes
    // the result 0.
    PutB(o, x.x == y.x && x.y == y.y && x.z == y.z);
}
void BoolEqualV2V2(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    Wy2DVector x = Vec2(a), y = Vec2(b);
    PutB(o, x.x == y.x && x.y == y.y);
}
// Equality of all 64 bytes, as every other "Equal" row answers 1 for equal
// values.
void BoolEqualMM(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    WyMatrix x = Mat(a), y = Mat(b);
    // Comparing bytes differs from comparing floats: 0.0 and -0.0 count as different, and
    // identical NaN patterns count as equal.
    PutB(o, std::memcmp(&x, &y, sizeof x) == 0);
}
void BoolIsDerivedFrom(QzParameterOut* o, QzParameterIn* a, QzParameterIn* b) {
    QzObject* x = Obj(a);
    QzObject* y = Obj(b);
    // With either object absent the output is left unwritten rather than set to 0.
    if (!x || !y) return;
    // The object b only supplies a class to test against; its own contents do not matter.
    PutB(o, QzIsChildClassOf(x, y->GetClassID()) != 0);
}

}  // namespace qzop
