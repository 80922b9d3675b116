// The engine's composition file: writer, reader, header summary, packing
// and checksum of the data block.
//
// File layout (version 7, little-endian 32-bit words): a 64-byte header,
// the object descriptor table, then the data block {highest id, object
// count, manager entries, object entries}, packed with zlib when the write
// mode asks for it. The in-memory records below hold native pointers (64
// bits wide where the original records held 32-bit pointers); only the
// file fields are persisted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Qz2/QzErrors.h"
#include "Qz2/QzTypes.h"

inline constexpr std::uint32_t QZ_FILE_VERSION = 7;
inline constexpr char QZ_FILE_MAGIC[8] = {'Z', 'e', 'l', 'k', ' ', 'F', 'i', '\0'};
inline constexpr std::uint32_t QZ_FILE_HEADER_SIZE = 64;
// Product version written until the host sets its own.
inline constexpr std::uint32_t QZ_DEFAULT_PRODUCT_VERSION = 0xE4;

// Write mode bits that pack the data block.
enum : std::uint32_t {
    QZFILE_PACK = 0x1,
    QZFILE_PACK2 = 0x8,
};

// Load flags asking for name-clash handling.
enum : std::uint32_t {
    QZLOAD_CHECKNAMES1 = 0x08,
    QZLOAD_CHECKNAMES2 = 0x20,
    QZLOAD_CHECKNAMES3 = 0x40,
};

// Header summary of a file (eight 32-bit fields in this order).
struct QzFileInfo {
    std::uint32_t ProductEdition;
    std::uint32_t ProductVersion;
    std::uint32_t FileWriteMode;
    std::uint32_t FileVersion;
    std::uint32_t EngineVersion;
    std::uint32_t FileSize;
    std::uint32_t ObjectCount;
    std::uint32_t ManagerCount;
};
static_assert(sizeof(QzFileInfo) == 32, "QzFileInfo is eight words");

// One object of a save or a load.
struct QzObjectDescriptor {
    QZ_ID id = 0;
    QZ_CLASSID classId = 0;
    QzObject* object = nullptr;
    char* name = nullptr;           // owned copy or null
    QzStateChunk* chunk = nullptr;  // owned or null
    std::uint32_t imageSize = 0;
    std::uint32_t imageSize2 = 0;
    std::uint32_t reused = 0;  // 1: an existing object was taken, its chunk not read
    std::uint32_t offset = 0;  // file offset of the data entry (data block unpacked)
    std::uint32_t saveFlags = 0;
};

namespace zsys {
class FileReplacement;
}

class QzFile {
public:
    QzFile();
    ~QzFile();
    QzFile(const QzFile&) = delete;
    QzFile& operator=(const QzFile&) = delete;

    QZERROR StartSave(const char* path, std::uint32_t flags);
    void SaveObject(QzObject* object, std::uint32_t flags);
    void SaveObjects(QzObjectArray* array, std::uint32_t flags);
    QZERROR EndSave();
    QZERROR LoadAndSave(const char* source, const char* destination);

    QZERROR Load(const char* path, QzObjectArray* array, std::uint32_t flags);
    QZERROR Load(const void* buffer, std::size_t size, QzObjectArray* array, std::uint32_t flags);

    std::uint32_t GetHighestId() const { return highestId_; }
    int GetDescriptorCount() const { return static_cast<int>(descriptors_.size()); }
    QzObjectDescriptor* GetDescriptors() const { return const_cast<QzObjectDescriptor*>(descriptors_.data()); }
    QzObjectArray* GetSavedObjects() const { return savedObjects_; }
    std::uint32_t GetFlags() const { return flags_; }
    const char* GetPath() const { return path_; }
    // References of the wrong class the last load dropped.
    int GetDroppedReferenceCount() const { return droppedReferences_; }
    // Parameters of a type their holder does not take the last load dropped.
    int GetDroppedParameterCount() const { return droppedParameters_; }

private:
    void ForgetDescriptors();
    bool AddDescriptor();
    QZERROR FinishSave(QZERROR result);
    // Marks `object` saved and runs its PreSave, whose requests are queued;
    // false when it is not to be saved (already marked, or internal).
    bool Enter(QzObject* object, std::uint32_t flags);
    QZERROR LoadBody(const std::uint8_t* buffer, std::size_t size, QzObjectArray* array, std::uint32_t flags,
                     bool& obsolete);

