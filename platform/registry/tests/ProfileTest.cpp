/*
 * Checks that settings stored by section and entry come back after a reload, give the caller's
 * default when they are absent or of another type, and sit at a known path among the registry
 * keys. The tests write through one profile object, then read back through a second object or
 * through the raw Reg calls, so both routes must agree on names, types and bytes. The fixture's
 * base SetUp has to run before anything is written, because it makes the private registry the
 * writes go to.
 */
#include <cstring>

#include "RegistryFixture.h"
#include "registry/profile.h"

namespace {

class RegistryProfileTest : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        app.SetRegistryKey("Quendral");
    }
    // Built together with the fixture object, before SetUp has made the private registry, so it
    // gets just its name here; the company part of the path follows in SetUp.
    RegistryProfile app{"Zelk 1.0"};
};

}  // namespace

TEST_F(RegistryProfileTest, ValuesRoundTripAcrossReload) {
    EXPECT_TRUE(app.WriteProfileInt("Misc Controls", "Jpeg Quality", 10));
    EXPECT_TRUE(app.WriteProfileInt("Misc Controls", "Negative", -5));
    EXPECT_TRUE(app.WriteProfileString("Misc Controls", "Render Engine", "wy3d_glr.dll"));
    // A backslash in a section name makes a nested key, so "Resource\0" is key "0" below key
    // "Resource".
    EXPECT_TRUE(app.WriteProfileString("Resource\\0", "File", "/data/base"));
    EXPECT_TRUE(app.WriteProfileInt("Resource\\0", "Type", 2));
    const BYTE blob[] = {0, 1, 2, 0xFF};
    EXPECT_TRUE(app.WriteProfileBinary("3D Layout", "Window", blob, sizeof blob));

    // Without the reload the second object could be answered from memory, and the file would go
    // untested.
    zreg::ReloadRegistry();
    RegistryProfile again("Zelk 1.0");
    again.SetRegistryKey("Quendral");
    EXPECT_EQ(again.GetProfileInt("Misc Controls", "Jpeg Quality", 99), 10u);
    // GetProfileInt gives an unsigned number: -5 comes back as 4294967291, and the cast makes it
    // -5 again.
    EXPECT_EQ(static_cast<int>(again.GetProfileInt("Misc Controls", "Negative", 0)), -5);
    EXPECT_EQ(again.GetProfileString("misc controls", "render engine"), "wy3d_glr.dll");
    EXPECT_EQ(again.GetProfileString("Resource\\0", "File", "none"), "/data/base");
    EXPECT_EQ(again.GetProfileInt("Resource\\0", "Type", 0), 2u);
    std::vector<BYTE> data;
    EXPECT_TRUE(again.GetProfileBinary("3D Layout", "Window", data));
    EXPECT_EQ(data, std::vector<BYTE>(blob, blob + sizeof blob));
    // This overload hands over an array that the caller must free with delete[].
    BYTE* raw = nullptr;
    UINT bytes = 0;
    EXPECT_TRUE(again.GetProfileBinary("3D Layout", "Window", &raw, &bytes));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(bytes, sizeof blob);
    EXPECT_EQ(std::memcmp(raw, blob, sizeof blob), 0);
    delete[] raw;
}

