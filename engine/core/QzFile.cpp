// The composition file: writer, reader and header summary.
#include "Qz2/QzFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzParameter.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzPlugin.h"
#include "Qz2/QzRenderFunctions.h"
#include "core/QzBehaviorCallbacks.h"
#include "core/QzChunkImagePrivate.h"
#include "core/QzClassListChanges.h"
#include "core/QzFileHeader.h"
#include "core/QzPackPrivate.h"
#include "core/QzSceneServices.h"
#include "sys/debugout.h"
#include "sys/files.h"
#include "sys/guard.h"
#include "sys/sync.h"

namespace {

// Ends the name of the file a save writes before it replaces the target.
constexpr const char* kSavingSuffix = ".saving~";

// A refused save's error code says that it failed; where the file layer
// knows more (which file keeps the previous content, which holds the new,
// what is in the way) the console is told.
void TellSaveProblem(const zsys::FileReplacement& replacement) {
    if (replacement.Problem().empty()) return;
    const std::string text = "Save: " + replacement.Problem();
    OutputDebugStringA((text + "\n").c_str());
    if (QzGetConsoleWnd()) QzOutputToConsole(text.c_str(), 0);
}

// What a save cut short left beside a file is said where the user sees it:
// at the open of the file (what the names hold), and at its next save
// (what became of it), never removed without a word. It is a line of error
// level: a save the user was told was made is not whole, and a line of
// information is gone from sight with the next one.
void TellLeftovers(const char* action, const std::string& said) {
    if (said.empty()) return;
    const std::string text = std::string(action) + ": " + said;
    OutputDebugStringA((text + "\n").c_str());
    if (QzGetConsoleWnd()) QzOutputToConsole(text.c_str(), 1);
}

int g_inSave = 0;
int g_inLoad = 0;
std::uint32_t g_fileVersion = 0;
std::uint32_t g_loadOption = 0;
// The obsolete-format mark of the load running on this thread (null
// outside a load), so that a chunk reader can mark the load it is part of.
thread_local bool* t_obsoleteMark = nullptr;

// What the load running on this thread dropped (null outside a load):
// references of the wrong class, and parameters of a type their holder
// does not take. Each kind is counted, and listed in one console message
// when the load ends, so that a damaged file is named once, not per frame.
struct DroppedList {
    static constexpr int kListed = 8;  // entries named in the message
    int count = 0;
    std::string listed;
    void Note(const std::string& line) {
        if (count < kListed) listed += (count ? "; " : "") + line;
        ++count;
    }
    void Report(const char* title) const {
        if (!count) return;
        std::string text =
            std::string(title) + " : " + std::to_string(count) + " (" + listed + (count > kListed ? "; ..." : "") + ")";
        QzOutputToConsole(text.c_str(), 1);
    }
};
struct DroppedReferences {
    QzObject* reader = nullptr;  // object whose chunk is being read
    DroppedList references;
    DroppedList parameters;
};
thread_local DroppedReferences* t_dropped = nullptr;

constexpr const char* kDroppedReferencesTitle = "Wrong Class References Dropped";
constexpr const char* kDroppedParametersTitle = "Wrong Type Parameters Dropped";

std::string ObjectLabel(QzObject* object) {
    if (!object) return "manager data";
    if (object->GetName()) return object->GetName();
    return "#" + std::to_string(object->GetID());
}

// "reader => target (its class, not the expected class)", or "(its
// class, refused)" for a class a reference may not name.
std::string DroppedLine(QzObject* reader, QzObject* target, QZ_CLASSID expected) {
    std::string why = expected == QZCID_ROOT ? "refused" : std::string("not ") + QzClassIDToString(expected);
    return ObjectLabel(reader) + " => " + ObjectLabel(target) + " (" + QzClassIDToString(target->GetClassID()) + ", " +
           why + ")";
}

// Counted by the running load, or named at once outside one (a state or
// copy chunk read on its own).
void NoteDropped(DroppedList DroppedReferences::*list, const char* title, const std::string& line) {
    if (!t_dropped) {
        DroppedList once;
        once.Note(line);
        once.Report(title);
        return;
    }
    (t_dropped->*list).Note(line);
}

void NoteDroppedReference(QzObject* target, QZ_CLASSID expected) {
    NoteDropped(&DroppedReferences::references, kDroppedReferencesTitle,
                DroppedLine(t_dropped ? t_dropped->reader : nullptr, target, expected));
}

QzObjectFactory g_factories[QZCID_TABLESIZE] = {};

void Console(const char* text) { QzOutputToConsole(text, 1); }

void Put32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }

std::uint32_t Get32(const std::uint8_t* at) {
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

char* CopyFileText(const char* text) {
    if (!text) return nullptr;
    std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

void ResetLoadModes() {
    QzSetAutomaticLoadMode(-1, -1, -1, -1);
    QzSetUserLoadCallback(nullptr, nullptr);
}

// Calls `f` with hardware faults and C++ exceptions caught; answers 0 when
// it returned, else the fault code (1 for a C++ exception).
template <class F>
unsigned Protected(F&& f) {
    bool threw = false;
    unsigned code = zsys::Guarded([&] {
        try {
            f();
        } catch (...) {
            threw = true;
        }
    });
    return code ? code : (threw ? 1u : 0u);
}

void FreeDescriptor(QzObjectDescriptor& d) {
    delete[] d.name;
    d.name = nullptr;
    DeleteQzStateChunk(d.chunk);
    d.chunk = nullptr;
}

}  // namespace

// ------------------------------------------------------------ factories

void QzRegisterObjectFactory(QZ_CLASSID cid, QzObjectFactory factory) {
    if (cid >= 0 && cid < QZCID_TABLESIZE) g_factories[cid] = factory;
}

QzObjectFactory QzGetObjectFactory(QZ_CLASSID cid) {
    return (cid >= 0 && cid < QZCID_TABLESIZE) ? g_factories[cid] : nullptr;
}

QzObject* QzCreateObjectOfClass(QZ_CLASSID cid) {
    // The classes a file may create; 48 only for an authoring host.
    bool creatable = (cid >= 1 && cid <= 10) || (cid >= 13 && cid <= 45) || (cid >= 49 && cid <= 53) ||
                     (cid == QZCID_INTERFACEOBJECTMANAGER && QzGetInterfaceMode());
    if (!creatable) return nullptr;
    QzObjectFactory factory = QzGetObjectFactory(cid);
    return factory ? factory() : nullptr;
}

namespace {
QzObject* CreatePlainObject() { return CreateQzObject(nullptr); }
struct PlainObjectFactory {
    PlainObjectFactory() { QzRegisterObjectFactory(QZCID_OBJECT, &CreatePlainObject); }
} g_plainObjectFactory;
}  // namespace

// ---------------------------------------------------------- process state

int QzIsInSave() { return g_inSave; }
int QzIsInLoad() { return g_inLoad; }
std::uint32_t GetCurrentFileVersion() { return g_fileVersion; }
std::uint32_t GetCurrentFileLoadOption() { return g_loadOption; }

QZ_ID QzCheckReference(QZ_ID id, QZ_CLASSID expected, QZ_CLASSID alternative) {
    QzObject* target = id ? QzGetObject(id) : nullptr;
    if (!target || QzIsChildClassOf(target, expected) || QzIsChildClassOf(target, alternative)) return id;
    NoteDroppedReference(target, expected);
    return 0;
}

QZ_ID QzRefuseReference(QZ_ID id, QZ_CLASSID refused, QZ_CLASSID alsoRefused) {
    QzObject* target = id ? QzGetObject(id) : nullptr;
    if (!target || (!QzIsChildClassOf(target, refused) && !QzIsChildClassOf(target, alsoRefused))) return id;
    NoteDroppedReference(target, QZCID_ROOT);
    return 0;
}

void QzNoteWrongTypeParameter(QzObject* holder, QzObject* parameter, const char* held, const char* expected) {
    NoteDropped(&DroppedReferences::parameters, kDroppedParametersTitle,
                ObjectLabel(holder) + " => " + ObjectLabel(parameter) + " (" + held + ", not " + expected + ")");
}

void QzNoteObsoleteFormat() {
    if (t_obsoleteMark) *t_obsoleteMark = true;
}

// ------------------------------------------------------------- file object

QzFile::QzFile() { savedObjects_ = CreateQzObjectArray(); }

QzFile::~QzFile() {
    ForgetDescriptors();
    delete[] path_;
    DeleteQzObjectArray(savedObjects_);
}

QzFile* CreateQzFile() { return new (std::nothrow) QzFile; }

QZERROR DeleteQzFile(QzFile* file) {
    if (!file) return QZERR_INVALIDPARAMETER;
    ResetLoadModes();
    if (file->GetSavedObjects()) file->GetSavedObjects()->Clear();
    delete file;
    return QZ_OK;
}

void QzFile::ForgetDescriptors() {
    for (QzObjectDescriptor& d : descriptors_) FreeDescriptor(d);
    descriptors_.clear();
    descriptors_.shrink_to_fit();
}

bool QzFile::AddDescriptor() {
    try {
        descriptors_.emplace_back();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ save

QZERROR QzFile::StartSave(const char* path, std::uint32_t flags) {
    QzSendHostMessage(QZWM_SAVESTART, 0, 0);
    QzExecuteManagersPreSave();
    if (QzObjectManager* om = QzGetObjectManager()) om->StartSaveMarks();
    g_inSave = 1;
    ForgetDescriptors();
    delete[] path_;
    path_ = nullptr;
    replacement_.reset();
    flags_ = flags;
    highestId_ = 0;
    if (!path) {
        g_inSave = 0;
        return QZERR_INVALIDFILE;
    }
    path_ = CopyFileText(path);
    // The file is written beside the target and replaces it only once it is
    // complete, so that a failed save leaves the previous file intact; what
    // a save cut short left there goes, and is said.
    DWORD attributes = GetFileAttributesA(path);
    auto replacement = std::make_unique<zsys::FileReplacement>();
    if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) ||
        !replacement->Begin(path, kSavingSuffix)) {
        TellSaveProblem(*replacement);
        g_inSave = 0;
        return QZERR_WRITEPROTECTED;
    }
    TellLeftovers("Save", replacement->Notice());
    replacement_ = std::move(replacement);
    QzCallOwnedBehaviorCallbacks(QZCB_PRESAVE, QZCBMASK_PRESAVE, false);
    return QZ_OK;
}

void QzFile::SaveObject(QzObject* object, std::uint32_t flags) {
    if (!object) return;
    // Asked for by a PreSave below: the walk of the outermost call takes it
    // up in turn, so that the stack does not grow with the depth of what
    // objects take along.
    if (gathering_) {
        gatherRequests_.push_back({object, flags});
        return;
    }
    gathering_ = true;
    struct Gathering {
        QzFile* file;
        ~Gathering() {
            file->gathering_ = false;
            file->gatherRequests_.clear();
        }
    } gathering{this};
    // The objects entered and not yet described, each with the range of
    // requests its PreSave made; each gets its descriptor once every object
    // it asked for has its own, as when PreSave called this function itself.
    struct Open {
        QzObject* object;
        std::uint32_t flags;
        std::size_t next;
        std::size_t end;
        std::size_t first;
    };
    std::vector<Open> open;
    auto enter = [&](QzObject* o, std::uint32_t f) {
        const std::size_t first = gatherRequests_.size();
        if (!Enter(o, f)) return;
        open.push_back({o, f, first, gatherRequests_.size(), first});
    };
    enter(object, flags);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next < top.end) {
            const GatherRequest request = gatherRequests_[top.next++];
            enter(request.object, request.flags);
            continue;
        }
        QzObject* done = top.object;
        const std::uint32_t doneFlags = top.flags;
        gatherRequests_.resize(top.first);
        open.pop_back();
        if (!AddDescriptor()) continue;
        QzObjectDescriptor& d = descriptors_.back();
        d.id = done->GetID();
        d.classId = done->GetClassID();
        d.object = done;
        d.saveFlags = doneFlags;
        d.name = CopyFileText(done->GetName());
    }
}

