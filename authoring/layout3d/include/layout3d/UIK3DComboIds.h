// Which object ids a combo box of a layout view carries as its entries'
// data words. Whether an id is listed is then answered without asking the
// box for each entry in turn, a message to the control each: adding many
// cameras one at a time, each only when not listed yet, asked the camera
// list for every entry at every camera.
#pragma once

#include <unordered_map>

#include "Qz2/QzTypes.h"

class CUIKComboBox;
class QzObject;

namespace layout3d {

class ComboIds {
public:
    // Whether an entry of the box has the id as its data word. The box's
    // entries are read again when they are not those known: another box,
    // another entry count, or told changed by Forget.
    bool Lists(CUIKComboBox* box, QZ_ID id);
    // The object added to the box under its display name (AddComboEntry)
    // and counted; the entry's index, or -1.
    int Add(CUIKComboBox* box, QzObject* object);
    // Entries left the box or were replaced: they are read again at the
    // next look-up. Entries added elsewhere need no word: the count tells.
    void Forget() { box_ = nullptr; }

private:
    void Read(CUIKComboBox* box);

    CUIKComboBox* box_ = nullptr;
    int entries_ = 0;
    std::unordered_map<QZ_ID, int> ids_;
};

}  // namespace layout3d