TEST_F(RegistryProfileTest, MissingOrMistypedEntriesGiveTheDefault) {
    struct Case {
        const char* section;
        const char* entry;
    };
    // A text that looks like a number is not converted: reading "Text" as an int gives 77, not 12,
    // and "Number" does not read as text either.
    app.WriteProfileString("General", "Text", "12");
    app.WriteProfileInt("General", "Number", 12);
    for (Case c : {Case{"General", "Missing"}, Case{"No Section", "x"}, Case{"General", "Text"}}) {
        EXPECT_EQ(app.GetProfileInt(c.section, c.entry, 77), 77u) << c.entry;
    }
    for (Case c : {Case{"General", "Missing"}, Case{"No Section", "x"}, Case{"General", "Number"}}) {
        EXPECT_EQ(app.GetProfileString(c.section, c.entry, "dflt"), "dflt") << c.entry;
        EXPECT_EQ(app.GetProfileString(c.section, c.entry), "") << c.entry;
        // Starts with one byte in it, so the check for empty shows that a failed read clears the
        // vector.
        std::vector<BYTE> data{1};
        EXPECT_FALSE(app.GetProfileBinary(c.section, c.entry, data));
        EXPECT_TRUE(data.empty());
    }
    // Any non-null pointer will do, as it is not dereferenced: the failed call must overwrite it
    // with null and the 5 with 0.
    BYTE* raw = reinterpret_cast<BYTE*>(&raw);
    UINT bytes = 5;
    EXPECT_FALSE(app.GetProfileBinary("General", "Missing", &raw, &bytes));
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(RegistryProfileTest, NullValueDeletesEntryNullEntryDeletesSection) {
    app.WriteProfileString("Schematic", "A", "1");
    app.WriteProfileString("Schematic", "B", "2");
    app.WriteProfileString("Schematic\\Inner", "C", "3");
    EXPECT_TRUE(app.WriteProfileString("Schematic", "A", nullptr));
    EXPECT_EQ(app.GetProfileString("Schematic", "A", "gone"), "gone");
    EXPECT_EQ(app.GetProfileString("Schematic", "B"), "2");
    EXPECT_TRUE(app.WriteProfileString("Schematic", "A", nullptr));  // already gone
    // A null entry removes the whole section with the keys below it, so "C" in "Schematic\Inner"
    // goes along with "B".
    EXPECT_TRUE(app.WriteProfileString("Schematic", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileString("Schematic", "B", "gone"), "gone");
    EXPECT_EQ(app.GetProfileString("Schematic\\Inner", "C", "gone"), "gone");
}

TEST_F(RegistryProfileTest, RawRegistrySeesTheProfileKeys) {
    app.WriteProfileInt("3D Layout", "RealTime Notifications", 1);
    EXPECT_EQ(app.AppKeyPath(), "Software\\Quendral\\Zelk 1.0");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quendral\\Zelk 1.0\\3D Layout", 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    DWORD value = 0, size = 4, type = 0;
    EXPECT_EQ(RegQueryValueEx(key, "RealTime Notifications", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(RegDeleteValue(key, "RealTime Notifications"), ERROR_SUCCESS);
    RegCloseKey(key);
    // No reload comes between the raw delete and this read, so the profile must look at the
    // registry itself and not at a copy of its own.
    EXPECT_EQ(app.GetProfileInt("3D Layout", "RealTime Notifications", 0), 0u);

    // Nothing has written to "General" in this test, so the call has to make the key. The caller
    // closes the handle.
    HKEY section = app.GetSectionKey("General");
    ASSERT_NE(section, nullptr);
    const char text[] = "C:\\a.qcp";
    RegSetValueEx(section, "Recent File 1", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(section);
    EXPECT_EQ(app.GetProfileString("General", "Recent File 1"), text);
    HKEY appKey = app.GetAppRegistryKey();
    ASSERT_NE(appKey, nullptr);
    RegCloseKey(appKey);
}

TEST_F(RegistryProfileTest, CompanyKeyChoosesWhereSettingsLive) {
    RegistryProfile plain("Tool");
    EXPECT_EQ(plain.AppKeyPath(), "Software\\Tool");
    EXPECT_TRUE(plain.WriteProfileInt("S", "v", 1));
    // The value 1 stays at Software\Tool\S while reads now go to Software\Quendral\Tool\S. Taking
    // the company away with null brings the first path, and the value, back.
    plain.SetRegistryKey("Quendral");
    EXPECT_EQ(plain.GetProfileInt("S", "v", 0), 0u);  // another place now
    plain.SetRegistryKey(nullptr);
    EXPECT_EQ(plain.GetProfileInt("S", "v", 0), 1u);
    // With no application name there is no path to write to: writes answer false and reads give
    // the default.
    RegistryProfile nameless;
    EXPECT_FALSE(nameless.WriteProfileInt("S", "v", 1));
    EXPECT_EQ(nameless.GetProfileInt("S", "v", 5), 5u);
}
