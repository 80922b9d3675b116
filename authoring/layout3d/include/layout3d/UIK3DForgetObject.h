// What the 3D layout editor lets go of when an engine object is about to be
// deleted: the selection and its lock, the helper lists, the views' camera
// and selection-set lists, the targets that depend on the object, and the
// setup editors that show it.
#pragma once

class CUIK3DEditor;
class QzObject;

namespace layout3d {

// Forgets the object; deletes it too (and what depends on it) when `del`
// is set.
void ForgetLayoutObject(CUIK3DEditor& editor, QzObject* object, int del);
// After objects were deleted: the setup editors whose edited object is
// gone, or is no behavioural object, close.
void CloseSetupsOfDeleted();
// After objects were deleted: the editor's views' camera and selection-set
// boxes keep only what still exists, a view whose camera is gone looks
// through the first one left, and the set still chosen is selected.
void ForgetDeletedInViews(CUIK3DEditor& editor);

}  // namespace layout3d
