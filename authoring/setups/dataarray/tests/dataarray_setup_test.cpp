// The data array setup driven as the author drives it: the grid built from
// an array, values typed into cells, the key column kept unique on both
// edit paths, the column and line commands, the context menu, the
// parameter shortcuts and the two dialogs.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Qz2/QzDataArray.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "SetupFixture.h"
#include "setups/dataarray/DataArraySetup.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntity.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKStatusBar.h"
#include "win/winmenu.h"
#include "win/winmodal.h"
#include "zelk_ids.h"
#include "zelktest/WindowPictures.h"

using namespace setuptest;

namespace {

// The type of the parameter columns in these tests and of the parameters pasted into them.
constexpr QzGUID kFloatType{0x47884C3F, 0x432C2C20};

// Removes the modal script when the test's scope ends, also when an ASSERT leaves early. The
// scripts capture locals by reference, so one that stayed installed could run on variables that
// are gone.
struct ScriptGuard {
    ~ScriptGuard() { WinSetModalScript({}); }
};

class DataArraySetupTest : public Setup {
protected:
    void SetUp() override {
        StartSetups();
        // The top window as wide as the setup: the whole page shows.
        top.SetWindowPos(nullptr, 0, 0, 700, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The status bar is where the refusal message of the key column is read from. The macro
        // ends SetUp here if the helper failed.
        ASSERT_NO_FATAL_FAILURE(GiveStatusBar());
    }
    static std::string Kept(const char* name) {
        return std::string("authoring/setups/dataarray/tests/pictures/") + name + ".png";
    }
    // The view's page as drawn, against the kept picture of that name.
    static ::testing::AssertionResult LooksAsKept(ArraySetupView* v, const char* name) {
        // Pending paint messages are handled first, or the picture could show the page as it was
        // before the last change.
        WinPumpMessages();
        return zelktest::MatchesPicture(zelktest::PictureOf(v->GetPageWindow()->GetWnd()->GetSafeHwnd()), Kept(name));
    }
    void TearDown() override {
        // Done before the base takes its windows down, so no script of the finished test answers a
        // dialog or menu during that.
        WinSetModalScript({});
        Setup::TearDown();
    }
    // Empties the status text, so that what Status() gives afterwards was printed by the step
    // under test.
    void ClearStatus() { PrintStatus("", 0); }
    // An array of the columns "Id" (int), "Speed" (float), "Name" (string),
    // with `lines` lines whose Id is 10 * i.
    QzDataArray* MakeArray(int lines) {
        QzDataArray* a = CreateQzDataArray("Table");
        Add(a);
        a->AddColumn(QZ_ARRAY_INT, "Id");
        a->AddColumn(QZ_ARRAY_FLOAT, "Speed");
        a->AddColumn(QZ_ARRAY_STRING, "Name");
        // Only Id is set, and it differs from line to line, so a line can be recognised after it
        // was moved. Speed and Name keep the values AddLine gives them.
        for (int i = 0; i < lines; ++i) {
            a->AddLine();
            a->SetElement(i, 0, QzIntCell(10 * i));
        }
        return a;
    }
    // Makes the editor and its view first and then opens the array in them. The qualified call is
    // needed because this Open hides the one of the base class.
    ArraySetupView* Open(QzDataArray* array) {
        DataArrayEditor* e = nullptr;
        auto* v = MakeSetup<DataArrayEditor, ArraySetupView>("DataArray Editor", "Array Setup", 700, 360, &e);
        Setup::Open(e, array);
        return v;
    }
    // The column is the array's, counted without the labels, while HeaderTitle and CellPoint count
    // the labels as column 0. A cell without text is answered as an empty string.
    static std::string CellText(ArraySetupView* v, int row, int column) {
        CUIKEntityListCtrl* grid = v->GetGrid();
        const char* t = grid->GetCellText(grid->GetRow(row), column);
        return t ? t : "";
    }
    // Types into a cell in place and presses Enter.
    static void Type(ArraySetupView* v, int row, int column, const std::string& text) {
        CUIKEntityListCtrl* grid = v->GetGrid();
        // The edit goes through the view's own EditCell, so the key column check and the
        // conversion by type run as they do for the author.
        v->EditCell(grid->GetRow(row), column);
        CUIKLabelEdit* edit = grid->GetLabelEdit();
        // An ASSERT in a helper leaves only the helper; the calling test goes on and then fails at
        // its own checks too.
        ASSERT_TRUE(edit && edit->GetSafeHwnd());
        edit->SetWindowText(text.c_str());
        edit->SendMessage(WM_CHAR, '\r', 0);
        // Handles what the Enter key has posted, so the cell holds its final text when the caller
        // reads it.
        WinPumpMessages();
    }
    // Right-clicks at a point of the grid (client coordinates); the menu is
    // closed unchosen and its texts answered.
    static std::vector<std::string> MenuAt(ArraySetupView* v, int x, int y) {
        // ShowContextMenu takes no point and goes by the mouse cursor, so the cursor is moved
        // first. Beyond giving the texts, a call sets the row and column that later menu commands
        // work on, which is why tests also call it just for that.
        CUIKEntityListCtrl* grid = v->GetGrid();
        POINT p{x, y};
        grid->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        // FALSE closes a menu without a choice; anything else modal is left to run.
        WinSetModalScript([](const WinModalState& s) -> BOOL { return s.kind == WinModalKind::Menu ? FALSE : TRUE; });
        v->ShowContextMenu();
        WinSetModalScript({});
        std::vector<std::string> texts;
        HMENU menu = v->GetContextMenu();
        // The view keeps its menu after it was closed, so the entries can still be read. With no
        // menu the answer is an empty list.
        for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            // A separator has no text and is listed as "-".
            texts.emplace_back(text[0] ? text : "-");
        }
        return texts;
    }
    // The command of the last menu's entry of that text (0 when none).
    static UINT MenuCommand(ArraySetupView* v, const char* entry) {
        // Reads the menu left by the last MenuAt, so that has to be called first. Looking the
        // command up by its text ties the entry's wording to the command it sends.
        HMENU menu = v->GetContextMenu();
        for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
            char text[64] = {};
            ::GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            if (std::string(text) == entry) return ::GetMenuItemID(menu, i);
        }
        return 0;
    }
    // The title in the grid's header over a column (column 0 the labels).
    static std::string HeaderTitle(ArraySetupView* v, int column) {
        HDITEM item{};
        char text[32] = {};
        item.mask = HDI_TEXT;
        item.pszText = text;
        // At most 31 characters come back, which is enough for the titles used here.
        item.cchTextMax = sizeof text;
        v->GetGrid()->GetHeader()->GetItem(column, &item);
        return text;
    }
    // The centre of a grid cell (column 0 the labels).
    static POINT CellPoint(ArraySetupView* v, int row, int column) {
        // The height comes from the row's cell and the horizontal place from the column. The point
        // is in the grid's client coordinates, as MenuAt expects.
        CUIKEntityListCtrl* grid = v->GetGrid();
        RECT r{0, 0, 0, 0};
        grid->GetCellRect(grid->GetRow(row), column, &r, FALSE);
        int x = 0, width = 0;
        grid->GetColumnPosition(column, &x, &width);
        return POINT{x + width / 2, (r.top + r.bottom) / 2};
    }
};

