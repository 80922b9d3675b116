// The text annotation of an object: the record belongs to the 3D layout
// editor, whose views draw it; the setups find, create and change records in
// the editor's list.
#pragma once

#include "layout3d/UIK3DRecords.h"
