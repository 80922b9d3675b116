// The engine's duplicate-name check for an object the import is about to
// create, asked only when the load flags ask for it.
#pragma once

#include <cstdint>
#include <cstring>

#include "Qz2/QzClassTable.h"
#include "Qz2/QzObject.h"
#include "Qz2/QzPlugin.h"
#include "Reader3DS.h"

class Unicity3DS {
public:
    Unicity3DS(const char* name, QZ_CLASSID cid, std::uint32_t flags) {
        std::size_t n = name ? strnlen(name, sizeof name_ - 1) : 0;
        if (n) std::memcpy(name_, name, n);
        name_[n] = 0;
        if (flags & kLoad3DSCheckNames) {
            answer_ = QzLoadVerifyObjectUnicity(name_, cid, newName_, &existing_);
            newName_[sizeof newName_ - 1] = 0;
        }
    }

    // 0 creates under the name, 2 under the new name; 3 hands back the
    // existing object; any other answer makes nothing.
    QZ_LOADMODE Answer() const { return answer_; }
    bool Creates() const { return answer_ == QZLOADMODE_LOAD || answer_ == QZLOADMODE_RENAME; }
    bool Renamed() const { return answer_ == QZLOADMODE_RENAME && newName_[0]; }
    bool UsesExisting() const { return answer_ == QZLOADMODE_USECURRENT; }
    // The name to create the object under.
    char* Name() { return Renamed() ? newName_ : name_; }
    // The existing object handed back, when it is of the class asked for.
    QzObject* Existing(QZ_CLASSID cid) const {
        return UsesExisting() && existing_ && QzIsChildClassOf(existing_, cid) ? existing_ : nullptr;
    }

private:
    char name_[512] = {};
    // The engine writes the name and up to seven more characters here.
    char newName_[512] = {};
    QzObject* existing_ = nullptr;
    QZ_LOADMODE answer_ = QZLOADMODE_LOAD;
};
