// Text output and measuring: TextOut, ExtTextOut, DrawText and extents.
// Glyphs are drawn anti-aliased (grey coverage blended with the text colour;
// thresholded on monochrome bitmaps), from the per-font glyph cache.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "GdiInternal.h"

namespace gdi {

namespace {

// Coverage cov[0, w) blended into row `row` from x0 on, inside the clip band
// that holds the row.
void BlendSpan(const Band& band, std::uint32_t* row, int x0, const std::uint8_t* cov, int w, std::uint32_t color,
               bool mono) {
    unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    // A clip with many holes has many intervals a row: only those the span meets.
    for (std::size_t i = 2 * FirstEndingAfter(band, x0); i < band.xs.size() && band.xs[i] < x0 + w; i += 2) {
        int a = std::max(x0, band.xs[i]), b = std::min(x0 + w, band.xs[i + 1]);
        for (int x = a; x < b; ++x) {
            unsigned c = cov[x - x0];
            if (!c) continue;
            if (mono) {
                if (c >= 128) row[x] = color;
                continue;
            }
            if (c == 255) {
                row[x] = (row[x] & 0xFF000000u) | color;
                continue;
            }
            std::uint32_t d = row[x];
            unsigned dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
            unsigned r = (cr * c + dr * (255 - c) + 127) / 255;
            unsigned g = (cg * c + dg * (255 - c) + 127) / 255;
            unsigned bl = (cb * c + db * (255 - c) + 127) / 255;
            row[x] = (d & 0xFF000000u) | (r << 16) | (g << 8) | bl;
        }
    }
}

struct PlacedGlyph {
    const Glyph* glyph;
    int left, top;  // surface coordinates of its coverage's first pixel
};

}  // namespace

// A text is blended row by row across all its glyphs, not glyph by glyph:
// each row's clip band is found once for the whole text, and the band and
// interval searches only move forward (labels are drawn by the hundred under
// a clip with a hole for every box).
void DrawGlyphs(DcObj* dc, FontFace* f, int x, int y, const char* s, int n, COLORREF c, const int* dx) {
    std::uint32_t color = DcPixel(dc, c);
    bool mono = dc->Mono();
    thread_local std::vector<PlacedGlyph> placed;
    placed.clear();
    int pen = x;
    int top = INT_MAX, bottom = INT_MIN;  // no rows while no glyph has any
    for (int i = 0; i < n; ++i) {
        const Glyph* g = GlyphOf(f, static_cast<unsigned char>(s[i]));
        if (g->h > 0 && g->w > 0) {
            const int gt = y - g->top;
            top = std::min(top, gt);
            bottom = std::max(bottom, gt + g->h);
            placed.push_back(PlacedGlyph{g, pen + g->left, gt});
        }
        pen += dx ? dx[i] : g->advance + dc->st.charExtra;
    }
    const Region& clip = dc->Clip();
    for (int row = top; row < bottom; ++row) {
        const Band* band = clip.BandAt(row);
        if (!band) continue;
        std::uint32_t* pixels = dc->surface->Row(row);
        for (const PlacedGlyph& p : placed) {
            const int r = row - p.top;
            if (r < 0 || r >= p.glyph->h) continue;
            BlendSpan(*band, pixels, p.left, &p.glyph->cov[static_cast<std::size_t>(r) * p.glyph->w], p.glyph->w, color,
                      mono);
        }
    }
    const FontMetrics& m = Metrics(f);
    Paint p;
    p.color = color;
    if (m.tm.tmUnderlined) {
        int top = y + std::max(1, m.underlinePos - m.underlineThick / 2);
        for (int k = 0; k < m.underlineThick; ++k) FillSpan(dc, top + k, x, pen, p);
    }
    if (m.tm.tmStruckOut) {
        int top = y - m.strikePos;
        for (int k = 0; k < m.strikeThick; ++k) FillSpan(dc, top + k, x, pen, p);
    }
}

}  // namespace gdi

using namespace gdi;

