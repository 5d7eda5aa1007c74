// SPDX-License-Identifier: MIT
#include "posix_platform.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/write_loop.hpp"

namespace tazbel {

namespace {

// Whether a window is being taken, for the handler of SIGBUS: a page of a
// mapping past the end of its file faults, so a file that shrinks while it
// is read faults there.  The handler returns to the read, which finds where
// the file ends now; any other fault ends the program as it would have.
// The fault's address is not looked at: s390 gives only its page, qemu's
// emulation of it not even that, and a fault while the pass takes a window
// can only be the window's (were it not, the file still goes on there, and
// the window is read instead: read_in_place).
sigjmp_buf window_fault;
volatile sig_atomic_t taking_window = 0;

void on_bus_error(int signal_number, siginfo_t* info, void* context)
{
    static_cast<void>(context);
    // si_code > 0: the system's own fault, not a signal sent.
    if (info->si_code > 0 && taking_window != 0)
        siglongjmp(window_fault, 1);
    signal(signal_number, SIG_DFL);
    if (info->si_code <= 0)
        raise(signal_number);
}

bool guard_windows()
{
    static bool guarded = false;
    if (guarded)
        return true;
    struct sigaction action = {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    guarded = sigaction(SIGBUS, &action, nullptr) == 0;
    return guarded;
}

// The kernel maps a fault's neighbours too, 64 KiB of them where the page
// cache holds a file page by page (as it holds a file just written), and a
// large folio whole (as it holds a file read from disk, past its first few
// MiB).  Mapping pages that lie one by one is slower than reading them:
// where the windows taken so far took a fault each this many bytes or
// less, the rest of the file is read (mapped_reading::judged_after,
// bench/README.md).
constexpr uint64_t bytes_a_fault = 80 << 10;

// The page faults the process has taken so far.
long page_faults()
{
    struct rusage usage;
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : 0;
}

// The file's size now, or the largest there is when it cannot be told.
uint64_t size_now(int descriptor)
{
    struct stat status;
    if (fstat(descriptor, &status) != 0)
        return UINT64_MAX;
    return status.st_size < 0 ? 0 : static_cast<uint64_t>(status.st_size);
}

bool would_block(int error)
{
#if EWOULDBLOCK != EAGAIN
    if (error == EWOULDBLOCK)
        return true;
#endif
    return error == EAGAIN;
}

// Waits until the descriptor takes bytes again; false when it cannot tell.
bool wait_for_room(int descriptor)
{
    struct pollfd room = {descriptor, POLLOUT, 0};
    int ready;
    do
        ready = poll(&room, 1, -1);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (room.revents & POLLNVAL) == 0;
}

// One write: the count written, or -1 with errno.  A signal's interruption
// is no error.  Standard output may be non-blocking, a flag that every
// process sharing the descriptor shares: a write it cannot take now waits
// for room, as a blocking one would, rather than fail.
long write_some(int descriptor, const char* bytes, size_t count)
{
    for (;;) {
        ssize_t written = write(descriptor, bytes, count);
        if (written >= 0)
            return static_cast<long>(written);
        if (errno == EINTR)
            continue;
        if (!would_block(errno))
            return -1;
        if (!wait_for_room(descriptor)) {
            errno = EAGAIN;
            return -1;
        }
    }
}

} // namespace

bool posix_platform::open_data(const char* name)
{
    if (data >= 0)
        close(data);
    do
        data = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (data < 0 && errno == EINTR);
    if (data < 0) {
        failure = errno;
        return false;
    }
    // DOS cannot open a folder as a file; neither does this program.
    struct stat status;
    bool known = fstat(data, &status) == 0;
    if (known && S_ISDIR(status.st_mode)) {
        close(data);
        data = -1;
        failure = EISDIR;
        return false;
    }
    // Pipes, devices and the system's own files (/proc: a size of 0) are
    // read; so are files too small for a mapping to pay.
    in_place = known && S_ISREG(status.st_mode) && mapping.smallest_file > 0
        && static_cast<uint64_t>(status.st_size) >= mapping.smallest_file;
    file_size = in_place ? static_cast<uint64_t>(status.st_size) : 0;
    next = 0;
    left = UINT64_MAX;
    lost = 0;
    return true;
}

long posix_platform::read_data(unsigned char* buffer, size_t size)
{
    if (lost != 0) {
        failure = lost;
        return -1;
    }
    if (left < size)
        size = static_cast<size_t>(left);
    if (size == 0)
        return 0;
    // The file is open for blocking reads: a read that says it would block
    // (EAGAIN) is the file system's failure, reported as an error, where
    // waiting on a file that is always ready would spin.
    ssize_t count;
    do
        count = read(data, buffer, size);
    while (count < 0 && errno == EINTR);
    if (count < 0)
        failure = errno;
    else if (left != UINT64_MAX)
        left -= static_cast<uint64_t>(count);
    return static_cast<long>(count);
}

in_place_result posix_platform::read_in_place(in_place_work& work)
{
    if (!in_place)
        return in_place_result::unavailable;
    uint64_t start = next;
    if (start >= file_size)
        return in_place_result::ended;
    size_t length = file_size - start < mapping.window ? static_cast<size_t>(file_size - start)
                                                       : mapping.window;
    void* place = guard_windows()
        ? mmap(nullptr, length, PROT_READ, MAP_SHARED, data, static_cast<off_t>(start))
        : MAP_FAILED;
    if (place == MAP_FAILED)
        return read_from(start);
    // The pages are read once, in order: read ahead, and drop them behind.
    static_cast<void>(madvise(place, length, MADV_SEQUENTIAL));
    const unsigned char* bytes = static_cast<const unsigned char*>(place);
    if (start == 0)
        faults = page_faults();

    // The bytes taken: the window, or fewer where the file shrank under
    // the pass.  A fault, or a file that now ends inside the last page
    // taken (which shows NULs past its end, with no fault), cuts them to
    // where the file ends now, and each cut takes fewer.  A fault where
    // the file still goes on (a disk's read error, or a file that grew
    // back) leaves the window to read_data, which reports an error as it
    // reports any.
    volatile size_t taken = length;
    volatile bool more = true;
    for (;;) {
        bool faulted = false;
        if (sigsetjmp(window_fault, 1) == 0) {
            taking_window = 1;
            more = work.take(bytes, taken);
        } else {
            faulted = true;
        }
        taking_window = 0;
        uint64_t end = size_now(data);
        bool shrank = taken > 0 && end < start + taken;
        if (!faulted && !shrank)
            break;
        work.undo();
        if (!shrank) {
            munmap(place, length);
            return read_from(start);
        }
        taken = end > start ? static_cast<size_t>(end - start) : 0;
        file_size = start + taken;
    }
    munmap(place, length);
    next = start + taken;
    if (!more || next >= file_size)
        return in_place_result::ended;
    if (mapping.judged_after > 0 && next >= mapping.judged_after
        && static_cast<uint64_t>(page_faults() - faults) > next / bytes_a_fault)
        read_from(next);
    return in_place_result::taken;
}

// Reading in place stops at offset: read_data reads on from there, up to
// the size the file had.
in_place_result posix_platform::read_from(uint64_t offset)
{
    in_place = false;
    left = file_size - offset;
    if (lseek(data, static_cast<off_t>(offset), SEEK_SET) < 0)
        lost = errno;
    return in_place_result::unavailable;
}

bool posix_platform::write_output(const char* bytes, size_t count)
{
    return write_all(STDOUT_FILENO, bytes, count);
}

bool posix_platform::write_error(const char* bytes, size_t count)
{
    return write_all(STDERR_FILENO, bytes, count);
}

const char* posix_platform::error_text()
{
    return strerror(failure);
}

uint32_t posix_platform::calendar_time()
{
    return static_cast<uint32_t>(time(nullptr));
}

uint16_t posix_platform::process_number()
{
    return static_cast<uint16_t>(getpid());
}

bool posix_platform::write_all(int descriptor, const char* bytes, size_t count)
{
    auto write_to_descriptor = [descriptor](const char* rest, size_t size) {
        return write_some(descriptor, rest, size);
    };
    switch (tazbel::write_all(write_to_descriptor, bytes, count)) {
    case write_outcome::written:
        return true;
    case write_outcome::failed:
        failure = errno;
        return false;
    case write_outcome::stalled:
        // As coreutils say of a write that writes nothing.
        failure = ENOSPC;
        return false;
    }
    return false;
}

} // namespace tazbel
