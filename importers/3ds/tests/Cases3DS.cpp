/*
 * Builds 3DS files in memory, as byte strings, for the importer's tests. Each file is put together
 * from the inside out: helpers of `w` make the inner chunks, these go into an editor section and
 * sometimes a keyframer section, and Main's Bytes() turns the tree into the string. One function
 * gives a well-formed scene with many kinds of record, another a named list of damaged files, and
 * the rest give plain meshes of a chosen size or number. The damaged cases reuse the rich scene,
 * the one-mesh wrapper and the small shapes below, so each departs from a sound file in a known
 * place.
 */
#include "Cases3DS.h"

#include <cmath>

namespace cases3ds {

namespace {

// A unit square at z = 0, its corners in order around the edge, so the faces {0, 1, 2} and {0, 2,
// 3} cover it and share the diagonal 0-2.
const std::vector<w::Vec3> kQuad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<w::Vec3> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

Chunk3DS Box() {
    // Vertex i + 4 lies straight above vertex i; the faces below rely on this order.
    const std::vector<w::Vec3> v = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // Two faces per side, the fourth number being the face's flags. BuildMesh reads bits 0 to 2 as
    // edges and mirrors them (6 becomes 3), and takes 0x0800 and 0x0008 as looping in u and v.
    // Both occur here, so the mesh gets the UV loop mode.
    const std::vector<w::Face> f = {{0, 2, 1, 7},      {0, 3, 2, 7},      {4, 5, 6, 7}, {4, 6, 7, 7},
                                    {0, 1, 5, 0x0803}, {0, 5, 4, 0x0805}, {2, 3, 7, 6}, {2, 7, 6, 1},
                                    {1, 2, 6, 0x0008}, {1, 6, 5, 2},      {0, 4, 7, 4}, {0, 7, 3, 3}};
    std::vector<w::UV> uv;
    // Takes x and y from -1..1 to 0..1, one mapping per vertex; z plays no part, so vertices 0 and
    // 4 both map to (0, 0).
    for (const w::Vec3& p : v) uv.push_back({(p.x + 1) / 2, (p.y + 1) / 2});
    // The smoothing values cover the three cases of BuildMesh's split: one group, none (face 10)
    // and several (face 11, value 5, groups 1 and 4). The passes make 23 vertices, and face 10
    // adds three of its own, giving 26. Face 11 ends with its group 1 vertices, which leaves two
    // from the group 4 pass unused; 24 remain once isolated vertices are deleted.
    return w::ObjectBlock(
        "box", {w::TriMesh({w::VertexList(v), w::Mappings(uv), w::Matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}),
                            w::FaceList(f, {w::FaceMaterial("wood", {0, 1, 2, 3, 4, 5}),
                                            w::FaceMaterial("paint", {6, 7, 8, 9, 10, 11}),
                                            w::Smoothings({1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 0, 5})}),
                            w::JointData({1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1})})});
}

}  // namespace

