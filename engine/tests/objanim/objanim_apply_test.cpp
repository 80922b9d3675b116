// SetStep onto real 3D entities and meshes: transforms, scale-rotation
// composition, morphs, merged animations and the cases that change nothing.
#include <cmath>
#include <cstdint>

#include "ObjAnimTestSupport.h"
#include "Qz2/QzBodyPart.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzKeyedAnimation.h"

namespace objanimtest {
namespace {

using ObjAnimApply = ObjAnimTest;

TEST_F(ObjAnimApply, WithoutEntityOrLengthTheAnimationIsInvalid) {
    QzObjectAnimation* a = NewAnimation();
    EXPECT_EQ(a->SetStep(0.5f), QZERR_INVALIDANIMATION);
    // The step is stored even though there was nothing to apply it to.
    EXPECT_EQ(a->GetCurrentStep(), 0.5f);
    EXPECT_EQ(a->SetCurrentAsKey(0), QZERR_INVALIDANIMATION);
    // A length of 0 leaves no range in which frame 3 could be turned into a step. The entity is
    // still missing here as well.
    a->SetLength(0);
    EXPECT_EQ(a->SetFrame(3, QZ_NOCALLER), QZERR_INVALIDANIMATION);
    Qz3dEntity* e = NewEntity();
    a->Set3dEntity(e);
    // The source has an entity now, but its length is 0 and the second source is null, so the
    // merged animation is refused too.
    QzObjectAnimation* m = a->CreateMergedAnimation(nullptr);
    EXPECT_EQ(m->SetStep(0.5f), QZERR_INVALIDANIMATION);
}

TEST_F(ObjAnimApply, PositionOnlyReplacesTheTranslationRow) {
    Qz3dEntity* e = NewEntity();
    // A scale and a rotation are set first, so that a step which rebuilt the whole matrix and lost
    // them would be noticed.
    e->SetScale(2.0f, 3.0f, 4.0f);
    e->Rotate(0, 1, 0, 0.7f);
    const WyMatrix before = LocalOf(e);
    QzObjectAnimation* a = NewAnimation("a", e);
    a->SetLength(10);
    WyVector p0(0, 0, 0), p1(10, 0, 0);
    a->AddPositionKey(0, &p0);
    a->AddPositionKey(10, &p1);
    // Frame 2.5 of 10 is step 0.25, and a quarter of the way from x = 0 to x = 10 is 2.5.
    EXPECT_EQ(a->SetFrame(2.5f, QZ_NOCALLER), QZ_OK);
    EXPECT_FLOAT_EQ(a->GetCurrentStep(), 0.25f);
    WyMatrix expected = before;
    expected.SetRow(3, WyVector(2.5f, 0, 0));
    EXPECT_TRUE(NearMatrix(LocalOf(e), expected));
}

TEST_F(ObjAnimApply, RotationAndScaleBuildTheMatrixAndKeepWhatIsNotKeyed) {
    Qz3dEntity* e = NewEntity();
    e->SetPosition(1.0f, 2.0f, 3.0f);
    QzObjectAnimation* a = NewAnimation("a", e);
    WyQuaternion q;
    q.FromRotation(WyVector(0, 0, 1), 3.14159265f / 2);
    WyVector s(2, 1, 1);
    // Both keys stand at time 0 and hold for later steps, so step 0.3 gives their plain values. No
    // position key is added, so (1, 2, 3) has to stay.
    a->AddRotationKey(0, &q);
    a->AddScaleKey(0, &s);
    EXPECT_EQ(a->SetStep(0.3f), QZ_OK);
    WyMatrix expected;
    q.ToMatrix(expected);
    // The scale multiplies the rows of the rotation. With (2, 1, 1) only the first row changes.
    for (int c = 0; c < 3; ++c) expected.m[0][c] *= 2;
    expected.SetRow(3, WyVector(1, 2, 3));
    EXPECT_TRUE(NearMatrix(LocalOf(e), expected));
    // Excluding the rotation keeps the entity's own orientation.
    a->SetFlags(a->GetFlags() | QZOBJANIM_NOROTATION);
    // A key added at a time already in use replaces the one there, so (2, 1, 1) gives way to (3,
    // 3, 3).
    WyVector s2(3, 3, 3);
    a->AddScaleKey(0, &s2);
    a->SetStep(0);
    const WyMatrix m = LocalOf(e);
    // Row 1 had length 1 before, so 3 can only come from the new key. Row 0 went from length 2 to
    // 3, which is why only its direction is compared.
    EXPECT_NEAR(Magnitude(m.GetRow(1)), 3.0f, 1e-4f);
    EXPECT_TRUE(NearVector(Normalize(m.GetRow(0)), Normalize(expected.GetRow(0))));
}

// The animation's offsets reach the entity: the translation offset moves
// it and the rotation offset turns it after the keys' rotation, with or
// without scale keys beside them.
TEST_F(ObjAnimApply, TheOffsetsMoveAndTurnTheEntity) {
    WyQuaternion quarter, tilt;
    quarter.FromRotation(WyVector(0, 0, 1), 3.14159265f / 2);
    tilt.FromRotation(WyVector(1, 0, 0), 3.14159265f / 2);
    WyQuaternion turned = quarter;
    // The offset is multiplied in after the keys' rotation. The two turns have different axes, so
    // the opposite order would give another matrix.
    turned.Multiply(tilt);
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled);
        // A new entity and animation for each pass, since the offsets and keys of the first would
        // carry over into the second.
        Qz3dEntity* e = NewEntity();
        QzObjectAnimation* a = NewAnimation("a", e);
        WyVector p(10, 0, 0), s(2, 1, 1), up(0, 1, 0);
        a->AddKeys(0, &quarter, &p, scaled ? &s : nullptr, nullptr, 1.0f);
        a->Translate(&up);
        a->Rotate(&tilt);
        EXPECT_EQ(a->SetStep(0.5f), QZ_OK);
        WyMatrix expected;
        // The scale is applied to the rows of the combined rotation, so the offset's turn has to
        // be in the matrix before the first row is doubled.
        turned.ToMatrix(expected);
        if (scaled)
            for (int c = 0; c < 3; ++c) expected.m[0][c] *= 2;
        // The key's (10, 0, 0) plus the offset (0, 1, 0).
        expected.SetRow(3, WyVector(10, 1, 0));
        EXPECT_TRUE(NearMatrix(LocalOf(e), expected));
    }
}

