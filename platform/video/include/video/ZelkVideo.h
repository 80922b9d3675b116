// Movie files for textures: open a movie, read its frame format, count and
// rate, and decode any frame to 32-bit pixels.
#pragma once

#include <cstdint>

namespace zvideo {

struct Movie;

struct MovieInfo {
    int32_t width;
    int32_t height;
    // The depth of the stream's own frames (24 for packed RGB, 32, 16...) and
    // the bytes of one row of such a frame as a packed bitmap (rows padded to
    // four bytes).
    int32_t bitsPerPixel;
    int32_t bytesPerLine;
    int32_t frameCount;
    double frameRate;  // frames per second
};

// Null when the file cannot be read or holds no video stream.
Movie* OpenMovie(const char* path);
void CloseMovie(Movie* movie);
bool GetMovieInfo(const Movie* movie, MovieInfo* info);
// Whether the stream's frames can be decoded here.
bool HasDecoder(const Movie* movie);
// Decodes frame `frame` (0 = the first) into width x height words
// 0xAARRGGBB, top row first, alpha 0xFF. False for a frame outside the
// movie, without a decoder, or when decoding fails.
bool DecodeFrame(Movie* movie, int frame, uint32_t* pixels);

}  // namespace zvideo
