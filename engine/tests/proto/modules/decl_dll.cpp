// A behavior DLL for the registry tests: one prototype declaration whose
// name, GUID and version come from the build, with or without a types
// entry and the extensions entry.
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"

#ifdef DECL_WITNESS
#include <cstdlib>
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef DECL_NO_EXTENSIONS
namespace {
QZERROR Make(QzObject** out) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype(DECL_NAME);
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInput("In");
    *out = p;
    return QZ_OK;
}
}  // namespace
#endif

#ifdef DECL_TYPES
EXPORT int RegisterZELKExtensionsTypes() { return DECL_TYPES; }
#endif

#ifndef DECL_NO_EXTENSIONS
EXPORT void RegisterZELKExtensions(QzObjectArray* list) {
    QzObjectDeclaration* d = CreateQzObjectDeclaration(DECL_NAME);
    d->SetType(QZDECLARATION_PROTOTYPE);
    d->SetGuid(QzGUID{DECL_GUID1, DECL_GUID2});
    d->SetVersion(DECL_VERSION);
    d->SetCompatibleClassId(QZCID_BEOBJECT);
    d->SetDescription(DECL_NAME " block");
    d->SetCreationFunction(&Make);
    list->InsertRear(d);
    // A declaration of another type is kept out of the prototype list.
    QzObjectDeclaration* other = CreateQzObjectDeclaration("Other");
    other->SetType(1);
    other->SetGuid(QzGUID{0xEE, DECL_GUID2});
    list->InsertRear(other);
}
#endif

#ifdef DECL_WITNESS
namespace {
// Tells the tests whether the library is loaded: its statics live from the
// load to the unload.
struct UnloadWitness {
    UnloadWitness() { setenv(DECL_WITNESS, "loaded", 1); }
    ~UnloadWitness() { setenv(DECL_WITNESS, "unloaded", 1); }
} gWitness;
}  // namespace
#endif
