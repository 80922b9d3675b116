// Materials and textures of a 3DS import: colour sub-chunks, transparency,
// shading, texture files looked up beside the 3DS file, and the default
// material of faces that name none.
#include <gtest/gtest.h>

#include <cstring>

#include "Import3DSTestSupport.h"
#include "Qz2/Qz3dObject.h"
#include "Qz2/QzMaterial.h"
#include "Qz2/QzMesh.h"
#include "Qz2/QzTexture.h"
#include "WyColor.h"
#include "pixafel/Pixafel.h"
#include "win/wingdi.h"

namespace import3ds {
namespace {

// Each test describes a 3DS file with the w:: chunk writers, imports it through the fixture, and
// then looks at the engine objects the import made. ImportMaterial handles the usual case of one
// material called "paint" and returns it for inspection, while tests about faces build whole
// scenes themselves. WritePicture must run before the import, because textures are looked up in
// dir_, the folder beside the 3DS file. Tests that import several times empty objects_ after each
// case.
class Materials3DS : public ImportTest {
protected:
    // The name chunk goes in ahead of the caller's chunks, so an empty list still gives a named
    // material. A failed import is only recorded here, since a fatal gtest assertion cannot be
    // used in a function that returns a value; callers therefore check the pointer for null before
    // using it.
    QzMaterial* ImportMaterial(std::initializer_list<Chunk3DS> chunks) {
        Chunk3DS material(0xAFFF);
        material.Add(w::MaterialName("paint")).Add(chunks);
        EXPECT_EQ(Import(Scene({material}), 0x02), 0);
        return Get<QzMaterial>(QZCID_MATERIAL, "paint");
    }
    // A 4x2 picture written in the format of the name's extension.
    bool WritePicture(const std::string& name) {
        // Zeroing the header leaves the compression field at BI_RGB, so the bitmap is plain
        // uncompressed pixels.
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 4;
        // A negative height asks for a top-down bitmap; the picture is still 2 rows high.
        bi.bmiHeader.biHeight = -2;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!image || !bits) return false;
        // At 32 bits a pixel takes 4 bytes and rows need no padding, so 4 x 2 pixels fill exactly
        // 32 bytes.
        std::memset(bits, 0x80, 4 * 2 * 4);
        const int ok = WYSaveBitmap((dir_ / name).string().c_str(), image);
        DeleteObject(image);
        return ok == 1;
    }
};

TEST_F(Materials3DS, ColourSubChunks) {
    struct Case {
        const char* what;
        Chunk3DS first, second;
        WyColor expected;
    };
    // Bytes are divided by 255, so 51 becomes 0.2 and 255 becomes 1. A later colour replaces an
    // earlier one only if it is of a kind that counts: the gamma-corrected twin and the unknown
    // 0x0013 do not.
    const Case cases[] = {
        {"a 24-bit colour, then its gamma-corrected twin: the first", w::RgbByte(255, 0, 51),
         w::RgbByteGamma(0, 255, 0), WyColor(1.0f, 0.0f, 0.2f)},
        {"floats, then bytes: the later", w::RgbFloat(0.5f, 0.5f, 0.5f), w::RgbByte(0, 0, 255),
         WyColor(0.0f, 0.0f, 1.0f)},
        {"a kind the reader does not know, then floats", Chunk3DS(0x0013).Floats({0.9f, 0.9f, 0.9f}),
         w::RgbFloat(0.25f, 0.5f, 0.75f), WyColor(0.25f, 0.5f, 0.75f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same pair goes into all three colours, so every case shows that diffuse, ambient and
        // specular choose between sub-chunks by one rule.
        QzMaterial* m = ImportMaterial({w::DiffuseColour({c.first, c.second}), w::AmbientColour({c.first, c.second}),
                                        w::SpecularColour({c.first, c.second})});
        ASSERT_NE(m, nullptr);
        WyColor diffuse, ambient, specular, emissive;
        m->GetDiffuse(&diffuse);
        m->GetAmbient(&ambient);
        m->GetSpecular(&specular);
        m->GetEmissive(&emissive);
        for (const WyColor& got : {diffuse, ambient, specular}) {
            EXPECT_NEAR(got.r, c.expected.r, 1e-6);
            EXPECT_NEAR(got.g, c.expected.g, 1e-6);
            EXPECT_NEAR(got.b, c.expected.b, 1e-6);
        }
        // With no transparency chunk the material stays opaque, and none of the colour chunks
        // leaks into the emissive colour.
        EXPECT_FLOAT_EQ(diffuse.a, 1.0f);
        EXPECT_EQ(emissive.r + emissive.g + emissive.b, 0.0f);
        objects_.Clear();
    }
}

TEST_F(Materials3DS, TransparencyBecomesDiffuseAlpha) {
    struct Case {
        Chunk3DS chunk;
        float alpha;
    };
    // Both forms count in percent and alpha is what remains: 1 - 50/100 = 0.5, and the float 25.0
    // gives 1 - 0.25 = 0.75, not a fraction used as it stands.
    const Case cases[] = {
        {w::TransparencyPercent(50), 0.5f},
        {w::TransparencyPercent(0), 1.0f},
        {w::TransparencyPercent(100), 0.0f},
        {w::TransparencyFloat(25.0f), 0.75f},
    };
    for (const Case& c : cases) {
        QzMaterial* m = ImportMaterial({w::DiffuseColour({w::RgbByte(255, 255, 255)}), c.chunk});
        ASSERT_NE(m, nullptr);
        WyColor diffuse;
        m->GetDiffuse(&diffuse);
        EXPECT_NEAR(diffuse.a, c.alpha, 1e-6);
        objects_.Clear();
    }
}

TEST_F(Materials3DS, ShadingOneIsFlatEveryOtherGouraud) {
    const std::pair<int, WYSHADE_MODE> cases[] = {
        {0, WYSHADE_GOURAUD}, {1, WYSHADE_FLAT}, {2, WYSHADE_GOURAUD}, {3, WYSHADE_GOURAUD}, {4, WYSHADE_GOURAUD}};
    for (auto [shading, mode] : cases) {
        QzMaterial* m = ImportMaterial({w::Shading(static_cast<std::uint16_t>(shading))});
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetShadeMode(), mode) << shading;
        objects_.Clear();
    }
    // An empty list leaves just the name chunk, which shows the mode a material has before any
    // shading value is read.
    QzMaterial* m = ImportMaterial({});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetShadeMode(), WYSHADE_GOURAUD) << "no shading chunk";
}

TEST_F(Materials3DS, TextureFoundBesideTheFileKeepsItsWrittenName) {
    ASSERT_TRUE(WritePicture("wood.jpg"));
    // The chunk holds a DOS path in capitals while the disk holds "wood.jpg", so the lookup has to
    // drop the folders and ignore case.
    QzMaterial* m = ImportMaterial({w::TextureMap("C:\\MAPS\\WOOD.JPG")});
    ASSERT_NE(m, nullptr);
    QzTexture* t = m->GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), "C:\\MAPS\\WOOD.JPG");
    // The size of the written picture proves that the image was loaded, not just that a texture
    // object was made.
    EXPECT_EQ(t->GetWidth(), 4);
    EXPECT_EQ(t->GetHeight(), 2);
    EXPECT_EQ(Find(QZCID_TEXTURE), t) << "the texture is handed to the caller";
    // Asking the reader directly covers both separators, the backslash and the slash, and a
    // mixed-case name.
    EXPECT_EQ(reader().TexturePath("C:\\MAPS\\WOOD.JPG"), (dir_ / "wood.jpg").string());
    EXPECT_EQ(reader().TexturePath("maps/Wood.Jpg"), (dir_ / "wood.jpg").string());
}

