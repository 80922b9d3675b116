// The 3D entity that shows a mesh, with one word of object flags of its
// own (kept, copied and saved, interpreted by nobody in the suite). Body
// parts of characters derive from it.
#pragma once

#include <cstdint>

#include "Qz2/Qz3dEntity.h"

// Identifier of the 3D object's part of a state chunk.
enum : std::uint32_t {
    QZ3DOBJECT_CHUNK_FLAGS = 0x400000,
};

class Qz3dObject : public Qz3dEntity {
public:
    explicit Qz3dObject(const char* name = nullptr);
    ~Qz3dObject() override;

    QZ_CLASSID GetClassID() override { return QZCID_3DOBJECT; }
    int Notify(int kind, QZ_ID id, int arg) override;
    QZERROR Copy(QzCopyContext* context) override;
    QZERROR CreateCopy(char* name, QzObject** target) override;
    QzStateChunk* SaveState(std::uint32_t flags) override;
    QZERROR ReadState(QzStateChunk* chunk) override;
    QzStateChunk* Save(QzFile* file, std::uint32_t flags) override;
    QZERROR Load(QzStateChunk* chunk) override;

    void Set3dObjectFlags(std::uint32_t flags) { objectFlags_ = flags; }
    std::uint32_t Get3dObjectFlags() const { return objectFlags_; }

private:
    std::uint32_t objectFlags_ = 0;
};

// Null when memory runs out.
Qz3dObject* CreateQz3dObject(const char* name);
