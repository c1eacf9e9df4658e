// LeakSanitizer asks this hook at exit whether to run its check.
#include "support/sanitizer.h"

#include <atomic>

namespace {
std::atomic<bool> skipExitLeakCheck{false};
}  // namespace

namespace testing_support {
void SkipExitLeakCheck() { skipExitLeakCheck = true; }
}  // namespace testing_support

#if defined(MOTORBIKE_ASAN)
extern "C" int __lsan_is_turned_off() { return skipExitLeakCheck ? 1 : 0; }
#endif
