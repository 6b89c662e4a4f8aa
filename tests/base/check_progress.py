#!/usr/bin/env python3
"""The progress line on standard error, on a pseudo-terminal and on a pipe.

Runs the program's test entry (A2M_TEST_ENTRY; A2M_PROGRESS_DELAY=0 shows
the line from the start of the run, small read windows give it many
updates) on a generated deck of 90,000 quadrilaterals, with standard error
on a pseudo-terminal (python's pty module) or on a pipe, and requires:
  - on a terminal: a line for reading the deck and for writing each file,
    each redrawn in place with a carriage return and erased at its end (the
    terminal's line is blank once the run is over), standard output the
    same bytes as without the line;
  - none on a pipe, none with --no-progress or --quiet, one on a pipe with
    --progress, also with --quiet;
  - with the program's own delay of about a second, none for a short run.

Exits 77 (skipped) when the program runs through a launcher (Wine): a
pseudo-terminal is no Windows console.
"""
import os
import pty
import subprocess
import sys
import tempfile

if os.environ.get("A2M_LAUNCHER"):
    print("skipped: a pseudo-terminal is no console of the launched program")
    sys.exit(77)

ENTRY = os.environ["A2M_TEST_ENTRY"]
PROGRAM = os.environ.get("A2M_PROGRAM") or os.environ["A2M_DEFAULT_PROGRAM"]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(program, arguments, folder, terminal, delay="0"):
    env = dict(os.environ, A2M_PROGRESS_DELAY=delay, A2M_WINDOW_BYTES="65536")
    if not terminal:
        result = subprocess.run([program] + arguments, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                capture_output=True)
        return result.returncode, result.stdout, result.stderr
    leader, follower = pty.openpty()
    process = subprocess.Popen([program] + arguments, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=follower)
    os.close(follower)
    err = b""
    while True:
        try:
            piece = os.read(leader, 65536)
        except OSError:  # the terminal's other side closed
            break
        if not piece:
            break
        err += piece
    out = process.stdout.read()
    process.wait()
    os.close(leader)
    return process.returncode, out, err


def screen(err):
    """What a terminal shows of the last line: carriage returns go back to its start."""
    line, at = [], 0
    for byte in err.decode():
        if byte == "\r":
            at = 0
        elif byte == "\n":
            line, at = [], 0
        else:
            if at < len(line):
                line[at] = byte
            else:
                line.append(byte)
            at += 1
    return "".join(line)


with tempfile.TemporaryDirectory() as folder:
    n = 300
    with open(os.path.join(folder, "big.inp"), "w") as deck:
        deck.write("*Node\n")
        for j in range(n + 1):
            for i in range(n + 1):
                deck.write(f"{j * (n + 1) + i + 1}, {i * 0.1:.4f}, {j * 0.1:.4f}\n")
        deck.write("*Element, type=CPS4R\n")
        for j in range(n):
            for i in range(n):
                a = j * (n + 1) + i + 1
                deck.write(f"{j * n + i + 1}, {a}, {a + 1}, {a + n + 2}, {a + n + 1}\n")

    status, plain_out, plain_err = run(ENTRY, ["--batch", "big.inp"], folder, terminal=False)
    check(status == 0 and plain_err == b"", f"on a pipe: status {status}, standard error {plain_err[:200]!r}")

    status, out, err = run(ENTRY, ["--batch", "big.inp"], folder, terminal=True)
    check(status == 0, f"on a terminal: status {status}")
    check(out == plain_out, "on a terminal: the console's lines are those of a run without the line")
    text = err.decode()
    for stage in ("Reading the deck: ", "Writing the node file: ", "Writing the element file: "):
        check(f"\r  {stage}" in text, f"on a terminal: a line for {stage!r}: {text[:300]!r}")
    check("\n" not in text, "on a terminal: the line is redrawn in place, never a new line")
    check("%" in text and " left" in text and "/s" in text, f"on a terminal: share, rate, time left: {text[:300]!r}")
    check(screen(err).strip() == "", f"on a terminal: erased at the end, not {screen(err)!r}")

    # The whole model notes the elements without a section: status 3.
    for arguments, terminal, shown, expected in (
        (["--batch", "--no-progress", "big.inp"], True, False, 0),
        (["--batch", "--quiet", "big.inp"], True, False, 0),
        (["--batch", "--no-prog", "big.inp"], True, False, 0),
        (["--batch", "--progress", "big.inp"], False, True, 0),
        (["--batch", "--quiet", "--progress", "big.inp"], False, True, 0),
        (["--batch", "--whole-model", "big.inp"], True, True, 3),
    ):
        status, out, err = run(ENTRY, arguments, folder, terminal)
        check(status == expected, f"{arguments}: status {status}")
        check((b"\r  Reading the deck: " in err) == shown, f"{arguments}, terminal {terminal}: {err[:200]!r}")
        check((b"\r  Writing the element file: " in err) == shown, f"{arguments}, terminal {terminal}: {err[-200:]!r}")
        check(screen(err).strip() == "", f"{arguments}: erased at the end, not {screen(err)!r}")

    # The program itself waits about a second before the line appears: a
    # short run shows none.
    with open(os.path.join(folder, "small.inp"), "w") as deck:
        deck.write("*Node\n1, 0., 0.\n2, 1., 0.\n3, 1., 1.\n4, 0., 1.\n*Element, type=CPS4R\n1, 1, 2, 3, 4\n")
    status, out, err = run(PROGRAM, ["--batch", "small.inp"], folder, terminal=True, delay="")
    check(status == 0 and err == b"", f"a short run on a terminal: {err!r}")

print("failures:", len(failures))
sys.exit(1 if failures else 0)
