// The schematic's gestures on one script of 500, 2,000 and 8,000 boxes, in
// ZELK on a screen of its own (ScreenBenchmark.h): the script shown at the
// smallest zoom, where every box is in sight, then, each timed from its
// input to the screen's last change,
//
// - Band: a Ctrl band over every box, timed from its release;
// - Move: the selected boxes dragged by one of them, timed from the press;
// - MoveUndo, MoveRedo: Ctrl+Z and Ctrl+Y;
// - Delete: the Delete key on the selected boxes, and DeleteUndo: Ctrl+Z;
// - PasteHalf: the boxes of the script's left half copied, pasted below the
//   grid by Ctrl+V;
// - RefusedPaste: 100 presses of Ctrl+V with the pointer on a box (a
//   building block takes no paste) with half the boxes on the clipboard,
//   each timed until the status line stops changing (its error button
//   flashes for four seconds after, as every error's does, and is left
//   out); "ms" is the slowest, "first_ms" the first (the one that shows
//   the message), "mean_ms" the mean; 900 more presses follow, and
//   "rss_delta_mb" is what the 1,000 left in the program's memory.
//
// Each row's limit is the same work done headless by the application in
// this process, through the same view, commands and mouse messages, plus
// one full redraw of the main window.
//
// At the end the script is saved on screen and read back headless: its
// boxes must stand where the headless gestures left theirs, else the run is
// an error (the screen did other work than the one timed beside it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLevel.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzScene.h"
#include "ScreenBenchmark.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "host/Notifications.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/parts/SchematicEditing.h"
#include "schematic/editor/history/SchematicHistory.h"
#include "schematic/editor/parts/SchematicScriptColumn.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/SchematicViewPersistence.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "uikit/UIKAction.h"
#include "uikit/UIKEntity.h"
#include "win/winuser.h"
#include "zelktest/HeadlessEngine.h"

