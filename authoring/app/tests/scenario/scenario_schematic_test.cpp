// The schematic as a user drives it over the opened sample, by mouse
// messages on its graph window: a script shown without its graph gets it
// drawn by a double click on its band, a box moves by a drag, a snapshot
// comes from the script's context menu, and the drawn graph comes back when
// the composition is saved under a new name, cleared and opened again; a
// link drawn by a drag leads play to a breakpoint set with the debugger.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzBehavior.h"
#include "SampleScene.h"
#include "scenario_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "Qz2/QzBehaviorDebug.h"
#include "Qz2/QzMaterial.h"
#include "schematic/editor/debugger/DebuggingToolsDialog.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "win/commdlg.h"
#include "win/dlgs.h"
#include "uikit/UIKStatusBar.h"
#include "win/winmodal.h"
#include "zelk_ids.h"
#include "zelktest/CompositionFile.h"

namespace {

using scenario::Program;
using scenario::TurningScript;

// Where the schematic draws each block of the script, by block name.
std::map<std::string, VPointF> BoxPlaces(QzBehavior* script) {
    std::map<std::string, VPointF> places;
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i) {
        QzBehavior* block = script->GetSubBehavior(i);
        if (VNode* node = GetNodeFromQzObject(block)) places[block->GetName()] = node->GetPosition();
    }
    return places;
}

