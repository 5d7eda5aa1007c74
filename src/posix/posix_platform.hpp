// SPDX-License-Identifier: MIT
// The system services the core asks for, on POSIX systems, over plain
// file descriptors.
#ifndef TAZBEL_POSIX_PLATFORM_HPP
#define TAZBEL_POSIX_PLATFORM_HPP

#include "core/platform.hpp"

namespace tazbel {

// The one POSIX system the program runs on.
platform& posix_system();

} // namespace tazbel

#endif
