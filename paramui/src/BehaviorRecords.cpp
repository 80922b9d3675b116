/*
 * Turns animation records, synchro entries and input bindings into flat byte buffers and back.
 * Numbers go through the small Put and Get helpers, low byte first, and names sit in zero-padded
 * fields of fixed width. Animation records and bindings have a fixed size and are found by
 * multiplying an index, while synchro entries vary in length and carry their own sizes. The
 * encoders start from a zeroed buffer and write only what is set; the decoders check each read
 * against the size given and return what could be read.
 */
#include "paramui/BehaviorRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// Negative numbers arrive cast to unsigned, so -1 is stored as four FF bytes and comes back as -1.
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
// Each byte is widened to unsigned before the shift; as a plain int, a high byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t Get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
std::uint16_t Get16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
// Copies the bit pattern instead of converting the value, so 1.0f becomes 0x3F800000 and not 1.
std::uint32_t FloatBits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
float BitsFloat(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// A text field of `capacity` bytes: the text cut to capacity - 1 and zeros.
void PutText(std::uint8_t* at, std::size_t capacity, const std::string& text) {
    // The zeros behind the text are not written here; they come from the zero-filled output
    // vector. The capacity must be at least 1.
    std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(at, text.data(), n);
}
// The text of a field that may lack its terminator.
std::string GetText(const std::uint8_t* at, std::size_t capacity) {
    const char* p = reinterpret_cast<const char*>(at);
    // The last byte is left out of the search, so a 64-byte field yields at most 63 characters
    // even if it is full.
    return std::string(p, strnlen(p, capacity - 1));
}

}  // namespace

void CopyField(char* field, std::size_t capacity, const std::string& text) {
    // Clearing the whole field first supplies the terminator and leaves no remains of a longer
    // earlier text.
    std::memset(field, 0, capacity);
    std::memcpy(field, text.data(), std::min(text.size(), capacity - 1));
}

// ---------------------------------------------------------------- animation records

std::vector<std::uint8_t> EncodeAnimationRecords(const std::vector<AnimationRecord>& records) {
    // The field offsets below must match those in DecodeAnimationRecords; the last field ends at
    // byte 152.
    std::vector<std::uint8_t> out(records.size() * kAnimationRecordSize, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const AnimationRecord& r = records[i];
        std::uint8_t* at = out.data() + i * kAnimationRecordSize;
        Put32(at + 0, static_cast<std::uint32_t>(r.animationIndex));
        Put32(at + 4, static_cast<std::uint32_t>(r.orderOrStart));
        PutText(at + 8, 64, r.description);
        PutText(at + 72, 64, r.messageName);
        Put32(at + 136, static_cast<std::uint32_t>(r.messageType));
        Put32(at + 140, FloatBits(r.fps));
        Put32(at + 144, FloatBits(r.warpLength));
        Put16(at + 148, r.flags);
        Put16(at + 150, r.loopCount);
    }
    return out;
}

std::vector<AnimationRecord> DecodeAnimationRecords(const void* data, std::size_t size, std::int32_t count) {
    std::vector<AnimationRecord> records;
    if (!data || count <= 0) return records;
    // The smaller of the stated count and the whole records that fit is used, so a cut-off record
    // at the end is dropped.
    std::size_t n = std::min(static_cast<std::size_t>(count), size / kAnimationRecordSize);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* at = bytes + i * kAnimationRecordSize;
        AnimationRecord r;
        r.animationIndex = static_cast<std::int32_t>(Get32(at + 0));
        r.orderOrStart = static_cast<std::int32_t>(Get32(at + 4));
        r.description = GetText(at + 8, 64);
        r.messageName = GetText(at + 72, 64);
        r.messageType = static_cast<std::int32_t>(Get32(at + 136));
        r.fps = BitsFloat(Get32(at + 140));
        r.warpLength = BitsFloat(Get32(at + 144));
        r.flags = Get16(at + 148);
        r.loopCount = Get16(at + 150);
        records.push_back(std::move(r));
    }
    return records;
}

// ---------------------------------------------------------------- synchro buffer

std::vector<std::uint8_t> EncodeSynchroBuffer(std::uint32_t entryCount, const std::vector<SynchroEntry>& entries) {
    // 8 bytes of header, 12 for each entry and 72 plus the marks for each row. One entry with one
    // row of 31 marks makes 8 + 12 + 72 + 31 = 123 bytes.
    std::size_t total = 8;
    for (const SynchroEntry& e : entries) {
        total += 12;
        for (const SynchroRow& r : e.rows) total += 72 + r.marks.size();
    }
    std::vector<std::uint8_t> out(total, 0);
    Put32(out.data(), static_cast<std::uint32_t>(total));
    // The count is the caller's and need not equal entries.size(); the decoder also stops at the
    // total size.
    Put32(out.data() + 4, entryCount);
    std::size_t at = 8;
    for (const SynchroEntry& e : entries) {
        // The entry size includes its own 12-byte header, which lets the decoder step from entry
        // to entry: 12 + 72 + 31 = 115 in the example above.
        std::size_t size = 12;
        for (const SynchroRow& r : e.rows) size += 72 + r.marks.size();
        Put32(out.data() + at, static_cast<std::uint32_t>(size));
        Put32(out.data() + at + 4, static_cast<std::uint32_t>(e.position));
        Put32(out.data() + at + 8, static_cast<std::uint32_t>(e.rows.size()));
        at += 12;
        for (const SynchroRow& r : e.rows) {
            std::memcpy(out.data() + at, r.name, 64);
            Put32(out.data() + at + 64, static_cast<std::uint32_t>(r.messageType));
            Put32(out.data() + at + 68, static_cast<std::uint32_t>(r.marks.size()));
            // An empty vector may return a null data pointer, which memcpy must not be given.
            if (!r.marks.empty()) std::memcpy(out.data() + at + 72, r.marks.data(), r.marks.size());
            at += 72 + r.marks.size();
        }
    }
    return out;
}