bool QzFile::Enter(QzObject* object, std::uint32_t flags) {
    if (!object) return false;
    QzObjectManager* om = QzGetObjectManager();
    QZ_ID id = object->GetID();
    if (om) {
        if (om->IsMarkedSaved(id)) return false;
        om->MarkSaved(id);
    }
    if (QzIsChildClassOf(object, QZCID_BEOBJECT) &&
        (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL))
        return false;
    if (savedObjects_) savedObjects_->InsertRear(object);
    if (id > highestId_) highestId_ = id;
    object->PreSave(this, flags);
    return true;
}

void QzFile::SaveObjects(QzObjectArray* array, std::uint32_t flags) {
    if (!array) return;
    std::vector<QzObject*> objects;
    for (array->Reset(); !array->EndOfList(); array->Next()) objects.push_back(array->GetData());
    for (QzObject* object : objects) SaveObject(object, flags);
}

// A save that failed is over before the managers hear of it; after a
// written file they and the host window still see the save running.
QZERROR QzFile::FinishSave(QZERROR result) {
    replacement_.reset();
    delete[] path_;
    path_ = nullptr;
    if (result == QZ_OK) {
        QzSendHostMessage(QZWM_SAVEEND, 0, 0);
        QzExecuteManagersPostSave();
        g_inSave = 0;
        return result;
    }
    g_inSave = 0;
    QzExecuteManagersPostSave();
    QzSendHostMessage(QZWM_SAVEEND, 0, 0);
    return result;
}

namespace {

// The chunks the managers save, each owned until it is written.
struct ManagerChunks {
    std::vector<QzGUID> guids;
    std::vector<QzStateChunk*> chunks;
    ManagerChunks() = default;
    ManagerChunks(const ManagerChunks&) = delete;
    ManagerChunks& operator=(const ManagerChunks&) = delete;
    ~ManagerChunks() {
        for (QzStateChunk* chunk : chunks) DeleteQzStateChunk(chunk);
    }
    std::uint32_t Size(std::size_t j) const {
        return chunks[j] ? static_cast<std::uint32_t>(chunks[j]->ConvertToBuffer(nullptr)) : 0;
    }
};

// Each saved object's chunk, closed; a save that faults is reported and
// leaves the object without a chunk.
void SaveObjectChunks(QzFile* file, std::vector<QzObjectDescriptor>& descriptors) {
    int count = static_cast<int>(descriptors.size());
    for (int i = 0; i < count; ++i) {
        QzObjectDescriptor& d = descriptors[static_cast<std::size_t>(i)];
        if (QzObject* object = QzGetObject(d.id)) {
            QzStateChunk* chunk = nullptr;
            unsigned failed = Protected([&] {
                chunk = object->Save(file, d.saveFlags);
                if (chunk) chunk->CloseChunk();
            });
            if (failed) {
                char text[600];
                std::snprintf(text, sizeof text, "Save Error:%s", object->GetName() ? object->GetName() : "");
                Console(text);
                chunk = nullptr;
            }
            d.chunk = chunk;
        }
        QzSendHostMessage(QZWM_SAVEPROGRESS, static_cast<std::uintptr_t>(i), count);
    }
}

// Sizes each object entry; answers the bytes of the descriptor table and
// adds the table's and the entries' bytes to `fileSize`.
std::uint64_t SizeObjectEntries(std::vector<QzObjectDescriptor>& descriptors, std::uint64_t& fileSize) {
    std::uint64_t tableSize = 0;
    for (QzObjectDescriptor& d : descriptors) {
        d.imageSize = d.chunk ? static_cast<std::uint32_t>(d.chunk->ConvertToBuffer(nullptr)) : 0;
        d.imageSize2 = d.imageSize;
        std::uint64_t nameLength = d.name ? std::strlen(d.name) : 0;
        tableSize += 16 + nameLength;
        fileSize += 16 + nameLength + 4 + d.imageSize;
    }
    return tableSize;
}

// Each manager's chunk, in the managers' order; answers the bytes of
// their entries.
std::uint64_t SaveManagerChunks(std::vector<QzObjectDescriptor>& descriptors, ManagerChunks& managers) {
    int managerCount = QzGetManagerCount();
    std::size_t n = static_cast<std::size_t>(managerCount > 0 ? managerCount : 0);
    managers.guids.assign(n, QzGUID());
    managers.chunks.assign(n, nullptr);
    std::uint64_t size = 0;
    for (std::size_t j = 0; j < n; ++j) {
        QzBaseManager* manager = QzGetManager(static_cast<int>(j));
        if (!manager) continue;
        managers.guids[j] = manager->GetGuid();
        QzStateChunk* chunk = nullptr;
        if (Protected([&] { chunk = manager->SaveData(descriptors.data(), static_cast<int>(descriptors.size())); })) {
            Console("Manager Error : SaveData");
            chunk = nullptr;
        }
        if (chunk) chunk->CloseChunk();
        managers.chunks[j] = chunk;
        size += 12 + managers.Size(j);
    }
    return size;
}

// The data block from `at`: highest id, object count, manager entries,
// object entries (each object's offset noted in its descriptor). Chunks
// are freed once written; answers the end of the block.
std::size_t WriteDataBlock(std::uint8_t* image, std::size_t at, std::uint32_t highestId,
                           std::vector<QzObjectDescriptor>& descriptors, ManagerChunks& managers) {
    Put32(image + at, highestId);
    Put32(image + at + 4, static_cast<std::uint32_t>(descriptors.size()));
    at += 8;
    for (std::size_t j = 0; j < managers.guids.size(); ++j) {
        std::uint32_t size = managers.Size(j);
        Put32(image + at, managers.guids[j].d1);
        Put32(image + at + 4, managers.guids[j].d2);
        Put32(image + at + 8, size);
        at += 12;
        if (managers.chunks[j]) managers.chunks[j]->ConvertToBuffer(image + at);
        at += size;
        DeleteQzStateChunk(managers.chunks[j]);
        managers.chunks[j] = nullptr;
    }
    for (QzObjectDescriptor& d : descriptors) {
        d.offset = static_cast<std::uint32_t>(at);
        Put32(image + at, d.imageSize);
        at += 4;
        if (d.chunk) d.chunk->ConvertToBuffer(image + at);
        at += d.imageSize;
        DeleteQzStateChunk(d.chunk);
        d.chunk = nullptr;
    }
    return at;
}

// The descriptor table after the header: id, class, entry offset, name.
void WriteDescriptorTable(std::uint8_t* image, const std::vector<QzObjectDescriptor>& descriptors) {
    std::size_t table = QZ_FILE_HEADER_SIZE;
    for (const QzObjectDescriptor& d : descriptors) {
        std::uint32_t n = d.name ? static_cast<std::uint32_t>(std::strlen(d.name)) : 0;
        Put32(image + table, d.id);
        Put32(image + table + 4, static_cast<std::uint32_t>(d.classId));
        Put32(image + table + 8, d.offset);
        Put32(image + table + 12, n);
        if (n) std::memcpy(image + table + 16, d.name, n);
        table += 16 + n;
    }
}

// Where the file image is built: the header, the descriptor table, then
// the data block. A block to be packed is built in the image's second half
// and packed from there straight to its place after the table.
struct FileImage {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t blockStart = 0;
    std::size_t blockSize = 0;
    bool pack = false;

    // Every byte is written before the image is: none is cleared first.
    bool Allocate(std::uint64_t fileSize, std::size_t tableSize, bool packed) {
        if (fileSize > 0xFFFFFFFFull) return false;
        blockStart = QZ_FILE_HEADER_SIZE + tableSize;
        blockSize = static_cast<std::size_t>(fileSize) - blockStart;
        pack = packed;
        bytes.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(fileSize) + (pack ? blockSize : 0)]);
        return bytes != nullptr;
    }
    // Where the data block is built, as if it followed the table: its
    // entries' offsets count from the start of the file.
    std::uint8_t* BlockBase() const { return bytes.get() + (pack ? blockSize : 0); }
    const std::uint8_t* Block() const { return BlockBase() + blockStart; }

    // Packs the block when asked to; a block that does not pack is written
    // as it is, with the mode saying so. Answers the bytes to write.
    std::size_t Finish(QzFileHeader& h) {
        if (!pack) return blockStart + blockSize;
        std::size_t packed = QzPackDataInto(bytes.get() + blockStart, blockSize, Block(), blockSize, h.dataCrc);
        if (!packed) {
            h.writeMode &= ~(QZFILE_PACK | QZFILE_PACK2);
            h.packedSize = static_cast<std::uint32_t>(blockSize);
            std::memcpy(bytes.get() + blockStart, Block(), blockSize);
            return blockStart + blockSize;
        }
        h.packedSize = static_cast<std::uint32_t>(packed);
        return blockStart + packed;
    }
};

}  // namespace

