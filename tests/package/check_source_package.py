#!/usr/bin/env python3
"""Builds the Debian source package in a clean copy of the source tree, as a
Debian 12 build machine would (dpkg-buildpackage -us -uc: the source and the
binary packages), and holds the result to lintian -EvIL +pedantic: no error,
no warning. With --cpack-config, also builds `make deb`'s package from that
build directory and checks that both packages hold the same files.

  check_source_package.py SOURCE_DIR STAGE [--cpack CPACK --cpack-config FILE]

Exits 77 (skipped) with the reason on a machine without the tools.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


def run(argv, cwd, log=None, env=None):
    result = subprocess.run(argv, cwd=cwd, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True)
    if log:
        with open(log, "w") as f:
            f.write(result.stdout)
    return result


def clean_copy(source, to):
    """The tracked and the new, not ignored files: no build directory, no
    left-over program files, nothing a packager's checkout would not hold."""
    if os.path.isdir(os.path.join(source, ".git")) and shutil.which("git"):
        listed = subprocess.run(["git", "-C", source, "ls-files", "-co", "--exclude-standard", "-z"],
                                check=True, stdout=subprocess.PIPE).stdout.split(b"\0")
        names = [n.decode() for n in listed if n]
    else:
        names = []
        for top, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs if not (d == ".git" or d.startswith("build") or d.startswith("obj-"))]
            names += [os.path.relpath(os.path.join(top, f), source) for f in files]
    for name in names:
        src = os.path.join(source, name)
        if not os.path.lexists(src):
            continue  # removed in the work tree, not yet in git
        dst = os.path.join(to, name)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst, follow_symlinks=False)


def contents(deb):
    """The package's files and directories with their modes, as dpkg-deb lists them."""
    listing = subprocess.run(["dpkg-deb", "-c", deb], check=True, stdout=subprocess.PIPE, text=True).stdout
    entries = set()
    for line in listing.splitlines():
        fields = line.split()
        name = fields[5].rstrip("/")
        if name != ".":  # the archive's root, listed by one tool only
            entries.add((fields[0], fields[1], name))
    return entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("stage")
    parser.add_argument("--cpack")
    parser.add_argument("--cpack-config")
    args = parser.parse_args()

    for tool in ("dpkg-buildpackage", "dpkg-checkbuilddeps", "dpkg-parsechangelog", "dh", "lintian"):
        if not shutil.which(tool):
            skip("%s is not installed (sh scripts/ensure-deps.sh test installs it)" % tool)

    source = os.path.abspath(args.source)
    stage = os.path.abspath(args.stage)
    shutil.rmtree(stage, ignore_errors=True)
    version = subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian/changelog"),
                              "-S", "Version"], check=True, stdout=subprocess.PIPE, text=True).stdout.strip()
    tree = os.path.join(stage, "gazetron-" + version)
    os.makedirs(tree)
    clean_copy(source, tree)

    deps = run(["dpkg-checkbuilddeps"], tree)
    if deps.returncode != 0:
        skip("build dependencies missing: " + deps.stdout.strip())

    env = dict(os.environ)
    env["DEB_BUILD_OPTIONS"] = "parallel=%d" % min(6, os.cpu_count() or 1)
    env.pop("MAKEFLAGS", None)
    env.pop("DESTDIR", None)
    log = os.path.join(stage, "dpkg-buildpackage.log")
    built = run(["dpkg-buildpackage", "-us", "-uc"], tree, log, env)
    if built.returncode != 0:
        print(built.stdout[-6000:])
        sys.exit("dpkg-buildpackage failed (%d); the whole log: %s" % (built.returncode, log))

    changes = os.path.join(stage, "gazetron_%s_%s.changes" % (
        version, subprocess.run(["dpkg", "--print-architecture"], check=True,
                                stdout=subprocess.PIPE, text=True).stdout.strip()))
    deb = changes.replace(".changes", ".deb")
    for f in (changes, deb, os.path.join(stage, "gazetron_%s.dsc" % version)):
        if not os.path.exists(f):
            sys.exit("dpkg-buildpackage made no %s" % os.path.basename(f))

    lint = run(["lintian", "-EvIL", "+pedantic", changes], stage)
    tags = [l for l in lint.stdout.splitlines() if re.match(r"^[A-Z]: ", l)]
    print("lintian -EvIL +pedantic:\n  " + ("\n  ".join(tags) if tags else "(no tags)"))
    bad = [t for t in tags if t.startswith(("E: ", "W: "))]
    if bad or lint.returncode not in (0, 1) or "gazetron" not in lint.stdout:
        print(lint.stdout[-4000:])
        sys.exit("lintian: %d errors and warnings (exit %d)" % (len(bad), lint.returncode))

    # The --png support is in the package whatever the machine has installed.
    binary = os.path.join(stage, "unpacked")
    subprocess.run(["dpkg-deb", "-x", deb, binary], check=True)
    with open(os.path.join(binary, "usr/bin/gazetron"), "rb") as f:
        if b"libansilove.so." not in f.read():
            sys.exit("the packaged program is built without --png")
    for field, want in (("Suggests", "libansilove1"), ("Maintainer", "@")):
        value = subprocess.run(["dpkg-deb", "-f", deb, field], check=True, stdout=subprocess.PIPE,
                               text=True).stdout
        if want not in value:
            sys.exit("the package's %s field is '%s'" % (field, value.strip()))

    if args.cpack and args.cpack_config:
        quick = os.path.join(stage, "cpack")
        made = run([args.cpack, "-G", "DEB", "--config", args.cpack_config, "-B", quick], stage)
        debs = [os.path.join(quick, n) for n in os.listdir(quick) if n.endswith(".deb")] if made.returncode == 0 else []
        if not debs:
            print(made.stdout[-4000:])
            sys.exit("cpack made no .deb")
        a, b = contents(deb), contents(debs[0])
        if a != b:
            sys.exit("make deb and dpkg-buildpackage differ:\n  only in the source package's: %s\n"
                     "  only in make deb's: %s" % (sorted(a - b), sorted(b - a)))
        print("make deb holds the same %d entries" % len(a))
    print("built %s, lintian clean" % os.path.basename(deb))


if __name__ == "__main__":
    main()
