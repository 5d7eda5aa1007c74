// SPDX-License-Identifier: MIT
// tazbel-chances, the command: its options, its output and its exit
// status, over the system it runs on.
#ifndef TAZBEL_TOOLS_TAZBEL_CHANCES_HPP
#define TAZBEL_TOOLS_TAZBEL_CHANCES_HPP

#include "core/output_writer.hpp"
#include "core/platform.hpp"
#include "output.hpp"

namespace tazbel::chances {

// The whole command, given main's arguments (in UTF-8 on Windows), which
// it may reorder as getopt_long does; its standard output ends lines as
// ends says.  Returns the exit status.
int run_command(platform& base, tool_system& tool, line_ends ends, int count, char** words);

} // namespace tazbel::chances

#endif
