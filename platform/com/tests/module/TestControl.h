// Identities of the tests' control module.
#pragma once

#include "com/objbase.h"

inline constexpr CLSID kTestControlClsid{0x5E1A7C10, 0x22B4, 0x4C8D, {0x9A, 0x11, 0x30, 0x6B, 0x7E, 0x01, 0xC2, 0x01}};
inline constexpr CLSID kTestPageClsid{0x5E1A7C11, 0x22B4, 0x4C8D, {0x9A, 0x11, 0x30, 0x6B, 0x7E, 0x01, 0xC2, 0x01}};
inline constexpr GUID kTestLibid{0x5E1A7C12, 0x22B4, 0x4C8D, {0x9A, 0x11, 0x30, 0x6B, 0x7E, 0x01, 0xC2, 0x01}};
inline constexpr IID kTestDispatchIid{0x5E1A7C13, 0x22B4, 0x4C8D, {0x9A, 0x11, 0x30, 0x6B, 0x7E, 0x01, 0xC2, 0x01}};
inline constexpr const char* kTestProgId = "ZelkTests.TestControl";

// Dispatch ids of the test control.
enum : int {
    kDispCaption = 1,           // text property, persisted ("Caption", default "none")
    kDispCount = 2,             // integer property, persisted without a default
    kDispSubtract = 3,          // (int a, int b) -> a - b
    kDispJoin = 4,              // (text, text) -> text
    kDispNot = 5,               // (BOOL) -> BOOL
    kDispPageUrl = 6,           // () -> the page's address through the client site, "" without one
    kDispStarts = 7,            // () -> how many times the module started
    kDispWindowClassStyle = 8,  // () -> the class style of the control's window, 0 without one
};
