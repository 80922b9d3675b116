// The composition file: writer, reader and header summary.
#include "Qz2/QzFile.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "Qz2/QzBeObject.h"
#include "Qz2/QzBehavior.h"
#include "Qz2/QzPlugin.h"
#include "core/QzSceneServices.h"
#include "sys/debugout.h"
#include "sys/files.h"
#include "sys/guard.h"
#include "sys/sync.h"

namespace {

constexpr std::uint32_t kMaxFileId = 1u << 24;

int g_inSave = 0;
int g_inLoad = 0;
std::uint32_t g_fileVersion = 0;
std::uint32_t g_loadOption = 0;
// The obsolete-format mark of the load running on this thread (null
// outside a load), so that a chunk reader can mark the load it is part of.
thread_local bool* t_obsoleteMark = nullptr;

QzObjectFactory g_factories[QZCID_TABLESIZE] = {};

void Console(const char* text) { QzOutputToConsole(text, 1); }

void Put32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }

std::uint32_t Get32(const std::uint8_t* at) {
  std::uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

char* CopyText(const char* text) {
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

// Calls `message` on every behavior that has an owner, `maskBit` in its
// callback mask and a callback function.
void BehaviorCallbacks(int message, std::uint32_t maskBit) {
  int count = QzGetObjectsCountByClassID(QZCID_BEHAVIOR);
  QZ_ID* ids = QzGetObjectsListByClassID(QZCID_BEHAVIOR);
  if (!ids) return;
  std::vector<QZ_ID> list(ids, ids + count);
  for (QZ_ID id : list) {
    auto* b = static_cast<QzBehavior*>(QzGetObject(id));
    if (!b || !b->GetOwnerID() || !(b->GetCallbackMask() & maskBit) || !b->GetCallbackFunction()) continue;
    b->CallCallbackFunction(message, nullptr);
  }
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

void QzNoteObsoleteFormat() {
  if (t_obsoleteMark) *t_obsoleteMark = true;
}

// ------------------------------------------------------------- file object

QzFile::QzFile() { savedObjects_ = CreateQzObjectArray(); }

QzFile::~QzFile() {
  ForgetDescriptors();
  if (fileHandle_) {
    CloseHandle(fileHandle_);
    fileHandle_ = nullptr;
    if (tempPath_) DeleteFileA(tempPath_);
  }
  delete[] tempPath_;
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
  for (int i = 0; i < descriptorCount_; ++i) FreeDescriptor(descriptors_[i]);
  delete[] descriptors_;
  descriptors_ = nullptr;
  descriptorCount_ = 0;
  descriptorCapacity_ = 0;
}

bool QzFile::AddDescriptor() {
  if (descriptorCount_ >= descriptorCapacity_) {
    int capacity = descriptorCapacity_ + 1000;
    auto* grown = new (std::nothrow) QzObjectDescriptor[static_cast<std::size_t>(capacity)];
    if (!grown) return false;
    for (int i = 0; i < descriptorCount_; ++i) grown[i] = descriptors_[i];
    delete[] descriptors_;
    descriptors_ = grown;
    descriptorCapacity_ = capacity;
  }
  descriptors_[descriptorCount_++] = QzObjectDescriptor{};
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
  if (fileHandle_) {
    CloseHandle(fileHandle_);
    fileHandle_ = nullptr;
    if (tempPath_) DeleteFileA(tempPath_);
  }
  delete[] tempPath_;
  tempPath_ = nullptr;
  flags_ = flags;
  highestId_ = 0;
  if (!path) {
    g_inSave = 0;
    return QZERR_INVALIDFILE;
  }
  path_ = CopyText(path);
  // The file is written beside the target and replaces it only once it is
  // complete, so that a failed save leaves the previous file intact.
  std::string native = zsys::NativePath(path);
  DWORD attributes = GetFileAttributesA(native.c_str());
  std::string temp = native + ".saving~";
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE || !handle) {
    g_inSave = 0;
    return QZERR_WRITEPROTECTED;
  }
  fileHandle_ = handle;
  tempPath_ = CopyText(temp.c_str());
  BehaviorCallbacks(1, 0x1);
  return QZ_OK;
}

void QzFile::SaveObject(QzObject* object, std::uint32_t flags) {
  if (!object) return;
  QzObjectManager* om = QzGetObjectManager();
  QZ_ID id = object->GetID();
  if (om) {
    if (om->IsMarkedSaved(id)) return;
    om->MarkSaved(id);
  }
  if (QzIsChildClassOf(object, QZCID_BEOBJECT) &&
      (static_cast<QzBeObject*>(object)->GetBeObjectFlags() & QZ_BEOBJECT_INTERNAL))
    return;
  if (savedObjects_) savedObjects_->InsertRear(object);
  if (id > highestId_) highestId_ = id;
  object->PreSave(this, flags);
  if (!AddDescriptor()) return;
  QzObjectDescriptor& d = descriptors_[descriptorCount_ - 1];
  d.id = id;
  d.classId = object->GetClassID();
  d.object = object;
  d.saveFlags = flags;
  d.name = CopyText(object->GetName());
}

void QzFile::SaveObjects(QzObjectArray* array, std::uint32_t flags) {
  if (!array) return;
  std::vector<QzObject*> objects;
  for (array->Reset(); !array->EndOfList(); array->Next()) objects.push_back(array->GetData());
  for (QzObject* object : objects) SaveObject(object, flags);
}

QZERROR QzFile::FinishSave(QZERROR result) {
  if (fileHandle_) {
    CloseHandle(fileHandle_);
    fileHandle_ = nullptr;
  }
  if (tempPath_) {
    if (result != QZ_OK) DeleteFileA(tempPath_);
    delete[] tempPath_;
    tempPath_ = nullptr;
  }
  delete[] path_;
  path_ = nullptr;
  g_inSave = 0;
  QzExecuteManagersPostSave();
  QzSendHostMessage(QZWM_SAVEEND, 0, 0);
  return result;
}

QZERROR QzFile::EndSave() {
  if (QzObjectManager* om = QzGetObjectManager()) om->EndSaveMarks();
  if (!fileHandle_) {
    g_inSave = 0;
    QzExecuteManagersPostSave();
    QzSendHostMessage(QZWM_SAVEEND, 0, 0);
    return QZERR_INVALIDFILE;
  }
  std::uint8_t header[64] = {};
  std::memcpy(header, QZ_FILE_MAGIC, 8);
  Put32(header + 12, QzGetVersion());
  Put32(header + 16, QZ_FILE_VERSION);
  Put32(header + 24, QzGetFileWriteMode());

  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (QzObject* object = QzGetObject(d.id)) {
      QzStateChunk* chunk = nullptr;
      unsigned failed = Protected([&] {
        chunk = object->Save(this, d.saveFlags);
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
    QzSendHostMessage(QZWM_SAVEPROGRESS, static_cast<std::uintptr_t>(i), descriptorCount_);
  }
  BehaviorCallbacks(10, 0x100);

  std::uint64_t fileSize = 0, tableSize = 0;
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    d.imageSize = d.chunk ? static_cast<std::uint32_t>(d.chunk->ConvertToBuffer(nullptr)) : 0;
    d.imageSize2 = d.imageSize;
    std::uint64_t nameLength = d.name ? std::strlen(d.name) : 0;
    tableSize += 16 + nameLength;
    fileSize += 16 + nameLength + 4 + d.imageSize;
  }
  int managerCount = QzGetManagerCount();
  std::vector<QzGUID> guids(static_cast<std::size_t>(managerCount > 0 ? managerCount : 0));
  std::vector<QzStateChunk*> managerChunks(guids.size(), nullptr);
  for (int j = 0; j < managerCount; ++j) {
    QzBaseManager* manager = QzGetManager(j);
    if (!manager) continue;
    guids[static_cast<std::size_t>(j)] = manager->GetGuid();
    QzStateChunk* chunk = nullptr;
    if (Protected([&] { chunk = manager->SaveData(descriptors_, descriptorCount_); })) {
      Console("Manager Error : SaveData");
      chunk = nullptr;
    }
    if (chunk) chunk->CloseChunk();
    managerChunks[static_cast<std::size_t>(j)] = chunk;
    fileSize += 12 + (chunk ? static_cast<std::uint32_t>(chunk->ConvertToBuffer(nullptr)) : 0);
  }
  fileSize += 72;

  std::vector<std::uint8_t> image;
  bool allocated = fileSize <= 0xFFFFFFFFull;
  if (allocated) {
    try {
      image.assign(static_cast<std::size_t>(fileSize), 0);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    for (QzStateChunk* chunk : managerChunks) DeleteQzStateChunk(chunk);
    ForgetDescriptors();
    return FinishSave(QZERR_OUTOFMEMORY);
  }
  std::memcpy(image.data(), header, 32);
  Put32(image.data() + 40, static_cast<std::uint32_t>(managerCount));
  Put32(image.data() + 52, QzGetZelkEdition());
  Put32(image.data() + 56, QzGetZelkVersion());

  std::size_t blockStart = 64 + static_cast<std::size_t>(tableSize);
  std::size_t at = blockStart;
  Put32(image.data() + at, highestId_);
  Put32(image.data() + at + 4, static_cast<std::uint32_t>(descriptorCount_));
  at += 8;
  for (std::size_t j = 0; j < guids.size(); ++j) {
    Put32(image.data() + at, guids[j].d1);
    Put32(image.data() + at + 4, guids[j].d2);
    std::uint32_t size = managerChunks[j] ? static_cast<std::uint32_t>(managerChunks[j]->ConvertToBuffer(nullptr)) : 0;
    Put32(image.data() + at + 8, size);
    at += 12;
    if (managerChunks[j]) managerChunks[j]->ConvertToBuffer(image.data() + at);
    at += size;
    DeleteQzStateChunk(managerChunks[j]);
    managerChunks[j] = nullptr;
  }
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    d.offset = static_cast<std::uint32_t>(at);
    Put32(image.data() + at, d.imageSize);
    at += 4;
    if (d.chunk) d.chunk->ConvertToBuffer(image.data() + at);
    at += d.imageSize;
    DeleteQzStateChunk(d.chunk);
    d.chunk = nullptr;
  }
  std::size_t table = 64;
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    std::uint32_t n = d.name ? static_cast<std::uint32_t>(std::strlen(d.name)) : 0;
    Put32(image.data() + table, d.id);
    Put32(image.data() + table + 4, static_cast<std::uint32_t>(d.classId));
    Put32(image.data() + table + 8, d.offset);
    Put32(image.data() + table + 12, n);
    if (n) std::memcpy(image.data() + table + 16, d.name, n);
    table += 16 + n;
  }
  std::size_t unpacked = image.size() - blockStart;
  Put32(image.data() + 36, static_cast<std::uint32_t>(unpacked));
  Put32(image.data() + 8, QzComputeDataCRC(image.data() + blockStart, unpacked));
  Put32(image.data() + 48, highestId_);
  Put32(image.data() + 44, static_cast<std::uint32_t>(descriptorCount_));
  std::size_t writeSize = image.size();
  std::uint32_t mode = Get32(image.data() + 24);
  if (mode & (QZFILE_PACK | QZFILE_PACK2)) {
    int packedSize = 0;
    void* packed = QzPackData(image.data() + blockStart, static_cast<int>(unpacked), packedSize);
    if (packed) {
      Put32(image.data() + 32, static_cast<std::uint32_t>(packedSize));
      std::memcpy(image.data() + blockStart, packed, static_cast<std::size_t>(packedSize));
      writeSize = blockStart + static_cast<std::size_t>(packedSize);
      delete[] static_cast<std::uint8_t*>(packed);
    } else {
      Put32(image.data() + 24, mode & ~(QZFILE_PACK | QZFILE_PACK2));
      Put32(image.data() + 32, static_cast<std::uint32_t>(unpacked));
    }
  }
  ForgetDescriptors();
  ResetLoadModes();

  DWORD written = 0;
  BOOL ok = WriteFile(fileHandle_, image.data(), static_cast<DWORD>(writeSize), &written, nullptr);
  if (!ok || written != writeSize || !FlushFileBuffers(fileHandle_)) return FinishSave(QZERR_DISKFULL);
  CloseHandle(fileHandle_);
  fileHandle_ = nullptr;
  std::string target = zsys::NativePath(path_);
  if (!MoveFileExA(tempPath_, target.c_str(), MOVEFILE_REPLACE_EXISTING)) return FinishSave(QZERR_DISKFULL);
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

// ------------------------------------------------------------ file info

QZERROR QzGetFileInfo(int size, void* header, QzFileInfo* info) {
  if (!header || !info) return QZERR_INVALIDPARAMETER;
  auto* h = static_cast<std::uint8_t*>(header);
  if (Get32(h + 20) != 0) std::memset(h, 0, 64);
  if (Get32(h + 16) < 5) std::memset(h + 32, 0, 32);
  info->ProductEdition = Get32(h + 52);
  info->ProductVersion = Get32(h + 56);
  info->FileWriteMode = Get32(h + 24);
  info->FileVersion = Get32(h + 16);
  info->EngineVersion = Get32(h + 12);
  info->FileSize = static_cast<std::uint32_t>(size);
  info->ObjectCount = Get32(h + 44);
  info->ManagerCount = Get32(h + 40);
  return QZ_OK;
}

QZERROR QzGetFileInfo(const char* path, QzFileInfo* info) {
  if (!info) return QZERR_INVALIDPARAMETER;
  if (!path) return QZERR_INVALIDFILE;
  std::string native = zsys::NativePath(path);
  HANDLE file = CreateFileA(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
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
  path_ = CopyText(path);
  std::string native = zsys::NativePath(path);
  HANDLE file = CreateFileA(native.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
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
  QZERROR result = LoadBody(static_cast<const std::uint8_t*>(buffer), size, array, flags, obsolete);
  ForgetDescriptors();
  flags_ = flags;
  ResetLoadModes();
  if (result == QZ_OK && obsolete) Console("Obsolete File Format,Please Re-Save...");
  QzExecuteManagersPostLoad();
  g_inLoad = 0;
  return result;
}

namespace {

struct ManagerEntry {
  QzGUID guid;
  QzStateChunk* chunk = nullptr;
};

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

// The existing state, synchro and critical-section objects by name, as
// QzGetObjectByNameAndClass finds them (the first of the class list with
// that name), indexed once per load instead of searched per descriptor.
class ReusableByName {
 public:
  QzObject* Find(QZ_CLASSID cid, const char* name) {
    Index& index = For(cid);
    auto it = index.find(name);
    return it == index.end() ? nullptr : QzGetObject(it->second);
  }
  // An object created by this load joins the end of its class list.
  void Created(QZ_CLASSID cid, QzObject* object) {
    if (!IsReusable(cid) || !object->GetName()) return;
    For(cid).emplace(object->GetName(), object->GetID());
  }

 private:
  using Index = std::unordered_map<std::string, QZ_ID>;
  static bool IsReusable(QZ_CLASSID cid) {
    return cid == QZCID_STATEOBJECT || cid == QZCID_SYNCHROOBJECT || cid == QZCID_CRITICALSECTION;
  }
  Index& For(QZ_CLASSID cid) {
    int slot = cid == QZCID_STATEOBJECT ? 0 : (cid == QZCID_SYNCHROOBJECT ? 1 : 2);
    if (!built_[slot]) {
      built_[slot] = true;
      int count = QzGetObjectsCountByClassID(cid);
      QZ_ID* ids = QzGetObjectsListByClassID(cid);
      for (int i = 0; ids && i < count; ++i)
        if (QzObject* o = QzGetObject(ids[i]); o && o->GetName()) index_[slot].emplace(o->GetName(), ids[i]);
    }
    return index_[slot];
  }
  Index index_[3];
  bool built_[3] = {false, false, false};
};

QZERROR Refuse(const char* text) {
  Console(text);
  return QZERR_INVALIDFILE;
}

}  // namespace

QZERROR QzFile::LoadBody(const std::uint8_t* buffer, std::size_t size, QzObjectArray* array, std::uint32_t flags,
                         bool& obsolete) {
  static const char* const kInvalid = "Invalid File";
  std::uint8_t h[64] = {};
  if (size < 32) return Refuse(kInvalid);
  std::memcpy(h, buffer, 32);
  if (Get32(h + 20) != 0) {
    obsolete = true;
    std::memset(h, 0, 32);
  }
  std::uint32_t version = Get32(h + 16);
  if (version > QZ_FILE_VERSION) return Refuse("This version is too old to load this file");
  std::size_t blockAt = 32;
  if (version >= 5) {
    if (size < 64) return Refuse(kInvalid);
    std::memcpy(h + 32, buffer + 32, 32);
    blockAt = 64;
  }
  if (version == 7) {
    std::uint32_t count = Get32(h + 44);
    highestId_ = Get32(h + 48);
    if (count > (size - 64) / 16) return Refuse(kInvalid);
    Reader table{buffer, size, 64};
    descriptors_ = new QzObjectDescriptor[count ? count : 1];
    descriptorCapacity_ = static_cast<int>(count ? count : 1);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!table.Need(16)) return Refuse(kInvalid);
      QzObjectDescriptor& d = descriptors_[descriptorCount_++];
      d.id = table.U32();
      d.classId = static_cast<QZ_CLASSID>(table.U32());
      d.offset = table.U32();
      std::uint32_t n = table.U32();
      if (!table.Need(n)) return Refuse(kInvalid);
      if (n >= 1) {
        d.name = new char[n + 1];
        std::memcpy(d.name, buffer + table.at, n);
        d.name[n] = 0;
      }
      table.at += n;
    }
    blockAt = table.at;
  }
  const std::uint8_t* block = buffer + blockAt;
  std::size_t length = size - blockAt;
  // The unpacked block is read where the unpacker left it.
  std::unique_ptr<std::uint8_t[]> unpacked;
  std::uint32_t mode = Get32(h + 24);
  if (mode & (QZFILE_PACK | QZFILE_PACK2)) {
    std::uint32_t packedSize = Get32(h + 32), unpackedSize = Get32(h + 36);
    if (packedSize <= length && packedSize > 0 && unpackedSize > 0 && unpackedSize <= 0x7FFFFFFFu) {
      void* copy = QzUnPackData(static_cast<int>(unpackedSize), block, static_cast<int>(packedSize));
      if (copy) {
        unpacked.reset(static_cast<std::uint8_t*>(copy));
        block = unpacked.get();
        length = unpackedSize;
      }
    }
  }
  if (version >= 2) {
    if (QzComputeDataCRC(block, length) != Get32(h + 8)) return Refuse("Crc Error in File");
  } else {
    obsolete = true;
  }
  g_fileVersion = version;
  g_loadOption = mode;

  Reader r{block, length};
  if (!r.Need(8)) return Refuse(kInvalid);
  highestId_ = r.U32();
  std::uint32_t objectCount = r.U32();
  if (version < 7) {
    // Every entry takes at least its size word.
    if (objectCount > length / 4) return Refuse(kInvalid);
    descriptors_ = new QzObjectDescriptor[objectCount ? objectCount : 1];
    descriptorCapacity_ = static_cast<int>(objectCount ? objectCount : 1);
    descriptorCount_ = static_cast<int>(objectCount);
  }
  std::vector<ManagerEntry> managers;
  auto dropManagers = [&] {
    for (ManagerEntry& m : managers) DeleteQzStateChunk(m.chunk);
    managers.clear();
  };
  std::uint32_t managerCount = Get32(h + 40);
  if (version >= 6 && managerCount > 0) {
    if (managerCount > length / 12) return Refuse(kInvalid);
    for (std::uint32_t j = 0; j < managerCount; ++j) {
      if (!r.Need(12)) {
        dropManagers();
        return Refuse(kInvalid);
      }
      ManagerEntry m;
      m.guid.d1 = r.U32();
      m.guid.d2 = r.U32();
      std::uint32_t s = r.U32();
      if (!r.Need(s)) {
        dropManagers();
        return Refuse(kInvalid);
      }
      m.chunk = CreateQzStateChunk(0);
      if (s > 0 && !m.chunk->ConvertFromBuffer(block + r.at, s)) {
        DeleteQzStateChunk(m.chunk);
        m.chunk = nullptr;
      }
      r.at += s;
      managers.push_back(m);
    }
  }

  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (version < 7) {
      if (!r.Need(4)) {
        dropManagers();
        return Refuse(kInvalid);
      }
      d.id = r.U32();
    }
    if (!r.Need(4)) {
      dropManagers();
      return Refuse(kInvalid);
    }
    std::int32_t s = static_cast<std::int32_t>(r.U32());
    if (s < 1) continue;
    if (version >= 4) {
      if (!r.Need(static_cast<std::uint32_t>(s))) {
        dropManagers();
        return Refuse(kInvalid);
      }
      d.chunk = CreateQzStateChunk(0);
      if (d.chunk->ConvertFromBuffer(block + r.at, static_cast<std::size_t>(s))) {
        d.imageSize = d.chunk->GetDataSize() * 4;
      } else {
        DeleteQzStateChunk(d.chunk);
        d.chunk = nullptr;
      }
      r.at += static_cast<std::uint32_t>(s);
      continue;
    }
    obsolete = true;
    if (!r.Need(12)) {
      dropManagers();
      return Refuse(kInvalid);
    }
    QZ_CLASSID cid = static_cast<QZ_CLASSID>(r.U32());
    std::uint32_t chunkFlags = r.U32();
    std::uint32_t stored = r.U32();
    if (cid == 0 || !r.Need(stored)) {
      dropManagers();
      return Refuse(kInvalid);
    }
    QzStateChunk* chunk = CreateQzStateChunk(cid);
    chunk->SetFlags(chunkFlags);
    bool packed = (mode & QZFILE_PACK) != 0;
    std::uint32_t dataSize = (packed && stored != static_cast<std::uint32_t>(s)) ? stored : stored / 4;
    chunk->AttachData(block + r.at, stored, dataSize);
    r.at += stored;
    if (packed && stored != static_cast<std::uint32_t>(s) && !chunk->UnPack(s)) {
      DeleteQzStateChunk(chunk);
      chunk = nullptr;
      char text[80];
      std::snprintf(text, sizeof text, "Crc Error While Unpacking : Object=>%d \n", i);
      OutputDebugStringA(text);
      Console(text);
    }
    d.chunk = chunk;
  }
  unpacked.reset();

  if (version < 7) {
    for (int i = 0; i < descriptorCount_; ++i) {
      QzObjectDescriptor& d = descriptors_[i];
      if (!d.chunk) continue;
      d.classId = d.chunk->GetChunkClassID();
      if (d.chunk->SeekIdentifier(1)) {
        char* name = nullptr;
        d.chunk->ReadString(&name);
        d.name = name;
      }
    }
  }

  // The remap table covers every id the file names; ids beyond translate
  // to no object either way.
  std::uint32_t remapSize = 0;
  for (int i = 0; i < descriptorCount_; ++i)
    if (descriptors_[i].id >= remapSize) remapSize = descriptors_[i].id + 1;
  // The table is indexed by file id; no engine issues ids anywhere near
  // this, and a larger claim must not cost an allocation of its size.
  if (remapSize > kMaxFileId) {
    dropManagers();
    return Refuse(kInvalid);
  }
  QzObjectManager* om = QzGetObjectManager();
  om->BeginIdRemap(static_cast<int>(remapSize));

  QzObject* level = nullptr;
  ReusableByName byName;
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (!d.chunk) continue;
    d.reused = 0;
    QzObject* object = nullptr;
    // Room for the name and the counter a renaming appends to it.
    std::vector<char> newName(d.name ? std::strlen(d.name) + 32 : 1, 0);
    bool renamed = false;
    bool reused = false;
    if ((d.classId == QZCID_STATEOBJECT || d.classId == QZCID_SYNCHROOBJECT || d.classId == QZCID_CRITICALSECTION) &&
        d.name) {
      object = byName.Find(d.classId, d.name);
      reused = object != nullptr;
    }
    if (!reused && (flags & (QZLOAD_CHECKNAMES1 | QZLOAD_CHECKNAMES2 | QZLOAD_CHECKNAMES3)) && d.name) {
      QzObject* existing = nullptr;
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
    } else {
      object = QzCreateObjectOfClass(d.classId);
      if (!object) continue;
      if (d.classId == QZCID_LEVEL) level = object;
    }
    om->SetRemappedId(object, static_cast<int>(d.id));
    if (d.name) {
      object->SetName(renamed ? newName.data() : d.name);
      if (!reused) byName.Created(d.classId, object);
    }
    d.object = object;
  }

  for (int i = 0; i < descriptorCount_; ++i)
    if (descriptors_[i].chunk) descriptors_[i].chunk->RemapObjectIds();
  if (level && !QzGetCurrentLevel()) QzSetCurrentLevel(reinterpret_cast<QzLevel*>(level));

  for (ManagerEntry& m : managers) {
    if (m.chunk) {
      m.chunk->RemapObjectIds();
      if (QzBaseManager* manager = QzGetManagerByGuid(m.guid)) {
        if (Protected([&] { manager->LoadData(m.chunk, descriptors_, descriptorCount_); }))
          Console("Manager Error : Load Data");
      }
    }
  }
  dropManagers();

  int loaded = 0;
  auto loadOne = [&](QzObjectDescriptor& d, const char* format) {
    QzObject* object = d.object;
    QzStateChunk* chunk = d.chunk;
    bool failed = Protected([&] { object->Load(chunk); }) != 0;
    ++loaded;
    QzSendHostMessage(QZWM_SAVEPROGRESS, static_cast<std::uintptr_t>(loaded), descriptorCount_);
    if (failed) {
      char text[600];
      std::snprintf(text, sizeof text, format, object->GetName() ? object->GetName() : "");
      Console(text);
    }
    return !failed;
  };
  auto eligible = [&](QzObjectDescriptor& d) { return d.chunk && d.object && !d.reused; };
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (!eligible(d)) continue;
    QZ_CLASSID cid = d.chunk->GetChunkClassID();
    if (cid == QZCID_PARAMETEROUT || cid == QZCID_BEHAVIOR || cid == QZCID_PARAMETERLOCAL) continue;
    loadOne(d, "Object Load Error:%s:");
    if (array && (QzIsChildClassOf(cid, QZCID_BEOBJECT) || cid == QZCID_OBJECTANIMATION ||
                  QzIsChildClassOf(cid, QZCID_ANIMATION)))
      array->InsertRear(d.object);
  }
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (!eligible(d)) continue;
    QZ_CLASSID cid = d.chunk->GetChunkClassID();
    if (cid != QZCID_PARAMETEROUT && cid != QZCID_PARAMETERLOCAL) continue;
    if (loadOne(d, "Object Load Error:%s:")) {
      DeleteQzStateChunk(d.chunk);
      d.chunk = nullptr;
    }
  }
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (!eligible(d) || d.chunk->GetChunkClassID() != QZCID_BEHAVIOR) continue;
    loadOne(d, "Behavior Load Error :%s:");
  }
  if (array) {
    for (int i = 0; i < descriptorCount_; ++i) {
      QzObjectDescriptor& d = descriptors_[i];
      if (!d.chunk || d.reused || d.chunk->GetChunkClassID() != QZCID_BEHAVIOR) continue;
      // The object was made from the descriptor's class: a damaged chunk
      // class must not have another class's accessors called on it.
      if (d.object && QzIsChildClassOf(d.object, QZCID_BEHAVIOR)) {
        auto* behavior = static_cast<QzBehavior*>(d.object);
        if ((behavior->GetFlags() & QZBEHAVIOR_TOPLEVEL) || (behavior->GetType() & QZBEHAVIOR_TYPE_SCRIPT))
          array->InsertRear(d.object);
      }
      DeleteQzStateChunk(d.chunk);
      d.chunk = nullptr;
    }
  }
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (!d.chunk) continue;
    QZ_CLASSID cid = d.chunk->GetChunkClassID();
    if (cid == QZCID_INTERFACEOBJECTMANAGER) {
      if (array && d.object) array->InsertRear(d.object);
      continue;
    }
    if (!d.object || !QzIsChildClassOf(cid, QZCID_BEOBJECT) || !QzIsChildClassOf(d.object, QZCID_BEOBJECT)) continue;
    if (static_cast<QzBeObject*>(d.object)->FixBehaviorLists()) obsolete = true;
    if (cid != QZCID_CHARACTER || !QzIsChildClassOf(d.object, QZCID_CHARACTER)) continue;
    QzSceneServices& scene = QzGetSceneServices();
    QzObject* character = d.object;
    if (scene.CharacterGetBodyPartCount(character) != 0) continue;
    bool hadFloor = scene.CharacterGetFloorReferenceObject(character) != nullptr;
    for (int k = 0; k < descriptorCount_; ++k) {
      QzObjectDescriptor& part = descriptors_[k];
      if (!part.chunk || !part.object || part.chunk->GetChunkClassID() != QZCID_BODYPART ||
          !QzIsChildClassOf(part.object, QZCID_BODYPART))
        continue;
      if (!hadFloor) scene.CharacterSetFloorReferenceObject(character, part.object);
      if (scene.BodyPartGetCharacter(part.object) == character) {
        scene.CharacterAddBodyPart(character, part.object);
        obsolete = true;
      }
    }
    if (!hadFloor) scene.CharacterSetFloorReferenceObject(character, nullptr);
  }
  QzSceneServices& scene = QzGetSceneServices();
  for (int i = 0; i < descriptorCount_; ++i) {
    QzObjectDescriptor& d = descriptors_[i];
    if (d.object && !d.reused && d.classId == QZCID_CHARACTER && QzIsChildClassOf(d.object, QZCID_CHARACTER) &&
        !scene.CharacterGetFloorReferenceObject(d.object))
      scene.CharacterFindFloorReferenceObject(d.object);
  }
  om->EndIdRemap();
  return QZ_OK;
}

// ------------------------------------------------------- load from memory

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
