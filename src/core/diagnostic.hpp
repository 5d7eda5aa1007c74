// SPDX-License-Identifier: MIT
// The programs' diagnostics on the error stream.
#ifndef TAZBEL_DIAGNOSTIC_HPP
#define TAZBEL_DIAGNOSTIC_HPP

#include <stddef.h>

#include "platform.hpp"

namespace tazbel {

// A diagnostic is one line, "program: subject: reason", written in one call
// so that it cannot interleave with another writer's on a shared error
// stream.  It is made in line, of capacity bytes; a longer one is cut short
// rather than overflow it.
void write_diagnostic(platform& system, char* line, size_t capacity, const char* program,
    const char* subject, const char* reason);

} // namespace tazbel

#endif
