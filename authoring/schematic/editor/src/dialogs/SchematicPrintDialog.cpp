// The print parameters of the schematic.
#include "schematic/editor/dialogs/SchematicPrintDialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "schematic/model/VSettings.h"
#include "uikit/UIKApp.h"
#include "zelk_ids.h"

namespace {

// The six edits, in field order.
constexpr int kEdits[6] = {IDC_SC_PRINT_HPIXELS, IDC_SC_PRINT_VPIXELS, IDC_SC_PRINT_HRES,
                           IDC_SC_PRINT_VRES,    IDC_SC_PRINT_HPAGES,  IDC_SC_PRINT_VPAGES};

// a / b rounded up; b > 0.
int CeilDiv(int a, int b) { return a / b + (a % b > 0 ? 1 : 0); }

// Ties a check box to the field it controls through a pointer to member, so one loop in OnCommand
// serves them all.
struct Switch {
    int id;
    std::int32_t SchematicPrintSwitchesRecord::*flag;
};
constexpr Switch kSwitches[] = {
    {IDC_SC_PRINT_BITMAPS, &SchematicPrintSwitchesRecord::printBitmaps},
    {IDC_SC_PRINT_FILL_LEFT, &SchematicPrintSwitchesRecord::fillScriptLeftPart},
    {IDC_SC_PRINT_FILL_RIGHT, &SchematicPrintSwitchesRecord::fillScriptRightPart},
    {IDC_SC_PRINT_LINK_COLORS, &SchematicPrintSwitchesRecord::useColorForLinks},
    {IDC_SC_PRINT_FILL_SHAPES, &SchematicPrintSwitchesRecord::fillShapes},
};

}  // namespace

SchematicPrintDialog::SchematicPrintDialog(CWnd* parent) : SchematicDialog(IDD_SC_PRINT_PARAMETERS, parent) {}

// Takes a new value for field k and recomputes the other two of the same direction. Fields count
// from 1 in kEdits order: odd ones are horizontal, even ones vertical, and the pairs 1-2, 3-4 and
// 5-6 are pixels per mm, resolution and pages. Values below 1 are raised to 1, so pages and
// resolution can be used as divisors.
void SchematicPrintDialog::ApplyField(int k, int value) {
    if (value < 1) value = 1;
    const bool across = k % 2 == 1;
    std::int32_t& pixels = across ? horizontalPixelsPerMm : verticalPixelsPerMm;
    std::int32_t& resolution = across ? horizontalResolution : verticalResolution;
    std::int32_t& pages = across ? horizontalPages : verticalPages;
    const int usable = across ? GetUsableWidth() : GetUsableHeight();
    const int total = across ? totalWidth : totalHeight;
    switch (k) {
    case 1:
    case 2:
        pixels = value;
        // As pixels is at least 1, this is false when the usable size is zero or negative, and the
        // other two then keep their values. With 4 pixels per mm, a usable size of 190 and a total
        // of 2000, the resolution is 760 and CeilDiv gives 3 pages.
        if (pixels * usable > 0) {
            resolution = pixels * usable;
            pages = CeilDiv(total, resolution);
        }
        break;
    case 3:
    case 4:
        resolution = value;
        // Rounds down, and the typed resolution is kept as it is: 800 over 190 gives 4 pixels per
        // mm, though 4 * 190 is only 760.
        if (usable > 0) pixels = resolution / usable;
        pages = CeilDiv(total, resolution);
        break;
    case 5:
    case 6:
        pages = value;
        // More pages than pixels would leave a page of 0 pixels.
        if (total / pages > 0 && usable > 0) {
            // For a total of 2000, 4 pages give a resolution of 500 and, over 190, 2 pixels per
            // mm.
            resolution = total / pages;
            pixels = resolution / usable;
        }
        break;
    default:
        break;
    }
}

