/*
 * Checks a registry that maps editor names to constructor functions: a static registration made
 * before the tests run, exact lookup, null arguments, and replacement or removal by registering
 * the same name again.
 */
#include <gtest/gtest.h>

#include "uikit/UIKEditorRegistry.h"

namespace {

// Both makers serve only as distinct addresses to compare. No test calls them, so null is enough
// as a return value.
CUIKEditor* MakeFirst() { return nullptr; }
CUIKEditor* MakeSecond() { return nullptr; }

// Registered at static construction, as an editor folder does.
CUIKEditorRegistration gRegistered("Registry Test Editor", &MakeFirst);

TEST(EditorRegistryTest, StaticRegistrationIsFoundByExactName) {
    EXPECT_EQ(FindEditorConstructor("Registry Test Editor"), &MakeFirst);
    EXPECT_EQ(FindEditorConstructor("registry test editor"), nullptr);
    EXPECT_EQ(FindEditorConstructor("Registry Test Editor "), nullptr);
}

TEST(EditorRegistryTest, AbsentAndNullNamesFindNothing) {
    EXPECT_EQ(FindEditorConstructor("3DEditor Not Built"), nullptr);
    EXPECT_EQ(FindEditorConstructor(nullptr), nullptr);
    RegisterEditorConstructor(nullptr, &MakeSecond);  // ignored, no crash
}

TEST(EditorRegistryTest, ReRegistrationReplacesAndNullRemoves) {
    // Each step acts on the entry the step before left, so their order matters.
    RegisterEditorConstructor("Replaced Editor", &MakeFirst);
    RegisterEditorConstructor("Replaced Editor", &MakeSecond);
    EXPECT_EQ(FindEditorConstructor("Replaced Editor"), &MakeSecond);
    RegisterEditorConstructor("Replaced Editor", nullptr);
    EXPECT_EQ(FindEditorConstructor("Replaced Editor"), nullptr);
}

}  // namespace
