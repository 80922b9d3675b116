// Draws the art of the suite's resource scripts (resources/ZELK.rc,
// resources/Gliferu.rc, players/activex/ZelkAX.rc) as BMP, ICO and CUR files
// into a folder:
//
//   zelk_art <folder>              the pictures, then "art.stamp"
//   zelk_art --manifest            the manifest (id -> file) on the output
//
// Every picture is drawn here from simple shapes; resources/art/manifest.txt
// is this program's --manifest output, kept beside it.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ArtFiles.h"
#include "ArtKit.h"
#include "ToolArt.h"

using namespace zart;

namespace {

// ---------------------------------------------------------------- icons
// An icon's picture drawn at any size from a shape in the unit square.
using Shape = std::function<bool(double x, double y)>;

// Draws the tile pixel by pixel instead of with polygons, so one shape serves at 32, 16 and 11
// pixels. The shape is asked only for pixels inside the rim; ink near the tile's edge is hidden by
// the black. Pixels beyond the rounded corners are not set and keep what a new Image holds.
Image IconAt(int size, std::uint32_t tile, std::uint32_t ink, const Shape& shape) {
    Image img(size, size);
    // Half the tile's width less a quarter pixel. At size 32 it is 15.75, and the outermost pixel
    // centres lie 15.5 from the middle, so the straight edges still reach the border of the image.
    double r = size / 2.0 - 0.25;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The +0.5 samples the pixel's centre, in the unit square the shapes are written in,
            // with y growing downwards. At size 16 pixel 0 asks for 0.03125 and pixel 15 for
            // 0.96875, so the picture stays symmetric at odd and even sizes alike.
            double u = (x + 0.5) / size, v = (y + 0.5) / size;
            // A rounded tile with a dark rim, the shape in ink on it.
            double dx = std::fabs(x + 0.5 - size / 2.0), dy = std::fabs(y + 0.5 - size / 2.0);
            double corner = size * 0.18;
            // How far the pixel lies beyond the inner box where the corner arcs have their
            // centres; zero inside it. At size 32 the corner is 5.76 and the box reaches 9.99 from
            // the middle, so pixel (0, 0) has ox = oy = 5.51 and d = 7.79 and is cut off, while
            // (0, 16) has d = 5.51 and becomes rim.
            double ox = std::max(0.0, dx - (r - corner)), oy = std::max(0.0, dy - (r - corner));
            double d = std::hypot(ox, oy);
            if (d > corner) continue;
            bool rim = d > corner - 1.0 || dx > r - 1.0 || dy > r - 1.0;
            img.Set(x, y, rim ? kBlack : shape(u, v) ? ink : tile);
        }
    return img;
}

// Packs the three sizes into one icon file. Each size is drawn afresh from the shape, not scaled
// down, so a thin stroke must still cover a pixel centre at 11 pixels, where one pixel is about
// 0.09 of the square.
std::vector<std::uint8_t> Icon(std::uint32_t tile, std::uint32_t ink, const Shape& shape) {
    return zart::IcoFile({IconAt(32, tile, ink, shape), IconAt(16, tile, ink, shape), IconAt(11, tile, ink, shape)});
}

// The shapes the framework's small icons are told apart by.
const Shape kShapes[] = {
    [](double x, double y) { return std::hypot(x - 0.5, y - 0.5) < 0.26; },                            // disc
    [](double x, double y) { return std::fabs(x - 0.5) < 0.22 && std::fabs(y - 0.5) < 0.22; },         // square
    [](double x, double y) { return y > 0.25 && y < 0.78 && std::fabs(x - 0.5) < (y - 0.25) * 0.6; },  // triangle
    [](double x, double y) { return std::fabs(x - 0.5) + std::fabs(y - 0.5) < 0.3; },                  // diamond
    [](double x, double y) { return std::fabs(x - 0.5) < 0.08 || std::fabs(y - 0.5) < 0.08; },         // cross
    [](double x, double y) { return (static_cast<int>(x * 5) % 2) == 1 && y > 0.25 && y < 0.75; },     // bars
    [](double x, double y) { return std::fabs(x - y) < 0.1 || std::fabs(x + y - 1) < 0.1; },           // saltire
    [](double x, double y) {
        double d = std::hypot(x - 0.5, y - 0.5);
        return d < 0.3 && d > 0.17;
    },  // ring
};
// Tile and ink colours are paired by position: AllArt takes both with the same index, so an entry
// moved in one table must move in the other. Both tables and kShapes have eight entries, which the
// "% 8" in AllArt relies on.
const std::uint32_t kTiles[] = {kNavy, kTeal, kGreen, kMaroon, kPurple, kOlive, kGrey, kBlue};
const std::uint32_t kInks[] = {kYellow, kWhite, kAqua, kLime, kFuchsia, kWhite, kYellow, kSilver};

// The default icon stands in for a missing one: a question mark.
bool Question(double x, double y) {
    // The hook is a ring around (0.5, 0.36) with its lower left quarter taken out. The point (0.4,
    // 0.46) is 0.14 from the centre, within the ring's 0.09 to 0.2, but lies below and left of the
    // centre, so it stays tile.
    double d = std::hypot(x - 0.5, y - 0.36);
    bool hook = d < 0.2 && d > 0.09 && !(y > 0.36 && x < 0.5);
    bool stem = std::fabs(x - 0.5) < 0.06 && y > 0.5 && y < 0.64;
    bool dot = std::hypot(x - 0.5, y - 0.78) < 0.07;
    return hook || stem || dot;
}

// The combo box's drop-down arrow: a triangle pointing down on a plain tile.
Image DropArrowAt(int size) {
    Image img(size, size, kSilver);
    // The proportions follow the size, so the arrow looks alike in the three images of its icon.
    // At 32 the base runs from x 4.8 to 27.2 at y 10.24 and the tip is at (16, 22.4).
    double w = size * 0.7, top = size * 0.32, h = size * 0.38;
    double left = (size - w) / 2;
    img.Polygon({{left, top}, {left + w, top}, {size / 2.0, top + h}}, kBlack);
    return img;
}

// The program's icon: a "Z".
bool LetterZ(double x, double y) {
    bool top = y > 0.22 && y < 0.34 && x > 0.22 && x < 0.78;
    bool bottom = y > 0.66 && y < 0.78 && x > 0.22 && x < 0.78;
    // The band around a falling line: for a given y the line's x is 0.22 + (0.78 - y) * 0.56 /
    // 0.44, and points within 0.09 of it are ink. At y = 0.5 that is 0.576, so the stroke covers x
    // from 0.486 to 0.666. Its y range overlaps both bars, which leaves no gap at the joints.
    bool slash = y >= 0.3 && y <= 0.7 && std::fabs((x - 0.22) - (0.78 - y) * 0.56 / 0.44 * 1.0) < 0.09;
    return top || bottom || slash;
}

// The organizer's kinds of block and file, in the unit square.
bool LinkedBoxes(double x, double y) {
    const bool first = x > 0.15 && x < 0.45 && y > 0.18 && y < 0.45;
    const bool second = x > 0.55 && x < 0.85 && y > 0.55 && y < 0.82;
    // The bar covers y from 0.44 to 0.56 and so overlaps the first box, which ends at 0.45, and
    // the second, which starts at 0.55. Moving a box without the bar would break the joined
    // outline.
    const bool link = std::fabs(y - 0.5) < 0.06 && x > 0.3 && x < 0.7;
    return first || second || link;
}
bool Cube(double x, double y) {
    const bool front = x > 0.2 && x < 0.62 && y > 0.38 && y < 0.8;
    // The top face is the front's width sheared to the right: each row shifts by its height above
    // the front's upper edge at 0.38. At y = 0.2 the shift is 0.18 and the row spans 0.38 to 0.8.
    // The "<=" takes the row the front leaves out with its ">".
    const bool top = y > 0.2 && y <= 0.38 && x > 0.2 + (0.38 - y) && x < 0.62 + (0.38 - y);
    const bool side = x >= 0.62 && x < 0.8 && y > 0.2 + (x - 0.62) && y < 0.62 + (0.8 - x);
    return front || top || side;
}
bool Mesh(double x, double y) {
    // The triangle that clips the strokes. Without it the level line at 0.5 and the base line at
    // 0.78 would run across the whole tile. The extra 0.02 keeps part of the sloping strokes'
    // outer half.
    const bool inside = y > 0.2 && y < 0.8 && std::fabs(x - 0.5) < (y - 0.2) * 0.55 + 0.02;
    const bool edge = std::fabs(std::fabs(x - 0.5) - (y - 0.2) * 0.55) < 0.05 || std::fabs(y - 0.78) < 0.04 ||
                      std::fabs(x - 0.5) < 0.04 || std::fabs(y - 0.5) < 0.04;
    return inside && edge;
}
bool Pyramid(double x, double y) { return y > 0.2 && y < 0.8 && std::fabs(x - 0.5) < (y - 0.2) * 0.55; }
bool Landscape(double x, double y) {
    const bool sun = std::hypot(x - 0.7, y - 0.3) < 0.12;
    // A triangle with its peak at (0.4, 0.45), left of the middle so that the sun at the upper
    // right stays clear of it. At y = 0.8 its half width is 0.385, so the foot nearly reaches the
    // tile's left edge.
    const bool hill = y > 0.45 && y < 0.8 && std::fabs(x - 0.4) < (y - 0.45) * 1.1;
    return sun || hill;
}
bool Speaker(double x, double y) {
    const bool box = x > 0.2 && x < 0.35 && std::fabs(y - 0.5) < 0.12;
    // The cone starts with the box's own half height, 0.12 at x = 0.35, so the two join without a
    // step, and widens to 0.34 at x = 0.55. The wave is a piece of a ring of radius 0.25 about the
    // centre, kept only right of x = 0.6.
    const bool cone = x >= 0.35 && x < 0.55 && std::fabs(y - 0.5) < 0.12 + (x - 0.35) * 1.1;
    const double d = std::hypot(x - 0.5, y - 0.5);
    const bool wave = x > 0.6 && std::fabs(d - 0.25) < 0.04 && std::fabs(y - 0.5) < 0.2;
    return box || cone || wave;
}
bool Note(double x, double y) {
    // The factor 1.3 squeezes the disc into an upright oval: half height 0.12, half width about
    // 0.092. Its right end at 0.492 just meets the stem, which starts at 0.49, so a larger factor
    // would part the head from the stem.
    const bool head = std::hypot((x - 0.4) * 1.3, y - 0.72) < 0.12;
    const bool stem = std::fabs(x - 0.53) < 0.04 && y > 0.22 && y < 0.72;
    const bool flag = y > 0.22 && y < 0.32 && x > 0.53 && x < 0.75;
    return head || stem || flag;
}

