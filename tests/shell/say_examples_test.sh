#!/bin/sh
# SPDX-License-Identifier: MIT
# The examples of tazbel-say, as the README and the manual page print them,
# run by the shells they are written for: the login line in ~/.profile by
# each POSIX shell installed as a login shell, the prompt by an interactive
# bash that has a PS1 and a PROMPT_COMMAND of its own, the signature by sh.
# Each prints the saying with an LF alone, and, with the folder missing,
# what the shell prints without the example: not a byte more.
#
# say_examples_test.sh tazbel-say README.md tazbel-say.1
say=$1 readme=$2 page=$3

# A cross-built tazbel runs only under the emulator, which the script does
# not know of.
[ -z "${TAZBEL_EMULATOR:-}" ] || { echo "tazbel-say cannot start a cross-built tazbel"; exit 77; }

login_line='tazbel-say'
prompt_line='PROMPT_COMMAND="tazbel-say 2>/dev/null; ${PROMPT_COMMAND:-:}"'
signature_line='line=$(tazbel-say) && printf '\''%s\n'\'' "$line" >~/.signature'

status=0
fail() {
    echo "$*"
    status=1
}

# The lines are the documents' own.
if command -v mandoc >/dev/null; then
    formatted=$(mandoc -T ascii "$page") || fail "mandoc $page failed"
fi
for line in "$login_line" "$prompt_line" "$signature_line"; do
    grep -qxF -e "$line" "$readme" || fail "README.md has no line: $line"
    if [ -n "${formatted:-}" ]; then
        printf '%s\n' "$formatted" | grep -qF -e "$line" || fail "$page has no line: $line"
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tazbel-say-examples-XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
data=$home/.local/share/tazbel
mkdir -p "$home" || exit 1
bin=$(cd "$(dirname "$say")" && pwd)
saying='Be kind.'
with_saying() { mkdir -p "$data" && printf '%s\r\n\032' "$saying" >"$data/tazbel.dat"; }
without_saying() { rm -rf "$data"; }
# A shell with nothing of this one's environment.
fresh() { env -i HOME="$home" PATH="$bin:/usr/bin:/bin" TERM=dumb "$@"; }

# A login shell: /etc/profile sets PATH anew, so ~/.profile puts tazbel-say
# back on it, as an install in /usr/local/bin would be.
for shell in sh dash bash; do
    command -v $shell >/dev/null || continue
    printf 'PATH=%s:$PATH\n' "$bin" >"$home/.profile"
    without_saying
    fresh $shell -l </dev/null >"$scratch/plain" 2>&1
    printf '%s\n' "$login_line" >>"$home/.profile"
    fresh $shell -l </dev/null >"$scratch/none" 2>&1
    cmp -s "$scratch/none" "$scratch/plain" ||
        fail "$shell -l with no tazbel.dat printed: $(cat "$scratch/none")"
    with_saying
    fresh $shell -l </dev/null >"$scratch/login" 2>&1
    { cat "$scratch/plain"; printf '%s\n' "$saying"; } | cmp -s - "$scratch/login" ||
        fail "$shell -l printed: $(od -c "$scratch/login")"
done
rm -f "$home/.profile"

# An interactive bash, which writes its prompt to the standard error and, on
# no terminal, its complaints about job control.  The PROMPT_COMMAND before
# the example runs after the saying; PS1 stays as it was.
if command -v bash >/dev/null; then
    printf '%s\n' "PS1='my prompt\\$ '" "PROMPT_COMMAND='echo theirs'" >"$home/plain.rc"
    { cat "$home/plain.rc"; printf '%s\n' "$prompt_line"; } >"$home/example.rc"
    prompts() { # rc-file
        printf 'echo typed\n' | fresh bash --rcfile "$1" -i 2>&1 | grep -v '^bash: '
    }
    without_saying
    prompts "$home/plain.rc" >"$scratch/plain"
    grep -q '^theirs$' "$scratch/plain" && grep -q '^my prompt. echo typed$' "$scratch/plain" ||
        fail "bash -i without the example printed: $(cat "$scratch/plain")"
    prompts "$home/example.rc" >"$scratch/none"
    cmp -s "$scratch/none" "$scratch/plain" ||
        fail "bash -i with no tazbel.dat printed: $(cat "$scratch/none")"
    with_saying
    prompts "$home/example.rc" >"$scratch/prompt"
    awk -v saying="$saying" '$0 == "theirs" { print saying } { print }' "$scratch/plain" |
        cmp -s - "$scratch/prompt" || fail "bash -i printed: $(od -c "$scratch/prompt")"
fi

# The signature, written anew, or kept where there is no saying.
printf 'the old one\n' >"$home/.signature"
without_saying
fresh sh -c "$signature_line" >"$scratch/out" 2>&1
[ ! -s "$scratch/out" ] || fail "the signature example printed: $(cat "$scratch/out")"
[ "$(cat "$home/.signature")" = 'the old one' ] || fail "the signature was not kept"
with_saying
fresh sh -c "$signature_line" >"$scratch/out" 2>&1
printf '%s\n' "$saying" | cmp -s - "$home/.signature" ||
    fail "the signature is: $(od -c "$home/.signature")"
exit $status
