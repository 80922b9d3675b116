// The entity list control over real engine objects and real input: rows,
// cells and columns, drawing, hit tests, scrolling, selection by mouse and
// keys, notifications, in-place editing and the object query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Qz2/Qz3dEntity.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzLight.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKMessages.h"
#include "uikit_entity_fixture.h"
#include "zelktest/TestSupport.h"
#include "zelktest/WindowPictures.h"

using uiktest::ClientShot;
using uiktest::EntityControlTest;

namespace {

int ByName(const void* a, const void* b) {
    auto* ra = *static_cast<CUIKListRow* const*>(a);
    auto* rb = *static_cast<CUIKListRow* const*>(b);
    QzObject* oa = QzGetObject(ra->object);
    QzObject* ob = QzGetObject(rb->object);
    return std::strcmp(oa ? oa->GetName() : "", ob ? ob->GetName() : "");
}

class EntityListTest : public EntityControlTest {
protected:
    void SetUp() override {
        EntityControlTest::SetUp();
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 310, 210}, &owner, 42));
        list.SetFont(&font, FALSE);
        list.SetStyle(7);
    }
    void TearDown() override {
        list.DestroyWindow();
        EntityControlTest::TearDown();
    }
    std::vector<CUIKListRow*> TextRows(int n) {
        std::vector<CUIKListRow*> rows;
        for (int i = 0; i < n; ++i) {
            CUIKListRow* r = list.InsertRow(("Row " + std::to_string(i)).c_str(), -1, nullptr);
            r->flags |= UIK_ROW_EDITABLE;
            rows.push_back(r);
        }
        list.UpdateRowPositions();
        return rows;
    }
    // A client point on the label of a row.
    POINT OnLabel(CUIKListRow* r) {
        list.RedrawRows(nullptr, nullptr, TRUE);
        return POINT{r->labelRect.left + 3, r->top - list.GetScrollPosition(SB_VERT) + r->height / 2};
    }
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetRowCount(); ++i) {
            QzObject* o = QzGetObject(list.GetRow(i)->object);
            names.push_back(o ? o->GetName() : "?");
        }
        return names;
    }
    CUIKEntityListCtrl list;
};

}  // namespace

// A cell moved (as a row's cells are when its room grows) carries every
// field, and the one it came from keeps neither text nor window.
TEST(ListCell, AMovedCellCarriesEveryField) {
    CUIKListCell from;
    from.SetText("moved");
    from.window = reinterpret_cast<HWND>(0x1234);
    from.image = 3;
    from.image2 = 4;
    from.image3 = 5;
    from.flags = 0x77;
    from.data = 99;
    from.callback = [](void*, int, CUIKListCell*) {};
    from.rect = RECT{1, 2, 3, 4};
    from.height = 17;
    from.width = 23;
    const CUIKListCell::DrawCallback callback = from.callback;
    CUIKListCell to(std::move(from));
    EXPECT_STREQ(to.GetText(), "moved");
    EXPECT_EQ(to.window, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(to.image, 3);
    EXPECT_EQ(to.image2, 4);
    EXPECT_EQ(to.image3, 5);
    EXPECT_EQ(to.flags, 0x77u);
    EXPECT_EQ(to.data, 99u);
    EXPECT_EQ(to.callback, callback);
    EXPECT_EQ(to.rect.left, 1);
    EXPECT_EQ(to.rect.top, 2);
    EXPECT_EQ(to.rect.right, 3);
    EXPECT_EQ(to.rect.bottom, 4);
    EXPECT_EQ(to.height, 17);
    EXPECT_EQ(to.width, 23);
    EXPECT_EQ(from.GetText(), nullptr);
    EXPECT_EQ(from.window, nullptr);
    to.window = nullptr;  // not a window of ours: nothing to destroy
}

TEST_F(EntityListTest, LoadedObjectsSortByHeaderClickShowDeletionAndAnswerTheObjectQuery) {
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    CreateQz3dEntity("Cube");
    CreateQz3dEntity("Apple");
    CreateQzLight("Lamp");
    zelktest::TempDir dir;
    std::string path = (dir / "objects.qcp").string();
    {
        QzObjectArray saved;
        for (const char* n : {"Cube", "Apple", "Lamp"}) saved.InsertRear(QzGetObjectByName(n));
        ASSERT_EQ(QzSave(path.c_str(), nullptr, &saved, 0), 0);
    }
    QzClearAll();
    ASSERT_EQ(QzGetObjectByName("Cube"), nullptr);
    QzObjectArray loaded;
    ASSERT_EQ(QzLoad(path.c_str(), nullptr, &loaded, 0), 0);
    QzObject* cube = QzGetObjectByName("Cube");
    QzObject* lamp = QzGetObjectByName("Lamp");
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(lamp, nullptr);
    QZ_ID cubeId = cube->GetID(), lampId = lamp->GetID();
    list.SetColumnCount(1);
    list.SetColumn(0, "Name", 0, 200);
    for (const char* n : {"Cube", "Lamp", "Apple"})
        ASSERT_NE(list.InsertObjectRow(QzGetObjectByName(n)->GetID(), nullptr), nullptr);
    EXPECT_EQ(list.InsertObjectRow(0xFFFFFF, nullptr), nullptr);
    list.SetColumnCompare(0, ByName);
    Paint(list);
    // A click on header item 0 sorts by its compare function.
    RECT item;
    list.GetHeader()->GetItemRect(0, &item);
    Press(list.GetHeader()->m_hWnd, (item.left + item.right) / 2, 7);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Apple", "Cube", "Lamp"}));
    // The object query over the lamp's label: its id for the 3D entity
    // class it derives from, 0 for the camera class.
    POINT p = OnLabel(list.GetRow(2));
    POINT s = p;
    ::ClientToScreen(list.m_hWnd, &s);
    ::SetCursorPos(s.x, s.y);
    EXPECT_EQ(list.SendMessage(CUIKWM_OBJECTATCURSOR, 0, 33), static_cast<LRESULT>(lampId));
    EXPECT_EQ(list.SendMessage(CUIKWM_OBJECTATCURSOR, 0, 34), 0);
    EXPECT_TRUE(owner.privates.empty());
    // After the engine deletes the cube its row reads "Unnamed Entity", as a
    // text row of that name does.
    CUIKListRow* named = list.InsertRow("Unnamed Entity", -1, nullptr);
    ASSERT_EQ(QzDestroyObject(cubeId), 0);
    Paint(list);
    WinSaveWindowImage(top.m_hWnd, (std::string(ZELK_FRAMES_DIR) + "/entity_list.png").c_str());
    EXPECT_WINDOW_PICTURE(list.m_hWnd, "authoring/uikit/tests/pictures/entity-list-sorted-with-a-deleted-object.png");
    ClientShot shot(list.m_hWnd);
    CUIKListRow* cubeRow = list.GetRow(1);
    EXPECT_EQ(cubeRow->object, cubeId);
    EXPECT_EQ(cubeRow->labelRect.right - cubeRow->labelRect.left, named->labelRect.right - named->labelRect.left);
    int y1 = cubeRow->top + cubeRow->height / 2, y2 = named->top + named->height / 2;
    int inked = 0;
    for (int dy = -6; dy <= 6; ++dy) {
        std::vector<int> a = shot.Ink(y1 + dy, 0, 300, 0xB0B0B0), b = shot.Ink(y2 + dy, 0, 300, 0xB0B0B0);
        EXPECT_EQ(a, b) << dy;
        inked += static_cast<int>(a.size());
    }
    EXPECT_GT(inked, 20);
    list.DeleteRowsOfDeletedObjects();
    EXPECT_EQ(list.FindObjectRow(cubeId, nullptr), nullptr);
}

TEST_F(EntityListTest, ALabelClickSelectsThenReportsTheClick) {
    auto rows = TextRows(4);
    Paint(list);
    POINT p = OnLabel(rows[1]);
    owner.codes.clear();
    Press(list.m_hWnd, p.x, p.y);
    EXPECT_EQ(owner.codes, (std::vector<int>{-402, -2}));
    EXPECT_EQ(list.GetLastSelectedRow(), rows[1]);
    // A second click at once is a double click.
    owner.codes.clear();
    POINT s = p;
    list.ClientToScreen(&s);
    const UINT saved = ::GetDoubleClickTime();
    ::SetDoubleClickTime(5000);
    WinInjectMouse(s.x, s.y, 1, true);
    WinInjectMouse(s.x, s.y, 1, false);
    WinPumpMessages();
    ::SetDoubleClickTime(saved);
    EXPECT_EQ(owner.codes, (std::vector<int>{-3, -2}));
    // Selected rows draw on c4.
    EXPECT_EQ(uiktest::ClientPixel(list.m_hWnd, 250, p.y), 0x808080u);
    // The others are of group 0, the highlighted group at the start: c5.
    EXPECT_EQ(uiktest::ClientPixel(list.m_hWnd, 250, OnLabel(rows[2]).y), 0xC8C8C8u);
    EXPECT_WINDOW_PICTURE(list.m_hWnd, "authoring/uikit/tests/pictures/entity-list-second-row-selected.png");
    list.SetHighlightedGroup(5);
    Paint(list);
    EXPECT_EQ(uiktest::ClientPixel(list.m_hWnd, 250, OnLabel(rows[2]).y), 0xB0B0B0u);
}

TEST_F(EntityListTest, ShiftArrowsGrowTheSelectionAndTakeItBackMostRecentFirst) {
    auto rows = TextRows(6);
    list.SelectRow(rows[3], 1, FALSE);
    WinInjectKey(VK_SHIFT, true);
    WinPumpMessages();
    list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[3], rows[2], rows[1]}));
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[3], rows[2]}));
    EXPECT_FALSE(list.IsRowSelected(rows[1]));
    list.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[3]}));
    WinInjectKey(VK_SHIFT, false);
    WinPumpMessages();
    // Without Shift, Up moves the single selection; the owner hears the key first.
    owner.codes.clear();
    list.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[2]}));
    ASSERT_FALSE(owner.codes.empty());
    EXPECT_EQ(owner.codes.front(), -15);
}

