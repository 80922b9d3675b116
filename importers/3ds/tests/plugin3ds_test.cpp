// The plug-in as the engine sees it: its four entry points, and the
// engine's load by file name reaching it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Import3DSTestSupport.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "QzTestPlugin.h"
#include "sys/module.h"

namespace import3ds {
namespace {

// The plug-in under test.
struct Plugin : qztest::LoaderPlugin {
    // The library is loaded from the folder the build passes in. Each test asserts Complete()
    // before it calls an entry point through this object.
    Plugin() : LoaderPlugin(std::string(ZELK_PLUGINS_DIR) + "/Kastorin.so") {}
};

// The one face names no material, so an import with flag 0x02 yields three objects: the 3D object,
// its mesh and the default material.
const std::string kTriangle = Scene({MeshObject("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}})});

TEST(Plugin3DS, DeclaresItselfAsTheReaderOf3dsFiles) {
    Plugin plugin;
    ASSERT_TRUE(plugin.Complete());
    EXPECT_EQ(plugin.declare(nullptr), -1);
    QzLoadSavePluginInfo info;
    // The filler makes untouched bytes recognisable: whatever still reads 0x7F after the call was
    // not written by the plug-in.
    std::memset(&info, 0x7F, sizeof info);
    ASSERT_EQ(plugin.declare(&info), 0);
    // The record is read as the bytes a file would hold.
    const auto* record = reinterpret_cast<const std::uint8_t*>(&info);
    // The texts start 256 bytes apart, at 0, 256, 512 and 768, which puts the first number at 4 x
    // 256 = 1024. A change in the record's layout would fail here.
    auto text = [&](int at) { return std::string(reinterpret_cast<const char*>(record + at)); };
    auto word = [&](int at) {
        std::uint32_t v;
        std::memcpy(&v, record + at, 4);
        return v;
    };
    EXPECT_EQ(text(0), ".3ds");
    EXPECT_EQ(text(256), "3d Studio File (*.3ds)");
    EXPECT_EQ(text(512), "Quendral Autodesk 3DS File Loader v1.0");
    EXPECT_EQ(word(1024), 4096u);
    EXPECT_EQ(word(1028), 2u);
    EXPECT_EQ(record[768], 0x7F) << "the DLL path is the engine's to fill";
    EXPECT_EQ(plugin.version(), 0x24091999u);
}

TEST(Plugin3DS, SavingIsNotImplemented) {
    Plugin plugin;
    ASSERT_TRUE(plugin.Complete());
    QzObjectArray objects;
    std::string out = "out.3ds";
    // The answer is the same with usable arguments and with nulls, so it does not depend on what
    // is passed.
    EXPECT_EQ(plugin.save(out.data(), &objects, 0, nullptr), -7);
    EXPECT_EQ(plugin.save(nullptr, nullptr, 0, nullptr), -7);
}

class PluginLoad3DS : public ImportTest {};

TEST_F(PluginLoad3DS, RefusalsAndFilesWithNothingInThem) {
    Plugin plugin;
    ASSERT_TRUE(plugin.Complete());
    struct Case {
        const char* what;
        const char* name;   // null: no file name
        const char* bytes;  // null: the file is not written
        std::size_t size;
        bool array;
        int result;
    };
    // Sizes are given explicitly because the main chunk contains zero bytes and would be cut as a
    // C string. Its 6 bytes are a bare header: identifier 0x4D4D, then length 6. An empty file is
    // refused with -1, but three bytes, too few for a header, load as a file with nothing in it.
    const Case cases[] = {
        {"null file name", nullptr, "", 0, true, -1},
        {"null array", "a.3ds", "\x4D\x4D\x06\x00\x00\x00", 6, false, -1},
        {"missing file", "missing.3ds", nullptr, 0, true, -1},
        {"empty file", "empty.3ds", "", 0, true, -1},
        {"three junk bytes", "junk.3ds", "abc", 3, true, 0},
        {"an empty main chunk", "main.3ds", "\x4D\x4D\x06\x00\x00\x00", 6, true, 0},
    };
    QzObjectManager* om = QzGetObjectManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path;
        if (c.name) {
            path = (dir_ / c.name).string();
            if (c.bytes) {
                ASSERT_TRUE(zelktest::WriteFile(path, std::string(c.bytes, c.size)));
            }
        }
        // Comparing the highest identifier also catches an object that was made but never put into
        // the array.
        const QZ_ID highest = om->GetHighestId();
        QzObjectArray objects;
        EXPECT_EQ(plugin.load(c.name ? path.data() : nullptr, c.array ? &objects : nullptr, 0x03, nullptr), c.result);
        EXPECT_EQ(objects.GetCount(), 0);
        EXPECT_EQ(om->GetHighestId(), highest) << "no object was made";
    }
}

TEST_F(PluginLoad3DS, LoadImportsTheFileIntoTheArray) {
    Plugin plugin;
    ASSERT_TRUE(plugin.Complete());
    std::string path = Write(kTriangle);
    QzObjectArray objects;
    // The order in the array matters too: the object comes first, then its mesh, then the
    // material.
    ASSERT_EQ(plugin.load(path.data(), &objects, 0x02, nullptr), 0);
    // The object, its mesh, and the material of faces that name none.
    ASSERT_EQ(objects.GetCount(), 3);
    EXPECT_EQ(objects.PositionFind(0)->GetClassID(), QZCID_3DOBJECT);
    EXPECT_EQ(objects.PositionFind(1)->GetClassID(), QZCID_MESH);
    EXPECT_EQ(static_cast<QzMesh*>(objects.PositionFind(1))->GetFaceCount(), 1);
    EXPECT_EQ(objects.PositionFind(2)->GetClassID(), QZCID_MATERIAL);
    EXPECT_STREQ(objects.PositionFind(2)->GetName(), "Default Material");
}

TEST_F(PluginLoad3DS, TheEngineLoadOfA3dsFileReachesThePlugin) {
    // The engine has to register the plug-ins of the folder first; the loads below go through
    // QzLoad and not through a Plugin object.
    ASSERT_EQ(QzParsePluginDll(ZELK_PLUGINS_DIR), 0);
    // The capital extension must still match the ".3ds" the plug-in declares.
    const std::string path = Write(kTriangle, "Scene.3DS");
    struct Case {
        const char* reader;
        std::uint32_t flags;
        int objects;
    };
    // By extension, and by reader name (without regard to case).
    const Case cases[] = {{nullptr, 0x02, 3}, {"quendral autodesk 3ds file loader v1.0", 0x02, 3}, {nullptr, 0x00, 0}};
    for (const Case& c : cases) {
        QzObjectArray objects;
        EXPECT_EQ(QzLoad(path.c_str(), c.reader, &objects, c.flags), 0);
        EXPECT_EQ(objects.GetCount(), c.objects);
    }
    QzObjectArray none;
    // The plug-in's "not implemented" answer comes back through the engine unchanged.
    EXPECT_EQ(QzSave(path.c_str(), nullptr, &none, 0), -7);
}

}  // namespace
}  // namespace import3ds
