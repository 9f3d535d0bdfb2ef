#!/usr/bin/env python3
"""The UTF-8 copies read back by iconv: `iconv -f UTF-8 -t CP437` of each copy
gives the code page 437 bulletin back byte for byte, for every style; and for
a message holding every byte a message may hold, with glibc's own IBM437
character map taught the PC glyphs of 0x01-0x1F and 0x7F (which the copies
show for those bytes of the text, where plain CP437 knows only the control
codes). In the copies no control byte is left but ESC of a colour code, the
CR LF line ends and the bytes of the Sysop's control codes.

usage: utf8_copies_iconv.py GAZETRON
Exit 77 (skipped) where iconv is missing."""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
STYLES = ["PRINTERPAPER", "MARQUIS", "NEWSPAPER", "BANNER", "DRIVEIN", "THREEDEE", "SIMPLE"]
MARKER = b"\xfe\xfd\xfe\xfd"
CHARMAP = "/usr/share/i18n/charmaps/IBM437.gz"

# The PC's glyphs for the control bytes (the code page 437 table of the
# screen and the viewer).
GLYPHS = {
    0x01: 0x263A, 0x02: 0x263B, 0x03: 0x2665, 0x04: 0x2666, 0x05: 0x2663, 0x06: 0x2660, 0x07: 0x2022,
    0x08: 0x25D8, 0x09: 0x25CB, 0x0A: 0x25D9, 0x0B: 0x2642, 0x0C: 0x2640, 0x0D: 0x266A, 0x0E: 0x266B,
    0x0F: 0x263C, 0x10: 0x25BA, 0x11: 0x25C4, 0x12: 0x2195, 0x13: 0x203C, 0x14: 0x00B6, 0x15: 0x00A7,
    0x16: 0x25AC, 0x17: 0x21A8, 0x18: 0x2191, 0x19: 0x2193, 0x1A: 0x2192, 0x1B: 0x2190, 0x1C: 0x221F,
    0x1D: 0x2194, 0x1E: 0x25B2, 0x1F: 0x25BC, 0x7F: 0x2302,
}

MESSAGES = [
    (b" 3/07/93 at  8:04:09 pm", b"Spring Update", [b"New doors online.", b"", b"Caf\x82 and cr\x88me br\xfbl\x82e \xe1 la carte."]),
    (b"12/20/91 at 11:22:01 am", b"Welcome", [b"Hello callers.", b"Enjoy."]),
    (b"01/27/92 at 12:00:00 am", b"Prices \x9c \x9d \x9b", [b"\xc9\xcd\xbb \xb0\xb1\xb2\xdb \xf8\xfa\xfe", b"a\tb"]),
    (b" 1/02/93 at  1:02:03 pm", b"Files", [b"Three lines", b"of", b"text."]),
    (b" 2/02/93 at  2:02:03 pm", b"Last", []),
]

# Every byte a message's line may hold: all but CR and LF (line ends) and
# 0x1A (the end of the file), in lines of at most 73.
ALL_BYTES = bytes(b for b in range(256) if b not in (0x0A, 0x0D, 0x1A))


def news_file(messages):
    out = b""
    for stamp, headline, lines in messages:
        out += MARKER + b"\r\n" + stamp + b"\r\n" + headline + b"\r\n" + b"".join(l + b"\r\n" for l in lines)
    return out


def config_file(directory, style, codes):
    lines = [b"Corvalis BBS", b"Ansel Quorry", directory.encode() + b"/", b"GZT.ANS", b"GZT.ASC", style.encode(),
             b"\x04", b"\x1e", b"\x30", b"\x1f", b"\x47", b"\x70"] + codes
    return b"".join(l + b"\r\n" for l in lines)


def glyph_charmap(path):
    with gzip.open(CHARMAP, "rt", encoding="ascii", errors="replace") as f:
        text = f.read()
    extra = "".join(f"<U{u:04X}> /x{b:02x} PC GLYPH\n" for b, u in GLYPHS.items())
    with open(path, "w", encoding="ascii") as f:
        f.write(text.replace("END CHARMAP", extra + "END CHARMAP"))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def iconv(path, target):
    run = subprocess.run(["iconv", "-f", "UTF-8", "-t", target, path], capture_output=True)
    return run.returncode, run.stdout, run.stderr.decode(errors="replace")


