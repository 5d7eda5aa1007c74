// SPDX-License-Identifier: MIT
#include "counting/kernels.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "every_kernel_set.hpp"
#include "test_blocks.hpp"

using namespace tazbel;
using namespace tazbel::testing;

namespace {

// Room for some bytes between two stretches of memory that no one may
// read: a kernel that reads a byte before or after the blocks it is given
// stops the test with a fault, as the program would past its read buffer.
class fenced_bytes {
public:
    explicit fenced_bytes(size_t most)
        : room((most + fence - 1) / fence * fence)
    {
#ifdef _WIN32
        auto* start = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, fence + room + fence, MEM_RESERVE, PAGE_NOACCESS));
        if (start != nullptr
            && VirtualAlloc(start + fence, room, MEM_COMMIT, PAGE_READWRITE) == nullptr)
            start = nullptr;
#else
        void* mapped
            = mmap(nullptr, fence + room + fence, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        auto* start = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
        if (start != nullptr && mprotect(start + fence, room, PROT_READ | PROT_WRITE) != 0)
            start = nullptr;
#endif
        region = start;
    }
    ~fenced_bytes()
    {
#ifdef _WIN32
        VirtualFree(region, 0, MEM_RELEASE);
#else
        munmap(region, fence + room + fence);
#endif
    }
    fenced_bytes(const fenced_bytes&) = delete;
    fenced_bytes& operator=(const fenced_bytes&) = delete;

    bool ready() const
    {
        return region != nullptr;
    }

    // A copy of size bytes that ends where the fence after it begins, or
    // that begins where the fence before it ends.
    const unsigned char* ending_at_fence(const unsigned char* bytes, size_t size)
    {
        unsigned char* copy = region + fence + room - size;
        std::memcpy(copy, bytes, size);
        return copy;
    }
    const unsigned char* starting_at_fence(const unsigned char* bytes, size_t size)
    {
        std::memcpy(region + fence, bytes, size);
        return region + fence;
    }

private:
    static constexpr size_t fence = 65536; // whole pages on every system
    size_t room;
    unsigned char* region = nullptr;
};

std::vector<std::string> test_blocks()
{
    std::vector<std::string> blocks = {
        std::string(block_size, 'a'),
        std::string(block_size, '\n'),
        std::string(block_size, '\r'),
        std::string(block_size, '\x1A'),
        std::string(block_size, '\0'),
        std::string(block_size, '\xFF'),
        // Either side of the byte below which a block is looked at closely.
        std::string(block_size, '\x1B'),
        std::string(block_size, '\x19'),
        // A run of plain text after a block with one LF.
        std::string(block_size - 1, 'a') + '\n',
        std::string(block_size, 'b'),
        std::string(block_size, 'c'),
        std::string(block_size, '\x80'),
    };
    for (size_t at :
        {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{63}, size_t{64}, size_t{255},
            size_t{256}, size_t{383}, size_t{384}, size_t{447}, size_t{448}, size_t{511}})
        for (char byte : {'\n', '\r', '\x1A'}) {
            std::string block(block_size, 'a');
            block[at] = byte;
            blocks.push_back(block);
        }
    // The bytes a word-at-a-time kernel may mistake for one another, each at
    // every place of a chunk, in the first, a middle and the last chunk, and
    // each next to every other across every place of a word: a carry or a
    // borrow that crosses into the next byte shows there.
    const char edges[] = {'\n', '\r', '\x1A', '\x1B', '\x80', '\xFF', '\0', '\x0C', '\x0E', '\x19',
        '\x8A', '\x8D', '\x9A', '\x9B'};
    for (char background : {'a', '\xFF'})
        for (char byte : edges)
            for (size_t chunk : {size_t{0}, size_t{3}, size_t{7}})
                for (size_t at = 0; at < chunk_size; ++at) {
                    std::string block(block_size, background);
                    block[chunk_size * chunk + at] = byte;
                    blocks.push_back(block);
                }
    for (char first : edges)
        for (char second : edges)
            for (size_t at = block_size - chunk_size; at < block_size - chunk_size + 8; ++at) {
                std::string block(block_size, 'a');
                block[at] = first;
                block[at + 1] = second;
                blocks.push_back(block);
            }
    for (const block_shape& shape : boundary_shapes())
        blocks.push_back(shape.bytes);
    std::mt19937 random(20261220);
    const char alphabet[] = {'a', 'z', '\n', '\r', '\x1A', '\0', '\xFF', '\x0B', '\x8A', '\x9A'};
    for (int i = 0; i < 200; ++i) {
        std::string block;
        for (size_t j = 0; j < block_size; ++j)
            block += alphabet[random() % sizeof alphabet];
        blocks.push_back(block);
    }
    return blocks;
}

