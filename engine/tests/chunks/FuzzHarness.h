// What the fuzzers feed to the engine, shared with the corpus regression
// test: a file load from memory and a walk over a chunk image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Qz2/QzFile.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"

namespace fuzzharness {

// Runs one load and leaves the object manager as it found it. The highest id is noted before the
// load, so whatever sits above it afterwards came from this run. Each id is looked up again before
// it is destroyed, so one that is already gone is passed over.
inline int LoadOnce(const std::uint8_t* data, std::size_t size) {
    QzObjectManager* om = QzGetObjectManager();
    QZ_ID highest = om->GetHighestId();
    QzObjectArray* array = CreateQzObjectArray();
    QzFile* file = CreateQzFile();
    int r = file->Load(data, size, array, 0x20);
    DeleteQzFile(file);
    DeleteQzObjectArray(array);
    // Objects the load created go again, so that runs do not pile them up.
    for (QZ_ID id = om->GetHighestId(); id > highest; --id)
        if (QzGetObject(id)) QzDestroyObject(id);
    return r;
}

// Loads the bytes as a composition, then once more with the checksum of an
// unpacked file made right, so that damage reaches the parser behind it.
inline int LoadFile(const std::uint8_t* data, std::size_t size) {
    int r = LoadOnce(data, size);
    // The fixed reads below reach byte 27 at most, so 32 bytes are enough for them.
    if (size < 32) return r;
    std::vector<std::uint8_t> copy(data, data + size);
    auto get = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, copy.data() + at, 4);
        return v;
    };
    std::uint32_t version = get(16);
    // Only versions 2 to 7 with a zero word at 20 and bits 0 and 3 clear at 24 get the second
    // load.
    if (get(20) != 0 || version < 2 || version > 7 || (get(24) & 0x9)) return r;
    std::size_t at = version >= 5 ? 64 : 32;
    if (at > size) return r;
    // Each entry is a 16-byte head with the length of its data at offset 12. With at = 64 and a
    // length of 10, the next entry starts at 64 + 16 + 10 = 90. The sum is made in 64 bits so that
    // a huge length cannot wrap, and at never passes size, so size - at below cannot go negative.
    if (version == 7) {
        std::uint32_t count = get(44);
        for (std::uint32_t i = 0; i < count && at + 16 <= size; ++i) {
            std::uint64_t next = at + 16 + static_cast<std::uint64_t>(get(at + 12));
            if (next > size) return r;
            at = static_cast<std::size_t>(next);
        }
    }
    std::uint32_t crc = QzComputeDataCRC(copy.data() + at, size - at);
    // Bytes 8 to 11 lie before the summed range, so writing the sum there does not change it.
    std::memcpy(copy.data() + 8, &crc, 4);
    LoadOnce(copy.data(), copy.size());
    return r;
}

// The data itself picks the reader: a dword of 13 gives 13 % 9 = 4, a sub-chunk, and a remainder
// of 8 falls to the default. Depth 8 is the last level walked, and a null chunk ends the walk at
// once.
inline void WalkChunk(QzStateChunk* chunk, int depth) {
    if (!chunk || depth > 8) return;
    static const std::int32_t table[4] = {3, 2, 1, 0};
    chunk->RemapObject(1, 2);
    chunk->RemapManagerInt(QzGUID(0x466A0FAC, 0), table, 4);
    chunk->RemapObjectIds([](QZ_ID id, void*) { return id + 1; }, nullptr);
    chunk->SeekIdentifierAndReturnSize(16);
    chunk->StartRead();
    for (int i = 0; i < 64 && chunk->GetCursor()->position < chunk->GetDataSize(); ++i) {
        std::uint32_t before = chunk->GetCursor()->position;
        switch (chunk->GetData()[before] % 9) {
        case 0: {
            char* t = nullptr;
            chunk->ReadString(&t);
            delete[] t;
            break;
        }
        case 1: {
            void* d = nullptr;
            chunk->ReadBuffer(&d);
            delete[] static_cast<std::uint8_t*>(d);
            break;
        }
        case 2: {
            void* d = nullptr;
            chunk->ReadArray(&d);
            delete[] static_cast<std::uint8_t*>(d);
            break;
        }
        case 3: {
            QzObjectArray* a = chunk->ReadObjectArray();
            DeleteQzObjectArray(a);
            break;
        }
        case 4: {
            QzStateChunk* sub = chunk->ReadSubChunk();
            WalkChunk(sub, depth + 1);
            DeleteQzStateChunk(sub);
            break;
        }
        case 5: {
            QzGUID g;
            chunk->ReadManagerInt(&g);
            break;
        }
        case 6: {
            char buf[16];
            chunk->ReadAndFillBuffer(buf, sizeof buf);
            break;
        }
        case 7:
            chunk->ReadObjectID();
            break;
        default:
            chunk->ReadIdentifier();
            chunk->SkipIdentifier();
            break;
        }
        // A reader that left the cursor where it was would be picked again on the same dword until
        // the 64 rounds ran out, so one dword is read to get past it.
        if (chunk->GetCursor()->position == before) chunk->ReadDword();
    }
    // The first call, without a buffer, only gives the size to allocate; the second fills the
    // image, which is then read into a new chunk.
    std::size_t n = static_cast<std::size_t>(chunk->ConvertToBuffer(nullptr));
    auto* image = new std::uint8_t[n];
    chunk->ConvertToBuffer(image);
    QzStateChunk again;
    again.ConvertFromBuffer(image, n);
    delete[] image;
    // The size is counted in dwords, hence the 4, and it is taken before Pack because UnPack needs
    // the unpacked length.
    std::int32_t bytes = static_cast<std::int32_t>(4 * chunk->GetDataSize());
    if (chunk->Pack()) chunk->UnPack(bytes);
}

// Reads the bytes as a chunk image and walks it with every reader.
inline void ParseChunk(const std::uint8_t* data, std::size_t size) {
    QzStateChunk chunk;
    if (chunk.ConvertFromBuffer(data, size)) WalkChunk(&chunk, 0);
}

}  // namespace fuzzharness
