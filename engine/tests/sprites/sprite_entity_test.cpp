// 2D entities: coordinate modes, flags, the screen mapping with its
// clipping, copies and chunks.
#include <gtest/gtest.h>

#include <cstring>

#include "Qz2/Qz2dEntity.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzSprite.h"
#include "Qz2/QzStateChunk.h"
#include "SpriteTestSupport.h"
#include "Wy3D/Wy3DRecords.h"
#include "core/QzSceneServices.h"
#include "win/windef.h"

namespace {

// Checks 2D entities through their public calls: a mode flag decides whether the pixel or the
// fraction accessors work, the screen mapping turns position, size and source rectangle into
// clipped rectangles, and copies and chunks carry that state to other entities. The mapping also
// records the extents, which later calls read back, copy or leave out of a chunk. The fixture
// starts an engine for each test, and the tests make their objects with the engine's factory
// functions and destroy them while it is still running. Getter outputs are mostly preset to values
// the right answer cannot have, so a getter that writes nothing fails the check.
class Entity2d : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no object is created in an engine
    // that did not start.
    void SetUp() override { ASSERT_TRUE(engine.Started()); }
    spritetest::Engine engine;
};

// The value initialisation leaves zero in any field not set below, so the mapping sees the same
// description on each run.
WyDeviceDesc Device(int w, int h, int vx, int vy, int vw, int vh) {
    WyDeviceDesc d{};
    d.Width = w;
    d.Height = h;
    d.ViewportX = vx;
    d.ViewportY = vy;
    d.ViewportWidth = vw;
    d.ViewportHeight = vh;
    return d;
}

TEST_F(Entity2d, NewEntityIsAVisiblePickablePixelRectangleAtTheOrigin) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetClassID(), QZCID_2DENTITY);
    // Bit 0x1 is visibility. Pickable has no bit set here because its bit, 0x80, means the
    // opposite: a clear bit answers IsPickable with 1.
    EXPECT_EQ(e->GetFlags(), 1u);
    EXPECT_EQ(e->IsVisible(), 1);
    EXPECT_EQ(e->IsPickable(), 1);
    EXPECT_EQ(e->IsHomogenousCoordinates(), 0);
    // Starting from -1 makes the zeros below proof that the getters wrote, not that the variables
    // happened to be zero.
    int x = -1, y = -1, w = -1, h = -1;
    EXPECT_EQ(e->GetPosition(&x, &y), QZ_OK);
    EXPECT_EQ(e->GetSize(&w, &h), QZ_OK);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(e->GetZOrder(), 0);
    QZRECT ext{1, 1, 1, 1};
    e->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 0, 0}));
    // A null rectangle is tolerated; the check is that the call returns.
    e->GetExtents(nullptr);
    QzDestroyObject(e);
}

