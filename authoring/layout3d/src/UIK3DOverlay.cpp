// The screen overlay of a layout view, drawn after its 2D entities: boxes of
// the selected and drop-target sprites, the descriptions' callouts, the
// world-axis gizmo lines and the rubber band of a rectangle selection.
#include <cmath>

#include "UIK3DToolCommon.h"

#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzCamera.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzScene.h"
#include "layout3d/UIK3DEditor.h"
#include "layout3d/UIK3DLayoutView.h"
#include "layout3d/UIK3DUtil.h"

namespace {

struct Pt {
    int x, y;
};

// A list of lines as index pairs into a table of shared points, the form in which DrawDescriptions
// passes it to the pen.
struct Callout {
    // The sizes fit the largest callout exactly. A framed target needs A, P, Q and four corners,
    // and a boxed label four more, which makes 11 points; its 2 + 4 + 4 lines take 20 indices. A
    // style with more lines needs larger arrays, since adding does not check.
    Pt v[11];
    int nv = 0;
    std::uint16_t idx[20];
    int ni = 0;
    void Line(Pt a, Pt b) {
        idx[ni++] = static_cast<std::uint16_t>(Add(a));
        idx[ni++] = static_cast<std::uint16_t>(Add(b));
    }
    int Add(Pt p) {
        // A point already appended is shared.
        for (int i = 0; i < nv; ++i)
            if (v[i].x == p.x && v[i].y == p.y) return i;
        v[nv] = p;
        return nv++;
    }
};

// The leader end Q and the label box of a description; false when the
// position and direction make none.
bool LabelPlacement(int position, int direction, Pt P, Pt C, int n, Pt* Q, bool* hasQ, QZRECT* box) {
    // The side of the leader's end on which the label box lies.
    enum { kAbove, kBelow, kLeft, kRight, kCentred } place;
    *hasQ = true;
    // Position 8 sits on the sprite's centre, so the leader runs n pixels from C and not from P.
    // Direction 0 has no leader at all, and the box is centred on the sprite.
    if (position == 8) {
        switch (direction) {
        case 0:
            *hasQ = false;
            place = kCentred;
            break;
        case 1:
            *Q = {C.x - n, C.y};
            place = kLeft;
            break;
        case 2:
            *Q = {C.x + n, C.y};
            place = kRight;
            break;
        case 3:
            *Q = {C.x, C.y - n};
            place = kAbove;
            break;
        case 4:
            *Q = {C.x, C.y + n};
            place = kBelow;
            break;
        default:
            return false;
        }
    } else if (position == 2 || position == 3) {
        // At the side positions, direction 0 carries on outwards, away from the sprite, while 1
        // and 2 turn up and down.
        switch (direction) {
        case 0:
            *Q = position == 3 ? Pt{P.x - n, P.y} : Pt{P.x + n, P.y};
            place = position == 3 ? kLeft : kRight;
            break;
        case 1:
            *Q = {P.x, P.y - n};
            place = kAbove;
            break;
        case 2:
            *Q = {P.x, P.y + n};
            place = kBelow;
            break;
        default:
            return false;
        }
    } else if (position >= 0 && position <= 7) {
        // Positions 2 and 3 were handled above, so the rest divide into the upper ones (0, 4, 5)
        // and the lower ones (1, 6, 7). Direction 0 leads away from the sprite: position 4 with P
        // at (80, 40) and n = 20 puts Q at (80, 20) with the label above it.
        const bool up = position == 0 || position == 4 || position == 5;
        switch (direction) {
        case 0:
            *Q = up ? Pt{P.x, P.y - n} : Pt{P.x, P.y + n};
            place = up ? kAbove : kBelow;
            break;
        case 1:
            *Q = {P.x - n, P.y};
            place = kLeft;
            break;
        case 2:
            *Q = {P.x + n, P.y};
            place = kRight;
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    const Pt q = *hasQ ? *Q : C;
    // The box is 100 by 18 pixels and touches the leader's end with the middle of its nearest
    // side. For an end at (200, 100), above gives {150, 82, 250, 100} and left gives {100, 91,
    // 200, 109}.
    switch (place) {
    case kAbove:
        *box = {q.x - 50, q.y - 18, q.x - 50 + 100, q.y};
        break;
    case kBelow:
        *box = {q.x - 50, q.y, q.x - 50 + 100, q.y + 18};
        break;
    case kLeft:
        *box = {q.x - 100, q.y - 9, q.x, q.y - 9 + 18};
        break;
    case kRight:
        *box = {q.x, q.y - 9, q.x + 100, q.y - 9 + 18};
        break;
    case kCentred:
        *box = {C.x - 50, C.y - 9, C.x - 50 + 100, C.y - 9 + 18};
        break;
    }
    return true;
}

// The lines of one description on a sprite's rectangle.
bool BuildCallout(const TextAnnotation& d, const QZRECT& R, Callout* out) {
    const Pt C{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
    QZRECT F = R;
    const int t = d.targetDistance;
    // Style 2 frames a small square around the centre in place of the whole sprite. With the
    // centre at (60, 60) and a distance of 10 the frame is {50, 50, 70, 70}.
    if (d.lineStyle == 2) F = {C.x - t, C.y - t, C.x + t, C.y + t};
    const int g = d.lineDistance1, n = d.lineDistance2;
    Pt A{0, 0}, P = C;
    // A lies on the frame and P lies lineDistance1 outside the sprite. P is measured from the
    // sprite's rectangle even when the frame is the small square, so there the leader crosses the
    // sprite's edge. Position 8 matches no case and leaves P at the centre.
    switch (d.textPosition) {
    case 0:
        A = {C.x, F.top};
        P = {C.x, R.top - g};
        break;
    case 1:
        A = {C.x, F.bottom};
        P = {C.x, R.bottom + g};
        break;
    case 2:
        A = {F.right, C.y};
        P = {R.right + g, C.y};
        break;
    case 3:
        A = {F.left, C.y};
        P = {R.left - g, C.y};
        break;
    case 4:
        A = {F.left, F.top};
        P = {R.left - g, R.top - g};
        break;
    case 5:
        A = {F.right, F.top};
        P = {R.right + g, R.top - g};
        break;
    case 6:
        A = {F.left, F.bottom};
        P = {R.left - g, R.bottom + g};
        break;
    case 7:
        A = {F.right, F.bottom};
        P = {R.right + g, R.bottom + g};
        break;
    default:
        break;
    }
    Pt Q{0, 0};
    bool hasQ = false;
    QZRECT box{};
    // Combinations without a placement draw nothing at all.
    if (!LabelPlacement(d.textPosition, d.textAlignment, P, C, n, &Q, &hasQ, &box)) return false;
    // Only positions 0 to 7 have the two-part leader; position 8 takes the branch further down.
    if (d.lineStyle > 0 && d.textPosition >= 0 && d.textPosition < 8) {
        switch (d.lineStyle) {
        case 1:
            out->Line(C, P);
            out->Line(P, Q);
            break;
        case 2:
        // Styles 2 and 4 draw the same lines and differ only in the frame chosen above: the small
        // square for 2, the sprite's rectangle for 4.
        case 4:
            out->Line(A, P);
            out->Line(P, Q);
            out->Line({F.left, F.top}, {F.right, F.top});
            out->Line({F.right, F.top}, {F.right, F.bottom});
            out->Line({F.right, F.bottom}, {F.left, F.bottom});
            out->Line({F.left, F.bottom}, {F.left, F.top});
            break;
        case 3: {
            out->Line(C, P);
            out->Line(P, Q);
            // The two strokes of an arrowhead with its tip at the centre. Each is the direction
            // towards P turned by about 20 degrees to one side, then set to a length of 2.5 times
            // targetDistance, so a distance of 8 gives strokes of 20 pixels.
            const WyVector dir(static_cast<float>(P.x - C.x), static_cast<float>(P.y - C.y), 0);
            const WyVector axis(0, 0, 1);
            for (float angle : {0.349066f, -0.349066f}) {
                WyMatrix rot;
                Wy3DMatrixFromRotation(&rot, &axis, angle);
                WyVector r;
                Wy3DRotateVector(&r, &rot, &dir);
                // P can coincide with the centre when the sprite has no extent and lineDistance1
                // is 0. The direction then has no length to normalize, and the strokes shrink to a
                // point.
                if (Magnitude(r) > 0) r.Normalize();
                r = r * (2.5f * static_cast<float>(d.targetDistance));
                out->Line(C, {C.x + static_cast<int>(r.x), C.y + static_cast<int>(r.y)});
            }
            break;
        }
        default:
            break;
        }
    } else if (d.lineStyle > 0 && d.textPosition == 8 && d.textAlignment > 0) {
        // Alignment 0 is excluded by the condition because LabelPlacement sets no Q for it.
        out->Line(C, Q);
    }
    // The label's outline does not depend on the line style, so a description without a leader can
    // still show it. Style 1 draws the bottom edge alone, 2 and 3 the whole box.
    if (d.textStyle == 1) {
        out->Line({box.right, box.bottom}, {box.left, box.bottom});
    } else if (d.textStyle == 2 || d.textStyle == 3) {
        out->Line({box.left, box.top}, {box.right, box.top});
        out->Line({box.right, box.top}, {box.right, box.bottom});
        out->Line({box.right, box.bottom}, {box.left, box.bottom});
        out->Line({box.left, box.bottom}, {box.left, box.top});
    }
    return true;
}

}  // namespace

// The overlay's lines, exposed for the tests of the callout geometry.
int BuildDescriptionLines(const TextAnnotation& d, const QZRECT& sprite, int (*lines)[4], int maxLines) {
    // Each index pair is turned back into the coordinates of its two ends. Lines beyond maxLines
    // are dropped, and the return value is the number written, which is 0 as well when the
    // description has no placement.
    Callout c;
    if (!BuildCallout(d, sprite, &c)) return 0;
    int n = 0;
    for (int i = 0; i + 1 < c.ni && n < maxLines; i += 2, ++n) {
        lines[n][0] = c.v[c.idx[i]].x;
        lines[n][1] = c.v[c.idx[i]].y;
        lines[n][2] = c.v[c.idx[i + 1]].x;
        lines[n][3] = c.v[c.idx[i + 1]].y;
    }
    return n;
}

namespace {

// The overlay's drawing: lines in screen space, through the editor's
// scratch arrays.
struct OverlayPen {
    CUIK3DEditor* e;
    QzRenderContext* rc;
    WyDrawPrimitiveData* data;
    // Four floats for each vertex, 16 bytes, which must agree with the PositionStride set by
    // DrawOverlayCallback.
    float (*v)[4];
    std::uint16_t* idx;

    // Joins four corners into a closed frame of four lines. The index array is shared by all the
    // drawing steps, so this has to run again after a step that wrote its own indices.
    void RectIndices() const {
        static const std::uint16_t kRect[8] = {0, 1, 1, 2, 2, 3, 3, 0};
        for (int i = 0; i < 8; ++i) idx[i] = kRect[i];
    }
    // The corners go round in order, as the index pairs of RectIndices expect. They are already
    // screen coordinates, hence z = 0 and w = 1.
    void RectVertices(int l, int t, int r, int b) const {
        const int xy[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
        for (int i = 0; i < 4; ++i) {
            v[i][0] = static_cast<float>(xy[i][0]);
            v[i][1] = static_cast<float>(xy[i][1]);
            v[i][2] = 0;
            v[i][3] = 1;
        }
    }
    void Draw(int vertices, int indices) const {
        data->VertexCount = vertices;
        rc->DrawPrimitive(WYPT_LINELIST, idx, indices, data);
    }
    // Untransformed, unlit vertices; `last` as the flag of the last batch.
    void Plain(int last) const {
        layout3d::SetLastFlag(data, last);
        data->Lighting = 0;
        data->Transform = 0;
    }
    // Writes only the vertices; colours and the frame's indices must have been set up by the
    // caller.
    void SpriteFrame(QzObject* sprite) const {
        QZRECT r{};
        static_cast<Qz2dEntity*>(sprite)->GetExtents(&r);
        RectVertices(r.left, r.top, r.right, r.bottom);
        Draw(4, 8);
    }
};

void DrawSelectedSprites(const OverlayPen& pen) {
    CUIK3DEditor* e = pen.e;
    QzObjectArray* sel = e->m_selection;
    if (sel->GetCount() == 0) return;
    // A frame has four vertices, so four colour entries serve all the sprites.
    for (int i = 0; i < 4; ++i) {
        e->m_drawColors[i] = e->m_selectionBoxColor;
        e->m_drawSpecular[i] = 0xFFFFFFFF;
    }
    // The walk uses the array's own cursor, so nothing called from this loop may walk the
    // selection itself.
    for (sel->Reset(); !sel->EndOfList(); sel->Next()) {
        QzObject* o = sel->GetData();
        if (!o || !QzIsChildClassOf(o, QZCID_SPRITE) || !static_cast<Qz2dEntity*>(o)->IsVisible()) continue;
        pen.SpriteFrame(o);
    }
}

// The sprite an object drag is over.
void DrawDropTarget(const OverlayPen& pen) {
    CUIK3DEditor* e = pen.e;
    // An id of 0 means that no drag is over an object.
    QzObject* drop = e->m_dropTargetId ? QzGetObject(e->m_dropTargetId) : nullptr;
    if (!drop || !QzIsChildClassOf(drop, QZCID_SPRITE) || !e->m_authoringMode) return;
    for (int i = 0; i < 4; ++i) e->m_drawColors[i] = 0xFFFFFF00;
    pen.SpriteFrame(drop);
}

// The callouts of the active descriptions of the scene's visible sprites.
void DrawDescriptions(const OverlayPen& pen, QzScene* scene) {
    CUIK3DEditor* e = pen.e;
    pen.Plain(1);
    // Sets z and w once for all callouts, since the loop below writes only x and y. Sixteen
    // entries are more than the 11 points a callout can have.
    for (int i = 0; i < 16; ++i) {
        e->m_drawSpecular[i] = 0;
        pen.v[i][2] = 0;
        pen.v[i][3] = 1;
    }
    CUIKList& list = e->m_descriptions;
    for (list.Rewind(); !list.IsAtEnd(); list.Next()) {
        auto* d = static_cast<TextAnnotation*>(list.GetCurrent());
        if (!d || !(d->flags & kTextAnnotationActive)) continue;
        QzObject* o = d->object ? QzGetObject(d->object) : nullptr;
        if (!o || !o->IsInScene(scene, nullptr)) continue;
        if (QzIsChildClassOf(o, QZCID_3DENTITY)) continue;
        if (!QzIsChildClassOf(o, QZCID_SPRITE) || !static_cast<Qz2dEntity*>(o)->IsVisible()) continue;
        QZRECT r{};
        static_cast<Qz2dEntity*>(o)->GetExtents(&r);
        Callout c;
        // A description with neither a line style nor a text style builds no lines and would be an
        // empty draw call.
        if (!BuildCallout(*d, r, &c) || c.ni == 0) continue;
        for (int i = 0; i < c.nv; ++i) {
            pen.v[i][0] = static_cast<float>(c.v[i].x);
            pen.v[i][1] = static_cast<float>(c.v[i].y);
            e->m_drawColors[i] = d->lineColor;
        }
        // This overwrites the frame indices that the sprite boxes used, so frames have to be drawn
        // before this step or set up their indices anew.
        for (int i = 0; i < c.ni; ++i) pen.idx[i] = c.idx[i];
        pen.Draw(c.nv, c.ni);
    }
}

void DrawWorldAxis(const OverlayPen& pen) {
    CUIK3DEditor* e = pen.e;
    if (!e->m_settings.showWorldAxisAuthorMode || !e->m_authoringMode) return;
    const std::uint32_t colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 12; ++i) {
        // The integer division gives the four points of an arrow one colour: entries 0 to 3 take
        // the first, 4 to 7 the second and 8 to 11 the third.
        e->m_drawColors[i] = colors[i / 4];
        e->m_drawSpecular[i] = colors[i / 4];
    }
    static const std::uint16_t kGizmo[18] = {0, 1, 1, 2, 1, 3, 4, 5, 5, 6, 5, 7, 8, 9, 9, 10, 9, 11};
    for (int i = 0; i < 18; ++i) pen.idx[i] = kGizmo[i];
    // The gizmo has its own point array, which stays set afterwards; the rubber band therefore
    // sets its own positions.
    pen.data->Positions = e->m_axisGizmoPoints;
    pen.Plain(0);
    pen.Draw(12, 18);
}

void DrawRubberBand(const OverlayPen& pen) {
    CUIK3DEditor* e = pen.e;
    if (!e->m_rubberBandActive) return;
    for (int i = 0; i < 4; ++i) e->m_drawColors[i] = e->m_drawSpecular[i] = 0xFFFFFFFF;
    // The callouts and the gizmo may have replaced both the indices and the position pointer, so
    // neither can be taken over from the sprite frames.
    pen.RectIndices();
    pen.RectVertices(e->m_rubberBand[0], e->m_rubberBand[1], e->m_rubberBand[2], e->m_rubberBand[3]);
    pen.data->Positions = pen.v;
    pen.data->PositionStride = 16;
    pen.Plain(0);
    pen.Draw(4, 8);
}

}  // namespace

void DrawOverlayCallback(QzRenderContext*, void* argument) {
    layout3d::LayoutDrawing d;
    // Leaves before any render state has been touched, so there is nothing to restore.
    if (!layout3d::LayoutDrawingOf(argument, &d)) return;
    CUIK3DEditor* e = d.editor;
    QzRenderContext* rc = d.rc;
    QzCamera* camera = d.camera;
    QzScene* scene = d.scene;

    // Each value is read before it is overwritten, so that the end of the function can put it
    // back.
    const std::uint32_t depthFunc = rc->GetState(kStateDepthFunc);
    rc->SetState(kStateDepthFunc, 8);
    const std::uint32_t blend = rc->GetState(kStateAlphaBlend);
    rc->SetState(kStateAlphaBlend, 0);
    const std::uint32_t specular = rc->GetState(kStateSpecular);
    rc->SetState(kStateSpecular, 0);
    rc->SetState(kStateTexturing, 0);
    const std::uint32_t shade = rc->GetState(kStateShadeMode);
    rc->SetState(kStateShadeMode, 1);

    const OverlayPen pen{e, rc, e->m_drawData, e->m_overlayVertices, e->m_drawIndices};
    WyDrawPrimitiveData* data = pen.data;
    pen.Plain(1);
    data->Positions = pen.v;
    data->PositionStride = 16;
    WyMatrix savedProjection;
    rc->GetProjectionTransformationMatrix(&savedProjection);
    // The editor keeps one matrix for each kind of projection, and the gizmo's lines go through
    // the same one as the view's camera uses.
    WyMatrix projection = camera->GetProjectionType() == 1 ? e->m_perspectiveProjection : e->m_orthoProjection;
    rc->SetProjectionTransformationMatrix(&projection);
    const std::uint32_t depthTest = rc->GetState(kStateDepthTest);
    // With the depth test off, drawing order alone decides what lies on top, so the rubber band,
    // drawn last, covers the rest.
    rc->SetState(kStateDepthTest, 0);

    // The two sprite steps that follow depend on these indices and do not set them themselves.
    pen.RectIndices();
    data->VertexCount = 4;
    DrawSelectedSprites(pen);
    DrawDropTarget(pen);
    DrawDescriptions(pen, scene);
    DrawWorldAxis(pen);
    DrawRubberBand(pen);

    // m_drawData belongs to the editor and is shared, so it gets back its usual positions of three
    // floats, 12 bytes each.
    data->Positions = e->m_drawPositions;
    data->PositionStride = 12;
    rc->SetProjectionTransformationMatrix(&savedProjection);
    rc->SetState(kStateDepthFunc, depthFunc);
    rc->SetState(kStateDepthTest, depthTest);
    rc->SetState(kStateShadeMode, shade);
    rc->SetState(kStateAlphaBlend, blend);
    rc->SetState(kStateSpecular, specular);
}
