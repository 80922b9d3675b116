/*
 * Implements the drawable figures of the schematic: rectangles, triangles, point-and-segment
 * shapes, circles, control points, bitmaps and text. Setters and Scale keep the geometry in model
 * units, and Draw maps it to the device with the origin, position and zoom it is given. A null
 * device context makes Draw return at once. The point-and-segment shape also caches its bounds and
 * closed outlines, so Update must run after its points or segments change and before it is drawn.
 */
#include "schematic/model/VShapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mfc/afxcmn.h"
#include "schematic/model/VSettings.h"
#include "sys/debugout.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "uikit/UIKApp.h"

namespace {

// Cuts the fraction and never goes below one: 2.9 gives 2, and 0.4 gives 1.
int PenWidth(float w) {
    int v = static_cast<int>(std::trunc(w));
    return v < 1 ? 1 : v;
}

float F(double v) { return static_cast<float>(v); }

// One value shared by all the control points, in units before zoom.
int theControlPointHalfSize = 2;

}  // namespace

// Measures the UI's image list and falls back to 11 when the list is absent, has no handle or
// reports no width. Only the width is returned, so icons are treated as square.
int GetSchematicSmallIconSize() {
    CImageList* list = GetSmallImageList();
    int cx = 0, cy = 0;
    if (list && list->GetSafeHandle() && ImageList_GetIconSize(list->GetSafeHandle(), &cx, &cy) && cx > 0) return cx;
    return 11;
}

// ---------------------------------------------------------------- VRectangle

VRectangle::VRectangle() : VObject(0) { type_ = VT_RECTANGLE; }
VRectangle::VRectangle(int localId) : VObject(localId) { type_ = VT_RECTANGLE; }

int VRectangle::Scale(float sx, float sy) {
    rect_.right = F((double(rect_.right) - rect_.left) * sx);
    rect_.bottom = F((double(rect_.bottom) - rect_.top) * sy);
    return 0;
}

// A negative width is ignored and the old one stays. Zero is accepted.
void VRectangle::SetLineWidth(float width) {
    if (width >= 0.0f) lineWidth_ = width;
}

int VRectangle::SetFilled(int flag) {
    int old = filled_;
    filled_ = flag;
    return old;
}

int VRectangle::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    RECT r = VMapRect(rect_, origin, position, zoom);
    if (filled_ && IsSchematicFillAllowed()) dc->FillSolidRect(&r, backColor_);
    // A frame one unit wide is the brush's; a wider one is drawn by the pen.
    if (lineWidth_ == 1.0f) {
        CBrush spare;
        dc->FrameRect(&r, VSchematicBrush(penColor_, spare));
        return 0;
    }
    CPen spare;
    // A width below one truncates to 0 here, which GDI draws as a line one pixel wide.
    CPen* old = dc->SelectObject(VSchematicPen(PS_SOLID, static_cast<int>(std::trunc(lineWidth_)), penColor_, spare));
    // A null result means that the selection failed. Drawing goes on with the pen already in the
    // context, and there is then nothing to restore at the end.
    if (!old) VReportSelectFailure("VRectangle::Draw");
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    if (old) dc->SelectObject(old);
    return 0;
}

// ---------------------------------------------------------------- VTriangle

VTriangle::VTriangle() : VObject(0) { type_ = VT_TRIANGLE; }
VTriangle::VTriangle(int localId) : VObject(localId) { type_ = VT_TRIANGLE; }

// SetPoints and Scale both end here, so the bounds stay in step with the corners.
void VTriangle::UpdateBounds() {
    rect_.left = std::min({corners_[0].x, corners_[1].x, corners_[2].x});
    rect_.top = std::min({corners_[0].y, corners_[1].y, corners_[2].y});
    rect_.right = std::max({corners_[0].x, corners_[1].x, corners_[2].x});
    rect_.bottom = std::max({corners_[0].y, corners_[1].y, corners_[2].y});
}

void VTriangle::SetPoints(const VPointF& a, const VPointF& b, const VPointF& c) {
    corners_[0] = a;
    corners_[1] = b;
    corners_[2] = c;
    UpdateBounds();
}

