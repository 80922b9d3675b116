// The engine started on the OpenGL render engine for one 3DS import test,
// and helpers that write a 3DS file with the test writer and import it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "QzTestEngine.h"
#include "Reader3DS.h"
#include "zelktest/TestSupport.h"
#include "zelktest/Writer3DS.h"

namespace import3ds {

using zelktest::Chunk3DS;
namespace w = zelktest::w3ds;

// The plainest mesh: one triangle in the XY plane.
inline const std::vector<w::Vec3> kTri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A whole 3DS file: "Main" holding an editor section with the given
// chunks, and the keyframer section when one is given.
std::string Scene(std::initializer_list<Chunk3DS> editor);
std::string Scene(std::initializer_list<Chunk3DS> editor, const Chunk3DS& keyframer);

// A mesh object: a triangle list over the vertices with the identity
// matrix; `extra` chunks go into the mesh after the faces.
Chunk3DS MeshObject(const std::string& name, const std::vector<w::Vec3>& vertices, const std::vector<w::Face>& faces,
                    std::initializer_list<Chunk3DS> faceChunks = {}, std::initializer_list<Chunk3DS> extra = {});

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Started()) << "the OpenGL render engine could not be bound"; }

    // Writes the file into the test's folder and answers its path.
    std::string Write(const std::string& bytes, const std::string& name = "scene.3ds");
    // Imports the bytes written as `name`; the reader stays for the
    // records until the next import.
    int Import(const std::string& bytes, std::uint32_t flags, QzCharacter* character = nullptr,
               const std::string& name = "scene.3ds");

    const Reader3DS& reader() const { return *reader_; }
    const Node3DS& node(int i) const { return reader_->Nodes().at(static_cast<std::size_t>(i)); }
    // The imported objects in the order the import gave them.
    std::vector<QzObject*> Objects();
    // The first imported object of the class (derived classes too) with
    // the name (any name when null).
    QzObject* Find(QZ_CLASSID cid, const char* name = nullptr);
    template <typename T>
    T* Get(QZ_CLASSID cid, const char* name = nullptr) {
        return static_cast<T*>(Find(cid, name));
    }
    // How many live objects of exactly this name and class (derived too)
    // the engine holds.
    static int CountNamed(QZ_CLASSID cid, const char* name);

    qztest::Engine engine_;
    zelktest::TempDir dir_;
    QzObjectArray objects_;
    std::unique_ptr<Reader3DS> reader_;
};

}  // namespace import3ds
