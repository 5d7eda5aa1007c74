/* SPDX-License-Identifier: MIT */
/* Preloaded into the program under test to fix its clock and process
 * number, and so its seed: TAZBEL_TEST_CLOCK and TAZBEL_TEST_PROCESS.
 * TAZBEL_TEST_CLOCK_PACE makes the monotonic clock run that many times as
 * fast, so that work of a fraction of a second takes long by the program's
 * own clock, on any machine and however busy it is. */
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

/* Where a 32-bit system's time_t is 64 bits by choice (_TIME_BITS=64),
 * the C library's call of that struct timespec is __clock_gettime64, and
 * this definition takes its name: clock_gettime there fills the old one. */
#if defined(__USE_TIME_BITS64) && defined(__TIMESIZE) && __TIMESIZE == 32
#define REAL_CLOCK_GETTIME "__clock_gettime64"
#else
#define REAL_CLOCK_GETTIME "clock_gettime"
#endif

int clock_gettime(clockid_t clock, struct timespec* now)
{
    static int (*real)(clockid_t, struct timespec*);
    if (!real)
        real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, REAL_CLOCK_GETTIME);
    int result = real(clock, now);
    long long pace = chosen("TAZBEL_TEST_CLOCK_PACE", 1);
    if (result == 0 && clock == CLOCK_MONOTONIC && pace > 1) {
        long long nanoseconds = ((long long)now->tv_sec * 1000000000LL + now->tv_nsec) * pace;
        now->tv_sec = (time_t)(nanoseconds / 1000000000LL);
        now->tv_nsec = (long)(nanoseconds % 1000000000LL);
    }
    return result;
}
