// SPDX-License-Identifier: MIT
// The POSIX platform's reading in place, on real files, with every kernel
// set: the counting pass takes a file in mapped windows as reading it
// would, and when the file shrinks before, while or after a window is
// taken, the pass faults on the pages past its new end (or reads NULs in
// the page it ends in) and chooses from the data up to where the file
// ended; what the file grows by after it was opened is not read.
#include "posix/posix_platform.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "every_kernel_set.hpp"
#include "pass_runs.hpp"
#include "test_blocks.hpp"
#include "test_text.hpp"

using namespace tazbel;
using namespace tazbel::testing;

namespace {

// Small windows, many to a file; every file is read in place to its end,
// however the page cache holds it.
constexpr size_t window = 64 << 10;
constexpr mapped_reading small_windows = {window, 1, 0};
constexpr size_t no_window = static_cast<size_t>(-1);

enum class moment { before, inside, after, grows };

// The POSIX platform over a file that changes when window `number` (from
// 0) is read: shrinks to `to` bytes before it is mapped, or once the pass
// is handed it, before it reads a byte, or after the pass has taken it; or
// grows before it is mapped.
class changing_file final : public platform {
public:
    changing_file(std::string path, size_t number, size_t to, moment when)
        : path(std::move(path))
        , number(number)
        , to(to)
        , when(when)
    {
    }

    bool open_data(const char* name) override { return system.open_data(name); }
    long read_data(unsigned char* buffer, size_t size) override
    {
        return system.read_data(buffer, size);
    }

    in_place_result read_in_place(in_place_work& work) override
    {
        size_t current = windows++;
        bool now = current == number;
        if (now && when == moment::before)
            shrink();
        if (now && when == moment::grows)
            write_file_end("grown\n");
        changing_work changing(
            *this, work, now && when == moment::inside, uint64_t{current} * window < pass_from);
        in_place_result result = system.read_in_place(changing);
        if (now && when == moment::after)
            shrink();
        return result;
    }

    bool write_output(const char*, size_t) override { return false; }
    bool write_error(const char*, size_t) override { return false; }
    const char* error_text() override { return system.error_text(); }
    uint32_t calendar_time() override { return 0; }
    uint16_t process_number() override { return 0; }

    size_t windows = 0; // asked for
    int takes = 0; // of all windows, again after an undo too
    int undos = 0;
    uint64_t pass_from = 0; // the windows before are mapped, not handed on

private:
    class changing_work final : public in_place_work {
    public:
        changing_work(changing_file& file, in_place_work& work, bool shrinks, bool skipped)
            : file(file)
            , work(work)
            , shrinks(shrinks)
            , skipped(skipped)
        {
        }

        bool take(const unsigned char* bytes, size_t size) override
        {
            if (shrinks) {
                file.shrink();
                shrinks = false;
            }
            ++file.takes;
            return skipped || work.take(bytes, size);
        }

        void undo() override
        {
            ++file.undos;
            if (!skipped)
                work.undo();
        }

    private:
        changing_file& file;
        in_place_work& work;
        bool shrinks;
        bool skipped;
    };

    void shrink() { ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(to)), 0); }
    void write_file_end(const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
    }

    posix_platform system{small_windows};
    std::string path;
    size_t number;
    size_t to;
    moment when;
};

class posix_platform_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/tazbel-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        file = folder + "/tazbel.dat";
    }
    void TearDown() override
    {
        unlink(file.c_str());
        rmdir(folder.c_str());
    }

    // The pass over the file, as the platform reads it.
    choice by_counting(const kernel_set& kernels, changing_file& system, uint16_t seed) const
    {
        EXPECT_TRUE(system.open_data(file.c_str()));
        char chosen[line_capacity] = "";
        read_result result
            = counting_pass(kernels).choose(system, seed, read_buffer(window), window, chosen);
        return printed(result, chosen);
    }

    std::string folder;
    std::string file;
};

const std::string& files(size_t which)
{
    static const std::string made[] = {
        [] {
            std::string text = long_lines_file();
            while (text.size() < 5 * window + 3000)
                text += numbered_lines(2000, "\n", static_cast<int>(text.size()));
            return text;
        }(),
        [] {
            std::string text = numbered_lines(9000, "\r\n");
            text += repeat('p', block_size - text.size() % block_size) + "\x1A";
            return text + numbered_lines(20000, "\r\n", 9000);
        }(),
    };
    return made[which];
}

