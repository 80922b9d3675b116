// Damaged 3DS files: the walk goes as far as the file does and the import
// answers 0 with what it recognised. A list shorter than its count keeps
// the count, the entries its chunk does not hold left zero; a face list cut
// short has no sub-chunks read. The fuzzer runs the same harness; its seeds
// are the corpus below.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Cases3DS.h"
#include "Fuzz3DS.h"
#include "Import3DSTestSupport.h"

namespace import3ds {
namespace {

class Damaged3DS : public ImportTest {};

fuzz3ds::Outcome ImportAll(const std::string& bytes) {
    return fuzz3ds::ImportBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Every value differs from zero, so that an entry read from the file is
// told apart from one left blank.
const std::vector<w::Vec3> kMarkedQuad = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
const std::vector<w::UV> kMarkedMapping = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
const std::vector<w::Face> kMarkedFaces = {{0, 1, 2, 1}, {0, 2, 3, 2}};

// A material, the mesh object "one" made of `mesh`, then the light "lamp".
std::string LampScene(const Chunk3DS& mesh) {
    return w::Main({w::Editor({w::Material({w::MaterialName("m")}), w::ObjectBlock("one", {mesh}),
                               w::ObjectBlock("lamp", {w::Light({1, 2, 3})})})})
        .Bytes();
}

Chunk3DS SoundMesh(const Chunk3DS& vertices = w::VertexList(kMarkedQuad)) {
    return w::TriMesh(
        {vertices, w::Mappings(kMarkedMapping), w::FaceList(kMarkedFaces, {w::FaceMaterial("m", {0, 1})})});
}

// The sound scene cut `into` bytes after the start of `chunk`.
std::string CutInto(const Chunk3DS& chunk, std::size_t into) {
    const std::string whole = LampScene(SoundMesh());
    const std::size_t at = whole.find(chunk.Bytes());
    EXPECT_NE(at, std::string::npos);
    return whole.substr(0, at + into);
}

// A list of the node "one": its length, and how many leading entries hold
// the file's values (the rest must be zero).
struct List {
    int count;
    int read;
};

struct Recognised {
    const char* what;
    std::string bytes;
    std::size_t nodes, materials;
    List vertices, mappings, faces;  // of the node "one", when there is one
    int named;                       // faces of "one" that "Face material" named
};

void ExpectList(const char* list, int count, const List& expected, const std::function<bool(int)>& holdsValues) {
    SCOPED_TRACE(list);
    EXPECT_EQ(count, expected.count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(holdsValues(i), i < expected.read) << "entry " << i;
}

TEST_F(Damaged3DS, WhatTheWalkRecognisesIsImported) {
    const List none{0, 0}, quad{4, 4};
    const Chunk3DS vertexList = w::VertexList(kMarkedQuad);
    const Chunk3DS mappings = w::Mappings(kMarkedMapping);
    const Chunk3DS faceList = w::FaceList(kMarkedFaces, {w::FaceMaterial("m", {0, 1})});
    const Chunk3DS lamp = w::ObjectBlock("lamp", {w::Light({1, 2, 3})});
    // Past its parent: the vertex list claims the rest of the object and
    // the lamp after it.
    Chunk3DS tooLongVertices = w::VertexList(kMarkedQuad);
    tooLongVertices.Length(tooLongVertices.ComputedLength() + lamp.ComputedLength() + 40);
    const Chunk3DS tooLong = w::TriMesh({mappings, faceList, tooLongVertices});
    const std::string whole = LampScene(SoundMesh());
    Chunk3DS longMain(0x4D4D);
    longMain.Raw(whole.substr(6)).Length(static_cast<std::uint32_t>(whole.size() + 1000));

    const Recognised cases[] = {
        {"the sound scene", whole, 2, 1, quad, quad, {2, 2}, 2},
        {"cut in the main chunk's header", whole.substr(0, 3), 0, 0, none, none, none, 0},
        {"cut in the object's name", CutInto(w::ObjectBlock("one", {SoundMesh()}), 7), 0, 1, none, none, none, 0},
        {"cut after two vertices and a half", CutInto(vertexList, 8 + 2 * 12 + 5), 1, 1, {4, 2}, none, none, 0},
        {"cut after a mapping and a half", CutInto(mappings, 8 + 8 + 3), 1, 1, quad, {4, 1}, none, 0},
        {"cut after a face and a byte: the face material is not read",
         CutInto(faceList, 8 + 8 + 1),
         1,
         1,
         quad,
         quad,
         {2, 1},
         0},
        {"cut in the light's position", CutInto(lamp, lamp.ComputedLength() - 5), 1, 1, quad, quad, {2, 2}, 2},
        {"main longer than the file", longMain.Bytes(), 2, 1, quad, quad, {2, 2}, 2},
        {"a vertex list longer than its parent", LampScene(tooLong), 2, 1, quad, quad, {2, 2}, 2},
        {"a mesh of length 0xFFFFFFFF", LampScene(SoundMesh().Length(0xFFFFFFFFu)), 2, 1, quad, quad, {2, 2}, 2},
        {"vertex count 65535 with 4 present",
         LampScene(SoundMesh(w::VertexList(kMarkedQuad, 65535))),
         2,
         1,
         {65535, 4},
         quad,
         {2, 2},
         2},
        {"face count 5 with 2 present",
         LampScene(w::TriMesh({vertexList, mappings, w::FaceList(kMarkedFaces, {}, 5)})),
         2,
         1,
         quad,
         quad,
         {5, 2},
         0},
        {"mapping count 9 with 4 present",
         LampScene(w::TriMesh({vertexList, w::Mappings(kMarkedMapping, 9), faceList})),
         2,
         1,
         quad,
         {9, 4},
         {2, 2},
         2},
    };
    for (const Recognised& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Import(c.bytes, 0x03), 0);
        EXPECT_EQ(reader().Nodes().size(), c.nodes);
        EXPECT_EQ(reader().Materials().size(), c.materials);
        if (c.nodes == 0) continue;
        const Node3DS& one = node(0);
        EXPECT_STREQ(one.name, "one");
        ExpectList("vertices", one.vertexCount, c.vertices, [&](int i) {
            const float* p = &one.vertices[3 * static_cast<std::size_t>(i)];
            return p[0] != 0 || p[1] != 0 || p[2] != 0;
        });
        ExpectList("mappings", static_cast<int>(one.u.size()), c.mappings, [&](int i) {
            return one.u[static_cast<std::size_t>(i)] != 0 || one.v[static_cast<std::size_t>(i)] != 0;
        });
        ExpectList("faces", one.faceCount, c.faces, [&](int i) {
            const Face3DS& f = one.faces[static_cast<std::size_t>(i)];
            return f.flags != 0 || f.corners[0] != 0 || f.corners[1] != 0 || f.corners[2] != 0;
        });
        int named = 0;
        for (int f = 0; f < one.faceCount; ++f) named += one.FaceMaterial(static_cast<std::size_t>(f))[0] != 0;
        EXPECT_EQ(named, c.named);
        if (c.nodes > 1) {
            EXPECT_TRUE(node(1).light);
        }
        // What was recognised was built: the mesh object with its mesh.
        EXPECT_NE(Find(QZCID_3DOBJECT, "one"), nullptr);
    }
}

TEST_F(Damaged3DS, ATrackCutShortKeepsTheKeysBeforeTheCut) {
    const std::vector<w::Key> keys = {w::PositionKey(0, {1, 1, 1}), w::PositionKey(5, {2, 2, 2})};
    const std::string file = cases3ds::OneMesh(
        {w::VertexList(kMarkedQuad), w::FaceList(kMarkedFaces)},
        {w::Frames(0, 10), w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("one"), w::Track(0xB020, keys, 65535)})});
    ASSERT_EQ(Import(file, 0x03), 0);
    ASSERT_EQ(reader().Nodes().size(), 1u);
    EXPECT_EQ(node(0).positionKeys.size(), 2u);
    EXPECT_TRUE(node(0).animated);
}

TEST_F(Damaged3DS, ManyShortListsGetZerosForOneListAtMost) {
    // Each mesh announces 65,535 vertices and faces and holds none.
    Chunk3DS editor(0x3D3D);
    for (int i = 0; i < 40; ++i)
        editor.Add(w::ObjectBlock("short", {w::TriMesh({w::VertexList({}, 65535), w::FaceList({}, {}, 65535)})}));
    ASSERT_EQ(Import(w::Main({editor}).Bytes(), 0x03), 0);
    ASSERT_EQ(reader().Nodes().size(), 40u);
    std::int64_t entries = 0;
    for (const Node3DS& n : reader().Nodes()) entries += n.vertexCount + n.faceCount;
    EXPECT_EQ(node(0).vertexCount, 65535) << "a list cut short keeps its count";
    EXPECT_LE(entries, kBlankEntries3DS);
}

TEST_F(Damaged3DS, EveryFileWithOneDefectImports) {
    for (const cases3ds::Damaged& c : cases3ds::DamagedFiles()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ImportAll(c.bytes).result, 0);
    }
}

