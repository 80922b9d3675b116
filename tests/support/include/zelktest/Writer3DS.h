// Writes 3DS files for tests of readers: chunks nest with their lengths
// computed, and any field can be written wrong on purpose (a forced
// length, a forced count, bytes cut off, raw bytes anywhere).
//
// Every number is little-endian. Points are written as given, in the
// file's axes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zelktest {

class Chunk3DS {
public:
    explicit Chunk3DS(std::uint16_t id) : id_(id) {}

    Chunk3DS& U8(std::uint8_t v) {
        body_.push_back(static_cast<char>(v));
        return *this;
    }
    Chunk3DS& U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        return U8(static_cast<std::uint8_t>(v >> 8));
    }
    Chunk3DS& S16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    Chunk3DS& U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        return U16(static_cast<std::uint16_t>(v >> 16));
    }
    Chunk3DS& F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return U32(bits);
    }
    Chunk3DS& Floats(std::initializer_list<float> values) {
        for (float f : values) F32(f);
        return *this;
    }
    // A name and its terminating zero.
    Chunk3DS& Name(const std::string& name) {
        body_ += name;
        return U8(0);
    }
    // Bytes as they stand (a name without its zero, junk, padding).
    Chunk3DS& Raw(const std::string& bytes) {
        body_ += bytes;
        return *this;
    }
    Chunk3DS& Add(const Chunk3DS& child) { return Raw(child.Bytes()); }
    Chunk3DS& Add(std::initializer_list<Chunk3DS> children) {
        for (const Chunk3DS& c : children) Add(c);
        return *this;
    }
    // The length written in the header instead of the computed one.
    Chunk3DS& Length(std::uint32_t length) {
        length_ = length;
        return *this;
    }

    std::uint32_t ComputedLength() const { return static_cast<std::uint32_t>(6 + body_.size()); }
    std::string Bytes() const {
        std::string out;
        const std::uint32_t length = length_ ? *length_ : ComputedLength();
        out.push_back(static_cast<char>(id_ & 0xFF));
        out.push_back(static_cast<char>(id_ >> 8));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
        return out + body_;
    }

private:
    std::uint16_t id_;
    std::string body_;
    std::optional<std::uint32_t> length_;
};

// Builders of the chunks a 3DS scene is made of. A count argument, when
// given, is written instead of the true count of the list.
namespace w3ds {

struct Vec3 {
    float x, y, z;
};
struct Face {
    std::uint16_t a, b, c, flags = 0;
};
struct UV {
    float u, v;
};
// A key of a track: frame, flag word, one parameter per set bit of the
// flag word, then the value (3 floats for positions and scales; angle and
// axis x, y, z for rotations).
struct Key {
    std::uint32_t frame;
    std::uint16_t flagWord = 0;
    std::vector<float> params;
    std::vector<float> value;
};

inline Chunk3DS Main(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0x4D4D).Add(children); }
inline Chunk3DS Editor(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0x3D3D).Add(children); }
inline Chunk3DS ObjectBlock(const std::string& name, std::initializer_list<Chunk3DS> children) {
    return Chunk3DS(0x4000).Name(name).Add(children);
}
inline Chunk3DS Hidden() { return Chunk3DS(0x4010); }
inline Chunk3DS TriMesh(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0x4100).Add(children); }

inline Chunk3DS VertexList(const std::vector<Vec3>& vertices, std::optional<std::uint16_t> count = {}) {
    Chunk3DS c(0x4110);
    c.U16(count ? *count : static_cast<std::uint16_t>(vertices.size()));
    for (const Vec3& v : vertices) c.Floats({v.x, v.y, v.z});
    return c;
}

inline Chunk3DS FaceList(const std::vector<Face>& faces, std::initializer_list<Chunk3DS> children = {},
                         std::optional<std::uint16_t> count = {}) {
    Chunk3DS c(0x4120);
    c.U16(count ? *count : static_cast<std::uint16_t>(faces.size()));
    for (const Face& f : faces) c.U16(f.a).U16(f.b).U16(f.c).U16(f.flags);
    return c.Add(children);
}

inline Chunk3DS FaceMaterial(const std::string& material, const std::vector<std::uint16_t>& faces) {
    Chunk3DS c(0x4130);
    c.Name(material).U16(static_cast<std::uint16_t>(faces.size()));
    for (std::uint16_t f : faces) c.U16(f);
    return c;
}

inline Chunk3DS Mappings(const std::vector<UV>& uvs, std::optional<std::uint16_t> count = {}) {
    Chunk3DS c(0x4140);
    c.U16(count ? *count : static_cast<std::uint16_t>(uvs.size()));
    for (const UV& t : uvs) c.Floats({t.u, t.v});
    return c;
}

inline Chunk3DS Smoothings(const std::vector<std::uint32_t>& masks) {
    Chunk3DS c(0x4150);
    for (std::uint32_t m : masks) c.U32(m);
    return c;
}

// Rows X, Y, Z of the local axes, then the origin.
inline Chunk3DS Matrix(Vec3 x, Vec3 y, Vec3 z, Vec3 origin) {
    return Chunk3DS(0x4160).Floats({x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, origin.x, origin.y, origin.z});
}
inline Chunk3DS IdentityMatrix(Vec3 origin = {0, 0, 0}) { return Matrix({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, origin); }

inline Chunk3DS RgbFloat(float r, float g, float b) { return Chunk3DS(0x0010).Floats({r, g, b}); }
inline Chunk3DS RgbByte(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Chunk3DS(0x0011).U8(r).U8(g).U8(b); }
inline Chunk3DS RgbByteGamma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Chunk3DS(0x0012).U8(r).U8(g).U8(b);
}

