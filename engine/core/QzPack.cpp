// Packing and checksum of composition data blocks.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Qz2/QzFile.h"
#include "core/QzPackPrivate.h"

namespace {
int g_compressionLevel = 5;

constexpr std::uint32_t kAdlerBase = 65521;
// The most bytes after which the weighted sum, started below the base, still
// fits 32 bits: it is reduced at least that often.
constexpr std::size_t kAdlerRun = 5552;

#if defined(__SSE2__)
std::uint32_t SumOfLanes(__m128i v) {
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// Sixteen bytes a step: their sum into `low`, their sum weighted 16 down to 1
// into `high`. The high sum also gains 16 times the low one as it stood
// before each step; it is kept apart (`before`) and multiplied at the end.
// Every lane holds a part of the run's exact sums, so none passes 32 bits.
const std::uint8_t* AddBlocks(const std::uint8_t* p, std::size_t blocks, std::uint32_t& low, std::uint32_t& high) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstWeights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i lastWeights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    constexpr int kBlockShift = 4;  // 16 bytes a block
    high += low * static_cast<std::uint32_t>(blocks << kBlockShift);
    __m128i sums = zero, weighted = zero, before = zero;
    for (; blocks > 0; --blocks, p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        before = _mm_add_epi32(before, sums);
        sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), firstWeights));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), lastWeights));
    }
    low += SumOfLanes(sums);
    high += SumOfLanes(_mm_add_epi32(weighted, _mm_slli_epi32(before, kBlockShift)));
    return p;
}
#endif

// The adler32 sum of `n` bytes continued from `sum`, as zlib's adler32 gives
// it. Loading sums every unpacked block: where the processor has them, sixteen
// bytes a step in vector registers, about five times as fast as zlib's byte loop.
std::uint32_t Adler32(std::uint32_t sum, const std::uint8_t* p, std::size_t n) {
    std::uint32_t low = sum & 0xFFFF, high = sum >> 16;
    while (n > 0) {
        std::size_t run = std::min(n, kAdlerRun);
        n -= run;
#if defined(__SSE2__)
        constexpr std::size_t kBlock = 16;
        p = AddBlocks(p, run / kBlock, low, high);
        run %= kBlock;
#endif
        for (; run > 0; --run) {
            low += *p++;
            high += low;
        }
        low %= kAdlerBase;
        high %= kAdlerBase;
    }
    return (high << 16) | low;
}

}  // namespace

std::uint32_t QzComputeDataCRC(const void* data, std::size_t size) {
    if (!data) return 0;
    return Adler32(0, static_cast<const std::uint8_t*>(data), size);
}

void* QzPackData(const void* data, int size, int& packedSize) {
    if (!data || size <= 0) return nullptr;
    const auto n = static_cast<std::size_t>(size);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::unique_ptr<std::uint8_t[]> scratch(new (std::nothrow) std::uint8_t[n]);
    if (!scratch) return nullptr;
    std::size_t length = QzPackDataInto(scratch.get(), n, bytes, n, QzComputeDataCRC(bytes, n));
    if (!length) return nullptr;
    auto* out = new (std::nothrow) std::uint8_t[length];
    if (out) {
        std::memcpy(out, scratch.get(), length);
        packedSize = static_cast<int>(length);
    }
    return out;
}

void* QzUnPackData(int unpackedSize, const void* data, int packedSize) {
    std::uint32_t sum = 0;
    return QzUnPackDataWithCRC(unpackedSize, data, packedSize, &sum);
}