TEST_F(ObjAnimApply, EachExcludedChannelKeepsTheEntitysOwnAndTheOthersApply) {
    WyQuaternion quarter;
    quarter.FromRotation(WyVector(0, 0, 1), 3.14159265f / 2);
    // The keys ask for position (10, 0, 0), a quarter turn that takes the first row to (0, 1, 0),
    // and scale 2. Each case shows the entity's own value in the excluded channel alone: (1, 2,
    // 3), then (1, 0, 0), then 1.
    const struct {
        std::uint32_t flag;
        WyVector position;  // the translation row after the step
        WyVector xAxis;     // the first row, normalised
        float scale;        // the first row's length
    } cases[] = {{QZOBJANIM_NOPOSITION, WyVector(1, 2, 3), WyVector(0, 1, 0), 2.0f},
                 {QZOBJANIM_NOROTATION, WyVector(10, 0, 0), WyVector(1, 0, 0), 2.0f},
                 {QZOBJANIM_NOSCALE, WyVector(10, 0, 0), WyVector(0, 1, 0), 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        Qz3dEntity* e = NewEntity();
        e->SetPosition(1.0f, 2.0f, 3.0f);
        QzObjectAnimation* a = NewAnimation("a", e);
        WyVector p(10, 0, 0), s(2, 2, 2);
        a->AddKeys(0, &quarter, &p, &s, nullptr, 1.0f);
        a->SetFlags(QZOBJANIM_DEFAULT | c.flag);
        EXPECT_EQ(a->SetStep(0.5f), QZ_OK);
        const WyMatrix m = LocalOf(e);
        EXPECT_TRUE(NearVector(m.GetRow(3), c.position));
        EXPECT_TRUE(NearVector(Normalize(m.GetRow(0)), c.xAxis));
        EXPECT_NEAR(Magnitude(m.GetRow(0)), c.scale, 1e-4f);
    }
}

TEST_F(ObjAnimApply, ScaleRotationKeysReproduceASkewedMatrix) {
    Qz3dEntity* e = NewEntity();
    // A rotation of a stretch along a tilted axis: not expressible with a
    // plain per-row scale.
    WyMatrix target;
    WyQuaternion tilt, turn;
    tilt.FromRotation(WyVector(0, 0, 1), 0.5f);
    turn.FromRotation(WyVector(0, 1, 0), 0.9f);
    WyMatrix tm, stretch, st;
    tilt.ToMatrix(tm);
    // The transpose of a rotation is its inverse. With its first row stretched by 3 and then
    // combined with the tilt itself, it gives a stretch of 3 along the tilted axis.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) st.m[r][c] = tm.m[c][r] * (r == 0 ? 3.0f : 1.0f);
    Wy3DMultiplyMatrix(&stretch, &st, &tm);
    WyMatrix turnM;
    turn.ToMatrix(turnM);
    Wy3DMultiplyMatrix(&target, &turnM, &stretch);
    target.SetRow(3, WyVector(4, 5, 6));
    WyQuaternion r, sr;
    WyVector p, s;
    // Splits the matrix into the four values that the four kinds of transform key hold, so that
    // setting them as keys should rebuild it.
    Wy3DDecomposeMatrixTotal(&target, &r, &p, &s, &sr);
    QzObjectAnimation* a = NewAnimation("a", e);
    a->AddKeys(0, &r, &p, &s, &sr, 1.0f);
    EXPECT_EQ(a->SetStep(0), QZ_OK);
    EXPECT_TRUE(NearMatrix(LocalOf(e), target, 1e-3f));
    // SetCurrentAsKey with scale-rotation keys records the same four keys.
    QzObjectAnimation* rec = NewAnimation("rec", e);
    // SetCurrentAsKey records a scale-rotation only when the animation already has such keys, so
    // one is placed at 50. Its factor of 2 also differs from the 1 expected on the recorded key.
    rec->AddScaleRotationKey(50, &sr, 2.0f);
    EXPECT_EQ(rec->SetCurrentAsKey(10), QZ_OK);
    float factor = 0;
    WyVector rp;
    EXPECT_EQ(rec->GetScaleRotationKey(10, nullptr, &factor), QZ_OK);
    EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(rec->GetPositionKey(10, &rp), QZ_OK);
    EXPECT_TRUE(NearVector(rp, WyVector(4, 5, 6)));
    // Without the helper key the one recorded at 10 stands alone, so the step reads it unblended.
    rec->RemoveScaleRotationKey(50);
    rec->SetFlags(QZOBJANIM_DEFAULT);
    // The entity is moved away from the target, so the match below has to come from the recorded
    // keys. Step 0.1 of the default length 100 is time 10.
    e->SetPosition(0.0f, 0.0f, 0.0f);
    rec->SetStep(0.1f);
    EXPECT_TRUE(NearMatrix(LocalOf(e), target, 1e-3f));
}

TEST_F(ObjAnimApply, MergedScaleRotationComposesTheBlend) {
    Qz3dEntity* e = NewEntity();
    WyMatrix target;
    WyQuaternion tilt;
    tilt.FromRotation(WyVector(1, 0, 0), 0.7f);
    WyMatrix tm, st;
    tilt.ToMatrix(tm);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) st.m[r][c] = tm.m[c][r] * (r == 1 ? 0.5f : 2.0f);
    Wy3DMultiplyMatrix(&target, &st, &tm);
    target.SetRow(3, WyVector(1, 2, 3));
    WyQuaternion r, sr;
    WyVector p, s;
    Wy3DDecomposeMatrixTotal(&target, &r, &p, &s, &sr);
    QzObjectAnimation* a = NewAnimation("a", e);
    QzObjectAnimation* b = NewAnimation("b", e);
    a->AddKeys(0, &r, &p, &s, &sr, 1.0f);
    WyVector far(50, 50, 50), one(1, 1, 1);
    WyQuaternion id(0, 0, 0, 1);
    b->AddKeys(0, &id, &far, &one, nullptr, 1.0f);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    // At factor 0 the blend is a alone, so the skewed matrix must come back whole. At factor 1 it
    // is b alone.
    m->SetMergeFactor(0.0f);
    ASSERT_EQ(m->SetStep(0.5f), QZ_OK);
    EXPECT_TRUE(NearMatrix(LocalOf(e), target, 1e-3f));
    m->SetMergeFactor(1.0f);
    ASSERT_EQ(m->SetStep(0.5f), QZ_OK);
    // b has no scale-rotation keys: its side of the blend is the identity.
    WyMatrix expected;
    // The rotation and scale keys of b are neutral as well, so only the translation row differs
    // from the identity.
    expected.SetRow(3, far);
    EXPECT_TRUE(NearMatrix(LocalOf(e), expected, 1e-3f));
}

