// Functions of the built-in parameter types that the parameter manager puts
// into the records of enums, flags and structures, and the table of the
// built-in enums.
#pragma once

#include "Qz2/QzParameterManager.h"

int QzEnumStringFunction(QzParameterOut* parameter, char* text, int mode);
int QzFlagsStringFunction(QzParameterOut* parameter, char* text, int mode);
QZERROR QzStructCreateFunction(QzParameterOut* parameter);
void QzStructDeleteFunction(QzParameterOut* parameter);
void QzStructSaveLoadFunction(QzParameterOut* parameter, QzStateChunk** chunk, int mode);
int QzStructStringFunction(QzParameterOut* parameter, char* text, int mode);

struct QzBuiltInEnum {
    QzGUID guid;
    const char* name;
    const char* text;
};
int QzBuiltInEnumCount();
const QzBuiltInEnum& QzBuiltInEnumAt(int index);
