// SPDX-License-Identifier: MIT
// Prints the name of the kernel set the counting pass chooses here, for
// kernel_choice_test: the C library reads the processor's features as a
// program starts, so each set of features hidden from it takes a process.
#include <stdio.h>

#include "counting/kernels.hpp"

int main()
{
    return puts(tazbel::best_kernel_set().name) < 0;
}
