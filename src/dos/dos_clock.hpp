// SPDX-License-Identifier: MIT
// The DOS clock: DOS keeps local time only, so the calendar time is worked
// out from it under the time zone that the DOS C libraries assumed when no
// TZ variable was set.
#ifndef TAZBEL_DOS_CLOCK_HPP
#define TAZBEL_DOS_CLOCK_HPP

#include <stdint.h>

namespace tazbel::dos {

// The local date and time as int 21h functions 2Ah and 2Ch give them.
struct local_time {
    uint16_t year; // 1980 to 2099
    uint8_t month; // 1 to 12
    uint8_t day; // 1 to 31
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

// Whether summer time is in force at this local time.
bool is_summer_time(const local_time& time);

// Seconds since 1970-01-01 00:00:00 UTC.
uint32_t calendar_time(const local_time& time);

} // namespace tazbel::dos

#endif