BOOL SchematicPrintDialog::OnInitDialog() {
    SchematicDialog::OnInitDialog();
    const int border = ::GetSystemMetrics(SM_CXBORDER);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    SetWindowPos(nullptr, 0, 0, 420 + 2 * border, 223 + caption, SWP_NOMOVE | SWP_NOZORDER);
    auto place = [this](int id, int x, int y, int w, int h) {
        if (CWnd* c = GetDlgItem(id)) c->SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
    };
    // The column heads take two lines above the edits: the resolution's
    // text does not fit one.
    place(IDC_SC_PRINT_PIXELS_HEAD, 110, 0, 95, 29);
    place(IDC_SC_PRINT_RES_HEAD, 210, 0, 95, 29);
    place(IDC_SC_PRINT_PAGES_HEAD, 310, 0, 95, 29);
    place(IDC_SC_PRINT_HORIZONTAL, 10, 32, 95, 15);
    place(IDC_SC_PRINT_VERTICAL, 10, 52, 95, 15);
    // i / 2 picks the column and i % 2 the row, so i = 3, the vertical resolution, lands at x 210,
    // y 50.
    for (int i = 0; i < 6; ++i) place(kEdits[i], 110 + 100 * (i / 2), i % 2 == 0 ? 30 : 50, 40, 15);
    place(IDC_SC_PRINT_TOTAL_TEXT, 210, 72, 95, 15);
    place(IDC_SC_PRINT_TOTAL, 310, 72, 95, 15);
    const int checks[] = {IDC_SC_PRINT_FILL_LEFT, IDC_SC_PRINT_FILL_RIGHT, IDC_SC_PRINT_FILL_SHAPES,
                          IDC_SC_PRINT_BITMAPS, IDC_SC_PRINT_LINK_COLORS};
    const int labels[] = {IDC_SC_PRINT_FILL_LEFT_LABEL, IDC_SC_PRINT_FILL_RIGHT_LABEL, IDC_SC_PRINT_FILL_SHAPES_LABEL,
                          IDC_SC_PRINT_BITMAPS_LABEL, IDC_SC_PRINT_LINK_COLORS_LABEL};
    // Each label beside its box, on the same pixel rows as the rest: at its
    // template's place a label would run under OK.
    for (int i = 0; i < 5; ++i) {
        // The box is 12 high and the label 15, so the box sits 2 pixels lower to line up with the
        // text: for i = 2 they are at 132 and 130.
        place(checks[i], 10, 92 + 20 * i, 12, 12);
        place(labels[i], 30, 90 + 20 * i, 200, 15);
    }
    place(IDOK, 10, 190, 63, 23);
    place(IDCANCEL, 347 + 2 * border, 190, 63, 23);
    if (CFont* font = GetUIFont(0))
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) child->SetFont(font);
    // Fields count from 1, so 0 excludes none and all six edits are filled.
    ShowFields(0);
    return TRUE;
}

// Writes the fields to the edits, except the one numbered except. That is the edit being typed in,
// and rewriting it would replace the user's text, for instance turning an emptied edit into 1 at
// once.
void SchematicPrintDialog::ShowFields(int except) {
    const std::int32_t values[6] = {horizontalPixelsPerMm, verticalPixelsPerMm, horizontalResolution,
                                    verticalResolution,    horizontalPages,     verticalPages};
    // Setting an edit's text sends EN_CHANGE back to OnCommand before the call returns. Without
    // this flag each write would be taken for typing and would recompute the fields halfway
    // through.
    showing_ = true;
    for (int i = 0; i < 6; ++i)
        if (i + 1 != except) SetItemInt(this, kEdits[i], values[i]);
    SetItemInt(this, IDC_SC_PRINT_TOTAL, horizontalPages * verticalPages);
    showing_ = false;
}

BOOL SchematicPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == EN_CHANGE && !showing_) {
        for (int i = 0; i < 6; ++i) {
            if (kEdits[i] != id) continue;
            char text[64] = {};
            if (CWnd* edit = GetDlgItem(id)) edit->GetWindowText(text, sizeof text);
            // Empty or unreadable text parses as 0, which ApplyField raises to 1.
            ApplyField(i + 1, std::atoi(text));
            ShowFields(i + 1);
            return TRUE;
        }
    }
    if (code == BN_CLICKED)
        for (const Switch& s : kSwitches)
            if (s.id == id) {
                // Stored in the shared switches at the click itself, not when OK is pressed.
                SchematicPrintSwitches.*s.flag = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0;
                return TRUE;
            }
    return SchematicDialog::OnCommand(wParam, lParam);
}

BOOL SchematicPrintDialog::PreTranslateMessage(MSG* msg) {
    // Delete goes straight to the focused edit, not through the dialog keys.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && msg->wParam == VK_DELETE) return FALSE;
    return SchematicDialog::PreTranslateMessage(msg);
}
