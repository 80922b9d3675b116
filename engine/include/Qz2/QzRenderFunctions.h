// The bound render engine's functions, typed: one slot per entry of the
// render engine's function list (Wy3D/Wy3DFunctions.h), filled by name when
// QzInit binds a render engine and null while none is bound.
//
// A render engine that lacks any of the listed functions is refused at
// binding, so every slot of a bound render engine is present; only
// WyDevice_FlushSprites may stay null and is tested where it is used.
#pragma once

#include <type_traits>
#include <utility>

#include "Qz2/QzRenderEngine.h"
#include "Wy3D/Wy3DFunctions.h"

// The bound table.
const Wy3DFunctionTable& QzRenderFunctions();

// Calls one slot of the bound table, as in
// QzRenderCall(&Wy3DFunctionTable::WyMoveable_SetParent, moveable, parent, 1).
// A bound render engine fills every slot, so a slot is null only while no
// render engine is bound: the call then does nothing and answers zero (or
// null), which is what the engine's objects answer without a render object.
// Each program keeps its own copies, as of every function of the headers.
template <class Slot, class... Args>
__attribute__((visibility("hidden"))) auto QzRenderCall(Slot Wy3DFunctionTable::*slot, Args&&... args) {
    const Slot call = QzRenderFunctions().*slot;
    using Result = decltype(call(std::forward<Args>(args)...));
    if constexpr (std::is_void_v<Result>) {
        if (call) call(std::forward<Args>(args)...);
    } else {
        return call ? call(std::forward<Args>(args)...) : Result{};
    }
}

// True while a render engine is bound. For the few callers whose answer
// without one is not the zero QzRenderCall gives (a refusal code, a search
// of the texture folders skipped).
bool QzRenderBound();

// The positions of the listed functions, in binding order, for looking
// through the table slot by slot.
enum QzRenderFunction : int {
#define QZ_RENDER_FUNCTION_ENUM(ret, name, params) QZRF_##name,
    WY3D_FUNCTIONS(QZ_RENDER_FUNCTION_ENUM)
#undef QZ_RENDER_FUNCTION_ENUM
        QZRF_COUNT
};
static_assert(QZRF_COUNT == kWy3DFunctionCount);

// The slot at a position as an untyped address (null for a bad position),
// and the name bound to it.
void* QzGetRenderFunction(QzRenderFunction which);
const char* QzGetRenderFunctionName(QzRenderFunction which);
