// The order of the rows of an entity list, kept below the editors so that a
// setup (the mesh setup's channel list) sorts with it too.
#pragma once

// A qsort comparison of two CUIKListRow pointers: rows with row flag 0x400
// come first, then rows by name without regard to case (the object's name
// for an object row, else the row's text). A row without a name comes
// before one with a name; two rows without a name are equal.
int CompareEntityRows(const void* a, const void* b);
