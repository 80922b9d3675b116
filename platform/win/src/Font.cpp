// Fonts: logical fonts resolved to the Liberation faces through FreeType,
// with fixed load flags (no hinting) so that metrics and pixels are the same
// on every machine, and a glyph cache per face and size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <strings.h>

#include "sys/codepage.h"
#include "GdiInternal.h"

namespace gdi {

// Turns a logical font into a sized FreeType face with its metrics and glyph bitmaps, and answers
// text queries on a device context from them. A query asks FaceOf for the selected font's face;
// FaceOf scales the size to the device and goes through Cached, which reuses a live face or has
// Resolve build one. Glyphs are then rendered on first use into the table of their face. Metrics
// and advances are held in device pixels, and the API functions that return sizes convert them to
// logical units. The caches serve the whole process and are used under GDI_LOCK.
struct FontFace {
    FT_Face face = nullptr;
    // FreeType reads from these bytes while the face is open. The destructor body closes the face
    // before the members are destroyed, which keeps that order right.
    std::shared_ptr<std::vector<FT_Byte>> file;
    std::string name;
    FontMetrics metrics;
    int ppem = 0;
    Glyph glyphs[256];
    // Set once GlyphOf has tried a character, even if FreeType failed, so a bad glyph is not tried
    // again.
    bool loaded[256] = {};
    ~FontFace() {
        if (face) FT_Done_Face(face);
    }
};

namespace {

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::string FontDir() {
    if (const char* d = std::getenv("ZELK_FONT_DIR")) return d;
    return "/usr/share/fonts/truetype/liberation";
}

// Each font file is read once and its bytes are shared by faces of all sizes. A missing or empty
// file is not remembered, so the next call looks again.
std::shared_ptr<std::vector<FT_Byte>> FileBytes(const std::string& path) {
    static std::map<std::string, std::shared_ptr<std::vector<FT_Byte>>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    auto data =
        std::make_shared<std::vector<FT_Byte>>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data->empty()) return nullptr;
    cache[path] = data;
    return data;
}

enum class Family { Sans, Serif, Mono };

Family FamilyOf(const LOGFONTA& lf) {
    // One byte longer than the name field, so a name that fills it still ends in a zero.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    static const struct {
        const char* name;
        Family f;
    } kMap[] = {
        {"Arial", Family::Sans},          {"MS Sans Serif", Family::Sans},
        {"System", Family::Sans},         {"MS Shell Dlg", Family::Sans},
        {"MS Shell Dlg 2", Family::Sans}, {"Tahoma", Family::Sans},
        {"Verdana", Family::Sans},        {"Helvetica", Family::Sans},
        {"Small Fonts", Family::Sans},    {"Times New Roman", Family::Serif},
        {"Times", Family::Serif},         {"MS Serif", Family::Serif},
        {"Courier New", Family::Mono},    {"Courier", Family::Mono},
        {"Fixedsys", Family::Mono},       {"Terminal", Family::Mono},
        {"Lucida Console", Family::Mono},
    };
    for (const auto& m : kMap)
        if (strcasecmp(face, m.name) == 0) return m.f;
    // Unknown or empty faces go by pitch and family.
    BYTE fam = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || fam == FF_MODERN) return Family::Mono;
    if (fam == FF_ROMAN) return Family::Serif;
    return Family::Sans;
}

std::string FileOf(Family f, bool bold, bool italic) {
    std::string base = f == Family::Sans ? "LiberationSans" : f == Family::Serif ? "LiberationSerif" : "LiberationMono";
    std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    return FontDir() + "/" + base + "-" + style + ".ttf";
}

// Rounds to nearest, halves away from zero, for a positive b: 7 / 2 gives (14 + 2) / 4 = 4, and -7
// / 2 gives (-14 - 2) / 4 = -4.
int RoundDiv(long long a, long long b) { return static_cast<int>((a * 2 + (a >= 0 ? b : -b)) / (2 * b)); }

// Weak pointers, so an entry does not keep its face loaded; the font objects and KeepRecent do
// that.
std::map<std::string, std::weak_ptr<FontFace>>& FaceCache() {
    static auto* m = new std::map<std::string, std::weak_ptr<FontFace>>;
    return *m;
}

