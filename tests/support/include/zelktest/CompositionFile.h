// An independent reading of the engine's composition file, written from the
// file format alone (it shares no code with the engine's reader): the
// header, the descriptor table, the data block (unpacked when the file is
// packed) and its Adler-32 checksum, every manager and object entry and the
// layout of each state-chunk image. A test asks it whether a file the
// program saved is well formed and which objects it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zelktest {

struct CompositionObject {
    std::uint32_t id = 0;
    std::int32_t classId = 0;
    std::string name;
    // Bytes of its state-chunk image (0 when it wrote none).
    std::uint32_t imageSize = 0;
    // That image's bytes: two files hold the same state of an object when
    // they are equal.
    std::vector<std::uint8_t> image;
};

struct CompositionFile {
    // Empty when the file is well formed; else what is wrong first.
    std::string error;
    std::uint32_t fileVersion = 0;
    std::uint32_t writeMode = 0;
    std::uint32_t managerCount = 0;
    std::uint32_t highestId = 0;
    bool packed = false;
    std::vector<CompositionObject> objects;

    bool Ok() const { return error.empty(); }
    // The objects of a class, by name, in file order.
    std::vector<std::string> NamesOfClass(std::int32_t classId) const;
    // The first object of that name, null when there is none.
    const CompositionObject* Named(const std::string& name) const;
};

CompositionFile ReadCompositionFile(const std::vector<std::uint8_t>& bytes);
CompositionFile ReadCompositionFile(const std::filesystem::path& path);

}  // namespace zelktest
