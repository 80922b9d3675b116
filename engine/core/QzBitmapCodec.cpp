/*
 * Turns one 8-bit plane into a byte stream and back by four separate schemes: block quantisation
 * on whole bytes, and DCT, arithmetic and Huffman coders that share BitWriter and BitReader. Those
 * three coders put what their decoder needs ahead of the coded data: quality and size, symbol
 * counts, or the tree. Encoder and decoder must walk the data in the same order and derive the
 * same tables, so a change to one side has to be matched in the other and makes stored streams
 * unreadable. Only the DCT matrix, built at first use, outlives a call.
 */
#include "core/QzBitmapCodec.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace qzcodec {

// The rules build on each other, so their order counts. Bit 0x1 wins over the other coders: 0x11
// becomes 1. Quantisation with no coder (0x10) becomes 0, while 0x12 stays. On a 12x8 plane 0x12
// falls back to 0, as 12 is no multiple of 8, but 2 is kept.
int NormalizeMode(int mode, int width, int height) {
    if (mode & 0x8) mode = 0;
    if (mode & 0x1)
        mode = 1;
    else if (mode == 0x10)
        mode = 0;
    if (width < 8 || height < 8) mode = 0;
    if ((mode & 0x11) && ((width % 8) != 0 || (height % 8) != 0)) mode = 0;
    return mode;
}

int NormalizeQuality(int quality) {
    if (quality < 1) quality = 1;
    if (quality >= 90) quality = 90;
    return quality;
}

// ---------------------------------------------------------------- bits

BitWriter::BitWriter() : buf_(32, 0) {}

// Only 1 bits are written. A 0 bit relies on its byte being zero already, so the buffer must be
// grown and reset with zeros.
void BitWriter::Bit(unsigned b) {
    if (bits_ / 8 >= buf_.size()) buf_.push_back(0);
    if (b & 1) buf_[bits_ / 8] |= static_cast<std::uint8_t>(1u << (bits_ % 8));
    ++bits_;
}

void BitWriter::Lsb(std::uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) Bit((value >> i) & 1u);
}

void BitWriter::Msb(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) Bit((value >> i) & 1u);
}

Bytes BitWriter::Take() {
    Bytes out(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>((bits_ + 7) / 8));
    buf_.assign(32, 0);
    bits_ = 0;
    return out;
}

// A read past the end does not move pos_, and the overrun flag stays set once raised. A decoder
// can thus read several fields and test Overrun() once afterwards.
unsigned BitReader::Bit() {
    if (pos_ >= size_ * 8) {
        overrun_ = true;
        return 0;
    }
    unsigned b = (data_[pos_ / 8] >> (pos_ % 8)) & 1u;
    ++pos_;
    return b;
}

std::uint32_t BitReader::Lsb(int bits) {
    std::uint32_t v = 0;
    for (int i = 0; i < bits; ++i) v |= static_cast<std::uint32_t>(Bit()) << i;
    return v;
}

std::uint32_t BitReader::Msb(int bits) {
    std::uint32_t v = 0;
    for (int i = 0; i < bits; ++i) v = (v << 1) | Bit();
    return v;
}

// ---------------------------------------------------------- quantisation

std::size_t QuantizedSize(int width, int height) {
    std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    return w * h + 2 * (w / 8) * (h / 8);
}

// The pairs carry no block number; they simply follow in visiting order, bx outside and by inside,
// so Dequantize has to loop the same way. DctEncode goes row by row instead.
Bytes Quantize(const std::uint8_t* plane, int width, int height) {
    Bytes out(QuantizedSize(width, height), 0);
    std::size_t pair = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (int bx = 0; bx < width / 8; ++bx) {
        for (int by = 0; by < height / 8; ++by) {
            int lo = 255, hi = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    int p = plane[static_cast<std::size_t>(by * 8 + y) * width + bx * 8 + x];
                    if (p < lo) lo = p;
                    if (p > hi) hi = p;
                }
            out[pair++] = static_cast<std::uint8_t>(lo);
            out[pair++] = static_cast<std::uint8_t>(hi);
            // The + 1 keeps the quotient below 8 even for p = hi, and the step above zero in a
            // flat block. With lo 10 and hi 25 the step is 2: pixel 25 gives 7 and comes back as
            // 10 + 7 * 2 = 24.
            float step = static_cast<float>(hi - lo + 1) * 0.125f;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    std::size_t at = static_cast<std::size_t>(by * 8 + y) * width + bx * 8 + x;
                    out[at] = static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(plane[at] - lo) / step));
                }
        }
    }
    return out;
}

