// The leaf shapes the schematic's boxes, pins and marks are made of:
// rectangles, triangles, free shapes of numbered points and segments,
// circles, link control points, bitmaps and texts.
#pragma once

#include <vector>

#include "schematic/model/VObject.h"

class VLinkElement;

class VRectangle : public VObject {
public:
    VRectangle();
    explicit VRectangle(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    // right := width x sx, bottom := height x sy; left and top stay.
    int Scale(float sx, float sy) override;
    void SetSize(float width, float height) { SetRect(0.0f, 0.0f, width, height); }
    // Ignored below 0.0.
    void SetLineWidth(float width);
    float GetLineWidth() const { return lineWidth_; }
    int SetFilled(int flag);
    int IsFilled() const { return filled_; }

private:
    float lineWidth_ = 1.0f;
    int filled_ = 0;
};

class VTriangle : public VObject {
public:
    VTriangle();
    explicit VTriangle(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    // About the centroid; the rectangle stays the corners' bounding box.
    int Scale(float sx, float sy) override;
    void SetPoints(const VPointF& a, const VPointF& b, const VPointF& c);
    VPointF GetPoint(int i) const { return corners_[i < 0 ? 0 : (i > 2 ? 2 : i)]; }
    void SetLineWidth(float width) {
        if (width >= 0.0f) lineWidth_ = width;
    }

private:
    void UpdateBounds();
    VPointF corners_[3];
    float lineWidth_ = 1.0f;
};

// Points numbered 1, 2, 3 ... joined by segments; runs of segments that
// close on themselves are drawn as (filled) polygons, the rest as lines.
class VShape : public VObject {
public:
    struct Segment {
        int from;
        int to;
    };

    VShape();
    explicit VShape(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    // A free shape does not scale.
    int Scale(float sx, float sy) override;

    int AddPoint(float x, float y);
    int AddPoint(const VPointF& p) { return AddPoint(p.x, p.y); }
    // Numbers outside 1 .. count are ignored.
    void SetPoint(int number, const VPointF& p);
    // (0, 0) for a number that names no point.
    VPointF GetPoint(int number) const;
    bool HasPoint(int number) const { return number >= 1 && number <= GetPointCount(); }
    int GetPointCount() const { return static_cast<int>(points_.size()); }
    // 1 when appended, 0 when the same from/to pair exists.
    int AddSegment(int from, int to);
    // 1 when a segment with that pair was removed.
    int RemoveSegment(int from, int to);
    bool HasSegment(int from, int to) const;
    int GetSegmentCount() const { return static_cast<int>(segments_.size()); }
    void Update();
    void UpdateBounds();
    void BuildOutlines();
    // The points, segments, outlines and rectangle of another shape, as they
    // stand: a shape made again and again the same is built once and copied.
    void CopyFigure(const VShape& from);
    int GetOutlineCount() const { return static_cast<int>(outlines_.size()); }
    const std::vector<int>& GetOutline(int i) const { return outlines_[static_cast<size_t>(i)]; }
    int GetFirstOpenSegment() const { return firstOpen_; }
    void SetLineWidth(float width) {
        if (width >= 0.0f) lineWidth_ = width;
    }
    int SetFilled(int flag) {
        int old = filled_;
        filled_ = flag;
        return old;
    }

private:
    bool FindClosedOutline(size_t* cursor, std::vector<int>* numbers) const;

    // Points are numbered from 1 in the order added: number n is at n - 1.
    std::vector<VPointF> points_;
    std::vector<Segment> segments_;
    float lineWidth_ = 1.0f;
    int filled_ = 0;
    std::vector<std::vector<int>> outlines_;
    int firstOpen_ = 0;
};

class VCircle : public VObject {
public:
    VCircle();
    explicit VCircle(int localId);
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int Scale(float sx, float sy) override;
    void SetDiameter(float d);
    const VEllipseF& GetEllipse() const { return ellipse_; }

private:
    VEllipseF ellipse_;
};

// The square drawn at a control point of a link: picked in its rectangle,
// drawn at one size shared by every control point.
class VFilledRect : public VObject {
public:
    VFilledRect();
    explicit VFilledRect(int localId);
    ~VFilledRect() override;
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int Scale(float, float) override { return 0; }
    void SetLink(VLinkElement* link) { link_ = link; }
    VLinkElement* GetLink() const { return link_; }
    // The shared half-size in pixels (initially 2), truncated.
    static void SetControlPointSize(float halfSize);
    static int GetControlPointSize();

private:
    VLinkElement* link_ = nullptr;
};

// A picture: an owned bitmap, a bitmap of the resource module by id, or an
// icon of the small image list. Setting one source clears the others.
class VBitmapShape : public VObject {
public:
    VBitmapShape();
    explicit VBitmapShape(int localId);
    ~VBitmapShape() override;
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int Scale(float sx, float sy) override;

