# SPDX-License-Identifier: MIT
# The processor the compiler builds for, asked of the compiler itself, once:
# CMake compiles the kernel files of that processor (src/counting/) and
# defines the macro under which the code declares and chooses them
# (TAZBEL_X86_KERNELS, TAZBEL_NEON_KERNELS), so the two cannot disagree;
# TAZBEL.COM needs a compiler for x86 (src/dos/).
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#if !defined(__x86_64__) && !defined(__i386__)
#error not x86
#endif
int main() { return 0; }" TAZBEL_BUILDS_FOR_X86)
# The NEON kernels read their lanes in memory order: little-endian only.
check_cxx_source_compiles("#if !defined(__aarch64__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error not little-endian 64-bit ARM
#endif
int main() { return 0; }" TAZBEL_BUILDS_FOR_NEON)
