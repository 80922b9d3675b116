// The 3DS reader: one object per import. It reads the whole file, walks
// its chunk tree once into node and material records (stage 1), builds the
// scene objects from the records (stage 2, Scene3DS.cpp) and the keyframe
// animations (stage 3, Keyframer3DS.cpp), then hands every object to the
// caller.
//
// Every point of the file, written (x, y, z), is kept as (x, z, y): the
// file's Y and Z axes trade places for the engine, which mirrors the
// handedness, so face corners are kept in reverse order.
//
// The records hold native pointers to engine objects (64 bits wide where
// the original records held 32-bit pointers); none of them is saved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Qz2/QzTypes.h"
#include "WyMatrix.h"
#include "WyVector.h"

// Copies `text` into a field of `size` bytes, cut to fit, with a zero.
inline void CopyField(char* field, std::size_t size, const char* text) {
    std::size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

class QzBodyPart;
class QzCharacter;
class QzKeyedAnimation;
class QzMaterial;
class QzMesh;
class QzObjectAnimation;
class QzObjectArray;
class QzTexture;
class Qz3dEntity;

// Sizes of the text fields of the records (terminating zero included).
inline constexpr std::size_t kNameSize3DS = 50;
inline constexpr std::size_t kObjectNameSize3DS = 100;
inline constexpr std::size_t kTextureFileSize3DS = 202;
// A name in the file is read up to its zero, or at most this many bytes.
inline constexpr int kNameRead3DS = 257;
// Node ids and parent ids of the keyframer: this value means none.
inline constexpr std::int32_t kNoNode3DS = 0xFFFF;
// Bytes of a "Camera" body read at most, the words of it that are used
// (position, target, bank, lens), and the joint data of "App Data".
inline constexpr int kCameraBlock3DS = 128;
inline constexpr int kCameraWords3DS = 8;
inline constexpr int kJointWords3DS = 43;
// A list whose count asks for more entries than its chunk holds keeps the
// missing ones as zeros, up to this many in one import: a file cut short
// loses the tail of one list at most, while a damaged file of many short
// lists would otherwise ask for 65,535 entries per dozen bytes. Beyond
// it, a list holds only the entries its chunk gives.
inline constexpr std::int64_t kBlankEntries3DS = 0x10000;

// Load flags of the engine that the reader reads.
enum : std::uint32_t {
    kLoad3DSAnimations = 0x01,
    kLoad3DSGeometry = 0x02,
    kLoad3DSAsCharacter = 0x04,
    kLoad3DSCheckNames = 0x08 | 0x20 | 0x40,
};

// The material name of a face is kept once per mesh (the names its "Face
// material" chunks give) and the face holds its index there: meshes of
// tens of thousands of faces name a handful of materials.
struct Face3DS {
    std::uint32_t smoothing = 0;             // one bit per smoothing group
    std::int32_t corners[3] = {0, 0, 0};     // the file's (a, b, c) kept as (c, b, a)
    std::int32_t newCorners[3] = {0, 0, 0};  // after the smoothing-group split
    std::int16_t material = -1;              // index in the node's face materials; -1 none
    std::uint16_t flags = 0;                 // the face's flag word as in the file
};
struct FaceMaterialName3DS {
    char name[kNameSize3DS] = {};
};

struct VectorKey3DS {
    std::int32_t time = 0;  // frame minus the start frame
    float x = 0, y = 0, z = 0;
};

struct RotationKey3DS {
    std::int32_t time = 0;
    WyQuaternion rotation;
};

struct ScaleRotationKey3DS {
    std::int32_t time = 0;
    WyQuaternion rotation;
    float scale = 1.0f;
};

struct Node3DS {
    std::vector<float> vertices;  // 3 per vertex, kept (x, z, y)
    std::vector<float> u, v;      // v kept as 1 - v; empty without a "Mappings list"
    bool hasMappings = false;
    std::vector<Face3DS> faces;
    std::vector<FaceMaterialName3DS> faceMaterials;
    std::int32_t vertexCount = 0;
    std::int32_t faceCount = 0;
    std::int32_t splitVertexCount = 0;
    char name[kNameSize3DS] = {};
    char meshName[kNameSize3DS] = {};
    float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows X, Y, Z as in the file
    float origin[3] = {0, 0, 0};                  // as in the file
    bool pivotPresent = false;
    bool animated = false;
    bool hasScaleRotationKeys = false;
    // Each array holds the keys stored from its track; it is reserved for
    // the keys the track chunk holds.
    std::vector<VectorKey3DS> positionKeys;
    std::vector<RotationKey3DS> rotationKeys;
    std::vector<ScaleRotationKey3DS> scaleRotationKeys;
    std::vector<VectorKey3DS> scaleKeys;
    float pivot[3] = {0, 0, 0};  // kept (x, z, y)
    std::int32_t nodeId = kNoNode3DS;
    std::int32_t parentId = kNoNode3DS;
    bool visible = true;
    float position[3] = {0, 0, 0};  // light or camera, kept (x, z, y)
    float target[3] = {0, 0, 0};    // camera, kept (x, z, y)
    float bank = 0;                 // camera, degrees about its viewing direction
    float colour[3] = {1, 1, 1};
    float lens = 0;
    std::uint32_t jointData[kJointWords3DS] = {};
    bool fromKeyframer = false;
    bool camera = false;
    bool light = false;
    bool hasJointData = false;
    Qz3dEntity* entity = nullptr;
    QzMesh* mesh = nullptr;
    bool meshTakenOver = false;

    // The material name of face f; empty when no "Face material" lists it.
    const char* FaceMaterial(std::size_t f) const {
        const int m = f < faces.size() ? faces[f].material : -1;
        return m >= 0 ? faceMaterials[static_cast<std::size_t>(m)].name : "";
    }
};

struct Material3DS {
    bool hasTextureMap = false;
    float diffuse[3] = {0, 0, 0};
    float specular[3] = {0, 0, 0};
    float ambient[3] = {0, 0, 0};
    bool hasDiffuse = false, hasSpecular = false, hasAmbient = false;
    float transparency = 0;
    char name[kNameSize3DS] = {};
    char textureFile[kTextureFileSize3DS] = {};
    QzMaterial* material = nullptr;
    QzTexture* texture = nullptr;
    std::int32_t shading = 3;
    bool textureTakenOver = false;
};

// Buffers an import lets go of, kept on its thread for the next one: the
// file's bytes, the records' arrays and the working arrays of a mesh are
// megabytes for a large mesh, and memory fresh from the system costs a
// page fault per page, more than the reading itself. A buffer beyond
// kKeptScratchBytes3DS is given back to the system instead.
inline constexpr std::size_t kKeptScratchBytes3DS = std::size_t{64} << 20;
struct Scratch3DS {
    std::vector<std::uint8_t> bytes;
    std::vector<std::vector<Face3DS>> faces;
    std::vector<std::vector<float>> floats;
    std::vector<WyVector> local;
    std::vector<int> kept;
    std::vector<int> source;
    std::vector<std::int32_t> newIndex;
    // The calling thread's buffers.
    static Scratch3DS& OfThread();
    // An empty array, with the room of one let go before when there is one.
    static std::vector<Face3DS> TakeFaces();
    static std::vector<float> TakeFloats();
    // Keeps an array's room for a later import.
    static void Give(std::vector<Face3DS>&& faces);
    static void Give(std::vector<float>&& floats);
};

class Reader3DS;
// A row of the chunk table: a handler of (depth, end of the chunk), or
// none for a container whose whole body is walked as sub-chunks.
using ChunkHandler3DS = void (Reader3DS::*)(int depth, std::int64_t end);
struct ChunkRow3DS {
    std::uint16_t id;
    const char* name;
    ChunkHandler3DS handler;
};
inline constexpr int kChunkRows3DS = 51;
extern const ChunkRow3DS ChunkTable3DS[kChunkRows3DS];

class Reader3DS {
public:
    // Reads the whole file; without it (missing, unreadable, empty) the
    // reader has no data.
    explicit Reader3DS(const char* path);
    // Reads from memory as if the file at `path` held these bytes.
    Reader3DS(const char* path, const std::uint8_t* data, std::size_t size);
    ~Reader3DS();
    Reader3DS(const Reader3DS&) = delete;
    Reader3DS& operator=(const Reader3DS&) = delete;

    // -1 without data; else builds what the flags ask for from what the
    // walk recognised and answers 0: a damaged file is read as far as it
    // goes.
    int Load(QzObjectArray* objects, std::uint32_t flags, QzCharacter* character);

    // Stage 1 alone (Load runs it).
    void ReadAll();

    bool HasData() const { return hasData_; }

    // Byte reading, bounded by the data.
    int ReadBlock(void* destination, int length, int count);
    std::uint8_t ReadByte();
    void Seek(std::int64_t value, int mode);
    std::int64_t Tell() const { return cursor_; }
    // Consumes a name up to its zero (or a 0xFF byte), at most 257 bytes,
    // and keeps what fits the field, always with a zero.
    void ReadName(char* destination, std::size_t size);

    int FindNode(const char* name) const;
    int FindMaterial(const char* name) const;
    int AddNode(const char* name);
    void ReadChunks(int depth, std::int64_t end);
    static int FindChunkHandler(std::uint16_t id);

    // The records, for the stages and for tests.
    const std::vector<Node3DS>& Nodes() const { return nodes_; }
    const std::vector<Material3DS>& Materials() const { return materials_; }
    std::int64_t StartFrame() const { return startFrame_; }
    std::int64_t EndFrame() const { return endFrame_; }
    bool HasFrames() const { return hasFrames_; }
    QzObjectArray* Scratch() const { return scratch_; }
    QzMaterial* DefaultMaterial() const { return defaultMaterial_; }

    // Chunk handlers (rows of ChunkTable3DS).
    void OnRgbFloat(int depth, std::int64_t end);
    void OnRgbByte(int depth, std::int64_t end);
    void OnObjectBlock(int depth, std::int64_t end);
    void OnHidden(int depth, std::int64_t end);
    void OnTriMesh(int depth, std::int64_t end);
    void OnVertexList(int depth, std::int64_t end);
    void OnFaceList(int depth, std::int64_t end);
    void OnFaceMaterial(int depth, std::int64_t end);
    void OnMappings(int depth, std::int64_t end);
    void OnSmoothings(int depth, std::int64_t end);
    void OnMatrix(int depth, std::int64_t end);
    void OnLight(int depth, std::int64_t end);
    void OnCamera(int depth, std::int64_t end);
    void OnMaterial(int depth, std::int64_t end);
    void OnMaterialName(int depth, std::int64_t end);
    void OnAmbientColour(int depth, std::int64_t end);
    void OnDiffuseColour(int depth, std::int64_t end);
    void OnSpecularColour(int depth, std::int64_t end);
    void OnTransparency(int depth, std::int64_t end);
    void OnShading(int depth, std::int64_t end);
    void OnMapFilename(int depth, std::int64_t end);
    void OnAppData(int depth, std::int64_t end);
    // Keyframer (Keyframer3DS.cpp).
    void OnTrackInfo(int depth, std::int64_t end);
    void OnCameraTrack(int depth, std::int64_t end);
    void OnFrames(int depth, std::int64_t end);
    void OnTrackObjectName(int depth, std::int64_t end);
    void OnPivot(int depth, std::int64_t end);
    void OnPositionKeys(int depth, std::int64_t end);
    void OnRotationKeys(int depth, std::int64_t end);
    void OnScaleKeys(int depth, std::int64_t end);
    void OnObjectNumber(int depth, std::int64_t end);

    // Reads the parameters of a key's flag word; true when they carry the
    // scale-rotation marker (then the quaternion and scale are filled).
    bool ReadKeyParams(std::uint16_t flagWord, WyQuaternion* rotation, float* scale);

    // Stages 2 and 3.
    void BuildScene(std::uint32_t flags);
    void BuildAnimations(QzObjectArray* objects, std::uint32_t flags);

    // The 3DS file's name without folder and extension.
    std::string FileTitle() const;
    // Where the image of a texture file named in the file is looked for:
    // its name in the 3DS file's folder, found without regard to case.
    std::string TexturePath(const char* textureFile) const;

private:
    // The data buffer holds the whole file: the reader has data.
    void TakeData();
    // The records hold all stage 2 needs: the file's bytes are let go
    // before the meshes take their memory.
    void ReleaseData();
    // data_ from the thread's kept buffer, long enough for `size` bytes.
    void TakeBuffer(std::size_t size);
    bool ReadU16(std::uint16_t* value);
    bool ReadU32(std::uint32_t* value);
    bool ReadF32(float* value);
    bool ReadFloats(float* values, int count);
    bool ReadVector(float* swapped);
    // Whether `bytes` more bytes from the cursor lie within the chunk
    // ending at `end` and within the data.
    bool Fits(std::int64_t bytes, std::int64_t end) const;
    // How many entries of `entryBytes` a list announcing `count` of them
    // holds, when its entries start at the cursor and its chunk ends at
    // `end`: the count, or only the entries present once the zeros allowed
    // for missing ones are spent. `present` receives the entries present.
    std::size_t ListLength(std::uint16_t count, std::int64_t entryBytes, std::int64_t end, std::size_t* present);
    Node3DS* CurrentNode();
    Material3DS* CurrentMaterial();
    // The colour sub-chunks of a material colour chunk, and the sub-chunk
    // of "Transparency".
    void ReadMaterialColour(float* colour, bool* has, int depth, std::int64_t end);
    template <typename OnStart, typename OnKey>
    void ReadTrack(std::int64_t end, OnStart onStart, OnKey onKey);

    // Stage 2 helpers (Scene3DS.cpp).
    void BuildMaterials(std::uint32_t flags);
    void BuildNode(int index, std::uint32_t flags);
    void BuildHierarchy();
    void BuildMesh(int index, std::uint32_t flags);
    QzMaterial* FaceMaterial(const char* name);
    // The node's entity was taken over from an existing object.
    bool Adopt(int index, Qz3dEntity* entity);
    void PlaceNode(int index, Qz3dEntity* entity, bool isCamera);

    // Stage 3 helpers (Keyframer3DS.cpp).
    QzObjectAnimation* MakeAnimation(const Node3DS& node);
    QzKeyedAnimation* KeyedAnimation(QzObjectArray* objects, std::uint32_t flags);

    QzObjectArray* scratch_ = nullptr;
    QzCharacter* character_ = nullptr;
    QzMaterial* defaultMaterial_ = nullptr;
    QzKeyedAnimation* keyed_ = nullptr;
    bool keyedRefused_ = false;
    std::vector<Node3DS> nodes_;
    std::vector<Material3DS> materials_;
    std::int32_t objectNumber_ = kNoNode3DS;
    std::int32_t currentMaterial_ = -1;
    std::int32_t currentNode_ = -1;
    // The file's bytes (size_ of them); the buffer may be longer, left
    // from an earlier import on the thread.
    std::vector<std::uint8_t> data_;
    bool hasData_ = false;
    std::int64_t cursor_ = 0;
    std::int64_t size_ = 0;
    std::int64_t startFrame_ = 0;
    std::int64_t endFrame_ = 0;
    bool hasFrames_ = false;
    char objectName_[kObjectNameSize3DS] = {};
    std::string path_;
    bool objectTracks_ = true;
    std::int64_t blankEntries_ = kBlankEntries3DS;  // zeros still allowed for missing list entries
    // The record index of every entity stage 2 made or took over, by id.
    std::unordered_map<QZ_ID, int> recordOf_;
};
