#!/usr/bin/python3
"""Reads a citation file as the programs that import it do and prints its entries
as JSON: title, authors, abstract, keywords. RIS through a strict reader over
str.splitlines() (which, as several importers, also splits on U+0085, U+2028 and
U+2029), CSL JSON through json, CSV through csv, BibTeX through bibtexparser, text
as one reference a line. A file that does not read whole exits 1 and says why."""
import csv
import io
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import read_bibtex  # noqa: E402

RIS_LINE = re.compile(r"^([A-Z][A-Z0-9])  - (.*)$")


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read_ris(text):
    entries, entry = [], None
    for number, line in enumerate(text.splitlines(), 1):
        if not line and entry is None:
            continue
        m = RIS_LINE.match(line)
        if not m:
            fail("line %d is no RIS line: %r" % (number, line))
        tag, value = m.groups()
        if (tag == "TY") != (entry is None):
            fail("line %d: TY inside a record or a field outside one" % number)
        if tag == "TY":
            entry = {"type": value, "authors": [], "keywords": [], "title": None, "abstract": ""}
        elif tag == "AU":
            entry["authors"].append(value)
        elif tag == "KW":
            entry["keywords"].append(value)
        elif tag == "TI":
            entry["title"] = value
        elif tag == "AB":
            entry["abstract"] = value
        elif tag == "ER":
            entries.append(entry)
            entry = None
    if entry is not None:
        fail("the last record has no ER")
    return entries


def read_csl(text):
    entries = []
    for item in json.loads(text):
        if item.get("type") != "article-magazine":
            fail("not a magazine article: %r" % item)
        authors = [a["literal"] if "literal" in a else
                   ", ".join(p for p in (a["family"], a.get("given"), a.get("suffix")) if p)
                   for a in item.get("author", [])]
        keywords = item["keyword"].split(", ") if "keyword" in item else []
        entries.append({"type": item["type"], "title": item["title"], "authors": authors,
                        "abstract": item.get("abstract", ""), "keywords": keywords})
    return entries


def read_csv(text):
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    if len(text.splitlines()) != len(rows) + 1:
        fail("%d lines for %d rows and a header" % (len(text.splitlines()), len(rows)))
    return [{"type": r["Type"], "title": r["Title"], "authors": r["Authors"].split("; ") if r["Authors"] else [],
             "abstract": r["Summary"], "keywords": r["Keywords"].split("; ") if r["Keywords"] else []} for r in rows]


def read_bib(path, text):
    starts = [line for line in text.splitlines() if line.startswith("@")]
    with open(path, encoding="utf-8") as f:
        parser = read_bibtex.BibTexParser(common_strings=False)
        parser.ignore_nonstandard_types = False
        database = read_bibtex.bibtexparser.load(f, parser=parser)
    if len(starts) != len(database.entries):
        fail("%d records split into %d lines that start one" % (len(database.entries), len(starts)))
    return [{"type": e["ENTRYTYPE"], "title": read_bibtex.plain(e["title"]),
             "authors": read_bibtex.names(e.get("author", "")) if "author" in e else [],
             "abstract": read_bibtex.plain(e.get("abstract", "")),
             "keywords": read_bibtex.plain(e["keywords"]).split(", ") if "keywords" in e else []}
            for e in database.entries]


def main():
    form, path = sys.argv[1], sys.argv[2]
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    if form == "ris":
        entries = read_ris(text)
    elif form == "csl-json":
        entries = read_csl(text)
    elif form == "csv":
        entries = read_csv(text)
    elif form == "bibtex":
        entries = read_bib(path, text)
    else:
        entries = [{"line": line} for line in text.splitlines()]
    json.dump(entries, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
