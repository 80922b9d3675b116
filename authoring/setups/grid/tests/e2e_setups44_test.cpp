// End to end: a composition with a data array and a layered grid is saved
// and loaded; the author types 3.5 into a Float cell of the array's setup
// and paints 200 into square (2, 3) of the grid setup; the composition is
// saved, cleared and loaded again, and the values are back in the engine
// and in the setups: the cell reads "3.5000", the square holds 200 and is
// painted in its layer type's colour.
#include <string>

#include "Qz2/QzAttributeSet.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzGrid.h"
#include "Qz2/QzGridManager.h"
#include "Qz2/QzLayer.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzPlugin.h"
#include "SetupFixture.h"
#include "WyColor.h"
#include "app/SaveObjectFile.h"
#include "layout3d/LoadFileChecked.h"
#include "setups/DataArraySetup.h"
#include "setups/GridSetup.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"
#include "zelktest/TestSupport.h"

using namespace setuptest;

namespace {

class SetupsEndToEnd44 : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        GiveContext(64, 48);
        QzSetInterfaceMode(1);
        ASSERT_EQ(QzParsePluginDll((zelktest::BinDir() / "Plugins").string().c_str()), 0);
    }
    void TearDown() override {
        CloseGrid();
        Setup::TearDown();
    }
    void Save(const std::string& file, QzLevel* what) {
        QzObjectArray* array = CreateQzObjectArray();
        array->InsertRear(what);
        std::string name = file, saver = kZelkFileSaver;
        ASSERT_EQ(SaveObjectFile(name.data(), saver.data(), array, kSaveAllFlags), 0);
        DeleteQzObjectArray(array);
    }
    QzLevel* Load(const std::string& file) {
        QzObjectArray* array = CreateQzObjectArray();
        EXPECT_EQ(LoadFileChecked(file.c_str(), kZelkFileSaver, array, 2), 0);
        QzLevel* loaded = nullptr;
        for (int i = 0; i < array->GetCount(); ++i) {
            QzObject* o = array->PositionFind(i);
            if (o && o->GetClassID() == QZCID_LEVEL) loaded = static_cast<QzLevel*>(o);
        }
        DeleteQzObjectArray(array);
        if (loaded) {
            QzSetCurrentLevel(loaded);
            loaded->LaunchScene(loaded->GetLevelScene(), 1, 1);
            level = loaded;
        }
        return loaded;
    }
    // The setups go, then every object of the level and the level.
    void Clear(QzLevel* what) {
        CloseGrid();
        for (SetupEditor* e : setups) e->Release();
        setups.clear();
        QzObjectArray* all = CreateQzObjectArray();
        what->GetLevelScene()->ComputeObjectList(all, QZCID_BEOBJECT, 1);
        for (all->Reset(); !all->EndOfList(); all->Next())
            if (QzObject* o = all->GetData()) QzDestroyObject(o->GetID());
        DeleteQzObjectArray(all);
        QzDestroyObject(what->GetID());
        WinPumpMessages();
    }
    template <class T>
    T* Find(QzLevel* in, const char* name, QZ_CLASSID cid) {
        QzObjectArray* all = CreateQzObjectArray();
        in->GetLevelScene()->ComputeObjectList(all, cid, 1);
        QzObject* found = all->NameFind(name);
        DeleteQzObjectArray(all);
        return static_cast<T*>(found);
    }
    ArraySetupView* OpenArray(QzDataArray* array) {
        auto* e = static_cast<DataArrayEditor*>(FindEditorConstructor("DataArray Editor")());
        auto* v = static_cast<ArraySetupView*>(e->CreateView("Array Setup"));
        Frame(e, v, 700, 360);
        Open(e, array);
        return v;
    }
    // The grid editor as the application opens it: its view framed, then
    // the composition announced (notification 44), which shows the scene's
    // first grid.
    GridSetupView* OpenGrid() {
        gridEditor = static_cast<GridEditor*>(FindEditorConstructor("GridEditor")());
        auto* v = static_cast<GridSetupView*>(gridEditor->CreateView("Grid Setup"));
        auto* w = new CUIKWindow;
        EXPECT_EQ(w->Create("Grid Frame", RECT{0, 0, 840, 330}, &top, WS_CHILD | WS_VISIBLE, 0, 0), 0);
        v->SetWindowsFrame(w);
        w->Release();
        v->Show(1);
        // The 3D layout's window shares the test's top window: it leaves the
        // screen so that the squares are read where they are painted.
        window->GetWnd()->ShowWindow(SW_HIDE);
        app.center->SendNotification(44, nullptr, nullptr);
        WinPumpMessages();
        return v;
    }
    void CloseGrid() {
        if (gridEditor) gridEditor->Release();
        gridEditor = nullptr;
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
    GridEditor* gridEditor = nullptr;
    zelktest::TempDir dir;
};

TEST_F(SetupsEndToEnd44, TypedAndPaintedValuesSurviveSaveAndReload) {
    // The composition: a data array and a grid with two layers.
    QzLevel* first = CreateQzLevel("Composition Level");
    QzSetCurrentLevel(first);
    first->LaunchScene(first->GetLevelScene(), 1, 1);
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
    const std::string original = (dir / "composition.qcp").string(), edited = (dir / "edited.qcp").string();
    Save(original, first);
    Clear(first);

    // Loaded and edited in the setups.
    QzLevel* loaded = Load(original);
    ASSERT_NE(loaded, nullptr);
    auto* array = Find<QzDataArray>(loaded, "Scores", QZCID_DATAARRAY);
    ASSERT_NE(array, nullptr);
    ArraySetupView* arrayView = OpenArray(array);
    CUIKEntityListCtrl* cells = arrayView->GetGrid();
    arrayView->EditCell(cells->GetRow(1), 1);
    ASSERT_NE(cells->GetLabelEdit(), nullptr);
    cells->GetLabelEdit()->SetWindowText("3.5");
    cells->GetLabelEdit()->SendMessage(WM_CHAR, '\r', 0);
    WinPumpMessages();
    EXPECT_EQ(std::string(cells->GetCellText(cells->GetRow(1), 1)), "3.5000");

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

    // Saved, cleared, loaded again.
    Save(edited, loaded);
    Clear(loaded);
    WyColor grey(0.5f, 0.5f, 0.5f, 1.0f);
    gm->SetAssociatedColor(1, &grey);
    QzLevel* again = Load(edited);
    ASSERT_NE(again, nullptr);
    array = Find<QzDataArray>(again, "Scores", QZCID_DATAARRAY);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ArrayLineElementText(array, 1, 1), "3.5000");
    arrayView = OpenArray(array);
    EXPECT_EQ(std::string(arrayView->GetGrid()->GetCellText(arrayView->GetGrid()->GetRow(1), 1)), "3.5000");
    // The array's frame would lie over the grid's: it leaves the screen.
    arrayView->GetWindow()->GetWnd()->ShowWindow(SW_HIDE);

    gridView = OpenGrid();
    grid = gridView->GetPanel()->GetGrid();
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
