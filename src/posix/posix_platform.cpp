// SPDX-License-Identifier: MIT
#include "posix_platform.hpp"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/write_loop.hpp"

namespace tazbel {

namespace {

class posix_platform final : public platform {
public:
    bool open_data(const char* name) override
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

    long read_data(unsigned char* buffer, size_t size) override
    {
        ssize_t count;
        do
            count = read(data, buffer, size);
        while (count < 0 && errno == EINTR);
        if (count < 0)
            failure = errno;
        return static_cast<long>(count);
    }

    bool write_output(const char* bytes, size_t count) override
    {
        return write_all(STDOUT_FILENO, bytes, count);
    }

    bool write_error(const char* bytes, size_t count) override
    {
        return write_all(STDERR_FILENO, bytes, count);
    }

    const char* error_text() override { return strerror(failure); }

    uint32_t calendar_time() override { return static_cast<uint32_t>(time(nullptr)); }

    uint16_t process_number() override { return static_cast<uint16_t>(getpid()); }

private:
    bool write_all(int descriptor, const char* bytes, size_t count)
    {
        auto write_some = [descriptor](const char* rest, size_t size) {
            ssize_t written;
            do
                written = write(descriptor, rest, size);
            while (written < 0 && errno == EINTR);
            return static_cast<long>(written);
        };
        switch (tazbel::write_all(write_some, bytes, count)) {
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

    int data = -1;
    int failure = 0;
};

} // namespace

platform& posix_system()
{
    static posix_platform system;
    return system;
}

} // namespace tazbel
