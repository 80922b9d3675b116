// Printing the schematic into PDF pages with the print set-up scripted, the
// page layout from the device mode, and the parameter scroll window.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SchematicFixture.h"
#include "schematic/editor/view/SchematicPrint.h"
#include "schematic/editor/dialogs/ScrollWindow.h"
#include "win/dlgs.h"
#include "win/winmodal.h"
#include "zelktest/TestSupport.h"
#include "zelk_ids.h"

namespace {

// Builds a device mode by hand so that the layout can be computed without a printer. The paper
// width and length are in tenths of a millimetre and stay zero for a named paper. All other fields
// stay zero too, including the separate y resolution.
DEVMODEA Mode(short paper, short orientation, short quality, short width = 0, short length = 0) {
    DEVMODEA m{};
    m.dmPaperSize = paper;
    m.dmOrientation = orientation;
    m.dmPrintQuality = quality;
    m.dmPaperWidth = width;
    m.dmPaperLength = length;
    return m;
}

// Takes the mode by value, so the result is a changed copy that can be used directly inside a
// table of cases.
DEVMODEA YResolution(DEVMODEA m, short y) {
    m.dmYResolution = y;
    return m;
}

TEST(SchematicPageLayout, PaperOrientationAndQualityGiveResolutionsAndPages) {
    struct Case {
        const char* what;
        DEVMODEA mode;
        float width, height;
        int resX, resY, devX, devY, pagesX, pagesY;
    };
    // The figures follow from a 10 mm margin and 4 units per millimetre. A4 portrait is 210 by 297
    // mm, so a page holds (210 - 10) * 4 = 800 by (297 - 10) * 4 = 1148 units. At 600 dots per
    // inch its 200 mm of width make 200 / 25.4 * 600 = 4724 dots, with the fraction dropped. A
    // graph of 1000 by 1200 units therefore needs two pages each way. Legal paper is first cut to
    // whole millimetres: 215.9 becomes 215, which gives 205 * 4 = 820.
    const Case cases[] = {
        {"A4 portrait 600", Mode(DMPAPER_A4, DMORIENT_PORTRAIT, DMRES_MEDIUM), 1000, 1200, 800, 1148, 4724, 6779, 2, 2},
        {"A4 landscape 600", Mode(DMPAPER_A4, DMORIENT_LANDSCAPE, DMRES_MEDIUM), 1000, 1200, 1148, 800, 6779, 4724, 1,
         2},
        {"narrow graph takes the page", Mode(DMPAPER_A4, DMORIENT_PORTRAIT, DMRES_DRAFT), 140, 100, 800, 1148, 1181,
         1694, 1, 1},
        {"Legal in inches, truncated", Mode(DMPAPER_LEGAL, DMORIENT_PORTRAIT, DMRES_LOW), 800, 1148, 820, 1380, 2421,
         4074, 1, 1},
        {"own size in landscape stays landscape", Mode(0, DMORIENT_LANDSCAPE, 200, 1000, 2000), 900, 300, 760, 360,
         1496, 708, 2, 1},
        {"A4 portrait 1200", Mode(DMPAPER_A4, DMORIENT_PORTRAIT, DMRES_HIGH), 1000, 1200, 800, 1148, 9448, 13559, 2, 2},
        {"a quality with a y resolution of its own", YResolution(Mode(DMPAPER_A4, DMORIENT_PORTRAIT, 300), 600), 1000,
         1200, 800, 1148, 2362, 6779, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SchematicPageLayout L;
        // The layout is read only after the call has accepted the mode, so a refusal stops the
        // test here instead of comparing fields that may not have been filled in.
        ASSERT_TRUE(ComputeSchematicPageLayout(c.mode, c.width, c.height, &L));
        EXPECT_EQ(L.resolutionX, c.resX);
        EXPECT_EQ(L.resolutionY, c.resY);
        EXPECT_EQ(L.deviceX, c.devX);
        EXPECT_EQ(L.deviceY, c.devY);
        EXPECT_EQ(L.pagesX, c.pagesX);
        EXPECT_EQ(L.pagesY, c.pagesY);
        EXPECT_EQ(L.unitsPerMmX, 4);
        EXPECT_EQ(L.marginY, 10);
    }
    // Paper without room beyond the margins is refused.
    SchematicPageLayout L;
    // A width and length of 90 are 9 mm each, less than the 10 mm the margin takes, so no
    // printable area is left and the call must answer false.
    EXPECT_FALSE(ComputeSchematicPageLayout(Mode(0, DMORIENT_PORTRAIT, 300, 90, 90), 200, 200, &L));
}

// What each page showed when it ended: the graph origin, whether the
// caption column showed, the zoom and whether the watched element was
// highlighted.
struct PrintedPage {
    float x, y;
    int captions;
    float zoom;
    int highlighted;
    bool operator==(const PrintedPage&) const = default;
};

// The pages printed, and the answers the document calls give in place of
// the system's.
struct PrintRecord {
    // These members are static because the replacement print calls are static functions with no
    // object to work on. Their values therefore outlive a test, and Printing::SetUp has to clear
    // them before each one.
    static std::vector<PrintedPage> pages;
    static VObject* watched;
    static VManager* manager;
    static CUIKVectorWindow* window;
    static int endDocAnswer;
    static int startDocAnswer;
    static int refusedPage;
    static int aborted;
    static int ended;
    static std::string file;

    // The system call is made first and its answer replaced afterwards, so a scripted refusal is
    // only what the caller sees. Zero means that the system's own answer is passed on, so zero
    // itself cannot be scripted.
    static int StartDoc(HDC dc, const DOCINFOA* info) {
        const int r = StartDocA(dc, info);
        return startDocAnswer ? startDocAnswer : r;
    }
    // The view is recorded before the page is ended, while the origin, zoom and highlight used for
    // it are still in force. Without a watched element the highlight is stored as -1, which
    // differs from both on and off.
    static int EndPage(HDC dc) {
        const VPointF origin = manager->GetOrigin(window);
        pages.push_back({origin.x, origin.y, theSchematicSettings.showScriptLeftPart, manager->GetZoom(window),
                         watched ? watched->IsHighlighted() : -1});
        const int r = ::EndPage(dc);
        // Pages count from 1 here because the record was added above: with refusedPage at 2, the
        // second call answers 0. A refusedPage of 0 never matches, since the size is at least 1 by
        // now.
        return static_cast<int>(pages.size()) == refusedPage ? 0 : r;
    }
    static int EndDoc(HDC dc) {
        ++ended;
        char name[1024] = {};
        // The file name is asked for while the document is still open on the device context. If
        // there is none, the name recorded earlier stays.
        if (WinGetPrintFileName(dc, name, sizeof name)) file = name;
        const int r = ::EndDoc(dc);
        return endDocAnswer ? endDocAnswer : r;
    }
    static int AbortDoc(HDC dc) {
        ++aborted;
        return ::AbortDoc(dc);
    }
};
std::vector<PrintedPage> PrintRecord::pages;
VObject* PrintRecord::watched = nullptr;
VManager* PrintRecord::manager = nullptr;
CUIKVectorWindow* PrintRecord::window = nullptr;
int PrintRecord::endDocAnswer = 0;
int PrintRecord::startDocAnswer = 0;
int PrintRecord::refusedPage = 0;
int PrintRecord::aborted = 0;
int PrintRecord::ended = 0;
std::string PrintRecord::file;

// Picks the first entry that contains the text at any position, not just at its start. The order
// of the entries therefore matters when several contain it.
void Choose(HWND dlg, int combo, const char* prefix) {
    HWND box = GetDlgItem(dlg, combo);
    const int n = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[128] = {};
        SendMessage(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        if (std::string(text).find(prefix) == std::string::npos) continue;
        SendMessage(box, CB_SETCURSEL, i, 0);
        // Setting the selection by message does not notify the dialog, so the change notice that a
        // user's choice would cause is sent by hand. Without it the dialog could keep working with
        // its former paper or quality.
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
        return;
    }
    // This failure does not end the test, and the caller goes on to press the dialog's buttons.
    // The modal dialog is still closed and the run does not hang in it.
    ADD_FAILURE() << "no entry " << prefix;
}

// Counts page objects by searching the raw bytes of the file, which works only while those objects
// are written as plain text with exactly this spacing. A file that cannot be opened gives an empty
// string and so 0 pages.
int PdfPages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string data = s.str();
    int n = 0;
    // The page tree node starts with the same eleven characters as a page, so each hit is compared
    // over twelve and "/Type /Pages" is left out. A file with one tree node and four pages gives
    // five hits and a count of 4.
    for (std::size_t at = data.find("/Type /Page"); at != std::string::npos; at = data.find("/Type /Page", at + 1))
        if (data.compare(at, 12, "/Type /Pages") != 0) ++n;
    return n;
}

// Runs the real print path against a temporary directory, with the document calls routed through
// PrintRecord. A test first sets its answers and calls AnswerDialogs, then PrintSchematic, and
// finally reads what was recorded.
class Printing : public stest::Schematic {
protected:
    void SetUp() override {
        stest::Schematic::SetUp();
        setenv("ZELK_PRINT_DIR", dir.Path().c_str(), 1);
        PrintRecord::pages.clear();
        PrintRecord::watched = nullptr;
        // The manager and window belong to the schematic that the base SetUp has just made, so
        // these pointers must be taken anew for each test and after that call.
        PrintRecord::manager = Manager();
        PrintRecord::window = Window();
        PrintRecord::endDocAnswer = PrintRecord::startDocAnswer = PrintRecord::refusedPage = 0;
        PrintRecord::aborted = PrintRecord::ended = 0;
        PrintRecord::file.clear();
        SchematicPrintCalls calls;
        calls.startDoc = &PrintRecord::StartDoc;
        // Starting a page is left to the system directly, as no test scripts it. The other four
        // calls go through the record, and the calls in force before are kept for TearDown.
        calls.startPage = &StartPage;
        calls.endPage = &PrintRecord::EndPage;
        calls.endDoc = &PrintRecord::EndDoc;
        calls.abortDoc = &PrintRecord::AbortDoc;
        previous = SetSchematicPrintCalls(calls);
        // The fixture's script: a graph 1000 units wide and 1200 high.
        static_cast<VScript*>(scriptNode->GetObject())->SetHeight(1200.0f);
        // The box ends at 880 + 100 = 980, beyond the 800 units an A4 portrait page holds across,
        // and the script's 1200 units pass the 1148 it holds down. This is what makes the default
        // graph print as two columns by two rows.
        AddGraphBehavior(scriptNode, "Right", 880.0f, 60.0f, 100.0f, 60.0f);
        view->GetScriptColumn().RestackScripts(nullptr);
    }
    void TearDown() override {
        SetSchematicPrintCalls(previous);
        // The script holds a pointer to commonCaptions, a member of this fixture, so it must be
        // dropped before the fixture goes away. The print calls and the environment variable are
        // also process-wide and would otherwise reach later tests.
        WinSetModalScript({});
        unsetenv("ZELK_PRINT_DIR");
        stest::Schematic::TearDown();
    }

