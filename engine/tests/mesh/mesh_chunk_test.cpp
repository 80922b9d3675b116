// Mesh state and file chunks.
#include <cstring>

#include "MeshTestSupport.h"
#include "Qz2/QzStateChunk.h"

namespace meshtest {
namespace {

// Words of the section after `id` (its identifier excluded).
int SectionWords(QzStateChunk* c, std::uint32_t id) {
    // Goes back to the start of the chunk, so sections can be asked for in any order. The size
    // comes in bytes, and a section that is absent gives 0.
    c->StartRead();
    return c->SeekIdentifierAndReturnSize(id) / 4;
}

TEST_F(MeshTest, VertexRecordsFollowTheLitMode) {
    struct Case {
        WYMESH_LITMODE mode;
        int wordsPerVertex;
    };
    // Each mode stores only what it uses, so the vertex size differs. With one word for the count,
    // four vertices take 1 + 4 * 8 = 33 words when lit and 1 + 4 * 7 = 29 when prelit.
    for (const Case& k : {Case{WYMESH_LITMODE_LIT, 8}, Case{WYMESH_PRELITMODE, 7}}) {
        SCOPED_TRACE(k.wordsPerVertex);
        QzMesh* m = NewMesh();
        m->SetLitMode(k.mode);
        ASSERT_EQ(m->SetVertexCount(4), QZ_OK);
        for (int i = 0; i < 4; ++i) {
            WyVector p(static_cast<float>(i), 1.5f, -2.0f), n(0, 0, 1);
            m->SetVertexPosition(i, &p);
            if (k.mode == WYMESH_LITMODE_LIT)
                m->SetVertexNormal(i, &n);
            else
                m->SetVertexColor(i, 0xFF00FF00u + static_cast<std::uint32_t>(i));
            m->SetVertexTextureCoordinates(i, 0.25f * static_cast<float>(i), 0.75f);
        }
        QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetChunkClassID(), QZCID_MESH);
        EXPECT_EQ(SectionWords(c, QZMESH_CHUNK_VERTICES), 1 + 4 * k.wordsPerVertex);
        // Read back into a mesh of the other mode: the stored flags come first.
        QzMesh* r = NewMesh("read");
        // The opposite mode makes the test strict: if the records were read before the mode was
        // switched, they would be cut at the wrong length.
        r->SetLitMode(k.mode == WYMESH_PRELITMODE ? WYMESH_LITMODE_LIT : WYMESH_PRELITMODE);
        ASSERT_EQ(r->ReadState(c), QZ_OK);
        EXPECT_EQ(r->GetLitMode(), k.mode);
        ASSERT_EQ(r->GetVertexCount(), 4);
        for (int i = 0; i < 4; ++i) {
            WyVector p;
            r->GetVertexPosition(i, &p);
            EXPECT_EQ(p.x, static_cast<float>(i));
            EXPECT_EQ(p.z, -2.0f);
            float u, v;
            r->GetVertexTextureCoordinates(i, &u, &v);
            EXPECT_EQ(u, 0.25f * static_cast<float>(i));
            if (k.mode == WYMESH_PRELITMODE)
                EXPECT_EQ(r->GetVertexColor(i), 0xFF00FF00u + static_cast<std::uint32_t>(i));
            else {
                r->GetVertexNormal(i, &p);
                EXPECT_EQ(p.z, 1.0f);
            }
        }
        DeleteQzStateChunk(c);
    }
}

TEST_F(MeshTest, FacesLinesAndFlagsRoundTrip) {
    QzMesh* m = NewMesh();
    MakeCube(m);
    // Uses the top bit of a 16-bit value, so flags that came back signed or narrowed would not
    // compare equal.
    m->SetFaceEdgeFlags(3, 0x8005);
    m->SetWrapMode(WYTEXTURE_WRAPMODE_UVLOOP);
    QzStateChunk* c = m->SaveState(0xFFFFFFFFu);
    ASSERT_NE(c, nullptr);
    QzMesh* r = NewMesh("read");
    ASSERT_EQ(r->ReadState(c), QZ_OK);
    EXPECT_EQ(r->GetWrapMode(), WYTEXTURE_WRAPMODE_UVLOOP);
    ASSERT_EQ(r->GetFaceCount(), 12);
    for (int f = 0; f < 12; ++f) {
        int a, b, cc, x, y, z;
        m->GetFaceVertexIndex(f, &a, &b, &cc);
        r->GetFaceVertexIndex(f, &x, &y, &z);
        EXPECT_EQ(a, x);
        EXPECT_EQ(b, y);
        EXPECT_EQ(cc, z);
    }
    EXPECT_EQ(r->GetFaceEdgeFlags(3), 0x8005);
    WyVector n;
    // Face 0 of the cube is 0, 2, 1 on the side where z is -1, and its winding points outwards, to
    // -z.
    r->GetFaceNormal(0, &n);
    EXPECT_NEAR(n.z, -1.0f, 1e-5f) << "face normals are rebuilt on reading";
    DeleteQzStateChunk(c);

    // Lines travel only in line mode.
    QzMesh* l = NewMesh("lines");
    ASSERT_EQ(l->SetVertexCount(4), QZ_OK);
    l->SetLineMode(1);
    ASSERT_EQ(l->SetLineCount(3), QZ_OK);
    l->CreateLineStrip(0, 3, 0);
    c = l->SaveState(0xFFFFFFFFu);
    EXPECT_EQ(SectionWords(c, QZMESH_CHUNK_LINES), 2 + 3);
    QzMesh* lr = NewMesh("lines read");
    ASSERT_EQ(lr->ReadState(c), QZ_OK);
    ASSERT_EQ(lr->GetLineCount(), 3);
    int a = -1, b = -1;
    lr->GetLine(2, &a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    DeleteQzStateChunk(c);
}

TEST_F(MeshTest, ForcedTransparencyTravelsInStateChunksOnly) {
    QzMesh* m = NewMesh();
    m->SetTransparent(1);
    // The weights have a count of their own; this mesh has no vertices at all.
    m->SetVertexWeightsCount(2);
    m->SetVertexWeight(1, 0.5f);
    QzStateChunk* state = m->SaveState(0xFFFFFFFFu);
    QzStateChunk* file = m->Save(nullptr, 0xFFFFFFFFu);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(SectionWords(state, QZMESH_CHUNK_WEIGHTS), 0) << "weights are saved in files only";
    QzMesh* a = NewMesh("a");
    QzMesh* b = NewMesh("b");
    // The state chunk goes through ReadState and the file chunk through Load, each the counterpart
    // of the call that wrote it.
    ASSERT_EQ(a->ReadState(state), QZ_OK);
    ASSERT_EQ(b->Load(file), QZ_OK);
    EXPECT_NE(a->IsTransparent(), 0u);
    EXPECT_EQ(b->IsTransparent(), 0u);
    EXPECT_EQ(a->GetVertexWeightsCount(), 0);
    ASSERT_EQ(b->GetVertexWeightsCount(), 2);
    EXPECT_EQ(b->GetVertexWeight(1), 0.5f);
    DeleteQzStateChunk(state);
    DeleteQzStateChunk(file);
}

TEST_F(MeshTest, NullChunkIsRefused) {
    QzMesh* m = NewMesh();
    EXPECT_EQ(m->ReadState(nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(m->Load(nullptr), QZERR_INVALIDPARAMETER);
}

// Builds a mesh chunk by hand: `vertices` vertices (lit form), then the
// given face section words.
QzStateChunk* HandChunk(int vertices, std::initializer_list<std::uint32_t> faceWords) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_MESH);
    c->StartWrite();
    c->SetDataVersion(1);
    c->WriteIdentifier(QZMESH_CHUNK_FLAGS);
    c->WriteDword(0x0A);
    // The faces come ahead of the vertices, yet their indices are checked against the vertex
    // count. The reader therefore has to find sections by identifier and not by their order here.
    c->WriteIdentifier(QZMESH_CHUNK_FACES);
    for (std::uint32_t w : faceWords) c->WriteDword(w);
    c->WriteIdentifier(QZMESH_CHUNK_VERTICES);
    c->WriteInt(vertices);
    // Eight words for each lit vertex, all zero: only counts and indices matter to the cases
    // below.
    for (int i = 0; i < vertices * 8; ++i) c->WriteFloat(0.0f);
    c->CloseChunk();
    return c;
}

TEST_F(MeshTest, BadFaceSectionsAreRefused) {
    struct Case {
        const char* what;
        // Only refers to the words listed in cases; they live as long as that array, so a Case
        // must not be kept beyond it.
        std::initializer_list<std::uint32_t> words;
        bool good;
    };
    // Face count, group count, then per group: material, n, n x (word 0, word 1).
    const Case cases[] = {
        {"valid", {1, 1, 0, 1, 0x00010000u, 0x00000002u}, true},
        {"index past the vertices", {1, 1, 0, 1, 0x00010000u, 0x00000003u}, false},
        {"group longer than the faces", {1, 1, 0, 2, 0x00010000u, 0x00000002u, 0, 0}, false},
        {"groups shorter than the faces", {2, 1, 0, 1, 0x00010000u, 0x00000002u}, false},
        {"negative group size", {1, 1, 0, 0xFFFFFFFFu}, false},
    };
    // Each chunk has three vertices, so 2 is the last valid index and 3 the first refused one. The
    // word 0x00010000 holds the 16-bit indices 0 and 1. The other cases make the group sizes
    // disagree with the face count, or give 0xFFFFFFFF, which is -1 when read as signed.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QzStateChunk* c = HandChunk(3, k.words);
        QzMesh* m = NewMesh();
        QZERROR r = m->ReadState(c);
        if (k.good) {
            EXPECT_EQ(r, QZ_OK);
            EXPECT_EQ(m->GetFaceCount(), 1);
        } else {
            EXPECT_NE(r, QZ_OK);
            EXPECT_EQ(m->GetFaceCount(), 0);
        }
        // Refusing the faces does not cost the mesh its vertices: all three are there in every
        // case.
        EXPECT_EQ(m->GetVertexCount(), 3);
        DeleteQzStateChunk(c);
    }
}

TEST_F(MeshTest, ReadsDataVersionZero) {
    QzStateChunk* c = CreateQzStateChunk(QZCID_MESH);
    c->StartWrite();
    c->SetDataVersion(0);
    c->WriteIdentifier(QZMESH_CHUNK_FLAGS);
    c->WriteDword(0x0A | 0x400 | 0x80);  // line mode, prelit
    c->WriteIdentifier(QZMESH_CHUNK_VERTICES);
    c->WriteInt(3);
    for (int i = 0; i < 3; ++i) {
        // Version 0 writes one fixed record of ten words whatever the mode: position, normal, two
        // colours and texture coordinates. A prelit mesh has to step over the normal to reach its
        // colours.
        const WyVector p(static_cast<float>(i), 2.0f, 3.0f), n(0, 0, 1);
        c->WriteBuffer(sizeof p, &p);
        c->WriteBuffer(sizeof n, &n);
        c->WriteDword(0xFF000000u + static_cast<std::uint32_t>(i));
        c->WriteDword(0x80000010u + static_cast<std::uint32_t>(i));
        c->WriteFloat(0.5f * static_cast<float>(i));
        c->WriteFloat(1.0f);
    }
    c->WriteIdentifier(QZMESH_CHUNK_FACES);
    c->WriteInt(1);
    // Faces are unpacked in this version: a full word for each index, then one for the edge flags,
    // here 7, and an object ID after them.
    for (std::uint32_t w : {0u, 1u, 2u, 7u}) c->WriteDword(w);
    c->WriteObjectID(0);
    c->WriteIdentifier(QZMESH_CHUNK_LINES);
    c->WriteInt(2);
    for (std::uint32_t w : {0u, 1u, 1u, 2u}) c->WriteDword(w);
    c->CloseChunk();

    QzMesh* m = NewMesh();
    ASSERT_EQ(m->ReadState(c), QZ_OK);
    ASSERT_EQ(m->GetVertexCount(), 3);
    for (int i = 0; i < 3; ++i) {
        WyVector p;
        m->GetVertexPosition(i, &p);
        EXPECT_EQ(p.x, static_cast<float>(i));
        EXPECT_EQ(p.z, 3.0f);
        EXPECT_EQ(m->GetVertexColor(i), 0xFF000000u + static_cast<std::uint32_t>(i))
            << "a prelit mesh keeps its colours over the stored normals";
        EXPECT_EQ(m->GetVertexSpecularColor(i), 0x80000010u + static_cast<std::uint32_t>(i));
        float u, v;
        m->GetVertexTextureCoordinates(i, &u, &v);
        EXPECT_EQ(u, 0.5f * static_cast<float>(i));
    }
    ASSERT_EQ(m->GetFaceCount(), 1);
    EXPECT_EQ(m->GetFaceEdgeFlags(0), 7);
    ASSERT_EQ(m->GetLineCount(), 2);
    int a = -1, b = -1;
    m->GetLine(1, &a, &b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    DeleteQzStateChunk(c);
}

TEST_F(MeshTest, LinesPastTheVerticesAreRefused) {
    struct Case {
        std::uint16_t first, second;
        bool good;
    };
    // With three vertices, 2 is the last valid index and 3 is one too many. The bad index stands
    // once at each end of the line, so checking just one of them would not pass.
    for (const Case& k : {Case{0, 2, true}, Case{0, 3, false}, Case{3, 0, false}}) {
        SCOPED_TRACE(testing::Message() << k.first << "-" << k.second);
        QzMesh* src = NewMesh("src");
        ASSERT_EQ(src->SetVertexCount(3), QZ_OK);
        src->SetLineMode(1);
        ASSERT_EQ(src->SetLineCount(1), QZ_OK);
        src->SetLine(0, k.first, k.second);  // the setter stores what it is given
        QzStateChunk* c = src->SaveState(0xFFFFFFFFu);
        QzMesh* m = NewMesh();
        QZERROR r = m->ReadState(c);
        EXPECT_EQ(r == QZ_OK, k.good);
        // A refused section must also leave no line behind, besides returning an error.
        EXPECT_EQ(m->GetLineCount(), k.good ? 1 : 0);
        DeleteQzStateChunk(c);
    }
}

}  // namespace
}  // namespace meshtest
