// The tool pictures: little drawings (an arrow for Select, a hand for Pan, a
// magnifier for Zoom...) on a button face, drawn in each state a button
// shows: normal, under the mouse, checked, checked under the mouse and
// disabled.
#include "ToolArt.h"

#include <cmath>
#include <set>
#include <utility>

#include "ArtKit.h"

namespace zart {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A glyph is drawn in a box of this many pixels each way, centred on its
// button.
constexpr int kBox = 15;

enum State { kNormal, kHot, kChecked, kCheckedHot, kDisabled, kStateCount };
const char* const kStateNames[kStateCount] = {"", "_hot", "_checked", "_checked_hot", "_disabled"};
const char* const kStateTexts[kStateCount] = {"", ", under the mouse", ", checked", ", checked, under the mouse",
                                              ", disabled"};

bool Down(State s) { return s == kChecked || s == kCheckedHot; }
bool Hot(State s) { return s == kHot || s == kCheckedHot; }

// Draws in the glyph's box; a disabled button's glyph is all grey.
class Pen {
public:
    Pen(Image& img, int x, int y, bool greyed) : img_(img), x_(x), y_(y), greyed_(greyed) {}
    std::uint32_t Ink(std::uint32_t c) const { return greyed_ ? kGrey : c; }
    void Fill(int x0, int y0, int x1, int y1, std::uint32_t c) {
        img_.Fill(x_ + x0, y_ + y0, x_ + x1, y_ + y1, Ink(c));
    }
    void Frame(int x0, int y0, int x1, int y1, std::uint32_t c) {
        img_.Frame(x_ + x0, y_ + y0, x_ + x1, y_ + y1, Ink(c));
    }
    void Line(int x0, int y0, int x1, int y1, std::uint32_t c) {
        img_.Line(x_ + x0, y_ + y0, x_ + x1, y_ + y1, Ink(c));
    }
    // A line two pixels wide.
    void Thick(int x0, int y0, int x1, int y1, std::uint32_t c) {
        Line(x0, y0, x1, y1, c);
        if (std::abs(x1 - x0) > std::abs(y1 - y0))
            Line(x0, y0 + 1, x1, y1 + 1, c);
        else
            Line(x0 + 1, y0, x1 + 1, y1, c);
    }
    void Poly(std::vector<std::pair<double, double>> pts, std::uint32_t c) {
        for (auto& p : pts) p.first += x_, p.second += y_;
        img_.Polygon(pts, Ink(c));
    }
    void Disc(double cx, double cy, double r, std::uint32_t c) { img_.Disc(x_ + cx, y_ + cy, r, Ink(c)); }
    // An elliptic band of width `width` round (cx, cy), from angle `from` to
    // `to` (radians, counter-clockwise from the right, y pointing down).
    void Arc(double cx, double cy, double rx, double ry, double width, double from, double to, std::uint32_t c) {
        for (int y = 0; y < kBox; ++y)
            for (int x = 0; x < kBox; ++x) {
                const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
                const double d = std::hypot(dx, dy);
                const double band = width / 2 / std::min(rx, ry);
                if (std::fabs(d - 1.0) > band) continue;
                double a = std::atan2(-dy, dx);
                if (a < 0) a += 2 * kPi;
                if ((from <= to && a >= from && a <= to) || (from > to && (a >= from || a <= to)))
                    img_.Set(x_ + x, y_ + y, Ink(c));
            }
    }
    // An arrow head with its tip at (x, y) pointing along (dx, dy).
    void Head(double x, double y, double dx, double dy, double size, std::uint32_t c) {
        const double len = std::hypot(dx, dy);
        dx /= len, dy /= len;
        Poly({{x + 0.5 + dx, y + 0.5 + dy},
              {x + 0.5 - dx * size - dy * size * 0.8, y + 0.5 - dy * size + dx * size * 0.8},
              {x + 0.5 - dx * size + dy * size * 0.8, y + 0.5 - dy * size - dx * size * 0.8}},
             c);
    }

private:
    Image& img_;
    int x_, y_;
    bool greyed_;
};

using Glyph = void (*)(Pen&);

// A button face in a state: raised, or sunken and lighter when checked; a
// navy rim under the mouse.
Image Face(int w, int h, State s) {
    Image img(w, h);
    Raised(img, Down(s));
    if (Down(s)) img.Fill(2, 2, w - 2, h - 2, kWhite);
    if (Hot(s)) img.Frame(0, 0, w, h, kNavy);
    return img;
}

Image GlyphPicture(int w, int h, State s, Glyph glyph) {
    Image img = Face(w, h, s);
    const int shift = Down(s) ? 1 : 0;
    Pen pen(img, (w - kBox) / 2 + shift, (h - kBox) / 2 + shift, s == kDisabled);
    glyph(pen);
    return img;
}

Image WordPicture(int w, int h, State s, const char* word) {
    Image img = Face(w, h, s);
    const std::uint32_t ink = s == kDisabled ? kGrey : Hot(s) ? kNavy : kBlack;
    Word(img, word, ink, Down(s) ? 1 : 0);
    return img;
}

// ---------------------------------------------------------------- glyphs
// Select: the pointer arrow.
void SelectGlyph(Pen& p) { p.Poly({{3, 1}, {3, 14}, {6.5, 10.5}, {9, 15}, {11, 14}, {8.5, 9.5}, {13, 9.5}}, kBlack); }

// Move: four arrows from the centre.
void MoveGlyph(Pen& p) {
    p.Fill(7, 3, 9, 13, kBlack), p.Fill(3, 7, 13, 9, kBlack);
    p.Head(7.5, 0, 0, -1, 3, kBlack), p.Head(7.5, 14, 0, 1, 3, kBlack);
    p.Head(0, 7.5, -1, 0, 3, kBlack), p.Head(14, 7.5, 1, 0, 3, kBlack);
}

// Rotate: a circular arrow.
void RotateGlyph(Pen& p) {
    p.Arc(7.5, 7.5, 5.5, 5.5, 2, kPi * 0.6, kPi * 2.2, kBlack);
    p.Head(3, 2, -1, 1, 3.5, kBlack);
}

// Scale: a small box growing along a diagonal arrow.
void ScaleGlyph(Pen& p) {
    p.Frame(1, 7, 8, 14, kBlack);
    p.Thick(6, 8, 11, 3, kNavy);
    p.Head(13, 1, 1, -1, 3.5, kNavy);
}

// Volumetric scale: a cube drawn in outline with an arrow.
void ScaleVolumeGlyph(Pen& p) {
    p.Frame(1, 5, 10, 14, kBlack);
    p.Line(1, 5, 5, 1, kBlack), p.Line(10, 5, 14, 1, kBlack), p.Line(10, 13, 14, 9, kBlack);
    p.Line(5, 1, 14, 1, kBlack), p.Line(14, 1, 14, 9, kBlack);
    p.Fill(4, 8, 8, 12, kNavy);
}

// Uniform scale: a box with arrows out of both ends of a diagonal.
void ScaleUniformGlyph(Pen& p) {
    p.Frame(4, 4, 11, 11, kBlack);
    p.Line(2, 12, 12, 2, kNavy);
    p.Head(13, 1, 1, -1, 3, kNavy), p.Head(1, 13, -1, 1, 3, kNavy);
}

// The axes: their letters in the axes' colours.
void LetterX(Pen& p, std::uint32_t c) { p.Thick(2, 2, 12, 12, c), p.Thick(12, 2, 2, 12, c); }
void LetterY(Pen& p, std::uint32_t c) { p.Thick(2, 2, 7, 7, c), p.Thick(12, 2, 7, 7, c), p.Fill(7, 7, 9, 13, c); }
void LetterZ(Pen& p, std::uint32_t c) { p.Fill(2, 2, 13, 4, c), p.Fill(2, 11, 13, 13, c), p.Thick(11, 4, 3, 11, c); }
void AxisXGlyph(Pen& p) { LetterX(p, kMaroon); }
void AxisYGlyph(Pen& p) { LetterY(p, kGreen); }
void AxisZGlyph(Pen& p) { LetterZ(p, kNavy); }

// Grid: crossing lines.
void GridLines(Pen& p, int last, std::uint32_t c) {
    for (int k = 1; k <= last; k += 4) p.Line(k, 1, k, last, c), p.Line(1, k, last, k, c);
}
void GridGlyph(Pen& p) { GridLines(p, 13, kTeal); }
// Grid Setup: the grid and a pencil across it.
void GridSetupGlyph(Pen& p) {
    GridLines(p, 9, kTeal);
    p.Poly({{6, 14}, {6.5, 11.5}, {12.5, 5.5}, {14.5, 7.5}, {8.5, 13.5}}, kMaroon);
}
// Create Grid: the grid and a plus.
void CreateGridGlyph(Pen& p) {
    GridLines(p, 9, kTeal);
    p.Fill(8, 11, 15, 13, kBlack), p.Fill(10, 8, 12, 15, kBlack);
}

// The selection rectangle, dashed.
void Dashed(Pen& p, int x0, int y0, int x1, int y1) {
    for (int x = x0; x <= x1; x += 2) p.Fill(x, y0, x + 1, y0 + 1, kBlack), p.Fill(x, y1, x + 1, y1 + 1, kBlack);
    for (int y = y0; y <= y1; y += 2) p.Fill(x0, y, x0 + 1, y + 1, kBlack), p.Fill(x1, y, x1 + 1, y + 1, kBlack);
}
// Crossing selection: the rectangle cuts the object.
void SelectCrossGlyph(Pen& p) {
    p.Disc(11, 11, 3.5, kNavy);
    Dashed(p, 0, 0, 10, 10);
}
// Strict selection: the rectangle holds the whole object.
void SelectStrictGlyph(Pen& p) {
    p.Disc(7.5, 7.5, 3.5, kNavy);
    Dashed(p, 0, 0, 14, 14);
}

// Lock Selection: a padlock.
void LockGlyph(Pen& p) {
    p.Frame(4, 1, 11, 9, kBlack), p.Frame(5, 2, 10, 9, kBlack);
    p.Fill(2, 7, 13, 14, kOlive);
    p.Fill(7, 9, 8, 12, kBlack);
}

// Create Camera: a film camera.
void CameraGlyph(Pen& p) {
    p.Disc(3.5, 3.5, 2.5, kBlack), p.Disc(8.5, 3.5, 2.5, kBlack);
    p.Fill(1, 6, 11, 13, kBlack);
    p.Poly({{11, 8}, {15, 5.5}, {15, 13.5}, {11, 11}}, kBlack);
}

// Create Light: a bulb.
void LightGlyph(Pen& p) {
    p.Disc(7.5, 5.5, 5, kBlack), p.Disc(7.5, 5.5, 4, kYellow);
    p.Fill(5, 10, 10, 14, kGrey), p.Line(5, 11, 9, 11, kBlack), p.Line(5, 13, 9, 13, kBlack);
}

// Create Frame: three axes from one corner.
void FrameGlyph(Pen& p) {
    p.Thick(3, 10, 13, 10, kMaroon), p.Head(14, 10.5, 1, 0, 2.5, kMaroon);
    p.Thick(3, 2, 3, 10, kGreen), p.Head(3.5, 0, 0, -1, 2.5, kGreen);
    p.Thick(3, 10, 0, 14, kNavy);
}

// Create Curve: a curve between two handles.
void CurveGlyph(Pen& p) {
    for (int x = 1; x < 14; ++x) {
        const int y = static_cast<int>(std::lround(7.5 + 4.5 * std::sin((x - 1) / 12.0 * 2 * kPi)));
        p.Fill(x, y, x + 1, y + 2, kNavy);
    }
    p.Frame(0, 6, 3, 9, kBlack), p.Frame(12, 6, 15, 9, kBlack);
}

// Dolly: the camera moving towards and away from a frame.
void DollyGlyph(Pen& p) {
    p.Frame(3, 0, 12, 4, kBlack);
    p.Fill(7, 5, 9, 12, kNavy);
    p.Head(7.5, 4, 0, -1, 3, kNavy), p.Head(7.5, 14, 0, 1, 3, kNavy);
}

// Fov: the view's angle opening from the eye.
void FovGlyph(Pen& p) {
    p.Thick(1, 7, 13, 1, kBlack), p.Thick(1, 7, 13, 13, kBlack);
    p.Arc(1, 7.5, 10, 10, 1.5, kPi * 1.85, kPi * 0.15, kNavy);
    p.Disc(2, 7.5, 2, kBlack);
}

// Zoom: a magnifier, alone, on a selected box or on a whole scene's
// corners.
void Magnifier(Pen& p) {
    p.Arc(6, 6, 4.5, 4.5, 2, 0, 2 * kPi, kBlack);
    p.Thick(9, 9, 13, 13, kBlack), p.Thick(10, 9, 14, 13, kBlack);
}
void ZoomGlyph(Pen& p) { Magnifier(p); }
void ZoomSelectedGlyph(Pen& p) {
    Magnifier(p);
    p.Fill(4, 4, 8, 8, kNavy);
}
void ZoomAllGlyph(Pen& p) {
    Magnifier(p);
    p.Fill(0, 0, 3, 1, kNavy), p.Fill(0, 0, 1, 3, kNavy), p.Fill(12, 0, 15, 1, kNavy), p.Fill(14, 0, 15, 3, kNavy);
    p.Fill(0, 14, 3, 15, kNavy), p.Fill(0, 12, 1, 15, kNavy);
}

// Roll: a curved arrow over the horizon.
void RollGlyph(Pen& p) {
    p.Arc(7.5, 9, 6, 6, 2, kPi * 0.15, kPi * 0.9, kBlack);
    p.Head(13.5, 8, 0.3, 1, 3, kBlack);
    p.Fill(1, 12, 14, 14, kNavy);
}

// Pan: an open hand.
void HandGlyph(Pen& p) {
    for (int f = 0; f < 4; ++f) p.Fill(2 + 3 * f, f == 0 || f == 3 ? 3 : 1, 4 + 3 * f, 9, kBlack);
    p.Fill(2, 8, 13, 14, kBlack);
}

// Orbit: a path round a point, or round a selected box.
void OrbitPath(Pen& p) {
    p.Arc(7.5, 7.5, 7, 3.5, 1.5, kPi * 1.2, kPi * 0.9, kBlack);
    p.Head(1.5, 5, -0.5, 1, 3, kBlack);
}
void OrbitGlyph(Pen& p) {
    OrbitPath(p);
    p.Disc(7.5, 7.5, 2, kNavy);
}
void OrbitSelectedGlyph(Pen& p) {
    OrbitPath(p);
    p.Fill(5, 5, 10, 10, kNavy);
}

// Snap Shot: a photo camera.
void SnapShotGlyph(Pen& p) {
    p.Fill(1, 4, 14, 13, kBlack), p.Fill(4, 2, 8, 4, kBlack);
    p.Disc(7.5, 8.5, 3, kWhite), p.Disc(7.5, 8.5, 1.5, kNavy);
    p.Fill(11, 5, 13, 6, kYellow);
}

// Select Filter: a funnel.
void FilterGlyph(Pen& p) { p.Poly({{0, 1}, {15, 1}, {9, 8}, {9, 14}, {6, 12}, {6, 8}}, kNavy); }

// Preferences: a cog.
void CogGlyph(Pen& p) {
    for (int k = 0; k < 8; ++k) {
        const double a = k * kPi / 4;
        p.Disc(7.5 + 5.5 * std::cos(a), 7.5 + 5.5 * std::sin(a), 1.6, kBlack);
    }
    p.Disc(7.5, 7.5, 5, kBlack), p.Disc(7.5, 7.5, 2, kSilver);
}

// The schematic's left part of scripts: a script box with its left column.
void ScriptLeftGlyph(Pen& p) {
    p.Frame(1, 2, 14, 13, kBlack);
    p.Fill(2, 3, 5, 12, kNavy);
    p.Fill(7, 5, 12, 6, kGrey), p.Fill(7, 9, 12, 10, kGrey);
}

// Control points: a link's curve with its handles.
void ControlPointsGlyph(Pen& p) {
    p.Arc(7.5, 13, 6, 9, 1.5, kPi * 0.05, kPi * 0.95, kGreen);
    p.Frame(0, 11, 4, 15, kBlack), p.Frame(11, 11, 15, 15, kBlack), p.Frame(6, 2, 10, 6, kBlack);
}

// Link delays: a link with a clock on it.
void LinkDelayGlyph(Pen& p) {
    p.Fill(0, 7, 15, 9, kGreen);
    p.Disc(7.5, 7.5, 5, kBlack), p.Disc(7.5, 7.5, 4, kWhite);
    p.Line(7, 4, 7, 7, kBlack), p.Line(7, 7, 10, 7, kBlack);
}

// Priorities: bars ordered from the longest down.
void PrioritiesGlyph(Pen& p) {
    p.Fill(5, 2, 14, 4, kNavy), p.Fill(5, 7, 12, 9, kNavy), p.Fill(5, 12, 9, 14, kNavy);
    p.Fill(1, 4, 3, 14, kBlack), p.Head(1.5, 1, 0, -1, 2.5, kBlack);
}

// Debugging tools: a bug.
void BugGlyph(Pen& p) {
    for (int k = 0; k < 3; ++k) p.Line(1, 6 + 3 * k, 13, 6 + 3 * k, kBlack);
    p.Disc(7.5, 9, 4, kMaroon), p.Disc(7.5, 3.5, 2.5, kBlack);
    p.Line(7, 6, 7, 13, kBlack);
}

// Pick: a cross-hair.
void PickGlyph(Pen& p) {
    p.Line(7, 1, 7, 13, kBlack), p.Line(1, 7, 13, 7, kBlack);
    p.Frame(4, 4, 11, 11, kBlack);
}

// Show a setup: a page and an arrow to it.
void ShowSetupGlyph(Pen& p) {
    p.Fill(6, 1, 14, 14, kWhite), p.Frame(6, 1, 14, 14, kBlack);
    p.Fill(8, 4, 12, 5, kGrey), p.Fill(8, 7, 12, 8, kGrey), p.Fill(8, 10, 12, 11, kGrey);
    p.Fill(0, 7, 4, 9, kNavy), p.Head(6, 7.5, 1, 0, 3, kNavy);
}

// The sprite's slot buttons: to the first, previous, next and last slot.
void FirstGlyph(Pen& p) { p.Fill(3, 3, 5, 12, kBlack), p.Poly({{12, 3}, {12, 12}, {5, 7.5}}, kBlack); }
void PreviousGlyph(Pen& p) { p.Poly({{10, 3}, {10, 12}, {4, 7.5}}, kBlack); }
void NextGlyph(Pen& p) { p.Poly({{5, 3}, {5, 12}, {11, 7.5}}, kBlack); }
void LastGlyph(Pen& p) { p.Fill(10, 3, 12, 12, kBlack), p.Poly({{3, 3}, {3, 12}, {10, 7.5}}, kBlack); }
void MoreGlyph(Pen& p) { p.Poly({{2, 3}, {2, 12}, {7, 7.5}}, kBlack), p.Poly({{8, 3}, {8, 12}, {13, 7.5}}, kBlack); }
void LessGlyph(Pen& p) { p.Poly({{13, 3}, {13, 12}, {8, 7.5}}, kBlack), p.Poly({{7, 3}, {7, 12}, {2, 7.5}}, kBlack); }
void CreateGlyph(Pen& p) { p.Fill(6, 3, 9, 12, kBlack), p.Fill(3, 6, 12, 9, kBlack); }

// The schematic filter box's small buttons, 11 x 11 (the glyph's box
// overhangs them by two pixels each way): switching the list to a tree, a
// root with two branches; clearing the kept parent, a small cross.
void TreeViewGlyph(Pen& p) {
    p.Fill(4, 4, 7, 6, kBlack), p.Line(5, 6, 5, 10, kBlack);
    p.Line(5, 8, 7, 8, kBlack), p.Line(5, 10, 7, 10, kBlack);
    p.Fill(8, 7, 11, 9, kNavy), p.Fill(8, 9, 11, 11, kNavy);
}
void ClearParentGlyph(Pen& p) {
    p.Line(5, 5, 9, 9, kBlack), p.Line(6, 5, 10, 9, kBlack);
    p.Line(9, 5, 5, 9, kBlack), p.Line(10, 5, 6, 9, kBlack);
}

// The online reference's Back and Forward: a thick arrow; Home: a house.
void BackGlyph(Pen& p) { p.Fill(6, 6, 13, 9, kNavy), p.Poly({{7, 2}, {7, 13}, {1.5, 7.5}}, kNavy); }
void ForwardGlyph(Pen& p) { p.Fill(2, 6, 9, 9, kNavy), p.Poly({{8, 2}, {8, 13}, {13.5, 7.5}}, kNavy); }
void HomeGlyph(Pen& p) {
    p.Poly({{7.5, 1}, {14, 7.5}, {1, 7.5}}, kMaroon);
    p.Fill(3, 7, 12, 14, kWhite), p.Frame(3, 7, 12, 14, kBlack);
    p.Fill(6, 9, 9, 14, kMaroon);
}

// Copy: two written pages, one over the other.
void Page(Pen& p, int x, int y) {
    p.Fill(x, y, x + 8, y + 10, kWhite), p.Frame(x, y, x + 8, y + 10, kBlack);
    for (int line = 0; line < 3; ++line) p.Line(x + 2, y + 3 + 2 * line, x + 5, y + 3 + 2 * line, kNavy);
}
void CopyGlyph(Pen& p) { Page(p, 1, 1), Page(p, 6, 4); }

// Paste: a page on a clipboard.
void PasteGlyph(Pen& p) {
    p.Fill(1, 2, 11, 14, kOlive), p.Frame(1, 2, 11, 14, kBlack);
    p.Fill(4, 1, 8, 4, kGrey), p.Frame(4, 1, 8, 4, kBlack);
    Page(p, 6, 5);
}

// Meshes: a wire surface of triangles.
void MeshGlyph(Pen& p) {
    p.Line(1, 13, 7, 1, kBlack), p.Line(7, 1, 13, 13, kBlack), p.Line(1, 13, 13, 13, kBlack);
    p.Line(4, 7, 10, 7, kBlack), p.Line(4, 7, 7, 13, kBlack), p.Line(10, 7, 7, 13, kBlack);
    for (auto [x, y] : {std::pair{1, 13}, {7, 1}, {13, 13}, {4, 7}, {10, 7}, {7, 13}})
        p.Fill(x - 1, y - 1, x + 1, y + 1, kNavy);
}

// Materials: a shaded ball with its highlight.
void MaterialGlyph(Pen& p) {
    p.Disc(7.5, 7.5, 6.5, kBlack), p.Disc(7.5, 7.5, 5.5, kMaroon);
    p.Disc(5.5, 5.5, 2, kWhite);
}

// Textures: a chequered tile.
void TextureGlyph(Pen& p) {
    p.Fill(1, 1, 14, 14, kWhite);
    for (int row = 0; row < 4; ++row)
        for (int col = row % 2; col < 4; col += 2) p.Fill(2 + 3 * col, 2 + 3 * row, 5 + 3 * col, 5 + 3 * row, kTeal);
    p.Frame(1, 1, 14, 14, kBlack);
}

// ---------------------------------------------------------------- the buttons
// A button's pictures by state: normal, under the mouse, checked, checked
// under the mouse, disabled; 0 where the button asks for none (or one
// already named).
struct ToolSet {
    int ids[kStateCount];
    const char* what;
    const char* shows;
    int w, h;
    Glyph glyph;       // or
    const char* word;  // the word written on it
};

const ToolSet kToolSets[] = {
    // The 3D layout's toolbar and palette.
    {{809, 811, 810, 0, 0}, "snapshot", "Snap Shot: a photo camera", 19, 19, SnapShotGlyph, nullptr},
    {{777, 779, 778, 0, 0}, "select_filter", "Select Filter: a funnel", 19, 19, FilterGlyph, nullptr},
    {{804, 806, 805, 0, 0}, "layout_preferences", "the layout's Preferences: a cog", 19, 19, CogGlyph, nullptr},
    {{774, 776, 775, 0, 0}, "select", "Select: the pointer arrow", 21, 21, SelectGlyph, nullptr},
    {{699, 701, 700, 0, 0}, "move", "Move: four arrows", 21, 21, MoveGlyph, nullptr},
    {{727, 729, 728, 0, 0}, "rotate", "Rotate: a circular arrow", 21, 21, RotateGlyph, nullptr},
    {{730, 732, 731, 0, 0}, "scale", "Scale: a box and a diagonal arrow", 21, 21, ScaleGlyph, nullptr},
    {{736, 738, 737, 0, 0}, "scale_volume", "Volumetric Scale: a cube", 21, 21, ScaleVolumeGlyph, nullptr},
    {{733, 735, 734, 0, 0},
     "scale_uniform",
     "Uniform Scale: a box with a double arrow",
     21,
     21,
     ScaleUniformGlyph,
     nullptr},
    {{590, 592, 591, 0, 1187}, "axis_x", "X Axis: a red X", 21, 21, AxisXGlyph, nullptr},
    {{596, 598, 597, 0, 1188}, "axis_y", "Y Axis: a green Y", 21, 21, AxisYGlyph, nullptr},
    {{602, 604, 603, 0, 1189}, "axis_z", "Z Axis: a blue Z", 21, 21, AxisZGlyph, nullptr},
    {{593, 595, 594, 0, 0}, "axis_xy", "XY plane: the letters XY", 33, 15, nullptr, "XY"},
    {{599, 601, 600, 0, 0}, "axis_yz", "YZ plane: the letters YZ", 33, 15, nullptr, "YZ"},
    {{605, 607, 606, 0, 0}, "axis_xz", "XZ plane: the letters XZ", 33, 15, nullptr, "XZ"},
    {{801, 803, 802, 0, 0}, "grid_setup", "Grid Setup: a grid and a pencil", 21, 21, GridSetupGlyph, nullptr},
    {{678, 680, 679, 0, 0}, "grid", "Grid: crossing lines", 21, 21, GridGlyph, nullptr},
    {{1151, 1150, 1149, 0, 0},
     "select_cross",
     "Crossing selection: a dashed box over a disc",
     21,
     21,
     SelectCrossGlyph,
     nullptr},
    {{1152, 1153, 1154, 0, 0},
     "select_strict",
     "Strict selection: a dashed box round a disc",
     21,
     21,
     SelectStrictGlyph,
     nullptr},
    {{692, 694, 693, 0, 0}, "lock", "Lock Selection: a padlock", 21, 21, LockGlyph, nullptr},
    {{615, 617, 616, 0, 0}, "create_camera", "Create Camera: a film camera", 21, 21, CameraGlyph, nullptr},
    {{624, 626, 625, 0, 0}, "create_light", "Create Light: a bulb", 21, 21, LightGlyph, nullptr},
    {{621, 622, 623, 0, 0}, "create_frame", "Create Frame: three axes", 21, 21, FrameGlyph, nullptr},
    {{618, 620, 619, 0, 0}, "create_curve", "Create Curve: a curve between handles", 21, 21, CurveGlyph, nullptr},
    {{1147, 1148, 1146, 0, 0},
     "create_grid",
     "Create Grid Object: a grid and a plus",
     21,
     21,
     CreateGridGlyph,
     nullptr},
    {{664, 666, 665, 0, 0}, "dolly", "Dolly: a double arrow from a frame", 21, 21, DollyGlyph, nullptr},
    {{674, 676, 675, 0, 0}, "fov", "Fov: the view's opening angle", 21, 21, FovGlyph, nullptr},
    {{836, 838, 837, 0, 0}, "zoom", "Zoom: a magnifier", 21, 21, ZoomGlyph, nullptr},
    {{842, 844, 843, 0, 0},
     "zoom_selected",
     "Zoom on the selection: a magnifier over a box",
     21,
     21,
     ZoomSelectedGlyph,
     nullptr},
    {{839, 841, 840, 0, 0}, "zoom_all", "Zoom on all: a magnifier inside corners", 21, 21, ZoomAllGlyph, nullptr},
    {{724, 726, 725, 0, 0}, "roll", "Roll: a curved arrow over the horizon", 21, 21, RollGlyph, nullptr},
    {{715, 717, 716, 0, 0}, "pan", "Pan: a hand", 21, 21, HandGlyph, nullptr},
    {{706, 708, 707, 0, 0}, "orbit", "Orbit: a path round a point", 21, 21, OrbitGlyph, nullptr},
    {{709, 711, 710, 0, 0},
     "orbit_selected",
     "Orbit round the selection: a path round a box",
     21,
     21,
     OrbitSelectedGlyph,
     nullptr},
    // The schematic's toolbar.
    {{865, 866, 867, 868, 0}, "link", "Link parameters: the word LINK", 66, 17, nullptr, "LINK"},
    {{1136, 1139, 1138, 1137, 0}, "show_all", "Show all scripts: SHOW ALL", 66, 17, nullptr, "SHOW ALL"},
    {{1124, 1125, 1126, 1127, 0}, "hide_all", "Hide all scripts: HIDE ALL", 66, 17, nullptr, "HIDE ALL"},
    {{1128, 1129, 1130, 1131, 0}, "hide_selected", "Hide selected scripts: HIDE SEL", 66, 17, nullptr, "HIDE SEL"},
    {{1132, 1133, 1134, 1135, 0}, "hide_unselected", "Hide unselected scripts: ONLY SEL", 66, 17, nullptr, "ONLY SEL"},
    {{1237, 1238, 1239, 1240, 0}, "isolate", "Show the selected behavior alone: ALONE", 66, 17, nullptr, "ALONE"},
    // The schematic filter box's small buttons.
    {{995, 996, 999, 1000, 0},
     "filter_tree_view",
     "Toggle to Tree View: a root and two branches",
     11,
     11,
     TreeViewGlyph,
     nullptr},
    {{993, 994, 997, 998, 0},
     "filter_clear_parent",
     "Clear the kept parent: a small cross",
     11,
     11,
     ClearParentGlyph,
     nullptr},
    {{965, 963, 964, 962, 0},
     "schematic_grid",
     "Show the schematic's grid: crossing lines",
     17,
     19,
     GridGlyph,
     nullptr},
    {{989, 990, 991, 985, 0},
     "script_left",
     "Show the scripts' left part: a box with its left column",
     17,
     19,
     ScriptLeftGlyph,
     nullptr},
    {{992, 986, 987, 988, 0},
     "control_points",
     "Show control points: a curve and its handles",
     17,
     19,
     ControlPointsGlyph,
     nullptr},
    {{1002, 1003, 1004, 1005, 0},
     "link_delays",
     "Show link delays: a clock on a link",
     17,
     19,
     LinkDelayGlyph,
     nullptr},
    {{972, 970, 971, 969, 0}, "priorities", "Show priorities: ordered bars", 17, 19, PrioritiesGlyph, nullptr},
    {{1080, 1078, 1079, 1077, 0}, "debugging", "Debugging Tools: a bug", 17, 19, BugGlyph, nullptr},
    {{885, 886, 887, 888, 0}, "trace", "Trace mode: the word TRACE", 66, 17, nullptr, "TRACE"},
    // The setups' toolbar, tabs and buttons.
    {{719, 721, 720, 0, 0}, "setup_picker", "Pick an entity: a cross-hair", 19, 19, PickGlyph, nullptr},
    {{792, 794, 793, 0, 0}, "tab_parameter", "the Parameter tab: PARAM", 63, 23, nullptr, "PARAM"},
    {{789, 791, 790, 0, 0}, "tab_geometry", "the Geometry tab: GEOMETRY", 63, 23, nullptr, "GEOMETRY"},
    {{795, 797, 796, 0, 0}, "tab_sound", "the Sound tab: SOUND", 63, 23, nullptr, "SOUND"},
    {{780, 782, 781, 0, 0}, "tab_animation", "the Animation tab: ANIM", 63, 23, nullptr, "ANIM"},
    {{798, 800, 799, 0, 0}, "tab_text", "the Text tab: TEXT", 63, 23, nullptr, "TEXT"},
    {{783, 785, 784, 0, 0}, "tab_attribute", "the Attribute tab: ATTRIB", 63, 23, nullptr, "ATTRIB"},
    {{786, 788, 787, 0, 0}, "tab_behavior", "the Behaviour tab: BEHAVIOR", 63, 23, nullptr, "BEHAVIOR"},
    {{940, 941, 942, 0, 0}, "add_attribute", "Add Attribute: ADD ATTRIBUTE", 110, 22, nullptr, "ADD ATTRIBUTE"},
    {{1235, 1236, 1232, 0, 0}, "set_as_unit", "Set as Unit: SET AS UNIT", 104, 17, nullptr, "SET AS UNIT"},
    // The Attributes dialog's buttons.
    {{1231, 1221, 1222, 0, 0}, "add_selected", "Add Selected: ADD SELECTED", 104, 17, nullptr, "ADD SELECTED"},
    {{1229, 1230, 1220, 0, 0},
     "more",
     "More, widening a dialog: two triangles to the right",
     45,
     17,
     MoreGlyph,
     nullptr},
    {{1226, 1227, 1228, 0, 0},
     "less",
     "Less, narrowing a dialog: two triangles to the left",
     45,
     17,
     LessGlyph,
     nullptr},
    {{1223, 1224, 1225, 0, 0}, "create", "Create: a plus", 45, 17, CreateGlyph, nullptr},
    {{1145, 1141, 1142, 0, 0}, "show_setup", "Show a setup: a page and an arrow", 17, 17, ShowSetupGlyph, nullptr},
    {{642, 1182, 643, 0, 0}, "slot_first", "the first slot: a bar and a triangle", 44, 17, FirstGlyph, nullptr},
    {{650, 1186, 651, 0, 0},
     "slot_previous",
     "the previous slot: a triangle to the left",
     44,
     17,
     PreviousGlyph,
     nullptr},
    {{648, 1185, 649, 0, 0}, "slot_next", "the next slot: a triangle to the right", 44, 17, NextGlyph, nullptr},
    {{646, 1184, 647, 0, 0}, "slot_last", "the last slot: a triangle and a bar", 44, 17, LastGlyph, nullptr},
    // The curve setup's point tools: the caption on grey, on white while the
    // tool runs.
    {{636, 1179, 637, 0, 0}, "add_point", "Add Point: ADD POINT", 118, 17, nullptr, "ADD POINT"},
    {{644, 1183, 645, 0, 0}, "insert_point", "Insert Point: INSERT POINT", 118, 17, nullptr, "INSERT POINT"},
    {{640, 1181, 641, 0, 0}, "edit_point", "Edit Point: EDIT POINT", 117, 17, nullptr, "EDIT POINT"},
    {{638, 1180, 639, 0, 0}, "delete_point", "Delete Point: DELETE POINT", 118, 17, nullptr, "DELETE POINT"},
    {{1155, 1156, 1157, 0, 0}, "add_textures", "Add Textures: ADD TEXTURES", 104, 17, nullptr, "ADD TEXTURES"},
    {{1161, 1162, 1163, 0, 0}, "remove_slot", "Remove Current Slot: REMOVE SLOT", 104, 17, nullptr, "REMOVE SLOT"},
    {{1076, 1069, 1070, 0, 0}, "add_column", "Add Column: ADD COLUMN", 102, 17, nullptr, "ADD COLUMN"},
    {{1071, 1072, 1073, 0, 0}, "add_line", "Add Line: ADD LINE", 104, 17, nullptr, "ADD LINE"},
    // The online reference's toolbar: one picture plain and under the
    // mouse, one checked.
    {{979, 0, 980, 0, 0},
     "reference_back",
     "the online reference's Back: an arrow to the left",
     19,
     19,
     BackGlyph,
     nullptr},
    {{981, 0, 982, 0, 0},
     "reference_forward",
     "the online reference's Forward: an arrow to the right",
     19,
     19,
     ForwardGlyph,
     nullptr},
    {{983, 0, 984, 0, 0}, "reference_home", "the online reference's Home: a house", 19, 19, HomeGlyph, nullptr},
    // The hierarchy's filters, checked while their kind is hidden.
    {{1045, 1046, 1047, 1048, 0}, "hierarchy_meshes", "Show/Hide Meshes: a wire mesh", 17, 19, MeshGlyph, nullptr},
    {{1052, 1042, 1043, 1044, 0},
     "hierarchy_materials",
     "Show/Hide Materials: a shaded ball",
     17,
     19,
     MaterialGlyph,
     nullptr},
    {{1049, 1050, 1051, 1041, 0},
     "hierarchy_textures",
     "Show/Hide Textures: a chequered tile",
     17,
     19,
     TextureGlyph,
     nullptr},
    // The Attributes Manager's toolbar.
    {{1053, 1054, 1055, 0, 0}, "attribute_create", "Create a category or attribute: CREATE", 66, 17, nullptr, "CREATE"},
    {{1057, 1058, 1059, 1060, 0}, "attribute_copy", "Copy a value: two pages", 17, 19, CopyGlyph, nullptr},
    {{1061, 1062, 1063, 1064, 0},
     "attribute_paste",
     "Paste a value: a page on a clipboard",
     17,
     19,
     PasteGlyph,
     nullptr},
};

// The small window buttons of the menu bar and of the setups' toolbar,
// 16 x 13: close, minimise, restore, maximise; raised, and sunken when
// pressed.
void CloseMark(Image& img, int o) {
    for (int d = 0; d < 2; ++d)
        img.Line(4 + d + o, 3 + o, 10 + d + o, 9 + o, kBlack), img.Line(10 + d + o, 3 + o, 4 + d + o, 9 + o, kBlack);
}
void MinimiseMark(Image& img, int o) { img.Fill(4 + o, 8 + o, 11 + o, 10 + o, kBlack); }
void MaximiseMark(Image& img, int o) {
    img.Frame(3 + o, 2 + o, 12 + o, 11 + o, kBlack), img.Fill(3 + o, 3 + o, 12 + o, 4 + o, kBlack);
}
void RestoreMark(Image& img, int o) {
    img.Frame(6 + o, 2 + o, 13 + o, 8 + o, kBlack);
    img.Fill(3 + o, 5 + o, 10 + o, 11 + o, kSilver), img.Frame(3 + o, 5 + o, 10 + o, 11 + o, kBlack);
    img.Fill(3 + o, 6 + o, 10 + o, 7 + o, kBlack);
}
struct WindowButton {
    int up, down;
    const char* what;
    const char* shows;
    void (*mark)(Image&, int);
};
const WindowButton kWindowButtons[] = {
    {613, 614, "close", "Close: a cross", CloseMark},
    {697, 698, "minimise", "Minimise: a bar at the bottom", MinimiseMark},
    {722, 723, "restore", "Restore: two windows", RestoreMark},
    {695, 696, "maximise", "Maximise: a window", MaximiseMark},
};
Image WindowButtonPicture(const WindowButton& b, bool down) {
    Image img(16, 13);
    Raised(img, down);
    b.mark(img, down ? 1 : 0);
    return img;
}

// The setups' default snapshot, 52 x 40: a cube on a stage.
Image DefaultSnapshot() {
    Image img(52, 40, kGrey);
    img.Frame(0, 0, 52, 40, kBlack);
    img.Polygon({{18, 14}, {26, 9}, {34, 14}, {26, 19}}, kSilver);
    img.Polygon({{18, 14}, {26, 19}, {26, 30}, {18, 25}}, kWhite);
    img.Polygon({{34, 14}, {26, 19}, {26, 30}, {34, 25}}, kBlack);
    img.Fill(6, 33, 46, 35, kSilver);
    return img;
}

}  // namespace

std::vector<ToolPicture> ToolPictures() {
    std::vector<ToolPicture> list;
    std::set<int> named;
    for (const ToolSet& t : kToolSets)
        for (int s = 0; s < kStateCount; ++s) {
            const int id = t.ids[s];
            if (id == 0 || !named.insert(id).second) continue;
            const State state = static_cast<State>(s);
            list.push_back(
                {id, std::string(t.what) + kStateNames[s], std::string(t.shows) + kStateTexts[s], [t, state] {
                     return t.glyph ? GlyphPicture(t.w, t.h, state, t.glyph) : WordPicture(t.w, t.h, state, t.word);
                 }});
        }
    for (const WindowButton& b : kWindowButtons) {
        list.push_back({b.up, b.what, b.shows, [b] { return WindowButtonPicture(b, false); }});
        list.push_back({b.down, std::string(b.what) + "_down", std::string(b.shows) + ", pressed",
                        [b] { return WindowButtonPicture(b, true); }});
    }
    list.push_back({835, "default_snapshot", "a setup's default snapshot: a cube on a stage", DefaultSnapshot});
    return list;
}

}  // namespace zart