    // A4 portrait at 600 dots per inch in the set-up, OK in the parameters,
    // then the file `output` (empty: the file's choice cancelled).
    void AnswerDialogs(bool cancelParameters = false, std::string output = "printed.pdf") {
        // An empty name must stay empty, since the script below reads it as the sign to cancel.
        // Joining it to the directory would turn it into a path.
        if (!output.empty()) output = (dir / output).string();
        std::vector<std::string>* captions = &commonCaptions;
        // The script runs later, from inside the modal loops of PrintSchematic, when this function
        // has returned. The answers are therefore captured by value, and the captions through a
        // pointer to the member rather than a reference to a local.
        WinSetModalScript([cancelParameters, output, captions](const WinModalState& s) -> BOOL {
            // Each dialog is answered on its first idle call only. Acting again on later ones
            // would press buttons or inject keys a second time while the dialog is closing.
            if (s.idleCount != 0) return TRUE;
            HWND dlg = GetAncestor(s.window, GA_ROOT);
            if (s.kind == WinModalKind::CommonDialog) {
                char caption[64] = {};
                GetWindowText(dlg, caption, sizeof caption);
                captions->emplace_back(caption);
            }
            // The print set-up and the file dialog are both common dialogs. They are told apart by
            // the combo box cmb5, which the set-up has and the file dialog lacks, so the branch
            // order here matters.
            if (s.kind == WinModalKind::CommonDialog && !GetDlgItem(dlg, cmb5)) {
                SetDlgItemText(dlg, edt1, output.c_str());
                // Injected keys go to the window with the focus, so the name field is focused
                // before Return or Escape is pressed. The name has to be in place by then, because
                // Return accepts it at once.
                SetFocus(GetDlgItem(dlg, edt1));
                const int key = output.empty() ? VK_ESCAPE : VK_RETURN;
                WinInjectKey(key, true);
                WinInjectKey(key, false);
            } else if (s.kind == WinModalKind::CommonDialog) {
                Choose(dlg, cmb5, "A4");
                Choose(dlg, cmb6, "600");
                SendDlgItemMessage(dlg, rad1, BM_CLICK, 0, 0);
                SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
            } else if (s.kind == WinModalKind::Dialog) {
                const UINT button = cancelParameters ? IDCANCEL : IDOK;
                SendMessage(dlg, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                            reinterpret_cast<LPARAM>(GetDlgItem(dlg, button)));
            }
            return TRUE;
        });
    }

