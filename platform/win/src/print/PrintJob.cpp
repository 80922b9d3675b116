// The PDF printer: printer DCs drawing each page into a raster at the
// device mode's resolution, and documents written as PDF through cairo, one
// PDF page of the paper's size per page.
#include <cairo-pdf.h>
#include <cairo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "sys/codepage.h"
#include "sys/files.h"
#include "Bridge.h"
#include "GdiInternal.h"
#include "sys/memory.h"
#include "win/winprint.h"

namespace gdi {

// Gives a printer DC a white raster in memory to draw on, and copies that raster into a PDF when a
// page ends. CreatePrinterDc settles paper and resolution through Apply and ties a job to the DC.
// The calls then run StartDocA, StartPage, EndPage and EndDoc, and the job's pdf and pageOpen
// fields turn away calls that come out of order. AbortDoc, or releasing the DC before EndDoc,
// throws the unfinished file away. The functions at the end supply paper sizes, default settings,
// a DC built from them and the name of the output.
struct PrintJob {
    DEVMODEA mode{};
    int dpiX = 300, dpiY = 300;
    int widthTenths = 2100, lengthTenths = 2970;  // after the orientation
    int pageW = 0, pageH = 0;                     // pixels
    winsys::Surface page;
    cairo_surface_t* pdf = nullptr;
    bool pageOpen = false;
    int pages = 0;
    std::string path;
};

namespace {

struct Paper {
    double w, h;  // portrait
    bool inches;
};

// The paper codes 1 to 41, in inches or millimetres.
const Paper kPapers[41] = {
    {8.5, 11, true},     {8.5, 11, true},    {11, 17, true},     {17, 11, true},       {8.5, 14, true},
    {5.5, 8.5, true},    {7.25, 10.5, true}, {297, 420, false},  {210, 297, false},    {210, 297, false},
    {148, 210, false},   {250, 354, false},  {182, 257, false},  {8.5, 13, true},      {215, 275, false},
    {10, 14, true},      {11, 17, true},     {8.5, 11, true},    {3.875, 8.875, true}, {4.125, 9.5, true},
    {4.5, 10.375, true}, {4.75, 11, true},   {5, 11.5, true},    {17, 22, true},       {22, 34, true},
    {34, 44, true},      {110, 220, false},  {162, 229, false},  {324, 458, false},    {229, 324, false},
    {114, 162, false},   {114, 229, false},  {250, 353, false},  {176, 250, false},    {176, 125, false},
    {110, 230, false},   {3.875, 7.5, true}, {3.625, 6.5, true}, {14.875, 11, true},   {8.5, 12, true},
    {8.5, 13, true},
};

// Inches become millimetres, then tenths, truncated, in that order (Legal's
// 14 inches give 3555, not 3556).
int Tenths(double v, bool inches) { return static_cast<int>(inches ? v * 25.4 * 10.0 : v * 10.0); }

DEVMODEA DefaultMode() {
    DEVMODEA m{};
    // The structure starts zeroed and one byte is held back, so the name stays terminated even
    // when it fills the field.
    std::strncpy(reinterpret_cast<char*>(m.dmDeviceName), kWinPrinterName, CCHDEVICENAME - 1);
    m.dmSpecVersion = 0x0400;
    m.dmSize = sizeof(DEVMODEA);
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES |
                 DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION;
    m.dmOrientation = DMORIENT_PORTRAIT;
    m.dmPaperSize = DMPAPER_A4;
    m.dmPaperWidth = 2100;
    m.dmPaperLength = 2970;
    m.dmScale = 100;
    m.dmCopies = 1;
    m.dmPrintQuality = DMRES_LOW;
    m.dmColor = DMCOLOR_COLOR;
    m.dmYResolution = 300;
    return m;
}

// The DMRES names are negative codes, while a positive value is itself a resolution, capped at
// 1200. Zero or an unknown negative code gives 300.
int QualityDpi(short q) {
    switch (q) {
    case DMRES_DRAFT:
        return 150;
    case DMRES_LOW:
        return 300;
    case DMRES_MEDIUM:
        return 600;
    case DMRES_HIGH:
        return 1200;
    default:
        return q > 0 ? std::min<int>(q, 1200) : 300;
    }
}

bool IsOurPrinter(LPCSTR driver, LPCSTR device) {
    // The device name decides alone when there is one; the driver name counts only when the device
    // is null.
    if (device) return strcasecmp(device, kWinPrinterName) == 0;
    return driver && strcasecmp(driver, kWinPrinterName) == 0;
}

// Settings from a caller's device mode: fields it does not carry keep the defaults.
void Apply(PrintJob& job, const DEVMODEA* given) {
    job.mode = DefaultMode();
    // The fields read below lie before dmFormName, so a structure reaching that far is long
    // enough. A shorter one is ignored as a whole and the defaults stand.
    if (given && given->dmSize >= offsetof(DEVMODEA, dmFormName)) {
        DWORD f = given->dmFields;
        if (f & DM_ORIENTATION) job.mode.dmOrientation = given->dmOrientation;
        if (f & DM_PAPERSIZE) job.mode.dmPaperSize = given->dmPaperSize;
        if (f & DM_PAPERWIDTH) job.mode.dmPaperWidth = given->dmPaperWidth;
        if (f & DM_PAPERLENGTH) job.mode.dmPaperLength = given->dmPaperLength;
        if (f & DM_PRINTQUALITY) job.mode.dmPrintQuality = given->dmPrintQuality;
        // Unlike the other fields this one drops to 0, not to the default 300, so that dpiY
        // follows dpiX below. A caller giving only a quality of 600 gets 600 x 600 instead of 600
        // x 300.
        job.mode.dmYResolution = (f & DM_YRESOLUTION) ? given->dmYResolution : 0;
        if (f & DM_COLOR) job.mode.dmColor = given->dmColor;
        if (f & DM_COPIES) job.mode.dmCopies = given->dmCopies;
    }
    int w = 0, l = 0;
    // A known paper code wins over the width and length in the device mode, which count only when
    // the code is outside the table.
    if (!WinPaperSize(job.mode.dmPaperSize, &w, &l)) {
        // A paper without a code is as wide and long as the device mode says.
        w = job.mode.dmPaperWidth > 0 ? job.mode.dmPaperWidth : 2100;
        l = job.mode.dmPaperLength > 0 ? job.mode.dmPaperLength : 2970;
    }
    // The sizes so far are portrait, so landscape swaps them once: A4 becomes 2970 x 2100. The
    // pixel sizes below depend on this coming first.
    if (job.mode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, l);
    job.widthTenths = w;
    job.lengthTenths = l;
    job.dpiX = QualityDpi(job.mode.dmPrintQuality);
    job.dpiY = (job.mode.dmPrintQuality > 0 && job.mode.dmYResolution > 0) ? std::min<int>(job.mode.dmYResolution, 1200)
                                                                           : job.dpiX;
    // An inch is 254 tenths of a millimetre. A4 at 300 dpi is 2100 * 300 / 254 = 2480.3, so 2480
    // pixels wide, and 3508 long.
    job.pageW = static_cast<int>(std::lround(w * job.dpiX / 254.0));
    job.pageH = static_cast<int>(std::lround(l * job.dpiY / 254.0));
}

void ClearPage(PrintJob& job) {
    for (int y = 0; y < job.page.height; ++y) std::fill_n(job.page.Row(y), job.page.width, 0x00FFFFFFu);
}

bool Exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0;
}

// Where the document goes, in the machine's form.
std::string OutputPath(const DOCINFOA* info) {
    // A path the caller names is used as it is, without the search for a free name, so StartDocA
    // overwrites a file already there.
    if (info && info->lpszOutput && *info->lpszOutput) return zsys::NativePath(info->lpszOutput);
    std::string dir;
    if (const char* e = std::getenv("ZELK_PRINT_DIR"); e && *e) {
        dir = e;
    } else {
        char cwd[4096];
        dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    std::string name = info && info->lpszDocName && *info->lpszDocName ? info->lpszDocName : "Document";
    // Separators, colons and control characters become underscores, so a title such as "a/b" names
    // one file, "a_b", and not a file in a directory "a".
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
    std::string base = dir + "/" + zsys::NativePath(name.c_str());
    std::string path = base + ".pdf";
    // The first free name is taken: "x.pdf", then "x (2).pdf", and so on. The search gives up at
    // 9999 and leaves the last name tried.
    for (int n = 2; Exists(path) && n < 10000; ++n) path = base + " (" + std::to_string(n) + ").pdf";
    return path;
}

// PDF sizes are in points, 72 to the inch, so A4's 2100 tenths make about 595.3 points.
double Points(int tenths) { return tenths * 72.0 / 254.0; }

void CloseDoc(PrintJob& job, bool keep) {
    if (!job.pdf) return;
    if (!keep) {
        // Nothing is finished: whatever was written goes with the file.
        cairo_surface_destroy(job.pdf);
        job.pdf = nullptr;
        // The file is removed only after the surface is destroyed, since destroying it can still
        // write output. The path stays in the job, so WinGetPrintFileName can still report it.
        unlink(job.path.c_str());
    }
    job.pageOpen = false;
}

// Gives null for a handle without a DC object and for a DC that is not a printer's, which the
// document calls turn into SP_ERROR.
PrintJob* JobOf(HDC h) {
    DcObj* dc = Dc(h);
    return dc ? dc->print : nullptr;
}

// Counts from 1 because StartDocA's result must be positive to mean success. It is changed under
// GDI_LOCK.
int g_nextJob = 1;

}  // namespace

// The unnamed third argument is ignored. A null devMode gives the default settings.
HDC CreatePrinterDc(LPCSTR driver, LPCSTR device, LPCSTR, const void* devMode) {
    if (!IsOurPrinter(driver, device)) return nullptr;
    auto* job = new (std::nothrow) PrintJob;
    if (!job) return nullptr;
    Apply(*job, static_cast<const DEVMODEA*>(devMode));
    try {
        job->page.Allocate(job->pageW, job->pageH);
    } catch (const std::bad_alloc&) {
        delete job;
        return nullptr;
    }
    ClearPage(*job);
    // The DC draws straight into the raster inside the job, so the job must stay at the same
    // address for as long as the DC uses it.
    HDC h = winsys::GdiCreateSurfaceDC(&job->page, POINT{0, 0}, {RECT{0, 0, job->pageW, job->pageH}}, nullptr);
    DcObj* dc = Dc(h);
    if (!dc) {
        delete job;
        return nullptr;
    }
    // From here the DC owns the job, and ReleasePrintJob frees it.
    dc->print = job;
    return h;
}

// Returns false, with the value untouched, for an index that has no printer answer here. The job
// must not be null.
bool PrinterCaps(const PrintJob* job, int index, int* value) {
    switch (index) {
    case TECHNOLOGY:
        *value = DT_RASPRINTER;
        return true;
    case HORZSIZE:
        *value = job->widthTenths / 10;
        return true;
    case VERTSIZE:
        *value = job->lengthTenths / 10;
        return true;
    case HORZRES:
    case PHYSICALWIDTH:
        *value = job->pageW;
        return true;
    case VERTRES:
    case PHYSICALHEIGHT:
        *value = job->pageH;
        return true;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        *value = 0;
        return true;  // a PDF page can be printed to its edges
    case LOGPIXELSX:
        *value = job->dpiX;
        return true;
    case LOGPIXELSY:
        *value = job->dpiY;
        return true;
    // The aspect values are crossed because a pixel's width is 1/dpiX. At 300 x 600 dpi a pixel is
    // twice as wide as it is high, which 600 to 300 expresses.
    case ASPECTX:
        *value = job->dpiY;
        return true;
    case ASPECTY:
        *value = job->dpiX;
        return true;
    case ASPECTXY:
        *value =
            static_cast<int>(std::lround(std::sqrt(double(job->dpiX) * job->dpiX + double(job->dpiY) * job->dpiY)));
        return true;
    case BITSPIXEL:
        *value = 24;
        return true;
    case VREFRESH:
    case DESKTOPHORZRES:
    case DESKTOPVERTRES:
        *value = 0;
        return true;
    default:
        return false;
    }
}

void ReleasePrintJob(DcObj* dc) {
    PrintJob* job = dc->print;
    dc->print = nullptr;
    if (!job) return;
    CloseDoc(*job, false);
    // The surface lives inside the job, so the DC must let go of it before the job is deleted.
    dc->surface = nullptr;
    delete job;
}

// A DC without a print job, or a null one, counts as 96 dpi.
int DcDpiX(const DcObj* dc) { return dc && dc->print ? dc->print->dpiX : 96; }
int DcDpiY(const DcObj* dc) { return dc && dc->print ? dc->print->dpiY : 96; }

}  // namespace gdi