// Sets one value in each kind of column and compares the grid with the texts the engine writes,
// such as 2.25 shown as "2.2500". Checks default widths, labels, the key mark and the first
// selection as well.
TEST_F(DataArraySetupTest, GridShowsTitlesLabelsAndTheEnginesTexts) {
    QzDataArray* a = MakeArray(3);
    a->SetElement(1, 1, QzFloatCell(2.25f));
    a->SetElementStringValue(2, 2, "two");
    a->SetKeyColumn(0);
    ArraySetupView* v = Open(a);
    CUIKEntityListCtrl* grid = v->GetGrid();
    ASSERT_NE(grid, nullptr);
    // Three array columns and the labels in front of them.
    EXPECT_EQ(grid->GetColumnCount(), 4);
    const char* titles[] = {"", "0 : Id", "1 : Speed", "2 : Name"};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(HeaderTitle(v, c), titles[c]) << c;
    int x = 0, width = 0;
    grid->GetColumnPosition(0, &x, &width);
    EXPECT_EQ(width, 25);
    grid->GetColumnPosition(2, &x, &width);
    EXPECT_EQ(width, 100);
    // Key column 0 of the array is grid column 1, because of the labels.
    EXPECT_EQ(grid->GetMarkedColumn(), 1);
    ASSERT_EQ(grid->GetRowCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(grid->GetRow(i)->text), std::to_string(i));
    EXPECT_EQ(CellText(v, 1, 0), "10");
    EXPECT_EQ(CellText(v, 1, 1), "2.2500");
    EXPECT_EQ(CellText(v, 2, 2), "two");
    EXPECT_EQ(CellText(v, 0, 2), "") << "an empty string cell has no text";
    // The text and editable flags that NewCell gives, read back from a cell.
    EXPECT_EQ(grid->GetCellFlags(grid->GetRow(0), 0), 0x22u);
    // BuildRows selects the first row after it has filled the grid.
    ASSERT_EQ(grid->GetSelectedCount(), 1);
    EXPECT_EQ(grid->GetSelection().front(), grid->GetRow(0));
    EXPECT_TRUE(LooksAsKept(v, "dataarray-three-lines"));
}

TEST_F(DataArraySetupTest, TypedValuesAreConvertedByTheColumnAndLongTextsKept) {
    QzDataArray* a = MakeArray(2);
    ArraySetupView* v = Open(a);
    const std::string longText(600, 'q');
    struct Case {
        int column;
        // "42abc" keeps its leading number, "x" has none and becomes zero, and the 600 characters
        // go well past the 256 that ArrayElementText allows for before it adds the length of the
        // string.
        std::string typed, shown;
    } cases[] = {{1, "3.5", "3.5000"}, {0, "42abc", "42"}, {2, longText, longText}, {1, "x", "0.0000"}};
    for (const Case& c : cases) {
        Type(v, 1, c.column, c.typed);
        EXPECT_EQ(CellText(v, 1, c.column), c.shown) << c.typed;
        // The same text is read from the array too, so a grid that only echoed the typing would
        // fail.
        EXPECT_EQ(ArrayLineElementText(a, 1, c.column), c.shown);
    }
    // The last case edited Speed in the same line, and the long Name must have survived that.
    EXPECT_EQ(ArrayLineElementText(a, 1, 2).size(), 600u);
}

// A double-click edits the cell under the cursor; beside every column of a
// line it edits none, also once a column was added (the lines' cells then
// stop at the last column).
TEST_F(DataArraySetupTest, ADoubleClickEditsOnlyTheCellUnderTheCursor) {
    QzDataArray* a = MakeArray(2);
    ArraySetupView* v = Open(a);
    CUIKEntityListCtrl* grid = v->GetGrid();
    auto editing = [&] {
        CUIKLabelEdit* edit = grid->GetLabelEdit();
        // The edit control may exist while it is hidden, so its visibility is tested and not only
        // its window.
        return edit && edit->GetSafeHwnd() && ::IsWindowVisible(edit->GetSafeHwnd());
    };
    auto doubleClick = [&](POINT p) {
        grid->ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
        // The method the grid's double-click notification leads to, called directly once the
        // cursor is in place.
        v->EditCellAtCursor();
    };
    // A point 20 pixels right of the last column, level with row 1. With the default widths that
    // is 25 + 300 + 20 = 345, and 445 once a fourth column is there.
    auto besideEveryColumn = [&] {
        int x = 0, width = 0;
        grid->GetColumnPosition(grid->GetColumnCount() - 1, &x, &width);
        RECT client{0, 0, 0, 0};
        grid->GetClientRect(&client);
        // Without room there the point would lie outside the grid, and finding no edit would prove
        // nothing.
        EXPECT_LT(x + width + 20, client.right) << "room right of the last column";
        return POINT{x + width + 20, CellPoint(v, 1, 1).y};
    };
    doubleClick(besideEveryColumn());
    EXPECT_FALSE(editing()) << "beside the three columns";
    ScriptGuard guard;
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        // The script is asked again and again while the dialog is idle; acting on the first call
        // only avoids pressing OK twice.
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    Click(v->GetPageWindow(), kIdAddColumn);
    WinSetModalScript({});
    // OK was pressed with the dialog's proposals unchanged, which adds an integer column, so the
    // numbers typed below read back as typed.
    ASSERT_EQ(a->GetColumnCount(), 4);
    doubleClick(besideEveryColumn());
    EXPECT_FALSE(editing()) << "beside the four columns";
    // Column 2 here counts the labels, so this is Speed, column 1 of the array.
    doubleClick(CellPoint(v, 1, 2));
    ASSERT_TRUE(editing()) << "on the Speed cell";
    EXPECT_TRUE(LooksAsKept(v, "dataarray-cell-edited-in-place"));
    RECT edit{0, 0, 0, 0};
    ::GetWindowRect(grid->GetLabelEdit()->GetSafeHwnd(), &edit);
    POINT centre = CellPoint(v, 1, 2);
    grid->ClientToScreen(&centre);
    EXPECT_TRUE(edit.left <= centre.x && centre.x < edit.right) << "the edit lies over the cell clicked";
    // Every line's cell of the added column is typed into in place.
    for (int line : {0, 1}) {
        Type(v, line, 3, std::to_string(7 + line));
        EXPECT_EQ(CellText(v, line, 3), std::to_string(7 + line));
        EXPECT_EQ(ArrayLineElementText(a, line, 3), std::to_string(7 + line));
    }
}

