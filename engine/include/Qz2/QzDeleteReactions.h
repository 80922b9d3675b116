// What a C++ class's Notify does with deletions. The object manager sends a
// deletion only to the objects whose class acts on deletions of the deleted
// object's class, so a deletion costs the objects that care about it rather
// than every object alive.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <typeinfo>

#include "Qz2/QzTypes.h"

// A set of built-in classes (0 to QZCID_LASTBUILTIN), each an exact class:
// a class derived from a member is not a member.
class QzClassSet {
public:
    constexpr QzClassSet() = default;
    constexpr QzClassSet(std::initializer_list<QZ_CLASSID> classes) {
        for (QZ_CLASSID cid : classes)
            if (cid >= 0 && cid <= QZCID_LASTBUILTIN) bits_ |= std::uint64_t{1} << cid;
    }
    constexpr QzClassSet operator|(QzClassSet other) const {
        QzClassSet both;
        both.bits_ = bits_ | other.bits_;
        return both;
    }
    constexpr bool Has(QZ_CLASSID cid) const {
        return cid >= 0 && cid <= QZCID_LASTBUILTIN && (bits_ >> cid & 1u) != 0;
    }
    constexpr bool Empty() const { return bits_ == 0; }
    // The classes of this set that are not in `other`.
    constexpr QzClassSet Without(QzClassSet other) const {
        QzClassSet rest;
        rest.bits_ = bits_ & ~other.bits_;
        return rest;
    }
    // Every built-in class.
    static constexpr QzClassSet All() {
        QzClassSet all;
        all.bits_ = QZCID_LASTBUILTIN >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (QZCID_LASTBUILTIN + 1)) - 1;
        return all;
    }

private:
    std::uint64_t bits_ = 0;
};

// Declares the classes of deleted objects on which the Notify of `type`
// (the object's most derived C++ class) acts, while the deleted object is
// still alive. A class never declared, or declared inside an unnamed
// namespace, is sent every deletion; so is every object while the deleted
// one is gone or is of a class outside the built-in ones. Answers true, so
// that a declaration can initialise a static.
bool QzDeclareDeleteReactions(const std::type_info& type, QzClassSet deletedClasses);

// Declares that the Notify of `type` acts on the deletion of an object only
// when it holds that object's id, or is that object. Such an object is sent
// a deletion only when it told the object manager that it holds the deleted
// id (QzNoteHeld, QzHeldId, QzObjectArray::HeldBy), so that deleting one of
// many blocks costs the few objects that refer to it. An id an object no
// longer holds may stay noted: the deletion then reaches it and does
// nothing. Answers true.
bool QzDeclareDeleteReactionsByHolding(const std::type_info& type);

// Declares that the Notify of `type` acts on deletions of `deletedClasses`
// as QzDeclareDeleteReactions says, and on those of `heldClasses` only of an
// object it holds (noted as for QzDeclareDeleteReactionsByHolding), so that
// an entity with a script hears the deletion of that script and not of
// every behavior of the composition. Answers true.
bool QzDeclareDeleteReactions(const std::type_info& type, QzClassSet deletedClasses, QzClassSet heldClasses);

// Tells the object manager that the object `holder` holds the id `held`
// (nothing when either is 0).
void QzNoteHeld(QZ_ID holder, QZ_ID held);

// An id field whose deletion its object acts on: setting it notes the
// holding, so that no assignment can forget to.
class QzHeldId {
public:
    QzHeldId() = default;
    QzHeldId(const QzHeldId&) = delete;
    QzHeldId& operator=(const QzHeldId&) = delete;
    operator QZ_ID() const { return id_; }
    void Set(QZ_ID holder, QZ_ID id) {
        id_ = id;
        QzNoteHeld(holder, id);
    }
    void Clear() { id_ = 0; }

private:
    QZ_ID id_ = 0;
};
