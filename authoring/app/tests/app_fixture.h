// What the application's tests share: a private profile for the process,
// and an editor that records what the application asks of it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/UIKApp.h"
#include "app/UIKWinApp.h"
#include "registry/profile.h"
#include "uikit/UIKEditor.h"
#include "zelktest/TestSupport.h"

namespace apptest {

// Every test process gets its own registry file and runtime folder.
class PrivateProfile {
public:
    PrivateProfile()
        : registry_("ZELK_REGISTRY_FILE", (dir_ / "registry.txt").string()),
          runtime_("XDG_RUNTIME_DIR", dir_.Path().string()) {}
    const zelktest::TempDir& Dir() const { return dir_; }
    std::string RegistryFile() const { return (dir_ / "registry.txt").string(); }
    // The application's profile as another program would read it.
    static RegistryProfile Read() {
        RegistryProfile p(kUIKAppName);
        p.SetRegistryKey(kUIKRegistryKey);
        return p;
    }

private:
    zelktest::TempDir dir_;
    zelktest::ScopedEnv registry_;
    zelktest::ScopedEnv runtime_;
};

// An editor that writes what it is asked into a shared log.
class RecordingEditor : public CUIKEditor {
public:
    RecordingEditor(const char* name, std::vector<std::string>* log)
        : CUIKEditor(QzGUID{0x10203040u, 0x50607080u}, nullptr, nullptr), log_(log) {
        SetName(name);
    }
    int ReceiveNotification(CUIKNotification*) override { return 0; }
    CUIKView* CreateView(CUIKString name) override {
        Note("CreateView " + std::string(name.GetString()));
        return nullptr;
    }
    int LoadPreferences() override { return Note("LoadPreferences"); }
    int SavePreferences() override { return Note("SavePreferences"); }
    int ResetPreferences() override { return Note("ResetPreferences"); }

private:
    int Note(const std::string& what) {
        if (log_) log_->push_back(std::string(GetName()) + " " + what);
        return 0;
    }
    std::vector<std::string>* log_;
};

}  // namespace apptest