TEST_F(ObjAnimApply, SetCurrentAsKeyWithoutScaleRotationKeys) {
    Qz3dEntity* e = NewEntity();
    e->SetPosition(1.0f, 2.0f, 3.0f);
    e->SetScale(2.0f, 2.0f, 2.0f);
    QzObjectAnimation* a = NewAnimation("a", e);
    EXPECT_EQ(a->SetCurrentAsKey(5, 0xFFFF), QZ_OK);
    WyVector p, s;
    WyQuaternion q;
    EXPECT_EQ(a->GetPositionKey(5, &p), QZ_OK);
    EXPECT_EQ(a->GetScaleKey(5, &s), QZ_OK);
    EXPECT_EQ(a->GetRotationKey(5, &q), QZ_OK);
    EXPECT_TRUE(NearVector(p, WyVector(1, 2, 3)));
    EXPECT_TRUE(NearVector(s, WyVector(2, 2, 2)));
    // The animation had no scale-rotation keys, so recording the current state does not start that
    // channel.
    EXPECT_EQ(a->GetKeyBlock()->scaleRotationKeyCount, 0);
}

TEST_F(ObjAnimApply, IgnoredAnimationsAndExcludedChannelsChangeNothing) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = NewAnimation("a", e);
    WyVector p(5, 0, 0);
    a->AddPositionKey(0, &p);
    e->IgnoreAnimations(1);
    QzAnimation* someCaller = nullptr;
    // An ignoring entity is no error: the step returns QZ_OK and the position stays at the origin.
    EXPECT_EQ(a->SetStep(0.5f, someCaller), QZ_OK);
    EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), WyVector(0, 0, 0)));
    // QZ_NOCALLER is not the same as a null caller. It passes the entity's ignore setting, so x
    // becomes 5.
    EXPECT_EQ(a->SetStep(0.5f, QZ_NOCALLER), QZ_OK);
    EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), WyVector(5, 0, 0)));
    e->IgnoreAnimations(0);
    e->SetPosition(0.0f, 0.0f, 0.0f);
    a->SetFlags(QZOBJANIM_NOPOSITION | QZOBJANIM_NOROTATION | QZOBJANIM_NOSCALE | QZOBJANIM_NOMORPH);
    EXPECT_EQ(a->SetStep(0.5f), QZ_OK);
    EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), WyVector(0, 0, 0)));

    // A merged animation tests no single flag, but with all four set it applies nothing.
    a->SetFlags(1);
    // Both sources are the same animation, so the blended x is 5 whatever the merge factor, and
    // the result tells only whether the step was applied.
    QzObjectAnimation* merged = a->CreateMergedAnimation(a);
    // NOPOSITION is set in both cases, yet x becomes 5 when NOMORPH is left out. Only the full set
    // of four stops a merged animation.
    const struct {
        std::uint32_t flags;
        float x;
    } cases[] = {{QZOBJANIM_NOPOSITION | QZOBJANIM_NOROTATION | QZOBJANIM_NOSCALE | QZOBJANIM_NOMORPH, 0.0f},
                 {QZOBJANIM_NOPOSITION | QZOBJANIM_NOROTATION | QZOBJANIM_NOSCALE, 5.0f}};
    for (const auto& c : cases) {
        e->SetPosition(0.0f, 0.0f, 0.0f);
        merged->SetFlags(QZOBJANIM_MERGED | c.flags);
        EXPECT_EQ(merged->SetStep(0.5f), QZ_OK);
        EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), WyVector(c.x, 0, 0))) << std::hex << c.flags;
    }
}

