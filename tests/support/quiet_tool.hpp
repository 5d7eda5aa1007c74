// SPDX-License-Identifier: MIT
// tazbel-chances's system as the tests give it: no terminal, standard
// input the data, and a clock that stands still.
#ifndef TAZBEL_TESTS_QUIET_TOOL_HPP
#define TAZBEL_TESTS_QUIET_TOOL_HPP

#include <stdint.h>

#include "core/platform.hpp"
#include "output.hpp"

namespace tazbel::testing {

class quiet_tool final : public chances::tool_system {
public:
    explicit quiet_tool(platform& system)
        : system(system)
    {
    }
    bool open_standard_input() override { return system.open_data("-"); }
    uint64_t size_of(const char*) override { return 0; }
    bool error_is_terminal() override { return false; }
    bool output_is_terminal() override { return false; }
    uint64_t milliseconds() override { return 0; }

private:
    platform& system;
};

} // namespace tazbel::testing

#endif
