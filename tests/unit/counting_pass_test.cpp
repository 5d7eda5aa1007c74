// SPDX-License-Identifier: MIT
// The counting pass, with every kernel set this processor runs, against the
// portable pass's line read and the reference model.
#include "counting/counting_pass.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "every_kernel_set.hpp"
#include "pass_runs.hpp"
#include "test_blocks.hpp"
#include "test_text.hpp"

using namespace tazbel;
using namespace tazbel::testing;

namespace {

constexpr size_t no_limit = static_cast<size_t>(-1);
constexpr size_t batch_bytes = summarised_together * block_size;

// How the file reaches the pass: its buffer size and the system's reads,
// or the windows in which the system shows it in place (then the reads,
// should it stop, as the last window says).
struct reading {
    size_t buffer;
    size_t largest_read;
    size_t window = 0;
    size_t unmappable_window = no_limit;
};

const reading readings[] = {
    {512, no_limit},
    {512, 1},
    {1536, 100},
    // A block and a part of one: the pass takes the whole block alone.
    {1000, 700},
    {4096, 511},
    {65536, 4093},
    {131072, no_limit},
    {512, no_limit, 512},
    {65536, 4093, 1 << 20},
    {4096, 511, 8192, 2},
};

using tazbel::testing::every_kernel_set;

void expect_same_choice(const std::string& name, const std::string& data,
    const std::vector<uint16_t>& seeds, size_t fail_at = no_limit)
{
    run_case c;
    c.data = data;
    c.fail_at = fail_at;
    for (const reading& how : readings)
        for (uint16_t seed : seeds) {
            c.seed = seed;
            c.largest_read = how.largest_read;
            c.window = how.window;
            choice expected = by_reading(c, how.buffer);
            if (&how == readings) {
                ASSERT_EQ(by_the_model(c), expected) << name << ", seed " << seed;
            }
            for (const kernel_set* kernels : every_kernel_set())
                ASSERT_EQ(by_counting(*kernels, c, how.buffer, how.unmappable_window), expected)
                    << name << ", " << kernels->name << " kernels, seed " << seed << ", buffer "
                    << how.buffer << ", reads of at most " << how.largest_read << ", windows of "
                    << how.window << " up to window " << how.unmappable_window << ", failing at "
                    << fail_at;
        }
}

std::string numbered(int first, int count, const char* line_end = "\n")
{
    return tazbel::testing::numbered_lines(count, line_end, first);
}

// Text and numbered lines after it, so that the next byte falls at offset
// in its block.
std::string padded_to(const std::string& text, size_t offset)
{
    std::string padded = text + "pad\n";
    for (int k = 0; (offset + block_size - padded.size() % block_size) % block_size > 16; ++k)
        padded += "pad " + std::to_string(k) + "\n";
    while (padded.size() % block_size != offset)
        padded.insert(text.size(), "+");
    return padded;
}

std::vector<uint16_t> some_seeds(int count)
{
    std::vector<uint16_t> seeds = {0, 1, 3501, 7002, 12345, 29969};
    for (int i = 0; i < count; ++i)
        seeds.push_back(static_cast<uint16_t>(i * 7919 + 17));
    return seeds;
}

TEST(counting_pass, chooses_as_reading_every_line_does)
{
    const std::string lines = numbered(1, 300);
    const std::string marked_block = padded_to(lines, 0);
    struct {
        const char* name;
        std::string data;
    } cases[] = {
        {"empty file", ""},
        {"one line", "a\n"},
        {"one line without LF", "a"},
        {"short lines", lines},
        {"CR LF lines", numbered(1, 300, "\r\n")},
        {"CR runs across blocks and buffers",
            [&] {
                std::string text = padded_to(lines, 500) + repeat('\r', 30) + "x\n";
                text = padded_to(text, 505) + repeat('\r', 9) + "y\r\n";
                text = padded_to(text, 511) + "\r\n";
                return padded_to(text, 300) + repeat('\r', 1200) + "z\n" + lines;
            }()},
        {"CRs after the last LF of a block, then 498 bytes and LF",
            padded_to(lines, 500) + repeat('\r', 5) + repeat('t', 7 + 491) + "\n" + lines},
        {"blocks of only CRs", padded_to(lines, 0) + repeat('\r', 1024) + lines},
        {"CRs do not count toward the limit",
            lines +
                [] {
                    std::string text;
                    for (int i = 0; i < 700; ++i)
                        text += "x\r";
                    return text + "\n";
                }()
                + lines},
        {"498, 499, 500 and 998 bytes and LF",
            lines + repeat('a', 498) + "\n" + repeat('b', 499) + "\n" + repeat('c', 500) + "\n"
                + repeat('d', 998) + "\n" + lines},
        {"lines of one, two and three pieces and a byte either side, from block borders",
            long_lines_file()},
        {"a 499-byte piece ends a block",
            padded_to(lines, 13) + repeat('e', 499 + 498) + "\n" + lines},
        {"499-byte pieces end blocks, with CRs",
            padded_to(lines, 3) + repeat('\r', 10) + repeat('e', 499 + 499 + 498) + "\n" + lines},
        {"long lines across buffers",
            [&] {
                std::string text;
                for (int k = 0; k < 200; ++k)
                    text += std::to_string(k) + repeat('l', 300 + k * 37 % 3000) + "\n";
                return text;
            }()},
        {"lines of many blocks, crossing batches of blocks and buffers",
            [&] {
                std::string text = lines;
                // Letters in a period of 26, so that a piece begun a byte
                // off reads differently.
                for (size_t k = 0; k < 12; ++k) {
                    for (size_t i = 0; i < 20'000 + k * 4'099; ++i)
                        text += static_cast<char>('a' + (i + k) % 26);
                    text += "\n";
                }
                return text + lines;
            }()},
        // Where a batch were taken whole, the bytes past the fill would
        // make candidates after the last line, which most seeds take.
        {"31 blocks, one short of a batch: only CRs, then two lines",
            repeat('\r', 30 * block_size) + "a\nb\n" + repeat('\r', block_size - 4)},
        {"lines of pieces ending early in batches of short lines",
            [&] {
                // A batch is 32 blocks: the LF of each long line lies at
                // end, in the first 128 bytes of a batch.
                const std::pair<size_t, size_t> long_lines[] = {{16384, 998}, {32769, 499},
                    {49202, 1000}, {65663, 1497}, {81980, 498}, {98304 + 5, 1100}};
                std::string text;
                int k = 0;
                for (const auto& [end, length] : long_lines) {
                    while (text.size() + 40 < end - length)
                        text += "s" + std::to_string(k++) + "\n";
                    text += std::string(end - length - text.size(), '+');
                    for (size_t i = 0; i < length; ++i)
                        text += static_cast<char>('a' + (i + end) % 26);
                    text += "\n";
                }
                return text + numbered(1, 2000);
            }()},
        // Batches of short CR LF lines (32 blocks, the second starting at
        // 16384) whose CRs before the first LF, or after the last, keep a
        // candidate below the limit: 480 bytes in progress and 15 or 9 before
        // the first LF (499 with the CRs), or 2 after the last LF and 496 in
        // the next block.
        {"CRs before the first LF of a batch of DOS lines",
            [&] {
                std::string text = numbered(1, 1200);
                text += repeat('+', batch_bytes - 481 - text.size()) + "\n" + repeat('a', 480);
                return text + repeat('b', 15) + repeat('\r', 10) + "\n" + numbered(1, 3000, "\r\n");
            }()},
        {"CRs before the first LF of a batch make a candidate of 499 bytes less",
            [&] {
                std::string text = numbered(1, 1200);
                text += repeat('+', batch_bytes - 481 - text.size()) + "\n" + repeat('a', 480);
                return text + repeat('b', 9) + repeat('\r', 10) + "\n" + numbered(1, 3000, "\r\n");
            }()},
        {"CRs after the last LF of a batch of DOS lines",
            [&] {
                std::string text = numbered(1, 1200) + "\n";
                while (text.size() < 2 * batch_bytes - 20)
                    text += "dos line\r\n";
                text += repeat('+', 2 * batch_bytes - 11 - text.size()) + "\nxx";
                return text + repeat('\r', 8) + repeat('y', 496) + "\n" + lines;
            }()},
        // The third batch of short lines, taken whole where no candidate of
        // it is taken, leaves 19 bytes in progress; the CR that follows it,
        // first in the next batch, is no byte of theirs, so 480 more make a
        // candidate of 499 and the LF one of its own.
        {"a CR first after a batch of short lines, then a line of 499 bytes",
            [&] {
                std::string text;
                for (int k = 0; text.size() < 3 * batch_bytes - 100; ++k)
                    text += "s" + std::to_string(k) + "\n";
                text += repeat('+', 3 * batch_bytes - 20 - text.size()) + "\n" + repeat('p', 19);
                return text + "\r" + repeat('y', 480) + "\n" + numbered(1, 3000);
            }()},
        {"LFs only near both ends of blocks, 497 to 500 bytes apart",
            [&] {
                std::string text = lines;
                for (size_t gap : {497, 498, 499, 500})
                    text = padded_to(text, 0) + "\na\n" + repeat('g', gap - 2) + "\nb\n";
                return text + lines;
            }()},
        {"NULs and 0xFF", lines + std::string("ab\0cd\n\xFF\xFF\n\0\n", 11) + lines},
        {"mark first in a later block", marked_block + "\x1A" + lines},
        {"mark at offset 1", marked_block + "\n\x1A" + lines},
        {"mark at offset 1 after a byte", marked_block + "q\x1A" + lines},
        {"mark at offset 511", marked_block + repeat('m', 511) + "\x1A" + lines},
        {"CRs then a mark", marked_block + "\r\r\r\x1A" + lines},
        {"mark first after a partial line", padded_to(lines, 500) + "partial12345\x1A" + lines},
        {"mark first in the last short block", padded_to(lines, 0) + "\x1A" + "after\n"},
        {"mark after the last line", lines + "\x1A"},
        {"marks in every block",
            [&] {
                std::string text;
                for (int k = 0; k < 40; ++k) {
                    text += numbered(k, 3);
                    text = padded_to(text, static_cast<size_t>(k) * 37 % block_size);
                    text += "\x1A";
                    text += numbered(k, 2);
                }
                return text;
            }()},
    };
    for (const auto& c : cases)
        expect_same_choice(c.name, c.data, some_seeds(40));
}

TEST(counting_pass, counts_every_block_shape_at_the_boundaries)
{
    for (const block_shape& shape : boundary_shapes())
        expect_same_choice(shape.name, shape_file(shape), some_seeds(10));
}

TEST(counting_pass, reports_a_read_error_where_reading_does)
{
    const std::string lines = numbered(1, 2000);
    const std::string marked = padded_to(lines, 0) + "\x1A" + lines;
    for (size_t fail_at : {size_t{0}, size_t{3}, size_t{512}, size_t{600}, size_t{1023},
             size_t{1024}, size_t{1025}, size_t{1536}, marked.size()})
        expect_same_choice("marked file", marked, some_seeds(4), fail_at);
    for (size_t fail_at : {size_t{0}, size_t{700}, lines.size() - 1, lines.size()})
        expect_same_choice("lines", lines, some_seeds(4), fail_at);
}

// A file read in place that shrinks before, while or after a window is
// taken: the pass ends the data where the file then ends, or where the
// window starts when the file ends before it, and chooses as reading that
// much of the file does.  Taken while the file shrinks, the window is taken
// whole first and undone, as a fault would cut it anywhere.
TEST(counting_pass, ends_where_a_file_read_in_place_shrinks)
{
    using moment = memory_platform::shrinking::moment;
    const size_t window = 4096;
    const std::string lines = numbered(1, 1500);
    const std::string files[] = {
        lines,
        long_lines_file() + lines,
        padded_to(numbered(1, 900, "\r\n"), 0) + "\x1A" + lines,
    };
    for (const std::string& data : files)
        for (size_t number : {size_t{0}, size_t{1}, size_t{3}})
            for (moment when : {moment::before, moment::inside, moment::after}) {
                const size_t start = number * window;
                const size_t end = start + window;
                for (size_t to : {size_t{0}, start - 1 + (start == 0), start, start + 1,
                         start + 700, end - 1, end, end + 512, data.size() - 1}) {
                    // Bytes taken stay taken: the file ends at the window's
                    // start at the soonest, or at its end once it is taken.
                    size_t ends
                        = std::max(to, std::min(when == moment::after ? end : start, data.size()));
                    run_case c;
                    c.data = data.substr(0, ends);
                    for (uint16_t seed : some_seeds(6)) {
                        c.seed = seed;
                        choice expected = by_reading(c, window);
                        for (const kernel_set* kernels : every_kernel_set()) {
                            memory_platform system(data);
                            system.window = window;
                            system.shrinks = {number, to, when};
                            char chosen[line_capacity] = "";
                            read_result result = counting_pass(*kernels).choose(
                                system, seed, read_buffer(window), window, chosen);
                            ASSERT_EQ(printed(result, chosen), expected)
                                << kernels->name << " kernels, seed " << seed << ", " << data.size()
                                << " bytes shrinking to " << to << " at window " << number << " ("
                                << static_cast<int>(when) << ")";
                        }
                    }
                }
            }
}

TEST(counting_pass, chooses_as_reading_does_in_random_files)
{
    std::mt19937 random(4242);
    for (int i = 0; i < 60; ++i) {
        std::string data = random_dos_text(random, 1000 + random() % 40000);
        expect_same_choice("random file " + std::to_string(i), data, some_seeds(10));
    }
}

TEST(counting_pass, chooses_as_reading_does_past_the_selection_limit)
{
    // Past 32,767 lines only the draw 0 takes a line: these files are long
    // enough that most seeds take lines there.
    std::mt19937 random(7);
    std::string data;
    for (int k = 0; k < 150'000; ++k)
        data += "n" + std::to_string(k) + repeat('s', random() % 30) + (k % 3 ? "\n" : "\r\n");
    // Marks after a byte of the line, so that they seldom end the data.
    std::string mixed = random_dos_text(random, 3'000'000, "m\x1A");
    for (const auto* file : {&data, &mixed}) {
        int chosen_late = 0;
        for (uint16_t seed : some_seeds(24)) {
            run_case c;
            c.data = *file;
            c.seed = seed;
            c.largest_read = 65537;
            choice expected = by_reading(c, 131072);
            for (const kernel_set* kernels : every_kernel_set())
                ASSERT_EQ(by_counting(*kernels, c, 131072), expected)
                    << kernels->name << " kernels, seed " << seed;
            chosen_late += file->find(expected.chosen) > file->size() / 4;
        }
        EXPECT_GT(chosen_late, 10);
    }
    // A plain block among short lines, which the pass counts as a whole:
    // seed 11 takes line 13,398, then none before line 304,093, so that
    // the block's count is all that stands between the two.
    std::string plain_block = padded_to(numbered(1, 20'000), 0) + repeat('b', block_size) + "\n";
    expect_same_choice(
        "a whole block's line among short lines", plain_block + numbered(20'001, 60'000), {11});
}

} // namespace
