// The one result code the whole authoring application shares besides 0:
// a call given a null argument, or asked to act on something that is not
// there (no running action of that name, no window attached, no saved
// line), did nothing. Callers treat it as "nothing happened", not as a
// failure to report; stored habits and tests rely on the number.
#pragma once

namespace UIKResult {
enum : int {
    Ok = 0,
    NothingDone = -3,
};
}  // namespace UIKResult
