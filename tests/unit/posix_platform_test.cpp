// SPDX-License-Identifier: MIT
// The POSIX platform's reading in place, on real files, with every kernel
// set: the counting pass takes a file in mapped windows as reading it
// would, and when the file shrinks before, while or after a window is
// taken, the pass faults on the pages past its new end (or reads NULs in
// the page it ends in) and chooses from the data up to where the file
// ended; what the file grows by after it was opened is not read.
#include "posix/posix_platform.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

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

} // namespace
