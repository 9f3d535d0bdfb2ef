#!/usr/bin/env python3
"""The web page of the bulletin in a real browser: headless Chromium renders
the page of a five-message bulletin in every style; its screenshot is
compared cell by cell with the picture --png draws from the same GZT.ANS (the
palette colour that fills each cell, and whether it has ink), and the text of
every message must be in the page's innerText.

usage: page_in_chromium.py GAZETRON
Exit 77 (skipped) where Chromium, Pillow or --png is missing."""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
STYLES = ["PRINTERPAPER", "MARQUIS", "NEWSPAPER", "BANNER", "DRIVEIN", "THREEDEE", "SIMPLE"]
MARKER = b"\xfe\xfd\xfe\xfd"

# Five messages, code page 437, with accented letters and the frame's own
# characters in the text.
MESSAGES = [
    ("12/20/26 at  9:05:03 am", "New Doors Online", ["Three new doors: LORD, TradeWars and", "Usurper.", "", "Caf\x82 au lait for the first caller \x9c1."]),
    ("12/19/26 at 11:22:01 pm", "File Areas Moved", ["The file areas moved to the new disk.", "Uploads get 3\xfd credit."]),
    ("12/18/26 at 12:00:00 pm", "Sysop Away", ["Back on Monday."]),
    ("12/17/26 at  1:15:45 am", "Net Mail", ["FidoNet mail goes out at 04:00 every night.", "Echo areas: \x84rger, M\x81ller, \xe1-tests.", "Ask in the chat door.", "Thanks!"]),
    ("12/16/26 at  4:44:44 pm", "Welcome", ["Hello callers.", "Enjoy your stay & <behave>."]),
]

# The VGA text palette, PC colour order.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)]
SHADES = set("░▒▓")

PROBE = """<pre id="probe" hidden></pre><script>
const screen = document.querySelector('.screen');
const box = screen.getBoundingClientRect();
// In a frame, the findings go to the page around it.
parent.document.getElementById('probe').textContent = JSON.stringify({
  left: box.left, top: box.top, width: box.width, height: box.height,
  rows: screen.querySelectorAll('.r').length, ratio: devicePixelRatio,
  viewport: innerWidth, overflow: document.documentElement.scrollWidth > innerWidth,
  cut: Math.max(...[...screen.querySelectorAll('.r')].map(r => r.scrollWidth - r.clientWidth)),
  blink: [...new Set([...screen.querySelectorAll('.k')].map(e => getComputedStyle(e).animationName))],
  heights: [...new Set([...screen.querySelectorAll('.r')].map(r => r.getBoundingClientRect().height))],
  text: screen.innerText, page: document.body.innerText});
</script>"""


def news_file():
    out = b""
    for stamp, headline, lines in MESSAGES:
        out += MARKER + b"\r\n" + stamp.encode("latin-1") + b"\r\n" + headline.encode("latin-1") + b"\r\n"
        out += b"".join(l.encode("latin-1") + b"\r\n" for l in lines)
    return out


def config_file(directory, style):
    lines = ["Corvalis BBS", "Ansel Quorry", directory + "/", "GZT.ANS", "GZT.ASC", style,
             "\x04", "\x1e", "\x30", "\x1f", "\x47", "\xf0", "", "", "", ""]
    return b"".join(l.encode("latin-1") + b"\r\n" for l in lines)


NEAREST = {}


def nearest(rgb):
    rgb = rgb[:3]
    if rgb not in NEAREST:
        NEAREST[rgb] = nearest_uncached(rgb)
    return NEAREST[rgb]


def nearest_uncached(rgb):
    best = min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, PALETTE[i])))
    return best, sum((a - b) ** 2 for a, b in zip(rgb, PALETTE[best])) ** 0.5