// Vertex i of the key at `time` is at (i + dx, dy, 0), its normal +x.
void AddShiftedKey(QzObjectAnimation* a, float time, float dx, float dy, int count, bool normals) {
    std::vector<WyVector> p(static_cast<size_t>(count));
    std::vector<WyCompressedVector> n(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        p[static_cast<size_t>(i)] = WyVector(static_cast<float>(i) + dx, dy, 0);
        n[static_cast<size_t>(i)] = WyCompressVector(WyVector(1, 0, 0));
    }
    // Without normals the pointer is null and the last argument false, so the two always agree.
    a->AddMorphKey(time, p.data(), normals ? n.data() : nullptr, normals);
}

TEST_F(ObjAnimApply, MorphWrapsFromTheLastKeyToTheFirst) {
    Qz3dEntity* e = NewEntity();
    QzMesh* mesh = NewMesh(e, 4);
    QzObjectAnimation* a = NewAnimation("a", e);
    a->SetLength(100);
    a->SetMorphVertexCount(4);
    AddShiftedKey(a, 0, 0, 0, 4, false);
    AddShiftedKey(a, 50, 0, 10, 4, false);
    // Past the last key the motion runs on towards the first one, which is reached at the end of
    // the length. Time 75 is halfway from y = 10 at 50 to y = 0 at 100, giving 5. Time 90 is 40/50
    // of that way, giving 10 * 0.2 = 2.
    struct Case {
        float step, y;
    } cases[] = {{0.75f, 5}, {0.25f, 5}, {0.5f, 10}, {0.0f, 0}, {0.9f, 2}};
    for (const Case& c : cases) {
        ASSERT_EQ(a->SetStep(c.step), QZ_OK);
        for (int i = 0; i < 4; ++i) {
            WyVector v;
            mesh->GetVertexPosition(i, &v);
            EXPECT_TRUE(NearVector(v, WyVector(static_cast<float>(i), c.y, 0))) << c.step << " vertex " << i;
        }
    }
    // The transform part is untouched by a morph-only animation.
    EXPECT_TRUE(NearMatrix(LocalOf(e), WyMatrix()));
}