bool Dequantize(const std::uint8_t* data, std::size_t size, int width, int height, Bytes& out) {
    if (width < 8 || height < 8 || width % 8 || height % 8) return false;
    if (size < QuantizedSize(width, height)) return false;
    std::size_t total = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    out.assign(total, 0);
    std::size_t pair = total;
    for (int bx = 0; bx < width / 8; ++bx) {
        for (int by = 0; by < height / 8; ++by) {
            int lo = data[pair++];
            int hi = data[pair++];
            float step = static_cast<float>(hi - lo + 1) * 0.125f;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    std::size_t at = static_cast<std::size_t>(by * 8 + y) * width + bx * 8 + x;
                    int v = static_cast<int>(static_cast<float>(lo) + static_cast<float>(data[at]) * step);
                    // Output of Quantize stays in range by itself. The clamp is for other data,
                    // such as an index above 7 or a max below its min.
                    out[at] = static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
                }
        }
    }
    return true;
}

// ------------------------------------------------------------------- DCT

namespace {

const int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                            14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                            18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                            49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                         41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                         30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The rows are orthonormal, so the transposed matrix undoes the transform: DctEncode computes C X
// C^T and DctDecode C^T F C, with no extra scaling. Row 0 is constant and yields 8 times the
// block's mean.
struct DctMatrix {
    double c[8][8];
    DctMatrix() {
        const double pi = 3.14159265358979323846;
        for (int n = 0; n < 8; ++n) c[0][n] = 1.0 / std::sqrt(8.0);
        for (int k = 1; k < 8; ++k)
            for (int n = 0; n < 8; ++n) c[k][n] = std::sqrt(0.25) * std::cos((2 * n + 1) * k * pi / 16.0);
    }
};

const DctMatrix& Matrix() {
    static const DctMatrix m;
    return m;
}

// Round half away from zero.
int RoundAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Writes the zeros counted so far, then v, which must not be 0. A run is the prefix 00 and its
// length less 1 in 4 bits, so long runs are split: 20 zeros become 00 1111 (16) and 00 0011 (4).
// The caller's run is left at 0.
void PutCoefficient(BitWriter& bw, int& run, int v) {
    while (run > 0) {
        bw.Msb(0, 2);
        if (run > 16) {
            bw.Msb(15, 4);
            run -= 16;
        } else {
            bw.Msb(static_cast<std::uint32_t>(run - 1), 4);
            run = 0;
        }
    }
    int m = v < 0 ? -v : v;
    int d = 1;
    while (((1 << d) - 1) < m && d < 10) ++d;
    if (((1 << d) - 1) < m) {  // beyond the code's range: saturate
        m = (1 << d) - 1;
        v = v < 0 ? -m : m;
    }
    // The size prefix is 010 for 1 bit, 011 for 2, and d + 5 in 4 bits from 3 on (1000 to 1111).
    // None starts with 00, which marks a run.
    if (d == 1)
        bw.Msb(2, 3);
    else if (d == 2)
        bw.Msb(3, 3);
    else
        bw.Msb(static_cast<std::uint32_t>(d + 5), 4);
    // A negative value is moved into d bits with the top bit clear: -5 with d = 3 becomes -5 + 8 -
    // 1 = 2, written 010, while 5 is 101. DctDecode reads the sign from that bit.
    std::uint32_t bits = v > 0 ? static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v + (1 << d) - 1);
    bw.Msb(bits, d);
}

}  // namespace

void DctTable(int quality, int table[64]) {
    // The float is slightly below 0.02 and truncation makes that show: at quality 25 the entry 16
    // gains 7.9999998, cut to 7, and becomes 23, not 24. A double constant would change the table
    // and misread stored streams.
    const double f = static_cast<double>(0.02f);
    for (int i = 0; i < 64; ++i) {
        int t = kLuminance[i];
        int q = t + static_cast<int>(std::trunc(static_cast<double>(t) * (static_cast<double>(50 - quality) * f)));
        table[i] = q == 0 ? 1 : q;
    }
}

