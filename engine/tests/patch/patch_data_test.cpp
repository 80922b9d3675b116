// Patch mesh data, notifications, copies and state chunks.
#include <cstring>

#include "PatchTestSupport.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzStateChunk.h"
#include "QzTestConsole.h"

namespace patchtest {
namespace {

// Exercises a patch mesh through its public calls: filling and resizing its arrays, changing its
// flags, saving it to state chunks, reading it back, copying and notifying it. The chunk tests
// take a saved or hand-written chunk, read it into a mesh and check what arrives, partly with
// ExpectSamePatches. Saving drops the source's tessellation, so a test that needs vertices or
// faces afterwards notes them first or calls BuildRenderMesh again. A hand-written chunk goes from
// StartWrite to CloseChunk before it is read, and the test that holds a chunk deletes it.
TEST_F(PatchTest, NewPatchMeshStartsEmptyWithAutomaticNormals) {
    QzPatchMesh* m = NewPatchMesh();
    EXPECT_EQ(m->GetClassID(), QZCID_PATCHMESH);
    EXPECT_EQ(m->GetPatchFlags(), QZPATCHMESH_AUTOSMOOTH);
    EXPECT_EQ(m->GetIterationCount(), 0);
    EXPECT_EQ(m->GetMaterial(), nullptr);
    EXPECT_EQ(m->GetVerts(), nullptr);
    EXPECT_EQ(m->GetPatches(), nullptr);
    EXPECT_EQ(m->GetPatchCount(), 0);
    EXPECT_EQ(m->GetPatchSM(0), 0u);
    EXPECT_EQ(m->FromMesh(nullptr), QZERR_NOTIMPLEMENTED);
    EXPECT_EQ(m->ToMesh(nullptr, 0), QZERR_NOTIMPLEMENTED);
    // Nothing to read: the output stays.
    WyVector v(1, 2, 3);
    m->GetVert(0, &v);
    ExpectNear(v, WyVector(1, 2, 3), 0);
}

TEST_F(PatchTest, VertexAndVectorArraysShareOneBlock) {
    QzPatchMesh* m = NewPatchMesh();
    m->SetVertVecCount(4, 0);
    EXPECT_NE(m->GetVerts(), nullptr);
    EXPECT_EQ(m->GetVecs(), nullptr);
    m->SetVertVecCount(4, 3);
    ASSERT_NE(m->GetVecs(), nullptr);
    // The vectors start right behind the vertices: with 4 vertices and 3 vectors, vector 0 is
    // element 4 of the block, and the modifier calls see all 7 as one run with a stride of 12
    // bytes.
    EXPECT_EQ(m->GetVecs(), m->GetVerts() + 4);
    for (int i = 0; i < 7; ++i) ExpectNear(m->GetVerts()[i], WyVector(0, 0, 0), 0);
    std::uint32_t stride = 0;
    EXPECT_EQ(m->GetModifierVertices(&stride), m->GetVerts());
    EXPECT_EQ(stride, 12u);
    EXPECT_EQ(m->GetModifierVertexCount(), 7);
    m->SetVertVecCount(0, 0);
    EXPECT_EQ(m->GetVerts(), nullptr);
    EXPECT_EQ(m->GetVertCount(), 0);

    // Indices outside the arrays change nothing.
    m->SetVertVecCount(2, 2);
    const WyVector p(5, 6, 7);
    // Because the arrays adjoin, an index that is off by one would hit the neighbour: vertex 2 of
    // 2 is the place of the first vector, vector -1 that of the last vertex, and vector 2 lies
    // past the end of the block.
    m->SetVert(2, &p);
    m->SetVec(-1, &p);
    m->SetVec(2, &p);
    for (int i = 0; i < 4; ++i) ExpectNear(m->GetVerts()[i], WyVector(0, 0, 0), 0);
    m->SetVec(1, &p);
    WyVector out;
    m->GetVec(1, &out);
    ExpectNear(out, p, 0);
    ExpectNear(m->GetVerts()[3], p, 0);
}

TEST_F(PatchTest, NewPatchArraysArePatchesInAllGroups) {
    QzPatchMesh* m = Make(TwoTriangles(0, 1, 2));
    // Patch 0 gets auxiliary points and has a group of its own first, so the loop below shows that
    // a new count resets existing patches too, not just the added ones.
    m->ComputePatchAux(0);
    ASSERT_NE(m->GetPatches()[0].aux, nullptr);
    m->SetPatchCount(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->GetPatchSM(i), 0xFFFFFFFFul);
        EXPECT_EQ(m->GetPatches()[i].aux, nullptr);
    }
    QzPatch p{};
    p.type = QZPATCH_TRI;
    p.aux = reinterpret_cast<WyVector*>(&p);  // a caller's pointer is never kept
    m->SetPatch(1, &p);
    EXPECT_EQ(m->GetPatches()[1].aux, nullptr);
    // There are only 3 patches, so the write is dropped and the read gives 0.
    m->SetPatchSM(5, 1);
    EXPECT_EQ(m->GetPatchSM(5), 0u);
}

TEST_F(PatchTest, ModifierMovesSetOrClearAutomaticNormals) {
    QzPatchMesh* m = Make(Quad(1));
    m->BuildRenderMesh();
    // The comparisons cover the whole flag word, so they also show that a move clears
    // QZPATCHMESH_BUILT. The rebuild between the two moves sets that bit again; without it the
    // second move would have nothing to clear.
    m->ModifierVertexMove(0, 1);
    EXPECT_EQ(m->GetPatchFlags(), 0u);
    m->BuildRenderMesh();
    m->ModifierVertexMove(1, 0);
    EXPECT_EQ(m->GetPatchFlags(), QZPATCHMESH_AUTOSMOOTH);
}

TEST_F(PatchTest, ClearEmptiesEverything) {
    QzPatchMesh* m = Make(TwoTriangles(1, 1, 2));
    m->SetTVCount(2);
    m->SetTVPatchCount(2);
    m->BuildRenderMesh();
    m->Clear();
    EXPECT_EQ(m->GetPatchFlags(), 0u);
    // Counts are not negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(m->GetVertCount() + m->GetVecCount() + m->GetPatchCount() + m->GetEdgeCount() + m->GetTVCount() +
                  m->GetTVPatchCount() + m->GetSplitVertexCount(),
              0);
    EXPECT_EQ(m->GetVerts(), nullptr);
    EXPECT_EQ(m->GetCornerTable(), nullptr);
}

