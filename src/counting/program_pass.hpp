// SPDX-License-Identifier: MIT
// The selection pass the POSIX and Windows programs hand to the run: the
// counting pass, or in a build configured with -DTAZBEL_PASS=portable the
// portable pass, which reads every line as the DOS program did.  The
// definition comes from the build, on the programs' main alone.
#ifndef TAZBEL_PROGRAM_PASS_HPP
#define TAZBEL_PROGRAM_PASS_HPP

#ifdef TAZBEL_PORTABLE_PASS
#include "core/portable_pass.hpp"
#else
#include "counting/counting_pass.hpp"
#endif

namespace tazbel {

#ifdef TAZBEL_PORTABLE_PASS
using program_pass = portable_pass;
#else
using program_pass = counting_pass;
#endif

} // namespace tazbel

#endif
