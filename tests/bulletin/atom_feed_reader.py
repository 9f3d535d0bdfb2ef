#!/usr/bin/env python3
"""The news feed read by a real feed reader: Python's feedparser parses what
--atom writes with no bozo flag; its titles, dates and contents are the
messages'; its ids stay the same across a rebuild and change with an edit;
xmllint finds it well-formed.

usage: atom_feed_reader.py GAZETRON
Exit 77 (skipped) where feedparser or xmllint is missing."""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MARKER = b"\xfe\xfd\xfe\xfd"
# Eastern time with its daylight saving rules, written out (no zone files
# needed): -05:00 in winter, -04:00 in summer.
ZONE = "EST5EDT,M3.2.0,M11.1.0"

GLYPHS = {0x01: "\u263a", 0x02: "\u263b", 0x1b: "\u2190", 0x7f: "\u2302"}

MESSAGES = [
    (b" 7/04/26 at  8:04:09 pm", b"Summer & <Sale>", [b"New doors online.", b"", b"Caf\x82 \x9c1 \x01\x02\x1b\x7f", b"a\tb"]),
    (b"12/20/91 at 11:22:01 am", b"Welcome", [b"Hello callers.", b"Enjoy."]),
    (b"01/27/92 at 12:00:00 am", b"Midnight", [b"Stamped at midnight, with zero padding."]),
    (b" 3/08/26 at 12:30:00 pm", b"Noon after the change", [b"The clocks went forward."]),
    (b"no date at all", b"Hand made", [b"A stamp no reader can read."]),
]


def news_file(messages):
    out = b""
    for stamp, headline, lines in messages:
        out += MARKER + b"\r\n" + stamp + b"\r\n" + headline + b"\r\n" + b"".join(l + b"\r\n" for l in lines)
    return out


def config_file(directory):
    lines = [b"Corvalis BBS", b"Ansel Quorry", directory.encode() + b"/", b"GZT.ANS", b"GZT.ASC", b"SIMPLE",
             b"\x04", b"\x1e", b"\x30", b"\x1f", b"\x47", b"\x70", b"", b"", b"", b""]
    return b"".join(l + b"\r\n" for l in lines)


def text(cp437):
    """A stored text as the feed must carry it: code page 437 characters,
    the PC glyphs for control bytes, tabs laid out to multiples of 8."""
    out = ""
    for b in cp437:
        if b == 0x09:
            out += " " * (8 - len(out) % 8)
        elif b in GLYPHS:
            out += GLYPHS[b]
        else:
            out += bytes([b]).decode("cp437")
    return out


