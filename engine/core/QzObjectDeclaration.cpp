// Object declarations registered by behavior DLLs.
#include <cstdlib>
#include <cstring>
#include <new>

#include "Qz2/QzBehaviorPrototype.h"
#include "Qz2/QzClassTable.h"
#include "Qz2/QzDeleteReactions.h"
#include "Qz2/QzDll.h"

namespace {
// The copy includes the terminating zero and comes from malloc, so it must be released with free.
// Null if the allocation fails; `text` itself must not be null.
char* Dup(const char* text) {
    std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
}  // namespace

static const bool kDeclarationDeleteReactions = QzDeclareDeleteReactions(typeid(QzObjectDeclaration), {});

QzObjectDeclaration::QzObjectDeclaration(const char* name) : QzObject(name) {}

QzObjectDeclaration::~QzObjectDeclaration() {
    std::free(description_);
    std::free(author_);
    std::free(category_);
}

QzObjectDeclaration* CreateQzObjectDeclaration(const char* name) {
    // A failed allocation gives null instead of throwing.
    return new (std::nothrow) QzObjectDeclaration(name);
}

void QzObjectDeclaration::SetDescription(const char* text) {
    std::free(description_);
    // Null and "" both leave the field null.
    description_ = (text && *text) ? Dup(text) : nullptr;
}

void QzObjectDeclaration::SetAuthorName(const char* text) {
    std::free(author_);
    author_ = (text && *text) ? Dup(text) : nullptr;
}

void QzObjectDeclaration::SetCategory(const char* text) {
    std::free(category_);
    // Unlike the description and author, an empty string is kept here as a one-byte copy; only
    // null clears the category.
    category_ = text ? Dup(text) : nullptr;
}

// The three strings go through their setters, so each declaration owns separate copies; sharing
// the pointers would make both destructors free them.
void QzObjectDeclaration::TakeFieldsOf(QzObjectDeclaration* o) {
    guid_ = o->guid_;
    prototype_ = o->prototype_;
    compatibleClass_ = o->compatibleClass_;
    creation_ = o->creation_;
    version_ = o->version_;
    SetDescription(o->description_);
    type_ = o->type_;
    icon_ = o->icon_;
    authorGuid_ = o->authorGuid_;
    SetAuthorName(o->author_);
    dllIndex_ = o->dllIndex_;
    SetCategory(o->category_);
    lock_ = o->lock_;
}

void QzObjectDeclaration::SetPrototype(QzBehaviorPrototype* prototype) {
    // Held as an ID, with 0 for none, so GetPrototype looks the object up anew on each call.
    prototype_ = prototype ? prototype->GetID() : 0;
}

QzBehaviorPrototype* QzObjectDeclaration::GetPrototype() const {
    QzObject* o = QzGetObject(prototype_);
    // The class is checked before the cast, since the ID alone does not prove the type.
    return o && QzIsChildClassOf(o, QZCID_BEHAVIORPROTOTYPE) ? static_cast<QzBehaviorPrototype*>(o) : nullptr;
}
