// Whether the build runs under AddressSanitizer. The block pool
// (sys/blockpool.h) keeps nothing under it: each block is the heap's own, so
// that a record read after it went is still caught.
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
