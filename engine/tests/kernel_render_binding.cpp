/*
 * Checks how the kernel finds render engine libraries, binds their functions and forwards calls to
 * them. A case fills a PluginFolder with stub libraries, scans it with QzParseRenderDll and then
 * either reads the descriptions or binds one engine through QzInit with a HostWindow. The scan has
 * to come first, because the index given to QzInit picks from the scanned list. The list, the
 * function slots and the selected index belong to the kernel rather than to an object, so the
 * order of calls within a case decides what it sees.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzRenderFunctions.h"
#include "kernel_fixtures.h"
#include "win/winuser.h"
#include "zelktest/TestSupport.h"

using kerneltest::HostWindow;
using kerneltest::PluginFolder;

namespace {

// Reads a terminated string at a byte offset instead of through a member, so the checks pin the
// binary layout that separately built render engines write into.
std::string Field(const WyDllDesc* d, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(d) + offset);
}

// Names the exports that the stub gives a real signature. Calling one of them as a function
// without arguments that returns its name would be wrong, so a stub export that gains real
// behaviour has to be added here too.
bool IsTyped(const char* name) {
    for (const char* t : {"Wy3DGetThisDllDescription", "Wy3DRegisterMainWindow", "Wy3DDeleteAllObjects", "Wy3DClearAll",
                          "Wy3DGetTexturesInVideoMemory", "Wy3DGetDriverCount", "Wy3DSetSystemTexturesBitPerPixel",
                          "WyObject_GetQzObject", "Wy3DCreateCopy"})
        if (std::strcmp(t, name) == 0) return true;
    return false;
}

}  // namespace

TEST(KernelRenderBinding, DescriptionRecordLayout) {
    PluginFolder folder{{"kernel_render_full", "Wy3D_Test.so"}};
    ASSERT_EQ(QzParseRenderDll(folder.Path().c_str()), QZ_OK);
    ASSERT_EQ(QzGetRenderEngineCount(), 1);
    const WyDllDesc* d = QzGetRenderEngineDescription(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, GetRenderEngineDescription(0));
    // The offsets fix the size of each text: the path takes 512 bytes (4 to 516), the next three
    // texts 256 each (772, 1028, 1284) and the last 32, which puts the number at 1316.
    EXPECT_EQ(Field(d, 4), folder / "Wy3D_Test.so");
    EXPECT_EQ(Field(d, 516), "wy3d_test");  // the engine's title replaces the render engine's
    EXPECT_EQ(Field(d, 772), "Kernel test render engine");
    EXPECT_EQ(Field(d, 1028), "For tests only");
    EXPECT_EQ(Field(d, 1284), "Wy3D Test");
    std::uint32_t word;
    // Copying the bytes out avoids reading the record through a pointer of another type.
    std::memcpy(&word, reinterpret_cast<const char*>(d) + 1316, 4);
    EXPECT_EQ(word, 1u);
    // With one engine found, 1 is the first index past the end. It gets null just as a negative
    // index does.
    EXPECT_EQ(QzGetRenderEngineDescription(1), nullptr);
    EXPECT_EQ(QzGetRenderEngineDescription(-1), nullptr);
    EXPECT_EQ(QzParseRenderDll(nullptr), QZERR_INVALIDPARAMETER);
}

TEST(KernelRenderBinding, EveryNameFillsItsOwnSlot) {
    PluginFolder folder{{"kernel_render_full", "engine.so"}};
    HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    // Scanning fills the list of descriptions but binds nothing; the slots stay null until QzInit.
    EXPECT_EQ(QzGetRenderFunction(QZRF_WyMesh_Render), nullptr);
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    int checked = 0;
    for (int i = 0; i < QZRF_COUNT; ++i) {
        auto which = static_cast<QzRenderFunction>(i);
        // This has to stop the case on failure, since the pointer is called a few lines further
        // down.
        ASSERT_NE(QzGetRenderFunction(which), nullptr) << QzGetRenderFunctionName(which);
        if (IsTyped(QzGetRenderFunctionName(which))) continue;
        // The stub's exports answer their own names, whatever the slot's type.
        auto fn = reinterpret_cast<const char* (*)()>(QzGetRenderFunction(which));
        // Two slots bound to each other's exports would both be non-null, and comparing the
        // answered name is what tells them apart.
        EXPECT_STREQ(fn(), QzGetRenderFunctionName(which));
        ++checked;
    }
    // Guards the loop itself: if the skip list grew or slots vanished, the name checks could pass
    // while covering less.
    EXPECT_EQ(checked, 165);
    EXPECT_STREQ(QzGetRenderFunctionName(QZRF_Wy3DGetThisDllDescription), "Wy3DGetThisDllDescription");
    EXPECT_STREQ(QzGetRenderFunctionName(QZRF_WyDevice_LockBackBuffer), "WyDevice_LockBackBuffer");
    EXPECT_EQ(QzGetRenderFunctionName(QZRF_COUNT), nullptr) << "one past the last function";
    EXPECT_EQ(QzGetRenderFunctionName(static_cast<QzRenderFunction>(-1)), nullptr);
    ASSERT_NE(QzRenderFunctions().WyDevice_FlushSprites, nullptr);
    // Goes through the typed member this time, to show that the structure and the numbered access
    // reach the same export.
    auto flush = reinterpret_cast<void*>(QzRenderFunctions().WyDevice_FlushSprites);
    EXPECT_STREQ(reinterpret_cast<const char* (*)()>(flush)(), "WyDevice_FlushSprites");
    // The typed slots are the positions' slots.
    EXPECT_EQ(reinterpret_cast<void*>(QzRenderFunctions().WyMesh_Render), QzGetRenderFunction(QZRF_WyMesh_Render));
    EXPECT_EQ(reinterpret_cast<void*>(QzRenderFunctions().WyDevice_LockBackBuffer),
              QzGetRenderFunction(QZRF_WyDevice_LockBackBuffer));
    // A complete engine binds without a message box; the next case shows the boxes that an
    // incomplete one raises.
    EXPECT_TRUE(WinMessageBoxLog().empty());
}

TEST(KernelRenderBinding, RenderEngineLackingFunctionsIsRefused) {
    PluginFolder folder{{"kernel_render_partial", "partial.so"}};
    HostWindow window;
    // The log is shared by the whole process, so earlier boxes would spoil the count of three
    // below.
    WinClearMessageBoxLog();
    QzParseRenderDll(folder.Path().c_str());
    // The scan still lists the engine although it lacks functions. The gap shows up when QzInit
    // binds it.
    ASSERT_EQ(QzGetRenderEngineCount(), 1);
    EXPECT_EQ(QzInit(window.Handle(), 0, 0), QZERR_NODLLFOUND);
    EXPECT_EQ(QzIsInitialized(), 0);
    auto boxes = WinMessageBoxLog();
    // One box for each missing name means that binding goes on after the first gap and reports
    // them all before it gives up.
    ASSERT_EQ(boxes.size(), 3u);
    const char* missing[] = {"WyMesh_Render", "WyTexture_Load", "WyDevice_Pick"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(boxes[i].text, missing[i]);
        EXPECT_EQ(boxes[i].caption, "Missing function in Render Engine");
        EXPECT_EQ(boxes[i].type & MB_ICONERROR, MB_ICONERROR);
    }
    // The functions that were found must be dropped as well, so a refused engine leaves no
    // half-filled table behind.
    for (int i = 0; i < QZRF_COUNT; ++i) EXPECT_EQ(QzGetRenderFunction(static_cast<QzRenderFunction>(i)), nullptr);
    EXPECT_EQ(QzRenderFunctions().WyDevice_FlushSprites, nullptr);
    EXPECT_EQ(QzGetSelectedRenderEngine(), 0);
}

TEST(KernelRenderBinding, ScanOrderExclusionAndDuplicates) {
    // Each pair gives the stub to use and the path it gets inside the folder. Five entries are the
    // same full engine, so differences among them come from name and place alone.
    PluginFolder folder{{"kernel_render_full", "b_engine.so"},
                        {"kernel_render_full", "sub/a_engine.so"},
                        {"kernel_render_full", "sub/deeper/c_engine.so"},
                        {"kernel_render_full", "z_engine.so"},
                        {"kernel_render_full", "Old_WY3D_ISI_Engine.so"},
                        {"kernel_manager_none", "not_an_engine.so"}};
    ASSERT_EQ(QzParseRenderDll(folder.Path().c_str()), QZ_OK);
    std::vector<std::string> titles;
    for (int i = 0; i < QzGetRenderEngineCount(); ++i) {
        const WyDllDesc* d = QzGetRenderEngineDescription(i);
        titles.push_back(d->FileTitle);
        // Fields the render engine does not write stay 0.
        EXPECT_EQ(d->Unused, 0u) << d->FileTitle;
        EXPECT_EQ(std::count(std::begin(d->Reserved), std::end(d->Reserved), 0), 24) << d->FileTitle;
    }
    // The files of a folder come before those of its subfolders: b and z at the top, then a from
    // sub, then c from sub/deeper. The ISI file is left out by its name, since its contents equal
    // those of the four listed.
    EXPECT_EQ(titles, (std::vector<std::string>{"b_engine", "z_engine", "a_engine", "c_engine"}));
    QzParseRenderDll(folder.Path().c_str());
    // A second scan of the same folder adds no duplicates, so the count stays at 4 instead of
    // doubling to 8.
    EXPECT_EQ(QzGetRenderEngineCount(), 4);
    EXPECT_EQ(GetRenderEngineCount(), 4);
}

TEST(KernelRenderBinding, SelectedIndexFollowsTheIndexCheck) {
    // The index the library's load leaves is gone with the first binding or
    // unbinding of the process: the case runs in a process of its own.
    zelktest::CheckInAProcessOfItsOwn([] {
        PluginFolder folder{{"kernel_render_full", "one.so"}, {"kernel_render_full", "two.so"}};
        HostWindow window;
        QzParseRenderDll(folder.Path().c_str());
        EXPECT_EQ(QzGetSelectedRenderEngine(), 0);
        ASSERT_EQ(QzInit(window.Handle(), 1, 0), QZ_OK);
        EXPECT_EQ(QzGetSelectedRenderEngine(), 1);
        EXPECT_EQ(GetSelectedRenderEngine(), 1);
        // Ending the engine does not reset the selection, so the 1 read after the next, failing
        // start is still the one chosen here.
        QzEnd();
        // Index 7 is out of range with two engines; it is refused before it can replace the
        // selected 1.
        EXPECT_EQ(QzInit(window.Handle(), 7, 0), QZERR_NODLLFOUND);
        EXPECT_EQ(QzGetSelectedRenderEngine(), 1);
    });
}

TEST(KernelRenderBinding, ForwardsToTheBoundRenderEngine) {
    // With no engine bound the forwarding functions answer 0 instead of calling through an empty
    // slot.
    EXPECT_EQ(QzGetTexturesInVideoMemory(nullptr), 0);
    EXPECT_EQ(QzGetRenderDriverCount(), 0);
    PluginFolder folder{{"kernel_render_full", "engine.so"}};
    HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    EXPECT_EQ(QzGetRenderDriverCount(), 3);
    EXPECT_EQ(QzGetTexturesInVideoMemory(nullptr), 7);
    QzObjectArray textures;
    // A null array passes on the stub's own answer, 7. With an array the answer is 0 here, as no
    // textures have been named to the stub.
    EXPECT_EQ(QzGetTexturesInVideoMemory(&textures), 0);
    QzSetSystemMemoryTexturesBitPerPixel(16);
    // The stub leaves the value it received in the environment, where the test can read it without
    // a further export.
    ASSERT_NE(std::getenv("KERNEL_STUB_SYSTEMBPP"), nullptr);
    EXPECT_STREQ(std::getenv("KERNEL_STUB_SYSTEMBPP"), "16");
    EXPECT_EQ(WyMeshToQzMesh(nullptr), nullptr);
}

TEST(KernelRenderBinding, VideoTexturesAndCopiesComeFromTheRenderEngine) {
    PluginFolder folder{{"kernel_render_full", "engine.so"}};
    HostWindow window;
    QzParseRenderDll(folder.Path().c_str());
    ASSERT_EQ(QzInit(window.Handle(), 0, 0), QZ_OK);
    QzObject* first = CreateQzObject("first");
    QzObject* second = CreateQzObject("second");
    // Render objects as the stub render engine reads them: the engine
    // object attached to each comes first; the middle one has none.
    void* attached[3] = {first, nullptr, second};
    auto* wy = reinterpret_cast<WyObject*>(&attached[0]);
    // On a 64-bit platform a printed pointer takes up to 18 characters, so three with two spaces
    // and the end need 57 of the 96 bytes.
    char list[96];
    std::snprintf(list, sizeof list, "%p %p %p", static_cast<void*>(&attached[0]), static_cast<void*>(&attached[1]),
                  static_cast<void*>(&attached[2]));
    setenv("KERNEL_STUB_VIDEOTEXTURES", list, 1);
    QzObjectArray textures;
    textures.InsertRear(first);
    // One object held before plus two appended gives 3. The render object without an attached
    // engine object adds nothing, and first is entered again although the array already holds it.
    EXPECT_EQ(QzGetTexturesInVideoMemory(&textures), 3) << "appended to what the array held";
    // The variable holds addresses of a local array, so it must not outlive this case.
    unsetenv("KERNEL_STUB_VIDEOTEXTURES");
    ASSERT_EQ(textures.GetCount(), 3);
    EXPECT_EQ(textures.Seek(1), first);
    EXPECT_EQ(textures.Seek(2), second);

    WyObject* copy = nullptr;
    EXPECT_EQ(QzCreateWyCopy(const_cast<char*>("copy"), wy, &copy), QZ_OK);
    // The stub hands the source back as its copy, which shows that the result pointer is passed
    // through unchanged.
    EXPECT_EQ(copy, wy);
    // A null source makes the stub fail, and the kernel turns that into its own render engine
    // error.
    EXPECT_EQ(QzCreateWyCopy(const_cast<char*>("copy"), nullptr, &copy), QZERR_RENDERENGINEERROR);
    EXPECT_EQ(reinterpret_cast<QzObject*>(WyTextureToQzTexture(wy)), first);
    EXPECT_EQ(reinterpret_cast<QzObject*>(WyMeshToQzMesh(reinterpret_cast<WyObject*>(&attached[1]))), nullptr);
    QzEnd();
}

TEST(KernelRenderBinding, SelectedIndexFollowsTheIndexCheckNotTheLoad) {
    PluginFolder folder{{"kernel_render_full", "a_engine.so"}, {"kernel_render_full", "b_engine.so"}};
    HostWindow window;
    ASSERT_EQ(QzParseRenderDll(folder.Path().c_str()), QZ_OK);
    const int count = QzGetRenderEngineCount();
    // With at least two engines the last index is not 0, so a kept selection can be told from an
    // initial 0.
    ASSERT_GE(count, 2);
    const int gone = count - 1;
    // Deleting the file after the scan leaves its description in the list. The index therefore
    // stays valid while loading the library must fail.
    ASSERT_EQ(std::remove(QzGetRenderEngineDescription(gone)->FullPath), 0);
    EXPECT_EQ(QzInit(window.Handle(), gone, 0), QZERR_NODLLFOUND);
    EXPECT_EQ(QzGetSelectedRenderEngine(), gone) << "the index passed its check before the load failed";
    // count is the first index out of range, so this start fails at the index check, before the
    // selection changes.
    EXPECT_EQ(QzInit(window.Handle(), count, 0), QZERR_NODLLFOUND);
    EXPECT_EQ(QzGetSelectedRenderEngine(), gone) << "a refused index leaves the selection";
    EXPECT_EQ(QzIsInitialized(), 0);
}
