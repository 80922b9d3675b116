/*
 * Block functions append the running behavior's name to one shared log, and the builders wire
 * blocks into graphs that a test can then run and compare by order. The log lives as long as the
 * process, so a test has to clear it before comparing. The builders return raw pointers and delete
 * nothing.
 */
#include "BehaviorTestSupport.h"

#include "Qz2/QzEngine.h"
#include "win/winuser.h"

namespace behavtest {

std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

int Pass(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    b->ActivateInput(0, 0);
    b->ActivateOutput(0, 1);
    return 0;
}

int Stay(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    return 1;
}

int Done(QzBehavior* b, int) {
    Ran().push_back(b->GetName());
    return 0;
}

QzBehavior* Block(const char* name, int priority, QzBehaviorFunction fn) {
    QzBehavior* b = CreateQzBehavior(name);
    b->AddInput("In");
    b->AddOutput("Out");
    b->SetFunction(fn);
    b->SetPriority(priority);
    return b;
}

QzBehavior* Graph(const char* name, bool script) {
    QzBehavior* g = CreateQzBehavior(name);
    g->UseGraph();
    g->AddInput("In");
    g->AddOutput("Out");
    if (script) g->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    return g;
}

QzBehaviorLink* Link(QzBehavior* graph, QzBehaviorIO* from, QzBehaviorIO* to, int delay) {
    QzBehaviorLink* l = CreateQzBehaviorLink(nullptr);
    l->SetInBehaviorIO(from);
    l->SetOutBehaviorIO(to);
    l->SetInitialActivationDelay(delay);
    l->SetActivationDelay(delay);
    graph->AddSubBehaviorLink(l);
    return l;
}

DelayedChain ChainWithDelay(int delay) {
    QzBehavior* g = Graph("G", false);
    QzBehavior* a = Block("A", 0, Pass);
    QzBehavior* b = Block("B", 0, Done);
    g->AddSubBehavior(a);
    g->AddSubBehavior(b);
    // This link keeps the default delay of 0, so `delay` sits on the link from A to B alone: with
    // 1, A is reached at once and B's start is what waits.
    Link(g, g->GetInput(0), a->GetInput(0));
    return {g, a, b, Link(g, a->GetOutput(0), b->GetInput(0), delay)};
}

}  // namespace behavtest
