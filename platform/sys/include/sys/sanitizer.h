// Whether the build runs under AddressSanitizer. Containers that keep their
// own pools of small records hand each record to the heap on its own under
// it instead, so that a record read after it went is still caught.
#pragma once

namespace sys {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

}  // namespace sys
