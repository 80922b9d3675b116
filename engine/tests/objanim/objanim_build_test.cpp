// Building object animations from others: merges, transitions, clones,
// copies, and the notifications about the objects they name.
#include <cmath>
#include <cstring>

#include "ObjAnimTestSupport.h"
#include "Qz2/QzErrors.h"

namespace objanimtest {
namespace {

using ObjAnimBuild = ObjAnimTest;

// Position keys from (0, 0, 0) at 0 to `to` at `length`.
QzObjectAnimation* Moving(const char* name, Qz3dEntity* e, WyVector to, float length = 10) {
    // The motion is linear, so the pose at a step is that fraction of `to`: step 0.5 towards (10,
    // 0, 0) gives (5, 0, 0). A null entity leaves the animation without one.
    QzObjectAnimation* a = CreateQzObjectAnimation(name);
    if (e) a->Set3dEntity(e);
    a->SetLength(length);
    WyVector zero(0, 0, 0);
    a->AddPositionKey(0, &zero);
    a->AddPositionKey(length, &to);
    return a;
}

// Every vertex sits at (0, y, 0) and every normal carries y as its alpha, so a test can tell from
// either which key a result came from. Repeating the call with the same count must keep the
// earlier keys, since tests build two-key animations this way.
void AddMorph(QzObjectAnimation* a, float time, float y, int count, bool normals) {
    a->SetMorphVertexCount(count);
    std::vector<WyVector> p(static_cast<size_t>(count), WyVector(0, y, 0));
    std::vector<WyCompressedVector> n(static_cast<size_t>(count), WyCompressedVector{static_cast<int>(y), 0});
    a->AddMorphKey(time, p.data(), normals ? n.data() : nullptr, normals);
}

// The two inputs differ in name, length and entity, so each expectation shows which one supplied
// the value. The name comes from the animation the call is made on, and the length is the longer
// of 10 and 30.
TEST_F(ObjAnimBuild, MergedAnimationTakesNameLengthSourcesAndEntity) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Moving("walk", e, WyVector(1, 0, 0), 10);
    QzObjectAnimation* b = Moving("run", nullptr, WyVector(2, 0, 0), 30);
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "walk");
    EXPECT_EQ(m->GetLength(), 30.0f);
    EXPECT_EQ(m->GetFlags(), QZOBJANIM_DEFAULT | QZOBJANIM_MERGED);
    EXPECT_EQ(m->GetFirstSource(), a);
    EXPECT_EQ(m->GetSecondSource(), b);
    EXPECT_EQ(m->GetMergeFactor(), 0.5f);
    EXPECT_EQ(m->Get3dEntity(), e);
    // The entity counts `a` and the merged animation; `b` was never given an entity.
    EXPECT_EQ(e->GetAnimationCount(), 2);
}

// Velocity mode is chosen by the 1 passed after the second step. It gives a key for each frame
// from 0 to 10 inclusive, hence 11 keys for a length of 10.
TEST_F(ObjAnimBuild, TransitionWithVelocityLaysOneKeyPerFrame) {
    Qz3dEntity* e1 = NewEntity("e1");
    Qz3dEntity* e2 = NewEntity("e2");
    QzObjectAnimation* from = Moving("from", e1, WyVector(10, 0, 0));  // 1 per frame along x
    QzObjectAnimation* to = Moving("to", e2, WyVector(0, 0, 20));      // 2 per frame along z
    QzObjectAnimation* t = NewAnimation("t");
    t->CreateTransition(10, from, 0.5f, to, 0.5f, 1, 0);
    QzKeyBlock* k = t->GetKeyBlock();
    ASSERT_EQ(k->positionKeyCount, 11);
    EXPECT_EQ(k->positionKeys[0].time, 0.0f);
    // The path starts at the origin and not at the source's own pose, which is (5, 0, 0) at step
    // 0.5.
    EXPECT_EQ(k->positionKeys[0].pos, WyVector(0, 0, 0));
    EXPECT_EQ(k->positionKeys[10].time, 10.0f);
    EXPECT_TRUE(NearVector(k->positionKeys[1].pos, WyVector(0.4f, 0, 0)));
    // The x increments are 0.4 and then 0.36, nine tenths of the first, while z gains nothing in
    // the first frame and 0.08 in the second. The source's motion fades as the target's comes in.
    EXPECT_TRUE(NearVector(k->positionKeys[2].pos, WyVector(0.76f, 0, 0.08f)));
    EXPECT_EQ(t->GetLength(), 10.0f);
    // The entity is taken from the target animation, not from the source.
    EXPECT_EQ(t->Get3dEntity(), e2);
    EXPECT_EQ(k->rotationKeyCount, 0);  // neither animation has rotations
    EXPECT_EQ(k->scaleKeyCount, 0);
}