namespace {

// Clipping to a rectangle (surface coordinates) for the length of a call.
// The DC's own clip is put back as it was, not made again: labels are drawn
// by the thousand under a clip with many holes.
class TempClip {
public:
    TempClip(DcObj* dc, const RECT* r) : dc_(dc) {
        if (!r) return;
        Region c = dc->Clip().Within(*r);
        keptWasClip_ = dc->effectiveIsClip;
        if (!keptWasClip_) kept_ = std::move(dc->effective);
        keptBox_ = dc->KeepBox();
        dc->effective = std::move(c);
        dc->effectiveIsClip = false;
        dc->ClipChanged();
        active_ = true;
    }
    ~TempClip() {
        if (active_ && !dc_->dirty) {
            dc_->effective = keptWasClip_ ? Region{} : std::move(kept_);
            dc_->effectiveIsClip = keptWasClip_;
            dc_->PutBackBox(keptBox_);
        }
    }

private:
    DcObj* dc_;
    Region kept_;
    bool keptWasClip_ = false;
    DcObj::KeptBox keptBox_{};
    bool active_ = false;
};

RECT SurfaceRect(DcObj* dc, const RECT& r) {
    POINT a = dc->ToSurface(r.left, r.top), b = dc->ToSurface(r.right, r.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void FillBk(DcObj* dc, const RECT& r) {
    Paint p;
    p.color = DcPixel(dc, dc->st.bk);
    FillArea(dc, r, p);
}

// Where a text goes: its font, its left end and baseline in surface
// coordinates, its width and its spacing in device units.
struct TextPlace {
    FontFace* face = nullptr;
    int left = 0, baseline = 0, width = 0;
    std::vector<int> ddx;
    const int* dx = nullptr;
};

// Places a text at logical (x, y) with the DC's alignment; false without a font.
bool PlaceText(DcObj* dc, int x, int y, const char* s, int n, const int* dx, TextPlace& t) {
    FontFace* f = FaceOf(dc);
    if (!f) return false;
    t.face = f;
    const TEXTMETRICA& tm = Metrics(f).tm;
    UINT align = dc->st.textAlign;
    if (align & TA_UPDATECP) {
        x = dc->st.cur.x;
        y = dc->st.cur.y;
    }
    if (dx) {
        t.ddx.resize(static_cast<std::size_t>(n));
        t.width = 0;
        for (int i = 0; i < n; ++i) t.width += t.ddx[static_cast<std::size_t>(i)] = dc->ScaleX(dx[i]);
        t.dx = t.ddx.data();
    } else {
        t.width = TextWidth(dc, f, s, n);
    }
    POINT p = dc->ToSurface(x, y);
    t.left = p.x;
    UINT h = align & 6;
    if (h == TA_RIGHT)
        t.left = p.x - t.width;
    else if (h == TA_CENTER)
        t.left = p.x - t.width / 2;
    t.baseline = p.y + tm.tmAscent;
    UINT v = align & 24;
    if (v == TA_BASELINE)
        t.baseline = p.y;
    else if (v == TA_BOTTOM)
        t.baseline = p.y - tm.tmDescent;
    return true;
}

// Whether a text's cell is filled with the background colour first.
bool PaintsCell(DcObj* dc, bool opaqueCell) { return opaqueCell && dc->st.bkMode == OPAQUE; }

// Whether everything a placed text paints lies inside r (surface
// coordinates): its cell when opaque, its glyphs, its underline and strike-out.
bool InkInside(DcObj* dc, const TextPlace& t, const char* s, int n, bool opaqueCell, const RECT& r) {
    auto inside = [&r](int l, int top, int right, int bottom) {
        return l >= right || top >= bottom || (l >= r.left && right <= r.right && top >= r.top && bottom <= r.bottom);
    };
    const FontMetrics& m = Metrics(t.face);
    if (PaintsCell(dc, opaqueCell) &&
        !inside(t.left, t.baseline - m.tm.tmAscent, t.left + t.width, t.baseline + m.tm.tmDescent))
        return false;
    int pen = t.left;
    for (int i = 0; i < n; ++i) {
        const Glyph* g = GlyphOf(t.face, static_cast<unsigned char>(s[i]));
        int gl = pen + g->left, gt = t.baseline - g->top;
        if (!inside(gl, gt, gl + g->w, gt + g->h)) return false;
        pen += t.dx ? t.dx[i] : g->advance + dc->st.charExtra;
    }
    if (m.tm.tmUnderlined) {
        int top = t.baseline + std::max(1, m.underlinePos - m.underlineThick / 2);
        if (!inside(t.left, top, pen, top + m.underlineThick)) return false;
    }
    if (m.tm.tmStruckOut) {
        int top = t.baseline - m.strikePos;
        if (!inside(t.left, top, pen, top + m.strikeThick)) return false;
    }
    return true;
}

// Paints a placed text and moves the current position when the DC asks.
void PaintText(DcObj* dc, const TextPlace& t, const char* s, int n, bool opaqueCell) {
    const TEXTMETRICA& tm = Metrics(t.face).tm;
    if (PaintsCell(dc, opaqueCell))
        FillBk(dc, RECT{t.left, t.baseline - tm.tmAscent, t.left + t.width, t.baseline + tm.tmDescent});
    DrawGlyphs(dc, t.face, t.left, t.baseline, s, n, dc->st.text, t.dx);
    UINT align = dc->st.textAlign;
    if (align & TA_UPDATECP) {
        UINT h = align & 6;
        if (h == TA_RIGHT)
            dc->st.cur.x -= dc->LogicalX(t.width);
        else if (h != TA_CENTER)
            dc->st.cur.x += dc->LogicalX(t.width);
    }
}

// Text at logical (x, y) with the DC's alignment; answers FALSE without a font.
BOOL TextAt(DcObj* dc, int x, int y, const char* s, int n, const int* dx, bool opaqueCell) {
    TextPlace t;
    if (!PlaceText(dc, x, y, s, n, dx, t)) return FALSE;
    PaintText(dc, t, s, n, opaqueCell);
    return TRUE;
}

}  // namespace

BOOL GetTextExtentPoint32A(HDC h, LPCSTR text, int count, LPSIZE size) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
    FontFace* f = FaceOf(dc);
    if (!f) return FALSE;
    size->cx = dc->LogicalX(TextWidth(dc, f, text, count));
    size->cy = dc->LogicalY(Metrics(f).tm.tmHeight);
    return TRUE;
}

BOOL GetTextExtentExPointA(HDC h, LPCSTR text, int count, int maxExtent, int* fit, int* dx, LPSIZE size) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
    FontFace* f = FaceOf(dc);
    if (!f) return FALSE;
    int w = 0, n = 0;
    bool fitting = true;
    for (int i = 0; i < count; ++i) {
        w += GlyphOf(f, static_cast<unsigned char>(text[i]))->advance + dc->st.charExtra;
        int lw = dc->LogicalX(w);
        if (fitting && lw <= maxExtent)
            n = i + 1;
        else
            fitting = false;
        if (dx) dx[i] = lw;
    }
    if (fit) *fit = n;
    size->cx = dc->LogicalX(w);
    size->cy = dc->LogicalY(Metrics(f).tm.tmHeight);
    return TRUE;
}

