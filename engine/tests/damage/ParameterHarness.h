// Parameter retyping: in a normalized composition (DamageHarness.h), the
// type GUID an input, output or local parameter's chunk holds is rewritten
// to another type's, the value and links left as they are, and the checksum
// summed again. Shared by the parameter-type test and the fuzzers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzParameterManager.h"
#include "Qz2/QzStateChunk.h"
#include "ReferenceHarness.h"

namespace damage {

// The words of a parameter chunk's type GUID: after the identifier of the
// input's link (both layouts) or of the output's value; null for a chunk
// of another class, a myself parameter (no type stored) or a cut chunk.
inline std::uint32_t* ParameterTypeWords(QzStateChunk& chunk, QZ_CLASSID cid) {
    const bool input = cid == QZCID_PARAMETERIN;
    if (!input && cid != QZCID_PARAMETEROUT && cid != QZCID_PARAMETERLOCAL) return nullptr;
    chunk.StartRead();
    for (std::uint32_t id : input ? std::vector<std::uint32_t>{2048, 4096, 1024} : std::vector<std::uint32_t>{64}) {
        if (!chunk.SeekIdentifier(id)) continue;
        const std::uint32_t at = chunk.GetCursor()->position;
        return at + 2 <= chunk.GetDataSize() ? chunk.GetData() + at : nullptr;
    }
    return nullptr;
}

// Rewrites the type of the parameter chunk `e` through `edit(guid)`; false
// leaves the file as it was (no type there, or an image that does not
// rebuild to its size). The checksum is summed again after a change.
template <class Edit>
bool EditParameterType(Bytes& file, const ChunkEntry& e, Edit&& edit) {
    QzStateChunk chunk;
    if (!chunk.ConvertFromBuffer(file.data() + e.at, e.size)) return false;
    std::uint32_t* words = ParameterTypeWords(chunk, e.cid);
    if (!words) return false;
    QzGUID guid = edit(QzGUID(words[0], words[1]));
    words[0] = guid.d1;
    words[1] = guid.d2;
    if (static_cast<std::size_t>(chunk.ConvertToBuffer(nullptr)) != e.size) return false;
    chunk.ConvertToBuffer(file.data() + e.at);
    std::size_t block = BlockStart(file.data(), file.size());
    Put32(file.data() + 8, QzComputeDataCRC(file.data() + block, file.size() - block));
    return true;
}

// A parameter chunk of the file and the type it holds.
struct ParameterEntry {
    std::size_t entry = 0;  // index in ChunkEntries
    QzGUID type;
};

inline std::vector<ParameterEntry> ParameterEntries(const Bytes& file, const std::vector<ChunkEntry>& entries) {
    std::vector<ParameterEntry> parameters;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Bytes copy = file;
        EditParameterType(copy, entries[i], [&](QzGUID guid) {
            parameters.push_back({i, guid});
            return guid;
        });
    }
    return parameters;
}

// The types the parameters hold, each once, in the order first met.
inline std::vector<QzGUID> TypesPresent(const std::vector<ParameterEntry>& parameters) {
    std::vector<QzGUID> types;
    for (const ParameterEntry& p : parameters)
        if (std::find(types.begin(), types.end(), p.type) == types.end()) types.push_back(p.type);
    return types;
}

// Gives the parameter chunk `e` the type `guid`.
inline bool SetParameterType(Bytes& file, const ChunkEntry& e, QzGUID guid) {
    return EditParameterType(file, e, [&](QzGUID) { return guid; });
}

// One to three parameters of the file retyped, each to a type the file's
// parameters hold or to any type the running engine has registered (the
// fuzzers start one); false when the file holds no parameter.
inline bool RetypeParameters(Bytes& file, std::mt19937& rng) {
    std::vector<ChunkEntry> entries = ChunkEntries(file);
    std::vector<ParameterEntry> parameters = ParameterEntries(file, entries);
    if (parameters.empty()) return false;
    std::vector<QzGUID> types = TypesPresent(parameters);
    QzParameterManager* pm = QzGetParameterManager();
    bool changed = false;
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
        const ParameterEntry& p = parameters[rng() % parameters.size()];
        const int registered = pm ? pm->GetParameterTypesCount() : 0;
        QzGUID to = (rng() % 2 || registered <= 0) ? types[rng() % types.size()]
                                                   : pm->ParameterTypeToGuid(static_cast<int>(rng() % registered));
        changed |= SetParameterType(file, entries[p.entry], to);
    }
    return changed;
}

}  // namespace damage