// With velocity off there are just two keys: the source's pose at its step and the target's at its
// own. Step 0.5 of the source gives (5, 0, 0), and step 1 of the target gives (0, 0, 20).
TEST_F(ObjAnimBuild, TransitionWithoutVelocityGoesFromPoseToPose) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* from = Moving("from", e, WyVector(10, 0, 0));
    QzObjectAnimation* to = Moving("to", e, WyVector(0, 0, 20));
    WyQuaternion q;
    q.FromRotation(WyVector(0, 1, 0), 1.0f);
    WyVector s(2, 2, 2);
    from->AddRotationKey(0, &q);
    to->AddRotationKey(0, &q);
    from->AddScaleKey(0, &s);  // only one side scales: no scale keys
    QzObjectAnimation* t = NewAnimation("t");
    t->CreateTransition(5, from, 0.5f, to, 1.0f, 0, 0);
    WyVector p;
    ASSERT_EQ(t->GetPositionKey(0, &p), QZ_OK);
    EXPECT_TRUE(NearVector(p, WyVector(5, 0, 0)));
    ASSERT_EQ(t->GetPositionKey(5, &p), QZ_OK);
    EXPECT_TRUE(NearVector(p, WyVector(0, 0, 20)));
    EXPECT_EQ(t->GetKeyBlock()->positionKeyCount, 2);
    EXPECT_EQ(t->GetKeyBlock()->scaleKeyCount, 0);
    WyQuaternion r;
    ASSERT_EQ(t->GetRotationKey(5, &r), QZ_OK);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1 instead of the components.
    EXPECT_NEAR(std::fabs(DotProduct(r, q)), 1.0f, 1e-5f);
    // Setting the last argument to 1 makes both rotation keys the identity, although both
    // animations hold the rotation q. Running the transition again on `t` replaces its earlier
    // keys.
    t->CreateTransition(5, from, 0.5f, to, 1.0f, 0, 1);
    ASSERT_EQ(t->GetRotationKey(0, &r), QZ_OK);
    EXPECT_EQ(r, WyQuaternion(0, 0, 0, 1));
    ASSERT_EQ(t->GetRotationKey(5, &r), QZ_OK);
    EXPECT_EQ(r, WyQuaternion(0, 0, 0, 1));
}