BOOL TextOutA(HDC h, int x, int y, LPCSTR text, int count) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || count < 0 || (!text && count > 0)) return FALSE;
    Scope scope(dc);
    return TextAt(dc, x, y, text, count, nullptr, true);
}

BOOL ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int* dx) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || (!text && count > 0)) return FALSE;
    Scope scope(dc);
    RECT sr{0, 0, 0, 0};
    if (rect) sr = SurfaceRect(dc, *rect);
    if (rect && (options & ETO_OPAQUE)) FillBk(dc, sr);
    if (count == 0) return TRUE;
    const int n = static_cast<int>(count);
    const bool opaqueCell = !(rect && (options & ETO_OPAQUE));
    TextPlace t;
    if (!PlaceText(dc, x, y, text, n, dx, t)) return FALSE;
    // Labels mostly fit their rectangle: then the clip to it changes nothing
    // and is not made (a clip with many holes takes long to cut).
    bool clipped = rect && (options & ETO_CLIPPED) && !InkInside(dc, t, text, n, opaqueCell, sr);
    TempClip clip(dc, clipped ? &sr : nullptr);
    PaintText(dc, t, text, n, opaqueCell);
    return TRUE;
}

// ---- DrawText ----
namespace {

struct Line {
    std::string text;
    int underline = -1;  // index of the prefixed character in text
};

void ExpandTabs(DcObj* dc, FontFace* f, std::string& s, int tabChars) {
    int tabW = std::max(1, tabChars * Metrics(f).tm.tmAveCharWidth);
    std::string out;
    for (char c : s) {
        if (c != '\t') {
            out += c;
            continue;
        }
        int w = TextWidth(dc, f, out.data(), static_cast<int>(out.size()));
        int next = (w / tabW + 1) * tabW;
        int space = std::max(1, GlyphOf(f, ' ')->advance);
        while (TextWidth(dc, f, out.data(), static_cast<int>(out.size())) + space <= next) out += ' ';
    }
    s = out;
}

// Removes '&' prefixes: answers the index of the underlined character.
int StripPrefix(std::string& s) {
    std::string out;
    int ul = -1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < s.size()) {
                ul = static_cast<int>(out.size());
            }
            continue;
        }
        out += s[i];
    }
    s = out;
    return ul;
}