// Both ways of changing a cell must keep the key unique: typing in place and choosing in the
// dialog. A refused value leaves the cell as it was and puts a message in the status bar.
TEST_F(DataArraySetupTest, KeyColumnRefusesAnotherLinesValueOnBothPaths) {
    QzDataArray* a = MakeArray(3);
    a->AddColumn(QZ_ARRAY_OBJECT, "Who");
    Qz3dEntity* first = Add(CreateQz3dEntity("First"));
    Qz3dEntity* second = Add(CreateQz3dEntity("Second"));
    // An object cell stores the object's id, not a pointer.
    a->SetElement(0, 3, static_cast<QzArrayCell>(first->GetID()));
    a->SetElement(1, 3, static_cast<QzArrayCell>(second->GetID()));
    a->SetKeyColumn(0);
    ArraySetupView* v = Open(a);

    // Typed in place: another line's value is refused, the line's own kept.
    struct Typed {
        const char* text;
        const char* cell;
        const char* status;
    } typed[] = {{"20", "10", kValueAlreadyInArray}, {"10", "10", ""}, {"15", "15", ""}};
    for (const Typed& t : typed) {
        ClearStatus();
        Type(v, 1, 0, t.text);
        EXPECT_EQ(CellText(v, 1, 0), t.cell) << t.text;
        EXPECT_EQ(Status(), t.status) << t.text;
    }

    // Chosen in the parameter dialog: an Object key column.
    ScriptGuard guard;
    // The key is moved on the array itself, without telling the view, so the check has to ask the
    // array for its key column at the time of the edit.
    a->SetKeyColumn(3);
    struct Chosen {
        QZ_ID id;
        const char* cell;
        const char* status;
    } chosen[] = {{first->GetID(), "Second", kValueAlreadyInArray}, {second->GetID(), "Second", ""}};
    for (const Chosen& c : chosen) {
        ClearStatus();
        QzParameterOut* p = v->GetObjectParameter();
        const QZ_ID answer = c.id;
        WinSetModalScript([p, answer](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            QZ_ID id = answer;
            // Stands in for the author's choice: the value is put into the view's parameter while
            // the dialog is open, and OK then takes it from there.
            p->SetValue(&id, 0);
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return TRUE;
        });
        v->EditCell(v->GetGrid()->GetRow(1), 3);
        WinSetModalScript({});
        EXPECT_EQ(CellText(v, 1, 3), c.cell);
        EXPECT_EQ(Status(), c.status);
    }
    // Checks the stored id as well, because the cell's text alone could be right while the array
    // holds another object.
    QzArrayCell who = 0;
    a->GetElement(1, 3, who);
    EXPECT_EQ(static_cast<QZ_ID>(who), second->GetID());

    // Once the dialog is closed, by OK or Cancel, the keys go to the grid.
    for (const int button : {IDOK, IDCANCEL}) {
        ::SetFocus(v->GetPageWindow()->GetWnd()->GetSafeHwnd());
        // The focus is put elsewhere first, otherwise the check after the dialog could pass
        // without anything having moved it.
        ASSERT_NE(::GetFocus(), v->GetGrid()->GetSafeHwnd());
        WinSetModalScript([button](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            return TRUE;
        });
        v->EditCell(v->GetGrid()->GetRow(0), 3);
        WinSetModalScript({});
        EXPECT_EQ(::GetFocus(), v->GetGrid()->GetSafeHwnd()) << button;
    }
}

// Destroys the view's two parameters behind its back and then edits an object cell. The view must
// notice, create a new parameter, and not mistake another object for its own.
TEST_F(DataArraySetupTest, ParametersHeldByIdComeBackAfterTheyWereDestroyed) {
    QzDataArray* a = MakeArray(1);
    a->AddColumn(QZ_ARRAY_OBJECT, "Who");
    Qz3dEntity* thing = Add(CreateQz3dEntity("Thing"));
    ArraySetupView* v = Open(a);
    // What a clear-all does to the view's two parameters.
    QzParameterOut* old = v->GetObjectParameter();
    // The id is noted now, since the object cannot be asked once it is destroyed.
    const QZ_ID oldId = old->GetID();
    QzDestroyObject(old);
    QzDestroyObject(v->GetValueParameter());
    // New objects may take the freed ids: they are not the view's.
    Qz3dEntity* intruder = Add(CreateQz3dEntity("Intruder"));
    // The harder of the two strangers: it is a parameter and has the same name, so only the
    // application data tells it from the view's own.
    QzParameterOut* foreign = CreateQzParameterOut("Object", QzGUID{0x5A5716FD, 0x44E276D7});
    ScriptGuard guard;
    QZ_ID seen = 0;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        // Asked for while the dialog is open, so this is the parameter the view made anew for this
        // edit.
        QzParameterOut* p = v->GetObjectParameter();
        seen = p->GetID();
        QZ_ID id = thing->GetID();
        p->SetValue(&id, 0);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    v->EditCell(v->GetGrid()->GetRow(0), 3);
    EXPECT_NE(seen, 0u);
    EXPECT_NE(seen, oldId);
    EXPECT_EQ(CellText(v, 0, 3), "Thing");
    // The value parameter was destroyed too and comes back on the first request.
    EXPECT_NE(v->GetValueParameter(), nullptr);
    EXPECT_NE(seen, intruder->GetID());
    EXPECT_NE(seen, foreign->GetID()) << "another parameter of the same name is not the view's";
    QzDestroyObject(foreign);
}

