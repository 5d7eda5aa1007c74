// SPDX-License-Identifier: MIT
// The system services the core asks for, on MS-DOS, through int 21h.
#ifndef TAZBEL_DOS_PLATFORM_HPP
#define TAZBEL_DOS_PLATFORM_HPP

#include "core/platform.hpp"

namespace tazbel::dos {

class dos_platform final : public platform {
public:
    bool open_data(const char* name) override;
    long read_data(unsigned char* buffer, size_t size) override;
    bool write_output(const char* bytes, size_t count) override;
    // The error stream is DOS text as well: its lines end in CR LF.
    bool write_error(const char* bytes, size_t count) override;
    const char* error_text() override { return failure; }
    uint32_t calendar_time() override;
    // The segment of the program's prefix: where DOS loaded this run.
    uint16_t process_number() override;

private:
    long transfer(uint16_t function, uint16_t handle, const void* buffer, size_t count);
    bool write_all(uint16_t handle, const char* bytes, size_t count);

    uint16_t data = 0;
    const char* failure = "";
};

} // namespace tazbel::dos

#endif
