// Packing and checksum of composition data blocks.
#include <zlib.h>

#include <cstring>
#include <new>

#include "Qz2/QzFile.h"
#include "core/QzPackPrivate.h"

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
    std::uint32_t sum = 0;
    return QzUnPackDataWithCRC(unpackedSize, data, packedSize, &sum);
}

namespace {

// The data-block checksum is adler32 started from 0, while the packed
// stream's check is adler32 started from 1. Over n bytes of sum S and
// weighted sum T the first gives (T, S) and the second (T + n, S + 1),
// both modulo 65521, so one follows from the other.
std::uint32_t CRCFromStreamCheck(uLong check, std::size_t n) {
    constexpr std::uint32_t kBase = 65521;
    std::uint32_t low = static_cast<std::uint32_t>(check & 0xFFFF);
    std::uint32_t high = static_cast<std::uint32_t>((check >> 16) & 0xFFFF);
    low = (low + kBase - 1) % kBase;
    high = (high + kBase - static_cast<std::uint32_t>(n % kBase)) % kBase;
    return (high << 16) | low;
}

}  // namespace

std::uint8_t* QzUnPackDataWithCRC(int unpackedSize, const void* data, int packedSize, std::uint32_t* sum) {
    if (!data || !sum || unpackedSize <= 0 || packedSize <= 0) return nullptr;
    if (!QzPlausibleUnpackedSize(static_cast<std::uint64_t>(unpackedSize), static_cast<std::uint64_t>(packedSize)))
        return nullptr;
    auto* out = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(unpackedSize)];
    if (!out) return nullptr;
    if (!QzUnPackDataInto(out, unpackedSize, data, packedSize, sum)) {
        delete[] out;
        return nullptr;
    }
    return out;
}

bool QzUnPackDataInto(std::uint8_t* out, int unpackedSize, const void* data, int packedSize, std::uint32_t* sum) {
    if (!out || !data || !sum || unpackedSize <= 0 || packedSize <= 0) return false;
    if (!QzPlausibleUnpackedSize(static_cast<std::uint64_t>(unpackedSize), static_cast<std::uint64_t>(packedSize)))
        return false;
    // The stream checks its own data against its trailer as it unpacks;
    // only a stream that ends exactly at the expected size is taken.
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    stream.avail_in = static_cast<uInt>(packedSize);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(unpackedSize);
    if (inflateInit(&stream) != Z_OK) return false;
    int status = inflate(&stream, Z_FINISH);
    uLong check = stream.adler;
    bool whole = status == Z_STREAM_END && stream.total_out == static_cast<uLong>(unpackedSize);
    inflateEnd(&stream);
    if (!whole) return false;
    *sum = CRCFromStreamCheck(check, static_cast<std::size_t>(unpackedSize));
    return true;
}

void QzSetCompressionLevel(int level) {
    if (level >= 1 && level <= 9) g_compressionLevel = level;
}

int QzGetCompressionLevel() { return g_compressionLevel; }