// A small picture of our own, as a 24-bit BMP file: a blue field with a
// yellow bar.
void WriteSnapshotBitmap(const std::string& path) {
    constexpr int kWidth = 52, kHeight = 40, kRow = kWidth * 3;
    constexpr std::uint32_t kHeaderBytes = 54;
    std::vector<std::uint8_t> file(kHeaderBytes + static_cast<size_t>(kRow) * kHeight);
    auto put = [&](size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    put(10, kHeaderBytes, 4);
    put(14, 40, 4);
    put(18, kWidth, 4);
    put(22, kHeight, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool bar = y > 15 && y < 24;
            const size_t at = kHeaderBytes + static_cast<size_t>(y) * kRow + static_cast<size_t>(x) * 3;
            file[at] = bar ? 0x20 : 0xC0;      // blue
            file[at + 1] = bar ? 0xE0 : 0x40;  // green
            file[at + 2] = bar ? 0xF0 : 0x20;  // red
        }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

class Schematic : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        OpenThroughDialog(Sample());
        ASSERT_STREQ(QzGetCurrentLevel()->GetName(), sample::kSampleLevel);
        auto* editor = dynamic_cast<CUIKSchematicEditor*>(theCUIKApp.GetSchematicEditor());
        ASSERT_NE(editor, nullptr);
        view = dynamic_cast<CUIKSchematicView*>(editor->GetView(0));
        ASSERT_NE(view, nullptr);
        // The author looks at the schematic's tab.
        view->ActivateTab();
        view->Refresh();
        graph = view->GetVectorWindow();
        ASSERT_NE(graph, nullptr);
        hwnd = graph->GetWindow()->GetSafeHwnd();
    }
    void TearDown() override {
        WinSetModalScript({});
        Program::TearDown();
    }
    // A client point of the graph window where `wanted` holds of the
    // picked node; {-1, -1} when there is none.
    POINT Find(const std::function<bool(VNode*, int x)>& wanted) const {
        RECT client;
        ::GetClientRect(hwnd, &client);
        for (int y = client.top; y < client.bottom; y += 2)
            for (int x = client.left; x < client.right; x += 2)
                if (VNode* node = PickAt(POINT{x, y}); node && wanted(node, x)) return POINT{x, y};
        return POINT{-1, -1};
    }
    // The element the view answers for a client point of its graph window,
    // as the debugger's pick asks it.
    VNode* PickAt(POINT p) const {
        ::ClientToScreen(hwnd, &p);
        return reinterpret_cast<VNode*>(::SendMessage(view->GetWindow()->GetWnd()->GetSafeHwnd(), kPickElementMessage,
                                                      reinterpret_cast<WPARAM>(&p), 0));
    }
    float Zoom() const { return view->GetManager()->GetZoom(graph); }
    int LeftPartRight() const { return static_cast<int>(ScriptLeftPartWidth * Zoom()); }
    void Send(UINT message, WPARAM keys, POINT p) {
        POINT screen = p;
        ::ClientToScreen(hwnd, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessage(hwnd, message, keys, MAKELPARAM(p.x, p.y));
        Passes(1);
    }
    // A left drag as the input device gives it, the program's loop running
    // between its steps. The press waits for the pointer to leave the drag
    // rectangle before it tells a drag from a click: that move comes from
    // the device meanwhile, as a user's hand gives it.
    void Drag(POINT from, POINT to) {
        constexpr int kSteps = 8;
        constexpr int kFirstMove = kSteps / 2;
        auto at = [&](int i) {
            POINT p{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
            ::ClientToScreen(hwnd, &p);
            return p;
        };
        auto take = [] {
            WinPumpMessages();
            Passes(1);
        };
        WinInjectMouse(at(0).x, at(0).y, 0, false);
        take();
        WinInjectMouse(at(0).x, at(0).y, 1, true);
        std::atomic<bool> moved{false};
        std::thread hand([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            WinInjectMouse(at(kFirstMove).x, at(kFirstMove).y, 0, false);
            moved = true;
        });
        // The press is taken, whether it waits for the move or not, until
        // the move has come.
        do take();
        while (!moved);
        hand.join();
        take();
        for (int i = kFirstMove + 1; i <= kSteps; ++i) {
            WinInjectMouse(at(i).x, at(i).y, 0, false);
            take();
        }
        WinInjectMouse(at(kSteps).x, at(kSteps).y, 1, false);
        take();
        take();
    }
    // The script's band, beside its left part, double-clicked: its graph
    // drawn.
    void ShowGraph(QzBehavior* script) {
        VNode* node = GetNodeFromQzObject(script);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(static_cast<VScript*>(node->GetObject())->IsGraphHidden(), 1);
        const POINT band = Find([&](VNode* n, int x) { return n == node && x > LeftPartRight() + 4; });
        ASSERT_GE(band.x, 0) << "the script's band is shown";
        Send(WM_LBUTTONDOWN, MK_LBUTTON, band);
        Send(WM_LBUTTONUP, 0, band);
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, band);
        Send(WM_LBUTTONUP, 0, band);
        ASSERT_NE(GetNodeFromQzObject(script), nullptr);
        EXPECT_EQ(static_cast<VScript*>(GetNodeFromQzObject(script)->GetObject())->IsGraphHidden(), 0);
        EXPECT_EQ(BoxPlaces(script).size(), static_cast<size_t>(script->GetSubBehaviorCount()));
    }
    // A point on the box itself (not on one of its pins).
    POINT OnBox(VNode* box) const {
        return Find([&](VNode* n, int) { return n == box; });
    }

    CUIKSchematicView* view = nullptr;
    CUIKVectorWindow* graph = nullptr;
    HWND hwnd = nullptr;
};

TEST_F(Schematic, TheScriptsGraphShownAndABoxMovedComeBackWithTheSnapshotAfterSaveClearOpen) {
    QzBehavior* script = TurningScript();
    ASSERT_NE(script, nullptr);
    ShowGraph(script);

    // The rotation's box dragged to the right and down.
    VNode* rotate = GetNodeFromQzObject(script->GetSubBehavior(0));
    ASSERT_NE(rotate, nullptr);
    const VPointF before = rotate->GetPosition();
    const POINT grip = OnBox(rotate);
    ASSERT_GE(grip.x, 0);
    // Four grid units each way: boxes move by whole units.
    const float zoom = Zoom();
    const int kDx = static_cast<int>(4 * VManager::GetUnitX() * zoom),
              kDy = static_cast<int>(4 * VManager::GetUnitY() * zoom);
    Drag(grip, POINT{grip.x + kDx, grip.y + kDy});
    EXPECT_NEAR(rotate->GetPosition().x - before.x, kDx / zoom, 1.0f);
    EXPECT_NEAR(rotate->GetPosition().y - before.y, kDy / zoom, 1.0f);

    // "Load snapshot for script", the first entry of the left part's menu,
    // and the picture chosen in the file dialog.
    const std::string picture = InTestFolder("snapshot.bmp");
    WriteSnapshotBitmap(picture);
    VNode* scriptNode = GetNodeFromQzObject(script);
    const POINT left = Find([&](VNode* n, int x) { return n == scriptNode && x < LeftPartRight() - 4; });
    ASSERT_GE(left.x, 0) << "the script's left part is shown";
    bool chosen = false, answered = false;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind == WinModalKind::Menu && !chosen) {
            chosen = true;
            ::PostMessage(s.window, WM_KEYDOWN, VK_DOWN, 0);
            ::PostMessage(s.window, WM_KEYDOWN, VK_RETURN, 0);
            return TRUE;
        }
        if (s.kind == WinModalKind::CommonDialog && !answered) {
            answered = true;
            HWND dlg = ::GetAncestor(s.window, GA_ROOT);
            SetDlgItemTextA(dlg, edt1, picture.c_str());
            ::SendMessage(::GetDlgItem(dlg, IDOK), BM_CLICK, 0, 0);
            return TRUE;
        }
        return s.kind == WinModalKind::Menu;
    });
    Send(WM_RBUTTONDOWN, MK_RBUTTON, left);
    Send(WM_RBUTTONUP, 0, left);
    // The chosen entry comes as a command after the menu.
    WinPumpMessages();
    WinSetModalScript({});
    ASSERT_TRUE(answered) << "the menu entry opens the file dialog";
    ASSERT_NE(static_cast<VScript*>(scriptNode->GetObject())->HasSnapshot(), nullptr);
    const std::map<std::string, VPointF> places = BoxPlaces(script);

    const std::string copy = InTestFolder("drawn.qcp");
    SaveAsThroughDialog(copy);
    ASSERT_EQ(theApp.GetLastSaveResult(), 1);
    const zelktest::CompositionFile file = zelktest::ReadCompositionFile(std::filesystem::path(copy));
    EXPECT_TRUE(file.Ok()) << file.error;
    {
        apptest::ScriptedBoxes noSave({IDNO});
        Command(ID_FILE_CLEAR_ALL);
    }
    ASSERT_EQ(QzGetObjectByName(sample::kTurningEntity), nullptr);
    OpenThroughDialog(copy);
    QzBehavior* reopened = TurningScript();
    ASSERT_NE(reopened, nullptr);
    VNode* reopenedNode = GetNodeFromQzObject(reopened);
    ASSERT_NE(reopenedNode, nullptr);
    auto* shown = static_cast<VScript*>(reopenedNode->GetObject());
    EXPECT_EQ(shown->IsGraphHidden(), 0) << "the graph comes back drawn";
    EXPECT_NE(shown->HasSnapshot(), nullptr) << "with its snapshot";
    const std::map<std::string, VPointF> after = BoxPlaces(reopened);
    ASSERT_EQ(after.size(), places.size());
    for (const auto& [name, place] : places) {
        EXPECT_FLOAT_EQ(after.at(name).x, place.x) << name;
        EXPECT_FLOAT_EQ(after.at(name).y, place.y) << name;
    }
}