namespace {

namespace fs = std::filesystem;
using namespace screenbench;
using zelktest::ScreenRect;

// The boxes stand in a grid of 40 rows, 20 graph units apart across and 10
// down (they overlap: at the smallest zoom, 0.4, 8,000 of them fit the
// schematic's pane), starting at kGridX, kGridY in their script; below the
// grid the script keeps as much room again, where half of them are pasted.
constexpr int kRows = 40;
constexpr float kDx = 20.0f, kDy = 10.0f;
constexpr float kGridX = 200.0f, kGridY = 40.0f;
constexpr float kBoxHeight = 60.0f;
constexpr int kRefusedPresses = 100;
constexpr int kMoreRefusedPresses = 900;
// The sample building blocks' Delayer.
constexpr QzGUID kDelayer{0x6B1D0C02, 0x2E55A002};

int Columns(int count) { return (count + kRows - 1) / kRows; }
VPointF GridPlace(int i, int count) {
    const int columns = Columns(count);
    return VPointF(kGridX + kDx * static_cast<float>(i % columns), kGridY + kDy * static_cast<float>(i / columns));
}
float GridHeight() { return kDy * (kRows - 1) + kBoxHeight; }

// ---------------------------------------------------------------- places on the screen

// The lower pane's schematic tab, at 1920 x 1080.
constexpr int kSchematicTabX = 60, kSchematicTabY = 547;
// The status line's message, right of its error button (which flashes).
const ScreenRect kStatusMessage{1518, kHeight - 22, 190, 18};

// ---------------------------------------------------------------- the composition

CUIKSchematicView* HeadlessView() {
    auto* editor = static_cast<CUIKSchematicEditor*>(theCUIKApp.GetSchematicEditor());
    return editor ? editor->GetSchematicView() : nullptr;
}

QzBehavior* TheScript() {
    QzObject* holder = QzGetObjectByNameAndParentClass("Holder", QZCID_BEOBJECT);
    auto* owner = static_cast<QzBeObject*>(holder);
    return owner && owner->GetScriptCount() > 0 ? owner->GetScript(0) : nullptr;
}

// The script's boxes in the order of its behaviors.
std::vector<VNode*> Boxes(QzBehavior* script) {
    std::vector<VNode*> boxes;
    for (int i = 0; script && i < script->GetSubBehaviorCount(); ++i)
        if (VNode* n = GetNodeFromQzObject(script->GetSubBehavior(i))) boxes.push_back(n);
    return boxes;
}

// A composition whose one object holds the script "Boxes" of `count`
// Delayer blocks, each started by the one before, drawn in the grid: made
// headless once per count (the engine graph first, then shown and placed
// in the schematic and saved by File > Save); its path, or empty with the
// state told why.
fs::path SchematicComposition(benchmark::State& state, int count) {
    static std::map<int, fs::path> made;
    if (auto it = made.find(count); it != made.end()) return it->second;
    if (!StartHeadless(state)) return {};
    const fs::path raw = Folder() / ("script" + std::to_string(count) + "-raw.qcp");
    if (!zelktest::WriteChainedScript(raw.string(), count, kDelayer)) {
        state.SkipWithError("the script's composition was not written");
        return {};
    }
    CUIKSchematicView* view = HeadlessView();
    QzBehavior* script = nullptr;
    const bool opened = view && LoadHeadless(raw);
    script = opened ? TheScript() : nullptr;
    if (!script) {
        state.SkipWithError(!view     ? "no headless schematic"
                            : !opened ? "the script's composition did not open"
                                      : "no script in it");
        return {};
    }
    VNode* scriptNode = GetNodeFromQzObject(script);
    if (scriptNode) view->GetPersistence().ShowScriptGraph(scriptNode);
    scriptNode = GetNodeFromQzObject(script);
    std::vector<VNode*> boxes = Boxes(script);
    if (!scriptNode || static_cast<int>(boxes.size()) != count) {
        state.SkipWithError("the script's graph was not drawn");
        return {};
    }
    for (int i = 0; i < count; ++i) boxes[static_cast<size_t>(i)]->SetPosition(GridPlace(i, count));
    auto* band = static_cast<VScript*>(scriptNode->GetObject());
    band->SetHeight(kGridY + 2 * GridHeight() + 60.0f);
    band->UpdateLayout();
    view->GetScriptColumn().RestackScripts(nullptr);
    const fs::path file = Folder() / ("script" + std::to_string(count) + ".qcp");
    const bool saved = theApp.SaveComposition(file.string().c_str()) != 0;
    if (!saved) {
        state.SkipWithError("the script's composition was not saved");
        return {};
    }
    made[count] = file;
    return file;
}

// ---------------------------------------------------------------- headless

// The headless schematic with the composition open at the smallest zoom.
struct Headless {
    CUIKSchematicView* view = nullptr;
    CUIKVectorWindow* window = nullptr;
    HWND hwnd = nullptr;
    QzBehavior* script = nullptr;
    std::vector<VNode*> boxes;