TEST_F(ObjAnimBuild, TransitionMorphsBetweenBothAnimationsPoses) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* from = NewAnimation("from", e);
    QzObjectAnimation* to = NewAnimation("to", e);
    AddMorph(from, 0, 2, 3, true);
    AddMorph(from, 100, 4, 3, true);
    AddMorph(to, 0, 10, 3, true);
    QzObjectAnimation* t = NewAnimation("t");
    t->CreateTransition(8, from, 0.5f, to, 0.0f, 0, 0);
    ASSERT_EQ(t->GetKeyBlock()->morphKeyCount, 2);
    EXPECT_EQ(t->GetKeyBlock()->GetMorphVertexCount(), 3);
    // Step 0.5 lies halfway between the source's keys with heights 2 and 4, so the first morph key
    // stands at 3.
    EXPECT_TRUE(NearVector(t->GetMorphKey(0)[2], WyVector(0, 3, 0)));
    EXPECT_EQ(t->GetMorphKey(8)[0], WyVector(0, 10, 0));
    ASSERT_NE(t->GetMorphKeyNormals(8), nullptr);
    // The alpha of 10 is the target key's height, which shows that the normals came from the
    // target as well.
    EXPECT_EQ(t->GetMorphKeyNormals(8)[1].alpha, 10);
    // Different vertex counts: no morph keys at all.
    AddMorph(to, 0, 10, 5, false);
    // The target now has 5 vertices against the source's 3. The morph keys of the previous
    // transition must also be gone from `t`.
    t->CreateTransition(8, from, 0.5f, to, 0.0f, 0, 0);
    EXPECT_EQ(t->GetKeyBlock()->morphKeyCount, 0);
}

// Source and destination are the same object, so the starting pose has to be worked out before the
// old keys are dropped. A quarter of the way from 0 to 8 gives the height 2.
TEST_F(ObjAnimBuild, TransitionFromItselfKeepsItsCurrentMorphPose) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = NewAnimation("a", e);
    QzObjectAnimation* to = NewAnimation("to", e);
    AddMorph(a, 0, 0, 2, false);
    AddMorph(a, 100, 8, 2, false);
    AddMorph(to, 0, 20, 2, false);
    a->CreateTransition(4, a, 0.25f, to, 0.0f, 0, 0);
    ASSERT_EQ(a->GetKeyBlock()->morphKeyCount, 2);
    EXPECT_TRUE(NearVector(a->GetMorphKey(0)[1], WyVector(0, 2, 0)));
    EXPECT_EQ(a->GetMorphKey(4)[1], WyVector(0, 20, 0));
    EXPECT_EQ(a->GetLength(), 4.0f);
}

// Here the target is the destination itself. Its end pose and its entity must be read before the
// transition resets them, or key 4 and e2 would be lost.
TEST_F(ObjAnimBuild, TransitionIntoItselfKeepsItsEntity) {
    Qz3dEntity* e1 = NewEntity("e1");
    Qz3dEntity* e2 = NewEntity("e2");
    QzObjectAnimation* from = Moving("from", e1, WyVector(10, 0, 0));
    QzObjectAnimation* a = Moving("a", e2, WyVector(0, 0, 20));
    a->CreateTransition(4, from, 1.0f, a, 1.0f, 0, 0);
    EXPECT_EQ(a->Get3dEntity(), e2);
    WyVector p;
    ASSERT_EQ(a->GetPositionKey(0, &p), QZ_OK);
    EXPECT_TRUE(NearVector(p, WyVector(10, 0, 0)));
    ASSERT_EQ(a->GetPositionKey(4, &p), QZ_OK);
    EXPECT_TRUE(NearVector(p, WyVector(0, 0, 20)));
    // Cloning itself keeps everything.
    a->Clone(a);
    // A self-clone that cleared the destination first would wipe the very keys it was about to
    // copy.
    EXPECT_EQ(a->GetKeyBlock()->positionKeyCount, 2);
    EXPECT_EQ(a->Get3dEntity(), e2);
}

