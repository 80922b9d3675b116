// Printing to PDF: printer DCs and their capabilities, documents and pages,
// and the pages read back with poppler.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zelktest/TestSupport.h"
#include "sys/memory.h"
#include "win/windows.h"
#include "win/winprint.h"

namespace {

// Drives a printer device context from its settings to the finished PDF. Mode fills a DEVMODE and
// Printer opens a DC on it; the tests then compare the reported capabilities, the mapping of
// logical units and the state kept between StartDoc, StartPage, EndPage, EndDoc and AbortDoc.
// Drawing is checked in two ways: with GetPixel on the DC itself, and by running poppler on the
// written file, whose PPM picture Ppm loads for sampling. The name of the output file is asked
// from the DC while the DC still exists.
DEVMODE Mode(short paper, short quality, short orientation = DMORIENT_PORTRAIT) {
    DEVMODE m{};
    m.dmSize = sizeof m;
    m.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY | DM_ORIENTATION;
    m.dmPaperSize = paper;
    m.dmPrintQuality = quality;
    m.dmOrientation = orientation;
    return m;
}

HDC Printer(const DEVMODE& m) { return CreateDC("WINSPOOL", kWinPrinterName, nullptr, &m); }

bool Exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0;
}

struct TempDir {
    std::string path;
    TempDir() {
        // mkdtemp rewrites the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        char t[] = "/tmp/printXXXXXX";
        path = mkdtemp(t) ? t : "/tmp";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// Collects standard output alone and drops the exit status, so a command that fails without
// printing looks the same as an empty answer; the search for the poppler tools relies on that.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        // Waits for the command to end, so files it writes are complete when Shell returns.
        pclose(p);
    }
    return out;
}

// A binary PPM (P6) read back: width, height and RGB triples.
struct Ppm {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::string magic;
        int max = 0;
        f >> magic >> w >> h >> max;
        // Exactly one whitespace byte separates the header from the pixels. Skipping more could
        // swallow pixel bytes that happen to look like blanks.
        f.get();
        if (magic != "P6" || w <= 0 || h <= 0) return false;
        rgb.resize(static_cast<size_t>(w) * h * 3);
        f.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        // A short read sets the stream's fail bit, so a truncated picture is reported as false.
        return static_cast<bool>(f);
    }
    // Rows are stored top first without padding: in a picture 1240 wide, (225, 225) starts at byte
    // (225 * 1240 + 225) * 3 = 837675. Nothing checks the range, so x and y must lie inside w and
    // h.
    COLORREF At(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
};

TEST(PrintDevice, CapabilitiesFollowPaperQualityAndOrientation) {
    struct Case {
        const char* name;
        DEVMODE mode;
        int dpi, width, height, mmW, mmH;
    };
    // Pixels are the paper's tenths of a millimetre times dpi / 254, rounded: A4 at 150 dpi gives
    // 2100 * 150 / 254 = 1240.2, so 1240. Millimetres are cut off instead: Letter's 215.9 becomes
    // 215. A positive quality such as 200 is itself the dpi, and landscape swaps the two sides.
    const Case cases[] = {
        {"A4 draft", Mode(DMPAPER_A4, DMRES_DRAFT), 150, 1240, 1754, 210, 297},
        {"A4 low", Mode(DMPAPER_A4, DMRES_LOW), 300, 2480, 3508, 210, 297},
        {"Letter draft", Mode(DMPAPER_LETTER, DMRES_DRAFT), 150, 1275, 1650, 215, 279},
        {"Legal landscape", Mode(DMPAPER_LEGAL, DMRES_DRAFT, DMORIENT_LANDSCAPE), 150, 2099, 1275, 355, 215},
        {"A3 draft", Mode(DMPAPER_A3, DMRES_DRAFT), 150, 1754, 2480, 297, 420},
        {"B4 low", Mode(DMPAPER_B4, DMRES_LOW), 300, 2953, 4181, 250, 354},
        {"200 dpi", Mode(DMPAPER_A4, 200), 200, 1654, 2339, 210, 297},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = Printer(c.mode);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpi);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
        // The printable area equals the whole sheet: there are no margins, which is also why the
        // physical offset is 0.
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
        EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), c.mmW);
        EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), c.mmH);
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(CreateDC("WINSPOOL", "Some Other Printer", nullptr, nullptr), nullptr);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(StartDoc(screen, nullptr), SP_ERROR) << "the screen prints nothing";
    ReleaseDC(nullptr, screen);
}