// ---- chunks ----

QzPatchMesh* Textured(PatchTest*, QzPatchMesh* m) {
    m->SetTVCount(3);
    for (int i = 0; i < 3; ++i) m->SetTV(i, 0.5f * static_cast<float>(i), 1.0f - 0.25f * static_cast<float>(i));
    m->SetTVPatchCount(m->GetPatchCount());
    for (int p = 0; p < m->GetPatchCount(); ++p) {
        // The fourth index is the patch number, which makes the records differ between patches. It
        // stays within the 3 texture vertices for the two-patch meshes used here.
        QzTVPatch t{{0, 1, 2, p}};
        m->SetTVPatch(p, &t);
    }
    return m;
}

// Compares the stored data of two meshes, not their tessellation. The counts are asserted first
// because the byte comparisons take their lengths from `a` and would run past the arrays of a
// smaller `b`. A failed assertion leaves only this helper; the calling test goes on.
void ExpectSamePatches(QzPatchMesh* a, QzPatchMesh* b) {
    ASSERT_EQ(a->GetVertCount(), b->GetVertCount());
    ASSERT_EQ(a->GetVecCount(), b->GetVecCount());
    ASSERT_EQ(a->GetPatchCount(), b->GetPatchCount());
    ASSERT_EQ(a->GetEdgeCount(), b->GetEdgeCount());
    ASSERT_EQ(a->GetTVCount(), b->GetTVCount());
    ASSERT_EQ(a->GetTVPatchCount(), b->GetTVPatchCount());
    EXPECT_EQ(
        std::memcmp(a->GetVerts(), b->GetVerts(), 12u * static_cast<unsigned>(a->GetVertCount() + a->GetVecCount())),
        0);
    for (int p = 0; p < a->GetPatchCount(); ++p) {
        QzPatch x, y;
        a->GetPatch(p, &x);
        b->GetPatch(p, &y);
        // Each mesh has its own auxiliary points, so the pointers differ even between equal
        // patches and must stay out of the byte comparison.
        x.aux = y.aux = nullptr;
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << p;
        EXPECT_EQ(a->GetPatchSM(p), b->GetPatchSM(p)) << p;
    }
    EXPECT_EQ(std::memcmp(a->GetEdges(), b->GetEdges(), sizeof(QzPatchEdge) * static_cast<unsigned>(a->GetEdgeCount())),
              0);
    // Empty arrays are skipped because memcmp needs valid pointers even for a length of zero.
    if (a->GetTVCount()) {
        EXPECT_EQ(std::memcmp(a->GetTVs(), b->GetTVs(), 8u * static_cast<unsigned>(a->GetTVCount())), 0);
    }
    if (a->GetTVPatchCount()) {
        EXPECT_EQ(std::memcmp(a->GetTVPatches(), b->GetTVPatches(), 16u * static_cast<unsigned>(a->GetTVPatchCount())),
                  0);
    }
    EXPECT_EQ(a->GetIterationCount(), b->GetIterationCount());
}

