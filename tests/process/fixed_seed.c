/* SPDX-License-Identifier: MIT */
/* Preloaded into the program under test to fix its clock and process
 * number, and so its seed: TAZBEL_TEST_CLOCK and TAZBEL_TEST_PROCESS. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/types.h>
#include <time.h>

static long long chosen(const char* name, long long otherwise)
{
    const char* value = getenv(name);
    return value ? strtoll(value, NULL, 0) : otherwise;
}

time_t time(time_t* result)
{
    time_t now = (time_t)chosen("TAZBEL_TEST_CLOCK", 0);
    if (result)
        *result = now;
    return now;
}

pid_t getpid(void)
{
    return (pid_t)chosen("TAZBEL_TEST_PROCESS", 1);
}