inline Chunk3DS Light(Vec3 position, std::initializer_list<Chunk3DS> children = {}) {
    return Chunk3DS(0x4600).Floats({position.x, position.y, position.z}).Add(children);
}
inline Chunk3DS BackgroundColour(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0x1200).Add(children); }

// The 128-byte camera block: position, target, bank angle, lens, padding.
inline Chunk3DS Camera(Vec3 position, Vec3 target, float lens, float bank = 0) {
    Chunk3DS c(0x4700);
    c.Floats({position.x, position.y, position.z, target.x, target.y, target.z, bank, lens});
    for (int i = 8; i < 32; ++i) c.F32(0);
    return c;
}

inline Chunk3DS Material(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0xAFFF).Add(children); }
inline Chunk3DS MaterialName(const std::string& name) { return Chunk3DS(0xA000).Name(name); }
inline Chunk3DS AmbientColour(std::initializer_list<Chunk3DS> colours) { return Chunk3DS(0xA010).Add(colours); }
inline Chunk3DS DiffuseColour(std::initializer_list<Chunk3DS> colours) { return Chunk3DS(0xA020).Add(colours); }
inline Chunk3DS SpecularColour(std::initializer_list<Chunk3DS> colours) { return Chunk3DS(0xA030).Add(colours); }
inline Chunk3DS TransparencyPercent(std::int16_t percent) {
    return Chunk3DS(0xA050).Add(Chunk3DS(0x0030).S16(percent));
}
inline Chunk3DS TransparencyFloat(float percent) { return Chunk3DS(0xA050).Add(Chunk3DS(0x0031).F32(percent)); }
inline Chunk3DS Shading(std::uint16_t shading) { return Chunk3DS(0xA100).U16(shading); }
inline Chunk3DS MapFilename(const std::string& file) { return Chunk3DS(0xA300).Name(file); }
inline Chunk3DS TextureMap(const std::string& file) { return Chunk3DS(0xA200).Add(MapFilename(file)); }
inline Chunk3DS BumpMap(const std::string& file) { return Chunk3DS(0xA230).Add(MapFilename(file)); }

// "App Data" with the joint marker and 43 words of joint data.
inline Chunk3DS JointData(const std::vector<std::uint32_t>& words) {
    Chunk3DS c(0x8000);
    c.Raw(std::string(50, 'x')).Raw("JOINTDATA").U32(3);
    for (std::size_t i = 0; i < 43; ++i) c.U32(i < words.size() ? words[i] : 0);
    return c;
}

inline Chunk3DS Keyframer(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0xB000).Add(children); }
inline Chunk3DS Frames(std::uint32_t start, std::uint32_t end) { return Chunk3DS(0xB008).U32(start).U32(end); }
inline Chunk3DS ObjectNode(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0xB002).Add(children); }
inline Chunk3DS CameraNode(std::initializer_list<Chunk3DS> children) { return Chunk3DS(0xB003).Add(children); }
inline Chunk3DS ObjectNumber(std::uint16_t number) { return Chunk3DS(0xB030).U16(number); }
inline Chunk3DS NodeHeader(const std::string& name, std::uint16_t parent = 0xFFFF) {
    return Chunk3DS(0xB010).Name(name).U16(0).U16(0).U16(parent);
}
inline Chunk3DS Pivot(Vec3 p) { return Chunk3DS(0xB013).Floats({p.x, p.y, p.z}); }

inline Chunk3DS Track(std::uint16_t id, const std::vector<Key>& keys, std::optional<std::uint16_t> count = {}) {
    Chunk3DS c(id);
    c.U16(0).U32(0).U32(0);  // flag word and two words of the track header
    c.U16(count ? *count : static_cast<std::uint16_t>(keys.size())).U16(0);
    for (const Key& k : keys) {
        c.U16(static_cast<std::uint16_t>(k.frame & 0xFFFF)).U16(static_cast<std::uint16_t>(k.frame >> 16));
        c.U16(k.flagWord);
        for (float p : k.params) c.F32(p);
        for (float v : k.value) c.F32(v);
    }
    return c;
}
inline Key PositionKey(std::uint32_t frame, Vec3 p) { return {frame, 0, {}, {p.x, p.y, p.z}}; }
inline Key RotationKey(std::uint32_t frame, float angle, Vec3 axis) {
    return {frame, 0, {}, {angle, axis.x, axis.y, axis.z}};
}
inline Chunk3DS PositionTrack(const std::vector<Key>& keys) { return Track(0xB020, keys); }
inline Chunk3DS RotationTrack(const std::vector<Key>& keys) { return Track(0xB021, keys); }
inline Chunk3DS ScaleTrack(const std::vector<Key>& keys) { return Track(0xB022, keys); }

// The bytes of a whole file of `count` boxes named "Box 0", "Box 1" ...,
// each of 8 corners and 12 faces, a unit wide, side by side in rows of 100
// with room between them.
inline std::string Boxes(int count) {
    const std::vector<Face> faces = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                     {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
    Chunk3DS editor(0x3D3D);
    for (int i = 0; i < count; ++i) {
        const float x = static_cast<float>(i % 100) * 3.0f, y = static_cast<float>(i / 100) * 3.0f;
        const std::vector<Vec3> corners = {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0},
                                           {x, y, 1}, {x + 1, y, 1}, {x + 1, y + 1, 1}, {x, y + 1, 1}};
        editor.Add(ObjectBlock("Box " + std::to_string(i), {TriMesh({VertexList(corners), FaceList(faces)})}));
    }
    return Chunk3DS(0x4D4D).Add(editor).Bytes();
}

}  // namespace w3ds

}  // namespace zelktest
