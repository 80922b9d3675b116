// The application object of a library: loaded into a program that has its
// own, it leaves the program's application and thread objects in place.
#include <gtest/gtest.h>

#include "mfc/afxwin.h"

namespace {

TEST(AppLibrary, LibraryObjectLeavesTheProgramsApplicationInPlace) {
    CWinApp program("Program");
    ASSERT_EQ(AfxGetApp(), &program);
    ASSERT_EQ(AfxGetThread(), &program);
    {
        CWinApp library(CWinApp::LibraryApp{}, "Library");
        EXPECT_STREQ(library.m_pszAppName, "Library");
        EXPECT_EQ(AfxGetApp(), &program);
        EXPECT_EQ(AfxGetThread(), &program);
    }
    EXPECT_EQ(AfxGetApp(), &program);
    EXPECT_EQ(AfxGetThread(), &program);
}

TEST(AppLibrary, LibraryObjectAloneIsNeitherApplicationNorThread) {
    CWinApp library(CWinApp::LibraryApp{}, "Library");
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetThread(), nullptr);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

}  // namespace