// A texture renamed because its name is taken still loads the image the
// 3DS file names: the new name names no file.
TEST_F(Materials3DS, ARenamedTextureLoadsTheImageTheFileNames) {
    ASSERT_TRUE(WritePicture("wood.bmp"));
    // Occupies the name before the import, so the imported texture has to be renamed.
    ASSERT_NE(CreateQzTexture(const_cast<char*>("wood.bmp")), nullptr);
    QzSetAutomaticLoadMode(QZLOADMODE_RENAME, QZLOADMODE_RENAME, QZLOADMODE_RENAME, QZLOADMODE_RENAME);
    Chunk3DS material(0xAFFF);
    material.Add(w::MaterialName("paint")).Add({w::TextureMap("wood.bmp")});
    const int result = Import(Scene({material}), 0x02 | 0x08);
    // The mode is global to the engine, so it goes back before the result is asserted; a fatal
    // failure would otherwise leave renaming on for later tests.
    QzSetAutomaticLoadMode(QZLOADMODE_ASK, QZLOADMODE_ASK, QZLOADMODE_ASK, QZLOADMODE_ASK);
    ASSERT_EQ(result, 0);
    auto* m = Get<QzMaterial>(QZCID_MATERIAL, "paint");
    ASSERT_NE(m, nullptr);
    QzTexture* t = m->GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_STRNE(t->GetName(), "wood.bmp");
    EXPECT_EQ(t->GetWidth(), 4);
}