// Scales about the mean of the corners, so the triangle stays in place. With x at 0, 3 and 6 and a
// factor of 2, the mean is 3 and the corners move to -3, 3 and 9. The mean is taken before the
// loop because the loop overwrites the corners it is made from.
int VTriangle::Scale(float sx, float sy) {
    double mx = (double(corners_[0].x) + corners_[1].x + corners_[2].x) / 3.0;
    double my = (double(corners_[0].y) + corners_[1].y + corners_[2].y) / 3.0;
    for (VPointF& p : corners_) {
        p.x = F((p.x - mx) * sx + mx);
        p.y = F((p.y - my) * sy + my);
    }
    UpdateBounds();
    return 0;
}

int VTriangle::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    // The outline alone: a polyline takes no brush, so none is selected.
    CPen sparePen;
    // Declared after the spare pen, so it is destroyed first and the spare outlives the selection.
    VSelection pen(dc, VSchematicPen(PS_SOLID, PenWidth(lineWidth_), penColor_, sparePen), "VTriangle::Draw");
    POINT pts[4];
    for (int i = 0; i < 3; ++i) pts[i] = VMapPoint(corners_[i], origin, position, zoom);
    // Polyline does not close a figure by itself, so the first corner is repeated.
    pts[3] = pts[0];
    dc->Polyline(pts, 4);
    return 0;
}

// ---------------------------------------------------------------- VShape

VShape::VShape() : VObject(0) { type_ = VT_SHAPE; }
VShape::VShape(int localId) : VObject(localId) { type_ = VT_SHAPE; }

// Scaling leaves the points as they are.
int VShape::Scale(float, float) { return 0; }

// Point numbers start at 1, so the returned count is also the number of the new point, ready for
// use in AddSegment.
int VShape::AddPoint(float x, float y) {
    points_.emplace_back(x, y);
    return GetPointCount();
}

// A number out of range is ignored. The bounds are not refreshed here: that waits for Update.
void VShape::SetPoint(int number, const VPointF& p) {
    if (number < 1 || number > GetPointCount()) return;
    points_[static_cast<size_t>(number - 1)] = p;
}

VPointF VShape::GetPoint(int number) const {
    if (number < 1 || number > GetPointCount()) return VPointF();
    return points_[static_cast<size_t>(number - 1)];
}

// Direction counts: 1 to 2 and 2 to 1 are different segments.
bool VShape::HasSegment(int from, int to) const {
    for (const Segment& s : segments_)
        if (s.from == from && s.to == to) return true;
    return false;
}

// Returns 0 for a segment already present. The point numbers are not checked, so a segment may be
// added before its points; Draw skips one whose points do not exist.
int VShape::AddSegment(int from, int to) {
    if (HasSegment(from, to)) return 0;
    segments_.push_back(Segment{from, to});
    return 1;
}

// Stopping at the first match is enough, since AddSegment lets no duplicate in. The cached
// outlines still describe the old segments until Update runs.
int VShape::RemoveSegment(int from, int to) {
    for (auto it = segments_.begin(); it != segments_.end(); ++it) {
        if (it->from == from && it->to == to) {
            segments_.erase(it);
            return 1;
        }
    }
    return 0;
}

void VShape::Update() {
    UpdateBounds();
    BuildOutlines();
}

// The cached outlines and bounds come along with the points, so a copy of an updated shape needs
// no Update. Colours and line width are not copied.
void VShape::CopyFigure(const VShape& from) {
    points_ = from.points_;
    segments_ = from.segments_;
    outlines_ = from.outlines_;
    firstOpen_ = from.firstOpen_;
    rect_ = from.rect_;
}

void VShape::UpdateBounds() {
    bool first = true;
    for (const VPointF& p : points_) {
        // The first point replaces the rectangle, since growing the old one could never shrink it.
        // Without points the old bounds stay.
        if (first) {
            rect_ = VRectF(p.x, p.y, p.x, p.y);
            first = false;
            continue;
        }
        rect_.left = std::min(rect_.left, p.x);
        rect_.top = std::min(rect_.top, p.y);
        rect_.right = std::max(rect_.right, p.x);
        rect_.bottom = std::max(rect_.bottom, p.y);
    }
}

