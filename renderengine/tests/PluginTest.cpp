// The plug-in as the engine loads it: its exported names, its description,
// and its refusal without a driver beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DFunctions.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

#define WY3D_NAME(ret, name, params) #name,
const char* const kBoundNames[] = {WY3D_FUNCTIONS(WY3D_NAME)};
#undef WY3D_NAME

fs::path PluginPath() { return zelktest::BinDir() / "RenderEngines" / "Wy3D_GLR.so"; }

struct Loaded {
    explicit Loaded(const fs::path& p) : handle(dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Loaded() {
        if (handle) dlclose(handle);
    }
    template <typename F>
    F Fn(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle;
};

TEST(Wy3DPlugin, ExportsEveryBoundName) {
    Loaded lib(PluginPath());
    ASSERT_NE(nullptr, lib.handle) << dlerror();
    ASSERT_EQ(174u, std::size(kBoundNames));
    for (const char* name : kBoundNames) EXPECT_NE(nullptr, dlsym(lib.handle, name)) << name;
    // The optional one is not offered.
    EXPECT_EQ(nullptr, dlsym(lib.handle, "WyDevice_FlushSprites"));
}

TEST(Wy3DPlugin, DescribesItselfWithItsDriverBeside) {
    Loaded lib(PluginPath());
    ASSERT_NE(nullptr, lib.handle) << dlerror();
    auto describe = lib.Fn<PFN_Wy3DGetThisDllDescription>("Wy3DGetThisDllDescription");
    ASSERT_NE(nullptr, describe);
    WyDllDesc d{};
    ASSERT_EQ(1, describe(&d));
    EXPECT_STREQ("Wy3D_GLR.dll", d.FileTitle);
    EXPECT_STREQ("Wy3D OpenGL", d.EngineName);
    EXPECT_EQ(1u, d.EngineWord);
    // Registered without a window, the Mesa driver binds.
    auto reg = lib.Fn<PFN_Wy3DRegisterMainWindow>("Wy3DRegisterMainWindow");
    auto release = lib.Fn<PFN_Wy3DDeleteAllObjects>("Wy3DDeleteAllObjects");
    EXPECT_EQ(1, reg(nullptr));
    EXPECT_EQ(1, release(0));
}

// A shared library cannot refuse to load: without its driver the plug-in
// answers no description, so that the engine's scan skips it, and refuses
// the main window.
TEST(Wy3DPlugin, WithoutItsDriverItDeclinesEverything) {
    zelktest::TempDir alone;
    fs::copy_file(PluginPath(), alone / "Wy3D_GLR.so");
    {
        Loaded lib(alone / "Wy3D_GLR.so");
        ASSERT_NE(nullptr, lib.handle) << dlerror();
        WyDllDesc d{};
        EXPECT_EQ(0, lib.Fn<PFN_Wy3DGetThisDllDescription>("Wy3DGetThisDllDescription")(&d));
        EXPECT_EQ(0, lib.Fn<PFN_Wy3DRegisterMainWindow>("Wy3DRegisterMainWindow")(nullptr));
        EXPECT_EQ(0, lib.Fn<PFN_WyDevice_SetState>("WyDevice_SetState")(nullptr, 7, 1));
    }
    // The recording driver put beside it is taken as its driver.
    zelktest::TempDir paired;
    fs::copy_file(PluginPath(), paired / "Wy3D_GLR.so");
    fs::copy_file(zelktest::BinDir().parent_path() / "tests" / "Fendrel.so", paired / "Fendrel.so");
    Loaded lib(paired / "Wy3D_GLR.so");
    ASSERT_NE(nullptr, lib.handle) << dlerror();
    WyDllDesc d{};
    EXPECT_EQ(1, lib.Fn<PFN_Wy3DGetThisDllDescription>("Wy3DGetThisDllDescription")(&d));
}

}  // namespace