    zelktest::TempDir dir;
    SchematicPrintCalls previous;
    std::vector<std::string> commonCaptions;  // of the common dialogs shown, in order
};

TEST_F(Printing, AGraphPrintsRowByRowOnPdfPagesWithCaptionsOnTheFirstColumn) {
    VNode* selected = scriptNode;
    view->GetSelection().AddToSelection(selected, 1, 0);
    ASSERT_NE(selected->GetObject()->IsHighlighted(), 0);
    // The script is highlighted by its selection at this point, yet the expected pages below all
    // show 0. This proves that printing takes the highlight off before the first page and does not
    // merely restore it at the end.
    PrintRecord::watched = selected->GetObject();
    // Printed at zoom 1 whatever the window shows, and given back.
    const VPointF fixed = Manager()->GetOrigin(Window());
    // The zoom is set to 0.5 so that both halves of the rule can be seen: the pages must report 1,
    // and the window must be back at 0.5 afterwards. The origin is read after this call, as
    // zooming may move it.
    Manager()->SetZoom(0.5f, &fixed, Window());
    const VPointF origin = Manager()->GetOrigin(Window());
    AnswerDialogs();
    view->PrintSchematic();
    // The origin steps by one page of units, 800 across and 1148 down, and a row is finished
    // before the next begins. The caption column is 1 only where x is 0, so the sheets on the
    // right do not repeat it.
    const std::vector<PrintedPage> expected{{0.0f, 0.0f, 1, 1.0f, 0},
                                            {800.0f, 0.0f, 0, 1.0f, 0},
                                            {0.0f, 1148.0f, 1, 1.0f, 0},
                                            {800.0f, 1148.0f, 0, 1.0f, 0}};
    EXPECT_EQ(PrintRecord::pages, expected);
    // The printer and paper are asked in the print set-up, not the print dialog.
    ASSERT_FALSE(commonCaptions.empty());
    EXPECT_EQ(commonCaptions.front(), "Print Setup");
    EXPECT_NE(selected->GetObject()->IsHighlighted(), 0) << "highlighted again after printing";
    // The file the author named, and the status line says where it went.
    EXPECT_EQ(PrintRecord::file, (dir / "printed.pdf").string());
    EXPECT_EQ(PdfPages(PrintRecord::file), 4);
    EXPECT_NE(Lines().find("Schematic printed to " + (dir / "printed.pdf").string()), std::string::npos) << Lines();
    // Everything is as it was.
    EXPECT_EQ(theSchematicSettings.showScriptLeftPart, 1);
    EXPECT_EQ(SchematicPrintSwitches.printing, 0);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).x, origin.x);
    EXPECT_FLOAT_EQ(Manager()->GetOrigin(Window()).y, origin.y);
    EXPECT_FLOAT_EQ(Manager()->GetZoom(Window()), 0.5f);
    // The failure messages begin with these words, so their absence means that no failure was
    // reported.
    EXPECT_EQ(Lines().find("Printing Schematic"), std::string::npos) << Lines();
    // Without a file named, nothing is printed.
    PrintRecord::pages.clear();
    AnswerDialogs(false, "");
    view->PrintSchematic();
    EXPECT_TRUE(PrintRecord::pages.empty());
    // The counter was not cleared between the two runs, so the 1 is left from the first. A second
    // document that was opened and ended would have made it 2.
    EXPECT_EQ(PrintRecord::ended, 1);
}

