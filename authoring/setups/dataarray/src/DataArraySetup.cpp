// The data array setup: its editor, the page's buttons and grid, the grid's
// columns and rows built from the array, and the dispatch of the view's
// messages.
#include "setups/dataarray/DataArraySetup.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzDataArray.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzParameterManager.h"
#include "host/Layout3DShortcuts.h"
#include "host/Notifications.h"
#include "uikit/UIKApp.h"
#include "uikit/UIKButton.h"
#include "uikit/UIKEditorRegistry.h"
#include "uikit/UIKEntityListCtrl.h"
#include "uikit/UIKGraphicItem.h"
#include "uikit/UIKMessages.h"
#include "uikit/UIKNotification.h"
#include "uikit/UIKWindow.h"

namespace {

// The factory behind the registration: it builds an editor from the constructor's default
// arguments, so the edited set and the frame are whatever those defaults give.
CUIKEditor* MakeDataArrayEditor() { return new DataArrayEditor; }
// Runs during static initialization, before main. Editors are asked for by this string (the tests
// do so too), so a rename has to be made at the callers as well.
CUIKEditorRegistration gRegistration("DataArray Editor", MakeDataArrayEditor);

constexpr QzGUID kObjectParameterType{0x71D80779, 0x402F42F3};
constexpr QzGUID kIntegerParameterType{0x5A5716FD, 0x44E276D7};
// Both widths are only defaults: BuildColumns uses them for a grid column that had no width before
// the build.
constexpr int kLabelWidth = 25;
constexpr int kColumnWidth = 100;

// Only the number goes through the fixed buffer; the name is appended to the CString, so a long
// name is not cut at 64 characters. Column 1 named "Speed" gives "1 : Speed", and a column without
// a name keeps just the number and the colon.
CString ColumnTitle(QzDataArray* array, int column) {
    char title[64];
    const char* name = array->GetColumnName(column);
    std::snprintf(title, sizeof title, "%d : ", column);
    CString text(title);
    text += name ? name : "";
    return text;
}

// Sixteen characters hold any 32-bit int: the longest, -2147483648, takes 11 and the terminator
// one more.
CString LineLabel(int line) {
    char label[16];
    std::snprintf(label, sizeof label, "%d", line);
    return label;
}

// The view's parameter of that id. A clear-all destroys it, and its id may
// name another object later: the view marks its parameters with itself as
// their application data, which no other object carries.
QzParameterOut* OwnParameter(QZ_ID id, const void* view) {
    // An id of 0 stands for no parameter and skips the lookup. The class test comes last but must
    // stay, since the cast below is unchecked.
    QzObject* o = id ? QzGetObject(id) : nullptr;
    if (!o || o->GetAppData() != view || !QzIsChildClassOf(o, QZCID_PARAMETEROUT)) return nullptr;
    return static_cast<QzParameterOut*>(o);
}

// A heap cell of the grid: the text (none when empty) with the page's flags.
CUIKListCell* NewCell(const std::string& text) {
    // An empty text leaves SetText uncalled, so such a cell can answer null for its text;
    // RefreshCell allows for that when it compares.
    auto* cell = new CUIKListCell;
    cell->flags = UIK_CELL_TEXT | UIK_CELL_EDITABLE;
    if (!text.empty()) cell->SetText(text.c_str());
    return cell;
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string ArrayElementText(QzDataArray* array, std::uintptr_t element, int column) {
    // The element is a raw cell whose meaning hangs on the column's type: a char pointer, an
    // object id or a parameter pointer. The column must therefore be the one the element was read
    // from, or the switch below would take a number for a pointer.
    if (!array || column < 0 || column >= array->GetColumnCount()) return "";
    // The engine writes without a bound: room for the longest text this
    // element can give (a float "%.4f" needs at most 47 characters).
    std::size_t need = 256;
    // The 256 characters cover the fixed-size values; the three cases add the length of texts that
    // have no limit. A string of 600 characters gives need = 856 and a buffer of 857.
    switch (array->GetColumnType(column)) {
    case QZ_ARRAY_STRING:
        if (const char* text = reinterpret_cast<const char*>(element)) need += std::strlen(text);
        break;
    case QZ_ARRAY_OBJECT:
        // Object cells hold an id and not a pointer, so an object that no longer exists is found
        // missing here and adds nothing.
        if (QzObject* o = QzGetObject(static_cast<QZ_ID>(element)))
            if (const char* name = o->GetName()) need += std::strlen(name);
        break;
    case QZ_ARRAY_PARAMETER:
        if (auto* p = reinterpret_cast<QzParameterOut*>(element)) {
            // Called without a buffer just to learn the length; the text itself is written by the
            // array's GetStringValue further down.
            const int length = p->GetStringValue(nullptr, 1);
            if (length > 0) need += static_cast<std::size_t>(length);
        }
        break;
    default:
        break;
    }
    std::string buffer(need + 1, '\0');
    // The returned count only tells whether something was written. The length comes from the
    // terminator, so it does not matter whether the count includes that terminator.
    const int written = array->GetStringValue(element, column, buffer.data());
    buffer.resize(written > 0 ? std::strlen(buffer.c_str()) : 0);
    return buffer;
}

std::string ArrayLineElementText(QzDataArray* array, int line, int column) {
    // The bounds are tested against the array as it is now, so a grid row whose line has since
    // been removed gives an empty text and no read past the lines.
    if (!array || line < 0 || line >= array->GetLineCount() || column < 0 || column >= array->GetColumnCount())
        return "";
    const QzArrayCell* cells = array->GetLine(line);
    return cells ? ArrayElementText(array, cells[column], column) : "";
}

// ---------------------------------------------------------------- editor

DataArrayEditor::DataArrayEditor(CUIKEntitySet* edited, CUIKWindow* frame)
    : SetupEditor(edited, frame, kDataArrayEditorGuid) {
    SetClassID(UIK_CLASS_DATAARRAYEDITOR);
    SetName("DataArray Editor");
    // These are the same five ids that HandleNotification has cases for; keep the two lists in
    // step.
    Observe({UINotify::SetupRefresh, UINotify::ObjectsDeleted, UINotify::Reset, UINotify::Pause, UINotify::Step});
}

// Any name without this prefix gets null. A view that is made joins the editor's view list before
// it is returned.
CUIKView* DataArrayEditor::CreateView(CUIKString name) {
    if (!name.MatchesPrefix("Array Setup")) return nullptr;
    auto* view = new ArraySetupView(this, nullptr, 0x41);
    GetViews()->AddTail(view);
    return view;
}

// Without a live 3D layout nothing happens, not even the base handling. The array is looked up
// after the base has run, so it is the edited object as the base left it, and with no array the
// grids stay as they are.
int DataArrayEditor::HandleNotification(CUIKNotification* n) {
    if (!GetLive3DLayout()) return 0;
    SetupEditor::HandleNotification(n);
    QzObject* array = nullptr;
    if (!n || !GetEditedObject(&array, kSetupClassDataArray)) return 0;
    switch (n->GetNotificationID()) {
    case UINotify::ObjectsDeleted:
    case UINotify::Reset:
    case UINotify::Pause:
    case UINotify::Step:
    case UINotify::SetupRefresh:
        for (int i = 0; i < GetSetupViewCount(); ++i)
            if (auto* view = dynamic_cast<ArraySetupView*>(GetSetupView(i))) {
                // Columns go first: BuildRows marks the key column and fills cells by column,
                // which needs the grid to have its new column count.
                view->BuildColumns();
                view->BuildRows();
            }
        break;
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- view

ArraySetupView::ArraySetupView(CUIKEditor* editor, CUIKWindow* window, DWORD flags) : SetupView(editor, window, flags) {
    SetClassID(UIK_CLASS_ARRAYSETUPVIEW);
    SetName("Array Setup");
    SetSubSetupMask(0x40);
    // Called for their side effect: each creates its parameter and stores the id, and the returned
    // pointers are dropped on purpose, since a clear-all can destroy the objects later.
    GetObjectParameter();
    GetValueParameter();
}

ArraySetupView::~ArraySetupView() {
    // The grid is a child of the page window, so it goes before CloseView closes the page.
    // Clearing the pointer at once means that a layout or redraw reached from there finds no grid
    // instead of a freed one.
    delete grid_;
    grid_ = nullptr;
    SetupView::CloseView();
    // A popup menu that is not attached to a window is not destroyed along with one, so the view
    // has to do it.
    if (menu_) ::DestroyMenu(menu_);
    menu_ = nullptr;
    // The two parameters are the view's own: they go with it (a clear-all
    // may have taken them already).
    if (QzIsInitialized())
        for (QzParameterOut* p : {OwnParameter(objectParameter_, this), OwnParameter(valueParameter_, this)})
            if (p) QzDestroyObject(p);
}

int ArraySetupView::InitializeView() {
    SetupView::InitializeView();
    return 0;
}

int ArraySetupView::CloseView() {
    SetupView::CloseView();
    return 0;
}

int ArraySetupView::RedrawSelection() { return SetupView::RedrawSelection(); }
int ArraySetupView::Redraw() { return SetupView::Redraw(); }

// Returns the living parameter or makes a new one, so callers should ask again each time and not
// keep the pointer. The mark set by SetAppData is what OwnParameter looks for: without it each
// call would create another parameter. If creation fails the id becomes 0, null is returned and
// the next call tries again.
QzParameterOut* ArraySetupView::GetObjectParameter() {
    if (QzParameterOut* p = OwnParameter(objectParameter_, this)) return p;
    QzParameterOut* p = CreateQzParameterOut("Object", kObjectParameterType);
    if (p) p->SetAppData(this);
    objectParameter_ = p ? p->GetID() : 0;
    return p;
}

// Works like GetObjectParameter, with its own id. The parameter starts out with the integer type.
QzParameterOut* ArraySetupView::GetValueParameter() {
    if (QzParameterOut* p = OwnParameter(valueParameter_, this)) return p;
    QzParameterOut* p = CreateQzParameterOut("Parameter", kIntegerParameterType);
    if (p) p->SetAppData(this);
    valueParameter_ = p ? p->GetID() : 0;
    return p;
}

// Looks the array up afresh on each call instead of caching it, so callers must handle null. The
// cast relies on GetEditedObject having matched the data array class.
QzDataArray* ArraySetupView::EditedArray() {
    QzObject* o = nullptr;
    return GetEditedObject(&o, kSetupClassDataArray) ? static_cast<QzDataArray*>(o) : nullptr;
}

// RDW_UPDATENOW paints before the call returns, so changes made to rows and cells show at once.
void ArraySetupView::RedrawGrid() {
    if (grid_ && grid_->GetSafeHwnd())
        grid_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Sizes the page from its parent, adds the buttons, then creates and fills the grid. Without an
// array or a page window it stops before any control is made.
int ArraySetupView::BuildLines() {
    CUIKWindow* parent = GetPageParent();
    if (parent) {
        RECT c{0, 0, 0, 0};
        parent->GetClientRect(&c);
        SetPageSize(0, c.right - c.left, c.bottom - c.top);
    }
    if (CUIKWindow* w = GetWindow())
        if (CUIKWrapper* picker = w->GetControl(kIdPicker)) picker->Hide();
    QzDataArray* array = EditedArray();
    CUIKWindow* page = GetPageWindow();
    if (!array || !page || !page->GetWnd()) return 0;
    struct PageButton {
        const char* name;
        RECT rect;
        UINT id;
        const char* tip;
        UINT bitmaps[5];
    };
    // The five bitmaps stand in state order: normal, hot, checked, checked-hot, disabled. Add
    // Column shows 1076 when normal, 1069 when hot and 1070 when checked.
    const PageButton buttons[] = {
        {"AddColButton", {6, 6, 108, 23}, kIdAddColumn, "Add Column", {1076, 1069, 1070, 1076, 1076}},
        {"AddLine", {114, 6, 218, 23}, kIdAddLine, "Add Line", {1071, 1072, 1073, 1071, 1071}},
    };
    for (const PageButton& b : buttons)
        if (auto* button = dynamic_cast<CUIKButton*>(
                page->AddGraphicItem(b.name, CUIK_GRAPHICITEM_BUTTON, b.rect, 0xB0B0B0, b.id, b.tip))) {
            button->SetButtonStyle(4);
            button->LoadBitmaps(b.bitmaps[0], b.bitmaps[1], b.bitmaps[2], b.bitmaps[3], b.bitmaps[4]);
        }
    // An earlier grid went with its page window; the newest one is kept.
    if (grid_ && !grid_->GetSafeHwnd()) {
        delete grid_;
        grid_ = nullptr;
    }
    RECT pc{0, 0, 0, 0};
    page->GetClientRect(&pc);
    auto* grid = new CUIKEntityListCtrl;
    // On a page client area of 700 by 360 the grid spans 6,33 to 694,354. The old grid is replaced
    // only after this succeeds; on failure the new object is deleted and grid_ stays as it was.
    if (!grid->Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{6, 33, pc.right - 6, pc.bottom - 6}, page->GetWnd(),
                      kIdArrayGrid)) {
        delete grid;
        return 0;
    }
    if (grid_) {
        if (grid_->GetSafeHwnd()) grid_->DestroyWindow();
        delete grid_;
    }
    grid_ = grid;
    // Both pointed into the grid that was just replaced and would dangle if kept.
    inPlaceEdit_ = nullptr;
    currentRow_ = nullptr;
    grid->SetStyle(15);
    grid->SetColors(0xB0B0B0, 0x000000, 0xB0B0B0, 0xFFFFFF, 0x808080, 0xC8C8C8);
    grid->SetRowGrowBy(10);
    grid->SetFont(GetUIFont(0), FALSE);
    BuildColumns();
    BuildRows();
    return 0;
}

// Moves the grid only while the parameter page is the current one. With a client area of 700 by
// 360 it lands at 6,27 with a width of 688 and a height of 327, leaving 6 pixels at the right and
// bottom.
int ArraySetupView::LayoutGrid() {
    SetupView::LayoutLines();
    CUIKWindow* page = GetPageWindow();
    if (GetCurrentPage() == kPageParameter && grid_ && grid_->GetSafeHwnd() && page) {
        RECT pc{0, 0, 0, 0};
        page->GetClientRect(&pc);
        grid_->MoveWindow(pc.left + 6, pc.top + 27, pc.right - 6 - (pc.left + 6), pc.bottom - 6 - (pc.top + 27), TRUE);
    }
    return 1;
}

// Rebuilds the columns but keeps the widths the author dragged. Widths go by position and not by
// name: if a column was removed from the array, the ones behind it take the width of the place
// they move to.
void ArraySetupView::BuildColumns() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || !grid_->GetSafeHwnd()) return;
    std::vector<int> widths;
    const int old = grid_->GetHeader() && grid_->GetHeader()->GetSafeHwnd() ? grid_->GetHeader()->GetItemCount() : 0;
    // The widths must be read before SetColumnCount changes the columns.
    for (int i = 0; i < old; ++i) {
        int x = 0, width = 0;
        grid_->GetColumnPosition(i, &x, &width);
        widths.push_back(width);
    }
    const int columns = array->GetColumnCount();
    // Grid column 0 holds the line labels, so array column c is grid column c + 1 for titles,
    // widths and the mark. Cells are counted without the labels: SetCell and GetCell take c
    // itself.
    grid_->SetColumnCount(columns + 1);
    grid_->SetColumn(0, "", 0, widths.empty() ? kLabelWidth : widths[0]);
    for (int c = 0; c < columns; ++c) {
        const std::size_t k = static_cast<std::size_t>(c) + 1;
        // With labels and three columns before, widths has 4 entries; a fourth array column has c
        // = 3 and k = 4, which is past the end, so it gets the default 100.
        grid_->SetColumn(c + 1, ColumnTitle(array, c), 0, k < widths.size() ? widths[k] : kColumnWidth);
    }
}

void ArraySetupView::BuildRows() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_ || !grid_->GetSafeHwnd()) return;
    // currentRow_ points to one of the rows deleted here, so it is cleared with them; a menu
    // command that comes later then has no row to work on.
    grid_->DeleteAllRows(FALSE);
    currentRow_ = nullptr;
    if (array->GetKeyColumn() != -1) grid_->SetMarkedColumn(array->GetKeyColumn() + 1);
    const int columns = array->GetColumnCount();
    for (int line = 0; line < array->GetLineCount(); ++line) {
        CUIKListRow* row = grid_->NewRow(LineLabel(line), nullptr);
        const QzArrayCell* cells = array->GetLine(line);
        // A line without cells still gets its labelled row, which keeps row numbers equal to line
        // numbers.
        for (int c = 0; c < columns && cells; ++c) {
            CUIKListCell* cell = NewCell(ArrayElementText(array, cells[c], c));
            cell->flags = UIK_CELL_TEXT | UIK_CELL_EDITABLE;
            grid_->SetCell(row, c, cell);
        }
    }
    if (CUIKListRow* first = grid_->GetRow(0)) grid_->SelectRow(first, 1, TRUE);
    RedrawGrid();
}

