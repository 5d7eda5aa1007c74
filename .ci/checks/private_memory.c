/* SPDX-License-Identifier: MIT */
/* Preloaded by peak_rss.sh: as the program ends, writes to the file that
 * TAZBEL_PRIVATE_MEMORY names the KiB of its private (anonymous) memory,
 * from /proc/self/smaps_rollup.  The program frees none of its memory and
 * has unmapped its windows of the data file by then, so that is the
 * private part of its peak; the rest is file pages: the code of the
 * program and its libraries, and a mapped window of the data file.  It
 * reads and writes with plain calls, so that it takes no memory of its
 * own from the heap. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((destructor)) static void write_private_memory(void)
{
    static char rollup[4096];
    const char* name = getenv("TAZBEL_PRIVATE_MEMORY");
    int in = open("/proc/self/smaps_rollup", O_RDONLY);
    if (!name || in < 0)
        return;
    ssize_t count = read(in, rollup, sizeof rollup - 1);
    close(in);
    const char* field = count > 0 ? strstr(rollup, "\nAnonymous:") : NULL;
    int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!field || out < 0)
        return;
    const char* digits = field + strlen("\nAnonymous:");
    size_t length = strspn(digits, " 0123456789");
    ssize_t written = write(out, digits, length);
    (void)written;
    close(out);
}