// Expects height and width in device pixels. If a step fails it returns null, and the half-built
// FontFace closes its FreeType face itself.
std::shared_ptr<FontFace> Resolve(const LOGFONTA& lf) {
    FT_Library lib = Library();
    if (!lib) return nullptr;
    Family fam = FamilyOf(lf);
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    std::string path = FileOf(fam, bold, italic);
    auto bytes = FileBytes(path);
    if (!bytes) return nullptr;
    auto ff = std::make_shared<FontFace>();
    if (FT_New_Memory_Face(lib, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &ff->face) != 0) return nullptr;
    ff->file = bytes;
    FT_Face f = ff->face;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(f, FT_SFNT_POST));
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
    long upem = f->units_per_EM;
    long winAsc = os2 ? os2->usWinAscent : f->ascender;
    long winDesc = os2 ? os2->usWinDescent : -f->descender;
    // Negative heights give the em size, positive ones the cell height; 0 a default cell.
    long height = lf.lfHeight;
    // With 2048 units per em and a cell of 1854 + 434 units, a height of 16 gives 16 * 2048 / 2288
    // = 14.3, so 14 pixels per em; -16 gives 16 directly.
    int ppem;
    if (height < 0)
        ppem = static_cast<int>(-height);
    else if (height > 0)
        ppem = std::max(1, RoundDiv(height * upem, winAsc + winDesc));
    else
        ppem = std::max(1, RoundDiv(16 * upem, winAsc + winDesc));
    ppem = std::min(ppem, 2048);
    ff->ppem = ppem;
    // A width asks for that average character width.
    long avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    FT_F26Dot6 xsize = ppem * 64;
    // With 2048 units per em and an average of 1024, a width of 8 needs 8 * 2048 / 1024 = 16
    // pixels per em across, stored in 1/64 pixels as 1024.
    if (lf.lfWidth > 0)
        xsize = static_cast<FT_F26Dot6>(std::llround(static_cast<double>(lf.lfWidth) * upem * 64 / avgUnits));
    // At 72 dpi one point is one pixel, so these are pixel sizes.
    if (FT_Set_Char_Size(f, xsize, ppem * 64, 72, 72) != 0) return nullptr;
    double xs = static_cast<double>(xsize) / 64.0 / upem;

    FontMetrics& m = ff->metrics;
    TEXTMETRICA& tm = m.tm;
    if (height > 0) {
        // A cell height is kept exactly, shared out in the face's proportions.
        tm.tmHeight = static_cast<LONG>(height);
        // For that same face at 16, the ascent rounds to 13 and the descent takes the remaining 3;
        // rounding both separately could miss the exact sum.
        tm.tmAscent = RoundDiv(height * winAsc, winAsc + winDesc);
        tm.tmDescent = tm.tmHeight - tm.tmAscent;
    } else {
        tm.tmAscent = RoundDiv(winAsc * ppem, upem);
        tm.tmDescent = RoundDiv(winDesc * ppem, upem);
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
    }
    tm.tmInternalLeading = std::max(0, static_cast<int>(tm.tmHeight) - ppem);
    // The line gap counts only as far as it exceeds the height that the Windows ascent and descent
    // already add over the hhea ones.
    long gap = hhea ? hhea->Line_Gap - ((winAsc + winDesc) - (hhea->Ascender - hhea->Descender)) : 0;
    tm.tmExternalLeading = std::max(0, RoundDiv(std::max(0L, gap) * ppem, upem));
    tm.tmAveCharWidth = static_cast<LONG>(std::lround(avgUnits * xs));
    tm.tmMaxCharWidth = static_cast<LONG>(std::lround(f->max_advance_width * xs));
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    BYTE family = fam == Family::Sans ? FF_SWISS : fam == Family::Serif ? FF_ROMAN : FF_MODERN;
    // In text metrics a set TMPF_FIXED_PITCH bit means variable pitch, the reverse of its name, so
    // Mono is the family that leaves it out.
    tm.tmPitchAndFamily =
        static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (fam == Family::Mono ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
    long ulPos = post ? -post->underlinePosition : upem / 10;
    long ulThick = post ? post->underlineThickness : upem / 20;
    m.underlinePos = std::max(1, RoundDiv(ulPos * ppem, upem));
    m.underlineThick = std::max(1, RoundDiv(ulThick * ppem, upem));
    long stPos = os2 ? os2->yStrikeoutPosition : upem / 4;
    long stThick = os2 ? os2->yStrikeoutSize : upem / 20;
    m.strikePos = std::max(1, RoundDiv(stPos * ppem, upem));
    m.strikeThick = std::max(1, RoundDiv(stThick * ppem, upem));
    const char* fname = fam == Family::Sans ? "Arial" : fam == Family::Serif ? "Times New Roman" : "Courier New";
    // Reports the name asked for, not that of the Liberation file in use.
    ff->name = lf.lfFaceName[0] ? std::string(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)) : fname;
    return ff;
}

}  // namespace

