// A watcher of the kinematic chains' solver calls, for diagnostics: it is
// told every target an IK request is made with, after the chain's own
// checks of the target pointer.
#pragma once

struct WyVector;
class QzKinematicChain;
class QzBodyPart;

namespace qzik {

using SolveWatcher = void (*)(QzKinematicChain* chain, const WyVector* target, QzBodyPart* effector, void* data);
// Null stops watching.
void SetSolveWatcher(SolveWatcher watcher, void* data);

}  // namespace qzik