// With a null source, the first morph key is read from the mesh of the target's entity: vertex 3
// is expected at its mesh position (3, 0, 0). The velocity argument of 1 still yields only two
// morph keys.
TEST_F(ObjAnimBuild, TransitionWithoutSourceStartsFromTheMesh) {
    Qz3dEntity* e = NewEntity();
    QzMesh* mesh = NewMesh(e, 4);
    const WyVector side(1, 0, 0);
    for (int i = 0; i < 4; ++i) mesh->SetVertexNormal(i, &side);
    QzObjectAnimation* to = NewAnimation("to", e);
    AddMorph(to, 0, 20, 4, true);
    QzObjectAnimation* t = NewAnimation("t");
    t->CreateTransition(6, nullptr, 0, to, 0, 1, 0);
    ASSERT_EQ(t->GetKeyBlock()->morphKeyCount, 2);
    EXPECT_EQ(t->GetMorphKey(0)[3], WyVector(3, 0, 0));
    EXPECT_EQ(t->GetMorphKey(6)[3], WyVector(0, 20, 0));
    ASSERT_NE(t->GetMorphKeyNormals(0), nullptr);
    // The looser tolerance allows for the precision lost when a normal is compressed.
    EXPECT_TRUE(NearVector(WyUncompressVector(t->GetMorphKeyNormals(0)[2]), side, 1e-3f));
    EXPECT_EQ(t->GetKeyBlock()->positionKeyCount, 0);
    // A prelit mesh's colours are not taken for normals.
    mesh->SetLitMode(WYMESH_PRELITMODE);
    // All bits are set in each colour, so a colour mistaken for a normal would show up as nonzero
    // angles. The key still gets a normal array, but with zero alpha and beta.
    for (int i = 0; i < 4; ++i) mesh->SetVertexColor(i, 0xFFFFFFFFu);
    t->CreateTransition(6, nullptr, 0, to, 0, 1, 0);
    ASSERT_NE(t->GetMorphKeyNormals(0), nullptr);
    EXPECT_EQ(t->GetMorphKeyNormals(0)[1].alpha, 0);
    EXPECT_EQ(t->GetMorphKeyNormals(0)[1].beta, 0);
}

// The merged animation gets a non-default factor, step and offset first, so that each copied or
// skipped value can be told apart from a fresh animation's.
TEST_F(ObjAnimBuild, CloneCopiesKeysAndSourcesAndKeepsTheMergedFlag) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Moving("a", e, WyVector(1, 2, 3));
    QzObjectAnimation* b = Moving("b", e, WyVector(4, 5, 6));
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    m->SetMergeFactor(0.3f);
    m->SetStep(0.4f);
    WyVector offset(1, 0, 0);
    m->Translate(&offset);
    QzObjectAnimation* c = NewAnimation("c");
    // A flag set on the destination beforehand must not survive, because the clone takes over the
    // flags of its source.
    c->SetFlags(QZOBJANIM_NOSCALE);
    c->Clone(m);
    EXPECT_TRUE(c->IsMerged());
    EXPECT_EQ(c->GetFlags(), QZOBJANIM_DEFAULT | QZOBJANIM_MERGED);
    EXPECT_EQ(c->GetFirstSource(), a);
    EXPECT_EQ(c->GetSecondSource(), b);
    EXPECT_EQ(c->GetMergeFactor(), 0.3f);
    EXPECT_FLOAT_EQ(c->GetCurrentStep(), 0.4f);
    EXPECT_EQ(c->Get3dEntity(), e);
    // The translation offset is not cloned: `c` keeps its own zero offset although `m` was moved
    // by (1, 0, 0).
    EXPECT_EQ(c->GetTranslationOffset(), WyVector(0, 0, 0));
    // A plain clone copies the keys and stays plain.
    QzObjectAnimation* d = NewAnimation("d");
    d->Clone(a);
    EXPECT_FALSE(d->IsMerged());
    WyVector p;
    EXPECT_EQ(d->GetPositionKey(10, &p), QZ_OK);
    EXPECT_EQ(p, WyVector(1, 2, 3));
    EXPECT_EQ(d->GetLength(), 10.0f);
    // Cloning from null empties the animation, dropping its length and its entity.
    d->Clone(nullptr);
    EXPECT_EQ(d->GetLength(), 0.0f);
    EXPECT_EQ(d->Get3dEntity(), nullptr);
}