using namespace gdi;

int StartDocA(HDC h, const DOCINFOA* info) {
    GDI_LOCK;
    PrintJob* job = JobOf(h);
    // A DC holds one document at a time; a second start fails until the first is ended or aborted.
    if (!job || job->pdf) return SP_ERROR;
    std::string path = OutputPath(info);
    // Opening the file first tells an unwritable place apart before cairo starts.
    if (FILE* probe = std::fopen(path.c_str(), "wb")) {
        std::fclose(probe);
    } else {
        return SP_ERROR;
    }
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), Points(job->widthTenths), Points(job->lengthTenths));
    // Cairo reports failure through the status of the surface it returns, not through null, so
    // even a failed surface has to be destroyed.
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        unlink(path.c_str());
        return SP_ERROR;
    }
    if (info && info->lpszDocName)
        cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, zsys::Utf8FromAnsi(info->lpszDocName).c_str());
    // The job changes only once everything has succeeded, so a failed start leaves it ready for
    // another try.
    job->pdf = pdf;
    job->path = path;
    job->pages = 0;
    job->pageOpen = false;
    return g_nextJob++;
}

int StartPage(HDC h) {
    GDI_LOCK;
    PrintJob* job = JobOf(h);
    if (!job || !job->pdf || job->pageOpen) return SP_ERROR;
    // Each page starts white. Anything drawn before this call, even after StartDocA, is lost.
    ClearPage(*job);
    job->pageOpen = true;
    return 1;
}