    bool Open(const fs::path& file) {
        view = HeadlessView();
        if (!view || !LoadHeadless(file) || !(script = TheScript())) return false;
        window = view->GetVectorWindow();
        hwnd = window && window->GetWindow() ? window->GetWindow()->GetSafeHwnd() : nullptr;
        // Shown, as the schematic's tab shows it on screen: a hidden window
        // neither paints nor takes the mouse.
        view->ActivateTab();
        boxes = Boxes(script);
        for (int i = 0; i < 2; ++i) view->HandleKey(VK_SUBTRACT, 0, 0, 0);
        SetSchematicDragDetector([](HWND, POINT) { return 1; });
        WinPumpMessages();
        return hwnd && ::IsWindowVisible(hwnd) && !boxes.empty();
    }
    ~Headless() { SetSchematicDragDetector(nullptr); }
    POINT Client(VPointF g) const {
        VNode* scriptNode = GetNodeFromQzObject(script);
        const VPointF at = g + (scriptNode ? scriptNode->GetPosition() : VPointF());
        return window->GetManager()->GraphToScreen(at, window);
    }
    // The same point in the main window (laid out as on screen, at the
    // screen's size): where the screen's gestures give it, to the pixel.
    POINT InMainWindow(VPointF g) const {
        POINT p = Client(g);
        ::ClientToScreen(hwnd, &p);
        RECT main{};
        ::GetWindowRect(theApp.GetMainFrame()->GetSafeHwnd(), &main);
        return POINT{p.x - main.left, p.y - main.top};
    }
    // A mouse message to the vector window, then the actions' idle steps,
    // as the program's idle runs them.
    void Mouse(UINT message, POINT p, WPARAM keys) {
        ::SendMessage(hwnd, message, keys, MAKELPARAM(p.x, p.y));
        WinPumpMessages();
        if (CUIKActionManager* actions = theCUIKApp.GetActionManager())
            for (int i = 0; i < 4; ++i) actions->ProcessActions();
    }
    static void HoldCtrl(bool down) {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = down ? 0x80 : 0;
        ::SetKeyboardState(keys);
    }
    // A Ctrl band from `from` to `to` (graph points of the script) through
    // the vector window's mouse messages, as on screen; the time of its
    // release (the selection taken, its caption set and the window drawn).
    double Band(VPointF from, VPointF to) {
        const POINT a = Client(from), b = Client(to);
        HoldCtrl(true);
        Mouse(WM_MOUSEMOVE, a, MK_CONTROL);
        Mouse(WM_LBUTTONDOWN, a, MK_LBUTTON | MK_CONTROL);
        for (int i = 1; i <= 8; ++i)
            Mouse(WM_MOUSEMOVE, POINT{a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8}, MK_LBUTTON | MK_CONTROL);
        const Stopwatch w;
        Mouse(WM_LBUTTONUP, b, MK_CONTROL);
        const double ms = w.Ms();
        HoldCtrl(false);
        return ms;
    }
    // What a drag of the selected boxes by one of them does, without the
    // mouse: what its first step keeps for undo, the boxes moved, the edit
    // committed at the release and the window drawn.
    void MoveSelection(VNode* grabbed, VPointF by) {
        SchematicHistory& history = view->GetSchematicEditor()->History();
        const SchematicHistoryParts parts = view->HistoryParts();
        history.PrepareGesture(parts, grabbed);
        history.KeepGesture(parts, SchematicGesture::Move);
        SchematicSelection& selection = view->GetSelection();
        for (int i = 0; i < selection.GetSelectionCount(); ++i)
            if (VNode* n = selection.GetSelectedElement(i)) n->SetPosition(n->GetPosition() + by);
        history.CommitEdit();
        window->Draw(nullptr, true, nullptr, false);
        WinPumpMessages();
    }
    void Ask(std::uint32_t id) {
        SendUINotification(id, nullptr, nullptr);
        WinPumpMessages();
    }
};

// ---------------------------------------------------------------- on screen

// The composition open on its screen, the schematic shown at the smallest
// zoom with every box in sight.
bool OpenOnScreen(benchmark::State& state, Screen& screen) {
    if (!screen.Ready(state)) return false;
    zelktest::ScreenSession& s = screen.Session();
    s.Click(kSchematicTabX, kSchematicTabY);
    screen.Settle();
    // A click where the band holds nothing gives the schematic the keys.
    s.Click(kWidth - 100, kHeight - 120);
    screen.Settle();
    for (int i = 0; i < 2; ++i) s.Key("KP_Subtract");
    if (!screen.Settle(1000ms, 120s)) {
        state.SkipWithError("the schematic did not settle");
        return false;
    }
    return true;
}

// The grid's corners and the place below it where the half is pasted.
// (The band starts right of the script's start, which it would move too,
// and above the link from it to the first box.)
VPointF GridTopLeft() { return VPointF(kGridX - 20.0f, 8.0f); }
VPointF GridBottomRight(int count) {
    return GridPlace(Columns(count) - 1, count) + VPointF(130.0f, kDy * (kRows - 1) + kBoxHeight + 6.0f);
}
// The band over the left half ends short of the first box of the right
// half: it holds the boxes of the left half's columns, some only in part.
VPointF HalfRight(int count) {
    return VPointF(kGridX + kDx * static_cast<float>(Columns(count) / 2) - 5.0f, GridBottomRight(count).y);
}
VPointF PastePlace() { return VPointF(kGridX, kGridY + GridHeight() + 30.0f); }
// A place on the first box (the grid's top left corner), in sight.
VPointF OnFirstBox() { return VPointF(kGridX + 10.0f, kGridY + 5.0f); }
// A place on the first row's last box that no other box, pin or link
// covers: the drag takes the selection by it.
int GrabbedBox(int count) { return Columns(count) - 1; }
VPointF OnGrabbedBox(int count) { return GridPlace(GrabbedBox(count), count) + VPointF(80.0f, 4.0f); }

// One run's screen, headless side and rows.
struct Run {
    benchmark::State& state;
    int count;
    Screen& screen;
    Headless& h;
    double redraw = 0;
    struct Row {
        const char* name;
        Timing timing;
        double limit = 0;
    };
    std::vector<Row> rows;
    zelktest::ScreenSession& S() { return screen.Session(); }
    // A graph point of the script on the screen: where the headless view,
    // opened alike at the same size, shows it.
    POINT OnScreen(VPointF g) const {
        const POINT p = h.InMainWindow(g);
        return POINT{screen.Frame().x + p.x, screen.Frame().y + p.y};
    }
    // A row timed on screen by `input`, its limit the headless `work` and
    // one redraw.
    void Add(const char* name, const std::function<void()>& input, const std::function<void()>& work) {
        rows.push_back({name, screen.Time(input), 0});
        const Stopwatch w;
        work();
        rows.back().limit = w.Ms() + redraw;
    }
    // A row timed from the press of `key` with Ctrl held (pressed before).
    void AddCtrl(const char* name, const char* key, const std::function<void()>& work) {
        S().KeyDown("Control_L");
        Add(
            name, [&] { S().Key(key); }, work);
        S().KeyUp("Control_L");
    }
    bool Fail(const char* why) {
        state.SkipWithError(why);
        return false;
    }
};

// A Ctrl band from `from` to `to` (graph points of the script), timed from
// its release.
Timing BandOnScreen(Run& r, VPointF from, VPointF to) {
    zelktest::ScreenSession& s = r.S();
    const POINT a = r.OnScreen(from), b = r.OnScreen(to);
    s.KeyDown("Control_L");
    s.MoveTo(a.x, a.y);
    s.Press(1);
    for (int i = 1; i <= 8; ++i) s.MoveTo(a.x + (b.x - a.x) * i / 8, a.y + (b.y - a.y) * i / 8);
    r.screen.Settle(300ms);
    const Timing t = r.screen.Time([&] { s.Release(1); });
    s.KeyUp("Control_L");
    return t;
}

// The band over every box, their move by one of them, its undo and redo.
bool BandAndMove(Run& r) {
    Headless& h = r.h;
    r.rows.push_back({"Band", BandOnScreen(r, GridTopLeft(), GridBottomRight(r.count)), 0});
    r.rows.back().limit = h.Band(GridTopLeft(), GridBottomRight(r.count)) + r.redraw;
    for (VNode* box : h.boxes)
        if (!h.view->GetSelection().IsInSelection(box)) return r.Fail("the headless band missed boxes");
    r.screen.Settle();
    r.S().SaveFrame("screenbench-schematic-" + std::to_string(r.count) + "-band");
    const POINT grab = r.OnScreen(OnGrabbedBox(r.count));
    r.S().MoveTo(grab.x, grab.y);
    r.screen.Settle();
    // Timed from the press; the program cannot end before the drag does,
    // and its limit holds the drag's own time.
    r.Add(
        "Move",
        [&] {
            r.S().Press(1);
            for (int i = 1; i <= 4; ++i) r.S().MoveTo(grab.x + 4 * i, grab.y);
            r.S().Release(1);
        },
        [&] { h.MoveSelection(h.boxes[static_cast<size_t>(GrabbedBox(r.count))], VPointF(40.0f, 0.0f)); });
    r.rows.back().limit += r.rows.back().timing.inputMs;
    if (h.boxes.front()->GetPosition().x == GridPlace(0, r.count).x) return r.Fail("the headless move moved nothing");
    r.AddCtrl("MoveUndo", "z", [&] { h.Ask(UINotify::Undo); });
    r.AddCtrl("MoveRedo", "y", [&] { h.Ask(UINotify::Redo); });
    return true;
}

// The boxes, selected again (an undo or redo empties the selection, and one
// that put the script back drew the boxes anew), deleted, and back.
bool DeleteAndUndo(Run& r) {
    Headless& h = r.h;
    BandOnScreen(r, GridTopLeft(), GridBottomRight(r.count));
    h.boxes = Boxes(h.script);
    h.Band(GridTopLeft(), GridBottomRight(r.count));
    h.window->SetPickedNode(nullptr);
    r.S().MoveTo(r.OnScreen(PastePlace()).x, r.OnScreen(PastePlace()).y);
    r.screen.Settle();
    r.Add(
        "Delete", [&] { r.S().Key("Delete"); }, [&] { h.view->OnCommand(kScCmdDeleteSelection); });
    r.AddCtrl("DeleteUndo", "z", [&] { h.Ask(UINotify::Undo); });
    h.boxes = Boxes(h.script);
    return static_cast<int>(h.boxes.size()) == r.count || r.Fail("the headless undo did not bring the boxes back");
}

// The left half's boxes copied and pasted below the grid.
void PasteHalf(Run& r) {
    Headless& h = r.h;
    BandOnScreen(r, GridTopLeft(), HalfRight(r.count));
    r.screen.Settle();
    r.S().Key("ctrl+c");
    r.screen.Settle();
    h.Band(GridTopLeft(), HalfRight(r.count));
    h.view->HandleKey('C', 0, 1, 0);
    const POINT below = r.OnScreen(PastePlace());
    r.S().MoveTo(below.x, below.y);
    r.screen.Settle();
    h.Mouse(WM_MOUSEMOVE, h.Client(PastePlace()), 0);
    r.AddCtrl("PasteHalf", "v", [&] { h.view->HandleKey('V', 0, 1, 0); });
    r.screen.Settle();
}

// The refused presses: the pointer on the first box, half the boxes on the
// clipboard. Each press is timed until the status line's message stops
// changing (the first shows the refusal, the others the same text again);
// the limit is the headless press and one redraw.
void RefusedPastes(Run& r) {
    zelktest::ScreenSession& s = r.S();
    const POINT onBox = r.OnScreen(OnFirstBox());
    s.MoveTo(onBox.x, onBox.y);
    r.screen.Settle(4500ms);
    const long rssBefore = s.ResidentKb();
    double slowest = 0, total = 0, first = 0;
    bool settled = true;
    const double cpuBefore = s.CpuSeconds();
    s.KeyDown("Control_L");
    for (int i = 0; i < kRefusedPresses && settled; ++i) {
        const Timing t = r.screen.Time([&] { s.Key("v"); }, 200ms, 10s, &kStatusMessage);
        settled = t.settled;
        slowest = std::max(slowest, t.ms);
        total += t.ms;
        if (i == 0) first = t.ms;
    }
    // The program's CPU time over the presses, the key events' own included.
    const double cpu = s.CpuSeconds() - cpuBefore;
    for (int i = 0; i < kMoreRefusedPresses; ++i) s.Key("v");
    s.KeyUp("Control_L");
    r.screen.Settle();
    const long rssAfter = s.ResidentKb();
    r.h.Mouse(WM_MOUSEMOVE, r.h.Client(OnFirstBox()), 0);
    const Stopwatch w;
    for (int i = 0; i < kRefusedPresses; ++i) r.h.view->HandleKey('V', 0, 1, 0);
    const double headlessPress = w.Ms() / kRefusedPresses;
    r.rows.push_back({"RefusedPaste", Timing{settled, slowest, cpu}, headlessPress + r.redraw});
    r.state.counters["RefusedPaste_mean_ms"] = total / kRefusedPresses;
    r.state.counters["RefusedPaste_first_ms"] = first;
    r.state.counters["RefusedPaste_cpu_ms"] = 1000.0 * cpu / kRefusedPresses;
    r.state.counters["RefusedPaste_rss_delta_mb"] = static_cast<double>(rssAfter - rssBefore) / 1024.0;
    r.state.counters["rss_mb"] = static_cast<double>(rssAfter) / 1024.0;
}

// Where the script's boxes stand, in the order of their places (a paste
// adds its boxes in the order they were selected, which their stacking
// decides: the pointer on screen and a real drag raise boxes the headless
// work leaves in place).
std::vector<VPointF> Places(QzBehavior* script) {
    std::vector<VPointF> places;
    for (VNode* box : Boxes(script)) places.push_back(box->GetPosition());
    std::sort(places.begin(), places.end(),
              [](VPointF a, VPointF b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
    return places;
}

// Whether the screen's gestures did what the headless ones did: the script
// saved on screen (Ctrl+S), opened headless, holds as many boxes as the
// headless one, standing where the headless one's stand (within a pixel
// or two at the smallest zoom). A band the program took as a click, or a drag
// it read as something else, leaves boxes elsewhere or a paste of another
// size, and the figures would time another work.
bool SameOnScreen(Run& r, const fs::path& saved) {
    const std::vector<VPointF> headless = Places(r.h.script);
    const auto before = fs::last_write_time(saved);
    r.S().Key("ctrl+s");
    r.screen.Settle();
    if (fs::last_write_time(saved) == before) return r.Fail("the script was not saved on screen");
    if (!LoadHeadless(saved) || !TheScript()) return r.Fail("the script saved on screen did not open");
    const std::vector<VPointF> screen = Places(TheScript());
    if (screen.size() != headless.size()) {
        const std::string why = "the screen's script holds " + std::to_string(screen.size()) + " boxes, the headless " +
                                std::to_string(headless.size());
        return r.Fail(why.c_str());
    }
    constexpr float kNear = 6.0f;
    for (size_t i = 0; i < screen.size(); ++i)
        if (std::fabs(screen[i].x - headless[i].x) > kNear || std::fabs(screen[i].y - headless[i].y) > kNear) {
            const auto at = [](VPointF p) { return std::to_string(p.x) + ", " + std::to_string(p.y); };
            const std::string why =
                "a box of the screen's script stands at " + at(screen[i]) + ", headless at " + at(headless[i]);
            return r.Fail(why.c_str());
        }
    return true;
}

void Gestures(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path made = SchematicComposition(state, count);
    if (made.empty()) return;
    // The screen saves its own copy at the end.
    const fs::path file = Folder() / ("script" + std::to_string(count) + "-screen.qcp");
    std::error_code ec;
    fs::copy_file(made, file, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        state.SkipWithError("the script's composition was not copied");
        return;
    }
    Screen screen(file);
    if (!OpenOnScreen(state, screen)) return;
    Headless h;
    if (!h.Open(file)) {
        state.SkipWithError("the composition did not open headless");
        return;
    }
    Run r{state, count, screen, h, HeadlessRedrawMs(), {}};
    for (auto _ : state) {
        if (!BandAndMove(r) || !DeleteAndUndo(r)) return;
        PasteHalf(r);
    }
    RefusedPastes(r);
    if (!SameOnScreen(r, file)) return;
    for (const Run::Row& row : r.rows) {
        const std::string key = row.name;
        state.counters[key + "_ms"] = row.timing.settled ? row.timing.ms : -1;
        state.counters[key + "_ratio"] = row.limit > 0 && row.timing.settled ? row.timing.ms / row.limit : -1;
        state.counters[key + "_limit_ms"] = row.limit;
    }
    screen.Session().SaveFrame("screenbench-schematic-" + std::to_string(count));
    for (const Run::Row& row : r.rows)
        if (!row.timing.settled) state.SkipWithError((std::string(row.name) + " did not settle").c_str());
}

}  // namespace

BENCHMARK(Gestures)
    ->Name("SchematicScreen")
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