// Flag 0x200 selects the mode. In either mode the other mode's setters must fail without touching
// the stored values, and its getters must fail but still write zeros, so that a caller who ignores
// the result does not read stale numbers.
TEST_F(Entity2d, AccessorsOfTheOtherModeRefuseAndWriteZeros) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    ASSERT_EQ(e->SetPosition(3, 4), QZ_OK);
    EXPECT_EQ(e->SetPosition(1.5f, 2.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(e->SetSize(1.5f, 2.0f), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(e->SetRect(0.0f, 0.0f, 1.0f, 1.0f), QZERR_INVALIDPARAMETER);
    float fx = 9, fy = 9;
    EXPECT_EQ(e->GetPosition(&fx, &fy), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(fx, 0.0f);
    EXPECT_EQ(fy, 0.0f);
    int x = 0, y = 0;
    e->GetPosition(&x, &y);
    EXPECT_EQ(x, 3) << "the refused float setter left the position alone";
    EXPECT_EQ(y, 4);

    // Adds 0x200 to the visible bit 0x1, giving 0x201. From here on the float overloads work and
    // the integer, POINT and RECT ones refuse.
    e->SetHomogenousCoordinates(1);
    EXPECT_EQ(e->GetFlags(), 0x201u);
    EXPECT_EQ(e->SetPosition(1.5f, 2.0f), QZ_OK);
    EXPECT_EQ(e->SetPosition(5, 6), QZERR_INVALIDPARAMETER);
    POINT p{7, 7};
    EXPECT_EQ(e->SetPosition(&p), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(e->GetPosition(&p), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    x = y = 9;
    EXPECT_EQ(e->GetPosition(&x, &y), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = y = 9;
    EXPECT_EQ(e->GetSize(&x, &y), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(e->GetRect(&r), QZERR_INVALIDPARAMETER);
    // The rectangle started as 1, 2, 3, 4 with a sum of 10, so one left untouched would fail here.
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
    // Null is refused in this mode, whereas in pixel mode it is a valid request to move the entity
    // to the origin.
    EXPECT_EQ(e->SetRect(nullptr), QZERR_INVALIDPARAMETER);
    // Still the pair set before the integer and POINT setters were refused, so those refusals
    // stored nothing.
    EXPECT_EQ(e->GetPosition(&fx, &fy), QZ_OK);
    EXPECT_EQ(fx, 1.5f);
    EXPECT_EQ(fy, 2.0f);

    // The edges are turned into a size: 0.75 - 0.25 gives a width of 0.5 and 1.0 - 0.5 a height of
    // 0.5. GetRect adds the size back to the position.
    EXPECT_EQ(e->SetRect(0.25f, 0.5f, 0.75f, 1.0f), QZ_OK);
    float l, t, rr, b, w, h;
    EXPECT_EQ(e->GetRect(&l, &t, &rr, &b), QZ_OK);
    EXPECT_EQ(e->GetSize(&w, &h), QZ_OK);
    EXPECT_FLOAT_EQ(w, 0.5f);
    EXPECT_FLOAT_EQ(h, 0.5f);
    EXPECT_FLOAT_EQ(rr, 0.75f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    QzDestroyObject(e);
}

// What the kernel asks of a 2D entity or a 3D sprite, asked of an object
// that is neither: every answer is zero, written over what was there.
TEST_F(Entity2d, TheKernelsQuestionsOfAnObjectThatIsNoSpriteAnswerZero) {
    QzSceneServices& scene = QzGetSceneServices();
    // The casts give both list elements the one type the initializer list needs. The null entry
    // checks that a missing object is answered like one of the wrong class.
    for (QzObject* other : {static_cast<QzObject*>(CreateQzBeObject("other")), static_cast<QzObject*>(nullptr)}) {
        SCOPED_TRACE(other ? "an object" : "none");
        int x = 7, y = 7, w = 7, h = 7;
        scene.Entity2dGetPosition(other, &x, &y);
        scene.Entity2dGetSize(other, &w, &h);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(scene.Entity2dIsVisible(other), 0);
        EXPECT_EQ(scene.SpriteGetSlotCount(other), 0);
        EXPECT_EQ(scene.SpriteTextGetText(other), nullptr);
        float fw = 7.0f, fh = 7.0f;
        scene.Sprite3DGetSize(other, &fw, &fh);
        EXPECT_EQ(fw, 0.0f);
        EXPECT_EQ(fh, 0.0f);
        // Either answer alone may be asked for.
        scene.Entity2dGetSize(other, nullptr, nullptr);
        scene.Sprite3DGetSize(other, nullptr, nullptr);
        scene.Entity2dGetPosition(other, nullptr, nullptr);
    }
}

TEST_F(Entity2d, RectanglesArePositionAndSize) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    // Right and bottom are edges, not sizes: 50 - 10 gives the width 40 and 80 - 20 the height 60.
    RECT in{10, 20, 50, 80};
    ASSERT_EQ(e->SetRect(&in), QZ_OK);
    int w = 0, h = 0;
    e->GetSize(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 60);
    RECT out{};
    ASSERT_EQ(e->GetRect(&out), QZ_OK);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.top, 20);
    EXPECT_EQ(out.right, 50);
    EXPECT_EQ(out.bottom, 80);
    POINT size{};
    EXPECT_EQ(e->GetSize(&size), QZ_OK);
    EXPECT_EQ(size.x, 40);
    EXPECT_EQ(size.y, 60);
    POINT position{};
    EXPECT_EQ(e->GetPosition(&position), QZ_OK);
    EXPECT_EQ(position.x, 10);
    EXPECT_EQ(position.y, 20);

    // A null rectangle moves a plain entity to the origin and keeps its size.
    ASSERT_EQ(e->SetRect(nullptr), QZ_OK);
    e->GetRect(&out);
    EXPECT_EQ(out.left, 0);
    // The left edge is now 0 and the width is still 40, so the right edge reads 40 where it was
    // 50.
    EXPECT_EQ(out.right, 40);

    // The point form places the entity as the integer form does.
    POINT to{15, 35};
    ASSERT_EQ(e->SetPosition(&to), QZ_OK);
    int px = 0, py = 0;
    e->GetPosition(&px, &py);
    EXPECT_EQ(px, 15);
    EXPECT_EQ(py, 35);

    // A sprite takes its bitmap's size instead.
    QzSprite* s = CreateQzSprite("s");
    ASSERT_EQ(s->Create(24, 12, 32, 0), 1);
    // Puts a 1x1 rectangle away from the origin, so the reset below must change both the position
    // and the size to pass.
    s->SetRect(100, 100, 101, 101);
    ASSERT_EQ(s->SetRect(nullptr), QZ_OK);
    s->GetRect(&out);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 0);
    EXPECT_EQ(out.right, 24);
    EXPECT_EQ(out.bottom, 12);
    QzDestroyObject(s);
    QzDestroyObject(e);
}

// Drives seven setter and getter pairs through one table of member pointers. For each pair the
// whole flag word is compared, so a setter that disturbs a neighbouring bit fails even if its own
// getter is right.
TEST_F(Entity2d, EachFlagSetterChangesOnlyItsBit) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    struct Case {
        void (Qz2dEntity::*set)(int);
        int (Qz2dEntity::*get)() const;
        // The bit the setter owns in the word returned by GetFlags.
        std::uint32_t bit;
        // True where a set bit means "no", as for pickable: the setter has to be called with 0 to
        // set the bit, and the getter then answers 0.
        bool inverted;
    } cases[] = {
        {&Qz2dEntity::UseSourceRect, &Qz2dEntity::IsUsingSourceRect, 0x20, false},
        {&Qz2dEntity::SetBackground, &Qz2dEntity::IsBackground, 0x40, false},
        {&Qz2dEntity::SetPickable, &Qz2dEntity::IsPickable, 0x80, true},
        {&Qz2dEntity::EnableRatioOffset, &Qz2dEntity::IsRatioOffset, 0x100, false},
        {&Qz2dEntity::SetHomogenousCoordinates, &Qz2dEntity::IsHomogenousCoordinates, 0x200, false},
        {&Qz2dEntity::EnableClipToCamera, &Qz2dEntity::IsClippedToCamera, 0x400, false},
        {&Qz2dEntity::Show, &Qz2dEntity::IsVisible, 0x1, false},
    };
    // The flag word is rewritten at the start of each pass, so no case depends on the one before.
    // The high bits 0x12340000 belong to none of the tested setters and must come through
    // unchanged.
    for (const Case& c : cases) {
        e->SetFlags(0x12340000u | (c.inverted ? 0 : 0));
        (e->*c.set)(c.inverted ? 0 : 1);
        // For pickable, SetPickable(0) gives 0x12340080 and the getter 0; SetPickable(1) then
        // gives 0x12340000 and the getter 1. For background, SetBackground(1) gives 0x12340040 and
        // the getter 1.
        EXPECT_EQ(e->GetFlags(), 0x12340000u | c.bit) << c.bit;
        EXPECT_EQ((e->*c.get)(), c.inverted ? 0 : 1) << c.bit;
        (e->*c.set)(c.inverted ? 1 : 0);
        EXPECT_EQ(e->GetFlags(), 0x12340000u) << c.bit;
        EXPECT_EQ((e->*c.get)(), c.inverted ? 1 : 0) << c.bit;
    }
    QzDestroyObject(e);
}

// The source rectangle is in bitmap pixels whatever the mode, so its integer accessors keep
// working after the switch to fractions and the stored numbers are not converted. A null argument
// leaves the earlier rectangle in place.
TEST_F(Entity2d, SourceRectangleIgnoresNullAndWorksInBothModes) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    RECT r{1, 2, 3, 4};
    e->SetSourceRect(&r);
    e->SetSourceRect(nullptr);
    e->SetHomogenousCoordinates(1);
    RECT out{};
    e->GetSourceRect(&out);
    e->GetSourceRect(nullptr);
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.bottom, 4);
    QzDestroyObject(e);
}

TEST_F(Entity2d, PlainEntityCannotDrawAndSpriteNeedsAContext) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    // A plain entity gives this answer even for a null context, while the sprite below reports the
    // null context itself as the error.
    EXPECT_EQ(e->Draw(nullptr), QZERR_NOTIMPLEMENTED);
    QzSprite* s = CreateQzSprite("s");
    // Called through the base type on purpose: a different result from the one above shows that
    // the draw is dispatched on the object's real class.
    Qz2dEntity* asEntity = s;
    EXPECT_EQ(asEntity->Draw(nullptr), QZERR_INVALIDPARAMETER) << "the entity's draw runs the sprite's";
    QzDestroyObject(s);
    QzDestroyObject(e);
}

// ---- screen mapping ----

struct MapCase {
    // Printed when a check fails, as the loop gives no other hint of which row it was on.
    const char* what;
    // Bits beyond visibility and the coordinate mode, which the loop adds itself.
    std::uint32_t flags;
    // Picks both the mode flag and the setter overloads, which have to agree or the setters would
    // refuse the values.
    bool homogeneous;
    float x, y, w, h;  // pixels or fractions
    WyDeviceDesc device;
    // Without the source rectangle flag the whole bitmap, from 0, 0 to this size, is the source.
    int bitmapW, bitmapH;
    RECT source;  // used with flag 0x20
    // Expected result of the mapping. When false, s is not compared, but d still is, against the
    // extents.
    bool drawn;
    // Expected source and destination after clipping, as left, top, right and bottom edges.
    QZRECT s, d;
};

// The destination is cut to the device, or to the viewport with the clip flag, and the source is
// cut in proportion. With the 128 wide destination at -32, 32 pixels are lost; at 64 source pixels
// over 128 that is 16, so the source starts at 16. For the source 8..48 drawn 80 wide at 600, 40
// pixels remain visible, or 20 source pixels, so it ends at 28.
TEST_F(Entity2d, ScreenMappingClipsAndScalesTheSource) {
    const WyDeviceDesc full = Device(640, 480, 0, 0, 640, 480);
    // Covers 100..500 by 50..350 of the same device, so results that use the viewport differ from
    // those that use the device.
    const WyDeviceDesc small = Device(640, 480, 100, 50, 400, 300);
    // Fractions scale with the device: 0.25 * 640 is 160 and 0.5 * 640 adds 320, ending at 480.
    // The ratio offset then adds 100 and 50, giving 260..580 and 50..290. The 704 wide case starts
    // at -32: 32 * 64 / 704 truncates to 2 and 672 * 64 / 704 to 61. A destination starting at
    // exactly 640 is accepted with zero width, while one at 641 is rejected; likewise -64 against
    // -65 at the top.
    const MapCase cases[] = {
        {"fractions of the whole device",
         0,
         true,
         0.25f,
         0.0f,
         0.5f,
         0.5f,
         full,
         64,
         64,
         {},
         true,
         {0, 0, 64, 64},
         {160, 0, 480, 240}},
        {"fractions ignore a smaller viewport",
         0,
         true,
         0.25f,
         0.0f,
         0.5f,
         0.5f,
         small,
         64,
         64,
         {},
         true,
         {0, 0, 64, 64},
         {160, 0, 480, 240}},
        {"ratio offset moves by the viewport origin",
         QZ2D_RATIOOFFSET,
         true,
         0.25f,
         0.0f,
         0.5f,
         0.5f,
         small,
         64,
         64,
         {},
         true,
         {0, 0, 64, 64},
         {260, 50, 580, 290}},
        {"half outside on the left",
         0,
         false,
         -32,
         10,
         64,
         64,
         full,
         64,
         64,
         {},
         true,
         {32, 0, 64, 64},
         {0, 10, 32, 74}},
        {"left clip scaled by a stretched destination",
         0,
         false,
         -32,
         10,
         128,
         64,
         full,
         64,
         64,
         {},
         true,
         {16, 0, 64, 64},
         {0, 10, 96, 74}},
        {"right and bottom clip from the source origin",
         QZ2D_SOURCERECT,
         false,
         600,
         440,
         80,
         80,
         full,
         64,
         64,
         {8, 8, 48, 48},
         true,
         {8, 8, 28, 28},
         {600, 440, 640, 480}},
        {"top clip", 0, false, 0, -16, 32, 32, full, 32, 32, {}, true, {0, 16, 32, 32}, {0, 0, 32, 16}},
        {"clip to the viewport",
         QZ2D_CLIPTOCAMERA,
         false,
         80,
         40,
         40,
         20,
         small,
         40,
         20,
         {},
         true,
         {20, 10, 40, 20},
         {100, 50, 120, 60}},
        {"touching the clip edge still draws",
         0,
         false,
         640,
         0,
         64,
         64,
         full,
         64,
         64,
         {},
         true,
         {0, 0, 0, 64},
         {640, 0, 640, 64}},
        {"touching the bottom clip edge still draws",
         0,
         false,
         0,
         480,
         64,
         64,
         full,
         64,
         64,
         {},
         true,
         {0, 0, 64, 0},
         {0, 480, 64, 480}},
        {"touching the top clip edge still draws",
         0,
         false,
         0,
         -64,
         64,
         64,
         full,
         64,
         64,
         {},
         true,
         {0, 64, 64, 64},
         {0, 0, 64, 0}},
        {"touching the left clip edge still draws",
         0,
         false,
         -64,
         0,
         64,
         64,
         full,
         64,
         64,
         {},
         true,
         {64, 0, 64, 64},
         {0, 0, 0, 64}},
        {"clipped on both sides: the right edge from the source's own left",
         0,
         false,
         -32,
         0,
         704,
         64,
         full,
         64,
         64,
         {},
         true,
         {2, 0, 61, 64},
         {0, 0, 640, 64}},
        {"entirely outside", 0, false, 641, 0, 64, 64, full, 64, 64, {}, false, {}, {0, 0, 0, 0}},
        {"entirely above", 0, false, 0, -65, 64, 64, full, 64, 64, {}, false, {}, {0, 0, 0, 0}},
        {"outside the viewport with clipping",
         QZ2D_CLIPTOCAMERA,
         false,
         0,
         0,
         64,
         40,
         small,
         64,
         40,
         {},
         false,
         {},
         {0, 0, 0, 0}},
        {"empty destination needing a clip",
         0,
         true,
         -1.5f / 640.0f,
         0.0f,
         0.9f / 640.0f,
         0.5f,
         full,
         64,
         64,
         {},
         false,
         {},
         {0, 0, 0, 0}},
    };
    for (const MapCase& c : cases) {
        QzSprite* s = CreateQzSprite("s");
        // The flags must be set before the position and size, because the mode bit decides which
        // overloads accept values. SetFlags replaces the whole word, so visibility is included
        // here.
        s->SetFlags(QZ2D_VISIBLE | c.flags | (c.homogeneous ? std::uint32_t{QZ2D_HOMOGENEOUS} : 0u));
        if (c.homogeneous) {
            s->SetPosition(c.x, c.y);
            s->SetSize(c.w, c.h);
        } else {
            // The casts choose the integer overloads; passing the floats as they are would call
            // the fraction setters, which refuse in pixel mode.
            s->SetPosition(static_cast<int>(c.x), static_cast<int>(c.y));
            s->SetSize(static_cast<int>(c.w), static_cast<int>(c.h));
        }
        RECT src = c.source;
        // Set in all cases but used just by those with flag 0x20: the first row expects the full
        // 64x64 source although its rectangle here is empty.
        s->SetSourceRect(&src);
        // A previous draw's extents must not survive a rejected one.
        WyDeviceDesc everything = Device(10000, 10000, 0, 0, 10000, 10000);
        // Both outputs may be null when a call is made just for the extents it records.
        s->MapToScreen(everything, c.bitmapW, c.bitmapH, nullptr, nullptr);

        QZRECT gotS{-1, -1, -1, -1}, gotD{-1, -1, -1, -1};
        EXPECT_EQ(s->MapToScreen(c.device, c.bitmapW, c.bitmapH, &gotS, &gotD), c.drawn ? 1 : 0) << c.what;
        QZRECT ext{};
        s->GetExtents(&ext);
        // Checked for rejected rows too, whose expected rectangle is all zeros: a rejected mapping
        // clears the extents.
        EXPECT_EQ(ext, c.d) << c.what;
        if (c.drawn) {
            EXPECT_EQ(gotS, c.s) << c.what;
            EXPECT_EQ(gotD, c.d) << c.what;
        }
        QzDestroyObject(s);
    }
}

// ---- copies ----

TEST_F(Entity2d, CreateCopyTakesFlagsPositionAndSizeOnly) {
    // The background flag, z-order and source rectangle are set away from their defaults, so the
    // copy shows which state travels and which stays behind.
    Qz2dEntity* e = CreateQz2dEntity("e");
    e->SetRect(1, 2, 11, 22);
    e->SetBackground(1);
    e->SetZOrder(7);
    RECT src{10, 20, 30, 40};
    e->SetSourceRect(&src);

    EXPECT_EQ(e->CreateCopy(const_cast<char*>("c"), nullptr), QZERR_INVALIDPARAMETER);
    QzObject* same = CreateQz2dEntity("same");
    // The target is both input and output: null asks for a new entity, and anything else names the
    // object to copy into.
    QzObject* target = same;
    EXPECT_EQ(e->CreateCopy(const_cast<char*>("c"), &target), QZERR_INVALIDPARAMETER) << "a plain entity target";
    QzObject* other = CreateQzBeObject("be");
    target = other;
    EXPECT_EQ(e->CreateCopy(const_cast<char*>("c"), &target), QZERR_INVALIDPARAMETER) << "not a 2D entity";

    target = nullptr;
    ASSERT_EQ(e->CreateCopy(const_cast<char*>("c"), &target), QZ_OK);
    ASSERT_NE(target, nullptr);
    auto* copy = static_cast<Qz2dEntity*>(target);
    EXPECT_EQ(copy->GetClassID(), QZCID_2DENTITY);
    EXPECT_STREQ(copy->GetName(), "c");
    EXPECT_EQ(copy->GetFlags(), e->GetFlags());
    RECT r{};
    copy->GetRect(&r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 22);
    // The original has 7, so the z-order is not part of this kind of copy; Copy, tested below,
    // does carry it.
    EXPECT_EQ(copy->GetZOrder(), 0);

    // A derived target is accepted.
    QzSprite* sprite = CreateQzSprite("sp");
    target = sprite;
    EXPECT_EQ(e->CreateCopy(const_cast<char*>("c2"), &target), QZ_OK);
    sprite->GetRect(&r);
    EXPECT_EQ(r.right, 11);
    QzDestroyObject(sprite);
    QzDestroyObject(copy);
    QzDestroyObject(other);
    QzDestroyObject(same);
    QzDestroyObject(e);
}

TEST_F(Entity2d, CopyTakesEverythingDrawnAndCallsBackForAPlainEntity) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    e->SetRect(1, 2, 11, 22);
    e->SetPickable(0);
    e->SetZOrder(-3);
    RECT src{10, 20, 30, 40};
    e->SetSourceRect(&src);
    // Gives the entity real extents. Its rectangle 1, 2, 11, 22 lies inside the device, so nothing
    // is clipped and the extents equal it.
    e->MapToScreen(Device(640, 480, 0, 0, 640, 480), 8, 8, nullptr, nullptr);

    QzObject* target = nullptr;
    QzCopyContext context;
    context.target = &target;
    // The callback lambda captures nothing, so the counter it raises needs static storage.
    static int calls = 0;
    // A static is initialised once per process, so it is cleared here for runs that repeat the
    // test.
    calls = 0;
    context.callback = [](QzObject*, std::uint32_t*, std::uint32_t*, void*) { ++calls; };
    ASSERT_EQ(e->Copy(&context), QZ_OK);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(calls, 1);
    auto* copy = static_cast<Qz2dEntity*>(target);
    EXPECT_EQ(copy->GetFlags(), e->GetFlags());
    EXPECT_EQ(copy->GetZOrder(), -3);
    RECT r{};
    copy->GetSourceRect(&r);
    EXPECT_EQ(r.top, 20);
    QZRECT ext{};
    copy->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{1, 2, 11, 22}));
    QzDestroyObject(copy);

    // Into a given entity.
    Qz2dEntity* given = CreateQz2dEntity("given");
    target = given;
    ASSERT_EQ(e->Copy(&context), QZ_OK);
    // A supplied target is filled in place; the pointer must not be replaced by a new entity.
    EXPECT_EQ(target, given);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(given->GetZOrder(), -3);
    QzDestroyObject(given);

    // A target of another class is refused, and a new one made for it is not kept.
    QzSprite* s = CreateQzSprite("s");
    target = s;
    EXPECT_EQ(e->Copy(&context), QZERR_INVALIDPARAMETER);
    // A z-order of -3 here would mean that the copy had begun before the class was checked.
    EXPECT_EQ(s->GetZOrder(), 0);
    QzDestroyObject(s);
    QzDestroyObject(e);
}

