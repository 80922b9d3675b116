/*
 * Sends debug text to the newest living capture or, without one, to where ZELK_DEBUG_OUTPUT
 * points: stderr, or a file that is appended to. Captures form a stack linked through previous_,
 * with g_capture as its top. One mutex guards the stack and the stored texts, so threads may write
 * while another reads or ends a capture.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "sys/debugout.h"

namespace zsys {
namespace {

struct CaptureState {
    std::vector<std::string> texts;
};

// Allocated once and not freed, so text sent while static objects are being destroyed still finds
// a lock.
std::mutex& Lock() {
    static auto* m = new std::mutex;
    return *m;
}

DebugOutputCapture* g_capture = nullptr;

}  // namespace

void DeliverDebugText(const char* text) {
    std::lock_guard<std::mutex> guard(Lock());
    if (g_capture) {
        static_cast<CaptureState*>(g_capture->state_)->texts.emplace_back(text);
        return;
    }
    // Read again for each text, so a change of the variable takes effect at once.
    const char* where = std::getenv("ZELK_DEBUG_OUTPUT");
    if (!where || !*where) return;
    if (std::strcmp(where, "stderr") == 0 || std::strcmp(where, "1") == 0) {
        std::fputs(text, stderr);
        std::fflush(stderr);
        return;
    }
    if (FILE* f = std::fopen(where, "ab")) {
        std::fputs(text, f);
        std::fclose(f);
    }
}

DebugOutputCapture::DebugOutputCapture() : previous_(nullptr), state_(new CaptureState) {
    std::lock_guard<std::mutex> guard(Lock());
    previous_ = g_capture;
    g_capture = this;
}

DebugOutputCapture::~DebugOutputCapture() {
    {
        std::lock_guard<std::mutex> guard(Lock());
        // Captures normally end newest first; one ending out of order is
        // unlinked wherever it sits.
        if (g_capture == this) {
            g_capture = previous_;
        } else {
            // With C over B over A, ending B first makes C point to A; otherwise C would later
            // restore a destroyed capture.
            for (DebugOutputCapture* c = g_capture; c; c = c->previous_) {
                if (c->previous_ == this) {
                    c->previous_ = previous_;
                    break;
                }
            }
        }
    }
    delete static_cast<CaptureState*>(state_);
}

std::vector<std::string> DebugOutputCapture::Texts() const {
    std::lock_guard<std::mutex> guard(Lock());
    return static_cast<CaptureState*>(state_)->texts;
}

std::string DebugOutputCapture::Text() const {
    std::lock_guard<std::mutex> guard(Lock());
    std::string all;
    for (const auto& t : static_cast<CaptureState*>(state_)->texts) all += t;
    return all;
}

void DebugOutputCapture::Clear() {
    std::lock_guard<std::mutex> guard(Lock());
    static_cast<CaptureState*>(state_)->texts.clear();
}

}  // namespace zsys

void OutputDebugStringA(LPCSTR text) { zsys::DeliverDebugText(text ? text : ""); }
