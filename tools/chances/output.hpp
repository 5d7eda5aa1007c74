// SPDX-License-Identifier: MIT
// tazbel-chances's standard output: buffered, and written through the
// platform's write loop, as tazbel writes, so that a write that makes no
// progress ends the output with an error instead of being tried for ever.
// Numbers are formatted here, in the same bytes on every system.
#ifndef TAZBEL_TOOLS_OUTPUT_HPP
#define TAZBEL_TOOLS_OUTPUT_HPP

#include <stddef.h>
#include <stdint.h>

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
        : system(system)
    {
    }

    void text(const char* text);
    // Right-aligned in a column of width bytes.
    void text(const char* text, size_t width);
    void number(uint64_t value, size_t width = 0);
    // part / whole rounded to `decimals` decimals, as 0.4922.
    void fraction(uint64_t part, uint64_t whole, int decimals, size_t width);

    // Once a write has failed, nothing more is written.
    bool failed() const { return failure; }
    // Writes out what is buffered; false if any write failed.
    bool flush();

private:
    void put(const char* bytes, size_t count);

    platform& system;
    char buffer[65536] = {};
    size_t used = 0;
    bool failure = false;
};

} // namespace tazbel::chances

#endif