// Runs the line commands one after another on the same array, so each expected row of Ids starts
// from the one before it. The order of the steps matters.
TEST_F(DataArraySetupTest, LineCommandsKeepGridAndArrayInStep) {
    QzDataArray* a = MakeArray(4);
    ArraySetupView* v = Open(a);
    CUIKEntityListCtrl* grid = v->GetGrid();
    // Writes the Ids in grid order. A "!" marks a label that differs from its row number and a "?"
    // a cell that differs from the array, so one comparison checks order, labels and agreement
    // with the array.
    auto ids = [&] {
        std::string s;
        for (int i = 0; i < a->GetLineCount(); ++i) {
            s += CellText(v, i, 0) + (std::string(grid->GetRow(i)->text) == std::to_string(i) ? "" : "!") + " ";
            if (CellText(v, i, 0) != ArrayLineElementText(a, i, 0)) s += "? ";
        }
        return s;
    };
    Click(v->GetPageWindow(), kIdAddLine);
    // The line added at the end has Id 0.
    EXPECT_EQ(ids(), "0 10 20 30 0 ");
    // The new line's cells are typed into in place.
    Type(v, 4, 0, "40");
    EXPECT_EQ(ids(), "0 10 20 30 40 ");
    // Insert before row 1 (the right-click's row).
    POINT p = CellPoint(v, 1, 1);
    // Opening the menu on row 1 makes it the current row, and the new line with Id 0 goes in front
    // of it.
    MenuAt(v, p.x, p.y);
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, MenuCommand(v, "Insert Row"), 0);
    EXPECT_EQ(ids(), "0 0 10 20 30 40 ") << "the entry's command inserts";
    // Keypad + moves the first selected row down, - up; the ends stay.
    grid->SelectRow(grid->GetRow(2), 1, FALSE);
    // The key arrives as a notification from the grid, so the message is put together by hand and
    // sent to the page window, the grid's parent.
    NMKEY key{{grid->GetSafeHwnd(), kIdArrayGrid, static_cast<UINT>(-15)}, VK_ADD, 0};
    v->GetPageWindow()->GetWnd()->SendMessage(WM_NOTIFY, kIdArrayGrid, reinterpret_cast<LPARAM>(&key));
    EXPECT_EQ(ids(), "0 0 20 10 30 40 ");
    grid->SelectRow(grid->GetRow(0), 1, FALSE);
    key.nVKey = VK_SUBTRACT;
    v->GetPageWindow()->GetWnd()->SendMessage(WM_NOTIFY, kIdArrayGrid, reinterpret_cast<LPARAM>(&key));
    // Row 0 cannot go further up, so nothing changes.
    EXPECT_EQ(ids(), "0 0 20 10 30 40 ");
    // Delete a selection that ends at the bottom: the new last row is selected.
    grid->SelectRow(grid->GetRow(3), 1, FALSE);
    // The second selection adds row 5 to row 3 and leaves out row 4 between them. Row 3 holds 10
    // and row 5 holds 40, so 30 stays.
    grid->SelectRow(grid->GetRow(5), 1 | 8, FALSE);
    key.nVKey = VK_DELETE;
    // Called directly and not sent, to check the answer 1 that the view gives for the Delete key.
    EXPECT_EQ(v->HandleViewEvent(v, v->GetPageWindow(), WM_NOTIFY, kIdArrayGrid, reinterpret_cast<LPARAM>(&key)), 1);
    EXPECT_EQ(ids(), "0 0 20 30 ");
    ASSERT_EQ(grid->GetSelectedCount(), 1);
    // Four lines are left, so the last row is 3.
    EXPECT_EQ(grid->GetSelection().front(), grid->GetRow(3));
    EXPECT_TRUE(LooksAsKept(v, "dataarray-lines-edited"));
}

// Takes one column through key, rename and the deletion of the column in front of it. Header
// positions count the labels, so header column 2 is array column 1, "Speed".
TEST_F(DataArraySetupTest, ColumnCommandsRetitleAndMarkTheKey) {
    QzDataArray* a = MakeArray(1);
    ArraySetupView* v = Open(a);
    CUIKEntityListCtrl* grid = v->GetGrid();
    RECT header{0, 0, 0, 0};
    grid->GetHeader()->GetWindowRect(&header);
    // MenuAt wants client coordinates of the grid, while the header's rectangle comes in screen
    // coordinates.
    grid->ScreenToClient(&header);
    const int headerY = (header.top + header.bottom) / 2;
    auto headerX = [&](int column) {
        int x = 0, width = 0;
        grid->GetColumnPosition(column, &x, &width);
        return x + width / 2;
    };
    EXPECT_EQ(MenuAt(v, headerX(2), headerY),
              (std::vector<std::string>{"Make Key Column", "Rename Column", "Delete Column"}));
    // The command carries no column; it works on the one whose header the menu was last opened on.
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdKeyColumn, 0);
    EXPECT_EQ(a->GetKeyColumn(), 1);
    // Array column 1 is marked as grid column 2.
    EXPECT_EQ(grid->GetMarkedColumn(), 2);
    EXPECT_TRUE(LooksAsKept(v, "dataarray-key-column"));
    EXPECT_EQ(MenuAt(v, headerX(2), headerY).front(), "Remove Key Column");
    EXPECT_TRUE(MenuAt(v, headerX(0), headerY).empty()) << "no menu on the labels' header";
    // Rename through the dialog.
    MenuAt(v, headerX(2), headerY);
    ScriptGuard guard;
    zelktest::Picture renaming;
    WinSetModalScript([&renaming](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        // Taken before the new name is typed, so the kept picture shows the old one.
        renaming = zelktest::PictureOf(s.window);
        char caption[64] = {};
        ::GetWindowText(s.window, caption, sizeof caption);
        EXPECT_STREQ(caption, "Edit Column Name");
        char old[64] = {};
        ::GetDlgItemText(s.window, IDC_DA_NEW_NAME, old, sizeof old);
        // The dialog must start with the column's present name.
        EXPECT_STREQ(old, "Speed");
        ::SetDlgItemText(s.window, IDC_DA_NEW_NAME, "Velocity");
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdRenameColumn, 0);
    EXPECT_STREQ(a->GetColumnName(1), "Velocity");
    EXPECT_TRUE(zelktest::MatchesPicture(renaming, Kept("column-name-dialog")));
    // The renamed column's own header shows the new name; the one before it
    // keeps its title.
    EXPECT_EQ(HeaderTitle(v, 2), "1 : Velocity");
    EXPECT_NE(HeaderTitle(v, 1), "0 : Velocity");
    // Delete column 0 after the question: the others are retitled.
    MenuAt(v, headerX(1), headerY);
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        // The question is a message box and not a dialog, so the script waits for that kind.
        if (s.kind != WinModalKind::MessageBox) return TRUE;
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdDeleteColumn, 0);
    WinSetModalScript({});
    ASSERT_EQ(a->GetColumnCount(), 2);
    // Key column 1 becomes 0 when column 0 goes; a key left at 1 would now name another column.
    EXPECT_EQ(a->GetKeyColumn(), 0) << "the key column moved down with its column";
    EXPECT_EQ(HeaderTitle(v, 1), "0 : Velocity");
    EXPECT_TRUE(LooksAsKept(v, "dataarray-column-deleted"));
}

