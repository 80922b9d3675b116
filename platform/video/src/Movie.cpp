#include "Codecs.h"
#include "sys/module.h"

namespace zvideo {

namespace {

constexpr const char* kCodecsModule = "libZelkVideoCodecs.so";

// The decoders' module, loaded once, from the folder this library lies in,
// and kept: movies opened through it may outlive any one user. Null when it
// cannot be loaded, and every movie then fails to open.
const MovieCodecs* Codecs() {
    static const MovieCodecs* const codecs =
        zsys::ModuleTableBeside<MovieCodecs>(reinterpret_cast<const void*>(&Codecs), kCodecsModule, "ZelkVideoCodecs");
    return codecs;
}

}  // namespace

Movie* OpenMovie(const char* path) {
    if (!path || !*path) return nullptr;
    const MovieCodecs* codecs = Codecs();
    return codecs ? codecs->open(path) : nullptr;
}

// A movie exists only once the module is loaded, so the functions below
// reach it through Codecs() only for a movie.
void CloseMovie(Movie* movie) {
    if (movie) Codecs()->close(movie);
}

bool GetMovieInfo(const Movie* movie, MovieInfo* info) { return movie && Codecs()->info(movie, info); }

bool HasDecoder(const Movie* movie) { return movie && Codecs()->canDecode(movie); }

bool DecodeFrame(Movie* movie, int frame, uint32_t* pixels) { return movie && Codecs()->decode(movie, frame, pixels); }

}  // namespace zvideo