QZERROR QzFile::EndSave() {
    if (QzObjectManager* om = QzGetObjectManager()) om->EndSaveMarks();
    if (!replacement_) {
        g_inSave = 0;
        QzExecuteManagersPostSave();
        QzSendHostMessage(QZWM_SAVEEND, 0, 0);
        return QZERR_INVALIDFILE;
    }
    SaveObjectChunks(this, descriptors_);
    QzCallOwnedBehaviorCallbacks(QZCB_POSTSAVE, QZCBMASK_POSTSAVE, false);

    std::uint64_t fileSize = 0;
    std::uint64_t tableSize = SizeObjectEntries(descriptors_, fileSize);
    ManagerChunks managers;
    fileSize += SaveManagerChunks(descriptors_, managers);
    fileSize += QZ_FILE_HEADER_SIZE + 8;

    FileImage image;
    const std::uint32_t writeMode = QzGetFileWriteMode();
    if (!image.Allocate(fileSize, static_cast<std::size_t>(tableSize), writeMode & (QZFILE_PACK | QZFILE_PACK2))) {
        ForgetDescriptors();
        return FinishSave(QZERR_OUTOFMEMORY);
    }
    WriteDataBlock(image.BlockBase(), image.blockStart, highestId_, descriptors_, managers);
    WriteDescriptorTable(image.bytes.get(), descriptors_);

    QzFileHeader h{};
    std::memcpy(h.magic, QZ_FILE_MAGIC, sizeof h.magic);
    h.engineVersion = QzGetVersion();
    h.fileVersion = QZ_FILE_VERSION;
    h.writeMode = writeMode;
    h.managerCount = static_cast<std::uint32_t>(managers.guids.size());
    h.productEdition = QzGetZelkEdition();
    h.productVersion = QzGetZelkVersion();
    h.unpackedSize = static_cast<std::uint32_t>(image.blockSize);
    h.dataCrc = QzComputeDataCRC(image.Block(), image.blockSize);
    h.highestId = highestId_;
    h.objectCount = static_cast<std::uint32_t>(descriptors_.size());
    std::size_t writeSize = image.Finish(h);
    std::memcpy(image.bytes.get(), &h, sizeof h);
    ForgetDescriptors();
    ResetLoadModes();

    if (!replacement_->Write(image.bytes.get(), writeSize) || !replacement_->Commit()) {
        TellSaveProblem(*replacement_);
        return FinishSave(QZERR_DISKFULL);
    }
    return FinishSave(QZ_OK);
}

QZERROR QzFile::LoadAndSave(const char* source, const char* destination) {
    QzObjectArray* objects = CreateQzObjectArray();
    if (!objects) return QZERR_OUTOFMEMORY;
    QZERROR result = Load(source, objects, 0);
    if (result == QZ_OK) {
        QzSetFileWriteMode(GetCurrentFileLoadOption());
        result = StartSave(destination, 0);
        if (result == QZ_OK) {
            SaveObjects(objects, 0xFFFFFFFFu);
            result = EndSave();
        }
    }
    DeleteQzObjectArray(objects);
    return result;
}

QZERROR QzListSavedObjects(QzObjectArray* objects, std::uint32_t flags, QzObjectArray* listed) {
    if (!listed) return QZERR_INVALIDPARAMETER;
    // The save marks are the running save's.
    if (g_inSave) return QZERR_ALREADYPRESENT;
    QzObjectManager* om = QzGetObjectManager();
    QzFile file;
    if (om) om->StartSaveMarks();
    file.SaveObjects(objects, flags);
    if (om) om->EndSaveMarks();
    for (int i = 0; i < file.GetDescriptorCount(); ++i) listed->InsertRear(file.GetDescriptors()[i].object);
    return QZ_OK;
}

// ------------------------------------------------------------ file info

QZERROR QzGetFileInfo(int size, void* header, QzFileInfo* info) {
    if (!header || !info) return QZERR_INVALIDPARAMETER;
    auto* bytes = static_cast<std::uint8_t*>(header);
    QzFileHeader h = QzFileHeader::From(bytes, QZ_FILE_HEADER_SIZE);
    // A discarded header, or one older than version 5 in its second half,
    // reads as zero (and is cleared for the caller).
    if (h.discarded != 0) h = QzFileHeader{};
    if (h.fileVersion < 5) std::memset(reinterpret_cast<std::uint8_t*>(&h) + 32, 0, 32);
    std::memcpy(bytes, &h, sizeof h);
    info->ProductEdition = h.productEdition;
    info->ProductVersion = h.productVersion;
    info->FileWriteMode = h.writeMode;
    info->FileVersion = h.fileVersion;
    info->EngineVersion = h.engineVersion;
    info->FileSize = static_cast<std::uint32_t>(size);
    info->ObjectCount = h.objectCount;
    info->ManagerCount = h.managerCount;
    return QZ_OK;
}

QZERROR QzGetFileInfo(const char* path, QzFileInfo* info) {
    if (!info) return QZERR_INVALIDPARAMETER;
    if (!path) return QZERR_INVALIDFILE;
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !file) return QZERR_INVALIDFILE;
    std::uint8_t header[64] = {};
    DWORD read = 0;
    BOOL ok = ReadFile(file, header, 64, &read, nullptr);
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    CloseHandle(file);
    if (!ok || read < 64) {
        Console(QZ_TEXT_ERRORREADINGFILE);
        return QZERR_INVALIDFILE;
    }
    return QzGetFileInfo(static_cast<int>(size), header, info);
}

// ------------------------------------------------------------------ load

QZERROR QzFile::Load(const char* path, QzObjectArray* array, std::uint32_t flags) {
    ForgetDescriptors();
    delete[] path_;
    path_ = nullptr;
    if (!path) return QZERR_INVALIDFILE;
    path_ = CopyFileText(path);
    QzTellSaveLeftovers(path);
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || !file) return QZERR_INVALIDFILE;
    DWORD high = 0;
    DWORD size = GetFileSize(file, &high);
    if (high != 0 || size == 0xFFFFFFFFu) {
        CloseHandle(file);
        return QZERR_OUTOFMEMORY;
    }
    std::vector<std::uint8_t> data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        CloseHandle(file);
        return QZERR_OUTOFMEMORY;
    }
    DWORD read = 0;
    BOOL ok = size == 0 || ReadFile(file, data.data(), size, &read, nullptr);
    CloseHandle(file);
    if (!ok || read != size) {
        Console(QZ_TEXT_ERRORREADINGFILE);
        return QZERR_INVALIDFILE;
    }
    return Load(data.data(), data.size(), array, flags);
}

QZERROR QzFile::Load(const void* buffer, std::size_t size, QzObjectArray* array, std::uint32_t flags) {
    if (!buffer) return QZERR_INVALIDPARAMETER;
    QzExecuteManagersPreLoad();
    g_inLoad = 1;
    ForgetDescriptors();
    flags_ = flags;
    bool obsolete = false;
    // A load started while another one runs on this thread (a reader loading
    // a file of its own) keeps its own mark; the outer one gets its mark back.
    struct MarkScope {
        bool* outer;
        explicit MarkScope(bool* mark) : outer(t_obsoleteMark) { t_obsoleteMark = mark; }
        ~MarkScope() { t_obsoleteMark = outer; }
    } markScope(&obsolete);
    DroppedReferences dropped;
    struct DroppedScope {
        DroppedReferences* outer;
        explicit DroppedScope(DroppedReferences* own) : outer(t_dropped) { t_dropped = own; }
        ~DroppedScope() { t_dropped = outer; }
    } droppedScope(&dropped);
    QZERROR result = LoadBody(static_cast<const std::uint8_t*>(buffer), size, array, flags, obsolete);
    ForgetDescriptors();
    flags_ = flags;
    ResetLoadModes();
    droppedReferences_ = dropped.references.count;
    droppedParameters_ = dropped.parameters.count;
    dropped.references.Report(kDroppedReferencesTitle);
    dropped.parameters.Report(kDroppedParametersTitle);
    if (result == QZ_OK && obsolete) Console("Obsolete File Format,Please Re-Save...");
    QzExecuteManagersPostLoad();
    g_inLoad = 0;
    return result;
}

namespace {

// Reading position inside a byte range that refuses to pass its end.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool Need(std::size_t n) const { return n <= size - at; }
    std::uint32_t U32() {
        std::uint32_t v = Get32(data + at);
        at += 4;
        return v;
    }
};

