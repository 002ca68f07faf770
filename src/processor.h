// What this processor offers beyond the baseline its code is built for,
// asked once per process: the fast forms of the report line and the fast
// stage are built for these instruction sets and run only where they exist.
#ifndef HEXCHECK_PROCESSOR_H_
#define HEXCHECK_PROCESSOR_H_

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define HEXCHECK_HAVE_SSSE3 1
#endif

namespace MainMod {

#if HEXCHECK_HAVE_SSSE3
inline bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

inline bool HasAvx2() {
#ifdef HEXCHECK_WITHOUT_AVX2
  // A build of the bench's own, that counts the SSSE3 forms where the processor has AVX2.
  return false;
#else
  // And what every processor with AVX2 has beside it, which its forms use too.
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("pclmul");
  return has;
#endif
}
#endif

}  // namespace MainMod

#endif  // HEXCHECK_PROCESSOR_H_
