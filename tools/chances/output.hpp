// SPDX-License-Identifier: MIT
// tazbel-chances's standard output: text, columns and numbers, in the same
// bytes on every system, through the core's output_writer, as tazbel
// writes, so that a write that makes no progress ends the output with an
// error instead of being tried for ever.
#ifndef TAZBEL_TOOLS_OUTPUT_HPP
#define TAZBEL_TOOLS_OUTPUT_HPP

#include <stddef.h>
#include <stdint.h>

#include "core/output_writer.hpp"
#include "core/platform.hpp"

namespace tazbel::chances {

// A diagnostic on the error stream, in one write so that it cannot mix
// with another writer's: "tazbel-chances: subject: reason".
void report_error(platform& system, const char* subject, const char* reason);

// The digits of a number in decimal.
size_t digits_of(uint64_t value);

class output {
public:
    explicit output(platform& system)
        : writer(system, buffer, sizeof buffer, line_ends::as_written)
    {
    }

    void text(const char* text);
    // Right-aligned in a column of width bytes.
    void text(const char* text, size_t width);
    void number(uint64_t value, size_t width = 0);
    // part / whole rounded to `decimals` decimals, as 0.4922.
    void fraction(uint64_t part, uint64_t whole, int decimals, size_t width);

    // Once a write has failed, nothing more is written.
    bool failed() const { return writer.failed(); }
    // Writes out what is buffered; false if any write failed.
    bool flush() { return writer.flush(); }

private:
    char buffer[65536] = {};
    output_writer writer;
};

} // namespace tazbel::chances

#endif
