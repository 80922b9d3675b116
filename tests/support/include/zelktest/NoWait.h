// A call that must answer at once although it is handed a FIFO without a
// writer: how a test shows that a reader refuses such a name before opening
// it, and still ends when the reader waits for a writer after all.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <utility>

namespace zelktest {

// The answer of `call`, run on a thread of its own, and whether it came
// within `limit`. When it did not, the call is held in an open of `fifo`:
// writers that come and go end every such open (each reads an empty file)
// until the call answers, so the test ends either way.
template <typename Call>
auto AnswerWithoutWaiting(const std::filesystem::path& fifo, Call&& call,
                          std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto answer = std::async(std::launch::async, std::forward<Call>(call));
    const bool inTime = answer.wait_for(limit) == std::future_status::ready;
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    return std::make_pair(answer.get(), inTime);
}

}  // namespace zelktest
