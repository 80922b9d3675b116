// Curves and curve points: state chunks, file chunks and copies.
#include <cstring>
#include <string>
#include <vector>

#include "CurveIkTestSupport.h"
#include "Qz2/QzCurve.h"
#include "Qz2/QzCurvePoint.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzStateChunk.h"

namespace curveiktest {
namespace {

class CurveState : public EngineTest {
protected:
    // The first point is linear and the middle one has nonzero tension, continuity and bias, so a
    // copy or reload that loses one of these settings shows up in the values checked.
    QzCurve* Curve(const char* name) {
        QzCurve* c = CreateQzCurve(name);
        const WyVector at[] = {{0, 0, 0}, {4, 3, 0}, {8, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            std::string n = std::string(name) + "_p" + std::to_string(i);
            QzCurvePoint* p = CreateQzCurvePoint(n.c_str());
            p->SetPosition(at[i].x, at[i].y, at[i].z);
            c->AddControlPoint(p);
        }
        QzCurvePoint* mid = c->GetControlPoint(1);
        mid->SetTension(0.25f);
        mid->SetContinuity(-0.5f);
        mid->SetBias(0.125f);
        c->GetControlPoint(0)->SetLinear(1);
        return c;
    }
    // Compares length and sampled world positions, so two curves pass even when their points are
    // different objects. The ASSERT lines return only from this helper, not from the test that
    // calls it.
    static void ExpectSamePath(QzCurve* a, QzCurve* b) {
        EXPECT_NEAR(a->GetLength(), b->GetLength(), 1e-4f);
        for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) {
            WyVector pa, pb;
            ASSERT_EQ(a->GetPos(t, &pa, nullptr), QZ_OK);
            ASSERT_EQ(b->GetPos(t, &pb, nullptr), QZ_OK);
            ExpectNear(pb, pa.x, pa.y, pa.z, 1e-3f);
        }
    }
};

// Each identifier doubles as the save flag that writes it. The exception is 0xFF000000, a mask:
// any of its bits selects the block of point states, so 0x1000000 writes its own identifier and
// that block, while 0x800000 writes no point states.
constexpr std::uint32_t kCurveIds[] = {0x800000, 0x400000, 0x1000000, 0x2000000, 0xFF000000};
constexpr std::uint32_t kPointIds[] = {0x10000000, 0x20000000, 0x80000000, 0x40000000};

TEST_F(CurveState, SaveStateWritesExactlyTheFlaggedIdentifiers) {
    QzCurve* c = Curve("c");
    for (std::uint32_t flags : {0u, 0x800000u, 0x400000u, 0x1000000u, 0x2000000u, 0x1000000u | 0x400000u,
                                0x01000000u | 0x800000u, 0x10000000u}) {
        // The last value, 0x10000000, matches no single setting of the curve but lies inside the
        // mask, so of these identifiers only the point states are written.
        QzStateChunk* chunk = c->SaveState(flags);
        ASSERT_NE(chunk, nullptr);
        chunk->StartRead();
        for (std::uint32_t id : kCurveIds) {
            // The point-state block is selected by any bit of its mask.
            const bool want = id == 0xFF000000u ? (flags & id) != 0 : (flags & id) != 0;
            EXPECT_EQ(chunk->SeekIdentifier(id) != 0, want) << std::hex << flags << " " << id;
        }
        DeleteQzStateChunk(chunk);
    }
    QzCurvePoint* p = c->GetControlPoint(1);
    // A point has no such mask: each bit selects its own identifier, and 0xF0000000 selects all
    // four.
    for (std::uint32_t flags : {0u, 0x10000000u, 0x20000000u, 0x80000000u, 0x40000000u, 0xF0000000u}) {
        QzStateChunk* chunk = p->SaveState(flags);
        ASSERT_NE(chunk, nullptr);
        chunk->StartRead();
        for (std::uint32_t id : kPointIds)
            EXPECT_EQ(chunk->SeekIdentifier(id) != 0, (flags & id) != 0) << std::hex << flags << " " << id;
        DeleteQzStateChunk(chunk);
    }
    QzDestroyObject(c);
}

// The chunk refers to the points and holds their states too, so ReadState puts the removed point
// back as the same object and resets the middle point's settings and position. The last point is
// taken off the list but not destroyed, as it must still exist to be listed again.
TEST_F(CurveState, StateRoundTripRestoresSettingsAndPoints) {
    QzCurve* c = Curve("c");
    c->SetFittingCoeff(0.25f);
    c->SetStepCount(7);
    c->Close();
    QzCurvePoint* mid = c->GetControlPoint(1);
    const float length = c->GetLength();
    QzStateChunk* chunk = c->SaveState(0xFFFFFFFF);
    ASSERT_NE(chunk, nullptr);
    // Change everything the chunk holds.
    mid->SetTension(0.9f);
    mid->SetContinuity(0.0f);
    mid->SetBias(0.0f);
    mid->SetLinear(1);
    mid->SetPosition(50, 50, 50);
    c->SetFittingCoeff(0.0f);
    c->SetStepCount(3);
    c->Open();
    QzCurvePoint* last = c->GetControlPoint(2);
    c->RemoveControlPoint(last, 0);
    ASSERT_EQ(c->ReadState(chunk), QZ_OK);
    DeleteQzStateChunk(chunk);
    EXPECT_EQ(c->GetFittingCoeff(), 0.25f);
    EXPECT_EQ(c->GetStepCount(), 7);
    EXPECT_EQ(c->IsOpen(), 0);
    ASSERT_EQ(c->GetControlPointCount(), 3);
    EXPECT_EQ(c->GetControlPoint(2), last);
    EXPECT_EQ(mid->GetTension(), 0.25f);
    EXPECT_EQ(mid->GetContinuity(), -0.5f);
    EXPECT_EQ(mid->GetBias(), 0.125f);
    EXPECT_EQ(mid->IsLinear(), 0);
    WyVector at;
    mid->GetPosition(&at, c);
    ExpectNear(at, 4, 3, 0);
    // The length is compared after an explicit Update, which recomputes the path from the restored
    // settings.
    c->Update();
    EXPECT_NEAR(c->GetLength(), length, 1e-4f);
    EXPECT_EQ(c->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(c);
}

TEST_F(CurveState, PointChunkRoundTrip) {
    QzCurve* c = Curve("c");
    QzCurvePoint* p = c->GetControlPoint(1);
    // With the rule on, Update would overwrite the tangents set below.
    p->UseTCB(0);
    const WyVector f(1, 2, 3), s(4, 5, 6);
    p->SetTangents(&f, &s);
    c->Update();
    QzStateChunk* saved = p->Save(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    saved->StartRead();
    // Values come back in the order they were written: curve id, rule flag, linear flag, position.
    // The rule flag is inverted, 1 meaning that TCB is off.
    ASSERT_TRUE(saved->SeekIdentifier(0x10000000));
    EXPECT_EQ(saved->ReadObjectID(), c->GetID());
    EXPECT_EQ(saved->ReadDword(), 1u);  // not TCB
    EXPECT_EQ(saved->ReadDword(), 0u);  // not linear
    EXPECT_FLOAT_EQ(saved->ReadFloat(), 4.0f);
    EXPECT_FLOAT_EQ(saved->ReadFloat(), 3.0f);
    EXPECT_FLOAT_EQ(saved->ReadFloat(), 0.0f);
    ASSERT_TRUE(saved->SeekIdentifier(0x40000000));
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) EXPECT_EQ(saved->ReadFloat(), v);

    // Into a fresh point: the values, and the curve it belongs to.
    QzCurvePoint* q = CreateQzCurvePoint("q");
    // Load links q to c without any AddControlPoint call. Destroying c later leaves q alive and
    // only clears that link, while p, which c does list, has to be removed first to outlive the
    // curve.
    ASSERT_EQ(q->Load(saved), QZ_OK);
    EXPECT_EQ(q->GetCurve(), c);
    EXPECT_EQ(q->IsTCB(), 0);
    EXPECT_EQ(q->GetTension(), 0.25f);
    EXPECT_EQ(q->GetContinuity(), -0.5f);
    EXPECT_EQ(q->GetBias(), 0.125f);
    ExpectNear(q->GetCurvePosition(), 4, 3, 0);
    WyVector a, b;
    q->GetTangents(&a, &b);
    ExpectNear(a, 1, 2, 3);
    ExpectNear(b, 4, 5, 6);
    q->GetPosition(&a, nullptr);
    ExpectNear(a, 4, 3, 0);
    EXPECT_EQ(q->Load(nullptr), QZERR_INVALIDPARAMETER);
    DeleteQzStateChunk(saved);
    // The curve's deletion clears the point's curve.
    c->RemoveControlPoint(p, 1);
    QzDestroyObject(c);
    EXPECT_EQ(q->GetCurveId(), 0u);
    QzDestroyObject(q);
    QzDestroyObject(p);
}

TEST_F(CurveState, FileChunkRoundTripUpdatesTheCurve) {
    QzCurve* c = Curve("c");
    c->SetStepCount(9);
    c->SetFittingCoeff(0.5f);
    QzStateChunk* saved = c->Save(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    saved->StartRead();
    // A file chunk has no mesh list and no point states.
    EXPECT_FALSE(saved->SeekIdentifier(0x4000));
    EXPECT_FALSE(saved->SeekIdentifier(0xFF000000));
    ASSERT_TRUE(saved->SeekIdentifier(0x1000000));
    EXPECT_EQ(saved->ReadDword(), 9u);
    QzCurve* d = CreateQzCurve("d");
    ASSERT_EQ(d->Load(saved), QZ_OK);
    DeleteQzStateChunk(saved);
    EXPECT_EQ(d->GetStepCount(), 9);
    EXPECT_EQ(d->GetFittingCoeff(), 0.5f);
    ASSERT_EQ(d->GetControlPointCount(), 3);
    EXPECT_EQ(d->GetControlPoint(0), c->GetControlPoint(0));
    // Load recomputed the path from the shared points.
    EXPECT_NEAR(d->GetLength(), c->GetLength(), 1e-4f);
    EXPECT_EQ(d->Load(nullptr), QZERR_INVALIDPARAMETER);
    // d lists c's own points, and destroying a curve destroys its listed points, so d lets go of
    // them first.
    d->RemoveAllControlPoints();
    QzDestroyObject(d);
    QzDestroyObject(c);
}

// A null object behind the out pointer asks for a new curve. Its points are new objects too, named
// by their index as Point000 to Point002 and not after the source points. Their settings carry
// over, so both curves trace the same path.
TEST_F(CurveState, CreateCopyMakesNamedPointCopies) {
    QzCurve* c = Curve("c");
    c->SetStepCount(12);
    c->SetFittingCoeff(0.2f);
    c->Close();
    QzObject* out = nullptr;
    char name[] = "copy";
    ASSERT_EQ(c->CreateCopy(name, &out), QZ_OK);
    auto* d = static_cast<QzCurve*>(out);
    ASSERT_EQ(d->GetClassID(), QZCID_CURVE);
    EXPECT_EQ(d->GetStepCount(), 12);
    EXPECT_EQ(d->GetFittingCoeff(), 0.2f);
    EXPECT_EQ(d->IsOpen(), 0);
    ASSERT_EQ(d->GetControlPointCount(), 3);
    for (int k = 0; k < 3; ++k) {
        QzCurvePoint* p = d->GetControlPoint(k);
        EXPECT_NE(p, c->GetControlPoint(k));
        EXPECT_EQ(p->GetCurve(), d);
        char expected[16];
        std::snprintf(expected, sizeof expected, "Point%03d", k);
        EXPECT_STREQ(p->GetName(), expected);
    }
    EXPECT_EQ(d->GetControlPoint(1)->GetTension(), 0.25f);
    EXPECT_EQ(d->GetControlPoint(0)->IsLinear(), 1);
    ASSERT_NE(d->GetCurrentMesh(), nullptr);
    EXPECT_NE(d->GetCurrentMesh(), c->GetCurrentMesh());
    ExpectSamePath(c, d);
    // Class rules: an exact curve as target is refused, as is a null out.
    QzObject* exact = CreateQzCurve("exact");
    EXPECT_EQ(c->CreateCopy(name, &exact), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(c->CreateCopy(name, nullptr), QZERR_INVALIDPARAMETER);
    QzObject* pointOut = CreateQzCurvePoint("exactpoint");
    EXPECT_EQ(c->GetControlPoint(0)->CreateCopy(name, &pointOut), QZERR_INVALIDPARAMETER);
    QzDestroyObject(pointOut);
    QzDestroyObject(exact);
    QzDestroyObject(d);
    QzDestroyObject(c);
}

// The context starts with a null target, which Copy fills with the new curve. The callback lambda
// captures nothing and reaches its record through userData, so seen has to outlive the call.
TEST_F(CurveState, CopyThroughAContextKeepsTheControlPoints) {
    QzCurve* c = Curve("c");
    c->SetStepCount(6);
    struct Seen {
        int calls = 0;
        std::vector<QZ_CLASSID> classes;
    } seen;
    QzObject* target = nullptr;
    QzCopyContext ctx;
    ctx.target = &target;
    ctx.userData = &seen;
    ctx.callback = [](QzObject* source, std::uint32_t*, std::uint32_t*, void* data) {
        auto* s = static_cast<Seen*>(data);
        ++s->calls;
        s->classes.push_back(source->GetClassID());
    };
    ASSERT_EQ(c->Copy(&ctx), QZ_OK);
    auto* d = static_cast<QzCurve*>(target);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetClassID(), QZCID_CURVE);
    EXPECT_EQ(d->GetStepCount(), 6);
    ASSERT_EQ(d->GetControlPointCount(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NE(d->GetControlPoint(k), c->GetControlPoint(k));
        EXPECT_EQ(d->GetControlPoint(k)->GetCurve(), d);
    }
    EXPECT_EQ(d->GetControlPoint(1)->GetBias(), 0.125f);
    ExpectSamePath(c, d);
    // The callback ran once at the curve's level and once per point.
    EXPECT_EQ(seen.calls, 4);
    ASSERT_FALSE(seen.classes.empty());
    EXPECT_EQ(seen.classes[0], QZCID_CURVE);
    // The copy's line mesh is its own and is the only one it made.
    ASSERT_NE(d->GetCurrentMesh(), nullptr);
    EXPECT_NE(d->GetCurrentMesh(), c->GetCurrentMesh());
    // The id is kept because the pointer is dead once d is destroyed; a null lookup then shows
    // that the mesh went with its curve.
    const QZ_ID mesh = d->GetCurrentMesh()->GetID();
    QzDestroyObject(d);
    EXPECT_EQ(QzGetObject(mesh), nullptr);
    EXPECT_EQ(c->Copy(nullptr), QZERR_INVALIDPARAMETER);
    QzDestroyObject(c);
}

}  // namespace
}  // namespace curveiktest