// The first selected row is the earliest still selected, whatever the rows'
// order; it moves on when that row leaves the selection.
TEST_F(EntityListTest, TheFirstSelectedRowIsTheEarliestStillSelected) {
    auto rows = TextRows(4);
    EXPECT_EQ(list.GetFirstSelectedRow(), nullptr);
    list.SelectRow(rows[2], 1, FALSE);
    list.SelectRow(rows[0], 1 | 8, FALSE);
    list.SelectRow(rows[3], 1 | 8, FALSE);
    EXPECT_EQ(list.GetFirstSelectedRow(), rows[2]);
    EXPECT_EQ(list.GetLastSelectedRow(), rows[3]);
    list.SelectRow(rows[2], 2 | 8, FALSE);
    EXPECT_EQ(list.GetFirstSelectedRow(), rows[0]);
    list.ClearSelection(FALSE, FALSE);
    EXPECT_EQ(list.GetFirstSelectedRow(), nullptr);
}

TEST_F(EntityListTest, DeletingTheSelectionSelectsTheRowAfterTheAnchor) {
    struct Case {
        int first, second, expected;
        const char* label;
    };
    const Case cases[] = {{2, 4, 3, "Row 5"}, {2, 6, 4, "Row 5"}, {4, 2, 2, "Row 3"}};
    for (const Case& c : cases) {
        list.DeleteAllRows(FALSE);
        auto rows = TextRows(7);
        list.SelectRow(rows[static_cast<size_t>(c.first)], 1 | 8, FALSE);
        list.SelectRow(rows[static_cast<size_t>(c.second)], 1 | 8, FALSE);
        list.DeleteSelectedRows(TRUE);
        ASSERT_EQ(list.GetRowCount(), 5);
        ASSERT_EQ(list.GetSelectedCount(), 1);
        EXPECT_EQ(list.FindRow(list.GetLastSelectedRow()), c.expected) << c.first << "," << c.second;
        EXPECT_EQ(CString(list.GetLastSelectedRow()->text), CString(c.label));
    }
}

TEST_F(EntityListTest, TheLabelEditEndsWithANotificationOnlyWhenItLosesTheFocus) {
    auto rows = TextRows(3);
    Paint(list);
    CUIKLabelEdit* edit = list.EditLabel(rows[1]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgCtrlID(), 1234);
    EXPECT_EQ(list.GetEditedRow(), rows[1]);
    // It starts 4 pixels into the label's margin and runs to 5 pixels before column 0's end.
    {
        RECT where;
        edit->GetWindowRect(&where);
        list.ScreenToClient(&where);
        const int margin = rows[1]->labelRect.left - 10;
        int colX = 0, colW = 0;
        list.GetColumnPosition(0, &colX, &colW);
        EXPECT_EQ(where.left, margin + 4);
        EXPECT_EQ(where.right - where.left, colX + colW - margin - 5);
    }
    EXPECT_EQ(list.EditLabel(nullptr), nullptr);
    rows[2]->flags &= ~UIK_ROW_EDITABLE;
    EXPECT_EQ(list.EditLabel(rows[2]), nullptr);
    // The edit's background is c0 at nine tenths.
    edit->SetWindowText("Renamed");
    edit->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    WinPumpMessages();
    RECT er;
    edit->GetClientRect(&er);
    EXPECT_EQ(uiktest::ClientPixel(edit->m_hWnd, er.right - 2, er.bottom / 2), 0x9E9E9Eu);
    // Escape ends it silently.
    owner.codes.clear();
    edit->SendMessage(WM_CHAR, 27, 0);
    EXPECT_FALSE(::IsWindow(edit->m_hWnd));
    EXPECT_TRUE(owner.codes.empty());
    // Losing the focus ends it with -106; Enter gives the focus back to the list.
    edit = list.EditLabel(rows[0]);
    ASSERT_NE(edit, nullptr);
    edit->SendMessage(WM_CHAR, 13, 0);
    WinPumpMessages();
    EXPECT_EQ(owner.codes, (std::vector<int>{-106}));
    EXPECT_FALSE(::IsWindow(edit->m_hWnd));
}

