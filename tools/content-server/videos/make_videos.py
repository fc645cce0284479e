#!/usr/bin/env python3
"""Makes the video zone's ten videos, in English and in Korean.

  make_videos.py --svgprep P --lib DIR --rsvg R --synth S --ffmpeg F --espeak E \
                 --work DIR --out DIR

Each video is six seconds of one sea friend on a sunny (or moonlit) beach:
it dances, swims, floats or spins while bubbles rise; its name shows on a
ribbon and is spoken at the start, in the video's language; a short tune
plays along (a recipe for tidelet-synth written from the table below).
1280x720, 30 pictures a second, H.264 and AAC, into OUT/en/1NN.mp4 and
OUT/ko/1NN.mp4. Words come from the table, never from the command line, and
every program runs from an argument list, without a shell.
"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
LENGTH = 6.0
W, H = 1280, 720

# How a friend moves: x and y of its centre as ffmpeg expressions of t.
MOVES = {
    "dance": ("640+120*sin(t*3.1)", "400-abs(sin(t*6.2))*120"),
    "swim": ("-240+(t/6)*1760", "470+40*sin(t*4)"),
    "float": ("640+60*sin(t*1.5)", "330+70*sin(t*2.2)"),
    "walk": ("1400-(t/6)*1520", "560+abs(sin(t*9))*-18"),
    "bob": ("640", "420+50*sin(t*3)"),
    "hop": ("300+t*120", "480-abs(sin(t*4.2))*200"),
}

# id, icon name, friend (file, piece, choices), move, sky, sea, sun, tune
# (key notes), titles and how they are said.
VIDEOS = [
    (101, "dance", ("mascot", "mascot", ["mouth=grin", "eyes=happy", "flippers=wave"]), "dance",
     ("#7ADEFF", "#D8F6FF"), ("#2FA8E0", "#1F6FB8"), "#FFD93C",
     "C5 8 E5 8 G5 8 E5 8 | F5 8 A5 8 G5 4 | E5 8 C5 8 D5 8 E5 8 | C5 2",
     {"en": ("Dance!", "Dance!"), "ko": ("춤을 춰요!", "춤을 춰요")}),
    (102, "whale", ("whale", "whale", []), "float",
     ("#8FD8FF", "#E2F7FF"), ("#3C9BE0", "#1D5EA8"), "#FFE066",
     "G4 4 C5 4 E5 4 | D5 8 C5 8 A4 4 G4 4 | C5 4 E5 4 G5 4 | C5 2.",
     {"en": ("Big Whale", "Big whale!"), "ko": ("커다란 고래", "커다란 고래")}),
    (103, "crab", ("crab", "crab", []), "walk",
     ("#9FE3FF", "#F0FBFF"), ("#35B3D8", "#227AB0"), "#FFC93C",
     "E5 16 E5 16 G5 8 E5 8 C5 8 | D5 16 D5 16 F5 8 D5 8 B4 8 | C5 8 E5 8 G5 8 C6 8 | G5 2",
     {"en": ("Crab Walk", "Crab walk!"), "ko": ("꽃게 걸음", "꽃게 걸음")}),
    (104, "fish", ("fish", "fish", []), "swim",
     ("#76D4FA", "#CFF2FF"), ("#2C9AD6", "#165E9E"), "#FFE38A",
     "A4 8 C5 8 E5 8 A5 8 | G5 8 E5 8 C5 4 | F5 8 A5 8 C6 8 A5 8 | E5 2",
     {"en": ("Little Fish", "Little fish!"), "ko": ("작은 물고기", "작은 물고기")}),
    (105, "jellyfish", ("jellyfish", "jellyfish", []), "float",
     ("#B9A6FF", "#F2E9FF"), ("#5A8CE6", "#3A54B0"), "#FFF2B0",
     "E5 4 G5 4 B5 4 | A5 8 G5 8 E5 2 | D5 4 F5 4 A5 4 | G5 2.",
     {"en": ("Jelly Float", "Jellyfish!"), "ko": ("둥실 해파리", "둥실둥실 해파리")}),
    (106, "octopus", ("octopus", "octopus", []), "bob",
     ("#FFB3A7", "#FFE9D6"), ("#3FA7D6", "#2169A8"), "#FFD23C",
     "D5 8 Gb5 8 A5 8 D6 8 | Db6 8 A5 8 Gb5 4 | G5 8 B5 8 D6 8 B5 8 | A5 2",
     {"en": ("Octopus Wave", "Hello, octopus!"), "ko": ("안녕 문어", "안녕, 문어야")}),
    (107, "seahorse", ("seahorse", "seahorse", []), "bob",
     ("#8EE6C8", "#E3FFF4"), ("#2BB3A8", "#1A7A86"), "#FFE066",
     "G5 8 E5 8 C5 8 E5 8 | G5 4 C6 4 | B5 8 G5 8 D5 8 F5 8 | E5 2",
     {"en": ("Seahorse Bop", "Seahorse!"), "ko": ("해마 춤", "해마 춤")}),
    (108, "starfish", ("starfish", "starfish", []), "hop",
     ("#1F3A78", "#4A6FB8"), ("#1E5A9E", "#123A70"), "#FFF6C8",
     "C6 8 G5 8 E5 8 G5 8 | A5 8 F5 8 D5 4 | G5 8 E5 8 C5 8 E5 8 | C5 2",
     {"en": ("Twinkle Star", "Twinkle, twinkle!"), "ko": ("반짝 불가사리", "반짝반짝 불가사리")}),
    (109, "turtle", ("turtle", "turtle", []), "swim",
     ("#A8E6FF", "#EFFBFF"), ("#33A6C9", "#1C6E96"), "#FFCF3C",
     "F4 4 A4 4 C5 4 | F5 4. E5 8 D5 4 | C5 4 A4 4 F4 4 | C5 2.",
     {"en": ("Slow Turtle", "Slow turtle!"), "ko": ("느린 거북이", "느린 거북이")}),
    (110, "bubbles", ("bubble", "bubble-shell", []), "float",
     ("#7FD9FF", "#DDF7FF"), ("#38A8E8", "#1D62B0"), "#FFE066",
     "C5 16 D5 16 E5 8 G5 8 C6 8 | B5 16 A5 16 G5 8 E5 8 C5 8 | D5 8 F5 8 A5 8 F5 8 | E5 2",
     {"en": ("Pop Pop Bubbles", "Pop, pop, bubbles!"), "ko": ("뽀글뽀글 거품", "뽀글뽀글 거품")}),
]

VOICES = {"en": "en-us", "ko": "ko"}
INK = "#1F3A5F"


def run(args):
    subprocess.run(args, check=True)


def draw(opts, svg, png, sets=()):
    prepared = os.path.join(opts.work, os.path.basename(png) + ".svg")
    command = [sys.executable, opts.svgprep, os.path.join(HERE, svg), prepared, "--lib", opts.lib]
    for item in sets:
        command += ["--set", item]
    run(command)
    run([opts.rsvg, "-o", png, prepared])


def tune_recipe(melody, path):
    """A six-second recipe: the melody on a marimba, a soft bass and a sparkle."""
    text = """# The tune of one video (written by make_videos.py).