TEST(PrintDevice, PaperSizesInTenthsOfAMillimetre) {
    struct Case {
        short paper;
        int w, l;
    };
    // The lengths feed the pixel sizes expected above. Legal's 3555 gives 2099 pixels at 150 dpi,
    // where 3556 would give 2100.
    const Case cases[] = {{DMPAPER_LETTER, 2159, 2794}, {DMPAPER_LEGAL, 2159, 3555}, {DMPAPER_A3, 2970, 4200},
                          {DMPAPER_A4, 2100, 2970},     {DMPAPER_B4, 2500, 3540},    {DMPAPER_LAST, 2159, 3302}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        int w = 0, l = 0;
        ASSERT_TRUE(WinPaperSize(c.paper, &w, &l));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(l, c.l);
    }
    // Both pointers are null here, so an unknown paper has to be refused before a size is stored.
    EXPECT_FALSE(WinPaperSize(0, nullptr, nullptr));
    EXPECT_FALSE(WinPaperSize(42, nullptr, nullptr));
}

TEST(PrintDevice, MappingModesFollowThePrinterResolution) {
    HDC dc = Printer(Mode(DMPAPER_A4, DMRES_LOW));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // One inch square in tenths of a millimetre: 300 pixels at 300 dpi.
    SetMapMode(dc, MM_LOMETRIC);
    // With y growing upwards from the top of the page, -254 lies one inch below it. The fill
    // therefore ends at device pixel 300, between the two pixels probed below.
    RECT inch{0, -254, 254, 0};  // y grows upwards
    FillRect(dc, &inch, red);
    SetMapMode(dc, MM_TEXT);  // pixels are read in device units
    EXPECT_EQ(GetPixel(dc, 298, 298), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 302, 302), RGB(255, 255, 255));
    // The schematic's page mapping: 4 graph units per millimetre onto the device.
    SetMapMode(dc, MM_ANISOTROPIC);
    // The extents take effect only in the scalable modes, so the mode is set first. One unit is
    // 2362 / 800 = 2.95 pixels, which puts the unit square's corner at 400 * 2.95, about 1181:
    // 1182 is inside and 1175 outside.
    SetWindowExtEx(dc, 800, 1148, nullptr);
    SetViewportExtEx(dc, 2362, 3389, nullptr);
    RECT unit{400, 400, 410, 410};
    FillRect(dc, &unit, red);
    SetMapMode(dc, MM_TEXT);
    EXPECT_EQ(GetPixel(dc, 1182, 1182), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1175, 1175), RGB(255, 255, 255));
    DeleteObject(red);
    DeleteDC(dc);
}

TEST(PrintDocument, TwoPagesWithARedSquareReadBackAtTheirPlace) {
    TempDir dir;
    std::string out = dir.path + "/square.pdf";
    HDC dc = Printer(Mode(DMPAPER_A4, DMRES_DRAFT));
    // The rest of the test counts on 150 dpi: the square from 150 to 300 is one inch wide, and
    // rendering the PDF at 150 dpi gives back the same pixel coordinates.
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
    DOCINFO di{sizeof di, "Squares", out.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        RECT r{150, 150, 300, 300};
        FillRect(dc, &r, red);
        ASSERT_GT(EndPage(dc), 0);
    }
    DeleteObject(red);
    ASSERT_GT(EndDoc(dc), 0);
    char name[512];
    // The name can still be asked after EndDoc, as long as the DC lives.
    ASSERT_TRUE(WinGetPrintFileName(dc, name, sizeof name));
    EXPECT_EQ(out, name);
    DeleteDC(dc);
    ASSERT_TRUE(Exists(out));

    // "command -v" prints nothing for a tool that is not found. The skip leaves the test here,
    // after the checks that need no poppler.
    if (Shell("command -v pdftoppm").empty() || Shell("command -v pdfinfo").empty())
        GTEST_SKIP() << "poppler-utils (pdftoppm, pdfinfo) are not installed: the pages are not read back";
    std::string info = Shell("pdfinfo '" + out + "'");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // These are the exact A4 points, 210 / 25.4 * 72 = 595.276. A page size derived from the
    // rounded 1240 pixels would read 595.2.
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    // pdftoppm appends the page number to the given prefix, which makes the file page-1.ppm.
    Shell("pdftoppm -r 150 -f 1 -l 1 '" + out + "' '" + dir.path + "/page'");
    Ppm page;
    ASSERT_TRUE(page.Load(dir.path + "/page-1.ppm"));
    // The exact width is 1240.16 pixels, so a renderer that rounds up answers 1241.
    EXPECT_NEAR(page.w, 1240, 1);
    EXPECT_NEAR(page.h, 1754, 1);
    EXPECT_EQ(page.At(225, 225), RGB(255, 0, 0));
    EXPECT_EQ(page.At(100, 100), RGB(255, 255, 255));
    EXPECT_EQ(page.At(152, 152), RGB(255, 0, 0)) << "the square's corner stays in place";
    EXPECT_EQ(page.At(302, 302), RGB(255, 255, 255));
}

