// SPDX-License-Identifier: MIT
#include "diagnostic.hpp"

namespace tazbel {

// Joins the five parts in the caller's line and hands it to write_error once.
void write_diagnostic(platform& system, char* line, size_t capacity, const char* program,
    const char* subject, const char* reason)
{
    size_t used = 0;
    const char* parts[] = {program, ": ", subject, ": ", reason};
    // Stopping at capacity - 1 leaves room for the LF.
    for (const char* part : parts)
        for (; *part != '\0' && used < capacity - 1; ++part)
            line[used++] = *part;
    line[used++] = '\n';
    system.write_error(line, used);
}

} // namespace tazbel
