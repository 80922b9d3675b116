// Helpers the parameter classes share.
#pragma once

#include <string>

#include "Qz2/QzParameter.h"

// 1 for a class id that derives from QzObject (an object type's class);
// 0 for plain values and for enum, flags and structure kinds.
bool QzParamIsObjectClass(QZ_CLASSID cid);
// The link rule of destinations and sources: related types, and related
// classes for object types. `mine` is the type of the side that checks.
QZERROR QzParamCheckLink(int mine, int other);
// 1 for the "String" type and the types derived from it, whose values
// readers take up to their terminating zero.
bool QzParamIsText(int type);
// The type's name, or "Unknown Type" for an index no type has.
std::string QzParamTypeName(int type);
// Whether a parameter of type `held` can stand where a parameter of type
// `declared` is expected: the same type, or one the link rule lets meet it
// whose values have the same size and are kept the same way, so that a
// reader's buffer for the declared type holds them. The "Null Param" type
// takes any.
bool QzParamTypeFits(int held, int declared);
// The object as an output (or local) parameter, or as an input parameter;
// null for objects of other classes.
QzParameterOut* QzParamAsOut(QzObject* object);
QzParameterIn* QzParamAsIn(QzObject* object);
// A new chunk of `cid` open for writing, holding the base object's chunk.
QzStateChunk* QzParamBeginChunk(QZ_CLASSID cid, QzStateChunk* base);