// Names and ids in one open-addressed table: the names are copied into one
// buffer, so that building the table for thousands of objects costs a few
// allocations rather than one per name. The first id given a name keeps it.
class NameTable {
public:
    QZ_ID Find(std::string_view name) const { return Find(name, Hash(name)); }
    // The same with the name's hash taken before.
    QZ_ID Find(std::string_view name, std::uint64_t h) const {
        const Slot* slot = Probe(h, [&](const Slot& s) { return Matches(s, name); });
        return slot ? slot->id : 0;
    }
    // The slot a Find of a name of hash `h` starts at (null while empty),
    // to ask for ahead of that Find. The caller prefetches it: a function
    // doing only that is taken for one without effect and its calls dropped.
    const void* FirstSlot(std::uint64_t h) const { return slots_.empty() ? nullptr : &slots_[h & mask_]; }
    // The id of the first slot of hash `h` whose tag matches, and where its
    // name lies (no names compared: a guess to ask for memory ahead).
    QZ_ID Guess(std::uint64_t h, const char** text) const {
        const Slot* slot = Probe(h, [](const Slot&) { return true; });
        if (!slot) return 0;
        *text = text_.data() + slot->at;
        return slot->id;
    }
    void Add(std::string_view name, QZ_ID id) {
        // Names beyond 4 GB cannot be told apart by the slot's length.
        if (id == 0 || name.size() > 0xFFFFFFFFu) return;
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        std::uint64_t h = Hash(name);
        std::uint32_t tag = Tag(h);
        std::size_t i = h & mask_;
        for (; slots_[i].id != 0; i = (i + 1) & mask_)
            if (slots_[i].tag == tag && Matches(slots_[i], name)) return;
        slots_[i] = Slot{tag, static_cast<std::uint32_t>(text_.size()), static_cast<std::uint32_t>(name.size()), id};
        text_.insert(text_.end(), name.begin(), name.end());
        ++used_;
    }
    void Reserve(std::size_t names, std::size_t bytes) {
        text_.reserve(bytes);
        std::size_t size = 16;
        while (size < names * 2 + 2) size *= 2;
        if (size > slots_.size()) Rehash(size);
    }

private:
    struct Slot {
        std::uint32_t tag = 0;  // high half of the name's hash
        std::uint32_t at = 0;
        std::uint32_t length = 0;
        QZ_ID id = 0;  // 0: empty
    };
    // Eight bytes a step, one multiply each, for the short names objects
    // carry; the slot keeps the hash's high half to skip most comparisons.
public:
    static std::uint64_t Hash(std::string_view name) {
        constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
        const char* p = name.data();
        std::size_t n = name.size();
        std::uint64_t h = 0x243F6A8885A308D3ull ^ (n * kMul);
        for (; n >= 8; p += 8, n -= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * kMul;
            h ^= h >> 32;
        }
        // The last bytes, read by a few fixed-size copies.
        std::uint64_t w = 0;
        if (n >= 4) {
            std::uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = (static_cast<std::uint64_t>(b) << 32) | a;
        } else if (n > 0) {
            w = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
        }
        h = (h ^ w) * kMul;
        h ^= h >> 32;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 31);
    }

private:
    static std::uint32_t Tag(std::uint64_t h) { return static_cast<std::uint32_t>(h >> 32); }
    // The first slot from where hash `h` starts whose tag matches and that
    // `accept` takes, or null once an empty slot comes first.
    template <class Accept>
    const Slot* Probe(std::uint64_t h, Accept accept) const {
        if (slots_.empty()) return nullptr;
        std::uint32_t tag = Tag(h);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.id == 0) return nullptr;
            if (slot.tag == tag && accept(slot)) return &slot;
        }
    }
    bool Matches(const Slot& slot, std::string_view name) const {
        return slot.length == name.size() && std::memcmp(text_.data() + slot.at, name.data(), name.size()) == 0;
    }
    void Grow() { Rehash(slots_.empty() ? 16 : slots_.size() * 2); }
    void Rehash(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        mask_ = size - 1;
        for (const Slot& slot : old) {
            if (slot.id == 0) continue;
            std::size_t i = Hash(std::string_view(text_.data() + slot.at, slot.length)) & mask_;
            while (slots_[i].id != 0) i = (i + 1) & mask_;
            slots_[i] = slot;
        }
    }
    std::vector<Slot> slots_;
    std::vector<char> text_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

// A class's index of names, kept from one load to the next with the class
// list it was built from and the list's change count then: while neither
// changed, the next load takes it instead of reading every existing
// object's name again.
struct KeptIndex {
    bool valid = false;
    std::uint64_t changes = 0;
    std::vector<QZ_ID> ids;
    NameTable table;
};
struct KeptIndexes {
    std::mutex lock;
    KeptIndex slots[3];
};
KeptIndexes& Kept() {
    static KeptIndexes kept;
    return kept;
}

// The existing state, synchro and critical-section objects by name, as
// QzGetObjectByNameAndClass finds them (the first of the class list with
// that name), looked up in an index instead of searched per descriptor. A
// class's index is made when the load first asks for that class: taken
// over from the load before while the class list is the same one with no
// change since, else built from the list's names. Objects the load creates
// join it; it is kept for the next load when the class list saw no change
// at all meanwhile (a load that creates objects of the class has the next
// one build it again).
class ReusableByName {
public:
    ReusableByName() = default;
    ReusableByName(const ReusableByName&) = delete;
    ReusableByName& operator=(const ReusableByName&) = delete;
    // An index whose class saw no change since it was built is kept for the
    // next load.
    ~ReusableByName() {
        KeptIndexes& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        for (int slot = 0; slot < 3; ++slot) {
            if (!built_[slot] || QzClassListChanges(kClasses[slot]) != changes_[slot]) continue;
            KeptIndex& k = kept.slots[slot];
            k.table = std::move(index_[slot]);
            k.ids = std::move(ids_[slot]);
            k.changes = changes_[slot];
            k.valid = true;
        }
    }
    // The object of the class with that name, or null. `unchanged`: no
    // object of the class joined, left or was renamed since its index took
    // the names.
    QzObject* Find(QZ_CLASSID cid, std::string_view name, std::uint64_t hash, bool& unchanged) {
        int slot = SlotOf(cid);
        QZ_ID id = Index(slot).Find(name, hash);
        unchanged = QzClassListChanges(cid) == changes_[slot];
        return id ? QzGetObject(id) : nullptr;
    }
    // Where a Find to come starts, once the class's index is there (else
    // null).
    const void* FirstSlot(QZ_CLASSID cid, std::uint64_t hash) const {
        int slot = SlotOf(cid);
        return built_[slot] ? index_[slot].FirstSlot(hash) : nullptr;
    }
    // The object a Find would likely answer, once the class's index is
    // there (else null), and where the index keeps its name: only to ask
    // for their memory ahead.
    QzObject* Guess(QZ_CLASSID cid, std::uint64_t hash, const char** text) const {
        int slot = SlotOf(cid);
        QZ_ID id = built_[slot] ? index_[slot].Guess(hash, text) : 0;
        return id ? QzGetObject(id) : nullptr;
    }
    // An object created by this load joins the end of its class list.
    void Created(QZ_CLASSID cid, QzObject* object) {
        if (!IsReusable(cid) || !object->GetName()) return;
        Index(SlotOf(cid)).Add(object->GetName(), object->GetID());
    }
    static bool IsReusable(QZ_CLASSID cid) {
        return cid == QZCID_STATEOBJECT || cid == QZCID_SYNCHROOBJECT || cid == QZCID_CRITICALSECTION;
    }
    static constexpr int kSlots = 3;
    static constexpr QZ_CLASSID kClasses[kSlots] = {QZCID_STATEOBJECT, QZCID_SYNCHROOBJECT, QZCID_CRITICALSECTION};
    static int SlotOf(QZ_CLASSID cid) { return cid == QZCID_STATEOBJECT ? 0 : (cid == QZCID_SYNCHROOBJECT ? 1 : 2); }

private:
    NameTable& Index(int slot) {
        if (!built_[slot]) {
            built_[slot] = true;
            QZ_CLASSID cid = kClasses[slot];
            int count = QzGetObjectsCountByClassID(cid);
            QZ_ID* ids = QzGetObjectsListByClassID(cid);
            std::size_t n = ids && count > 0 ? static_cast<std::size_t>(count) : 0;
            changes_[slot] = QzClassListChanges(cid);
            if (!TakeKept(slot, ids, n)) {
                if (n > 0) index_[slot].Reserve(n, 16 * n);
                for (std::size_t i = 0; i < n; ++i)
                    if (QzObject* o = QzGetObject(ids[i]); o && o->GetName()) index_[slot].Add(o->GetName(), ids[i]);
            }
            ids_[slot].assign(ids, ids + n);
        }
        return index_[slot];
    }
    // The kept index of the class, when built from this very list with no
    // change since.
    bool TakeKept(int slot, const QZ_ID* ids, std::size_t n) {
        KeptIndexes& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        KeptIndex& k = kept.slots[slot];
        if (!k.valid || k.changes != changes_[slot] || k.ids.size() != n ||
            (n > 0 && std::memcmp(k.ids.data(), ids, n * sizeof(QZ_ID)) != 0))
            return false;
        index_[slot] = std::move(k.table);
        k.valid = false;
        return true;
    }
    NameTable index_[3];
    std::vector<QZ_ID> ids_[3];
    std::uint64_t changes_[3] = {0, 0, 0};
    bool built_[3] = {false, false, false};
};

// What the last load of a current table took for each entry that may reuse
// an object by its name, kept for the next load. A composition loaded again
// has the same table, its names and classes byte for byte; while no list of
// the reusable classes changed since, each such entry takes the same object
// again (the one the name index would answer), with no name looked up: the
// lookups read the index's slots, the names and the objects all over memory.
// Only loads that ask the host about no name clash keep or take them.
struct KeptAnswers {
    bool valid = false;
    std::unique_ptr<char[]> names;  // the table's names as the reader laid them out
    std::size_t namesSize = 0;
    std::vector<QZ_CLASSID> classes;                     // each entry's class
    std::vector<QZ_ID> ids;                              // the object each entry took by its name, 0 for none
    std::uint64_t changes[ReusableByName::kSlots] = {};  // the reusable classes' list changes then
};
struct KeptAnswersSlot {
    std::mutex lock;
    KeptAnswers answers;
};
KeptAnswersSlot& KeptAnswersOfLoads() {
    static KeptAnswersSlot kept;
    return kept;
}

constexpr std::uint32_t kCheckNames = QZLOAD_CHECKNAMES1 | QZLOAD_CHECKNAMES2 | QZLOAD_CHECKNAMES3;

QZERROR Refuse(const char* text) {
    Console(text);
    return QZERR_INVALIDFILE;
}

constexpr const char* kInvalid = "Invalid File";

// Memory a load works in (its data block, its entries' chunks), kept for the
// next load on the same thread up to a bound: fresh memory of that size
// costs a page fault per page on first touch. A load started inside another
// one on the thread finds the slot taken and asks for its own.
enum KeptSlot { kDataBlockSlot, kChunkSlot, kKeptSlots };
constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;
struct KeptMemory {
    std::uint8_t* bytes[kKeptSlots] = {};
    std::size_t sizes[kKeptSlots] = {};
    KeptMemory() = default;
    KeptMemory(const KeptMemory&) = delete;
    KeptMemory& operator=(const KeptMemory&) = delete;
    ~KeptMemory() {
        for (std::uint8_t* b : bytes) std::free(b);
    }
};
thread_local KeptMemory t_kept;