int EndPage(HDC h) {
    GDI_LOCK;
    PrintJob* job = JobOf(h);
    if (!job || !job->pdf || !job->pageOpen) return SP_ERROR;
    // Cleared before drawing, so the page counts as closed even when the output fails.
    job->pageOpen = false;
    // The raster (0x00RRGGBB words) is what cairo calls RGB24; one raster
    // pixel is 1/dpi of an inch on the page.
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(job->page.bits), CAIRO_FORMAT_RGB24,
                                            job->pageW, job->pageH, job->page.stride * 4);
    cairo_t* cr = cairo_create(job->pdf);
    // PDF units are points, so a pixel shrinks to 72/dpi: 2480 pixels at 300 dpi cover 595.2
    // points. The two axes may differ.
    cairo_scale(cr, 72.0 / job->dpiX, 72.0 / job->dpiY);
    cairo_set_source_surface(cr, image, 0, 0);
    // The filter belongs to the source pattern, so it must be set after the source. Nearest keeps
    // pixel edges sharp where smoothing would blur text.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    // Cairo errors stick to their objects, so one check here covers the calls above.
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    // The document remains open after a failure; EndDoc or AbortDoc still has to close it.
    if (!ok) return SP_OUTOFDISK;
    ++job->pages;
    return 1;
}

