#!/usr/bin/python3
"""The browser edition played in headless Chromium, end to end.

run_web_sessions.py DIST CONTENT_SERVER OUT_DIR

Serves DIST on loopback with the bundled content server beside it, and opens
the page once per session below in a fresh headless Chromium that shares one
browser profile across the sessions (as one tablet's browser would). Each
session is a scripted session (the desktop's format, passed by the page
address) that ends the app after its last line; the page sends its log, its
screenshots and the stored preferences it found at start to the serving
origin. A session passes when the app ended with 0, every expected log line
is there and every screenshot is a real picture of the window's size. The
last session is a reload: it must find the best bubble score stored by an
earlier one.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import zlib

import devtools

HERE = os.path.dirname(os.path.abspath(__file__))
ACTIVITIES = os.path.join(HERE, "..", "..", "app", "dev")
WIDTH, HEIGHT = 1560, 720
SESSION_TIMEOUT = 300

# name, page parameters, script file, log lines that must appear, screenshots.
# Most sessions start in MainScene to stay short; the video session starts
# from the intro (with its patch check against the content server).
SESSIONS = [
    ("menu", {"lang": "ko", "scene": "MainScene", "env": "TIDELET_RANDOM_SEED=7"}, os.path.join(HERE, "scripts", "menu.script"),
     ["scene loaded: MainScene", "scene loaded: Activity"], ["web_menu.png", "web_menu_bread.png"]),
    ("bread_happy", {"lang": "ko", "scene": "BreadPreviewHappy"}, os.path.join(ACTIVITIES, "bread", "tests", "bread_happy.script"),
     ["bread catch: happy ending"], ["bread_happy.png"]),
    ("card_play", {"lang": "ko", "scene": "CardPreview", "env": "TIDELET_RANDOM_SEED=7"},
     os.path.join(HERE, "scripts", "card_pairs.script"),
     ["card flip: dealt 2 6 5 2 5 6", "card flip: pairs found 3"], ["card_pair.png", "card_all_pairs.png"]),
    ("bubble_play", {"lang": "ko", "scene": "BubblePreview", "env": "TIDELET_RANDOM_SEED=7"},
     os.path.join(ACTIVITIES, "bubbletap", "tests", "bubble_play.script"), ["bubble tap: "], ["bubble_ending.png"]),
    ("reload", {"lang": "ko", "scene": "MainScene"}, os.path.join(HERE, "scripts", "reload.script"),
     ["scene loaded: MainScene"], ["web_reload_menu.png"]),
    # The browser's own input: a real touch, then a real mouse click, on the bread button.
    ("touch", {"lang": "ko", "scene": "MainScene"}, os.path.join(HERE, "scripts", "real_input.script"),
     ["scene loaded: Activity"], ["web_real_input.png"]),
    ("mouse", {"lang": "ko", "scene": "MainScene"}, os.path.join(HERE, "scripts", "real_input.script"),
     ["scene loaded: Activity"], ["web_real_input.png"]),
    # The browser's <video> element: the intro from the start (its patch against the content
    # server, the consent), then the video zone's first visit and one video played to its end
    # (in the content language an earlier session of this profile stored, so 103_KO or 103_EN).
    ("video", {"lang": "en", "env": "TIDELET_RANDOM_SEED=7"}, os.path.join(HERE, "scripts", "video_zone.script"),
     ["intro: video done", "patcher: content list of", "media player: opened", "media player: ended 103_",
      "scene loaded: VideoZone"],
     ["web_intro.png", "web_video_early.png", "web_video_paused.png", "web_video_still_paused.png",
      "web_video_seeked.png"]),
]
BREAD_BUTTON = (330, 470)  # the menu's bread button at 1560x720 (its middle)
READY_LINE = "web: ready for input"
RANK_KEY = "game_bubble_rank_popupbubble"

# The web requests' own check (tests/web/fetch_probe.cpp), on a page of its own.
PROBE_PAGE = """<!doctype html><meta charset="utf-8"><script>
function send(path, body) { return fetch(path, {method: 'POST', body: body}); }
var Module = {
  arguments: [%(server)s],
  print: function (t) { console.log(t); send('/__report/log', t + '\\n'); },
  printErr: function (t) { console.log(t); send('/__report/log', t + '\\n'); },
  onProbeEnd: function (failed) {
    setTimeout(function () { send('/__report/end', JSON.stringify({code: failed})); }, 500);
  }
};
</script><script src="web-fetch-probe.js"></script>"""


def png_pixels(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, ctype, interlace = body[8], body[9], body[12]
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG form")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows, bpp


def check_picture(path):
    """'' when the screenshot is a real picture of the window, else why not."""
    if not os.path.isfile(path):
        return "missing"
    try:
        width, height, rows, bpp = png_pixels(path)
    except (ValueError, zlib.error) as e:
        return "unreadable: %s" % e
    if (width, height) != (WIDTH, HEIGHT):
        return "%dx%d, not %dx%d" % (width, height, WIDTH, HEIGHT)
    counts = {}
    for row in rows[::8]:
        for x in range(0, len(row), bpp * 8):
            key = row[x:x + 3]
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    if len(counts) < 64:
        return "only %d colours: a blank or broken frame" % len(counts)
    if max(counts.values()) > 0.9 * total:
        return "one colour covers more than 90%: a blank frame"
    return ""


def pictures_shown(log, marker):
    """The picture count the video backend logged on the line with `marker` (0 without one)."""
    for line in log.splitlines():
        if marker in line and " pictures" in line:
            return int(line.split(" pictures")[0].split()[-1])
    return 0


def moved_share(first, second):
    """The share of the middle of the window (where the player shows a video) that differs
    between two screenshots: a video whose pictures move changes most of it."""
    _, _, rows_a, bpp_a = png_pixels(first)
    _, _, rows_b, bpp_b = png_pixels(second)
    changed = total = 0
    for y in range(HEIGHT // 4, 3 * HEIGHT // 4, 6):
        for x in range(WIDTH // 4, 3 * WIDTH // 4, 6):
            a, b = rows_a[y][x * bpp_a:x * bpp_a + 3], rows_b[y][x * bpp_b:x * bpp_b + 3]
            total += 1
            if sum(abs(p - q) for p, q in zip(a, b)) > 24:
                changed += 1
    return changed / total


def start_line_process(argv, prefix):
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, text=True)
    line = proc.stdout.readline().strip()
    if not line.startswith(prefix):
        proc.kill()
        raise RuntimeError("%s did not start: %r" % (argv[0], line))
    return proc, line.split()[-1]


BROWSERS = []  # process groups of the browsers running now, ended on any exit


def end_browsers(*_):
    for browser in BROWSERS:
        if browser.poll() is None:
            os.killpg(browser.pid, signal.SIGTERM)
            try:
                browser.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(browser.pid, signal.SIGKILL)
                browser.wait()
    BROWSERS.clear()


def open_page(url, profile, window, log_path, done_file, timeout, on_tick=None):
    """Opens the URL in headless Chromium until done_file appears; the seconds it took."""
    argv = ["chromium", "--headless", "--disable-gpu-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--ignore-gpu-blocklist", "--test-type", "--no-first-run", "--screen-info={%dx%d}" % (WIDTH, HEIGHT), "--no-default-browser-check", "--mute-audio",
            "--user-data-dir=" + profile, "--window-size=%d,%d" % window, "--remote-debugging-port=0", url]
    if os.geteuid() == 0:
        argv.insert(1, "--no-sandbox")  # Chromium refuses to run as root with its sandbox
    started = time.time()
    with open(log_path, "w") as log:
        browser = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    BROWSERS.append(browser)
    try:
        while not os.path.exists(done_file) and time.time() - started < timeout and browser.poll() is None:
            if on_tick:
                on_tick()
            time.sleep(0.25)
        time.sleep(0.5)  # the last uploads
    finally:
        end_browsers()
    return time.time() - started


def check_portrait(page, profile, window, out):
    """An upright phone sees the page ask to turn it: '' or what is wrong."""
    shot = os.path.join(out, "portrait.png")
    done = os.path.join(out, "portrait.done")
    for path in (shot, done):
        if os.path.exists(path):
            os.remove(path)
    started = time.time()

    def capture():
        if os.path.exists(done) or time.time() - started < 4:
            return
        page_socket = devtools.Page(devtools.active_port(profile), "index.html")
        try:
            page_socket.screenshot(shot)
            text = page_socket.evaluate("getComputedStyle(document.getElementById('turn')).display + ' ' + "
                                        "document.getElementById('turn-text').textContent")
        finally:
            page_socket.close()
        with open(done, "w") as f:
            f.write(text or "")

    open_page(page + "index.html?lang=ko", profile, window, os.path.join(out, "portrait-chromium.log"), done, 60, capture)
    if not os.path.exists(done):
        return "no screenshot of the upright page"
    text = open(done).read()
    if not text.startswith("flex ") or "돌려" not in text:
        return "the turn request is not shown (%r)" % text
    width, height, rows, bpp = png_pixels(shot)
    cover = sum(1 for row in rows[::8] for x in range(0, len(row), bpp * 8) if row[x:x + 3] == bytes((27, 42, 73)))
    total = sum(1 for row in rows[::8] for x in range(0, len(row), bpp * 8))
    if cover < 0.7 * total:
        return "the turn request covers only %d%% of the upright page" % (100 * cover // total)
    return ""


def window_for_viewport(page, profile, out, reports):
    """The window size whose page area is WIDTH x HEIGHT (headless Chromium keeps room for its bars)."""
    window = (WIDTH, HEIGHT)
    for _ in range(2):
        done = os.path.join(reports, "viewport.json")
        if os.path.exists(done):
            os.remove(done)
        open_page(page + "viewport.html", profile, window, os.path.join(out, "viewport-chromium.log"), done, 60)
        if not os.path.exists(done):
            raise RuntimeError("the viewport page did not answer")
        with open(done) as f:
            seen = json.load(f)
        if (seen["width"], seen["height"]) == (WIDTH, HEIGHT):
            return window
        window = (window[0] + WIDTH - seen["width"], window[1] + HEIGHT - seen["height"])
    return window


def run_session(page, content, profile, window, out, reports, name, params, script):
    # The script is served by the page server, under /__sessions.
    served = os.path.join(out, "served")
    os.makedirs(served, exist_ok=True)
    shutil.copy(script, os.path.join(served, name + ".script"))
    query = dict(params, report="1", quit="1", server="http://" + content, log="debug",
                 script="/__sessions/%s.script" % name)
    url = "%s%s?%s" % (page, "index.html", urllib.parse.urlencode(query))
    end = os.path.join(reports, "end.json")
    notes = {}

    def give_input():
        # Once the app says it waits, the browser itself touches or clicks.
        if name not in ("touch", "mouse") or "done" in notes:
            return
        log_path = os.path.join(reports, "log.txt")
        if not os.path.exists(log_path) or READY_LINE not in open(log_path, errors="replace").read():
            return
        notes["done"] = True
        page_socket = devtools.Page(devtools.active_port(profile), "index.html")
        try:
            audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
            notes["audio before"] = page_socket.evaluate(audio)
            (page_socket.tap if name == "touch" else page_socket.click)(*BREAD_BUTTON)
            time.sleep(0.5)
            notes["audio after"] = page_socket.evaluate(audio)
        finally:
            page_socket.close()

    seconds = open_page(url, profile, window, os.path.join(out, name + "-chromium.log"), end, SESSION_TIMEOUT,
                        give_input)
    if notes:
        print("web %s: sound before the first %s %s, after it %s" % (
            name, name, notes.get("audio before"), notes.get("audio after")))
    if name in ("touch", "mouse") and notes.get("audio after") != "running":
        notes["problem"] = "sound is %s after the first %s" % (notes.get("audio after"), name)
    if not os.path.exists(end):
        return None, seconds, notes
    with open(end) as f:
        return json.load(f), seconds, notes


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    dist, content_server, out = (os.path.abspath(a) for a in sys.argv[1:])
    if not os.path.isfile(os.path.join(dist, "index.html")):
        sys.exit("no browser edition in %s: build it with scripts/web --build" % dist)
    if not shutil.which("chromium"):
        sys.exit("chromium is not installed (scripts/web --build installs it)")
    os.makedirs(out, exist_ok=True)
    # The page server serves the built page and, under /__sessions, the scripts.
    root = os.path.join(out, "root")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for entry in os.listdir(dist):
        os.symlink(os.path.join(dist, entry), os.path.join(root, entry))
    os.symlink(os.path.join(out, "served"), os.path.join(root, "__sessions"))
    os.makedirs(os.path.join(out, "served"), exist_ok=True)
    profile = tempfile.mkdtemp(prefix="tidelet-web-profile-")
    reports = os.path.join(out, "reports")
    content_proc, content = start_line_process([content_server, "--port", "0"], "listening on")
    page_proc, page = start_line_process(
        ["/usr/bin/python3", os.path.join(HERE, "..", "..", "web", "serve.py"), root, "--report-dir", reports],
        "serving")
    failures = []
    # TIDELET_WEB_ONLY=name,... runs only those (portrait, fetch_probe, the session names); for work on one.
    only = [n for n in os.environ.get("TIDELET_WEB_ONLY", "").split(",") if n]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        with open(os.path.join(root, "viewport.html"), "w") as f:
            # Measured after a while: bars that come late would shrink the page after the first paint.
            f.write("<!doctype html><script>setTimeout(function () { fetch('/__report/file?name=viewport.json', "
                    "{method: 'POST', body: JSON.stringify({width: innerWidth, height: innerHeight})}); }, 1500);"
                    "</script>")
        os.makedirs(reports, exist_ok=True)
        window = window_for_viewport(page, profile, out, reports)
        print("web: headless window %dx%d for a %dx%d page" % (window + (WIDTH, HEIGHT)))
        if not only or "portrait" in only:
            # A phone held upright (390x844 CSS pixels): the page asks to turn it.
            why = check_portrait(page, profile, (390 + window[0] - WIDTH, 844 + window[1] - HEIGHT), out)
            print("web portrait: %s" % ("ok" if not why else "FAILED: " + why))
            if why:
                failures.append("portrait: " + why)
        probe = os.path.join(dist, "..", "cmake", "tests", "web", "web-fetch-probe.js")
        if only and "fetch_probe" not in only:
            pass
        elif not os.path.isfile(probe):
            failures.append("fetch probe: not built (%s)" % probe)
        else:
            for suffix in (".js", ".wasm"):
                os.symlink(os.path.abspath(probe[:-3] + suffix), os.path.join(root, "web-fetch-probe" + suffix))
            with open(os.path.join(root, "probe.html"), "w") as f:
                f.write(PROBE_PAGE % {"server": json.dumps("http://" + content)})
            shutil.rmtree(reports, ignore_errors=True)
            os.makedirs(reports)
            end = os.path.join(reports, "end.json")
            seconds = open_page(page + "probe.html", profile, window, os.path.join(out, "probe-chromium.log"), end, 120)
            kept = os.path.join(out, "fetch_probe")
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(reports, kept)
            log_path = os.path.join(kept, "log.txt")
            log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""
            for line in sorted(l for l in log.splitlines() if l.startswith("fetch probe: ")):
                print("web " + line)
            ended = json.load(open(end)) if os.path.exists(end) else None
            oks = log.count("fetch probe: ok ")
            if ended is None or ended.get("code") != 0 or "FAILED" in log or oks < 14:
                failures.append("fetch probe: %s, %d cases passed" % ("did not end" if ended is None else
                                                                     "%s failed" % ended.get("code"), oks))
            print("web fetch probe: %s in %.1f s" % ("ok" if oks >= 14 and "FAILED" not in log else "FAILED", seconds))
        for name, params, script, lines, shots in SESSIONS:
            if only and name not in only:
                continue
            # Each session's reports land in the page server's one folder; move them after.
            shutil.rmtree(reports, ignore_errors=True)
            os.makedirs(reports)
            ended, seconds, notes = run_session(page, content, profile, window, out, reports, name, params, script)
            kept = os.path.join(out, name)
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(reports, kept)
            log_path = os.path.join(kept, "log.txt")
            log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""
            problems = [notes["problem"]] if "problem" in notes else []
            if ended is None:
                problems.append("the app did not end within %d s" % SESSION_TIMEOUT)
            elif ended.get("code") != 0:
                problems.append("the app ended with %s" % ended.get("code"))
            for line in lines:
                if line not in log:
                    problems.append("no log line with %r" % line)
            for shot in shots:
                why = check_picture(os.path.join(kept, shot))
                if why:
                    problems.append("screenshot %s: %s" % (shot, why))
            for line in log.splitlines():
                if line.startswith("page: first menu frame"):
                    print("web %s: %s" % (name, line))
            print("web %s: %s in %.1f s%s" % (name, "ok" if not problems else "FAILED", seconds,
                                             "" if not problems else ": " + "; ".join(problems)))
            failures += ["%s: %s" % (name, p) for p in problems]
            if name == "bubble_play":
                found = [l for l in log.splitlines() if "bubble tap: " in l and " pops" in l]
                pops = int(found[-1].split("bubble tap: ")[1].split()[0]) if found else 0
                if pops <= 0:
                    failures.append("bubble_play: no bubble popped, so the reload has no best score to keep")
            if name == "video" and ended is not None:
                # Pictures really came from the browser's decoder, and the picture moved.
                intro = pictures_shown(log, "video: 1560x720.mp4 showed")
                clip = pictures_shown(log, "media player: ended 103_")
                shots = [os.path.join(kept, s) for s in ("web_video_early.png", "web_video_seeked.png")]
                moved = moved_share(*shots) if all(not check_picture(s) for s in shots) else 0
                held = [os.path.join(kept, s) for s in ("web_video_paused.png", "web_video_still_paused.png")]
                paused_moved = moved_share(*held) if all(not check_picture(s) for s in held) else 1
                print("web video: the intro showed %d pictures, video 103 %d; %.0f%% of the player's middle "
                      "changed between its start and half way, %.1f%% while paused" % (
                          intro, clip, 100 * moved, 100 * paused_moved))
                # The clips are 30 pictures a second: the intro lasts 4 s, video 103 plays about
                # 4 s of its 6 (the seek skips some). Copies are at most one a frame, and a loaded
                # machine draws slowly: a quarter of each.
                if intro < 30:
                    failures.append("video: the intro showed %d pictures from the browser" % intro)
                if clip < 30:
                    failures.append("video: video 103 showed %d pictures from the browser" % clip)
                if moved < 0.02:  # a held picture differs by 0.0 %
                    failures.append("video: the picture half way is the one at the start (%.1f%% changed)" % (100 * moved))
                if paused_moved > 0.005:
                    failures.append("video: the picture moved while paused (%.1f%%)" % (100 * paused_moved))
                if "media player: ended 103_" in log and " at 6.00 s " not in log.split("media player: ended 103_")[1]:
                    failures.append("video: video 103 did not play on to its end after the seek")
            if name == "reload":
                kept_prefs = os.path.join(kept, "prefs-at-start.json")
                if not os.path.exists(kept_prefs):
                    failures.append("reload: no stored preferences at start")
                else:
                    values = json.load(open(kept_prefs)).get("values", {})
                    best = values.get(RANK_KEY, {}).get("int")
                    print("web reload: best bubble score at start %s (the bubble session popped %d)" % (best, pops))
                    if best != pops:
                        failures.append("reload: best bubble score %s at start, expected %d" % (best, pops))
    finally:
        end_browsers()
        for proc in (page_proc, content_proc):
            proc.terminate()
            proc.wait()
        shutil.rmtree(profile, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
