// What the copies through a copy context share: the target made on demand
// and dropped again when the copy fails, and the copy callback.
#pragma once

#include "Qz2/QzObject.h"

namespace qzcopy {

// Destroys the context's target when this copy made it, and clears it.
inline void DropCreated(QzCopyContext* context, bool created) {
    if (created && *context->target) {
        QzDestroyObject(*context->target);
        *context->target = nullptr;
    }
}

// Makes the context's target with `make` when it has none, then copies the
// base class's part with `copyBase`; a target made here is dropped again
// when that copy fails. `created` tells whether the target was made here.
template <class Make, class CopyBase>
QZERROR Begin(QzCopyContext* context, bool& created, Make make, CopyBase copyBase) {
    created = false;
    if (!context || !context->target) return QZERR_INVALIDPARAMETER;
    if (!*context->target) {
        *context->target = make();
        if (!*context->target) return QZERR_OUTOFMEMORY;
        created = true;
    }
    const QZERROR r = copyBase(context);
    if (r != QZ_OK) DropCreated(context, created);
    return r;
}

template <class Make, class CopyBase>
QZERROR Begin(QzCopyContext* context, Make make, CopyBase copyBase) {
    bool created = false;
    return Begin(context, created, make, copyBase);
}

// The context's callback, when it has one and the target is of class `cid`
// itself (not a derived one).
inline void Callback(QzObject* source, QzCopyContext* context, QzObject* target, QZ_CLASSID cid) {
    if (context->callback && target->GetClassID() == cid)
        context->callback(source, &context->firstFlags, &context->copyFlags, context->userData);
}

}  // namespace qzcopy
