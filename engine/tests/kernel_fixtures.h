// Fixtures of the kernel tests: a host window that records the messages it
// receives, test objects of any class, a stand-in render manager, and the
// paths of the test extensions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

#include "Qz2/QzObject.h"
#include "scene/QzSceneSubsystem.h"
#include "win/windef.h"
#include "zelktest/TestSupport.h"

#include <filesystem>

namespace kerneltest {

struct HostMessage {
    unsigned int message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    std::string text;  // the lParam text of console messages
};

// A window of the window system whose procedure records every engine
// message (1236 to 1325) it receives.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HWND Handle() const { return hwnd_; }
    std::vector<HostMessage> Messages() const;
    void Clear();

private:
    HWND hwnd_ = nullptr;
};

// An engine object answering a chosen class id, counting notifications.
class TestObject : public QzObject {
public:
    explicit TestObject(QZ_CLASSID cid, const char* name = nullptr) : QzObject(name), cid_(cid) {}
    ~TestObject() override;
    QZ_CLASSID GetClassID() override { return cid_; }
    int Notify(int kind, QZ_ID id, int arg) override;

    int deleteNotices = 0;
    QZ_ID lastDeleted = 0;
    int checks = 0;
    // When set, this object destroys the object of this id as it dies,
    // or only deletes it with ownedDeleteOnly.
    QZ_ID ownedId = 0;
    bool ownedDeleteOnly = false;
    int ownedDestroyResult = 12345;
    // Counts destructions across all test objects.
    static int destroyed;

    // Every notification a test object received, also those of objects
    // since deleted.
    struct Heard {
        QZ_ID receiver;
        int kind;
        QZ_ID id;
        int arg;
        bool operator==(const Heard&) const = default;
    };
    static std::vector<Heard> heard;

private:
    QZ_CLASSID cid_;
};

// The render manager's side of clear-all, as the scene subsystem provides
// it, reduced to a list of contexts with their viewpoint, background
// material and target texture.
struct FakeContext {
    QzObject* context = nullptr;
    QzObject* viewpoint = nullptr;
    QzObject* background = nullptr;
    QzObject* target = nullptr;
    int callbacksCleared = 0;
};
std::vector<FakeContext>& FakeContexts();
// Kinds, ids and classes the render manager was told about.
struct RenderNotice {
    int kind;
    QZ_ID id;
    QZ_CLASSID cid;
};
std::vector<RenderNotice>& RenderNotices();
int& MaterialTexturesCleared();
// The scene layer with its render manager replaced by the contexts above;
// every other answer is the layer's own. Installed for the whole program
// (kernel_fixtures.cpp); a test derives from it to stand in for more.
class FakeRenderManager : public QzSceneSubsystem {
public:
    int RenderContextCount() override;
    QzObject* GetRenderContext(int index) override;
    int RenderManagerNotify(int kind, QZ_ID id, QZ_CLASSID cid) override;
    void RenderManagerRemoveTargetContexts() override;
    void RenderContextClearCallbacks(QzObject* context) override;
    QzObject* RenderContextTargetTexture(QzObject* context) override;
    QzObject* RenderContextViewpoint(QzObject* context) override;
    QzObject* RenderContextBackgroundMaterial(QzObject* context) override;
    void MaterialClearTexture(QzObject* material) override;
};

std::string PluginPath(const char* name);
// A folder holding copies of test extensions under chosen relative names;
// removed with everything in it.
class PluginFolder {
public:
    // Each pair: plug-in target name, relative path of the copy.
    PluginFolder(std::initializer_list<std::pair<const char*, const char*>> copies);
    std::string Path() const { return dir_.Path().string(); }
    std::string operator/(const char* relative) const { return (dir_.Path() / relative).string(); }

private:
    zelktest::TempDir dir_;
};

}  // namespace kerneltest
