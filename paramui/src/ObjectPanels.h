// What the object reference panels share between their files.
#pragma once

#include <string>

#include "Qz2/QzTypes.h"
#include "win/windows.h"

class QzParameterOut;

namespace paramui {

// The class a new filtered-object panel starts with: the class last chosen
// in any of them, the behavioral objects at first.
extern int gLastObjectFilter;

QZ_ID IdValue(QzParameterOut* p);
void WriteId(QzParameterOut* p, QZ_ID id);
// The item data of a combo box's selected entry, 0 for none.
DWORD_PTR SelectedData(HWND dialog, int control);
// The text of a combo box's selected entry (at most `max` characters).
std::string SelectedText(HWND dialog, int control, int max);
// Every class 0 to 53 that derives from the behavioral objects, by name.
void FillClassCombo(HWND combo);
// Every message type name, in index order.
void FillMessageTypes(HWND combo);

}  // namespace paramui