TEST_F(Entity2d, MemorySizeAddsTheEntityFields) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    QzBeObject* b = CreateQzBeObject("e");
    // Both objects have the same name, so whatever the name adds cancels out and the difference is
    // the entity's own share.
    EXPECT_EQ(QzGetObjectSize(e) - QzGetObjectSize(b), 56);
    QzDestroyObject(b);
    QzDestroyObject(e);
}

// ---- chunks ----

TEST_F(Entity2d, FileChunkHoldsEveryBlockWithTheSourceRightFirst) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    e->SetRect(5, 6, 15, 26);
    e->SetZOrder(9);
    e->UseSourceRect(1);
    RECT src{10, 20, 30, 40};
    e->SetSourceRect(&src);
    // Records extents before saving, so their absence after loading comes from the chunk and not
    // from an entity that never had any.
    e->MapToScreen(Device(640, 480, 0, 0, 640, 480), 8, 8, nullptr, nullptr);

    // The caller owns the returned chunk and deletes it at the end of the test, after the load has
    // read it.
    QzStateChunk* chunk = e->Save(nullptr, 0);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->GetChunkClassID(), QZCID_2DENTITY);
    // The rectangle has left 10, top 20, right 30 and bottom 40, but is stored as right, left,
    // top, bottom. The order is part of the saved format, so changing it on one side swaps edges
    // on load.
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZ2D_CHUNK_SOURCERECT, 4), (std::vector<std::uint32_t>{30, 10, 20, 40}));
    // Size and position are separate blocks: 15 - 5 and 26 - 6 give 10 and 20 here, and the
    // position keeps 5 and 6.
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZ2D_CHUNK_SIZE, 2), (std::vector<std::uint32_t>{10, 20}));
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZ2D_CHUNK_POSITION, 2), (std::vector<std::uint32_t>{5, 6}));
    // 0x1 for visible plus 0x20 for the source rectangle in use.
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZ2D_CHUNK_FLAGS, 1), (std::vector<std::uint32_t>{0x21}));
    EXPECT_EQ(spritetest::WordsAfter(chunk, QZ2D_CHUNK_ZORDER, 1), (std::vector<std::uint32_t>{9}));

    Qz2dEntity* back = CreateQz2dEntity("back");
    EXPECT_EQ(back->Load(nullptr), QZERR_INVALIDPARAMETER);
    ASSERT_EQ(back->Load(chunk), QZ_OK);
    RECT r{};
    back->GetSourceRect(&r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 40);
    back->GetRect(&r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.bottom, 26);
    EXPECT_EQ(back->GetZOrder(), 9);
    EXPECT_EQ(back->GetFlags(), 0x21u);
    QZRECT ext{1, 1, 1, 1};
    back->GetExtents(&ext);
    EXPECT_EQ(ext, (QZRECT{0, 0, 0, 0})) << "extents are never saved";
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(e);
}

