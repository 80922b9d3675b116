// Fixtures of the schematic editor's tests: the engine started with the
// sample building blocks, the framework's application with a status bar
// whose lines are kept, a framework window holding the schematic view of a
// real editor, a script on an object, and helpers that put behaviors into
// the script's graph and drive the vector window with mouse messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FakeHost.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "QzTestEngine.h"
#include "host/Host.h"
#include "model_fixture.h"
#include "schematic/model/VBehavior.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/editor/edit/SchematicActions.h"
#include "schematic/editor/parts/SchematicViewParts.h"
#include "schematic/editor/view/UIKSchematicEditor.h"
#include "schematic/editor/view/UIKSchematicView.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "uikit/UIKMainWindow.h"
#include "uikit/UIKWindow.h"
#include "zelktest/WindowPictures.h"

namespace stest {

// An open filter box that writes down what the view tells it.
class BoxRecorder : public CUIKSchematicFilterBoxBase {
public:
    int Create(CUIKSchematicView*) override { return 0; }
    int IsOpen() override { return 1; }
    int Open() override { return 0; }
    int Close() override { return 0; }
    void OnElementSelected(VNode* node) override { told.push_back(std::string("+") + node->GetObject()->GetName()); }
    void OnElementDeselected(VNode* node) override { told.push_back(std::string("-") + node->GetObject()->GetName()); }
    void OnSelectionCleared() override { told.push_back("cleared"); }
    void OnElementsSelected(CUIKList* nodes) override { told.push_back("+" + std::to_string(nodes->GetCount())); }
    void RenameElement(VNode*) override {}
    void RemoveElement(VNode* node) override { told.push_back(std::string("gone ") + node->GetObject()->GetName()); }
    void Clear() override { told.push_back("emptied"); }
    std::vector<std::string> told;
};

// The drag detection the view asks: a scripted answer.
struct DragAnswer {
    static int value;
    static int Detect(HWND, POINT) { return value; }
};

// Every third pixel of a window's client area, row by row, as the screen
// shows it.
std::vector<COLORREF> SampledPixels(HWND hwnd);
// A report list's first `count` columns: each title with its width, or -1
// for a column not aligned left.
std::vector<std::pair<std::string, int>> ListColumns(HWND list, int count);
// A report list's rows, the first `columns` texts of each.
std::vector<std::vector<std::string>> ListRows(HWND list, int columns);

// A kept picture of the editor's tests by its name.
inline std::string Kept(const std::string& name) {
    return "authoring/schematic/editor/tests/pictures/" + name + ".png";
}
// A window as the screen shows it once what is pending has been painted.
zelktest::Picture ShownPicture(HWND window);

class Schematic : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A building block of the sample library.
    static QzBehavior* Block(QzGUID guid);
    // A behavior node in `container`'s graph at a position (relative to the
    // container), its engine behavior added to the container's.
    VNode* AddBehavior(VNode* container, QzBehavior* behavior, float x, float y);
    // A graph behavior without prototype.
    VNode* AddGraphBehavior(VNode* container, const char* name, float x, float y, float w, float h);
    // An integer "Addition" operation node, its operation added to the
    // container's behavior and the node to its graph (not yet placed);
    // null when the operation cannot be made.
    VNode* AddAdditionOperation(VNode* container);

    // Mouse messages to the vector window at client points; each ends with
    // the idle processing of the actions.
    void Press(int x, int y, std::uint32_t keys = 0);
    void Release(int x, int y, std::uint32_t keys = 0);
    void MoveTo(int x, int y, std::uint32_t keys = MK_LBUTTON);
    // A right click; with `menu`, the pop-up menu it opened as drawn.
    void RightClick(int x, int y, zelktest::Picture* menu = nullptr);
    void Idle(int passes = 4);
    // The client point of a graph point.
    POINT At(VPointF graph);
    POINT CenterOf(VNode* node);
    // A client point where a pick finds `pin` as the active child of its
    // owner node (searched around the owner).
    POINT PointOn(VNode* owner, VNode* pin);
    LRESULT Command(UINT id);
    // Scroll bars with room to scroll far both ways.
    void WideRanges();
    // The vertical bar's range end, and a range made stale by `by` more, as
    // a layout that has not run again would leave it.
    int VerticalRangeEnd();
    void StretchVerticalRange(int by);

    // The vector window's client pixels as they are on screen.
    struct Picture {
        int width = 0, height = 0;
        std::vector<COLORREF> pixels;
        COLORREF At(POINT p) const { return pixels[static_cast<std::size_t>(p.y * width + p.x)]; }
    };
    Picture Snap();
    // The toolbar's band, and the whole frame under it with the vector
    // window and its bars, as the screen shows them.
    zelktest::Picture ToolbarPicture();
    zelktest::Picture FramePicture();
    // The points whose colour differs between two pictures of the window.
    static std::vector<POINT> Changes(const Picture& before, const Picture& after);

    VManager* Manager() { return view->GetManager(); }
    CUIKVectorWindow* Window() { return view->GetVectorWindow(); }
    HWND Hwnd() { return Window()->GetWindow()->GetSafeHwnd(); }
    std::string Lines() { return app.Lines(); }

    qztest::Engine engine;
    vtest::App app;
    // The application as the editor asks it, with a main window for drags.
    hosttest::FakeHost host;
    CWnd top;
    CUIKWindow* frame = nullptr;
    CUIKSchematicEditor* editor = nullptr;
    CUIKSchematicView* view = nullptr;
    QzBeObject* owner = nullptr;
    QzBehavior* script = nullptr;
    VNode* scriptNode = nullptr;
};

}  // namespace stest
