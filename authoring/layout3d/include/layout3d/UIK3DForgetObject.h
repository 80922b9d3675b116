// What the 3D layout editor lets go of when an engine object is about to be
// deleted: the selection and its lock, the helper lists, the views' camera
// and selection-set lists, the targets that depend on the object, and the
// setup editors that show it. The editor owns its forgetting part.
#pragma once

class CUIK3DEditor;
class QzObject;

class CUIK3DObjectForgetter {
public:
    explicit CUIK3DObjectForgetter(CUIK3DEditor& editor) : editor_(editor) {}

    // Forgets the object; deletes it too (and what depends on it) when
    // `del` is set.
    void Forget(QzObject* object, int del);
    // After objects were deleted: the setup editors whose edited object is
    // gone, or is no behavioural object, close.
    void CloseSetupsOfDeleted();
    // After objects were deleted: the views' camera and selection-set boxes
    // keep only what still exists, a view whose camera is gone looks
    // through the first one left, and the set still chosen is selected.
    void ForgetDeletedInViews();

private:
    CUIK3DEditor& editor_;
};
