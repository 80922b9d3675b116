// The ".x" import/export plug-in the layout asks for at start-up, as the
// engine calls it: what it declares, the meshes a file gives, the files it
// refuses, and the text it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzErrors.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzPlugin.h"
#include "QzTestPlugin.h"
#include "QzTestEngine.h"
#include "WyVector.h"
#include "sys/module.h"
#include "zelktest/TestSupport.h"

namespace {

// The plug-in under test.
struct Plugin : qztest::LoaderPlugin {
    Plugin() : LoaderPlugin(std::string(ZELK_PLUGINS_DIR) + "/ZelkXMesh.so") {}
};

// The members are destroyed in reverse order, so the plug-in goes before the engine it was loaded
// for.
class XMeshPlugin : public ::testing::Test {
protected:
    // Stops a test before it calls through an entry point the plug-in did not supply.
    void SetUp() override {
        ASSERT_TRUE(engine_.Started());
        ASSERT_TRUE(plugin_.Complete());
    }
    std::string Write(const std::string& text, const std::string& name = "mesh.x") {
        const std::string path = (dir_ / name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Rewrites the same mesh.x on each call and hands back the plug-in's own status. The path is a
    // local, non-const string because the loader is given a writable pointer.
    int Load(const std::string& text, QzObjectArray* objects) {
        std::string path = Write(text);
        return plugin_.load(path.data(), objects, 0, nullptr);
    }
    // Walks the array with its own cursor, moving it to the end. The cast is unchecked, so the
    // array must hold nothing but meshes.
    static std::vector<QzMesh*> Meshes(QzObjectArray* objects) {
        std::vector<QzMesh*> out;
        for (objects->Reset(); !objects->EndOfList(); objects->Next())
            out.push_back(static_cast<QzMesh*>(objects->GetData()));
        return out;
    }

    qztest::Engine engine_;
    zelktest::TempDir dir_;
    Plugin plugin_;
};

// Covers a name with a space, a blank line between blocks, negative and fractional numbers, and
// face indices that start again from 0 in each block.
constexpr char kTwoMeshes[] =
    "zelkmesh 1\n"
    "mesh floor tile\n"
    "v 0 0 0\n"
    "v 2 0 0\n"
    "v 0 3 0\n"
    "v 2 3 0\n"
    "f 0 1 2\n"
    "f 1 3 2\n"
    "end\n"
    "\n"
    "mesh post\n"
    "v 0.5 -1.25 4\n"
    "v 1 1 1\n"
    "v 0 0 7\n"
    "f 2 0 1\n"
    "end\n";

TEST_F(XMeshPlugin, DeclaresItselfTheReaderOfXFiles) {
    EXPECT_EQ(plugin_.declare(nullptr), QZERR_INVALIDPARAMETER);
    QzLoadSavePluginInfo info;
    // Filled with a non-zero pattern so that the two zero words checked below must have been
    // written by the plug-in, not left over.
    std::memset(&info, 0x7F, sizeof info);
    ASSERT_EQ(plugin_.declare(&info), QZ_OK);
    EXPECT_STREQ(info.extensions, ".x");
    EXPECT_STREQ(info.description, "Zelk Mesh Text File (*.x)");
    EXPECT_STREQ(info.readerName, "Zelk X Mesh Loader");
    EXPECT_EQ(info.word1, 0u);
    EXPECT_EQ(info.word2, 0u);
    EXPECT_EQ(plugin_.version(), 0x24091999u);
}

// The two blocks differ in their point and face counts, so data put in the wrong mesh would show.
TEST_F(XMeshPlugin, LoadGivesOneMeshPerBlockWithItsPointsFacesAndNormals) {
    QzObjectArray objects;
    ASSERT_EQ(Load(kTwoMeshes, &objects), QZ_OK);
    const std::vector<QzMesh*> meshes = Meshes(&objects);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_STREQ(meshes[0]->GetName(), "floor tile");
    EXPECT_STREQ(meshes[1]->GetName(), "post");
    ASSERT_EQ(meshes[0]->GetVertexCount(), 4);
    ASSERT_EQ(meshes[1]->GetVertexCount(), 3);
    WyVector p;
    // Point 3 is the block's last line, "v 2 3 0", so a lost or shifted point is caught.
    meshes[0]->GetVertexPosition(3, &p);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_EQ(p.y, 3.0f);
    EXPECT_EQ(p.z, 0.0f);
    meshes[1]->GetVertexPosition(0, &p);
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(p.y, -1.25f);
    EXPECT_EQ(p.z, 4.0f);
    ASSERT_EQ(meshes[0]->GetFaceCount(), 2);
    ASSERT_EQ(meshes[1]->GetFaceCount(), 1);
    // Starting from -1, which is no valid index, shows up an output that was never filled in.
    int a = -1, b = -1, c = -1;
    meshes[0]->GetFaceVertexIndex(1, &a, &b, &c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 2);
    // The file says "f 2 0 1"; the corners must keep that order, since sorting or rotating them
    // would change what is saved back.
    meshes[1]->GetFaceVertexIndex(0, &a, &b, &c);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    // The floor lies in the z = 0 plane: its faces and points face along z.
    WyVector n;
    meshes[0]->GetFaceNormal(1, &n);
    // The absolute value accepts a normal to either side of the plane, leaving the sign convention
    // open.
    EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-5f);
    meshes[0]->GetVertexNormal(3, &n);
    EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-5f);
}

// Loading is all or nothing: a fault anywhere gives an error and an empty array, even when sound
// lines came before it.
TEST_F(XMeshPlugin, AFileNotWhollyWellFormedGivesNothing) {
    struct Case {
        const char* what;
        const char* text;
    };
    // The index cases have three points, so 0 to 2 are valid. Both 3 and -1 are tried in each of
    // the three corners, because a check that missed one corner would pass the others.
    const Case cases[] = {
        {"no header", "mesh a\nv 0 0 0\nend\n"},
        {"another header", "zelkmesh 2\nmesh a\nend\n"},
        {"a block left open", "zelkmesh 1\nmesh a\nv 0 0 0\n"},
        {"a block in a block", "zelkmesh 1\nmesh a\nmesh b\nend\nend\n"},
        {"a point outside a block", "zelkmesh 1\nv 0 0 0\n"},
        {"a face outside a block", "zelkmesh 1\nf 0 0 0\n"},
        {"an end outside a block", "zelkmesh 1\nend\n"},
        {"a point short of a number", "zelkmesh 1\nmesh a\nv 0 0\nend\n"},
        {"a face short of an index", "zelkmesh 1\nmesh a\nv 0 0 0\nf 0 0\nend\n"},
        {"an index past the points", "zelkmesh 1\nmesh a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 3\nend\n"},
        {"an index past the points, first", "zelkmesh 1\nmesh a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 3 1 2\nend\n"},
        {"an index past the points, second", "zelkmesh 1\nmesh a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 3 2\nend\n"},
        {"a negative index", "zelkmesh 1\nmesh a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 -1 2\nend\n"},
        {"a negative first index", "zelkmesh 1\nmesh a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 1 2\nend\n"},
        {"a negative last index", "zelkmesh 1\nmesh a\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 -1\nend\n"},
        {"an unknown line", "zelkmesh 1\nmesh a\nq 1\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new array for each case, so the count below speaks for that file alone.
        QzObjectArray objects;
        EXPECT_EQ(Load(c.text, &objects), QZERR_INVALIDFILE);
        EXPECT_EQ(objects.GetCount(), 0);
    }
    QzObjectArray objects;
    // A file that does not exist gives the same error as a malformed one.
    std::string missing = (dir_ / "none.x").string();
    EXPECT_EQ(plugin_.load(missing.data(), &objects, 0, nullptr), QZERR_INVALIDFILE);
    EXPECT_EQ(plugin_.load(nullptr, &objects, 0, nullptr), QZERR_INVALIDPARAMETER);
    // The file is missing here too, yet the null array decides the answer: arguments are checked
    // before the file's absence is reported.
    EXPECT_EQ(plugin_.load(missing.data(), nullptr, 0, nullptr), QZERR_INVALIDPARAMETER);
}

// A round trip: the meshes come from the loader and the text written must match what was loaded,
// apart from the blank line between blocks.
TEST_F(XMeshPlugin, SaveWritesEveryMeshAndSkipsOtherObjects) {
    QzObjectArray loaded;
    ASSERT_EQ(Load(kTwoMeshes, &loaded), QZ_OK);
    const std::vector<QzMesh*> meshes = Meshes(&loaded);
    ASSERT_EQ(meshes.size(), 2u);
    char materialName[] = "paint";
    QzObjectArray objects;
    objects.InsertRear(meshes[0]);
    // Placed between the meshes, so a writer that stopped at the first other object would lose the
    // second mesh.
    objects.InsertRear(CreateQzMaterial(materialName));
    objects.InsertRear(meshes[1]);
    std::string path = (dir_ / "out.x").string();
    ASSERT_EQ(plugin_.save(path.data(), &objects, 0, nullptr), QZ_OK);
    // Compared whole, which also fixes the number format: 2 is written as "2", not "2.000000", and
    // -1.25 keeps its digits.
    EXPECT_EQ(Read(path),
              "zelkmesh 1\n"
              "mesh floor tile\n"
              "v 0 0 0\nv 2 0 0\nv 0 3 0\nv 2 3 0\n"
              "f 0 1 2\nf 1 3 2\n"
              "end\n"
              "mesh post\n"
              "v 0.5 -1.25 4\nv 1 1 1\nv 0 0 7\n"
              "f 2 0 1\n"
              "end\n");
    EXPECT_EQ(plugin_.save(nullptr, &objects, 0, nullptr), QZERR_INVALIDPARAMETER);
    EXPECT_EQ(plugin_.save(path.data(), nullptr, 0, nullptr), QZERR_INVALIDPARAMETER);
    // The parent folder does not exist, so the file cannot be created; the save must report that
    // and not answer QZ_OK.
    std::string unwritable = (dir_ / "no-such-folder" / "out.x").string();
    EXPECT_EQ(plugin_.save(unwritable.data(), &objects, 0, nullptr), QZERR_INVALIDFILE);
}

}  // namespace