// Each property is first moved away from its default, so a value that Clear skipped would be
// noticed. The offset alone is expected to outlive the call.
TEST_F(ObjAnimBuild, ClearResetsEverythingButTheOffsets) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Moving("a", e, WyVector(1, 2, 3));
    WyVector offset(0, 1, 0);
    a->Translate(&offset);
    a->SetFlags(0x7C);
    a->SetMergeFactor(0.9f);
    a->Clear();
    EXPECT_EQ(a->GetFlags(), QZOBJANIM_DEFAULT);
    EXPECT_EQ(a->GetMergeFactor(), 0.5f);
    EXPECT_EQ(a->GetLength(), 0.0f);
    EXPECT_EQ(a->Get3dEntity(), nullptr);
    EXPECT_EQ(a->GetTranslationOffset(), offset);
}

TEST_F(ObjAnimBuild, CreateCopyClonesIntoANewAnimation) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Moving("a", e, WyVector(1, 2, 3));
    QzObjectAnimation* b = Moving("b", e, WyVector(1, 2, 3));
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    char name[] = "copy";
    QzObject* out = nullptr;
    ASSERT_EQ(m->CreateCopy(name, &out), QZ_OK);
    ASSERT_NE(out, nullptr);
    // The class is checked before the static_cast, which does no checking of its own.
    ASSERT_EQ(out->GetClassID(), QZCID_OBJECTANIMATION);
    auto* copy = static_cast<QzObjectAnimation*>(out);
    EXPECT_STREQ(copy->GetName(), "copy");
    EXPECT_TRUE(copy->IsMerged());
    EXPECT_EQ(copy->GetFirstSource(), a);
    EXPECT_EQ(m->CreateCopy(name, nullptr), QZERR_INVALIDPARAMETER);
    // The output pointer must hold null on entry. One that already names an object is refused,
    // just as a missing output pointer is.
    QzObject* same = b;
    EXPECT_EQ(m->CreateCopy(name, &same), QZERR_INVALIDPARAMETER);
    QzCopyContext context;
    EXPECT_EQ(m->Copy(&context), QZ_OK);
}

TEST_F(ObjAnimBuild, NotificationsAboutNamedObjects) {
    Qz3dEntity* e = NewEntity();
    QzObjectAnimation* a = Moving("a", e, WyVector(1, 2, 3));
    QzObjectAnimation* b = Moving("b", nullptr, WyVector(1, 2, 3));
    QzObjectAnimation* m = a->CreateMergedAnimation(b);
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, e->GetID(), 0), 1);
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, a->GetID(), 0), 1);
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, b->GetID(), 0), 1);
    // Only the merged animation refers to its sources; `a` knows nothing of `b`, though both were
    // merged into `m`.
    EXPECT_EQ(a->Notify(QZNOTIFY_ISUSED, b->GetID(), 0), 0);
    const int base = 16 + static_cast<int>(std::strlen("a"));
    // The size is the key block's estimate plus 16, the name's length and 60. For the one-letter
    // name that makes 77 on top of the key block.
    EXPECT_EQ(a->Notify(QZNOTIFY_GETSIZE, 0, 0), a->GetKeyBlock()->GetMemoryEstimate() + base + 60);
    // The ID is saved now because `b` can't be asked for it once destroyed.
    const QZ_ID bId = b->GetID();
    QzDestroyObject(b);
    EXPECT_EQ(m->GetSecondSource(), nullptr);
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, bId, 0), 0);
    // Destroying `b` has cleared the second source, and a merged animation that lacks a source
    // refuses to step.
    EXPECT_EQ(m->SetStep(0.5f), QZERR_INVALIDANIMATION);
    // The deletion notice is sent by hand while the entity still exists, so this checks the
    // animation's own response: it lets go of the entity with that ID.
    m->Notify(QZNOTIFY_DELETE, e->GetID(), QZCID_3DENTITY);
    EXPECT_EQ(m->Get3dEntity(), nullptr);
    EXPECT_EQ(m->Notify(QZNOTIFY_CHECK, 0, 0), 0);
}

}  // namespace
}  // namespace objanimtest
