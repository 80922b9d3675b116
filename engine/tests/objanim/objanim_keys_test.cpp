// Key blocks on their own: sorted insertion, replacement, lookups,
// removals, morph keys and their vertex count, clear and clone.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "Qz2/QzErrors.h"
#include "Qz2/QzKeys.h"

namespace {
// When set, the next nothrow array allocation of the program answers null, as
// it would when memory runs out; every other one goes to the usual allocator,
// so that allocation and release still pair up.
bool failNextNothrowArray = false;
}  // namespace

// Replaces the nothrow array allocation for the whole test program, not just this file. The flag
// is cleared before null is returned, so exactly one allocation fails each time it is set.
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    if (failNextNothrowArray) {
        failNextNothrowArray = false;
        return nullptr;
    }
    // The throwing form is used so that the ordinary delete[] matches the memory. Its exception
    // must be caught here, because leaving a noexcept function with one would end the program.
    try {
        return ::operator new[](bytes);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Collects the times in stored order without sorting, so comparing the result checks both content
// and order. With no keys the loop does not run, and a null array is never read.
std::vector<float> PositionTimes(const QzKeyBlock& b) {
    std::vector<float> t;
    for (int i = 0; i < b.positionKeyCount; ++i) t.push_back(b.positionKeys[i].time);
    return t;
}

// A new block is 100 frames long, but a cleared one has length 0, so Clear does not bring back the
// state after construction. The keys are added first to give it something to release, and the
// array pointers must end up null along with their counts.
TEST(ObjAnimKeyBlock, NewAndClearedLengths) {
    QzKeyBlock b;
    EXPECT_EQ(b.GetLength(), 100.0f);
    WyVector p(1, 2, 3);
    b.AddPositionKey(1, &p);
    b.SetMorphVertexCount(5);
    b.AddMorphKey(0, nullptr, nullptr, 1);
    b.Clear();
    EXPECT_EQ(b.GetLength(), 0.0f);
    EXPECT_EQ(b.positionKeyCount, 0);
    EXPECT_EQ(b.positionKeys, nullptr);
    EXPECT_EQ(b.morphKeyCount, 0);
    EXPECT_EQ(b.morphKeys, nullptr);
    EXPECT_EQ(b.GetMorphVertexCount(), 0);
}

// Each kind of key: added at 10, 0, 5 they sort; a second add at 5 replaces.
TEST(ObjAnimKeyBlock, KeysSortByTimeAndReplaceAtEqualTime) {
    QzKeyBlock b;
    // This order exercises three insertion places: into an empty array, before the first key, and
    // between two keys.
    const float times[] = {10, 0, 5};
    for (float t : times) {
        WyVector v(t, t, t);
        WyQuaternion q(t, 0, 0, 1);
        b.AddPositionKey(t, &v);
        b.AddScaleKey(t, &v);
        b.AddRotationKey(t, &q);
        b.AddScaleRotationKey(t, &q, t);
    }
    // Adding at the existing time 5 must overwrite in place. The counts stay at 3, and the new
    // values differ from those the loop stored so that a dropped write is noticed.
    WyVector v(50, 51, 52);
    WyQuaternion q(0.5f, 0.5f, 0.5f, 0.5f);
    b.AddPositionKey(5, &v);
    b.AddScaleKey(5, &v);
    b.AddRotationKey(5, &q);
    b.AddScaleRotationKey(5, &q, 9);
    EXPECT_EQ(PositionTimes(b), (std::vector<float>{0, 5, 10}));
    ASSERT_EQ(b.scaleKeyCount, 3);
    ASSERT_EQ(b.rotationKeyCount, 3);
    ASSERT_EQ(b.scaleRotationKeyCount, 3);
    for (int i = 0; i < 3; ++i) {
        // Gives 0, 5 and 10, which floats hold exactly, so the times can be compared without a
        // tolerance.
        const float expected = i * 5.0f;
        EXPECT_EQ(b.scaleKeys[i].time, expected);
        EXPECT_EQ(b.rotationKeys[i].time, expected);
        EXPECT_EQ(b.scaleRotationKeys[i].time, expected);
    }
    EXPECT_EQ(b.positionKeys[1].pos, v);
    EXPECT_EQ(b.scaleKeys[1].scale, v);
    EXPECT_EQ(b.rotationKeys[1].rot, q);
    EXPECT_EQ(b.scaleRotationKeys[1].rot, q);
    EXPECT_EQ(b.scaleRotationKeys[1].factor, 9.0f);
    // The neighbour at time 10 keeps its own value, which shows that the replacement hit only the
    // middle key.
    EXPECT_EQ(b.positionKeys[2].pos, WyVector(10, 10, 10));
}

// What null means depends on whether a key exists at that time. A new key is created with all
// components zero, which for a rotation is not the identity; an existing key keeps its value.
TEST(ObjAnimKeyBlock, NullValueInsertsZeroKeyButLeavesExistingKey) {
    QzKeyBlock b;
    b.AddRotationKey(3, nullptr);
    ASSERT_EQ(b.rotationKeyCount, 1);
    EXPECT_EQ(b.rotationKeys[0].rot, WyQuaternion(0, 0, 0, 0));
    WyVector v(1, 2, 3);
    b.AddPositionKey(3, &v);
    b.AddPositionKey(3, nullptr);
    EXPECT_EQ(b.positionKeys[0].pos, v);
    // The factor of a scale-rotation key is written even without a value.
    WyQuaternion q(0, 0, 0, 1);
    b.AddScaleRotationKey(2, &q, 1.0f);
    b.AddScaleRotationKey(2, nullptr, 4.0f);
    EXPECT_EQ(b.scaleRotationKeys[0].rot, q);
    EXPECT_EQ(b.scaleRotationKeys[0].factor, 4.0f);
}

// The value arguments run rotation, position, scale, scale-rotation, and a null one adds no key of
// its kind, unlike a null passed to the single-kind functions. The second call at the same time
// fills in the two kinds the first left out, and the factor goes with the scale-rotation key only.
TEST(ObjAnimKeyBlock, AddKeysAddsOnlyTheGivenValues) {
    QzKeyBlock b;
    WyVector s(2, 2, 2);
    WyQuaternion r(0, 0, 0, 1);
    b.AddKeys(4, &r, nullptr, &s, nullptr, 1.0f);
    EXPECT_EQ(b.rotationKeyCount, 1);
    EXPECT_EQ(b.scaleKeyCount, 1);
    EXPECT_EQ(b.positionKeyCount, 0);
    EXPECT_EQ(b.scaleRotationKeyCount, 0);
    b.AddKeys(4, nullptr, &s, nullptr, &r, 0.5f);
    EXPECT_EQ(b.positionKeyCount, 1);
    ASSERT_EQ(b.scaleRotationKeyCount, 1);
    EXPECT_EQ(b.scaleRotationKeys[0].factor, 0.5f);
}

// Time 7 lies between keys at 5 and 10 and still fails, because these lookups never interpolate;
// that is left to the evaluation functions. A failed lookup must not touch its output, hence the
// 9s.
TEST(ObjAnimKeyBlock, LookupsAtExactTimesOnly) {
    QzKeyBlock b;
    WyQuaternion q5(0, 0, 0, 1), q10(1, 0, 0, 0);
    b.AddRotationKey(5, &q5);
    b.AddRotationKey(10, &q10);
    WyQuaternion out(9, 9, 9, 9);
    EXPECT_EQ(b.GetRotationKey(7, &out), QZERR_NOANIMATIONKEY);
    EXPECT_EQ(out, WyQuaternion(9, 9, 9, 9));
    EXPECT_EQ(b.GetRotationKey(10, &out), QZ_OK);
    EXPECT_EQ(out, q10);
    WyVector v(9, 9, 9);
    // Position and scale have no keys at all, which gives the same error as a time that does not
    // match.
    EXPECT_EQ(b.GetPositionKey(5, &v), QZERR_NOANIMATIONKEY);
    EXPECT_EQ(b.GetScaleKey(5, &v), QZERR_NOANIMATIONKEY);
    EXPECT_EQ(v, WyVector(9, 9, 9));
    float factor = 7;
    b.AddScaleRotationKey(1, &q5, 3);
    // A caller may ask for the factor alone by passing null for the rotation.
    EXPECT_EQ(b.GetScaleRotationKey(1, nullptr, &factor), QZ_OK);
    EXPECT_EQ(factor, 3.0f);
    EXPECT_EQ(b.GetScaleRotationKey(2, &out, &factor), QZERR_NOANIMATIONKEY);
    // The morph lookups return pointers, so a missing key is reported as null instead of an error
    // code.
    EXPECT_EQ(b.GetMorphKey(1), nullptr);
    EXPECT_EQ(b.GetMorphKeyNormals(1), nullptr);
}

// Removal also matches exact times. RemoveKeys takes out every kind of key at the given time and
// succeeds if it found at least one: here only a scale key sits at 2.
TEST(ObjAnimKeyBlock, Removals) {
    QzKeyBlock b;
    EXPECT_EQ(b.RemovePositionKey(0), QZERR_NOANIMATIONKEY);  // empty array
    WyVector s(1, 1, 1);
    b.AddScaleKey(2, &s);
    EXPECT_EQ(b.RemoveKeys(3), QZERR_NOANIMATIONKEY);
    EXPECT_EQ(b.RemoveKeys(2), QZ_OK);
    EXPECT_EQ(b.scaleKeyCount, 0);
    // Removing the last key has to leave a null array, the same state as a block that never had
    // keys of that kind.
    EXPECT_EQ(b.scaleKeys, nullptr);
    for (float t : {0.0f, 1.0f, 2.0f}) b.AddPositionKey(t, &s);
    EXPECT_EQ(b.RemovePositionKey(1), QZ_OK);
    EXPECT_EQ(PositionTimes(b), (std::vector<float>{0, 2}));
    // The key is already gone, so a repeated removal fails and changes nothing.
    EXPECT_EQ(b.RemovePositionKey(1), QZERR_NOANIMATIONKEY);
    b.SetMorphVertexCount(3);
    b.AddMorphKey(1, nullptr, nullptr, 1);
    EXPECT_EQ(b.RemoveMorphKey(1), QZ_OK);
    EXPECT_EQ(b.morphKeyCount, 0);
    EXPECT_EQ(b.RemoveMorphKey(1), QZERR_NOANIMATIONKEY);
    EXPECT_EQ(b.RemoveRotationKey(0), QZERR_NOANIMATIONKEY);
    EXPECT_EQ(b.RemoveScaleRotationKey(0), QZERR_NOANIMATIONKEY);
}

TEST(ObjAnimKeyBlock, RemovalWithoutMemoryForTheSmallerArrayKeepsTheOthersInOrder) {
    QzKeyBlock b;
    WyVector v(1, 2, 3);
    for (float t : {0.0f, 1.0f, 2.0f, 3.0f}) b.AddPositionKey(t, &v);
    // Set only after the keys are in, so that the failure falls on the removal and not on one of
    // the additions above.
    failNextNothrowArray = true;
    // A removal must succeed even when the smaller array cannot be allocated: the key is dropped
    // and the later ones move up, turning 0, 1, 2, 3 into 0, 2, 3.
    EXPECT_EQ(b.RemovePositionKey(1), QZ_OK);
    EXPECT_FALSE(failNextNothrowArray);  // the removal asked for the smaller array
    EXPECT_EQ(PositionTimes(b), (std::vector<float>{0, 2, 3}));
    // A further removal, now with memory available, shows that the block was left in a usable
    // state by the failed allocation.
    EXPECT_EQ(b.RemovePositionKey(3), QZ_OK);
    EXPECT_EQ(PositionTimes(b), (std::vector<float>{0, 2}));
}

TEST(ObjAnimKeyBlock, MorphKeysCopyTheirData) {
    QzKeyBlock b;
    b.SetMorphVertexCount(2);
    WyVector p[2] = {{1, 2, 3}, {4, 5, 6}};
    WyCompressedVector n[2] = {{1, 2}, {3, 4}};
    // The returned pointer is the block's own position array, not the caller's, so p can go out of
    // use afterwards. With null normals and a last argument of 0 the key gets no normals array.
    WyVector* kept = b.AddMorphKey(5, p, nullptr, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, p);
    EXPECT_EQ(kept[1], p[1]);
    EXPECT_EQ(b.GetMorphKeyNormals(5), nullptr);
    // An existing key without a normals array keeps having none.
    WyVector q[2] = {{7, 7, 7}, {8, 8, 8}};
    // Replacing a morph key writes into the arrays it already has, so the same pointer comes back.
    // The normals are dropped even though they are given and asked for, because this key was
    // created without a place for them.
    EXPECT_EQ(b.AddMorphKey(5, q, n, 1), kept);
    EXPECT_EQ(kept[0], q[0]);
    EXPECT_EQ(b.GetMorphKeyNormals(5), nullptr);
    // A new key with normals given gets them; with only withNormals, zeros.
    b.AddMorphKey(0, nullptr, n, 0);
    ASSERT_NE(b.GetMorphKeyNormals(0), nullptr);
    EXPECT_EQ(b.GetMorphKeyNormals(0)[1].beta, 4);
    // Positions that are not given are filled with zeros, so a caller can create the key first and
    // write the vertices later.
    EXPECT_EQ(b.GetMorphKey(0)[1], WyVector(0, 0, 0));
    b.AddMorphKey(9, nullptr, nullptr, 1);
    ASSERT_NE(b.GetMorphKeyNormals(9), nullptr);
    EXPECT_EQ(b.GetMorphKeyNormals(9)[0].alpha, 0);
    // Added at 5, 0 and 9, the morph keys are kept sorted by time like the other kinds.
    ASSERT_EQ(b.morphKeyCount, 3);
    EXPECT_EQ(b.morphKeys[0].time, 0.0f);
    EXPECT_EQ(b.morphKeys[1].time, 5.0f);
    EXPECT_EQ(b.morphKeys[2].time, 9.0f);
}

TEST(ObjAnimKeyBlock, MorphVertexCountShrinksAndGrowsKeepingTheFirstEntries) {
    QzKeyBlock b;
    b.SetMorphVertexCount(100);
    for (float t : {0.0f, 10.0f}) {
        std::vector<WyVector> p(100);
        std::vector<WyCompressedVector> n(100);
        for (int i = 0; i < 100; ++i) {
            // Each x encodes both the vertex index and the key time, so entries moved within a key
            // or swapped between keys are noticed. The normals start at 1 so that a later zero can
            // only come from clearing.
            p[static_cast<size_t>(i)] = WyVector(static_cast<float>(i) + t, 1, 1);
            n[static_cast<size_t>(i)] = WyCompressedVector{i + 1, i + 2};
        }
        b.AddMorphKey(t, p.data(), n.data(), 1);
    }
    // Changing the count resizes the arrays of every existing key, both positions and normals, and
    // keeps the leading entries.
    b.SetMorphVertexCount(10);
    EXPECT_EQ(b.GetMorphVertexCount(), 10);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(b.morphKeys[k].positions[i].x, static_cast<float>(i) + b.morphKeys[k].time);
            EXPECT_EQ(b.morphKeys[k].normals[i].alpha, i + 1);
        }
    // Growing back to 100 must not bring the old entries back: indices 10 to 99 held nonzero data
    // before the shrink and now have to read as zero.
    b.SetMorphVertexCount(100);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(b.morphKeys[k].positions[9].x, 9.0f + b.morphKeys[k].time);
        for (int i = 10; i < 100; ++i) {
            EXPECT_EQ(b.morphKeys[k].positions[i], WyVector(0, 0, 0));
            EXPECT_EQ(b.morphKeys[k].normals[i].alpha, 0);
            EXPECT_EQ(b.morphKeys[k].normals[i].beta, 0);
        }
    }
    // A count of 0 releases the vertex arrays but leaves the keys themselves, which is why
    // morphKeys[0] can still be read.
    b.SetMorphVertexCount(0);
    EXPECT_EQ(b.morphKeys[0].positions, nullptr);
    EXPECT_EQ(b.morphKeys[0].normals, nullptr);
}