int W(DcObj* dc, FontFace* f, const std::string& s) { return TextWidth(dc, f, s.data(), static_cast<int>(s.size())); }

std::string EndEllipsis(DcObj* dc, FontFace* f, const std::string& s, int width) {
    if (W(dc, f, s) <= width) return s;
    std::string base = s;
    while (!base.empty() && W(dc, f, base + "...") > width) base.pop_back();
    return base + "...";
}

std::string WordEllipsis(DcObj* dc, FontFace* f, const std::string& s, int width) {
    if (W(dc, f, s) <= width) return s;
    std::string base = s;
    while (!base.empty() && W(dc, f, base + "...") > width) {
        std::size_t sp = base.find_last_of(' ');
        base = sp == std::string::npos ? std::string() : base.substr(0, sp);
    }
    return base + "...";
}

std::string PathEllipsis(DcObj* dc, FontFace* f, const std::string& s, int width) {
    if (W(dc, f, s) <= width) return s;
    std::size_t sep = s.find_last_of("\\/");
    if (sep == std::string::npos) return EndEllipsis(dc, f, s, width);
    std::string head = s.substr(0, sep), tail = s.substr(sep);
    while (!head.empty() && W(dc, f, head + "..." + tail) > width) head.pop_back();
    return head + "..." + tail;
}

}  // namespace

