// SPDX-License-Identifier: MIT
// The choice of kernels, made once as the pass starts: the best set this
// processor runs.  A build may force one set (TAZBEL_KERNELS), so that the
// benchmark can time it.
#include "kernels.hpp"
#include "processor_features.hpp"

namespace tazbel {

size_t runnable_kernel_sets(const kernel_set* (&sets)[most_kernel_sets])
{
    size_t count = 0;
    sets[count++] = &portable_kernels;
#ifdef TAZBEL_X86_KERNELS
    if (runs_sse2())
        sets[count++] = &sse2_kernels;
    if (runs_avx2())
        sets[count++] = &avx2_kernels;
#endif
#ifdef TAZBEL_NEON_KERNELS
    // Every 64-bit ARM processor has NEON.
    sets[count++] = &neon_kernels;
#endif
    return count;
}

const kernel_set& best_kernel_set()
{
#ifdef TAZBEL_KERNELS
    return TAZBEL_KERNELS;
#else
    const kernel_set* sets[most_kernel_sets] = {};
    size_t count = runnable_kernel_sets(sets);
    const kernel_set* best = sets[count - 1];
    return *best;
#endif
}

} // namespace tazbel
