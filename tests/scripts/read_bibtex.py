#!/usr/bin/python3
"""Reads a BibTeX file with bibtexparser and prints its entries as JSON, the
values turned back into plain text (the program's escapes undone). Each entry's
"unescaped" lists the characters LaTeX would take as commands, found bare in a
value outside an escape: a text that reads back right may still not typeset."""
import json
import re
import sys

import bibtexparser
from bibtexparser.bparser import BibTexParser

ESCAPES = re.compile(r"\\text(?:backslash|asciitilde|asciicircum|braceleft|braceright)\{\}|\\([{}#$%&_])")
WORDS = {"\\textbackslash{}": "\\", "\\textasciitilde{}": "~", "\\textasciicircum{}": "^",
         "\\textbraceleft{}": "{", "\\textbraceright{}": "}"}


def plain(value):
    return ESCAPES.sub(lambda m: m.group(1) or WORDS[m.group(0)], value)


SPECIALS = set("\\{}#$%&_~^")


def bare_specials(value):
    return sorted(set(ESCAPES.sub("", value)) & SPECIALS)


def name(value):
    if value.startswith("{") and value.endswith("}"):
        value = value[1:-1]
    return plain(value)


def raw_names(value):
    """Splits an author list on " and " outside braces, as BibTeX does."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(value):
        c = value[i]
        if c == "\\":
            i += 2
            continue
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0 and value.startswith(" and ", i):
            parts.append(value[start:i])
            start = i + 5
            i += 5
            continue
        i += 1
    parts.append(value[start:])
    return parts


def names(value):
    return [name(p) for p in raw_names(value)]


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        parser = BibTexParser(common_strings=False)
        parser.ignore_nonstandard_types = False
        database = bibtexparser.load(f, parser=parser)
    entries = []
    for entry in database.entries:
        out = {k: plain(v) for k, v in entry.items() if k not in ("author", "ID", "ENTRYTYPE")}
        out["ID"] = entry["ID"]
        out["ENTRYTYPE"] = entry["ENTRYTYPE"]
        out["author"] = names(entry["author"]) if "author" in entry else []
        raw = [v for k, v in entry.items() if k not in ("author", "ID", "ENTRYTYPE")]
        raw += [n[1:-1] if n.startswith("{") and n.endswith("}") else n for n in raw_names(entry.get("author", ""))]
        out["unescaped"] = sorted(set().union(*(bare_specials(v) for v in raw)))
        entries.append(out)
    json.dump(entries, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
