// The helper drawing and the overlay as the recording driver sees them:
// the exact line geometry of light ranges and cones, the render states given
// back, the helper records and their room, the world-axis gizmo's corner
// and its labels, and the callouts of descriptions.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <tuple>

#include "Layout3DFixture.h"
#include "UIK3DHelperLayer.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzTargetCamera.h"
#include "Qz2/QzSpriteText.h"

using l3dtest::Layout;
using l3dtest::LineDraw;
using l3dtest::TakeLineDraws;

int BuildDescriptionLines(const TextAnnotation& d, const QZRECT& sprite, int (*lines)[4], int maxLines);

namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// How many pixels of two pictures of one size differ (a count, where a
// comparison of the vectors would print every pixel).
int DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int differ = 0;
    for (size_t p = 0; p < a.size(); ++p) differ += a[p] != b[p] ? 1 : 0;
    return differ;
}

class Helpers : public Layout {
protected:
    // The recording driver gives the exact lines; what needs the frame's
    // viewport and frustum (screen extents, projections) runs over Mesa.
    virtual bool Recording() const { return true; }
    void SetUp() override {
        l3dtest::Options o;
        o.recording = Recording();
        o.window = false;
        StartLayout(o);
        rc = GiveContext(320, 240);
        ASSERT_NE(rc, nullptr);
    }
    // The callback as the render of the view runs it (the frustum and the
    // viewport of this frame known), the recording started afresh.
    void Draw() {
        rc->Render(1);
        l3dtest::ClearRecording();
        DrawHelpersCallback(nullptr, nullptr, view);
    }
    QzLight* Light(WYLIGHT_TYPE type, WyVector at) {
        QzLight* l = Add(CreateQzLight("Lamp"));
        l->SetType(type);
        l->SetPosition(&at);
        editor->m_lights->InsertRear(l);
        return l;
    }
    // A visible sprite placed and sized, mapped onto a 320 x 240 device; its
    // screen extents in `extents`.
    Qz2dEntity* Sprite(const char* name, int x, int y, int width, int height, QZRECT* extents) {
        Qz2dEntity* sprite = Add(CreateQzSprite(name));
        sprite->SetPosition(x, y);
        sprite->SetSize(width, height);
        sprite->SetFlags(QZ2D_VISIBLE);
        WyDeviceDesc device{};
        device.Width = device.ViewportWidth = 320;
        device.Height = device.ViewportHeight = 240;
        QZRECT source{}, destination{};
        sprite->MapToScreen(device, 1, 1, &source, &destination);
        sprite->GetExtents(extents);
        return sprite;
    }
    QzRenderContext* rc = nullptr;
};

TEST_F(Helpers, ASpotConeIsOneDrawOfItsTwoCirclesConesAndTargetLine) {
    QzLight* spot = Light(WYLIGHT_SPOT, WyVector(0, 0, 50));
    spot->SetHotSpot(40 * kDeg);
    spot->SetFallOff(60 * kDeg);
    spot->SetRange(100);
    editor->m_lightConesShown->InsertRear(spot);
    Draw();
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    const LineDraw& d = draws[0];
    ASSERT_EQ(d.vertices.size(), 146u);
    EXPECT_NEAR(d.vertices[0][0], std::tan(20 * kDeg) * 100, 1e-3);
    EXPECT_NEAR(d.vertices[0][1], 0, 1e-4);
    EXPECT_NEAR(d.vertices[0][2], 100, 1e-4);
    EXPECT_EQ(d.colors[0], 0xFFA0D0FFu);
    // Index 64 onwards: the outer circle of the fall-off, radius tan 30 x 100.
    EXPECT_NEAR(d.vertices[64][0], std::tan(30 * kDeg) * 100, 1e-3);
    EXPECT_EQ(d.colors[64], 0xFF4080FFu);
    // 68 distinct vertices: three at the apex, each in its own colour.
    std::set<std::tuple<int, int, int, std::uint32_t>> distinct;
    for (size_t i = 0; i < d.vertices.size(); ++i)
        distinct.insert({static_cast<int>(std::lround(d.vertices[i][0] * 1000)),
                         static_cast<int>(std::lround(d.vertices[i][1] * 1000)),
                         static_cast<int>(std::lround(d.vertices[i][2] * 1000)), d.colors[i]});
    EXPECT_EQ(distinct.size(), 68u);
    // The last line goes to (0, 0, 10) without a target, in yellow.
    EXPECT_EQ(d.colors.back(), 0xFFFFFF00u);
    EXPECT_NEAR(d.vertices.back()[2], 10, 1e-4);
}

TEST_F(Helpers, ASpotsConesRunFromItsApexToEveryEighthPointOfItsCircles) {
    QzLight* spot = Light(WYLIGHT_SPOT, WyVector(0, 0, 50));
    spot->SetHotSpot(40 * kDeg);
    spot->SetFallOff(60 * kDeg);
    spot->SetRange(100);
    editor->m_lightConesShown->InsertRear(spot);
    Draw();
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    const LineDraw& d = draws[0];
    ASSERT_EQ(d.vertices.size(), 146u);
    const float rh = std::tan(20 * kDeg) * 100, rf = std::tan(30 * kDeg) * 100;
    // Lines 64 to 71 (after the two circles): apex, then the point at a
    // quarter turn k of the hot spot, then of the fall-off.
    for (int k = 0; k < 8; ++k) {
        const float r = k < 4 ? rh : rf;
        const float a = static_cast<float>(k % 4) * 90 * kDeg;
        const auto& apex = d.vertices[128 + 2 * k];
        const auto& rim = d.vertices[129 + 2 * k];
        EXPECT_NEAR(apex[0] * apex[0] + apex[1] * apex[1] + apex[2] * apex[2], 0, 1e-6) << k;
        EXPECT_NEAR(rim[0], r * std::cos(a), 1e-3) << k;
        EXPECT_NEAR(rim[1], r * std::sin(a), 1e-3) << k;
        EXPECT_NEAR(rim[2], 100, 1e-4) << k;
    }
}

TEST_F(Helpers, ACamerasFieldOfViewIsItsEyeNearAndFarRectanglesAndDiagonals) {
    QzCamera* cam = Add(CreateQzCamera("Seen"));
    cam->SetFov(90 * kDeg);
    cam->SetFrontPlane(2);
    cam->SetBackPlane(10);
    cam->SetAspectRatio(4, 3);
    WyVector at(0, 0, 50);
    cam->SetPosition(&at);
    editor->m_cameras->InsertRear(cam);
    // The view's own camera, one of the scene's too, is never drawn in its view.
    QzCamera* own = Add(CreateQzCamera("Own"));
    rc->AttachViewpointToCamera(own);
    editor->m_cameras->InsertRear(own);
    editor->m_cameraConesShown->InsertRear(cam);
    editor->m_cameraConesShown->InsertRear(own);
    Draw();
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    const LineDraw& d = draws[0];
    ASSERT_EQ(d.vertices.size(), 34u);
    const float xn = 2, yn = 1.5f, xb = 10, yb = 7.5f;
    const float corner[9][3] = {{0, 0, 0},    {xn, yn, 2},   {-xn, yn, 2},   {-xn, -yn, 2}, {xn, -yn, 2},
                                {xb, yb, 10}, {-xb, yb, 10}, {-xb, -yb, 10}, {xb, -yb, 10}};
    const int pairs[16][2] = {{0, 5}, {0, 6}, {0, 7}, {0, 8}, {1, 2}, {2, 3}, {3, 4}, {4, 1},
                              {1, 3}, {2, 4}, {5, 7}, {6, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    for (int l = 0; l < 16; ++l)
        for (int end = 0; end < 2; ++end)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(d.vertices[2 * l + end][c], corner[pairs[l][end]][c], 1e-3) << l << " " << end;
    for (int v = 0; v < 32; ++v) EXPECT_EQ(d.colors[v], 0xFFFFFFFFu) << v;
    // The line to (0, 0, 10) without a target, in yellow.
    EXPECT_EQ(d.colors[32], 0xFFFFFF00u);
    EXPECT_NEAR(d.vertices[33][2], 10, 1e-4);
    // Without its cone a camera still shows the line.
    editor->m_cameraConesShown->Clear();
    Draw();
    draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].vertices.size(), 2u);
}

