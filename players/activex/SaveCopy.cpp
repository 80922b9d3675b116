#include "SaveCopy.h"

#include "sys/files.h"
#include "sys/sync.h"

namespace zelkax {

bool CopyInBlocks(const std::function<long(char*, std::uint32_t)>& read,
                  const std::function<bool(const char*, std::uint32_t)>& write) {
    char block[kSaveBlock];
    for (;;) {
        const long got = read(block, kSaveBlock);
        if (got < 0) return false;
        if (got > 0 && !write(block, static_cast<std::uint32_t>(got))) return false;
        if (got < static_cast<long>(kSaveBlock)) return true;
    }
}

bool CopyFileInBlocks(const char* from, const char* to, int* reads) {
    if (reads) *reads = 0;
    if (!from || !to) return false;
    // The source is opened first: a copy of nothing must not leave an empty
    // file under the chosen name, nor empty a file already there.
    HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE) return false;
    HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        CloseHandle(in);
        return false;
    }
    const bool copied = CopyInBlocks(
        [in, reads](char* buffer, std::uint32_t size) -> long {
            DWORD got = 0;
            if (reads) ++*reads;
            return ReadFile(in, buffer, size, &got, nullptr) ? static_cast<long>(got) : -1;
        },
        [out](const char* buffer, std::uint32_t size) {
            DWORD put = 0;
            return WriteFile(out, buffer, size, &put, nullptr) && put == size;
        });
    CloseHandle(in);
    const bool closed = CloseHandle(out);
    // A short copy is no copy: nothing partial is left behind.
    if (!copied || !closed) {
        DeleteFileA(to);
        return false;
    }
    return true;
}

}  // namespace zelkax
