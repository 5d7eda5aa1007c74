// SPDX-License-Identifier: MIT
#include "dos/dos_clock.hpp"

#include <gtest/gtest.h>

using tazbel::dos::calendar_time;
using tazbel::dos::local_time;

namespace {

// Expected values from `TZ=EST5EDT date -d "..." +%s` where the rules of the
// time zone database agree with the DOS libraries (up to 2006), and from
// `date -u -d` on the UTC time where they do not.
TEST(dos_clock, local_time_under_est5edt)
{
    struct {
        const char* name;
        local_time time;
        uint32_t seconds;
    } cases[] = {
        {"first day DOS knows", {1980, 1, 1, 0, 0, 0}, 315550800},
        {"leap day", {2000, 2, 29, 12, 0, 0}, 951843600},
        {"the day after a century's leap day", {2000, 3, 1, 12, 0, 0}, 951930000},
        {"summer", {2006, 7, 1, 12, 0, 0}, 1151769600},
        {"before 1987: not yet on the first Sunday of April", {1986, 4, 6, 12, 0, 0}, 513190800},
        {"before 1987: last Sunday of April, before 2:00", {1986, 4, 27, 1, 59, 59}, 514969199},
        {"before 1987: last Sunday of April, 3:00 summer time", {1986, 4, 27, 3, 0, 0}, 514969200},
        {"first Sunday of April, before 2:00", {1987, 4, 5, 1, 59, 59}, 544604399},
        // The hour the clock skips, which a DOS clock still shows: summer time.
        {"first Sunday of April, 2:30", {1987, 4, 5, 2, 30, 0}, 544602600},
        {"first Sunday of April, 3:00 summer time", {1987, 4, 5, 3, 0, 0}, 544604400},
        {"last Sunday of October, before 1:00", {2006, 10, 29, 0, 59, 59}, 1162097999},
        {"last Sunday of October, the repeated hour reads as standard", {2006, 10, 29, 1, 30, 0},
            1162103400},
        {"last Sunday of October, 2:00 standard time", {2006, 10, 29, 2, 0, 0}, 1162105200},
        // The rule of 2007 (March to November) came after the libraries.
        {"March 2024 is standard time", {2024, 3, 20, 12, 0, 0}, 1710954000},
        {"July 2024 is summer time", {2024, 7, 4, 12, 0, 0}, 1720108800},
        {"November 2024 is standard time", {2024, 11, 1, 12, 0, 0}, 1730480400},
        {"last second DOS knows", {2099, 12, 31, 23, 59, 59}, 4102462799u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calendar_time(c.time), c.seconds) << c.name;
}

} // namespace
