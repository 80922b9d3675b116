// Damage that reaches the chunk readers: a composition is brought to its
// unpacked form, its data block (manager and object chunks) is damaged and
// its checksum made right again, so that the file reader passes it on to
// every class's reader. Shared by the fuzzer and its regression test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "FuzzHarness.h"
#include "Qz2/QzFile.h"

namespace damage {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Get32(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

inline void Put32(std::uint8_t* at, std::uint32_t v) { std::memcpy(at, &v, 4); }

// Where the data block of a version-7 file starts (after its descriptor
// table), or 0 when the file is not of version 7 or its table is cut.
inline std::size_t BlockStart(const std::uint8_t* data, std::size_t size) {
    if (size < 64 || std::memcmp(data, "Zelk Fi", 7) != 0 || Get32(data + 16) != 7 || Get32(data + 20) != 0) return 0;
    std::size_t at = 64;
    std::uint32_t count = Get32(data + 44);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - at < 16) return 0;
        std::uint32_t n = Get32(data + at + 12);
        if (n > size - at - 16) return 0;
        at += 16 + n;
    }
    return at;
}

// Makes `file` an unpacked version-7 file whose checksum is right; false
// when it is not a version-7 file or its packed block does not unpack.
inline bool Normalize(Bytes& file) {
    std::size_t block = BlockStart(file.data(), file.size());
    if (block == 0) return false;
    std::uint32_t mode = Get32(file.data() + 24);
    if (mode & (QZFILE_PACK | QZFILE_PACK2)) {
        std::uint32_t packed = Get32(file.data() + 32), unpacked = Get32(file.data() + 36);
        if (packed == 0 || packed > file.size() - block || unpacked == 0 || unpacked > (64u << 20)) return false;
        void* bytes = QzUnPackData(static_cast<int>(unpacked), file.data() + block, static_cast<int>(packed));
        if (!bytes) return false;
        file.resize(block);
        auto* p = static_cast<std::uint8_t*>(bytes);
        file.insert(file.end(), p, p + unpacked);
        delete[] p;
        Put32(file.data() + 24, mode & ~(QZFILE_PACK | QZFILE_PACK2));
        Put32(file.data() + 32, unpacked);
    }
    Put32(file.data() + 36, static_cast<std::uint32_t>(file.size() - block));
    Put32(file.data() + 8, QzComputeDataCRC(file.data() + block, file.size() - block));
    return true;
}

// Loads a damaged copy: brought to the unpacked form with its checksum
// right when it is a version-7 file, as it stands otherwise.
inline int LoadDamaged(const std::uint8_t* data, std::size_t size) {
    Bytes copy(data, data + size);
    if (!Normalize(copy)) return fuzzharness::LoadOnce(data, size);
    return fuzzharness::LoadOnce(copy.data(), copy.size());
}

// Damages the data block of a normalized file in place: words set to
// values that counts and sizes trip over, bytes flipped, a run of words
// copied over another; then the checksum is made right.
inline void Damage(Bytes& file, std::mt19937& rng) {
    std::size_t block = BlockStart(file.data(), file.size());
    if (block == 0 || file.size() - block < 8) return;
    std::size_t words = (file.size() - block) / 4;
    static const std::uint32_t kValues[] = {0,          1,          2,          3,          4,         7,
                                            0xFFFF,     0x10000,    0x10001,    65536 * 4,  100000,    0x7FFFFFFF,
                                            0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 134217730u, 0x3FFFFFFF};
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        std::size_t at = block + 4 * (rng() % words);
        switch (rng() % 4) {
        case 0:
        case 1:
            Put32(file.data() + at, kValues[rng() % std::size(kValues)]);
            break;
        case 2:
            file[at + rng() % 4] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            break;
        default: {
            std::size_t from = block + 4 * (rng() % words);
            std::size_t n = 4 * (1 + rng() % 8);
            if (from + n <= file.size() && at + n <= file.size()) std::memmove(file.data() + at, file.data() + from, n);
            break;
        }
        }
    }
    Put32(file.data() + 8, QzComputeDataCRC(file.data() + block, file.size() - block));
}

}  // namespace damage
