// The operation rows on groups and data arrays reach them through the
// operations' link points, like every other scene class.
#include "Qz2/QzDataArray.h"
#include "Qz2/QzGroup.h"
#include "behavior/QzOperationLinks.h"

namespace qzoplink {

int GroupGetObjectCount(QzObject* group) { return static_cast<QzGroup*>(group)->GetObjectCount(); }

QzObject* GroupGetObjectA(QzObject* group, int index) { return static_cast<QzGroup*>(group)->GetObjectA(index); }

int DataArrayGetLineCount(QzObject* array) { return static_cast<QzDataArray*>(array)->GetLineCount(); }

}  // namespace qzoplink