TEST_F(Entity2d, StateChunkWritesOnlyTheAskedBlocksAndKeepsFloatWords) {
    Qz2dEntity* e = CreateQz2dEntity("e");
    e->SetHomogenousCoordinates(1);
    e->SetPosition(0.25f, 0.75f);
    e->SetSize(0.5f, 0.125f);
    e->SetZOrder(4);
    struct Case {
        // The mask passed to SaveState; the booleans after it say which blocks must then be
        // present.
        std::uint32_t flags;
        bool size, flagsBlock, position, source, z;
    } cases[] = {
        {0, false, false, false, false, false},
        {QZ2D_CHUNK_SIZE, true, false, false, false, false},
        {QZ2D_CHUNK_FLAGS, false, true, false, false, false},
        {QZ2D_CHUNK_POSITION, false, false, true, false, false},
        {QZ2D_CHUNK_SOURCERECT | QZ2D_CHUNK_ZORDER, false, false, false, true, true},
    };
    // A mask of zero still has to give a chunk, one without any of these blocks, so the caller
    // need not handle null for it.
    for (const Case& c : cases) {
        QzStateChunk* chunk = e->SaveState(c.flags);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(spritetest::Has(chunk, QZ2D_CHUNK_SIZE), c.size) << c.flags;
        EXPECT_EQ(spritetest::Has(chunk, QZ2D_CHUNK_FLAGS), c.flagsBlock) << c.flags;
        EXPECT_EQ(spritetest::Has(chunk, QZ2D_CHUNK_POSITION), c.position) << c.flags;
        EXPECT_EQ(spritetest::Has(chunk, QZ2D_CHUNK_SOURCERECT), c.source) << c.flags;
        EXPECT_EQ(spritetest::Has(chunk, QZ2D_CHUNK_ZORDER), c.z) << c.flags;
        DeleteQzStateChunk(chunk);
    }
    // Leaves out the z-order on purpose: the source has 4, and the reader must keep its own 0.
    QzStateChunk* chunk = e->SaveState(QZ2D_CHUNK_SIZE | QZ2D_CHUNK_FLAGS | QZ2D_CHUNK_POSITION);
    Qz2dEntity* back = CreateQz2dEntity("back");
    EXPECT_EQ(back->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    ASSERT_EQ(back->ReadState(chunk), QZ_OK);
    float x = 0, y = 0, w = 0, h = 0;
    // The float getter succeeds just when bit 0x200 is set, so this also proves that the flags
    // block was applied. Without it the position words would be taken for pixels.
    EXPECT_EQ(back->GetPosition(&x, &y), QZ_OK) << "the flags came with the words";
    back->GetSize(&w, &h);
    // Exact comparison is right here: the values are sums of powers of two, and the words are
    // stored without conversion.
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.75f);
    EXPECT_EQ(w, 0.5f);
    EXPECT_EQ(h, 0.125f);
    EXPECT_EQ(back->GetZOrder(), 0);
    DeleteQzStateChunk(chunk);
    QzDestroyObject(back);
    QzDestroyObject(e);
}

}  // namespace
