// SPDX-License-Identifier: MIT
// tazbel-chances on POSIX systems, over the system services tazbel uses.
#include "posix/posix_platform.hpp"
#include "tazbel_chances.hpp"

int main(int argc, char** argv)
{
    static tazbel::posix_platform system;
    return tazbel::chances::run_command(system, argc, argv);
}
