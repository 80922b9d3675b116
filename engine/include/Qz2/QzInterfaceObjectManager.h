// An engine object holding state chunks for a host tool (editor layouts,
// graph geometry, previews), marked with the GUID of the tool that owns
// them. The engine saves and loads it like any object and never reads the
// chunks; files create it only for an authoring host (interface mode).
#pragma once

#include <cstdint>

#include "Qz2/QzObject.h"

class QzInterfaceObjectManager : public QzObject {
public:
    QzInterfaceObjectManager();
    ~QzInterfaceObjectManager() override;

    // Takes ownership of `chunk`.
    void AddStateChunk(QzStateChunk* chunk);
    // Null outside 0 .. count - 1; the object keeps ownership.
    QzStateChunk* GetChunk(int index);
    int GetChunkCount() const { return count_; }
    void SetGuid(QzGUID guid) { guid_ = guid; }
    QzGUID GetGuid() const { return guid_; }

    QZ_CLASSID GetClassID() override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

private:
    void FreeChunks();
    std::int32_t count_ = 0;
    QzStateChunk** chunks_ = nullptr;
    QzGUID guid_;
};

QzInterfaceObjectManager* CreateQzInterfaceObjectManager();
void DeleteQzInterfaceObjectManager(QzInterfaceObjectManager* object);

// Identifiers of its chunk.
inline constexpr std::uint32_t QZ_IOM_CHUNKS = 0x01234567;
inline constexpr std::uint32_t QZ_IOM_GUID = 0x87654321;
