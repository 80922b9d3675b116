// Fixtures of the composition file tests: a recording manager, file bytes
// and the objects saved with them.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChunkTestSupport.h"
#include "Qz2/QzAttributeManager.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzManager.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzObjectManager.h"
#include "Qz2/QzStateChunk.h"
#include "zelktest/TestSupport.h"

namespace filetest {

using Bytes = std::vector<std::uint8_t>;

// Each test starts from an empty composition, as a program finds it: every
// object gone, the managers told of the clear-all, the attribute table
// empty as the load leaves it, interface mode off and the file settings
// and the host's version back as loaded.
class CompositionAtStart : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QzClearAll();
        QzGetObjectManager()->DeleteAllObjects();
        QzGetAttributeManager()->PreClearAll();
        QzSetInterfaceMode(0);
        QzSetFileWriteMode(writeMode_);
        QzSetCompressionLevel(compression_);
        QzSetZelkVersion(edition_, version_);
    }
    // The file settings as the library's load leaves them.
    QZ_FILE_WRITEMODE writeMode_ = QzGetFileWriteMode();
    int compression_ = QzGetCompressionLevel();
    QZ_ZELK_VERSION edition_ = QzGetZelkEdition();
    std::uint32_t version_ = QzGetZelkVersion();
};

inline const bool kCompositionAtStartInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CompositionAtStart);
    return true;
}();

inline std::uint32_t Get32(const Bytes& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

inline void Set32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

inline Bytes ReadBytes(const std::filesystem::path& p) {
    std::string s = zelktest::ReadFile(p);
    return Bytes(s.begin(), s.end());
}

// A manager that counts its load callbacks and saves one id and one value.
class RecordingManager : public QzBaseManager {
public:
    explicit RecordingManager(QzGUID guid) { guid_ = guid; }
    std::uint32_t GetCallbackMask() override { return QZMANAGER_PRELOAD | QZMANAGER_POSTLOAD; }
    QZERROR PreLoad() override {
        ++preLoads;
        return QZ_OK;
    }
    QZERROR PostLoad() override {
        ++postLoads;
        return QZ_OK;
    }
    QzStateChunk* SaveData(QzObjectDescriptor*, int count) override {
        if (!savedObject) return nullptr;
        QzStateChunk* chunk = CreateQzStateChunk(0);
        chunk->WriteIdentifier(1);
        chunk->WriteObjectID(savedObject);
        chunk->WriteInt(count);
        chunk->CloseChunk();
        return chunk;
    }
    QZERROR LoadData(QzStateChunk* chunk, QzObjectDescriptor*, int count) override {
        chunk->StartRead();
        if (chunk->SeekIdentifier(1)) {
            loadedObject = chunk->ReadObjectID();
            loadedCount = chunk->ReadInt();
        }
        descriptorCount = count;
        ++loads;
        return QZ_OK;
    }
    int preLoads = 0, postLoads = 0, loads = 0;
    QZ_ID savedObject = 0, loadedObject = 0;
    int loadedCount = -1, descriptorCount = -1;
};

// Saves the objects of `objects` into `path` with `flags`.
inline QZERROR SaveAll(const std::filesystem::path& path, const std::vector<QzObject*>& objects,
                       std::uint32_t flags = 0) {
    QzFile* file = CreateQzFile();
    QZERROR r = file->StartSave(path.c_str(), flags);
    if (r == QZ_OK) {
        for (QzObject* o : objects) file->SaveObject(o, flags);
        r = file->EndSave();
    }
    DeleteQzFile(file);
    return r;
}

inline QZERROR LoadBytes(const Bytes& bytes, QzObjectArray* array, std::uint32_t flags = 0) {
    QzFile* file = CreateQzFile();
    QZERROR r = file->Load(bytes.data(), bytes.size(), array, flags);
    DeleteQzFile(file);
    return r;
}

// Recomputes the checksum of an unpacked version-7 file after an edit.
inline void FixChecksum(Bytes& b) {
    std::size_t at = 64;
    std::uint32_t count = Get32(b, 44);
    for (std::uint32_t i = 0; i < count && at + 16 <= b.size(); ++i) at += 16 + Get32(b, at + 12);
    if (at <= b.size()) Set32(b, 8, QzComputeDataCRC(b.data() + at, b.size() - at));
}

// Limits the size of files this process writes (writes beyond fail).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

}  // namespace filetest