// The first pass counts the closed chains and notes where the last one ends; the second collects
// their point numbers. Segments 1-2, 2-3, 3-1, 4-5 give one outline {1, 2, 3} and firstOpen_ = 3,
// so Draw strokes 4-5 as a plain line.
void VShape::BuildOutlines() {
    int count = 0;
    bool chain = false;
    int start = 0, end = 0;
    firstOpen_ = 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        if (!chain) {
            chain = true;
            start = s.from;
            end = s.to;
        } else if (s.from == end) {
            if (s.to == start) {
                ++count;
                chain = false;
                firstOpen_ = static_cast<int>(i) + 1;
            } else {
                end = s.to;
            }
        } else {
            chain = false;
        }
    }
    // Sized up front with empty lists. If the search below finds fewer outlines, the rest stay
    // empty and Draw passes over them.
    outlines_.assign(static_cast<size_t>(count), std::vector<int>());
    size_t cursor = 0;
    for (int k = 0; k < count; ++k) {
        std::vector<int> numbers;
        if (!FindClosedOutline(&cursor, &numbers)) break;
        outlines_[static_cast<size_t>(k)] = numbers;
    }
}

// Starts at the cursor, skips to the first two segments that join, then follows the run until it
// returns to its start or breaks. For 1-2, 2-3, 3-1 it begins with 1 and 2, adds 3 and leaves the
// cursor at 3. A run that ends open returns false, with the cursor already past it.
bool VShape::FindClosedOutline(size_t* cursor, std::vector<int>* numbers) const {
    size_t i = *cursor;
    while (i + 1 < segments_.size() && segments_[i].to != segments_[i + 1].from) ++i;
    // An outline needs at least two joined segments, so the last segment cannot begin one.
    if (i + 1 >= segments_.size()) return false;
    int start = segments_[i].from;
    // A pair such as 1-2, 2-1 is closed already at this point, and the loop below does not run.
    int end = segments_[i + 1].to;
    numbers->clear();
    numbers->push_back(segments_[i].from);
    numbers->push_back(segments_[i + 1].from);
    size_t j = i + 2;
    while (end != start && j < segments_.size() && segments_[j].from == end) {
        numbers->push_back(segments_[j].from);
        end = segments_[j].to;
        ++j;
    }
    *cursor = j;
    return end == start && !numbers->empty();
}

// Closed outlines are painted first and the open segments after them, so the lines lie on top of
// the fills.
int VShape::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    // The points and outlines lie apart from the record, and a pass draws
    // thousands of shapes: they are asked for before each selection, which
    // takes as long as the memory.
    PrefetchLines(points_.data(), points_.size() * sizeof(VPointF));
    PrefetchLines(outlines_.data(), outlines_.size() * sizeof(std::vector<int>));
    CPen sparePen;
    CBrush spareBrush;
    VSelection pen(dc, VSchematicPen(PS_SOLID, PenWidth(lineWidth_), penColor_, sparePen), "VShape::Draw");
    // Point `number` mapped into *out; false for a number that names no point (it is never read).
    auto mapped = [&](int number, POINT* out) {
        if (!HasPoint(number)) return false;
        *out = VMapPoint(points_[static_cast<size_t>(number - 1)], origin, position, zoom);
        return true;
    };
    if (!outlines_.empty()) {
        for (const std::vector<int>& outline : outlines_) PrefetchLines(outline.data(), outline.size() * sizeof(int));
        // Lives only in this block, so the former brush is back before the open segments are
        // drawn.
        VSelection brush(dc, VSchematicBrush(backColor_, spareBrush), "VShape::Draw 2");
        bool fill = IsSchematicFillAllowed();
        for (const std::vector<int>& outline : outlines_) {
            POINT pts[21];
            int n = 0;
            // The slot advances only when the point exists, so an unknown number leaves no gap in
            // the array. The array's size limits an outline to 21 points.
            for (size_t k = 0; k < outline.size() && n < 21; ++k)
                if (mapped(outline[k], &pts[n])) ++n;
            // Covers empty outlines and those left with a single known point.
            if (n < 2) continue;
            if (fill)
                dc->Polygon(pts, n);
            else
                dc->Polyline(pts, n);
        }
    }
    // Tracks where the pen stands, so that joined segments need one MoveTo: 4-5, 5-6 make one move
    // and two lines.
    int previousTo = 0;
    bool drawn = false;
    for (size_t i = static_cast<size_t>(firstOpen_); i < segments_.size(); ++i) {
        const Segment& s = segments_[i];
        POINT a{}, b{};
        if (!mapped(s.from, &a) || !mapped(s.to, &b)) {
            // The skipped segment breaks the run, so the next one must move the pen to its own
            // start.
            drawn = false;
            continue;
        }
        if (!drawn || s.from != previousTo) dc->MoveTo(a.x, a.y);
        dc->LineTo(b.x, b.y);
        previousTo = s.to;
        drawn = true;
    }
    return 0;
}

