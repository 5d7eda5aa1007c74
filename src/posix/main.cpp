// SPDX-License-Identifier: MIT
// tazbel: print one line picked at random from the file tazbel.dat in the
// current folder, as the MS-DOS program it began as did: the file is read
// once as DOS text, the line goes out with DOS line ends, and the same
// seed picks the same line.
//
// The program on POSIX systems.  It takes no options: any arguments are
// ignored.
#include "core/portable_pass.hpp"
#include "core/tazbel.hpp"
#include "counting/counting_pass.hpp"
#include "posix_platform.hpp"

int main()
{
    static tazbel::posix_platform system;
    // The counting pass, or in a build configured with -DTAZBEL_PASS=portable
    // the portable pass, which reads every line as the DOS program did.
#ifdef TAZBEL_PORTABLE_PASS
    static const tazbel::portable_pass pass;
#else
    static const tazbel::counting_pass pass;
#endif
    return tazbel::run(system, pass);
}