void expect_masks_as_defined(
    block_scanner scan, const char* name, const unsigned char* bytes, size_t count)
{
    std::vector<block_masks> masks(count);
    scan(bytes, count, masks.data());
    for (size_t b = 0; b < count; ++b) {
        block_masks expected = masks_by_definition(bytes + b * block_size);
        ASSERT_EQ(masks[b].has_carriage_return, expected.has_carriage_return)
            << name << " block " << b;
        for (size_t w = 0; w < chunks_per_block; ++w) {
            ASSERT_EQ(masks[b].line_feeds[w], expected.line_feeds[w]) << name << " block " << b;
            if (expected.has_carriage_return) {
                ASSERT_EQ(masks[b].carriage_returns[w], expected.carriage_returns[w])
                    << name << " block " << b;
            }
        }
        ASSERT_EQ(masks[b].line_feed_count, expected.line_feed_count) << name << " block " << b;
        ASSERT_EQ(masks[b].has_mark, expected.has_mark) << name << " block " << b;
    }
}

void expect_scanner_agrees(block_scanner scan, const char* name)
{
    std::vector<std::string> blocks = test_blocks();
    std::string all;
    for (const auto& block : blocks)
        all += block;
    // One byte off, so that no load happens to be aligned; and right before
    // the fence, so that a load past the last block faults.
    std::string shifted = " " + all;
    fenced_bytes fenced(all.size());
    ASSERT_TRUE(fenced.ready());
    for (const unsigned char* bytes :
        {bytes_of(shifted) + 1, fenced.ending_at_fence(bytes_of(all), all.size())})
        expect_masks_as_defined(scan, name, bytes, blocks.size());
}

// What a summary says; the CR mask of the last chunk only when there are CRs.
auto fields(const block_summary& summary)
{
    return std::make_tuple(summary.line_feed_count, summary.first_line_feeds,
        summary.last_line_feeds, summary.first_line_feed_chunk, summary.last_line_feed_chunk,
        summary.middle_has_line_feed, summary.has_carriage_return,
        summary.has_carriage_return ? summary.last_carriage_returns : 0, summary.has_mark);
}

void expect_summariser_agrees(block_summariser summarise, const char* name)
{
    std::string all;
    for (const auto& block : test_blocks())
        all += block;
    const auto* bytes = reinterpret_cast<const unsigned char*>(all.data());
    size_t count = all.size() / block_size;
    // An empty batch: no block to look at, not even the first.
    ASSERT_EQ(summarise(nullptr, 0, nullptr), 0u) << name;
    // Batches of every size, so that plain blocks open, close and fill them,
    // each right before the fence.
    fenced_bytes fenced(summarised_together * block_size);
    ASSERT_TRUE(fenced.ready());
    for (size_t batch = 1; batch <= summarised_together; ++batch) {
        std::vector<block_summary> summaries(batch);
        for (size_t first = 0; first < count; first += batch) {
            size_t blocks = count - first < batch ? count - first : batch;
            size_t summarised
                = summarise(fenced.ending_at_fence(bytes + first * block_size, blocks * block_size),
                    blocks, summaries.data());
            size_t next = 0; // the summary due for the next block that needs one
            for (size_t b = 0; b < blocks; ++b) {
                block_summary expected = summary_by_definition(bytes + (first + b) * block_size);
                // Plain blocks are left out.
                if (expected.line_feed_count == 0 && !expected.has_carriage_return
                    && !expected.has_mark)
                    continue;
                ASSERT_LT(next, summarised) << name << " block " << first + b;
                const block_summary& got = summaries[next++];
                ASSERT_EQ(got.block, b) << name << " block " << first + b;
                ASSERT_EQ(fields(got), fields(expected)) << name << " block " << first + b;
            }
            ASSERT_EQ(next, summarised) << name << " batch at block " << first;
        }
    }
}

TEST(kernels, every_summariser_agrees_with_the_definition)
{
    for (const kernel_set* kernels : every_kernel_set())
        expect_summariser_agrees(kernels->summarise, kernels->name);
}

TEST(kernels, every_scanner_finds_line_feeds_carriage_returns_and_marks)
{
    for (const kernel_set* kernels : every_kernel_set())
        expect_scanner_agrees(kernels->scan, kernels->name);
}

TEST(kernels, the_best_set_is_one_this_processor_runs)
{
    const std::vector<const kernel_set*>& sets = every_kernel_set();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.front(), &portable_kernels);
    EXPECT_EQ(&best_kernel_set(), sets.back());
}

// The batch summary by its definition, a byte at a time.
bool summarise_batch_by_definition(const unsigned char* blocks, size_t count, batch_summary& out)
{
    size_t size = count * block_size;
    bool window_has_line_feed = false;
    out.line_feed_count = 0;
    for (size_t i = 0; i < size; ++i) {
        unsigned char byte = blocks[i];
        if (byte > carriage_return && byte <= end_of_file_mark)
            return false;
        if (byte == line_feed) {
            if (out.line_feed_count++ == 0)
                out.first_line_feed = i;
            out.last_line_feed = i;
            window_has_line_feed = true;
        }
        if ((i + 1) % batch_window == 0) {
            if (!window_has_line_feed)
                return false;
            window_has_line_feed = false;
        }
    }
    return true;
}

