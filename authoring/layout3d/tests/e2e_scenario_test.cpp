// The layout as an author uses it, over Mesa: an 800 x 600 layout view
// looking through "Perspective View" at a red cube; G hides the grid and
// writes its key; a Select click on the cube selects it and draws its white
// outline; Space locks the selection; the composition is saved with the
// layout's state, cleared and opened again, and the selection, the lock and
// the picture come back. A click read whole between two frames selects
// too. A view refused a render context ends the program with a message
// naming its size. A curve on the grid plane shows its line.
#include <algorithm>
#include <filesystem>

#include "Layout3DFixture.h"
#include "Qz2/QzInterfaceObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzRenderManager.h"
#include "host/Notifications.h"
#include "uikit/UIKButton.h"
#include "win/winmodal.h"
#include "win/winuser.h"
#include "zelktest/WindowPictures.h"
#include "zelktest/PrivateRegistry.h"

using l3dtest::Layout;

namespace {

class Scenario : public Layout {
protected:
    void SetUp() override {
        StartLayout();
        host.writeThrough = true;
        interfaceMode_ = QzGetInterfaceMode();
        QzSetInterfaceMode(1);
    }
    // The engine's end keeps the interface mode: the next case would see
    // the engine's warnings turned into message boxes.
    void TearDown() override {
        Layout::TearDown();
        QzSetInterfaceMode(interfaceMode_);
    }
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) {
        return view->HandleViewEvent(view, view->GetRenderWindow(), message, w, l);
    }
    CUIKWindow* NewFrame(int w, int h) {
        auto* frame = new CUIKWindow;
        EXPECT_EQ(frame->Create("3D Layout", RECT{0, 0, w, h}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
        view->SetWindowsFrame(frame);
        frame->Release();
        view->Show(1);
        return frame;
    }
    std::vector<std::uint32_t> Picture() {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        WinReadWindowPixels(view->GetRenderWindow()->GetWnd()->GetSafeHwnd(), &px, &w, &h);
        for (std::uint32_t& p : px) p &= 0xFFFFFFu;
        width = w;
        return px;
    }
    // White pixels in a square of half side `r` around the view's centre.
    int WhiteAround(const std::vector<std::uint32_t>& px, int cx, int cy, int r) {
        int n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                n += px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == 0xFFFFFFu;
        return n;
    }
    void Frame() {
        app.actions->ProcessActions();
        editor->UpdateFrame(1);
    }
    // The cursor goes to a client point of the render window.
    void MoveTo(int x, int y) {
        POINT p{x, y};
        ::ClientToScreen(view->GetRenderWindow()->GetWnd()->GetSafeHwnd(), &p);
        host.cursor = p;
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    }
    // Opens the saved composition as the application does: its level current
    // and shown in the layout's render context; `restored` is the editors'
    // state it holds.
    void Reopen(const std::string& path, QzInterfaceObjectManager** restored) {
        QzObjectArray* loaded = CreateQzObjectArray();
        ASSERT_EQ(QzLoad(path.c_str(), nullptr, loaded, 0), 0);
        QzLevel* reopened = nullptr;
        for (loaded->Reset(); !loaded->EndOfList(); loaded->Next()) {
            QzObject* o = loaded->GetData();
            if (o && o->GetClassID() == QZCID_LEVEL) reopened = static_cast<QzLevel*>(o);
            if (o && o->GetClassID() == QZCID_INTERFACEOBJECTMANAGER)
                *restored = static_cast<QzInterfaceObjectManager*>(o);
        }
        DeleteQzObjectArray(loaded);
        ASSERT_NE(reopened, nullptr);
        ASSERT_NE(*restored, nullptr);
        QzSetCurrentLevel(reopened);
        reopened->AddRenderContext(view->GetRenderContext(), 1);
        reopened->LaunchScene(reopened->GetLevelScene(), 1, 1);
        SendUINotification(UINotify::CurrentSceneChanged, nullptr, nullptr);
    }
    // The pictures are equal; the box of the differing pixels otherwise.
    void ExpectSamePicture(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& last) {
        ASSERT_EQ(first.size(), last.size());
        int differing = 0, minX = 99999, maxX = -1, minY = 99999, maxY = -1;
        for (size_t i = 0; i < first.size(); ++i)
            if (first[i] != last[i]) {
                ++differing;
                const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        EXPECT_EQ(differing, 0) << "the first frame equals the last before the save; differing in x " << minX << "-"
                                << maxX << " y " << minY << "-" << maxY << " e.g. " << std::hex
                                << first[static_cast<size_t>(minY * width + minX)] << " was "
                                << last[static_cast<size_t>(minY * width + minX)];
    }
    zelktest::PrivateRegistry registry;
    zelktest::TempDir folder;
    int width = 0;
    int interfaceMode_ = 0;
};

TEST_F(Scenario, GridKeySelectClickLockAndAReopenedComposition) {
    NewFrame(800, 600);
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(view->GetCameraId(), editor->m_perspectiveCameraId);
    level->AddRenderContext(rc, 1);
    editor->LoadSettings();
    Qz3dEntity* cube = Cube("Cube", 2, WyVector(0, 0, 0));
    scene->AddObjectToScene(cube, 1);
    rc->AddObject(cube);
    const int cx = 722 / 2, cy = 577 / 2;
    editor->m_mouseWindow = view->GetRenderWindow();
    editor->InvalidateLayoutViews();
    Frame();

    // G with "Save Prefs On Exit" off hides the grid and writes its key.
    host.savePrefsOnExit = 0;
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsVisible());
    Send(WM_KEYDOWN, 'G');
    Send(WM_KEYUP, 'G');
    EXPECT_FALSE(grid->IsVisible());
    ASSERT_FALSE(host.profile.empty());
    EXPECT_EQ(host.profile.back(), "3D Layout/Show Grid Author Mode=0");
    Frame();
    const std::vector<std::uint32_t> before = Picture();
    EXPECT_EQ(WhiteAround(before, cx, cy, 60), 0) << "nothing white before the selection";

    // A Select click at the cube's projected centre.
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    Frame();
    MoveTo(cx, cy);
    Frame();
    ASSERT_EQ(editor->m_picked3dEntityId, cube->GetID());
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    Frame();
    Send(WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
    Frame();
    Frame();
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), cube);
    EXPECT_EQ(host.selection, "'Cube' selected.");
    const std::vector<std::uint32_t> selected = Picture();
    EXPECT_GT(WhiteAround(selected, cx, cy, 60), 0) << "the white outline";

    // Space locks the selection.
    Send(WM_KEYDOWN, VK_SPACE);
    Send(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(editor->m_selectionLocked, 1);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 1);
    editor->InvalidateLayoutViews();
    Frame();
    const std::vector<std::uint32_t> last = Picture();

    // Save with the layout's state, clear everything, open again.
    QzInterfaceObjectManager* state = CreateQzInterfaceObjectManager();
    state->SetGuid(editor->GetGUID());
    ASSERT_EQ(editor->SaveInterfaceData(state), 1);
    QzObjectArray* saved = ArrayOf({level, state});
    const std::string path = (folder.Path() / "scenario.qcp").string();
    ASSERT_EQ(QzSave(path.c_str(), nullptr, saved, 0), 0);
    SendUINotification(UINotify::ClearBegin, nullptr, nullptr);
    QzClearAll();
    SendUINotification(UINotify::ClearEnd, nullptr, nullptr);
    editor->LoadSettings();
    EXPECT_EQ(editor->m_selection->GetCount(), 0);
    EXPECT_EQ(editor->m_selectionLocked, 0);

    QzInterfaceObjectManager* restored = nullptr;
    ASSERT_NO_FATAL_FAILURE(Reopen(path, &restored));
    auto* again = static_cast<Qz3dEntity*>(QzGetObjectByName("Cube", QZCID_3DENTITY, nullptr));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(editor->LoadInterfaceData(restored), 1);
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), again);
    EXPECT_EQ(editor->m_selectionLocked, 1);
    EXPECT_EQ(view->GetButton(kLayoutLockSelection)->GetCheck(), 1);
    editor->InvalidateLayoutViews();
    Frame();
    ExpectSamePicture(Picture(), last);
}