namespace {

// A packed stream: a two-byte header (method and window, flags, the two a
// multiple of 31; no preset dictionary), the data, the check as four bytes
// with the high one first.
constexpr uInt kStreamHeader = 2;
constexpr uInt kStreamTrailer = 4;
constexpr int kMaxWindowBits = 15;

bool StreamHeaderValid(const std::uint8_t* bytes, std::size_t size) {
    constexpr unsigned kMethodMask = 0x0F, kDeflate = 8, kWindowShift = 4, kMaxWindowCode = 7;
    constexpr unsigned kHeaderCheck = 31, kPresetDictionary = 0x20;
    if (size < kStreamHeader + kStreamTrailer) return false;
    unsigned method = bytes[0], flags = bytes[1];
    return (method & kMethodMask) == kDeflate && (method >> kWindowShift) <= kMaxWindowCode &&
           ((method << 8) | flags) % kHeaderCheck == 0 && !(flags & kPresetDictionary);
}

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

// The other way: the stream's check from the data-block checksum.
std::uint32_t StreamCheckFromCRC(std::uint32_t sum, std::size_t n) {
    constexpr std::uint32_t kBase = 65521;
    std::uint32_t low = ((sum & 0xFFFF) + 1) % kBase;
    std::uint32_t high = ((sum >> 16) + static_cast<std::uint32_t>(n % kBase)) % kBase;
    return (high << 16) | low;
}

// The two header bytes zlib writes for a 32 KB window: the level is told
// in two bits (fastest, fast, default, best), and the pair made a
// multiple of 31.
void PutStreamHeader(std::uint8_t* out, int level) {
    constexpr unsigned kDeflateWindow32K = 0x78, kLevelShift = 6, kHeaderCheck = 31;
    constexpr int kDefaultLevel = 6;
    unsigned levelCode = level < 2 ? 0 : level < kDefaultLevel ? 1 : level == kDefaultLevel ? 2 : 3;
    unsigned header = (kDeflateWindow32K << 8) | (levelCode << kLevelShift);
    header += kHeaderCheck - header % kHeaderCheck;
    out[0] = static_cast<std::uint8_t>(header >> 8);
    out[1] = static_cast<std::uint8_t>(header);
}

}  // namespace

std::size_t QzPackDataInto(std::uint8_t* out, std::size_t capacity, const std::uint8_t* data, std::size_t size,
                           std::uint32_t sum) {
    if (!out || !data || size == 0 || size > UINT_MAX || capacity < kStreamHeader + kStreamTrailer) return 0;
    // The data deflated bare between a header and a check of our own: the
    // same stream as compress2's (same level, window and memory), without
    // zlib summing the bytes again. The check must fit after the data, as
    // compress2's own would.
    constexpr int kMemoryLevel = 8;
    z_stream stream{};
    if (deflateInit2(&stream, g_compressionLevel, Z_DEFLATED, -kMaxWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return 0;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out + kStreamHeader;
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity - kStreamHeader, UINT_MAX));
    int status = deflate(&stream, Z_FINISH);
    std::size_t body = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END || kStreamHeader + body + kStreamTrailer > capacity) return 0;
    PutStreamHeader(out, g_compressionLevel);
    std::uint32_t check = StreamCheckFromCRC(sum, size);
    std::uint8_t* trailer = out + kStreamHeader + body;
    for (int i = 0; i < 4; ++i) trailer[i] = static_cast<std::uint8_t>(check >> (24 - 8 * i));
    return kStreamHeader + body + kStreamTrailer;
}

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
    // The stream's header and trailer are read here and its data unpacked
    // bare, so that the trailer's check is summed by our own loop rather than
    // zlib's (the same sum). Only a stream that ends exactly at the expected
    // size and whose check matches is taken.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!StreamHeaderValid(bytes, static_cast<std::size_t>(packedSize))) return false;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(bytes + kStreamHeader);
    stream.avail_in = static_cast<uInt>(packedSize) - kStreamHeader;
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(unpackedSize);
    if (inflateInit2(&stream, -kMaxWindowBits) != Z_OK) return false;
    int status = inflate(&stream, Z_FINISH);
    bool whole = status == Z_STREAM_END && stream.total_out == static_cast<uLong>(unpackedSize) &&
                 stream.avail_in >= kStreamTrailer;
    const std::uint8_t* trailer = stream.next_in;
    inflateEnd(&stream);
    if (!whole) return false;
    std::uint32_t check = Adler32(1, out, static_cast<std::size_t>(unpackedSize));
    std::uint32_t stored = static_cast<std::uint32_t>(trailer[0]) << 24 | static_cast<std::uint32_t>(trailer[1]) << 16 |
                           static_cast<std::uint32_t>(trailer[2]) << 8 | trailer[3];
    if (check != stored) return false;
    *sum = CRCFromStreamCheck(check, static_cast<std::size_t>(unpackedSize));
    return true;
}

void QzSetCompressionLevel(int level) {
    if (level >= 1 && level <= 9) g_compressionLevel = level;
}

int QzGetCompressionLevel() { return g_compressionLevel; }
