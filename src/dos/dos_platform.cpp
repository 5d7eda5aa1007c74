// SPDX-License-Identifier: MIT
// TAZBEL.COM is a .COM program: code, data and stack share one segment,
// so the offset of a pointer is all that DOS needs (DS:DX).
#include "dos_platform.hpp"

#include "core/write_loop.hpp"
#include "dos_clock.hpp"

namespace tazbel::dos {

namespace {

constexpr uint16_t read_only = 0;
constexpr uint16_t output_handle = 1;
constexpr uint16_t error_handle = 2;
constexpr size_t largest_transfer = 0xFFFF; // a count in CX

registers request(dos_function function, uint16_t al = 0)
{
    return registers{static_cast<uint16_t>(function << 8 | al), 0, 0, 0};
}

uint16_t offset_of(const void* pointer)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The DOS error codes that reads and writes give, in DOS's own words.
const char* error_message(uint16_t code)
{
    constexpr uint16_t access_denied = 5;
    constexpr uint16_t invalid_handle = 6;
    switch (code) {
    case access_denied:
        return "Access denied";
    case invalid_handle:
        return "Invalid handle";
    default:
        return "Input/output error";
    }
}

// DOS reports a full disk by writing fewer bytes, not by an error code.
constexpr const char disk_full[] = "Insufficient disk space";

} // namespace

bool dos_platform::call_dos(registers& r, const void* address)
{
    r.dx = offset_of(address);
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(failed)
                 :
                 : "memory");
    return !failed;
}

bool dos_platform::open_data(const char* name)
{
    registers r = request(open_file, read_only);
    if (!call_dos(r, name))
        return false;
    data = r.ax;
    return true;
}

long dos_platform::read_data(unsigned char* buffer, size_t size)
{
    return transfer(read_file, data, buffer, size);
}

bool dos_platform::write_output(const char* bytes, size_t count)
{
    return write_all(output_handle, bytes, count);
}

bool dos_platform::write_error(const char* bytes, size_t count)
{
    // The console takes DOS text: LF goes out as CR LF.  The converted
    // bytes go out in as few writes as the buffer allows: a diagnostic,
    // one short line, in one.
    char converted[512];
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        if (used + 2 > sizeof converted) {
            if (!write_all(error_handle, converted, used))
                return false;
            used = 0;
        }
        if (bytes[i] == '\n')
            converted[used++] = '\r';
        converted[used++] = bytes[i];
    }
    return write_all(error_handle, converted, used);
}

uint32_t dos_platform::calendar_time()
{
    // Midnight may pass between reading the date and the time: read the
    // date again and start over when it changed.
    registers date, time, date_after;
    do {
        date = request(get_date);
        time = request(get_time);
        date_after = request(get_date);
        call_dos(date, nullptr);
        call_dos(time, nullptr);
        call_dos(date_after, nullptr);
    } while (date_after.cx != date.cx || date_after.dx != date.dx);

    local_time now;
    now.year = date.cx;
    now.month = static_cast<uint8_t>(date.dx >> 8);
    now.day = static_cast<uint8_t>(date.dx);
    now.hour = static_cast<uint8_t>(time.cx >> 8);
    now.minute = static_cast<uint8_t>(time.cx);
    now.second = static_cast<uint8_t>(time.dx >> 8);
    return dos::calendar_time(now);
}

uint16_t dos_platform::process_number()
{
    registers r = request(get_prefix_segment);
    call_dos(r, nullptr);
    return r.bx;
}

// Reads or writes through a handle: the count DOS moved, or -1.
long dos_platform::transfer(
    dos_function function, uint16_t handle, const void* buffer, size_t count)
{
    registers r = request(function);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(count < largest_transfer ? count : largest_transfer);
    if (!call_dos(r, buffer)) {
        failure = error_message(r.ax);
        return -1;
    }
    return r.ax;
}

bool dos_platform::write_all(uint16_t handle, const char* bytes, size_t count)
{
    auto write_some = [this, handle](const char* rest, size_t size) {
        return transfer(write_file, handle, rest, size);
    };
    write_outcome outcome = tazbel::write_all(write_some, bytes, count);
    // DOS writes less than asked, without an error, when the disk is full.
    if (outcome == write_outcome::stalled)
        failure = disk_full;
    return outcome == write_outcome::written;
}

} // namespace tazbel::dos