// Checks the menu's entries by where it is opened: the label, a plain cell and a parameter cell.
// Then it follows a shortcut from paste to removal, and last tries the commands on a line that is
// gone.
TEST_F(DataArraySetupTest, ContextMenuOffersWhatTheCellAllows) {
    QzDataArray* a = MakeArray(1);
    a->AddColumn(QZ_ARRAY_PARAMETER, "Value", kFloatType);
    ArraySetupView* v = Open(a);
    // Column 4 counts the labels, so the parameter cell is array column 3, read below with
    // CellText(v, 0, 3).
    POINT label = CellPoint(v, 0, 0), number = CellPoint(v, 0, 1), parameter = CellPoint(v, 0, 4);
    EXPECT_EQ(MenuAt(v, label.x, label.y), (std::vector<std::string>{"Insert Row", "Delete Row"}));
    EXPECT_EQ(MenuAt(v, number.x, number.y), (std::vector<std::string>{"Insert Row", "Delete Row", "-", "Edit"}));
    EXPECT_EQ(MenuAt(v, parameter.x, parameter.y),
              (std::vector<std::string>{"Insert Row", "Delete Row", "-", "Edit", "Copy Parameter"}));
    // Another object's float parameter on the clipboard: paste, then remove.
    QzParameterOut* other = CreateQzParameterOut("Other", kFloatType);
    float value = 2.5f;
    other->SetValue(&value, 0);
    theClipBoard.Clear(0);
    theClipBoard.AddObject(other->GetID(), other->GetID(), 0);
    EXPECT_EQ(MenuAt(v, parameter.x, parameter.y).back(), "Paste As Shortcut");
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdPasteShortcut, 0);
    // The parentheses show that the cell refers to a parameter belonging to something else.
    EXPECT_EQ(CellText(v, 0, 3), "(2.5)");
    EXPECT_TRUE(LooksAsKept(v, "dataarray-shortcut"));
    EXPECT_EQ(MenuAt(v, parameter.x, parameter.y).back(), "Remove Shortcut");
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdRemoveShortcut, 0);
    // Removing the shortcut keeps the value 2.5 but puts it in a parameter of the array's own,
    // which the checks below confirm by pointer and by owner.
    EXPECT_EQ(CellText(v, 0, 3), "2.5");
    QzArrayCell own = 0;
    a->GetElement(0, 3, own);
    EXPECT_NE(reinterpret_cast<QzParameterOut*>(own), other);
    EXPECT_EQ(reinterpret_cast<QzParameterOut*>(own)->GetOwner(), a);
    // The line the menu was opened on is gone behind the view's back (a
    // behavior removed it while playing): the commands on it do nothing.
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdPasteShortcut, 0);
    MenuAt(v, parameter.x, parameter.y);
    // Removed on the array directly: the grid still has the row, and the view still remembers it
    // as the current one.
    a->RemoveLine(0);
    for (UINT command : {kIdRemoveShortcut, kIdCopyParameter, kIdPasteShortcut, kIdEditCell})
        v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(a->GetLineCount(), 0);
    theClipBoard.Clear(0);
}

