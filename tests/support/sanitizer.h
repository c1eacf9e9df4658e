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

namespace testing_support {

// Called once a window is open: the process skips LeakSanitizer's exit check. In a process that drew with
// Mesa's llvmpipe, that check can crash walking the driver's thread-local storage (whether the driver is
// still loaded or not), failing a test that passed. A GL test leaves its own allocations out of the check
// anyway (see render_gl_fixture.h), and under ctest every other test runs in a process of its own, with it.
void SkipExitLeakCheck();

}  // namespace testing_support
