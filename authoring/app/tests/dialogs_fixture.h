// The application the dialogs' tests install: the framework tests' fake
// application whose status bar gets the real error log and profiler, over a
// GDI manager on the real resource module and a top-level test window; the
// helpers reach it through a fake host.
#pragma once

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "app/ErrorLogDialog.h"
#include "app/ProfilerDialog.h"
#include "uikit/UIKGDIManager.h"
#include "uikit/UIKStatusBar.h"
#include "uikit_fake_app.h"

namespace apptest {

class DialogApp : public uiktest::FakeApp {
public:
    CUIKErrorLogDialog* CreateErrorLog(CWnd* parent) override {
        auto* d = new ErrorLogDialog(parent);
        EXPECT_TRUE(d->CreateLog());
        log = d;
        return d;
    }
    CUIKProfilerDialog* CreateProfiler(CWnd* parent) override {
        auto* d = new ProfilerDialog(parent);
        EXPECT_TRUE(d->CreateProfiler());
        prof = d;
        return d;
    }
    ErrorLogDialog* log = nullptr;
    ProfilerDialog* prof = nullptr;
};

// The main frame stand-in (1024 x 600) with the status bar along its bottom,
// which makes the dialogs.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.gdi = new CUIKGDIManager("GDI Manager");
        ASSERT_EQ(app.gdi->Initialize(), 1);
        ASSERT_TRUE(top.CreateEx(0, AfxRegisterWndClass(0), "Zelk Test", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 600,
                                 nullptr, nullptr));
        app.mainFrame = &top;
        host.mainFrame = &top;
        bar = new CUIKStatusBar;
        ASSERT_EQ(bar->Create(&top), 0);
        app.statusBar = bar;
        bar->Layout(0, 577, 1024, 600);
        bar->ShowBar();
        WinPumpMessages();
        ASSERT_NE(app.log, nullptr);
        ASSERT_NE(app.prof, nullptr);
    }
    void TearDown() override {
        app.statusBar = nullptr;
        bar->Release();  // deletes the dialogs
        app.mainFrame = nullptr;
        host.mainFrame = nullptr;
        top.DestroyWindow();
        WinPumpMessages();
        app.gdi->Release();
        app.gdi = nullptr;
    }

    DialogApp app;
    hosttest::InstalledHost host{&app, app.actions};
    CWnd top;
    CUIKStatusBar* bar = nullptr;
};

}  // namespace apptest