// Each dialog colours its controls and paints its inner border in its own
// grey: "Add Column" light grey controls in a dark border, the column name
// mid grey for both.
TEST_F(DataArraySetupTest, TheDialogsPaintInTheirOwnGreys) {
    // The starting values are chosen to fail: text and right edge are expected black, so they
    // start at 1, and the two greys start at 0. A script that never ran cannot pass.
    struct Look {
        std::uint32_t border = 0, controls = 0, text = 1, rightEdge = 1;
        int inkTop = -1, inkBelow = -1;  // the title's, inside the caption's white frame
        int inkLeft = -1;                // the title's first column of ink
        HBRUSH brush = nullptr;
    };
    // Shows the dialog modally, has the script measure it on its first idle call, then cancels it.
    // It works for either dialog, since it goes by the window alone.
    auto lookOf = [](CDialog& dialog) {
        Look look;
        ScriptGuard guard;
        WinSetModalScript([&](const WinModalState& s) -> BOOL {
            if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
            // Red first, so that only what the frame paints shows.
            HDC dc = ::GetWindowDC(s.window);
            RECT w{0, 0, 0, 0};
            ::GetWindowRect(s.window, &w);
            const int width = w.right - w.left, height = w.bottom - w.top;
            RECT all{0, 0, width, height};
            HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
            ::FillRect(dc, &all, red);
            ::DeleteObject(red);
            ::SendMessage(s.window, WM_NCPAINT, 1, 0);
            // A point near the lower left corner, two pixels in from the edges, where the inner
            // border is painted.
            const COLORREF c = ::GetPixel(dc, 2, height - 3);
            // GetPixel gives blue in the high byte and red in the low one; this swaps them to the
            // order of the expected values. Unpainted red, 0x0000FF, would become 0xFF0000.
            look.border = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            look.rightEdge = ::GetPixel(dc, width - 1, height / 2) & 0xFFFFFF;
            POINT client{0, 0};
            ::ClientToScreen(s.window, &client);
            // The caption's height, taken as the distance from the window's top to the client
            // area.
            const int caption = static_cast<int>(client.y - w.top);
            int inkBottom = -1;
            // Looks for pixels that are not black, leaving out the outermost ones, where the
            // caption's frame is.
            for (int y = 1; y < caption - 1; ++y)
                for (int x = 1; x < width - 1; ++x)
                    if ((::GetPixel(dc, x, y) & 0xFFFFFF) != 0) {
                        if (look.inkTop < 0) look.inkTop = y;
                        if (look.inkLeft < 0 || x < look.inkLeft) look.inkLeft = x;
                        inkBottom = y;
                        // The first ink from the left is all a row can add, so the rest of the row
                        // is skipped.
                        break;
                    }
            // Counts the rows below the title as inkTop - 1 counts those above. In a caption 20
            // high, rows 1 to 18 are searched; ink from 6 to 13 leaves 5 above and 5 below.
            look.inkBelow = (caption - 2) - inkBottom;
            ::ReleaseDC(s.window, dc);
            // A memory DC plays the part of an edit control's: the dialog sets its colours on it
            // and returns the brush, and both are read back.
            HDC control = ::CreateCompatibleDC(nullptr);
            look.brush = reinterpret_cast<HBRUSH>(
                ::SendMessage(s.window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(control), 0));
            look.controls = ::GetBkColor(control) & 0xFFFFFF;
            look.text = ::GetTextColor(control) & 0xFFFFFF;
            ::DeleteDC(control);
            ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        });
        dialog.DoModal();
        return look;
    };
    AddColumnDialog add(nullptr);
    ColumnNameDialog rename(nullptr);
    rename.caption = "Edit Column Name";
    const struct {
        CDialog* dialog;
        std::uint32_t border, controls;
    } cases[] = {{&add, 0x808080u, 0xC8C8C8u}, {&rename, 0xB0B0B0u, 0xB0B0B0u}};
    for (const auto& c : cases) {
        const Look look = lookOf(*c.dialog);
        EXPECT_EQ(look.border, c.border);
        EXPECT_EQ(look.rightEdge, 0x000000u) << "the black right edge";
        ASSERT_GT(look.inkTop, 0) << "the title is written";
        // One pixel of difference is allowed, since an odd remainder cannot be split evenly.
        EXPECT_LE(std::abs((look.inkTop - 1) - look.inkBelow), 1) << "the title stands centred in the caption";
        EXPECT_EQ(look.controls, c.controls);
        EXPECT_EQ(look.text, 0x000000u);
        ASSERT_NE(GetUIBrush(c.controls), nullptr);
        // The dialog must return the shared brush of that colour and not one of its own making.
        EXPECT_EQ(look.brush, static_cast<HBRUSH>(GetUIBrush(c.controls)->GetSafeHandle()));
    }
    // The same title starts 3 pixels in on "Add Column" and 5 on the column
    // name dialog.
    AddColumnDialog again(nullptr);
    ColumnNameDialog sameTitle(nullptr);
    // Both dialogs need the same title, as the first letter's shape also decides where its ink
    // begins.
    sameTitle.caption = "Add Column";
    const int addLeft = lookOf(again).inkLeft;
    ASSERT_GT(addLeft, 0);
    EXPECT_EQ(lookOf(sameTitle).inkLeft - addLeft, 2);
}