// The lines from lights and cameras to their targets are gathered in world
// coordinates: one draw for the lights' and one for the cameras', however
// many there are, each line from the helper's place to its target (or ten
// units ahead of it), in yellow. A helper that draws nothing else in its
// own coordinates costs the driver no world matrix of its own.
TEST_F(Helpers, TargetLinesAreOneDrawPerListInWorldCoordinates) {
    int matrices[2] = {0, 0};
    const int counts[2] = {3, 30};
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(counts[c]);
        editor->m_cameras->Clear();
        editor->m_lights->Clear();
        struct Expected {
            WyVector from, to;
        };
        std::vector<Expected> lights, cameras;
        auto ahead = [](Qz3dEntity* e) {
            WyMatrix m;
            e->GetWorldMatrix(m);
            WyVector p(0, 0, 10), to;
            Wy3DMultiplyMatrixVector(&to, &m, &p);
            return Expected{m.GetRow(3), to};
        };
        for (int i = 0; i < 2; ++i) {
            QzLight* l = Light(i ? WYLIGHT_SPOT : WYLIGHT_DIRECTIONAL, WyVector(-5.0f + 10.0f * i, 4, 40));
            l->Rotate(0, 1, 0, 0.3f + 0.2f * static_cast<float>(i));
            lights.push_back(ahead(l));
        }
        for (int i = 0; i < counts[c]; ++i) {
            const float f = static_cast<float>(i);
            QzCamera* cam = nullptr;
            if (i % 2) {
                QzTargetCamera* aiming = Add(CreateQzTargetCamera("Aiming"));
                Qz3dEntity* target = Add(CreateQz3dEntity("Aim"));
                target->SetPosition(f * 0.5f, -3, 70);
                aiming->SetTarget(target);
                cam = aiming;
            } else {
                cam = Add(CreateQzCamera("Seen"));
            }
            cam->SetPosition(f * 0.4f - 6, 1, 40 + f * 0.2f);
            if (!(i % 2)) cam->Rotate(0, 1, 0, 0.05f * f);
            editor->m_cameras->InsertRear(cam);
            Expected e = ahead(cam);
            if (i % 2) static_cast<QzTargetCamera*>(cam)->GetTarget()->GetPosition(&e.to, nullptr);
            cameras.push_back(e);
        }
        Draw();
        matrices[c] = l3dtest::CountRecordedCalls("glLoadMatrixf(");
        std::vector<LineDraw> draws = TakeLineDraws();
        ASSERT_EQ(draws.size(), 2u);
        const std::vector<Expected>* expected[2] = {&lights, &cameras};
        for (int d = 0; d < 2; ++d) {
            const std::vector<Expected>& lines = *expected[d];
            ASSERT_EQ(draws[d].vertices.size(), 2 * lines.size()) << d;
            for (size_t k = 0; k < lines.size(); ++k) {
                const WyVector ends[2] = {lines[k].from, lines[k].to};
                for (int end = 0; end < 2; ++end) {
                    const auto& v = draws[d].vertices[2 * k + static_cast<size_t>(end)];
                    EXPECT_NEAR(v[0], ends[end].x, 1e-3) << d << " " << k << " " << end;
                    EXPECT_NEAR(v[1], ends[end].y, 1e-3) << d << " " << k << " " << end;
                    EXPECT_NEAR(v[2], ends[end].z, 1e-3) << d << " " << k << " " << end;
                    EXPECT_EQ(draws[d].colors[2 * k + static_cast<size_t>(end)], 0xFFFFFF00u);
                }
            }
        }
    }
    EXPECT_EQ(matrices[1], matrices[0]) << "ten times the cameras, as many world matrices";
}

TEST_F(Helpers, TheDropTargetsBoxOnlyWhileAuthoringAndTheAxesInRedGreenBlue) {
    Qz3dEntity* box = Cube("Box", 1, WyVector(0, 0, 30));
    editor->m_dropTargetId = box->GetID();
    editor->m_settings.showWorldAxisAuthorMode = 0;
    Draw();
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 24u);
    for (std::uint32_t c : draws[0].colors) EXPECT_EQ(c, 0xFFFFFF00u);
    // The edges: 0-1 runs along x, 0-4 (the ninth line) along z.
    EXPECT_NE(draws[0].vertices[0][0], draws[0].vertices[1][0]);
    EXPECT_NE(draws[0].vertices[16][2], draws[0].vertices[17][2]);
    // The twelve lines are the box's twelve edges: each joins two corners
    // that differ on one axis alone, and none is drawn twice.
    std::set<std::array<float, 6>> edges;
    for (int i = 0; i < 24; i += 2) {
        const std::array<float, 4>& a = draws[0].vertices[i];
        const std::array<float, 4>& b = draws[0].vertices[i + 1];
        int axes = 0;
        for (int k = 0; k < 3; ++k) axes += a[k] != b[k] ? 1 : 0;
        EXPECT_EQ(axes, 1) << "line " << i / 2;
        const std::array<float, 4>& lo = std::min(a, b);
        const std::array<float, 4>& hi = std::max(a, b);
        edges.insert({lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]});
    }
    EXPECT_EQ(edges.size(), 12u);

    editor->m_authoringMode = 0;
    editor->m_selection->InsertRear(box);
    editor->m_settings.showObjectAxisAuthorMode = 1;
    Draw();
    draws = TakeLineDraws();
    // Playing: the selection's box and its axes, no drop target box.
    ASSERT_EQ(draws.size(), 2u);
    for (std::uint32_t c : draws[0].colors) EXPECT_EQ(c, editor->m_selectionBoxColor);
    const std::uint32_t axes[6] = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF};
    ASSERT_EQ(draws[1].colors.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(draws[1].colors[i], axes[i]) << i;
    // The axes pass every depth test: the object's own faces never hide them.
    EXPECT_EQ(draws[1].depthFunc, "0x0207");
}

