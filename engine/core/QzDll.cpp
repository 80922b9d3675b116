// Behavior DLL registry: loading, declarations, duplicate GUIDs and the
// prototypes created on demand.
#include "Qz2/QzDll.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzEngine.h"
#include "Qz2/QzObjectArray.h"
#include "core/QzKernelPrivate.h"
#include "sys/module.h"

namespace {

// The registered behavior libraries, in registration order. Made on first
// use and never destroyed: the library's end may still unload them.
std::vector<QzDllDesc>& Dlls() {
    // The pointer is set once and the vector is never deleted, so the records can still be reached
    // while other statics are being destroyed.
    static auto* dlls = new std::vector<QzDllDesc>;
    return *dlls;
}
// Constant-initialised pointer: the list is made on first use so that no
// static constructor order matters.
QzObjectArray* gDeclarations = nullptr;

// Every reader goes through here except QzEmptyObjectDeclarations, which must not create a list
// just to clear it.
QzObjectArray* Declarations() {
    if (!gDeclarations) gDeclarations = new QzObjectArray();
    return gDeclarations;
}

// Behavior libraries are ".dll" in content and ".so" on this system.
bool HasLibraryExtension(const char* path) {
    // The dot is looked for only after the last separator of either kind, so a folder such as
    // "pack.dll/readme" does not pass as a library.
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    if (back && (!slash || back > slash)) slash = back;
    const char* dot = std::strrchr(slash ? slash : path, '.');
    return dot && (strcasecmp(dot, ".dll") == 0 || strcasecmp(dot, ".so") == 0);
}

// The file name without folder and extension, for the console message.
void BareName(const char* path, char* out, std::size_t size) {
    // Cuts at the last dot only: "libs/Foo.v2.dll" gives "Foo.v2". A name too long for the buffer
    // is shortened first.
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') start = p + 1;
    std::snprintf(out, size, "%s", start);
    if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

// Gives null when the library does not export the name, so callers test the result before calling
// it.
template <typename F>
F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// The pointer holds only until the registry next grows, because the vector may move its records.
// Running out of memory gives null, which the caller turns into an error code.
QzDllDesc* AppendRecord() {
    try {
        return &Dlls().emplace_back();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Message(const char* text) { QzOutputToConsole(text, 1); }

}  // namespace

// The result of each registration is dropped, so one refused library does not stop the rest of the
// folder.
QZERROR QzParseDll(const char* folder) {
    if (!folder) return QZERR_INVALIDPARAMETER;
    QzFileFinder finder(folder, "*.dll", 1);
    while (char* path = finder.Next()) QzRegisterDll(path);
    return QZ_OK;
}

QZERROR QzRegisterDll(const char* path) {
    if (!path || !HasLibraryExtension(path)) return QZERR_INVALIDPARAMETER;
    // The record holds 256 characters: a longer path is refused, not cut.
    if (std::strlen(path) >= sizeof(QzDllDesc::path)) return QZERR_INVALIDPARAMETER;
    // Paths compare as text without regard to case. Two different spellings of one location count
    // as two libraries.
    for (const QzDllDesc& r : Dlls())
        if (strcasecmp(r.path, path) == 0) return QZERR_DLLALREADYREGISTERED;
    HMODULE module = LoadLibraryA(path);
    if (!module) {
        char name[256];
        char text[320];
        BareName(path, name, sizeof name);
        std::snprintf(text, sizeof text, "Error Registring Behavior Dll:%s", name);
        QzOutputToConsole(text, 0);
        return QZERR_INVALIDPARAMETER;
    }
    // Only the answer 1 asks for the library to stay loaded. Any other answer, or a missing
    // function, lets it be freed once its declarations are read.
    int keep = 0;
    if (auto types = Entry<QzRegisterTypesFunction>(module, "RegisterZELKExtensionsTypes")) keep = types() == 1;
    auto extensions = Entry<QzRegisterExtensionsFunction>(module, "RegisterZELKExtensions");
    if (!extensions) {
        // Nothing of it is recorded, so nothing would ever free it.
        if (!keep) FreeLibrary(module);
        return QZERR_INVALIDPARAMETER;
    }
    QzDllDesc* record = AppendRecord();
    if (!record) {
        if (!keep) FreeLibrary(module);
        return QZERR_OUTOFMEMORY;
    }
    // The index is kept because it outlives the record pointer and ties each declaration to its
    // library through SetDllIndex.
    int index = static_cast<int>(Dlls().size()) - 1;
    record->module = module;
    record->loaded = keep;
    std::snprintf(record->path, sizeof record->path, "%s", path);
    QzObjectArray* list = Declarations();
    record->firstDeclaration = list->GetCount();

    // The library fills a list of its own, so that each declaration can be checked for a duplicate
    // GUID before it joins the shared one.
    QzObjectArray declared;
    extensions(&declared);
    int count = declared.GetCount();
    for (int i = 0; i < count; ++i) {
        QzObject* o = declared.Seek(i);
        if (!o || o->GetClassID() != QZCID_OBJECTDECLARATION) continue;
        auto* d = static_cast<QzObjectDeclaration*>(o);
        d->SetDllIndex(index);
        if (d->GetType() != QZDECLARATION_PROTOTYPE) continue;
        QzObjectDeclaration* old = QzGetObjectDeclarationFromGuid(d->GetGuid());
        if (!old) {
            list->InsertRear(d);
            continue;
        }
        // The library may list one object twice. The second time the lookup finds that same
        // object, which must not be deleted as its own duplicate.
        if (old == d) continue;
        // With different names the older declaration stays. With the same name and version the
        // newcomer is ignored; with a higher version its fields move into the old object, so
        // pointers to that object stay good. The text is built before the newcomer is deleted, as
        // its name may belong to it.
        const char* newName = d->GetName() ? d->GetName() : "";
        const char* oldName = old->GetName() ? old->GetName() : "";
        char text[1100];
        if (std::strcmp(newName, oldName) != 0) {
            std::snprintf(text, sizeof text,
                          "Warning Duplicate GUID:\n Ignoring %s declaration (%s has already been registred with "
                          "this GUID)",
                          newName, oldName);
        } else if (old->GetVersion() == d->GetVersion()) {
            std::snprintf(text, sizeof text, "Ignoring Duplicate GUID: %s", newName);
        } else {
            if (old->GetVersion() < d->GetVersion()) old->TakeFieldsOf(d);
            std::snprintf(text, sizeof text, "Duplicate GUID found : %s \n=> Newest version kept", newName);
        }
        Message(text);
        QzDeleteObject(d);
    }
    // Fetched again because the library's code ran in between and may have registered others,
    // which can move the records.
    record = &Dlls()[static_cast<std::size_t>(index)];
    // The end is exclusive: a library adding 3 declarations to a list of 10 records 10 and 13. If
    // all were duplicates, both numbers are equal.
    record->endDeclaration = list->GetCount();
    // The record keeps its path, from which QzGetPrototypeFromGuid loads the library again when it
    // is needed.
    if (!record->loaded) {
        FreeLibrary(static_cast<HMODULE>(record->module));
        record->module = nullptr;
    }
    return QZ_OK;
}

// The pointer goes stale as soon as another library is registered or the registry is emptied.
QzDllDesc* QzGetDllList() { return Dlls().empty() ? nullptr : Dlls().data(); }
int QzGetDllCount() { return static_cast<int>(Dlls().size()); }
QzDllDesc* QzGetDllDescription(int index) {
    return (index >= 0 && index < QzGetDllCount()) ? &Dlls()[static_cast<std::size_t>(index)] : nullptr;
}

// Walks with the shared list's own cursor, so calling it inside another cursor walk over that list
// would move the outer walk's position.
QzObjectDeclaration* QzGetObjectDeclarationFromGuid(QzGUID guid) {
    QzObjectArray* list = Declarations();
    for (list->Reset(); !list->EndOfList(); list->Next()) {
        auto* d = static_cast<QzObjectDeclaration*>(list->GetData());
        if (d && d->GetGuid() == guid) return d;
    }
    return nullptr;
}

// Creates the prototype on the first request and returns the stored one afterwards. Null means an
// unknown GUID, a library that cannot be loaded, or a creation that failed.
QzBehaviorPrototype* QzGetPrototypeFromGuid(QzGUID guid) {
    QzObjectDeclaration* d = QzGetObjectDeclarationFromGuid(guid);
    if (!d) return nullptr;
    QzDllDesc* dll = QzGetDllDescription(d->GetDllIndex());
    if (!dll) return nullptr;
    if (d->GetPrototype()) return d->GetPrototype();
    // From here on the library stays loaded, because the creation function and the prototype's
    // code live in it.
    if (!dll->loaded || !dll->module) {
        HMODULE module = LoadLibraryA(dll->path);
        if (!module) return nullptr;
        dll->module = module;
        dll->loaded = 1;
    }
    // The library is asked for its declarations again, since a function address noted before it
    // was unloaded need not hold after the new load.
    auto extensions = Entry<QzRegisterExtensionsFunction>(static_cast<HMODULE>(dll->module), "RegisterZELKExtensions");
    if (!extensions) return nullptr;
    {
        auto* temporary = new (std::nothrow) QzObjectArray();
        if (!temporary) return nullptr;
        extensions(temporary);
        // A library that no longer declares this GUID keeps no function.
        QzCreationFunction creation = nullptr;
        for (temporary->Reset(); !temporary->EndOfList(); temporary->Next()) {
            QzObject* o = temporary->GetData();
            if (o && o->GetClassID() == QZCID_OBJECTDECLARATION &&
                static_cast<QzObjectDeclaration*>(o)->GetGuid() == guid)
                creation = static_cast<QzObjectDeclaration*>(o)->GetCreationFunction();
        }
        d->SetCreationFunction(creation);
        // The ID is taken and the entry removed before the object is destroyed, so the list never
        // holds a destroyed entry.
        while (!temporary->ListEmpty()) {
            temporary->Reset();
            QZ_ID id = temporary->GetDataId();
            temporary->RemoveFront();
            QzDestroyObjectAndFreeID(id);
        }
        delete temporary;
    }
    QzCreationFunction creation = d->GetCreationFunction();
    if (!creation) return nullptr;
    QzObject* made = nullptr;
    // A result of 0 means success, but the object pointer is checked as well.
    if (creation(&made) != 0 || !made) return nullptr;
    if (!QzIsChildClassOf(made, QZCID_BEHAVIORPROTOTYPE)) return nullptr;
    auto* prototype = static_cast<QzBehaviorPrototype*>(made);
    // Stored so that the next request returns at the check above without loading or creating
    // anything.
    d->SetPrototype(prototype);
    prototype->SetGuid(d->GetGuid());
    prototype->SetApplyToClassID(d->GetCompatibleClassId());
    return prototype;
}

// The cast relies on the list holding declarations only; QzRegisterDll checks the class ID before
// it inserts one.
QzObjectDeclaration* QzGetPrototypeDeclaration(int index) {
    QzObject* o = Declarations()->Seek(index);
    return static_cast<QzObjectDeclaration*>(o);
}
QzObjectArray* QzGetPrototypeDeclarationList() { return Declarations(); }
int QzGetPrototypeDeclarationCount() { return Declarations()->GetCount(); }

QzGUID QzGetPrototypeDeclarationGuid(int index) {
    QzObjectDeclaration* d = QzGetPrototypeDeclaration(index);
    return d ? d->GetGuid() : QzGUID{};
}

// A loaded library only has its type function called again. One that is not loaded is opened for
// the call and stays open only if it answers 1.
void RegisterDllTypesAgain() {
    for (QzDllDesc& r : Dlls()) {
        HMODULE module = r.loaded ? static_cast<HMODULE>(r.module) : LoadLibraryA(r.path);
        if (!module) continue;
        int keep = 0;
        if (auto types = Entry<QzRegisterTypesFunction>(module, "RegisterZELKExtensionsTypes")) keep = types() == 1;
        if (r.loaded) continue;
        if (keep) {
            r.loaded = 1;
            r.module = module;
        } else {
            FreeLibrary(module);
        }
    }
}

// ---- engine lifecycle hooks ----

void QzUnloadBehaviorDlls() {
    // Declarations still carry their library index afterwards. QzGetDllDescription answers null
    // for an index out of range, so requests for new prototypes then fail cleanly.
    for (QzDllDesc& r : Dlls())
        if (r.loaded && r.module) FreeLibrary(static_cast<HMODULE>(r.module));
    Dlls().clear();
    Dlls().shrink_to_fit();
}

void QzEmptyObjectDeclarations() {
    if (gDeclarations) gDeclarations->Clear();
}

// Drops the stored pointers without destroying the prototypes. The next request through
// QzGetPrototypeFromGuid creates a new one.
void QzForgetDeclarationPrototypes() {
    QzObjectArray* list = Declarations();
    for (list->Reset(); !list->EndOfList(); list->Next())
        if (auto* d = static_cast<QzObjectDeclaration*>(list->GetData())) d->SetPrototype(nullptr);
}

void QzReRegisterBehaviorDllTypes() { RegisterDllTypesAgain(); }