// Writes the labels again by position, leaving the cells alone. It expects the grid's rows to be
// in the order of the array's lines already.
void ArraySetupView::RenumberRows() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_) return;
    for (int line = 0; line < array->GetLineCount(); ++line)
        if (CUIKListRow* row = grid_->GetRow(line)) row->text = LineLabel(line);
    RedrawGrid();
}

// Changes titles only, so widths and cells survive. The grid must already have a column for each
// column of the array; BuildColumns is the one that changes their number.
void ArraySetupView::RetitleColumns() {
    QzDataArray* array = EditedArray();
    if (!array || !grid_) return;
    for (int c = 0; c < array->GetColumnCount(); ++c) grid_->SetColumnTitle(c + 1, ColumnTitle(array, c));
    RedrawGrid();
}

// Shows what the array holds now and not what was typed: "42abc" typed into an integer cell comes
// back as "42". The column is the array's, without the labels. An unchanged text is left alone,
// and the method does not redraw the grid itself.
void ArraySetupView::RefreshCell(int line, int column) {
    QzDataArray* array = EditedArray();
    CUIKListRow* row = grid_ ? grid_->GetRow(line) : nullptr;
    CUIKListCell* cell = row ? grid_->GetCell(row, column) : nullptr;
    if (!array || !cell) return;
    const std::string text = ArrayLineElementText(array, line, column);
    const char* shown = cell->GetText() ? cell->GetText() : "";
    if (text == shown) return;
    cell->SetText(text.empty() ? nullptr : text.c_str());
}