    std::uint32_t highestId_ = 0;
    std::vector<QzObjectDescriptor> descriptors_;
    QzObjectArray* savedObjects_ = nullptr;
    std::uint32_t flags_ = 0;
    char* path_ = nullptr;
    // The file being written while saving, put in the target's place once
    // complete.
    std::unique_ptr<zsys::FileReplacement> replacement_;
    int droppedReferences_ = 0;
    int droppedParameters_ = 0;
    // What the PreSave of the objects being entered asked to save, in the
    // order asked; set while a SaveObject walk runs.
    struct GatherRequest {
        QzObject* object;
        std::uint32_t flags;
    };
    std::vector<GatherRequest> gatherRequests_;
    bool gathering_ = false;
};

QzFile* CreateQzFile();
QZERROR DeleteQzFile(QzFile* file);

QZERROR QzGetFileInfo(const char* path, QzFileInfo* info);
QZERROR QzGetFileInfo(int size, void* header, QzFileInfo* info);

// The objects a save of `objects` with `flags` would write, each object
// after those it takes along, appended to `listed`; nothing is written and
// no save callback runs. QZERR_INVALIDPARAMETER without `listed`,
// QZERR_ALREADYPRESENT while a save runs.
QZERROR QzListSavedObjects(QzObjectArray* objects, std::uint32_t flags, QzObjectArray* listed);

// The refusal of a file that does not start with the engine's magic.
inline constexpr const char* QZ_TEXT_NOTAFILE = "This file is not a Zelk File";
// Whether the reader would take the file at `path`, asked before a caller
// lets go of what the file is to replace: its magic, header, descriptor
// table and data block against its checksum are read as the load reads
// them, and no object is made. QZ_OK, or QZERR_INVALIDFILE with the reason
// in the reader's words ("Error Reading File", QZ_TEXT_NOTAFILE, "Crc Error
// in File", ...) through `reason` when given.
QZERROR QzCheckFile(const char* path, const char** reason);

std::uint32_t QzComputeDataCRC(const void* data, std::size_t size);
// New buffer of exactly the packed size (delete[]) or null.
void* QzPackData(const void* data, int size, int& packedSize);
// New buffer of the unpacked size (delete[]) or null.
void* QzUnPackData(int unpackedSize, const void* data, int packedSize);
void QzSetCompressionLevel(int level);
int QzGetCompressionLevel();

int QzIsInSave();
int QzIsInLoad();
std::uint32_t GetCurrentFileVersion();
std::uint32_t GetCurrentFileLoadOption();
// Called by a chunk reader that met data of an older form while a file is
// being loaded on this thread: the load then ends with the console asking
// for the file to be saved again. Does nothing outside a load.
void QzNoteObsoleteFormat();
// The id of a reference a chunk reader expects to name an object of class
// `expected` or `alternative` (or a class derived from either): 0 when it
// names a live object of another class, which the running load then counts
// and names in one console message at its end (at once outside a load).
// Ids naming no live object are left to the reader.
QZ_ID QzCheckReference(QZ_ID id, QZ_CLASSID expected, QZ_CLASSID alternative);
// The same for a reference that may name any class but two: 0 (dropped
// and reported) when it names an object of `refused` or `alsoRefused`.
QZ_ID QzRefuseReference(QZ_ID id, QZ_CLASSID refused, QZ_CLASSID alsoRefused);
// Called by a reader that dropped a parameter (or a parameter's link) whose
// type its holder does not take: "holder => parameter (held, not
// expected)", counted and named as wrong-class references are.
void QzNoteWrongTypeParameter(QzObject* holder, QzObject* parameter, const char* held, const char* expected);

// Loads the engine's own format from memory into `objects`.
QZERROR QzLoad(int size, void* buffer, QzObjectArray* objects, std::uint32_t flags);
// Says what a save of the file at `path` cut short left beside it, and what
// each name holds, on the debug output and the console ("Open: ...", a line
// of error level), for a reader of the file by name to call when it opens
// it; 1 when something was left (what was said in `said` when given), 0
// otherwise. Nothing is removed: the next save does that.
int QzTellSaveLeftovers(const char* path, std::string* said = nullptr);

// Creates an object of a class with no name, for the file reader; null
// for classes the reader does not create. Classes register their factory
// when the library loads.
using QzObjectFactory = QzObject* (*)();
void QzRegisterObjectFactory(QZ_CLASSID cid, QzObjectFactory factory);
QzObjectFactory QzGetObjectFactory(QZ_CLASSID cid);
QzObject* QzCreateObjectOfClass(QZ_CLASSID cid);

// Name-clash answers of the load modes.
using QZ_LOADMODE = std::int32_t;
using QzUserLoadCallback = QZ_LOADMODE (*)(QZ_CLASSID cid, char* name, char* newName, QzObject** existing, void* data);
