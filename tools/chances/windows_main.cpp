// SPDX-License-Identifier: MIT
// tazbel-chances.exe, over the Win32 services tazbel.exe uses.
#include "tazbel_chances.hpp"
#include "windows/windows_platform.hpp"

int main(int argc, char** argv)
{
    static tazbel::windows_platform system;
    return tazbel::chances::run_command(system, argc, argv);
}
