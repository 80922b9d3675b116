// What the frame update keeps between calls, for the editor it serves.
#pragma once

class CUIK3DEditor;

namespace layout3d {

// Lets go of what the frame update kept for `editor` (the cursor and
// buttons last sampled, the read-out shown): an editor made later at the
// same address starts from nothing, as any new editor does.
void ForgetFrameState(const CUIK3DEditor* editor);

}  // namespace layout3d