TEST_F(Materials3DS, TheMapReadLastNamesTheTexture) {
    // Both pictures exist, so a missing file cannot be what decides between the two maps.
    ASSERT_TRUE(WritePicture("bump.bmp"));
    ASSERT_TRUE(WritePicture("colour.bmp"));
    QzMaterial* m = ImportMaterial({w::TextureMap("colour.bmp"), w::BumpMap("bump.bmp")});
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->GetTexture(), nullptr);
    EXPECT_STREQ(m->GetTexture()->GetName(), "bump.bmp");
}

TEST_F(Materials3DS, AMissingImageDeletesItsTexture) {
    // No picture is written here. ImportMaterial still expects a result of 0, so a missing image
    // costs the material its texture but does not fail the import.
    QzMaterial* m = ImportMaterial({w::TextureMap("nowhere.bmp")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetTexture(), nullptr);
    EXPECT_EQ(Find(QZCID_TEXTURE), nullptr);
    EXPECT_EQ(CountNamed(QZCID_TEXTURE, "nowhere.bmp"), 0);
}

TEST_F(Materials3DS, FacesOfNoKnownMaterialShareOneDefaultMaterial) {
    const std::vector<w::Vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Face 1 of "a" names a material the file never defines, and "b" has no face material chunk at
    // all. Both routes must end at the same default material, while face 0 of "a" keeps "known".
    const std::string file = Scene(
        {w::Material({w::MaterialName("known")}),
         MeshObject("a", v, {{0, 1, 2}, {0, 2, 1}}, {w::FaceMaterial("known", {0}), w::FaceMaterial("lost", {1})}),
         MeshObject("b", v, {{0, 1, 2}})});
    ASSERT_EQ(Import(file, 0x02), 0);
    EXPECT_EQ(CountNamed(QZCID_MATERIAL, "Default Material"), 1);
    auto* a = Get<Qz3dObject>(QZCID_3DOBJECT, "a");
    auto* b = Get<Qz3dObject>(QZCID_3DOBJECT, "b");
    ASSERT_TRUE(a && b && a->GetCurrentMesh() && b->GetCurrentMesh());
    QzMaterial* fallback = Get<QzMaterial>(QZCID_MATERIAL, "Default Material");
    EXPECT_STREQ(a->GetCurrentMesh()->GetFaceMaterial(0)->GetName(), "known");
    EXPECT_EQ(a->GetCurrentMesh()->GetFaceMaterial(1), fallback);
    EXPECT_EQ(b->GetCurrentMesh()->GetFaceMaterial(0), fallback);
}

// The default material is made for a face that ends up with no known
// material, not for a name a later "Face material" chunk took every face
// from.
TEST_F(Materials3DS, ANameNoFaceKeepsMakesNoDefaultMaterial) {
    const std::vector<w::Vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Face 0 is claimed twice: "lost" takes it first, then "known" takes it over. Making the
    // default as soon as "lost" was read would leave an unused material behind.
    const std::string file =
        Scene({w::Material({w::MaterialName("known")}),
               MeshObject("a", v, {{0, 1, 2}}, {w::FaceMaterial("lost", {0}), w::FaceMaterial("known", {0})})});
    ASSERT_EQ(Import(file, 0x02), 0);
    EXPECT_EQ(CountNamed(QZCID_MATERIAL, "Default Material"), 0);
    auto* a = Get<Qz3dObject>(QZCID_3DOBJECT, "a");
    ASSERT_TRUE(a && a->GetCurrentMesh());
    EXPECT_STREQ(a->GetCurrentMesh()->GetFaceMaterial(0)->GetName(), "known");
}

}  // namespace
}  // namespace import3ds