TEST_F(Damaged3DS, TheSoundSceneImportsInEveryMode) {
    const fuzz3ds::Outcome outcome = ImportAll(cases3ds::RichScene());
    EXPECT_EQ(outcome.result, 0);
    // Materials, the box and plate with their meshes, the light, the
    // camera and its target, the dummy, the character, the animations.
    EXPECT_GT(outcome.created, 12);
}

TEST_F(Damaged3DS, EveryCutOfTheSoundSceneImportsWhatItHolds) {
    const std::string rich = cases3ds::RichScene();
    auto records = [](const std::string& bytes) {
        Reader3DS r("mem/scene.3ds", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        r.ReadAll();
        return r.Nodes().size() + r.Materials().size();
    };
    const std::size_t all = records(rich);
    std::size_t before = 0;
    for (std::size_t length = 0; length <= rich.size(); length += 7) {
        const std::string cut = rich.substr(0, length);
        EXPECT_EQ(ImportAll(cut).result, length == 0 ? -1 : 0) << length;
        // A longer piece of the file holds every record a shorter one does.
        const std::size_t now = length ? records(cut) : 0;
        EXPECT_GE(now, before) << length;
        EXPECT_LE(now, all) << length;
        before = now;
    }
    EXPECT_GT(before, 0u);
}

TEST_F(Damaged3DS, FuzzerCorpusRegression) {
    const std::filesystem::path corpus = ZELK_3DS_CORPUS_DIR;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        const std::string bytes = zelktest::ReadFile(entry.path());
        const fuzz3ds::Outcome outcome = ImportAll(bytes);
        EXPECT_EQ(outcome.result, bytes.empty() ? -1 : 0) << entry.path().filename();
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace import3ds
