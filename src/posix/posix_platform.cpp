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
    bool open_data(const char* name) override;
    long read_data(unsigned char* buffer, size_t size) override;
    bool write_output(const char* bytes, size_t count) override;
    bool write_error(const char* bytes, size_t count) override;
    const char* error_text() override;
    uint32_t calendar_time() override;
    uint16_t process_number() override;

private:
    bool write_all(int descriptor, const char* bytes, size_t count);

    int data = -1;
    int failure = 0;
};

bool posix_platform::open_data(const char* name)
{
    do
        data = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (data < 0 && errno == EINTR);
    if (data < 0)
        return false;
    // DOS cannot open a folder as a file; neither does this program.
    struct stat status;
    if (fstat(data, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(data);
        data = -1;
        return false;
    }
    return true;
}

long posix_platform::read_data(unsigned char* buffer, size_t size)
{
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

} // namespace

platform& posix_system()
{
    static posix_platform system;
    return system;
}

} // namespace tazbel