    int SetBitmap(CBitmap* bitmap);
    void SetResourceBitmap(int id);
    void SetIcon(int index);
    CBitmap* GetBitmap() const { return bitmap_; }
    int GetIcon() const { return icon_; }
    int GetResourceId() const { return resourceId_; }
    int GetBitmapWidth() const { return bitmapWidth_; }
    int GetBitmapHeight() const { return bitmapHeight_; }
    int SetStretchWhenZoomed(int flag);
    int SetAlwaysStretch(int flag);
    int IsStretchedWhenZoomed() const { return stretchWhenZoomed_; }
    int IsAlwaysStretched() const { return alwaysStretch_; }

private:
    int icon_ = 0;
    CBitmap* bitmap_ = nullptr;
    int resourceId_ = 0;
    int stretchWhenZoomed_ = 1;
    int alwaysStretch_ = 0;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    int owned_ = 0;
};

// One string drawn in a font of its own: names, captions, comment texts.
class VText : public VObject {
public:
    VText();
    explicit VText(int localId);
    ~VText() override;
    int Draw(CDC* dc, const VPointF& origin, const VPointF& position, float zoom) override;
    int Scale(float, float) override { return 0; }
    // With fitting on, the font follows the rectangle's height.
    void SetRect(const VRectF& rect) override;
    using VObject::SetRect;
    // A text's name is its text.
    void SetName(const char* text) override { SetText(text); }
    const char* GetName() override { return text_; }

    void SetFont(int height, int bold, int italic, int underline, const char* face);
    int GetFontHeight() const { return fontHeight_; }
    int IsBold() const { return bold_; }
    int IsItalic() const { return italic_; }
    int IsUnderlined() const { return underline_; }
    const char* GetFace() const { return face_; }
    void SetText(const char* text);
    const char* GetText() const { return text_; }
    // With fitting on, the rectangle becomes the text's extents plus one
    // layout unit each way.
    void SetTextAndFit(const char* text);
    int SetFilled(int flag) { return Swap(&filled_, flag); }
    int SetFillBackground(int flag) { return SetFilled(flag); }
    int SetFitted(int flag) { return Swap(&fitted_, flag); }
    int SetFitToText(int flag) { return SetFitted(flag); }
    int SetWordWrap(int flag) { return Swap(&wordWrap_, flag); }
    int SetFramed(int flag) { return Swap(&framed_, flag); }
    // Both answer 1 when either flag was set before.
    int SetCentered(int on) { return SetCentered(on, on); }
    int SetCentered(int horizontal, int vertical);
    int SetCentering(int horizontal, int vertical) { return SetCentered(horizontal, vertical); }
    void SetFrameColor(COLORREF c) { frameColor_ = c; }
    COLORREF GetFrameColor() const { return frameColor_; }
    int IsFilled() const { return filled_; }
    int IsFitted() const { return fitted_; }
    int IsWordWrapped() const { return wordWrap_; }
    int IsFramed() const { return framed_; }
    int IsCenteredHorizontally() const { return centerH_; }
    int IsCenteredVertically() const { return centerV_; }
    // Width and height in pixels at the zoom; without any device context
    // (none given, no main frame) an estimate from the font height.
    SIZE GetTextExtents(float zoom, CDC* dc);

private:
    static int Swap(int* field, int value) {
        int old = *field;
        *field = value;
        return old;
    }
    bool MakeFont(CFont* font, float zoom) const;
    // The font the text is drawn with at `zoom`, kept for later draws (see
    // VSchematicFont); null when none could be made.
    CFont* DrawingFont(float zoom, CFont& spare) const;

    int fontHeight_ = 12;
    int bold_ = 0;
    int underline_ = 0;
    int italic_ = 0;
    char face_[32] = "Arial";
    int filled_ = 0;
    int framed_ = 0;
    int fitted_ = 0;
    int centerH_ = 1;
    int centerV_ = 1;
    int wordWrap_ = 0;
    COLORREF frameColor_;
    char* text_ = nullptr;
};
