// The helpers every editor uses to present engine objects and to attach
// behaviors to them: display names and icons of classes and objects, the
// text form of a vector, the reports of a refused behavior or script, the
// empty script of an object, and the attachment of building blocks and
// saved behaviors to one or many objects.
//
// The two display-name helpers answer a text that stays valid until their
// next call (one process-wide string each).
#pragma once

#include <functional>

#include "Qz2/QzTypes.h"

class CUIKEntity;
class CUIKEntitySet;
class CUIKString;
class CWnd;
class QzBeObject;
class QzBehavior;
class QzObject;
class QzObjectArray;
struct WyVector;

// ---------------------------------------------------------------- names and icons
// "Object" for every class without a text of its own.
const char* ClassIDToDisplayName(QZ_CLASSID classId);
// A plain 3D entity shows as "Frame", "Target Light" or "Target Camera" by
// its flags, a light by its type; null shows as "None".
const char* GetObjectClassDisplayName(QzObject* object);
// Its name (even an empty one), else "<class text>_<id in hex>"; "" for null.
const char* GetObjectDisplayName(QzObject* object);
// The class's icon in the GDI manager's small and medium image lists.
int ClassIDToIconIndex(QZ_CLASSID classId);

// ---------------------------------------------------------------- vector text
// "x<sep>y<sep>z": x before the first separator, y between the first and
// the last, z after the last; an empty part reads 0. 0 when an argument is
// missing.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls them.
int ParseVectorText(const char* text, char separator, WyVector* out);
int FormatVectorText(CUIKString* out, char separator, const WyVector* vector);

// ---------------------------------------------------------------- behaviors
// One line at level 1 for QZERR_BEHAVIORNOTALLOWED or QZERR_BEHAVIORREFUSED
// (nothing for another code or a null object).
void ReportAddBehaviorError(QZERROR error, QzObject* object, QzBehavior* script, QzBehavior* behavior);
// An empty graph script "<display name> script" with the input "Start",
// added to a behavioral object; null for another object.
QzBehavior* CreateScriptOnObject(QzObject* object);

// Entities of class 8 (a saved behavior: its info text is the file) or 46
// (a building block: its object is the prototype declaration) are behavior
// sources; the others are skipped. With `edit`, the parameters of each new
// behavior are chosen in the parameters dialog, or copied from the source
// list's current behavior when one is given; behaviors made are appended to
// the created list. -3 for a missing entity or object.
int AddBehaviorToObject(CUIKEntity* entity, QzBeObject* object, QzBehavior* script, int edit, QzObjectArray* created,
                        QzObjectArray* source);
// -1 when the file cannot be loaded.
int AddBehaviorFileToObject(const char* file, QzBeObject* object, QzBehavior* script, int edit, QzObjectArray* created,
                            QzObjectArray* source);
// The dialog opens for the first target only; later targets copy the values
// chosen there. The per-object results ORed.
int AddBehaviorToObjects(CUIKEntity* entity, QzObjectArray* targets, int edit);
// The same over the behavior sources of a set.
// Kept for editor plug-ins, which link against the host's helpers; no editor of ZELK calls them.
int AddBehaviorsToObjects(CUIKEntitySet* entities, QzObjectArray* targets, int edit);
int AddBehaviorsToObject(CUIKEntitySet* entities, QzBeObject* object, QzBehavior* script, int edit,
                         QzObjectArray* created, QzObjectArray* source);
// Each input's direct source takes the value of the source behavior's input
// at the same index when both exist with the same type. -3 when either is
// no behavior or their input counts differ.
int CopyInputParameterValues(QzBehavior* destination, QzBehavior* source);

// The behavior parameters dialog the add routines open for a new behavior
// (its object, its script, the parent window); IDOK keeps the behavior,
// any other answer removes it. While none is installed the edit step is
// skipped and the behavior stays as made. Answers the previous one.
using BehaviorParametersHook =
    std::function<int(QzBehavior* behavior, QzBeObject* object, QzBehavior* script, CWnd* parent)>;
BehaviorParametersHook SetBehaviorParametersDialog(BehaviorParametersHook dialog);