TEST_F(PatchTest, ChunkRoundTripKeepsThePatchesAndRebuilds) {
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("clay"));
    // Two iterations put 2 points inside each side and 1 inside each triangle. Groups 1 and 6 have
    // no bit in common, so the shared side is split: 4 corners, 2 doubled corners, 6 side runs of
    // 2 points and 2 inner points make 20.
    QzPatchMesh* m = Textured(this, Make(TwoTriangles(2, 1, 6)));
    m->SetMaterial(material);
    m->BuildRenderMesh();
    // Disjoint groups: two split corners, a second run on the shared side.
    ASSERT_EQ(m->GetVertexCount(), 4 + 2 + 6 * 2 + 2 * 1);
    const int vertices = m->GetVertexCount();

    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetChunkClassID(), QZCID_PATCHMESH);
    // Saving leaves the tessellation to be rebuilt: the mesh part stored is
    // empty.
    EXPECT_EQ(m->GetVertexCount(), 0);
    EXPECT_FALSE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
    // So does the file chunk.
    m->BuildRenderMesh();
    ASSERT_EQ(m->GetVertexCount(), vertices);
    QzStateChunk* f = m->Save(nullptr, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(m->GetVertexCount(), 0);
    EXPECT_FALSE(m->GetPatchFlags() & QZPATCHMESH_BUILT);
    DeleteQzStateChunk(f);

    // Byte layout of the patch section: four words, then five arrays of
    // 12, 88, 24, 16 and 8-byte elements.
    c->StartRead();
    const int size = c->SeekIdentifierAndReturnSize(QZPATCHMESH_CHUNK_DATA);
    const int V = m->GetVertCount() + m->GetVecCount(), P = m->GetPatchCount(), E = m->GetEdgeCount();
    // Each array is preceded by 8 bytes: its length in bytes and its element count. With two
    // patches and three texture vertices, the patch, texture patch and texture vertex arrays take
    // 8 + 176, 8 + 32 and 8 + 24 bytes.
    EXPECT_EQ(size, 16 + (8 + 12 * V) + (8 + 88 * P) + (8 + 24 * E) + (8 + 16 * P) + (8 + 8 * 3));
    // Each read moves the chunk's position, so the reads must keep the stored order: flags,
    // material id, iteration count, vector count, points. The flags lack QZPATCHMESH_BUILT
    // although the mesh was built when SaveState was called.
    EXPECT_EQ(c->ReadDword(), QZPATCHMESH_AUTOSMOOTH);
    EXPECT_EQ(c->ReadObjectID(), static_cast<QzObject*>(material)->GetID());
    EXPECT_EQ(c->ReadInt(), 2);
    EXPECT_EQ(c->ReadInt(), m->GetVecCount());
    EXPECT_EQ(c->ReadDword(), 12u * static_cast<unsigned>(V));
    EXPECT_EQ(c->ReadInt(), V);
    EXPECT_EQ(c->SeekIdentifierAndReturnSize(QZPATCHMESH_CHUNK_SMOOTHING), 8 + 4 * P);

    QzPatchMesh* r = NewPatchMesh("read");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    ExpectSamePatches(m, r);
    EXPECT_EQ(r->GetMaterial(), material);
    EXPECT_EQ(r->GetPatchSM(1), 6ul);
    // Reading rebuilds at once.
    EXPECT_TRUE(r->GetPatchFlags() & QZPATCHMESH_BUILT);
    EXPECT_EQ(r->GetVertexCount(), vertices);
    // The source lost its tessellation in saving, so it is built again before points and faces are
    // compared.
    m->BuildRenderMesh();
    for (int i = 0; i < vertices; ++i) {
        WyVector a, b;
        m->GetVertexPosition(i, &a);
        r->GetVertexPosition(i, &b);
        ExpectNear(a, b, 0);
    }
    EXPECT_EQ(Faces(m), Faces(r));
    DeleteQzStateChunk(c);
}

