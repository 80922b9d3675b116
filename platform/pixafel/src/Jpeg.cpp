// JPEG through libjpeg. Library errors jump back here instead of ending the
// process, and warnings that mean lost or damaged data fail the decode.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "Bytes.h"
#include "pixafel/PixafelImage.h"

namespace pixafel {
namespace {

// Decodes and encodes JPEG data in memory with libjpeg. RunDecode and RunEncode install the
// callbacks and set the jump target before creating the libjpeg object; a fatal error or a serious
// warning then jumps back there, where the object is destroyed and false is returned. Pictures and
// line buffers belong to a state object held by DecodeJpeg or EncodeJpeg, since a jump runs no
// destructors. ErrorManager must keep pub first, because the callbacks receive a pointer to pub
// and cast it to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool damaged;
};

// libjpeg does not expect error_exit to return, so control has to leave by the jump.
[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// libjpeg passes a negative level for warnings. Those listed below let decoding go on; the others
// end it.
void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0) return;  // trace output
    switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
        break;  // harmless oddities of some writers
    default:
        // Damaged or missing data: stop at once rather than decode the rest
        // of a picture that will be refused anyway.
        err->damaged = true;
        std::longjmp(err->jump, 1);
    }
}

// Replaces the default handler, which prints to stderr.
void Silent(j_common_ptr) {}

// The libjpeg objects live outside the setjmp frame's automatic variables
// that change after setjmp, so nothing is clobbered by the jump.
struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Image img;
    std::vector<std::uint8_t> line;
};

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    // Starting from null and size 0 makes jpeg_mem_dest allocate the buffer itself; EncodeJpeg
    // frees it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> line;
};

bool RunDecode(DecodeState& s, const std::uint8_t* data, std::size_t size) {
    // This fills in the whole callback table, so the replacements have to follow it.
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnError;
    s.err.pub.emit_message = OnMessage;
    s.err.pub.output_message = Silent;
    s.err.damaged = false;
    // Set before the create call, which can itself raise an error. make_unique zeroes the state,
    // so destroying an object that was not yet created finds nothing to release.
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK || s.err.damaged) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    // Checked from the header alone, before jpeg_start_decompress allocates its working memory.
    if (!DimensionsAcceptable(s.cinfo.image_width, s.cinfo.image_height)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    const J_COLOR_SPACE in = s.cinfo.jpeg_color_space;
    const bool grey = in == JCS_GRAYSCALE;
    const bool cmyk = in == JCS_CMYK || in == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not into BGR, so ink pictures are converted in the loop
    // below. JCS_EXT_BGR already has the byte order of a 24-bit row.
    s.cinfo.out_color_space = grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_BGR);
    jpeg_start_decompress(&s.cinfo);
    const int w = static_cast<int>(s.cinfo.output_width), h = static_cast<int>(s.cinfo.output_height);
    if (!s.img.Allocate(w, h, grey ? 8 : 24)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    if (grey) {
        // With this ramp the decoded grey level serves as the palette index, and IsGreyRamp
        // recognises the picture when it is encoded again.
        s.img.palette.resize(256);
        for (std::uint32_t i = 0; i < 256; ++i) s.img.palette[i] = i | (i << 8) | (i << 16);
    }
    s.line.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(s.cinfo.output_components));
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int y = static_cast<int>(s.cinfo.output_scanline);
        // Grey and BGR lines are decoded straight into the picture. CMYK has four bytes per pixel,
        // too many for a 24-bit row, and goes through line.
        JSAMPROW row = cmyk ? s.line.data() : s.img.Row(y);
        if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1) {
            jpeg_destroy_decompress(&s.cinfo);
            return false;
        }
        if (cmyk) {
            // Ink channels are stored inverted by their usual writers: 255 - ink.
            std::uint8_t* d = s.img.Row(y);
            const std::uint8_t* p = s.line.data();
            for (int x = 0; x < w; ++x, p += 4, d += 3) {
                // As the values are stored inverted, multiplying them gives the colour directly:
                // p[0] = 200 with k = 128 gives red 200 * 128 / 255 = 100.
                const unsigned k = p[3];
                d[0] = static_cast<std::uint8_t>(p[2] * k / 255);
                d[1] = static_cast<std::uint8_t>(p[1] * k / 255);
                d[2] = static_cast<std::uint8_t>(p[0] * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    const bool ok = !s.err.damaged;
    jpeg_destroy_decompress(&s.cinfo);
    return ok;
}

// Expects an 8-bit picture when grey is set and a 24-bit one otherwise; EncodeJpeg sees to that.
bool RunEncode(EncodeState& s, const Image& img, bool grey, int quality) {
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = OnError;
    s.err.pub.emit_message = OnMessage;
    s.err.pub.output_message = Silent;
    s.err.damaged = false;
    if (setjmp(s.err.jump)) {
        jpeg_destroy_compress(&s.cinfo);
        return false;
    }
    jpeg_create_compress(&s.cinfo);
    jpeg_mem_dest(&s.cinfo, &s.buffer, &s.size);
    s.cinfo.image_width = static_cast<JDIMENSION>(img.width);
    s.cinfo.image_height = static_cast<JDIMENSION>(img.height);
    s.cinfo.input_components = grey ? 1 : 3;
    s.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // Reads in_color_space, so that must be set by now. It also resets the quality, so
    // jpeg_set_quality comes after it.
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    jpeg_start_compress(&s.cinfo, TRUE);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        // The libjpeg signature lacks const, but the compressor only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(img.Row(static_cast<int>(s.cinfo.next_scanline)));
        jpeg_write_scanlines(&s.cinfo, &row, 1);
    }
    // The final buffer address and size are stored in s by this call, so they are of use only
    // after it.
    jpeg_finish_compress(&s.cinfo);
    jpeg_destroy_compress(&s.cinfo);
    return true;
}

}  // namespace

// The result is moved to out only after a complete decode, so damaged data gives an empty picture
// and not a partial one.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    if (!data || size < 4 || size > 0xFFFFFFFFu) return false;
    auto state = std::make_unique<DecodeState>();
    if (!RunDecode(*state, data, size)) return false;
    out = std::move(state->img);
    return true;
}

// 65500 is the largest side libjpeg accepts. A quality outside 1 to 100 is brought to the nearer
// end and not refused.
bool EncodeJpeg(const Image& in, std::vector<std::uint8_t>& o, int quality) {
    o.clear();
    if (!detail::ValidImage(in) || in.width > 65500 || in.height > 65500) return false;
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    // Only a palette that is an exact grey ramp lets the indices be stored as grey samples; other
    // indexed pictures are converted to 24 bits.
    const bool grey = in.bitsPerPixel == 8 && detail::IsGreyRamp(in.palette);
    Image conv;
    const Image* img = &in;
    if (!grey && in.bitsPerPixel != 24) {
        if (!ConvertTo24(in, conv)) return false;
        img = &conv;
    }
    auto state = std::make_unique<EncodeState>();
    const bool ok = RunEncode(*state, *img, grey, quality);
    // Copied, because a vector cannot take over memory allocated by libjpeg.
    if (ok && state->buffer) o.assign(state->buffer, state->buffer + state->size);
    std::free(state->buffer);
    return ok && !o.empty();
}

}  // namespace pixafel
