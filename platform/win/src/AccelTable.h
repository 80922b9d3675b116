// Accelerator tables behind HACCEL handles, shared by the resource loader
// (LoadAccelerators builds them from a module's RT_ACCELERATOR entries) and
// the menu code (CreateAcceleratorTable, CopyAcceleratorTable,
// DestroyAcceleratorTable and TranslateAccelerator).
//
// A table never changes once made, so readers get it as a shared, constant
// list and may keep it across calls that send messages.
#pragma once

#include <memory>
#include <vector>

#include "win/windef.h"

namespace winsys {

// One key of a table, as ACCEL holds it. fVirt: FVIRTKEY 0x01, FNOINVERT
// 0x02, FSHIFT 0x04, FCONTROL 0x08, FALT 0x10. key: a virtual-key code when
// FVIRTKEY is set, else a character code. cmd: the command id.
struct AccelKey {
    BYTE fVirt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
using AccelKeys = std::shared_ptr<const std::vector<AccelKey>>;

// A new table holding a copy of `keys`, the caller's until DestroyAccelTable.
// Null for an empty list.
HACCEL NewAccelTable(std::vector<AccelKey> keys);

// The keys of a live table in their order; null for a handle that is not one.
AccelKeys AccelTableKeys(HACCEL table);

// Frees a table made by NewAccelTable and answers true. A table that
// LoadAccelerators made belongs to its module, which frees it when it is
// unloaded: false, and the table stays. False for a handle that is not a table.
bool DestroyAccelTable(HACCEL table);

// ---- the resource loader's side ----

// The table made from the resource whose data starts at `source`: the same
// handle for every load of that resource while its module stays loaded.
// `build` gives the keys the first time.
HACCEL SharedAccelTable(const void* source, std::vector<AccelKey> (*build)(const void* source, DWORD size), DWORD size);

// Frees every table made from resources lying in [begin, end) (a module's
// resource data, when the module goes).
void DropAccelTablesIn(const void* begin, const void* end);

}  // namespace winsys