channels 2
tempo 120
length 6 s
fade 0.01 0.6
reverb 0.25 0.4
peak -4

instrument lead marimba
  pan -0.15

instrument bass triangle
  adsr 0.01 0.2 0.6 0.3
  volume 0.5

instrument sparkle kalimba
  volume 0.35
  pan 0.4
  echo 8 0.3 0.3

track lead lead
  at 1 beats
  notes %s

track bass bass
  at 1 beats
  notes C3 2 G2 2 | F2 2 G2 2 | C3 2 G2 2 | C3 2

track sparkle sparkle
  at 9 beats
  notes C7@0.4 16 G6@0.3 16 E7@0.4 16 R 16 C8@0.3 8
""" % melody
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def filter_graph(move):
    x, y = MOVES[move]
    parts = [
        "[1:v]format=rgba[friend]",
        "[2:v]format=rgba,split=3[b0][b1][b2]",
        "[3:v]format=rgba,fade=t=in:st=0.2:d=0.3:alpha=1,fade=t=out:st=2.4:d=0.4:alpha=1[title]",
        "[0:v][friend]overlay=x='(%s)-overlay_w/2':y='(%s)-overlay_h/2':eval=frame[v0]" % (x, y),
    ]
    last = "v0"
    for i, (bx, start, speed) in enumerate([(200, 0.3, 180), (980, 1.4, 220), (560, 2.6, 160)]):
        out = "vb%d" % i
        parts.append("[%s][b%d]overlay=x='%d+20*sin(t*3+%d)-overlay_w/2':y='%d-(t-%g)*%d':eval=frame:enable='gte(t,%g)'[%s]"
                     % (last, i, bx, i, H + 60, start, speed, start, out))
        last = out
    parts.append("[%s][title]overlay=x='(main_w-overlay_w)/2':y=40:enable='lt(t,2.9)'[v9]" % last)
    parts.append("[v9]fade=t=in:st=0:d=0.3,fade=t=out:st=%g:d=0.4,format=yuv420p[video]" % (LENGTH - 0.4))
    return ";".join(parts)


def make(opts, video, lang, tune):
    vid, name, (file, piece, choices), move, sky, sea, sun, _, titles = video
    title, said = titles[lang]
    tag = "%d_%s" % (vid, lang)
    bg = os.path.join(opts.work, "%d_bg.png" % vid)
    friend = os.path.join(opts.work, "%d_friend.png" % vid)
    bubble = os.path.join(opts.work, "bubble.png")
    title_png = os.path.join(opts.work, "%s_title.png" % tag)
    if not os.path.exists(bg):
        draw(opts, "scene.svg", bg, ["sky_top=" + sky[0], "sky_bottom=" + sky[1], "sea_top=" + sea[0],
                                     "sea_bottom=" + sea[1], "sun=" + sun])
        draw(opts, "friend.svg", friend, ["file=" + file, "piece=" + piece] + choices)
    if not os.path.exists(bubble):
        draw(opts, "bubble.svg", bubble)
    draw(opts, "title.svg", title_png, ["title=" + title, "ink=" + INK])
    voice = os.path.join(opts.work, "%s_voice.wav" % tag)
    run([opts.espeak, "-v", VOICES[lang], "-s", "135", "-p", "60", "-w", voice, said])
    out = os.path.join(opts.out, lang, "%d.mp4" % vid)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    tmp = out + ".tmp.mp4"
    command = [opts.ffmpeg, "-loglevel", "error", "-nostdin", "-y"]
    for png in [bg, friend, bubble, title_png]:
        command += ["-loop", "1", "-framerate", "30", "-t", str(LENGTH), "-i", png]
    command += ["-i", tune, "-i", voice,
                "-filter_complex", filter_graph(move) +
                ";[5:a]aresample=44100,adelay=350|350,volume=1.6[v];[4:a][v]amix=inputs=2:duration=first:normalize=0,"
                "alimiter=limit=0.9[audio]",
                "-map", "[video]", "-map", "[audio]", "-t", str(LENGTH), "-r", "30",
                "-c:v", "libx264", "-preset", "medium", "-crf", "27", "-g", "30", "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-b:a", "96k", "-ac", "2", "-movflags", "+faststart", tmp]
    run(command)
    os.replace(tmp, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for flag in ["svgprep", "lib", "rsvg", "synth", "ffmpeg", "espeak", "work", "out"]:
        parser.add_argument("--" + flag, required=True)
    parser.add_argument("--only", type=int, default=0, help="make only this id (for trying a change)")
    opts = parser.parse_args()
    os.makedirs(opts.work, exist_ok=True)
    for video in VIDEOS:
        if opts.only and video[0] != opts.only:
            continue
        recipe = os.path.join(opts.work, "%d_tune.recipe" % video[0])
        tune = os.path.join(opts.work, "%d_tune.wav" % video[0])
        tune_recipe(video[7], recipe)
        run([opts.synth, recipe, tune])
        for lang in ["en", "ko"]:
            make(opts, video, lang, tune)


if __name__ == "__main__":
    main()
