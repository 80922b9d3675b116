// Building blocks for the schematic editing tests: one that lets its
// inputs, outputs and parameters be removed, two versions of one block
// whose newer version renames, reorders and adds pins, and two blocks for
// 3D entities, one of them able to work on a target.
#include "Qz2/QzBehavior.h"
#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzDll.h"
#include "Qz2/QzObjectArray.h"
#include "Qz2/QzParameterManager.h"
#include "editblocks/EditBlocks.h"

namespace {

// Parameter type for Gain in both Versioned blocks, so that pin keeps its type from one version to
// the next.
constexpr QzGUID kFloat{0x47884C3F, 0x432C2C20};
constexpr QzGUID kAuthor{0x6B1D0C00, 0x2E55A0FF};

// Shared by all five prototypes. It reads no parameters and touches only input 0 and output 0, so
// a block using it needs to declare at least those two.
int Idle(QzBehavior* b, int) {
    // Switches the input off once seen, so this activation does not carry over to a later call.
    if (b->IsInputActive(0)) b->ActivateInput(0, 0);
    b->ActivateOutput(0, 1);
    return 0;
}

// Writes to out only on success; if creation fails, the caller's pointer is left as it was.
QZERROR MakeFlexible(QzObject** out) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("Flexible");
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInput("In");
    p->DeclareOutput("Out");
    p->DeclareInParameter("A", QZPARAM_INTEGER, "0");
    p->DeclareOutParameter("R", QZPARAM_INTEGER, "0");
    p->SetFunction(&Idle);
    // OR keeps the default flags; no other block here names these four extra bits.
    p->SetBehaviorFlags(QZBEHAVIOR_DEFAULTFLAGS | 0x80 | 0x100 | 0x200 | 0x400);
    *out = p;
    return QZ_OK;
}

QZERROR MakeVersioned1(QzObject** out) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("Versioned");
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInput("In");
    p->DeclareOutput("Out");
    // Declaration order gives the positions: Value 0, Gain 1, Extra 2. The editing tests' second
    // version differs from this in both names and order.
    p->DeclareInParameter("Value", QZPARAM_INTEGER, "0");
    p->DeclareInParameter("Gain", kFloat, "1");
    p->DeclareInParameter("Extra", QZPARAM_INTEGER, "0");
    p->DeclareOutParameter("Result", QZPARAM_INTEGER, "0");
    p->SetFunction(&Idle);
    p->SetBehaviorFlags(QZBEHAVIOR_DEFAULTFLAGS);
    *out = p;
    return QZ_OK;
}

QZERROR MakeVersioned2(QzObject** out) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype("Versioned 2");
    if (!p) return QZERR_OUTOFMEMORY;
    p->DeclareInput("In");
    // Declared after In, so In stays at input 0, the one Idle checks.
    p->DeclareInput("Reset");
    p->DeclareOutput("Out");
    // Positions are now Amount 0, Offset 1, Gain 2. Gain has moved from 1 to 2, so pairing by
    // position would match the old float Gain with the integer Offset, while pairing by name finds
    // only Gain.
    p->DeclareInParameter("Amount", QZPARAM_INTEGER, "0");
    p->DeclareInParameter("Offset", QZPARAM_INTEGER, "0");
    p->DeclareInParameter("Gain", kFloat, "1");
    p->DeclareOutParameter("Done", QZPARAM_INTEGER, "0");
    p->SetFunction(&Idle);
    p->SetBehaviorFlags(QZBEHAVIOR_DEFAULTFLAGS);
    *out = p;
    return QZ_OK;
}

// A block for 3D entities with one input and one output.
QzBehaviorPrototype* ForEntities(const char* name, QZ_BEHAVIOR_FLAGS flags) {
    QzBehaviorPrototype* p = CreateQzBehaviorPrototype(name);
    if (!p) return nullptr;
    p->DeclareInput("In");
    p->DeclareOutput("Out");
    p->SetFunction(&Idle);
    p->SetBehaviorFlags(flags);
    return p;
}

QZERROR MakeAimed(QzObject** out) {
    *out = ForEntities("Aimed", QZBEHAVIOR_DEFAULTFLAGS | QZBEHAVIOR_TARGETABLE);
    // On failure out has already been set to null, unlike in the three makers above.
    return *out ? QZ_OK : QZERR_OUTOFMEMORY;
}

QZERROR MakePlaced(QzObject** out) {
    *out = ForEntities("Placed", QZBEHAVIOR_DEFAULTFLAGS);
    return *out ? QZ_OK : QZERR_OUTOFMEMORY;
}

// Only stores fn in the declaration; no prototype is built here.
void Declare(QzObjectArray* list, const char* name, QzGUID guid, QzCreationFunction fn,
             QZ_CLASSID appliesTo = QZCID_BEOBJECT) {
    QzObjectDeclaration* d = CreateQzObjectDeclaration(name);
    // A failed declaration is skipped silently, and the remaining blocks are still registered.
    if (!d) return;
    d->SetType(QZDECLARATION_PROTOTYPE);
    d->SetGuid(guid);
    d->SetDescription(name);
    d->SetCategory("Tests");
    d->SetAuthorGuid(kAuthor);
    d->SetAuthorName("Zelk");
    // Same number for every block, so Versioned and Versioned 2 differ by GUID and name, not by
    // this value.
    d->SetVersion(0x00010000);
    d->SetCompatibleClassId(appliesTo);
    d->SetCreationFunction(fn);
    list->InsertRear(d);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int RegisterZELKExtensionsTypes() { return 0; }

extern "C" __attribute__((visibility("default"))) void RegisterZELKExtensions(QzObjectArray* list) {
    if (!list) return;
    Declare(list, "Flexible", editblocks::kFlexible, &MakeFlexible);
    Declare(list, "Versioned", editblocks::kVersioned, &MakeVersioned1);
    Declare(list, "Versioned 2", editblocks::kVersioned2, &MakeVersioned2);
    // Overrides the default QZCID_BEOBJECT to limit the block to 3D entities.
    Declare(list, "Aimed", editblocks::kAimed, &MakeAimed, QZCID_3DENTITY);
    Declare(list, "Placed", editblocks::kPlaced, &MakePlaced, QZCID_3DENTITY);
}
