// The names each library of the suite offers to the modules and hosts built
// outside it, read from the library's dynamic symbol table as the dynamic
// linker sees it. A name the modules link against that the build folds into
// a header, hides or renames breaks them without a failing call in the suite.
#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Wy3D/Wy3DFunctions.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The defined, visible dynamic symbols of a shared library: C names as they
// stand, C++ names demangled ("QzGetObject(unsigned int)").
std::set<std::string> DynamicSymbols(const fs::path& path) {
    std::set<std::string> names;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (image.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        const std::size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
        if (index < header.e_shnum && at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_offset + symbols.sh_size > image.size()) continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, image.data() + at, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
                ELF64_ST_VISIBILITY(symbol.st_other) == STV_HIDDEN || symbol.st_name >= strings.sh_size)
                continue;
            const char* raw = image.data() + strings.sh_offset + symbol.st_name;
            int status = 0;
            char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
            names.insert(status == 0 && readable ? readable : raw);
            std::free(readable);
        }
    }
    return names;
}

// An expected name with its argument list must stand exactly so; one without
// matches a C name, or a C++ function of that name whatever its arguments.
bool Offers(const std::set<std::string>& symbols, const std::string& expected) {
    if (symbols.count(expected)) return true;
    if (expected.find('(') != std::string::npos) return false;
    const auto first = symbols.lower_bound(expected + "(");
    return first != symbols.end() && first->compare(0, expected.size() + 1, expected + "(") == 0;
}

struct Library {
    const char* path;  // under the program folder
    std::vector<std::string> names;
};

#define WY3D_NAME(ret, name, params) #name,
const std::vector<std::string> kRenderEngineNames = {WY3D_FUNCTIONS(WY3D_NAME)};
#undef WY3D_NAME

const std::vector<std::string> kFilePluginNames = {"PluginDeclare", "PluginLoad", "PluginSave"};

const Library kLibraries[] = {
    {"libQz2.so",
     {// Engine life, plug-in folders and the render engines' records.
      "QzInitialize", "QzInit", "QzEnd", "QzClearAll", "QzParseRenderDll", "QzParsePluginDll", "QzLoad", "QzSave",
      "QzGetRenderEngineDescription", "GetRenderEngineDescription", "QzGetRenderEngineCount", "GetRenderEngineCount",
      "QzGetSelectedRenderEngine", "GetSelectedRenderEngine", "QzGetCurrentRenderDriver", "QzGetRenderDriverCount",
      "QzGetRenderDriverDescription", "QzGetTexturesInVideoMemory", "QzCreateWyCopy", "WyDeviceToQzRenderContext",
      "WySceneToQzRenderContext", "WyLightToQzLight", "WyMaterialToQzMaterial", "WyMeshToQzMesh",
      // Managers and the manager modules.
      "QzRegisterNewManager", "QzUnRegisterManager", "QzGetManagerCount", "QzGetManager", "QzGetManagerByGuid",
      "QzRegisterManagerDll", "QzParseManagerDll", "QzGetAttributeManager", "QzGetBehaviorManager",
      "QzGetCollisionManager", "QzGetFloorManager", "QzGetGridManager", "QzGetInputManager", "QzGetMessageManager",
      "QzGetParameterManager", "QzGetRenderManager", "QzGetSoundManager", "QzGetTimeManager", "QzGetObjectManager",
      // Objects and the behavior modules' declarations.
      "CreateQzObject", "QzGetObject", "QzGetObjectByName", "QzDestroyObject", "QzDestroyObjectByOwner",
      "CreateQzObjectDeclaration", "QzGetDllList", "CreateQzKeyedAnimation", "CreateQzIkAnimation",
      "QzBeObject::SetBeObjectFlags", "QzBeObject::GetBeObjectFlags", "QzBeObject::SetModificationFlag",
      "QzBeObject::GetModificationFlag",
      // Parameters and their types.
      "CreateQzParameterOut", "CreateQzParameterIn", "CreateQzParameterLocal", "CreateQzParameterOperation",
      "QzRegisterParameterType", "QzUnRegisterParameterType", "QzGetParameterSize", "QzGetParameterType",
      "QzRegisterNewEnum", "QzRegisterNewFlags", "QzChangeEnumDeclaration", "QzChangeFlagsDeclaration",
      "QzRegisterNewStructure(QzGUID, char const*, char const*, ...)", "Enums", "Flags", "Structs", "NbEnumDefined",
      "NbFlagsDefined", "NbStructDefined"}},
    {"RenderEngines/Wy3D_GLR.so", kRenderEngineNames},
    {"Plugins/Kastorin.so", kFilePluginNames},
    {"Plugins/ZelkFileLoader.so", kFilePluginNames},
    {"Plugins/SoundReaders/WavReader.so", {"GetReaderExtensionCount", "GetReaderExtension", "CreateReader"}},
    {"BuildingBlocks/ZelkBlocks.so", {"RegisterZELKExtensions", "RegisterZELKExtensionsTypes"}},
    {"NPQL.so", {"NP_GetEntryPoints", "NP_Initialize", "NP_Shutdown"}},
    {"ZelkAX.so", {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"}},
    {"libZelkUIKit.so", {"TheObjectManager", "theClipBoard"}},
    {"ZELK", {"theCUIKApp", "theApp"}},
};

TEST(ExportedNames, EveryLibraryOffersTheNamesItsModulesLinkAgainst) {
    for (const Library& library : kLibraries) {
        const std::set<std::string> symbols = DynamicSymbols(zelktest::BinDir() / library.path);
        ASSERT_FALSE(symbols.empty()) << library.path << " has no dynamic symbols";
        for (const std::string& name : library.names)
            EXPECT_TRUE(Offers(symbols, name)) << library.path << ": " << name;
    }
}

}  // namespace