TEST(ObjAnimKeyBlock, CloneIsDeep) {
    QzKeyBlock a;
    a.SetLength(40);
    a.SetMorphVertexCount(2);
    WyVector p[2] = {{1, 2, 3}, {4, 5, 6}};
    WyCompressedVector n[2] = {{1, 2}, {3, 4}};
    a.AddMorphKey(1, p, n, 1);
    // This second key has no normals, so the clone must reproduce a null array next to a filled
    // one.
    a.AddMorphKey(2, p, nullptr, 0);
    WyQuaternion q(0, 0, 0, 1);
    a.AddKeys(3, &q, &p[0], &p[1], &q, 1.0f);
    QzKeyBlock b;
    WyVector old(9, 9, 9);
    // Something for Clone to discard. Had it merged instead of replaced, b would hold two position
    // keys, the other one at 99.
    b.AddPositionKey(99, &old);
    b.Clone(&a);
    EXPECT_EQ(b.GetLength(), 40.0f);
    EXPECT_EQ(b.positionKeyCount, 1);
    EXPECT_EQ(b.positionKeys[0].time, 3.0f);
    EXPECT_EQ(b.rotationKeyCount, 1);
    EXPECT_EQ(b.scaleKeyCount, 1);
    EXPECT_EQ(b.scaleRotationKeyCount, 1);
    ASSERT_EQ(b.morphKeyCount, 2);
    // Different addresses show that the arrays were duplicated; the write through b below confirms
    // that a does not see changes made to its clone.
    EXPECT_NE(b.morphKeys[0].positions, a.morphKeys[0].positions);
    EXPECT_NE(b.morphKeys[0].normals, a.morphKeys[0].normals);
    EXPECT_EQ(b.morphKeys[0].normals[1].beta, 4);
    EXPECT_EQ(b.morphKeys[1].normals, nullptr);
    b.morphKeys[0].positions[0] = WyVector(0, 0, 0);
    EXPECT_EQ(a.morphKeys[0].positions[0], p[0]);
    // Cloning from null empties the block as Clear does, leaving a length of 0 rather than the
    // initial 100.
    b.Clone(nullptr);
    EXPECT_EQ(b.GetLength(), 0.0f);
    EXPECT_EQ(b.morphKeyCount, 0);
}