// The overlay boxes a selected sprite in the selection's colour and the
// sprite a drag is over in yellow, and draws the rubber band from its start
// corner round to its end corner, each rectangle as its four sides in turn.
TEST_F(Helpers, TheOverlayBoxesSelectedSpritesAndTheDropTargetAndDrawsTheRubberBand) {
    QZRECT r{};
    Qz2dEntity* sprite = Sprite("Sprite", 10, 20, 30, 40, &r);
    ASSERT_LT(r.left, r.right);
    QZRECT t{};
    Qz2dEntity* target = Sprite("Target", 100, 120, 20, 10, &t);
    ASSERT_LT(t.left, t.right);
    editor->m_dropTargetId = target->GetID();
    editor->m_selection->InsertRear(sprite);
    editor->m_selectionBoxColor = 0xFF123456;
    editor->m_settings.showWorldAxisAuthorMode = 0;
    editor->m_rubberBandActive = 1;
    const int band[4] = {5, 6, 50, 70};
    std::copy(band, band + 4, editor->m_rubberBand);
    rc->Render(1);
    l3dtest::ClearRecording();
    DrawOverlayCallback(nullptr, view);
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 3u);
    struct Case {
        QZRECT rect;
        std::uint32_t color;
    } cases[] = {{r, 0xFF123456}, {t, 0xFFFFFF00}, {QZRECT{band[0], band[1], band[2], band[3]}, 0xFFFFFFFF}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const QZRECT& q = cases[k].rect;
        const int corners[4][2] = {{q.left, q.top}, {q.right, q.top}, {q.right, q.bottom}, {q.left, q.bottom}};
        ASSERT_EQ(draws[k].vertices.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const int* c = corners[((i + 1) / 2) % 4];
            EXPECT_EQ(draws[k].vertices[i][0], static_cast<float>(c[0])) << i;
            EXPECT_EQ(draws[k].vertices[i][1], static_cast<float>(c[1])) << i;
            EXPECT_EQ(draws[k].colors[i], cases[k].color) << i;
        }
    }
}

// An active description of a visible sprite is drawn as its callout, each
// line in the description's line colour: from the sprite's centre to the
// bend below its bottom-right corner, down to the label, then the label's
// box.
TEST_F(Helpers, TheOverlayDrawsAnActiveDescriptionsCalloutInItsLineColour) {
    QZRECT r{};
    Qz2dEntity* sprite = Sprite("Sprite", 10, 20, 30, 40, &r);
    ASSERT_LT(r.left, r.right);
    TextAnnotation d;
    d.object = sprite->GetID();
    d.flags = kTextAnnotationActive;
    d.lineColor = 0xFF336699;
    editor->m_descriptions.AddTail(&d);
    editor->m_settings.showWorldAxisAuthorMode = 0;
    rc->Render(1);
    l3dtest::ClearRecording();
    DrawOverlayCallback(nullptr, view);
    std::vector<LineDraw> draws = TakeLineDraws();
    editor->m_descriptions.RemoveAll();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 12u);
    const float cx = static_cast<float>((r.left + r.right) / 2), cy = static_cast<float>((r.top + r.bottom) / 2);
    const float px = static_cast<float>(r.right + 15), py = static_cast<float>(r.bottom + 15);
    const float ends[4][2] = {{cx, cy}, {px, py}, {px, py}, {px, py + 15}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[0].vertices[i][0], ends[i][0]) << i;
        EXPECT_EQ(draws[0].vertices[i][1], ends[i][1]) << i;
    }
    for (std::uint32_t c : draws[0].colors) EXPECT_EQ(c, 0xFF336699u);
}

// The world axes while authoring: x in red, y in green, z in blue, each
// shaft and its two barbs in its axis's colour.
TEST_F(Helpers, TheWorldAxesAreDrawnInPureRedGreenAndBlue) {
    editor->m_settings.showWorldAxisAuthorMode = 1;
    ASSERT_NE(editor->m_authoringMode, 0);
    rc->Render(1);
    l3dtest::ClearRecording();
    DrawOverlayCallback(nullptr, view);
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].colors.size(), 18u);
    const std::uint32_t axes[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(draws[0].colors[i], axes[i / 6]) << i;
}

TEST_F(Helpers, TheGizmosBarbsLieEitherSideOfEachShaft) {
    Draw();
    for (int a = 0; a < 3; ++a) {
        const float* centre = editor->m_axisGizmoPoints[a * 4];
        const float* tip = editor->m_axisGizmoPoints[a * 4 + 1];
        const float sx = centre[0] - tip[0], sy = centre[1] - tip[1];
        if (sx == 0 && sy == 0) continue;
        float side[2];
        for (int k = 0; k < 2; ++k) {
            const float* barb = editor->m_axisGizmoPoints[a * 4 + 2 + k];
            const float bx = barb[0] - tip[0], by = barb[1] - tip[1];
            EXPECT_NEAR(std::sqrt(bx * bx + by * by), 8, 1e-3) << a;
            side[k] = sx * by - sy * bx;
        }
        EXPECT_LT(side[0] * side[1], 0) << a;
    }
}

TEST_F(Helpers, APointLightsRangeIsThreeCirclesOfOneColour) {
    QzLight* point = Light(WYLIGHT_POINT, WyVector(0, 0, 50));
    point->SetRange(20);
    editor->m_lightConesShown->InsertRear(point);
    Draw();
    std::vector<LineDraw> draws = TakeLineDraws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 192u);
    for (std::uint32_t c : draws[0].colors) EXPECT_EQ(c, 0xFFA0D0FFu);
    for (const auto& v : draws[0].vertices) EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 20, 1e-3);
}

TEST_F(Helpers, LinesOnlyWhereTheTypeHasOne) {
    // With its range shown a point light draws its circles, a directional
    // light still its line; a parallel light never draws any.
    struct Case {
        WYLIGHT_TYPE type;
        bool rangeShown;
        size_t draws;
        size_t vertices;
    } cases[] = {{WYLIGHT_POINT, false, 0, 0},    {WYLIGHT_SPOT, false, 1, 2},   {WYLIGHT_DIRECTIONAL, false, 1, 2},
                 {WYLIGHT_PARALLEL, false, 0, 0}, {WYLIGHT_POINT, true, 1, 192}, {WYLIGHT_DIRECTIONAL, true, 1, 2},
                 {WYLIGHT_PARALLEL, true, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.rangeShown ? " shown" : ""));
        editor->m_lights->Clear();
        editor->m_lightConesShown->Clear();
        QzLight* light = Light(c.type, WyVector(0, 0, 50));
        if (c.rangeShown) editor->m_lightConesShown->InsertRear(light);
        Draw();
        std::vector<LineDraw> draws = TakeLineDraws();
        ASSERT_EQ(draws.size(), c.draws);
        if (c.draws) {
            EXPECT_EQ(draws[0].vertices.size(), c.vertices);
        }
    }
}

TEST_F(Helpers, StatesComeBackAndTexturingStaysOff) {
    const int states[5][2] = {{23, 2}, {9, 2}, {27, 1}, {29, 1}, {28, 1}};
    editor->m_selection->InsertRear(Cube("Box", 1, WyVector(0, 0, 30)));
    rc->Render(1);
    for (const auto& s : states) rc->SetState(s[0], s[1]);
    rc->SetState(1, 1);
    std::uint32_t before[5];
    for (int i = 0; i < 5; ++i) before[i] = rc->GetState(states[i][0]);
    DrawHelpersCallback(nullptr, nullptr, view);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rc->GetState(states[i][0]), before[i]) << states[i][0];
    // The object axes were drawn with the depth comparison "always".
    EXPECT_FALSE(TakeLineDraws().empty());
    EXPECT_EQ(rc->GetState(1), 0u);
}