// The zero run is carried from block to block, so one run code can span two blocks. A flat block
// of value 200 at quality 50 has the single coefficient 72 * 8 = 576, which divided by 16 is sent
// as 36.
Bytes DctEncode(const std::uint8_t* plane, int width, int height, int quality) {
    int q[64];
    DctTable(quality, q);
    const auto& C = Matrix().c;
    BitWriter bw;
    bw.Lsb(static_cast<std::uint32_t>(quality), 8);
    bw.Lsb(static_cast<std::uint32_t>(width), 32);
    bw.Lsb(static_cast<std::uint32_t>(height), 32);
    int run = 0;
    for (int by = 0; by < height / 8; ++by) {
        for (int bx = 0; bx < width / 8; ++bx) {
            double X[8][8], T[8][8];
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    X[y][x] =
                        static_cast<double>(plane[static_cast<std::size_t>(by * 8 + y) * width + bx * 8 + x]) - 128.0;
            for (int k = 0; k < 8; ++k)  // T = C X
                for (int x = 0; x < 8; ++x) {
                    double s = 0;
                    for (int n = 0; n < 8; ++n) s += C[k][n] * X[n][x];
                    T[k][x] = s;
                }
            int F[64];
            for (int k = 0; k < 8; ++k)  // F = T C^T
                for (int l = 0; l < 8; ++l) {
                    double s = 0;
                    for (int n = 0; n < 8; ++n) s += T[k][n] * C[l][n];
                    F[k * 8 + l] = RoundAway(s);
                }
            for (int z = 0; z < 64; ++z) {
                int at = kZigzag[z];
                int v = RoundAway(static_cast<double>(F[at]) / static_cast<double>(q[at]));
                if (v == 0)
                    ++run;
                else
                    PutCoefficient(bw, run, v);
            }
        }
    }
    // Trailing zeros have only been counted so far; coding an extra 1 pushes them out. That 1 lies
    // past the last coefficient, where DctDecode has already stopped.
    PutCoefficient(bw, run, 1);
    return bw.Take();
}

bool DctDecode(const std::uint8_t* stream, std::size_t size, int width, int height, Bytes& out) {
    BitReader br(stream, size);
    int quality = static_cast<int>(br.Lsb(8));
    std::uint32_t w = br.Lsb(32), h = br.Lsb(32);
    if (br.Overrun() || w != static_cast<std::uint32_t>(width) || h != static_cast<std::uint32_t>(height)) return false;
    if (width < 8 || height < 8 || width % 8 || height % 8) return false;
    int q[64];
    DctTable(quality, q);
    const auto& C = Matrix().c;
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    int pending = 0;
    for (int by = 0; by < height / 8; ++by) {
        for (int bx = 0; bx < width / 8; ++bx) {
            double F[8][8] = {};
            for (int z = 0; z < 64; ++z) {
                int value = 0;
                if (pending > 0) {
                    --pending;
                } else {
                    unsigned t = br.Msb(2);
                    if (t == 0) {
                        // The field holds the length less 1, which is just what remains once the
                        // current coefficient has taken one zero.
                        pending = static_cast<int>(br.Msb(4));
                    } else {
                        int d = t == 1 ? 1 + static_cast<int>(br.Bit()) : static_cast<int>(4 * t - 5 + br.Msb(2));
                        int b = static_cast<int>(br.Msb(d));
                        value = (b & (1 << (d - 1))) ? b : b - (1 << d) + 1;
                    }
                }
                // Past the end the reader supplies zeros, which look like valid run codes, so
                // without this test a cut stream would still fill the plane.
                if (br.Overrun()) return false;
                int at = kZigzag[z];
                F[at / 8][at % 8] = static_cast<double>(value * q[at]);
            }
            double T[8][8];
            for (int n = 0; n < 8; ++n)  // T = C^T F
                for (int l = 0; l < 8; ++l) {
                    double s = 0;
                    for (int k = 0; k < 8; ++k) s += C[k][n] * F[k][l];
                    T[n][l] = s;
                }
            for (int y = 0; y < 8; ++y)  // X = T C
                for (int x = 0; x < 8; ++x) {
                    double s = 0;
                    for (int l = 0; l < 8; ++l) s += T[y][l] * C[l][x];
                    s += 128.0;
                    int p = s < 0 ? 0 : (s > 255 ? 255 : static_cast<int>(s + 0.5));
                    out[static_cast<std::size_t>(by * 8 + y) * width + bx * 8 + x] = static_cast<std::uint8_t>(p);
                }
        }
    }
    return true;
}

// ------------------------------------------------------------ arithmetic

