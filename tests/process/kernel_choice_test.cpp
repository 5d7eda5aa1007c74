// SPDX-License-Identifier: MIT
// The counting pass runs the best kernel set the processor runs: with each
// feature the C library can be told to hide (GLIBC_TUNABLES), the set it
// chooses is the best that the features left allow, as /proc/cpuinfo has
// them.
#include "process_runner.hpp"

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tazbel::testing;

namespace {

// The processor's features as the kernel lists them, empty where it does not.
std::set<std::string> processor_flags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            return {
                std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        }
    return {};
}

// The best set for those features: AVX2 needs POPCNT too.
std::string best_set(const std::set<std::string>& features)
{
#if defined(TAZBEL_X86_KERNELS)
    if (features.count("avx2") && features.count("popcnt"))
        return "avx2";
    if (features.count("sse2"))
        return "sse2";
    return "portable";
#elif defined(TAZBEL_NEON_KERNELS)
    (void)features;
    return "neon";
#else
    (void)features;
    return "portable";
#endif
}

TEST_F(process, chooses_the_best_kernel_set_the_processor_runs)
{
    const struct {
        const char* hidden; // glibc.cpu.hwcaps, each feature with a minus
        std::vector<std::string> features;
    } rows[] = {
        {nullptr, {}},
        {"-AVX2", {"avx2"}},
        {"-POPCNT", {"popcnt"}},
        {"-AVX2,-POPCNT", {"avx2", "popcnt"}},
        {"-SSE2", {"sse2"}},
        {"-SSE2,-AVX2", {"sse2", "avx2"}},
    };
    std::set<std::string> flags = processor_flags();
#if defined(TAZBEL_X86_KERNELS)
    if (flags.empty())
        GTEST_SKIP() << "no /proc/cpuinfo to tell the processor's features";
#endif
    for (const auto& row : rows) {
#if !defined(TAZBEL_X86_KERNELS) || !__has_include(<sys/platform/x86.h>)
        // Only the GNU C library's record of x86 features can be told to hide some.
        if (row.hidden != nullptr)
            continue;
#endif
        std::set<std::string> left = flags;
        for (const std::string& feature : row.features)
            left.erase(feature);
        launch how;
        how.program = TAZBEL_CHOSEN_KERNELS;
        std::string tunables = row.hidden ? std::string("glibc.cpu.hwcaps=") + row.hidden : "";
        how.environment = {{"GLIBC_TUNABLES", row.hidden ? tunables.c_str() : nullptr}};
        outcome result = run(how);
        EXPECT_EQ(result.output, best_set(left) + "\n") << "hidden: " << tunables;
        EXPECT_EQ(result.status, 0) << result.errors;
    }
}

} // namespace
