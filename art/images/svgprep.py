#!/usr/bin/env python3
"""Prepares one picture source for rsvg-convert.

The pictures share their characters and pieces: a drawing under art/images
places a piece kept in another file with

    <use href="lib/whale.svg#whale" transform="translate(10 20)"/>

and this script copies that piece in (rsvg-convert alone does not read
pieces of other files). It also picks a picture's variant:

- Slots. Alternatives for one part carry data-slot and data-option, e.g.
  <g data-slot="eyes" data-option="open">, <g data-slot="eyes" data-option="closed">.
  One option per slot is kept: the one chosen with --set eyes=closed, or a
  use's data-set="eyes=closed", else the first option of that slot in the file.
- Values. {{name}} is replaced by the value set for name;
  {{name|fallback}} gives a fallback when nothing sets it. Only the parts a
  drawing really uses need their values: the piece placed (with what it
  refers to in its file's defs), and of the slots only the chosen options.

Choices given on the command line win over a use's data-set, so one drawing
can be built in several variants (the blinking frame of a pose).

A piece whose path runs through a folder named lib ("../lib/whale.svg") is
read from the shared library given with --lib when no such file lies beside
the drawing, so drawings kept in an activity's own folder place the same
pieces as those under art/images.

Usage: svgprep.py SOURCE OUTPUT [--set NAME=VALUE]... [--lib DIR] [--depfile FILE]
Standard library only. Exits with a message on an unknown piece, slot option
or value, so a misspelt name fails the build instead of drawing nothing.
"""

import argparse
import copy
import os
import re
import sys
import xml.etree.ElementTree as ET

SVG = "http://www.w3.org/2000/svg"
XLINK = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG)
ET.register_namespace("xlink", XLINK)

HREFS = ("href", "{%s}href" % XLINK)
COMMENT = re.compile(r"<!--.*?-->", re.S)
VALUE = re.compile(r"\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:\|([^}]*))?\}\}")
LOCAL_REF = re.compile(r"url\(\s*#([^)\s]+)\s*\)")
# Attributes a <use> passes on to the copied piece (its own geometry is x, y, transform).
PASSED_ON = ("class", "style", "opacity", "fill", "stroke", "filter", "clip-path", "mask")


def references(element):
    """Ids of this file that an element and its children refer to."""
    found = set()
    for el in element.iter():
        for name, value in el.attrib.items():
            if name in HREFS and value.startswith("#"):
                found.add(value[1:])
            else:
                found.update(LOCAL_REF.findall(value))
    return found


class PrepError(Exception):
    pass


def parse_sets(text):
    sets = {}
    for item in text.split():
        name, sep, value = item.partition("=")
        if not sep or not name:
            raise PrepError("bad data-set entry '%s' (want name=value)" % item)
        sets[name] = value
    return sets