void ArithmeticModel(const std::uint8_t* data, std::size_t n, std::uint8_t counts[256]) {
    std::size_t raw[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++raw[data[i]];
    std::size_t most = 0;
    for (std::size_t c : raw) most = c > most ? c : most;
    // This brings the largest count to 255 or less: 1000 gives the divisor 4 and the count 250.
    std::size_t divisor = most / 256 + 1;
    unsigned sum = 1;
    unsigned scaled[256];
    for (int i = 0; i < 256; ++i) {
        unsigned s = static_cast<unsigned>((raw[i] / divisor) & 0xFF);
        if (s == 0 && raw[i] != 0) s = 1;
        scaled[i] = s;
        sum += s;
    }
    // The second scaling keeps the stored counts' total under 16384. The coder's interval is wider
    // than that after each renormalisation, so even a count of 1 gets a part of its own.
    unsigned by = sum > 32767u - 256u ? 4u : (sum >= 16384u ? 2u : 1u);
    for (int i = 0; i < 256; ++i) {
        unsigned s = scaled[i] / by;
        // A symbol that occurs must keep a count, or it could not be coded.
        if (s == 0 && raw[i] != 0) s = 1;
        counts[i] = static_cast<std::uint8_t>(s);
    }
}

namespace {

struct Totals {
    std::uint32_t t[257];
    explicit Totals(const std::uint8_t counts[256]) {
        t[0] = 0;
        for (int i = 0; i < 256; ++i) t[i + 1] = t[i] + counts[i];
    }
    std::uint32_t Scale() const { return t[256]; }
};

}  // namespace

Bytes ArithmeticEncode(const std::uint8_t* data, std::size_t n) {
    BitWriter bw;
    bw.Lsb(static_cast<std::uint32_t>(n), 32);
    std::uint8_t counts[256];
    ArithmeticModel(data, n, counts);
    for (int i = 0; i < 256; ++i) bw.Lsb(counts[i], 8);
    Totals tot(counts);
    std::uint32_t scale = tot.Scale();
    std::uint32_t low = 0, high = 0xFFFF;
    std::uint32_t pending = 0;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned c = data[i];
        std::uint32_t range = high - low + 1;
        // high has to come first, since both lines start from the old low. The products fit in 32
        // bits, as range is at most 65536 and the total is under 16384.
        high = (low + range * tot.t[c + 1] / scale - 1) & 0xFFFF;
        low = (low + range * tot.t[c] / scale) & 0xFFFF;
        for (;;) {
            if ((high & 0x8000) == (low & 0x8000)) {
                unsigned bit = (high & 0x8000) ? 1 : 0;
                bw.Bit(bit);
                for (; pending > 0; --pending) bw.Bit(bit ^ 1);
            } else if ((low & 0x4000) && !(high & 0x4000)) {
                // The bounds straddle the middle too closely to settle a bit, so one is owed
                // instead: 0x7000 and 0x9000 shift to 0x6000 and 0xA001, then to 0x4000 and
                // 0xC003, with pending at 2. Otherwise the interval could get too narrow to hold
                // each symbol.
                ++pending;
                low &= 0x3FFF;
                high |= 0x4000;
            } else {
                break;
            }
            low = (low << 1) & 0xFFFF;
            high = ((high << 1) | 1) & 0xFFFF;
        }
    }
    // One bit and its opposite name a quarter lying wholly inside [low, high], so whatever bits
    // follow cannot change the last symbol. The owed bits go out with the opposite one.
    unsigned bit = (low & 0x4000) ? 1 : 0;
    bw.Bit(bit);
    for (std::uint32_t k = 0; k < pending + 1; ++k) bw.Bit(bit ^ 1);
    bw.Lsb(0, 16);
    return bw.Take();
}

