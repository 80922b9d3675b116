// The movie decoders live in a module of their own (libZelkVideoCodecs.so)
// that the movie functions load when the first movie is opened: FFmpeg and
// the codec libraries it needs are well over a hundred shared libraries,
// which every program that starts the render engine would otherwise map,
// relocate and unmap, whether it plays a movie or not.
#pragma once

#include "video/ZelkVideo.h"

namespace zvideo {

// The module's entry points, in the order of the movie functions.
struct MovieCodecs {
    Movie* (*open)(const char* path);
    void (*close)(Movie* movie);
    bool (*info)(const Movie* movie, MovieInfo* info);
    bool (*canDecode)(const Movie* movie);
    bool (*decode)(Movie* movie, int frame, uint32_t* pixels);
};

}  // namespace zvideo

// The module's one exported function.
extern "C" const zvideo::MovieCodecs* ZelkVideoCodecs();