TEST_F(EntityListTest, PrivateMessagesReachTheOwnerAndTheListAnswersOne) {
    const UINT messages[] = {0x401, 0x4D0, 0x7FFE};
    for (UINT m : messages) {
        owner.privates.clear();
        EXPECT_EQ(list.SendMessage(m, 11, 22), 1) << m;
        ASSERT_EQ(owner.privates.size(), 1u) << m;
        EXPECT_EQ(owner.privates[0].message, m);
        EXPECT_EQ(owner.privates[0].wParam, 11u);
        EXPECT_EQ(owner.privates[0].lParam, 22);
    }
    owner.privates.clear();
    list.SendMessage(CUIKWM_OBJECTATCURSOR, 0, 33);
    EXPECT_TRUE(owner.privates.empty());
}

TEST_F(EntityListTest, AWindowCellGetsASmallIdThatNamesItsRow) {
    auto rows = TextRows(3);
    list.SetColumnCount(3);
    list.SetColumn(0, "Name", 0, 100);
    list.SetColumn(1, "A", 0, 80);
    list.SetColumn(2, "B", 0, 80);
    for (CUIKListRow* r : rows) EXPECT_EQ(r->cellCount, 2);
    std::vector<int> ids;
    for (CUIKListRow* r : rows) {
        CWnd button;
        ASSERT_TRUE(button.CreateEx(0, "BUTTON", "Go", WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, 60, 29}, &list, 0));
        auto* cell = new CUIKListCell;
        cell->flags = UIK_CELL_WINDOW;
        cell->window = button.Detach();
        list.SetCell(r, 0, cell);
        EXPECT_EQ(r->height, 30);
        int id = ::GetDlgCtrlID(cell->window);
        EXPECT_GT(id, 0);
        EXPECT_LT(id, 0x10000);
        EXPECT_EQ(list.GetRowOfControlId(id), r);
        ids.push_back(id);
    }
    EXPECT_NE(ids[0], ids[1]);
    // A command of the cell's window reaches the owner carrying its id.
    HWND window = list.GetCell(rows[2], 0)->window;
    owner.commands.clear();
    list.SendMessage(WM_COMMAND, MAKEWPARAM(ids[2], BN_CLICKED), reinterpret_cast<LPARAM>(window));
    ASSERT_EQ(owner.commands.size(), 1u);
    EXPECT_EQ(list.GetRowOfControlId(LOWORD(owner.commands[0])), rows[2]);
    // Deleting the row forgets its id; shrinking to one column drops every cell.
    list.DeleteRow(rows[2], FALSE);
    EXPECT_EQ(list.GetRowOfControlId(ids[2]), nullptr);
    list.SetColumnCount(1);
    EXPECT_EQ(rows[0]->cells, nullptr);
    EXPECT_EQ(list.GetRowOfControlId(ids[0]), nullptr);
}

TEST_F(EntityListTest, TitlesAndTheSortColumnTakeOnlyTheColumnsShown) {
    list.SetColumnCount(3);
    const char* made[] = {"Name", "A", "B"};
    for (int c = 0; c < 3; ++c) list.SetColumn(c, made[c], 0, 60);
    list.SetColumnTitle(0, "First");
    list.SetColumnTitle(2, "Third");
    list.SetColumnTitle(3, "Past");
    list.SetColumnTitle(-1, "Before");
    ASSERT_EQ(list.GetHeader()->GetItemCount(), 3);
    const char* shown[] = {"First", "A", "Third"};
    for (int c = 0; c < 3; ++c) {
        char title[32] = "";
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = title;
        item.cchTextMax = sizeof title;
        ASSERT_TRUE(list.GetHeader()->GetItem(c, &item));
        EXPECT_STREQ(title, shown[c]) << c;
    }
    for (const char* t : {"b", "c", "a"}) list.InsertRow(t, -1, nullptr);
    auto texts = [&] {
        std::string out;
        for (int i = 0; i < list.GetRowCount(); ++i) out += static_cast<const char*>(list.GetRow(i)->text);
        return out;
    };
    // No compare function set yet: a column to sort by changes nothing.
    list.SetSortColumn(1);
    list.SortRows(nullptr, nullptr, FALSE);
    EXPECT_EQ(texts(), "bca");
    list.SetColumnCompare(0, [](const void* a, const void* b) {
        return std::strcmp((*static_cast<CUIKListRow* const*>(a))->text, (*static_cast<CUIKListRow* const*>(b))->text);
    });
    list.SetColumnCompare(1, [](const void* a, const void* b) {
        return std::strcmp((*static_cast<CUIKListRow* const*>(b))->text, (*static_cast<CUIKListRow* const*>(a))->text);
    });
    struct Case {
        int column;
        const char* order;
    };
    // A column past the last keeps the function before it.
    const Case cases[] = {{1, "cba"}, {0, "abc"}, {1, "cba"}, {3, "cba"}, {0, "abc"}, {-2, "abc"}};
    for (const Case& c : cases) {
        list.SetSortColumn(c.column);
        list.SortRows(nullptr, nullptr, FALSE);
        EXPECT_EQ(texts(), c.order) << c.column;
    }
}

TEST_F(EntityListTest, ColumnRectanglesAndTheColumnAtAPoint) {
    uiktest::ExpectColumnRectanglesAndTheColumnAtX(list, -1);
}

