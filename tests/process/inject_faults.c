/* SPDX-License-Identifier: MIT */
/* Preloaded into a program under test to make its own calls of open,
 * read, write, mmap, poll and lseek fail, or do less, by their number.  TAZBEL_TEST_FAULTS
 * lists the faults, separated by commas; each names the call, its number
 * among the calls of that function (the first is 1), and what it does
 * instead:
 *
 *     read 2 EIO        fails with that error: EINTR, EAGAIN, EIO, ENOSPC,
 *                       EPIPE, EBADF, ENOMEM or ENODEV
 *     write 1 zero      returns 0, having written nothing
 *     write 3 short 2   moves at most 2 bytes
 *     mmap 1 ENOMEM     (open, mmap, poll and lseek only fail)
 *     poll 1 EINTR
 *     lseek 1 EIO
 *
 * and, after any of them, "every n": that call and every n-th one after it
 * ("write 1 EINTR every 2": the first, third, fifth... write).
 *
 * Any program may take it.  Only the calls the program makes by name are
 * counted: the C library's stdio calls the system by ways of its own.  A
 * fault whose call never came is reported on the error stream as the
 * program ends, so that no test passes on a fault that did not happen; a
 * list that cannot be read ends the program at once, with status 125. */
#define _GNU_SOURCE
/* The fortified headers define open inline; this file defines it. */
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

enum call { open_call, read_call, write_call, mmap_call, poll_call, lseek_call, call_kinds };

static const char* const call_names[call_kinds]
    = {"open", "read", "write", "mmap", "poll", "lseek"};

static const struct {
    const char* name;
    int number;
} error_names[] = {
    {"EINTR", EINTR},
    {"EAGAIN", EAGAIN},
    {"EIO", EIO},
    {"ENOSPC", ENOSPC},
    {"EPIPE", EPIPE},
    {"EBADF", EBADF},
    {"ENOMEM", ENOMEM},
    {"ENODEV", ENODEV},
};

struct fault {
    enum call call;
    unsigned long number;
    int error; /* fail with this error; 0: move at most `most` bytes */
    size_t most;
    unsigned long period; /* again every period calls; 0: once */
    int happened;
    char text[64]; /* as listed, for the report */
};

/* More than any test lists. */
enum { most_faults = 16, longest_list = 1024 };

static struct fault faults[most_faults];
static size_t fault_count;
static unsigned long calls_made[call_kinds];

typedef void* (*mapper)(void*, size_t, int, int, int, off_t);

typedef int (*opener)(const char*, int, ...);
typedef off_t (*seeker)(int, off_t, int);
typedef int (*poller)(struct pollfd*, nfds_t, int);

/* The names the C library's header gives open, mmap and lseek, as the
 * program calls them (and as this file defines them): a 32-bit glibc
 * program built with 64-bit offsets calls open64, mmap64 and lseek64. */
#if defined(__USE_FILE_OFFSET64) && !defined(__LP64__)
static const char open_name[] = "open64";
static const char mmap_name[] = "mmap64";
static const char lseek_name[] = "lseek64";
#else
static const char open_name[] = "open";
static const char mmap_name[] = "mmap";
static const char lseek_name[] = "lseek";
#endif

static opener real_open;
static ssize_t (*real_read)(int, void*, size_t);
static ssize_t (*real_write)(int, const void*, size_t);
static mapper real_mmap;
static poller real_poll;
static seeker real_lseek;

static void resolve(void)
{
    if (!real_open)
        real_open = (opener)dlsym(RTLD_NEXT, open_name);
    if (!real_read)
        real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (!real_write)
        real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (!real_mmap)
        real_mmap = (mapper)dlsym(RTLD_NEXT, mmap_name);
    if (!real_poll)
        real_poll = (poller)dlsym(RTLD_NEXT, "poll");
    if (!real_lseek)
        real_lseek = (seeker)dlsym(RTLD_NEXT, lseek_name);
}

