#include "BehaviorTestSupport.h"

#include "Qz2/QzEngine.h"
#include "win/winuser.h"

namespace behavtest {

namespace {
std::vector<std::string> gLines;
std::vector<int> gBeeps;

LRESULT ConsoleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == QZWM_CONSOLEOUTPUT) {
        gLines.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
        gBeeps.push_back(static_cast<int>(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

Console::Console() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ConsoleProc;
        wc.lpszClassName = "BehaviorTestConsole";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "BehaviorTestConsole", "Console", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                           nullptr);
    gLines.clear();
    gBeeps.clear();
    QzSetConsoleWnd(hwnd_);
}

Console::~Console() {
    QzSetConsoleWnd(nullptr);
    if (hwnd_) DestroyWindow(hwnd_);
}

std::vector<std::string> Console::Lines() const { return gLines; }
std::vector<int> Console::Beeps() const { return gBeeps; }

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

}  // namespace behavtest