TEST_F(posix_platform_test, reads_a_file_in_place_as_reading_it_does)
{
    const std::string lines = files(0);
    for (size_t size :
        {window, window + 1, 2 * window - 1, 2 * window + 4096, 3 * window + 511, lines.size()}) {
        run_case c;
        c.data = lines.substr(0, size);
        write_file(file, c.data);
        for (uint16_t seed : {0, 1, 29969, 54321}) {
            c.seed = seed;
            choice expected = by_reading(c, window);
            for (const kernel_set* kernels : every_kernel_set()) {
                changing_file system(file, no_window, 0, moment::before);
                ASSERT_EQ(by_counting(*kernels, system, seed), expected)
                    << kernels->name << " kernels, " << size << " bytes, seed " << seed;
                EXPECT_EQ(system.takes, static_cast<int>((size + window - 1) / window));
            }
        }
    }
}

TEST_F(posix_platform_test, ends_the_data_where_the_file_shrank)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (size_t which : {size_t{0}, size_t{1}})
        for (size_t number : {size_t{0}, size_t{2}})
            for (moment when : {moment::before, moment::inside, moment::after}) {
                const std::string& data = files(which);
                const size_t start = number * window;
                const size_t end = start + window;
                for (size_t to : {size_t{0}, start + 1, start + page + 700, end - page - 1, end - 1,
                         end + 512, data.size() - 1}) {
                    // Bytes taken stay taken: the data ends at the window's
                    // start at the soonest, or at its end once it is taken.
                    size_t ends = std::max(to, when == moment::after ? end : start);
                    run_case c;
                    c.data = data.substr(0, ends);
                    for (uint16_t seed : {3501, 12345}) {
                        c.seed = seed;
                        choice expected = by_reading(c, window);
                        for (const kernel_set* kernels : every_kernel_set()) {
                            write_file(file, data);
                            changing_file system(file, number, to, when);
                            ASSERT_EQ(by_counting(*kernels, system, seed), expected)
                                << kernels->name << " kernels, seed " << seed << ", file " << which
                                << " shrinking to " << to << " at window " << number << " ("
                                << static_cast<int>(when) << ")";
                            // Shrunk under the pass: the window was cut and
                            // taken again.
                            if (when == moment::inside && to < end) {
                                EXPECT_GT(system.undos, 0) << to;
                            }
                        }
                    }
                }
            }
}

TEST_F(posix_platform_test, reads_no_more_than_the_file_held_when_opened)
{
    const std::string& data = files(0);
    write_file(file, data);
    run_case c;
    c.data = data;
    for (uint16_t seed : {0, 1, 29969}) {
        c.seed = seed;
        for (const kernel_set* kernels : every_kernel_set()) {
            write_file(file, data);
            changing_file system(file, 1, 0, moment::grows);
            ASSERT_EQ(by_counting(*kernels, system, seed), by_reading(c, window))
                << kernels->name << " kernels, seed " << seed;
        }
    }
}

// Mapped at offsets past 4 GiB, which a 32-bit program maps with a 64-bit
// offset: a sparse file of 4 GiB of hole, then the text, whose windows
// alone the pass is handed.
TEST_F(posix_platform_test, maps_windows_past_4_gib)
{
    const uint64_t hole = uint64_t{1} << 32;
    run_case c;
    c.data = files(1);
    write_file(file, "");
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(hole)), 0);
    std::ofstream(file, std::ios::binary | std::ios::app) << c.data;
    for (uint16_t seed : {0, 12345}) {
        c.seed = seed;
        changing_file system(file, no_window, 0, moment::before);
        system.pass_from = hole;
        ASSERT_EQ(by_counting(*every_kernel_set().back(), system, seed), by_reading(c, window))
            << "seed " << seed;
        EXPECT_EQ(system.windows, (hole + c.data.size() + window - 1) / window);
    }
}

// The platform alone, asked for windows by the test: what each take is
// handed, and which of its bytes it touches (a page never touched takes no
// fault).
enum class touching { nothing, first_byte, every_byte };