// A busy program reads a whole click between two frames: the cursor
// coming onto the cube, the press and the release. The click selects the
// cube all the same.
TEST_F(Scenario, AClickReadBetweenTwoFramesSelectsWhatLiesUnderIt) {
    NewFrame(800, 600);
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    level->AddRenderContext(rc, 1);
    Qz3dEntity* cube = Cube("Cube", 2, WyVector(0, 0, 0));
    scene->AddObjectToScene(cube, 1);
    rc->AddObject(cube);
    const int cx = 722 / 2, cy = 577 / 2;
    editor->m_mouseWindow = view->GetRenderWindow();
    editor->SetCurrentTool(kToolSelect, kLayoutSelectButton, 0);
    MoveTo(20, 20);
    Frame();
    EXPECT_EQ(editor->m_picked3dEntityId, 0u);
    MoveTo(cx, cy);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    Send(WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
    Frame();
    Frame();
    ASSERT_EQ(editor->m_selection->GetCount(), 1);
    EXPECT_EQ(editor->m_selection->Seek(0), cube);
    EXPECT_EQ(host.selection, "'Cube' selected.");
}

TEST_F(Scenario, AViewRefusedARenderContextEndsTheProgramNamingItsSize) {
    // A full-screen context holds the render engine: no windowed one now.
    HWND screen = qztest::NewShownWindow(640, 480);
    QzRenderContext* full =
        QzGetRenderManager()->CreateFullScreenRenderContext(QZRECT{0, 0, 640, 480}, screen, 16, "Full", 0);
    if (!full) GTEST_SKIP() << "the driver offers no full screen here";
    WinClearMessageBoxLog();
    host.exits = 0;
    zelktest::Picture shown;
    zelktest::KeepPictureOfNextModal(WinModalKind::MessageBox, &shown, FALSE);
    NewFrame(800, 600);
    WinSetModalScript({});
    EXPECT_TRUE(zelktest::MatchesPicture(shown, l3dtest::Kept("render-context-refused-message")));
    EXPECT_EQ(host.exits, 1);
    const auto log = WinMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].text.find("(722x577 Windowed)"), std::string::npos) << log[0].text;
    EXPECT_EQ(log[0].caption, "Warning");
    QzGetRenderManager()->DestroyRenderContext(full);
    DestroyWindow(screen);
}

