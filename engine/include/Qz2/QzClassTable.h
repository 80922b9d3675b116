// The class table: names, parents, type GUIDs and derivation of the
// engine's classes, filled once when the library loads.
#pragma once

#include "Qz2/QzTypes.h"

void QzRegisterClassAsChildOf(QZ_CLASSID child, QZ_CLASSID parent);
int QzIsChildClassOf(QZ_CLASSID child, QZ_CLASSID parent);
int QzIsChildClassOf(QzObject* object, QZ_CLASSID parent);
QZ_CLASSID QzGetParentClassID(QZ_CLASSID id);
QZ_CLASSID QzGetParentClassID(QzObject* object);
QZ_CLASSID QzGetCommonParent(QZ_CLASSID a, QZ_CLASSID b);
char* QzClassIDToString(QZ_CLASSID id);
// The type GUID of the parameter type designating objects of a class;
// (0, 0) for classes without one and ids outside the table.
QzGUID QzClassIDToTypeGuid(QZ_CLASSID id);
// 1 when class `other` is `id` or derives from it (the table's reverse
// relation); 0 outside the table.
int QzIsClassDerivedBy(QZ_CLASSID id, QZ_CLASSID other);
