#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# tazbel-say's hooks and login line, as the README and tazbel-say(1) print
# them, run by the real shells on a pseudo-terminal, as a user's terminal
# runs them.  The user's own prompt and prompt hooks, before and after
# tazbel-say's, show the status they see: after `false` 1, after an exit 7
# 7, after `true | false | true` the statuses 0 1 0, exactly as without
# the hook; the hook, evaluated twice and its file sourced again, shows one
# saying a prompt; a non-interactive shell, or one whose output is not a
# terminal, shows none.  With --once, one saying a shell.  The login line
# in ~/.profile shows one saying at a login on a terminal, and none in
# `sh -l -c`, `su - user -c` or `ssh host cmd` runs.
#
# say_hooks_test.py bash|zsh|fish|login tazbel-say README.md tazbel-say.1
import os
import pty
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
SAYING = "Be kind."
TIMEOUT = 20

kind, say, readme, page = sys.argv[1:5]
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def skip(reason):
    print(reason)
    sys.exit(SKIP)


if os.environ.get("TAZBEL_EMULATOR"):
    skip("tazbel-say cannot start a cross-built tazbel")

# The lines run here are the documents' own.
documented = {
    "bash": ['eval "$(tazbel-say --init bash)"', 'eval "$(tazbel-say --init bash --once)"'],
    "zsh": ['eval "$(tazbel-say --init zsh)"'],
    "fish": ["tazbel-say --init fish | source"],
    "login": ["case $- in *i*) [ -t 1 ] && tazbel-say || true ;; esac"],
}[kind]
with open(readme, encoding="utf-8") as f:
    readme_text = f.read()
formatted = None
if shutil.which("mandoc"):
    formatted = subprocess.run(["mandoc", "-T", "ascii", page], capture_output=True,
                               text=True, check=True).stdout
for line in documented:
    if line not in readme_text:
        fail(f"README.md has no line: {line}")
    if formatted is not None and line not in formatted:
        fail(f"{page} has no line: {line}")

scratch = tempfile.mkdtemp(prefix="tazbel-say-hooks-")
home = os.path.join(scratch, "home")
data = os.path.join(home, ".local", "share", "tazbel")
os.makedirs(data)
with open(os.path.join(data, "tazbel.dat"), "wb") as f:
    f.write(SAYING.encode() + b"\r\n\x1a")
bin_folder = os.path.dirname(os.path.abspath(say))
# A shell with nothing of this one's environment; tazbel-say on PATH, as an
# install in /usr/bin would be.
environment = {
    "HOME": home,
    "PATH": f"{bin_folder}:/usr/bin:/bin",
    "TERM": "dumb",
    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
    "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
}


