#!/usr/bin/env python3
"""Start-up of gazetron against its floor, measured interleaved in one run.

  first frame        gazetron / nano, each started in an 80x25 pseudo-terminal
                     until its first screen is complete (and, for reference, / nano
                     without its rc files)
  --version          gazetron --version / nano --version
  --rebuild center   on a 55-message, 64 KiB news file / a bare write of the
                     same two bulletins through a temporary file flushed to
                     disk and renamed, the directory flushed after (and, for
                     reference, / the same write without the flushes)
                     (and, for reference, / an empty C++ program linked as
                     gazetron is: the C++ runtime's and the terminal library's
                     start-up, the floor of any C++ program; beside it the
                     empty program / the bare write)

Each pair runs alternately (the order swapped every round, so drift in the
machine's load falls on both sides alike); the ratios are of the medians.

  bench/startup.py [--runs N] path/to/gazetron
"""
import argparse
import os
import pty
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import fcntl
import time

MARKER = b"\xfe\xfd\xfe\xfd"
QUIET_S = 0.08  # a first frame is complete when the program has written nothing for this long

# A bare write: the bytes of both bulletins read and written through a new
# temporary file renamed over the old one, as little as a rebuild must do.
# Built with DURABLE, each file is flushed to disk before its rename and the
# directory after, as a rebuild does so that a power cut leaves the old or the
# new bulletin, never an empty one: that is the floor the goal is measured on.
BARE_WRITE_C = r"""
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
static void copy(const char* from, const char* to) {
  static char buf[1 << 20];
  int in = open(from, O_RDONLY);
  if (in < 0) exit(66);
  ssize_t n = 0, got;
  while ((got = read(in, buf + n, sizeof buf - (size_t)n)) > 0) n += got;
  close(in);
  char tmp[256];
  snprintf(tmp, sizeof tmp, "%s.XXXXXX", to);
  int out = mkstemp(tmp);
  if (out < 0 || n < 0 || write(out, buf, (size_t)n) != n) exit(73);
#ifdef DURABLE
  if (fsync(out) != 0) exit(73);
#endif
  if (close(out) != 0 || rename(tmp, to) != 0) exit(73);
}
int main(void) {
  copy("bare.ans.src", "BARE.ANS");
  copy("bare.asc.src", "BARE.ASC");
#ifdef DURABLE
  int dir = open(".", O_RDONLY | O_DIRECTORY);
  if (dir < 0 || fsync(dir) != 0) exit(73);
#endif
  return 0;
}
"""


# The floor of a C++ program: nothing but the start-up of the runtimes
# gazetron links (libstdc++, libgcc_s, libm, libc, libtinfo), built with the
# same hardening (PIE, full RELRO).
EMPTY_CXX = r"""
#include <string>
int main(int argc, char** argv) { return std::string(argv[0]).size() > 4096 && argc > 99; }
"""
EMPTY_CXX_FLAGS = ["-O2", "-fPIE", "-pie", "-fstack-protector-strong", "-Wl,-z,relro", "-Wl,-z,now",
                   "-Wl,--no-as-needed", "-ltinfo"]


def news_file():
    out = bytearray()
    for m in range(1, 56):
        out += MARKER + b"\r\n12/20/91 at 11:22:01 am\r\n"
        out += b"Headline number %d" % m + b"!" * 22 + b"\r\n"
        for line in range(15 if m <= 44 else 14):
            out += bytes([ord("a") + (m + line) % 26]) * 73 + b"\r\n"
    return bytes(out)


def environment(home):
    return {"PATH": "/usr/bin:/bin", "HOME": home, "TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "ESCDELAY": "25"}


def first_frame(argv, cwd, env, stop=signal.SIGKILL):
    """Seconds from fork to the last byte of the first burst of output."""
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    last = None
    try:
        while True:
            ready, _, _ = select.select([fd], [], [], QUIET_S if last else 5.0)
            if not ready:
                break
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            last = time.perf_counter()
    finally:
        os.kill(pid, stop)
        os.waitpid(pid, 0)
        os.close(fd)
    if last is None:
        sys.exit("%s drew nothing" % argv[0])
    return last - start


def run_once(argv, cwd, env):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=[
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, "/dev/null", os.O_WRONLY, 0)])
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed with %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return elapsed