/* To the error stream, past the faults and the count. */
static void say(const char* first, const char* second)
{
    char line[256];
    int length = snprintf(line, sizeof line, "inject_faults: %s%s\n", first, second);
    if (length > 0 && real_write)
        real_write(
            STDERR_FILENO, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

/* The rest of a fault after its effect: nothing, or "every n". */
static int read_period(const char* rest, struct fault* fault)
{
    int tail = 0;
    fault->period = 0;
    if (*rest == '\0')
        return 1;
    return sscanf(rest, "every %lu %n", &fault->period, &tail) == 1 && fault->period > 0
        && rest[tail] == '\0';
}

static int read_fault(char* text, struct fault* fault)
{
    char call[16], effect[16];
    int used = 0;
    snprintf(fault->text, sizeof fault->text, "%s", text);
    if (sscanf(text, " %15s %lu %15s %n", call, &fault->number, effect, &used) != 3
        || fault->number == 0)
        return 0;
    for (fault->call = open_call; fault->call < call_kinds; ++fault->call)
        if (strcmp(call, call_names[fault->call]) == 0)
            break;
    if (fault->call == call_kinds)
        return 0;
    const char* rest = text + used;
    fault->error = 0;
    if (fault->call != read_call && fault->call != write_call
        && (strcmp(effect, "zero") == 0 || strcmp(effect, "short") == 0))
        return 0;
    if (strcmp(effect, "zero") == 0) {
        fault->most = 0;
        return read_period(rest, fault);
    }
    if (strcmp(effect, "short") == 0) {
        int tail = 0;
        return sscanf(rest, "%zu %n", &fault->most, &tail) == 1 && read_period(rest + tail, fault);
    }
    for (size_t i = 0; i < sizeof error_names / sizeof error_names[0]; ++i)
        if (strcmp(effect, error_names[i].name) == 0) {
            fault->error = error_names[i].number;
            return read_period(rest, fault);
        }
    return 0;
}

__attribute__((constructor)) static void read_faults(void)
{
    resolve();
    const char* listed = getenv("TAZBEL_TEST_FAULTS");
    if (!listed)
        return;
    char list[longest_list];
    if (strlen(listed) >= sizeof list) {
        say("TAZBEL_TEST_FAULTS is too long", "");
        _exit(125);
    }
    strcpy(list, listed);
    char* place = NULL;
    for (char* text = strtok_r(list, ",", &place); text; text = strtok_r(NULL, ",", &place)) {
        if (fault_count == most_faults || !read_fault(text, &faults[fault_count])) {
            say("cannot read the fault: ", text);
            _exit(125);
        }
        ++fault_count;
    }
}

__attribute__((destructor)) static void report_missed_faults(void)
{
    for (size_t i = 0; i < fault_count; ++i)
        if (!faults[i].happened)
            say("the program made no such call: ", faults[i].text);
}

/* Counts the call.  0 when a fault answers in place of the real call, with
 * its answer (-1 and errno, or 0); else 1, with *count cut down to what the
 * fault lets through. */
static int before_call(enum call call, size_t* count, ssize_t* answer)
{
    resolve();
    unsigned long number = ++calls_made[call];
    for (size_t i = 0; i < fault_count; ++i) {
        struct fault* fault = &faults[i];
        if (fault->call != call || number < fault->number
            || (fault->period == 0 ? number != fault->number
                                   : (number - fault->number) % fault->period != 0))
            continue;
        fault->happened = 1;
        if (fault->error != 0) {
            errno = fault->error;
            *answer = -1;
            return 0;
        }
        if (fault->most == 0) {
            *answer = 0;
            return 0;
        }
        if (*count > fault->most)
            *count = fault->most;
    }
    return 1;
}

int open(const char* name, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    size_t unused = 0;
    ssize_t answer;
    if (!before_call(open_call, &unused, &answer))
        return (int)answer;
    return real_open(name, flags, mode);
}

/* The fortified C library's open, which a program built with
 * _FORTIFY_SOURCE calls where it cannot tell that the flags need no mode. */
int __open_2(const char* name, int flags)
{
    return open(name, flags);
}

int __open64_2(const char* name, int flags)
{
    return open(name, flags);
}

ssize_t read(int descriptor, void* buffer, size_t count)
{
    ssize_t answer;
    if (!before_call(read_call, &count, &answer))
        return answer;
    return real_read(descriptor, buffer, count);
}

ssize_t write(int descriptor, const void* bytes, size_t count)
{
    ssize_t answer;
    if (!before_call(write_call, &count, &answer))
        return answer;
    return real_write(descriptor, bytes, count);
}

/* Only a failure can stand in for a mapping. */
void* mmap(void* address, size_t length, int protection, int flags, int descriptor, off_t offset)
{
    ssize_t answer;
    if (!before_call(mmap_call, &length, &answer))
        return MAP_FAILED;
    return real_mmap(address, length, protection, flags, descriptor, offset);
}

int poll(struct pollfd* descriptors, nfds_t count, int timeout)
{
    size_t unused = 0;
    ssize_t answer;
    if (!before_call(poll_call, &unused, &answer))
        return (int)answer;
    return real_poll(descriptors, count, timeout);
}

/* The fortified C library's poll, which a program built with
 * _FORTIFY_SOURCE calls where it knows the size of the descriptors. */
int __poll_chk(struct pollfd* descriptors, nfds_t count, int timeout, size_t size)
{
    (void)size;
    return poll(descriptors, count, timeout);
}

off_t lseek(int descriptor, off_t offset, int whence)
{
    size_t unused = 0;
    ssize_t answer;
    if (!before_call(lseek_call, &unused, &answer))
        return (off_t)answer;
    return real_lseek(descriptor, offset, whence);
}