// Clear all leaves a new level, and the schematic's caption names it rather
// than the cleared one.
TEST_F(Schematic, ClearAllNamesTheNewLevelInTheCaption) {
    auto caption = [&] {
        CUIKString text;
        CUIKWindow* window = view->GetWindow();
        if (window) window->GetGraphicItemText(kTbContext, &text);
        return std::string(static_cast<const char*>(text));
    };
    EXPECT_EQ(caption(), sample::kSampleLevel);
    {
        apptest::ScriptedBoxes noSave({IDNO});
        Command(ID_FILE_CLEAR_ALL);
    }
    ASSERT_NE(QzGetCurrentLevel(), nullptr);
    EXPECT_EQ(caption(), QzGetCurrentLevel()->GetName());
    EXPECT_NE(caption(), sample::kSampleLevel);
}

// The debugger's panel, wherever the view put it.
DebuggingToolsDialog* FindDebugger() {
    struct Search {
        DebuggingToolsDialog* found = nullptr;
        static BOOL CALLBACK Visit(HWND hwnd, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            if (auto* d = dynamic_cast<DebuggingToolsDialog*>(CWnd::FromHandlePermanent(hwnd))) s->found = d;
            if (!s->found) ::EnumChildWindows(hwnd, &Visit, data);
            return s->found ? FALSE : TRUE;
        }
    } search;
    ::EnumWindows(&Search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

WyColor DiffuseOf(const char* material) {
    WyColor c{0, 0, 0, 0};
    static_cast<QzMaterial*>(QzGetObjectByName(material))->GetDiffuse(&c);
    return c;
}

// The author, who turned automatic links on, links the rotation's output
// to the painter's input by a drag (the painter otherwise waits for a click
// on the cube), puts a breakpoint
// on the painter with the debugger's pick and plays: play stops in the
// frame the painter is first entered, before it paints; the debugger's Step
// runs it once.
TEST_F(Schematic, ALinkDrawnByADragLeadsPlayToABreakpointThatStopsBeforeTheBehaviorRuns) {
    QzBehavior* script = TurningScript();
    ASSERT_NE(script, nullptr);
    ShowGraph(script);
    const int links = script->GetSubBehaviorLinkCount();
    QzBehavior* rotate = script->GetSubBehavior(0);
    QzBehavior* painter = nullptr;
    for (int i = 0; i < script->GetSubBehaviorCount(); ++i)
        if (std::string(script->GetSubBehavior(i)->GetName()) == "Set Diffuse") painter = script->GetSubBehavior(i);
    ASSERT_NE(painter, nullptr);
    VNode* rotateBox = GetNodeFromQzObject(rotate);
    VNode* painterBox = GetNodeFromQzObject(painter);
    ASSERT_TRUE(rotateBox && painterBox);

    // A drag from the rotation's output to the painter's input.
    struct AutomaticLink {
        int saved = theSchematicSettings.automaticLink;
        AutomaticLink() { theSchematicSettings.automaticLink = 1; }
        ~AutomaticLink() { theSchematicSettings.automaticLink = saved; }
    } automaticLink;
    auto pin = [&](QzObject* io) { return Find([&](VNode* n, int) { return n->GetObject()->GetQzObject() == io; }); };
    const POINT out = pin(rotate->GetOutput(0)), in = pin(painter->GetInput(0));
    ASSERT_GE(out.x, 0);
    ASSERT_GE(in.x, 0);
    Drag(out, in);
    ASSERT_EQ(script->GetSubBehaviorLinkCount(), links + 1) << "the drag makes a link";
    QzBehaviorLink* link = script->GetSubBehaviorLink(links);
    EXPECT_EQ(link->GetInBehaviorIO(), rotate->GetOutput(0));
    EXPECT_EQ(link->GetOutBehaviorIO(), painter->GetInput(0));

    // Debug mode by the view's button; "Add Breakpoint", then a press on the
    // painter's box.
    ::SendMessage(view->GetWindow()->GetWnd()->GetSafeHwnd(), WM_COMMAND, kTbDebug, 0);
    ASSERT_EQ(theCUIKApp.IsDebugMode(), 1);
    DebuggingToolsDialog* debugger = FindDebugger();
    ASSERT_NE(debugger, nullptr);
    ::SendMessage(debugger->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SC_DBG_ADD, BN_CLICKED), 0);
    ASSERT_EQ(debugger->IsPicking(), 1);
    POINT onPainter = Find([&](VNode* n, int) { return n == painterBox; });
    ASSERT_GE(onPainter.x, 0);
    ::ClientToScreen(hwnd, &onPainter);
    ::SetCursorPos(onPainter.x, onPainter.y);
    ::SendMessage(debugger->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_EQ(debugger->GetBreakpointCount(), 1);

    const WyColor before = DiffuseOf(sample::kTurningMaterial);
    ClickStatus(kStatusPlayPause);
    constexpr int kEnoughPasses = 200;
    for (int i = 0; i < kEnoughPasses && theCUIKApp.IsPlaying(); ++i) theApp.OnIdle(i);
    EXPECT_EQ(theCUIKApp.IsPlaying(), 0) << "the breakpoint stops play";
    EXPECT_EQ(QzGetDebugContext()->currentBehavior, painter);
    EXPECT_FLOAT_EQ(DiffuseOf(sample::kTurningMaterial).g, before.g) << "stopped as it is entered, before it paints";
    ::SendMessage(debugger->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_SC_DBG_STEP, BN_CLICKED), 0);
    EXPECT_NEAR(DiffuseOf(sample::kTurningMaterial).g, 220.0f / 255.0f, 1e-3) << "the debugger's step runs it";
}

}  // namespace
