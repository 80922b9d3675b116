// Little-endian reading and writing helpers for the codecs. Every read is
// checked against the end of the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixafel/PixafelImage.h"

namespace pixafel::detail {

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Size() const { return size_; }
    std::size_t Pos() const { return pos_; }
    std::size_t Left() const { return size_ - pos_; }
    bool Has(std::size_t n) const { return n <= size_ - pos_; }
    bool Seek(std::size_t pos) {
        if (pos > size_) return false;
        pos_ = pos;
        return true;
    }
    bool Skip(std::size_t n) {
        if (!Has(n)) return false;
        pos_ += n;
        return true;
    }
    const std::uint8_t* Here() const { return data_ + pos_; }
    bool U8(std::uint8_t& v) {
        if (!Has(1)) return false;
        v = data_[pos_++];
        return true;
    }
    bool U16(std::uint16_t& v) {
        if (!Has(2)) return false;
        v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (!Has(4)) return false;
        v = static_cast<std::uint32_t>(data_[pos_]) | (static_cast<std::uint32_t>(data_[pos_ + 1]) << 8) |
            (static_cast<std::uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<std::uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool I32(std::int32_t& v) {
        std::uint32_t u;
        if (!U32(u)) return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool Bytes(void* dst, std::size_t n);

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

inline void Put8(std::vector<std::uint8_t>& o, std::uint32_t v) { o.push_back(static_cast<std::uint8_t>(v)); }
inline void Put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
    o.push_back(static_cast<std::uint8_t>(v));
    o.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The index of pixel x in a 1-, 4- or 8-bit row.
inline unsigned IndexAt(const std::uint8_t* row, int x, int bpp) {
    switch (bpp) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
    default:
        return row[x];
    }
}
inline void SetIndexAt(std::uint8_t* row, int x, int bpp, unsigned v) {
    switch (bpp) {
    case 1: {
        const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x & 7));
        row[x >> 3] = static_cast<std::uint8_t>(v & 1u ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0xF0u) | (v & 0x0Fu));
        else
            row[x >> 1] = static_cast<std::uint8_t>((row[x >> 1] & 0x0Fu) | ((v & 0x0Fu) << 4));
        break;
    default:
        row[x] = static_cast<std::uint8_t>(v);
        break;
    }
}

// True when the record is consistent: a known depth, a size within the
// limits, rows long enough and pixels for every row.
bool ValidImage(const Image& image);

// True when every index of a 1-, 4- or 8-bit picture is inside its palette.
bool IndicesInPalette(const Image& image);
// True when the palette of an 8-bit picture is the 256 greys in order.
bool IsGreyRamp(const std::vector<std::uint32_t>& palette);

}  // namespace pixafel::detail