namespace {

// Programs often make a font, draw one text with it and delete it again; the
// faces used last stay loaded with their glyphs, so that the next font alike
// finds them rather than reading the font file and drawing every glyph anew.
constexpr std::size_t kKeptFaces = 16;

// Moves the face to the front or adds it there. Dropping the oldest only releases this reference;
// a font object that holds the face keeps it alive.
void KeepRecent(const std::shared_ptr<FontFace>& face) {
    static auto* recent = new std::deque<std::shared_ptr<FontFace>>;  // lives until the process ends
    auto it = std::find(recent->begin(), recent->end(), face);
    if (it != recent->end()) recent->erase(it);
    recent->push_front(face);
    if (recent->size() > kKeptFaces) recent->pop_back();
}

// The key is the LOGFONTA byte for byte, so fonts share a face only when every field agrees. An
// entry whose face has died is replaced, and a failed Resolve is not stored.
std::shared_ptr<FontFace> Cached(const LOGFONTA& lf) {
    std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
    auto& cache = FaceCache();
    auto it = cache.find(key);
    std::shared_ptr<FontFace> face;
    if (it != cache.end()) face = it->second.lock();
    if (!face) {
        face = Resolve(lf);
        if (face) cache[key] = face;
    }
    if (face) KeepRecent(face);
    return face;
}

}  // namespace

// The pointer is borrowed: the FontObj holds the reference, and a later call at another scale may
// replace f->scaled, so use it at once and do not keep it.
FontFace* FaceOf(DcObj* dc) {
    FontObj* f = Font(dc->st.font);
    if (!f) return nullptr;
    LONG h = f->lf.lfHeight;
    // In MM_LOMETRIC at 96 dpi, -100 scales to 100 * 96 / 254 = 37 and gets its sign back as -37.
    // The floor of 1 matters because 0 would ask Resolve for the default cell.
    LONG dh = h == 0 ? 0 : std::max(1, std::abs(dc->ScaleY(std::abs(static_cast<int>(h)))));
    if (h < 0) dh = -dh;
    LONG dw = std::abs(dc->ScaleX(f->lf.lfWidth));
    if (dh == h && dw == f->lf.lfWidth) {
        if (!f->face) f->face = Cached(f->lf);
        return f->face.get();
    }
    // A scaling mapping mode: the face at the device size.
    if (!f->scaled || f->scaledHeight != dh || f->scaledWidth != dw) {
        LOGFONTA lf = f->lf;
        lf.lfHeight = dh;
        lf.lfWidth = dw;
        f->scaled = Cached(lf);
        f->scaledHeight = dh;
        f->scaledWidth = dw;
    }
    return f->scaled.get();
}

const FontMetrics& Metrics(FontFace* f) { return f->metrics; }

// Text is measured far more often than a glyph is loaded: the advances of
// loaded glyphs are read in place.
int TextWidth(DcObj* dc, FontFace* f, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i) {
        auto ch = static_cast<unsigned char>(s[i]);
        w += f->loaded[ch] ? f->glyphs[ch].advance : GlyphOf(f, ch)->advance;
    }
    // The extra goes after the last character too: advances of 5 and 7 with an extra of 2 make 12
    // + 4 = 16.
    return w + n * dc->st.charExtra;
}

