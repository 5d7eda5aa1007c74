// SPDX-License-Identifier: MIT
// The system services the core asks for, on MS-DOS, through int 21h.
#ifndef TAZBEL_DOS_PLATFORM_HPP
#define TAZBEL_DOS_PLATFORM_HPP

#include "core/platform.hpp"

namespace tazbel::dos {

// int 21h functions, called with the number in AH.
enum dos_function : uint16_t {
    get_date = 0x2A,
    get_time = 0x2C,
    open_file = 0x3D,
    read_file = 0x3F,
    write_file = 0x40,
    get_prefix_segment = 0x62,
};

// The registers an int 21h call takes and gives back.
struct registers {
    uint16_t ax, bx, cx, dx;
};

class dos_platform : public platform {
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

protected:
    // Calls DOS with DS:DX at address, the name or buffer of the functions
    // that take one (nullptr for the others); false when DOS sets the carry
    // flag, with the error code in AX.  Every service goes through it, so
    // that a test on another system can answer in DOS's place.
    virtual bool call_dos(registers& r, const void* address);

private:
    long transfer(dos_function function, uint16_t handle, const void* buffer, size_t count);
    bool write_all(uint16_t handle, const char* bytes, size_t count);

    uint16_t data = 0;
    const char* failure = "";
};

} // namespace tazbel::dos

#endif