int EndDoc(HDC h) {
    GDI_LOCK;
    PrintJob* job = JobOf(h);
    if (!job || !job->pdf) return SP_ERROR;
    // A page left open is ended here, so its drawing is not lost. EndPage takes GDI_LOCK again
    // while it is held, so the lock must allow re-entry by its thread.
    if (job->pageOpen && EndPage(h) <= 0) {
        CloseDoc(*job, false);
        return SP_ERROR;
    }
    // Finishing writes the rest of the file, so a full disk may show only now. The status must be
    // read before the surface is destroyed.
    cairo_surface_finish(job->pdf);
    bool ok = cairo_surface_status(job->pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(job->pdf);
    job->pdf = nullptr;
    if (!ok) {
        unlink(job->path.c_str());
        return SP_OUTOFDISK;
    }
    return 1;
}

int AbortDoc(HDC h) {
    GDI_LOCK;
    PrintJob* job = JobOf(h);
    if (!job || !job->pdf) return SP_ERROR;
    CloseDoc(*job, false);
    return 1;
}

BOOL WinPaperSize(short paper, int* widthTenthsMm, int* lengthTenthsMm) {
    if (paper < DMPAPER_FIRST || paper > DMPAPER_LAST) return FALSE;
    // Codes start at 1 and rows at 0: A4, code 9, is row 8 and gives 2100 x 2970. DMPAPER_LAST
    // must not pass the table's 41 rows. Either result pointer may be null.
    const Paper& p = kPapers[paper - 1];
    if (widthTenthsMm) *widthTenthsMm = Tenths(p.w, p.inches);
    if (lengthTenthsMm) *lengthTenthsMm = Tenths(p.h, p.inches);
    return TRUE;
}

// Either pointer may be null to skip that block. On success the caller owns the handles.
BOOL WinPrinterDefaults(HGLOBAL* devMode, HGLOBAL* devNames) {
    if (devMode) {
        *devMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
        if (!*devMode) return FALSE;
        auto* m = static_cast<DEVMODEA*>(GlobalLock(*devMode));
        *m = DefaultMode();
        GlobalUnlock(*devMode);
    }
    if (devNames) {
        std::string driver = kWinPrinterDriver, device = kWinPrinterName, port = kWinPrinterPort;
        // The three extra bytes are the strings' terminators.
        SIZE_T bytes = sizeof(DEVNAMES) + driver.size() + device.size() + port.size() + 3;
        *devNames = GlobalAlloc(GHND, bytes);
        if (!*devNames) {
            // GlobalFree returns null when it succeeds, which also clears the caller's handle, so
            // no half of the pair is left behind.
            if (devMode) *devMode = GlobalFree(*devMode);
            return FALSE;
        }
        auto* n = static_cast<DEVNAMES*>(GlobalLock(*devNames));
        char* base = reinterpret_cast<char*>(n);
        WORD at = sizeof(DEVNAMES);
        // The strings are packed one after another behind the header, and each offset counts bytes
        // from the start of the block.
        for (auto [slot, text] : {std::pair<WORD*, const std::string*>{&n->wDriverOffset, &driver},
                                  {&n->wDeviceOffset, &device},
                                  {&n->wOutputOffset, &port}}) {
            *slot = at;
            std::memcpy(base + at, text->c_str(), text->size() + 1);
            at = static_cast<WORD>(at + text->size() + 1);
        }
        n->wDefault = DN_DEFAULTPRN;
        GlobalUnlock(*devNames);
    }
    return TRUE;
}

HDC WinCreatePrinterDC(HGLOBAL devNames, HGLOBAL devMode) {
    SIZE_T size = GlobalSize(devNames);
    if (size < sizeof(DEVNAMES)) return nullptr;
    auto* n = static_cast<const DEVNAMES*>(GlobalLock(devNames));
    const char* base = reinterpret_cast<const char*>(n);
    // Copies a string out of the block. An offset past the end, or a string with no terminator
    // inside the block, gives an empty string instead of a read beyond it.
    auto text = [&](WORD offset) -> std::string {
        if (offset >= size) return {};
        const void* z = std::memchr(base + offset, 0, size - offset);
        return z ? std::string(base + offset, static_cast<const char*>(z) - (base + offset)) : std::string();
    };
    std::string driver = text(n->wDriverOffset), device = text(n->wDeviceOffset), port = text(n->wOutputOffset);
    GlobalUnlock(devNames);
    const DEVMODEA* mode = nullptr;
    // A block too short for the fields Apply reads is passed on as null. Otherwise it stays locked
    // until CreateDCA has returned.
    if (GlobalSize(devMode) >= offsetof(DEVMODEA, dmFormName)) mode = static_cast<const DEVMODEA*>(GlobalLock(devMode));
    HDC dc = CreateDCA(driver.c_str(), device.c_str(), port.c_str(), mode);
    if (mode) GlobalUnlock(devMode);
    return dc;
}

// The path is set by StartDocA and kept after the document ends, so it can be asked for later. A
// name too long is cut to size - 1 characters and the result is still TRUE.
BOOL WinGetPrintFileName(HDC h, LPSTR buffer, int size) {
    GDI_LOCK;
    PrintJob* job = JobOf(h);
    if (!job || job->path.empty() || !buffer || size <= 0) return FALSE;
    size_t n = std::min<size_t>(job->path.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, job->path.data(), n);
    buffer[n] = 0;
    return TRUE;
}