// ---------------------------------------------------------------- VCircle

VCircle::VCircle() : VObject(0) { type_ = VT_CIRCLE; }
VCircle::VCircle(int localId) : VObject(localId) { type_ = VT_CIRCLE; }

// The bounds are rebuilt around zero from the new size. A diameter of 10 scaled by 2 and 1 gives a
// box from -10, -5 to 10, 5.
int VCircle::Scale(float sx, float sy) {
    ellipse_.width = F(double(ellipse_.width) * sx);
    ellipse_.height = F(double(ellipse_.height) * sy);
    rect_ = VRectF(-ellipse_.width / 2, -ellipse_.height / 2, ellipse_.width / 2, ellipse_.height / 2);
    return 0;
}

// The circle is centred on its own origin, so the position given to Draw is its centre.
void VCircle::SetDiameter(float d) {
    ellipse_.centerX = ellipse_.centerY = 0.0f;
    ellipse_.width = ellipse_.height = d;
    rect_ = VRectF(-d / 2, -d / 2, d / 2, d / 2);
}

int VCircle::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    RECT r = VMapRect(rect_, origin, position, zoom);
    CPen spare;
    // The pen is one pixel wide at every zoom, whatever the line width is.
    CPen* old = dc->SelectObject(VSchematicPen(PS_SOLID, 1, penColor_, spare));
    if (!old) VReportSelectFailure("VCircle::Draw");
    int mode = dc->SetBkMode(TRANSPARENT);
    // The outline only: the ellipse is not filled.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Ellipse(&r);
    if (oldBrush) dc->SelectObject(oldBrush);
    dc->SetBkMode(mode);
    if (old) dc->SelectObject(old);
    return 0;
}

// ---------------------------------------------------------------- VFilledRect

VFilledRect::VFilledRect() : VFilledRect(0) {}

// The box is a quarter unit to each side, so units of 20 give -5 to 5. It is fixed at construction
// and does not follow later unit changes. Draw sizes the mark from the shared control point size
// instead.
VFilledRect::VFilledRect(int localId) : VObject(localId) {
    type_ = VT_FILLEDRECT;
    float ux = SchematicUnitX() / 4, uy = SchematicUnitY() / 4;
    rect_ = VRectF(-ux, -uy, ux, uy);
}

// Changes the mark of every control point at its next draw. The fraction is cut, so 2.7 is kept as
// 2.
void VFilledRect::SetControlPointSize(float halfSize) {
    theControlPointHalfSize = static_cast<int>(std::trunc(halfSize));
}
int VFilledRect::GetControlPointSize() { return theControlPointHalfSize; }

int VFilledRect::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    POINT p = ((position - origin) * zoom).ToPoint();
    // The fraction is cut after zooming: a half size of 2 gives 3 at zoom 1.5, a mark six pixels
    // wide, but 0 at zoom 0.4, which leaves an empty rectangle.
    int h = static_cast<int>(std::trunc(double(theControlPointHalfSize) * zoom));
    RECT r{p.x - h, p.y - h, p.x + h, p.y + h};
    dc->FillSolidRect(&r, penColor_);
    return 0;
}

// ---------------------------------------------------------------- VBitmapShape

VBitmapShape::VBitmapShape() : VObject(0) { type_ = VT_BITMAPSHAPE; }
VBitmapShape::VBitmapShape(int localId) : VObject(localId) { type_ = VT_BITMAPSHAPE; }

VBitmapShape::~VBitmapShape() {
    if (owned_) delete bitmap_;
}

