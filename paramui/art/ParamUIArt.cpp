// Draws the bitmaps of the editing interfaces' resource script
// (paramui/Qz2UI.rc) as BMP files into a folder:
//
//   qz2ui_art <folder>       the pictures, then "art.stamp"
//   qz2ui_art --manifest     one line per picture: id, file, what it shows
//
// Every picture is drawn here from simple shapes and a small letter set.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ArtFiles.h"

using zart::Image;
using zart::Opaque;

namespace {

// Builds a table of resource pictures and either lists it or draws each entry into a BMP file.
// AllArt pairs each id and file name with a function that makes the picture, and main runs those
// functions one by one only when a folder is given, so a listing draws nothing. Button pictures
// start from Button, which paints the face, and then put a label or symbol over it, so the face
// must come first. Shift moves that symbol with a pressed face. Symbol functions take a centre and
// draw relative to it, which lets every face share one drawing.
constexpr std::uint32_t kBlack = Opaque(0x000000), kWhite = Opaque(0xFFFFFF), kSilver = Opaque(0xC0C0C0),
                        kGrey = Opaque(0x808080), kDark = Opaque(0x404040), kRed = Opaque(0xD00000),
                        kGreen = Opaque(0x008000), kBlue = Opaque(0x0000C0), kNavy = Opaque(0x000080),
                        kYellow = Opaque(0xFFFF00), kPurple = Opaque(0x800080), kTeal = Opaque(0x008080),
                        kPanel = Opaque(0xB0B0B0), kFocus = Opaque(0x000080);

// ---------------------------------------------------------------- letters
// 5 x 7 capitals, one string of 7 rows of 5 columns each ('#' = ink).
struct Glyph {
    char c;
    // Must hold 35 characters, blanks included, because Letter reads up to index 6 * 5 + 4 = 34
    // without checking the length.
    const char* rows;
};
// Holds only some capitals. A new label that uses another letter needs an entry here first, or
// that letter stays blank.
const Glyph kGlyphs[] = {
    {'A', " ### #   ##   #######   ##   ##   #"}, {'C', " #####    #    #    #    #     ####"},
    {'D', "#### #   ##   ##   ##   ##   ##### "}, {'E', "######    #    #### #    #    #####"},
    {'K', "#   ##  # # #  ##   # #  #  # #   #"}, {'L', "#    #    #    #    #    #    #####"},
    {'M', "#   ### ## # ##   ##   ##   ##   #"},  {'N', "#   ###  ## # ##  ###   ##   ##   #"},
    {'O', " ### #   ##   ##   ##   ##   # ### "}, {'R', "#### #   ##   ##### # #  #  # #   #"},
    {'V', "#   ##   ##   ##   # # #  # #   #  "}, {'Z', "#####    #   #   #   #   #    #####"},
    {'P', "#### #   ##   ##### #    #    #    "}, {'X', "#   ##   # # #   #   # # #   ##   #"},
};

// Draws one letter with its top left corner at (x, y). Only '#' cells are set, so the background
// shows through the rest. A character without an entry draws nothing and reports nothing.
void Letter(Image& img, char c, int x, int y, std::uint32_t ink) {
    for (const Glyph& g : kGlyphs) {
        if (g.c != c) continue;
        for (int r = 0; r < 7; ++r)
            for (int k = 0; k < 5; ++k)
                if (g.rows[r * 5 + k] == '#') img.Set(x + k, y + r, ink);
    }
}

// Centres a line of text on (cx, cy). Each letter takes 6 columns, 5 of ink and 1 of gap, and the
// gap after the last one is not counted: "CANCEL" is 6 * 6 - 1 = 35 wide and starts at cx - 17.
// Rows run from cy - 3 to cy + 3. An unknown letter still takes its 6 columns.
void Text(Image& img, const char* text, int cx, int cy, std::uint32_t ink) {
    int w = static_cast<int>(std::strlen(text)) * 6 - 1;
    int x = cx - w / 2;
    for (const char* p = text; *p; ++p, x += 6) Letter(img, *p, x, cy - 3, ink);
}

// ---------------------------------------------------------------- buttons
// A raised button face (up), the same sunken (down), or raised with a
// navy focus rim (focused).
enum class Face { Up, Down, Focus };

// Paints the whole face, so it must run before anything else is drawn on the image. The raised or
// sunken look comes only from which two inner edges are light: top and left for raised, bottom and
// right for sunken. The fill covers the full image and has to precede the border and edges.
void Button(Image& img, Face face, std::uint32_t fill = kSilver) {
    img.Fill(0, 0, img.w, img.h, fill);
    img.Frame(0, 0, img.w, img.h, kBlack);
    bool down = face == Face::Down;
    std::uint32_t light = down ? kGrey : kWhite, dark = down ? kWhite : kGrey;
    img.Line(1, 1, img.w - 2, 1, light);
    img.Line(1, 1, 1, img.h - 2, light);
    // Drawn after the light edges, so the dark colour wins at the two corners where the edges
    // meet.
    img.Line(1, img.h - 2, img.w - 2, img.h - 2, dark);
    img.Line(img.w - 2, 1, img.w - 2, img.h - 2, dark);
    // The rim lies 3 pixels inside the border, clear of the bevel at pixel 1.
    if (face == Face::Focus) img.Frame(3, 3, img.w - 3, img.h - 3, kFocus);
}

// Offset for whatever is drawn on a face: one pixel right and down when pressed, so the symbol
// moves along with the sunken face.
int Shift(Face face) { return face == Face::Down ? 1 : 0; }

Image Labelled(int w, int h, Face face, const char* label, std::uint32_t ink) {
    Image img(w, h);
    Button(img, face);
    Text(img, label, w / 2 + Shift(face), h / 2 + Shift(face), ink);
    return img;
}

// Two strokes that meet at (cx - 3, cy + 4), each drawn three times one row lower for thickness.
// At 75 x 23 and raised, the centre is (37, 11), so the first pass goes from (29, 10) to (34, 15)
// and up to (44, 4).
Image Tick(int w, int h, Face face) {
    Image img(w, h);
    Button(img, face);
    int o = Shift(face), cx = w / 2 + o, cy = h / 2 + o;
    for (int d = 0; d < 3; ++d) img.Line(cx - 8, cy - 1 + d, cx - 3, cy + 4 + d, kGreen);
    for (int d = 0; d < 3; ++d) img.Line(cx - 3, cy + 4 + d, cx + 7, cy - 7 + d, kGreen);
    return img;
}

// Two diagonals, each drawn three times with a sideways step of one pixel. The steps run from -1
// to 1, which keeps the thick cross centred on (cx, cy).
Image Cross(int w, int h, Face face) {
    Image img(w, h);
    Button(img, face);
    int o = Shift(face), cx = w / 2 + o, cy = h / 2 + o;
    for (int d = -1; d <= 1; ++d) {
        img.Line(cx - 6 + d, cy - 6, cx + 6 + d, cy + 6, kRed);
        img.Line(cx + 6 + d, cy - 6, cx - 6 + d, cy + 6, kRed);
    }
    return img;
}

// ---------------------------------------------------------------- path editor tools (33 x 29)
using Glyphs = std::function<void(Image&, int cx, int cy)>;

// Common frame of the path editor's tools. The callback receives a centre that already includes
// the pressed offset, (16, 14) raised and (17, 15) pressed, so symbol functions need not know the
// face.
Image Tool(Face face, const Glyphs& draw) {
    Image img(33, 29);
    Button(img, face);
    int o = Shift(face);
    draw(img, 16 + o, 14 + o);
    return img;
}

// A triangle with its point up, symmetric about x + 0.5. Its base reaches from x - 3.5 to x + 4.5;
// Link relies on these extents to place its arrow tips.
void Node(Image& img, int x, int y, std::uint32_t c) {
    img.Polygon({{x + 0.5, y - 4.5}, {x + 4.5, y + 4.5}, {x - 3.5, y + 4.5}}, c);
}

// The lens is a ring of radius 6 around (cx - 3, cy - 3). Steps of 5 degrees move about half a
// pixel along it, so no gaps appear. At 45 degrees the ring reaches cx + 1, and the handle starts
// just beyond it at cx + 2.
void Magnifier(Image& img, int cx, int cy) {
    for (int a = 0; a < 360; a += 5) {
        double r = a * 3.14159265 / 180;
        img.Set(cx - 3 + static_cast<int>(std::lround(6 * std::cos(r))),
                cy - 3 + static_cast<int>(std::lround(6 * std::sin(r))), kBlack);
    }
    for (int d = 0; d < 3; ++d) img.Line(cx + 2 + d, cy + 2, cx + 8 + d, cy + 8, kBlack);
}

// The tips lie 11 units either side of cx + 0.5 and cy + 0.5, hence the uneven looking -10.5 and
// +11.5.
void PanArrows(Image& img, int cx, int cy) {
    img.Line(cx - 9, cy, cx + 9, cy, kBlack);
    img.Line(cx, cy - 9, cx, cy + 9, kBlack);
    img.Polygon({{cx - 10.5, cy + 0.5}, {cx - 6.5, cy - 3.5}, {cx - 6.5, cy + 4.5}}, kBlack);
    img.Polygon({{cx + 11.5, cy + 0.5}, {cx + 7.5, cy - 3.5}, {cx + 7.5, cy + 4.5}}, kBlack);
    img.Polygon({{cx + 0.5, cy - 10.5}, {cx - 3.5, cy - 6.5}, {cx + 4.5, cy - 6.5}}, kBlack);
    img.Polygon({{cx + 0.5, cy + 11.5}, {cx - 3.5, cy + 7.5}, {cx + 4.5, cy + 7.5}}, kBlack);
}

void MoveNode(Image& img, int cx, int cy) {
    Node(img, cx - 5, cy + 3, kBlue);
    img.Line(cx - 1, cy - 1, cx + 8, cy - 8, kBlack);
    // A right-angled triangle whose square corner is the arrow tip, so it points up and right
    // along the line.
    img.Polygon({{cx + 9.5, cy - 8.5}, {cx + 4.5, cy - 8.5}, {cx + 9.5, cy - 3.5}}, kBlack);
}

void CreateNode(Image& img, int cx, int cy) {
    Node(img, cx - 3, cy + 2, kBlue);
    // The two bars of the plus share the centre (cx + 6, cy - 5); move both together or the plus
    // becomes lopsided.
    img.Fill(cx + 5, cy - 9, cx + 7, cy - 1, kGreen);
    img.Fill(cx + 2, cy - 6, cx + 10, cy - 4, kGreen);
}

// The arrow tips end where the node bases begin: the right node's base starts at cx + 9 - 3.5 = cx
// + 5.5 and the left one's ends at cx - 9 + 4.5 = cx - 4.5. Moving the nodes means moving the tips
// too.
void Link(Image& img, int cx, int cy, bool twoWays) {
    Node(img, cx - 9, cy, kBlue);
    Node(img, cx + 9, cy, kBlue);
    img.Line(cx - 5, cy, cx + 5, cy, kBlack);
    img.Polygon({{cx + 5.5, cy + 0.5}, {cx + 1.5, cy - 3.5}, {cx + 1.5, cy + 4.5}}, kBlack);
    if (twoWays) img.Polygon({{cx - 4.5, cy + 0.5}, {cx - 0.5, cy - 3.5}, {cx - 0.5, cy + 4.5}}, kBlack);
}

void DeleteNode(Image& img, int cx, int cy) {
    Node(img, cx, cy, kBlue);
    for (int d = 0; d < 2; ++d) {
        img.Line(cx - 7 + d, cy - 7, cx + 7 + d, cy + 7, kRed);
        img.Line(cx + 7 + d, cy - 7, cx - 7 + d, cy + 7, kRed);
    }
}

// The cross is only 3 pixels to each side, narrower than DeleteNode's 7, so that it fits between
// the two nodes and strikes out the arrow alone.
void DeleteLink(Image& img, int cx, int cy) {
    Link(img, cx, cy, false);
    for (int d = 0; d < 2; ++d) {
        img.Line(cx - 3 + d, cy - 6, cx + 3 + d, cy + 6, kRed);
        img.Line(cx + 3 + d, cy - 6, cx - 3 + d, cy + 6, kRed);
    }
}

void Obstacle(Image& img, int cx, int cy) {
    img.Fill(cx - 5, cy - 5, cx + 6, cy + 6, kGrey);
    img.Frame(cx - 5, cy - 5, cx + 6, cy + 6, kBlack);
    // The nodes come after the block because their bases overlap its corners and must stay on top.
    Node(img, cx - 9, cy - 8, kBlue);
    Node(img, cx + 9, cy - 8, kBlue);
    Node(img, cx - 9, cy + 8, kBlue);
    Node(img, cx + 9, cy + 8, kBlue);
}

// ---------------------------------------------------------------- panel pictures
Image Fold(bool folded) {
    Image img(14, 13, kSilver);
    if (folded)
        img.Polygon({{4, 2}, {4, 11}, {10, 6.5}}, kBlack);  // points right: open it
    else
        img.Polygon({{2, 4}, {12, 4}, {7, 10}}, kBlack);  // points down: fold it
    return img;
}

Image Pick() {
    Image img(19, 19, kSilver);
    for (int a = 0; a < 360; a += 4) {
        double r = a * 3.14159265 / 180;
        img.Set(9 + static_cast<int>(std::lround(6 * std::cos(r))), 9 + static_cast<int>(std::lround(6 * std::sin(r))),
                kBlack);
    }
    // Drawn after the ring, so the red lines stay unbroken where they cross it.
    img.Line(9, 1, 9, 17, kRed);
    img.Line(1, 9, 17, 9, kRed);
    return img;
}

// Grid lines fall at 5, 8, 11 and 14, stepping by 3 from the frame at 2. They run from 3 to 15 so
// that they stay inside the frame and leave its black border intact.
Image Grid(bool on) {
    Image img(19, 19, kSilver);
    img.Frame(2, 2, 17, 17, kBlack);
    if (on)
        for (int k = 5; k < 17; k += 3) img.Line(k, 3, k, 15, kGrey), img.Line(3, k, 15, k, kGrey);
    return img;
}

Image Enlarge(bool inward) {
    Image img(19, 19, kSilver);
    img.Frame(5, 5, 14, 14, kBlack);
    // The end pixel is set separately, so it is inked whether or not Line covers it.
    auto arrow = [&](int x0, int y0, int x1, int y1) {
        img.Line(x0, y0, x1, y1, kNavy);
        img.Set(x1, y1, kNavy);
    };
    if (inward) {
        // Inward strokes end on the frame's corners at 5 and 13; the outward ones start one pixel
        // outside it and stop at 1 and 17.
        arrow(1, 1, 5, 5), arrow(17, 1, 13, 5), arrow(1, 17, 5, 13), arrow(17, 17, 13, 13);
    } else {
        arrow(4, 4, 1, 1), arrow(14, 4, 17, 1), arrow(4, 14, 1, 17), arrow(14, 14, 17, 17);
    }
    return img;
}

// The node list's 11 x 11 images, side by side.
void Expand(Image& img, int x0, int kind) {  // 0 empty, 1 collapsed, 2 expanded
    // Kind 0 matches neither test, so its cell keeps the plain background.
    if (kind == 1) img.Polygon({{x0 + 3.0, 1}, {x0 + 3.0, 10}, {x0 + 8.5, 5.5}}, kBlack);
    if (kind == 2) img.Polygon({{x0 + 1.0, 3}, {x0 + 10.0, 3}, {x0 + 5.5, 8.5}}, kBlack);
}

Image TreeExpand() {
    Image img(33, 11, Opaque(0xC8C8C8));
    // The counter serves as both cell position and kind, so the cells come out as empty,
    // collapsed, expanded.
    for (int k = 0; k < 3; ++k) Expand(img, 11 * k, k);
    return img;
}

// Five cells of 11 pixels; the first three match TreeExpand. The letters sit in the cells starting
// at 33 and 44, and the offset of 3 columns and 2 rows centres a 5 x 7 letter in 11 x 11.
Image TreeCells() {
    Image img(55, 11, Opaque(0xC8C8C8));
    for (int k = 0; k < 3; ++k) Expand(img, 11 * k, k);
    Letter(img, 'A', 33 + 3, 2, kGreen);
    Letter(img, 'A', 44 + 3, 2, kRed);
    // The strike goes over the letter, so it must be drawn after it.
    img.Line(44 + 1, 10, 44 + 10, 0, kBlack);
    return img;
}

// ---------------------------------------------------------------- the list
struct Art {
    int id;
    std::string file;
    std::string shows;
    // Called only when the picture is to be written, long after AllArt has returned, so it must
    // own everything it uses.
    std::function<Image()> make;
};

// Pads the id to four digits: 836 with "zoom_up" gives "bmp_0836_zoom_up.bmp". A name longer than
// 95 characters would be cut short by snprintf. The returned string is a copy, so the local buffer
// may go.
std::string Name(int id, const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "bmp_%04d_%s.bmp", id, what);
    return buf;
}