def cell_look(pixels, fill=None):
    """The palette colour most of the cell shows (or the one given), and
    whether anything else (ink) is drawn on it."""
    if fill is None:
        counts = {}
        for p in pixels:
            colour, distance = nearest(p[:3])
            if distance < 40:
                counts[colour] = counts.get(colour, 0) + 1
        if not counts:
            return None, True
        fill = max(counts, key=counts.get)
    far = {}
    other = 0
    for p in pixels:
        if p not in far:
            far[p] = sum((a - b) ** 2 for a, b in zip(p[:3], PALETTE[fill])) ** 0.5 > 60
        other += far[p]
    return fill, other >= 2


def compare(png, shot, geometry, text_rows, style):
    from PIL import Image
    picture = Image.open(png).convert("RGB")
    screen = Image.open(shot).convert("RGB")
    rows = geometry["rows"]
    problems = []
    if picture.size != (640, 16 * rows):
        return [f"{style}: the picture is {picture.size}, the page has {rows} rows of 80 cells"]
    ratio = geometry["ratio"]
    cw = geometry["width"] * ratio / 80
    ch = geometry["height"] * ratio / rows
    x0, y0 = geometry["left"] * ratio, geometry["top"] * ratio
    pp, sp = picture.load(), screen.load()
    for r in range(rows):
        for c in range(80):
            ref = [pp[x, y] for y in range(16 * r, 16 * r + 16) for x in range(8 * c, 8 * c + 8)]
            # The fill inside the cell's edges; the ink a pixel further in,
            # since box lines of the font reach into their neighbours to join
            # them.
            left, top = int(x0 + c * cw) + 1, int(y0 + r * ch) + 1
            right, bottom = int(x0 + (c + 1) * cw) - 1, int(y0 + (r + 1) * ch) - 1
            got = [sp[x, y] for y in range(top, bottom) for x in range(left, right)]
            inner = [sp[x, y] for y in range(top, bottom) for x in range(left + 1, right - 1)]
            want_fill, want_ink = cell_look(ref)
            got_fill, _ = cell_look(got)
            _, got_ink = cell_look(inner, got_fill)
            char = text_rows[r][c] if r < len(text_rows) and c < len(text_rows[r]) else "?"
            colours = {nearest(p)[0] for p in ref}
            if char in SHADES:
                # A shade is a dot pattern whose majority colour is the font's
                # choice: it must show the cell's two colours, that is all.
                ok = got_ink and got_fill in colours
            else:
                ok = got_fill == want_fill and got_ink == want_ink
            if not ok:
                problems.append(f"{style}: row {r + 1} column {c + 1} {char!r}: picture fill {want_fill} ink {want_ink},"
                                f" page fill {got_fill} ink {got_ink}")
    return problems


def chromium(browser, work, page, width, height, screenshot=None, still=True):
    """Chromium's view of the page: the probe's findings, or None. `still`:
    as for a reader who asks for reduced motion."""
    profile = tempfile.mkdtemp(prefix="profile-", dir=work)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile, "--hide-scrollbars", "--force-device-scale-factor=1",
             f"--window-size={width},{height}", "--dump-dom"]
    if still:
        flags.append("--force-prefers-reduced-motion")
    if screenshot:
        flags.append("--screenshot=" + screenshot)
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    shown = subprocess.run([browser] + flags + ["file://" + page], capture_output=True, text=True, timeout=120)
    found = re.search(r'<pre id="probe" hidden="">(.*?)</pre>', shown.stdout, re.S)
    if not found or (screenshot and not os.path.exists(screenshot)):
        return None, shown.stderr[-2000:]
    return json.loads(html.unescape(found.group(1))), ""