// Opens the dialog with the page's button and, in one script, reads its proposals, switches the
// type back and forth and adds a parameter column. What it saw is stored and checked after the
// dialog has closed.
TEST_F(DataArraySetupTest, AddColumnDialogOffersTypesAndAddsTheColumn) {
    QzDataArray* a = MakeArray(2);
    ArraySetupView* v = Open(a);
    ScriptGuard guard;
    struct Seen {
        std::string name, type, parameterType;
        // Each flag starts as the opposite of what is expected, so a script that did not run fails
        // the test.
        BOOL parameterEnabled = TRUE, enabledAfter = FALSE, disabledAgain = FALSE;
    } seen;
    zelktest::Picture opened, pressed;
    WinSetModalScript([&](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        // Both pictures are taken before any field is changed.
        opened = zelktest::PictureOf(s.window);
        // OK held down shows its pressed picture.
        HWND ok = ::GetDlgItem(s.window, IDOK);
        ::SendMessage(ok, BM_SETSTATE, TRUE, 0);
        ::RedrawWindow(ok, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        pressed = zelktest::PictureOf(ok);
        ::SendMessage(ok, BM_SETSTATE, FALSE, 0);
        char text[64] = {};
        ::GetDlgItemText(s.window, IDC_DA_COLUMN_NAME, text, sizeof text);
        seen.name = text;
        ::GetDlgItemText(s.window, IDC_DA_COLUMN_TYPE, text, sizeof text);
        seen.type = text;
        ::GetDlgItemText(s.window, IDC_DA_PARAMETER_TYPE, text, sizeof text);
        seen.parameterType = text;
        HWND parameterCombo = ::GetDlgItem(s.window, IDC_DA_PARAMETER_TYPE);
        seen.parameterEnabled = ::IsWindowEnabled(parameterCombo);
        // CB_SETCURSEL does not notify the parent, so the test sends the selection change itself;
        // without it the dialog would not update the second combo.
        HWND typeCombo = ::GetDlgItem(s.window, IDC_DA_COLUMN_TYPE);
        ::SendMessage(typeCombo, CB_SETCURSEL, 4, 0);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDC_DA_COLUMN_TYPE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(typeCombo));
        seen.enabledAfter = ::IsWindowEnabled(parameterCombo);
        ::SendMessage(typeCombo, CB_SETCURSEL, 1, 0);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDC_DA_COLUMN_TYPE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(typeCombo));
        seen.disabledAgain = !::IsWindowEnabled(parameterCombo);
        ::SendMessage(typeCombo, CB_SETCURSEL, 4, 0);
        ::SendMessage(parameterCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Float"));
        ::SetDlgItemText(s.window, IDC_DA_COLUMN_NAME, "Weight");
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    Click(v->GetPageWindow(), kIdAddColumn);
    WinSetModalScript({});
    EXPECT_TRUE(zelktest::MatchesPicture(opened, Kept("add-column-dialog")));
    EXPECT_TRUE(zelktest::MatchesPicture(pressed, Kept("add-column-ok-pressed")));
    EXPECT_EQ(seen.name, "New Column");
    EXPECT_EQ(seen.type, "Integer");
    EXPECT_EQ(seen.parameterType, "2D Curve");
    // Integer is proposed first, and it has no parameter type to choose.
    EXPECT_FALSE(seen.parameterEnabled);
    EXPECT_TRUE(seen.enabledAfter);
    EXPECT_TRUE(seen.disabledAgain) << "another type disables the parameter types again";
    ASSERT_EQ(a->GetColumnCount(), 4);
    EXPECT_EQ(a->GetColumnType(3), QZ_ARRAY_PARAMETER);
    EXPECT_STREQ(a->GetColumnName(3), "Weight");
    // The button must not stay pressed after its dialog has closed.
    EXPECT_EQ(Check(v->GetPageWindow(), kIdAddColumn), 0);
    CUIKEntityListCtrl* grid = v->GetGrid();
    EXPECT_EQ(grid->GetColumnCount(), 5);
    EXPECT_EQ(CellText(v, 1, 3), "0");
    EXPECT_EQ(HeaderTitle(v, 4), "3 : Weight");
    EXPECT_TRUE(LooksAsKept(v, "dataarray-column-added"));
}

// Changes the array without telling the view, then sends a notification. The grid must catch up
// with the new column and line and still keep a width the author had set.
TEST_F(DataArraySetupTest, PausingRebuildsTheGridKeepingColumnWidths) {
    QzDataArray* a = MakeArray(1);
    ArraySetupView* v = Open(a);
    CUIKEntityListCtrl* grid = v->GetGrid();
    // Grid column 1 is "Id"; 160 differs from the default 100, so a lost width would show.
    grid->SetColumnWidth(1, 160);
    a->AddColumn(QZ_ARRAY_INT, "Late");
    a->AddLine();
    // This is what brings the editor's HandleNotification to rebuild columns and rows.
    app.center->SendNotification(36, nullptr, nullptr);
    EXPECT_EQ(grid->GetColumnCount(), 5);
    EXPECT_EQ(grid->GetRowCount(), 2);
    int x = 0, width = 0;
    grid->GetColumnPosition(1, &x, &width);
    EXPECT_EQ(width, 160);
    grid->GetColumnPosition(4, &x, &width);
    // The new column is the fifth of the grid and had no earlier width, so it takes the default.
    EXPECT_EQ(width, 100);
    EXPECT_TRUE(LooksAsKept(v, "dataarray-rebuilt"));
}

// Opens with a key column already set, removes the key through the menu command, then answers the
// delete question with Cancel.
TEST_F(DataArraySetupTest, ACancelledDeleteKeepsTheColumnAndTheKeyIsRemovedAgain) {
    QzDataArray* a = MakeArray(1);
    a->SetKeyColumn(1);
    ArraySetupView* v = Open(a);
    CUIKEntityListCtrl* grid = v->GetGrid();
    EXPECT_EQ(grid->GetMarkedColumn(), 2);
    RECT header{0, 0, 0, 0};
    grid->GetHeader()->GetWindowRect(&header);
    grid->ScreenToClient(&header);
    int x = 0, width = 0;
    grid->GetColumnPosition(2, &x, &width);
    EXPECT_EQ(MenuAt(v, x + width / 2, (header.top + header.bottom) / 2).front(), "Remove Key Column");
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdKeyColumn, 0);
    EXPECT_EQ(a->GetKeyColumn(), -1);
    // With no key the mark is -1 and not 0, as 0 would be the labels' column.
    EXPECT_EQ(grid->GetMarkedColumn(), -1);
    ScriptGuard guard;
    WinSetModalScript([](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::MessageBox) return TRUE;
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    });
    // Still aimed at the column whose header the menu was opened on above.
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdDeleteColumn, 0);
    WinSetModalScript({});
    EXPECT_EQ(a->GetColumnCount(), 3);
    EXPECT_EQ(grid->GetColumnCount(), 4);
}

// Sends a size message and compares the grid's place with the page: 6 pixels free at the left,
// right and bottom, and 27 at the top, which clears the buttons that end at 23.
TEST_F(DataArraySetupTest, TheGridSitsUnderTheButtonsAfterALayout) {
    ArraySetupView* v = Open(MakeArray(1));
    CUIKEntityListCtrl* grid = v->GetGrid();
    v->HandleViewEvent(v, v->GetWindow(), WM_SIZE, 0, 0);
    RECT page{0, 0, 0, 0}, placed{0, 0, 0, 0};
    v->GetPageWindow()->GetClientRect(&page);
    grid->GetWindowRect(&placed);
    // Brings the grid's screen rectangle into the page's client coordinates, where the margins are
    // counted.
    v->GetPageWindow()->GetWnd()->ScreenToClient(&placed);
    EXPECT_EQ(placed.left, page.left + 6);
    EXPECT_EQ(placed.top, page.top + 27);
    EXPECT_EQ(placed.right, page.right - 6);
    EXPECT_EQ(placed.bottom, page.bottom - 6);
    // Framed by a one-pixel border round its cells.
    RECT inside{0, 0, 0, 0};
    grid->GetClientRect(&inside);
    // One border pixel on each side makes the client area 2 smaller in both directions.
    EXPECT_EQ(inside.right, placed.right - placed.left - 2);
    EXPECT_EQ(inside.bottom, placed.bottom - placed.top - 2);
}

