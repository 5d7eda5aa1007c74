// SPDX-License-Identifier: MIT
// The system services the core asks for, on POSIX systems, over plain
// file descriptors.
#ifndef TAZBEL_POSIX_PLATFORM_HPP
#define TAZBEL_POSIX_PLATFORM_HPP

#include "core/platform.hpp"

namespace tazbel {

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
    int failure = 0; // errno of the last failed open, read or write
};

} // namespace tazbel

#endif
