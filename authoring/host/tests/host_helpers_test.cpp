// The host as the editors see it: without an application the default host
// answers nothing; a host installed in its place answers every question the
// global helpers pass on; the 3D layout editor's shortcuts come from the
// application's host for the helpers and from the live layout for the
// setups.
#include <gtest/gtest.h>

#include <string>

#include "Qz2/QzObjectArray.h"
#include "host/GlobalHelpers.h"
#include "host/Host.h"
#include "host/Layout3DShortcuts.h"
#include "host/SetupLayout.h"

namespace {

// Remembers what it was told and answers it back.
class FakeHost : public CUIKHost {
public:
    const char* GetDirectory(CUIKDirectory which) override { return folders[which].c_str(); }
    void SetDirectory(CUIKDirectory which, const char* folder) override { folders[which] = folder ? folder : ""; }
    int SetLevelModified(int on) override {
        const int previous = modified;
        modified = on;
        return previous;
    }
    int IsLevelModified() override { return modified; }
    int IsDebugMode() override { return 1; }
    int GetFrameRate() override { return rate; }
    void SetFrameRate(int r) override { rate = r; }
    CUIK3DEditorShortcuts* Get3DShortcuts() override { return shortcuts; }

    std::string folders[kUIKDirectoryCount];
    int modified = 0;
    int rate = 0;
    CUIK3DEditorShortcuts* shortcuts = nullptr;
};

// Counts the calls the helpers make and lends its own setup layout.
class FakeLayout : public CUIK3DEditorShortcuts {
public:
    void InvalidateViews() override { ++invalidated; }
    void RenderViews() override { ++rendered; }
    void InvalidateCurrentView() override {}
    QzObjectArray* GetSelection() override { return nullptr; }
    int IsSelectionLocked() override { return locked; }
    void SetSelectionLocked(int on) override { locked = on; }
    void ClearSelection(int) override { ++cleared; }
    void SelectObject(QzObject*, int) override {}
    void DeselectObject(QzObject*, int) override {}
    void OpenSetupForObject(QzObject*) override {}
    void SetRenderMode(int mode) override { renderMode = mode; }
    int IsModifierKeyDown() override { return 0; }
    QzRenderContext* GetToolViewRenderContext() override { return nullptr; }
    CUIKSetupLayout* GetSetupLayout() override { return setupLayout; }

    int invalidated = 0, rendered = 0, cleared = 0, locked = 0, renderMode = -1;
    CUIKSetupLayout* setupLayout = nullptr;
};

// Whatever a case installs goes again, so that the cases run in any order.
class HostHelpers : public testing::Test {
protected:
    void TearDown() override {
        SetHost(nullptr);
        SetLive3DLayout(nullptr);
        SetSetupLayout(nullptr);
    }
    FakeHost host;
    FakeLayout layout;
};

TEST_F(HostHelpers, WithoutAnApplicationTheDefaultHostAnswersNothing) {
    ASSERT_NE(GetHost(), nullptr);
    EXPECT_EQ(GetLevelDirectory(), nullptr);
    SetLevelDirectory("/levels");
    EXPECT_EQ(GetLevelDirectory(), nullptr);
    EXPECT_EQ(SetLevelModified(1), 0);
    EXPECT_EQ(IsLevelModified(), 0);
    EXPECT_EQ(IsDebugMode(), 0);
    EXPECT_EQ(AskSaveModifiedLevel(), 1);
    EXPECT_EQ(GetHost()->GetEditor("3DEditor"), nullptr);
    // No layout to act on: the 3D helpers do nothing and answer 0.
    Invalidate3DViews();
    EXPECT_EQ(Get3DSelectionCount(), 0);
    EXPECT_EQ(Is3DSelectionLocked(), 0);
}

TEST_F(HostHelpers, SetHostAnswersThePreviousOneAndNullGoesBackToTheDefault) {
    CUIKHost* fallback = GetHost();
    EXPECT_EQ(SetHost(&host), nullptr);
    EXPECT_EQ(GetHost(), &host);
    EXPECT_EQ(SetHost(nullptr), &host);
    EXPECT_EQ(GetHost(), fallback);
}

TEST_F(HostHelpers, EachFolderHelperReachesItsOwnFolderOfTheHost) {
    SetHost(&host);
    struct Folder {
        void (*set)(const char*);
        const char* (*get)();
        CUIKDirectory which;
    };
    const Folder folders[] = {
        {SetImportDirectory, GetImportDirectory, kUIKImportDirectory},
        {SetImportPlaceDirectory, GetImportPlaceDirectory, kUIKImportPlaceDirectory},
        {SetImportCharacterDirectory, GetImportCharacterDirectory, kUIKImportCharacterDirectory},
        {SetBehaviorDirectory, GetBehaviorDirectory, kUIKBehaviorDirectory},
        {SetLevelDirectory, GetLevelDirectory, kUIKLevelDirectory},
        {SetBitmapDirectory, GetBitmapDirectory, kUIKBitmapDirectory},
    };
    for (const Folder& f : folders) {
        const std::string folder = "/folder/" + std::to_string(f.which);
        f.set(folder.c_str());
        EXPECT_EQ(host.folders[f.which], folder) << f.which;
        EXPECT_EQ(f.get(), folder) << f.which;
    }
}

TEST_F(HostHelpers, TheCompositionFlagAndTheRatesAreTheHosts) {
    SetHost(&host);
    EXPECT_EQ(SetLevelModified(1), 0);
    EXPECT_EQ(SetLevelModified(0), 1);
    EXPECT_EQ(IsLevelModified(), 0);
    EXPECT_EQ(IsDebugMode(), 1);
    SetFrameRate(30);
    EXPECT_EQ(GetFrameRate(), 30);
}

TEST_F(HostHelpers, TheLayoutHelpersDriveTheApplicationsLayoutNotTheLiveOne) {
    FakeLayout live;
    SetLive3DLayout(&live);
    SetHost(&host);
    Invalidate3DViews();
    EXPECT_EQ(live.invalidated, 0);

    host.shortcuts = &layout;
    Invalidate3DViews();
    Render3DViews();
    Set3DRenderMode(2);
    Clear3DSelection(0, 1);
    EXPECT_EQ(layout.invalidated, 1);
    EXPECT_EQ(layout.rendered, 1);
    EXPECT_EQ(layout.renderMode, 2);
    EXPECT_EQ(layout.cleared, 1);
    layout.locked = 1;
    EXPECT_EQ(Is3DSelectionLocked(), 1);
    EXPECT_EQ(live.invalidated, 0);
}

TEST_F(HostHelpers, TheSetupLayoutIsTheInstalledOneElseTheLiveLayoutsOwn) {
    EXPECT_EQ(GetSetupLayout(), nullptr);
    // The setup layouts are only handed on and compared, never called.
    auto* own = reinterpret_cast<CUIKSetupLayout*>(&layout);
    layout.setupLayout = own;
    SetLive3DLayout(&layout);
    EXPECT_EQ(GetLive3DLayout(), &layout);
    EXPECT_EQ(GetSetupLayout(), own);

    FakeLayout other;
    auto* installed = reinterpret_cast<CUIKSetupLayout*>(&other);
    SetSetupLayout(installed);
    EXPECT_EQ(GetSetupLayout(), installed);
    SetSetupLayout(nullptr);
    EXPECT_EQ(GetSetupLayout(), own);
}

}  // namespace
