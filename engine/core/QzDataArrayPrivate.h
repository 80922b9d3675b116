// Shared between the data array's files: the column functions chosen by
// type and the comparison state they read.
#pragma once

#include "Qz2/QzDataArray.h"

namespace qzdataarray {

// Sets the line comparison and the cell test of the column's type.
void BindColumn(QzDataArray::Column& column);

// Length of the text a parameter writes, for a buffer of that size plus
// one; 0 when it writes nothing.
int ParameterTextLength(QzParameterOut* parameter);

// What a cell of a text or a parameter column holds.
inline char* Text(QzArrayCell cell) { return reinterpret_cast<char*>(cell); }
inline QzParameterOut* Parameter(QzArrayCell cell) { return reinterpret_cast<QzParameterOut*>(cell); }

}  // namespace qzdataarray
