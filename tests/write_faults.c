/* SPDX-License-Identifier: MIT */
/* Preloaded into a program under test to make its writes to standard
 * output go wrong as a system's may, by TAZBEL_WRITE_FAULT:
 *   nothing      every write writes nothing and reports no error, as a
 *                device that takes nothing now and never will;
 *   interrupted  every other write is interrupted by a signal (EINTR)
 *                before it writes anything, and should be tried again. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

ssize_t write(int descriptor, const void* bytes, size_t count)
{
    static ssize_t (*system_write)(int, const void*, size_t);
    static unsigned long calls;
    const char* fault = getenv("TAZBEL_WRITE_FAULT");
    if (!system_write)
        system_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (descriptor == STDOUT_FILENO && fault) {
        if (strcmp(fault, "nothing") == 0)
            return 0;
        if (strcmp(fault, "interrupted") == 0 && calls++ % 2 == 0) {
            errno = EINTR;
            return -1;
        }
    }
    return system_write(descriptor, bytes, count);
}