std::string RichScene() {
    // "wood" and "paint" must match the names in the face lists, since faces find their material
    // by name. Shading 1 makes "paint" flat, while 3 gives "wood" Gouraud. "plate" has no
    // smoothing groups, so its two faces get six vertices out of four.
    Chunk3DS editor = w::Editor(
        {Chunk3DS(0x3D3E).U32(3),  // a mesh version: unknown to the reader, skipped
         w::Material({w::MaterialName("wood"), w::AmbientColour({w::RgbByte(20, 10, 0), w::RgbByteGamma(30, 20, 10)}),
                      w::DiffuseColour({w::RgbByte(200, 120, 40), w::RgbByteGamma(210, 130, 50)}),
                      w::SpecularColour({w::RgbFloat(1, 1, 1)}), w::TransparencyPercent(10), w::Shading(3),
                      w::TextureMap("C:\\MAPS\\WOOD.BMP")}),
         w::Material({w::MaterialName("paint"), w::DiffuseColour({w::RgbFloat(0, 0.5f, 1)}), w::Shading(1),
                      w::TransparencyFloat(0)}),
         Box(),
         w::ObjectBlock("plate", {w::TriMesh({w::VertexList(kQuad), w::IdentityMatrix({0, 0, 2}),
                                              w::FaceList({{0, 1, 2}, {0, 2, 3}}, {w::FaceMaterial("paint", {0, 1})})}),
                                  w::Hidden()}),
         w::ObjectBlock("lamp", {w::Light({5, 5, 5}, {w::RgbByte(255, 240, 200)})}),
         w::ObjectBlock("eye", {w::Camera({0, -10, 3}, {0, 0, 0}, 35)}),
         w::BackgroundColour({w::RgbFloat(0.1f, 0.1f, 0.1f)})});
    // The second argument of NodeHeader is the parent's object number: "plate" and "$$$DUMMY" hang
    // under node 0, the box. In a key written out in full, each bit set in the flags stands for
    // one extra value before the key's own: 0x3F has six, 0x0001 has one.
    Chunk3DS keyframer = w::Keyframer(
        {w::Frames(0, 30),
         w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("box"), w::Pivot({0, 0, 0.5f}),
                        w::PositionTrack({w::PositionKey(0, {0, 0, 0}), w::PositionKey(15, {0, 2, 0}),
                                          w::PositionKey(30, {0, 4, 0})}),
                        w::RotationTrack({w::RotationKey(0, 0, {0, 0, 1}), w::RotationKey(15, 1.0f, {0, 0, 1}),
                                          w::Key{30, 0x3F, {0.12345f, 0, 0, 0, 1, 1.5f}, {0.5f, 1, 0, 0}}}),
                        w::ScaleTrack({w::Key{0, 0x0001, {0.5f}, {1, 1, 1}}, w::Key{30, 0, {}, {2, 2, 2}}})}),
         w::ObjectNode(
             {w::ObjectNumber(1), w::NodeHeader("plate", 0), w::PositionTrack({w::PositionKey(0, {0, 0, 2})})}),
         w::ObjectNode({w::ObjectNumber(2), w::NodeHeader("$$$DUMMY", 0),
                        w::RotationTrack({w::RotationKey(0, 0.2f, {1, 0, 0}), w::RotationKey(10, 0.2f, {1, 0, 0})})}),
         w::CameraNode({w::ObjectNumber(3), w::NodeHeader("eye"),
                        w::PositionTrack({w::PositionKey(0, {0, -10, 3}), w::PositionKey(30, {0, -12, 3})})}),
         w::ObjectNode({w::ObjectNumber(4), w::NodeHeader("lamp"),
                        w::PositionTrack({w::PositionKey(0, {5, 5, 5}), w::PositionKey(30, {5, 5, 8})})})});
    return w::Main({editor, keyframer}).Bytes();
}

// Wraps the given chunks as the only mesh, "one", beside a material "m"; face lists and nodes in
// the cases must use these names.
std::string OneMesh(std::initializer_list<Chunk3DS> meshChunks, std::initializer_list<Chunk3DS> keyframer) {
    Chunk3DS editor = w::Editor({w::Material({w::MaterialName("m")}), w::ObjectBlock("one", {w::TriMesh(meshChunks)})});
    // Without keyframer chunks the section is left out altogether, not written empty.
    if (keyframer.size() == 0) return w::Main({editor}).Bytes();
    return w::Main({editor, w::Keyframer(keyframer)}).Bytes();
}