int DrawTextA(HDC h, LPCSTR text, int count, LPRECT rect, UINT format) {
    GDI_LOCK;
    DcObj* dc = Dc(h);
    if (!dc || !rect || (!text && count != 0)) return 0;
    FontFace* f = FaceOf(dc);
    if (!f) return 0;
    Scope scope(dc);
    std::string all;
    if (text) all = count < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(count));
    const TEXTMETRICA& tm = Metrics(f).tm;
    // Layout runs in device units; what comes back to the caller is logical.
    int lineH = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int lineL = dc->LogicalY(lineH);
    int width = std::abs(dc->ScaleX(rect->right - rect->left));
    int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    if (tabChars == 0) tabChars = 8;

    // Split into paragraphs.
    std::vector<std::string> paras;
    if (format & DT_SINGLELINE) {
        std::string one;
        for (char c : all)
            if (c != '\r' && c != '\n') one += c;
        paras.push_back(one);
    } else {
        std::string cur;
        for (std::size_t i = 0; i < all.size(); ++i) {
            char c = all[i];
            if (c == '\r' || c == '\n') {
                paras.push_back(cur);
                cur.clear();
                if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            } else {
                cur += c;
            }
        }
        paras.push_back(cur);
    }

    std::vector<Line> lines;
    for (std::string p : paras) {
        int ul = -1;
        if (!(format & DT_NOPREFIX)) ul = StripPrefix(p);
        if (format & DT_HIDEPREFIX) ul = -1;
        if (format & DT_EXPANDTABS) ExpandTabs(dc, f, p, tabChars);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0) {
            std::size_t start = 0;
            while (start < p.size()) {
                std::size_t end = start, lastBreak = std::string::npos;
                while (end < p.size()) {
                    if (p[end] == ' ') lastBreak = end;
                    if (W(dc, f, p.substr(start, end - start + 1)) > width && end > start) break;
                    ++end;
                }
                if (end < p.size()) {
                    if (lastBreak != std::string::npos && lastBreak >= start && lastBreak > start) {
                        end = lastBreak;
                    } else if (!(format & DT_EDITCONTROL)) {
                        // A word longer than the line stays whole.
                        std::size_t sp = p.find(' ', end);
                        end = sp == std::string::npos ? p.size() : sp;
                    }
                }
                Line l;
                l.text = p.substr(start, end - start);
                while (!l.text.empty() && l.text.back() == ' ') l.text.pop_back();
                if (ul >= static_cast<int>(start) && ul < static_cast<int>(end))
                    l.underline = ul - static_cast<int>(start);
                lines.push_back(l);
                start = end;
                while (start < p.size() && p[start] == ' ') ++start;
            }
            if (p.empty()) lines.push_back(Line{});
        } else {
            Line l;
            l.text = p;
            l.underline = ul;
            lines.push_back(l);
        }
    }

    // Ellipses replace what does not fit on a line.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (Line& l : lines) {
            std::string before = l.text;
            if (format & DT_PATH_ELLIPSIS)
                l.text = PathEllipsis(dc, f, l.text, width);
            else if (format & DT_WORD_ELLIPSIS)
                l.text = WordEllipsis(dc, f, l.text, width);
            else
                l.text = EndEllipsis(dc, f, l.text, width);
            if (l.text != before && l.underline >= static_cast<int>(l.text.size()) - 3) l.underline = -1;
        }
    }

    // The caller's buffer takes the shortened text (it has room for 4 more
    // characters, as the flag asks of it).
    if ((format & DT_MODIFYSTRING) && (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) &&
        lines.size() == 1 && text) {
        std::size_t room = all.size() + 3;
        std::size_t n = std::min(lines[0].text.size(), room);
        auto* out = const_cast<char*>(text);
        std::memcpy(out, lines[0].text.data(), n);
        out[n] = 0;
    }

    int maxW = 0;
    for (const Line& l : lines) maxW = std::max(maxW, W(dc, f, l.text));
    int total = lineL * static_cast<int>(lines.size());
    if (format & DT_SINGLELINE) total = lineL;

    if (format & DT_CALCRECT) {
        rect->right = rect->left + dc->LogicalX(maxW);
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineL) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineL;
    }
    RECT clipRect = SurfaceRect(dc, *rect);
    TempClip clip(dc, (format & DT_NOCLIP) ? nullptr : &clipRect);
    UINT savedAlign = dc->st.textAlign;
    dc->st.textAlign = TA_LEFT | TA_TOP;
    for (const Line& l : lines) {
        int lw = W(dc, f, l.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + dc->LogicalX(width - lw) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - dc->LogicalX(lw);
        if (!(format & DT_PREFIXONLY)) TextAt(dc, x, y, l.text.data(), static_cast<int>(l.text.size()), nullptr, true);
        if (l.underline >= 0 && l.underline < static_cast<int>(l.text.size())) {
            int ux = x + dc->LogicalX(W(dc, f, l.text.substr(0, static_cast<std::size_t>(l.underline))));
            int uw = GlyphOf(f, static_cast<unsigned char>(l.text[static_cast<std::size_t>(l.underline)]))->advance;
            POINT p = dc->ToSurface(ux, y);
            Paint paint;
            paint.color = DcPixel(dc, dc->st.text);
            FillSpan(dc, p.y + tm.tmAscent + 1, p.x, p.x + uw, paint);
        }
        y += lineL;
        if (format & DT_SINGLELINE) break;
    }
    dc->st.textAlign = savedAlign;
    if (format & DT_SINGLELINE) {
        if (format & (DT_VCENTER | DT_BOTTOM)) return y - rect->top;
    }
    return total;
}
