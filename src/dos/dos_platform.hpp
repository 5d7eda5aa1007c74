// SPDX-License-Identifier: MIT
// The system services the core asks for, on MS-DOS, through int 21h.
#ifndef TAZBEL_DOS_PLATFORM_HPP
#define TAZBEL_DOS_PLATFORM_HPP

#include "core/platform.hpp"

namespace tazbel::dos {

// The one DOS system the program runs on.
platform& dos_system();

} // namespace tazbel::dos

#endif