// Batches of short lines, LF and CR LF, and the same batches with one thing
// that makes them count block by block instead: a mark or a byte between CR
// and the mark, a gap between LFs that leaves a 128-byte window without one.
std::vector<std::string> test_batches()
{
    std::vector<std::string> batches;
    for (const char* line_end : {"\n", "\r\n"})
        for (size_t blocks : {size_t{1}, size_t{2}, size_t{7}, size_t{32}}) {
            std::string lines;
            for (int k = 0; lines.size() < blocks * block_size; ++k)
                lines += "line " + std::to_string(k)
                    + std::string(static_cast<size_t>(k * 7 % 60), '-') + line_end;
            std::string batch = lines.substr(0, blocks * block_size);
            batches.push_back(batch);
            // Every place of the first two words, of the words either side of
            // the first window's end, and of the last two words.
            std::vector<size_t> places;
            for (size_t at = 0; at < 16; ++at)
                places.insert(
                    places.end(), {at, batch_window - 8 + at, blocks * block_size - 16 + at});
            for (size_t at : places) {
                for (char byte : {'\r', '\x1A', '\x0E', '\x19', '\t', '\0', '\x1B', '\xFF', '\x0C',
                         '\n', '\x80', '\x8A', '\x8D'}) {
                    std::string changed = batch;
                    changed[at] = byte;
                    batches.push_back(changed);
                }
            }
            // Gaps between LFs of up to 255 bytes keep every window's LF.
            for (size_t gap : {size_t{127}, size_t{128}, size_t{200}, size_t{255}, size_t{256}})
                for (size_t from : {size_t{0}, size_t{1}, size_t{128}, blocks * block_size - gap}) {
                    if (from + gap > batch.size())
                        continue;
                    std::string changed = batch;
                    for (size_t i = from; i < from + gap; ++i)
                        changed[i] = 'g';
                    batches.push_back(changed);
                }
        }
    return batches;
}

TEST(kernels, batches_of_short_lines_are_summarised_as_defined)
{
    fenced_bytes fenced(summarised_together * block_size);
    ASSERT_TRUE(fenced.ready());
    int whole = 0;
    int declined = 0;
    for (const kernel_set* kernels : every_kernel_set()) {
        if (kernels->summarise_batch == nullptr)
            continue;
        for (const std::string& batch : test_batches()) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(batch.data());
            size_t blocks = batch.size() / block_size;
            batch_summary expected = {};
            bool expected_whole = summarise_batch_by_definition(bytes, blocks, expected);
            // Right after one fence, and right before the other.
            for (bool before_the_fence : {false, true}) {
                const unsigned char* placed = before_the_fence
                    ? fenced.ending_at_fence(bytes, batch.size())
                    : fenced.starting_at_fence(bytes, batch.size());
                batch_summary got = {};
                ASSERT_EQ(kernels->summarise_batch(placed, blocks, got), expected_whole)
                    << kernels->name << " " << batch;
                if (expected_whole) {
                    ASSERT_EQ(got.line_feed_count, expected.line_feed_count)
                        << kernels->name << " " << batch;
                    ASSERT_EQ(got.first_line_feed, expected.first_line_feed)
                        << kernels->name << " " << batch;
                    ASSERT_EQ(got.last_line_feed, expected.last_line_feed)
                        << kernels->name << " " << batch;
                }
            }
            (expected_whole ? whole : declined) += 1;
        }
    }
    if (whole + declined == 0)
        GTEST_SKIP() << "no kernel set of this processor summarises batches";
    // Both outcomes are checked.
    EXPECT_GT(whole, 20);
    EXPECT_GT(declined, 20);
}

TEST(kernels, a_batch_of_short_lines_has_an_lf_in_every_window)
{
    std::string windows_with_line_feeds(block_size, 'x');
    for (size_t i = 127; i < block_size; i += 128)
        windows_with_line_feeds[i] = '\n';
    batch_summary summary = {};
    ASSERT_TRUE(summarise_batch_by_definition(
        reinterpret_cast<const unsigned char*>(windows_with_line_feeds.data()), 1, summary));
    EXPECT_EQ(summary.line_feed_count, 4u);
    EXPECT_EQ(summary.first_line_feed, 127u);
    EXPECT_EQ(summary.last_line_feed, 511u);
    windows_with_line_feeds[255] = 'x';
    EXPECT_FALSE(summarise_batch_by_definition(
        reinterpret_cast<const unsigned char*>(windows_with_line_feeds.data()), 1, summary));
}

} // namespace
