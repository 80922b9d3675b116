#include <mutex>

#include "Codecs.h"
#include "sys/module.h"

namespace zvideo {

namespace {

constexpr const char* kCodecsModule = "libZelkVideoCodecs.so";

// The decoders' module, loaded once, from the folder this library lies in;
// null when it cannot be loaded, and every movie then fails to open.
const MovieCodecs* Codecs() {
    static const MovieCodecs* codecs = nullptr;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        // Kept for the life of the process: movies opened through it may
        // outlive any one user.
        HMODULE module = zsys::LoadLibraryBeside(reinterpret_cast<const void*>(&Codecs), kCodecsModule);
        if (auto entry = reinterpret_cast<decltype(&ZelkVideoCodecs)>(GetProcAddress(module, "ZelkVideoCodecs")))
            codecs = entry();
    });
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
