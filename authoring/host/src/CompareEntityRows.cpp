// The row comparison of entity lists, which the mesh setup's channel list
// sorts with.
#include <strings.h>

#include <cstdint>

#include "Qz2/QzObject.h"
#include "host/EntityRows.h"
#include "uikit/UIKEntityListCtrl.h"

namespace {

constexpr std::uint32_t kRowFirst = 0x400;

const char* RowName(const CUIKListRow* row) {
    if (row->flags & UIK_ROW_OBJECT) {
        QzObject* object = QzGetObject(row->object);
        return object && object->GetName() && object->GetName()[0] ? object->GetName() : nullptr;
    }
    const char* text = row->text;
    return text && text[0] ? text : nullptr;
}

}  // namespace

int CompareEntityRows(const void* a, const void* b) {
    const CUIKListRow* x = *static_cast<CUIKListRow* const*>(a);
    const CUIKListRow* y = *static_cast<CUIKListRow* const*>(b);
    const bool fx = (x->flags & kRowFirst) != 0, fy = (y->flags & kRowFirst) != 0;
    if (fx != fy) return fx ? -1 : 1;
    const char* nx = RowName(x);
    const char* ny = RowName(y);
    // A missing name sorts first, the same way whatever the rows' addresses.
    if (!nx || !ny) return (nx ? 1 : 0) - (ny ? 1 : 0);
    return strcasecmp(nx, ny);
}