class Preparer:
    def __init__(self, forced, lib=None):
        self.forced = forced          # command-line choices, they win everywhere
        self.lib = lib                # the shared pieces' folder (--lib)
        self.used = set()             # forced names that some file read asks for
        self.read_files = []          # every file read, for the depfile
        self.parsed = {}              # path -> its tree, values still unset
        self.defs = {}                # id -> element, defs gathered from included files

    def read(self, path):
        """Parses a file once per run; its {{values}} stay until a use sets them."""
        path = os.path.abspath(path)
        if path in self.parsed:
            return self.parsed[path]
        try:
            with open(path, encoding="utf-8") as f:
                # Comments may name values ({{face}}) without asking for them.
                text = COMMENT.sub("", f.read())
        except OSError as e:
            raise PrepError("cannot read %s: %s" % (path, e.strerror))
        self.read_files.append(path)
        for name in self.forced:
            if re.search(r"\{\{\s*%s\s*[|}]" % re.escape(name), text) or \
                    'data-slot="%s"' % name in text:
                self.used.add(name)
        try:
            self.parsed[path] = ET.fromstring(text)
        except ET.ParseError as e:
            raise PrepError("%s: %s" % (path, e))
        return self.parsed[path]

    def drawing(self, path):
        """The whole drawing of a file, prepared with the command-line choices."""
        root = copy.deepcopy(self.read(path))
        self.prepare(root, path, dict(self.forced))
        return root

    def piece(self, path, piece_id, sets):
        """One piece of a file, prepared with the choices of the use placing it."""
        root = self.read(path)
        found = self.find(root, piece_id)
        if found is None:
            raise PrepError("%s has no piece '#%s'" % (path, piece_id))
        piece = copy.deepcopy(found)
        self.prepare(piece, path, sets)
        self.gather_defs(root, piece, path, sets)
        return piece

    def prepare(self, element, path, sets):
        # Slots first, so values used only by a dropped option need not be set.
        self.resolve_slots(element, sets, path)
        self.substitute(element, sets, path)
        self.resolve_pieces(element, path, sets)

    @staticmethod
    def substitute(element, sets, path):
        def value(match):
            name, fallback = match.group(1), match.group(2)
            if name in sets:
                return sets[name]
            if fallback is not None:
                return fallback
            raise PrepError("%s: nothing sets {{%s}}" % (path, name))

        for el in element.iter():
            for name, text in el.attrib.items():
                if "{{" in text:
                    el.set(name, VALUE.sub(value, text))
            if el.text and "{{" in el.text:
                el.text = VALUE.sub(value, el.text)
            if el.tail and "{{" in el.tail:
                el.tail = VALUE.sub(value, el.tail)

    def resolve_slots(self, root, sets, path):
        options = {}
        for el in root.iter():
            slot = el.get("data-slot")
            if slot is not None:
                options.setdefault(slot, []).append(el.get("data-option", ""))
        for slot, names in options.items():
            if slot in sets:
                chosen = sets[slot]
                if chosen not in names:
                    raise PrepError("%s: slot '%s' has no option '%s' (has %s)"
                                    % (path, slot, chosen, ", ".join(names)))
                if slot in self.forced:
                    self.used.add(slot)
            else:
                chosen = names[0]
            self.remove_where(root, lambda el: el.get("data-slot") == slot
                              and el.get("data-option", "") != chosen)

    @staticmethod
    def remove_where(root, test):
        for parent in list(root.iter()):
            for child in list(parent):
                if test(child):
                    parent.remove(child)

    def locate(self, folder, file_part):
        beside = os.path.join(folder, file_part)
        parts = file_part.replace("\\", "/").split("/")
        if os.path.exists(beside) or not self.lib or "lib" not in parts:
            return beside
        return os.path.join(self.lib, *parts[parts.index("lib") + 1:])

    def resolve_pieces(self, root, path, sets):
        folder = os.path.dirname(path)
        for parent in list(root.iter()):
            for index, child in enumerate(list(parent)):
                if child.tag != "{%s}use" % SVG:
                    continue
                href = next((child.get(h) for h in HREFS if child.get(h)), "")
                file_part, _, piece_id = href.partition("#")
                if not file_part:
                    continue  # a reference inside this file: rsvg-convert handles it
                inner = dict(sets)
                inner.update(parse_sets(child.get("data-set", "")))
                inner.update(self.forced)
                piece = self.piece(self.locate(folder, file_part), piece_id, inner)
                parent.remove(child)
                parent.insert(index, self.wrap(child, piece))

    @staticmethod
    def find(root, piece_id):
        for el in root.iter():
            if el.get("id") == piece_id:
                return el
        return None

    def gather_defs(self, piece_root, piece, path, sets):
        # What the piece refers to inside its own file (gradients, clips, shapes
        # it re-uses) goes into the output's defs, with whatever that refers to.
        # An id is copied once, with the choices of the first use that needs it.
        by_id = {}
        for defs in piece_root.iter("{%s}defs" % SVG):
            for el in defs:
                if el.get("id"):
                    by_id[el.get("id")] = el
        wanted = list(references(piece))
        while wanted:
            ref = wanted.pop()
            if ref in self.defs or ref not in by_id:
                continue
            el = copy.deepcopy(by_id[ref])
            self.prepare(el, path, sets)
            self.defs[ref] = el
            wanted.extend(references(el))

    @staticmethod
    def wrap(use, piece):
        group = ET.Element("{%s}g" % SVG)
        moves = []
        if use.get("transform"):
            moves.append(use.get("transform"))
        if use.get("x") or use.get("y"):
            moves.append("translate(%s %s)" % (use.get("x", "0"), use.get("y", "0")))
        if moves:
            group.set("transform", " ".join(moves))
        for name in PASSED_ON:
            if use.get(name):
                group.set(name, use.get(name))
        if use.get("id"):
            group.set("id", use.get("id"))
        piece.attrib.pop("id", None)
        group.append(piece)
        return group

    def finish(self, root):
        if self.defs:
            defs = ET.Element("{%s}defs" % SVG)
            for el in self.defs.values():
                defs.append(el)
            root.insert(0, defs)
        for el in root.iter():
            for name in [n for n in el.attrib if n.startswith("data-")]:
                del el.attrib[name]


def write_depfile(path, target, files):
    def esc(p):
        return p.replace(" ", "\\ ")
    with open(path, "w", encoding="utf-8") as f:
        f.write("%s: %s\n" % (esc(target), " ".join(esc(p) for p in files)))


def main(argv):
    ap = argparse.ArgumentParser(description="Prepares a picture source for rsvg-convert.")
    ap.add_argument("source")
    ap.add_argument("output")
    ap.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                    help="a slot option or a value; may be repeated")
    ap.add_argument("--lib", help="the shared pieces' folder, for paths through a lib folder")
    ap.add_argument("--depfile", help="write a make-style list of the files read")
    ap.add_argument("--dep-target", help="the target named in the depfile (default: OUTPUT)")
    args = ap.parse_args(argv)
    try:
        forced = {}
        for item in args.set:
            name, sep, value = item.partition("=")
            if not sep or not name:
                raise PrepError("bad --set '%s' (want NAME=VALUE)" % item)
            forced[name] = value
        prep = Preparer(forced, args.lib)
        root = prep.drawing(args.source)
        unused = sorted(set(forced) - prep.used)
        if unused:
            raise PrepError("%s: nothing uses %s" % (args.source, ", ".join(unused)))
        prep.finish(root)
        os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
        ET.ElementTree(root).write(args.output, encoding="utf-8", xml_declaration=True)
        if args.depfile:
            write_depfile(args.depfile, args.dep_target or args.output, prep.read_files)
    except PrepError as e:
        print("svgprep: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
