// Object cast helpers shared by the curve and curve point sources.
#pragma once

#include "Qz2/QzClassTable.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"

namespace qzcurve {

inline QzCurve* AsCurve(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_CURVE)) ? static_cast<QzCurve*>(o) : nullptr;
}

inline QzCurvePoint* AsPoint(QzObject* o) {
    return (o && QzIsChildClassOf(o, QZCID_CURVEPOINT)) ? static_cast<QzCurvePoint*>(o) : nullptr;
}

}  // namespace qzcurve
