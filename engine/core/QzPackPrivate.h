// Unpacking of a composition's data block together with its checksum, for
// the file reader.
#pragma once

#include <cstdint>

// zlib cannot expand beyond about 1032:1: a larger claimed size is damage,
// and is refused before anything of that size is allocated.
inline bool QzPlausibleUnpackedSize(std::uint64_t unpackedSize, std::uint64_t packedSize) {
    return unpackedSize <= 1040ull * packedSize + 64;
}

// New buffer of exactly `unpackedSize` bytes (delete[]) or null, as
// QzUnPackData answers; on success `*sum` is QzComputeDataCRC of those
// bytes, taken from the unpacker's own running check rather than from a
// second pass over the data.
std::uint8_t* QzUnPackDataWithCRC(int unpackedSize, const void* data, int packedSize, std::uint32_t* sum);
// The same into `unpackedSize` bytes at `out`; false when the stream does
// not unpack to exactly that size (the bytes at `out` are then undefined).
bool QzUnPackDataInto(std::uint8_t* out, int unpackedSize, const void* data, int packedSize, std::uint32_t* sum);
