#!/usr/bin/env python3
"""Speaks one voice line in one language and writes it as Ogg Vorbis (or WAV).

    voice_line.py LINES.json LINE LANGUAGE OUT.ogg [MORE.ogg ...]

The words come from LINES.json, never from the command line, and every program
is started with a list of arguments (no shell), so a word cannot change what
runs. Steps: espeak-ng speaks the line with the list's speaker settings; sox
trims the silence around it, takes away rumble and softens the hiss of "s"
sounds, fades its edges and resamples it to 44100 Hz; the gain then brings its
loudness (the power of its voiced parts) to the list's target, so every
language sounds equally loud, unless its peak would pass the ceiling. An
.ogg output is encoded, decoded again and measured: the gain is lowered
until the decoded peak keeps under the ceiling too (the codec moves peaks a
little). The same file is written to each OUT path (all of one kind). Prints one line: length, peak and
loudness. Exits with 1 when a tool fails or the result is silent or of an odd
length.
"""

import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

# Lengths a single spoken word may have; outside them something went wrong
# (a word the speaker skipped, or a sentence where a word was meant).
MIN_SECONDS = 0.3
MAX_SECONDS = 1.5
# Blocks for the loudness measure, and how far below the loudest block a block
# may be and still count as voiced.
BLOCK_SECONDS = 0.02
GATE_DB = 20.0
# Vorbis quality for speech: -C 4 (about 70 kbit/s for one channel) keeps the
# hiss of "s" sounds; the file is a tenth of the WAV.
OGG_QUALITY = "4"
# Tries at lowering the gain of a line whose peak the codec pushed over the ceiling.
OGG_TRIES = 4


def fail(message):
    print(f"voice_line: {message}", file=sys.stderr)
    sys.exit(1)


def run(args, stdin=None):
    result = subprocess.run(args, input=stdin, capture_output=True)
    if result.returncode != 0:
        fail(f"{args[0]} failed: {result.stderr.decode(errors='replace').strip()}")


RAW = ["-t", "raw", "-r", "44100", "-e", "signed-integer", "-b", "32", "-c", "1", "-L"]


def read_raw(path):
    """The working format (RAW) as floats in -1..1."""
    data = array.array("i")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder == "big":
        data.byteswap()
    return [s / 2147483648.0 for s in data]


def read_wav16(path):
    """A mono 16-bit WAV as floats in -1..1, and its sample rate."""
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            fail(f"{path}: expected mono 16-bit PCM")
        data = array.array("h")
        data.frombytes(w.readframes(w.getnframes()))
        rate = w.getframerate()
    if sys.byteorder == "big":
        data.byteswap()
    return [s / 32768.0 for s in data], rate


def measure(samples, rate):
    """(peak dBFS, gated loudness dBFS): the loudness is the mean power of the
    blocks within GATE_DB of the loudest one, so pauses between words and the
    quiet edges do not make a line with a pause seem softer."""
    peak = max((abs(s) for s in samples), default=0.0)
    block = max(1, int(BLOCK_SECONDS * rate))
    powers = []
    for i in range(0, len(samples), block):
        chunk = samples[i:i + block]
        powers.append(sum(s * s for s in chunk) / len(chunk))
    loudest = max(powers, default=0.0)
    if peak <= 0 or loudest <= 0:
        return -200.0, -200.0
    gate = loudest * 10 ** (-GATE_DB / 10)
    voiced = [p for p in powers if p >= gate]
    return 20 * math.log10(peak), 10 * math.log10(sum(voiced) / len(voiced))


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    lines_path, line_id, language, outputs = argv[1], argv[2], argv[3], argv[4:]
    if len({os.path.splitext(out)[1] for out in outputs}) != 1 or os.path.splitext(outputs[0])[1] not in (".ogg", ".wav"):
        fail("the outputs must all be .ogg or all .wav")
    with open(lines_path, encoding="utf-8") as f:
        lines = json.load(f)
    speaker = lines["speaker"]
    if language not in lines["languages"]:
        fail(f"no language '{language}' in {lines_path}")
    if line_id not in lines["lines"] or language not in lines["lines"][line_id]:
        fail(f"no line '{line_id}' in '{language}' in {lines_path}")
    entry = lines["lines"][line_id][language]
    if isinstance(entry, str):
        entry = {"text": entry}
    text = entry.get("say", entry["text"])
    rate = int(entry.get("rate", speaker["rate"]))
    voice = lines["languages"][language]["voice"] + "+" + speaker["variant"]

    espeak = shutil.which("espeak-ng") or fail("espeak-ng is not installed")
    sox = shutil.which("sox") or fail("sox is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        spoken = os.path.join(tmp, "spoken.wav")
        trimmed = os.path.join(tmp, "trimmed.wav")
        shaped = os.path.join(tmp, "shaped.raw")
        result = os.path.join(tmp, "result.wav")
        # The text goes in on standard input: it is never read as an option.
        run([espeak, "-v", voice, "-s", str(rate), "-p", str(speaker["pitch"]), "-w", spoken, "--stdin"],
            stdin=text.encode("utf-8"))
        fade_in, fade_out = speaker["fade"]
        lead, tail = speaker["pad"]
        run([sox, spoken, "-b", "32", "-e", "signed-integer", "-c", "1", trimmed,
             "silence", "1", "0.002", "-50d", "reverse", "silence", "1", "0.002", "-50d", "reverse"])
        # A second run: the fade needs the trimmed length.
        run([sox, trimmed, *RAW, shaped,
             "highpass", "90", "treble", str(speaker["treble"]), "5000",
             "rate", "-v", "44100",
             "fade", "h", str(fade_in), "-0", str(fade_out),
             "pad", str(lead), str(tail)])
        peak, loudness = measure(read_raw(shaped), 44100)
        if loudness <= -100:
            fail(f"{line_id}/{language}: the speaker said nothing")
        gain = min(speaker["loudness"] - loudness, speaker["peak"] - peak)
        ogg = outputs[0].endswith(".ogg")
        encoded = os.path.join(tmp, "result.ogg")
        decoded = os.path.join(tmp, "decoded.wav")
        for _ in range(OGG_TRIES if ogg else 1):
            # No dither: the silence at both ends stays exactly zero (before the codec).
            run([sox, *RAW, shaped, "-b", "16", "-D", result, "gain", f"{gain:.3f}"])
            if not ogg:
                samples, sample_rate = read_wav16(result)
                break
            run([sox, result, "-C", OGG_QUALITY, encoded])
            run([sox, encoded, "-b", "16", "-D", decoded])
            samples, sample_rate = read_wav16(decoded)
            over = measure(samples, sample_rate)[0] - speaker["peak"]
            if over <= 0:
                break
            gain -= over + 0.02
        else:
            fail(f"{line_id}/{language}: the decoded peak stays over {speaker['peak']} dBFS")
        if ogg:
            result = encoded
        seconds = len(samples) / sample_rate
        peak, loudness = measure(samples, sample_rate)
        if not MIN_SECONDS <= seconds <= MAX_SECONDS:
            fail(f"{line_id}/{language}: {seconds:.3f} s is outside {MIN_SECONDS}..{MAX_SECONDS} s")
        for out in outputs:
            os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
            shutil.copyfile(result, out)
    print(f"{outputs[0]}: {seconds:.3f} s, peak {peak:.1f} dBFS, loudness {loudness:.1f} dBFS ({line_id}, {language})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