def stray_controls(copy, codes):
    """Control bytes of the copy that are neither ESC "[", CR LF nor inside
    a control code line."""
    bad = []
    lines = copy.split(b"\r\n")
    for n, line in enumerate(lines):
        if line in codes:
            continue
        for i, b in enumerate(line):
            if b == 0x1B and line[i + 1:i + 2] == b"[":
                continue
            if b < 0x20 or b == 0x7F:
                bad.append((n + 1, i + 1, b))
    return bad


def main():
    gazetron = os.path.abspath(sys.argv[1])
    if not shutil.which("iconv"):
        print("skipped: iconv is not installed")
        return SKIP
    work = tempfile.mkdtemp(prefix="gzt-utf8-")
    failures = []
    codes = [b"\x0c", b"@PAUSE@", b"", b"\x1b[2J"]
    try:
        def rebuild(d, style, messages, codes, extra=()):
            os.makedirs(d, exist_ok=True)
            with open(os.path.join(d, "GZT.DAT"), "wb") as f:
                f.write(news_file(messages))
            with open(os.path.join(d, "gzt.cnf"), "wb") as f:
                f.write(config_file(d, style, codes))
            return subprocess.run([gazetron, "--rebuild", "center", "--utf8", *extra], cwd=d,
                                  env={"PATH": "/usr/bin:/bin"}, capture_output=True, text=True)

        for style in STYLES:
            d = os.path.join(work, style.lower())
            run = rebuild(d, style, MESSAGES, codes)
            if run.returncode != 0:
                failures.append(f"{style}: exit {run.returncode}: {run.stderr}")
                continue
            for name in ("GZT.ANS", "GZT.ASC"):
                code, back, err = iconv(os.path.join(d, name + ".utf8"), "CP437")
                if code != 0 or back != read(os.path.join(d, name)):
                    failures.append(f"{style}: iconv of {name}.utf8 does not give {name} back ({err.strip()})")
                bad = stray_controls(read(os.path.join(d, name + ".utf8")), [c for c in codes if c])
                if bad:
                    failures.append(f"{style}: control bytes in {name}.utf8 (line, column, byte): {bad[:5]}")

        # Every byte, in lines of at most 73, for every style.
        if not os.path.exists(CHARMAP):
            print("skipped in part: no " + CHARMAP + " (Debian package locales) for the message of every byte")
        else:
            charmap = os.path.join(work, "cp437-glyphs")
            glyph_charmap(charmap)
            chunks = [ALL_BYTES[i:i + 64] for i in range(0, len(ALL_BYTES), 64)]
            # A line that is exactly the marker would open a message: none is.
            every_byte = [(b" 4/01/94 at 10:00:00 am", ALL_BYTES[1:40], chunks)]
            for style in STYLES:
                d = os.path.join(work, "all-" + style.lower())
                run = rebuild(d, style, every_byte, [b"", b"", b"", b""],
                              ["--utf8-ansi", "ans.txt", "--utf8-ascii", "asc.txt"])
                if run.returncode != 0:
                    failures.append(f"{style}, every byte: exit {run.returncode}: {run.stderr}")
                    continue
                for name, copy in (("GZT.ANS", "ans.txt"), ("GZT.ASC", "asc.txt")):
                    code, back, err = iconv(os.path.join(d, copy), charmap)
                    if code != 0 or back != read(os.path.join(d, name)):
                        failures.append(f"{style}, every byte: iconv of {copy} does not give {name} back "
                                        f"({err.strip()})")
                    text = read(os.path.join(d, copy))
                    bad = [b for b in stray_controls(text, []) if b[2] != 0x00]
                    if bad:
                        failures.append(f"{style}, every byte: control bytes in {copy}: {bad[:5]}")
                    if "\u263a".encode() not in text or "\u2302".encode() not in text:
                        failures.append(f"{style}, every byte: {copy} lacks the glyphs of 0x01 and 0x7F")
    finally:
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept for a look: " + work)
    for f in failures:
        print(f)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
