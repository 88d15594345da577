/*
 * Asks the processor once; the function-local static keeps the answer.
 */
#include "platform/decoding/VectorExtensions.h"

namespace decoding {

bool HaveAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
#else
    return false;
#endif
}

}  // namespace decoding