TEST_F(EntityListTest, HitTestsWheelAndEnsureVisible) {
    list.SetColumnCount(2);
    list.SetColumn(0, "Name", 0, 120);
    list.SetColumn(1, "Value", 0, 100);
    auto rows = TextRows(30);
    list.SetCell(rows[0], 0, new CUIKListCell);
    list.SetCellText(rows[0], 0, "x");
    Paint(list);
    int column = 99;
    std::uint32_t flags = 0;
    RECT c1;
    list.GetColumnRect(1, &c1);
    EXPECT_EQ(list.HitTest(c1.left + 5, 7, &column, &flags), nullptr);
    EXPECT_EQ(flags, 0x100u);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(list.HitTest(c1.right, 7, &column, &flags), nullptr);
    EXPECT_EQ(flags, 1u);
    POINT p = OnLabel(rows[0]);
    EXPECT_EQ(list.HitTest(p.x, p.y, &column, &flags), rows[0]);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(column, -1);
    // The label reaches its right edge counted from column 0's left edge.
    RECT c0;
    list.GetColumnRect(0, &c0);
    const int labelEnd = rows[0]->visibleLabelRect.right + c0.left;
    EXPECT_EQ(list.HitTest(labelEnd - 1, p.y, &column, &flags), rows[0]);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(list.HitTest(labelEnd, p.y, &column, &flags), rows[0]);
    EXPECT_EQ(flags, 0x20u);
    // Left of the label: the icon up to the gap before the label offset, the
    // label from there.
    for (auto [x, zone] : {std::pair{2, 0x4u}, std::pair{4, 0x4u}, std::pair{5, 0x10u}, std::pair{8, 0x10u}}) {
        EXPECT_EQ(list.HitTest(c0.left + x, p.y, &column, &flags), rows[0]) << x;
        EXPECT_EQ(flags, zone) << x;
    }
    // The row's top pixel belongs to no row.
    EXPECT_EQ(list.HitTest(p.x, rows[1]->top, &column, &flags), nullptr);
    // One wheel notch: one row height, whatever the system's setting.
    list.SetFocus();
    RECT lr;
    list.GetWindowRect(&lr);
    WinInjectWheel(lr.left + 50, lr.top + 50, -120);
    WinPumpMessages();
    EXPECT_EQ(list.GetScrollPosition(SB_VERT), 20);
    list.ScrollToTop();
    list.EnsureVisible(rows[20]);
    EXPECT_EQ(list.GetScrollPosition(SB_VERT), rows[20]->top - 15);
    // A row above the window comes back near the bottom.
    RECT client;
    list.GetClientRect(&client);
    const int nearBottom = rows[18]->top - client.bottom + 20;
    ASSERT_GT(nearBottom, 0);
    list.EnsureVisible(rows[18]);
    EXPECT_EQ(list.GetScrollPosition(SB_VERT), nearBottom);
    // In a cell: on its text, or beside it.
    list.ScrollToTop();
    Paint(list);
    const int rowMiddle = rows[0]->top + rows[0]->height / 2;
    EXPECT_EQ(list.HitTest((c1.left + c1.right) / 2, rowMiddle, &column, &flags), rows[0]);
    EXPECT_EQ(flags, 0x80u);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(list.HitTest(c1.left + 2, rowMiddle, &column, &flags), rows[0]);
    EXPECT_EQ(flags, 0x40u);
}

// Style bit 2: a white line under every row that another follows, a black
// one under the last.
TEST_F(EntityListTest, TheBottomLinesAreWhiteBetweenRowsAndBlackUnderTheLast) {
    auto rows = TextRows(3);
    list.RedrawRows(nullptr, nullptr, TRUE);
    WinPumpMessages();
    ClientShot shot(list.GetSafeHwnd());
    for (CUIKListRow* r : rows)
        EXPECT_EQ(shot.At(200, r->top + r->height - 1), r == rows.back() ? RGB(0, 0, 0) : RGB(255, 255, 255))
            << r->text.GetString();
}

TEST_F(EntityListTest, RowsGoWhereTheyAreToldAndColumnsResizeEveryRowsCells) {
    CUIKListRow* b = list.InsertRow("B", 0, nullptr);
    CUIKListRow* c = list.InsertRow("C", 0, nullptr);
    CUIKListRow* a = list.InsertRow("A", 0, CUIKEntityListCtrl::kRowFront);
    CUIKListRow* bb = list.InsertRow("BB", 0, c);
    CUIKListRow stray;
    CUIKListRow* z = list.InsertRow("Z", 0, &stray);
    std::vector<CUIKListRow*> order;
    for (int i = 0; i < list.GetRowCount(); ++i) order.push_back(list.GetRow(i));
    EXPECT_EQ(order, (std::vector<CUIKListRow*>{z, a, b, bb, c}));
    EXPECT_EQ(list.GetRow(5), nullptr);
    EXPECT_EQ(list.GetRowImage(nullptr), -1);
    // Hidden rows are skipped by the shown walks and the layout.
    list.ShowRow(b, FALSE);
    list.UpdateRowPositions();
    EXPECT_EQ(list.GetNextShownRow(a), bb);
    EXPECT_EQ(list.GetShownRowCount(), 4);
    EXPECT_EQ(list.GetContentHeight(), 15 + 4 * 20);
    EXPECT_EQ(bb->top, 15 + 2 * 20);
    // The one-by-one walks take in hidden rows and end at the ends.
    EXPECT_EQ(list.GetNextRow(z), a);
    EXPECT_EQ(list.GetNextRow(a), b);
    EXPECT_EQ(list.GetPrevRow(bb), b);
    EXPECT_EQ(list.GetNextRow(c), nullptr);
    EXPECT_EQ(list.GetNextRow(&stray), nullptr);
    // Swapped rows swap their places on screen, too.
    list.SwapRows(0, 1);
    int column = 0;
    std::uint32_t hit = 0;
    EXPECT_EQ(list.HitTest(50, 15 + 10, &column, &hit), a);
    EXPECT_EQ(list.HitTest(50, 35 + 10, &column, &hit), z);
    list.SwapRows(0, 1);
    struct Case {
        int columns;
        int cells;
    };
    const Case cases[] = {{3, 2}, {5, 4}, {2, 1}, {1, 0}};
    for (const Case& k : cases) {
        list.SetColumnCount(k.columns);
        EXPECT_EQ(list.GetHeader()->GetItemCount(), k.columns);
        for (int i = 0; i < list.GetRowCount(); ++i) EXPECT_EQ(list.GetRow(i)->cellCount, k.cells) << k.columns;
    }
    // Removing a middle column takes its cells away and keeps the rest in place.
    list.SetColumnCount(4);
    for (int i = 0; i < 3; ++i) {
        list.SetCell(a, i, new CUIKListCell);
        list.SetCellText(a, i, std::to_string(i).c_str());
    }
    list.RemoveColumn(2);
    EXPECT_EQ(list.GetColumnCount(), 3);
    EXPECT_STREQ(list.GetCellText(a, 0), "0");
    EXPECT_STREQ(list.GetCellText(a, 1), "2");
    EXPECT_EQ(list.GetCellText(a, 2), nullptr);
    // The slot past the last cell column is kept by DeleteCell.
    auto* past = new CUIKListCell;
    list.SetCell(a, 2, past);
    list.DeleteCell(a, 2);
    EXPECT_EQ(list.GetCell(a, 2), past);
    list.DeleteCell(a, 1);
    EXPECT_EQ(list.GetCell(a, 1), nullptr);
    EXPECT_STREQ(list.GetCellText(a, 0), "0");
    // Of two columns, removing either leaves the label column, without cells.
    list.SetColumnCount(2);
    list.SetColumn(0, "Label", 0, 80);
    list.SetColumn(1, "Value", 0, 60);
    list.RemoveColumn(0);
    EXPECT_EQ(list.GetColumnCount(), 1);
    char title[32] = "";
    HDITEM item{};
    item.mask = HDI_TEXT;
    item.pszText = title;
    item.cchTextMax = sizeof title;
    ASSERT_TRUE(list.GetHeader()->GetItem(0, &item));
    EXPECT_STREQ(title, "Label");
    EXPECT_EQ(a->cells, nullptr);
    EXPECT_EQ(a->cellCount, 0);
    // A new row takes the group of the row it is put before.
    a->group = 3;
    EXPECT_EQ(list.InsertRow("Before A", 0, a)->group, 3);
    EXPECT_EQ(list.InsertRow("Last", 0, nullptr)->group, 0);
    // A row that is not in the list is not read.
    stray.group = 4;
    EXPECT_EQ(list.InsertRow("First again", 0, &stray)->group, 0);
}

