// Printing the current window's graph: the print set-up dialog chooses the
// printer and paper, the print parameters dialog the scale and the pages,
// and the graph is cut into a grid of pages printed row by row.
#include "schematic/editor/view/SchematicPrint.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/GlobalHelpers.h"
#include "mfc/afxdlgs.h"
#include "schematic/model/VManager.h"
#include "schematic/model/VNode.h"
#include "schematic/model/VObject.h"
#include "schematic/model/VScript.h"
#include "schematic/model/VSettings.h"
#include "schematic/model/VTypes.h"
#include "schematic/editor/dialogs/SchematicPrintDialog.h"
#include "schematic/editor/parts/SchematicSelection.h"
#include "schematic/editor/parts/UIKVectorWindow.h"
#include "sys/memory.h"

namespace {

// Layout units per millimetre of paper, on both axes. A printable width of 200 mm makes a page 800
// units wide, and at zoom 1 one unit is one graph unit.
constexpr int kUnitsPerMm = 4;
// Taken off each paper dimension once, not once per side: paper 210 mm wide leaves 200 mm to print
// on.
constexpr int kMarginMm = 10;
constexpr float kMmPerInch = 25.4f;
// Floor for the measured width. Since MeasureGraph raises anything smaller to it, a zero height is
// what makes a graph unprintable.
constexpr float kNarrowest = 140.0f;
// Deducted from the content width of each script measured, so a script whose content is 900 wide
// asks for 800.
constexpr float kBeyondRightmost = 100.0f;

// Holds the GDI entry points used for the document. The table is filled with the defaults on first
// use, and SetSchematicPrintCalls writes through the returned reference to swap it.
SchematicPrintCalls& Calls() {
    static SchematicPrintCalls calls = DefaultSchematicPrintCalls();
    return calls;
}

// Division rounded up: 2000 units on pages of 800 give 2 full pages and a remainder of 400, so 3,
// while 1600 gives exactly 2. A size of 0 gives 0 pages, and the resolution must not be 0.
int PagesFor(std::int32_t size, std::int32_t resolution) { return size / resolution + (size % resolution > 0 ? 1 : 0); }

// The printer's resolution from the device mode's print quality.
void ResolutionOf(const DEVMODEA& mode, std::int32_t* x, std::int32_t* y) {
    // The DMRES codes are negative numbers, so they cannot be confused with a quality given in
    // dots per inch, which is positive and handled after the switch.
    switch (mode.dmPrintQuality) {
    case DMRES_HIGH:
        *x = *y = 1200;
        return;
    case DMRES_MEDIUM:
        *x = *y = 600;
        return;
    case DMRES_LOW:
        *x = *y = 300;
        return;
    case DMRES_DRAFT:
        *x = *y = 150;
        return;
    default:
        break;
    }
    // A positive quality is already the horizontal dots per inch. The vertical value comes from
    // dmYResolution when that is set; quality 600 without it gives 600 by 600.
    if (mode.dmPrintQuality > 0) {
        *x = mode.dmPrintQuality;
        *y = mode.dmYResolution > 0 ? mode.dmYResolution : mode.dmPrintQuality;
    } else {
        // A quality the printer does not name: its draft resolution.
        *x = *y = 300;
    }
}

struct StatusOfEnd {
    int result;
    const char* text;
};
// Error results of EndDoc with their status bar texts; EndDocument searches it linearly. A
// successful result is positive and so matches none of these entries.
const StatusOfEnd kEndMessages[] = {
    {SP_ERROR, "Printing Schematic Error"},
    {SP_APPABORT, "Printing Schematic App abort"},
    {SP_USERABORT, "Printing Schematic User abord"},
    {SP_OUTOFDISK, "Printing Schematic Out of disk"},
    {SP_OUTOFMEMORY, "Printing Schematic Out of memory"},
};

// The printer writes a file: the author names it, beside the compositions
// by default. Empty when the author cancels.
std::string ChooseOutputFile(CWnd* parent) {
    // FALSE makes this a save dialog, and "pdf" is the extension appended when the author types a
    // name without one.
    CFileDialog dialog(FALSE, "pdf", "Schematic View.pdf", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "PDF Files (*.pdf)|*.pdf||", parent);
    dialog.m_ofn.lpstrInitialDir = GetLevelDirectory();
    dialog.m_ofn.lpstrTitle = "Print Schematic To";
    if (dialog.DoModal() != IDOK) return std::string();
    return static_cast<const char*>(dialog.GetPathName());
}

// The size of the graph to print: as high as the column of scripts, as
// wide as the widest open script shown; false when there is nothing.
bool MeasureGraph(CUIKList& scripts, float& width, float& height) {
    // The bottom edge of the last script stands for the whole column, so the list must be in
    // column order from top to bottom. A tail that is null or not a script leaves the height at 0,
    // and nothing is printed.
    height = 0.0f;
    if (auto* last = static_cast<VNode*>(scripts.GetTail()); last && IsVNodeKindOf(last, VT_SCRIPT))
        height = last->GetPosition().y + static_cast<VScript*>(last->GetObject())->GetHeight();
    width = 0.0f;
    // Hidden and minimized scripts do not widen the print, though a minimized one at the end of
    // the list still counts for the height above.
    for (int i = 0; i < scripts.GetCount(); ++i) {
        auto* node = static_cast<VNode*>(scripts.GetAt(i));
        if (!node || !IsVNodeKindOf(node, VT_SCRIPT) || !node->IsVisible()) continue;
        auto* s = static_cast<VScript*>(node->GetObject());
        if (s->IsMinimized()) continue;
        width = std::max(width, s->GetContentWidth() - kBeyondRightmost);
    }
    if (width <= kNarrowest) width = kNarrowest;
    return width != 0.0f && height != 0.0f;
}

// Fills the dialog before it is shown. PrintSchematicView reads the two resolutions and the two
// page counts back after OK; the other fields are for display as far as the printing goes.
void ShowLayout(SchematicPrintDialog& dialog, const SchematicPageLayout& L) {
    dialog.horizontalPixelsPerMm = L.unitsPerMmX;
    dialog.verticalPixelsPerMm = L.unitsPerMmY;
    dialog.horizontalResolution = L.resolutionX;
    dialog.verticalResolution = L.resolutionY;
    dialog.horizontalPages = L.pagesX;
    dialog.verticalPages = L.pagesY;
    dialog.pageWidth = L.paperWidth;
    dialog.pageHeight = L.paperLength;
    dialog.horizontalMargin = L.marginX;
    dialog.verticalMargin = L.marginY;
    dialog.totalWidth = L.graphWidth;
    dialog.totalHeight = L.graphHeight;
}

// The selected elements print without their highlight; the ones it was
// taken from.
std::vector<VObject*> Unhighlight(VirtualArray& selected) {
    // The array holds element ids, and an id without a node or object is skipped. The returned
    // objects are not owned here: they must stay alive until PrintSchematicView has drawn the
    // pages and turned their highlight on again.
    std::vector<VObject*> highlighted;
    for (int i = 0; i < selected.GetCount(); ++i) {
        VNode* node = SchematicSelection::NodeOfId(selected.ElementAt(i));
        if (node && node->GetObject()) {
            node->GetObject()->SetHighlight(false);
            highlighted.push_back(node->GetObject());
        }
    }
    return highlighted;
}

// The document ended (or abandoned after a failed page), and its outcome on
// the status bar.
void EndDocument(const SchematicPrintCalls& calls, HDC dc, int job, bool failed, const std::string& output) {
    // A failed page is tested first, because it can occur only in a document that was started, and
    // such a document has to be aborted rather than ended.
    if (failed) {
        calls.abortDoc(dc);
        PrintStatus("Printing Schematic Error", 1);
    } else if (job <= 0) {
        // No document was started: there is nothing to end.
        PrintStatus("Printing Schematic Error", 1);
    } else {
        const int result = calls.endDoc(dc);
        for (const StatusOfEnd& e : kEndMessages)
            if (e.result == result) PrintStatus(e.text, 1);
        if (result > 0) PrintStatus(("Schematic printed to " + output).c_str(), 0);
    }
}

}  // namespace

