// SPDX-License-Identifier: MIT
// The write loop every platform writes through, on a scripted system call.
#include "core/write_loop.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tazbel;

namespace {

// A write call that takes the counts it is given, in turn: a count of
// bytes written, or -1 for an error.  Once they are used up it writes all.
struct scripted_write {
    explicit scripted_write(std::vector<long> answers)
        : answers(std::move(answers))
    {
    }

    std::vector<long> answers;
    std::string written;
    size_t calls = 0;

    long operator()(const char* bytes, size_t count)
    {
        long answer = calls < answers.size() ? answers[calls] : static_cast<long>(count);
        ++calls;
        if (answer > 0)
            written.append(bytes, std::min(count, static_cast<size_t>(answer)));
        return answer;
    }
};

TEST(write_all, writes_the_rest_after_a_short_write_and_gives_up_on_no_progress)
{
    struct {
        const char* name;
        std::vector<long> answers;
        write_outcome outcome;
        std::string written;
        size_t calls;
    } cases[] = {
        {"all at once", {}, write_outcome::written, "abcdef", 1},
        {"short writes", {2, 1}, write_outcome::written, "abcdef", 3},
        {"byte by byte", {1, 1, 1, 1, 1, 1}, write_outcome::written, "abcdef", 6},
        {"error first", {-1}, write_outcome::failed, "", 1},
        {"error after a short write", {4, -1}, write_outcome::failed, "abcd", 2},
        // Retrying a write of nothing spins for ever on a device that
        // takes nothing: it must end the loop at once.
        {"nothing written", {0}, write_outcome::stalled, "", 1},
        {"nothing written after a short write", {3, 0}, write_outcome::stalled, "abc", 2},
        {"more written than asked", {7}, write_outcome::stalled, "abcdef", 1},
    };
    for (const auto& c : cases) {
        scripted_write system(c.answers);
        EXPECT_EQ(write_all(system, "abcdef", 6), c.outcome) << c.name;
        EXPECT_EQ(system.written, c.written) << c.name;
        EXPECT_EQ(system.calls, c.calls) << c.name;
    }
}

TEST(write_all, nothing_to_write_calls_nothing)
{
    scripted_write system({-1});
    EXPECT_EQ(write_all(system, "", 0), write_outcome::written);
    EXPECT_EQ(system.calls, 0u);
}

} // namespace