// An empty block already counts 3 * 16 bytes. Two position keys and one scale key add 16 bytes
// each, one morph key with 4 vertices adds (4 + 1) * 12, and the rotation key adds 20: 96 + 60 +
// 20 = 176.
TEST(ObjAnimKeyBlock, MemoryEstimate) {
    QzKeyBlock b;
    EXPECT_EQ(b.GetMemoryEstimate(), 3 * 16);
    WyVector v(1, 1, 1);
    WyQuaternion q(0, 0, 0, 1);
    b.AddPositionKey(0, &v);
    b.AddPositionKey(1, &v);
    b.AddScaleKey(0, &v);
    b.AddRotationKey(0, &q);
    b.AddScaleRotationKey(0, &q, 1);  // not counted
    b.SetMorphVertexCount(4);
    b.AddMorphKey(0, nullptr, nullptr, 0);
    EXPECT_EQ(b.GetMemoryEstimate(), (2 + 1 + 3) * 16 + (4 + 1) * 1 * 12 + 20);
}

// One blend from a to b at fraction u. The expected beta may be negative or above 16383, because
// the result is not folded back into one turn.
struct BlendCase {
    WyCompressedVector a, b;
    float u;
    WyCompressedVector expected;
};

TEST(ObjAnimKeyBlock, PackedNormalBlendGoesTheShorterWayAndTruncates) {
    // Beta wraps at 16384. For 8193 the direct way is longer than half a turn, so the blend goes
    // -8191 instead; half of that is -4095.5, cut to -4095. From 8193 back to 0 it goes +8191,
    // giving 12288.5, cut to 12288. Alpha has no such wrap and is interpolated directly.
    const BlendCase cases[] = {
        {{0, 100}, {0, 16300}, 0.5f, {0, 8}},      // across zero, the shorter way
        {{0, 16300}, {0, 100}, 0.5f, {0, 16392}},  // the other direction, unwrapped
        {{0, 0}, {-3, 0}, 0.5f, {-1, 0}},          // -1.5 truncates toward zero
        {{0, 0}, {3, 0}, 0.5f, {1, 0}},
        {{10, 0x4000 + 20}, {10, 40}, 0.5f, {10, 30}},  // only the low 14 bits count
        {{0, 1000}, {0, 3000}, 0.25f, {0, 1500}},
        {{0, 0}, {0, 8192}, 0.5f, {0, 4096}},   // half a turn exactly: not wrapped
        {{0, 0}, {0, 8193}, 0.5f, {0, -4095}},  // just past it: the other way round
        {{0, 8193}, {0, 0}, 0.5f, {0, 12288}},  // and back
    };
    for (const BlendCase& c : cases) {
        const WyCompressedVector r = QzBlendCompressedVector(c.a, c.b, c.u);
        // Alpha and beta are compared separately, and the inputs are printed, since a bare
        // mismatch would not tell which row failed.
        EXPECT_EQ(r.alpha, c.expected.alpha) << c.a.alpha << " " << c.b.alpha;
        EXPECT_EQ(r.beta, c.expected.beta) << c.a.beta << " " << c.b.beta;
    }
}

}  // namespace