// With no edited array the message is dropped and the base is not called. Otherwise the base sees
// the message after the view has acted on it, except on the two paths that return early.
LRESULT ArraySetupView::HandleViewEvent(CUIKView* hook, CUIKWindow* window, UINT message, WPARAM wParam,
                                        LPARAM lParam) {
    if (!EditedArray()) return 0;
    switch (message) {
    case WM_SIZE:
        LayoutGrid();
        break;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Commands from the page window can only be its two buttons; those from another window are
        // taken as context menu entries, which act on the row and column remembered from the menu.
        if (window && window == GetPageWindow()) {
            if (id == kIdAddColumn)
                AddColumn();
            else if (id == kIdAddLine)
                AddLine();
            break;
        }
        switch (id) {
        case kIdRenameColumn:
            RenameColumn();
            break;
        case kIdDeleteColumn:
            DeleteColumn();
            break;
        case kIdKeyColumn:
            ToggleKeyColumn();
            break;
        case kIdEditCell:
            EditCell(currentRow_, currentColumn_);
            break;
        case kIdCopyParameter:
            CopyParameter();
            break;
        case kIdPasteShortcut:
            PasteAsShortcut();
            break;
        case kIdRemoveShortcut:
            RemoveShortcut();
            break;
        case kIdInsertRow:
            InsertRow();
            break;
        case kIdDeleteRow:
            DeleteSelectedRows();
            break;
        default:
            break;
        }
        break;
    }
    case WM_NOTIFY: {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (!nm) break;
        // The code is unsigned in the header, so it is cast to compare with the negative values
        // below.
        switch (static_cast<int>(nm->code)) {
        case -106:
            EndInPlaceEdit();
            break;
        case -15: {
            const UINT key = reinterpret_cast<NMKEY*>(lParam)->nVKey;
            if (key == static_cast<UINT>(VK_DELETE)) {
                DeleteSelectedRows();
                // Returns 1 without calling the base, which tells the sender that the key was
                // used. The plus and minus keys go on to the base and answer 0.
                return 1;
            }
            if (key == static_cast<UINT>(VK_ADD)) MoveSelectedRow(1);
            if (key == static_cast<UINT>(VK_SUBTRACT)) MoveSelectedRow(-1);
            break;
        }
        case -12:
            // Hands the notification back to the control that sent it and returns the control's
            // answer, so the drawing is done by the grid.
            if (nm->hwndFrom) return ::SendMessage(nm->hwndFrom, CUIKWM_CUSTOMDRAW, 0, lParam);
            break;
        case -5:
            ShowContextMenu();
            break;
        case -3:
            EditCellAtCursor();
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    SetupView::HandleViewEvent(hook, window, message, wParam, lParam);
    return 0;
}
