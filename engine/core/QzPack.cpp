// Packing and checksum of composition data blocks.
#include <zlib.h>

#include <cstring>
#include <new>

#include "Qz2/QzFile.h"

namespace {
int g_compressionLevel = 5;
}

std::uint32_t QzComputeDataCRC(const void* data, std::size_t size) {
    if (!data) return 0;
    uLong crc = 0;
    const auto* bytes = static_cast<const Bytef*>(data);
    // adler32 takes at most a uInt at a time.
    while (size > 0) {
        uInt step = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = adler32(crc, bytes, step);
        bytes += step;
        size -= step;
    }
    return static_cast<std::uint32_t>(crc);
}

void* QzPackData(const void* data, int size, int& packedSize) {
    if (!data || size <= 0) return nullptr;
    auto* scratch = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)];
    if (!scratch) return nullptr;
    uLongf length = static_cast<uLongf>(size);
    if (compress2(scratch, &length, static_cast<const Bytef*>(data), static_cast<uLong>(size), g_compressionLevel) !=
        Z_OK) {
        delete[] scratch;
        return nullptr;
    }
    auto* out = new (std::nothrow) std::uint8_t[length ? length : 1];
    if (out) {
        std::memcpy(out, scratch, length);
        packedSize = static_cast<int>(length);
    }
    delete[] scratch;
    return out;
}

void* QzUnPackData(int unpackedSize, const void* data, int packedSize) {
    if (!data || unpackedSize <= 0 || packedSize <= 0) return nullptr;
    // zlib does not expand by more than about 1032:1; a larger claim is damage
    // and must not cost an allocation of its size.
    if (static_cast<std::uint64_t>(unpackedSize) > 1040ull * static_cast<std::uint64_t>(packedSize) + 64)
        return nullptr;
    auto* out = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(unpackedSize)];
    if (!out) return nullptr;
    uLongf length = static_cast<uLongf>(unpackedSize);
    if (uncompress(out, &length, static_cast<const Bytef*>(data), static_cast<uLong>(packedSize)) != Z_OK ||
        length != static_cast<uLongf>(unpackedSize)) {
        delete[] out;
        return nullptr;
    }
    return out;
}

void QzSetCompressionLevel(int level) {
    if (level >= 1 && level <= 9) g_compressionLevel = level;
}

int QzGetCompressionLevel() { return g_compressionLevel; }