// The page's two buttons hold their pictures in state order: normal, hot,
// checked, checked-hot, disabled.
TEST_F(DataArraySetupTest, ThePageButtonsHoldTheirPictures) {
    ArraySetupView* v = Open(MakeArray(1));
    const struct {
        UINT id;
        std::vector<UINT> pictures;
    } cases[] = {{kIdAddColumn, {1076, 1069, 1070, 1076, 1076}}, {kIdAddLine, {1071, 1072, 1073, 1071, 1071}}};
    for (const auto& c : cases) {
        auto* button = dynamic_cast<CUIKButton*>(v->GetPageWindow()->GetControl(c.id));
        ASSERT_NE(button, nullptr) << c.id;
        ASSERT_NE(button->GetWinButton(), nullptr) << c.id;
        std::vector<UINT> pictures;
        // The index is the state, so the list read back has the order in which LoadBitmaps was
        // given the ids.
        for (int state = 0; state < 5; ++state) pictures.push_back(button->GetWinButton()->GetBitmapID(state));
        EXPECT_EQ(pictures, c.pictures) << c.id;
    }
}

// Closing the view closes its page and the page's parent: their windows
// are gone.
TEST_F(DataArraySetupTest, ClosingTheViewClosesItsPage) {
    ArraySetupView* v = Open(MakeArray(1));
    // The handles are copied first, because after closing the view can no longer be asked for its
    // page.
    const HWND page = v->GetPageWindow()->GetWnd()->GetSafeHwnd();
    const HWND parent = v->GetPageParent()->GetWnd()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindow(page));
    v->CloseView();
    WinPumpMessages();
    EXPECT_FALSE(::IsWindow(page));
    EXPECT_FALSE(::IsWindow(parent));
}

// A Parameter cell: its value through the dialog, its parameter copied
// alone onto the clipboard, and of several matching parameters pasted the
// last one stays; the array's own parameter is never offered as a shortcut.
TEST_F(DataArraySetupTest, ParameterCellsAreEditedCopiedAndPasted) {
    QzDataArray* a = MakeArray(1);
    a->AddColumn(QZ_ARRAY_PARAMETER, "Value", kFloatType);
    ArraySetupView* v = Open(a);
    ScriptGuard guard;
    // The view reuses this parameter while it lives, so the pointer is the one its dialog will
    // edit. It was created as an integer and takes a float here, which relies on the view giving
    // it the column's type before the dialog opens.
    QzParameterOut* edited = v->GetValueParameter();
    WinSetModalScript([edited](const WinModalState& s) -> BOOL {
        if (s.kind != WinModalKind::Dialog || s.idleCount != 0) return TRUE;
        float value = 4.25f;
        edited->SetValue(&value, 0);
        ::SendMessage(s.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    });
    v->EditCell(v->GetGrid()->GetRow(0), 3);
    WinSetModalScript({});
    EXPECT_EQ(CellText(v, 0, 3), "4.25");
    QzParameterOut* stranger = CreateQzParameterOut("Stranger", kFloatType);
    theClipBoard.Clear(0);
    // Something else is put on the clipboard first, so that the count of 1 below shows that
    // copying replaced it.
    theClipBoard.AddObject(stranger->GetID(), stranger->GetID(), 0);
    POINT parameter = CellPoint(v, 0, 4);
    // Opened only to make the parameter cell the current one for the copy command.
    MenuAt(v, parameter.x, parameter.y);
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdCopyParameter, 0);
    ASSERT_EQ(theClipBoard.GetCount(), 1) << "the clipboard holds the copied parameter alone";
    QzArrayCell own = 0;
    a->GetElement(0, 3, own);
    // The clipboard refers to the array's own parameter itself, not to a copy.
    EXPECT_EQ(theClipBoard.GetSourceObject(0), reinterpret_cast<QzParameterOut*>(own));
    EXPECT_NE(MenuAt(v, parameter.x, parameter.y).back(), "Paste As Shortcut") << "the array's own parameter";
    QzParameterOut* first = CreateQzParameterOut("First", kFloatType);
    QzParameterOut* second = CreateQzParameterOut("Second", kFloatType);
    float one = 1.0f, two = 2.0f;
    first->SetValue(&one, 0);
    second->SetValue(&two, 0);
    theClipBoard.Clear(0);
    theClipBoard.AddObject(first->GetID(), first->GetID(), 0);
    theClipBoard.AddObject(second->GetID(), second->GetID(), 0);
    // Both parameters match the column and are pasted in clipboard order, so the second replaces
    // the first and the cell shows its value, 2.
    v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdPasteShortcut, 0);
    a->GetElement(0, 3, own);
    EXPECT_EQ(reinterpret_cast<QzParameterOut*>(own), second);
    EXPECT_EQ(CellText(v, 0, 3), "(2)");
    theClipBoard.Clear(0);
}

// A shortcut is pasted from a parameter of the column's type or of a type
// derived from it, never from a parameter of the type the column's derives
// from.
TEST_F(DataArraySetupTest, PasteAsShortcutTakesTheColumnsTypeAndTypesDerivedFromIt) {
    // Derived from the float type: it is accepted in the float column, while a float is refused in
    // a column of this type.
    constexpr QzGUID kAngleType{0x11262CF5, 0x30B0233A};
    QzDataArray* a = MakeArray(1);
    a->AddColumn(QZ_ARRAY_PARAMETER, "Value", kFloatType);
    a->AddColumn(QZ_ARRAY_PARAMETER, "Turn", kAngleType);
    ArraySetupView* v = Open(a);
    QzParameterOut* bearing = CreateQzParameterOut("Bearing", kAngleType);
    QzParameterOut* plain = CreateQzParameterOut("Plain", kFloatType);
    const struct {
        int column;
        QzParameterOut* pasted;
        bool taken;
    } cases[] = {{3, bearing, true}, {4, plain, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const POINT cell = CellPoint(v, 0, c.column + 1);
        // Sets the current cell. The clipboard is filled only afterwards, so the paste command has
        // to check the type itself and cannot lean on what the menu offered.
        MenuAt(v, cell.x, cell.y);
        theClipBoard.Clear(0);
        theClipBoard.AddObject(c.pasted->GetID(), c.pasted->GetID(), 0);
        v->GetWindow()->GetWnd()->SendMessage(WM_COMMAND, kIdPasteShortcut, 0);
        QzArrayCell held = 0;
        a->GetElement(0, c.column, held);
        // Compares pointers: a pasted shortcut is the very parameter from the clipboard, while a
        // refused one leaves the array's own in the cell.
        EXPECT_EQ(reinterpret_cast<QzParameterOut*>(held) == c.pasted, c.taken);
    }
    theClipBoard.Clear(0);
}

}  // namespace