def rfc3339(stamp):
    """The stamp as local time in the zone, with its offset that day."""
    s = stamp.decode()
    month, day, year = int(s[0:2]), int(s[3:5]), 1900 + int(s[6:8])
    if year < 1969:
        year += 100
    hour, minute, second = int(s[12:14]), int(s[15:17]), int(s[18:20])
    hour = hour % 12 + (12 if s[21:23] == "pm" else 0)
    moment = time.mktime((year, month, day, hour, minute, second, 0, 0, -1))
    local = time.localtime(moment)
    offset = local.tm_gmtoff
    sign = "-" if offset < 0 else "+"
    offset = abs(offset)
    return time.strftime("%Y-%m-%dT%H:%M:%S", local) + "%s%02d:%02d" % (sign, offset // 3600, offset % 3600 // 60)


def main():
    gazetron = os.path.abspath(sys.argv[1])
    try:
        import feedparser
    except ImportError:
        print("skipped: feedparser is not installed (Debian package python3-feedparser)")
        return SKIP
    if not shutil.which("xmllint"):
        print("skipped: xmllint is not installed (Debian package libxml2-utils)")
        return SKIP
    os.environ["TZ"] = ZONE
    time.tzset()
    work = tempfile.mkdtemp(prefix="gzt-feed-")
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    def run(*args, messages=MESSAGES):
        with open(os.path.join(work, "GZT.DAT"), "wb") as f:
            f.write(news_file(messages))
        done = subprocess.run([gazetron, *args], cwd=work, capture_output=True, text=True,
                              env={"PATH": "/usr/bin:/bin", "TZ": ZONE})
        check(done.returncode == 0, f"gazetron {' '.join(args)}: exit {done.returncode}: {done.stderr}")
        return done

    try:
        with open(os.path.join(work, "gzt.cnf"), "wb") as f:
            f.write(config_file(work))
        run("--atom", "news.xml")
        feed_path = os.path.join(work, "news.xml")
        lint = subprocess.run(["xmllint", "--noout", feed_path], capture_output=True, text=True)
        check(lint.returncode == 0, "xmllint: " + lint.stderr)
        feed = feedparser.parse(feed_path)
        check(not feed.bozo, f"feedparser's bozo flag: {feed.get('bozo_exception')}")
        check(feed.version == "atom10", f"version {feed.version}")
        check(feed.feed.title == "Corvalis BBS", f"feed title {feed.feed.get('title')!r}")
        check(feed.feed.get("author") == "Ansel Quorry", f"feed author {feed.feed.get('author')!r}")
        check(len(feed.entries) == len(MESSAGES), f"{len(feed.entries)} entries for {len(MESSAGES)} messages")
        # The feed's own updated: the newest of them, here the hand-made
        # message's (the news file was written just now).
        mtime = os.stat(os.path.join(work, "GZT.DAT")).st_mtime
        for entry, (stamp, headline, lines) in zip(feed.entries, MESSAGES):
            check(entry.title == text(headline), f"title {entry.title!r} for {text(headline)!r}")
            content = entry.content[0]
            check(content.type == "text/plain", f"{entry.title}: content type {content.type}")
            want = "\n".join(text(l) for l in lines)
            check(content.value == want, f"{entry.title}: content {content.value!r} for {want!r}")
            if stamp[2:3] == b"/":
                check(entry.updated == rfc3339(stamp), f"{entry.title}: updated {entry.updated} for {rfc3339(stamp)}")
                check(entry.updated_parsed is not None, f"{entry.title}: updated not understood")
            else:
                # No date in the stamp: the news file's last change.
                parsed = datetime.datetime.fromisoformat(entry.updated).timestamp()
                check(abs(parsed - mtime) < 1, f"{entry.title}: updated {entry.updated}, file changed at {mtime}")
            check(entry.id.startswith("tag:corvalis-bbs,1992:news/"), f"{entry.title}: id {entry.id}")
        feed_updated = datetime.datetime.fromisoformat(feed.feed.updated).timestamp()
        check(abs(feed_updated - mtime) < 1, f"feed updated {feed.feed.updated}, file changed at {mtime}")
        check(len({e.id for e in feed.entries}) == len(MESSAGES), "ids not all different")
        ids = [e.id for e in feed.entries]

        # A rebuild and a feed written again: the same ids.
        run("--rebuild", "left", "--atom", "again.xml")
        again = feedparser.parse(os.path.join(work, "again.xml"))
        check([e.id for e in again.entries] == ids, "ids changed by a rebuild")

        # An edit of one message's text changes its id alone; a new message
        # in front changes none of the others.
        edited = [MESSAGES[0], MESSAGES[1], (MESSAGES[2][0], MESSAGES[2][1], [b"Edited."])] + MESSAGES[3:]
        added = [(b" 8/01/26 at  9:00:00 am", b"Newest", [b"On top."])] + edited
        run("--atom", "edited.xml", messages=added)
        after = [e.id for e in feedparser.parse(os.path.join(work, "edited.xml")).entries]
        check(after[1:3] == ids[0:2] and after[4:] == ids[3:], f"ids of unchanged messages changed: {ids} {after}")
        check(after[3] != ids[2], "the edited message kept its id")
        check(after[0] not in ids, "the new message took an old id")

        # Two messages alike still have ids of their own.
        run("--atom", "twins.xml", messages=[MESSAGES[1], MESSAGES[1]])
        twins = feedparser.parse(os.path.join(work, "twins.xml"))
        check(len({e.id for e in twins.entries}) == 2, "two messages alike share an id")

        # With the site's address: links and ids from it.
        run("--atom", "site.xml", "--site-url", "https://bbs.example.org/news/")
        site = feedparser.parse(os.path.join(work, "site.xml"))
        check(not site.bozo, f"site feed bozo: {site.get('bozo_exception')}")
        check(site.feed.id == "https://bbs.example.org/news/", f"feed id {site.feed.get('id')}")
        check(site.feed.link == "https://bbs.example.org/news/", f"feed link {site.feed.get('link')}")
        for e, old in zip(site.entries, ids):
            check(e.id == "https://bbs.example.org/news/#news-" + old.rsplit("/", 1)[1], f"entry id {e.id}")
            check(e.link == "https://bbs.example.org/news/", f"entry link {e.get('link')}")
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
