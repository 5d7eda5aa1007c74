// SPDX-License-Identifier: MIT
#include "posix_platform.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/write_loop.hpp"

namespace tazbel {

namespace {

bool would_block(int error)
{
#if EWOULDBLOCK != EAGAIN
    if (error == EWOULDBLOCK)
        return true;
#endif
    return error == EAGAIN;
}

// Waits until the descriptor takes bytes again; false when it cannot tell.
bool wait_for_room(int descriptor)
{
    struct pollfd room = {descriptor, POLLOUT, 0};
    int ready;
    do
        ready = poll(&room, 1, -1);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (room.revents & POLLNVAL) == 0;
}

// One write: the count written, or -1 with errno.  A signal's interruption
// is no error.  Standard output may be non-blocking, a flag that every
// process sharing the descriptor shares: a write it cannot take now waits
// for room, as a blocking one would, rather than fail.
long write_some(int descriptor, const char* bytes, size_t count)
{
    for (;;) {
        ssize_t written = write(descriptor, bytes, count);
        if (written >= 0)
            return static_cast<long>(written);
        if (errno == EINTR)
            continue;
        if (!would_block(errno))
            return -1;
        if (!wait_for_room(descriptor)) {
            errno = EAGAIN;
            return -1;
        }
    }
}

} // namespace

bool posix_platform::open_data(const char* name)
{
    if (data >= 0)
        close(data);
    do
        data = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (data < 0 && errno == EINTR);
    if (data < 0) {
        failure = errno;
        return false;
    }
    // DOS cannot open a folder as a file; neither does this program.
    struct stat status;
    if (fstat(data, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(data);
        data = -1;
        failure = EISDIR;
        return false;
    }
    return true;
}

long posix_platform::read_data(unsigned char* buffer, size_t size)
{
    // The file is open for blocking reads: a read that says it would block
    // (EAGAIN) is the file system's failure, reported as an error, where
    // waiting on a file that is always ready would spin.
    ssize_t count;
    do
        count = read(data, buffer, size);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        failure = errno;
    return static_cast<long>(count);
}

bool posix_platform::write_output(const char* bytes, size_t count)
{
    return write_all(STDOUT_FILENO, bytes, count);
}

bool posix_platform::write_error(const char* bytes, size_t count)
{
    return write_all(STDERR_FILENO, bytes, count);
}

const char* posix_platform::error_text()
{
    return strerror(failure);
}

uint32_t posix_platform::calendar_time()
{
    return static_cast<uint32_t>(time(nullptr));
}

uint16_t posix_platform::process_number()
{
    return static_cast<uint16_t>(getpid());
}

bool posix_platform::write_all(int descriptor, const char* bytes, size_t count)
{
    auto write_to_descriptor = [descriptor](const char* rest, size_t size) {
        return write_some(descriptor, rest, size);
    };
    switch (tazbel::write_all(write_to_descriptor, bytes, count)) {
    case write_outcome::written:
        return true;
    case write_outcome::failed:
        failure = errno;
        return false;
    case write_outcome::stalled:
        // As coreutils say of a write that writes nothing.
        failure = ENOSPC;
        return false;
    }
    return false;
}

} // namespace tazbel
