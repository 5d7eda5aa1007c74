// SPDX-License-Identifier: MIT
// The faults that a platform's unit test scripts into the reads and writes
// it answers in the system's place, numbered as tests/process/inject_faults.c
// numbers them in the POSIX program: the reads from 1 in the order made,
// the writes from 1 to either standard stream together.
#ifndef TAZBEL_TESTS_SCRIPTED_FAULTS_HPP
#define TAZBEL_TESTS_SCRIPTED_FAULTS_HPP

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

namespace tazbel::testing {

struct scripted_faults {
    int failing_read = 0; // the read that fails, 0 for none
    unsigned long read_error = 0; // with the system's error code
    // The writes in turn: the count each takes, or minus an error code;
    // every later write takes all it is given.
    std::vector<long> write_answers;

    int reads_made = 0;
    size_t writes_made = 0;

    bool next_read_fails() { return ++reads_made == failing_read; }

    // What the next write, of wanted bytes, does: a count or minus a code.
    long next_write(size_t wanted)
    {
        long answer = writes_made < write_answers.size() ? write_answers[writes_made]
                                                         : static_cast<long>(wanted);
        ++writes_made;
        return answer;
    }
};

inline scripted_faults read_fails(int number, unsigned long error)
{
    scripted_faults faults;
    faults.failing_read = number;
    faults.read_error = error;
    return faults;
}

inline scripted_faults writes_take(std::vector<long> answers)
{
    scripted_faults faults;
    faults.write_answers = std::move(answers);
    return faults;
}

// A row of a platform's table: the faults, and what the run wrote to
// standard output and the error stream, and its status.
struct fault_case {
    const char* name;
    scripted_faults faults;
    std::string output;
    std::string errors;
    int status;
};

} // namespace tazbel::testing

#endif