const char* FaceName(FontFace* f) { return f->name.c_str(); }

const Glyph* GlyphOf(FontFace* f, unsigned char ch) {
    if (f->loaded[ch]) return &f->glyphs[ch];
    Glyph& g = f->glyphs[ch];
    f->loaded[ch] = true;
    // The control test below looks at the Unicode value, so a byte from 0x80 to 0x9F that the code
    // page maps to a printable character is still drawn.
    FT_ULong code = zsys::UnicodeFromAnsi(ch);
    // Control characters draw nothing and take no room.
    if (code < 0x20 || (code >= 0x80 && code < 0xA0)) code = 0;
    if (code == 0) return &g;
    FT_UInt gi = FT_Get_Char_Index(f->face, code);
    if (FT_Load_Glyph(f->face, gi, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return &g;
    FT_GlyphSlot slot = f->face->glyph;
    // The linear advance is 16.16 fixed point, and 0x8000 rounds it: 7.5 is 0x78000, becomes
    // 0x80000 and so 8. Stored before rendering, it survives a failed render.
    g.advance = static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return &g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    // The next load on this face overwrites the slot's bitmap, so the pixels are copied out.
    // Source rows are pitch bytes apart; here they are packed to w bytes.
    g.cov.resize(static_cast<std::size_t>(g.w) * g.h);
    for (int y = 0; y < g.h; ++y)
        std::memcpy(&g.cov[static_cast<std::size_t>(y) * g.w], bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch,
                    static_cast<std::size_t>(g.w));
    return &g;
}

// Renders each character afresh, past the glyph table, and sums the first coverage byte of each
// bitmap row. Bytes go in as character codes, without GlyphOf's code page step.
long RawGlyphRender(HDC h, const char* s, int n) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    FontFace* f = dc ? FaceOf(dc) : nullptr;
    if (!f) return -1;
    long sum = 0;
    for (int i = 0; i < n; ++i) {
        auto ch = static_cast<unsigned char>(s[i]);
        if (FT_Load_Char(f->face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bm = f->face->glyph->bitmap;
        for (unsigned y = 0; y < bm.rows; ++y) sum += bm.buffer[static_cast<std::ptrdiff_t>(y) * bm.pitch];
    }
    return sum;
}

}  // namespace gdi

using namespace gdi;

// Stores only the description; FaceOf opens the font file on first use, so a handle comes back
// even for a font that cannot be loaded.
HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    GDI_LOCK;
    if (!lf) return nullptr;
    auto* f = new FontObj;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return reinterpret_cast<HFONT>(Register(f));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
    // Starting from zeros, with strncpy padding the name, equal arguments give equal bytes, which
    // the key in Cached needs.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC h, LPTEXTMETRIC tm) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || !tm) return FALSE;
    FontFace* f = FaceOf(dc);
    if (!f) return FALSE;
    *tm = Metrics(f).tm;
    // In logical units.
    for (LONG* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
        *v = dc->LogicalY(*v);
    for (LONG* v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth, &tm->tmOverhang}) *v = dc->LogicalX(*v);
    return TRUE;
}

// A null buffer asks for the room needed, terminator included; otherwise the count leaves it out.
// Arial needs 6, while a buffer of 4 receives "Ari" and returns 3.
int GetTextFaceA(HDC h, int count, LPSTR face) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc) return 0;
    FontFace* f = FaceOf(dc);
    if (!f) return 0;
    const std::string& n = f->name;
    if (!face) return static_cast<int>(n.size()) + 1;
    if (count <= 0) return 0;
    int k = std::min<int>(count - 1, static_cast<int>(n.size()));
    std::memcpy(face, n.data(), static_cast<std::size_t>(k));
    face[k] = 0;
    return k;
}

// Both ends are included, so widths must hold last - first + 1 entries.
BOOL GetCharWidth32A(HDC h, UINT first, UINT last, int* widths) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || !widths || first > last || last > 255) return FALSE;
    FontFace* f = FaceOf(dc);
    if (!f) return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = dc->LogicalX(GlyphOf(f, static_cast<unsigned char>(c))->advance);
    return TRUE;
}
