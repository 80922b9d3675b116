/*
 * Counts how often an id occurs among one combo box's items, so that a lookup needs no walk of the
 * box. Lists rereads when the box or its entry count differs; Add keeps the counts in step.
 */
#include "layout3d/UIK3DComboIds.h"

#include "layout3d/UIK3DUtil.h"
#include "uikit/UIKSimpleControls.h"

namespace layout3d {

void ComboIds::Read(CUIKComboBox* box) {
    ids_.clear();
    box_ = box;
    entries_ = box->GetCount();
    for (int i = 0; i < entries_; ++i) ++ids_[static_cast<QZ_ID>(box->GetItemData(i))];
}

bool ComboIds::Lists(CUIKComboBox* box, QZ_ID id) {
    if (!box) return false;
    if (box != box_ || box->GetCount() != entries_) Read(box);
    return ids_.count(id) != 0;
}

int ComboIds::Add(CUIKComboBox* box, QzObject* object) {
    const int index = AddComboEntry(box, object);
    if (index < 0 || box != box_) return index;
    ++entries_;
    ++ids_[object->GetID()];
    return index;
}

}  // namespace layout3d