class KeptBlock {
public:
    explicit KeptBlock(KeptSlot slot) : slot_(slot) {}
    KeptBlock(const KeptBlock&) = delete;
    KeptBlock& operator=(const KeptBlock&) = delete;
    ~KeptBlock() { Release(); }
    // At least `size` bytes (null when they cannot be had); earlier ones are
    // let go.
    std::uint8_t* Make(std::size_t size) {
        Release();
        if (size == 0) return nullptr;
        std::uint8_t*& kept = t_kept.bytes[slot_];
        if (kept && t_kept.sizes[slot_] >= size) {
            bytes_ = kept;
            size_ = t_kept.sizes[slot_];
            kept = nullptr;
            t_kept.sizes[slot_] = 0;
        } else {
            bytes_ = static_cast<std::uint8_t*>(std::malloc(size));
            size_ = bytes_ ? size : 0;
        }
        return bytes_;
    }
    std::uint8_t* get() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }
    // The larger of this block and the one kept stays for the next load.
    void Release() {
        if (!bytes_) return;
        std::uint8_t*& kept = t_kept.bytes[slot_];
        if (size_ <= kMaxKeptBytes && size_ > t_kept.sizes[slot_]) {
            std::free(kept);
            kept = bytes_;
            t_kept.sizes[slot_] = size_;
        } else {
            std::free(bytes_);
        }
        bytes_ = nullptr;
        size_ = 0;
    }

private:
    KeptSlot slot_;
    std::uint8_t* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// The chunks of one load's object entries, made side by side in one block
// rather than one allocation each. A chunk of the block ends with Drop;
// the reader drops those still held when it ends.
class ChunkBlock {
public:
    ChunkBlock() = default;
    ChunkBlock(const ChunkBlock&) = delete;
    ChunkBlock& operator=(const ChunkBlock&) = delete;
    // The chunks start on a cache line: the members a chunk made here
    // writes then lie in one line.
    void Reserve(std::size_t count) {
        if (base_ || count == 0) return;
        constexpr std::uintptr_t kLine = 64;
        std::uint8_t* bytes = memory_.Make(count * sizeof(QzStateChunk) + kLine);
        if (!bytes) return;
        auto at = (reinterpret_cast<std::uintptr_t>(bytes) + kLine - 1) & ~(kLine - 1);
        base_ = reinterpret_cast<QzStateChunk*>(bytes + (at - reinterpret_cast<std::uintptr_t>(bytes)));
        capacity_ = count;
    }
    // A new empty chunk, in the block while it has room.
    QzStateChunk* Make() {
        if (used_ < capacity_) return new (base_ + used_++) QzStateChunk(0);
        return CreateQzStateChunk(0);
    }
    bool Holds(const QzStateChunk* chunk) const { return chunk >= base_ && chunk < base_ + used_; }
    void Drop(QzStateChunk* chunk) {
        if (Holds(chunk))
            chunk->~QzStateChunk();
        else
            DeleteQzStateChunk(chunk);
    }

private:
    KeptBlock memory_{kChunkSlot};
    QzStateChunk* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// The saved data of one manager, owned until the load gives it to the
// manager (or fails).
struct ManagerEntry {
    QzGUID guid;
    QzStateChunk* chunk = nullptr;
};
class ManagerEntries {
public:
    ManagerEntries() = default;
    ManagerEntries(const ManagerEntries&) = delete;
    ManagerEntries& operator=(const ManagerEntries&) = delete;
    ~ManagerEntries() { Drop(); }
    void Add(const ManagerEntry& entry) { list_.push_back(entry); }
    std::vector<ManagerEntry>& List() { return list_; }
    void Drop() {
        for (ManagerEntry& m : list_) DeleteQzStateChunk(m.chunk);
        list_.clear();
    }

private:
    std::vector<ManagerEntry> list_;
};

// One load of a file image, in the order the phases run: the header, the
// descriptor table (version 7), the data block unpacked and checked, the
// manager entries, the object entries; then the objects created or reused,
// the managers' data, the objects loaded in class order and the fix-ups of
// older forms.
class FileReader {
public:
    FileReader(const std::uint8_t* buffer, std::size_t size, std::vector<QzObjectDescriptor>& descriptors,
               std::uint32_t& highestId, bool& obsolete)
        : highestId(highestId), buffer_(buffer), size_(size), descriptors_(descriptors), obsolete_(obsolete) {}
    // Why the reader would refuse a file before making any object of it
    // (its header, descriptor table and data block against its checksum);
    // null when it would read on.
    static const char* Refusal(const std::uint8_t* buffer, std::size_t size);
    // The file's version and write mode become the load's, for the objects
    // that read their chunks; once the checksum passed.
    void PublishFileState() const {
        g_fileVersion = version_;
        g_loadOption = h_.writeMode;
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    // The descriptors are done with when the reader is: each lets go of
    // what lies in the reader's blocks (the table's names, the entries'
    // chunks) and frees what it owns, in the one pass over them.
    ~FileReader() {
        if (ReleaseChunkedEntries()) return;
        const char* begin = tableNames_.get();
        const char* end = begin + tableNamesSize_;
        for (QzObjectDescriptor& d : descriptors_) {
            if (begin && d.name >= begin && d.name < end) d.name = nullptr;
            if (d.chunk && chunks_.Holds(d.chunk)) {
                chunks_.Drop(d.chunk);
                d.chunk = nullptr;
            }
            FreeDescriptor(d);
        }
        descriptors_.clear();
    }

    QZERROR ReadHeader();
    QZERROR ReadDescriptorTable();
    QZERROR ReadDataBlock();
    QZERROR ReadManagerEntries();
    QZERROR ReadObjectEntries();
    QZERROR CreateObjects(std::uint32_t flags);
    void LoadManagerData();
    void LoadInClassOrder(QzObjectArray* array);
    // The interface manager joins the array after the other objects.
    void AddInterfaceManagers(QzObjectArray* array);
    void FixUpObjects();
    void CheckParameterLinks();
    // After a load that ended well: what its entries took by name is kept
    // for the next load (the table's names go with it).
    void KeepAnswers();

    std::uint32_t& highestId;

private:
    int Count() const { return static_cast<int>(descriptors_.size()); }
    // Calls visit(descriptor, class of its chunk as read, 0 for none) for
    // each descriptor in order. Neither array changes size after reading.
    template <class Visit>
    void ForEachEntry(Visit visit) {
        QzObjectDescriptor* const entries = descriptors_.data();
        const QZ_CLASSID* const classes = chunkClasses_.data();
        const std::size_t count = descriptors_.size();
        for (std::size_t i = 0; i < count; ++i) visit(entries[i], classes[i]);
    }
    // The same for the entries whose objects this load made (or failed to
    // make), in descriptor order: the passes that load and fix up objects
    // skip the reused ones without reading their descriptors.
    template <class Visit>
    void ForEachMadeEntry(Visit visit) {
        QzObjectDescriptor* const entries = descriptors_.data();
        const QZ_CLASSID* const classes = chunkClasses_.data();
        for (std::uint32_t i : made_) visit(entries[i], classes[i]);
    }
    // The same for the entries that may still hold a chunk once the objects
    // are made (the others never get one again), in descriptor order.
    template <class Visit>
    void ForEachChunkedEntry(Visit visit) {
        QzObjectDescriptor* const entries = descriptors_.data();
        const QZ_CLASSID* const classes = chunkClasses_.data();
        for (std::uint32_t i : chunked_) visit(entries[i], classes[i]);
    }
    QZERROR ReadObjectEntry(QzObjectDescriptor& d, int index);
    void MakeChunk(QzObjectDescriptor& d, int index, std::size_t at, std::size_t n);
    bool WaitForObject(QzObjectDescriptor& d, int index, std::size_t n);
    bool Waits(std::size_t index) const { return !waits_.empty() && waits_[index]; }
    void DropUnreadChunk(QzObjectDescriptor& d, std::size_t index);
    bool ReleaseChunkedEntries();
    bool LoadOne(QzObjectDescriptor& d, const char* format);
    void FixUpCharacter(QzObject* character);
    void TakeAnswers(std::uint32_t flags);
    QZ_ID KeptAnswer(std::size_t index, QZ_CLASSID cid) const;

    // Refuses the file with a console text, kept to be told.
    QZERROR Refuse(const char* text) {
        refusal_ = text;
        return ::Refuse(text);
    }

    const std::uint8_t* buffer_;
    std::size_t size_;
    const char* refusal_ = nullptr;
    std::vector<QzObjectDescriptor>& descriptors_;
    bool& obsolete_;
    QzFileHeader h_{};
    std::uint32_t version_ = 0;
    std::size_t blockAt_ = 32;
    // The data block in memory the load owns (unpacked, or a copy of a
    // stored one): the chunks of the entries keep their words and lists
    // where they lie in it, so it lives as long as the reader.
    KeptBlock ownBlock_{kDataBlockSlot};
    std::unique_ptr<char[]> tableNames_;
    std::size_t tableNamesSize_ = 0;
    std::vector<QZ_CLASSID> tableClasses_;  // each entry's class as the table gives it
    // The answers the last load kept, when made from this very table, and
    // the ones this load gives (kept when it asks the host about no name).
    KeptAnswers answers_;
    bool sameTable_ = false;
    bool keepAnswers_ = false;
    std::vector<QZ_ID> resolved_;
    std::uint64_t madeChanges_[ReusableByName::kSlots] = {};
    ChunkBlock chunks_;
    // The entries' chunk classes side by side: the passes after reading ask
    // for them in descriptor order, and reading them from the chunks would
    // bring every chunk's record back into the cache for each pass.
    std::vector<QZ_CLASSID> chunkClasses_;
    // The positions of the entries with a chunk that took no existing
    // object, in order: a composition loaded again reuses most of its
    // objects, and each pass over every descriptor reads them all.
    std::vector<std::uint32_t> made_;
    // The entries whose chunks wait for their objects (a mark per entry,
    // made at the first), and where their images lie, in entry order.
    struct WaitingImage {
        std::uint32_t at;
        std::uint32_t size;
    };
    std::vector<std::uint8_t> waits_;
    std::vector<WaitingImage> waiting_;
    // The entries that hold a chunk once their objects are known, in order:
    // the id remap, the interface managers' and fix-ups' passes and the
    // reader's end walk them only. Complete once the objects are made.
    std::vector<std::uint32_t> chunked_;
    bool chunkedComplete_ = false;
    const std::uint8_t* block_ = nullptr;
    std::size_t length_ = 0;
    Reader r_{nullptr, 0};
    ManagerEntries managers_;
    int loaded_ = 0;
};

const char* FileReader::Refusal(const std::uint8_t* buffer, std::size_t size) {
    std::vector<QzObjectDescriptor> descriptors;
    std::uint32_t highestId = 0;
    bool obsolete = false;
    FileReader reader(buffer, size, descriptors, highestId, obsolete);
    QZERROR result = reader.ReadHeader();
    if (result == QZ_OK) result = reader.ReadDescriptorTable();
    if (result == QZ_OK) result = reader.ReadDataBlock();
    return result == QZ_OK ? nullptr : reader.refusal_;
}

QZERROR FileReader::ReadHeader() {
    if (size_ < 32) return Refuse(kInvalid);
    h_ = QzFileHeader::From(buffer_, 32);
    if (h_.discarded != 0) {
        obsolete_ = true;
        h_ = QzFileHeader{};
    }
    version_ = h_.fileVersion;
    if (version_ > QZ_FILE_VERSION) return Refuse("This version is too old to load this file");
    if (version_ >= 5) {
        if (size_ < QZ_FILE_HEADER_SIZE) return Refuse(kInvalid);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&h_) + 32, buffer_ + 32, 32);
        blockAt_ = QZ_FILE_HEADER_SIZE;
    }
    return QZ_OK;
}

