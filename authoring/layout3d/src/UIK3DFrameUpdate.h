// What the frame update keeps between calls, for the editor it serves.
#pragma once

class CUIK3DEditor;

namespace layout3d {

// Lets go of what the frame update kept for `editor` (the cursor and
// buttons last sampled, the read-out shown): an editor made later at the
// same address starts from nothing, as any new editor does.
void ForgetFrameState(const CUIK3DEditor* editor);

// Whether the cursor moved, or the buttons changed, since the last frame
// update for `editor` looked at them: input handled between two updates (a
// busy program reads a whole click at once) has not been. Before the first
// update for the editor, nothing counts as changed.
bool CursorMovedSinceFrame(const CUIK3DEditor* editor);
bool ButtonsChangedSinceFrame(const CUIK3DEditor* editor);

}  // namespace layout3d
