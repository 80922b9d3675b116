// Target cameras of a 3DS file written here byte by byte: each imported
// camera looks at its target from its position, banked as the file says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Import3DSTestSupport.h"
#include "Qz2/QzTargetCamera.h"

namespace import3ds {
namespace {

constexpr float kDegree = 0.017453292f;

// Little-endian fields, and a chunk: identifier, length counting its six
// header bytes, body.
std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) {
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}
std::string LeF32(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return Le32(bits);
}
std::string ChunkBytes(std::uint16_t id, const std::string& body) {
    return Le16(id) + Le32(static_cast<std::uint32_t>(6 + body.size())) + body;
}

struct FileCamera {
    const char* name;
    float position[3], target[3];  // the file's axes, Z up
    float bank;                    // degrees
};

// The camera's object: its name, then position, target, bank and lens.
std::string CameraObject(const FileCamera& c) {
    std::string body;
    for (float f : c.position) body += LeF32(f);
    for (float f : c.target) body += LeF32(f);
    body += LeF32(c.bank) + LeF32(50.0f);
    return ChunkBytes(0x4000, std::string(c.name) + '\0' + ChunkBytes(0x4700, body));
}

// A keyframer node of a camera or its target: object number, name and
// one position key at frame 0.
std::string CameraNode(std::uint16_t kind, std::uint16_t number, const std::string& name, const float* at) {
    const std::string header = ChunkBytes(0xB010, name + '\0' + Le16(0) + Le16(0) + Le16(0xFFFF));
    std::string track = std::string(10, '\0') + Le32(1) + Le16(0) + Le16(0) + Le16(0);
    for (int i = 0; i < 3; ++i) track += LeF32(at[i]);
    return ChunkBytes(kind, ChunkBytes(0xB030, Le16(number)) + header + ChunkBytes(0xB020, track));
}

std::string CameraFile(const std::vector<FileCamera>& cameras) {
    std::string editor = ChunkBytes(0x3D3E, Le32(3));  // mesh version
    std::string keyframer = ChunkBytes(0xB008, Le32(0) + Le32(100));
    std::uint16_t number = 0;
    for (const FileCamera& c : cameras) {
        editor += CameraObject(c);
        keyframer += CameraNode(0xB003, number++, c.name, c.position);
        keyframer += CameraNode(0xB004, number++, c.name, c.target);
    }
    return ChunkBytes(0x4D4D, ChunkBytes(0x0002, Le32(3)) + ChunkBytes(0x3D3D, editor) + ChunkBytes(0xB000, keyframer));
}

// A point of the file's axes in the engine's: Y and Z trade places.
WyVector EngineAxes(const float* p) { return WyVector(p[0], p[2], p[1]); }

class Camera3DS : public ImportTest {};

TEST_F(Camera3DS, ImportedCamerasLookAtTheirTargetsBankedAsTheFileSays) {
    // Views straight up and straight down the file's up axis, a level view
    // and an oblique one, banked or not.
    const std::vector<FileCamera> cameras = {
        {"upward", {0, 0, -100}, {0, 0, 0}, 0},     {"downward", {0, 0, 80}, {0, 0, 5}, 0},
        {"level", {0, -100, 0}, {0, 0, 0}, 0},      {"banked", {0, -100, 0}, {0, 0, 0}, 30},
        {"aslant", {30, -40, 25}, {5, 6, -7}, -60}, {"overturned", {-20, 10, 3}, {40, 30, 3}, 150},
    };
    ASSERT_EQ(Import(CameraFile(cameras), 0x02), 0);
    for (const FileCamera& c : cameras) {
        SCOPED_TRACE(c.name);
        auto* camera = Get<QzTargetCamera>(QZCID_TARGETCAMERA, c.name);
        ASSERT_NE(camera, nullptr);
        WyVector position;
        camera->GetPosition(&position);
        EXPECT_EQ(position, EngineAxes(c.position));
        ASSERT_NE(camera->GetTarget(), nullptr);
        WyVector target;
        camera->GetTarget()->GetPosition(&target);
        EXPECT_EQ(target, EngineAxes(c.target));

        // The target, seen from the camera, lies ahead on its view axis.
        WyVector seen;
        camera->InverseTransform(&seen, &target, nullptr);
        const float distance = Magnitude(target - position);
        EXPECT_NEAR(seen.x, 0.0f, 1e-3f * distance);
        EXPECT_NEAR(seen.y, 0.0f, 1e-3f * distance);
        EXPECT_NEAR(seen.z, distance, 1e-3f * distance);

        // The file's up axis (its +Y for a view along that axis) shows
        // upright, turned by the bank towards the camera's left.
        const bool vertical = c.position[0] == c.target[0] && c.position[1] == c.target[1];
        const float fileUp[3] = {0, vertical ? 1.0f : 0.0f, vertical ? 0.0f : 1.0f};
        WyVector up = EngineAxes(fileUp), upSeen;
        camera->InverseTransformVector(&upSeen, &up, nullptr);
        ASSERT_GT(std::hypot(upSeen.x, upSeen.y), 0.1f);
        EXPECT_NEAR(std::atan2(-upSeen.x, upSeen.y), c.bank * kDegree, 1e-4f);
    }
}

// A scene whose last bytes are its camera's chunk: the camera's 32 bytes
// end the file, and the camera is imported as one placed earlier is.
TEST_F(Camera3DS, ACameraThatEndsTheFileIsImported) {
    const FileCamera last = {"last", {10, -40, 5}, {1, 2, 3}, 0};
    const std::string editor = ChunkBytes(0x3D3E, Le32(3)) + CameraObject(last);
    const std::string file = ChunkBytes(0x4D4D, ChunkBytes(0x0002, Le32(3)) + ChunkBytes(0x3D3D, editor));
    ASSERT_EQ(file.substr(file.size() - 38, 6), ChunkBytes(0x4700, std::string(32, '\0')).substr(0, 6))
        << "the camera's chunk ends the file";
    ASSERT_EQ(Import(file, 0x02), 0);
    auto* camera = Get<QzTargetCamera>(QZCID_TARGETCAMERA, "last");
    ASSERT_NE(camera, nullptr);
    WyVector position, target;
    camera->GetPosition(&position);
    EXPECT_EQ(position, EngineAxes(last.position));
    ASSERT_NE(camera->GetTarget(), nullptr);
    camera->GetTarget()->GetPosition(&target);
    EXPECT_EQ(target, EngineAxes(last.target));
    EXPECT_NEAR(camera->GetFov(), 2400.0f / 50.0f * kDegree, 1e-5f) << "a 50 mm lens";
}

}  // namespace
}  // namespace import3ds