TEST(PrintDocument, AbortUnwritableOutputAndNamesInThePrintFolder) {
    TempDir dir;
    // Set before the first StartDoc, because documents without an output name of their own are
    // expected in this folder, named after the document.
    zelktest::ScopedEnv folder("ZELK_PRINT_DIR", dir.path.c_str());
    HDC dc = Printer(Mode(DMPAPER_A4, DMRES_DRAFT));
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "no document yet";
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DOCINFO di{sizeof di, "Schematic View", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    EXPECT_EQ(StartDoc(dc, &di), SP_ERROR) << "one document at a time";
    EXPECT_EQ(EndPage(dc), SP_ERROR) << "no page started";
    StartPage(dc);
    EndPage(dc);
    std::string first = dir.path + "/Schematic View.pdf";
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(Exists(first));

    // The name is taken: the next document gets its own.
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    EXPECT_GT(EndPage(dc), 0);
    char name[512];
    WinGetPrintFileName(dc, name, sizeof name);
    EXPECT_EQ(std::string(name), dir.path + "/Schematic View (2).pdf");
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(Exists(name)) << "an aborted document leaves no file";
    // The first abort closed the document, so there is nothing left to abort.
    EXPECT_EQ(AbortDoc(dc), SP_ERROR);

    DOCINFO bad{sizeof bad, "x", "/no/such/folder/x.pdf", nullptr, 0};
    // A failed StartDoc must leave the DC idle, since the same DC opens another document below.
    EXPECT_EQ(StartDoc(dc, &bad), SP_ERROR);
    EXPECT_FALSE(Exists("/no/such/folder/x.pdf"));

    // A printer DC deleted with its document open leaves no file either.
    ASSERT_GT(StartDoc(dc, &di), 0);
    // Fetched while the DC exists; the copy in name is what the check after DeleteDC looks for.
    WinGetPrintFileName(dc, name, sizeof name);
    DeleteDC(dc);
    EXPECT_FALSE(Exists(name));
}

TEST(PrintDocument, DefaultPrinterBlocksMakeAPrinterDC) {
    HGLOBAL mode = nullptr, names = nullptr;
    ASSERT_TRUE(WinPrinterDefaults(&mode, &names));
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(names));
    const char* base = reinterpret_cast<const char*>(dn);
    // The DEVNAMES offsets count characters from the start of the block, so the strings are valid
    // only while it is locked.
    EXPECT_STREQ(base + dn->wDeviceOffset, "Zelk PDF Printer");
    EXPECT_STREQ(base + dn->wDriverOffset, "winspool");
    EXPECT_EQ(dn->wDefault, DN_DEFAULTPRN);
    GlobalUnlock(names);
    auto* dm = static_cast<DEVMODE*>(GlobalLock(mode));
    EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm->dmDeviceName), "Zelk PDF Printer");
    GlobalUnlock(mode);

    HDC dc = WinCreatePrinterDC(names, mode);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    DeleteDC(dc);
    // The set-up dialog's choices travel in the same blocks.
    dm = static_cast<DEVMODE*>(GlobalLock(mode));
    dm->dmPrintQuality = DMRES_DRAFT;
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(mode);
    dc = WinCreatePrinterDC(names, mode);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
    // Landscape turns the portrait height, 1754 pixels at 150 dpi, into the width.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 1754);
    DeleteDC(dc);
    EXPECT_EQ(WinCreatePrinterDC(nullptr, mode), nullptr);
    // Making a DC does not take over the blocks: the same two served for both DCs, and the caller
    // frees them.
    GlobalFree(mode);
    GlobalFree(names);
}

}  // namespace