std::vector<Damaged> DamagedFiles() {
    // Sound parts shared by the cases, so that the damage sits only in what a case adds or
    // changes.
    const Chunk3DS quad = w::VertexList(kQuad);
    const Chunk3DS faces = w::FaceList({{0, 1, 2}, {0, 2, 3}});
    // A track of two keys, one unit apart in y; the caller picks the frames.
    auto moves = [](std::uint32_t first, std::uint32_t last) {
        return w::PositionTrack({w::PositionKey(first, {0, 0, 0}), w::PositionKey(last, {0, 1, 0})});
    };
    std::vector<Damaged> cases;
    const std::string rich = RichScene();
    cases.push_back({"cut mid-chunk", rich.substr(0, rich.size() / 2)});
    // Every chunk that encloses the last byte, up to the main one, now claims one byte more than
    // there is.
    cases.push_back({"cut one byte short", rich.substr(0, rich.size() - 1)});
    // Added to a position in 32 bits, this length wraps round to one byte before the chunk's
    // start.
    cases.push_back(
        {"length 0xFFFFFFFF",
         w::Main({w::Editor({w::ObjectBlock("one", {w::TriMesh({quad, faces}).Length(0xFFFFFFFFu)})})}).Bytes()});
    // The smoothing chunk really takes 10 bytes, a six-byte header and one four-byte entry, but
    // claims 40.
    cases.push_back(
        {"a chunk longer than its parent", OneMesh({quad, w::FaceList({{0, 1, 2}}, {w::Smoothings({1}).Length(40)})})});
    // The faces use corners 0 to 3, which lie within the ten vertices present.
    cases.push_back({"vertex count 65535 with 10 present",
                     OneMesh({w::VertexList(std::vector<w::Vec3>(10, {1, 2, 3}), 65535), faces})});
    cases.push_back({"face count beyond the faces present", OneMesh({quad, w::FaceList({{0, 1, 2}}, {}, 3)})});
    cases.push_back({"mapping count beyond the mappings present", OneMesh({quad, w::Mappings({{0, 0}}, 4), faces})});
    // Written field by field, so that a count of 9 can stand before a single index.
    cases.push_back({"face material count beyond its indices",
                     OneMesh({quad, w::FaceList({{0, 1, 2}}, {Chunk3DS(0x4130).Name("m").U16(9).U16(0)})})});
    // With four vertices, BuildMesh drops the first face, as 500 is not below 4, and keeps the
    // second.
    cases.push_back({"corner 500 of 4 vertices", OneMesh({quad, w::FaceList({{0, 1, 500}, {0, 2, 3}})})});
    cases.push_back({"a face index beyond the faces",
                     OneMesh({quad, w::FaceList({{0, 1, 2}}, {w::FaceMaterial("m", {0, 9, 65535})})})});
    cases.push_back({"more smoothing entries than faces",
                     OneMesh({quad, w::FaceList({{0, 1, 2}}, {w::Smoothings({1, 2, 4, 8, 16})})})});
    cases.push_back({"a 300-byte map name without its zero",
                     w::Main({w::Editor({w::Material({w::MaterialName("m"), Chunk3DS(0xA200).Add(Chunk3DS(0xA300).Raw(
                                                                                std::string(300, 'W')))})})})
                         .Bytes()});
    // The letter N is 0x4E, so a header read from the leftover name gives a length of 0x4E4E4E4E.
    cases.push_back({"a 300-byte object name without its zero: the rest reads as a chunk past its parent",
                     w::Main({w::Editor({Chunk3DS(0x4000).Raw(std::string(300, 'N'))})}).Bytes()});
    // The two zero bytes after the only key are the start of a second one that is not there in
    // full.
    cases.push_back(
        {"key count 65535 in a 40-byte track",
         OneMesh(
             {quad, faces},
             {w::Frames(0, 10),
              w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("one"),
                             w::Track(0xB020, {w::PositionKey(0, {0, 0, 0})}, 65535).Raw(std::string(2, '\0'))})})});
    // Flags 0x3F announce six extra values, but two follow and the rotation itself is absent.
    cases.push_back(
        {"a key cut by the end of its track",
         OneMesh({quad, faces}, {w::Frames(0, 10), w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("one"),
                                                                  w::Track(0xB021, {w::Key{0, 0x3F, {1, 2}, {}}})})})});
    {
        // The frames run 0, 1, 2, 0, 1, 2 and so on: they step back after every third key, and
        // each of the three frames gets four keys. Frame 0 has x = 0, 3, 6 and 9.
        std::vector<w::Key> keys;
        for (std::uint32_t k = 0; k < 12; ++k) keys.push_back(w::PositionKey(k % 3, {static_cast<float>(k), 0, 0}));
        cases.push_back({"more keys than frames",
                         OneMesh({quad, faces},
                                 {w::Frames(0, 2),
                                  w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("one"), w::PositionTrack(keys)})})});
    }
    cases.push_back({"end before start",
                     OneMesh({quad, faces}, {w::Frames(10, 5), w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("one"),
                                                                              moves(5, 10)})})});
    // Read in file order, the keys come before the frame range is known.
    cases.push_back({"tracks before \"Frames\"",
                     OneMesh({quad, faces}, {w::ObjectNode({w::ObjectNumber(0), w::NodeHeader("one"), moves(0, 4)}),
                                             w::Frames(0, 10)})});
    cases.push_back({"a node name before any object number",
                     OneMesh({quad, faces}, {w::Frames(0, 10), w::ObjectNode({w::NodeHeader("one"), moves(0, 4)})})});
    cases.push_back({"40-byte \"App Data\"", OneMesh({quad, faces, Chunk3DS(0x8000).Raw(std::string(34, 'J'))})});
    // Only one word follows the marker, while Joint reads as far as word 41 of the joint data.
    cases.push_back({"\"App Data\" marked as joints but too short",
                     OneMesh({quad, faces, Chunk3DS(0x8000).Raw(std::string(50, 'x')).Raw("JOINTDATA").U32(3)})});
    // BuildNode divides 2400 by the lens, so at 0 it sets no field of view.
    cases.push_back(
        {"lens 0", w::Main({w::Editor({w::ObjectBlock("eye", {w::Camera({0, 0, 0}, {0, 1, 0}, 0)})})}).Bytes()});
    cases.push_back(
        {"a camera block cut by the end of the file",
         w::Main({w::Editor({w::ObjectBlock("eye", {Chunk3DS(0x4700).Raw(std::string(60, '\0'))})})}).Bytes()});
    cases.push_back(
        {"a colour sub-chunk longer than its colour",
         w::Main(
             {w::Editor({w::Material({w::MaterialName("m"), w::DiffuseColour({w::RgbByte(1, 2, 3).Length(200)})})})})
             .Bytes()});
    {
        // Containers nested deeper than any scene does.
        Chunk3DS deep = w::Main({});
        // Each round wraps all that came before in one more container, so the inner main chunk
        // ends up 100 containers down.
        for (int i = 0; i < 100; ++i) deep = Chunk3DS(0x3D3D).Add(deep);
        cases.push_back({"containers nested 100 deep", w::Main({deep}).Bytes()});
    }
    cases.push_back({"junk after the main chunk, shorter than a header", w::Main({}).Bytes() + "abc"});
    // A length of 0 is less than the header itself, and stepping on by it would never advance. The
    // second vertex list stands after that point.
    cases.push_back({"zero length ends the level", OneMesh({quad, faces, Chunk3DS(0x1234).Length(0), quad})});
    return cases;
}