// The graph reaches down to the bottom of the last script of the column.
TEST_F(Printing, TheGraphReachesTheBottomOfTheLastScript) {
    // Neither script alone is the point here: 400 units fit on one page, and only the second
    // script, stacked below and 1000 high, carries the graph to at least 1400. If only the first
    // were measured, there would be one row and two pages instead of four.
    static_cast<VScript*>(scriptNode->GetObject())->SetHeight(400.0f);
    QzBehavior* second = CreateQzBehavior("Second");
    second->SetType(QZBEHAVIOR_TYPE_SCRIPT);
    ASSERT_EQ(owner->AddScript(second), 0);
    VNode* last = view->GetScriptColumn().AddScript(second, 0);
    ASSERT_NE(last, nullptr);
    static_cast<VScript*>(last->GetObject())->SetHeight(1000.0f);
    view->GetScriptColumn().RestackScripts(nullptr);
    // Checks the premise of the test. If stacking left the second script's bottom within 1148
    // units, the page count would say nothing about the last script.
    ASSERT_GT(last->GetPosition().y + static_cast<VScript*>(last->GetObject())->GetHeight(), 1148.0f);
    AnswerDialogs();
    view->PrintSchematic();
    ASSERT_EQ(PrintRecord::pages.size(), 4u);
    // Pages come row by row with two columns, so index 2 is the first page of the second row.
    EXPECT_FLOAT_EQ(PrintRecord::pages[2].y, 1148.0f);
}

