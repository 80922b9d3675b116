// Helpers the parameter classes share.
#pragma once

#include "Qz2/QzParameter.h"

// 1 for a class id that derives from QzObject (an object type's class);
// 0 for plain values and for enum, flags and structure kinds.
bool QzParamIsObjectClass(QZ_CLASSID cid);
// The link rule of destinations and sources: related types, and related
// classes for object types. `mine` is the type of the side that checks.
QZERROR QzParamCheckLink(int mine, int other);
// The object as an output (or local) parameter, or as an input parameter;
// null for objects of other classes.
QzParameterOut* QzParamAsOut(QzObject* object);
QzParameterIn* QzParamAsIn(QzObject* object);
// A new chunk of `cid` open for writing, holding the base object's chunk.
QzStateChunk* QzParamBeginChunk(QZ_CLASSID cid, QzStateChunk* base);