TEST_F(EntityListTest, SelectionFlagsAddRemoveToggleAndKeep) {
    auto rows = TextRows(4);
    struct Case {
        std::vector<int> before;
        int row;
        std::uint32_t flags;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{0, 1}, 2, 1, {2}},
        {{0, 1}, 2, 1 | 8, {0, 1, 2}},
        {{0, 1}, 1, 2, {}},
        {{0, 1}, 1, 2 | 8, {0}},
        {{0, 1}, 1, 4, {1}},
        {{0, 1}, 1, 4 | 8, {0}},
        {{0, 1}, 3, 4 | 8, {0, 1, 3}},
        {{2}, 2, 1, {2}},
    };
    for (const Case& c : cases) {
        list.ClearSelection(FALSE, FALSE);
        for (int i : c.before) list.SelectRow(rows[static_cast<size_t>(i)], 1 | 8, FALSE);
        list.SelectRow(rows[static_cast<size_t>(c.row)], c.flags, FALSE);
        std::vector<CUIKListRow*> expected;
        for (int i : c.after) expected.push_back(rows[static_cast<size_t>(i)]);
        EXPECT_EQ(list.GetSelection(), expected) << c.row << " flags " << c.flags;
        for (CUIKListRow* r : rows)
            EXPECT_EQ(list.IsRowSelected(r) != 0, std::find(expected.begin(), expected.end(), r) != expected.end());
    }
    // While locked nothing is selected, but clearing still works.
    list.SetSelectionLocked(1);
    list.SelectRow(rows[3], 1 | 8, FALSE);
    EXPECT_FALSE(list.IsRowSelected(rows[3]));
    list.ClearSelection(FALSE, FALSE);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    list.SetSelectionLocked(0);
    // Clearing asked to notify tells the owner once that the selection changed.
    list.SelectRow(rows[1], 1, FALSE);
    owner.codes.clear();
    list.ClearSelection(FALSE, TRUE);
    EXPECT_EQ(owner.codes, (std::vector<int>{-402}));
    EXPECT_EQ(list.GetSelectedCount(), 0);

    // A range keeps the selection only with flag 8, and tells the owner
    // once per row.
    list.SelectRow(rows[0], 1, FALSE);
    owner.codes.clear();
    list.SelectRange(2, -1, 1);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[2], rows[3]}));
    EXPECT_EQ(owner.codes, (std::vector<int>{-402, -402}));
    list.SelectRange(0, 0, 1 | 8);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[2], rows[3], rows[0]}));

    // The rows of an object join the selection.
    rows[1]->object = rows[3]->object = 77;
    list.SelectRow(rows[0], 1, FALSE);
    list.SelectObjectRows(77, 0);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[0], rows[1], rows[3]}));
}

// Text rows appended under a limit: the oldest rows go first, whatever
// they held, and leave the selection; the rows left read the new texts as
// plain rows, however many batches come.
TEST_F(EntityListTest, TextRowsAppendedUnderALimitDropTheOldestAndReadAsPlainRows) {
    auto texts = [](int from, int count) {
        std::vector<std::string> t;
        for (int i = from; i < from + count; ++i) t.push_back("Line " + std::to_string(i));
        return t;
    };
    auto views = [](const std::vector<std::string>& t) { return std::vector<std::string_view>(t.begin(), t.end()); };
    auto rowTexts = [&] {
        std::vector<std::string> t;
        for (int i = 0; i < list.GetRowCount(); ++i) t.push_back(static_cast<const char*>(list.GetRow(i)->text));
        return t;
    };
    struct Case {
        int rowsBefore;
        int added;
        std::size_t limit;
    };
    const Case cases[] = {{0, 3, 5}, {4, 3, 5}, {5, 1, 5}, {5, 5, 5}, {5, 8, 5}, {3, 2, 0}, {7, 1, 5}, {2, 6, 5}};
    for (const Case& c : cases) {
        list.DeleteAllRows(FALSE);
        std::vector<CUIKListRow*> old = TextRows(c.rowsBefore);
        // The oldest row has a cell and is selected, another is edited-like
        // (flags, image, object) and selected too.
        if (!old.empty()) {
            auto* cell = new CUIKListCell;
            cell->SetText("cell");
            old[0]->cells = new CUIKListCell* [1] { cell };
            old[0]->cellCount = 1;
            list.SelectRow(old[0], 1 | 8, FALSE);
        }
        if (old.size() > 1) {
            old[1]->image = 3;
            old[1]->object = 99;
            list.SelectRow(old[1], 1 | 8, FALSE);
            list.EditLabel(old[1]);
            ASSERT_EQ(list.GetEditedRow(), old[1]);
        }
        const std::vector<std::string> added = texts(100, c.added);
        const std::vector<std::string_view> lines = views(added);
        list.AppendTextRows(lines, c.limit);

        std::vector<std::string> expected;
        for (int i = 0; i < c.rowsBefore; ++i) expected.push_back("Row " + std::to_string(i));
        expected.insert(expected.end(), added.begin(), added.end());
        if (c.limit && expected.size() > c.limit)
            expected.erase(expected.begin(), expected.end() - static_cast<std::ptrdiff_t>(c.limit));
        EXPECT_EQ(rowTexts(), expected) << c.rowsBefore << " + " << c.added << " under " << c.limit;
        // The old rows still there lead the list; the oldest went.
        const int made = c.limit ? std::min(c.added, static_cast<int>(c.limit)) : c.added;
        const int kept = list.GetRowCount() - made;
        const int dropped = c.rowsBefore - kept;
        for (int i = kept; i < list.GetRowCount(); ++i) {
            CUIKListRow* r = list.GetRow(i);
            EXPECT_EQ(r->image, 0);
            EXPECT_EQ(r->object, 0u);
            EXPECT_EQ(r->cellCount, 0);
            EXPECT_FALSE(list.IsRowSelected(r));
        }
        for (CUIKListRow* r : list.GetSelection())
            EXPECT_NE(std::find(old.begin() + dropped, old.end(), r), old.end()) << "a dropped row stays selected";
        if (old.size() > 1) {
            EXPECT_EQ(list.GetEditedRow(), dropped <= 1 ? old[1] : nullptr) << "the edited row";
        }
    }
    // Many batches through one log-sized list keep its last lines.
    list.DeleteAllRows(FALSE);
    for (int batch = 0; batch < 6; ++batch) {
        const std::vector<std::string> added = texts(batch * 4, 4);
        list.AppendTextRows(views(added), 7);
    }
    EXPECT_EQ(rowTexts(), texts(17, 7));
    list.UpdateRowPositions();
    EXPECT_EQ(list.GetRow(6)->height, list.GetRow(0)->height);
}