def write(name, text):
    path = os.path.join(home, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def on_terminal(argv, commands=(), ready=None, argv0=None):
    """Runs argv (argv0 its name) on a new pseudo-terminal; where ready is
    given, types each command, then exit, once the transcript has one more
    line that ready matches (the user's prompt hook) and a prompt after it.
    The transcript, without CRs and escapes."""
    child, terminal = pty.fork()
    if child == 0:
        try:
            os.chdir(home)
            os.execve(shutil.which(argv[0]), [argv0 or argv[0]] + argv[1:], environment)
        finally:
            os._exit(127)
    transcript = b""

    def read_until(done):
        nonlocal transcript
        end = time.monotonic() + TIMEOUT
        while not done(clean(transcript)):
            left = end - time.monotonic()
            if left <= 0 or not select.select([terminal], [], [], left)[0]:
                raise TimeoutError
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the terminal's other end closed
                chunk = b""
            if not chunk:
                return
            transcript += chunk

    def prompted(text, seen):
        return text.count(ready) > seen and "<ps1 " in text[text.rindex(ready):]

    try:
        if ready:
            for command in list(commands) + ["exit"]:
                seen = clean(transcript).count(ready)
                read_until(lambda text: prompted(text, seen))
                os.write(terminal, command.encode() + b"\n")
        read_until(lambda text: False)
    except TimeoutError:
        fail(f"{argv[0]} did not go on in {TIMEOUT} s:\n{clean(transcript)}")
        os.kill(child, signal.SIGKILL)
    finally:
        os.close(terminal)
        os.waitpid(child, 0)
    return clean(transcript)


def clean(transcript):
    text = transcript.decode("utf-8", "replace")
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b[=>]", "", text)
    return text.replace("\r", "")


def typed_on_terminal(argv, commands):
    """Runs argv on a new pseudo-terminal, so that it is interactive, but
    with a pipe for its standard output; types each command and exit.
    What came through the pipe."""
    pipe_out, pipe_in = os.pipe()
    child, terminal = pty.fork()
    if child == 0:
        try:
            os.dup2(pipe_in, 1)
            os.chdir(home)
            os.execve(shutil.which(argv[0]), argv, environment)
        finally:
            os._exit(127)
    os.close(pipe_in)
    os.write(terminal, "".join(c + "\n" for c in list(commands) + ["exit"]).encode())
    output = b""
    end = time.monotonic() + TIMEOUT
    try:
        while time.monotonic() < end:
            ready = select.select([pipe_out, terminal], [], [], end - time.monotonic())[0]
            if terminal in ready:  # the prompts and echo, not looked at
                try:
                    os.read(terminal, 4096)
                except OSError:
                    pass
            if pipe_out in ready:
                chunk = os.read(pipe_out, 4096)
                if not chunk:
                    break
                output += chunk
        else:
            fail(f"{argv[0]} with its output a pipe did not end: {output!r}")
    finally:
        os.close(pipe_out)
        os.close(terminal)
        os.waitpid(child, 0)
    return clean(output)


def off_terminal(argv, stdin="", argv0=None):
    """Runs argv with pipes for its input and output."""
    return subprocess.run([argv0 or argv[0]] + argv[1:], executable=shutil.which(argv[0]),
                          input=stdin, capture_output=True, text=True, env=environment,
                          cwd=home, timeout=TIMEOUT).stdout


def sayings(text):
    return sum(1 for line in text.split("\n") if line.endswith(SAYING))


# What the user's prompt sees after each command; the shell's own syntax for
# the status 7 and for sourcing its start-up file.
def prompt_cases(seven, source):
    return [("true", "0", "0"), ("false", "1", "1"), (seven, "7", "7"),
            ("true | false | true", "0", "0 1 0"), (source, "0", "0"), (source, "0", "0"),
            ("true", "0", "0")]


def check_prompts(name, transcript, cases, hooks):
    """Each prompt: the user's hooks, in order, and the prompt itself show
    the status and statuses the command left, with one saying among the
    hooks, where tazbel-say's stands."""
    # The first prompt comes after no command: the start-up file's status.
    prompts = re.findall(r"((?:pc-\w+ [^\n]*\n|[^\n]*" + re.escape(SAYING) + r"\n)+)[^\n]*?<ps1 status=(\d*) pipe=([\d ]*)>",
                         transcript)
    if len(prompts) != len(cases) + 1:
        fail(f"{name}: {len(prompts)} prompts for {len(cases)} commands:\n{transcript}")
        return
    expected = [("", "0", "0")] + cases
    for (command, status, pipe), (hook_lines, shown_status, shown_pipe) in zip(expected, prompts):
        lines = hook_lines.rstrip("\n").split("\n")
        want = [SAYING if hook == "ours" else f"pc-{hook} status={status} pipe={pipe}"
                for hook in hooks]
        # Fish writes a mark and a line of spaces before a hook's first line.
        got = [re.sub(r"^.*\s(?=pc-|" + re.escape(SAYING) + ")", "", line) for line in lines]
        if got != want:
            fail(f"{name}: after {command!r} the hooks printed {got}, not {want}")
        if (shown_status, shown_pipe) != (status, pipe):
            fail(f"{name}: after {command!r} the prompt showed {shown_status} and {shown_pipe},"
                 f" not {status} and {pipe}")


# A folder named with a quote, two backslashes and spaces, given relative: the
# hook still finds it once the shell has moved to another folder.
ODD_FOLDER = "it's a \\\\ folder"
ODD_SAYING = "From the odd folder."


def check_odd_folder(name, rc_file, hook_line):
    os.makedirs(os.path.join(home, ODD_FOLDER), exist_ok=True)
    with open(os.path.join(home, ODD_FOLDER, "tazbel.dat"), "wb") as f:
        f.write(ODD_SAYING.encode() + b"\r\n")
    write(rc_file, hook_line)
    transcript = on_terminal([name], ["cd /", "true"], "<ps1 ")
    odd = sum(1 for line in transcript.split("\n") if line.endswith(ODD_SAYING))
    if odd != 3 or sayings(transcript) != 0:
        fail(f"{name}, the hook for a folder {ODD_FOLDER!r}:\n{transcript}")


def check_once(name, transcript, prompts):
    if sayings(transcript) != 1:
        fail(f"{name}: {sayings(transcript)} sayings in {prompts} prompts, not one:\n{transcript}")


def check_quiet(name, output, baseline=None):
    if sayings(output) != 0 or (baseline is not None and output != baseline):
        fail(f"{name} printed: {output!r}" + (f", not {baseline!r}" if baseline is not None else ""))


def bash():
    hook = documented[0]
    theirs = 'echo "pc-{} status=$? pipe=${{PIPESTATUS[*]}}"'
    prompt = "PS1='<ps1 status=$? pipe=${PIPESTATUS[*]}>\\$ '\n"
    cases = prompt_cases("(exit 7)", "source ~/.bashrc")
    rc_files = {
        # A PROMPT_COMMAND of the user's before the hook, and one added after.
        "theirs before and after": (prompt + f"PROMPT_COMMAND='{theirs.format('before')}'\n"
                                    + f"{hook}\n{hook}\n"
                                    # (once: the user's own line would stack)
                                    + "[[ ${PROMPT_COMMAND[*]} == *pc-after* ]] ||"
                                    + f" PROMPT_COMMAND+=('{theirs.format('after')}')\n",
                                    ["before", "ours", "after"]),
        # Set after the hook, as a string: the array's first element.
        "theirs set after": (prompt + f"{hook}\n{hook}\nPROMPT_COMMAND='{theirs.format('before')}'\n",
                             ["before", "ours"]),
        # Put before what there was, the commonest way to add one.
        "theirs put first after": (prompt + f"{hook}\n{hook}\n[[ $PROMPT_COMMAND == *pc-before* ]] ||"
                                   + f" PROMPT_COMMAND='{theirs.format('before')};'"
                                   + "\"${PROMPT_COMMAND:-:}\"\n",
                                   ["before", "ours"]),
    }
    for name, (rc, hooks) in rc_files.items():
        write(".bashrc", rc)
        transcript = on_terminal(["bash"], [c for c, _, _ in cases], "pc-before")
        check_prompts(f"bash, {name}", transcript, cases, hooks)
    check_quiet("bash -c, the hook sourced twice",
                on_terminal(["bash", "-c", "source ~/.bashrc; source ~/.bashrc; echo done"]),
                "done\n")
    check_quiet("bash, its output a pipe", typed_on_terminal(["bash"], ["true", "true"]))

    write(".bashrc", prompt + f"PROMPT_COMMAND='{theirs.format('before')}'\n"
          + f"{documented[1]}\n{documented[1]}\n")
    check_once("bash --once", on_terminal(["bash"], ["true", "source ~/.bashrc", "true"],
                                          "pc-before"), 4)
    check_quiet("bash --once, its output a pipe", typed_on_terminal(["bash"], ["true"]))
    check_odd_folder("bash", ".bashrc", prompt + f"eval \"$(tazbel-say --init bash {shlex.quote(ODD_FOLDER)})\"\n")
    check_quiet("bash -c, --once", on_terminal(["bash", "-c", "source ~/.bashrc; echo done"]),
                "done\n")


def zsh():
    hook = documented[0]
    rc = ("setopt prompt_subst\n"
          "PS1='<ps1 status=%? pipe=${pipestatus[*]}>%# '\n"
          "autoload -Uz add-zsh-hook\n"
          'theirs_before() { print "pc-before status=$? pipe=$pipestatus"; return 3 }\n'
          'theirs_after() { print "pc-after status=$? pipe=$pipestatus" }\n'
          "add-zsh-hook precmd theirs_before\n"
          f"{hook}\n{hook}\n"
          "add-zsh-hook precmd theirs_after\n")
    write(".zshrc", rc)
    cases = prompt_cases("(exit 7)", "source ~/.zshrc")
    transcript = on_terminal(["zsh"], [c for c, _, _ in cases], "pc-after")
    check_prompts("zsh", transcript, cases, ["before", "ours", "after"])
    check_quiet("zsh -c, the hook sourced twice",
                on_terminal(["zsh", "-c", "source ~/.zshrc; source ~/.zshrc; echo done"]),
                "done\n")
    check_quiet("zsh, its output a pipe", typed_on_terminal(["zsh"], ["true", "true"]))

    write(".zshrc", rc.replace(hook, hook.replace("zsh)", "zsh --once)")))
    check_once("zsh --once", on_terminal(["zsh"], ["true", "source ~/.zshrc", "true"],
                                         "pc-after"), 4)
    check_quiet("zsh --once, its output a pipe", typed_on_terminal(["zsh"], ["true"]))
    check_odd_folder("zsh", ".zshrc", "setopt prompt_subst\nPS1='<ps1 status=%?>%# '\n"
                     + f"eval \"$(tazbel-say --init zsh {shlex.quote(ODD_FOLDER)})\"\n")
    check_quiet("zsh -c, --once", on_terminal(["zsh", "-c", "source ~/.zshrc; echo done"]),
                "done\n")


def fish():
    hook = documented[0]
    config = ("function fish_prompt\n"
              "    printf '<ps1 status=%s pipe=%s>> ' $status \"$pipestatus\"\n"
              "end\n"
              "function theirs_before --on-event fish_prompt\n"
              '    echo "pc-before status=$status pipe=$pipestatus"\n'
              "    false\n"
              "end\n"
              f"{hook}\n{hook}\n"
              "function theirs_after --on-event fish_prompt\n"
              '    echo "pc-after status=$status pipe=$pipestatus"\n'
              "end\n")
    config_file = write(".config/fish/config.fish", config)
    cases = prompt_cases("sh -c 'exit 7'", f"source {config_file}")
    transcript = on_terminal(["fish"], [c for c, _, _ in cases], "pc-after")
    check_prompts("fish", transcript, cases, ["before", "ours", "after"])
    # fish -c reads config.fish too.
    check_quiet("fish -c", on_terminal(["fish", "-c", "echo done"]), "done\n")
    check_quiet("fish, its output a pipe", typed_on_terminal(["fish"], ["true", "true"]))

    write(".config/fish/config.fish", config.replace(hook, hook.replace("fish |", "fish --once |")))
    check_once("fish --once", on_terminal(["fish"], ["true", f"source {config_file}", "true"],
                                          "pc-after"), 4)
    check_quiet("fish --once, its output a pipe", typed_on_terminal(["fish"], ["true"]))
    fish_quoted = "'" + ODD_FOLDER.replace("\\", "\\\\").replace("'", "\\'") + "'"
    check_odd_folder("fish", ".config/fish/config.fish",
                     "function fish_prompt; printf '<ps1 status=%s>> ' $status; end\n"
                     + f"tazbel-say --init fish {fish_quoted} | source\n")
    check_quiet("fish -c, --once", on_terminal(["fish", "-c", "echo done"]), "done\n")


def login():
    line = documented[0]
    # /etc/profile sets PATH anew: ~/.profile puts tazbel-say back on it.
    plain = f"PATH={bin_folder}:$PATH\nPS1='<ps1 status=$?>$ '\necho pc-profile\n"
    shells = [shell for shell in ("dash", "bash", "busybox") if shutil.which(shell)]
    if "dash" not in shells:
        skip("dash is not installed (apt-get install dash)")
    for shell in shells:
        # su - user and ssh host start the shell by the name "-sh" (for
        # one), a login shell; busybox takes its part from that name.
        argv = ["busybox", "sh"] if shell == "busybox" else [shell]
        login = ["busybox"] if shell == "busybox" else [shell]
        name0 = "-" + argv[-1]
        runs = {
            "a login on a terminal":
                lambda: on_terminal(login, ["true"], "<ps1 ", argv0=name0),
            "-l -c on a terminal": lambda: on_terminal(argv + ["-l", "-c", "echo done"]),
            "su - user -c on a terminal":
                lambda: on_terminal(login + ["-c", "echo done"], argv0=name0),
            "ssh host cmd": lambda: off_terminal(login + ["-c", "echo done"], argv0=name0),
            "-l -i on pipes": lambda: off_terminal(argv + ["-l", "-i"], "true\n"),
        }
        for name, run in runs.items():
            write(".profile", plain)
            baseline = run()
            write(".profile", plain + line + "\n")
            output = run()
            if name == "a login on a terminal":
                # The saying after what the profile printed before it.
                if sayings(output) != 1 or "pc-profile\n" + SAYING not in output:
                    fail(f"{shell}, {name}: {output!r}")
            else:
                check_quiet(f"{shell}, {name}", output, baseline)


if kind != "login" and not shutil.which(kind):
    skip(f"{kind} is not installed (apt-get install {kind})")
try:
    {"bash": bash, "zsh": zsh, "fish": fish, "login": login}[kind]()
finally:
    shutil.rmtree(scratch)
sys.exit(1 if failures else 0)
