// libFuzzer entry: every decoder, and the sniffing front door, on the input.
#include <cstddef>
#include <cstdint>

#include "pixafel/PixafelImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pixafel::Image img;
    pixafel::DecodeBmp(data, size, img);
    pixafel::DecodeDib(data, size, img);
    pixafel::DecodeTga(data, size, img);
    pixafel::DecodePcx(data, size, img);
    pixafel::DecodeJpeg(data, size, img);
    if (pixafel::Decode(data, size, img)) {
        // Whatever is accepted must convert and encode again.
        pixafel::Image wide;
        pixafel::ConvertTo32(img, wide);
        std::vector<std::uint8_t> out;
        pixafel::Encode(img, pixafel::Format::Bmp, out);
    }
    return 0;
}