TEST_F(PatchTest, StoredFlagsAlwaysComeBackWithAutomaticNormals) {
    QzPatchMesh* m = Make(Quad(1));
    m->SetPatchFlags(QZPATCHMESH_BUILT);
    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    ASSERT_NE(c, nullptr);
    QzPatchMesh* r = NewPatchMesh("read");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    // Bit 0x1 cleared on reading, then set again by the rebuild.
    EXPECT_EQ(r->GetPatchFlags(), QZPATCHMESH_AUTOSMOOTH | QZPATCHMESH_BUILT);
    // One iteration on a quad gives 4 corners, 1 point on each of the 4 sides and 1 inside. The 9
    // vertices show that the tessellation was really made and the flag not merely copied from the
    // chunk.
    EXPECT_EQ(r->GetVertexCount(), 9);
    DeleteQzStateChunk(c);
}

// A chunk holding only the patch section, written field by field.
QzStateChunk* HandMadeChunk(QzPatchMesh* m, std::uint32_t flags) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_PATCHMESH);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(QZPATCHMESH_CHUNK_DATA);
    c->WriteDword(flags);
    c->WriteObjectID(0);
    c->WriteInt(m->GetIterationCount());
    // The vertex count is not stored by itself: it is the number of points in the next array less
    // this vector count.
    c->WriteInt(m->GetVecCount());
    c->WriteArray(m->GetVertCount() + m->GetVecCount(), 12, m->GetVerts());
    // The patches are laid out word by word because the stored element has one 4-byte word for the
    // pointer, whatever a pointer takes in memory. One type, 4 corners, 8 side vectors, 4
    // interiors, 1 pointer word and 4 edges make 22 words, or 88 bytes.
    std::vector<std::uint32_t> words;
    for (int p = 0; p < m->GetPatchCount(); ++p) {
        QzPatch x;
        m->GetPatch(p, &x);
        words.push_back(static_cast<std::uint32_t>(x.type));
        for (int k = 0; k < 4; ++k) words.push_back(static_cast<std::uint32_t>(x.v[k]));
        for (int k = 0; k < 8; ++k) words.push_back(static_cast<std::uint32_t>(x.vec[k]));
        for (int k = 0; k < 4; ++k) words.push_back(static_cast<std::uint32_t>(x.interior[k]));
        words.push_back(0xDEADBEEFu);  // a stale pointer word from some writer
        for (int k = 0; k < 4; ++k) words.push_back(static_cast<std::uint32_t>(x.edge[k]));
    }
    c->WriteArray(m->GetPatchCount(), 88, words.data());
    c->WriteArray(m->GetEdgeCount(), 24, m->GetEdges());
    c->WriteArray(0, 16, nullptr);
    c->WriteArray(0, 8, nullptr);
    c->CloseChunk();
    return c;
}

