// SPDX-License-Identifier: MIT
// A data file larger than 4 GiB: read to its end, in place, in the memory a
// small one takes and a window of the file's pages.  Slow (it reads every
// byte), so labelled "slow" for ctest -LE.
#include "process_runner.hpp"

#include <sys/personality.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "reference_model.hpp"

using namespace tazbel::testing;

namespace {

TEST_F(process, a_sparse_file_larger_than_4_gib)
{
    // A hole of whole 499-byte pieces of NULs, each a candidate that prints
    // nothing, then one line.
    const uint64_t pieces = 8607149; // the fewest past 4 GiB
    const uint64_t hole = pieces * 499;
    const std::string line = "after the hole\n";
    const uint16_t seed = 62048; // its draw for the last line is 0: taken
    ASSERT_GT(hole, uint64_t{1} << 32);

    write_data("");
    ASSERT_EQ(truncate(path("tazbel.dat").c_str(), static_cast<off_t>(hole)), 0);
    std::ofstream(path("tazbel.dat"), std::ios::binary | std::ios::app) << line;
    const std::string expected = last_taken(seed, pieces + 1) == pieces ? as_written(line) : "";
    ASSERT_EQ(expected, "after the hole\r\n") << "the seed no longer takes the last line";

    // At random addresses the pages the kernel maps ahead of the C
    // library's faults vary by some 30 from run to run: both runs start the
    // program at the same ones, as the runs it starts inherit this setting.
    const int layout = personality(0xffffffff);
    ASSERT_NE(layout, -1);
    ASSERT_NE(personality(static_cast<unsigned long>(layout) | ADDR_NO_RANDOMIZE), -1);

    outcome large = run({}, seed);
    EXPECT_EQ(large.output, expected);
    EXPECT_EQ(large.errors, "");
    EXPECT_EQ(large.status, 0);

    // Both files are read in place: 2 MiB in one window, the large file in
    // windows of more, and maybe read into the buffer from 32 MiB on (where
    // the page cache holds it page by page), so its memory may not be more
    // than a window and a few pages over.  The child's peak counts this
    // process's memory before the program starts: the text goes first.
    {
        std::string small_data;
        while (small_data.size() < (2u << 20))
            small_data += std::string(1023, 'k') + "\n";
        write_data(small_data);
    }
    outcome small = run({}, seed);
    EXPECT_EQ(small.status, 0);
    const long window_kib = TAZBEL_MAP_WINDOW / 1024;
    std::cout << "peak RSS: " << large.peak_rss_kib << " KiB on " << hole + line.size()
              << " bytes, " << small.peak_rss_kib << " KiB on 2 MiB; windows of " << window_kib
              << " KiB\n";
    EXPECT_LE(large.peak_rss_kib, small.peak_rss_kib + window_kib + 64)
        << "memory grows with the file";
    ASSERT_NE(personality(static_cast<unsigned long>(layout)), -1);
}

} // namespace
