// SPDX-License-Identifier: MIT
// The kernel sets this processor runs, for tests that try each of them.
#ifndef TAZBEL_TESTS_EVERY_KERNEL_SET_HPP
#define TAZBEL_TESTS_EVERY_KERNEL_SET_HPP

#include <vector>

#include "counting/kernels.hpp"

namespace tazbel::testing {

inline const std::vector<const kernel_set*>& every_kernel_set()
{
    static const std::vector<const kernel_set*> every = [] {
        const kernel_set* sets[most_kernel_sets];
        size_t count = runnable_kernel_sets(sets);
        return std::vector<const kernel_set*>(sets, sets + count);
    }();
    return every;
}

} // namespace tazbel::testing

#endif
