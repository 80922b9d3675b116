// "Edit": single-line and multi-line text fields with selection, caret,
// alignment, limits, margins, read-only and digits-only modes, a one-step
// undo and the clipboard keys. The text is Windows-1252 with "\r\n" line
// ends; multi-line fields without horizontal scrolling wrap at words.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ControlKit.h"
#include "StdControls.h"
#include "SystemClasses.h"
#include "win/winclip.h"

namespace winsys::ctl {
namespace {

// EM_LIMITTEXT replaces this starting limit. The limit binds what goes through ReplaceSelection;
// WM_SETTEXT and the creation text are stored at any length.
constexpr size_t kDefaultLimit = 32767;

// Offsets into EditState::text, valid only until the text changes and Layout runs again.
// "ab\r\ncd" gives {0,2,4} and {4,2,6}: the break lies between start + len and next. So do the
// spaces dropped at a wrap, which is why next can exceed start + len without a line break.
struct Line {
    size_t start;  // first character
    size_t len;    // characters shown (without the line break)
    size_t next;   // first character of the next line
};

// One per window, made on WM_NCCREATE. The lines follow from the text, font, format rectangle,
// password character and style, so a change to one of these needs a Relayout before lines is read
// again. The message handlers index lines without testing for an empty list; WM_CREATE fills it
// first.
struct EditState {
    std::string text;
    size_t anchor = 0;  // the selection runs from the anchor to the caret
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    int leftMargin = 0;
    int rightMargin = 0;
    // In client coordinates: the area the text is laid out in and clipped to.
    RECT formatRect{0, 0, 0, 0};
    // Set by EM_SETRECT; while it holds, neither margins nor resizing move formatRect.
    bool customRect = false;
    int xOffset = 0;    // pixels scrolled to the left
    int firstLine = 0;  // multi-line: first line shown
    std::vector<Line> lines;
    bool focus = false;
    // True from a button press until release, loss of capture or loss of focus; mouse moves extend
    // the selection only then.
    bool tracking = false;
    bool modified = false;
    char passwordChar = 0;
    bool canUndo = false;
    // The other side of the undo step: Undo swaps it with the live text.
    std::string undoText;
    size_t undoAnchor = 0, undoCaret = 0;
    HFONT font = nullptr;
    // Set through EditSetCombo. When not null, this window gets the first look at some navigation
    // and closing keys.
    HWND combo = nullptr;
    bool vbar = false;  // made with WS_VSCROLL / WS_HSCROLL (the bars come and go)
    bool hbar = false;
};

// Null before WM_NCCREATE and once the state is dropped. A message sent to another window can lead
// to that, so callers that go on afterwards fetch the state again.
EditState* EditOf(HWND h) { return State<EditState>(h); }
bool Multi(HWND h) { return (Style(h) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND h) { return (Style(h) & ES_READONLY) != 0; }

size_t SelStart(const EditState* s) { return std::min(s->anchor, s->caret); }
size_t SelEnd(const EditState* s) { return std::max(s->anchor, s->caret); }

// What is shown: the text, or the password character for each character.
std::string Shown(const EditState* s, size_t from, size_t n) {
    // One mask character per byte keeps offsets in the shown string equal to offsets in the text,
    // so measuring and hit testing work the same for passwords.
    if (s->passwordChar) return std::string(n, s->passwordChar);
    return s->text.substr(from, n);
}

int LineH(const EditState* s) { return LineHeight(s->font); }

// ---- layout ----

void UpdateFormatRect(HWND h, EditState* s) {
    if (s->customRect) return;
    RECT rc;
    GetClientRect(h, &rc);
    rc.left += s->leftMargin;
    rc.right -= s->rightMargin;
    // Margins wider than the field leave an empty rectangle, not one turned inside out.
    if (rc.right < rc.left) rc.right = rc.left;
    if (!Multi(h)) {
        // A single line sits in the middle of the field.
        int lh = LineH(s);
        // A client height of 20 with 16-pixel lines gives top 2. With a height of 10 the top stays
        // 0 and the bottom is pushed to 16, so one full line always fits the rectangle even where
        // the window is shorter.
        int top = rc.top + std::max(0, (static_cast<int>(rc.bottom - rc.top) - lh) / 2);
        rc.top = top;
        rc.bottom = std::max<LONG>(rc.bottom, top + lh);
    }
    s->formatRect = rc;
}

// EM_SETRECT may supply a rectangle with right before left; that counts as width 0.
int FormatWidth(const EditState* s) { return std::max<int>(0, s->formatRect.right - s->formatRect.left); }

// Either way of scrolling sideways, the style or a horizontal bar asked for at creation, turns
// wrapping off.
bool Wraps(HWND h) {
    DWORD st = Style(h);
    const EditState* s = EditOf(h);
    return (st & ES_MULTILINE) && !(st & ES_AUTOHSCROLL) && !(s && s->hbar);
}

// Rebuilds all lines from the text: hard breaks split it into segments, and each segment is then
// cut to the format width if the field wraps. At least one line always results, even for empty
// text, and the starts never descend; LineOf and the code that indexes lines rely on both. The
// format rectangle must be up to date first.
void Layout(HWND h, EditState* s) {
    s->lines.clear();
    const std::string& t = s->text;
    if (!Multi(h)) {
        // Line break characters in a single-line field get no special treatment and count as part
        // of the line.
        s->lines.push_back(Line{0, t.size(), t.size()});
        return;
    }
    bool wrap = Wraps(h);
    int width = FormatWidth(s);
    size_t pos = 0;
    for (;;) {
        size_t nl = t.find('\n', pos);
        size_t hardEnd = nl == std::string::npos ? t.size() : nl;
        // The '\r' is hidden only as part of a "\r\n" pair; a lone one at the end of the text
        // stays in the shown part.
        size_t shownEnd = (hardEnd > pos && t[hardEnd - 1] == '\r' && nl != std::string::npos) ? hardEnd - 1 : hardEnd;
        size_t after = nl == std::string::npos ? t.size() : nl + 1;
        // With no width to wrap to, every character would get its own line, so the segment stays
        // whole.
        if (!wrap || width <= 0) {
            s->lines.push_back(Line{pos, shownEnd - pos, after});
        } else {
            std::string seg = Shown(s, pos, shownEnd - pos);
            std::vector<int> x = CharEdges(s->font, seg);
            size_t from = 0;
            while (true) {
                // The rest of the segment fits. Its next is set past the hard break, so the break
                // characters belong to this line.
                if (x[seg.size()] - x[from] <= width) {
                    s->lines.push_back(Line{pos + from, seg.size() - from, after});
                    break;
                }
                // With 10-pixel characters and a width of 50, "one two" fits up to 5 characters;
                // the last space before that puts the break at 4. The line shows 3 characters and
                // the next one starts at "two".
                size_t fit = from;
                while (fit < seg.size() && x[fit + 1] - x[from] <= width) ++fit;
                size_t brk = fit;
                // Break after the last space that fits; a word too long breaks where it must.
                for (size_t k = fit; k > from; --k)
                    if (seg[k - 1] == ' ' || seg[k - 1] == '\t') {
                        brk = k;
                        break;
                    }
                // Takes at least one character even if it is wider than the field; otherwise from
                // would stand still and the loop would never end.
                if (brk == from) brk = std::max(from + 1, fit);
                // Spaces at the wrap stay in the text but are not shown or measured, so they don't
                // shift centred or right-aligned lines. Tabs are kept.
                size_t shown = brk;
                while (shown > from && (seg[shown - 1] == ' ')) --shown;
                s->lines.push_back(Line{pos + from, shown - from, pos + brk});
                from = brk;
            }
        }
        // The test comes after the line is added, so text ending in a break gets a final empty
        // line for the caret: "ab\r\n" gives {0,2,4} and {4,0,4}.
        if (nl == std::string::npos) break;
        pos = after;
    }
}

int LineOf(const EditState* s, size_t i) {
    for (size_t l = 0; l + 1 < s->lines.size(); ++l)
        if (i < s->lines[l + 1].start) return static_cast<int>(l);
    return static_cast<int>(s->lines.size()) - 1;
}

// Counts whole lines only: a height of 50 with 16-pixel lines gives 3. The minimum of 1 keeps page
// moves from standing still in a very low field.
int VisibleLines(const EditState* s) {
    int lh = LineH(s);
    return std::max(1, static_cast<int>(s->formatRect.bottom - s->formatRect.top) / lh);
}

// Pixel offset of a line's text start from the format rectangle's left edge.
int AlignOffset(HWND h, const EditState* s, const Line& line) {
    DWORD st = Style(h) & (ES_CENTER | ES_RIGHT);
    if (st == ES_LEFT) return 0;
    int w = TextWidth(s->font, Shown(s, line.start, line.len));
    int room = FormatWidth(s) - w;
    // Text as wide as the field or wider starts at the left edge, and xOffset alone decides which
    // part shows.
    if (room <= 0) return 0;
    // For 40 pixels of text in a width of 100, centring gives 30 and right alignment 59. The pixel
    // held back on the right leaves room for the caret column after the last character.
    return st == ES_CENTER ? room / 2 : room - 1;
}

// Gives client coordinates, which lie outside the format rectangle when the character is scrolled
// out of view. The lines must match the current text.
POINT PosFromChar(HWND h, const EditState* s, size_t i) {
    i = std::min(i, s->text.size());
    int l = LineOf(s, i);
    const Line& line = s->lines[static_cast<size_t>(l)];
    // Offsets within a hidden line break or within spaces dropped at a wrap land just after the
    // last shown character.
    size_t col = std::min(i - line.start, line.len);
    std::vector<int> x = CharEdges(s->font, Shown(s, line.start, line.len));
    POINT p;
    p.x = s->formatRect.left + AlignOffset(h, s, line) - s->xOffset + x[col];
    p.y = s->formatRect.top + (l - s->firstLine) * LineH(s);
    return p;
}

size_t CharFromPos(HWND h, const EditState* s, int px, int py) {
    // Rounding down matters above the rectangle: 5 pixels over the top with 16-pixel lines gives
    // -1, the line before the first shown, where integer division would give 0.
    int l = Multi(h) ? s->firstLine + static_cast<int>(std::floor((py - s->formatRect.top) / double(LineH(s)))) : 0;
    // Points above or below the text pick the first or last line, so every point yields a valid
    // offset.
    l = std::clamp(l, 0, static_cast<int>(s->lines.size()) - 1);
    const Line& line = s->lines[static_cast<size_t>(l)];
    std::vector<int> x = CharEdges(s->font, Shown(s, line.start, line.len));
    int rel = px - (s->formatRect.left + AlignOffset(h, s, line) - s->xOffset);
    // Past the middle of a character counts as after it. With edges 0, 10 and 20, x = 5 gives
    // column 0 and x = 6 gives column 1.
    size_t col = 0;
    while (col < line.len && rel > (x[col] + x[col + 1]) / 2) ++col;
    return line.start + col;
}

void UpdateScrollBars(HWND h, EditState* s) {
    if (!Multi(h)) return;
    if (s->vbar) {
        // A scroll bar's highest position is its maximum less the page plus one. Ten lines with
        // four visible give range 0 to 9 and page 4, so the thumb stops at 6, the same bound
        // Scroll uses.
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      static_cast<int>(s->lines.size()) - 1,
                      static_cast<UINT>(VisibleLines(s)),
                      s->firstLine,
                      0};
        SetScrollInfo(h, SB_VERT, &si, TRUE);
    }
    if (s->hbar) {
        // Every line is measured on each call, and ScrollToCaret ends here after each selection
        // change, so long texts with a horizontal bar pay for this often.
        int widest = 0;
        for (const Line& l : s->lines) widest = std::max(widest, TextWidth(s->font, Shown(s, l.start, l.len)));
        SCROLLINFO si{
            sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, widest, static_cast<UINT>(FormatWidth(s)), s->xOffset, 0};
        SetScrollInfo(h, SB_HORZ, &si, TRUE);
    }
}

// Scrolls so that the caret shows; single lines jump a quarter of the width.
void ScrollToCaret(HWND h, EditState* s) {
    bool multi = Multi(h);
    if (multi) {
        int l = LineOf(s, s->caret), vis = VisibleLines(s);
        if (l < s->firstLine) s->firstLine = l;
        if (l >= s->firstLine + vis) s->firstLine = l - vis + 1;
        int maxFirst = std::max(0, static_cast<int>(s->lines.size()) - vis);
        s->firstLine = std::clamp(s->firstLine, 0, std::max(maxFirst, s->firstLine));
    }
    // A field that can't scroll sideways is put back to offset 0, which also clears an offset left
    // from before.
    bool hscroll = multi ? !Wraps(h) : (Style(h) & ES_AUTOHSCROLL) != 0;
    if (!hscroll) {
        s->xOffset = 0;
    } else {
        const Line& line = s->lines[static_cast<size_t>(LineOf(s, s->caret))];
        std::vector<int> x = CharEdges(s->font, Shown(s, line.start, line.len));
        int cx = x[std::min(s->caret - line.start, line.len)];
        int fw = FormatWidth(s);
        // In a width of 100, a caret at 150 under an offset of 200 gives 125, so it shows 25
        // pixels in and some text before it is visible.
        if (cx - s->xOffset < 0) s->xOffset = std::max(0, cx - fw / 4);
        // Going right, a caret at 150 with offset 0 gives 76 and shows at 74. The spare quarter
        // saves a scroll on every further character.
        if (cx - s->xOffset > fw - 1) s->xOffset = cx - fw + 1 + fw / 4;
        // Pulls the text back after deletions, so a shortened line doesn't stay scrolled out of
        // view.
        if (!multi) s->xOffset = std::clamp(s->xOffset, 0, std::max(0, x.back() + 1 - fw + fw / 4));
    }
    UpdateScrollBars(h, s);
}

// The order is fixed: the rectangle gives the width Layout wraps to, and the caret can only be
// found in fresh lines. Repainting and notifying are left to the caller.
void Relayout(HWND h, EditState* s) {
    UpdateFormatRect(h, s);
    Layout(h, s);
    ScrollToCaret(h, s);
}

// ---- painting ----

void PaintLine(HDC dc, HWND h, const EditState* s, const Line& line, int y, bool showSel, COLORREF text) {
    std::string shown = Shown(s, line.start, line.len);
    std::vector<int> x = CharEdges(s->font, shown);
    int x0 = s->formatRect.left + AlignOffset(h, s, line) - s->xOffset;
    int lh = LineH(s);
    size_t a = SelStart(s), b = SelEnd(s);
    size_t lineEnd = line.start + line.len;
    // Cuts the selection down to this line, counted from its start. For a line starting at 4 with
    // 5 characters, a selection from 2 to 6 becomes 0 to 2; a line outside the selection gets an
    // empty range.
    size_t sa = std::clamp(a, line.start, lineEnd) - line.start;
    size_t sb = std::clamp(b, line.start, lineEnd) - line.start;
    if (!showSel || sa >= sb) {
        // With both at 0 the first two pieces are empty and the last call draws the whole line in
        // the normal colour.
        sa = sb = 0;
    }
    SetBkMode(dc, TRANSPARENT);
    auto out = [&](size_t from, size_t to, COLORREF c) {
        if (from >= to) return;
        SetTextColor(dc, c);
        // The pieces are placed by edges measured on the whole line, so characters don't shift as
        // the selection grows or shrinks.
        TextOut(dc, x0 + x[from], y, shown.data() + from, static_cast<int>(to - from));
    };
    out(0, sa, text);
    if (sa < sb) {
        RECT hi{x0 + x[sa], y, x0 + x[sb], y + lh};
        FillSolid(dc, hi, GetSysColor(COLOR_HIGHLIGHT));
        out(sa, sb, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    out(sb, shown.size(), text);
    // A selected line break shows as a little highlighted cell.
    if (showSel && a <= lineEnd && b > lineEnd && line.next > lineEnd) {
        RECT hi{x0 + x.back(), y, x0 + x.back() + 4, y + lh};
        FillSolid(dc, hi, GetSysColor(COLOR_HIGHLIGHT));
    }
}

void PaintEdit(HWND h, HDC dc) {
    EditState* s = EditOf(h);
    if (!s) return;
    bool enabled = IsWindowEnabled(h) != FALSE;
    FontScope f(dc, FontOrDefault(s->font));
    // The parent is asked with the static message for read-only and disabled fields, as for a
    // label. While answering it may set the text colour in the DC, which is read back further
    // down, so this must come before GetTextColor.
    HBRUSH brush = ControlColor(h, dc, (ReadOnly(h) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    // The parent ran its own code in ControlColor and may have destroyed this window.
    s = EditOf(h);
    if (!s) return;
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, brush);
    COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    bool showSel = s->focus || (Style(h) & ES_NOHIDESEL);
    // The clip covers the text only. It is undone before the caret is drawn, since the caret may
    // stand on the rectangle's right edge.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, s->formatRect.left, s->formatRect.top, s->formatRect.right, s->formatRect.bottom);
    int lh = LineH(s);
    // One line more than the whole ones, so that a partly visible last line is drawn too; the clip
    // cuts it.
    int last = Multi(h) ? std::min<int>(static_cast<int>(s->lines.size()), s->firstLine + VisibleLines(s) + 1) : 1;
    for (int l = Multi(h) ? s->firstLine : 0; l < last; ++l)
        PaintLine(dc, h, s, s->lines[static_cast<size_t>(l)], s->formatRect.top + (l - s->firstLine) * lh, showSel,
                  text);
    RestoreDC(dc, saved);
    // The caret is part of the painted picture, not a system caret, so whatever moves it must also
    // call Redraw.
    if (s->focus && enabled) {
        // The caret: one inverted column of a line's height.
        POINT p = PosFromChar(h, s, s->caret);
        if (p.x >= s->formatRect.left - 1 && p.x <= s->formatRect.right && p.y >= s->formatRect.top &&
            p.y < s->formatRect.bottom) {
            // A caret one pixel left of the rectangle is moved onto its edge; the intersection
            // below keeps the column inside the client area.
            RECT c{std::max<LONG>(p.x, s->formatRect.left), p.y, std::max<LONG>(p.x, s->formatRect.left) + 1, p.y + lh};
            IntersectRect(&c, &c, &rc);
            InvertRect(dc, &c);
        }
    }
}

void Redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// ---- changing the text ----

void SaveUndo(EditState* s) {
    // Must run before the text is touched. There is one snapshot, and each undoable edit
    // overwrites it, so after typing a word undo takes back only the last character.
    s->undoText = s->text;
    s->undoAnchor = s->anchor;
    s->undoCaret = s->caret;
    s->canUndo = true;
}

// EN_UPDATE before the new text shows, EN_CHANGE after.
void NotifyChanged(HWND h) {
    NotifyCommand(h, EN_UPDATE);
    // The receiver of EN_UPDATE may have destroyed the window. For the same reason callers must
    // not use their state pointer after this function without fetching it again.
    if (!IsWindow(h)) return;
    UpdateWindow(h);
    NotifyCommand(h, EN_CHANGE);
}

// Whether a single line without ES_AUTOHSCROLL still fits its field.
bool Fits(HWND h, const EditState* s, const std::string& text) {
    DWORD st = Style(h);
    if (st & ES_MULTILINE) {
        // A multi-line field that can't scroll down takes only as many lines as it shows.
        if ((st & ES_AUTOVSCROLL) || s->vbar) return true;
        // The trial layout works on a copy, so the live lines and text stay as they are when the
        // answer is no.
        EditState probe = *s;
        probe.text = text;
        Layout(h, &probe);
        return static_cast<int>(probe.lines.size()) <= VisibleLines(s);
    }
    if (st & ES_AUTOHSCROLL) return true;
    std::string shown = s->passwordChar ? std::string(text.size(), s->passwordChar) : text;
    return TextWidth(s->font, shown) <= FormatWidth(s);
}

// Replaces the selection with `ins`. User edits obey the limit and the field's
// width; answers whether the text changed.
bool ReplaceSelection(HWND h, EditState* s, std::string ins, bool undoable, bool notify) {
    // Shortens the insertion to what the limit and the field allow, then stores the text, lays it
    // out, and notifies last. Read-only is not tested here; callers for user input do that.
    size_t a = SelStart(s), b = SelEnd(s);
    // Room counts the selection as already gone: limit 10, 8 characters with 3 selected leaves 5.
    // The comparison comes first because the sizes are unsigned and a text set by WM_SETTEXT may
    // already exceed the limit.
    size_t room = s->limit > s->text.size() - (b - a) ? s->limit - (s->text.size() - (b - a)) : 0;
    bool truncated = false;
    if (ins.size() > room) {
        ins.resize(room);
        truncated = true;
    }
    std::string next = s->text.substr(0, a) + ins + s->text.substr(b);
    // Drops characters from the end until the result fits. It stops at an empty insertion, so
    // deleting works even in a field whose text is already too wide.
    while (!ins.empty() && !Fits(h, s, next)) {
        ins.pop_back();
        next = s->text.substr(0, a) + ins + s->text.substr(b);
        truncated = true;
    }
    // Nothing fitted and nothing was selected, so only the refusal is reported. With a selection
    // the edit goes on and still deletes it.
    if (truncated && ins.empty() && a == b) {
        NotifyCommand(h, EN_MAXTEXT);
        return false;
    }
    if (ins.empty() && a == b) return false;
    if (undoable) SaveUndo(s);
    s->text = std::move(next);
    s->anchor = s->caret = a + ins.size();
    s->modified = true;
    Relayout(h, s);
    Redraw(h);
    if (notify) NotifyChanged(h);
    // The earlier notifications may have ended the window, so only the handle is used from here
    // on, not the state.
    if (truncated && IsWindow(h)) NotifyCommand(h, EN_MAXTEXT);
    return true;
}

void SetSelection(HWND h, EditState* s, size_t anchor, size_t caret) {
    anchor = std::min(anchor, s->text.size());
    caret = std::min(caret, s->text.size());
    // Never inside a "\r\n" pair.
    auto fix = [&](size_t i) {
        // In "a\r\nb", offset 2 becomes 1, before the pair. This keeps an edit from splitting a
        // line break.
        return (i > 0 && i < s->text.size() && s->text[i - 1] == '\r' && s->text[i] == '\n') ? i - 1 : i;
    };
    anchor = fix(anchor);
    caret = fix(caret);
    // Mouse moves within one character end here, without a repaint.
    if (anchor == s->anchor && caret == s->caret) return;
    s->anchor = anchor;
    s->caret = caret;
    // The text is unchanged, so the lines still hold and only scrolling is needed.
    ScrollToCaret(h, s);
    Redraw(h);
}

// ---- words and moves ----

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Skips spaces first, then the word: in "one two" offset 7 goes to 4, and 4 to 0. Line breaks
// count as spaces, so the move crosses lines.
size_t WordLeft(const EditState* s, size_t i) {
    while (i > 0 && IsSpace(s->text[i - 1])) --i;
    while (i > 0 && !IsSpace(s->text[i - 1])) --i;
    return i;
}

// The mirror order, word first and then spaces, lands on the start of the next word: in "one two"
// 0 goes to 4.
size_t WordRight(const EditState* s, size_t i) {
    size_t n = s->text.size();
    while (i < n && !IsSpace(s->text[i])) ++i;
    while (i < n && IsSpace(s->text[i])) ++i;
    return i;
}

// Steps over "\r\n" as one character: in "a\r\nb" offset 3 goes to 1, and NextChar takes 1 back to
// 3.
size_t PrevChar(const EditState* s, size_t i) {
    if (i == 0) return 0;
    if (i >= 2 && s->text[i - 1] == '\n' && s->text[i - 2] == '\r') return i - 2;
    return i - 1;
}

size_t NextChar(const EditState* s, size_t i) {
    size_t n = s->text.size();
    if (i >= n) return n;
    if (s->text[i] == '\r' && i + 1 < n && s->text[i + 1] == '\n') return i + 2;
    return i + 1;
}

// Goes by pixels, not by character count, so the caret keeps its horizontal place with
// proportional fonts and aligned lines. The place is read from the caret on each call; no earlier
// column is remembered.
size_t MoveVertically(HWND h, const EditState* s, int lines) {
    POINT p = PosFromChar(h, s, s->caret);
    int l = LineOf(s, s->caret) + lines;
    l = std::clamp(l, 0, static_cast<int>(s->lines.size()) - 1);
    // Aims at the middle of the target line's height. The point may lie outside the visible part,
    // which CharFromPos handles.
    return CharFromPos(h, s, p.x, s->formatRect.top + (l - s->firstLine) * LineH(s) + LineH(s) / 2);
}

// ---- clipboard ----

void Copy(HWND h, EditState* s) {
    size_t a = SelStart(s), b = SelEnd(s);
    // Masked text is never put on the clipboard, and an empty selection leaves the clipboard's
    // contents alone.
    if (a == b || s->passwordChar) return;
    std::string sel = s->text.substr(a, b - a);
    if (!OpenClipboard(h)) return;
    EmptyClipboard();
    // CF_TEXT data ends with a zero, hence the extra byte.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sel.size() + 1);
    if (g) {
        std::memcpy(GlobalLock(g), sel.c_str(), sel.size() + 1);
        GlobalUnlock(g);
        // After a successful call the system owns the memory and it must not be freed here; after
        // a failed one it is still ours.
        if (!SetClipboardData(CF_TEXT, g)) GlobalFree(g);
    }
    CloseClipboard();
}

bool Paste(HWND h, EditState* s) {
    if (ReadOnly(h) || !OpenClipboard(h)) return false;
    std::string text;
    if (HANDLE g = GetClipboardData(CF_TEXT)) {
        if (auto* p = static_cast<const char*>(GlobalLock(g))) {
            // The block size bounds the search for the end, so data without a closing zero is not
            // read past its block.
            text.assign(p, strnlen(p, GlobalSize(g)));
            GlobalUnlock(g);
        }
    }
    CloseClipboard();
    // Fetching clipboard data can make its owner render it on demand, so messages may have run in
    // the meantime.
    s = EditOf(h);
    if (!s || text.empty()) return false;
    // A single line takes the first line of what was copied.
    if (!Multi(h)) text = text.substr(0, text.find_first_of("\r\n"));
    return ReplaceSelection(h, s, text, true, true);
}

// Swaps the current text and selection with the saved ones, so a second undo brings the edit back.
void Undo(HWND h, EditState* s) {
    if (!s->canUndo) return;
    std::string t = s->text;
    size_t a = s->anchor, c = s->caret;
    s->text = s->undoText;
    s->anchor = std::min(s->undoAnchor, s->text.size());
    s->caret = std::min(s->undoCaret, s->text.size());
    s->undoText = t;
    s->undoAnchor = a;
    s->undoCaret = c;
    // Set even when the text returns to what it was before the first edit.
    s->modified = true;
    Relayout(h, s);
    Redraw(h);
    NotifyChanged(h);
}

// ---- input ----

void DeleteOrBackspace(HWND h, EditState* s, bool back) {
    if (ReadOnly(h)) {
        MessageBeep(0);
        return;
    }
    // With no selection, the neighbouring character is selected by moving the anchor, and
    // ReplaceSelection then deletes it; a "\r\n" pair goes as a whole. The undo snapshot is taken
    // after that move, so undo brings the character back selected.
    if (s->anchor == s->caret) {
        size_t other = back ? PrevChar(s, s->caret) : NextChar(s, s->caret);
        if (other == s->caret) return;
        s->anchor = other;
    }
    ReplaceSelection(h, s, std::string(), true, true);
}

// Without extend the anchor goes along with the caret, which leaves an empty selection.
void Move(HWND h, EditState* s, size_t to, bool extend) { SetSelection(h, s, extend ? s->anchor : to, to); }

// Answers true for keys it used up; the rest go to DefWindowProc. Typed characters arrive
// separately, in Char.
bool KeyDown(HWND h, EditState* s, WPARAM vk) {
    bool shift = GetKeyState(VK_SHIFT) & 0x8000, ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    bool multi = Multi(h);
    size_t a = SelStart(s), b = SelEnd(s);
    switch (vk) {
    case VK_LEFT:
        // A plain arrow first collapses a selection to its near edge and doesn't step beyond it.
        if (!shift && a != b) return Move(h, s, a, false), true;
        Move(h, s, ctrl ? WordLeft(s, s->caret) : PrevChar(s, s->caret), shift);
        return true;
    case VK_RIGHT:
        if (!shift && a != b) return Move(h, s, b, false), true;
        Move(h, s, ctrl ? WordRight(s, s->caret) : NextChar(s, s->caret), shift);
        return true;
    case VK_HOME: {
        // Home and End work on laid-out lines, so in wrapped text they stay on the visible row;
        // with Ctrl they go to the ends of the text.
        const Line& l = s->lines[static_cast<size_t>(LineOf(s, s->caret))];
        Move(h, s, ctrl ? 0 : l.start, shift);
        return true;
    }
    case VK_END: {
        const Line& l = s->lines[static_cast<size_t>(LineOf(s, s->caret))];
        Move(h, s, ctrl ? s->text.size() : l.start + l.len, shift);
        return true;
    }
    case VK_UP:
    case VK_DOWN:
        // Left unhandled, so the default procedure gets the vertical keys of a single-line field.
        if (!multi) return false;
        Move(h, s, MoveVertically(h, s, vk == VK_UP ? -1 : 1), shift);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        if (!multi) return false;
        Move(h, s, MoveVertically(h, s, (vk == VK_PRIOR ? -1 : 1) * VisibleLines(s)), shift);
        return true;
    case VK_DELETE:
        if (shift) {
            // Sent as a message, so a procedure that subclasses the field sees keyboard cuts,
            // copies and pastes as well.
            SendMessage(h, WM_CUT, 0, 0);
        } else {
            DeleteOrBackspace(h, s, false);
        }
        return true;
    case VK_INSERT:
        if (ctrl) SendMessage(h, WM_COPY, 0, 0);
        if (shift) SendMessage(h, WM_PASTE, 0, 0);
        return true;
    default:
        return false;
    }
}

void Char(HWND h, EditState* s, WPARAM wp) {
    auto ch = static_cast<unsigned char>(wp & 0xFF);
    switch (ch) {
    // Ctrl with a letter arrives as the letter's place in the alphabet: A is 1, C is 3, V is 22
    // (0x16).
    case 0x01:
        SetSelection(h, s, 0, s->text.size());
        return;  // Ctrl+A
    case 0x03:
        SendMessage(h, WM_COPY, 0, 0);
        return;  // Ctrl+C
    case 0x16:
        SendMessage(h, WM_PASTE, 0, 0);
        return;  // Ctrl+V
    case 0x18:
        SendMessage(h, WM_CUT, 0, 0);
        return;  // Ctrl+X
    case 0x1A:
        SendMessage(h, WM_UNDO, 0, 0);
        return;  // Ctrl+Z
    case 0x08:
        DeleteOrBackspace(h, s, true);
        return;
    default:
        break;
    }
    DWORD st = Style(h);
    std::string ins;
    if (ch == '\r') {
        if (!(st & ES_MULTILINE)) return;
        // Enter is stored as the full pair, which Layout, PrevChar and NextChar treat as one
        // break.
        ins = "\r\n";
    } else if (ch == '\t') {
        if (!(st & ES_MULTILINE)) return;
        ins = "\t";
    } else if (ch < 0x20 || ch == 0x7F) {
        return;
    } else {
        char c = static_cast<char>(ch);
        if (st & ES_UPPERCASE) c = static_cast<char>(std::toupper(ch));
        if (st & ES_LOWERCASE) c = static_cast<char>(std::tolower(ch));
        // The test uses the typed character, before any change of case. A refused key beeps and
        // leaves text and selection as they were.
        if ((st & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
            MessageBeep(0);
            return;
        }
        ins.assign(1, c);
    }
    // Tested only now, so that selecting all and copying by keyboard still work in a read-only
    // field.
    if (st & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(h, s, ins, true, true);
}

void MouseSelect(HWND h, EditState* s, LPARAM lp, bool extend) {
    // The signed macros are needed because captured mouse moves outside the window have negative
    // coordinates.
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    // Dragged beyond the text: it scrolls along.
    if (x < s->formatRect.left && s->xOffset > 0) s->xOffset = std::max(0, s->xOffset - 8);
    // Comes after the scroll step, since the hit test depends on xOffset.
    size_t at = CharFromPos(h, s, x, y);
    Move(h, s, at, extend);
}

// On a word it grows both ways: in "one two" a double click at offset 5 selects 4 to 7. On spaces
// it takes only those from the hit point on and stops at a line break; at the end of the text the
// selection is empty.
void SelectWordAt(HWND h, EditState* s, LPARAM lp) {
    size_t at = CharFromPos(h, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    size_t a = at, b = at;
    const std::string& t = s->text;
    if (a < t.size() && !IsSpace(t[a])) {
        while (a > 0 && !IsSpace(t[a - 1])) --a;
        while (b < t.size() && !IsSpace(t[b])) ++b;
    } else {
        while (b < t.size() && IsSpace(t[b]) && t[b] != '\r') ++b;
    }
    SetSelection(h, s, a, b);
}

// ---- messages ----

LRESULT GetLine(const EditState* s, WPARAM line, LPARAM lp) {
    auto* buf = reinterpret_cast<char*>(lp);
    if (!buf) return 0;
    // The caller passes the buffer's size in its first two bytes. It must be read before the text
    // is copied over it.
    WORD max;
    std::memcpy(&max, buf, sizeof max);
    if (line >= s->lines.size()) return 0;
    const Line& l = s->lines[line];
    size_t n = std::min<size_t>(l.len, max);
    std::memcpy(buf, s->text.data() + l.start, n);
    // The closing zero is written only if there is room, so callers must go by the returned count.
    if (n < max) buf[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT DialogCode(HWND h, LPARAM lp) {
    LRESULT r = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!Multi(h)) return r;
    // Claims all keys by default. The exceptions apply only when lp carries the key message being
    // asked about.
    r |= DLGC_WANTALLKEYS;
    // Tab, Escape and (without ES_WANTRETURN) Enter stay with the dialog.
    if (auto* m = reinterpret_cast<const MSG*>(lp); m && m->message == WM_KEYDOWN) {
        if (m->wParam == static_cast<WPARAM>(VK_TAB) || m->wParam == static_cast<WPARAM>(VK_ESCAPE) ||
            (m->wParam == static_cast<WPARAM>(VK_RETURN) && !(Style(h) & ES_WANTRETURN)))
            r &= ~DLGC_WANTALLKEYS;
    }
    return r;
}

void SetMargins(HWND h, EditState* s, WPARAM which, LPARAM lp) {
    // Half the width of "x", but at least one pixel.
    auto fromFont = [&]() { return std::max(1, TextWidth(s->font, "x") / 2); };
    // Each side is changed only if its flag is set, and each can ask for the font-based width on
    // its own.
    if (which & EC_LEFTMARGIN) s->leftMargin = LOWORD(lp) == EC_USEFONTINFO ? fromFont() : LOWORD(lp);
    if (which & EC_RIGHTMARGIN) s->rightMargin = HIWORD(lp) == EC_USEFONTINFO ? fromFont() : HIWORD(lp);
    Relayout(h, s);
    Redraw(h);
}

// Starts afresh: caret at the front, no scrolling, not modified, nothing to undo. A null text
// means empty. Notifying is left to the WM_SETTEXT handler.
void SetText(HWND h, EditState* s, const char* text) {
    s->text = text ? text : "";
    s->anchor = s->caret = 0;
    s->xOffset = 0;
    s->firstLine = 0;
    s->modified = false;
    s->canUndo = false;
    Relayout(h, s);
    Redraw(h);
}

void Scroll(HWND h, EditState* s, int lines) {
    int maxFirst = std::max(0, static_cast<int>(s->lines.size()) - VisibleLines(s));
    // Stops once the last line reaches the bottom. Callers may ask for too much, as SB_BOTTOM
    // does.
    int next = std::clamp(s->firstLine + lines, 0, maxFirst);
    // No move means no repaint and no EN_VSCROLL.
    if (next == s->firstLine) return;
    s->firstLine = next;
    UpdateScrollBars(h, s);
    Redraw(h);
    NotifyCommand(h, EN_VSCROLL);
}

// The result is in the form EM_SCROLL reports: the high word is 1 for a handled code and the low
// word is a count of lines. WM_VSCROLL discards it.
LRESULT VScroll(HWND h, EditState* s, WORD code) {
    int vis = VisibleLines(s);
    switch (code) {
    case SB_LINEUP:
        Scroll(h, s, -1);
        return 0x10001;
    case SB_LINEDOWN:
        Scroll(h, s, 1);
        return 0x10001;
    case SB_PAGEUP:
        Scroll(h, s, -vis);
        return 0x10000 | static_cast<WORD>(vis);
    case SB_PAGEDOWN:
        Scroll(h, s, vis);
        return 0x10000 | static_cast<WORD>(vis);
    case SB_TOP:
        Scroll(h, s, -s->firstLine);
        return 0x10000;
    case SB_BOTTOM:
        Scroll(h, s, static_cast<int>(s->lines.size()));
        return 0x10000;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The thumb position in the message has only 16 bits; the scroll info gives the full
        // value.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (GetScrollInfo(h, SB_VERT, &si)) Scroll(h, s, si.nTrackPos - s->firstLine);
        return 0x10000;
    }
    default:
        return 0;
    }
}

LRESULT CALLBACK EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    EditState* s = EditOf(h);
    // Some messages come before WM_NCCREATE and some may come after the state is gone; the default
    // procedure gets them.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(h, msg, wp, lp);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        s = CreateState<EditState>(h);
        if (cs->style & ES_PASSWORD) s->passwordChar = '*';
        s->vbar = (cs->style & WS_VSCROLL) != 0;
        s->hbar = (cs->style & WS_HSCROLL) != 0;
        // The name may be a resource number in place of a pointer, which must not be read as a
        // string. Layout waits for WM_CREATE.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) s->text = cs->lpszName;
        return DefWindowProc(h, msg, wp, lp);
    }
    case WM_CREATE:
    case WM_SIZE:
        Relayout(h, s);
        return 0;
    case WM_GETDLGCODE:
        return DialogCode(h, lp);
    case WM_ERASEBKGND:
        // PaintEdit fills the whole client area itself, so a separate erase would only add
        // flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (dc) PaintEdit(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_SETTEXT:
        SetText(h, s, reinterpret_cast<const char*>(lp));
        NotifyChanged(h);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<char*>(lp);
        if (!buf || wp == 0) return 0;
        // The caller's size includes the closing zero: "hello" into a buffer of 4 gives "hel" and
        // returns 3.
        size_t n = std::min<size_t>(s->text.size(), wp - 1);
        std::memcpy(buf, s->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wp);
        // Every character edge depends on the font, so the layout is redone even when no redraw is
        // asked for.
        Relayout(h, s);
        if (LOWORD(lp)) Redraw(h);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_SETFOCUS:
        s->focus = true;
        Redraw(h);
        NotifyCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        if (s->tracking) {
            // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED back into
            // this procedure.
            s->tracking = false;
            ReleaseCapture();
        }
        Redraw(h);
        NotifyCommand(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != h) SetFocus(h);
        // Taking the focus notifies the parent, whose code may have destroyed the field.
        if (!(s = EditOf(h))) return 0;
        MouseSelect(h, s, lp, (wp & MK_SHIFT) != 0);
        s->tracking = true;
        // Capture keeps moves and the release coming while the pointer is outside the window.
        SetCapture(h);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) MouseSelect(h, s, lp, true);
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        SelectWordAt(h, s, lp);
        return 0;
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lp) != h) s->tracking = false;
        return 0;
    case WM_KEYDOWN:
        // The combo gets these keys before the field; they reach KeyDown only if ComboEditKey
        // answers false.
        if (s->combo &&
            (wp == static_cast<WPARAM>(VK_UP) || wp == static_cast<WPARAM>(VK_DOWN) ||
             wp == static_cast<WPARAM>(VK_PRIOR) || wp == static_cast<WPARAM>(VK_NEXT) ||
             wp == static_cast<WPARAM>(VK_F4)) &&
            ComboEditKey(s->combo, msg, wp))
            return 0;
        if (KeyDown(h, s, wp)) return 0;
        return DefWindowProc(h, msg, wp, lp);
    case WM_SYSKEYDOWN:
        if (s->combo && (wp == static_cast<WPARAM>(VK_UP) || wp == static_cast<WPARAM>(VK_DOWN)) &&
            ComboEditKey(s->combo, msg, wp))
            return 0;
        return DefWindowProc(h, msg, wp, lp);
    case WM_CHAR:
        if (s->combo && (wp == '\r' || wp == 0x1B || wp == '\t') && ComboEditKey(s->combo, msg, wp)) return 0;
        Char(h, s, wp);
        return 0;
    case WM_MOUSEWHEEL:
        if (!Multi(h)) return DefWindowProc(h, msg, wp, lp);
        // One full notch away from the user scrolls up three lines, hence the minus sign.
        Scroll(h, s, -3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA);
        return 0;
    case WM_VSCROLL:
        return Multi(h) ? (VScroll(h, s, LOWORD(wp)), 0) : 0;
    case WM_HSCROLL: {
        if (!Multi(h) || Wraps(h)) return 0;
        SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(h, SB_HORZ, &si);
        int step = std::max(1, TextWidth(s->font, "x"));
        int fw = FormatWidth(s);
        switch (LOWORD(wp)) {
        case SB_LINELEFT:
            s->xOffset -= step;
            break;
        case SB_LINERIGHT:
            s->xOffset += step;
            break;
        case SB_PAGELEFT:
            s->xOffset -= fw;
            break;
        case SB_PAGERIGHT:
            s->xOffset += fw;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            s->xOffset = si.nTrackPos;
            break;
        default:
            return 0;
        }
        s->xOffset = std::max(0, s->xOffset);
        UpdateScrollBars(h, s);
        Redraw(h);
        NotifyCommand(h, EN_HSCROLL);
        return 0;
    }
    case WM_COPY:
        Copy(h, s);
        return 0;
    case WM_CUT:
        // Masked text is refused here too: Copy would put nothing on the clipboard, and the
        // deletion would then lose the text.
        if (ReadOnly(h) || s->anchor == s->caret || s->passwordChar) return 0;
        Copy(h, s);
        if ((s = EditOf(h))) ReplaceSelection(h, s, std::string(), true, true);
        return 0;
    case WM_PASTE:
        Paste(h, s);
        return 0;
    case WM_CLEAR:
        if (!ReadOnly(h) && s->anchor != s->caret) ReplaceSelection(h, s, std::string(), true, true);
        return 0;
    case WM_UNDO:
    case EM_UNDO: {
        // Read first, because Undo notifies the parent and the state may be gone when it returns.
        bool could = s->canUndo;
        Undo(h, s);
        return could;
    }
    case EM_CANUNDO:
        return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
        s->canUndo = false;
        return 0;
    case EM_GETSEL: {
        DWORD a = static_cast<DWORD>(SelStart(s)), b = static_cast<DWORD>(SelEnd(s));
        if (wp) *reinterpret_cast<DWORD*>(wp) = a;
        if (lp) *reinterpret_cast<DWORD*>(lp) = b;
        // The packed result has 16 bits for each end, so larger offsets are pinned to 0xFFFF; the
        // two pointers receive the full values.
        return static_cast<LRESULT>(
            MAKELONG(static_cast<WORD>(std::min<DWORD>(a, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(b, 0xFFFF))));
    }
    case EM_SETSEL: {
        auto start = static_cast<int>(wp), end = static_cast<int>(lp);
        if (start == -1) {
            SetSelection(h, s, s->caret, s->caret);  // deselects, the caret stays
        } else {
            size_t n = s->text.size();
            size_t a = static_cast<size_t>(std::max(start, 0));
            // A negative end means the end of the text, so 0 and -1 select everything. The start
            // becomes the anchor and the end the caret, even when the end comes first.
            size_t b = end < 0 ? n : static_cast<size_t>(end);
            SetSelection(h, s, std::min(a, n), std::min(b, n));
        }
        return 0;
    }
    case EM_REPLACESEL:
        ReplaceSelection(h, s, lp ? reinterpret_cast<const char*>(lp) : "", wp != 0, true);
        return 0;
    case EM_SETREADONLY: {
        LONG st = GetWindowLong(h, GWL_STYLE);
        SetWindowLong(h, GWL_STYLE,
                      wp ? (st | static_cast<LONG>(ES_READONLY)) : (st & ~static_cast<LONG>(ES_READONLY)));
        Redraw(h);
        return TRUE;
    }
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. Lowering the limit doesn't shorten text already there;
        // it only leaves no room for more.
        s->limit = wp ? static_cast<size_t>(wp) : (Multi(h) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s->limit);
    case EM_SETMARGINS:
        SetMargins(h, s, wp, lp);
        return 0;
    case EM_GETMARGINS:
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(s->leftMargin), static_cast<WORD>(s->rightMargin)));
    case EM_GETMODIFY:
        return s->modified;
    case EM_SETMODIFY:
        s->modified = wp != 0;
        return 0;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(s->lines.size());
    case EM_GETLINE:
        return GetLine(s, wp, lp);
    case EM_LINEINDEX: {
        auto line = static_cast<int>(wp);
        if (line == -1) line = LineOf(s, s->caret);
        if (line < 0 || line >= static_cast<int>(s->lines.size())) return -1;
        return static_cast<LRESULT>(s->lines[static_cast<size_t>(line)].start);
    }
    case EM_LINELENGTH: {
        // The argument is a character offset, not a line number.
        auto at = static_cast<int>(wp);
        if (at == -1) {
            // The unselected characters of the lines the selection touches.
            const Line& la = s->lines[static_cast<size_t>(LineOf(s, SelStart(s)))];
            const Line& lb = s->lines[static_cast<size_t>(LineOf(s, SelEnd(s)))];
            // For "one two" on one line with 4 to 5 selected this gives 4 + 2 = 6. The inner
            // minimum avoids an unsigned wrap when the selection ends in the hidden line break.
            return static_cast<LRESULT>((SelStart(s) - la.start) +
                                        (lb.start + lb.len - std::min(SelEnd(s), lb.start + lb.len)));
        }
        return static_cast<LRESULT>(s->lines[static_cast<size_t>(LineOf(s, static_cast<size_t>(at)))].len);
    }
    case EM_LINEFROMCHAR: {
        auto at = static_cast<int>(wp);
        return LineOf(s, at < 0 ? SelStart(s) : static_cast<size_t>(at));
    }
    case EM_GETFIRSTVISIBLELINE: {
        if (Multi(h)) return s->firstLine;
        // For a single line the answer is the first visible character, not a line.
        return static_cast<LRESULT>(CharFromPos(h, s, s->formatRect.left, s->formatRect.top));
    }
    case EM_SCROLLCARET:
        ScrollToCaret(h, s);
        Redraw(h);
        return TRUE;
    case EM_LINESCROLL:
        if (!Multi(h)) return FALSE;
        if (wp && !Wraps(h))
            s->xOffset = std::max(0, s->xOffset + static_cast<int>(wp) * std::max(1, TextWidth(s->font, "x")));
        Scroll(h, s, static_cast<int>(lp));
        // Needed for a purely sideways move, since Scroll returns early when the first line stays
        // the same.
        Redraw(h);
        return TRUE;
    case EM_SCROLL:
        return Multi(h) ? VScroll(h, s, static_cast<WORD>(wp)) : 0;
    case EM_SETPASSWORDCHAR:
        if (Multi(h)) return 0;
        // A value of 0 shows the plain text again. The style bit below is kept in step with it.
        s->passwordChar = static_cast<char>(wp);
        {
            LONG st = GetWindowLong(h, GWL_STYLE);
            SetWindowLong(h, GWL_STYLE,
                          wp ? (st | static_cast<LONG>(ES_PASSWORD)) : (st & ~static_cast<LONG>(ES_PASSWORD)));
        }
        // The mask changes the width of what is shown, so edges and scroll offset must be worked
        // out anew.
        Relayout(h, s);
        Redraw(h);
        return 0;
    case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(s->passwordChar);
    case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = s->formatRect;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (!lp) {
            s->customRect = false;
        } else {
            // Taken as given: margins are neither added nor subtracted. Passing null drops it, and
            // the Relayout below then computes the rectangle from the client area.
            s->formatRect = *reinterpret_cast<const RECT*>(lp);
            s->customRect = true;
        }
        Relayout(h, s);
        if (msg == EM_SETRECT) Redraw(h);
        return 0;
    case EM_POSFROMCHAR: {
        // An offset equal to the text's length is valid: it is the caret's place after the last
        // character.
        if (wp > s->text.size()) return -1;
        POINT p = PosFromChar(h, s, wp);
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    case EM_CHARFROMPOS: {
        size_t at = CharFromPos(h, s, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        // The low word is the character offset, the high word its line.
        return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(at), static_cast<WORD>(LineOf(s, at))));
    }
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

// The constructor only queues the definition while statics are set up; EnsureSystemClasses
// registers it later. CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive for word selection.
SystemClassRegistrar g_edit({"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, 0, IDC_IBEAM, nullptr});

}  // namespace

// Stores just the handle and takes no ownership; a null combo gives the keys back to the field.
// Does nothing if the field has no state.
void EditSetCombo(HWND edit, HWND combo) {
    if (EditState* s = EditOf(edit)) s->combo = combo;
}

}  // namespace winsys::ctl
