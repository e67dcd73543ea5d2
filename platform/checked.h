// 32-bit signed addition and multiplication: the result, or the overflow
// failure ("Runtime error 215", exit code 215) when it does not fit.
#pragma once

#include <cstdint>

#include "abend.h"

namespace platform {

inline int32_t add32(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_add_overflow(a, b, &r)) overflowfailure();
    return r;
}

inline int32_t mul32(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) overflowfailure();
    return r;
}

}  // namespace platform
