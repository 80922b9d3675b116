// Loading large pictures against the floor: a plain copy of the pixel bytes
// for BMP, libjpeg's own decode for JPEG. Each benchmark times the floor in
// the same run and reports ours / floor as the "ratio" counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "TestImages.h"
#include "pixafel/PixafelImage.h"

namespace {

// Large smooth pictures are encoded once, then decoded over and over by the library and by a
// bare-bones rival. The benchmark loop gives the usual timings; after it, both sides are timed
// again by the same helper, and the quotient of their fastest calls becomes the counter. Timing
// both within one run makes the ratio less dependent on the machine than the plain times are.
constexpr int kW = 2048, kH = 2048;

// Each of the two files is made on first use and kept in a static, so encoding stays outside the
// timed loops. A format other than Bmp shares the JPEG slot.
const std::vector<std::uint8_t>& Encoded(pixafel::Format f) {
    static std::vector<std::uint8_t> bmp, jpg;
    std::vector<std::uint8_t>& out = f == pixafel::Format::Bmp ? bmp : jpg;
    if (out.empty()) {
        const pixafel::Image img = pxtest::Smooth(kW, kH);
        pixafel::EncodeOptions o;
        o.jpegQuality = 85;
        pixafel::Encode(img, f, out, o);
    }
    return out;
}

// The fastest of `calls` timed calls: the least disturbed by the machine.
template <typename Fn>
double SecondsPerCall(Fn fn, int calls) {
    double best = 1e30;
    for (int i = 0; i < calls; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (t < best) best = t;
    }
    return best;
}

void BmpLoad(benchmark::State& state) {
    const auto& file = Encoded(pixafel::Format::Bmp);
    pixafel::Image img;
    for (auto _ : state) {
        pixafel::DecodeBmp(file.data(), file.size(), img);
        // Makes the pixels count as used, so the optimiser cannot drop work whose result is not
        // read.
        benchmark::DoNotOptimize(img.pixels.data());
    }
    const std::size_t pixelBytes = pixafel::RowBytes(kW, 24) * kH;
    // The vector is filled with zeros here, so its memory has been touched before the copy is
    // timed.
    std::vector<std::uint8_t> dst(pixelBytes);
    const int calls = 20;
    const double floor = SecondsPerCall(
        [&] {
            // The pixels are the tail of the file, so its size less theirs skips the headers. A
            // row of 2048 * 3 = 6144 bytes is a multiple of four and needs no padding.
            std::memcpy(dst.data(), file.data() + (file.size() - pixelBytes), pixelBytes);
            benchmark::DoNotOptimize(dst.data());
        },
        calls);
    const double ours = SecondsPerCall([&] { pixafel::DecodeBmp(file.data(), file.size(), img); }, calls);
    state.counters["ratio"] = ours / floor;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pixelBytes));
}
BENCHMARK(BmpLoad)->Unit(benchmark::kMillisecond);

// The standard error handler ends the process on a fatal error, so this is meant for files that
// are known to decode.
void RawLibjpeg(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& dst) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // This must come after the header is read, which sets the default colour space, and before
    // decompression starts. The blue, green, red order is an extension of libjpeg-turbo.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    dst.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // The library advances output_scanline as it reads, so the target is worked out afresh for
        // each row.
        JSAMPROW row = dst.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void JpegLoad(benchmark::State& state) {
    const auto& file = Encoded(pixafel::Format::Jpg);
    pixafel::Image img;
    for (auto _ : state) {
        pixafel::DecodeJpeg(file.data(), file.size(), img);
        benchmark::DoNotOptimize(img.pixels.data());
    }
    std::vector<std::uint8_t> dst;
    const int calls = 5;
    // Only the first call has to grow the buffer; taking the fastest of five leaves that cost out.
    const double floor = SecondsPerCall([&] { RawLibjpeg(file, dst); }, calls);
    const double ours = SecondsPerCall([&] { pixafel::DecodeJpeg(file.data(), file.size(), img); }, calls);
    state.counters["ratio"] = ours / floor;
}
BENCHMARK(JpegLoad)->Unit(benchmark::kMillisecond);

}  // namespace
