// The level view's gestures on many objects, on screen against headless:
//
// - LevelViewSelectAll/N: in a composition of N boxes, the level view's
//   level row clicked, the keys down to the first box (the "Trans-Place"
//   and "3D Object" folders opened with Right), then Shift+End: every box
//   selected, in the tree and in the 3D layout;
// - LevelViewDelete/N: the same selection, Delete, and the "Deleting
//   Objects" question answered with Return: timed from the answer.
//
// Headless, the application in this process opens the same composition
// and gets the same clicks and keys, timed the same way; one full redraw
// is added to its time for the limit.
#include <chrono>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObject.h"
#include "ScreenBenchmark.h"
#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "managers/level/LevelEditor.h"
#include "uikit/UIKEntityTreeCtrl.h"
#include "win/winuser.h"

namespace {

using screenbench::Screen;
using screenbench::Stopwatch;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The keys from the level row to the first box, as X keysym names and as
// virtual keys.
const std::vector<std::pair<const char*, int>> kToFirstBox = {
    {"Down", VK_DOWN}, {"Down", VK_DOWN},   {"Down", VK_DOWN}, {"Right", VK_RIGHT},
    {"Down", VK_DOWN}, {"Right", VK_RIGHT}, {"Down", VK_DOWN},
};

LevelView* TheLevelView() {
    CUIKEditor* level = theCUIKApp.GetLevelEditor();
    return level ? dynamic_cast<LevelView*>(level->GetView(0)) : nullptr;
}

void Key(int vk) {
    WinInjectKey(vk, true);
    WinInjectKey(vk, false);
    WinPumpMessages();
}

void ShiftEnd() {
    WinInjectKey(VK_SHIFT, true);
    WinInjectKey(VK_END, true);
    WinInjectKey(VK_END, false);
    WinInjectKey(VK_SHIFT, false);
    WinPumpMessages();
}

// The headless level view with `file` open and its first box reached by
// the keys; where its level row shows, as a point of the main window.
bool PrepareHeadless(benchmark::State& state, const std::filesystem::path& file, POINT* levelRow) {
    LevelView* view = nullptr;
    CUIKEntityTreeCtrl* tree = nullptr;
    if (!screenbench::LoadHeadless(file) || !(view = TheLevelView()) || !(tree = view->GetTree()) ||
        !view->GetLevelItem()) {
        state.SkipWithError("the composition did not open headless in the level view");
        return false;
    }
    RECT r{};
    tree->GetItemRect(view->GetLevelItem(), 0, &r, FALSE);
    POINT p{r.left + 60, (r.top + r.bottom) / 2};
    ::SendMessage(tree->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessage(tree->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    WinPumpMessages();
    ::ClientToScreen(tree->GetSafeHwnd(), &p);
    RECT main{};
    ::GetWindowRect(theApp.GetMainFrame()->GetSafeHwnd(), &main);
    *levelRow = POINT{p.x - main.left, p.y - main.top};
    for (const auto& [name, vk] : kToFirstBox) Key(vk);
    CUIKTreeItem* first = tree->GetFirstSelectedItem();
    QzObject* o = first && (first->flags & UIK_TREE_OBJECT) ? QzGetObject(first->object) : nullptr;
    if (!o || std::string(o->GetName() ? o->GetName() : "") != "Box 0") {
        state.SkipWithError("the keys did not reach the first box headless");
        return false;
    }
    return true;
}

// The same on screen: the level row clicked, the keys given.
void PrepareScreen(Screen& screen, POINT levelRow) {
    zelktest::ScreenSession& s = screen.Session();
    s.Click(screen.Frame().x + levelRow.x, screen.Frame().y + levelRow.y);
    screen.Settle(300ms);
    for (const auto& [name, vk] : kToFirstBox) {
        s.Key(name);
        screen.Settle(300ms);
    }
}

// Every box selected headless by Shift+End; its time in milliseconds, or
// negative with the state told why when not every box was.
double SelectAllHeadless(benchmark::State& state, int count) {
    const Stopwatch watch;
    ShiftEnd();
    const double ms = watch.Ms();
    CUIKEntityTreeCtrl* tree = TheLevelView()->GetTree();
    int boxes = 0;
    for (CUIKTreeItem* item : tree->GetSelection())
        if (QzObject* o = (item->flags & UIK_TREE_OBJECT) ? QzGetObject(item->object) : nullptr)
            if (o->GetClassID() == QZCID_3DOBJECT) ++boxes;
    if (boxes == count) return ms;
    state.SkipWithError("Shift+End did not select every box headless");
    return -1;
}

// Screen and headless, prepared alike up to the first box: the screen, or
// null with the state told why when either could not be.
std::unique_ptr<Screen> Prepare(benchmark::State& state, int count) {
    const std::filesystem::path file = screenbench::BoxComposition(state, count);
    if (file.empty()) return nullptr;
    POINT levelRow{};
    if (!PrepareHeadless(state, file, &levelRow)) return nullptr;
    auto screen = std::make_unique<Screen>(file);
    if (!screen->Ready(state)) return nullptr;
    PrepareScreen(*screen, levelRow);
    return screen;
}

void LevelViewSelectAll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::unique_ptr<Screen> screen = Prepare(state, count);
        const double headless = screen ? SelectAllHeadless(state, count) : -1;
        if (headless < 0) return;
        const screenbench::Timing t = screen->Time([&] { screen->Session().Key("shift+End"); });
        screenbench::Report(state, "LevelViewSelectAll", t, headless + screenbench::HeadlessRedrawMs(), *screen);
    }
}

void LevelViewDelete(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const std::unique_ptr<Screen> screen = Prepare(state, count);
        if (!screen || SelectAllHeadless(state, count) < 0) return;
        double headless = 0;
        {
            screenbench::HeadlessAnswers answers;
            const auto pressed = Clock::now();
            Key(VK_DELETE);
            headless = Stopwatch::Since(answers.Answered(pressed));
        }
        LevelView* view = TheLevelView();
        for (CUIKTreeItem* item = view->GetLevelItem(); item; item = view->GetTree()->GetNextItem(item))
            if (QzObject* o = (item->flags & UIK_TREE_OBJECT) ? QzGetObject(item->object) : nullptr)
                if (o->GetClassID() == QZCID_3DOBJECT) {
                    state.SkipWithError("the boxes were not all deleted headless");
                    return;
                }
        headless += screenbench::HeadlessRedrawMs();

        screen->Session().Key("shift+End");
        screen->Settle();
        screen->Session().Key("Delete");
        if (!screen->WaitForWindow("Deleting Objects")) {
            state.SkipWithError("the question did not show on screen");
            return;
        }
        const screenbench::Timing t = screen->Time([&] { screen->Session().Key("Return"); });
        screenbench::Report(state, "LevelViewDelete", t, headless, *screen);
    }
}

BENCHMARK(LevelViewSelectAll)->Apply(screenbench::Sizes);
BENCHMARK(LevelViewDelete)->Apply(screenbench::Sizes);

}  // namespace
