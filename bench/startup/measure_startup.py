#!/usr/bin/env python3
"""Measures the app's start-up from the outside, by the wall clock.

  bench/startup/measure_startup.py [--runs N] [--window] [--app PATH] [--server PATH]

Starts the bundled content server, then the app N times in one fresh data
folder (the first run gives the consent), each on a short script, and stamps
every log line as it arrives on standard error. Reports, per run:

  first frame   process start to the first intro picture on screen
                ("VideoPlayer: playing")
  menu          process start to "scene loaded: MainScene"
  menu - waits  the same minus the waits the start-up is made of: the clip's
                length, the title's minimum (the patch plus 3 s when it took
                under 3 s, else the patch) and the loading screen's minimum;
                what is left is the app's own work between them.

--window runs in a window (under xvfb-run when there is no display), else
headless. Headless runs have a virtual clock: there the waits take no wall
time and "menu" is itself the app's work.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))
CLIP_SECONDS = 4.0
TITLE_MINIMUM = 3.0
LOADING_MINIMUM = 1.0

CONSENT = """expect 10 intro: asking for the policy consent
tapobj PolicyCanvas/root/checklist/privacy/check_btn
tapobj PolicyCanvas/root/checklist/terms/check_btn
tapobj PolicyCanvas/root/checklist/terms_app/check_btn
tapobj PolicyCanvas/root/ok_btn
"""
TO_MENU = """expect 20 scene loaded: MainScene
wait 0.2
quit
"""


def start_server(exe):
    server = subprocess.Popen([exe, "--port", "0"], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    port = re.search(r"127\.0\.0\.1:(\d+)", line).group(1)
    return server, "http://127.0.0.1:" + port


def run_once(app, data, script, server, window):
    command = [app, "--log-level", "debug", "--data-dir", data, "--script", script, "--server", server]
    if not window:
        command.insert(1, "--headless")
    elif not os.environ.get("DISPLAY"):
        command = ["xvfb-run", "-a"] + command
    env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    started = time.monotonic()
    proc = subprocess.Popen(command, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True, env=env)
    stamps = []

    def read():
        for line in proc.stderr:
            stamps.append((time.monotonic() - started, line.rstrip("\n")))

    reader = threading.Thread(target=read)
    reader.start()
    proc.wait()
    reader.join()
    return proc.returncode, stamps


def first(stamps, text):
    """The first log line that starts with `text` after its level ("[debug] "),
    so the script's own echo of an expect line does not count."""
    for at, line in stamps:
        if re.sub(r"^\[\w+\] ", "", line).startswith(text):
            return at, line
    return None, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--window", action="store_true")
    parser.add_argument("--app", default=os.path.join(ROOT, "build/app/tidelet-play"))
    parser.add_argument("--server", default=os.path.join(ROOT, "build/tools/content-server/tidelet-content-server"))
    opts = parser.parse_args()

    server, base = start_server(opts.server)
    work = tempfile.mkdtemp(prefix="tidelet-startup-")
    try:
        data = os.path.join(work, "data")
        for n in range(1, opts.runs + 1):
            script = os.path.join(work, "run%d.script" % n)
            with open(script, "w") as f:
                f.write((CONSENT if n == 1 else "") + TO_MENU)
            code, stamps = run_once(opts.app, data, script, base, opts.window)
            window, _ = first(stamps, "render: ")
            frame, _ = first(stamps, "VideoPlayer: playing")
            menu, _ = first(stamps, "scene loaded: MainScene")
            consent_at, _ = first(stamps, "intro: asking for the policy consent")
            consent_done, _ = first(stamps, "intro: consent given")
            _, patch_line = first(stamps, "title: patch done in ")
            patch = float(re.search(r"in ([0-9.]+) s", patch_line).group(1)) if patch_line else 0.0
            waits = 0.0
            if opts.window:
                waits = CLIP_SECONDS + (patch + TITLE_MINIMUM if patch < TITLE_MINIMUM else patch) + LOADING_MINIMUM
                if consent_at is not None and consent_done is not None:
                    waits += consent_done - consent_at  # the time the script took to tick and confirm
            print("run %d (exit %d): window %.3f s, first frame %s, menu %s, menu - waits %s, patch %.3f s" % (
                n, code,
                window if window is not None else float("nan"),
                "%.3f s" % frame if frame is not None else "none",
                "%.3f s" % menu if menu is not None else "none",
                "%.3f s" % (menu - waits) if menu is not None else "none",
                patch))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
