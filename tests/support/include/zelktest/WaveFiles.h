// Builds RIFF wave files in memory for tests of sound readers and players.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zelktest {

inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// 16-bit samples, interleaved when stereo, written as 8-bit (v / 256 + 128)
// when bits is 8.
inline std::string MakeWave(int channels, int bits, std::uint32_t rate, const std::vector<std::int16_t>& samples) {
    std::string data;
    for (std::int16_t v : samples) {
        if (bits == 8)
            data.push_back(static_cast<char>(static_cast<std::uint8_t>(v / 256 + 128)));
        else
            PutLe(data, static_cast<std::uint16_t>(v), 2);
    }
    std::string f = "RIFF";
    PutLe(f, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)), 4);
    f += "WAVEfmt ";
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);
    PutLe(f, static_cast<std::uint32_t>(channels), 2);
    PutLe(f, rate, 4);
    PutLe(f, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
    PutLe(f, static_cast<std::uint32_t>(channels * bits / 8), 2);
    PutLe(f, static_cast<std::uint32_t>(bits), 2);
    f += "data";
    PutLe(f, static_cast<std::uint32_t>(data.size()), 4);
    f += data;
    if (data.size() & 1) f.push_back('\0');
    return f;
}

// A sine of the given frequency and amplitude, frames × channels samples.
inline std::vector<std::int16_t> Sine(std::uint32_t rate, int frames, int channels, double hz = 440.0,
                                      double amplitude = 12000.0) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i) {
        auto v = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * 3.14159265358979 * hz * i / rate)));
        for (int c = 0; c < channels; ++c) s.push_back(v);
    }
    return s;
}

}  // namespace zelktest
