// The records that the behavior dialogs read from and write into the local
// parameters of behaviors from libraries outside the suite. Their byte
// layouts are the contract with those libraries: little-endian, fields back
// to back, each byte not written zero.
//
// Buffers read back from a composition are untrusted: every reader here
// checks counts and sizes against the bytes it is given and terminates the
// text fields it copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Qz2/QzParameterManager.h"

// ---------------------------------------------------------------- parameter operation block
// Local 0 of the operation block: the operation function and whether it was
// found with the inputs exchanged. A pointer and an int32 (8 bytes in the
// first form, 16 with the native pointer and its padding here).
struct OperationBinding {
    QzOperationFunction function;
    std::int32_t swapped;
};
static_assert(sizeof(OperationBinding) == 16 && offsetof(OperationBinding, swapped) == 8);

// ---------------------------------------------------------------- animation list (locals 0 to 7)
constexpr std::size_t kAnimationRecordSize = 152;

// One primary or secondary row as the character-animation behavior keeps it.
struct AnimationRecord {
    std::int32_t animationIndex = -1;  // position in the array of local 0, -1 for none
    std::int32_t orderOrStart = 0;     // primary: int32 order; secondary: the bits of the float start
    std::string description;           // at most 63 characters
    std::string messageName;           // at most 63 characters
    std::int32_t messageType = -1;
    float fps = 0.0f;
    float warpLength = 0.0f;
    std::uint16_t flags = 0;
    std::uint16_t loopCount = 0;
};

// Primary flag bits.
enum : std::uint16_t {
    ANIMREC_KEPT = 0x0001,
    ANIMREC_STOPABLE = 0x0002,
    ANIMREC_WARP = 0x0008,
    ANIMREC_TURN = 0x0020,
    ANIMREC_ORIENT = 0x0040,
    ANIMREC_TIME = 0x0080,
    ANIMREC_WARPSTART = 0x0800,
};
// Secondary flag bits.
enum : std::uint16_t {
    ANIMREC_LOOP = 0x0001,
    ANIMREC_PLAYING = 0x0010,
    ANIMREC_LOOPN = 0x0200,
    ANIMREC_STAY = 0x0400,
};

std::vector<std::uint8_t> EncodeAnimationRecords(const std::vector<AnimationRecord>& records);
// At most `count` records, no more than `size` bytes hold (a negative count
// reads none).
std::vector<AnimationRecord> DecodeAnimationRecords(const void* data, std::size_t size, std::int32_t count);

// ---------------------------------------------------------------- animation synchro (locals 0 and 1)
struct SynchroRow {
    char name[64] = {};  // NUL-terminated
    std::int32_t messageType = 0;
    std::vector<std::uint8_t> marks;  // one byte per frame
};
struct SynchroEntry {
    std::int32_t position = 0;  // position of the animation in the array of local 0
    std::vector<SynchroRow> rows;
};

// The buffer: total size, entry count, then the entries with their rows.
std::vector<std::uint8_t> EncodeSynchroBuffer(std::uint32_t entryCount, const std::vector<SynchroEntry>& entries);
// The entries of a buffer, read while fewer than the stored entry count are
// read and the read offset lies below the total size; reading stops at the
// first entry whose sizes, row count (1 to 10) or frame counts do not fit.
std::vector<SynchroEntry> DecodeSynchroBuffer(const void* data, std::size_t size);

// ---------------------------------------------------------------- mappers (locals 0 and 1)
constexpr std::size_t kInputBindingSize = 40;
struct InputBinding {
    std::int32_t inputCode = -1;
    std::int32_t messageType = -1;
    char messageName[32] = {};  // NUL-terminated, at most 31 characters
};
std::vector<std::uint8_t> EncodeInputBindings(const std::vector<InputBinding>& bindings);
// `count` bindings, each preset to code -1, type -1 and an empty name, then
// filled from at most min(size, count x 40) bytes.
std::vector<InputBinding> DecodeInputBindings(const void* data, std::size_t size, std::int32_t count);

// A text cut to the capacity of a fixed field (capacity - 1 characters).
void CopyField(char* field, std::size_t capacity, const std::string& text);