// ---------------------------------------------------------------- cursors
// 32 x 32 monochrome: black shapes with a white rim.
struct CursorArt {
    // The drawing functions receive the whole struct because they set the hot spot as well as the
    // picture. One that sets none keeps (0, 0), the top left pixel, which suits the arrows whose
    // tip is drawn at (1, 1).
    Image img{32, 32};
    int hotX = 0, hotY = 0;
};

// The seven corners of a pointer with its tip at (x, y), 11 units wide and 18 high before scaling.
// Drawn at (1, 1) with scale 1 it covers about 1 to 12 by 1 to 19, which leaves a free column and
// row for the white rim.
void Arrow(Image& img, double x, double y, double scale) {
    img.Polygon({{x, y},
                 {x, y + 16 * scale},
                 {x + 4 * scale, y + 12 * scale},
                 {x + 7 * scale, y + 18 * scale},
                 {x + 9 * scale, y + 17 * scale},
                 {x + 6.5 * scale, y + 11 * scale},
                 {x + 11 * scale, y + 11 * scale}},
                kBlack);
}

void Thick(Image& img, int x0, int y0, int x1, int y1) {
    // Shifts the line by one pixel across and then by one pixel down. Both are needed: a shift
    // along x alone would only lengthen a level line, and a shift along y only an upright one. The
    // stroke reaches one pixel right of and below the given ends.
    for (int d = 0; d < 2; ++d) img.Line(x0 + d, y0, x1 + d, y1, kBlack), img.Line(x0, y0 + d, x1, y1 + d, kBlack);
}

// An arrow head at (x, y) pointing along (dx, dy).
void Head(Image& img, double x, double y, double dx, double dy) {
    // (px, py) is the direction turned by a quarter, along which the base is laid. The base is
    // centred on (x, y) and the tip lies 4 units ahead: at (15.5, 5) pointing up with (0, -1) the
    // tip is (15.5, 1) and the base runs from x 12 to 19. The direction should be about one unit
    // long, since its length scales the whole head.
    double px = -dy, py = dx;
    img.Polygon({{x + dx * 4, y + dy * 4}, {x + px * 3.5, y + py * 3.5}, {x - px * 3.5, y - py * 3.5}}, kBlack);
}

// Runs the drawing first and outlines it last, so the white goes around the finished silhouette
// and no later part paints over it. Outline is given kBlack as the colour to surround, so cursor
// parts have to be drawn in that colour.
CursorArt Cursor(const std::function<void(CursorArt&)>& draw) {
    CursorArt c;
    draw(c);
    c.img.Outline(kBlack, kWhite);
    return c;
}

// The hot spot of the symmetric cursors: the crossing of strokes drawn at coordinate 15. Cursors
// that point with another spot set hotX and hotY themselves or leave them at 0.
void Centre(CursorArt& c) { c.hotX = c.hotY = 15; }

// ---------------------------------------------------------------- bitmaps
Image OkButton(bool down) {
    // The tick is a short falling and a long rising stroke that share the point (29, 16), each
    // drawn three times one pixel lower to thicken it. When pressed, o moves both strokes one
    // pixel right and down together with the sunken edge.
    Image img(63, 23);
    Raised(img, down);
    int o = down ? 1 : 0;
    for (int d = 0; d < 3; ++d) img.Line(24 + o, 11 + d + o, 29 + o, 16 + d + o, kGreen);
    for (int d = 0; d < 3; ++d) img.Line(29 + o, 16 + d + o, 39 + o, 5 + d + o, kGreen);
    return img;
}

Image CancelButton(bool down) {
    Image img(63, 23);
    Raised(img, down);
    int o = down ? 1 : 0;
    // The strokes are thickened sideways, from one pixel left to one pixel right, so the cross
    // stays centred on x = 31, the middle of the 63 pixels.
    for (int d = -1; d <= 1; ++d) {
        img.Line(25 + o + d, 6 + o, 37 + o + d, 17 + o, kRed);
        img.Line(37 + o + d, 6 + o, 25 + o + d, 17 + o, kRed);
    }
    return img;
}

// A raised 63 x 23 button with a glyph drawn by `glyph` at an offset of one
// pixel when pressed.
Image GlyphButton(int w, int h, bool down, bool hot, const std::function<void(Image&, int)>& glyph) {
    // The size comes from w and h, so the same function also makes the 50 x 17 and 18 x 17 buttons
    // and those of the level view. The hot frame is laid over the edge Raised draws and must
    // follow it. The glyph is called unconditionally: an empty std::function would throw here.
    Image img(w, h);
    Raised(img, down);
    if (hot) img.Frame(0, 0, w, h, kNavy);
    glyph(img, down ? 1 : 0);
    return img;
}

// Hide: a bar with an arrow pointing down into it.
void HideGlyph(Image& img, int o) {
    // Only the horizontal place follows the button's width; the rows are fixed for a height of 23.
    // The arrow's tip ends at row 15, just above the bar at 16, and a lower button would cut the
    // bar off.
    int cx = img.w / 2 + o;
    img.Fill(cx - 8, 16 + o, cx + 9, 18 + o, kBlack);
    img.Fill(cx - 1, 4 + o, cx + 2, 10 + o, kNavy);
    img.Polygon({{cx - 5.0, 10.0 + o}, {cx + 6.0, 10.0 + o}, {cx + 0.5, 15.0 + o}}, kNavy);
}

// Clear: three text lines struck through by a red cross.
void ClearGlyph(Image& img, int o) {
    // The grey lines start at rows 6, 11 and 16 and are two pixels high. The cross is drawn after
    // them so that it strikes them through; like HideGlyph, the rows assume a height of 23.
    int cx = img.w / 2 + o;
    for (int i = 0; i < 3; ++i) img.Fill(cx - 9, 6 + i * 5 + o, cx + 10, 8 + i * 5 + o, kGrey);
    for (int d = -1; d <= 1; ++d) {
        img.Line(cx - 6 + d, 5 + o, cx + 6 + d, 17 + o, kRed);
        img.Line(cx + 6 + d, 5 + o, cx - 6 + d, 17 + o, kRed);
    }
}

// Details: chevrons pointing right (tree hidden) or left (tree shown).
void ChevronGlyph(Image& img, int o, bool left) {
    // Draws two chevrons five pixels apart, each of two lines that meet at the middle row, doubled
    // sideways by d. On the 18 x 17 button cy is 8, so they cover rows 4 to 12 and columns 5 to
    // 14. Swapping the ends of the x offsets turns the point from right to left.
    int cy = img.h / 2 + o;
    for (int k = 0; k < 2; ++k) {
        int x = 5 + k * 5 + o;
        for (int d = 0; d < 2; ++d) {
            if (left) {
                img.Line(x + 3 + d, cy - 4, x + d, cy, kBlack);
                img.Line(x + d, cy, x + 3 + d, cy + 4, kBlack);
            } else {
                img.Line(x + d, cy - 4, x + 3 + d, cy, kBlack);
                img.Line(x + 3 + d, cy, x + d, cy + 4, kBlack);
            }
        }
    }
}

// Refresh totals: a sum sign followed by an arrow pointing right.
void TotalsGlyph(Image& img, int o) {
    // The columns are counted from the left edge and end at the arrow's tip at 42, or 43 when
    // pressed, so the button has to be wider than that; it is used at 50 x 17. Only the rows
    // follow the height.
    int cy = img.h / 2 + o;
    img.Line(8 + o, cy - 5, 16 + o, cy - 5, kBlack);
    img.Line(8 + o, cy - 5, 13 + o, cy, kBlack);
    img.Line(13 + o, cy, 8 + o, cy + 5, kBlack);
    img.Line(8 + o, cy + 5, 16 + o, cy + 5, kBlack);
    img.Fill(22 + o, cy - 1, 36 + o, cy + 1, kNavy);
    img.Polygon({{36.0 + o, cy - 4.0}, {36.0 + o, cy + 4.0}, {42.0 + o, cy + 0.0}}, kNavy);
}

