# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM with Debian's g++-aarch64-linux-gnu, tested
# under qemu-aarch64 (see debian-cross.cmake):
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake \
#     -DCMAKE_FIND_ROOT_PATH=<prefix of GoogleTest built with this file>
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