QZERROR FileReader::ReadDescriptorTable() {
    if (version_ != 7) return QZ_OK;
    std::uint32_t count = h_.objectCount;
    highestId = h_.highestId;
    if (count > (size_ - QZ_FILE_HEADER_SIZE) / 16) return Refuse(kInvalid);
    // A first pass checks the table's bounds and sizes its names, so that
    // all of them are copied into one buffer.
    Reader table{buffer_, size_, QZ_FILE_HEADER_SIZE};
    std::size_t namesSize = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!table.Need(16)) return Refuse(kInvalid);
        table.at += 12;
        std::uint32_t n = table.U32();
        if (!table.Need(n)) return Refuse(kInvalid);
        if (n >= 1) namesSize += n + 1;
        table.at += n;
    }
    blockAt_ = table.at;
    if (namesSize > 0) {
        tableNames_.reset(new char[namesSize]);
        tableNamesSize_ = namesSize;
    }
    char* names = tableNames_.get();
    table.at = QZ_FILE_HEADER_SIZE;
    // Made all at once: one by one, each descriptor cost a call.
    descriptors_.resize(count);
    tableClasses_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        QzObjectDescriptor& d = descriptors_[i];
        d.id = table.U32();
        d.classId = static_cast<QZ_CLASSID>(table.U32());
        tableClasses_[i] = d.classId;
        d.offset = table.U32();
        std::uint32_t n = table.U32();
        if (n >= 1) {
            d.name = names;
            std::memcpy(names, buffer_ + table.at, n);
            names[n] = 0;
            names += n + 1;
        }
        table.at += n;
    }
    return QZ_OK;
}

// Unpacks the data block when the write mode says it is packed (a block
// that does not unpack is read as stored), checks its sum and reads its
// highest id and object count.
QZERROR FileReader::ReadDataBlock() {
    block_ = buffer_ + blockAt_;
    length_ = size_ - blockAt_;
    // The unpacker sums the block as it makes it.
    std::uint32_t unpackedCrc = 0;
    bool haveCrc = false;
    if (h_.writeMode & (QZFILE_PACK | QZFILE_PACK2)) {
        std::uint32_t packedSize = h_.packedSize, unpackedSize = h_.unpackedSize;
        if (packedSize <= length_ && packedSize > 0 && unpackedSize > 0 && unpackedSize <= 0x7FFFFFFFu &&
            QzPlausibleUnpackedSize(unpackedSize, packedSize)) {
            std::uint8_t* out = ownBlock_.Make(unpackedSize);
            if (out && QzUnPackDataInto(out, static_cast<int>(unpackedSize), block_, static_cast<int>(packedSize),
                                        &unpackedCrc)) {
                block_ = out;
                length_ = unpackedSize;
                haveCrc = true;
            } else {
                ownBlock_.Release();
            }
        }
    }
    if (version_ >= 2) {
        std::uint32_t crc = haveCrc ? unpackedCrc : QzComputeDataCRC(block_, length_);
        if (crc != h_.dataCrc) return Refuse("Crc Error in File");
    } else {
        obsolete_ = true;
    }
    // One copy of a stored block instead of one per entry.
    if (!ownBlock_ && version_ >= 4 && length_ > 0) {
        if (std::uint8_t* copy = ownBlock_.Make(length_)) {
            std::memcpy(copy, block_, length_);
            block_ = copy;
        }
    }

    r_ = Reader{block_, length_};
    if (!r_.Need(8)) return Refuse(kInvalid);
    highestId = r_.U32();
    std::uint32_t objectCount = r_.U32();
    if (version_ < 7) {
        // Every entry takes at least its size word.
        if (objectCount > length_ / 4) return Refuse(kInvalid);
        descriptors_.resize(objectCount);
    }
    return QZ_OK;
}

QZERROR FileReader::ReadManagerEntries() {
    std::uint32_t managerCount = h_.managerCount;
    if (version_ < 6 || managerCount == 0) return QZ_OK;
    if (managerCount > length_ / 12) return Refuse(kInvalid);
    for (std::uint32_t j = 0; j < managerCount; ++j) {
        if (!r_.Need(12)) return Refuse(kInvalid);
        ManagerEntry m;
        m.guid.d1 = r_.U32();
        m.guid.d2 = r_.U32();
        std::uint32_t s = r_.U32();
        if (!r_.Need(s)) return Refuse(kInvalid);
        m.chunk = CreateQzStateChunk(0);
        if (s > 0 && !m.chunk->ConvertFromBuffer(block_ + r_.at, s)) {
            DeleteQzStateChunk(m.chunk);
            m.chunk = nullptr;
        }
        r_.at += s;
        managers_.Add(m);
    }
    return QZ_OK;
}

QZERROR FileReader::ReadObjectEntries() {
    // Each entry holds at most one chunk.
    if (version_ >= 4) chunks_.Reserve(descriptors_.size());
    chunkClasses_.assign(descriptors_.size(), 0);
    for (int i = 0; i < Count(); ++i)
        if (QZERROR e = ReadObjectEntry(descriptors_[static_cast<std::size_t>(i)], i)) return e;
    if (version_ >= 7) return QZ_OK;
    // Older tables had no classes nor names: each chunk tells its own.
    for (QzObjectDescriptor& d : descriptors_) {
        if (!d.chunk) continue;
        d.classId = d.chunk->GetChunkClassID();
        if (d.chunk->SeekIdentifier(1)) {
            char* name = nullptr;
            d.chunk->ReadString(&name);
            d.name = name;
        }
    }
    return QZ_OK;
}

// One object entry: its chunk (version 4 on) or, in older files, a chunk
// header and its data, unpacked on its own when the file was packed.
QZERROR FileReader::ReadObjectEntry(QzObjectDescriptor& d, int index) {
    if (version_ < 7) {
        if (!r_.Need(4)) return Refuse(kInvalid);
        d.id = r_.U32();
    }
    if (!r_.Need(4)) return Refuse(kInvalid);
    std::int32_t s = static_cast<std::int32_t>(r_.U32());
    if (s < 1) return QZ_OK;
    if (version_ >= 4) {
        if (!r_.Need(static_cast<std::uint32_t>(s))) return Refuse(kInvalid);
        auto n = static_cast<std::size_t>(s);
        if (!WaitForObject(d, index, n)) MakeChunk(d, index, r_.at, n);
        r_.at += static_cast<std::uint32_t>(s);
        return QZ_OK;
    }
    obsolete_ = true;
    if (!r_.Need(12)) return Refuse(kInvalid);
    QZ_CLASSID cid = static_cast<QZ_CLASSID>(r_.U32());
    std::uint32_t chunkFlags = r_.U32();
    std::uint32_t stored = r_.U32();
    if (cid == 0 || !r_.Need(stored)) return Refuse(kInvalid);
    QzStateChunk* chunk = CreateQzStateChunk(cid);
    chunk->SetFlags(chunkFlags);
    bool packed = (h_.writeMode & QZFILE_PACK) != 0;
    std::uint32_t dataSize = (packed && stored != static_cast<std::uint32_t>(s)) ? stored : stored / 4;
    chunk->AttachData(block_ + r_.at, stored, dataSize);
    r_.at += stored;
    if (packed && stored != static_cast<std::uint32_t>(s) && !chunk->UnPack(s)) {
        DeleteQzStateChunk(chunk);
        chunk = nullptr;
        char text[80];
        std::snprintf(text, sizeof text, "Crc Error While Unpacking : Object=>%d \n", index);
        OutputDebugStringA(text);
        Console(text);
    }
    d.chunk = chunk;
    if (chunk) chunkClasses_[static_cast<std::size_t>(index)] = chunk->GetChunkClassID();
    return QZ_OK;
}

// The entry's chunk from its image at `at` in the block; none when the
// image is not a chunk's.
void FileReader::MakeChunk(QzObjectDescriptor& d, int index, std::size_t at, std::size_t n) {
    d.chunk = chunks_.Make();
    // Only a chunk of the block is sure to end before the reader does.
    bool inPlace = ownBlock_ && d.chunk && chunks_.Holds(d.chunk);
    if (d.chunk && (inPlace ? d.chunk->ConvertFromBufferInPlace(ownBlock_.get() + at, n)
                            : d.chunk->ConvertFromBuffer(block_ + at, n))) {
        d.imageSize = d.chunk->GetDataSize() * 4;
        chunkClasses_[static_cast<std::size_t>(index)] = d.chunk->GetChunkClassID();
    } else if (d.chunk) {
        chunks_.Drop(d.chunk);
        d.chunk = nullptr;
    }
}

