// The names each library of the suite offers to the modules and hosts built
// outside it, read from the library's dynamic symbol table as the dynamic
// linker sees it. A name the modules link against that the build folds into
// a header, hides or renames breaks them without a failing call in the suite.
#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Wy3D/Wy3DFunctions.h"
#include "zelktest/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// `size` bytes of the file at `offset`; none when the file is shorter.
std::vector<char> ReadAt(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
    std::vector<char> bytes(size);
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) bytes.clear();
    return bytes;
}

// The defined, visible dynamic symbols of a library or program: C names as
// they stand, C++ names demangled ("QzGetObject(unsigned int)"). Only the
// headers and the dynamic symbol and string tables are read.
std::set<std::string> DynamicSymbols(const fs::path& path) {
    std::set<std::string> names;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> head = ReadAt(in, 0, sizeof(Elf64_Ehdr));
    if (head.empty()) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, head.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;
    const std::vector<char> table = ReadAt(in, header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr));
    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        if ((index + 1) * sizeof s <= table.size()) std::memcpy(&s, table.data() + index * sizeof s, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        const std::vector<char> entries = ReadAt(in, symbols.sh_offset, symbols.sh_size);
        const Elf64_Shdr stringSection = section(symbols.sh_link);
        std::vector<char> strings = ReadAt(in, stringSection.sh_offset, stringSection.sh_size);
        strings.push_back('\0');
        for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= entries.size(); at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, entries.data() + at, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK) ||
                ELF64_ST_VISIBILITY(symbol.st_other) == STV_HIDDEN || symbol.st_name >= strings.size())
                continue;
            const char* raw = strings.data() + symbol.st_name;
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
