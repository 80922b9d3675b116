// CString::LoadString and CBitmap::LoadBitmap through the resource loaders,
// and the modules they search: the resource handle, then the application's.
#include <gtest/gtest.h>

#include <string>

#include "mfc/afxwin.h"
#include "sys/module.h"

namespace {

// Loads strings and bitmaps by id or name and checks which module answers when both the program
// and a second library hold resources. The lookup tries the current resource handle first and
// falls back to the program, so kGreeting gives a different text depending on that handle, while
// kAppOnly still comes from the program. The handle outlasts the test that sets it, so such a test
// holds a guard.
constexpr UINT kGreeting = 17, kAppOnly = 40, kLong = 41, kPicture = 619;
constexpr UINT kModuleBitmap = 705;

// Restores the resource handle a test changed.
struct ResourceHandleGuard {
    // A null handle brings back the default, the application's instance. The destructor also runs
    // when an ASSERT leaves the test early.
    ~ResourceHandleGuard() { AfxSetResourceHandle(nullptr); }
};

TEST(MfcResources, StringsAndBitmapsLoadFromTheProgram) {
    CString s;
    EXPECT_TRUE(s.LoadString(kGreeting));
    EXPECT_STREQ(s, "Hello from the application");
    // Filled beforehand, so that a failed load can be seen to leave the old text alone.
    CString missing("kept");
    EXPECT_FALSE(missing.LoadString(999));
    EXPECT_STREQ(missing, "kept");
    // Longer than a first try's buffer.
    CString longText;
    ASSERT_TRUE(longText.LoadString(kLong));
    // That makes 1920 characters; checking both ends as well shows the text was not cut or
    // shifted.
    EXPECT_EQ(longText.GetLength(), 60 * 32);
    EXPECT_EQ(longText.Left(5), CString("0000-"));
    EXPECT_EQ(longText.Right(6), CString("vwxyz "));

    CBitmap b;
    ASSERT_TRUE(b.LoadBitmap(kPicture));
    BITMAP bm{};
    b.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 63);
    EXPECT_EQ(bm.bmHeight, 23);
    CBitmap named;
    EXPECT_TRUE(named.LoadBitmap("scene"));
    CBitmap none;
    EXPECT_FALSE(none.LoadBitmap(999));
    EXPECT_EQ(none.GetSafeHandle(), nullptr);
}

TEST(MfcResources, TheResourceHandleIsSearchedBeforeTheApplication) {
    ResourceHandleGuard guard;
    EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
    HMODULE m = LoadLibrary(RESOURCE_MODULE_PATH);
    ASSERT_NE(m, nullptr);
    AfxSetResourceHandle(m);
    EXPECT_EQ(AfxGetResourceHandle(), m);
    CString s;
    ASSERT_TRUE(s.LoadString(kGreeting));
    EXPECT_STREQ(s, "Hello from the module");  // the module holds the same id
    ASSERT_TRUE(s.LoadString(kAppOnly));
    EXPECT_STREQ(s, "Only in the application");  // the application still answers
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(kModuleBitmap), RT_BITMAP), m);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(kPicture), RT_BITMAP), GetModuleHandle(nullptr));
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(999), RT_BITMAP), nullptr);
    CBitmap fromModule;
    EXPECT_TRUE(fromModule.LoadBitmap(kModuleBitmap));
    AfxSetResourceHandle(nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandle(nullptr));
    ASSERT_TRUE(s.LoadString(kGreeting));
    EXPECT_STREQ(s, "Hello from the application");
    // The bitmap loaded from the module is released before the module itself is unloaded.
    fromModule.DeleteObject();
    FreeLibrary(m);
}

TEST(MfcResources, TheApplicationsInstanceIsItsModule) {
    HMODULE m = LoadLibrary(RESOURCE_MODULE_PATH);
    ASSERT_NE(m, nullptr);
    {
        // The inner scope ends the application object before FreeLibrary, so none is left holding
        // the module as its instance.
        CWinApp app("Resources");
        EXPECT_EQ(AfxGetInstanceHandle(), GetModuleHandle(nullptr));
        app.m_hInstance = m;
        EXPECT_EQ(AfxGetInstanceHandle(), m);
        // No resource handle was set here, so the answer follows the instance handle.
        EXPECT_EQ(AfxGetResourceHandle(), m);
        CString s;
        ASSERT_TRUE(s.LoadString(kGreeting));
        EXPECT_STREQ(s, "Hello from the module");
    }
    FreeLibrary(m);
}

}  // namespace
