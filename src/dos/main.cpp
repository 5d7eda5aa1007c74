// SPDX-License-Identifier: MIT
// TAZBEL.COM: print one line picked at random from the file TAZBEL.DAT in
// the current directory, the MS-DOS program as it always was.
//
// Called by the start-up code (start.S), which exits with the status.  The
// command tail in the prefix is never read: the program has no options.
#include "core/portable_pass.hpp"
#include "core/tazbel.hpp"
#include "dos_platform.hpp"

extern "C" int tazbel_dos_main()
{
    static tazbel::dos::dos_platform system;
    // The portable pass, every line read and offered as the program always
    // did: the counting pass (src/counting/) is not built for DOS.
    static const tazbel::portable_pass pass;
    return tazbel::run(system, pass);
}
