# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What the package tests share; each sources it from beside its own folder:
#   . "$(dirname "$0")/../support/shell_helpers.sh"

# fail message...: the test fails, saying why.
fail() {
    echo "$*"
    exit 1
}

# in_scratch name: $scratch, a new folder, removed when the test ends.
in_scratch() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-$1-XXXXXX") || exit 1
    trap 'rm -rf "$scratch"' EXIT
}

# maintainer_or_skip cpack build-dir generator: $maintainer, as configured;
# without one, cpack must refuse to build the package, and the rest of the
# test is skipped (77).
maintainer_or_skip() {
    maintainer=$(sed -n 's/^TAZBEL_MAINTAINER:[A-Z]*=//p' "$2/CMakeCache.txt")
    [ -n "$maintainer" ] && return
    "$1" -G "$3" --config "$2/CPackConfig.cmake" -B "$scratch/refused" >"$scratch/refused.log" 2>&1 &&
        fail "cpack built the $3 package with no maintainer"
    grep -q "needs a maintainer" "$scratch/refused.log" || fail "cpack failed otherwise: $(cat "$scratch/refused.log")"
    echo "cpack refuses to build the $3 package with no maintainer; configure with -DTAZBEL_MAINTAINER to check one"
    exit 77
}