class recording_work final : public in_place_work {
public:
    explicit recording_work(touching touches = touching::every_byte)
        : touches(touches)
    {
        // No allocation while the platform counts the faults of a window.
        sizes.reserve(4);
        places.reserve(4);
    }

    bool take(const unsigned char* bytes, size_t size) override
    {
        places.push_back(bytes);
        sizes.push_back(size);
        if (during) {
            std::function<void()> run = std::move(during);
            during = nullptr;
            run();
        }
        unsigned sum = 0;
        if (touches == touching::first_byte && size > 0)
            sum = bytes[0];
        if (touches == touching::every_byte) {
            for (size_t i = 0; i < size; ++i)
                sum += bytes[i];
            if (sizes.size() == 1)
                first.assign(reinterpret_cast<const char*>(bytes), std::min<size_t>(size, 16));
        }
        touched = sum;
        return true;
    }
    void undo() override { ++undos; }

    touching touches;
    std::function<void()> during; // in the first take, before a byte is read
    std::vector<size_t> sizes; // of every take, again after an undo too
    std::vector<const unsigned char*> places; // where each take lay
    std::string first; // the first bytes of the first take
    int undos = 0;
    volatile unsigned touched = 0;
};

// Whether the page at place is mapped still.
bool is_mapped(const void* place)
{
    unsigned char resident;
    return mincore(const_cast<void*>(place), 1, &resident) == 0;
}

// All that read_data gives from here on: a byte, then 4096 at a time.
std::string read_rest(posix_platform& system)
{
    std::string text;
    unsigned char buffer[4096];
    for (size_t size = 1;; size = sizeof buffer) {
        long count = system.read_data(buffer, size);
        EXPECT_GE(count, 0);
        if (count <= 0)
            return text;
        text.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    }
}

// The descriptor that open() gives next, and the one after it.
std::pair<int, int> next_descriptors()
{
    int first = dup(STDERR_FILENO);
    int second = dup(STDERR_FILENO);
    close(first);
    close(second);
    return {first, second};
}

bool is_open(int descriptor)
{
    return fcntl(descriptor, F_GETFD) != -1;
}

// Once judged_after bytes were taken in place, a file whose windows took a
// fault each 80 KiB or less is read from there on: a window mapped and
// touched faults at least once, one never touched does not.  Read on, the
// file ends at the size it had when opened, though it grew after; every
// window taken is unmapped.
TEST_F(posix_platform_test, reads_on_where_the_windows_took_a_fault_each_80_kib_or_less)
{
    const std::string& data = files(0);
    const size_t never = 3; // windows taken in place, of more
    struct {
        uint64_t judged_after;
        touching touches; // the first window; after it, nothing but for every_byte
        size_t reads_on_after;
    } cases[] = {
        {1, touching::every_byte, 1},
        {window, touching::every_byte, 1},
        {window + 1, touching::every_byte, 2},
        // One fault in 64 KiB.
        {1, touching::first_byte, 1},
        // One fault in 128 KiB.
        {2 * window, touching::first_byte, never},
        {1, touching::nothing, never},
        {0, touching::every_byte, never},
    };
    for (const auto& t : cases) {
        write_file(file, data);
        posix_platform system({window, 1, t.judged_after});
        ASSERT_TRUE(system.open_data(file.c_str()));
        std::ofstream(file, std::ios::binary | std::ios::app) << "grown\n";
        size_t taken = 0;
        for (; taken < never; ++taken) {
            recording_work work(
                taken == 0 || t.touches == touching::every_byte ? t.touches : touching::nothing);
            in_place_result result = system.read_in_place(work);
            if (result != in_place_result::taken) {
                EXPECT_EQ(result, in_place_result::unavailable);
                EXPECT_TRUE(work.sizes.empty());
                break;
            }
            EXPECT_EQ(work.sizes, std::vector<size_t>{window});
            EXPECT_FALSE(is_mapped(work.places[0])) << taken;
        }
        EXPECT_EQ(taken, t.reads_on_after)
            << "judged after " << t.judged_after << ", touching " << static_cast<int>(t.touches);
        if (taken < never) {
            recording_work work;
            EXPECT_EQ(system.read_in_place(work), in_place_result::unavailable);
            EXPECT_EQ(read_rest(system), data.substr(taken * window)) << t.judged_after;
        }
    }
}