def interleaved(runs, a, b):
    ta, tb = [], []
    for i in range(runs):
        if i % 2:
            tb.append(b()); ta.append(a())
        else:
            ta.append(a()); tb.append(b())
    return statistics.median(ta), statistics.median(tb)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("gazetron")
    parser.add_argument("--runs", type=int, default=41)
    args = parser.parse_args()
    gazetron = os.path.abspath(args.gazetron)
    nano = shutil.which("nano")
    cc = shutil.which("cc") or shutil.which("gcc")
    cxx = shutil.which("c++") or shutil.which("g++")
    if not nano or not cc or not cxx:
        sys.exit("needs nano and a C compiler: sh scripts/ensure-deps.sh bench")

    work = tempfile.mkdtemp(prefix="gzt-startup-", dir=os.environ.get("GZT_BENCH_DIR", "/tmp"))
    try:
        env = environment(work)
        os.chdir(work)  # the jobs work in the current directory
        # The first start makes gzt.cnf: SIGTERM ends the program as Exit does.
        first_frame([gazetron], work, env, stop=signal.SIGTERM)
        if not os.path.exists(os.path.join(work, "gzt.cnf")):
            sys.exit("gazetron wrote no gzt.cnf")
        news = news_file()
        with open(os.path.join(work, "GZT.DAT"), "wb") as f:
            f.write(news)
        run_once([gazetron, "--rebuild", "center"], work, env)
        shutil.copy(os.path.join(work, "GZT.ANS"), os.path.join(work, "bare.ans.src"))
        shutil.copy(os.path.join(work, "GZT.ASC"), os.path.join(work, "bare.asc.src"))
        bare = os.path.join(work, "bare_write")
        subprocess.run([cc, "-O2", "-x", "c", "-", "-o", bare], input=BARE_WRITE_C.encode(), check=True)
        durable = os.path.join(work, "durable_write")
        subprocess.run([cc, "-O2", "-DDURABLE", "-x", "c", "-", "-o", durable], input=BARE_WRITE_C.encode(),
                       check=True)
        empty = os.path.join(work, "empty_cxx")
        subprocess.run([cxx, "-x", "c++", "-", "-o", empty] + EMPTY_CXX_FLAGS, input=EMPTY_CXX.encode(), check=True)
        results = []
        g, n = interleaved(args.runs, lambda: first_frame([gazetron], work, env),
                           lambda: first_frame([nano], work, env))
        results.append(("first frame", "gazetron", g, "nano", n, 1.0))
        # For reference: nano without reading /etc/nanorc and its syntax files.
        g, n = interleaved(args.runs, lambda: first_frame([gazetron], work, env),
                           lambda: first_frame([nano, "--ignorercfiles"], work, env))
        results.append(("first frame", "gazetron", g, "nano -I", n, None))
        g, n = interleaved(args.runs * 5, lambda: run_once([gazetron, "--version"], work, env),
                           lambda: run_once([nano, "--version"], work, env))
        results.append(("--version", "gazetron", g, "nano", n, 1.6))
        g, n = interleaved(args.runs * 5, lambda: run_once([gazetron, "--rebuild", "center"], work, env),
                           lambda: run_once([durable], work, env))
        results.append(("--rebuild center", "gazetron", g, "durable write", n, 2.0))
        # For reference: the same write without the flushes.
        g, n = interleaved(args.runs * 5, lambda: run_once([gazetron, "--rebuild", "center"], work, env),
                           lambda: run_once([bare], work, env))
        results.append(("--rebuild center", "gazetron", g, "bare write", n, None))
        g, n = interleaved(args.runs * 5, lambda: run_once([gazetron, "--rebuild", "center"], work, env),
                           lambda: run_once([empty], work, env))
        results.append(("--rebuild center", "gazetron", g, "empty C++", n, None))
        g, n = interleaved(args.runs * 5, lambda: run_once([empty], work, env), lambda: run_once([bare], work, env))
        results.append(("empty C++", "empty C++", g, "bare write", n, None))

        sizes = os.path.getsize("GZT.ANS") + os.path.getsize("GZT.ASC")
        print("news file %d bytes, 55 messages; bulletins %d bytes; medians of %d (%d for the jobs)"
              % (len(news), sizes, args.runs, args.runs * 5))
        print("%-18s %12s %12s %8s %6s" % ("", "program ms", "floor ms", "ratio", "goal"))
        worst = 0
        for what, _, g, floor_name, n, goal in results:
            ratio = g / n
            if goal is None:
                print("%-18s %12.3f %12.3f %7.2fx %6s  (floor: %s, for reference)"
                      % (what, g * 1e3, n * 1e3, ratio, "-", floor_name))
                continue
            worst = max(worst, ratio / goal)
            print("%-18s %12.3f %12.3f %7.2fx %5.1fx  (floor: %s)%s"
                  % (what, g * 1e3, n * 1e3, ratio, goal, floor_name, "" if ratio <= goal else "  OVER"))
        return 0 if worst <= 1.0 else 1
    finally:
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