TEST_F(PatchTest, ChunkWithoutSmoothingGroupsPutsEveryPatchInAllGroups) {
    // The source keeps its patches in separate groups, 1 and 2, which would give 12 vertices after
    // one iteration. The 9 expected further down therefore come from the default for a chunk
    // without groups.
    QzPatchMesh* m = Make(TwoTriangles(1, 1, 2));
    QzStateChunk* c = HandMadeChunk(m, 0);
    QzPatchMesh* r = NewPatchMesh("read");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetPatchSM(0), 0xFFFFFFFFul);
    EXPECT_EQ(r->GetPatchSM(1), 0xFFFFFFFFul);
    // The stored pointer word is never taken: the build made its own points.
    EXPECT_NE(r->GetPatches()[0].aux, reinterpret_cast<WyVector*>(std::uintptr_t{0xDEADBEEFu}));
    EXPECT_EQ(r->GetPatchFlags(), QZPATCHMESH_AUTOSMOOTH | QZPATCHMESH_BUILT);
    // All groups: the two patches share their side.
    EXPECT_EQ(r->GetVertexCount(), 9);
    DeleteQzStateChunk(c);
}

TEST_F(PatchTest, ChunkWithoutPatchesIsReportedAndChangesNothing) {
    struct Case {
        bool file;
        const char* text;
    };
    // Both texts begin with the mesh's name, "old", and Load adds an ending of its own. Both calls
    // still return QZ_OK, so a caller can't tell from the result that nothing was read.
    for (const Case& k : {Case{false, "old : Obsolete version of PatchMesh format"},
                          Case{true, "old : Obsolete version of PatchMesh format: Cannot Load"}}) {
        SCOPED_TRACE(k.text);
        QzPatchMesh* m = Make(Triangle(1), "old");
        QzStateChunk* c = CreateQzStateChunk(QZCID_PATCHMESH);
        c->StartWrite();
        c->WriteIdentifier(0x4000000);
        c->WriteInt(1);
        c->CloseChunk();
        // Created right before the read so that it records the lines of this case alone.
        qztest::Console console;
        EXPECT_EQ(k.file ? m->Load(c) : m->ReadState(c), QZ_OK);
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0], k.text);
        EXPECT_EQ(console.Beeps()[0], 1);
        EXPECT_EQ(m->GetPatchCount(), 1);
        EXPECT_EQ(m->GetVertCount(), 3);
        DeleteQzStateChunk(c);
    }
    EXPECT_EQ(NewPatchMesh()->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(NewPatchMesh()->Load(nullptr), QZERR_INVALIDPARAMETER);
}