// In the print parameters, the across fields work on the paper's width and
// the down fields on its length: one pixel per millimetre across an A4 portrait
// page is at most 210 pixels, down it is more than 210.
TEST_F(Printing, TheAcrossFieldsUseThePapersWidthAndTheDownFieldsItsLength) {
    // The -1 remains if the parameters dialog never opens, and the lower bounds at the end then
    // fail instead of passing on an untouched value.
    int across = -1, down = -1;
    WinSetModalScript([&across, &down](const WinModalState& s) -> BOOL {
        if (s.idleCount != 0) return TRUE;
        HWND dlg = GetAncestor(s.window, GA_ROOT);
        if (s.kind == WinModalKind::CommonDialog && GetDlgItem(dlg, cmb5)) {
            Choose(dlg, cmb5, "A4");
            Choose(dlg, cmb6, "600");
            SendDlgItemMessage(dlg, rad1, BM_CLICK, 0, 0);
            SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
        } else if (s.kind == WinModalKind::Dialog) {
            // Selects the whole text before replacing it, so the number typed stands alone.
            // Replacing the selection also makes the edit control notify the dialog of the change,
            // as typing would, which setting a stored value directly would not show.
            auto type = [dlg](int id, const char* text) {
                SendDlgItemMessage(dlg, id, EM_SETSEL, 0, -1);
                SendDlgItemMessage(dlg, id, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
            };
            type(IDC_SC_PRINT_HPIXELS, "1");
            type(IDC_SC_PRINT_VPIXELS, "1");
            // The results are read while the dialog is still open and after both fields were
            // typed, as its controls are gone once Cancel is sent.
            across = static_cast<int>(GetDlgItemInt(dlg, IDC_SC_PRINT_HRES, nullptr, FALSE));
            down = static_cast<int>(GetDlgItemInt(dlg, IDC_SC_PRINT_VRES, nullptr, FALSE));
            SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
        }
        return TRUE;
    });
    view->PrintSchematic();
    // The bounds separate the two sides of the paper. With width and length swapped, the down
    // value could not pass 210, the most that the narrow side allows at one pixel per millimetre.
    EXPECT_GT(across, 100);
    EXPECT_LE(across, 210);
    EXPECT_GT(down, 210);
    EXPECT_LE(down, 297);
    EXPECT_TRUE(PrintRecord::pages.empty());
}

TEST_F(Printing, FailuresOfTheDocumentAreReported) {
    struct Case {
        const char* what;
        int startDoc, refusedPage, endDoc;
        const char* message;
        int aborted, ended;
    };
    // A zero leaves the system's answer in place. The last two columns fix the clean-up: a
    // document whose end fails has already been ended and is not aborted, a refused page aborts
    // without ending, and a document that never started gets neither call.
    const Case cases[] = {
        {"end of document by the user", 0, 0, SP_USERABORT, "Printing Schematic User abord", 0, 1},
        {"out of disk", 0, 0, SP_OUTOFDISK, "Printing Schematic Out of disk", 0, 1},
        {"refused page", 0, 2, 0, "Printing Schematic Error", 1, 0},
        {"refused document", SP_ERROR, 0, 0, "Printing Schematic Error", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The search for the message starts at the end of the text so far. Two cases expect the
        // same words, and the later one would otherwise be satisfied by the line the earlier one
        // left.
        const std::size_t mark = Lines().size();
        PrintRecord::pages.clear();
        PrintRecord::startDocAnswer = c.startDoc;
        PrintRecord::refusedPage = c.refusedPage;
        PrintRecord::endDocAnswer = c.endDoc;
        PrintRecord::aborted = PrintRecord::ended = 0;
        // A file of its own: a name taken would be asked about first.
        AnswerDialogs(false, std::string(c.what) + ".pdf");
        view->PrintSchematic();
        EXPECT_NE(Lines().find(c.message, mark), std::string::npos) << Lines();
        EXPECT_EQ(PrintRecord::aborted, c.aborted);
        EXPECT_EQ(PrintRecord::ended, c.ended);
        if (c.refusedPage) {
            // Printing must stop at the page that was refused: with refusedPage at 2, a third
            // record would mean that the loop went on after the failure.
            EXPECT_EQ(static_cast<int>(PrintRecord::pages.size()), c.refusedPage);
        }
    }
}

TEST_F(Printing, CancelOrAnEmptyViewPrintsNothing) {
    AnswerDialogs(true);
    view->PrintSchematic();
    EXPECT_TRUE(PrintRecord::pages.empty());
    EXPECT_EQ(PrintRecord::ended, 0);
    view->ResetView();
    int asked = 0;
    // With nothing to print, no dialog may open at all. The script therefore only counts its
    // calls, and the count must stay 0.
    WinSetModalScript([&asked](const WinModalState&) -> BOOL {
        ++asked;
        return FALSE;
    });
    view->PrintSchematic();
    EXPECT_EQ(asked, 0);
}

// ---------------------------------------------------------------- ScrollWindow

class Relay : public CWnd {
public:
    // Holds the two parameters of each relayout message, in the order they arrived.
    std::vector<std::pair<WPARAM, LPARAM>> relayed;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The message is only noted and then passed on to the base class, so the window still
        // handles it as an ordinary window would.
        if (message == kScrollWindowRelayout) relayed.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ScrollPane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                    nullptr));
        ASSERT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS | CS_PARENTDC), "scrollwindow",
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL,
                                  RECT{0, 0, 380, 200}, &parent, kScrollWindowId));
        // The panel is 1000 high in a pane of 200, so there is something to scroll. It is a plain
        // system control held by handle, and it goes down with the pane.
        child = CreateWindowEx(0, "STATIC", "panel", WS_CHILD | WS_VISIBLE, 0, 0, 360, 1000, pane.GetSafeHwnd(),
                               nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
    }
    void TearDown() override {
        // The pane is destroyed before its parent, because destroying the parent takes its child
        // windows with it. The handle checks cover a SetUp that stopped halfway.
        if (pane.GetSafeHwnd()) pane.DestroyWindow();
        if (parent.GetSafeHwnd()) parent.DestroyWindow();
    }
    // Sets range, page and position in one call, with the minimum left at 0. The pane is expected
    // to stop at maximum minus page: 1000 - 200 = 800.
    void Bar(int page, int maximum, int position) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        si.nMax = maximum;
        si.nPage = static_cast<UINT>(page);
        si.nPos = position;
        ::SetScrollInfo(pane.GetSafeHwnd(), SB_VERT, &si, TRUE);
    }
    int Position() { return ::GetScrollPos(pane.GetSafeHwnd(), SB_VERT); }
    // Both corners are mapped from screen to pane coordinates, so the top is negative once the
    // panel is scrolled up: a position of 300 gives -300.
    RECT ChildRect() {
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, pane.GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    vtest::App app;
    Relay parent;
    // The word class is needed because the Windows API has a function of the same name, which
    // hides the type in a plain declaration.
    class ScrollWindow pane;
    HWND child = nullptr;
};