TEST_F(ObjAnimApply, MorphNormalsAreUnpackedIntoTheMesh) {
    Qz3dEntity* e = NewEntity();
    QzMesh* mesh = NewMesh(e, 4);
    QzObjectAnimation* a = NewAnimation("a", e);
    a->SetMorphVertexCount(4);
    AddShiftedKey(a, 0, 0, 0, 4, true);
    // Keys at both ends of the default length 100, so step 0.5 lies halfway between them.
    AddShiftedKey(a, 100, 0, 10, 4, true);
    ASSERT_EQ(a->SetStep(0.5f), QZ_OK);
    WyVector n;
    mesh->GetVertexNormal(2, &n);
    // The normal has passed through its compressed form, so the tolerance is wider than the
    // default.
    EXPECT_TRUE(NearVector(n, WyVector(1, 0, 0), 1e-3f));
    // Keyed normals (along +x), not normals rebuilt from the faces, which
    // lie in the xy plane.
    WyVector v;
    mesh->GetVertexPosition(3, &v);
    EXPECT_TRUE(NearVector(v, WyVector(3, 5, 0)));
}

TEST_F(ObjAnimApply, PrelitMeshColoursSurviveMorphNormals) {
    Qz3dEntity* e = NewEntity();
    QzMesh* mesh = NewMesh(e, 4);
    // NewMesh leaves the mesh in lit mode, so the mode is changed before the colours are written.
    mesh->SetLitMode(WYMESH_PRELITMODE);
    for (int i = 0; i < 4; ++i) mesh->SetVertexColor(i, 0xFF336699u);
    QzObjectAnimation* a = NewAnimation("a", e);
    a->SetMorphVertexCount(4);
    AddShiftedKey(a, 0, 0, 0, 4, true);
    AddShiftedKey(a, 100, 0, 10, 4, true);
    ASSERT_EQ(a->SetStep(0.5f), QZ_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mesh->GetVertexColor(i), 0xFF336699u);
    WyVector v;
    mesh->GetVertexPosition(1, &v);
    // The positions did morph, to y = 5 halfway between 0 and 10, so the colours were not kept by
    // skipping the morph as a whole.
    EXPECT_TRUE(NearVector(v, WyVector(1, 5, 0)));
}