// A fault while a window is taken, where the file still goes on (here a
// fault of another mapping; a disk's read error faults so too): the take
// is undone and the window left to read_data.
TEST_F(posix_platform_test, a_fault_where_the_file_goes_on_leaves_the_window_to_reading)
{
    const std::string& data = files(0);
    write_file(file, data);
    const std::string other = folder + "/other.dat";
    write_file(other, data.substr(0, window));
    int descriptor = open(other.c_str(), O_RDONLY);
    void* elsewhere = mmap(nullptr, window, PROT_READ, MAP_SHARED, descriptor, 0);
    ASSERT_NE(elsewhere, MAP_FAILED);
    ASSERT_EQ(truncate(other.c_str(), 0), 0);
    posix_platform system(small_windows);
    ASSERT_TRUE(system.open_data(file.c_str()));
    recording_work first;
    ASSERT_EQ(system.read_in_place(first), in_place_result::taken);
    recording_work work;
    work.during = [&work, elsewhere] {
        work.touched = *static_cast<volatile const unsigned char*>(elsewhere);
    };
    EXPECT_EQ(system.read_in_place(work), in_place_result::unavailable);
    EXPECT_EQ(work.undos, 1);
    EXPECT_EQ(work.sizes, std::vector<size_t>{window});
    EXPECT_FALSE(is_mapped(work.places[0]));
    EXPECT_EQ(read_rest(system), data.substr(window));
    munmap(elsewhere, window);
    close(descriptor);
    unlink(other.c_str());
}

// A file cut while a window is taken: inside its last page (no fault, NULs
// past the end), or to the window's start (a fault); the take is undone
// and made again with the bytes the file holds now, and the data ends
// there, asked again too.
TEST_F(posix_platform_test, a_window_is_taken_again_to_where_the_file_now_ends)
{
    const std::string& data = files(0);
    struct {
        size_t size;
        size_t number;
        size_t to;
        std::vector<size_t> sizes;
    } cases[] = {
        {2 * window, 0, window - 100, {window, window - 100}},
        {2 * window, 1, window + 1, {window, 1}},
        {window + 1, 1, window, {1, 0}},
    };
    for (const auto& t : cases) {
        write_file(file, data.substr(0, t.size));
        posix_platform system(small_windows);
        ASSERT_TRUE(system.open_data(file.c_str()));
        for (size_t k = 0; k < t.number; ++k) {
            recording_work work;
            ASSERT_EQ(system.read_in_place(work), in_place_result::taken);
        }
        recording_work work;
        work.during = [&] { ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(t.to)), 0); };
        EXPECT_EQ(system.read_in_place(work), in_place_result::ended) << t.to;
        EXPECT_EQ(work.sizes, t.sizes) << t.to;
        EXPECT_FALSE(is_mapped(work.places[0])) << t.to;
        EXPECT_EQ(work.undos, 1) << t.to;
        EXPECT_EQ(system.read_in_place(work), in_place_result::ended) << t.to;
        EXPECT_EQ(work.sizes.size(), t.sizes.size()) << t.to;
    }
}

// A regular file of the smallest size is read in place, a smaller one read.
TEST_F(posix_platform_test, only_a_file_of_the_smallest_size_is_read_in_place)
{
    const std::string& data = files(0);
    write_file(file, data.substr(0, window));
    for (uint64_t smallest : {uint64_t{window}, uint64_t{window + 1}}) {
        posix_platform system({window, smallest, 0});
        ASSERT_TRUE(system.open_data(file.c_str()));
        recording_work work;
        EXPECT_EQ(system.read_in_place(work),
            smallest <= window ? in_place_result::ended : in_place_result::unavailable);
        if (smallest > window) {
            EXPECT_EQ(read_rest(system), data.substr(0, window));
        }
    }
}