TEST_F(PatchTest, ArraysOfTheWrongShapeAreRefusedOnReading) {
    QzPatchMesh* m = Make(Triangle(1));
    // A vectorCount of -1 stands for the mesh's real count, which is why the negative case uses
    // -3. A nonzero truncateWords selects a patch array that has a header but no data.
    struct Case {
        const char* what;
        int vectorCount;  // stored vector count
        int patchElementSize;
        int truncateWords;  // words cut off the section's end
    };
    for (const Case& k : {Case{"patches of 84 bytes", -1, 84, 0}, Case{"more vectors than points", 500, 88, 0},
                          Case{"negative vector count", -3, 88, 0}, Case{"section cut short", -1, 88, 40}}) {
        SCOPED_TRACE(k.what);
        QzStateChunk* c = CreateQzStateChunk(QZCID_PATCHMESH);
        c->StartWrite();
        c->SetDataVersion(1);
        c->WriteIdentifier(QZPATCHMESH_CHUNK_DATA);
        c->WriteDword(2);
        c->WriteObjectID(0);
        c->WriteInt(1);
        c->WriteInt(k.vectorCount == -1 ? m->GetVecCount() : k.vectorCount);
        const int points = m->GetVertCount() + m->GetVecCount();
        c->WriteArray(points, 12, m->GetVerts());
        // One element of either size fits in these 256 bytes.
        std::vector<std::uint32_t> zeros(64, 0);
        if (k.truncateWords) {
            // A length of 352 bytes and a count of 4 agree with each other, so only the end of the
            // section reveals that the elements are absent.
            c->WriteDword(88u * 4);  // declares four patches, holds none
            c->WriteDword(4);
        } else {
            c->WriteArray(1, k.patchElementSize, zeros.data());
        }
        if (!k.truncateWords) {
            c->WriteArray(m->GetEdgeCount(), 24, m->GetEdges());
            c->WriteArray(0, 16, nullptr);
            c->WriteArray(0, 8, nullptr);
        }
        c->CloseChunk();
        QzPatchMesh* r = NewPatchMesh("read");
        EXPECT_EQ(r->ReadState(c), QZ_OK);
        // What is refused depends on the faulty part. A bad patch array leaves the points read
        // before it in place, while a bad vector count costs the points but not the patch array
        // that follows them.
        if (k.vectorCount == -1) {
            EXPECT_EQ(r->GetVertCount() + r->GetVecCount(), points);
            EXPECT_EQ(r->GetPatchCount(), 0);
        } else {
            // Patches without their control points are kept but never built.
            EXPECT_EQ(r->GetVerts(), nullptr);
            EXPECT_EQ(r->GetPatchCount(), 1);
        }
        EXPECT_EQ(r->GetVertexCount(), 0);
        DeleteQzStateChunk(c);
    }
}

TEST_F(PatchTest, ShortPatchSectionReadsNoFurther) {
    // The section holds the flags only; the next section's words must not
    // be taken for the iteration count and arrays.
    QzStateChunk* c = CreateQzStateChunk(QZCID_PATCHMESH);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(QZPATCHMESH_CHUNK_DATA);
    c->WriteDword(0);
    c->WriteIdentifier(QZPATCHMESH_CHUNK_SMOOTHING);
    // Three groups for a mesh without patches: reading them must not bring patches into being, so
    // the counts stay 0.
    std::uint32_t groups[3] = {1, 2, 3};
    c->WriteArray(3, 4, groups);
    c->CloseChunk();
    QzPatchMesh* r = NewPatchMesh("short");
    EXPECT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetPatchFlags(), QZPATCHMESH_AUTOSMOOTH);
    EXPECT_EQ(r->GetIterationCount(), 0);
    EXPECT_EQ(r->GetVertCount() + r->GetVecCount() + r->GetPatchCount(), 0);
    DeleteQzStateChunk(c);

    // A section that ends right after the material still has its material.
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("short glaze"));
    c = CreateQzStateChunk(QZCID_PATCHMESH);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(QZPATCHMESH_CHUNK_DATA);
    c->WriteDword(0);
    c->WriteObjectID(static_cast<QzObject*>(material)->GetID());
    c->CloseChunk();
    EXPECT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetMaterial(), material);
    EXPECT_EQ(r->GetIterationCount(), 0);
    DeleteQzStateChunk(c);
}

