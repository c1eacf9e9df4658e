// MOTORBIKE_ASAN is defined when the build runs under AddressSanitizer: GCC says so one way, Clang another.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define MOTORBIKE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOTORBIKE_ASAN 1
#endif
#endif

#if defined(MOTORBIKE_ASAN)
#include <sanitizer/lsan_interface.h>
#endif
