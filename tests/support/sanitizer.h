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
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

// Closing the last window unloads the OpenGL driver and the libraries it brought, thread-local storage
// and all. LeakSanitizer's exit check still walks that storage and crashes on it, failing a test that
// passed. Called once a window is open, this keeps every library loaded so far loaded to the end.
inline void KeepLoadedLibrariesLoaded() {
#if defined(MOTORBIKE_ASAN)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && info->dlpi_name[0] != '\0') dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace testing_support
