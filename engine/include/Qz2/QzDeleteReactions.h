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