int VBitmapShape::Scale(float sx, float sy) {
    rect_.right = F((double(rect_.right) - rect_.left) * sx);
    rect_.bottom = F((double(rect_.bottom) - rect_.top) * sy);
    return 0;
}

// Takes ownership of the bitmap: it is deleted when replaced or when the shape is destroyed, so
// the caller must not delete it. Null drops the current bitmap but keeps the last rectangle and
// size. The three sources exclude each other, so icon and resource are cleared first.
int VBitmapShape::SetBitmap(CBitmap* bitmap) {
    icon_ = 0;
    resourceId_ = 0;
    // Setting the same bitmap again must not delete it, as it is about to be kept.
    if (owned_ && bitmap_ != bitmap) delete bitmap_;
    bitmap_ = bitmap;
    owned_ = 0;
    if (bitmap_) {
        BITMAP bm{};
        bitmap_->GetBitmap(&bm);
        bitmapWidth_ = bm.bmWidth;
        bitmapHeight_ = bm.bmHeight;
        rect_ = VRectF(0, 0, static_cast<float>(bm.bmWidth), static_cast<float>(bm.bmHeight));
        owned_ = 1;
    }
    return 0;
}

// The bitmap is borrowed just long enough to be measured and given back; Draw asks for it again by
// number. If it cannot be found, the old rectangle stays.
void VBitmapShape::SetResourceBitmap(int id) {
    SetBitmap(nullptr);
    icon_ = 0;
    owned_ = 0;
    resourceId_ = id;
    if (CBitmap* b = GetUIBitmap(static_cast<UINT>(id))) {
        BITMAP bm{};
        b->GetBitmap(&bm);
        bitmapWidth_ = bm.bmWidth;
        bitmapHeight_ = bm.bmHeight;
        rect_ = VRectF(0, 0, static_cast<float>(bm.bmWidth), static_cast<float>(bm.bmHeight));
        ReleaseUIBitmap(static_cast<UINT>(id));
    }
}

// The rectangle is kept as it was, and Draw centres the icon in it.
void VBitmapShape::SetIcon(int index) {
    SetBitmap(nullptr);
    owned_ = 0;
    icon_ = index;
}

// Has an effect only at a zoom other than 1, while the always-stretch flag works at any zoom.
// Returns the former value so that a caller can put it back.
int VBitmapShape::SetStretchWhenZoomed(int flag) {
    int old = stretchWhenZoomed_;
    stretchWhenZoomed_ = flag;
    return old;
}

int VBitmapShape::SetAlwaysStretch(int flag) {
    int old = alwaysStretch_;
    alwaysStretch_ = flag;
    return old;
}

