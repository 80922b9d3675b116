// The copy behind the control's Save: the downloaded composition copied in
// blocks of 4096 bytes until a block comes back short.
#pragma once

#include <cstdint>
#include <functional>

namespace zelkax {

constexpr std::uint32_t kSaveBlock = 4096;
// `read` answers the bytes it read (0 at the end, -1 on failure); `write`
// answers whether all it was given was written. False when a read fails
// or a write comes up short.
bool CopyInBlocks(const std::function<long(char* buffer, std::uint32_t size)>& read,
                  const std::function<bool(const char* buffer, std::uint32_t size)>& write);

// Copies the file `from` into `to` (created or truncated, not shared while
// written). False when a file cannot be opened or the copy comes up short;
// a short copy is removed. `reads` (may be null) counts the blocks read.
bool CopyFileInBlocks(const char* from, const char* to, int* reads = nullptr);

}  // namespace zelkax