TEST_F(PatchTest, CopiesGoThroughTheStateChunk) {
    QzPatchMesh* m = Textured(this, Make(TwoTriangles(1, 1, 2)));
    m->BuildRenderMesh();  // computes the interior vectors the copy will compute too
    // A null object asks CreateCopy to make the target and return it here. The refused calls below
    // pass an existing object, or no place for one.
    QzObject* copy = nullptr;
    ASSERT_EQ(m->CreateCopy(const_cast<char*>("copy"), &copy), QZ_OK);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClassID(), QZCID_PATCHMESH);
    auto* r = static_cast<QzPatchMesh*>(copy);
    ExpectSamePatches(m, r);
    EXPECT_STREQ(r->GetName(), "copy");
    // Groups 1 and 2 after one iteration give 4 corners, 2 doubled corners and 6 side runs of 1
    // point. The copy is thus already built, without a call to BuildRenderMesh.
    EXPECT_EQ(r->GetVertexCount(), 12);

    // A given target must be of a class derived from the patch mesh's.
    QzObject* same = NewPatchMesh("same");
    EXPECT_EQ(m->CreateCopy(const_cast<char*>("x"), &same), QZERR_INVALIDPARAMETER);
    QzObject* mesh = CreateQzMesh("mesh");
    EXPECT_EQ(m->CreateCopy(const_cast<char*>("x"), &mesh), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->CreateCopy(const_cast<char*>("x"), nullptr), QZERR_INVALIDPARAMETER);
    // Copying from nothing counts as success, unlike reading from a null chunk.
    EXPECT_EQ(m->Copy(nullptr), QZ_OK);
}

TEST_F(PatchTest, NotificationsAboutTheMaterialAndMemory) {
    QzMaterial* material = CreateQzMaterial(const_cast<char*>("wax"));
    QzMaterial* other = CreateQzMaterial(const_cast<char*>("other"));
    const QZ_ID id = static_cast<QzObject*>(material)->GetID();
    QzPatchMesh* m = Textured(this, Make(TwoTriangles(1, 1, 1)));
    m->SetMaterial(material);
    m->BuildRenderMesh();
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, id, 0), 1);
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, static_cast<QzObject*>(other)->GetID(), 0), 0);
    EXPECT_EQ(m->Notify(QZNOTIFY_ISUSED, 0x7FFFFF, 0), 0);

    // Expected on top of the QzMesh share: 12 bytes for each vertex and vector, 24 for each edge,
    // and the 2 texture patches and 3 texture vertices that Textured adds. A change to what the
    // mesh stores has to be carried over here.
    const int size = 12 * (m->GetVertCount() + m->GetVecCount() + 2 * m->GetEdgeCount()) + 16 * 2 + 8 * 3 + 92 * 2 + 80;
    EXPECT_EQ(m->Notify(QZNOTIFY_GETSIZE, 0, 0), m->QzMesh::Notify(QZNOTIFY_GETSIZE, 0, 0) + size);

    // Only the notice is sent; the material itself is not destroyed here. The mesh drops both its
    // reference and its built state, so the next build makes faces without that material.
    m->Notify(QZNOTIFY_DELETE, id, QZCID_MATERIAL);
    EXPECT_EQ(m->GetMaterial(), nullptr);
    EXPECT_FALSE(m->GetPatchFlags() & QZPATCHMESH_BUILT);

    // A material id that no longer resolves is dropped by a check.
    m->SetMaterial(other);
    m->BuildRenderMesh();
    QzDestroyObject(static_cast<QzObject*>(other));
    m->Notify(QZNOTIFY_CHECK, 0, 0);
    EXPECT_EQ(m->GetMaterial(), nullptr);
    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    c->StartRead();
    c->SeekIdentifier(QZPATCHMESH_CHUNK_DATA);
    // Skips the flags to reach the material id, which is 0 when there is no material.
    c->ReadDword();
    EXPECT_EQ(c->ReadObjectID(), 0u);
    DeleteQzStateChunk(c);
}

}  // namespace
}  // namespace patchtest