// Makes (columns + 1) * (rows + 1) vertices and two faces per cell: 2 by 1 gives 6 vertices and 4
// faces. Both arguments must be at least 1, as the mappings divide by them, and the vertex indices
// must fit 16 bits.
GridMesh MakeGrid(int columns, int rows) {
    GridMesh g;
    const int across = columns + 1;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            g.vertices.push_back(
                {static_cast<float>(x), static_cast<float>(y), std::sin(0.3f * x) * std::cos(0.2f * y)});
            g.mappings.push_back({static_cast<float>(x) / columns, static_cast<float>(y) / rows});
        }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // The cell's first corner; vertices are stored row by row. With 2 columns, cell (1, 0)
            // has i = 1 and a = 3, so its faces are {1, 2, 4} and {2, 5, 4}.
            const auto i = static_cast<std::uint16_t>(y * across + x);
            const auto a = static_cast<std::uint16_t>(across);
            g.faces.push_back({i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + a)});
            g.faces.push_back({static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + a + 1),
                               static_cast<std::uint16_t>(i + a)});
        }
    return g;
}

std::string GridFile(const GridMesh& g) {
    std::vector<std::uint16_t> all(g.faces.size());
    // Face numbers are 16-bit in the material's list, which bounds the size of grid this can
    // write.
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<std::uint16_t>(k);
    // All faces share group 1, so BuildMesh's split gives one vertex per grid vertex and adds
    // none.
    Chunk3DS faces =
        w::FaceList(g.faces, {w::FaceMaterial("m", all), w::Smoothings(std::vector<std::uint32_t>(g.faces.size(), 1))});
    Chunk3DS mesh = w::TriMesh({w::VertexList(g.vertices), w::Mappings(g.mappings), w::IdentityMatrix(), faces});
    return w::Main({w::Editor({w::Material({w::MaterialName("m")}), w::ObjectBlock("grid", {mesh})})}).Bytes();
}

std::string SameNamedObjects(int count, const std::string& name) {
    // The objects are alike in name and shape, so only their order in the file tells them apart; a
    // count of 0 leaves the editor section empty.
    Chunk3DS editor(0x3D3D);
    for (int i = 0; i < count; ++i)
        editor.Add(w::ObjectBlock(
            name, {w::TriMesh({w::VertexList(kTriangle), w::IdentityMatrix(), w::FaceList({{0, 1, 2}})})}));
    return w::Main({editor}).Bytes();
}

}  // namespace cases3ds
