// SPDX-License-Identifier: MIT
#include "dos_clock.hpp"

namespace tazbel::dos {

namespace {

// With no TZ variable the DOS C libraries took "EST5EDT": five hours behind
// UTC, with a summer hour under the United States rule they had built in
// (the rule of 1987 to 2006, and of 1976 to 1986 before it; they predate the
// rule of 2007).  The seed of a run follows those libraries, so the rule
// stays what they carried.
constexpr uint32_t seconds_behind_utc = 5 * 3600;
constexpr uint32_t summer_hour = 3600;
constexpr uint16_t first_year_of_first_sunday_rule = 1987;

// Local hours at which summer time starts (standard time, 2:00) and ends
// (2:00 summer time: the clock turns back to 1:00, and from then on the
// hour reads as standard time).
constexpr uint8_t summer_start_hour = 2;
constexpr uint8_t summer_end_hour = 1;

constexpr uint16_t days_before_month[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr uint8_t april = 4;
constexpr uint8_t october = 10;

bool is_leap_year(uint32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

uint32_t leap_years_before(uint32_t year)
{
    uint32_t last = year - 1;
    return last / 4 - last / 100 + last / 400;
}

// Days from 1970-01-01 to the given date.
uint32_t day_number(uint32_t year, uint8_t month, uint8_t day)
{
    uint32_t days = (year - 1970) * 365 + leap_years_before(year) - leap_years_before(1970);
    days += days_before_month[month - 1];
    if (month > 2 && is_leap_year(year))
        ++days;
    return days + day - 1;
}

// 1970-01-01 was a Thursday.
uint32_t sunday_on_or_before(uint32_t days)
{
    constexpr uint32_t thursday = 4;
    return days - (days + thursday) % 7;
}

} // namespace

bool is_summer_time(const local_time& time)
{
    uint32_t today = day_number(time.year, time.month, time.day);
    uint32_t start = time.year >= first_year_of_first_sunday_rule
        ? sunday_on_or_before(day_number(time.year, april, 7))
        : sunday_on_or_before(day_number(time.year, april, 30));
    uint32_t end = sunday_on_or_before(day_number(time.year, october, 31));
    bool started = today > start || (today == start && time.hour >= summer_start_hour);
    bool ended = today > end || (today == end && time.hour >= summer_end_hour);
    return started && !ended;
}

uint32_t calendar_time(const local_time& time)
{
    uint32_t seconds = day_number(time.year, time.month, time.day) * 86400u + time.hour * 3600u
        + time.minute * 60u + time.second + seconds_behind_utc;
    return is_summer_time(time) ? seconds - summer_hour : seconds;
}

} // namespace tazbel::dos