TEST_F(EntityListTest, ShiftClickRightClickAndDragReportWhatTheyDid) {
    auto rows = TextRows(6);
    for (CUIKListRow* r : rows) r->flags |= UIK_ROW_DRAGGABLE;
    Paint(list);
    list.SelectRow(rows[1], 1, FALSE);
    // Shift+click extends from the anchor and tells the owner twice.
    POINT p = OnLabel(rows[4]);
    WinInjectKey(VK_SHIFT, true);
    owner.codes.clear();
    Press(list.m_hWnd, p.x, p.y);
    WinInjectKey(VK_SHIFT, false);
    WinPumpMessages();
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[1], rows[2], rows[3], rows[4]}));
    EXPECT_EQ(std::count(owner.codes.begin(), owner.codes.end(), -402), 2);
    // A right click on a selected row keeps the selection.
    owner.codes.clear();
    POINT q = OnLabel(rows[2]);
    Press(list.m_hWnd, q.x, q.y, 2);
    EXPECT_EQ(list.GetSelectedCount(), 4);
    EXPECT_EQ(owner.codes, (std::vector<int>{-5}));
    // On a row not selected it selects that row alone, unless style bit 8
    // keeps the right button from selecting.
    owner.codes.clear();
    POINT r = OnLabel(rows[0]);
    Press(list.m_hWnd, r.x, r.y, 2);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[0]}));
    EXPECT_EQ(owner.codes, (std::vector<int>{-402, -5}));
    list.SetStyle(7 | 8);
    q = OnLabel(rows[3]);
    Press(list.m_hWnd, q.x, q.y, 2);
    EXPECT_EQ(list.GetSelection(), (std::vector<CUIKListRow*>{rows[0]}));
    list.SetStyle(7);
    // Pressing a draggable row and moving away starts a drag (-109).
    POINT s = OnLabel(rows[5]);
    ::ClientToScreen(list.m_hWnd, &s);
    owner.codes.clear();
    WinInjectMouse(s.x, s.y, 0, false);
    WinInjectMouse(s.x, s.y, 1, true);
    WinInjectMouse(s.x + 40, s.y + 30, 0, false);
    WinInjectMouse(s.x + 40, s.y + 30, 1, false);
    WinPumpMessages();
    ASSERT_GE(owner.codes.size(), 2u);
    EXPECT_EQ(owner.codes[0], -402);
    EXPECT_EQ(owner.codes[1], -109);
    // The drag image of that row: icon width + 5 + its label's right edge.
    CImageList* image = list.CreateDragImage(rows[5]);
    ASSERT_NE(image, nullptr);
    int w = 0, h = 0;
    ::ImageList_GetIconSize(image->GetSafeHandle(), &w, &h);
    EXPECT_EQ(w, 5 + rows[5]->labelRect.right);
    delete image;
}

TEST_F(EntityListTest, ACellEditStartsOnTheCellsTextInItsColumn) {
    auto rows = TextRows(2);
    list.SetColumnCount(2);
    list.SetColumn(0, "Name", 0, 120);
    list.SetColumn(1, "Value", 0, 100);
    auto* cell = new CUIKListCell;
    cell->SetText("42");
    list.SetCell(rows[1], 0, cell);
    EXPECT_EQ(list.EditCell(rows[1], 0), nullptr);
    cell->flags |= UIK_CELL_EDITABLE;
    Paint(list);
    CUIKLabelEdit* edit = list.EditCell(rows[1], 0);
    ASSERT_NE(edit, nullptr);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, CString("Row 1"));
    EXPECT_EQ(list.GetEditedRow(), rows[1]);
    EXPECT_EQ(list.GetEditedCell(), -2);
    RECT r;
    edit->GetWindowRect(&r);
    list.ScreenToClient(&r);
    EXPECT_EQ(r.left, 121);
    EXPECT_EQ(r.right - r.left, 98);
    EXPECT_TRUE(edit->GetStyle() & ES_CENTER);
}