bool ArithmeticDecode(const std::uint8_t* stream, std::size_t size, Bytes& out, std::size_t maxOut) {
    BitReader br(stream, size);
    std::uint32_t n = br.Lsb(32);
    std::uint8_t counts[256];
    for (int i = 0; i < 256; ++i) counts[i] = static_cast<std::uint8_t>(br.Lsb(8));
    if (br.Overrun() || n > maxOut) return false;
    Totals tot(counts);
    std::uint32_t scale = tot.Scale();
    out.clear();
    // Empty data has a total of 0, so this return must come before the test on scale.
    if (n == 0) return true;
    if (scale == 0) return false;
    out.reserve(n);
    std::uint32_t code = br.Msb(16);
    std::uint32_t low = 0, high = 0xFFFF;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t range = high - low + 1;
        std::uint32_t v =
            static_cast<std::uint32_t>(((static_cast<std::uint64_t>((code - low) & 0xFFFF) + 1) * scale - 1) / range);
        // Finds the last symbol that starts at or below v. A symbol with count 0 starts where the
        // next one does, so the search from the top passes over it.
        int c = 255;
        while (c > 0 && tot.t[c] > v) --c;
        if (tot.t[c + 1] == tot.t[c]) return false;  // no such symbol: damaged stream
        out.push_back(static_cast<std::uint8_t>(c));
        high = (low + range * tot.t[c + 1] / scale - 1) & 0xFFFF;
        low = (low + range * tot.t[c] / scale) & 0xFFFF;
        for (;;) {
            if ((high & 0x8000) == (low & 0x8000)) {
            } else if ((low & 0x4000) && !(high & 0x4000)) {
                // Keeps code in step with low and high: 0x8123 flips to 0xC123 and shifts to
                // 0x8246, the same as taking off 0x4000 and doubling.
                code ^= 0x4000;
                low &= 0x3FFF;
                high |= 0x4000;
            } else {
                break;
            }
            low = (low << 1) & 0xFFFF;
            high = ((high << 1) | 1) & 0xFFFF;
            code = ((code << 1) | br.Bit()) & 0xFFFF;
        }
    }
    return true;
}

// --------------------------------------------------------------- Huffman

namespace {

struct HNode {
    float p = 0;
    int value = -1;  // leaf value, -1 for an internal node
    int left = -1, right = -1;
};

// Keeps the list in rising order of probability. An entry equal to the first one lands right
// behind it, ahead of other equals. This tie rule shapes the tree and so the encoded bytes;
// HuffmanDecode does not need it, as the tree is stored.
void Insert(std::vector<int>& list, const std::vector<HNode>& nodes, int e) {
    if (list.empty() || nodes[list[0]].p > nodes[e].p) {
        list.insert(list.begin(), e);
        return;
    }
    std::size_t i = 1;
    while (i < list.size() && nodes[list[i]].p < nodes[e].p) ++i;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), e);
}

// Builds the tree; answers the root index (-1 when there is no data).
int BuildTree(const std::uint8_t* data, std::size_t n, std::vector<HNode>& nodes) {
    std::size_t raw[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++raw[data[i]];
    std::vector<int> list;
    for (int v = 0; v < 256; ++v) {
        if (!raw[v]) continue;
        HNode leaf;
        leaf.p = static_cast<float>(raw[v]) / static_cast<float>(n);
        leaf.value = v;
        nodes.push_back(leaf);
        Insert(list, nodes, static_cast<int>(nodes.size() - 1));
    }
    if (list.empty()) return -1;
    // Joins the two least likely entries until two remain for the root. For the bytes aabc the
    // list is b, c, a; b and c are joined, and the root gets a on the left and that pair on the
    // right.
    while (list.size() > 2) {
        HNode node;
        node.left = list[0];
        node.right = list[1];
        node.p = nodes[list[0]].p + nodes[list[1]].p;
        list.erase(list.begin(), list.begin() + 2);
        nodes.push_back(node);
        Insert(list, nodes, static_cast<int>(nodes.size() - 1));
    }
    if (list.size() == 1) return list[0];
    HNode root;
    root.left = list[0];
    root.right = list[1];
    root.p = nodes[list[0]].p + nodes[list[1]].p;
    nodes.push_back(root);
    return static_cast<int>(nodes.size() - 1);
}

// Records the tree in pre-order: a 0 in shape before each left subtree, a 1 before each right one,
// nothing for a leaf, so k leaves make 2 * (k - 1) marks. For aabc the leaves are a, b, c, the
// shape is 0101 and the codes are 0, 10 and 11. The shared code string has its old content again
// on return.
void Walk(const std::vector<HNode>& nodes, int at, std::string& code, std::vector<int>& leaves, std::string& shape,
          std::vector<std::string>& codes) {
    const HNode& node = nodes[at];
    if (node.value >= 0) {
        leaves.push_back(node.value);
        codes[node.value] = code;
        return;
    }
    shape += '0';
    code += '0';
    Walk(nodes, node.left, code, leaves, shape, codes);
    code.back() = '1';
    shape += '1';
    Walk(nodes, node.right, code, leaves, shape, codes);
    code.pop_back();
}

}  // namespace

