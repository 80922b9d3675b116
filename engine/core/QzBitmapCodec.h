// Coders of the bitmap planes stored inside state chunks: block
// quantisation, an 8x8 DCT coder, an arithmetic coder with a stored static
// model and a Huffman coder. Each works on one 8-bit plane at a time and
// produces or consumes a byte stream; the state chunk glue writes the
// record around them (QzStateChunk::WriteCompressedBitmap).
//
// Decoders are bounded: a damaged stream answers false and never reads past
// the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qzcodec {

using Bytes = std::vector<std::uint8_t>;

// Compression modes of the bitmap record.
enum : int {
    kModeRaw = 0,
    kModeDct = 1,
    kModeArithmetic = 2,
    kModeHuffman = 4,
    kModeQuantize = 0x10,
};

// Mode and quality as the record stores them (rules applied in order).
int NormalizeMode(int mode, int width, int height);
int NormalizeQuality(int quality);

// Growable bit buffer; bit k is bit (k mod 8) of byte k / 8.
class BitWriter {
public:
    BitWriter();
    void Bit(unsigned b);
    void Lsb(std::uint32_t value, int bits);  // least significant bit first
    void Msb(std::uint32_t value, int bits);  // most significant bit first
    std::size_t BitCount() const { return bits_; }
    Bytes Take();  // ceil(bits / 8) bytes

private:
    Bytes buf_;
    std::size_t bits_ = 0;
};

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Past the end every bit reads 0 and Overrun() turns true.
    unsigned Bit();
    std::uint32_t Lsb(int bits);
    std::uint32_t Msb(int bits);
    bool Overrun() const { return overrun_; }
    std::size_t BitsLeft() const { return size_ * 8 > pos_ ? size_ * 8 - pos_ : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};

// Block quantisation to 3 bits per pixel, 8x8 blocks visited column by
// column; w and h are multiples of 8. Output: w*h values then (min, max)
// per block.
Bytes Quantize(const std::uint8_t* plane, int width, int height);
std::size_t QuantizedSize(int width, int height);
bool Dequantize(const std::uint8_t* data, std::size_t size, int width, int height, Bytes& out);

// The DCT coder's quantisation table for a quality (row-major 8x8).
void DctTable(int quality, int table[64]);
Bytes DctEncode(const std::uint8_t* plane, int width, int height, int quality);
// Fills width*height bytes; the stream's own w and h must match.
bool DctDecode(const std::uint8_t* stream, std::size_t size, int width, int height, Bytes& out);

// The arithmetic coder's scaled model for a byte sequence (256 counts).
void ArithmeticModel(const std::uint8_t* data, std::size_t n, std::uint8_t counts[256]);
Bytes ArithmeticEncode(const std::uint8_t* data, std::size_t n);
bool ArithmeticDecode(const std::uint8_t* stream, std::size_t size, Bytes& out, std::size_t maxOut);

Bytes HuffmanEncode(const std::uint8_t* data, std::size_t n);
bool HuffmanDecode(const std::uint8_t* stream, std::size_t size, Bytes& out, std::size_t maxOut);
// "Symbol %d probability : %f code : %s" for every leaf of the tree built
// for the data, in pre-order; used when debugging the coder.
std::vector<std::string> HuffmanDescribe(const std::uint8_t* data, std::size_t n);

}  // namespace qzcodec
