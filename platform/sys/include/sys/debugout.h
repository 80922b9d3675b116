// The debugger output: diagnostic texts that no user sees.
//
// Without a capture the texts go nowhere, unless the environment variable
// ZELK_DEBUG_OUTPUT names where: "stderr" (or "1") for the error stream,
// anything else is a file the texts are appended to.
#pragma once

#include <string>
#include <vector>

#include "sys/wintypes.h"

void OutputDebugStringA(LPCSTR text);
inline void OutputDebugString(LPCSTR text) { OutputDebugStringA(text); }

namespace zsys {
// While an object lives, every text given to OutputDebugString (from any
// thread) is collected by it instead; captures nest, the newest collects.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
    // Every text in order, one element per call.
    std::vector<std::string> Texts() const;
    // Everything joined.
    std::string Text() const;
    void Clear();

private:
    friend void DeliverDebugText(const char* text);
    DebugOutputCapture* previous_;
    void* state_;
};
void DeliverDebugText(const char* text);
}  // namespace zsys