TEST_F(ScrollPane, ScrollCodesAndTheWheelMoveThePanelWithinTheBar) {
    struct Case {
        const char* what;
        int page, from;
        UINT message;
        WPARAM wParam;
        int to;
        int maximum = 1000;
    };
    // A line is 20 and a page is the bar's page size, both held between 0 and maximum minus page:
    // 790 + 20 = 810 stops at 800. A thumb position of 40000 arrives in the high word and would
    // turn negative if read as a signed 16-bit number. One wheel notch of 120 moves a line, and 60
    // is less than a notch and moves nothing.
    const Case cases[] = {
        {"line down", 200, 0, WM_VSCROLL, SB_LINEDOWN, 20},
        {"line down at the end", 200, 790, WM_VSCROLL, SB_LINEDOWN, 800},
        {"line up", 200, 100, WM_VSCROLL, SB_LINEUP, 80},
        {"line up at the top", 200, 0, WM_VSCROLL, SB_LINEUP, 0},
        {"page up", 200, 300, WM_VSCROLL, SB_PAGEUP, 100},
        {"page up near the top", 200, 100, WM_VSCROLL, SB_PAGEUP, 0},
        {"page down", 200, 100, WM_VSCROLL, SB_PAGEDOWN, 300},
        {"page down at the end", 200, 700, WM_VSCROLL, SB_PAGEDOWN, 800},
        {"bottom", 200, 0, WM_VSCROLL, SB_BOTTOM, 800},
        {"top", 200, 500, WM_VSCROLL, SB_TOP, 0},
        {"thumb past the end", 200, 0, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 900), 800},
        {"thumb position", 200, 0, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 450), 450},
        {"thumb in a tall panel", 200, 0, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 40000, 50000},
        {"wheel forward at the top", 200, 0, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0},
        {"wheel back", 200, 0, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 20},
        {"half a notch", 200, 100, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 100},
        {"page 0: a line moves nothing", 0, 0, WM_VSCROLL, SB_LINEDOWN, 0},
        {"page 0: bottom still applies", 0, 0, WM_VSCROLL, SB_BOTTOM, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bar(c.page, c.maximum, c.from);
        ::MoveWindow(child, 10, -c.from, 360, 1000, TRUE);
        ::SendMessage(pane.GetSafeHwnd(), c.message, c.wParam, 0);
        EXPECT_EQ(Position(), c.to);
        // Only the panel's top moves.
        const RECT r = ChildRect();
        EXPECT_EQ(r.top, -c.to);
        // The panel was placed at x = 10 instead of 0, so a handler that resets the left edge
        // while scrolling shows up here.
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right - r.left, 360);
        EXPECT_EQ(r.bottom - r.top, 1000);
        // A move is painted before the call returns, not left for the next message loop.
        RECT pending{};
        // Cases that end where they began are left out, as they make no move that would have to be
        // painted.
        if (c.to != c.from) {
            EXPECT_FALSE(::GetUpdateRect(pane.GetSafeHwnd(), &pending, FALSE));
        }
    }
}

