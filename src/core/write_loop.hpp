// SPDX-License-Identifier: MIT
// The loop every platform writes through: a system call may write fewer
// bytes than asked, so it is called again for the rest.
#ifndef TAZBEL_WRITE_LOOP_HPP
#define TAZBEL_WRITE_LOOP_HPP

#include <stddef.h>

namespace tazbel {

enum class write_outcome {
    written, // every byte
    failed, // the system reported an error
    stalled, // no error reported, and no progress: nothing written, or a
             // count past what was asked, which no loop can go on from
};

// Writes count bytes through write_some(bytes, count), which returns how
// many of them it wrote, or a negative value on an error.  A write of no
// bytes is not retried: a device that takes nothing now (a full disk that
// says so by writing nothing, a pipe the system gave up on) takes nothing
// the next time either, and retrying would spin for ever.
template <typename writer>
write_outcome write_all(writer&& write_some, const char* bytes, size_t count)
{
    while (count > 0) {
        long written = write_some(bytes, count);
        if (written < 0)
            return write_outcome::failed;
        if (written == 0 || static_cast<size_t>(written) > count)
            return write_outcome::stalled;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return write_outcome::written;
}

} // namespace tazbel

#endif
