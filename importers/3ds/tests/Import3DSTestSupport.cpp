/*
 * Puts 3DS bytes built in memory through the reader for the import tests. Import has Write store
 * them in the test's folder, loads that path with a new reader and gathers the results in
 * objects_, which Find searches through Objects. CountNamed asks the engine instead of objects_.
 */
#include "Import3DSTestSupport.h"

#include "Qz2/QzClassTable.h"

namespace import3ds {

std::string Scene(std::initializer_list<Chunk3DS> editor) { return w::Main({w::Editor(editor)}).Bytes(); }

std::string Scene(std::initializer_list<Chunk3DS> editor, const Chunk3DS& keyframer) {
    return w::Main({w::Editor(editor), keyframer}).Bytes();
}

Chunk3DS MeshObject(const std::string& name, const std::vector<w::Vec3>& vertices, const std::vector<w::Face>& faces,
                    std::initializer_list<Chunk3DS> faceChunks, std::initializer_list<Chunk3DS> extra) {
    Chunk3DS mesh = w::TriMesh({w::VertexList(vertices), w::IdentityMatrix(), w::FaceList(faces, faceChunks)});
    mesh.Add(extra);
    return w::ObjectBlock(name, {mesh});
}

std::string ImportTest::Write(const std::string& bytes, const std::string& name) {
    const std::string path = (dir_ / name).string();
    // A failed write is recorded but does not stop the test, as ASSERT_TRUE needs a void function.
    EXPECT_TRUE(zelktest::WriteFile(path, bytes));
    return path;
}

int ImportTest::Import(const std::string& bytes, std::uint32_t flags, QzCharacter* character, const std::string& name) {
    // Replacing the reader destroys the previous one, so references got from node() do not outlive
    // the next import.
    reader_ = std::make_unique<Reader3DS>(Write(bytes, name).c_str());
    return reader_->Load(&objects_, flags, character);
}

std::vector<QzObject*> ImportTest::Objects() {
    std::vector<QzObject*> all;
    for (int i = 0; i < objects_.GetCount(); ++i) all.push_back(objects_.PositionFind(i));
    return all;
}

QzObject* ImportTest::Find(QZ_CLASSID cid, const char* name) {
    // An unnamed object matches only when name is null; std::string must not be built from a null
    // pointer.
    for (QzObject* o : Objects())
        if (o && QzIsChildClassOf(o, cid) && (!name || (o->GetName() && std::string(o->GetName()) == name))) return o;
    return nullptr;
}

int ImportTest::CountNamed(QZ_CLASSID cid, const char* name) {
    QzObjectArray all;
    QzGetObjectListByType(cid, &all, 1);
    int n = 0;
    for (int i = 0; i < all.GetCount(); ++i) {
        QzObject* o = all.PositionFind(i);
        n += o && o->GetName() && std::string(o->GetName()) == name;
    }
    return n;
}

}  // namespace import3ds
