// SPDX-License-Identifier: MIT
// tazbel-chances, the command: its arguments, its output and its exit
// status, over the system it runs on.
#ifndef TAZBEL_TOOLS_TAZBEL_CHANCES_HPP
#define TAZBEL_TOOLS_TAZBEL_CHANCES_HPP

#include "core/platform.hpp"

namespace tazbel::chances {

// The whole command, given main's arguments; returns the exit status.
int run_command(platform& system, int count, char** words);

} // namespace tazbel::chances

#endif
