// The 3D object: a 3D entity with one word of object flags.
#include "Qz2/Qz3dObject.h"

#include <new>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzFile.h"
#include "Qz2/QzStateChunk.h"
#include "scene/QzCopySupport.h"

namespace {

// Extends the 3D entity with one dword, objectFlags_, and carries it through copies, state chunks
// and files. The overrides run the Qz3dEntity version first and then deal with the flags alone, so
// a failed entity step ends the call before the flags are touched in a copy or written to a chunk.
// A static factory object registers the creation function under QZCID_3DOBJECT while the program's
// static objects are being built.
QzObject* NewObject() { return CreateQz3dObject(nullptr); }
struct ObjectFactory {
    ObjectFactory() { QzRegisterObjectFactory(QZCID_3DOBJECT, &NewObject); }
} objectFactory;

}  // namespace

Qz3dObject* CreateQz3dObject(const char* name) { return new (std::nothrow) Qz3dObject(name); }

Qz3dObject::Qz3dObject(const char* name) : Qz3dEntity(name) {}

Qz3dObject::~Qz3dObject() = default;

static const bool k3dObjectDeleteReactions =
    QzDeclareDeleteReactions(typeid(Qz3dObject), Qz3dEntity::kEntityDeletions, Qz3dEntity::kEntityHeldDeletions);

int Qz3dObject::Notify(int kind, QZ_ID id, int arg) {
    const int answer = Qz3dEntity::Notify(kind, id, arg);
    // Four bytes are added for the flags dword; for other kinds the entity's answer passes through
    // unchanged.
    return kind == QZNOTIFY_GETSIZE ? answer + 4 : answer;
}

QZERROR Qz3dObject::Copy(QzCopyContext* context) {
    const QZERROR r = qzcopy::Begin(
        context, [] { return CreateQz3dObject(nullptr); }, [this](QzCopyContext* c) { return Qz3dEntity::Copy(c); });
    if (r != QZ_OK) return r;
    QzObject* target = *context->target;
    // A target of an unrelated class has received the entity part and that counts as success. The
    // test also guards the cast below.
    if (!target || !QzIsChildClassOf(target, QZCID_3DOBJECT)) return QZ_OK;
    qzcopy::Callback(this, context, target, QZCID_3DOBJECT);
    static_cast<Qz3dObject*>(target)->objectFlags_ = objectFlags_;
    return QZ_OK;
}

QZERROR Qz3dObject::CreateCopy(char* name, QzObject** out) {
    if (QZERROR r = PrepareCopyTarget(out, QZCID_3DOBJECT, [&] { return CreateQz3dObject(name); }); r != QZ_OK)
        return r;
    const QZERROR r = Qz3dEntity::CreateCopy(name, out);
    if (r != QZ_OK) return r;
    static_cast<Qz3dObject*>(*out)->objectFlags_ = objectFlags_;
    return QZ_OK;
}

QzStateChunk* Qz3dObject::SaveState(std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_3DOBJECT, Qz3dEntity::SaveState(flags));
    if (!c) return nullptr;
    if (flags & QZ3DOBJECT_CHUNK_FLAGS) {
        c->WriteIdentifier(QZ3DOBJECT_CHUNK_FLAGS);
        c->WriteDword(objectFlags_);
    }
    // A derived class such as the body part reaches this through its own SaveState and still has
    // blocks to write, so the chunk may close here just for an exact 3D object.
    c->CloseIfExactClass(GetClassID());
    return c;
}

QzStateChunk* Qz3dObject::Save(QzFile* file, std::uint32_t flags) {
    QzStateChunk* c = QzStartDerivedChunk(QZCID_3DOBJECT, Qz3dEntity::Save(file, flags));
    if (!c) return nullptr;
    // Unlike SaveState, the flags block is written whatever the caller's mask says.
    c->WriteIdentifier(QZ3DOBJECT_CHUNK_FLAGS);
    c->WriteDword(objectFlags_);
    c->CloseIfExactClass(GetClassID());
    return c;
}

QZERROR Qz3dObject::ReadState(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::ReadState(chunk);
    // Without the block, the object keeps the flags it already had.
    if (chunk->SeekIdentifier(QZ3DOBJECT_CHUNK_FLAGS)) objectFlags_ = chunk->ReadDword();
    return QZ_OK;
}

QZERROR Qz3dObject::Load(QzStateChunk* chunk) {
    if (!chunk) return QZERR_INVALIDPARAMETER;
    Qz3dEntity::Load(chunk);
    if (chunk->SeekIdentifier(QZ3DOBJECT_CHUNK_FLAGS)) objectFlags_ = chunk->ReadDword();
    return QZ_OK;
}