// Page Up and Down move by the client height; Home and End reach the ends.
TEST_F(EntityListTest, TheKeysScrollByPagesAndHomeAndEndReachTheEnds) {
    TextRows(30);
    Paint(list);
    RECT client;
    list.GetClientRect(&client);
    const int page = client.bottom, bottom = list.GetContentHeight() - page;
    ASSERT_GT(bottom, 2 * page);
    struct Step {
        UINT key;
        int position;
    };
    const Step steps[] = {{VK_END, bottom},    {VK_PRIOR, bottom - page}, {VK_HOME, 0},      {VK_NEXT, page},
                          {VK_NEXT, 2 * page}, {VK_END, bottom},          {VK_NEXT, bottom}, {VK_HOME, 0},
                          {VK_PRIOR, 0}};
    for (const Step& s : steps) {
        list.SendMessage(WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(list.GetScrollPosition(SB_VERT), s.position) << s.key;
    }
}

// Without a row the drag image stands for a multiple selection.
TEST_F(EntityListTest, TheMultipleDragImageReadsMultiSelection) {
    TextRows(2);
    CImageList* image = list.CreateDragImage(nullptr);
    ASSERT_NE(image, nullptr);
    int w = 0, h = 0;
    ::ImageList_GetIconSize(image->GetSafeHandle(), &w, &h);
    EXPECT_EQ(w, 5 + 150);
    EXPECT_EQ(h, 20);
    uiktest::ExpectDragImageReads(image, list.m_hWnd, 5, "MultiSelection");
    delete image;
}

// Visible cell rectangles are where the last drawing put the label and the
// cells' contents; the others span the row's column on screen. The fit
// width is the widest visible one plus 5, 10 when all are empty.
TEST_F(EntityListTest, CellRectanglesAndTheFitWidth) {
    list.SetColumnCount(3);
    list.SetColumn(0, "Name", 0, 100);
    list.SetColumn(1, "Text", 0, 90);
    list.SetColumn(2, "Window", 0, 70);
    auto rows = TextRows(3);
    auto* text = new CUIKListCell;
    text->SetText("Wide text");
    list.SetCell(rows[1], 0, text);
    CWnd button;
    ASSERT_TRUE(button.CreateEx(0, "BUTTON", "Go", WS_CHILD | BS_PUSHBUTTON, RECT{0, 0, 40, 19}, &list, 0));
    auto* window = new CUIKListCell;
    window->flags = UIK_CELL_WINDOW;
    window->window = button.Detach();
    list.SetCell(rows[2], 1, window);
    Paint(list);
    RECT c1, c2;
    list.GetColumnRect(1, &c1);
    list.GetColumnRect(2, &c2);
    RECT r;
    list.GetCellRect(rows[1], 0, &r, TRUE);
    EXPECT_EQ(r.left, rows[1]->labelRect.left - 10);
    EXPECT_EQ(r.right, rows[1]->labelRect.right);
    list.GetCellRect(rows[1], 1, &r, TRUE);
    SIZE s;
    {
        HDC dc = ::GetDC(list.m_hWnd);
        ::SelectObject(dc, theUIFontHandles[0]);
        ::GetTextExtentPoint32(dc, "Wide text", 9, &s);
        ::ReleaseDC(list.m_hWnd, dc);
    }
    EXPECT_EQ(r.right - r.left, s.cx);
    EXPECT_EQ(r.left, c1.left + (c1.right - c1.left - s.cx) / 2);
    EXPECT_EQ(r.top, rows[1]->top + (rows[1]->height - s.cy) / 2);
    // A window cell: its column's left edge and the window's width, over
    // the row's own height.
    list.GetCellRect(rows[2], 2, &r, TRUE);
    EXPECT_EQ(r.left, c2.left);
    EXPECT_EQ(r.right, c2.left + 40);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, rows[2]->height);
    // Not visible: the client width, or the header item, on screen.
    list.GetCellRect(rows[1], 0, &r, FALSE);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, rows[1]->top);
    EXPECT_EQ(r.bottom, rows[1]->top + rows[1]->height);
    RECT item;
    list.GetHeader()->GetItemRect(1, &item);
    list.GetCellRect(rows[1], 1, &r, FALSE);
    EXPECT_EQ(r.left, item.left);
    EXPECT_EQ(r.right, item.right);
    // Fit widths.
    EXPECT_EQ(list.GetColumnFitWidth(1), s.cx + 5);
    for (CUIKListRow* row : rows) list.ShowRow(row, FALSE);
    EXPECT_EQ(list.GetColumnFitWidth(1), 10);
    list.DeleteAllRows(TRUE);
    EXPECT_EQ(list.GetColumnFitWidth(1), 90);
}

// The icon ends 5 pixels before the label, which starts 10 pixels into
// column 0; an image cell shows its third image before its second, centred
// in its column; style bit 4 draws each column's left edge; below the rows
// lies c0.
TEST_F(EntityListTest, IconLabelImageCellsAndLinesDrawWhereTheLayoutPutsThem) {
    constexpr COLORREF kIcon = RGB(0, 0, 255), kOne = RGB(255, 0, 0), kTwo = RGB(0, 255, 0), kThree = RGB(255, 0, 255);
    CImageList icons;
    uiktest::MakeSolidImages(icons, 16, {kIcon});
    auto* cellImages = new CImageList;
    uiktest::MakeSolidImages(*cellImages, 12, {kOne, kTwo, kThree});
    list.SetRowImageList(&icons);
    list.SetImageList2(cellImages);
    list.SetColors(0xB0B0B0, 0x000000, 0xA0A0A0, 0xFFFFFF, 0x808080, 0xC8C8C8);
    list.SetHighlightedGroup(9);
    list.SetColumnCount(4);
    list.SetColumn(0, "Name", 0, 100);
    for (int c = 1; c < 4; ++c) list.SetColumn(c, "Image", 0, 60);
    CUIKListRow* row = list.InsertRow("Row", 0, nullptr);
    struct ImageCase {
        std::uint32_t flags;
        COLORREF colour;
    };
    const ImageCase images[] = {{UIK_CELL_IMAGE, kOne},
                                {UIK_CELL_IMAGE | UIK_CELL_IMAGE2, kTwo},
                                {UIK_CELL_IMAGE | UIK_CELL_IMAGE2 | UIK_CELL_IMAGE3, kThree}};
    for (int i = 0; i < 3; ++i) {
        auto* cell = new CUIKListCell;
        cell->flags = images[i].flags;
        cell->image = 0;
        cell->image2 = 1;
        cell->image3 = 2;
        list.SetCell(row, i, cell);
    }
    Paint(list);
    RECT c0;
    list.GetColumnRect(0, &c0);
    const int labelX = c0.left + 10, mid = row->top + row->height / 2;
    EXPECT_EQ(row->labelRect.left, labelX);
    ClientShot shot(list.m_hWnd);
    EXPECT_EQ(shot.At(labelX - 5 - 1, mid), kIcon);
    EXPECT_NE(shot.At(labelX - 5, mid), kIcon);
    for (int i = 0; i < 3; ++i) {
        RECT cr;
        list.GetColumnRect(i + 1, &cr);
        const int left = cr.left + (cr.right - cr.left - 12) / 2;
        EXPECT_EQ(shot.At(left, mid), images[i].colour) << i;
        EXPECT_EQ(shot.At(left + 11, mid), images[i].colour) << i;
        EXPECT_NE(shot.At(left - 1, mid), images[i].colour) << i;
        // Centred in the row's height, too.
        const int top = row->top + (row->height - 12) / 2;
        EXPECT_EQ(shot.At(left, top), images[i].colour) << i;
        EXPECT_NE(shot.At(left, top - 1), images[i].colour) << i;
        EXPECT_EQ(shot.At(left, top + 11), images[i].colour) << i;
        EXPECT_NE(shot.At(left, top + 12), images[i].colour) << i;
        RECT item;
        list.GetHeader()->GetItemRect(i + 1, &item);
        EXPECT_EQ(shot.At(item.left, mid), RGB(0, 0, 0)) << i;
        EXPECT_NE(shot.At(item.left + 1, mid), RGB(0, 0, 0)) << i;
    }
    EXPECT_EQ(shot.At(150, row->top + row->height + 10), 0xB0B0B0u);
    EXPECT_WINDOW_PICTURE(list.m_hWnd, "authoring/uikit/tests/pictures/entity-list-icon-label-and-images.png");
    list.SetRowImageList(nullptr);
}