// Builds the list in the order in which main prints and writes it. The texts are copied into
// strings, which is why callers may pass the c_str() of a temporary name.
std::vector<Art> AllArt() {
    std::vector<Art> all;
    auto add = [&](int id, const char* what, const char* shows, std::function<Image()> make) {
        all.push_back({id, Name(id, what), shows, std::move(make)});
    };
    // This order, with faceName in step, fixes the order of every id triple below: up, down,
    // focus.
    const Face faces[3] = {Face::Up, Face::Down, Face::Focus};
    const char* faceName[3] = {"up", "down", "focus"};
    // Tools of the path editor: up, down, focused.
    struct ToolArt {
        // Indexed like faces, not sorted by number: for zoom, 836 is up, 838 down and 837 focused.
        int ids[3];
        const char* what;
        const char* shows;
        Glyphs glyph;
    };
    const ToolArt tools[] = {
        {{836, 838, 837}, "zoom", "Zoom View: a magnifying glass", Magnifier},
        {{160, 114, 113}, "pan", "Pan View: four arrows", PanArrows},
        {{699, 701, 700}, "move_node", "Move Node: a node and an arrow", MoveNode},
        {{110, 111, 112}, "create_node", "Create Node: a node and a plus", CreateNode},
        {{166, 167, 168},
         "link2",
         "Create 2 Way Links: two nodes and a double arrow",
         [](Image& i, int x, int y) { Link(i, x, y, true); }},
        {{163, 164, 165},
         "link1",
         "Create 1 Way Links: two nodes and an arrow",
         [](Image& i, int x, int y) { Link(i, x, y, false); }},
        {{848, 849, 850}, "delete_node", "Delete Node: a crossed node", DeleteNode},
        {{845, 846, 847}, "delete_link", "Delete Link: a crossed link", DeleteLink},
        {{841, 840, 839}, "obstacle", "Add Obstacle: a block with four nodes", Obstacle},
    };
    for (const ToolArt& t : tools)
        for (int k = 0; k < 3; ++k) {
            std::string what = std::string(t.what) + "_" + faceName[k];
            Face face = faces[k];
            Glyphs glyph = t.glyph;
            // Face and symbol are captured by value because the loop variables and the tools table
            // are gone by the time the function runs.
            add(t.ids[k], what.c_str(), t.shows, [face, glyph] { return Tool(face, glyph); });
        }
    // OK and Cancel of the path editor and the animation dialogs (75 x 23).
    const int ok[3] = {107, 109, 108}, cancel[3] = {842, 844, 843};
    for (int k = 0; k < 3; ++k) {
        Face face = faces[k];
        add(ok[k], (std::string("ok_") + faceName[k]).c_str(), "OK: a labelled button",
            [face] { return Labelled(75, 23, face, "OK", kGreen); });
        add(cancel[k], (std::string("cancel_") + faceName[k]).c_str(), "Cancel: a labelled button",
            [face] { return Labelled(75, 23, face, "CANCEL", kRed); });
    }
    // Add and Remove of the animation dialogs.
    const int addIds[3] = {245, 247, 246}, removeIds[3] = {254, 256, 255};
    for (int k = 0; k < 3; ++k) {
        Face face = faces[k];
        add(addIds[k], (std::string("add_") + faceName[k]).c_str(), "Add: a labelled button",
            [face] { return Labelled(69, 23, face, "ADD", kBlack); });
        add(removeIds[k], (std::string("remove_") + faceName[k]).c_str(), "Remove: a labelled button",
            [face] { return Labelled(90, 23, face, "REMOVE", kBlack); });
    }
    // OK and Cancel of the parameter-operation editor (75 x 23): a tick and a cross.
    add(619, "opok_up", "OK: a green tick, raised", [] { return Tick(75, 23, Face::Up); });
    // The tick and cross buttons have no focused picture, so their ids are written out instead of
    // going through the faces loop.
    add(620, "opok_down", "OK pressed: a green tick, sunken", [] { return Tick(75, 23, Face::Down); });
    // Ids run the other way here than for the tick: the raised cross has the higher number, 618,
    // and the pressed one 617.
    add(618, "opcancel_up", "Cancel: a red cross, raised", [] { return Cross(75, 23, Face::Up); });
    add(617, "opcancel_down", "Cancel pressed: a red cross, sunken", [] { return Cross(75, 23, Face::Down); });
    // Panels.
    add(139, "pick", "Pick: a cross hair", Pick);
    add(145, "folded", "fold button of a folded panel: a triangle pointing right", [] { return Fold(true); });
    add(146, "unfolded", "fold button of an unfolded panel: a triangle pointing down", [] { return Fold(false); });
    add(106, "grid_on", "grid shown: a square with grid lines", [] { return Grid(true); });
    add(149, "grid_off", "grid hidden: an empty square", [] { return Grid(false); });
    add(147, "enlarge_out", "enlarge: arrows outward", [] { return Enlarge(false); });
    add(136, "enlarge_in", "shrink back: arrows inward", [] { return Enlarge(true); });
    add(900, "tree_expand", "node list expand images: empty, collapsed, expanded", TreeExpand);
    add(901, "tree_cells", "node list cell images: empty, collapsed, expanded, A, crossed A", TreeCells);
    return all;
}

}  // namespace

// Exit codes: 0 when done, 1 when a file could not be written, 2 for wrong arguments.
int main(int argc, char** argv) {
    std::vector<Art> all = AllArt();
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc == 2 && std::strcmp(argv[1], "--manifest") == 0) {
        for (const Art& a : all) std::printf("%d %s %s\n", a.id, a.file.c_str(), a.shows.c_str());
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: qz2ui_art <folder> | --manifest\n");
        return 2;
    }
    std::string dir = argv[1];
    // Draws and saves one picture at a time and stops at the first failure; pictures already
    // written stay in the folder.
    for (const Art& a : all)
        if (!zart::Save(dir + "/" + a.file, zart::BmpFile(a.make()))) {
            std::fprintf(stderr, "qz2ui_art: cannot write %s\n", a.file.c_str());
            return 1;
        }
    // Written last, so a run that fails on a picture returns before it reaches the stamp.
    return zart::Save(dir + "/art.stamp", {'o', 'k', '\n'}) ? 0 : 1;
}
