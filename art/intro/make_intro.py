#!/usr/bin/env python3
"""Makes the intro clip, landscape and portrait, from the drawings and the
jingle recipe in this folder.

  make_intro.py --svgprep P --rsvg R --synth S --ffmpeg F --work DIR \
                --landscape OUT.mp4 --portrait OUT.mp4

The mascot drops in and bounces on its shadow, the name pops up beside it
(below it in portrait), bubbles rise, and the picture fades to the plain sky
blue that the camera takes after the clip. Four seconds, 30 pictures a second,
H.264 and AAC. Every program runs from an argument list, without a shell.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LENGTH = 4.0
SKY = "0x7ADEFF"

# Per layout: size, sea line, the mascot's landing point (its centre x and
# the y of its top), the name's centre and scale, and the bubbles
# (x, start second, speed px/s, size px).
LAYOUTS = {
    "landscape": {
        "size": (1560, 720), "sea": 600, "mascot": (430, 150), "ground": 575, "mascot_scale": 0.95,
        "logo": (1020, 330), "logo_scale": 0.86,
        "bubbles": [(120, 0.2, 260, 70), (300, 1.1, 200, 46), (760, 0.5, 230, 58),
                    (1280, 0.9, 250, 80), (1460, 0.3, 210, 50), (1180, 1.8, 240, 40)],
    },
    "portrait": {
        "size": (720, 1560), "sea": 1380, "mascot": (360, 330), "ground": 770, "mascot_scale": 1.0,
        "logo": (360, 1010), "logo_scale": 0.68,
        "bubbles": [(90, 0.2, 380, 70), (620, 0.6, 340, 56), (200, 1.2, 300, 44),
                    (560, 1.5, 360, 80), (380, 0.9, 320, 40), (660, 2.0, 300, 50)],
    },
}


def run(args):
    subprocess.run(args, check=True)


def draw(opts, svg, png, sets=()):
    prepared = os.path.join(opts.work, os.path.basename(png) + ".svg")
    command = [sys.executable, opts.svgprep, os.path.join(HERE, svg), prepared]
    for item in sets:
        command += ["--set", item]
    run(command)
    run([opts.rsvg, "-o", png, prepared])


def filter_graph(layout):
    w, h = layout["size"]
    mx, my = layout["mascot"]
    lx, ly = layout["logo"]
    parts = []
    parts.append("[1:v]format=rgba,scale=iw*%g:-1[mascot]" % layout["mascot_scale"])
    parts.append("[2:v]format=rgba[shadow]")
    # The name grows from nothing to a little past its size and settles.
    parts.append(
        "[3:v]format=rgba,scale=w='max(4,iw*%g*min(1,max(0,(t-0.9)/0.35))*(1+0.16*sin(PI*min(1,max(0,(t-0.9)/0.35)))))'"
        ":h=-1:eval=frame[logo]" % layout["logo_scale"])
    bubbles = layout["bubbles"]
    parts.append("[4:v]format=rgba,split=%d%s" % (len(bubbles), "".join("[b%d]" % i for i in range(len(bubbles)))))
    for i, (_, _, _, size) in enumerate(bubbles):
        parts.append("[b%d]scale=%d:%d[bs%d]" % (i, size, size, i))
    # The shadow grows as the mascot comes down, then stays.
    parts.append("[0:v][shadow]overlay=x='%d-overlay_w/2':y='%d-overlay_h/2':enable='gte(t,0.3)'[v0]"
                 % (mx, layout["ground"]))
    # The mascot falls (ease-in) to land at 0.6 s, then bounces, each hop lower.
    drop = ("if(lt(t,0.6),%d-(%d+overlay_h)*(1-pow(t/0.6,2)),"
            "%d-abs(sin((t-0.6)*7.2))*90*exp(-(t-0.6)*2.0))" % (my, my, my))
    parts.append("[v0][mascot]overlay=x='%d-overlay_w/2':y='%s':eval=frame[v1]" % (mx, drop))
    parts.append("[v1][logo]overlay=x='%d-overlay_w/2':y='%d-overlay_h/2':eval=frame:enable='gte(t,0.9)'[v2]"
                 % (lx, ly))
    last = "v2"
    for i, (bx, start, speed, _) in enumerate(bubbles):
        out = "v%d" % (3 + i)
        parts.append(
            "[%s][bs%d]overlay=x='%d+14*sin(t*3+%d)-overlay_w/2':y='%d-(t-%g)*%d':eval=frame:enable='gte(t,%g)'[%s]"
            % (last, i, bx, i, h + 60, start, speed, start, out))
        last = out
    parts.append("[%s]fade=t=out:st=%g:d=0.45:color=%s,format=yuv420p[video]" % (last, LENGTH - 0.45, SKY))
    return ";".join(parts)


def make(opts, name, out, jingle):
    layout = LAYOUTS[name]
    w, h = layout["size"]
    pngs = {}
    for layer, svg, sets in [("bg", "background.svg", ["width=%d" % w, "height=%d" % h, "sea=%d" % layout["sea"]]),
                             ("mascot", "mascot.svg", []), ("shadow", "shadow.svg", []),
                             ("logo", "logo.svg", []), ("bubble", "bubble.svg", [])]:
        png = os.path.join(opts.work, "%s_%s.png" % (name, layer))
        draw(opts, svg, png, sets)
        pngs[layer] = png
    tmp = out + ".tmp.mp4"
    command = [opts.ffmpeg, "-loglevel", "error", "-nostdin", "-y"]
    for layer in ["bg", "mascot", "shadow", "logo", "bubble"]:
        command += ["-loop", "1", "-framerate", "30", "-t", str(LENGTH), "-i", pngs[layer]]
    command += ["-i", jingle, "-filter_complex", filter_graph(layout), "-map", "[video]", "-map", "5:a",
                "-t", str(LENGTH), "-r", "30", "-c:v", "libx264", "-preset", "medium", "-crf", "20",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart", tmp]
    run(command)
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for flag in ["svgprep", "rsvg", "synth", "ffmpeg", "work", "landscape", "portrait"]:
        parser.add_argument("--" + flag, required=True)
    opts = parser.parse_args()
    os.makedirs(opts.work, exist_ok=True)
    for out in [opts.landscape, opts.portrait]:
        os.makedirs(os.path.dirname(out), exist_ok=True)
    jingle = os.path.join(opts.work, "jingle.wav")
    run([opts.synth, os.path.join(HERE, "jingle.recipe"), jingle])
    make(opts, "landscape", opts.landscape, jingle)
    make(opts, "portrait", opts.portrait, jingle)


if __name__ == "__main__":
    main()
