// The 64-byte header at the start of a composition file, as it lies in the
// file: little-endian 32-bit words after the eight magic bytes. Files of
// version 4 and older hold only the first 32 bytes; the writer, the reader
// and QzGetFileInfo all go through this record.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Qz2/QzFile.h"

struct QzFileHeader {
    char magic[8];                // QZ_FILE_MAGIC
    std::uint32_t dataCrc;        // of the data block, unpacked
    std::uint32_t engineVersion;  // QzGetVersion() of the writer
    std::uint32_t fileVersion;    // QZ_FILE_VERSION of the writer
    std::uint32_t discarded;      // non-zero: the first 32 bytes are not to be trusted
    std::uint32_t writeMode;      // QZFILE_PACK and QZFILE_PACK2 pack the data block
    std::uint32_t unused28;
    // From version 5 on.
    std::uint32_t packedSize;      // of the data block as stored
    std::uint32_t unpackedSize;    // of the data block once unpacked
    std::uint32_t managerCount;    // manager entries in the data block
    std::uint32_t objectCount;     // descriptors in the table (version 7)
    std::uint32_t highestId;       // the highest object id saved
    std::uint32_t productEdition;  // of the host that wrote the file
    std::uint32_t productVersion;
    std::uint32_t unused60;

    // The first `size` bytes (32 or 64) of a file, the rest zero.
    static QzFileHeader From(const void* bytes, std::size_t size) {
        QzFileHeader h{};
        std::memcpy(&h, bytes, size < sizeof h ? size : sizeof h);
        return h;
    }
};

// The record is the file's bytes: the host is little-endian and the fields
// lie at the offsets the format gives them.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(QzFileHeader) == QZ_FILE_HEADER_SIZE);
static_assert(offsetof(QzFileHeader, dataCrc) == 8);
static_assert(offsetof(QzFileHeader, engineVersion) == 12);
static_assert(offsetof(QzFileHeader, fileVersion) == 16);
static_assert(offsetof(QzFileHeader, discarded) == 20);
static_assert(offsetof(QzFileHeader, writeMode) == 24);
static_assert(offsetof(QzFileHeader, packedSize) == 32);
static_assert(offsetof(QzFileHeader, unpackedSize) == 36);
static_assert(offsetof(QzFileHeader, managerCount) == 40);
static_assert(offsetof(QzFileHeader, objectCount) == 44);
static_assert(offsetof(QzFileHeader, highestId) == 48);
static_assert(offsetof(QzFileHeader, productEdition) == 52);
static_assert(offsetof(QzFileHeader, productVersion) == 56);
