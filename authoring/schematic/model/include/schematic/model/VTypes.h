// Type codes of the schematic elements and the kind tests every decision of
// the schematic asks; the process-wide map from engine ids to the nodes that
// mirror them, the isolation list and the clearing flag. GUI thread only.
#pragma once

#include "Qz2/QzTypes.h"

class CUIKObject;
class QzObject;
class VObject;
class VNode;

enum VTypeCode : int {
    VT_MANAGER = 256,
    VT_OBJECT = 257,
    VT_COMPOSITE = 259,
    VT_RECTANGLE = 260,
    VT_CIRCLE = 261,
    VT_TRIANGLE = 262,
    VT_SHAPE = 263,
    VT_TEXT = 264,
    VT_BITMAPSHAPE = 265,
    VT_LINKABLE = 266,
    VT_NODE = 268,
    VT_BEHAVIOR = 270,
    VT_FILLEDRECT = 271,
    VT_LINK = 272,
    VT_PARAMOP = 273,
    VT_PARAMABLE = 274,
    VT_SCRIPT = 277,
    VT_STARTER = 278,
    VT_COMMENT = 279,
    VT_PARAM = 281,
    VT_BEHAVIORCONTAINER = 282,
    VT_BEHAVIORINPUT = 286,
    VT_BEHAVIOROUTPUT = 287,
    VT_PARAMIN = 288,
    VT_PARAMOUT = 289,
    VT_PARAMLOCAL = 290,
    VT_PARAMPIN = 292,
    VT_BEHAVIORIO = 293,
    VT_PARAMTARGET = 294,
};

// Whether code a counts as code b: a equals b, or a stands in b's row of the
// derivation table (which is the rule; it is not closed under chaining).
bool IsVTypeDerivedFrom(int a, int b);

// ---- the engine-id to node map (no references held)
void InitQzNodeMap();
VNode* GetNodeFromQzID(QZ_ID id);
VNode* GetNodeFromQzObject(QzObject* object);
// Nothing for a null object; a null node removes the entry.
void SetNodeForQzObject(QzObject* object, VNode* node);
void RemoveQzObjectFromNodeMap(QzObject* object);
void RemoveQzIDFromNodeMap(QZ_ID id);
void ClearQzNodeMap();
int GetQzNodeMapCount();

// ---- 1 while the schematic view is being cleared
void SetSchematicClearing(int flag);
int IsSchematicClearing();
