// SPDX-License-Identifier: MIT
// tazbel: print one line picked at random from the file tazbel.dat in the
// current folder, as the MS-DOS program it began as did: the file is read
// once as DOS text, the line goes out with DOS line ends, and the same
// seed picks the same line.
//
// The program on POSIX systems.  It takes no options: any arguments are
// ignored.
#include "core/tazbel.hpp"
#include "counting/program_pass.hpp"
#include "posix_platform.hpp"

int main()
{
    static tazbel::posix_platform system;
    static const tazbel::program_pass pass;
    return tazbel::run(system, pass);
}
