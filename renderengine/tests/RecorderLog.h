// Access to the recording driver that a render engine linked into a test
// program loads from beside the program.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fendrel/Fendrel.h"

namespace wytest {

class RecorderLog {
public:
    // The recorder as it is loaded now (after Wy3DRegisterMainWindow).
    static void* Handle() {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return nullptr;
        std::string path(exe, static_cast<size_t>(n));
        path = path.substr(0, path.find_last_of('/') + 1) + "Fendrel.so";
        return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    template <typename F>
    static F Fn(const char* name) {
        void* h = Handle();
        F f = h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
        if (h) dlclose(h);  // drop the reference NOLOAD took
        return f;
    }
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        auto count = Fn<int (*)()>("FendrelRecorderCallCount");
        auto call = Fn<const char* (*)(int)>("FendrelRecorderCall");
        if (!count || !call) return out;
        for (int i = 0, n = count(); i < n; ++i) out.emplace_back(call(i));
        return out;
    }
    static void Clear() {
        if (auto f = Fn<void (*)()>("FendrelRecorderClear")) f();
    }
    // The calls recorded so far; the log starts again empty.
    static std::vector<std::string> Take() {
        std::vector<std::string> c = Calls();
        Clear();
        return c;
    }
    static void SetModes(const std::vector<fendrel::Mode>& modes) {
        if (auto f = Fn<void (*)(const fendrel::Mode*, int)>("FendrelRecorderSetModes"))
            f(modes.data(), static_cast<int>(modes.size()));
    }
    // The pixels of the last 32-bit upload, top row first (empty when none).
    static std::vector<uint32_t> LastUpload(int* width, int* height) {
        auto f = Fn<const uint32_t* (*)(int*, int*)>("FendrelRecorderLastUpload");
        int w = 0, h = 0;
        const uint32_t* p = f ? f(&w, &h) : nullptr;
        if (width) *width = w;
        if (height) *height = h;
        return p ? std::vector<uint32_t>(p, p + static_cast<size_t>(w) * h) : std::vector<uint32_t>{};
    }
    static int EnumCount() {
        auto f = Fn<int (*)()>("FendrelRecorderEnumCount");
        return f ? f() : -1;
    }
};

// Recorded calls, oldest first.
using Calls = std::vector<std::string>;

// The calls recorded so far; the log starts again empty.
inline Calls Take() { return RecorderLog::Take(); }

inline bool Has(const Calls& c, const std::string& s) { return std::find(c.begin(), c.end(), s) != c.end(); }

}  // namespace wytest