def main():
    gazetron = os.path.abspath(sys.argv[1])
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("skipped: Chromium is not installed (Debian package chromium)")
        return SKIP
    try:
        import PIL  # noqa: F401
    except ImportError:
        print("skipped: Pillow is not installed (Debian package python3-pil)")
        return SKIP
    try:
        import html5lib
        strict_parser = html5lib.HTMLParser(strict=True)
    except ImportError:
        print("not checked: the page's HTML syntax (html5lib missing, Debian package python3-html5lib)")
        strict_parser = None
    work = tempfile.mkdtemp(prefix="gzt-web-")
    failures = []
    try:
        for style in STYLES:
            d = os.path.join(work, style.lower())
            os.mkdir(d)
            with open(os.path.join(d, "GZT.DAT"), "wb") as f:
                f.write(news_file())
            with open(os.path.join(d, "gzt.cnf"), "wb") as f:
                f.write(config_file(d, style))
            run = subprocess.run([gazetron, "--rebuild", "left", "--png", "p.png", "--html", "p.html"], cwd=d,
                                 env={"PATH": "/usr/bin:/bin", "TZ": "UTC"}, capture_output=True, text=True)
            if run.returncode == 69:
                print("skipped: --png is not available here: " + run.stderr.strip())
                return SKIP
            if run.returncode != 0:
                failures.append(f"{style}: gazetron exit {run.returncode}: {run.stderr}")
                continue
            with open(os.path.join(d, "p.html"), encoding="utf-8") as f:
                page = f.read()
            with open(os.path.join(d, "probe.html"), "w", encoding="utf-8") as f:
                f.write(page.replace("</body>", PROBE + "</body>"))
            rows = page.count('<div class="r">')
            probe = os.path.join(d, "probe.html")
            shot = os.path.join(d, "shot.png")
            geometry, why = chromium(browser, work, probe, 1000, rows * 19 + 40, shot)
            if geometry is None:
                failures.append(f"{style}: Chromium gave no page: {why}")
                continue
            if strict_parser:
                try:
                    strict_parser.parse(page.encode("utf-8"))
                except Exception as e:  # html5lib's ParseError: the page is not valid HTML
                    failures.append(f"{style}: not valid HTML: {e}")
            # On a phone's screen, 360 CSS pixels wide (a frame of that width:
            # a browser window is not made so narrow): the 80 columns fit, no
            # row is cut or wraps, the rows stay one height.
            with open(probe, encoding="utf-8") as f:
                framed = html.escape(f.read(), quote=True)
            phone_page = os.path.join(d, "phone.html")
            with open(phone_page, "w", encoding="utf-8") as f:
                f.write('<!DOCTYPE html><title>phone</title><pre id="probe" hidden></pre>'
                        f'<iframe style="width:360px;height:740px;border:0" srcdoc="{framed}"></iframe>')
            phone, why = chromium(browser, work, phone_page, 800, 800, still=False)
            if phone is None:
                failures.append(f"{style}: Chromium gave no page at 360 pixels: {why}")
            # (A row's content may round to a pixel more than its box; a
            # column is four.)
            elif (phone["viewport"] != 360 or phone["overflow"] or phone["cut"] > 1 or len(phone["heights"]) != 1
                  or phone["width"] > 360):
                failures.append(f"{style}: at 360 pixels the frame breaks: {json.dumps({k: phone[k] for k in ('overflow', 'cut', 'heights', 'width')})}")
            # Blink (Marquis's inverse blocks): animated, and still for a
            # reader who asks for reduced motion.
            if style == "MARQUIS":
                if geometry["blink"] != ["none"]:
                    failures.append(f"{style}: blinking cells under reduced motion: animations {geometry['blink']}")
                if phone is not None and (not phone["blink"] or "none" in phone["blink"]):
                    failures.append(f"{style}: blinking cells that do not blink: animations {phone['blink']}")
            text = geometry["text"]
            text_rows = text.split("\n")
            for stamp, headline, lines in MESSAGES:
                for line in [stamp, headline] + lines:
                    want = line.encode("latin-1").decode("cp437").strip()
                    if want and want not in text:
                        failures.append(f"{style}: {want!r} is not in the page's text")
            if geometry["rows"] != rows or len([r for r in text_rows if r]) < rows:
                failures.append(f"{style}: the page's text has {len(text_rows)} rows for {rows}")
            problems = compare(os.path.join(d, "p.png"), os.path.join(d, "shot.png"), geometry, text_rows, style)
            failures += problems[:20]
            if len(problems) > 20:
                failures.append(f"{style}: {len(problems) - 20} more cells differ")
            print(f"{style}: {rows} rows, {80 * rows - len(problems)} of {80 * rows} cells as in the picture")
    finally:
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept for a look: " + work)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