SchematicPrintCalls DefaultSchematicPrintCalls() {
    SchematicPrintCalls c;
    c.startDoc = &StartDocA;
    c.startPage = &StartPage;
    c.endPage = &EndPage;
    c.endDoc = &EndDoc;
    c.abortDoc = &AbortDoc;
    return c;
}

// Returns the table that was in place so that a caller can put it back later. A print already
// under way keeps its own copy and is not affected.
SchematicPrintCalls SetSchematicPrintCalls(const SchematicPrintCalls& calls) {
    SchematicPrintCalls old = Calls();
    Calls() = calls;
    return old;
}

// Turns paper size, print quality and graph size into pages. It returns false and leaves the
// output untouched when out is null or the paper has no room inside the margin.
bool ComputeSchematicPageLayout(const DEVMODEA& mode, float graphWidth, float graphHeight, SchematicPageLayout* out) {
    if (!out) return false;
    SchematicPageLayout L;
    const bool landscape = mode.dmOrientation == DMORIENT_LANDSCAPE;
    int width = mode.dmPaperWidth;
    int length = mode.dmPaperLength;
    // Sizes are in tenths of a millimetre. A landscape mode that still reports 2100 by 2970
    // becomes 2970 wide and 2100 long.
    if (landscape && width < length) std::swap(width, length);
    int w = 0, l = 0;
    // A known paper gives its portrait size, turned for landscape; the
    // device mode's own size is kept as it was put in landscape order.
    if (WinPaperSize(mode.dmPaperSize, &w, &l)) {
        width = landscape ? l : w;
        length = landscape ? w : l;
    }
    L.paperWidth = width;
    L.paperLength = length;
    ResolutionOf(mode, &L.dpiX, &L.dpiY);
    // Whole millimetres left after the margin: a portrait sheet of 2100 by 2970 gives 210 - 10 =
    // 200 and 297 - 10 = 287.
    const int printableX = width / 10 - kMarginMm;
    const int printableY = length / 10 - kMarginMm;
    // Besides refusing tiny paper, this keeps the page resolutions above zero, which the division
    // in PagesFor depends on.
    if (printableX <= 0 || printableY <= 0) return false;
    L.unitsPerMmX = L.unitsPerMmY = kUnitsPerMm;
    L.marginX = L.marginY = kMarginMm;
    // The page in layout units, 800 by 1148 for the 200 by 287 mm sheet. These are the steps by
    // which the graph is cut into pages.
    L.resolutionX = kUnitsPerMm * printableX;
    L.resolutionY = kUnitsPerMm * printableY;
    // The same printable area in printer dots, with the fraction cut off: 200 mm at 600 dpi is 200
    // * 600 / 25.4, so 4724 dots.
    L.deviceX = static_cast<std::int32_t>(static_cast<float>(printableX) * static_cast<float>(L.dpiX) / kMmPerInch);
    L.deviceY = static_cast<std::int32_t>(static_cast<float>(printableY) * static_cast<float>(L.dpiY) / kMmPerInch);
    // A graph narrower than the sheet is widened to fill it, which guarantees at least one column
    // of pages. The height is left as measured: 2500 on pages of 1148 gives 3 rows.
    if (graphWidth < static_cast<float>(L.resolutionX)) graphWidth = static_cast<float>(L.resolutionX);
    L.graphWidth = static_cast<std::int32_t>(graphWidth);
    L.graphHeight = static_cast<std::int32_t>(graphHeight);
    L.pagesX = PagesFor(L.graphWidth, L.resolutionX);
    L.pagesY = PagesFor(L.graphHeight, L.resolutionY);
    *out = L;
    return true;
}

