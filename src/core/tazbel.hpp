// SPDX-License-Identifier: MIT
// tazbel: print one line picked at random from the data file.
#ifndef TAZBEL_TAZBEL_HPP
#define TAZBEL_TAZBEL_HPP

#include "platform.hpp"
#include "selection_pass.hpp"

namespace tazbel {

constexpr const char data_file_name[] = "tazbel.dat";

// The program's whole run on the given system, choosing its line with the
// given pass; returns the exit status.
int run(platform& system, const selection_pass& pass);

} // namespace tazbel

#endif
