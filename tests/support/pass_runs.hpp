// SPDX-License-Identifier: MIT
// The counting pass beside the ways it must agree with: the portable pass,
// every candidate read and offered, and the reference model.  Each gives
// the pass's result and the chosen candidate as it is printed.  And both passes by
// name, for the tests of whole runs.
#ifndef TAZBEL_TESTS_PASS_RUNS_HPP
#define TAZBEL_TESTS_PASS_RUNS_HPP

#include <ostream>
#include <string>
#include <vector>

#include "core/portable_pass.hpp"
#include "counting/counting_pass.hpp"
#include "memory_platform.hpp"
#include "reference_model.hpp"
#include "test_text.hpp"

namespace tazbel::testing {

struct choice {
    read_result result;
    std::string chosen; // up to its NUL, and only when there is no error

    bool operator==(const choice& other) const
    {
        return result == other.result && chosen == other.chosen;
    }
    bool operator!=(const choice& other) const { return !(*this == other); }
};

inline std::ostream& operator<<(std::ostream& out, const choice& c)
{
    return out << (c.result == read_result::error ? "error " : "end ") << quoted(c.chosen);
}

// The two passes, for the tests that run the program on each.
struct named_pass {
    const char* name;
    const selection_pass& pass;
};

inline std::ostream& operator<<(std::ostream& out, const named_pass& p)
{
    return out << p.name;
}

constexpr portable_pass portable;
constexpr counting_pass counting;
constexpr named_pass both_passes[] = {{"portable", portable}, {"counting", counting}};

inline choice printed(read_result result, const char* chosen)
{
    return {result, result == read_result::error ? "" : chosen};
}

// A read buffer of the size asked for, kept from run to run: the fuzzer
// makes many runs with the program's own 1 MiB.
inline unsigned char* read_buffer(size_t size)
{
    static std::vector<unsigned char> buffer;
    if (buffer.size() != size)
        buffer.assign(size, 0);
    return buffer.data();
}

inline memory_platform system_for(const run_case& c)
{
    memory_platform system(c.data);
    system.largest_read = c.largest_read;
    system.fail_at = c.fail_at;
    system.window = c.window;
    return system;
}

// The portable pass, which reads every candidate and offers it to the
// selection.
inline choice by_reading(const run_case& c, size_t buffer_size)
{
    memory_platform system = system_for(c);
    char chosen[line_capacity] = "";
    read_result result
        = portable.choose(system, c.seed, read_buffer(buffer_size), buffer_size, chosen);
    return printed(result, chosen);
}

// Read in place where the case says, up to the window that cannot be.
inline choice by_counting(const kernel_set& kernels, const run_case& c, size_t buffer_size,
    size_t unmappable_window = static_cast<size_t>(-1))
{
    memory_platform system = system_for(c);
    system.unmappable_window = unmappable_window;
    char chosen[line_capacity] = "";
    read_result result = counting_pass(kernels).choose(
        system, c.seed, read_buffer(buffer_size), buffer_size, chosen);
    return printed(result, chosen);
}

inline choice by_the_model(const run_case& c)
{
    model_choice model = choice_of(c);
    if (model.failed)
        return {read_result::error, ""};
    return {read_result::end, model.chosen.substr(0, model.chosen.find('\0'))};
}

} // namespace tazbel::testing

#endif
