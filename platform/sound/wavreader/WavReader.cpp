// Reads RIFF wave files holding PCM sound (8 or 16 bits, mono or stereo,
// any rate). The data chunk is read whole at Open and handed out in blocks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "sys/files.h"
#include "sound/soundreader.h"

namespace {

// Small enough to fit the ring of a streamed sound of a tenth of a second.
constexpr std::size_t kBlock = 4096;
// A wave file larger than this is refused rather than read into memory.
constexpr long kMaxFile = 1L << 30;

// The top byte is widened to unsigned before its shift, because 0x80 or more moved up 24 places
// would not fit a signed int. The bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

class WavReader final : public QzSoundReader {
public:
    int Open(const char* fileName) override {
        data_.clear();
        ready_ = false;
        cursor_ = 0;
        if (!fileName) return -1;
        std::FILE* f = zsys::FileOpen(fileName, "rb");
        if (!f) return -1;
        std::vector<unsigned char> file;
        bool ok = std::fseek(f, 0, SEEK_END) == 0;
        long size = ok ? std::ftell(f) : -1;
        // Parse reads the first 12 bytes unchecked, so shorter files must stop here; a failed
        // ftell, being -1, stops here too.
        if (size < 12 || size > kMaxFile || std::fseek(f, 0, SEEK_SET) != 0) ok = false;
        if (ok) {
            try {
                file.resize(static_cast<std::size_t>(size));
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (ok) ok = std::fread(file.data(), 1, file.size(), f) == file.size();
        std::fclose(f);
        if (!ok) return -1;
        return Parse(file) ? 0 : -1;
    }
    // Moves the window on by one block without copying. 10000 bytes of sound come out as 4096,
    // 4096 and 1808, then -2. Frames are 1, 2 or 4 bytes and kBlock is a multiple of each, so no
    // block splits a frame.
    int Decode() override {
        if (!playing_) return -3;
        if (cursor_ >= data_.size()) {
            ready_ = false;
            return -2;
        }
        blockStart_ = cursor_;
        blockSize_ = std::min(kBlock, data_.size() - cursor_);
        cursor_ += blockSize_;
        ready_ = true;
        return 0;
    }
    // Hands out a pointer into data_ itself, so it holds only until the next Open. Asking again
    // before another Decode gives the same block.
    int GetDataBuffer(void** data, int* size) override {
        if (!data || !size || !ready_) return -1;
        *data = data_.data() + blockStart_;
        *size = static_cast<int>(blockSize_);
        return 0;
    }
    int GetWaveFormat(WAVEFORMATEX* format) override {
        if (!format || !opened_) return -1;
        *format = format_;
        return 0;
    }
    int GetDataSize() override { return static_cast<int>(data_.size()); }
    int GetDuration() override {
        if (!opened_ || !format_.nAvgBytesPerSec) return 0;
        // Multiplied in 64 bits, since a large file's byte count times 1000 passes 32 bits. 176400
        // bytes at 88200 a second give 2000 ms.
        return static_cast<int>(static_cast<unsigned long long>(data_.size()) * 1000 / format_.nAvgBytesPerSec);
    }
    int Play() override {
        if (!opened_) return -1;
        playing_ = true;
        return 0;
    }
    int Stop() override {
        playing_ = false;
        cursor_ = 0;
        ready_ = false;
        return 0;
    }
    // Unlike Stop, leaves cursor_ and ready_ alone: the current block can still be fetched, and
    // Play carries on with the one after it.
    int Pause() override {
        playing_ = false;
        return 0;
    }
    int Seek(int position) override {
        if (position < 0 || static_cast<std::size_t>(position) > data_.size()) return -1;
        // Whole sample frames only.
        cursor_ = static_cast<std::size_t>(position) / format_.nBlockAlign * format_.nBlockAlign;
        // The block decoded before the move no longer matches the cursor, so GetDataBuffer refuses
        // until the next Decode.
        ready_ = false;
        return 0;
    }

private:
    bool Parse(const std::vector<unsigned char>& file) {
        opened_ = false;
        if (std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) return false;
        std::size_t end = file.size();
        // The RIFF size leaves out the 8 bytes of tag and size before it: a 44-byte file states
        // 36. A stated size beyond the real one is ignored, and the file's own length stays the
        // limit.
        std::size_t riffEnd = 8 + static_cast<std::size_t>(Le32(file.data() + 4));
        if (riffEnd < end) end = riffEnd;  // trailing bytes after the form are not ours
        bool haveFormat = false;
        std::size_t pos = 12;
        while (pos + 8 <= end) {
            const unsigned char* h = file.data() + pos;
            std::size_t size = Le32(h + 4);
            std::size_t body = pos + 8;
            // Compared by subtraction, which cannot wrap: the loop condition guarantees that body
            // is at most end.
            if (size > end - body) return false;  // truncated chunk
            if (std::memcmp(h, "fmt ", 4) == 0) {
                if (size < 16) return false;
                const unsigned char* p = file.data() + body;
                format_.wFormatTag = Le16(p);
                format_.nChannels = Le16(p + 2);
                format_.nSamplesPerSec = Le32(p + 4);
                format_.wBitsPerSample = Le16(p + 14);
                format_.cbSize = 0;
                if (format_.wFormatTag != WAVE_FORMAT_PCM || (format_.nChannels != 1 && format_.nChannels != 2) ||
                    (format_.wBitsPerSample != 8 && format_.wBitsPerSample != 16) || format_.nSamplesPerSec == 0 ||
                    format_.nSamplesPerSec > 1000000)
                    return false;
                // Derived rather than trusted, so that a wrong header cannot
                // misalign the blocks.
                format_.nBlockAlign = static_cast<WORD>(format_.nChannels * format_.wBitsPerSample / 8);
                format_.nAvgBytesPerSec = format_.nSamplesPerSec * format_.nBlockAlign;
                haveFormat = true;
            } else if (std::memcmp(h, "data", 4) == 0) {
                // The frame size used as divisor below comes from the format chunk, so sound data
                // ahead of it is refused.
                if (!haveFormat) return false;
                // Drops a partial frame at the end: with 4-byte frames, 1023 bytes become 1020.
                std::size_t usable = size / format_.nBlockAlign * format_.nBlockAlign;
                data_.assign(file.begin() + static_cast<long>(body), file.begin() + static_cast<long>(body + usable));
                opened_ = true;
                return true;
            }
            // Chunks start on even offsets, so an odd one is followed by a pad byte its size
            // leaves out: a body at 20 of size 5 puts the next chunk at 26.
            pos = body + size + (size & 1);
        }
        return false;
    }

    WAVEFORMATEX format_{};
    std::vector<unsigned char> data_;
    bool opened_ = false;
    bool playing_ = false;
    bool ready_ = false;
    // cursor_ is the offset of the next byte to decode; blockStart_ and blockSize_ describe the
    // last decoded block and count only while ready_ is set.
    std::size_t cursor_ = 0, blockStart_ = 0, blockSize_ = 0;
};

}  // namespace

extern "C" {
__attribute__((visibility("default"))) int GetReaderExtensionCount() { return 1; }
__attribute__((visibility("default"))) const char* GetReaderExtension(int index) {
    return index == 0 ? "wav" : nullptr;
}
__attribute__((visibility("default"))) QzSoundReader* CreateReader(const char* extension) {
    if (!extension) return nullptr;
    const char* w = "wav";
    // The fourth character compared is the terminator, so "wavx" fails there, while a shorter text
    // fails at its own terminator and is never read past.
    for (int i = 0; i < 4; ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != w[i]) return nullptr;
        if (!c) break;
    }
    return new (std::nothrow) WavReader;
}
}