TEST_F(ScrollPane, TheRelayoutCallReachesTheDialogAndColoursAreTheInterfaces) {
    EXPECT_EQ(::SendMessage(pane.GetSafeHwnd(), kScrollWindowRelayout, 7, 9), 0);
    ASSERT_EQ(parent.relayed.size(), 1u);
    EXPECT_EQ(parent.relayed[0].first, 7u);
    EXPECT_EQ(parent.relayed[0].second, 9);
    // Every kind of child control gets the interface colours.
    HDC dc = ::GetDC(pane.GetSafeHwnd());
    for (UINT message : {WM_CTLCOLORMSGBOX, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG,
                         WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC}) {
        ::SetBkColor(dc, RGB(1, 2, 3));
        ::SetTextColor(dc, RGB(4, 5, 6));
        // The device context was just given two other colours, so a message that changes nothing
        // cannot pass on the values left by the one before it. The answer must be non-zero because
        // it is the brush for the control's background.
        EXPECT_NE(::SendMessage(pane.GetSafeHwnd(), message, reinterpret_cast<WPARAM>(dc), 0), 0) << message;
        EXPECT_EQ(::GetBkColor(dc), GetUIColor(2)) << message;
        EXPECT_EQ(::GetTextColor(dc), GetUIColor(7)) << message;
    }
    ::ReleaseDC(pane.GetSafeHwnd(), dc);
    // The background is erased in interface colour 2.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap picture;
    picture.CreateBitmap(380, 200, 1, 32, nullptr);
    CBitmap* old = mem.SelectObject(&picture);
    mem.SetPixel(5, 5, RGB(1, 2, 3));
    EXPECT_NE(::SendMessage(pane.GetSafeHwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.GetSafeHdc()), 0), 0);
    EXPECT_EQ(mem.GetPixel(5, 5), GetUIColor(2));
    // The bitmap must be out of the device context before it is deleted. As picture is declared
    // after mem, it is destroyed first, while the context still exists.
    mem.SelectObject(old);
    // Without its panel the pane scrolls nothing and the wheel answers 1.
    ::DestroyWindow(child);
    // The bar is given room to scroll, up to 800, and a backward notch would normally take it to
    // 20. A position still at 0 therefore comes from the missing panel and not from a bar already
    // at its end.
    Bar(200, 1000, 0);
    EXPECT_EQ(::SendMessage(pane.GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0), 1);
    EXPECT_EQ(Position(), 0);
}

}  // namespace