// A small cross that removes an entry.
void CrossGlyph(Image& img, int o) {
    // The strokes run from -4 to +3 about the centre and are doubled to the right, which makes the
    // cross nine columns wide and eight rows high. The press offset is already part of cx and cy.
    int cx = img.w / 2 + o, cy = img.h / 2 + o;
    for (int d = 0; d < 2; ++d) {
        img.Line(cx - 4 + d, cy - 4, cx + 3 + d, cy + 3, kMaroon);
        img.Line(cx + 3 + d, cy - 4, cx - 4 + d, cy + 3, kMaroon);
    }
}

// The frame-loop buttons of the status bar, 38 x 19: normal, hot, checked, checked and hot.
Image LoopButton(int state, const std::function<void(Image&, std::uint32_t)>& glyph) {
    Image img(38, 19);
    // States 2 and 3 are the checked ones, 1 and 3 those under the mouse. Checking changes the
    // tile and the mouse changes the frame and the glyph's colour, so the two can be told apart
    // when combined. The glyph gets a colour and no offset, so it does not move when checked.
    bool checked = state >= 2, hot = state == 1 || state == 3;
    img.Fill(0, 0, 38, 19, checked ? kGrey : kSilver);
    img.Frame(0, 0, 38, 19, hot ? kWhite : kBlack);
    glyph(img, hot ? kNavy : kBlack);
    return img;
}
// The loop glyphs are drawn in fixed coordinates for the 38 x 19 button: the tip at row 9.5 is
// half its height. They do not adapt to another size, which is why the 19 x 19 buttons have glyphs
// of their own.
void PlayGlyph(Image& img, std::uint32_t c) { img.Polygon({{15, 4}, {15, 15}, {24, 9.5}}, c); }
void PauseGlyph(Image& img, std::uint32_t c) { img.Fill(14, 4, 17, 15, c), img.Fill(21, 4, 24, 15, c); }
void RewindGlyph(Image& img, std::uint32_t c) {
    img.Fill(12, 4, 14, 15, c), img.Polygon({{24, 4}, {24, 15}, {15, 9.5}}, c);
}
void StepGlyph(Image& img, std::uint32_t c) {
    img.Polygon({{14, 4}, {14, 15}, {22, 9.5}}, c), img.Fill(23, 4, 25, 15, c);
}

// The preferences pages' check boxes, 12 x 12.
Image CheckBox(bool ticked, bool hot) {
    // The mouse lights only the tile. The two frames take up the outer two pixels on each side,
    // and the tick, columns 3 to 8 and rows 4 to 8, stays within what is left.
    Image img(12, 12, hot ? kWhite : kSilver);
    img.Frame(0, 0, 12, 12, kGrey);
    img.Frame(1, 1, 11, 11, kBlack);
    if (ticked)
        for (int d = 0; d < 2; ++d) img.Line(3, 5 + d, 5, 7 + d, kBlack), img.Line(5, 7 + d, 8, 4 + d, kBlack);
    return img;
}

// The splash: a large yellow Z on navy inside a double frame, 400 x 400.
Image Splash() {
    Image img(400, 400, kNavy);
    img.Frame(8, 8, 392, 392, kYellow);
    img.Frame(14, 14, 386, 386, kSilver);
    // One closed outline of ten corners, walked clockwise from the top left. The slanted part is
    // 60 pixels wide on each row: from 240 to 300 at y = 130 and from 100 to 160 at y = 270. The
    // corners must keep this order or the outline crosses itself.
    img.Polygon({{100, 90},
                 {300, 90},
                 {300, 130},
                 {160, 270},
                 {300, 270},
                 {300, 310},
                 {100, 310},
                 {100, 270},
                 {240, 130},
                 {100, 130}},
                kYellow);
    // A broken line under the letter: 14 dashes of 10 pixels with gaps of 10, the first at x = 60
    // and the last at 320.
    for (int x = 60; x < 340; x += 20) img.Fill(x, 350, x + 10, 356, kSilver);
    return img;
}

// The two arrows mirror each other about the 8 pixel width: the left one's base at 5.5 and tip at
// 2 become 2.5 and 6. Pressing darkens the tile and leaves the arrow where it is.
Image Spin(bool left, bool pressed) {
    Image img(8, 11, pressed ? kGrey : kSilver);
    img.Frame(0, 0, 8, 11, kBlack);
    if (left)
        img.Polygon({{5.5, 2.5}, {5.5, 8.5}, {2, 5.5}}, kBlack);
    else
        img.Polygon({{2.5, 2.5}, {2.5, 8.5}, {6, 5.5}}, kBlack);
    return img;
}

// An arrow of the grid setup's resize pad: a triangle pointing along
// (dx, dy) on a tile; the hover state lights the tile, the pressed one sinks
// it.
Image PadArrow(int w, int h, int dx, int dy, int state) {
    // State 0 is normal, 1 under the mouse and 2 pressed. PadArt's ids and the kStates suffixes
    // follow the same order, so the three have to be changed together.
    const std::uint32_t tile = state == 1 ? kWhite : (state == 2 ? kGrey : kSilver);
    Image img(w, h, tile);
    img.Frame(0, 0, w, h, state == 2 ? kBlack : kGrey);
    const double cx = w / 2.0, cy = h / 2.0;
    // Half the tile's extent along the arrow and across it, each less a margin of 2 pixels. For 21
    // x 12 pointing up (0, -1) they are 4 and 8.5: the tip is (10.5, 2) and the base corners are
    // (19, 10) and (2, 10). The formulas expect one of dx and dy to be 1 or -1 and the other 0.
    const double along = (dx != 0 ? w : h) / 2.0 - 2.0, across = (dx != 0 ? h : w) / 2.0 - 2.0;
    const double tipX = cx + dx * along, tipY = cy + dy * along;
    const double backX = cx - dx * along, backY = cy - dy * along;
    img.Polygon({{tipX, tipY}, {backX - dy * across, backY + dx * across}, {backX + dy * across, backY - dx * across}},
                state == 2 ? kWhite : kNavy);
    return img;
}

// A toolbar toggle of the sound page and the time manager: 0 normal, 1 under
// the mouse, 2 checked (sunken), 3 checked under the mouse; the glyph in
// black, navy under the mouse.
Image ToolToggle(int w, int h, int state, const std::function<void(Image&, std::uint32_t)>& glyph) {
    // The glyph is told its colour but not whether the button is sunken, so one that should move
    // with the press must bring its own offset, as the time manager's words do. The glyph is
    // called in each state and must not be empty.
    Image img(w, h);
    Raised(img, state >= 2);
    if (state == 1 || state == 3) img.Frame(0, 0, w, h, kNavy);
    glyph(img, state == 1 || state == 3 ? kNavy : kBlack);
    return img;
}
// The preview's play and pause, 19 x 19.
void SmallPlayGlyph(Image& img, std::uint32_t c) { img.Polygon({{6, 4}, {6, 15}, {14, 9.5}}, c); }
void SmallPauseGlyph(Image& img, std::uint32_t c) { img.Fill(5, 4, 8, 15, c), img.Fill(11, 4, 14, 15, c); }
// A square of 9 x 9 pixels, from 5 to 14, which leaves 5 pixels on each side of a 19 x 19 button.
void StopGlyph(Image& img, std::uint32_t c) { img.Fill(5, 5, 14, 14, c); }
// A cross-hair: the pick and file buttons, 19 x 19.
void CrossHairGlyph(Image& img, std::uint32_t c) {
    // Both lines pass through 9, the middle pixel of 19, and the frame from 6 to 13 is centred on
    // the same pixel, so the figure is symmetric only at that size.
    img.Line(9, 3, 9, 15, c), img.Line(3, 9, 15, 9, c);
    img.Frame(6, 6, 13, 13, c);
}
// A hand, the pan mode, 17 x 17: four fingers over a palm.
void HandGlyph(Image& img, std::uint32_t c) {
    // The fingers are one pixel wide with a gap of one, at columns 4, 6, 8 and 10. The two outer
    // ones start at row 5 and the inner ones at row 3; all end at row 9, where the palm begins.
    for (int f = 0; f < 4; ++f) img.Fill(4 + 2 * f, 3 + (f == 0 || f == 3 ? 2 : 0), 5 + 2 * f, 9, c);
    img.Fill(4, 9, 12, 14, c);
}
// A magnifier, the zoom mode, 17 x 17.
void MagnifierGlyph(Image& img, std::uint32_t c) {
    img.Frame(3, 3, 10, 10, c);
    for (int d = 0; d < 2; ++d) img.Line(9 + d, 10, 13 + d, 14, c);
}

