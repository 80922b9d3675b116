// The screen's changes as the X server reports them (the DAMAGE extension
// on the root window, which covers every window shown), each with the
// server's time: a change is seen when the server makes it, to the
// millisecond, not when the screen is next read. Kept apart from the
// benchmarks' sources: the display library's headers define words (None,
// Bool, Status) the window system's and the frameworks' headers use.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "zelktest/ScreenSession.h"

namespace screenbench {

class ScreenChanges {
public:
    // Watches the server `display` (":N") names, on a connection of its own.
    explicit ScreenChanges(const std::string& display);
    ~ScreenChanges();
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    // Whether the server answered and reports its changes; else why not.
    bool Ok() const;
    const std::string& Error() const { return error_; }

    // The server's time now, in milliseconds (a change of a property of a
    // window of its own, which the server stamps); every change reported
    // before it is forgotten.
    std::uint32_t Mark();
    // Waits at most `wait` for the next change that touches `area`; true
    // with the server's time of it. Changes elsewhere are passed over.
    bool Next(std::chrono::milliseconds wait, const zelktest::ScreenRect& area, std::uint32_t* time);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
    std::string error_;
};

// Milliseconds from server time `from` to `to` (the server's clock wraps
// at 2^32).
inline double ServerSpanMs(std::uint32_t from, std::uint32_t to) {
    return static_cast<double>(static_cast<std::int32_t>(to - from));
}

}  // namespace screenbench
