// SPDX-License-Identifier: MIT
// The program against the reference model: on the fuzzer's corpus, which
// also holds every input the fuzzer has ever found at fault, and on files
// made at random from the bytes that mean something to DOS text.
#include "reference_model.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "pass_runs.hpp"
#include "test_text.hpp"

using namespace tazbel::testing;

namespace {

// Every run on each pass.
class reference_model : public ::testing::TestWithParam<named_pass> { };

INSTANTIATE_TEST_SUITE_P(each_pass, reference_model, ::testing::ValuesIn(both_passes),
    [](const ::testing::TestParamInfo<named_pass>& info) { return std::string(info.param.name); });

std::string describe(const run_case& c)
{
    return "seed " + std::to_string(c.seed) + ", reads of at most " + std::to_string(c.largest_read)
        + ", read error at " + std::to_string(c.fail_at) + ", windows of "
        + std::to_string(c.window) + ", " + std::to_string(c.data.size()) + " bytes";
}

TEST_P(reference_model, agrees_on_the_fuzzer_corpus)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAZBEL_FUZZ_CORPUS)) {
        std::string bytes = read_file(entry.path().string());
        run_case c = case_from_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // Each file once as it stands, then with other read splits, read
        // and in place.
        for (size_t largest_read : {c.largest_read, size_t{1}, size_t{511}, size_t{513}}) {
            c.largest_read = largest_read;
            for (const run_case& how : {c, in_place(c)})
                EXPECT_EQ(program_run(how, GetParam().pass), reference_run(how))
                    << entry.path().filename() << ", " << describe(how);
        }
        ++files;
    }
    EXPECT_GT(files, 0) << "no corpus in " << TAZBEL_FUZZ_CORPUS;
}

TEST_P(reference_model, agrees_on_random_files)
{
    std::mt19937 random(20261220);
    for (int i = 0; i < 3000; ++i) {
        run_case c;
        // A few files larger than the program's read buffer.
        size_t largest = i % 100 == 0 ? 300000 : 3000;
        c.data = random_dos_text(random, std::uniform_int_distribution<size_t>(0, largest)(random));
        c.seed = static_cast<uint16_t>(random());
        size_t reads[] = {static_cast<size_t>(-1), 1, 7, 512, 4093, 1 + random() % 1000};
        c.largest_read = reads[random() % 6];
        if (random() % 8 == 0)
            c.fail_at = random() % (c.data.size() + 1);
        if (random() % 2 == 0)
            c.window = tazbel::block_size * (1 + random() % 8);
        ASSERT_EQ(program_run(c, GetParam().pass), reference_run(c))
            << "case " << i << ", " << describe(c);
    }
}

} // namespace
