// Reference damage: in a normalized composition (DamageHarness.h), the
// object ids the chunks hold are found through each chunk's own id
// positions and rewritten to name other objects of the file, the checksum
// summed again. Shared by the reference test and its fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DamageHarness.h"
#include "Qz2/QzStateChunk.h"

namespace damage {

// A chunk image of a normalized version-7 file: where it starts and its
// size, and, for an object's chunk, the object's file id and class (0 for
// a manager's chunk).
struct ChunkEntry {
    std::size_t at = 0;
    std::size_t size = 0;
    QZ_ID id = 0;
    QZ_CLASSID cid = 0;
};

// An object of the file: its id and class, from the descriptor table.
struct FileObject {
    QZ_ID id = 0;
    QZ_CLASSID cid = 0;
};

inline std::vector<FileObject> FileObjects(const Bytes& file) {
    std::vector<FileObject> objects;
    if (BlockStart(file.data(), file.size()) == 0) return objects;
    std::size_t at = 64;
    for (std::uint32_t i = 0; i < Get32(file.data() + 44); ++i) {
        objects.push_back({Get32(file.data() + at), static_cast<QZ_CLASSID>(Get32(file.data() + at + 4))});
        at += 16 + Get32(file.data() + at + 12);
    }
    return objects;
}

// The manager chunks, then the object chunks, in file order; empty when
// the data block does not read.
inline std::vector<ChunkEntry> ChunkEntries(const Bytes& file) {
    std::vector<ChunkEntry> entries;
    const std::size_t block = BlockStart(file.data(), file.size());
    if (block == 0 || file.size() - block < 8) return entries;
    std::vector<FileObject> objects = FileObjects(file);
    std::size_t at = block + 8;
    auto fits = [&](std::size_t n) { return n <= file.size() - at; };
    for (std::uint32_t m = 0; m < Get32(file.data() + 40); ++m) {
        if (!fits(12)) return {};
        std::uint32_t s = Get32(file.data() + at + 8);
        at += 12;
        if (!fits(s)) return {};
        if (s > 0) entries.push_back({at, s, 0, 0});
        at += s;
    }
    for (const FileObject& o : objects) {
        if (!fits(4)) return {};
        std::int32_t s = static_cast<std::int32_t>(Get32(file.data() + at));
        at += 4;
        if (s < 1) continue;
        if (!fits(static_cast<std::size_t>(s))) return {};
        entries.push_back({at, static_cast<std::size_t>(s), o.id, o.cid});
        at += static_cast<std::size_t>(s);
    }
    return entries;
}

// Rewrites the ids of one chunk image through `edit(slot, id)` (the slots
// counted in the order the chunk's id walk meets them) and answers how many
// slots it met; false leaves the file as it was (an image that does not
// rebuild, or whose rebuilt image differs in size). The checksum is summed
// again after a change.
template <class Edit>
bool EditChunkIds(Bytes& file, const ChunkEntry& e, Edit&& edit, std::size_t* slots = nullptr) {
    QzStateChunk chunk;
    if (!chunk.ConvertFromBuffer(file.data() + e.at, e.size)) return false;
    struct Context {
        Edit* edit;
        std::size_t slot;
    } context{&edit, 0};
    chunk.RemapObjectIds(
        [](QZ_ID id, void* c) {
            auto* ctx = static_cast<Context*>(c);
            return (*ctx->edit)(ctx->slot++, id);
        },
        &context);
    if (slots) *slots = context.slot;
    if (static_cast<std::size_t>(chunk.ConvertToBuffer(nullptr)) != e.size) return false;
    chunk.ConvertToBuffer(file.data() + e.at);
    std::size_t block = BlockStart(file.data(), file.size());
    Put32(file.data() + 8, QzComputeDataCRC(file.data() + block, file.size() - block));
    return true;
}

// The ids the chunk holds, one per slot (0 for an empty slot).
inline std::vector<QZ_ID> ChunkIds(const Bytes& file, const ChunkEntry& e) {
    std::vector<QZ_ID> ids;
    Bytes copy = file;
    EditChunkIds(copy, e, [&](std::size_t, QZ_ID id) {
        ids.push_back(id);
        return id;
    });
    return ids;
}

// Sets slot `slot` of the chunk to `id`.
inline bool SetChunkId(Bytes& file, const ChunkEntry& e, std::size_t slot, QZ_ID id) {
    return EditChunkIds(file, e, [&](std::size_t s, QZ_ID old) { return s == slot ? id : old; });
}

}  // namespace damage