// Reads entries until the count or the bytes run out. The first malformed entry ends the reading,
// and the entries before it are still returned.
std::vector<SynchroEntry> DecodeSynchroBuffer(const void* data, std::size_t size) {
    std::vector<SynchroEntry> entries;
    if (!data || size < 8) return entries;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The stored total never reaches beyond the bytes given.
    std::size_t total = std::min<std::size_t>(Get32(bytes), size);
    std::uint32_t count = Get32(bytes + 4);
    std::size_t at = 8;
    for (std::uint32_t read = 0; read < count && at < total; ++read) {
        // The loop condition keeps at below total, so this subtraction cannot wrap round.
        if (total - at < 12) break;
        std::size_t entrySize = Get32(bytes + at);
        std::int32_t rows = static_cast<std::int32_t>(Get32(bytes + at + 8));
        // A size below 12 could not hold the entry's header, and a size of 0 would leave the
        // position standing still.
        if (entrySize < 12 || entrySize > total - at || rows < 1 || rows > 10) break;
        SynchroEntry e;
        e.position = static_cast<std::int32_t>(Get32(bytes + at + 4));
        std::size_t r = at + 12, end = at + entrySize;
        bool bad = false;
        for (std::int32_t k = 0; k < rows; ++k) {
            if (end - r < 72) {
                bad = true;
                break;
            }
            std::int32_t frames = static_cast<std::int32_t>(Get32(bytes + r + 68));
            // Subtracting 72 cannot wrap, since the check above has made sure that a whole row
            // header is left.
            if (frames < 0 || static_cast<std::size_t>(frames) > end - r - 72) {
                bad = true;
                break;
            }
            SynchroRow row;
            // Only 63 bytes are taken and the last is set to zero, so the name ends even if the
            // stored field has no terminator.
            std::memcpy(row.name, bytes + r, 63);
            row.name[63] = '\0';
            row.messageType = static_cast<std::int32_t>(Get32(bytes + r + 64));
            row.marks.assign(bytes + r + 72, bytes + r + 72 + frames);
            e.rows.push_back(std::move(row));
            r += 72 + static_cast<std::size_t>(frames);
        }
        if (bad) break;
        entries.push_back(std::move(e));
        // The step uses the stored size and not the end of the last row, so surplus bytes inside
        // an entry are skipped.
        at += entrySize;
    }
    return entries;
}

// ---------------------------------------------------------------- input bindings

std::vector<std::uint8_t> EncodeInputBindings(const std::vector<InputBinding>& bindings) {
    std::vector<std::uint8_t> out(bindings.size() * kInputBindingSize, 0);
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        std::uint8_t* at = out.data() + i * kInputBindingSize;
        Put32(at, static_cast<std::uint32_t>(bindings[i].inputCode));
        Put32(at + 4, static_cast<std::uint32_t>(bindings[i].messageType));
        std::memcpy(at + 8, bindings[i].messageName, 32);
    }
    return out;
}

std::vector<InputBinding> DecodeInputBindings(const void* data, std::size_t size, std::int32_t count) {
    // The result has count elements however few bytes there are; those the data does not reach
    // keep their default values.
    std::vector<InputBinding> bindings(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (!data || bindings.empty()) return bindings;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t usable = std::min(size, bindings.size() * kInputBindingSize);
    for (std::size_t i = 0; i * kInputBindingSize < usable; ++i) {
        // The last record may be incomplete. If 4 bytes of it are left, inputCode is read,
        // messageType stays -1 and the name is empty.
        std::size_t have = std::min(kInputBindingSize, usable - i * kInputBindingSize);
        std::uint8_t record[kInputBindingSize];
        std::memset(record, 0, sizeof record);
        // Missing numbers read as -1 and a missing name as empty, because the stored bytes are
        // laid over these defaults.
        Put32(record, 0xFFFFFFFFu);
        Put32(record + 4, 0xFFFFFFFFu);
        std::memcpy(record, bytes + i * kInputBindingSize, have);
        bindings[i].inputCode = static_cast<std::int32_t>(Get32(record));
        bindings[i].messageType = static_cast<std::int32_t>(Get32(record + 4));
        std::memcpy(bindings[i].messageName, record + 8, 31);
        bindings[i].messageName[31] = '\0';
    }
    return bindings;
}
