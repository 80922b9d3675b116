// Packing and unpacking of a composition's data block together with its
// checksum, for the file writer and reader.
#pragma once

#include <cstddef>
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

// Packs `size` bytes at `data` into at most `capacity` bytes at `out`: the
// stream compress2 makes at the current level, byte for byte. `sum` is
// QzComputeDataCRC of the bytes, from which the stream's check follows.
// Answers the packed size; 0 when the stream does not fit.
std::size_t QzPackDataInto(std::uint8_t* out, std::size_t capacity, const std::uint8_t* data, std::size_t size,
                           std::uint32_t sum);
