// SPDX-License-Identifier: MIT
/* Times commands that take turns: in each round every command due runs
 * once, one after the other, and each round starts with the next command,
 * so that a slow spell of a shared machine falls on all of them alike.
 *
 *   measure ROUNDS WARMUP ::: EVERY COMMAND... [::: EVERY COMMAND...]...
 *
 * A command runs in every EVERYth round (1: all of them), after WARMUP
 * rounds that are not timed, with standard output to /dev/null.  Prints
 * one line a timed run: the command's number (from 0), its wall-clock
 * seconds and its peak resident memory in KiB.  On standard error, now
 * and then, the rounds done and the time left: each command's mean time so
 * far, times the runs it has left. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

/* Often enough to show a run is alive, seldom enough to stay readable. */
static const double progress_interval_seconds = 10;

struct command {
    char** argv;
    long every;
    double seconds; /* of all its runs, warming up too */
    long runs;
};

static double now(void)
{
    struct timespec clock;
    clock_gettime(CLOCK_MONOTONIC, &clock);
    return (double)clock.tv_sec + (double)clock.tv_nsec / 1e9;
}

/* The runs a command has in the timed rounds after round done. */
static long runs_after(const struct command* command, long done, long rounds)
{
    return (rounds - 1) / command->every - done / command->every;
}

/* After timed round done: a line on standard error, when the interval is
 * over and rounds are left. */
static void show_progress(const struct command* commands, int count, long done, long rounds,
    double started, double* shown)
{
    if (done < 0 || done == rounds - 1)
        return;
    double left = 0;
    for (int c = 0; c < count; ++c) {
        left += commands[c].seconds / (double)commands[c].runs
            * (double)runs_after(&commands[c], done, rounds);
    }
    double current = now();
    if (current - *shown < progress_interval_seconds)
        return;
    fprintf(stderr, "measure: round %ld of %ld, %.0f s in, about %.0f s left\n", done + 1, rounds,
        current - started, left);
    *shown = current;
}

/* Runs one command and waits for it; exits the whole run if it fails. */
static void run(const struct command* command, double* seconds, long* peak_kib)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child;
    double started = now();
    int error = posix_spawnp(&child, command->argv[0], &actions, NULL, command->argv, environ);
    if (error != 0) {
        fprintf(stderr, "measure: %s: %s\n", command->argv[0], strerror(error));
        exit(1);
    }
    int status;
    struct rusage usage;
    if (wait4(child, &status, 0, &usage) != child) {
        perror("measure: wait4");
        exit(1);
    }
    *seconds = now() - started;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "measure: %s failed with status %d\n", command->argv[0], status);
        exit(1);
    }
    *peak_kib = usage.ru_maxrss;
}

int main(int argc, char** argv)
{
    if (argc < 6 || strcmp(argv[3], ":::") != 0) {
        fprintf(stderr, "usage: measure ROUNDS WARMUP ::: EVERY COMMAND... [::: ...]\n");
        return 2;
    }
    long rounds = strtol(argv[1], NULL, 10);
    long warmup = strtol(argv[2], NULL, 10);
    struct command commands[32] = {0};
    int count = 0;
    for (int i = 3; i < argc; ++i)
        if (strcmp(argv[i], ":::") == 0) {
            if (count == 32 || i + 2 >= argc) {
                fprintf(stderr, "measure: too many commands, or one missing\n");
                return 2;
            }
            commands[count].every = strtol(argv[i + 1], NULL, 10);
            commands[count++].argv = &argv[i + 2];
            argv[i] = NULL; /* ends the command before */
            ++i;
        }
    double started = now();
    double shown = started;
    for (long round = -warmup; round < rounds; ++round) {
        for (int turn = 0; turn < count; ++turn) {
            int c = (int)((turn + round + warmup) % count);
            /* The slow commands need no warming up. */
            if (round < 0 ? commands[c].every != 1 : round % commands[c].every != 0)
                continue;
            double seconds;
            long peak_kib;
            run(&commands[c], &seconds, &peak_kib);
            commands[c].seconds += seconds;
            ++commands[c].runs;
            if (round >= 0)
                printf("%d\t%.6f\t%ld\n", c, seconds, peak_kib);
        }
        show_progress(commands, count, round, rounds, started, &shown);
    }
    return 0;
}