class HelpersOnMesa : public Helpers {
protected:
    bool Recording() const override { return false; }
};

// Helpers that leave pixels of no or partial alpha cannot be put over the
// scene by the render engine (there an empty alpha marks a pixel left as it
// is): once kept, the layer merges them into each new scene itself, a pixel
// replacing the scene's where its depth is not greater, and draws no mesh.
TEST_F(HelpersOnMesa, KeptHelpersWithoutFullAlphaAreMergedOverEachNewScene) {
    rc->Render(1);
    const int w = 6, h = 4;
    const QZRECT rect{100, 100, 100 + w, 100 + h};
    struct Dot {
        int x, row;  // rows from the bottom, as the layer keeps them
        std::uint32_t colour, depth;
    };
    // The first sits on the covered box's first pixel; the last lies behind
    // the scene.
    const Dot dots[] = {{1, 0, 0x00A0B0C0u, 0x10000010u},
                        {3, 1, 0x80FF2040u, 0x20000020u},
                        {2, 2, 0x40102030u, 0x30000030u},
                        {1, 2, 0x00406080u, 0xC00000C0u}};
    int draws = 0;
    auto draw = [&] {
        ++draws;
        for (const Dot& d : dots) {
            const QZRECT at{rect.left + d.x, rect.bottom - d.row - 1, rect.left + d.x + 1, rect.bottom - d.row};
            std::uint32_t colour = d.colour, depth = d.depth;
            rc->WritePixels(at, &colour, &depth);
        }
    };
    // A scene of one colour and depth, but for pixels of the covered box
    // nothing was drawn at (the farthest depth). Depths are ones a 24-bit
    // depth buffer keeps to the bit.
    auto scene = [&](std::uint32_t colour, std::vector<std::uint32_t>* colours, std::vector<std::uint32_t>* depths) {
        colours->assign(static_cast<std::size_t>(w * h), colour);
        depths->assign(static_cast<std::size_t>(w * h), 0x80000080u);
        (*depths)[static_cast<std::size_t>(1 * w + 2)] = 0xFFFFFFFFu;
        (*depths)[static_cast<std::size_t>(0 * w + 3)] = 0xFFFFFFFFu;
        std::vector<std::uint32_t> c = *colours, d = *depths;
        ASSERT_TRUE(rc->WritePixels(rect, c.data(), d.data()));
    };
    HelperLayer layer;
    const std::vector<std::uint32_t> key{7};
    std::vector<std::uint32_t> colours, depths;
    for (std::uint32_t background : {0xFF336699u, 0xFF996633u, 0xFF123456u}) {
        scene(background, &colours, &depths);
        layer.Draw(rc, rect, key, draw);
    }
    EXPECT_EQ(draws, 2) << "drawn, then kept: the third scene gets the kept pixels";
    for (const Dot& d : dots) {
        const std::size_t i = static_cast<std::size_t>(d.row * w + d.x);
        if (d.depth > depths[i]) continue;
        colours[i] = d.colour;
        depths[i] = d.depth;
    }
    std::vector<std::uint32_t> gotColours(colours.size()), gotDepths(depths.size());
    ASSERT_TRUE(rc->ReadPixels(rect, gotColours.data(), gotDepths.data()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_EQ(gotColours[i], colours[i]) << "pixel " << i % w << ", row " << i / w;
        EXPECT_EQ(gotDepths[i], depths[i]) << "pixel " << i % w << ", row " << i / w;
    }
}

TEST_F(HelpersOnMesa, RecordsGrowByAHundredAndSkipFramesWithAMesh) {
    for (int i = 0; i < 501; ++i) {
        Qz3dEntity* f = Add(CreateQz3dEntity("F"));
        f->SetFlags(f->GetFlags() | kFrameEntityFlag);
        WyVector at((static_cast<float>(i % 20) - 10) * 0.5f, (static_cast<float>(i / 20) - 12) * 0.5f, 200);
        f->SetPosition(&at);
        editor->m_frames->InsertRear(f);
    }
    Qz3dEntity* own = Cube("Own", 1, WyVector(0, 0, 40));
    own->SetFlags(own->GetFlags() | kFrameEntityFlag);
    editor->m_frames->InsertRear(own);
    Draw();
    EXPECT_EQ(view->m_helpers.count, 501);
    EXPECT_EQ(view->m_helpers.capacity, 600);
    EXPECT_EQ(editor->m_helperRecordCount, 501);
    for (int i = 0; i < view->m_helpers.count; ++i) EXPECT_NE(view->m_helpers.records[i].entity, own->GetID());
    // Records keep the drawing order.
    EXPECT_EQ(view->m_helpers.records[500].entity, editor->m_frames->Seek(500)->GetID());
}

// A constant-size frame is scaled by its distance from the view's camera
// over the frame size divisor, which the camera's kind decides.
TEST_F(HelpersOnMesa, AConstantSizeFrameIsScaledByItsDistanceAndTheCamerasKind) {
    Qz3dEntity* frame = Add(CreateQz3dEntity("Frame"));
    frame->SetFlags(frame->GetFlags() | kFrameEntityFlag);
    WyVector at(0, 0, 50);
    frame->SetPosition(&at);
    editor->m_frames->InsertRear(frame);
    Qz3dEntity* holder = Add(CreateQz3dEntity("Holder"));
    frame->SetParent(holder, 1);
    editor->m_settings.constantFrame = 1;
    editor->m_settings.frameZoomPercentage = 60;
    const float d = (101 - 60) * 2;
    struct Case {
        int projection;
        float fovDegrees, zoom;
        float scale;
    } cases[] = {{1, 60, 1, 50 / (d / 70 * 18 / std::tan(30 * kDeg))}, {2, 60, 0.05f, 50 / (d * 250 * 0.05f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        QzCamera* eye = Add(CreateQzCamera("Eye"));
        eye->SetFov(c.fovDegrees * kDeg);
        eye->SetProjectionType(c.projection);
        eye->SetOrthographicZoom(c.zoom);
        rc->AttachViewpointToCamera(eye);
        view->SetCameraId(eye->GetID());
        Draw();
        ASSERT_EQ(view->m_helpers.count, 1);
        const HelperRecord& r = view->m_helpers.records[0];
        EXPECT_EQ(r.entity, frame->GetID());
        EXPECT_NEAR(Magnitude(r.world.GetRow(0)), c.scale, c.scale * 1e-3f);
        // The frame's own scale and its parent come back after the drawing.
        WyVector scale;
        frame->GetScale(&scale);
        EXPECT_FLOAT_EQ(scale.x, 1);
        EXPECT_EQ(frame->GetParent(), holder);
    }
}

// The helper meshes are drawn from a copy kept between renders: a frame
// moved, added or removed after the copy was made is drawn, recorded and
// picked where it now is, and nothing that stayed makes the copy again.
class KeptHelpers : public HelpersOnMesa {
protected:
    Qz3dEntity* Frame(WyVector at) {
        Qz3dEntity* f = Add(CreateQz3dEntity("F"));
        f->SetFlags(f->GetFlags() | kFrameEntityFlag);
        f->SetPosition(&at);
        editor->m_frames->InsertRear(f);
        return f;
    }
    void Render() {
        rc->Render(1);
        int w = 0, h = 0;
        pixels.clear();
        WinReadWindowPixels(contextWindow, &pixels, &w, &h);
        width = w;
    }
    const HelperRecord* RecordOf(Qz3dEntity* f) const {
        for (int i = 0; i < view->m_helpers.count; ++i)
            if (view->m_helpers.records[i].entity == f->GetID()) return &view->m_helpers.records[i];
        return nullptr;
    }
    // Pixels inside the rectangle other than the background's colour.
    int Drawn(const QZRECT& r) const {
        int n = 0;
        for (int y = std::max(r.top, 0); y <= r.bottom && y < 240; ++y)
            for (int x = std::max(r.left, 0); x <= r.right && x < width; ++x)
                if ((pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) != background) ++n;
        return n;
    }
    // Where the frame's origin, at which its three arms meet, is on the
    // screen (taken before the frame moves, for the place it leaves).
    POINT OriginOf(Qz3dEntity* f) {
        WyVector origin(0, 0, 0), s;
        rc->Transform(&s, &origin, f);
        return POINT{static_cast<int>(s.x), static_cast<int>(s.y)};
    }
    // The object picked in the few pixels round a point (an arm is about a
    // pixel wide), the first found.
    QzObject* PickedNear(POINT p) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (QzObject* o = editor->PickAtPoint(view, p.x + dx, p.y + dy, nullptr, nullptr)) return o;
        return nullptr;
    }
    // How many pixels a setting of the view changes: rendered with it on,
    // then off (-1 when the pictures differ in size).
    int PixelsChangedBy(int* setting) {
        *setting = 1;
        Render();
        const std::vector<std::uint32_t> on = pixels;
        *setting = 0;
        Render();
        return pixels.size() == on.size() ? DifferingPixels(pixels, on) : -1;
    }
    std::vector<std::uint32_t> pixels;
    int width = 0;
    std::uint32_t background = 0;
};

TEST_F(KeptHelpers, AFrameMovedAddedOrRemovedIsDrawnAndPickedWhereItIs) {
    Qz3dEntity* moved = Frame(WyVector(-6, 2, 40));
    Qz3dEntity* removed = Frame(WyVector(6, 2, 40));
    Render();
    background = pixels[0] & 0xFFFFFF;
    ASSERT_NE(RecordOf(moved), nullptr);
    ASSERT_NE(RecordOf(removed), nullptr);
    const QZRECT before = RecordOf(moved)->extents, gone = RecordOf(removed)->extents;
    EXPECT_GT(Drawn(before), 0);
    const POINT wasAt = OriginOf(moved), removedAt = OriginOf(removed);
    EXPECT_EQ(PickedNear(wasAt), moved);
    const int made = view->GetHelperBatchRebuilds();
    Render();
    EXPECT_EQ(view->GetHelperBatchRebuilds(), made) << "nothing changed: the copy is kept";

    WyVector to(0, -6, 40);
    moved->SetPosition(&to);
    Qz3dEntity* added = Frame(WyVector(0, 8, 40));
    editor->m_frames->Remove(removed);
    Render();
    EXPECT_GT(view->GetHelperBatchRebuilds(), made);
    EXPECT_EQ(RecordOf(removed), nullptr);
    ASSERT_NE(RecordOf(moved), nullptr);
    ASSERT_NE(RecordOf(added), nullptr);
    const QZRECT after = RecordOf(moved)->extents, now = RecordOf(added)->extents;
    EXPECT_GT(after.top, before.bottom) << "the frame went down the screen";
    EXPECT_GT(Drawn(after), 0);
    EXPECT_GT(Drawn(now), 0);
    EXPECT_EQ(Drawn(before), 0) << "nothing left where the frame was";
    EXPECT_EQ(Drawn(gone), 0) << "nothing left of the removed frame";
    EXPECT_EQ(PickedNear(OriginOf(moved)), moved);
    EXPECT_EQ(PickedNear(OriginOf(added)), added);
    EXPECT_EQ(PickedNear(wasAt), nullptr);
    EXPECT_EQ(PickedNear(removedAt), nullptr);
}

// A drawing with nothing changed uses the last walk over the frames again;
// each edit of what that walk read, made between two drawings, is followed:
// the frame is recorded, drawn and picked where it now is, or not at all.
TEST_F(KeptHelpers, EveryEditOfAFrameIsFollowedByTheNextDrawingAndPick) {
    QzMesh* mesh = Cube("Solid", 1, WyVector(0, 0, 400))->GetCurrentMesh();
    struct Edit {
        const char* name;
        bool stays;  // still drawn, three units right and four down
        std::function<void(Qz3dEntity* frame, Qz3dEntity* parent)> apply;
    };
    const Edit edits[] = {
        {"moved by its position", true, [](Qz3dEntity* f, Qz3dEntity*) { f->SetPosition(3, -4, 40); }},
        {"placed by its world matrix", true,
         [](Qz3dEntity* f, Qz3dEntity*) {
             WyMatrix m;
             f->GetWorldMatrix(m);
             m.m[3][0] += 3;
             m.m[3][1] -= 4;
             f->SetWorldMatrix(m, 0);
         }},
        {"moved with its parent", true, [](Qz3dEntity*, Qz3dEntity* p) { p->SetPosition(3, -4, 0); }},
        {"hidden", false, [](Qz3dEntity* f, Qz3dEntity*) { f->Show(0); }},
        {"given a mesh of its own", false, [mesh](Qz3dEntity* f, Qz3dEntity*) { f->SetCurrentMesh(mesh, 0); }},
        {"taken out of the scene", false, [this](Qz3dEntity* f, Qz3dEntity*) { f->RemoveFromScene(scene, 0); }},
        {"replaced in the list by another", false,
         [this](Qz3dEntity* f, Qz3dEntity*) {
             editor->m_frames->Remove(f);
             Frame(WyVector(-8, 8, 40));
         }},
        // The list keeps its length: only its ids tell the change.
        {"its entry in the list given to another", false,
         [this](Qz3dEntity* f, Qz3dEntity* p) {
             editor->m_frames->IDSeek(f->GetID());
             editor->m_frames->SetDataId(p->GetID());
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        Qz3dEntity* parent = Add(CreateQz3dEntity("P"));
        Qz3dEntity* f = Frame(WyVector(0, 0, 40));
        f->SetParent(parent, 1);
        // The first drawing may make the batch's copy, an object of its own.
        Render();
        Render();
        background = pixels[0] & 0xFFFFFF;
        ASSERT_NE(RecordOf(f), nullptr);
        const QZRECT before = RecordOf(f)->extents;
        const POINT wasAt = OriginOf(f);
        const int walks = view->GetHelperFrameWalks();
        Render();
        EXPECT_EQ(view->GetHelperFrameWalks(), walks) << "nothing changed: the last walk is used again";
        ASSERT_NE(RecordOf(f), nullptr);
        EXPECT_EQ(PickedNear(wasAt), f);

        edit.apply(f, parent);
        Render();
        EXPECT_EQ(view->GetHelperFrameWalks(), walks + 1);
        if (edit.stays) {
            ASSERT_NE(RecordOf(f), nullptr);
            const QZRECT after = RecordOf(f)->extents;
            EXPECT_GT(after.left, before.left) << "the frame went right";
            EXPECT_GT(after.top, before.top) << "and down the screen";
            EXPECT_GT(Drawn(after), 0);
            EXPECT_EQ(PickedNear(OriginOf(f)), f);
            EXPECT_NE(PickedNear(wasAt), f);
        } else {
            EXPECT_EQ(RecordOf(f), nullptr);
        }
        // The next edit starts from frames of its own.
        editor->m_frames->Clear();
    }
}

// The faces turned away from the camera are left out of the kept copy:
// seen from the other side, the frame shows the faces that now face the
// camera, without the copy being made again.
// Of the helpers drawn, only the selected ones get a box: the pixels of
// the box's colour lie round the selected frame alone.
TEST_F(KeptHelpers, OnlySelectedHelpersGetABox) {
    constexpr std::uint32_t kMagenta = 0xFF00FF;
    Qz3dEntity* frames[2] = {Frame(WyVector(-6, 0, 30)), Frame(WyVector(6, 0, 30))};
    editor->m_selection->InsertRear(frames[1]);
    editor->m_selectionBoxColor = 0xFF000000 | kMagenta;
    editor->m_settings.showObjectAxisAuthorMode = 0;
    Render();
    int boxed[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const HelperRecord* r = RecordOf(frames[k]);
        ASSERT_NE(r, nullptr) << k;
        for (int y = std::max(r->extents.top - 3, 0); y <= r->extents.bottom + 3 && y < 240; ++y)
            for (int x = std::max(r->extents.left - 3, 0); x <= r->extents.right + 3 && x < width; ++x)
                boxed[k] += (pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) == kMagenta;
    }
    EXPECT_EQ(boxed[0], 0);
    EXPECT_GT(boxed[1], 0);
}

// Of a frame's closed solids seen from in front, the copy keeps the faces
// turned to the camera: about half, never those turned clearly away.
TEST_F(KeptHelpers, TheFacesTurnedAwayAreLeftOutOfTheCopy) {
    Frame(WyVector(0, 0, 40));
    Frame(WyVector(5, 3, 60));
    view->m_leaveOutEmptyHelperFaces = 0;
    Render();
    auto* copy = static_cast<QzMesh*>(QzGetObjectByName("ZELK_Helper Batch"));
    auto* frame = static_cast<QzMesh*>(QzGetObjectByName("ZELK_Frame"));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(frame, nullptr);
    const int all = 2 * frame->GetFaceCount();
    EXPECT_GT(copy->GetFaceCount(), 0);
    EXPECT_LE(copy->GetFaceCount(), all * 6 / 10) << "of " << all;
}

TEST_F(KeptHelpers, TheFacesLeftOutFollowTheCamera) {
    Qz3dEntity* f = Frame(WyVector(0, 0, 40));
    Render();
    background = pixels[0] & 0xFFFFFF;
    ASSERT_NE(RecordOf(f), nullptr);
    const int front = Drawn(RecordOf(f)->extents);
    EXPECT_GT(front, 0);
    const int made = view->GetHelperBatchRebuilds();
    QzCamera* camera = rc->GetAttachedCamera();
    ASSERT_NE(camera, nullptr);
    WyVector behind(0, 0, 80);
    camera->SetPosition(&behind);
    camera->Rotate(0, 1, 0, 3.14159265f);
    Render();
    ASSERT_NE(RecordOf(f), nullptr);
    EXPECT_GT(Drawn(RecordOf(f)->extents), front / 2) << "the faces toward the camera are drawn";
    EXPECT_EQ(view->GetHelperBatchRebuilds(), made);
}

// Far away, many faces of the frames cover no pixel's centre and are left
// out of the kept copy; the pixels are those of the copy with every face
// turned to the camera, at each distance and with the camera turned.
TEST_F(KeptHelpers, FacesLeftOutForCoveringNoPixelChangeNoPixel) {
    for (int i = 0; i < 300; ++i)
        Frame(WyVector((static_cast<float>(i % 20) - 9.5f) * 1.2f, (static_cast<float>(i / 20) - 7.0f), 0));
    QzCamera* camera = rc->GetAttachedCamera();
    ASSERT_NE(camera, nullptr);
    struct Case {
        const char* name;
        float distance, turn;
    } cases[] = {{"near", 25, 0}, {"far", 60, 0}, {"farther, turned", 90, 0.4f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WyVector at(0, 0, -k.distance);
        camera->SetPosition(&at);
        camera->Rotate(0, 0, 1, k.turn);
        view->m_leaveOutEmptyHelperFaces = 0;
        Render();
        const std::vector<std::uint32_t> whole = pixels;
        auto* copy = static_cast<QzMesh*>(QzGetObjectByName("ZELK_Helper Batch"));
        ASSERT_NE(copy, nullptr);
        const int turnedToCamera = copy->GetFaceCount();
        view->m_leaveOutEmptyHelperFaces = 1;
        Render();
        if (k.distance > 50) {
            EXPECT_LT(copy->GetFaceCount(), turnedToCamera * 9 / 10) << "some are left out";
        }
        ASSERT_EQ(pixels.size(), whole.size());
        EXPECT_EQ(DifferingPixels(pixels, whole), 0);
        background = pixels[0] & 0xFFFFFF;
        EXPECT_GT(Drawn(QZRECT{0, 0, 319, 239}), 300) << "the frames are drawn";
    }
    // Through a part of the projection window the driver's viewport is not
    // the view's: nothing is left out there.
    rc->SetViewClipRect(-1, 1, 1, 1);
    view->m_leaveOutEmptyHelperFaces = 0;
    Render();
    auto* copy = static_cast<QzMesh*>(QzGetObjectByName("ZELK_Helper Batch"));
    ASSERT_NE(copy, nullptr);
    const int turnedToCamera = copy->GetFaceCount();
    view->m_leaveOutEmptyHelperFaces = 1;
    Render();
    EXPECT_EQ(copy->GetFaceCount(), turnedToCamera);
}

// In wireframe shading a face too small to cover a pixel's centre still
// draws its edges: none is left out, the pixels are those drawn whole.
TEST_F(KeptHelpers, InWireframeNoFaceIsLeftOut) {
    for (int i = 0; i < 300; ++i)
        Frame(WyVector((static_cast<float>(i % 20) - 9.5f) * 1.2f, (static_cast<float>(i / 20) - 7.0f), 0));
    QzCamera* camera = rc->GetAttachedCamera();
    ASSERT_NE(camera, nullptr);
    WyVector at(0, 0, -60);
    camera->SetPosition(&at);
    rc->SetGlobalRenderMode(WYSHADETYPE_WIREFRAME, 0, 0);
    view->m_leaveOutEmptyHelperFaces = 0;
    Render();
    const std::vector<std::uint32_t> whole = pixels;
    view->m_leaveOutEmptyHelperFaces = 1;
    Render();
    ASSERT_EQ(pixels.size(), whole.size());
    EXPECT_EQ(DifferingPixels(pixels, whole), 0);
    background = pixels[0] & 0xFFFFFF;
    EXPECT_GT(Drawn(QZRECT{0, 0, 319, 239}), 300) << "the frames are drawn";
}

// The frames' drawing kept as pixels and put over the scene gives the
// pixels of drawing the frames afresh: with a scene mesh in front of some
// frames, after each change that draws them again into the kept pixels and
// after those that leave the kept pixels as they are.
TEST_F(KeptHelpers, KeptFramesLookAsFramesDrawnAfresh) {
    for (int i = 0; i < 60; ++i)
        Frame(WyVector((static_cast<float>(i % 10) - 4.5f) * 2.0f, (static_cast<float>(i / 10) - 2.5f) * 2.0f, 40));
    Qz3dEntity* wall = Cube("Wall", 3, WyVector(1, 1, 36));
    Qz3dEntity* moved = static_cast<Qz3dEntity*>(editor->m_frames->Seek(7));
    QzLight* lamp = Light(WYLIGHT_POINT, WyVector(0, 6, 20));
    rc->AddObject(wall);
    rc->AddObject(lamp);
    QzCamera* camera = rc->GetAttachedCamera();
    ASSERT_NE(camera, nullptr);
    auto place = [](Qz3dEntity* e, WyVector at) { e->SetPosition(&at); };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool drawnAgain;
    } steps[] = {
        {"the first renders", [] {}, true},
        {"nothing changed", [] {}, false},
        {"the scene mesh moved", [&] { place(wall, WyVector(-3, 0, 37)); }, false},
        {"a frame selected", [&] { editor->m_selection->InsertRear(moved); }, false},
        {"the camera moved",
         [&] {
             WyVector at;
             camera->GetPosition(&at);
             place(camera, at + WyVector(0.5f, 0.3f, 1));
         },
         true},
        {"a frame moved", [&] { place(moved, WyVector(0, -7, 38)); }, true},
        {"a light's colour", [&] { lamp->SetColor(0xFF40FF80); }, true},
        {"the view resized", [&] { ASSERT_EQ(rc->Resize(300, 200), QZ_OK); }, true},
    };
    // After a change the frames are drawn as they are, kept at the next
    // frame that sees no change, and put over the scene at the one after.
    constexpr int kFrames = 3;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const int drawn = view->GetKeptHelperDrawings();
        for (int frame = 0; frame < kFrames; ++frame) {
            SCOPED_TRACE(frame);
            view->m_keepHelperLayer = 1;
            Render();
            const std::vector<std::uint32_t> kept = pixels;
            view->m_keepHelperLayer = 0;
            Render();
            ASSERT_EQ(pixels.size(), kept.size());
            EXPECT_EQ(DifferingPixels(pixels, kept), 0);
            background = pixels[0] & 0xFFFFFF;
            EXPECT_GT(Drawn(QZRECT{0, 0, 319, 239}), 300) << "the frames and the wall are drawn";
        }
        EXPECT_EQ(view->GetKeptHelperDrawings() - drawn, step.drawnAgain ? 1 : 0);
    }
}

// The helpers of the program's templates are drawn as their templates
// colour them, whatever lights the layout holds: coloured lights whose
// range takes in every helper, put behind the view's camera, change no
// pixel of frames, cameras and lights. The render engine lights none of
// their vertices, so that a layout of many lights and helpers costs their
// number to draw, not their product.
TEST_F(KeptHelpers, HelpersLookTheSameWhateverLightsTheLayoutHolds) {
    for (int i = 0; i < 5; ++i) Frame(WyVector(static_cast<float>(i) * 3.0f - 6.0f, 2, 40));
    QzCamera* camera = Add(CreateQzCamera("Cam"));
    camera->SetPosition(4, -2, 40);
    editor->m_cameras->InsertRear(camera);
    Light(WYLIGHT_POINT, WyVector(-4, -2, 40));
    view->m_keepHelperLayer = 0;
    Render();
    const std::vector<std::uint32_t> before = pixels;
    background = pixels[0] & 0xFFFFFF;
    ASSERT_GT(Drawn(QZRECT{0, 0, 319, 239}), 300) << "the helpers are drawn";
    for (int i = 0; i < 8; ++i) {
        QzLight* lamp = Light(WYLIGHT_POINT, WyVector(static_cast<float>(i) * 4.0f - 14.0f, 20, -120));
        lamp->SetRange(1000);
        lamp->SetColor(i % 2 ? 0xFFFF4020 : 0xFF20A0FF);
        rc->AddObject(lamp);
    }
    Render();
    ASSERT_EQ(pixels.size(), before.size());
    EXPECT_EQ(DifferingPixels(pixels, before), 0);
}

// Gathered into one line list in world coordinates, the lines from lights
// and cameras to their targets give the pixels they gave drawn one by one
// in each helper's own coordinates, over and behind a scene mesh.
TEST_F(KeptHelpers, TargetLinesDrawnTogetherLookAsDrawnOneByOne) {
    for (int i = 0; i < 40; ++i) {
        const float f = static_cast<float>(i);
        QzCamera* cam = nullptr;
        if (i % 3 == 0) {
            QzTargetCamera* aiming = Add(CreateQzTargetCamera("Aiming"));
            Qz3dEntity* target = Add(CreateQz3dEntity("Aim"));
            target->SetPosition(f * 0.37f - 7, 5 - f * 0.21f, 30 + f * 0.9f);
            aiming->SetTarget(target);
            cam = aiming;
        } else {
            cam = Add(CreateQzCamera("Seen"));
        }
        cam->SetPosition(std::sin(f) * 9, std::cos(f * 1.3f) * 6, 35 + f * 0.45f);
        cam->Rotate(0.3f, 1, 0.1f, f * 0.61f);
        editor->m_cameras->InsertRear(cam);
    }
    for (int i = 0; i < 6; ++i) {
        const float f = static_cast<float>(i);
        QzLight* l = Light(i % 2 ? WYLIGHT_SPOT : WYLIGHT_DIRECTIONAL, WyVector(f * 2.5f - 6, -4 + f, 38));
        l->Rotate(1, 0.4f, 0, f * 0.77f);
    }
    Qz3dEntity* wall = Cube("Wall", 3, WyVector(1, 1, 36));
    rc->AddObject(wall);
    view->m_keepHelperLayer = 0;
    EXPECT_EQ(PixelsChangedBy(&view->m_gatherHelperLines), 0);
    int yellow = 0;
    for (std::uint32_t p : pixels) yellow += (p & 0xFFFFFF) == 0xFFFF00 ? 1 : 0;
    EXPECT_GT(yellow, 200) << "the lines are drawn";
}

// A template that is gone takes its kept copy with it.
TEST_F(KeptHelpers, ATemplateGoneTakesItsCopyAlong) {
    Frame(WyVector(0, 2, 40));
    Render();
    ASSERT_NE(QzGetObjectByName("ZELK_Helper Batch"), nullptr);
    ASSERT_EQ(QzDeleteObject(QzGetObject(editor->m_tplFrame)), QZ_OK);
    Render();
    EXPECT_EQ(view->m_helpers.count, 0);
    EXPECT_EQ(QzGetObjectByName("ZELK_Helper Batch"), nullptr);
}

// A kept copy deleted by another hand is made anew; the mesh that takes its
// id afterwards is never written over.
TEST_F(KeptHelpers, ACopyDeletedElsewhereIsMadeAnewAndItsIdsNextOwnerKept) {
    Qz3dEntity* f = Frame(WyVector(0, 2, 40));
    Render();
    background = pixels[0] & 0xFFFFFF;
    QzObject* copy = QzGetObjectByName("ZELK_Helper Batch");
    ASSERT_NE(copy, nullptr);
    const QZ_ID copyId = copy->GetID();
    ASSERT_EQ(QzDestroyObjectAndFreeID(copyId), QZ_OK);
    QzMesh* other = CubeMesh("Other", 1);
    ASSERT_EQ(other->GetID(), copyId) << "the next mesh made takes the id";
    const int vertices = other->GetVertexCount(), faces = other->GetFaceCount();
    Render();
    EXPECT_EQ(other->GetVertexCount(), vertices);
    EXPECT_EQ(other->GetFaceCount(), faces);
    EXPECT_STREQ(other->GetName(), "Other");
    ASSERT_NE(RecordOf(f), nullptr);
    EXPECT_GT(Drawn(RecordOf(f)->extents), 0);
    EXPECT_NE(QzGetObjectByName("ZELK_Helper Batch"), nullptr);
}

TEST_F(HelpersOnMesa, TheGizmoSitsInTheLowerLeftOfTheCameraViewport) {
    struct Case {
        int width, height;
        int ox, oy;
    } cases[] = {
        // W 666 -> ox 279; H 500 -> oy 175.
        {1000, 500, 279, 175},
        // 1.31 reads as the camera's 1.3: the size stays, ox 420, oy 266.
        {1000, 760, 420, 266},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        contextWindow = nullptr;
        QzRenderContext* sized = GiveContext(c.width, c.height);
        ASSERT_NE(sized, nullptr);
        rc = sized;
        QzCamera* camera = sized->GetAttachedCamera();
        ASSERT_NE(camera, nullptr);
        camera->SetAspectRatio(4, 3);
        Draw();
        // The centre projects to the middle.
        WyVector centre(0, 0, 50), s;
        sized->Transform(&s, &centre, camera);
        EXPECT_NEAR(editor->m_axisGizmoPoints[0][0], s.x - static_cast<float>(c.ox), 0.011);
        EXPECT_NEAR(editor->m_axisGizmoPoints[0][1], s.y + static_cast<float>(c.oy), 0.011);
        EXPECT_EQ(editor->m_axisGizmoPoints[0][3], 1.0f);
    }
}

// Seen by a camera looking down its own z axis, each label sits 8 pixels
// beyond its tip along the axis, shifted 8 pixels up and left: X right of
// its tip, Y above its tip, Z (pointing away) up and left of it.
TEST_F(HelpersOnMesa, EachAxisLabelSitsBeyondItsTip) {
    QzCamera* eye = Add(CreateQzCamera("Eye"));
    rc->AddObject(eye);
    rc->AttachViewpointToCamera(eye);
    view->SetCameraId(eye->GetID());
    Draw();
    struct Case {
        QZ_ID label;
        int point;     // the tip among the gizmo points
        float dx, dy;  // from the tip
    } cases[] = {
        {editor->m_axisLabelX, 1, 0, -8}, {editor->m_axisLabelY, 5, -8, -16}, {editor->m_axisLabelZ, 9, -8, -8}};
    for (const Case& c : cases) {
        auto* label = static_cast<Qz2dEntity*>(QzGetObject(c.label));
        ASSERT_NE(label, nullptr);
        SCOPED_TRACE(label->GetName());
        const float* tip = editor->m_axisGizmoPoints[c.point];
        int x = 0, y = 0;
        label->GetPosition(&x, &y);
        EXPECT_EQ(x, static_cast<int>(tip[0] + c.dx + 0.5f));
        EXPECT_EQ(y, static_cast<int>(tip[1] + c.dy + 0.5f));
    }
}

TEST_F(HelpersOnMesa, TurningTheGizmoOffMovesTheLabelsAwayOnce) {
    auto* label = static_cast<Qz2dEntity*>(QzGetObject(editor->m_axisLabelX));
    ASSERT_NE(label, nullptr);
    editor->m_settings.showWorldAxisAuthorMode = 0;
    Draw();
    int x = 0, y = 0;
    label->GetPosition(&x, &y);
    EXPECT_EQ(x, -100);
    EXPECT_EQ(y, -100);
    label->SetPosition(5, 5);
    Draw();
    label->GetPosition(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
}

TEST(Descriptions, ABottomRightCalloutLeadsFromTheCentreToABoxBelow) {
    TextAnnotation d;
    d.flags = 1;
    int lines[16][4];
    const int n = BuildDescriptionLines(d, QZRECT{0, 0, 100, 50}, lines, 16);
    ASSERT_EQ(n, 6);
    const int expected[6][4] = {{50, 25, 115, 65},  {115, 65, 115, 80}, {65, 80, 165, 80},
                                {165, 80, 165, 98}, {165, 98, 65, 98},  {65, 98, 65, 80}};
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(lines[i][k], expected[i][k]) << i << "," << k;
}

TEST(Descriptions, PlacementsByPositionAndDirection) {
    struct Case {
        std::int8_t position, direction, style;
        std::uint8_t frame;
        int lines;
        int last[4];
    } cases[] = {
        {8, 0, 1, 2, 4, {0, 34, 0, 16}},        // centred box only
        {8, 2, 1, 1, 2, {165, 34, 65, 34}},     // leader right, underline (right, bottom)-(left, bottom)
        {0, 0, 0, 0, 0, {0, 0, 0, 0}},          // nothing at all
        {2, 3, 1, 2, 0, {0, 0, 0, 0}},          // no placement: nothing drawn
        {3, 0, 2, 0, 6, {40, 35, 40, 15}},      // frame around the centre, left side
        {3, 0, 1, 2, 6, {-130, 34, -130, 16}},  // box left of the leader's end
        {0, 2, 1, 2, 6, {65, -6, 65, -24}},     // above, leader turned right: box right of its end
        {6, 1, 1, 2, 6, {-130, 74, -130, 56}},  // below left, leader turned left: box left of its end
        {1, 0, 3, 0, 4, {50, 25, 58, 48}},      // arrow: the barb turned -20 degrees, 2.5 x 10 long
    };
    for (const Case& c : cases) {
        TextAnnotation d;
        d.textPosition = c.position;
        d.textAlignment = c.direction;
        d.lineStyle = c.style;
        d.textStyle = c.frame;
        int lines[16][4];
        const int n = BuildDescriptionLines(d, QZRECT{0, 0, 100, 50}, lines, 16);
        ASSERT_EQ(n, c.lines) << int(c.position) << "/" << int(c.direction);
        for (int k = 0; n && k < 4; ++k) EXPECT_EQ(lines[n - 1][k], c.last[k]) << int(c.position);
    }
}

}  // namespace