// An entry that may take an existing state, synchro or critical-section
// object by its name gets its chunk only once its object is known to be a
// new one: a composition loaded again reuses those objects and never reads
// their chunks. Its image is checked now, as making the chunk would check
// it, where it lies; true when it waits.
bool FileReader::WaitForObject(QzObjectDescriptor& d, int index, std::size_t n) {
    if (version_ < 7 || !ownBlock_ || !d.name || !ReusableByName::IsReusable(d.classId)) return false;
    const auto entry = static_cast<std::size_t>(index);
    std::uint32_t dataSize = 0;
    if (!QzChunkImageValid(ownBlock_.get() + r_.at, n, chunkClasses_[entry], dataSize)) return false;
    d.imageSize = dataSize * 4;
    if (waits_.empty()) {
        // Room for every entry left: a list grown by doubling copies itself
        // a dozen times over a composition of state objects.
        waits_.assign(descriptors_.size(), 0);
        waiting_.reserve(descriptors_.size() - entry);
    }
    waits_[entry] = 1;
    waiting_.push_back({static_cast<std::uint32_t>(r_.at), static_cast<std::uint32_t>(n)});
    return true;
}

// Creates each object the file holds, or takes an existing one: a state,
// synchro or critical-section object of the same name, or the one the
// host's answer to a name clash names. Starts the id remap.
QZERROR FileReader::CreateObjects(std::uint32_t flags) {
    // The remap covers every id the file names; ids beyond translate to no
    // object either way. A file's ids are those its session handed out, as
    // high as a long session reaches: the remap's memory follows the
    // descriptors, which the file's size bounds, not the ids they claim.
    std::uint64_t remapSize = 0;
    for (const QzObjectDescriptor& d : descriptors_) remapSize = std::max(remapSize, std::uint64_t{d.id} + 1);
    QzObjectManager* om = QzGetObjectManager();
    om->BeginIdRemap(remapSize, descriptors_.size());

    QzObject* level = nullptr;
    ReusableByName byName;
    TakeAnswers(flags);
    // Names are looked up in two steps ahead of their turn, the index's slot
    // asked for first, then the object found there: both lie far apart.
    constexpr std::size_t kSlotAhead = 16, kObjectAhead = 8, kRing = 32;
    struct Ahead {
        bool valid = false;
        std::string_view name;
        std::uint64_t hash = 0;
    } ahead[kRing];
    const std::size_t count = descriptors_.size();
    std::size_t nextWaiting = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // The kept answers need neither the index nor the objects' memory.
        if (!sameTable_ && i + kSlotAhead < count) {
            const QzObjectDescriptor& next = descriptors_[i + kSlotAhead];
            Ahead& a = ahead[(i + kSlotAhead) % kRing];
            a.valid = (next.chunk || Waits(i + kSlotAhead)) && next.name && ReusableByName::IsReusable(next.classId);
            if (a.valid) {
                a.name = next.name;
                a.hash = NameTable::Hash(a.name);
                if (const void* slot = byName.FirstSlot(next.classId, a.hash)) __builtin_prefetch(slot);
            }
        }
        if (!sameTable_ && i + kObjectAhead < count && ahead[(i + kObjectAhead) % kRing].valid) {
            const Ahead& a = ahead[(i + kObjectAhead) % kRing];
            const char* text = nullptr;
            if (QzObject* o = byName.Guess(descriptors_[i + kObjectAhead].classId, a.hash, &text)) {
                __builtin_prefetch(o);
                __builtin_prefetch(text);
            }
        }
        const Ahead& mine = ahead[i % kRing];
        QzObjectDescriptor& d = descriptors_[i];
        const bool waits = Waits(i);
        const WaitingImage image = waits ? waiting_[nextWaiting++] : WaitingImage{};
        if (!d.chunk && !waits) continue;
        d.reused = 0;
        QzObject* object = nullptr;
        // Room for the name and the counter a renaming appends to it, made
        // only when the host is asked about name clashes.
        std::vector<char> newName;
        bool renamed = false;
        bool reused = false;
        // Found by its name while no object of its class was renamed since
        // the index took the names: the object's name is the stored one.
        bool sameName = false;
        bool foundByName = false;
        // The object's id when a kept answer gave it.
        QZ_ID keptId = 0;
        if (ReusableByName::IsReusable(d.classId) && d.name) {
            bool unchanged = false;
            if ((keptId = KeptAnswer(i, d.classId)) != 0) {
                object = om->GetObject(keptId);
                unchanged = true;
                if (!object) keptId = 0;
            }
            if (!object) {
                std::string_view name = mine.valid ? mine.name : std::string_view(d.name);
                object = byName.Find(d.classId, name, mine.valid ? mine.hash : NameTable::Hash(name), unchanged);
            }
            reused = foundByName = object != nullptr;
            sameName = reused && unchanged;
        }
        // A waiting chunk is made unless the object found is taken and the
        // chunk, of a class reusable too, would be let go unread.
        if (waits && !(foundByName && ReusableByName::IsReusable(chunkClasses_[i]))) {
            MakeChunk(d, static_cast<int>(i), image.at, image.size);
            if (!d.chunk) continue;
        }
        if (!reused && (flags & kCheckNames) && d.name) {
            QzObject* existing = nullptr;
            newName.assign(std::strlen(d.name) + 32, 0);
            QZ_LOADMODE answer = QzLoadVerifyObjectUnicity(d.name, d.classId, newName.data(), &existing);
            newName.back() = 0;
            if (answer == 2) {
                renamed = true;
            } else if (answer == 3 && existing) {
                object = existing;
                reused = true;
            }
        }
        if (reused) {
            d.reused = 1;
            if (foundByName) DropUnreadChunk(d, i);
        }
        if (d.chunk) chunked_.push_back(static_cast<std::uint32_t>(i));
        if (!reused) {
            made_.push_back(static_cast<std::uint32_t>(i));
            object = QzCreateObjectOfClass(d.classId);
            if (!object) continue;
            if (d.classId == QZCID_LEVEL) level = object;
        }
        const QZ_ID objectId = keptId ? keptId : object->GetID();
        om->SetRemappedObjectId(objectId, static_cast<int>(d.id));
        if (d.name) {
            const char* name = renamed ? newName.data() : d.name;
            // A reused object found by this very name keeps its own copy.
            if (!sameName && (!object->GetName() || std::strcmp(object->GetName(), name) != 0)) object->SetName(name);
            if (!reused) byName.Created(d.classId, object);
            // The next load of this table finds it by this name: the first
            // of its class with it, reused or made now.
            if (keepAnswers_ && ReusableByName::IsReusable(d.classId)) resolved_[i] = objectId;
        }
        d.object = object;
    }
    for (int slot = 0; slot < ReusableByName::kSlots; ++slot)
        madeChanges_[slot] = QzClassListChanges(ReusableByName::kClasses[slot]);
    chunkedComplete_ = true;
    for (std::uint32_t i : chunked_) descriptors_[i].chunk->RemapObjectIds();
    if (level && !QzGetCurrentLevel()) QzSetCurrentLevel(reinterpret_cast<QzLevel*>(level));
    return QZ_OK;
}

// Takes the answers the last load kept; they serve when made from this very
// table (names and classes byte for byte).
void FileReader::TakeAnswers(std::uint32_t flags) {
    keepAnswers_ = version_ == 7 && !(flags & kCheckNames);
    if (!keepAnswers_) return;
    resolved_.assign(descriptors_.size(), 0);
    {
        KeptAnswersSlot& kept = KeptAnswersOfLoads();
        std::lock_guard<std::mutex> hold(kept.lock);
        if (!kept.answers.valid) return;
        answers_ = std::move(kept.answers);
        kept.answers = KeptAnswers{};
    }
    sameTable_ = answers_.ids.size() == descriptors_.size() && answers_.classes == tableClasses_ &&
                 answers_.namesSize == tableNamesSize_ &&
                 (tableNamesSize_ == 0 || std::memcmp(answers_.names.get(), tableNames_.get(), tableNamesSize_) == 0);
}

// The object the entry took by its name in the load that kept the answers,
// while its class's list is the same as then (else 0: it is looked up).
QZ_ID FileReader::KeptAnswer(std::size_t index, QZ_CLASSID cid) const {
    if (!sameTable_) return 0;
    QZ_ID id = answers_.ids[index];
    return id && QzClassListChanges(cid) == answers_.changes[ReusableByName::SlotOf(cid)] ? id : 0;
}

// The answers stand for the next load only if no list of the reusable
// classes changed since the objects were made: the passes after that (an
// object's own load) may have renamed one. The descriptors' names lie in the
// table's names, which go with the answers; the reader's end reads none.
void FileReader::KeepAnswers() {
    if (!keepAnswers_ || !chunkedComplete_) return;
    KeptAnswers answers;
    for (int slot = 0; slot < ReusableByName::kSlots; ++slot) {
        answers.changes[slot] = QzClassListChanges(ReusableByName::kClasses[slot]);
        if (answers.changes[slot] != madeChanges_[slot]) return;
    }
    answers.valid = true;
    answers.names = std::move(tableNames_);
    answers.namesSize = tableNamesSize_;
    answers.classes = std::move(tableClasses_);
    answers.ids = std::move(resolved_);
    KeptAnswersSlot& kept = KeptAnswersOfLoads();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.answers = std::move(answers);
}

// The chunk of an entry that took an existing state, synchro or
// critical-section object by its name is never read: it goes at once, so
// that the passes over the entries' chunks after this one (the id remap, the
// managers' remaps, the reader's end) do not each bring its record back.
// A chunk of another class is kept for the passes that ask for that class.
void FileReader::DropUnreadChunk(QzObjectDescriptor& d, std::size_t index) {
    if (!d.chunk || !ReusableByName::IsReusable(chunkClasses_[index])) return;
    chunks_.Drop(d.chunk);
    d.chunk = nullptr;
}

