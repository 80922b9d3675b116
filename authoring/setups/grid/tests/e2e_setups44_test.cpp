// End to end: a composition with a wave sound on an entity, a scripted
// object, a data array and a layered grid is saved and loaded; the author
// types a gain of 0.5 in the sound setup, gives the object a time line with
// a script event at 200 ms in the time manager, types 3.5 into a Float cell
// of the array's setup and paints 200 into square (2, 3) of the grid setup;
// the composition is saved, cleared and loaded again, and the values are
// back in the engine and in the setups: the gain is 0.5, the event is drawn
// in the cell [200, 300), the cell reads "3.5000", the square holds 200 and
// is painted in its layer type's colour.
#include <cstring>
#include <string>
#include <vector>

#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzSoundManager.h"
#include "Qz2/QzTimeLine.h"
#include "Qz2/QzTimeManager.h"
#include "Qz2/QzWaveSound.h"
#include "GridViewFrame.h"
#include "SetupFixture.h"
#include "WyColor.h"
#include "host/SaveObjectFile.h"
#include "host/LoadFileChecked.h"
#include "setups/dataarray/DataArraySetup.h"
#include "setups/grid/GridSetup.h"
#include "setups/sound/SoundSetup.h"
#include "setups/timemanager/TimeManager.h"
#include "sound/audio3d.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WaveFiles.h"

using namespace setuptest;

namespace {

// The time manager's dialogs as the author answers them: the object to give
// a time line to, and the script offered for a script event.
class TimeAnswers : public TimeManagerDialogs {
public:
    int EditParameter(QzParameterOut* p) override {
        if (objectAnswer && p->GetGUID() == kTimeBehavioralObjectGuid) {
            QZ_ID id = objectAnswer;
            p->SetValue(&id, 0);
        }
        ++runs;
        return 1;
    }
    QZ_ID objectAnswer = 0;
    int runs = 0;
};

// The track of the first row drawn into a memory bitmap of 520 x 32: the
// pixels of one cell of 26 (below the ruler), or one pixel.
std::vector<std::uint32_t> TrackPixels(TimeManagerView* view, int x0, int x1, int y0, int y1) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 520, 32);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    DrawTimeLineTrack(view->GetTrack(), 0, 0, CDC::FromHandle(dc), RECT{0, 0, 520, 32}, view);
    std::vector<std::uint32_t> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            pixels.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return pixels;
}
std::vector<std::uint32_t> TrackCell(TimeManagerView* view, int cell) {
    return TrackPixels(view, cell * kTimeCellWidth + 1, (cell + 1) * kTimeCellWidth - 1, 14, 32);
}

