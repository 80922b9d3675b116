// 3DS files shared by the damaged-input test, the fuzzer's seeds and the
// benchmark: a sound scene using every kind of chunk the reader knows, and
// copies of it or of smaller scenes, each with one defect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zelktest/Writer3DS.h"

namespace cases3ds {

using zelktest::Chunk3DS;
namespace w = zelktest::w3ds;

// A scene with two materials (one textured), two meshes (mappings,
// smoothing groups, face materials, a matrix), a light, a camera, joint
// data and a keyframer with position, rotation (one key with the
// scale-rotation marker) and scale tracks, a pivot and a dummy.
std::string RichScene();

// One mesh object with the given chunks in its mesh, and a keyframer
// section with the given chunks when any.
std::string OneMesh(std::initializer_list<Chunk3DS> meshChunks, std::initializer_list<Chunk3DS> keyframer = {});

struct Damaged {
    const char* what;
    std::string bytes;
};
std::vector<Damaged> DamagedFiles();

// A wavy grid of columns x rows squares, two faces each, every vertex
// mapped, every face in smoothing group 1 and of material "m".
struct GridMesh {
    std::vector<w::Vec3> vertices;
    std::vector<w::UV> mappings;
    std::vector<w::Face> faces;
};
GridMesh MakeGrid(int columns, int rows);
// The grid as the mesh object "grid" of a 3DS file.
std::string GridFile(const GridMesh& grid);

// `count` mesh objects all named `name`, one triangle each.
std::string SameNamedObjects(int count, const std::string& name);

}  // namespace cases3ds
