# SPDX-License-Identifier: MIT
# Cross build for IBM Z, big-endian, with Debian's g++-s390x-linux-gnu,
# tested under qemu-s390x (see debian-cross.cmake):
#
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake \
#     -DCMAKE_FIND_ROOT_PATH=<prefix of GoogleTest built with this file>
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