// A text cell's format places its text: at the top of a tall row by
// default, in its middle with DT_VCENTER, and centred in the last row
// height's band with DT_BOTTOM as well.
TEST_F(EntityListTest, ATextCellsFormatPlacesItsTextInTheRow) {
    list.SetColumnCount(2);
    list.SetColumn(0, "Name", 0, 100);
    list.SetColumn(1, "Value", 0, 150);
    struct Case {
        std::uint32_t format;
        int from, to;  // the band of the row the text keeps to
    };
    const Case cases[] = {{0x100, 0, 20}, {0x500, 10, 30}, {0xD00, 20, 40}};
    std::vector<CUIKListRow*> rows;
    for (const Case& c : cases) {
        CUIKListRow* row = list.InsertRow("", -1, nullptr);
        auto* cell = new CUIKListCell;
        cell->SetText("Xg");
        cell->flags = UIK_CELL_TEXT | c.format;
        cell->height = 40;
        list.SetCell(row, 0, cell);
        rows.push_back(row);
    }
    Paint(list);
    ClientShot shot(list.m_hWnd);
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i]->height, 40);
        int first = 99, last = -1;
        for (int y = 0; y < 39; ++y)
            if (!shot.Ink(rows[i]->top + y, 102, 248, 0xC8C8C8).empty()) {
                first = std::min(first, y);
                last = y;
            }
        EXPECT_GE(first, cases[i].from) << cases[i].format;
        EXPECT_LT(last, cases[i].to) << cases[i].format;
        EXPECT_GT(last - first, 5) << cases[i].format;
    }
    EXPECT_WINDOW_PICTURE(list.m_hWnd, "authoring/uikit/tests/pictures/entity-list-text-cell-formats.png");
}

// An owner-drawn row is the owner's across the drawn width; an owner-drawn
// cell is the owner's in its column, with the cell's index as the item.
TEST_F(EntityListTest, OwnerDrawnRowsAndCellsAreTheOwnersToDraw) {
    list.SetColumnCount(2);
    list.SetColumn(0, "Name", 0, 100);
    list.SetColumn(1, "Drawn", 0, 120);
    auto rows = TextRows(2);
    rows[0]->flags |= UIK_ROW_OWNERDRAW;
    auto* cell = new CUIKListCell;
    cell->flags = UIK_CELL_OWNERDRAW;
    list.SetCell(rows[1], 0, cell);
    owner.drawFill = uiktest::kRed;
    Paint(list);
    owner.draws.clear();
    list.RedrawRows(nullptr, nullptr, TRUE);
    WinPumpMessages();
    ASSERT_EQ(owner.draws.size(), 2u);
    RECT client, c1;
    list.GetClientRect(&client);
    list.GetColumnRect(1, &c1);
    struct Expected {
        CUIKListRow* row;
        UINT item;
        RECT rect;
    };
    const Expected expected[] = {{rows[0], 0, RECT{0, 0, client.right, 20}},
                                 {rows[1], 0, RECT{c1.left, 0, c1.right, 20}}};
    for (int i = 0; i < 2; ++i) {
        const DRAWITEMSTRUCT& d = owner.draws[static_cast<size_t>(i)];
        EXPECT_EQ(d.CtlType, 0xFFFFFFFFu) << i;
        EXPECT_EQ(d.CtlID, 42u) << i;
        EXPECT_EQ(d.itemID, expected[i].item) << i;
        EXPECT_EQ(d.hwndItem, list.m_hWnd) << i;
        EXPECT_EQ(d.itemData, reinterpret_cast<ULONG_PTR>(expected[i].row)) << i;
        EXPECT_EQ(d.rcItem.left, expected[i].rect.left) << i;
        EXPECT_EQ(d.rcItem.top, expected[i].rect.top) << i;
        EXPECT_EQ(d.rcItem.right, expected[i].rect.right) << i;
        EXPECT_EQ(d.rcItem.bottom, expected[i].rect.bottom) << i;
    }
    ClientShot shot(list.m_hWnd);
    EXPECT_EQ(shot.At(50, rows[0]->top + 10), uiktest::kRed);
    EXPECT_EQ(shot.At(c1.left + 30, rows[1]->top + 10), uiktest::kRed);
    EXPECT_NE(shot.At(50, rows[1]->top + 10), uiktest::kRed);
}

// A line of either bar is a row height; the header moves with the rows
// sideways; the positions follow the content when it shrinks; a double
// click on a divider fits the column.
TEST_F(EntityListTest, ScrollingFollowsTheContentAndMovesTheHeaderSideways) {
    list.SetColumnCount(2);
    list.SetColumn(0, "Name", 0, 250);
    list.SetColumn(1, "Value", 0, 250);
    auto rows = TextRows(30);
    Paint(list);
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(list.GetScrollPosition(SB_VERT), 20);
    list.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(list.GetScrollPosition(SB_VERT), 0);
    list.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60), 0);
    list.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(list.GetScrollPosition(SB_HORZ), 80);
    RECT hw;
    list.GetHeader()->GetWindowRect(&hw);
    list.ScreenToClient(&hw);
    EXPECT_EQ(hw.left, -80);
    // A page sideways is the client's width.
    RECT inner;
    list.GetClientRect(&inner);
    list.SendMessage(WM_HSCROLL, SB_PAGELEFT, 0);
    EXPECT_EQ(list.GetScrollPosition(SB_HORZ), 0);
    list.SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(list.GetScrollPosition(SB_HORZ), std::min(inner.right, 500 - inner.right));
    list.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 80), 0);
    // Narrower than the window: back to the start.
    list.SetColumnWidth(1, 20);
    list.SetColumnWidth(0, 100);
    EXPECT_EQ(list.GetScrollPosition(SB_HORZ), 0);
    // At the bottom, fewer rows bring the position up to the new bottom.
    RECT client;
    list.GetClientRect(&client);
    list.SendMessage(WM_KEYDOWN, VK_END, 0);
    for (int i = 0; i < 10; ++i) list.DeleteRow(rows[static_cast<size_t>(i)], FALSE);
    list.UpdateRowPositions();
    EXPECT_EQ(list.GetScrollPosition(SB_VERT), list.GetContentHeight() - client.bottom);
    // A double click on column 0's divider fits it.
    NMHEADER nm{};
    nm.hdr = NMHDR{list.GetHeader()->m_hWnd, 0, static_cast<UINT>(HDN_DIVIDERDBLCLICK)};
    nm.iItem = 0;
    list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    EXPECT_EQ(list.GetHeader()->GetItemWidth(0), list.GetColumnFitWidth(0));
    EXPECT_NE(list.GetHeader()->GetItemWidth(0), 100);
}

// A hidden row is never drawn, also when it is the first row.
TEST_F(EntityListTest, AHiddenFirstRowIsNotDrawn) {
    auto rows = TextRows(3);
    for (CUIKListRow* r : rows) r->flags |= UIK_ROW_OWNERDRAW;
    Paint(list);
    list.ShowRow(rows[0], FALSE);
    owner.draws.clear();
    list.RedrawRows(nullptr, nullptr, TRUE);
    ASSERT_EQ(owner.draws.size(), 2u);
    EXPECT_EQ(owner.draws[0].itemData, reinterpret_cast<ULONG_PTR>(rows[1]));
    EXPECT_EQ(rows[1]->top, 15);
}
