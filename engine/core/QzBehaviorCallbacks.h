// The walk over the behaviors' callbacks for one engine event, shared by
// levels (scene launches, resets) and by saves.
#pragma once

#include <cstdint>

// Each behavior of class 8 exactly that has an owner, a bit of `mask` in
// its callback mask and a callback function gets `message`, the behavior
// and its callback argument (null unless `withArgument`), under the fault
// translator. A fault or a thrown text is reported for the behavior and the
// walk goes on with the next one.
void QzCallOwnedBehaviorCallbacks(int message, std::uint32_t mask, bool withArgument);