TEST_F(ObjAnimApply, MeshOfAnotherVertexCountIsNotMorphedButTheTransformApplies) {
    Qz3dEntity* e = NewEntity();
    QzMesh* mesh = NewMesh(e, 5);
    QzObjectAnimation* a = NewAnimation("a", e);
    // The keys hold 4 vertices and the mesh has 5, so the morph cannot be matched to it.
    a->SetMorphVertexCount(4);
    AddShiftedKey(a, 0, 0, 10, 4, false);
    WyVector p(1, 1, 1);
    a->AddPositionKey(0, &p);
    ASSERT_EQ(a->SetStep(0.5f), QZ_OK);
    WyVector v;
    mesh->GetVertexPosition(1, &v);
    // Compared exactly, because a vertex that was not written keeps the very value NewMesh gave
    // it.
    EXPECT_EQ(v, WyVector(1, 0, 0));
    EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), p));
    // Flag 0x20 excludes the morph.
    a->SetMorphVertexCount(5);
    // The counts now agree at 5, so the flag alone keeps the morph out.
    AddShiftedKey(a, 0, 0, 10, 5, false);
    a->SetFlags(a->GetFlags() | QZOBJANIM_NOMORPH);
    a->SetStep(0.5f);
    mesh->GetVertexPosition(1, &v);
    EXPECT_EQ(v, WyVector(1, 0, 0));
}

TEST_F(ObjAnimApply, MergedAnimationBlendsTransformAndMorph) {
    Qz3dEntity* e = NewEntity();
    QzMesh* mesh = NewMesh(e, 4);
    QzObjectAnimation* a = NewAnimation("a", e);
    QzObjectAnimation* b = NewAnimation("b", e);
    WyVector pa(0, 0, 0), pb(10, 0, 0), s(1, 1, 1);
    a->AddPositionKey(0, &pa);
    a->AddScaleKey(0, &s);
    b->AddPositionKey(0, &pb);
    b->AddScaleKey(0, &s);
    a->SetMorphVertexCount(4);
    b->SetMorphVertexCount(4);
    AddShiftedKey(a, 0, 0, 0, 4, false);
    AddShiftedKey(b, 0, 0, 8, 4, false);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    m->SetMergeFactor(0.25f);
    // Both sources and the merged animation itself are listed on the entity.
    EXPECT_EQ(e->GetAnimationCount(), 3);
    ASSERT_EQ(m->SetStep(0.5f), QZ_OK);
    // A quarter of the way from x = 0 to x = 10 is 2.5. The vertices below follow the same factor:
    // a quarter of y = 8 is 2.
    EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), WyVector(2.5f, 0, 0)));
    EXPECT_NEAR(Magnitude(LocalOf(e).GetRow(0)), 1.0f, 1e-4f);
    WyVector v;
    mesh->GetVertexPosition(2, &v);
    EXPECT_TRUE(NearVector(v, WyVector(2, 2, 0)));
    // Only one source with morph keys: it alone shapes the mesh.
    b->GetKeyBlock()->Clone(nullptr);
    b->SetLength(100);
    // The keys of b are cleared, so y must be the 0 of a's key alone and no longer a share of b's
    // 8.
    ASSERT_EQ(m->SetStep(0.5f), QZ_OK);
    mesh->GetVertexPosition(2, &v);
    EXPECT_TRUE(NearVector(v, WyVector(2, 0, 0)));
}