int VBitmapShape::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    VRectF r = rect_;
    CBitmap* drawn = bitmap_;
    if (resourceId_) drawn = GetUIBitmap(static_cast<UINT>(resourceId_));
    if (!drawn && !icon_) return 0;
    CBitmap* extracted = nullptr;
    int bw = bitmapWidth_, bh = bitmapHeight_;
    if (icon_ && !drawn) {
        // At zoom 1 the image list paints the icon straight to the context. Other zooms need a
        // bitmap that can be stretched, made with the shape's back colour behind the icon.
        if (zoom == 1.0f) {
            float s = static_cast<float>(GetSchematicSmallIconSize());
            // Centres the icon, two units lower than the exact middle. A 20 by 20 rectangle and a
            // 16 pixel icon give shifts of 2 and 4.
            float dx = F((double(r.Width()) - s) * 0.5);
            float dy = F((double(r.Height()) - s) * 0.5 + 2.0);
            if (dx > 0 || dy > 0) r.Offset(dx, dy);
            r.Offset(position - origin);
            RECT ir = r.ToRect();
            if (CImageList* list = GetSmallImageList())
                ImageList_Draw(list->GetSafeHandle(), icon_, dc->GetSafeHdc(), ir.left, ir.top, ILD_NORMAL);
            return 0;
        }
        // The bitmap is not deleted in this method, so it must not be treated as the shape's own.
        extracted = KeptSmallIconBitmap(
            icon_, backColor_, [this] { return ExtractBitmapFromImageList(GetSmallImageList(), icon_, backColor_); });
        if (!extracted) return 0;
        BITMAP bm{};
        extracted->GetBitmap(&bm);
        bw = bitmapWidth_ = bm.bmWidth;
        bh = bitmapHeight_ = bm.bmHeight;
        float dx = F((double(r.Width()) - bw) * 0.5);
        float dy = F((double(r.Height()) - bh) * 0.5 + 2.0);
        if (dx > 0 || dy > 0) r.Offset(dx, dy);
        drawn = extracted;
    } else if (resourceId_ && drawn) {
        BITMAP bm{};
        drawn->GetBitmap(&bm);
        bw = bm.bmWidth;
        bh = bm.bmHeight;
    }
    // The shift is in model units and must come before the zoom, or the distance from the origin
    // would not be scaled.
    r.Offset(position - origin);
    r *= zoom;
    RECT v = r.ToRect();
    CDC mem;
    if (mem.CreateCompatibleDC(dc)) {
        CBitmap* old = mem.SelectObject(drawn);
        // Without stretching, zoom moves the top left corner but the picture keeps its pixel size.
        if ((stretchWhenZoomed_ && zoom != 1.0f) || alwaysStretch_)
            dc->StretchBlt(v.left, v.top, v.right - v.left, v.bottom - v.top, &mem, 0, 0, bw, bh, SRCCOPY);
        else
            dc->BitBlt(v.left, v.top, bw, bh, &mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory context before that is destroyed, so that it can be
        // selected again at the next draw.
        if (old) mem.SelectObject(old);
    }
    // Balances the GetUIBitmap call made near the top of this method.
    if (resourceId_) ReleaseUIBitmap(static_cast<UINT>(resourceId_));
    return 0;
}

// ---------------------------------------------------------------- VText

VText::VText() : VText(0) {}

// The frame colour is read from the palette once, so later palette changes do not reach this text.
// As a COLORREF, 0xFF0000 is blue.
VText::VText(int localId) : VObject(localId), frameColor_(GetUIColor(7)) {
    type_ = VT_TEXT;
    backColor_ = 0xFF0000;
}

VText::~VText() { delete[] text_; }

// For a fitted text the font follows the rectangle: a height of 24.8 sets a font height of 24.
void VText::SetRect(const VRectF& rect) {
    rect_ = rect;
    if (fitted_) fontHeight_ = static_cast<int>(std::trunc(rect.Height()));
}

void VText::SetFont(int height, int bold, int italic, int underline, const char* face) {
    fontHeight_ = height;
    bold_ = bold;
    italic_ = italic;
    underline_ = underline;
    // A null face keeps the current one. A long name is cut, and strncpy then writes no
    // terminator, so it is added by hand.
    if (face) {
        std::strncpy(face_, face, sizeof(face_) - 1);
        face_[sizeof(face_) - 1] = '\0';
    }
}

// Keeps a private copy, and null leaves no text. The old copy is freed first, so the argument must
// not point into it.
void VText::SetText(const char* text) {
    delete[] text_;
    text_ = nullptr;
    if (text) {
        size_t n = std::strlen(text);
        text_ = new char[n + 1];
        std::memcpy(text_, text, n + 1);
    }
}

// Moves the right and bottom edges only, leaving one grid unit of room. Text 60 by 15 at left 10
// and top 0, with units of 20, gives right 90 and bottom 35. The edges are set directly because
// SetRect would change the font height.
void VText::SetTextAndFit(const char* text) {
    SetText(text);
    if (!fitted_) return;
    SIZE e = GetTextExtents(1.0f, nullptr);
    rect_.right = F(double(rect_.left) + e.cx + SchematicUnitX());
    rect_.bottom = F(double(rect_.top) + e.cy + SchematicUnitY());
}

// The result tells whether either direction was centred before, not which one.
int VText::SetCentered(int horizontal, int vertical) {
    int was = centerH_ || centerV_ ? 1 : 0;
    centerH_ = horizontal;
    centerV_ = vertical;
    return was;
}

// The added 1 comes before the cut: a height of 12 at zoom 1.5 gives 19. DrawingFont and Draw
// repeat this formula, and the three must stay alike or measured and drawn text would differ.
bool VText::MakeFont(CFont* font, float zoom) const {
    int h = static_cast<int>(std::trunc(double(fontHeight_) * zoom + 1.0));
    return font->CreateFont(h, 0, 0, 0, bold_ ? FW_BOLD : 0, static_cast<BYTE>(italic_), static_cast<BYTE>(underline_),
                            0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                            face_) != 0;
}

