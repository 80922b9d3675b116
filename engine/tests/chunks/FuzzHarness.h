// What the fuzzers feed to the engine, shared with the corpus regression
// test: a file load from memory and a walk over a chunk image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Qz2/QzFile.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzStateChunk.h"

namespace fuzzharness {

// Loads the bytes as a composition; answers the reader's result.
inline int LoadFile(const std::uint8_t* data, std::size_t size) {
    QzObjectArray* array = CreateQzObjectArray();
    QzFile* file = CreateQzFile();
    int r = file->Load(data, size, array, 0x20);
    DeleteQzFile(file);
    DeleteQzObjectArray(array);
    return r;
}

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
            case 0: { char* t = nullptr; chunk->ReadString(&t); delete[] t; break; }
            case 1: { void* d = nullptr; chunk->ReadBuffer(&d); delete[] static_cast<std::uint8_t*>(d); break; }
            case 2: { void* d = nullptr; chunk->ReadArray(&d); delete[] static_cast<std::uint8_t*>(d); break; }
            case 3: { QzObjectArray* a = chunk->ReadObjectArray(); DeleteQzObjectArray(a); break; }
            case 4: { QzStateChunk* sub = chunk->ReadSubChunk(); WalkChunk(sub, depth + 1); DeleteQzStateChunk(sub); break; }
            case 5: { QzGUID g; chunk->ReadManagerInt(&g); break; }
            case 6: { char buf[16]; chunk->ReadAndFillBuffer(buf, sizeof buf); break; }
            case 7: chunk->ReadObjectID(); break;
            default: chunk->ReadIdentifier(); chunk->SkipIdentifier(); break;
        }
        if (chunk->GetCursor()->position == before) chunk->ReadDword();
    }
    std::size_t n = static_cast<std::size_t>(chunk->ConvertToBuffer(nullptr));
    auto* image = new std::uint8_t[n];
    chunk->ConvertToBuffer(image);
    QzStateChunk again;
    again.ConvertFromBuffer(image, n);
    delete[] image;
    std::int32_t bytes = static_cast<std::int32_t>(4 * chunk->GetDataSize());
    if (chunk->Pack()) chunk->UnPack(bytes);
}

// Reads the bytes as a chunk image and walks it with every reader.
inline void ParseChunk(const std::uint8_t* data, std::size_t size) {
    QzStateChunk chunk;
    if (chunk.ConvertFromBuffer(data, size)) WalkChunk(&chunk, 0);
}

}  // namespace fuzzharness
