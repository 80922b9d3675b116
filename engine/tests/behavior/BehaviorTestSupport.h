// Fixtures of the behavior tests: a console that records its lines, a log
// of the building blocks that ran, and builders of small graphs.
#pragma once

#include <string>
#include <vector>

#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "QzTestConsole.h"
#include "win/windef.h"

namespace behavtest {

using Console = qztest::Console;

// Names of building blocks, as Ran() lists them.
using Names = std::vector<std::string>;

// Names of the building blocks in the order they ran.
std::vector<std::string>& Ran();

// Block functions: each logs the behavior's name.
// Pass: input 0 off, output 0 on, result 0 (done).
int Pass(QzBehavior* b, int deltaTime);
// Stay: result 1 (stays active), no output.
int Stay(QzBehavior* b, int deltaTime);
// Done: result 0, no output.
int Done(QzBehavior* b, int deltaTime);

// A building block with one input "In" and one output "Out".
QzBehavior* Block(const char* name, int priority, QzBehaviorFunction fn);
// A graph with one input and one output; a script when `script` is set.
QzBehavior* Graph(const char* name, bool script);
// A link inside `graph` from `from` to `to` with the given delay (initial
// and current).
QzBehaviorLink* Link(QzBehavior* graph, QzBehaviorIO* from, QzBehaviorIO* to, int delay = 0);

// A graph "G" whose input starts block "A" (Pass), which leads on to block
// "B" (Done) over a link of `delay`.
struct DelayedChain {
    QzBehavior* graph;
    QzBehavior* a;
    QzBehavior* b;
    QzBehaviorLink* link;
};
DelayedChain ChainWithDelay(int delay);

}  // namespace behavtest
