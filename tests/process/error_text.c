// SPDX-License-Identifier: MIT
/* Prints the C library's text for each error number given, one a line: what
 * the program under test says for that error, whatever C library it is
 * linked with, for the process tests to compare with. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        puts(strerror(atoi(argv[i])));
    return 0;
}