// The second source's rotation keys alone are enough for the blend to be
// written: the translation row then holds the merged animation's offset.
TEST_F(ObjAnimApply, MergedAnimationAppliesWhenOnlyOneSourceHasRotationKeys) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = NewAnimation("a", e);
    QzObjectAnimation* b = NewAnimation("b", e);
    WyQuaternion q;
    q.FromRotation(WyVector(0, 0, 1), 0.5f);
    // The other source gets no keys at all, and neither has a position key, so the translation can
    // only come from the offset.
    b->AddRotationKey(0, &q);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    WyVector offset(3, 4, 5);
    m->Translate(&offset);
    ASSERT_EQ(m->SetStep(0.5f), QZ_OK);
    EXPECT_TRUE(NearVector(LocalOf(e).GetRow(3), offset));
}

TEST_F(ObjAnimApply, BodyPartReservedByAnotherAnimationIsLeftAlone) {
    QzBodyPart* part = CreateQzBodyPart("part");
    ASSERT_NE(part, nullptr);
    QzKeyedAnimation* owner = CreateQzKeyedAnimation("owner");
    QzKeyedAnimation* other = CreateQzKeyedAnimation("other");
    QzObjectAnimation* a = NewAnimation("a", part);
    WyVector p(3, 0, 0);
    a->AddPositionKey(0, &p);
    part->SetExclusiveAnimation(owner);
    // Only the animation that reserved the part gets through as caller. QZ_NOCALLER is turned away
    // like null or a stranger, although it passes an entity's IgnoreAnimations setting.
    struct Case {
        QzAnimation* caller;
        bool applies;
    } cases[] = {{other, false}, {nullptr, false}, {QZ_NOCALLER, false}, {owner, true}};
    for (const Case& c : cases) {
        // Put back before each case, so that a position applied earlier cannot pass for a new one.
        part->SetPosition(0.0f, 0.0f, 0.0f);
        // A step refused by the reservation still returns QZ_OK, so only the position shows
        // whether it was applied.
        EXPECT_EQ(a->SetStep(0.5f, c.caller), QZ_OK);
        EXPECT_TRUE(NearVector(LocalOf(part).GetRow(3), c.applies ? p : WyVector(0, 0, 0))) << c.applies;
    }
    // Lifting the reservation lets in the same caller that was refused in the first case.
    part->SetExclusiveAnimation(nullptr);
    part->SetPosition(0.0f, 0.0f, 0.0f);
    EXPECT_EQ(a->SetStep(0.5f, other), QZ_OK);
    EXPECT_TRUE(NearVector(LocalOf(part).GetRow(3), p));
}

TEST_F(ObjAnimApply, SetEntityMovesTheAnimationBetweenEntityLists) {
    Qz3dEntity* e1 = NewEntity("e1");
    Qz3dEntity* e2 = NewEntity("e2");
    QzObjectAnimation* a = NewAnimation("a", e1);
    EXPECT_EQ(a->Get3dEntity(), e1);
    EXPECT_EQ(e1->GetAnimationCount(), 1);
    a->Set3dEntity(e1);  // the same entity again keeps it listed once
    EXPECT_EQ(e1->GetAnimationCount(), 1);
    // One call takes the animation off the old entity's list and puts it on the new one, so it is
    // never listed on both.
    a->Set3dEntity(e2);
    EXPECT_EQ(e1->GetAnimationCount(), 0);
    EXPECT_EQ(e2->GetAnimationCount(), 1);
    EXPECT_EQ(e2->GetAnimation(0), a);
    // Null detaches the animation, which must also remove it from the entity's list.
    a->Set3dEntity(nullptr);
    EXPECT_EQ(a->Get3dEntity(), nullptr);
    EXPECT_EQ(e2->GetAnimationCount(), 0);
}

}  // namespace
}  // namespace objanimtest
