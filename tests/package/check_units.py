#!/usr/bin/env python3
"""The systemd units: systemd-analyze verify on an instance of each, the
service's exposure as systemd-analyze security rates it, and the service's
command line run as systemd would run it for a BBS directory (whose name holds
a blank): no terminal, an empty environment, / as the working directory, the
unit's umask. The bulletins must be those a rebuild started in the directory
writes, group-writable as the umask asks.

  check_units.py UNITS_DIR GAZETRON FIXTURES_DIR STAGE

Exits 77 (skipped) with the reason on a machine without systemd-analyze.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys

SKIP = 77
MOST_EXPOSURE = 2.0  # systemd-analyze security's 0-10 scale; "OK" ends at 4.9


def unit_settings(path):
    settings = {}
    for line in open(path):
        m = re.match(r"^([A-Za-z]+)=(.*)$", line.rstrip("\n"))
        if m:
            settings.setdefault(m.group(1), []).append(m.group(2))
    return settings


def escape_path(path):
    """systemd-escape --path, for a machine without systemd-escape."""
    if shutil.which("systemd-escape"):
        return subprocess.run(["systemd-escape", "--path", path], check=True, stdout=subprocess.PIPE,
                              text=True).stdout.strip()
    out = ""
    for i, ch in enumerate(path.strip("/")):
        if ch == "/":
            out += "-"
        elif ch.isalnum() or ch in ":_" or (ch == "." and i > 0):
            out += ch
        else:
            out += "".join("\\x%02x" % b for b in ch.encode())
    return out


def specifiers(text, directory, instance):
    return text.replace("%f", directory).replace("%i", instance).replace("%I", directory.lstrip("/"))


def main():
    units, gazetron, fixtures, stage = (os.path.abspath(a) for a in sys.argv[1:5])
    analyze = shutil.which("systemd-analyze")
    if not analyze:
        print("SKIPPED: systemd-analyze is not installed (sh scripts/ensure-deps.sh test installs systemd)")
        sys.exit(SKIP)
    shutil.rmtree(stage, ignore_errors=True)
    bbs = os.path.join(stage, "bbs news")
    os.makedirs(bbs)
    instance = escape_path(bbs)
    names = ["gazetron-rebuild@.service", "gazetron-rebuild@.timer", "gazetron-rebuild@.path"]
    service = unit_settings(os.path.join(units, names[0]))

    # verify: the units as installed, but the service naming this build's
    # program by its full name (systemd finds "gazetron" only in /usr/bin
    # and /usr/local/bin).
    copies = os.path.join(stage, "units")
    os.makedirs(copies)
    for n in names:
        text = open(os.path.join(units, n)).read()
        text = re.sub(r"^ExecStart=gazetron ", "ExecStart=%s " % gazetron, text, flags=re.M)
        open(os.path.join(copies, n), "w").write(text)
    instances = [os.path.join(copies, n.replace("@.", "@%s." % instance)) for n in names]
    verify = subprocess.run([analyze, "verify", "--man=no"] + instances, cwd=copies,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if verify.returncode != 0 or verify.stdout.strip():
        sys.exit("systemd-analyze verify (%d):\n%s" % (verify.returncode, verify.stdout))
    print("systemd-analyze verify: clean")

    security = subprocess.run([analyze, "security", "--offline=yes", instances[0]], cwd=copies,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    m = re.search(r"Overall exposure level for \S+: ([0-9.]+)", security.stdout)
    if not m:
        sys.exit("systemd-analyze security rated nothing:\n" + security.stdout)
    if float(m.group(1)) > MOST_EXPOSURE:
        sys.exit("the service's exposure is %s, over %.1f:\n%s" % (m.group(1), MOST_EXPOSURE, security.stdout))
    print("systemd-analyze security: exposure %s" % m.group(1))

    # A BBS directory with a configuration (output path empty: the bulletins
    # go where the program works) and the sample news file.
    colours = bytes([0x04, 0x1E, 0x30, 0x1F, 0x47, 0x70])
    cnf = b"Corvalis BBS\r\nAnsel Quorry\r\n\r\nGZT.ANS\r\nGZT.ASC\r\nTHREEDEE\r\n"
    cnf += b"".join(bytes([c]) + b"\r\n" for c in colours) + b"\r\n" * 4
    open(os.path.join(bbs, "gzt.cnf"), "wb").write(cnf)
    news = open(os.path.join(fixtures, "sample.dat.txt"), encoding="utf-8").read()
    open(os.path.join(bbs, "GZT.DAT"), "wb").write(news.replace("\n", "\r\n").encode("cp437"))

    # What a rebuild started in the directory writes.
    subprocess.run([gazetron, "--rebuild", "center"], cwd=bbs, check=True)
    want = {n: open(os.path.join(bbs, n), "rb").read() for n in ("GZT.ANS", "GZT.ASC")}
    for n in want:
        os.unlink(os.path.join(bbs, n))

    exec_start = service["ExecStart"]
    if len(exec_start) != 1:
        sys.exit("the service has %d ExecStart lines" % len(exec_start))
    argv = [specifiers(w, bbs, instance) for w in shlex.split(exec_start[0])]
    if argv[0] != "gazetron":
        sys.exit("ExecStart names %s, not gazetron" % argv[0])
    argv[0] = gazetron
    umask = int(service.get("UMask", ["0022"])[0], 8)

    def as_the_unit():
        os.umask(umask)

    ran = subprocess.run(argv, cwd="/", env={}, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, preexec_fn=as_the_unit)
    if ran.returncode != 0 or ran.stdout or ran.stderr:
        sys.exit("%s: exit %d, out %r, err %r" % (argv, ran.returncode, ran.stdout, ran.stderr))
    for n, bytes_ in want.items():
        path = os.path.join(bbs, n)
        if open(path, "rb").read() != bytes_:
            sys.exit("%s differs from what a rebuild in the directory writes" % n)
        mode = os.stat(path).st_mode & 0o777
        if mode != 0o666 & ~umask or not mode & 0o020:
            sys.exit("%s has mode %o: not %o, or not writable by the BBS's group" % (n, mode, 0o666 & ~umask))
    print("the service's command line rebuilt %s" % bbs)


if __name__ == "__main__":
    main()
