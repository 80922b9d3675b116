#include "ProtoSupport.h"

#include <gtest/gtest.h>

#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzPlugin.h"
#include "core/QzKernelPrivate.h"
#include "win/winuser.h"

namespace prototest {

void CopyModule(const std::string& module, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::filesystem::path(PROTO_MODULE_DIR) / (module + ".so"), to,
                               std::filesystem::copy_options::overwrite_existing);
}

namespace {

// Each test starts from the library as it loaded: no behavior DLL, object
// declaration, load or save plug-in or load setting, or object left by the test before,
// whichever order the tests run in.
class LibraryAtLoad : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (QzIsInitialized()) QzEnd();
        QzClearAll();
        QzGetObjectManager()->DeleteAllObjects();
        QzSetCurrentLevel(nullptr);
        QzUnloadBehaviorDlls();
        QzEmptyObjectDeclarations();
        QzGetSaveLoadManager()->Reset();
    }
};

const bool gLibraryAtLoadInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LibraryAtLoad);
    return true;
}();

}  // namespace

}  // namespace prototest
