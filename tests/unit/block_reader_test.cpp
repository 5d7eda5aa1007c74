// SPDX-License-Identifier: MIT
#include "core/block_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_platform.hpp"
#include "test_text.hpp"

using namespace tazbel;
using tazbel::testing::memory_platform;
using tazbel::testing::repeat;

namespace {

TEST(fill_blocks, fills_whole_blocks_however_the_reads_are_split)
{
    // Serves both as a cap no read reaches and as a failure offset past the end of the file, so
    // one value switches off either.
    constexpr size_t no_limit = static_cast<size_t>(-1);
    // Two whole blocks of 512 and 276 bytes over, so a 1024-byte buffer fills before the end and a
    // 2048-byte one meets it.
    const std::string file = repeat('a', 1300);
    struct {
        const char* name;
        size_t buffer;
        size_t largest_read;
        size_t fail_at;
        // After a failure only whole blocks count: failing at 700 leaves 512 and drops the 188
        // bytes begun. At the end of the file the short last block counts too, hence 1300.
        size_t filled;
        bool ended;
        bool failed;
    } cases[] = {
        {"one read fills the buffer", 1024, no_limit, no_limit, 1024, false, false},
        {"reads of a byte fill it too", 1024, 1, no_limit, 1024, false, false},
        {"uneven reads", 1024, 300, no_limit, 1024, false, false},
        {"the file ends inside the buffer", 2048, 777, no_limit, 1300, true, false},
        {"a failed read drops the block it cut short", 2048, 100, 700, 512, false, true},
        {"a failed read on a block border keeps the blocks", 2048, 100, 1024, 1024, false, true},
        {"a failed first read", 2048, no_limit, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        memory_platform system(file);
        system.largest_read = c.largest_read;
        system.fail_at = c.fail_at;
        // Starts as zeros, so a byte counted but never stored cannot pass for an 'a'.
        std::vector<unsigned char> buffer(c.buffer);
        fill_result fill = fill_blocks(system, buffer.data(), buffer.size());
        EXPECT_EQ(fill.filled, c.filled) << c.name;
        EXPECT_EQ(fill.ended, c.ended) << c.name;
        EXPECT_EQ(fill.failed, c.failed) << c.name;
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(fill.filled)),
            file.substr(0, fill.filled))
            << c.name;
    }
}

TEST(fill_blocks, reads_on_from_where_it_stopped)
{
    // Each block has its own letter, so one skipped or read twice shows.
    memory_platform system(repeat('a', 512) + repeat('b', 512) + "c");
    system.largest_read = 200;
    unsigned char buffer[512];
    std::string read;
    for (fill_result fill = {0, false, false}; !fill.ended;) {
        fill = fill_blocks(system, buffer, sizeof buffer);
        // The fill that reports the end can bring bytes too, here the "c", so they are appended
        // before the loop tests ended.
        read.append(reinterpret_cast<const char*>(buffer), fill.filled);
    }
    EXPECT_EQ(read, system.data);
}

} // namespace
