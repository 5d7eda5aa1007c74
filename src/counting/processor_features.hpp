// SPDX-License-Identifier: MIT
// Which vector instructions the processor runs, for the scanners chosen when
// the program starts.
#ifndef TAZBEL_PROCESSOR_FEATURES_HPP
#define TAZBEL_PROCESSOR_FEATURES_HPP

#ifdef TAZBEL_X86_KERNELS

// The GNU C library asked the processor as the program started.  Asking
// again with cpuid, as the compiler's checks do in a constructor of their
// own, traps to the hypervisor at every cpuid on a virtual machine, which
// shows in the start-up time.
#if __has_include(<sys/platform/x86.h>)
// The header spells bool the C way, which clang's C++ does not know.
#if defined(__clang__) && !defined(_Bool)
#define _Bool bool // NOLINT(bugprone-reserved-identifier): the header's own spelling
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace tazbel {

#ifdef CPU_FEATURE_ACTIVE
inline bool runs_sse2()
{
    return CPU_FEATURE_ACTIVE(SSE2);
}
inline bool runs_avx2()
{
    return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(POPCNT);
}
#else
inline bool runs_sse2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
}
inline bool runs_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

} // namespace tazbel

#endif

#endif
