#include "kernel_fixtures.h"

#include <gtest/gtest.h>

#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzRenderEngine.h"
#include "win/winuser.h"

namespace kerneltest {

namespace {

std::vector<HostMessage> gMessages;

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= 1236 && msg <= 1325) {
        HostMessage m{msg, wParam, lParam, {}};
        if (msg == QZWM_CONSOLEOUTPUT && lParam) m.text = reinterpret_cast<const char*>(lParam);
        gMessages.push_back(m);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

HostWindow::HostWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "KernelTestHost";
        RegisterClass(&wc);
        registered = true;
    }
    hwnd_ = CreateWindowEx(0, "KernelTestHost", "Host", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    gMessages.clear();
}

HostWindow::~HostWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

std::vector<HostMessage> HostWindow::Messages() const { return gMessages; }
void HostWindow::Clear() { gMessages.clear(); }

int TestObject::destroyed = 0;
std::vector<TestObject::Heard> TestObject::heard;

TestObject::~TestObject() {
    ++destroyed;
    if (ownedId) ownedDestroyResult = ownedDeleteOnly ? QzDeleteObject(ownedId) : QzDestroyObject(QzGetObject(ownedId));
}

int TestObject::Notify(int kind, QZ_ID id, int arg) {
    heard.push_back({GetID(), kind, id, arg});
    if (kind == QZNOTIFY_DELETE) {
        ++deleteNotices;
        lastDeleted = id;
    }
    if (kind == QZNOTIFY_CHECK) ++checks;
    return QzObject::Notify(kind, id, arg);
}

std::vector<FakeContext>& FakeContexts() {
    static std::vector<FakeContext> contexts;
    return contexts;
}

std::vector<RenderNotice>& RenderNotices() {
    static std::vector<RenderNotice> notices;
    return notices;
}

int& MaterialTexturesCleared() {
    static int count = 0;
    return count;
}

std::string PluginPath(const char* name) { return std::string(KERNEL_PLUGIN_DIR) + "/" + name + ".so"; }

PluginFolder::PluginFolder(std::initializer_list<std::pair<const char*, const char*>> copies) {
    for (const auto& [name, relative] : copies) {
        std::filesystem::path to = dir_.Path() / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(PluginPath(name), to);
    }
}

}  // namespace kerneltest

// ---- the render manager, served by the fake above ----
using kerneltest::FakeContexts;

namespace {

kerneltest::FakeContext* Find(QzObject* context) {
    for (auto& c : FakeContexts())
        if (c.context == context) return &c;
    return nullptr;
}

}  // namespace

namespace kerneltest {

int FakeRenderManager::RenderContextCount() { return static_cast<int>(FakeContexts().size()); }
QzObject* FakeRenderManager::GetRenderContext(int index) {
    return (index >= 0 && index < RenderContextCount()) ? FakeContexts()[index].context : nullptr;
}
int FakeRenderManager::RenderManagerNotify(int kind, QZ_ID id, QZ_CLASSID cid) {
    RenderNotices().push_back({kind, id, cid});
    return QZERR_NOTIFICATIONUNUSED;
}
void FakeRenderManager::RenderManagerRemoveTargetContexts() {
    std::erase_if(FakeContexts(), [](const FakeContext& c) { return c.target != nullptr; });
}
void FakeRenderManager::RenderContextClearCallbacks(QzObject* context) {
    if (auto* c = Find(context)) ++c->callbacksCleared;
}
QzObject* FakeRenderManager::RenderContextTargetTexture(QzObject* context) {
    auto* c = Find(context);
    return c ? c->target : nullptr;
}
QzObject* FakeRenderManager::RenderContextViewpoint(QzObject* context) {
    auto* c = Find(context);
    return c ? c->viewpoint : nullptr;
}
QzObject* FakeRenderManager::RenderContextBackgroundMaterial(QzObject* context) {
    auto* c = Find(context);
    return c ? c->background : nullptr;
}
void FakeRenderManager::MaterialClearTexture(QzObject*) { ++MaterialTexturesCleared(); }

}  // namespace kerneltest

namespace {

// For the whole program, and never removed: the engine library still asks
// the scene layer while it unloads. Installed before the program's other
// globals, so that a support file of the program may install a stand-in
// derived from this one over it.
struct FakeSceneInstaller {
    // Static: a later installation replaces it without losing it.
    FakeSceneInstaller() {
        static kerneltest::FakeRenderManager manager;
        QzInstallSceneServices(&manager);
    }
};
__attribute__((init_priority(1000))) FakeSceneInstaller gFakeSceneInstaller;

// Each test starts from the engine as the library's load leaves it, so that
// the tests run in any order in one process: the engine ended and cleared
// (the managers drop what the composition gave them), every object deleted
// (also where the engine never started), stopped and reset, no level,
// console, interface mode or search folders, no render engine known, the managers the
// library registered and no others, no message box recorded, and the
// stand-in render manager's records empty.
class EngineAtLoad : public ::testing::EmptyTestEventListener {
public:
    // The managers the library registered as it loaded, in their order.
    EngineAtLoad() {
        for (int i = 0; i < QzGetManagerCount(); ++i) managers_.push_back(QzGetManager(i));
    }

private:
    void OnTestEnd(const ::testing::TestInfo&) override {
        // Registered again in their load order, without the test's own.
        while (QzGetManagerCount() > 0) QzUnRegisterManager(QzGetManager(0));
        for (QzBaseManager* manager : managers_) QzRegisterNewManager(manager);
        WinClearMessageBoxLog();
        if (QzIsInitialized()) QzEnd();
        QzClearAll();
        QzGetObjectManager()->DeleteAllObjects();
        // The clear-all gives the managers' own attribute types back; the
        // load leaves the table empty.
        QzGetAttributeManager()->PreClearAll();
        QzReset();
        QzSetCurrentLevel(nullptr);
        QzSetInterfaceMode(0);
        QzSetConsoleWnd(nullptr);
        QzRemoveImageSearchPath(nullptr);
        QzRemoveSoundSearchPath(nullptr);
        QzRemoveComponentSearchPath(nullptr);
        QzUnbindRenderEngine();
        kerneltest::FakeContexts().clear();
        kerneltest::RenderNotices().clear();
        kerneltest::MaterialTexturesCleared() = 0;
    }
    std::vector<QzBaseManager*> managers_;
};

const bool gEngineAtLoadInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineAtLoad);
    return true;
}();

}  // namespace
