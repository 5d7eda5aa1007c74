// SPDX-License-Identifier: MIT
// The portable pass: every candidate is read and offered to the selection,
// one draw each, as the DOS program did.  TAZBEL.COM's pass; the core holds it,
// so that every build has it and the tests hold the counting pass against
// it.
#ifndef TAZBEL_PORTABLE_PASS_HPP
#define TAZBEL_PORTABLE_PASS_HPP

#include "selection_pass.hpp"

namespace tazbel {

class portable_pass final : public selection_pass {
public:
    read_result choose(platform& system, uint16_t seed, unsigned char* buffer, size_t size,
        char* chosen) const override;
};

} // namespace tazbel

#endif
