// SPDX-License-Identifier: MIT
// The switch of the mutation check's schema build (.ci/checks/mutation/run):
// compiled into every C++ file there with -include, never into the program.
//
// Every mutant of a file stands in it beside the original, behind
// TAZBEL_MUTANT(file, number), in a second copy of the function that holds
// it: TAZBEL_FUNCTION(file, function) chooses that copy.  Both are true in
// the run of that mutant alone, TAZBEL_MUTANT=file:number:function in the
// environment; every other run takes the functions as they are, at full
// speed.
//
// TAZBEL_MUTANT_TRACE=path appends "f file function" to path the first time
// a process calls each function with mutants, and runs it as it is, and "m
// file number" the first time it reaches each mutant outside such a
// function, so that the check runs a mutant only against the tests that
// reach it.  The trace writes through the system call
// itself: the tests' preloaded libraries replace write() and read() and
// count the program's calls, and a standard stream the test closed must
// stay closed, so the trace's descriptor is moved high.
//
// Constant evaluation takes the original: a constexpr function's mutant
// stands in its run-time calls alone (a mutant no test kills is built alone
// to be sure).  Everything is static: each file has its own copy, compiled
// with its own flags, as the kernel files need (HACKING.md, "Adding an
// instruction set"), and run only where that file's code runs.
#ifndef TAZBEL_MUTANT_SWITCH_H
#define TAZBEL_MUTANT_SWITCH_H

#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#define TAZBEL_FUNCTION(file, function)                                                            \
    (!__builtin_is_constant_evaluated() && tazbel_function_is((file)*65536LL + (function)))
#define TAZBEL_MUTANT(file, number)                                                                \
    (!__builtin_is_constant_evaluated() && tazbel_mutant_is((file)*1048576LL + (number)))

// What this process runs, as the keys above: -1 the program as it is, -2
// a trace.  Written once, as the program starts, and never again, so that
// the compiler may keep them out of the loops that test them.
[[maybe_unused]] static long long tazbel_active_function = -1;
[[maybe_unused]] static long long tazbel_active_mutant = -1;
[[maybe_unused]] static long long tazbel_chosen_mutant = -1;
[[maybe_unused]] static int tazbel_mutant_trace = -1;
// The mutants this process has traced, open addressing.
[[maybe_unused]] static unsigned long long tazbel_mutant_traced[8192];

// Compiled for the processor's first instruction set whatever the file's
// flags: it runs as every program starts, the AVX2 kernels' file's too.
#if defined(__x86_64__) || defined(__i386__)
#define TAZBEL_MUTANT_ANY_PROCESSOR __attribute__((target("arch=x86-64")))
#else
#define TAZBEL_MUTANT_ANY_PROCESSOR
#endif

[[gnu::constructor, gnu::cold, maybe_unused]] TAZBEL_MUTANT_ANY_PROCESSOR static void
tazbel_mutant_start()
{
    const char* chosen = getenv("TAZBEL_MUTANT");
    if (chosen != nullptr) {
        char* rest = nullptr;
        long long file = strtoll(chosen, &rest, 10);
        if (*rest == ':') {
            long long number = strtoll(rest + 1, &rest, 10);
            long long function = *rest == ':' ? strtoll(rest + 1, nullptr, 10) : -1;
            tazbel_chosen_mutant = file * 1048576LL + number;
            tazbel_active_mutant = tazbel_chosen_mutant;
            if (function >= 0)
                tazbel_active_function = file * 65536LL + function;
        }
    }
    const char* trace = getenv("TAZBEL_MUTANT_TRACE");
    if (trace != nullptr) {
        long opened
            = syscall(SYS_openat, AT_FDCWD, trace, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (opened >= 0) {
            long high = syscall(SYS_fcntl, static_cast<int>(opened), F_DUPFD_CLOEXEC, 500);
            syscall(SYS_close, static_cast<int>(opened));
            tazbel_mutant_trace = static_cast<int>(high);
            tazbel_active_function = -2;
            tazbel_active_mutant = -2;
        }
    }
}

[[gnu::cold, gnu::noinline, maybe_unused]] static void tazbel_mutant_note(unsigned long long key)
{
    const unsigned long long slots = sizeof tazbel_mutant_traced / sizeof tazbel_mutant_traced[0];
    unsigned long long slot = key * 0x9E3779B97F4A7C15ull >> 51;
    for (unsigned long long tries = 0; tries < slots; ++tries, slot = (slot + 1) % slots) {
        if (tazbel_mutant_traced[slot] == key + 1)
            return;
        if (tazbel_mutant_traced[slot] == 0) {
            tazbel_mutant_traced[slot] = key + 1;
            break;
        }
    }
    char line[48];
    char digits[24];
    size_t length = 0;
    // "m file number" for a mutant, "f file function" for a function.
    bool function = key % 2 == 1;
    line[length++] = function ? 'f' : 'm';
    line[length++] = ' ';
    key /= 2;
    const unsigned long long parts[]
        = {function ? key / 65536 : key / 1048576, function ? key % 65536 : key % 1048576};
    for (unsigned long long value : parts) {
        size_t count = 0;
        do
            digits[count++] = static_cast<char>('0' + value % 10);
        while ((value /= 10) != 0);
        while (count > 0)
            line[length++] = digits[--count];
        line[length++] = ':';
    }
    line[length - 1] = '\n';
    syscall(SYS_write, tazbel_mutant_trace, line, length);
}

[[gnu::cold, gnu::noinline, maybe_unused]] static bool tazbel_mutant_slowly(long long key)
{
    if (tazbel_mutant_trace >= 0)
        tazbel_mutant_note(static_cast<unsigned long long>(key) * 2);
    return key == tazbel_chosen_mutant;
}

// A trace notes the functions a test calls, and runs them as they are.
[[gnu::cold, gnu::noinline, maybe_unused]] static bool tazbel_function_slowly(long long key)
{
    if (tazbel_mutant_trace >= 0) {
        tazbel_mutant_note(static_cast<unsigned long long>(key) * 2 + 1);
        return false;
    }
    return key == tazbel_active_function;
}

[[gnu::always_inline, maybe_unused]] static inline bool tazbel_function_is(long long key)
{
    if (__builtin_expect(tazbel_active_function == key || tazbel_active_function == -2, 0))
        return tazbel_function_slowly(key);
    return false;
}

[[gnu::always_inline, maybe_unused]] static inline bool tazbel_mutant_is(long long key)
{
    if (__builtin_expect(tazbel_active_mutant == key || tazbel_active_mutant == -2, 0))
        return tazbel_mutant_slowly(key);
    return false;
}

#endif