// The dialogs all come before the window is touched, so a cancel at any stage has only the printer
// handles to give back. After that point the zoom, origin, highlight and left part setting are
// changed and must be restored at the end.
void PrintSchematicView(CUIKVectorWindow* window, CUIKList& scripts, VirtualArray& selected) {
    VManager* m = window ? window->GetManager() : nullptr;
    if (!m || !window->GetWindow()) return;
    const VPointF savedOrigin = m->GetOrigin(window);
    const float savedZoom = m->GetZoom(window);
    const int savedLeftPart = theSchematicSettings.showScriptLeftPart;

    float width = 0.0f, height = 0.0f;
    // Measured before the first dialog, so that an empty graph opens none.
    if (!MeasureGraph(scripts, width, height)) return;

    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = window->GetWindow()->GetSafeHwnd();
    // Shows the set-up dialog rather than the print dialog, and asks for a device context of the
    // chosen printer in hDC.
    pd.Flags = PD_PRINTSETUP | PD_RETURNDC;
    // PrintDlgA hands the device mode, device names and device context to the caller, who must
    // free them. The lambda refers to pd itself, so it sees handles filled in later; each return
    // below has to call it first.
    auto release = [&pd]() {
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        if (pd.hDevNames) GlobalFree(pd.hDevNames);
        if (pd.hDC) DeleteDC(pd.hDC);
    };
    if (!PrintDlgA(&pd)) {
        release();
        return;
    }
    auto* mode = pd.hDevMode ? static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode)) : nullptr;
    if (!mode || !pd.hDC) {
        if (mode) GlobalUnlock(pd.hDevMode);
        release();
        return;
    }
    SchematicPageLayout L;
    const bool laidOut = ComputeSchematicPageLayout(*mode, width, height, &L);
    // The layout has copied what it needs from the device mode, so the memory is unlocked here,
    // ahead of any release that frees it.
    GlobalUnlock(pd.hDevMode);
    if (!laidOut) {
        release();
        return;
    }

    SchematicPrintDialog dialog(window->GetWindow());
    ShowLayout(dialog, L);
    if (dialog.DoModal() != IDOK) {
        release();
        return;
    }
    const std::string output = ChooseOutputFile(window->GetWindow());
    if (output.empty()) {
        release();
        return;
    }
    // The author may have changed these in the dialog. A floor of 1 keeps the mapping extents
    // valid and the page division below from dividing by zero.
    const int resolutionX = std::max(1, static_cast<int>(dialog.horizontalResolution));
    const int resolutionY = std::max(1, static_cast<int>(dialog.verticalResolution));
    const int pagesX = std::max(1, static_cast<int>(dialog.horizontalPages));
    const int pages = pagesX * std::max(1, static_cast<int>(dialog.verticalPages));

    SchematicPrintSwitches.printing = 1;
    const RECT page{0, 0, resolutionX, resolutionY};
    // At zoom 1 a page of resolutionX units shows exactly that many graph units, so neighbouring
    // pages meet without gap or overlap.
    m->SetZoom(1.0f, &savedOrigin, window);
    m->SetVisibleArea(VRectF(0.0f, 0.0f, static_cast<float>(resolutionX), static_cast<float>(resolutionY)), window);
    const std::vector<VObject*> highlighted = Unhighlight(selected);

    const SchematicPrintCalls calls = Calls();
    CDC dc;
    // The wrapper takes over the handle for drawing. It is detached after the document ends,
    // because otherwise both its destructor and release() would delete the same context.
    dc.Attach(pd.hDC);
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "Schematic View";
    info.lpszOutput = output.c_str();
    const int job = calls.startDoc(pd.hDC, &info);
    bool failed = false;
    if (job > 0) {
        // Pages run left to right and then down. The loop stops at the first page that fails to
        // end.
        for (int p = 0; p < pages && !failed; ++p) {
            calls.startPage(pd.hDC);
            // The mapping mode goes first, since GDI ignores the window extent in the fixed modes.
            // The extents then stretch one page of units over the printable dots, such as 800
            // units over 4724; a larger resolution entered in the dialog therefore prints smaller.
            dc.SetMapMode(MM_ANISOTROPIC);
            dc.SetWindowExt(resolutionX, resolutionY);
            dc.SetViewportExt(L.deviceX, L.deviceY);
            // The column is the remainder and the row the quotient. With 2 pages across, each 800
            // by 1148, page index 3 is column 1 of row 1 and starts at (800, 1148).
            const VPointF origin(static_cast<float>(resolutionX * (p % pagesX)),
                                 static_cast<float>(resolutionY * (p / pagesX)));
            m->SetOrigin(origin, window);
            // The scripts' caption column prints on the first column of pages.
            theSchematicSettings.showScriptLeftPart = origin.x == 0.0f ? 1 : 0;
            window->Draw(&dc, true, &page, true);
            if (calls.endPage(pd.hDC) <= 0) failed = true;
        }
    }
    // Runs while the context is still attached and before release() deletes it, as ending or
    // aborting the document needs a live handle.
    EndDocument(calls, pd.hDC, job, failed, output);
    dc.Detach();

    SchematicPrintSwitches.printing = 0;
    // Gives the highlight back to the objects collected by Unhighlight before the first page was
    // drawn.
    for (VObject* e : highlighted) e->SetHighlight(true);
    m->SetZoom(savedZoom, &savedOrigin, window);
    m->SetOrigin(savedOrigin, window);
    m->GetVisibleRect(window, 0);
    theSchematicSettings.showScriptLeftPart = savedLeftPart;
    release();
}