// The reader's end when the objects were made from a current table: its
// names all lie in the reader's block and only the entries listed as
// holding chunks may still hold one, so the other descriptors are not read
// again. False (nothing done) otherwise.
bool FileReader::ReleaseChunkedEntries() {
    if (!chunkedComplete_ || version_ != 7) return false;
    for (std::uint32_t i : chunked_) {
        QzObjectDescriptor& d = descriptors_[i];
        if (d.chunk) chunks_.Drop(d.chunk);
        d.chunk = nullptr;
    }
    descriptors_.clear();
    return true;
}

void FileReader::LoadManagerData() {
    for (ManagerEntry& m : managers_.List()) {
        if (!m.chunk) continue;
        m.chunk->RemapObjectIds();
        if (QzBaseManager* manager = QzGetManagerByGuid(m.guid)) {
            if (Protected([&] { manager->LoadData(m.chunk, descriptors_.data(), Count()); }))
                Console("Manager Error : Load Data");
        }
    }
    managers_.Drop();
}

bool FileReader::LoadOne(QzObjectDescriptor& d, const char* format) {
    QzObject* object = d.object;
    QzStateChunk* chunk = d.chunk;
    if (t_dropped) t_dropped->reader = object;
    bool failed = Protected([&] { object->Load(chunk); }) != 0;
    if (t_dropped) t_dropped->reader = nullptr;
    ++loaded_;
    QzSendHostMessage(QZWM_SAVEPROGRESS, static_cast<std::uintptr_t>(loaded_), Count());
    if (failed) {
        char text[600];
        std::snprintf(text, sizeof text, format, object->GetName() ? object->GetName() : "");
        Console(text);
    }
    return !failed;
}

// Every other class first, then output and local parameters, then
// behaviors, so that each finds what it refers to already loaded. The
// array receives the behavioral objects, animations, top-level behaviors
// and scripts.
void FileReader::LoadInClassOrder(QzObjectArray* array) {
    auto eligible = [](const QzObjectDescriptor& d) { return d.chunk && d.object && !d.reused; };
    auto isParameter = [](QZ_CLASSID cid) { return cid == QZCID_PARAMETEROUT || cid == QZCID_PARAMETERLOCAL; };
    {
        // A hierarchy is read from its leaves up, each entity attached and
        // placed with the levels below it already hanging from it: the
        // render engine makes the worlds below its children once, at the
        // end of the pass, instead of once a level above them.
        struct DeepWalksDeferred {
            DeepWalksDeferred() { QzRenderCall(&Wy3DFunctionTable::WyMoveable_DeferDeepWalks, 1); }
            ~DeepWalksDeferred() { QzRenderCall(&Wy3DFunctionTable::WyMoveable_DeferDeepWalks, 0); }
        } deferred;
        ForEachMadeEntry([&](QzObjectDescriptor& d, QZ_CLASSID cid) {
            if (!eligible(d) || isParameter(cid) || cid == QZCID_BEHAVIOR) return;
            LoadOne(d, "Object Load Error:%s:");
            if (array && (QzIsChildClassOf(cid, QZCID_BEOBJECT) || cid == QZCID_OBJECTANIMATION ||
                          QzIsChildClassOf(cid, QZCID_ANIMATION)))
                array->InsertRear(d.object);
        });
    }
    ForEachMadeEntry([&](QzObjectDescriptor& d, QZ_CLASSID cid) {
        if (!eligible(d) || !isParameter(cid)) return;
        if (LoadOne(d, "Object Load Error:%s:")) {
            chunks_.Drop(d.chunk);
            d.chunk = nullptr;
        }
    });
    ForEachMadeEntry([&](QzObjectDescriptor& d, QZ_CLASSID cid) {
        if (eligible(d) && cid == QZCID_BEHAVIOR) LoadOne(d, "Behavior Load Error :%s:");
    });
    if (!array) return;
    ForEachMadeEntry([&](QzObjectDescriptor& d, QZ_CLASSID cid) {
        if (!d.chunk || d.reused || cid != QZCID_BEHAVIOR) return;
        // The object was made from the descriptor's class: a damaged chunk
        // class must not have another class's accessors called on it.
        if (d.object && QzIsChildClassOf(d.object, QZCID_BEHAVIOR)) {
            auto* behavior = static_cast<QzBehavior*>(d.object);
            if ((behavior->GetFlags() & QZBEHAVIOR_TOPLEVEL) || (behavior->GetType() & QZBEHAVIOR_TYPE_SCRIPT))
                array->InsertRear(d.object);
        }
        chunks_.Drop(d.chunk);
        d.chunk = nullptr;
    });
}

// A character of an older file lists no body parts: the body parts the
// file holds that name it as their character join it.
void FileReader::FixUpCharacter(QzObject* character) {
    QzSceneServices& scene = QzGetSceneServices();
    if (scene.CharacterGetBodyPartCount(character) != 0) return;
    bool hadFloor = scene.CharacterGetFloorReferenceObject(character) != nullptr;
    ForEachEntry([&](QzObjectDescriptor& part, QZ_CLASSID cid) {
        if (!part.chunk || !part.object || cid != QZCID_BODYPART || !QzIsChildClassOf(part.object, QZCID_BODYPART))
            return;
        if (!hadFloor) scene.CharacterSetFloorReferenceObject(character, part.object);
        if (scene.BodyPartGetCharacter(part.object) == character) {
            scene.CharacterAddBodyPart(character, part.object);
            obsolete_ = true;
        }
    });
    if (!hadFloor) scene.CharacterSetFloorReferenceObject(character, nullptr);
}

// Parameters read their links unchecked, before the parameters they name
// are loaded; with every object loaded, the links whose types may not meet
// go.
void FileReader::CheckParameterLinks() {
    ForEachMadeEntry([](QzObjectDescriptor& d, QZ_CLASSID) {
        if (d.object && !d.reused) QzCheckLoadedParameterLinks(d.object);
    });
}

void FileReader::AddInterfaceManagers(QzObjectArray* array) {
    if (!array) return;
    ForEachChunkedEntry([&](QzObjectDescriptor& d, QZ_CLASSID cid) {
        if (cid == QZCID_INTERFACEOBJECTMANAGER && d.chunk && d.object) array->InsertRear(d.object);
    });
}

// Behavior lists of older forms sorted into scripts and behaviors, older
// characters given their body parts, the interface manager handed back,
// and each new character's floor reference found. Ends the id remap.
void FileReader::FixUpObjects() {
    ForEachChunkedEntry([&](QzObjectDescriptor& d, QZ_CLASSID cid) {
        // The class as read first: most entries end there unread.
        if (cid == QZCID_INTERFACEOBJECTMANAGER || !QzIsChildClassOf(cid, QZCID_BEOBJECT)) return;
        if (!d.chunk || !d.object || !QzIsChildClassOf(d.object, QZCID_BEOBJECT)) return;
        if (static_cast<QzBeObject*>(d.object)->FixBehaviorLists()) obsolete_ = true;
        if (cid == QZCID_CHARACTER && QzIsChildClassOf(d.object, QZCID_CHARACTER)) FixUpCharacter(d.object);
    });
    QzSceneServices& scene = QzGetSceneServices();
    ForEachMadeEntry([&](QzObjectDescriptor& d, QZ_CLASSID) {
        if (d.object && d.classId == QZCID_CHARACTER && QzIsChildClassOf(d.object, QZCID_CHARACTER) &&
            !scene.CharacterGetFloorReferenceObject(d.object))
            scene.CharacterFindFloorReferenceObject(d.object);
    });
    QzGetObjectManager()->EndIdRemap();
}

}  // namespace

QZERROR QzFile::LoadBody(const std::uint8_t* buffer, std::size_t size, QzObjectArray* array, std::uint32_t flags,
                         bool& obsolete) {
    FileReader reader(buffer, size, descriptors_, highestId_, obsolete);
    QZERROR result = reader.ReadHeader();
    if (result == QZ_OK) result = reader.ReadDescriptorTable();
    if (result == QZ_OK) result = reader.ReadDataBlock();
    if (result == QZ_OK) reader.PublishFileState();
    if (result == QZ_OK) result = reader.ReadManagerEntries();
    if (result == QZ_OK) result = reader.ReadObjectEntries();
    if (result == QZ_OK) result = reader.CreateObjects(flags);
    if (result != QZ_OK) return result;
    reader.LoadManagerData();
    reader.LoadInClassOrder(array);
    reader.CheckParameterLinks();
    reader.AddInterfaceManagers(array);
    reader.FixUpObjects();
    reader.KeepAnswers();
    return QZ_OK;
}

// ------------------------------------------------------------ file check

QZERROR QzCheckFile(const char* path, const char** reason) {
    const char* refusal = nullptr;
    std::vector<std::uint8_t> data;
    if (!path || !zsys::ReadWholeFile(path, data)) {
        refusal = QZ_TEXT_ERRORREADINGFILE;
    } else if (data.size() < sizeof QZ_FILE_MAGIC ||
               std::memcmp(data.data(), QZ_FILE_MAGIC, sizeof QZ_FILE_MAGIC) != 0) {
        refusal = QZ_TEXT_NOTAFILE;
    } else {
        refusal = FileReader::Refusal(data.data(), data.size());
        // A file cut short inside its header or table reads as one that
        // could not be read whole.
        if (refusal == kInvalid) refusal = QZ_TEXT_ERRORREADINGFILE;
    }
    if (reason) *reason = refusal;
    return refusal ? QZERR_INVALIDFILE : QZ_OK;
}

// ------------------------------------------------------- load from memory

int QzTellSaveLeftovers(const char* path, std::string* said) {
    const std::string text = zsys::FileReplacement::Leftovers(path, kSavingSuffix);
    TellLeftovers("Open", text);
    if (said) *said = text;
    return text.empty() ? 0 : 1;
}

QZERROR QzLoad(int size, void* buffer, QzObjectArray* objects, std::uint32_t flags) {
    if (!buffer || !objects) return QZERR_INVALIDPARAMETER;
    if (size < 0) return QZERR_INVALIDFILE;
    QzFile* file = CreateQzFile();
    if (!file) return QZERR_INVALIDFILE;
    QZERROR result = file->Load(buffer, static_cast<std::size_t>(size), objects, flags);
    DeleteQzFile(file);
    if (result != QZ_OK) return result;
    if (flags == 1) QzGetSceneServices().AttachLoadedAnimations(objects);
    return QZ_OK;
}
