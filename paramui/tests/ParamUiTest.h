// Fixtures of the library's tests: the engine started on a headless host
// window with the library loaded from the build's Managers folder (as the
// engine loads it), a host window that does what a host of panels does,
// and small helpers to find types and make parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzParameterManager.h"
#include "QzTestEngine.h"
#include "paramui/Panels.h"
#include "win/windows.h"

#include <gtest/gtest.h>

class Qz3dEntity;
class QzBehavior;
class QzParameterOut;
class QzParameterInterfaceManager;

namespace puitest {

// QzParseManagerDll of the build's Managers folder, then the engine on the
// OpenGL render engine with a shown 640 x 480 main window.
class Host {
public:
    Host();
    ~Host();
    bool Started() const { return engine_ && engine_->Started(); }
    HWND MainWindow() const { return engine_->Window(); }
    QzParameterInterfaceManager* Manager() const;

private:
    std::unique_ptr<qztest::Engine> engine_;
};

QZ_PARAMETER_TYPE* Type(const char* name);
ParameterUIFunction Creator(const char* typeName);
// A parameter of the named type (owned by the engine).
QzParameterOut* NewParameter(const char* typeName, const char* name = "param");
// The value of a behavior's local parameter `i` of a 32-bit integer type.
std::int32_t LocalInt(QzBehavior* b, int i);

// A child window of the main window that holds panels and answers them as a
// host does: PPM_PREPARE and PPM_LOAD after creation, placement from the top,
// PPM_APPLY on PPM_CHANGED, placement again on PPM_RELAYOUT.
class PanelHost {
public:
    explicit PanelHost(HWND mainWindow, int x = 0, int y = 0, int width = 400, int height = 400);
    ~PanelHost();
    HWND Handle() const { return hwnd_; }
    // Creates, prepares, loads, places and shows the panel of the parameter's type; null when none.
    HWND Add(QzParameterOut* parameter);
    void Layout();
    int changed = 0;    // PPM_CHANGED received
    int relayouts = 0;  // PPM_RELAYOUT received
    HWND lastChanged = nullptr;
    bool applyOnChange = true;
    // The colour messages received, each answered with kColourAnswer, or
    // after PaintControls as a host that shows its panels answers them.
    std::vector<UINT> colourMessages;
    static constexpr LRESULT kColourAnswer = 0x5eed;
    // From now on the panels' controls are coloured black on `ground`.
    void PaintControls(COLORREF ground);
    // The answer to PPM_PICK, as a 3D view under the point would give it.
    QZ_ID pickAnswer = 0;
    int picksAsked = 0;
    QZ_CLASSID lastPickClass = 0;  // the class of the last PPM_PICK
    std::vector<HWND> panels;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
    HBRUSH ground_ = nullptr;
    COLORREF groundColour_ = 0;
};

// The kept picture of these tests by its name, and whether the window, as
// last drawn, looks as it does.
std::string Kept(const std::string& name);
::testing::AssertionResult Looks(HWND window, const std::string& name);
// The same, with the windows `hidden` (3D views, whose pixels depend on
// the renderer) filled with one colour wherever they lie over it.
::testing::AssertionResult LooksWithout(HWND window, std::initializer_list<HWND> hidden, const std::string& name);
// Paints the window and its children again, now.
void Repaint(HWND window);

// Texts and states of controls.
std::string Text(HWND dialog, int id);
void SetText(HWND dialog, int id, const char* text);
RECT ClientRect(HWND hwnd);
SIZE WindowSize(HWND hwnd);
// A click (press and release) at a point in the client coordinates of `hwnd`.
void Click(HWND hwnd, int x, int y, int button = 1);
void ClickCentre(HWND dialog, int id);
void Key(int vk);
void TypeText(const char* text);
// The bytes of a bitmap's pixels, to compare two pictures; empty for none.
std::vector<unsigned char> BitmapBytes(HBITMAP bitmap);
// Focus moves away from whatever has it (to `other`).
void Pump();

}  // namespace puitest