CFont* VText::DrawingFont(float zoom, CFont& spare) const {
    int h = static_cast<int>(std::trunc(double(fontHeight_) * zoom + 1.0));
    return VSchematicFont(h, bold_ ? FW_BOLD : 0, static_cast<BYTE>(italic_), static_cast<BYTE>(underline_), face_,
                          spare);
}

// Measures with the given context or one borrowed from the main frame. With neither, the size is
// estimated: 8 characters at height 12 give 8 * 12 * 0.625 + 10 = 70 by 16. No text, or a font
// that cannot be made, gives 0 by 0.
SIZE VText::GetTextExtents(float zoom, CDC* dc) {
    CWnd* frame = nullptr;
    CDC* borrowed = nullptr;
    if (!dc) {
        frame = GetHost()->GetMainFrameWnd();
        if (frame && frame->GetSafeHwnd()) borrowed = frame->GetDC();
        dc = borrowed;
    }
    SIZE result{0, 0};
    if (text_) {
        if (!dc) {
            result.cx = static_cast<LONG>(std::trunc(double(std::strlen(text_)) * fontHeight_ * 0.625)) + 10;
            result.cy = fontHeight_ + 4;
        } else {
            CFont font;
            if (!MakeFont(&font, zoom)) {
                OutputDebugStringA("Font Creation Failed\n");
            } else {
                CFont* old = dc->SelectObject(&font);
                if (!old) OutputDebugStringA("SelectObject, VText::GetTextExtents\n");
                CSize s = dc->GetTextExtent(text_, static_cast<int>(std::strlen(text_)));
                result.cx = s.cx;
                result.cy = s.cy;
                // The font is local and must be out of the context before it is destroyed.
                if (old) dc->SelectObject(old);
            }
        }
    }
    // Only a borrowed context is released; one passed in stays with the caller.
    if (borrowed) frame->ReleaseDC(borrowed);
    return result;
}

int VText::Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) {
    if (!dc) return 0;
    RECT r = VMapRect(rect_, origin, position, zoom);
    dc->SetTextColor(penColor_);
    dc->SetBkMode(TRANSPARENT);
    if (filled_ && IsSchematicFillAllowed()) dc->FillSolidRect(&r, backColor_);
    if (framed_) {
        if (CBrush* brush = GetUIBrush(frameColor_)) {
            dc->FrameRect(&r, brush);
        } else {
            CBrush spare;
            dc->FrameRect(&r, VSchematicBrush(frameColor_, spare));
        }
    }
    int h = static_cast<int>(std::trunc(double(fontHeight_) * zoom + 1.0));
    // A text too small to read is left out: height 12 at zoom 0.05 gives 1. The background and
    // frame are already painted by then.
    if (!text_ || h < 2) {
        OutputDebugStringA("Font Creation Failed\n");
        return 0;
    }
    CFont spare;
    CFont* font = DrawingFont(zoom, spare);
    if (!font) return 0;
    VSelection selected(dc, font, "VText::Draw");
    int n = static_cast<int>(std::strlen(text_));
    int x = r.left, y = r.top;
    // Measured with the font just selected, so the zoom is included. A box 100 wide and text 40
    // wide shift x by 50 - 20 = 30. Text larger than the box starts before its edge and is clipped
    // on both sides.
    if (centerH_ || centerV_) {
        CSize e = dc->GetTextExtent(text_, n);
        if (centerH_) x += (r.right - r.left) / 2 - e.cx / 2;
        if (centerV_) y += (r.bottom - r.top) / 2 - e.cy / 2;
    }
    // Wrapped text starts at the top left of the box and ignores the centring.
    if (wordWrap_) {
        RECT box = r;
        dc->DrawText(text_, n, &box, DT_WORDBREAK | DT_LEFT | DT_TOP);
    } else {
        dc->ExtTextOut(x, y, ETO_CLIPPED, &r, text_, static_cast<UINT>(n), nullptr);
    }
    return 0;
}
