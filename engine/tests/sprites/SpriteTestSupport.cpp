/*
 * Both helpers restart reading before they seek an identifier, so they can be called in any order,
 * but each moves the chunk's own read position.
 */
#include "SpriteTestSupport.h"

#include "Qz2/QzStateChunk.h"

namespace spritetest {

std::vector<std::uint32_t> WordsAfter(QzStateChunk* chunk, std::uint32_t id, int count) {
    std::vector<std::uint32_t> words;
    chunk->StartRead();
    if (!chunk->SeekIdentifier(id)) return words;
    for (int i = 0; i < count; ++i) words.push_back(chunk->ReadDword());
    return words;
}

bool Has(QzStateChunk* chunk, std::uint32_t id) {
    chunk->StartRead();
    return chunk->SeekIdentifier(id) != 0;
}

}  // namespace spritetest
