#include "board/vectorstate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zelmora {

#if defined(__x86_64__) || defined(__i386__)
namespace {
__attribute__((target("avx"))) void ZeroUpper() {
  _mm256_zeroupper();
}
}  // namespace

void ClearUpperVectorState() {
  // Asked once: whether the processor has the instruction and the system keeps the state.
  static const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  if (avx) ZeroUpper();
}
#else
void ClearUpperVectorState() {}
#endif

}  // namespace zelmora
