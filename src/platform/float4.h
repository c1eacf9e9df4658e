// Four floats worked on at once, for the per-frame arithmetic that repeats over bones and limbs (a rider's
// four limbs bend in one pass). The compilers' own vector types: GCC and Clang turn them into SSE on a desktop
// and NEON on a phone with no intrinsics header and no target flag. Each lane is rounded as the same scalar
// expression would be, so four lanes give bit for bit what four scalar passes give (no fused multiply-add:
// the build targets no processor that has one by default).
#pragma once

#include <cmath>

namespace engine {

using Float4 = float __attribute__((vector_size(16)));
// A comparison's result: every bit set in a lane where it holds, none where it does not.
using Mask4 = int __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Float4 Splat4(float v) { return Float4{v, v, v, v}; }

// a where the mask is set, b elsewhere.
[[gnu::always_inline]] inline Float4 Select(Mask4 mask, Float4 a, Float4 b) {
  return __builtin_bit_cast(Float4, (__builtin_bit_cast(Mask4, a) & mask) | (__builtin_bit_cast(Mask4, b) & ~mask));
}

[[gnu::always_inline]] inline bool AnyLane(Mask4 mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

[[gnu::always_inline]] inline Float4 Abs4(Float4 v) {
  constexpr int kAllButSign = 0x7fffffff;
  return __builtin_bit_cast(Float4, __builtin_bit_cast(Mask4, v) & Mask4{kAllButSign, kAllButSign, kAllButSign, kAllButSign});
}

// Correctly rounded, as std::sqrt is.
[[gnu::always_inline]] inline Float4 Sqrt4(Float4 v) {
#if defined(__SSE__)
  return __builtin_ia32_sqrtps(v);
#else
  return Float4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

}  // namespace engine