Bytes HuffmanEncode(const std::uint8_t* data, std::size_t n) {
    std::vector<HNode> nodes;
    int root = BuildTree(data, n, nodes);
    std::vector<int> leaves;
    std::string shape, code;
    std::vector<std::string> codes(256);
    if (root >= 0) Walk(nodes, root, code, leaves, shape, codes);
    BitWriter bw;
    // 256 leaves do not fit in 8 bits and are stored as 0, which HuffmanDecode turns back into
    // 256.
    bw.Lsb(static_cast<std::uint32_t>(leaves.size() & 0xFF), 8);
    for (int v : leaves) bw.Lsb(static_cast<std::uint32_t>(v), 8);
    for (char c : shape) bw.Bit(c == '1');
    bw.Lsb(static_cast<std::uint32_t>(n), 32);
    for (std::size_t i = 0; i < n; ++i)
        for (char c : codes[data[i]]) bw.Bit(c == '1');
    return bw.Take();
}

std::vector<std::string> HuffmanDescribe(const std::uint8_t* data, std::size_t n) {
    std::vector<HNode> nodes;
    int root = BuildTree(data, n, nodes);
    std::vector<int> leaves;
    std::string shape, code;
    std::vector<std::string> codes(256);
    std::vector<std::string> lines;
    if (root < 0) return lines;
    Walk(nodes, root, code, leaves, shape, codes);
    for (int v : leaves) {
        float p = 0;
        for (const HNode& node : nodes)
            if (node.value == v) p = node.p;
        char line[600];
        std::snprintf(line, sizeof line, "Symbol %d probability : %f code : %s", v, static_cast<double>(p),
                      codes[v].c_str());
        lines.emplace_back(line);
    }
    return lines;
}

bool HuffmanDecode(const std::uint8_t* stream, std::size_t size, Bytes& out, std::size_t maxOut) {
    BitReader br(stream, size);
    int count = static_cast<int>(br.Lsb(8));
    if (count == 0) count = 256;
    int values[256];
    for (int i = 0; i < count; ++i) values[i] = static_cast<int>(br.Lsb(8));
    std::string shape;
    for (int i = 0; i < 2 * (count - 1); ++i) shape += br.Bit() ? '1' : '0';
    if (br.Overrun()) return false;
    // Rebuild: a 0 opens a left child, a 1 after a left subtree opens the
    // right child, a node without a following 0 is a leaf.
    std::vector<HNode> nodes;
    std::size_t pos = 0;
    int nextLeaf = 0;
    bool bad = false;
    // Iterative parse to keep deep trees off the stack.
    struct Frame {
        int node;
        int stage;
    };
    nodes.push_back(HNode{});
    std::vector<Frame> stack{{0, 0}};
    while (!stack.empty() && !bad) {
        // A push may reallocate the stack and leave f dangling, so each branch finishes with f
        // before it pushes the child.
        Frame& f = stack.back();
        if (f.stage == 0) {
            if (pos < shape.size() && shape[pos] == '0') {
                ++pos;
                f.stage = 1;
                nodes.push_back(HNode{});
                int child = static_cast<int>(nodes.size() - 1);
                nodes[f.node].left = child;
                stack.push_back({child, 0});
            } else {
                if (nextLeaf >= count) {
                    bad = true;
                    break;
                }
                nodes[f.node].value = values[nextLeaf++];
                stack.pop_back();
            }
        } else if (f.stage == 1) {
            if (pos >= shape.size() || shape[pos] != '1') {
                bad = true;
                break;
            }
            ++pos;
            f.stage = 2;
            nodes.push_back(HNode{});
            int child = static_cast<int>(nodes.size() - 1);
            nodes[f.node].right = child;
            stack.push_back({child, 0});
        } else {
            stack.pop_back();
        }
    }
    // All values must have found a leaf and all marks must be used up. Each inner node then has
    // both children, which the decoding loop relies on.
    if (bad || nextLeaf != count || pos != shape.size()) return false;
    std::uint32_t n = br.Lsb(32);
    if (br.Overrun() || n > maxOut) return false;
    out.clear();
    if (nodes[0].value >= 0) {  // one leaf: no code bits
        out.assign(n, static_cast<std::uint8_t>(nodes[0].value));
        return true;
    }
    // Each byte needs at least one bit.
    if (n > br.BitsLeft()) return false;
    out.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        int at = 0;
        while (nodes[at].value < 0) {
            // Running out within a code fails here instead of following the zeros that Bit() would
            // supply.
            if (br.BitsLeft() == 0) return false;
            at = br.Bit() ? nodes[at].right : nodes[at].left;
        }
        out.push_back(static_cast<std::uint8_t>(nodes[at].value));
    }
    return true;
}

}  // namespace qzcodec