// ---------------------------------------------------------------- the list
struct Art {
    // One entry of the list: what the manifest prints and, in make, how the file's bytes are
    // produced. Nothing is drawn until make is called, so listing the art costs no drawing. The id
    // alone does not identify an entry: 610 is a bitmap in both ZELK and Gliferu, and 673 is a
    // cursor as well as a bitmap.
    const char* module;  // "ZELK", "Gliferu" or "ZelkAX"
    const char* type;    // BITMAP, ICON, CURSOR
    int id;
    std::string file;
    std::string shows;
    std::function<std::vector<std::uint8_t>()> make;
};

// Builds for instance "ico_0010_frame.ico" from "ico", 10, "frame" and "ico". The module is not
// part of the name though all files go into one folder, so entries of two modules that share a
// kind and an id need different words: bitmap 610 is "clear_up" in one and "check_empty" in the
// other. Text beyond 95 characters is cut, the extension first.
std::string Name(const char* kind, int id, const char* what, const char* ext) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s_%04d_%s.%s", kind, id, what, ext);
    return buf;
}

// Builds the list in the order the manifest is printed and the files are written. The drawing
// functions run after this function has returned, so whatever they use from its local tables must
// be captured by value; a captured reference would dangle.
std::vector<Art> AllArt() {
    std::vector<Art> list;
    // Wraps a drawing into an entry whose make draws the image and turns it into BMP bytes. bpp
    // goes through to BmpFile and stays 0 unless the caller gives one, as the resize pad does with
    // 4 and the ghost pattern with 1.
    auto bitmap = [&](const char* module, int id, const char* what, const char* shows, std::function<Image()> f,
                      int bpp = 0) {
        list.push_back(
            {module, "BITMAP", id, Name("bmp", id, what, "bmp"), shows, [f, bpp] { return zart::BmpFile(f(), bpp); }});
    };
    auto icon = [&](const char* module, int id, const char* what, const char* shows, std::uint32_t tile,
                    std::uint32_t ink, Shape shape) {
        list.push_back({module, "ICON", id, Name("ico", id, what, "ico"), shows,
                        [tile, ink, shape] { return Icon(tile, ink, shape); }});
    };
    // Cursors are listed for the ZELK module only. The hot spot is read after Cursor has run the
    // drawing, because the drawing is what sets it.
    auto cursor = [&](int id, const char* what, const char* shows, std::function<void(CursorArt&)> draw) {
        list.push_back({"ZELK", "CURSOR", id, Name("cur", id, what, "cur"), shows, [draw] {
                            CursorArt c = Cursor(draw);
                            return zart::CurFile(c.img, c.hotX, c.hotY);
                        }});
    };

    // ---- the program's own resources
    icon("ZELK", 10, "frame", "the main frame's icon: a yellow Z on navy", kNavy, kYellow, LetterZ);
    icon("ZELK", 532, "program", "the program's icon: a yellow Z on navy", kNavy, kYellow, LetterZ);
    icon("ZELK", 379, "schematic", "the schematic editor's image list icon: two boxes and a link, white on teal", kTeal,
         kWhite, [](double x, double y) {
             const bool first = x > 0.12 && x < 0.42 && y > 0.15 && y < 0.40;
             const bool second = x > 0.58 && x < 0.88 && y > 0.60 && y < 0.85;
             // A slanted band from the first box's lower right corner (0.42, 0.40) to the second's
             // upper left (0.58, 0.60); 0.16 / 0.20 is its run per unit of y. If either box moves,
             // these numbers have to move with it.
             const bool link = std::fabs((x - 0.42) - (y - 0.40) * (0.16 / 0.20)) < 0.05 && x >= 0.42 && x <= 0.58;
             return first || second || link;
         });
    bitmap("ZELK", 617, "cancel_down", "Cancel button pressed: a red cross, sunken", [] { return CancelButton(true); });
    bitmap("ZELK", 618, "cancel_up", "Cancel button: a red cross, raised", [] { return CancelButton(false); });
    bitmap("ZELK", 619, "ok_up", "OK button: a green tick, raised", [] { return OkButton(false); });
    bitmap("ZELK", 620, "ok_down", "OK button pressed: a green tick, sunken", [] { return OkButton(true); });
    bitmap("ZELK", 610, "clear_up", "Clear Log button: struck-through lines, raised",
           [] { return GlyphButton(63, 23, false, false, ClearGlyph); });
    bitmap("ZELK", 611, "clear_down", "Clear Log button pressed: struck-through lines, sunken",
           [] { return GlyphButton(63, 23, true, false, ClearGlyph); });
    bitmap("ZELK", 613, "hide_up", "Hide Log button: an arrow down onto a bar, raised",
           [] { return GlyphButton(63, 23, false, false, HideGlyph); });
    bitmap("ZELK", 614, "hide_down", "Hide Log button pressed: an arrow down onto a bar, sunken",
           [] { return GlyphButton(63, 23, true, false, HideGlyph); });
    // The grid setup's resize pad: eight arrows in three states each.
    struct PadArt {
        // The ids for normal, under the mouse and pressed, in the order of PadArrow's states. The
        // direction is where the arrow points, so the "in" buttons have the opposite one of the
        // "out" buttons on the same side: top out is (0, -1), top in is (0, 1).
        int ids[3];
        const char* what;
        const char* shows;
        int w, h, dx, dy;
    };
    static const PadArt kPad[] = {
        {{650, 676, 677}, "pad_top_out", "resize pad: add a row at the top", 21, 12, 0, -1},
        {{652, 670, 671}, "pad_bottom_out", "resize pad: add a row at the bottom", 21, 13, 0, 1},
        {{654, 672, 673}, "pad_left_out", "resize pad: add a column on the left", 12, 21, -1, 0},
        {{653, 674, 675}, "pad_right_out", "resize pad: add a column on the right", 13, 21, 1, 0},
        {{656, 684, 685}, "pad_top_in", "resize pad: remove the top row", 11, 8, 0, 1},
        {{655, 678, 679}, "pad_bottom_in", "resize pad: remove the bottom row", 11, 7, 0, -1},
        {{657, 680, 681}, "pad_left_in", "resize pad: remove the left column", 8, 11, 1, 0},
        {{658, 682, 683}, "pad_right_in", "resize pad: remove the right column", 7, 11, -1, 0},
    };
    static const char* const kStates[3] = {"", "_hot", "_down"};
    static const char* const kStateTexts[3] = {"", ", under the mouse", ", pressed"};
    for (const PadArt& a : kPad)
        for (int st = 0; st < 3; ++st) {
            // These strings live only for one pass of the loop. That is enough, since bitmap
            // copies the description and builds the file name from the other before it returns.
            const std::string name = std::string(a.what) + kStates[st];
            const std::string shows = std::string(a.shows) + kStateTexts[st];
            const PadArt art = a;
            bitmap(
                "ZELK", a.ids[st], name.c_str(), shows.c_str(),
                [art, st] { return PadArrow(art.w, art.h, art.dx, art.dy, st); }, 4);
        }
    // The sound page's preview, stop and pick buttons, 19 x 19.
    const struct {
        int id;
        const char* what;
        const char* shows;
        int state;
        // May be null, for the two entries that show a bare tile. A null pointer must not reach
        // ToolToggle, which calls its glyph without a test.
        void (*glyph)(Image&, std::uint32_t);
    } kSoundButtons[] = {
        {1194, "sound_play", "sound preview: play", 0, SmallPlayGlyph},
        {1195, "sound_play_hot", "sound preview: play, under the mouse", 1, SmallPlayGlyph},
        {1192, "sound_pause", "sound preview playing: pause", 2, SmallPauseGlyph},
        {1193, "sound_pause_hot", "sound preview playing: pause, under the mouse", 3, SmallPauseGlyph},
        {1196, "sound_stop", "sound preview: stop", 0, StopGlyph},
        {1197, "sound_stop_hot", "sound preview: stop, under the mouse", 1, StopGlyph},
        {1199, "sound_stop_checked", "sound preview: a plain grey square", 2, nullptr},
        {1198, "sound_stop_checked_hot", "sound preview: a plain grey square, under the mouse", 3, nullptr},
        {1158, "pick", "pick or choose: a cross-hair", 0, CrossHairGlyph},
        {1159, "pick_hot", "pick or choose: a cross-hair, under the mouse", 1, CrossHairGlyph},
        {1160, "pick_checked", "picking: a cross-hair, sunken", 2, CrossHairGlyph},
    };
    for (const auto& b : kSoundButtons)
        bitmap("Gliferu", b.id, b.what, b.shows, [b] {
            // The lambda around the pointer gives ToolToggle something to call even when the glyph
            // is null. Both lambdas copy b, whose table is gone by the time the picture is drawn.
            return ToolToggle(19, 19, b.state, [b](Image& img, std::uint32_t c) {
                if (b.glyph) b.glyph(img, c);
            });
        });
    // The time manager's toolbar: Add TimeLine and the three scales (66 x
    // 17, a word), pan and zoom (17 x 17, a glyph), four states each.
    const char* const kToolStates[4] = {"", "_hot", "_checked", "_checked_hot"};
    const char* const kToolStateTexts[4] = {"", ", under the mouse", ", checked", ", checked, under the mouse"};
    const struct {
        // The first of four consecutive ids, one per state: 1200 stands for normal and 1203 for
        // checked under the mouse, and the next row starts at 1204. A row whose ids have gaps
        // cannot use this table.
        int first;
        const char* what;
        const char* shows;
        const char* word;
    } kTimeWords[] = {{1200, "time_add_line", "Add TimeLine: the words ADD LINE", "ADD LINE"},
                      {1204, "time_minutes", "time scale in minutes: MIN", "MIN"},
                      {1208, "time_milliseconds", "time scale in milliseconds: MS", "MS"},
                      {1212, "time_seconds", "time scale in seconds: SEC", "SEC"}};
    for (const auto& t : kTimeWords)
        for (int st = 0; st < 4; ++st) {
            const std::string word = t.word;
            bitmap("Gliferu", t.first + st, (std::string(t.what) + kToolStates[st]).c_str(),
                   (std::string(t.shows) + kToolStateTexts[st]).c_str(), [word, st] {
                       // The word moves by one pixel in the two checked states. The shift has to
                       // come from here, because ToolToggle hands its glyph the colour alone.
                       return ToolToggle(66, 17, st, [word, st](Image& img, std::uint32_t c) {
                           Word(img, word, c, st >= 2 ? 1 : 0);
                       });
                   });
        }
    const struct {
        // Written out one by one in the order of ToolToggle's states, as the magnifier's fourth
        // id, 845, does not follow its first three.
        int ids[4];
        const char* what;
        const char* shows;
        void (*glyph)(Image&, std::uint32_t);
    } kTimeGlyphs[] = {{{877, 878, 879, 880}, "time_pan", "Pan TimeLines: a hand", HandGlyph},
                       {{893, 894, 895, 845}, "time_zoom", "Zoom TimeLines: a magnifier", MagnifierGlyph}};
    for (const auto& t : kTimeGlyphs)
        for (int st = 0; st < 4; ++st) {
            auto glyph = t.glyph;
            bitmap("Gliferu", t.ids[st], (std::string(t.what) + kToolStates[st]).c_str(),
                   (std::string(t.shows) + kToolStateTexts[st]).c_str(),
                   [glyph, st] { return ToolToggle(17, 17, st, glyph); });
        }
    bitmap("ZELK", 582, "splash", "the splash: a large yellow Z on navy in a double frame", [] { return Splash(); });
    cursor(104, "default", "the 3D layout's default arrow", [](CursorArt& c) { Arrow(c.img, 1, 1, 1.0); });
    // The hot spot stays at the arrow's corner. The square, two nested frames that make a line of
    // two pixels, starts at (16, 18), right of the pointer, so their rims do not merge.
    cursor(331, "can_take", "arrow with a small square: the tool can take what is under it", [](CursorArt& c) {
        Arrow(c.img, 1, 1, 1.0);
        c.img.Frame(16, 18, 26, 28, kBlack);
        c.img.Frame(17, 19, 25, 27, kBlack);
    });
    cursor(332, "move", "four arrows: Move", [](CursorArt& c) {
        Centre(c);
        Thick(c.img, 15, 5, 15, 25), Thick(c.img, 5, 15, 25, 15);
        // The four heads end at 1 and 30 on their axes, which leaves room inside the 32 pixels for
        // the white rim that Cursor adds afterwards.
        Head(c.img, 15.5, 5, 0, -1), Head(c.img, 15.5, 26, 0, 1), Head(c.img, 5, 15.5, -1, 0),
            Head(c.img, 26, 15.5, 1, 0);
    });
    cursor(333, "scale", "a box with a diagonal arrow: Scale", [](CursorArt& c) {
        Centre(c);
        c.img.Frame(6, 12, 20, 26, kBlack);
        Thick(c.img, 12, 19, 23, 8);
        Head(c.img, 24, 7, 0.7, -0.7);
    });
    cursor(334, "rotate", "a circular arrow: Rotate", [](CursorArt& c) {
        Centre(c);
        // Stamps 2 x 2 blocks along a circle of radius 9. y is subtracted, so the angle runs
        // counter-clockwise on the screen, from the upper right round to the lower right, and the
        // gap is on the right. The head sits at the arc's start, where 30 degrees gives the block
        // at (22, 11).
        for (int a = 30; a < 320; a += 2) {
            double t = a * 3.14159265 / 180;
            c.img.Fill(15 + static_cast<int>(9 * std::cos(t)), 15 - static_cast<int>(9 * std::sin(t)),
                       17 + static_cast<int>(9 * std::cos(t)), 17 - static_cast<int>(9 * std::sin(t)), kBlack);
        }
        Head(c.img, 23, 9, 0.2, -1);
    });
    cursor(352, "zoom", "a magnifying glass: camera zoom", [](CursorArt& c) {
        // The hot spot is the middle of the lens, not of the cursor: the circle below is stamped
        // around the same 11, so the two belong together. Steps of 3 degrees at radius 7 advance
        // about 0.37 pixels, which leaves no holes in the ring.
        c.hotX = c.hotY = 11;
        for (int a = 0; a < 360; a += 3) {
            double t = a * 3.14159265 / 180;
            c.img.Fill(11 + static_cast<int>(7 * std::cos(t)), 11 + static_cast<int>(7 * std::sin(t)),
                       13 + static_cast<int>(7 * std::cos(t)), 13 + static_cast<int>(7 * std::sin(t)), kBlack);
        }
        Thick(c.img, 17, 17, 26, 26), Thick(c.img, 18, 17, 27, 26);
    });
    cursor(353, "roll", "a curved arrow over a bar: Roll", [](CursorArt& c) {
        Centre(c);
        // Only the upper part of the circle, from 20 to 158 degrees. The head goes on the right
        // end, where the arc starts near (24, 15), and points down along it.
        for (int a = 20; a < 160; a += 2) {
            double t = a * 3.14159265 / 180;
            c.img.Fill(15 + static_cast<int>(10 * std::cos(t)), 18 - static_cast<int>(10 * std::sin(t)),
                       17 + static_cast<int>(10 * std::cos(t)), 20 - static_cast<int>(10 * std::sin(t)), kBlack);
        }
        Head(c.img, 25, 15, 0.3, 1);
        c.img.Fill(8, 23, 24, 25, kBlack);
    });
    cursor(354, "dolly", "up and down arrows with a bar: Dolly", [](CursorArt& c) {
        Centre(c);
        Thick(c.img, 15, 5, 15, 25);
        Head(c.img, 15.5, 5, 0, -1), Head(c.img, 15.5, 26, 0, 1);
        c.img.Fill(9, 15, 23, 17, kBlack);
    });
    cursor(355, "orbit1", "an orbit with one moon: Orbit, first option", [](CursorArt& c) {
        Centre(c);
        // A flat ellipse, 12 pixels to each side and 6 up and down, one pixel thick. Near its ends
        // a step of 2 degrees moves less than half a pixel, so the line stays closed. The moon is
        // placed on its right end.
        for (int a = 0; a < 360; a += 2) {
            double t = a * 3.14159265 / 180;
            c.img.Set(15 + static_cast<int>(12 * std::cos(t)), 15 + static_cast<int>(6 * std::sin(t)), kBlack);
        }
        c.img.Disc(16, 16, 3, kBlack);
        c.img.Disc(27.5, 16, 2.5, kBlack);
    });
    cursor(356, "fov", "a wedge of view: camera field of view", [](CursorArt& c) {
        Centre(c);
        Thick(c.img, 5, 15, 26, 6), Thick(c.img, 5, 15, 26, 24);
        c.img.Disc(6, 16, 2.5, kBlack);
    });
    cursor(357, "pan", "a cross of arrows in a square: camera pan", [](CursorArt& c) {
        Centre(c);
        c.img.Frame(4, 4, 28, 28, kBlack);
        Thick(c.img, 15, 8, 15, 22), Thick(c.img, 8, 15, 22, 15);
        // The heads' tips end at 4 and 27, on the sides of the square, so the arrows seem to push
        // against it. Changing the square means moving the heads too.
        Head(c.img, 15.5, 8, 0, -1), Head(c.img, 15.5, 23, 0, 1), Head(c.img, 8, 15.5, -1, 0),
            Head(c.img, 23, 15.5, 1, 0);
    });
    cursor(365, "orbit2", "an orbit with two moons: Orbit, second option", [](CursorArt& c) {
        Centre(c);
        for (int a = 0; a < 360; a += 2) {
            double t = a * 3.14159265 / 180;
            c.img.Set(15 + static_cast<int>(12 * std::cos(t)), 15 + static_cast<int>(6 * std::sin(t)), kBlack);
        }
        c.img.Disc(16, 16, 3, kBlack);
        c.img.Disc(27.5, 16, 2.5, kBlack);
        // The second moon lies as far left of the body's centre at 16 as the first lies right of
        // it: 11.5 pixels each way. The rest matches orbit1 and should be changed there as well.
        c.img.Disc(4.5, 16, 2.5, kBlack);
    });
    cursor(366, "top_edge", "an arrow up to a bar: move a top edge", [](CursorArt& c) {
        Centre(c);
        c.img.Fill(6, 6, 26, 8, kBlack);
        Thick(c.img, 15, 12, 15, 26);
        // The head's base at row 12 puts its tip at row 8, right at the lower side of the bar.
        // bottom_edge does the same upside down: base at 20, tip at 24, where its bar begins.
        Head(c.img, 15.5, 12, 0, -1);
    });
    cursor(367, "bottom_edge", "an arrow down to a bar: move a bottom edge", [](CursorArt& c) {
        Centre(c);
        c.img.Fill(6, 24, 26, 26, kBlack);
        Thick(c.img, 15, 5, 15, 19);
        Head(c.img, 15.5, 20, 0, 1);
    });
    cursor(673, "pick", "a cross hair in a circle: pick a breakpoint", [](CursorArt& c) {
        Centre(c);
        for (int a = 0; a < 360; a += 2) {
            double t = a * 3.14159265 / 180;
            // lround instead of a plain cast, which cuts towards zero: at 10 degrees 9 * cos is
            // 8.86, which rounds to 9 but would be cut to 8. Cutting would leave single pixels
            // sticking out at the four ends of a ring that is only one pixel thick.
            c.img.Set(15 + static_cast<int>(std::lround(9 * std::cos(t))),
                      15 + static_cast<int>(std::lround(9 * std::sin(t))), kBlack);
        }
        c.img.Line(15, 2, 15, 28, kBlack), c.img.Line(2, 15, 28, 15, kBlack);
    });

    // ---- the resource module
    icon("Gliferu", 374, "default", "the default icon: a question mark", kSilver, kBlack, Question);
    // The order matters more than the numbers: an icon's look follows from its position, so
    // inserting or moving an id changes the picture of the icons after it. Add new ids at the end.
    const int smallIcons[] = {373, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,  206,  207, 208,
                              209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 376, 375,  380,  382, 383,
                              384, 385, 386, 387, 390, 389, 388, 392, 393, 526, 532, 533,  539,  949, 952,
                              950, 953, 534, 951, 963, 961, 960, 962, 964, 966, 965, 1011, 1122, 1156};
    // Position in the list, from which shape and tile are worked out: n = 9 gives shape 1 on tile
    // (1 + 9) % 8 = 2. The pairs are distinct for n from 0 to 63, which covers the 59 ids here; n
    // = 64 would give shape 0 on tile 0 again, the same as n = 0.
    int n = 0;
    for (int id : smallIcons) {
        if (id == 393) {
            list.push_back({"Gliferu", "ICON", id, Name("ico", id, "drop_arrow", "ico"),
                            "the combo box's drop-down arrow (small image 39): a black triangle pointing down", [] {
                                return zart::IcoFile({DropArrowAt(32), DropArrowAt(16), DropArrowAt(11)});
                            }});
            // The drop arrow uses up its position although it has no shape or tile, so the icons
            // after it keep the look that their place in the list gives them.
            ++n;
            continue;
        }
        // A tile colour and a shape per icon, so that no two look alike.
        int shape = n % 8, tile = (n / 8 + n) % 8;
        char shows[80];
        std::snprintf(shows, sizeof shows, "small icon: shape %d on tile colour %d", shape, tile);
        icon("Gliferu", id, "small", shows, kTiles[tile], kInks[tile], kShapes[shape]);
        ++n;
    }
    bitmap("Gliferu", 608, "bomb", "the error-log button (19 x 19): a bomb", [] {
        Image img(19, 19, kSilver);
        img.Disc(9, 11, 5.5, kBlack);
        img.Line(12, 6, 15, 3, kMaroon), img.Set(16, 2, kYellow), img.Set(15, 2, kRed);
        return img;
    });
    bitmap("Gliferu", 609, "check_ticked", "check box, ticked", [] { return CheckBox(true, false); });
    bitmap("Gliferu", 610, "check_empty", "check box, empty", [] { return CheckBox(false, false); });
    bitmap("Gliferu", 611, "check_ticked_hot", "check box, ticked, under the mouse",
           [] { return CheckBox(true, true); });
    bitmap("Gliferu", 612, "check_empty_hot", "check box, empty, under the mouse",
           [] { return CheckBox(false, true); });
    const char* commandStates[3] = {"normal", "pressed", "hot"};
    for (int i = 0; i < 3; ++i) {
        // The ids run normal, pressed, hot, while CommandButton numbers its states 0 normal, 1
        // hot, 2 pressed; this swaps the last two. The suffix in commandStates follows i, not
        // state.
        int state = i == 0 ? 0 : i == 1 ? 2 : 1;
        bitmap("Gliferu", 652 + i, (std::string("cancel_") + commandStates[i]).c_str(),
               "the preferences window's Cancel button (63 x 23)",
               [state] { return CommandButton(63, 23, "CANCEL", state); });
        bitmap("Gliferu", 655 + i, (std::string("ok_") + commandStates[i]).c_str(),
               "the preferences window's OK button (43 x 23)", [state] { return CommandButton(43, 23, "OK", state); });
        // Starts at 661, not 658: the ids 658 to 660 between this button and OK belong to the
        // Select button in panelButtons.
        bitmap("Gliferu", 661 + i, (std::string("reset_grid_") + commandStates[i]).c_str(),
               "the reference grid's Reset button (83 x 23): the words Reset grid",
               [state] { return CommandButton(83, 23, "RESET GRID", state); });
    }
    // The 3D layout's filter box and snapshot buffer: normal, pressed, hot.
    struct PanelButton {
        // In the order normal, pressed, hot, to match panelStates, which is not always the numeric
        // order: Select has 658, 660, 659. Putting them in ascending order would swap two
        // pictures.
        int id[3];
        const char* file;
        // The same text goes to the three states; in the manifest only the file name tells them
        // apart.
        const char* shows;
        int w, h;
        const char* word;
    };
    const PanelButton panelButtons[] = {
        {{658, 660, 659}, "select", "the filter box's Select button (63 x 23)", 63, 23, "SELECT"},
        {{1164, 1165, 1166}, "all", "the filter box's All button (44 x 17)", 44, 17, "ALL"},
        {{1176, 1177, 1178}, "none", "the filter box's None button (44 x 17)", 44, 17, "NONE"},
        {{1173, 1174, 1175}, "invert", "the filter box's Invert button (44 x 17): INV", 44, 17, "INV"},
        {{921, 922, 923}, "take", "the snapshot buffer's Take Snapshot button (63 x 23)", 63, 23, "TAKE"},
        {{917, 918, 919}, "area", "the snapshot buffer's Capture Snapshot button (63 x 23): an area", 63, 23, "AREA"},
        // The schematic debugger's buttons; the third state is their checked one.
        {{1087, 1089, 1088}, "debug_step", "the debugger's Debug Step button (100 x 20)", 100, 20, "DEBUG STEP"},
        {{1106, 1108, 1107}, "leave_behavior", "the debugger's Leave Behavior button (100 x 20)", 100, 20, "LEAVE"},
        {{1111, 1113, 1112}, "debug_clear", "the debugger's Clear button (45 x 20)", 45, 20, "CLEAR"},
        {{1081, 1083, 1082}, "add_breakpoint", "the debugger's Add Breakpoint button (110 x 20)", 110, 20, "ADD BREAK"},
        {{1084, 1086, 1085}, "breakpoint_list", "the debugger's Breakpoint List button (110 x 20)", 110, 20, "LIST"},
        {{1090, 1092, 1091}, "debug_goto", "the debugger's Goto button (80 x 20)", 80, 20, "GOTO"},
        {{1097, 1099, 1098}, "remove_breakpoint", "the breakpoint list's Remove button (104 x 17)", 104, 17, "REMOVE"},
        {{1095, 1105, 1096}, "remove_all", "the breakpoint list's Remove All button (70 x 17)", 70, 17, "ALL"},
        {{1093, 1121, 1120}, "list_goto", "the breakpoint list's Goto button (70 x 17)", 70, 17, "GOTO"},
        // The schematic filter box's Delete and Goto: the box shows the id
        // after the normal one under the mouse and the next one while checked.
        {{1167, 1169, 1168}, "filter_delete", "the schematic filter box's Delete button (44 x 17): DEL", 44, 17, "DEL"},
        {{1170, 1172, 1171}, "filter_goto", "the schematic filter box's Goto button (44 x 17)", 44, 17, "GOTO"},
    };
    const char* panelStates[3] = {"normal", "pressed", "hot"};
    for (const PanelButton& b : panelButtons)
        for (int i = 0; i < 3; ++i) {
            const int state = i == 0 ? 0 : i == 1 ? 2 : 1;
            // b is captured by value, as it refers to an element of a local table. Its file, shows
            // and word members point to string literals, so copying the pointers is enough.
            bitmap("Gliferu", b.id[i], (std::string(b.file) + "_" + panelStates[i]).c_str(), b.shows,
                   [b, state] { return CommandButton(b.w, b.h, b.word, state); });
        }
    // The debugger's reach indicator, 16 x 16: a lamp, lit red or dark.
    for (const bool lit : {true, false})
        bitmap("Gliferu", lit ? 1109 : 1110, lit ? "reach_lit" : "reach_dark",
               lit ? "the debugger's reach indicator, lit: a red lamp" : "the debugger's reach indicator, dark", [lit] {
                   Image img(16, 16, kSilver);
                   img.Disc(7.5, 7.5, 6.5, kBlack);
                   // A disc one pixel smaller than the black one below it, which leaves a dark
                   // ring in both states; only the colour inside tells lit from dark.
                   img.Disc(7.5, 7.5, 5.5, lit ? kRed : kGrey);
                   return img;
               });
    bitmap("Gliferu", 929, "empty_slot", "an empty snapshot slot (52 x 40): grey in a dark frame", [] {
        Image img(52, 40, kGrey);
        img.Frame(0, 0, 52, 40, kBlack);
        img.Frame(1, 1, 51, 39, kSilver);
        return img;
    });
    bitmap(
        "Gliferu", 677, "ghost", "the ghost-line pattern: 8 x 8 checkers",
        [] {
            // The colour depends on whether x + y is odd. With an even side of 8 the checkers
            // continue without a seam when the pattern is repeated. The image holds only black and
            // white, which fits the one bit per pixel asked for below.
            Image img(8, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) img.Set(x, y, ((x + y) & 1) ? kWhite : kBlack);
            return img;
        },
        1);
    bitmap("Gliferu", 705, "separator", "status-bar separator: a dark and a light line", [] {
        Image img(2, 19);
        img.Fill(0, 0, 1, 19, kGrey), img.Fill(1, 0, 2, 19, kWhite);
        return img;
    });
    bitmap("Gliferu", 812, "spin_left_down", "tab scroll left, pressed", [] { return Spin(true, true); });
    bitmap("Gliferu", 813, "spin_left", "tab scroll left", [] { return Spin(true, false); });
    bitmap("Gliferu", 814, "spin_right_down", "tab scroll right, pressed", [] { return Spin(false, true); });
    bitmap("Gliferu", 815, "spin_right", "tab scroll right", [] { return Spin(false, false); });
    // In the order of LoopButton's states, so i serves as state, as suffix and as offset from the
    // first id. The play button uses all four, 907 to 910.
    const char* states[4] = {"normal", "hot", "checked", "checked_hot"};
    for (int i = 0; i < 4; ++i)
        bitmap("Gliferu", 907 + i, (std::string("play_") + states[i]).c_str(), "Play/Pause button (pause when checked)",
               [i] { return LoopButton(i, i >= 2 ? PauseGlyph : PlayGlyph); });
    // Rewind and step have no picture for checked under the mouse: they take the first three
    // states, and with four the ids 911 to 914 would run into the step button's.
    for (int i = 0; i < 3; ++i)
        bitmap("Gliferu", 911 + i, (std::string("rewind_") + states[i]).c_str(), "Rewind button",
               [i] { return LoopButton(i, RewindGlyph); });
    for (int i = 0; i < 3; ++i)
        bitmap("Gliferu", 914 + i, (std::string("step_") + states[i]).c_str(), "Step button",
               [i] { return LoopButton(i, StepGlyph); });
    bitmap("Gliferu", 961, "profiler", "the profiler button (17 x 19): three bars", [] {
        Image img(17, 19, kSilver);
        // The three bars stand on the same base at row 16 and differ in height by their upper row.
        img.Fill(2, 10, 5, 16, kGreen), img.Fill(7, 6, 10, 16, kYellow), img.Fill(12, 3, 15, 16, kRed);
        return img;
    });

    // The profiler's and the path dialog's buttons.
    bitmap("Gliferu", 930, "hide_pressed", "the profiler's Hide button pressed: an arrow down onto a bar",
           [] { return GlyphButton(63, 23, true, false, HideGlyph); });
    bitmap("Gliferu", 933, "hide", "the profiler's Hide button: an arrow down onto a bar",
           [] { return GlyphButton(63, 23, false, false, HideGlyph); });
    bitmap("Gliferu", 934, "hide_hot", "the profiler's Hide button under the mouse",
           [] { return GlyphButton(63, 23, false, true, HideGlyph); });
    const struct {
        int id;
        const char* what;
        bool left, hot;
    } chevrons[] = {{1114, "details", false, false},
                    {1115, "details_hot", false, true},
                    {1117, "details_shown", true, false},
                    {1118, "details_shown_hot", true, true}};
    for (const auto& c : chevrons)
        bitmap("Gliferu", c.id, c.what,
               c.left ? "Behaviors Details button, tree shown: chevrons pointing left"
                      : "Behaviors Details button, tree hidden: chevrons pointing right",
               [c] {
                   // The inner lambda adapts ChevronGlyph, which needs the direction as a third
                   // argument, to the two arguments GlyphButton passes. These buttons have no
                   // pressed picture, so down is always false.
                   return GlyphButton(18, 17, false, c.hot, [c](Image& img, int o) { ChevronGlyph(img, o, c.left); });
               });
    bitmap("Gliferu", 1140, "totals_pressed", "Refresh Totals button pressed: a sum and an arrow",
           [] { return GlyphButton(50, 17, true, false, TotalsGlyph); });
    bitmap("Gliferu", 1143, "totals", "Refresh Totals button: a sum and an arrow",
           [] { return GlyphButton(50, 17, false, false, TotalsGlyph); });
    bitmap("Gliferu", 1144, "totals_hot", "Refresh Totals button under the mouse",
           [] { return GlyphButton(50, 17, false, true, TotalsGlyph); });
    bitmap("Gliferu", 1388, "path_ok", "the path dialog's OK button: a green tick, raised",
           [] { return OkButton(false); });
    bitmap("Gliferu", 1389, "path_ok_down", "the path dialog's OK button pressed: a green tick, sunken",
           [] { return OkButton(true); });
    bitmap("Gliferu", 1390, "path_cancel", "the path dialog's Cancel button: a red cross, raised",
           [] { return CancelButton(false); });
    bitmap("Gliferu", 1391, "path_cancel_down", "the path dialog's Cancel button pressed: a red cross, sunken",
           [] { return CancelButton(true); });
    bitmap("Gliferu", 1385, "cross", "a small button with a cross (removes an entry)",
           [] { return GlyphButton(18, 17, false, false, CrossGlyph); });
    bitmap("Gliferu", 1386, "cross_hot", "the small cross button under the mouse",
           [] { return GlyphButton(18, 17, false, true, CrossGlyph); });
    bitmap("Gliferu", 1387, "cross_pressed", "the small cross button pressed",
           [] { return GlyphButton(18, 17, true, false, CrossGlyph); });

    // ---- the players
    bitmap("ZelkAX", 1, "toolbox", "the control's toolbox picture: a cube", [] {
        Image img(16, 15, kSilver);
        // The three faces share the corner (8, 8) and take a light, a middle and a dark colour,
        // which is what makes the figure read as a solid.
        img.Polygon({{3, 5}, {8, 2}, {13, 5}, {8, 8}}, kAqua);
        img.Polygon({{3, 5}, {8, 8}, {8, 14}, {3, 11}}, kTeal);
        img.Polygon({{13, 5}, {8, 8}, {8, 14}, {13, 11}}, kNavy);
        return img;
    });
    // ---- the level view: its toolbar and left-column buttons (normal, under
    // the mouse, checked), the toolbar's grip and three icons of its state
    // columns
    bitmap("Gliferu", 834, "grip", "a toolbar grip: two rows of raised dots", [] {
        Image img(6, 19, kSilver);
        // Five steps, at rows 2, 5, 8, 11 and 14. Each dot is a white pixel with a grey one
        // diagonally below it to the right, as if lit from the top left.
        for (int y = 2; y < 17; y += 3)
            img.Set(1, y, kWhite), img.Set(2, y + 1, kGrey), img.Set(3, y, kWhite), img.Set(4, y + 1, kGrey);
        return img;
    });
    using Glyph = std::function<void(Image&, int)>;
    struct LevelButton {
        // The ids of the three states. A button without a picture of its own for a state repeats
        // an earlier id, and the loop below then makes no second entry for it.
        int normal, hot, checked;
        const char* what;
        int w, h;
        // Either the word or the glyph is set and the other is null. The word is looked at first;
        // a row with neither would end in a call of an empty glyph, which throws.
        const char* word;
        Glyph glyph;
    };
    const Glyph eye = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Polygon({{cx - 6.0, cy + 0.0}, {cx + 0.0, cy - 4.0}, {cx + 6.0, cy + 0.0}, {cx + 0.0, cy + 4.0}}, kWhite);
        img.Fill(cx - 1, cy - 1, cx + 2, cy + 2, kBlack);
    };
    const Glyph plus = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Frame(cx - 5, cy - 5, cx + 6, cy + 6, kBlack);
        img.Fill(cx - 3, cy, cx + 4, cy + 1, kBlack), img.Fill(cx, cy - 3, cx + 1, cy + 4, kBlack);
    };
    const Glyph minus = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Frame(cx - 5, cy - 5, cx + 6, cy + 6, kBlack);
        img.Fill(cx - 3, cy, cx + 4, cy + 1, kBlack);
    };
    const Glyph house = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Polygon({{cx - 6.0, cy - 1.0}, {cx + 0.5, cy - 7.0}, {cx + 7.0, cy - 1.0}}, kMaroon);
        img.Fill(cx - 4, cy - 1, cx + 5, cy + 6, kMaroon);
    };
    const Glyph dots = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        for (int k = -1; k <= 1; ++k) img.Fill(cx - 1 + 5 * k, cy - 1, cx + 2 + 5 * k, cy + 2, kNavy);
        img.Frame(cx - 8, cy - 4, cx + 9, cy + 5, kNavy);
    };
    const Glyph grid = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        // k takes -6, -2, 2 and 6: four lines in each direction, one pixel wide and 13 long, so
        // the outer ones close the grid at its edges.
        for (int k = -6; k <= 6; k += 4) img.Fill(cx + k, cy - 6, cx + k + 1, cy + 7, kTeal);
        for (int k = -6; k <= 6; k += 4) img.Fill(cx - 6, cy + k, cx + 7, cy + k + 1, kTeal);
    };
    const Glyph board = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Fill(cx - 6, cy - 3, cx + 7, cy + 6, kBlack);
        // Four teeth of two pixels above the board, ending one row before it starts at cy - 3.
        for (int k = -6; k < 7; k += 4) img.Fill(cx + k, cy - 6, cx + k + 2, cy - 4, kBlack);
    };
    const Glyph folder = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Fill(cx - 7, cy - 5, cx - 1, cy - 3, kOlive);
        img.Fill(cx - 7, cy - 3, cx + 8, cy + 6, kOlive);
    };
    const Glyph link = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Frame(cx - 7, cy - 6, cx - 2, cy - 1, kGreen), img.Frame(cx + 3, cy + 1, cx + 8, cy + 6, kGreen);
        img.Line(cx - 2, cy - 3, cx + 3, cy + 3, kGreen);
    };
    const Glyph up = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Polygon({{cx - 5.0, cy + 3.0}, {cx + 6.0, cy + 3.0}, {cx + 0.5, cy - 3.0}}, kBlack);
    };
    const Glyph down = [](Image& img, int o) {
        int cx = img.w / 2 + o, cy = img.h / 2 + o;
        img.Polygon({{cx - 5.0, cy - 2.0}, {cx + 6.0, cy - 2.0}, {cx + 0.5, cy + 4.0}}, kBlack);
    };
    // Columns: the ids for normal, hot and checked, the name, the size, then word and glyph. The
    // ids follow no common pattern, for instance 1036, 1023, 1024 for create_array, so they cannot
    // be worked out from the first one.
    const LevelButton levelButtons[] = {
        {807, 807, 808, "show_hide", 17, 19, nullptr, eye},
        {976, 977, 973, "expand", 17, 19, nullptr, plus},
        {978, 974, 975, "collapse", 17, 19, nullptr, minus},
        {685, 686, 687, "set_ic", 90, 17, "SET IC", nullptr},
        {1028, 1029, 1030, "create_place", 20, 21, nullptr, house},
        {1025, 1026, 1027, "create_group", 20, 21, nullptr, dots},
        {1036, 1023, 1024, "create_array", 20, 21, nullptr, grid},
        {1031, 1032, 1033, "create_scene", 20, 20, nullptr, board},
        {1035, 1034, 1022, "create_workset", 20, 20, nullptr, folder},
        {1039, 1038, 1037, "create_script", 20, 20, nullptr, link},
        {689, 690, 691, "level", 62, 21, "LEVEL", nullptr},
        {739, 740, 741, "scene", 62, 18, "SCENE", nullptr},
        {671, 672, 673, "up", 62, 17, nullptr, up},
        {668, 669, 670, "down", 62, 23, nullptr, down},
    };
    for (const LevelButton& b : levelButtons) {
        const int ids[3] = {b.normal, b.hot, b.checked};
        const char* kinds[3] = {"", "_hot", "_checked"};
        for (int k = 0; k < 3; ++k) {
            // Prevents two entries with the same id. show_hide has 807 for normal and hot, so it
            // gets two pictures, 807 and 808. The next line does the same for a checked id equal
            // to the hot one.
            if (k > 0 && ids[k] == ids[0]) continue;
            if (k == 2 && ids[2] == ids[1]) continue;
            // The copy, glyph included, travels with the lambda; the table it comes from no longer
            // exists when the picture is drawn.
            LevelButton copy = b;
            bitmap("Gliferu", ids[k], (std::string(b.what) + kinds[k]).c_str(), "a button of the level view",
                   [copy, k] {
                       // Turns k into what each painter expects: CommandButton takes the state as
                       // a number, with checked drawn as the pressed 2, while GlyphButton takes
                       // two flags, down for checked and hot for under the mouse.
                       if (copy.word) return CommandButton(copy.w, copy.h, copy.word, k == 0 ? 0 : k == 1 ? 1 : 2);
                       return GlyphButton(copy.w, copy.h, k == 2, k == 1, copy.glyph);
                   });
        }
    }
    // A fourth state that LevelButton has no column for. It is drawn with state 2, so it looks the
    // same as the checked picture 687.
    bitmap("Gliferu", 688, "set_ic_checked_hot", "a button of the level view",
           [] { return CommandButton(90, 17, "SET IC", 2); });
    icon("Gliferu", 535, "eye_closed", "state cell: a closed eye", kSilver, kBlack,
         [](double x, double y) { return std::fabs(y - 0.55) < 0.06 && std::fabs(x - 0.5) < 0.32; });
    icon("Gliferu", 536, "active", "state cell: the letter A", kSilver, kGreen, [](double x, double y) {
        // Folding x about the middle draws both legs with one test: they meet at y = 0.2 and
        // spread by 0.45 per unit of y. At y = 0.6 they are 0.18 from the middle, which is the
        // half width of the cross bar.
        const bool legs = std::fabs(std::fabs(x - 0.5) - (y - 0.2) * 0.45) < 0.07 && y > 0.2 && y < 0.82;
        return legs || (std::fabs(y - 0.6) < 0.05 && std::fabs(x - 0.5) < 0.18);
    });
    icon("Gliferu", 537, "inactive", "state cell: the letter A struck out", kSilver, kRed, [](double x, double y) {
        const bool legs = std::fabs(std::fabs(x - 0.5) - (y - 0.2) * 0.45) < 0.07 && y > 0.2 && y < 0.82;
        const bool bar = std::fabs(y - 0.6) < 0.05 && std::fabs(x - 0.5) < 0.18;
        // The strike is the band around x + y = 1, from the lower left to the upper right corner.
        // It has the colour of the letter, so it shows only where it leaves the letter's strokes.
        return legs || bar || std::fabs((x - 0.5) + (y - 0.5)) < 0.06;
    });
    // ---- the tools' buttons
    for (const ToolPicture& t : ToolPictures()) bitmap("Gliferu", t.id, t.what.c_str(), t.shows.c_str(), t.draw);
    // ---- the organizer's kinds: building blocks and the resource files
    icon("Gliferu", 538, "building_block", "a building block or script file: two linked boxes", kTeal, kWhite,
         LinkedBoxes);
    icon("Gliferu", 394, "object_file", "an object file: a cube", kNavy, kAqua, Cube);
    icon("Gliferu", 395, "mesh_file", "a mesh file: a triangle mesh", kGreen, kLime, Mesh);
    icon("Gliferu", 396, "model_file", "a model file: a pyramid", kPurple, kWhite, Pyramid);
    icon("Gliferu", 398, "image_file", "an image file: a mountain under a sun", kBlue, kYellow, Landscape);
    icon("Gliferu", 128, "sound_file", "a sound file: a loudspeaker", kMaroon, kYellow, Speaker);
    icon("Gliferu", 15, "music_file", "a music file: a note", kOlive, kWhite, Note);
    return list;
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 when a file cannot be written and 0 otherwise. A
// single argument other than "--manifest" is taken as the folder, so a mistyped option is treated
// as a path.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelk_art <folder> | --manifest\n");
        return 2;
    }
    std::vector<Art> art = AllArt();
    std::string arg = argv[1];
    if (arg == "--manifest") {
        std::printf("# The art of the resource scripts: module, type, id, file, what it shows.\n");
        std::printf("# Drawn by resources/art/ZelkArt.cpp (this list is its --manifest output).\n");
        // The description comes last because it may contain spaces, while the four fields before
        // it are single words. The names given to bitmap, icon and cursor must therefore stay free
        // of spaces for a line to be split again.
        for (const Art& a : art)
            std::printf("%s %s %d %s %s\n", a.module, a.type, a.id, a.file.c_str(), a.shows.c_str());
        return 0;
    }
    // Each picture is drawn, written and dropped in turn. The first failure ends the run, and
    // files written before it stay in the folder.
    for (const Art& a : art)
        if (!zart::Save(arg + "/" + a.file, a.make())) {
            std::fprintf(stderr, "zelk_art: cannot write %s/%s\n", arg.c_str(), a.file.c_str());
            return 1;
        }
    // Written after the last picture, so a run that fails midway does not reach it. Moving it
    // ahead of the loop would mark a folder as done before its pictures exist.
    if (!zart::Save(arg + "/art.stamp", {'o', 'k', '\n'})) return 1;
    return 0;
}
