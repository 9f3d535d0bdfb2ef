#!/usr/bin/env python3
"""Power cuts at every instant of a change, on a file system that keeps only
what was flushed.

Each operation (an Add, an Edit and a Delete of GZT.DAT, Exit's save of
gzt.cnf, a rebuild of GZT.ANS and GZT.ASC) is run once under strace, which
records every file-changing system call with its bytes. The calls are
replayed into a model of a file system, and at every point of the run a
power cut may leave:

  - for each file whose bytes were changed since its last fsync: either its
    bytes now or its bytes at that fsync (a new file: empty);
  - for each directory: the names changed (created, renamed, removed) up to
    its last fsync, and of the later changes any first few, in order (a
    journalling file system commits its metadata in order).

Every such state is written out to a directory and the next run is started
there (a rebuild, which finishes an interrupted update first); afterwards
every file must hold its old or its new content, byte for byte. The number of
states is printed.

Usage: power_loss.py GAZETRON STORE_DRIVER
Exit 0 when every state recovers, 1 otherwise, 77 when strace cannot trace.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = b"\xfe\xfd\xfe\xfd"
CALLS = ("openat,open,creat,write,pwrite64,ftruncate,truncate,fsync,fdatasync,rename,renameat,renameat2,"
         "unlink,unlinkat,link,linkat,mkdir,close")


def messages(count, tag):
    out = b""
    for k in range(1, count + 1):
        out += MARKER + b"\r\n%d/01/93 at 10:00:00 am\r\n%s headline %d\r\n" % (k, tag, k)
        for line in range(k % 3 + 1):
            out += b"Line %d of %s message %d\r\n" % (line, tag, k)
    return out


def config_bytes(name):
    lines = [name, b"Ansel Quorry", b"", b"GZT.ANS", b"GZT.ASC", b"THREEDEE",
             b"\x04", b"\x1e", b"\x30", b"\x1f", b"\x47", b"\x70", b"", b"", b"", b""]
    return b"".join(l + b"\r\n" for l in lines)


# --- strace output ----------------------------------------------------------

LINE = re.compile(r"^(\w+)\((.*)\)\s+=\s+(-?\d+)(?:<([^>]*)>)?")


def unescape(text):
    return bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-f]{2})", text))


def split_args(text):
    args, depth, quote, cur = [], 0, False, ""
    i = 0
    while i < len(text):
        c = text[i]
        if quote:
            cur += c
            if c == "\\":
                cur += text[i + 1]
                i += 1
            elif c == '"':
                quote = False
        elif c == '"':
            quote = True
            cur += c
        elif c in "[{(<":
            depth += 1
            cur += c
        elif c in "]})>":
            depth -= 1
            cur += c
        elif c == "," and depth == 0:
            args.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    if cur.strip():
        args.append(cur.strip())
    return args


def fd_path(arg):
    m = re.match(r"^-?\w+<(.*)>$", arg)
    return unescape_path(m.group(1)) if m else None


def unescape_path(text):
    # strace -xx writes the names in <...> with \x escapes too.
    return unescape(text).decode("latin-1") if "\\x" in text else text


def string_arg(arg):
    m = re.match(r'^"(.*)"(\.\.\.)?$', arg, re.S)
    if not m:
        return None
    if m.group(2):
        raise SystemExit("strace cut a string off: raise -s")
    return unescape(m.group(1))


def resolve(dirfd_arg, name, cwd):
    name = name.decode("latin-1")
    if name.startswith("/"):
        return os.path.normpath(name)
    base = fd_path(dirfd_arg) if dirfd_arg and dirfd_arg != "AT_FDCWD" else cwd
    return os.path.normpath(os.path.join(base, name))


def events(log):
    """The calls of the log as (name, args, result, annotated path)."""
    for line in open(log, encoding="latin-1"):
        m = LINE.match(line.strip())
        if m:
            yield m.group(1), split_args(m.group(2)), int(m.group(3)), m.group(4)


# --- the model ----------------------------------------------------------------

class Model:
    def __init__(self, root):
        self.cwd = root      # the traced program's current directory
        self.names = {}      # path -> inode, as the running program sees them
        self.data = {}       # inode -> bytes now
        self.synced = {}     # inode -> bytes at its last fsync
        self.dir_ops = []    # (directory, op, args) in order
        self.dir_synced = {}  # directory -> number of its ops made durable
        self.pos = {}        # fd -> offset
        self.next_inode = 0
        self.durable_names = {}
        for name in sorted(os.listdir(root)):
            path = os.path.join(root, name)
            if os.path.isfile(path):
                ino = self.new_inode(open(path, "rb").read())
                self.names[path] = ino
        self.initial_names = dict(self.names)

    def new_inode(self, content=b""):
        self.next_inode += 1
        self.data[self.next_inode] = content
        self.synced[self.next_inode] = content
        return self.next_inode

    def dir_op(self, op, *args):
        directory = os.path.dirname(args[0])
        self.dir_ops.append((directory, op, args))

    def apply(self, name, args, result, ret_path):
        if result < 0:
            return
        if name in ("openat", "open", "creat"):
            flags = args[2] if name == "openat" else (args[1] if name == "open" else "O_CREAT|O_TRUNC")
            path = resolve(args[0] if name == "openat" else None, string_arg(args[1 if name == "openat" else 0]), self.cwd)
            self.pos[result] = 0
            if "O_CREAT" in flags and path not in self.names:
                ino = self.new_inode()
                self.names[path] = ino
                self.dir_op("create", path, ino)
            elif "O_TRUNC" in flags and path in self.names:
                self.data[self.names[path]] = b""
        elif name in ("write", "pwrite64"):
            path = fd_path(args[0])
            ino = self.inode_of(path)
            if ino is None:
                return
            content = string_arg(args[1])[:result]
            fd = int(args[0].split("<")[0])
            at = int(args[3]) if name == "pwrite64" else self.pos.get(fd, 0)
            old = self.data[ino]
            if len(old) < at:
                old += b"\0" * (at - len(old))
            self.data[ino] = old[:at] + content + old[at + len(content):]
            if name == "write":
                self.pos[fd] = at + len(content)
        elif name == "ftruncate":
            ino = self.inode_of(fd_path(args[0]))
            if ino is not None:
                size = int(args[1])
                self.data[ino] = self.data[ino][:size] + b"\0" * max(0, size - len(self.data[ino]))
        elif name in ("fsync", "fdatasync"):
            path = fd_path(args[0])
            if path is not None and os.path.isdir(path):
                self.dir_synced[os.path.normpath(path)] = sum(
                    1 for d, _, _ in self.dir_ops if d == os.path.normpath(path))
            else:
                ino = self.inode_of(path)
                if ino is not None:
                    self.synced[ino] = self.data[ino]
        elif name in ("rename", "renameat", "renameat2"):
            if name == "rename":
                src, dst = resolve(None, string_arg(args[0]), self.cwd), resolve(None, string_arg(args[1]), self.cwd)
            else:
                src, dst = resolve(args[0], string_arg(args[1]), self.cwd), resolve(args[2], string_arg(args[3]), self.cwd)
            if src in self.names:
                self.names[dst] = self.names.pop(src)
                self.dir_op("rename", src, dst)
        elif name in ("unlink", "unlinkat"):
            path = resolve(args[0], string_arg(args[1]), self.cwd) if name == "unlinkat" else resolve(None, string_arg(args[0]), self.cwd)
            if path in self.names:
                del self.names[path]
                self.dir_op("unlink", path)
        elif name in ("link", "linkat"):
            if name == "link":
                src, dst = resolve(None, string_arg(args[0]), self.cwd), resolve(None, string_arg(args[1]), self.cwd)
            else:
                src, dst = resolve(args[0], string_arg(args[1]), self.cwd), resolve(args[2], string_arg(args[3]), self.cwd)
            if src in self.names:
                self.names[dst] = self.names[src]
                self.dir_op("link", dst, src)

    def inode_of(self, path):
        if path is None:
            return None
        path = path[:-len(" (deleted)")] if path.endswith(" (deleted)") else path
        return self.names.get(os.path.normpath(path))

    def crash_states(self):
        """Every state a power cut now may leave: {path: bytes}."""
        by_dir = {}
        for i, (d, _, _) in enumerate(self.dir_ops):
            by_dir.setdefault(d, []).append(i)
        choices = []  # per directory: how many of its unsynced ops survive
        dirs = sorted(by_dir)
        for d in dirs:
            durable = self.dir_synced.get(d, 0)
            choices.append(range(durable, len(by_dir[d]) + 1))
        for counts in product(choices):
            keep = set()
            for d, n in zip(dirs, counts):
                keep.update(by_dir[d][:n])
            names = dict(self.initial_names)
            for i, (d, op, args) in enumerate(self.dir_ops):
                if i not in keep:
                    continue
                if op == "create":
                    names[args[0]] = args[1]
                elif op == "rename":
                    if args[0] in names:
                        names[args[1]] = names.pop(args[0])
                elif op == "unlink":
                    names.pop(args[0], None)
                elif op == "link":
                    if args[1] in names:
                        names[args[0]] = names[args[1]]
            dirty = sorted({ino for ino in names.values() if self.data[ino] != self.synced[ino]})
            for lost in product([range(2)] * len(dirty)):
                content = {ino: self.data[ino] for ino in names.values()}
                for ino, l in zip(dirty, lost):
                    if l:
                        content[ino] = self.synced[ino]
                yield {path: content[ino] for path, ino in names.items()}


def product(ranges):
    if not ranges:
        yield ()
        return
    for first in ranges[0]:
        for rest in product(ranges[1:]):
            yield (first,) + rest


# --- the scenarios ----------------------------------------------------------

def run(cmd, cwd, env=None):
    return subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 64
    gazetron, driver = map(os.path.abspath, sys.argv[1:])
    strace = shutil.which("strace")
    if not strace or subprocess.run([strace, "-qq", "-o", "/dev/null", "-e", "trace=write", "/bin/true"],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        print("strace cannot trace here: skipped")
        return 77
    env = dict(os.environ, PATH="/nonexistent")
    old_news = messages(12, b"old")
    files = {
        "GZT.DAT": old_news,
        "gzt.cnf": config_bytes(b"Corvalis BBS"),
        "edited.txt": b"The new text\r\nin two lines\r\n\x1a",
        "GZT.ANS": b"old ANSI bulletin\r\n",
        "GZT.ASC": b"old ASCII bulletin\r\n",
    }
    scenarios = [
        ("Add", [driver, "add", "0"], ["GZT.DAT"]),
        ("Edit", [driver, "edit", "6"], ["GZT.DAT"]),
        ("Delete", [driver, "delete", "6"], ["GZT.DAT"]),
        ("Exit's save of gzt.cnf", [driver, "config", "0"], ["gzt.cnf"]),
        ("Rebuild", [gazetron, "--rebuild", "center"], ["GZT.ANS", "GZT.ASC"]),
    ]
    failures = 0
    total_states = 0
    work = tempfile.mkdtemp(prefix="gzt-power-")
    try:
        for title, cmd, checked in scenarios:
            at = os.path.join(work, "run")
            shutil.rmtree(at, ignore_errors=True)
            os.mkdir(at)
            for name, content in files.items():
                open(os.path.join(at, name), "wb").write(content)
            model = Model(at)
            log = os.path.join(work, "calls.log")
            r = run([strace, "-qq", "-y", "-xx", "-s", "4194304", "-o", log, "-e", "trace=" + CALLS] + cmd, at, env)
            if r.returncode != 0:
                print("%s: the run failed: %s" % (title, r.stderr.decode(errors="replace")))
                return 1
            new = {name: open(os.path.join(at, name), "rb").read() for name in checked}
            old = {name: files[name] for name in checked}
            states, distinct, bad = 0, {}, 0
            evs = list(events(log))
            for i in range(len(evs) + 1):
                if i > 0:
                    model.apply(*evs[i - 1])
                for state in model.crash_states():
                    states += 1
                    key = hashlib.sha256(repr(sorted((os.path.basename(p), c) for p, c in state.items())).encode()).hexdigest()
                    if key in distinct:
                        continue
                    distinct[key] = i
                    bad += check(state, at, work, gazetron, env, checked, old, new, title, i, evs)
            total_states += states
            failures += bad
            print("%-24s %4d calls, %6d power-cut states (%d distinct), %d not recovered" %
                  (title + ":", len(evs), states, len(distinct), bad))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d power-cut states in all, %d not recovered" % (total_states, failures))
    return 1 if failures else 0


def check(state, at, work, gazetron, env, checked, old, new, title, i, evs):
    """Writes the state out, runs the next start there, compares."""
    there = os.path.join(work, "state")
    shutil.rmtree(there, ignore_errors=True)
    os.mkdir(there)
    for path, content in state.items():
        if os.path.dirname(path) != at:
            continue
        open(os.path.join(there, os.path.basename(path)), "wb").write(content)
    if "GZT.DAT" in checked:
        # The next run that reaches GZT.DAT finishes what was interrupted.
        run([gazetron, "--rebuild", "left"], there, env)
    bad = 0
    for name in checked:
        path = os.path.join(there, name)
        now = open(path, "rb").read() if os.path.exists(path) else None
        if now != old[name] and now != new[name]:
            bad = 1
            print("%s: a power cut after call %d (%s) leaves %s %s" %
                  (title, i, evs[i - 1][0] if i else "start", name,
                   "missing" if now is None else "with %d other bytes" % len(now)))
    return bad


if __name__ == "__main__":
    sys.exit(main())