// Opened again, a file is read from its start, however the last opening
// read it: in place, by read() once the windows were judged, or with the
// seek to where the windows stopped failed (its descriptor closed under
// it: the mapping fails too).
TEST_F(posix_platform_test, opened_again_a_file_is_read_from_its_start)
{
    const std::string& data = files(0);
    write_file(file, data);
    posix_platform system({window, 1, 1});
    int descriptor = next_descriptors().first;
    ASSERT_TRUE(system.open_data(file.c_str()));
    recording_work work;
    ASSERT_EQ(system.read_in_place(work), in_place_result::taken);
    ASSERT_EQ(system.read_in_place(work), in_place_result::unavailable);
    EXPECT_EQ(read_rest(system), data.substr(window));

    ASSERT_TRUE(system.open_data(file.c_str()));
    EXPECT_EQ(read_rest(system), data);

    ASSERT_TRUE(system.open_data(file.c_str()));
    recording_work again;
    ASSERT_EQ(system.read_in_place(again), in_place_result::taken);
    EXPECT_EQ(again.first, data.substr(0, 16));
    ASSERT_TRUE(system.open_data(file.c_str()));
    ASSERT_EQ(close(descriptor), 0);
    EXPECT_EQ(system.read_in_place(again), in_place_result::unavailable);
    unsigned char byte;
    EXPECT_EQ(system.read_data(&byte, 1), -1);
    EXPECT_STREQ(system.error_text(), strerror(EBADF));

    ASSERT_TRUE(system.open_data(file.c_str()));
    recording_work last;
    ASSERT_EQ(system.read_in_place(last), in_place_result::taken);
    EXPECT_EQ(last.first, data.substr(0, 16));
    ASSERT_EQ(system.read_in_place(last), in_place_result::unavailable);
    EXPECT_EQ(read_rest(system), data.substr(window));
}

// The descriptor of the last opening is closed, descriptor 0 too (with
// standard input closed); a folder's is closed at once, and not again.
TEST_F(posix_platform_test, each_opening_closes_the_descriptor_before_it)
{
    write_file(file, "a\n");
    for (bool input_closed : {false, true}) {
        int input = dup(STDIN_FILENO);
        if (input_closed)
            close(STDIN_FILENO);
        std::pair<int, int> next = next_descriptors();
        posix_platform system;
        // What an earlier interrupted call left in errno says nothing of
        // this opening.
        errno = EINTR;
        ASSERT_TRUE(system.open_data(file.c_str()));
        ASSERT_TRUE(system.open_data(file.c_str()));
        EXPECT_FALSE(is_open(next.second)) << input_closed;
        dup2(input, STDIN_FILENO);
        close(input);
    }

    std::pair<int, int> next = next_descriptors();
    posix_platform system;
    EXPECT_FALSE(system.open_data(folder.c_str()));
    EXPECT_STREQ(system.error_text(), strerror(EISDIR));
    EXPECT_FALSE(is_open(next.first));
    // The folder's descriptor, given again to another file, stays that file's.
    int other = open("/dev/null", O_RDONLY);
    ASSERT_TRUE(system.open_data(file.c_str()));
    struct stat status;
    EXPECT_TRUE(fstat(other, &status) == 0 && S_ISCHR(status.st_mode));
    unsigned char bytes[4];
    EXPECT_EQ(system.read_data(bytes, sizeof bytes), 2);
    close(other);
}

// SIGBUS ends the program but where a window being taken faults: sent with
// kill() while a window is taken, or after, or a fault of another mapping.
TEST_F(posix_platform_test, a_bus_error_outside_a_window_ends_the_program)
{
    write_file(file, files(0));
    auto taking = [this](const std::function<void()>& during) {
        posix_platform system(small_windows);
        if (!system.open_data(file.c_str()))
            _exit(2);
        recording_work work;
        work.during = during;
        system.read_in_place(work);
        return system;
    };
    EXPECT_EXIT(taking([] { kill(getpid(), SIGBUS); }), ::testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(
        {
            taking(nullptr);
            kill(getpid(), SIGBUS);
            _exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(
        {
            int other = open(file.c_str(), O_RDONLY);
            void* place = mmap(nullptr, window, PROT_READ, MAP_SHARED, other, 0);
            taking(nullptr);
            if (place == MAP_FAILED || truncate(file.c_str(), 0) != 0)
                _exit(2);
            static_cast<void>(*static_cast<volatile const unsigned char*>(place));
            _exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

} // namespace