// A curve of the level whose points lie on the grid plane, as the point
// tools put them, shows its line over the grid in the perspective view.
TEST_F(Scenario, ACurveOnTheGridPlaneShowsItsLineOverTheGrid) {
    NewFrame(800, 600);
    QzRenderContext* rc = view->GetRenderContext();
    ASSERT_NE(rc, nullptr);
    level->AddRenderContext(rc, 1);
    editor->LoadSettings();
    QzCurve* curve = Add(CreateQzCurve("Path"));
    for (float x : {-10.0f, 0.0f, 10.0f}) {
        QzCurvePoint* point = Add(CreateQzCurvePoint("Path_Point"));
        WyVector at(x, 0, 3);
        point->SetPosition(&at);
        curve->AddControlPoint(point);
        scene->AddObjectToScene(point, 1);
    }
    curve->SetColor(0xFF00FF00);
    scene->AddObjectToScene(curve, 1);
    editor->m_curves->InsertRear(curve);
    editor->InvalidateLayoutViews();
    Frame();
    auto* grid = static_cast<Qz3dEntity*>(QzGetObject(editor->m_gridEntityId));
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsVisible());
    const std::vector<std::uint32_t> px = Picture();
    EXPECT_GT(std::count(px.begin(), px.end(), 0x00FF00u), 200);
}

}  // namespace