class SetupsEndToEnd44 : public Setup {
protected:
    void SetUp() override {
        // The sounds play into the sound library's loopback output.
        zsnd::SetLoopbackOutput(true);
        StartSetups();
        GiveContext(64, 48);
        QzSetInterfaceMode(1);
        ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
        // The sound files of the compositions lie in the test's folder.
        QzAddSoundSearchPath(dir.Path().string().c_str());
    }
    void TearDown() override {
        CloseGrid();
        CloseTime();
        SetTimeManagerDialogs(nullptr);
        Setup::TearDown();
        zsnd::SetLoopbackOutput(false);
    }
    // The setups go, then every object of the level and the level.
    void Clear(QzLevel* what) {
        CloseGrid();
        CloseTime();
        ClearLevel(what);
    }
    ArraySetupView* OpenArray(QzDataArray* array) {
        DataArrayEditor* e = nullptr;
        auto* v = MakeSetup<DataArrayEditor, ArraySetupView>("DataArray Editor", "Array Setup", 700, 360, &e);
        if (v) Open(e, array);
        return v;
    }
    // The grid editor as the application opens it: its view framed, then
    // the composition announced (`CompositionLoaded`), which shows the scene's
    // first grid.
    GridSetupView* OpenGrid() {
        GridSetupView* v = gridtest::FrameGridView(&top, &gridEditor);
        CUIKWindow* w = v->GetWindow();
        // The other setups' frames and the 3D layout's window share the
        // test's top window: they leave the screen so that the squares are
        // read where they are painted.
        for (HWND child = ::GetWindow(top.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            if (child != w->GetWnd()->GetSafeHwnd()) ::ShowWindow(child, SW_HIDE);
        app.center->SendNotification(44, nullptr, nullptr);
        WinPumpMessages();
        return v;
    }
    void CloseGrid() {
        if (gridEditor) gridEditor->Release();
        gridEditor = nullptr;
    }
    SoundPropertiesDialog* OpenSound(QzWaveSound* sound) {
        SoundEditor* e = nullptr;
        auto* v = MakeSetup<SoundEditor, SoundSetupView>("Sound Editor", "Sound Setup", 920, 420, &e);
        if (!v) return nullptr;
        Open(e, sound);
        return v->GetDialog();
    }
    // The time manager as the application shows it, on the current scene.
    TimeManagerView* OpenTime() {
        timeEditor = static_cast<TimeManagerEditor*>(FindEditorConstructor("Time Manager Editor")());
        auto* v = static_cast<TimeManagerView*>(timeEditor->CreateView("Time Manager"));
        timeFrame = new CUIKWindow;
        EXPECT_EQ(timeFrame->Create("Time Frame", RECT{0, 0, 800, 300}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
        v->SetWindowsFrame(timeFrame);
        timeFrame->Release();
        v->Show(1);
        v->FillTracks();
        WinPumpMessages();
        return v;
    }
    void CloseTime() {
        if (timeEditor) timeEditor->Release();
        timeEditor = nullptr;
        timeFrame = nullptr;
    }
    // A click of the track control on the first time line, at a content x.
    static void ClickTrack(TimeManagerView* v, int contentX) {
        ZELKTRACKNMHDR r{};
        r.hdr.hwndFrom = v->GetTrack()->GetSafeHwnd();
        r.hdr.idFrom = kTimeTrack;
        r.hdr.code = ZelkTrackCtrl::kLeftClick;
        r.item = 0;
        r.subItem = 0;
        r.pointX = contentX + 202 - v->GetTrack()->GetSubItemHOffset();
        r.pointY = 40;
        r.trackX = contentX;
        v->OnTrackNotify(&r);
    }
    // The grid view's pixel at square (column, row) of the shown grid.
    static std::uint32_t SquarePixel(GridSetupView* v, int column, int row) {
        GridSquareView* squares = v->GetPanel()->GetSquareView();
        QzGrid* g = v->GetPanel()->GetGrid();
        const int pitch = squares->GetPitch();
        const int x = squares->GetOriginX() + column * pitch + 1;
        const int y = squares->GetOriginY() + (g->GetLength() - 1 - row) * pitch + 1;
        return Pixel(squares, x, y);
    }
    // The composition, saved and cleared: a wave sound on an entity, a
    // scripted object, a data array and a grid with two layers.
    void SaveComposition(const std::string& path) {
        QzLevel* first = CreateQzLevel("Composition Level");
        QzSetCurrentLevel(first);
        first->LaunchScene(first->GetLevelScene(), 1, 1);
        const auto wave = dir / "beep.wav";
        zelktest::WriteFile(wave, zelktest::MakeWave(1, 16, 8000, zelktest::Sine(8000, 800, 1)));
        Qz3dEntity* carrier = CreateQz3dEntity("Carrier");
        first->AddObject(carrier);
        QzWaveSound* beep = CreateQzWaveSound("Beep");
        ASSERT_EQ(beep->Create(0, wave.string().c_str()), 0);
        beep->SetGain(1.0f);
        beep->PositionSound(carrier, nullptr, nullptr, 0);
        first->AddObject(beep);
        Qz3dEntity* walker = CreateQz3dEntity("Walker");
        QzBehavior* walk = CreateQzBehavior("Walk Script");
        walk->UseGraph();
        walk->SetType(QZBEHAVIOR_TYPE_SCRIPT);
        walker->AddScript(walk);
        first->AddObject(walker);
        QzDataArray* scores = CreateQzDataArray("Scores");
        scores->AddColumn(QZ_ARRAY_INT, "Id");
        scores->AddColumn(QZ_ARRAY_FLOAT, "Speed");
        for (int i = 0; i < 2; ++i) {
            scores->AddLine();
            scores->SetElement(i, 0, QzIntCell(i + 1));
        }
        first->AddObject(scores);
        QzGridManager* gm = QzGetGridManager();
        const int water = gm->RegisterType("Water");
        WyColor orange(1.0f, 0.5f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
        gm->SetAssociatedColor(1, &orange);
        gm->SetAssociatedColor(water, &blue);
        QzGrid* field = CreateQzGrid("Field");
        first->AddObject(field);
        QzObjectAttributes::SetAttribute(field, "Grid");
        field->SetDimensions(5, 6, 5.0f, 6.0f);
        for (int type : {1, water})
            if (QzLayer* layer = field->AddLayer(type, 0))
                for (int i = 0; i < 30; ++i) layer->GetSquareArray()[i] = 0;
        SaveLevel(path, first);
        Clear(first);
    }
    // A time line for the walker, a script event in the cell from 200 ms.
    void AddScriptEvent(QzLevel* level) {
        auto* walking = FindIn<Qz3dEntity>(level, "Walker", 33);
        ASSERT_NE(walking, nullptr);
        SetTimeManagerDialogs(&answers);
        answers.objectAnswer = walking->GetID();
        TimeManagerView* time = OpenTime();
        timeFrame->GetWnd()->SendMessage(WM_COMMAND, kTimeAddTimeLine, 0);
        ASSERT_EQ(QzGetTimeManager()->GetTimeLineCount(walking), 1);
        ClickTrack(time, 60);
        timeFrame->GetWnd()->SendMessage(WM_COMMAND, kTimeInsertScript, 0);
        TimeLine* line = QzGetTimeManager()->GetTimeLine(walking, 0);
        ASSERT_EQ(line->GetEventCount(), 1);
        EXPECT_FLOAT_EQ(line->GetEvent(0)->GetLineTime(), 200.0f);
        CloseTime();
    }
    // The second line's speed, typed in the array setup.
    void SetArrayCell(QzLevel* level) {
        auto* array = FindIn<QzDataArray>(level, "Scores", QZCID_DATAARRAY);
        ASSERT_NE(array, nullptr);
        ArraySetupView* arrayView = OpenArray(array);
        ASSERT_NE(arrayView, nullptr);
        CUIKEntityListCtrl* cells = arrayView->GetGrid();
        arrayView->EditCell(cells->GetRow(1), 1);
        ASSERT_NE(cells->GetLabelEdit(), nullptr);
        cells->GetLabelEdit()->SetWindowText("3.5");
        cells->GetLabelEdit()->SendMessage(WM_CHAR, '\r', 0);
        WinPumpMessages();
        EXPECT_EQ(std::string(cells->GetCellText(cells->GetRow(1), 1)), "3.5000");
    }
    // The default layer's square (2, 3) painted with the value 200.
    void PaintSquare() {
        GridSetupView* gridView = OpenGrid();
        GridLayerPanel* panel = gridView->GetPanel();
        QzGrid* grid = panel->GetGrid();
        ASSERT_NE(grid, nullptr);
        EXPECT_STREQ(grid->GetName(), "Field");
        // The default layer is picked in the list, the value slider set at 200.
        CUIKEntityListCtrl* layers = panel->GetLayerList();
        ASSERT_EQ(layers->GetRowCount(), 2);
        layers->SelectRow(layers->GetRow(0), 1, FALSE);
        panel->GetValueSlider()->SetValue(200);
        GridSquareView* squares = panel->GetSquareView();
        const int pitch = squares->GetPitch();
        const int x = 22 + squares->GetOriginX() + 2 * pitch + 1;
        const int y = 22 + squares->GetOriginY() + (grid->GetLength() - 1 - 3) * pitch + 1;
        panel->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        panel->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        panel->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        WinPumpMessages();
        EXPECT_EQ(std::string(gridView->GetInfoText(2)), "200      ");
    }
    GridEditor* gridEditor = nullptr;
    TimeManagerEditor* timeEditor = nullptr;
    CUIKWindow* timeFrame = nullptr;
    TimeAnswers answers;
    zelktest::TempDir dir;
};

TEST_F(SetupsEndToEnd44, EditsOfTheFourSetupsSurviveSaveAndReload) {
    const std::string original = (dir / "composition.qcp").string(), edited = (dir / "edited.qcp").string();
    ASSERT_NO_FATAL_FAILURE(SaveComposition(original));
    QzGridManager* gm = QzGetGridManager();

    // Loaded and edited in the setups. The gain, typed character by
    // character.
    QzLevel* loaded = LoadLevel(original);
    ASSERT_NE(loaded, nullptr);
    auto* sound = FindIn<QzWaveSound>(loaded, "Beep", kSoundClassWaveSound);
    ASSERT_NE(sound, nullptr);
    SoundPropertiesDialog* soundPage = OpenSound(sound);
    ASSERT_NE(soundPage, nullptr);
    CUIKWinEdit* gain = soundPage->GetEdit(1321);
    ASSERT_NE(gain, nullptr);
    gain->SetWindowText("");
    for (char c : std::string("0.5")) gain->SendMessage(WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_FLOAT_EQ(sound->GetGain(), 0.5f);
    ASSERT_NO_FATAL_FAILURE(AddScriptEvent(loaded));
    ASSERT_NO_FATAL_FAILURE(SetArrayCell(loaded));
    ASSERT_NO_FATAL_FAILURE(PaintSquare());

    // Saved, cleared, loaded again.
    SaveLevel(edited, loaded);
    Clear(loaded);
    WyColor grey(0.5f, 0.5f, 0.5f, 1.0f);
    gm->SetAssociatedColor(1, &grey);
    QzLevel* again = LoadLevel(edited);
    ASSERT_NE(again, nullptr);
    sound = FindIn<QzWaveSound>(again, "Beep", kSoundClassWaveSound);
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->GetGain(), 0.5f);
    soundPage = OpenSound(sound);
    ASSERT_NE(soundPage, nullptr);
    EXPECT_EQ(soundPage->GetControlText(1321), "0.50");
    auto* walking = FindIn<Qz3dEntity>(again, "Walker", 33);
    ASSERT_NE(walking, nullptr);
    ASSERT_EQ(QzGetTimeManager()->GetTimeLineCount(walking), 1);
    TimeLine* line = QzGetTimeManager()->GetTimeLine(walking, 0);
    ASSERT_EQ(line->GetEventCount(), 1);
    EXPECT_EQ(line->GetEvent(0)->GetType(), QZTIMEEVENT_SCRIPT);
    TimeManagerView* time = OpenTime();
    ASSERT_EQ(time->GetTrack()->GetItemCount(), 1);
    EXPECT_EQ(TrackPixels(time, 65, 66, 23, 24)[0], 0xC8C8C8u)
        << "the event's ellipse, centred at x + 13 of [200, 300)";
    EXPECT_NE(TrackCell(time, 2), TrackCell(time, 4)) << "the event is drawn in [200, 300), not in [400, 500)";
    EXPECT_EQ(TrackCell(time, 4), TrackCell(time, 6)) << "the empty cells of even number look alike";
    CloseTime();
    auto* array = FindIn<QzDataArray>(again, "Scores", QZCID_DATAARRAY);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ArrayLineElementText(array, 1, 1), "3.5000");
    ArraySetupView* arrayView = OpenArray(array);
    ASSERT_NE(arrayView, nullptr);
    EXPECT_EQ(std::string(arrayView->GetGrid()->GetCellText(arrayView->GetGrid()->GetRow(1), 1)), "3.5000");

    GridSetupView* gridView = OpenGrid();
    QzGrid* grid = gridView->GetPanel()->GetGrid();
    ASSERT_NE(grid, nullptr);
    QzLayer* standard = grid->GetLayer(1);
    ASSERT_NE(standard, nullptr);
    int value = 0;
    standard->GetValue(2, 3, &value);
    EXPECT_EQ(value, 200);
    // The type's colour came back with the file (kept in bytes there), and
    // the square shows 200 times it.
    WyColor colour;
    gm->GetAssociatedColor(1, &colour);
    EXPECT_NEAR(colour.r, 1.0f, 0.004f);
    EXPECT_NEAR(colour.g, 0.5f, 0.004f);
    EXPECT_NEAR(colour.b, 0.0f, 0.004f);
    const std::uint32_t expected = static_cast<std::uint32_t>(static_cast<int>(200 * colour.r)) << 16 |
                                   static_cast<std::uint32_t>(static_cast<int>(200 * colour.g)) << 8 |
                                   static_cast<std::uint32_t>(static_cast<int>(200 * colour.b));
    EXPECT_EQ(SquarePixel(gridView, 2, 3), expected) << "200 x the orange of the default type";
    EXPECT_EQ(expected & 0xFF0000u, 0xC80000u);
    EXPECT_EQ(SquarePixel(gridView, 1, 3), 0x000000u);
}

}  // namespace
