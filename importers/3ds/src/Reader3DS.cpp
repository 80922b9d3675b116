// Stage 1 of a 3DS import: the whole file in memory, the walk over its
// chunk tree, the chunk table and the handlers of geometry, materials,
// lights and cameras. The keyframer handlers live in Keyframer3DS.cpp.
#include "Reader3DS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Qz2/QzErrors.h"
#include "Qz2/QzObjectArray.h"
#include "sys/files.h"
#include "sys/paths.h"

namespace {

// Chunks deeper than this are passed over whole: a file of nested
// containers would otherwise recurse once per six bytes.
constexpr int kMaxDepth = 2 * 64;
// Files are addressed with signed 32-bit positions.
constexpr std::size_t kMaxFileSize = 0x7FFFFFFF;
// 1/255, so a colour byte of 255 becomes 1.0 and 128 about 0.502.
constexpr float kByteToUnit = 0.003921569f;
constexpr float kPercent = 0.01f;

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Each byte is widened to unsigned before its shift: as a plain int, a top byte of 0x80 or more
// shifted by 24 would run into the sign bit.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The bits are copied rather than read through a cast pointer, so p needs no alignment. Bytes 00
// 00 80 3F give 0x3F800000, which is 1.0f.
float LeF32(const std::uint8_t* p) {
    std::uint32_t bits = Le32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace

// Ids are searched from the top and the first match wins. A null handler is not the same as a
// missing row: it makes ReadChunks walk the body as sub-chunks, while an id without a row is
// stepped over. kChunkRows3DS has to match the number of rows, since a larger value would add
// zeroed rows that answer to id 0.
const ChunkRow3DS ChunkTable3DS[kChunkRows3DS] = {
    {0x0010, "RGB float", &Reader3DS::OnRgbFloat},
    {0x0011, "RGB byte", &Reader3DS::OnRgbByte},
    {0xC23D, "Project", nullptr},
    {0x3DAA, "Material Library", nullptr},
    {0x4D4D, "Main", nullptr},
    {0x3D3D, "Object Mesh", nullptr},
    {0x1200, "Background color", nullptr},
    {0x2100, "Ambient color", nullptr},
    {0x4000, "Object Block", &Reader3DS::OnObjectBlock},
    {0x4010, "Object Block Hidden", &Reader3DS::OnHidden},
    {0x4016, "Object Block Hidden", &Reader3DS::OnHidden},
    {0x4100, "Tri-Mesh", &Reader3DS::OnTriMesh},
    {0x4110, "Vertex list", &Reader3DS::OnVertexList},
    {0x4120, "Face list", &Reader3DS::OnFaceList},
    {0x4130, "Face material", &Reader3DS::OnFaceMaterial},
    {0x4140, "Mappings list", &Reader3DS::OnMappings},
    {0x4150, "Smoothings", &Reader3DS::OnSmoothings},
    {0x4160, "Matrix", &Reader3DS::OnMatrix},
    {0x4600, "Light", &Reader3DS::OnLight},
    {0x4610, "Spotlight", nullptr},
    {0x4700, "Camera", &Reader3DS::OnCamera},
    {0x4F00, "Hierarchy", nullptr},
    {0x7001, "Viewport info", nullptr},
    {0xAFFF, "Material", &Reader3DS::OnMaterial},
    {0xA000, "Material name", &Reader3DS::OnMaterialName},
    {0xA010, "Ambient color", &Reader3DS::OnAmbientColour},
    {0xA020, "Diffuse color", &Reader3DS::OnDiffuseColour},
    {0xA030, "Specular color", &Reader3DS::OnSpecularColour},
    {0xA050, "Transparency", &Reader3DS::OnTransparency},
    {0xA100, "Shading", &Reader3DS::OnShading},
    {0xA200, "Texture map", nullptr},
    {0xA230, "Bump map", nullptr},
    {0xA300, "Map filename", &Reader3DS::OnMapFilename},
    {0xB000, "Keyframer data", nullptr},
    {0xB001, "Ambient key", nullptr},
    {0xB002, "Track info", &Reader3DS::OnTrackInfo},
    {0xB008, "Frames", &Reader3DS::OnFrames},
    {0xB010, "Track Obj. Name", &Reader3DS::OnTrackObjectName},
    {0xB013, "Pivot point", &Reader3DS::OnPivot},
    {0xB020, "Position keys", &Reader3DS::OnPositionKeys},
    {0xB021, "Rotation keys", &Reader3DS::OnRotationKeys},
    {0xB022, "Scale keys", &Reader3DS::OnScaleKeys},
    {0xB030, "Object number", &Reader3DS::OnObjectNumber},
    {0x8000, "App Data", &Reader3DS::OnAppData},
    {0xB003, "Camera track", &Reader3DS::OnCameraTrack},
    {0xB004, "Camera target track", &Reader3DS::OnCameraTrack},
    {0xB005, "Pointlight track", nullptr},
    {0xB006, "Pointlight target track", nullptr},
    {0xB007, "Spotlight track", nullptr},
    {0xB023, "FOV track", nullptr},
    {0xB024, "Roll track", nullptr},
};

// ---- the file --------------------------------------------------------------------------

Reader3DS::Reader3DS(const char* path) : path_(path ? path : "") {
    std::FILE* file = path ? zsys::FileOpen(path, "rb") : nullptr;
    if (!file) return;
    bool whole = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        // The test for more than zero turns away an empty file as well as the -1 that ftell
        // returns on failure, before the value becomes an unsigned length.
        if (size > 0 && static_cast<unsigned long>(size) <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0) {
            const auto bytes = static_cast<std::size_t>(size);
            TakeBuffer(bytes);
            whole = std::fread(data_.data(), 1, bytes, file) == bytes;
        }
    }
    std::fclose(file);
    // A short read counts as no file at all: hasData_ stays false, and Load then answers
    // QZERR_INVALIDPARAMETER.
    if (whole)
        TakeData();
    else
        ReleaseData();
}

// The bytes are copied, so the caller may free its own once the constructor returns. Null, empty
// or oversized input leaves a reader without data.
Reader3DS::Reader3DS(const char* path, const std::uint8_t* data, std::size_t size) : path_(path ? path : "") {
    if (data && size > 0 && size <= kMaxFileSize) {
        TakeBuffer(size);
        std::memcpy(data_.data(), data, size);
        TakeData();
    }
}

// The swap takes the thread's buffer and leaves data_'s empty one in its place, so a second reader
// alive on the same thread does not share it. From here on size_ is the limit for reading, not
// data_.size(): a 1 MB file in a buffer kept from a 5 MB one has a size_ of 1 MB.
void Reader3DS::TakeBuffer(std::size_t size) {
    // A kept buffer is never shortened: only bytes beyond its length are
    // zero-filled by the resize, and they are read over at once.
    data_.swap(Scratch3DS::OfThread().bytes);
    if (data_.size() < size) data_.resize(size);
    size_ = static_cast<std::int64_t>(size);
}

void Reader3DS::TakeData() {
    hasData_ = true;
    scratch_ = CreateQzObjectArray();
}

// The thread ends up with the larger of the two buffers, unless this one exceeds 64 MiB. hasData_
// stays true, but with size_ at 0 the bounded reads find nothing more. Load calls this and so does
// the destructor, so it has to stand being run twice.
void Reader3DS::ReleaseData() {
    std::vector<std::uint8_t>& kept = Scratch3DS::OfThread().bytes;
    if (data_.capacity() > kept.capacity() && data_.capacity() <= kKeptScratchBytes3DS) kept.swap(data_);
    data_ = {};
    size_ = 0;
}

// Nodes without faces or mappings hand over arrays that have no capacity, which Keep ignores. The
// arrays go to the thread that destroys the reader, whichever thread filled them.
Reader3DS::~Reader3DS() {
    if (scratch_) DeleteQzObjectArray(scratch_);
    ReleaseData();
    for (Node3DS& node : nodes_) {
        Scratch3DS::Give(std::move(node.faces));
        Scratch3DS::Give(std::move(node.vertices));
        Scratch3DS::Give(std::move(node.u));
        Scratch3DS::Give(std::move(node.v));
    }
}

// ---- kept buffers ----------------------------------------------------------------------

namespace {

// How many arrays of a kind are kept: one per mesh of the largest import
// would keep too much; a few cover the big meshes of most files.
constexpr std::size_t kKeptArrays = 4;

// Clearing keeps the capacity but drops the old elements, so a record starts empty and sees
// nothing of the import before it.
template <typename T>
std::vector<T> Take(std::vector<std::vector<T>>& spares) {
    if (spares.empty()) return {};
    std::vector<T> taken = std::move(spares.back());
    spares.pop_back();
    taken.clear();
    return taken;
}

// An array that is turned down is not moved from and stays with its owner, which frees it.
// Vertices, u and v all go through the one pool of floats, so they compete for the same four
// places.
template <typename T>
void Keep(std::vector<std::vector<T>>& spares, std::vector<T>&& used) {
    const std::size_t bytes = used.capacity() * sizeof(T);
    if (bytes == 0 || bytes > kKeptScratchBytes3DS) return;
    if (spares.size() < kKeptArrays) {
        spares.push_back(std::move(used));
        return;
    }
    // Full: the smallest kept array makes way for a larger one.
    auto smallest = std::min_element(spares.begin(), spares.end(),
                                     [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
    // With kept capacities of 10, 20, 30 and 40, an array of 25 replaces the one of 10, and an
    // array of 5 is turned down.
    if (smallest->capacity() < used.capacity()) *smallest = std::move(used);
}

}  // namespace

// Each thread has its own instance, made on first use, so the pools need no lock.
Scratch3DS& Scratch3DS::OfThread() {
    thread_local Scratch3DS scratch;
    return scratch;
}

std::vector<Face3DS> Scratch3DS::TakeFaces() { return Take(OfThread().faces); }

std::vector<float> Scratch3DS::TakeFloats() { return Take(OfThread().floats); }

void Scratch3DS::Give(std::vector<Face3DS>&& faces) { Keep(OfThread().faces, std::move(faces)); }

void Scratch3DS::Give(std::vector<float>&& floats) { Keep(OfThread().floats, std::move(floats)); }

// The order matters: the walk needs the bytes that ReleaseData lets go, and the two build steps
// work from the records the walk filled.
int Reader3DS::Load(QzObjectArray* objects, std::uint32_t flags, QzCharacter* character) {
    if (!hasData_) return QZERR_INVALIDPARAMETER;
    ReadAll();
    ReleaseData();
    character_ = character;
    BuildScene(flags);
    BuildAnimations(objects, flags);
    return QZ_OK;
}

// The file's top level has no header of its own, so the whole file serves as the first level's
// range. Records are appended and not cleared: a second walk over the same bytes would add every
// node and material again.
void Reader3DS::ReadAll() {
    cursor_ = 0;
    ReadChunks(0, size_);
}

// ---- reading ---------------------------------------------------------------------------

int Reader3DS::ReadBlock(void* destination, int length, int count) {
    auto* out = static_cast<std::uint8_t*>(destination);
    int read = 0;
    for (; read < count; ++read) {
        // Items are read whole or not at all, and the result counts the whole ones. With size_ 10,
        // the cursor at 4 and two items of 4 bytes, the first is copied, the second would end at
        // 12, and the call returns 1 with the cursor at 8. The sum is 64 bits wide, so it cannot
        // overflow.
        if (length < 0 || cursor_ < 0 || cursor_ + length > size_) break;
        if (length) std::memcpy(out + static_cast<std::size_t>(read) * length, data_.data() + cursor_, length);
        cursor_ += length;
    }
    return read;
}

// Past the end this returns 0 but still moves the cursor, so a name cut off by the end of the file
// ends as if its zero were there.
std::uint8_t Reader3DS::ReadByte() {
    std::uint8_t b = (cursor_ >= 0 && cursor_ < size_) ? data_[static_cast<std::size_t>(cursor_)] : 0;
    ++cursor_;
    return b;
}

// This differs from fseek: zero and negative values do nothing in any mode, so ReadAll sets
// cursor_ itself to return to the start. Mode 2 goes to the last byte whatever the positive value
// is. Modes 0 and 1 do not check the target, as the reads check the cursor themselves.
void Reader3DS::Seek(std::int64_t value, int mode) {
    if (value <= 0) return;
    switch (mode) {
    case 0:
        cursor_ = value;
        break;
    case 1:
        cursor_ += value;
        break;
    case 2:
        cursor_ = size_ - 1;
        break;
    default:
        break;
    }
}

void Reader3DS::ReadName(char* destination, std::size_t size) {
    std::size_t kept = 0;
    for (int consumed = 0; consumed < kNameRead3DS; ++consumed) {
        std::uint8_t b = ReadByte();
        if (b == 0 || b == 0xFF) break;
        // Bytes that do not fit are still consumed, so sub-chunks after a long name start in the
        // right place. A name of 60 characters read into a 50-byte field keeps 49 and moves the
        // cursor by 61.
        if (kept + 1 < size) destination[kept++] = static_cast<char>(b);
    }
    if (size) destination[kept] = 0;
}

// On failure neither the value nor the cursor changes, so a caller's initial value stands. ReadU32
// and ReadF32 behave the same.
bool Reader3DS::ReadU16(std::uint16_t* value) {
    std::uint8_t b[2];
    if (ReadBlock(b, 2, 1) != 1) return false;
    *value = Le16(b);
    return true;
}

bool Reader3DS::ReadU32(std::uint32_t* value) {
    std::uint8_t b[4];
    if (ReadBlock(b, 4, 1) != 1) return false;
    *value = Le32(b);
    return true;
}

bool Reader3DS::ReadF32(float* value) {
    std::uint8_t b[4];
    if (ReadBlock(b, 4, 1) != 1) return false;
    *value = LeF32(b);
    return true;
}

// Unlike the single reads, this can fail with some floats already stored and consumed. Callers
// that must not keep half a result read into a local array first.
bool Reader3DS::ReadFloats(float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!ReadF32(&values[i])) return false;
    return true;
}

// A file point (1, 2, 3) is stored as (1, 3, 2). Nothing is stored unless all three floats were
// read.
bool Reader3DS::ReadVector(float* swapped) {
    float p[3];
    if (!ReadFloats(p, 3)) return false;
    swapped[0] = p[0];
    swapped[1] = p[2];
    swapped[2] = p[1];
    return true;
}

// Handlers ask this before reading a count or index, because the read functions know only the end
// of the data and would run on into the next chunk.
bool Reader3DS::Fits(std::int64_t bytes, std::int64_t end) const { return cursor_ + bytes <= std::min(end, size_); }

// For a vertex list that announces 100 entries of 12 bytes with 600 bytes left, present is 50 and
// 50 are missing. If the allowance covers them it drops by 50 and the result is 100; otherwise it
// is left untouched and the result is 50. Callers size their array by the result but read only the
// present entries.
std::size_t Reader3DS::ListLength(std::uint16_t count, std::int64_t entryBytes, std::int64_t end,
                                  std::size_t* present) {
    // This is negative when the cursor already lies past the chunk's end; the clamp turns that
    // into no entries. The division drops a partial last entry.
    const std::int64_t room = std::min(end, size_) - cursor_;
    *present = static_cast<std::size_t>(std::clamp<std::int64_t>(room / entryBytes, 0, count));
    const auto missing = static_cast<std::int64_t>(count - *present);
    if (missing > blankEntries_) return *present;
    blankEntries_ -= missing;
    return count;
}

// The current node is held as an index because AddNode can move the whole vector. A pointer from
// here is good only until the next node is added, so handlers do not use theirs again after
// walking sub-chunks.
Node3DS* Reader3DS::CurrentNode() {
    return currentNode_ >= 0 && currentNode_ < static_cast<std::int32_t>(nodes_.size()) ? &nodes_[currentNode_]
                                                                                        : nullptr;
}

Material3DS* Reader3DS::CurrentMaterial() {
    return currentMaterial_ >= 0 && currentMaterial_ < static_cast<std::int32_t>(materials_.size())
               ? &materials_[currentMaterial_]
               : nullptr;
}

// ---- records ---------------------------------------------------------------------------

int Reader3DS::FindNode(const char* name) const {
    // The comparison is exact, case included, and goes by meshName. When several records share a
    // name, the first one added is found.
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (std::strcmp(nodes_[i].meshName, name) == 0) return static_cast<int>(i);
    return -1;
}

int Reader3DS::FindMaterial(const char* name) const {
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (std::strcmp(materials_[i].name, name) == 0) return static_cast<int>(i);
    return -1;
}

// The new node becomes the current one, so the vertex, face, matrix and colour chunks that follow
// fill it. Names are cut to 49 characters here, although objectName_ can hold 99. Adding a node
// may invalidate pointers and references to earlier ones.
int Reader3DS::AddNode(const char* name) {
    nodes_.emplace_back();
    Node3DS& node = nodes_.back();
    CopyField(node.name, sizeof node.name, name);
    CopyField(node.meshName, sizeof node.meshName, name);
    currentNode_ = static_cast<std::int32_t>(nodes_.size() - 1);
    return currentNode_;
}

std::string Reader3DS::FileTitle() const {
    std::string name = zsys::PathFileName(path_.c_str());
    std::size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.3ds" gives "a.b".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Reader3DS::TexturePath(const char* textureFile) const {
    // The texture's own folder is dropped; 3DS files name their maps with
    // either separator.
    std::string name = textureFile ? textureFile : "";
    // "C:\maps\wood.jpg" and "maps/wood.jpg" both become "wood.jpg".
    std::size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    std::string folder = zsys::PathFolder(path_.c_str());
    // Nothing is put between folder and name, so PathFolder has to return the folder with its
    // closing separator.
    return zsys::ResolvePathNoCase((folder + name).c_str());
}

// ---- the walk --------------------------------------------------------------------------

int Reader3DS::FindChunkHandler(std::uint16_t id) {
    for (int i = 0; i < kChunkRows3DS; ++i)
        if (ChunkTable3DS[i].id == id) return i;
    return -1;
}

// Each level adds 2 to the depth, so levels 0, 2 and so on up to 128 are walked and a deeper one
// returns at once. The caller then moves on to its own chunk's end, so the siblings of a chunk
// passed over this way are still read.
void Reader3DS::ReadChunks(int depth, std::int64_t end) {
    if (depth > kMaxDepth) return;
    while (cursor_ < end) {
        const std::int64_t start = cursor_;
        // Fewer bytes than a header: junk at the end of the level.
        if (end - start < 6) return;
        std::uint16_t id = 0;
        std::uint32_t length = 0;
        // The length counts the six header bytes, and zero would leave the loop on the same spot
        // for ever. Lengths of 1 to 5 still move it forward; the handler then gets an end that
        // lies before its cursor.
        if (!ReadU16(&id) || !ReadU32(&length) || length == 0) return;
        // A chunk running past its parent is read up to the parent's end:
        // the bytes beyond are the parent's next chunks, walked there.
        const std::int64_t chunkEnd = std::min(start + std::int64_t{length}, end);
        const int row = FindChunkHandler(id);
        if (row >= 0) {
            if (ChunkTable3DS[row].handler)
                (this->*ChunkTable3DS[row].handler)(depth + 2, chunkEnd);
            else
                ReadChunks(depth + 2, chunkEnd);
        }
        // The position comes from the chunk's length, not from what the handler consumed. Handlers
        // may therefore return early, leave bytes unread or overrun their chunk without putting
        // the next one out of step.
        cursor_ = chunkEnd;
    }
}

// ---- geometry --------------------------------------------------------------------------

void Reader3DS::OnRgbFloat(int, std::int64_t) {
    // Read into a local first, so a cut-off colour leaves the node's colour as it was. Colours
    // inside a material's colour chunks are picked up by ReadMaterialColour before the general
    // walk gets there.
    float c[3];
    if (!ReadFloats(c, 3)) return;
    if (Node3DS* node = CurrentNode()) std::memcpy(node->colour, c, sizeof c);
}

void Reader3DS::OnRgbByte(int, std::int64_t) {
    std::uint8_t c[3];
    if (ReadBlock(c, 3, 1) != 1) return;
    if (Node3DS* node = CurrentNode())
        for (int i = 0; i < 3; ++i) node->colour[i] = c[i] * kByteToUnit;
}

// No node is made yet. The name waits in objectName_ until a mesh, light or camera chunk inside
// the block calls AddNode with it, and a block with none of these leaves no record.
void Reader3DS::OnObjectBlock(int depth, std::int64_t end) {
    ReadName(objectName_, sizeof objectName_);
    ReadChunks(depth, end);
}

void Reader3DS::OnHidden(int, std::int64_t) {
    if (Node3DS* node = CurrentNode()) node->visible = false;
}

void Reader3DS::OnTriMesh(int depth, std::int64_t end) {
    AddNode(objectName_);
    ReadChunks(depth, end);
}

// A list shorter than its count keeps its count; the entries its chunk
// does not hold stay zero.
void Reader3DS::OnVertexList(int, std::int64_t end) {
    Node3DS* node = CurrentNode();
    std::uint16_t count = 0;
    if (!node || !Fits(2, end) || !ReadU16(&count)) return;
    std::size_t present = 0;
    const std::size_t n = ListLength(count, 12, end, &present);
    node->vertexCount = static_cast<std::int32_t>(n);
    // A second vertex list in the same mesh reuses the array the node already has instead of
    // taking another from the pool.
    if (node->vertices.capacity() == 0) node->vertices = Scratch3DS::TakeFloats();
    // Keeps vertices at three floats per vertexCount. Zeroing them all first is what leaves the
    // missing entries blank.
    node->vertices.assign(3 * n, 0.0f);
    for (std::size_t i = 0; i < present; ++i) ReadVector(&node->vertices[3 * i]);
}

void Reader3DS::OnFaceList(int depth, std::int64_t end) {
    Node3DS* node = CurrentNode();
    std::uint16_t count = 0;
    if (!node || !Fits(2, end) || !ReadU16(&count)) return;
    std::size_t present = 0;
    const std::size_t n = ListLength(count, 8, end, &present);
    node->faceCount = static_cast<std::int32_t>(n);
    // Each face is written once, as it is read; faces the chunk stops
    // short of stay blank, and the chunk holds no sub-chunks then.
    if (node->faces.capacity() == 0) node->faces = Scratch3DS::TakeFaces();
    node->faces.clear();
    node->faces.reserve(n);
    for (std::size_t f = 0; f < present; ++f) {
        std::uint8_t w[8];
        // ListLength has already counted these eight bytes as present, so the read cannot fail and
        // its result is not checked.
        ReadBlock(w, sizeof w, 1);
        Face3DS& face = node->faces.emplace_back();
        // The file's corners a, b, c sit at bytes 0, 2 and 4, so a face (7, 8, 9) is stored as (9,
        // 8, 7).
        face.corners[0] = Le16(w + 4);
        face.corners[1] = Le16(w + 2);
        face.corners[2] = Le16(w);
        face.flags = Le16(w + 6);
    }
    // Tested against count, not n: once the allowance for blanks is spent, n equals present, yet
    // the list is still cut short and nothing follows it.
    if (present < count) {
        node->faces.resize(n);
        return;
    }
    // The material and smoothing sub-chunks refer to faces by position, so they can be walked only
    // now that the array has its full length.
    ReadChunks(depth, end);
}

void Reader3DS::OnFaceMaterial(int depth, std::int64_t end) {
    Node3DS* node = CurrentNode();
    if (!node) return;
    FaceMaterialName3DS name;
    // Cut to the same 49 characters as the name OnMaterialName stores, so a longer name still
    // compares equal in both places.
    ReadName(name.name, sizeof name.name);
    std::uint16_t count = 0;
    if (!Fits(2, end) || !ReadU16(&count)) return;
    // A mesh names at most one material per "Face material" chunk; the
    // index stays within 16 bits as long as the chunks do.
    int index = -1;
    for (std::size_t i = 0; i < node->faceMaterials.size() && index < 0; ++i)
        if (std::strcmp(node->faceMaterials[i].name, name.name) == 0) index = static_cast<int>(i);
    // The limit keeps the index at 32766 or less, which fits the face's signed 16-bit field. Past
    // it a new name is not stored, index stays -1 and the listed faces keep the material they had.
    if (index < 0 && node->faceMaterials.size() < 0x7FFF) {
        node->faceMaterials.push_back(name);
        index = static_cast<int>(node->faceMaterials.size() - 1);
    }
    // The faces listed before the chunk's end keep the name.
    for (int i = 0; i < count; ++i) {
        std::uint16_t face = 0;
        if (!Fits(2, end) || !ReadU16(&face)) return;
        // Indices beyond the faces name no face.
        if (face < node->faces.size() && index >= 0) node->faces[face].material = static_cast<std::int16_t>(index);
    }
    ReadChunks(depth, end);
}

void Reader3DS::OnMappings(int, std::int64_t end) {
    Node3DS* node = CurrentNode();
    std::uint16_t count = 0;
    if (!node || !Fits(2, end) || !ReadU16(&count)) return;
    std::size_t present = 0;
    const std::size_t n = ListLength(count, 8, end, &present);
    if (node->u.capacity() == 0) node->u = Scratch3DS::TakeFloats();
    if (node->v.capacity() == 0) node->v = Scratch3DS::TakeFloats();
    // Both arrays follow this list's own count, which need not equal vertexCount.
    node->u.assign(n, 0.0f);
    node->v.assign(n, 0.0f);
    node->hasMappings = true;
    for (std::size_t i = 0; i < present; ++i) {
        float uv[2];
        ReadFloats(uv, 2);
        node->u[i] = uv[0];
        // Turns the vertical axis over: 0.25 in the file becomes 0.75. Entries missing from the
        // chunk keep a plain 0 and are not turned.
        node->v[i] = 1.0f - uv[1];
    }
}

// The chunk carries no count: masks are read in face order until fewer than four bytes remain, so
// twelve faces take 48 bytes. The faces have to be loaded before this runs.
void Reader3DS::OnSmoothings(int, std::int64_t end) {
    Node3DS* node = CurrentNode();
    if (!node) return;
    // Entries beyond the faces belong to no face and are passed over.
    for (std::size_t face = 0; cursor_ + 4 <= end; ++face) {
        std::uint32_t mask = 0;
        if (!ReadU32(&mask)) return;
        if (face < node->faces.size()) node->faces[face].smoothing = mask;
    }
}

void Reader3DS::OnMatrix(int, std::int64_t) {
    Node3DS* node = CurrentNode();
    float m[12];
    if (!node || !ReadFloats(m, 12)) return;
    // Nine axis floats come first, then three for the origin. They keep the file's axis order,
    // unlike the vertices that ReadVector swaps, so code that combines the two has to convert one
    // of them.
    std::memcpy(node->axes, m, sizeof node->axes);
    std::memcpy(node->origin, m + 9, sizeof node->origin);
}

void Reader3DS::OnLight(int depth, std::int64_t end) {
    float position[3];
    // The position is read before the node is made, so a light cut off here adds no record. Colour
    // sub-chunks walked below reach this light because AddNode made it current.
    if (!ReadVector(position)) return;
    Node3DS& node = nodes_[AddNode(objectName_)];
    node.light = true;
    std::memcpy(node.position, position, sizeof position);
    ReadChunks(depth, end);
}

// The camera's body is read within its own chunk: a file's camera chunk
// holds the eight words used (32 bytes), so a camera that ends the file is
// imported as one met earlier; only a body shorter than those words
// makes none.
void Reader3DS::OnCamera(int, std::int64_t end) {
    std::uint8_t block[kCameraBlock3DS] = {};
    // At most 128 bytes are taken, of which words 0-2 are the position, 3-5 the target, 6 the bank
    // and 7 the lens. The room is negative if the cursor is already past the end, and the next
    // test covers that too.
    const std::int64_t room = std::min<std::int64_t>(std::min(end, size_) - cursor_, kCameraBlock3DS);
    if (room < kCameraWords3DS * 4 || ReadBlock(block, static_cast<int>(room), 1) != 1) return;
    Node3DS& node = nodes_[AddNode(objectName_)];
    node.camera = true;
    auto word = [&](int i) { return LeF32(block + 4 * i); };
    const float position[3] = {word(0), word(2), word(1)};
    const float target[3] = {word(3), word(5), word(4)};
    std::memcpy(node.position, position, sizeof position);
    std::memcpy(node.target, target, sizeof target);
    node.bank = word(6);
    node.lens = word(7);
}

// ---- materials -------------------------------------------------------------------------

void Reader3DS::OnMaterial(int depth, std::int64_t end) { ReadChunks(depth, end); }

// This chunk, not the enclosing "Material" one, creates the record. The colour, shading and map
// handlers write to the latest record, so a material's name has to come before its other
// properties.
void Reader3DS::OnMaterialName(int depth, std::int64_t end) {
    materials_.emplace_back();
    currentMaterial_ = static_cast<std::int32_t>(materials_.size() - 1);
    ReadName(materials_.back().name, kNameSize3DS);
    ReadChunks(depth, end);
}

// A material colour holds its value in up to two sub-chunks (a colour and
// its gamma-corrected twin, which is skipped); each is stepped over by its
// own length so that a kind of colour the reader does not know leaves the
// rest of the body in step.
void Reader3DS::ReadMaterialColour(float* colour, bool* has, int depth, std::int64_t end) {
    std::int64_t at = cursor_;
    for (int k = 0; k < 2 && end - at >= 6; ++k) {
        // Each round starts from the sub-chunk's own position rather than from where the last read
        // stopped. With sub-chunks of 9 bytes from position 100, the rounds start at 100 and 109
        // and the walk resumes at 118, even if an id was not recognised.
        cursor_ = at;
        std::uint16_t id = 0;
        std::uint32_t length = 0;
        if (!ReadU16(&id) || !ReadU32(&length)) return;
        if (length == 0) return;
        if (id == 0x0010) {
            float c[3];
            // The colour and its flag change only after a full read, so a cut-off colour does not
            // count as given.
            if (ReadFloats(c, 3)) {
                std::memcpy(colour, c, sizeof c);
                *has = true;
            }
        } else if (id == 0x0011) {
            std::uint8_t c[3];
            if (ReadBlock(c, 3, 1) == 1) {
                for (int i = 0; i < 3; ++i) colour[i] = c[i] * kByteToUnit;
                *has = true;
            }
        }
        // A sub-chunk running past its colour ends it.
        at = std::min(at + std::int64_t{length}, end);
    }
    cursor_ = at;
    ReadChunks(depth, end);
}

void Reader3DS::OnAmbientColour(int depth, std::int64_t end) {
    if (Material3DS* m = CurrentMaterial()) ReadMaterialColour(m->ambient, &m->hasAmbient, depth, end);
}

void Reader3DS::OnDiffuseColour(int depth, std::int64_t end) {
    if (Material3DS* m = CurrentMaterial()) ReadMaterialColour(m->diffuse, &m->hasDiffuse, depth, end);
}

void Reader3DS::OnSpecularColour(int depth, std::int64_t end) {
    if (Material3DS* m = CurrentMaterial()) ReadMaterialColour(m->specular, &m->hasSpecular, depth, end);
}

void Reader3DS::OnTransparency(int depth, std::int64_t end) {
    Material3DS* m = CurrentMaterial();
    if (!m || end - cursor_ < 6) return;
    const std::int64_t at = cursor_;
    std::uint16_t id = 0;
    std::uint32_t length = 0;
    if (!ReadU16(&id) || !ReadU32(&length) || length == 0) return;
    if (id == 0x0030) {
        std::uint16_t percent = 0;
        // The word is taken as signed: 50 gives 0.5, and 0xFFFF gives -0.01 rather than 655.35.
        if (ReadU16(&percent)) m->transparency = static_cast<std::int16_t>(percent) * kPercent;
    } else if (id == 0x0031) {
        // This form carries the percentage as a float.
        float percent = 0;
        if (ReadF32(&percent)) m->transparency = percent * kPercent;
    }
    cursor_ = std::min(at + std::int64_t{length}, end);
    ReadChunks(depth, end);
}

void Reader3DS::OnShading(int depth, std::int64_t end) {
    Material3DS* m = CurrentMaterial();
    std::uint16_t shading = 0;
    // If the word cannot be read, the record keeps its default shading of 3.
    if (!m || !ReadU16(&shading)) return;
    m->shading = shading;
    ReadChunks(depth, end);
}

void Reader3DS::OnMapFilename(int, std::int64_t) {
    Material3DS* m = CurrentMaterial();
    if (!m) return;
    ReadName(m->textureFile, kTextureFileSize3DS);
    m->hasTextureMap = true;
}

// ---- joints ----------------------------------------------------------------------------

void Reader3DS::OnAppData(int, std::int64_t end) {
    constexpr int kMarker = 50, kVersion = 59, kJoints = 63;
    constexpr std::int64_t kBody = kJoints + 4 * kJointWords3DS;  // 235 bytes
    const std::int64_t body = cursor_;
    // Both limits are needed: the chunk must hold the full 235 bytes, and so must the data,
    // because the fields below are read straight from the buffer without the checks of ReadBlock.
    if (end - body < kBody || body + kBody > size_) return;
    const std::uint8_t* p = data_.data() + body;
    // The fields adjoin: the nine marker bytes at 50 end at 59, and the four version bytes there
    // end at 63, where the joint words begin. Any version other than 3 is passed over.
    if (std::memcmp(p + kMarker, "JOINTDATA", 9) != 0 || Le32(p + kVersion) != 3) return;
    Node3DS* node = CurrentNode();
    if (!node) return;
    // The words are stored as raw 32-bit patterns, with only the byte order settled here.
    for (int i = 0; i < kJointWords3DS; ++i) node->jointData[i] = Le32(p + kJoints + 4 * i);
    node->hasJointData = true;
}
