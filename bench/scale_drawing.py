#!/usr/bin/env python3
"""Writes a generated drawing of N objects for the scale figure: 1% block definitions, 10% block
references, the rest lines and circles, every object with two full hyperlinks (a 51-character
address, a description and a sub-location), or with --short-texts two short described ones (a
9-character address and a 6-character description, about half the file). Each block reference
shows one of the definitions written before it; the file is written as the drawing library saves
drawings, one object a line.

    scale_drawing.py --objects N --out FILE [--short-texts]

Prints one line of JSON: the objects, the entities, the hyperlinks a read of every entity gives
and the file's size in bytes. Only the standard library is used.
"""

import argparse
import json
import sys


def link_items(i, k):
    return (f'[1000,"https://example.com/projects/tower/sheet-{i:07d}-{k}.pdf"],[1002,"{{"],'
            f'[1000,"Sheet {i} part {k} of the arrangement"],[1000,"view-{k}"],[1002,"}}"]')


def short_link_items(i, k):
    return f'[1000,"{i:07d}-{k}"],[1002,"{{"],[1000,"part {k}"],[1002,"}}"]'


SHAPES = {"full": link_items, "short": short_link_items}


def write(objects, out, shape="full"):
    items = SHAPES[shape]
    entities = hyperlinks = 0
    definitions = []
    lines = []
    size = 0
    header = '{\n  "drawing": 1,\n  "registeredApplications": ["PE_URL"],\n  "objects": ['
    out.write(header)
    size += len(header)
    for i in range(objects):
        handle = format(0x100 + i, "X")
        xdata = f'"extendedData":[[1001,"PE_URL"],{items(i, 1)},{items(i, 2)}]'
        if i % 100 == 0:
            definitions.append(handle)
            text = f'{{"handle":"{handle}","class":"OxDbBlockTableRecord","name":"BLOCK-{len(definitions)}",{xdata}}}'
        elif i % 10 == 5:
            block = definitions[(i // 10) % len(definitions)]
            text = f'{{"handle":"{handle}","class":"OxDbBlockReference","block":"{block}",{xdata}}}'
            entities += 1
            hyperlinks += 4
        else:
            cls = "OxDbCircle" if i % 2 else "OxDbLine"
            text = f'{{"handle":"{handle}","class":"{cls}",{xdata}}}'
            entities += 1
            hyperlinks += 2
        text = ("\n    " if i == 0 else ",\n    ") + text
        lines.append(text)
        if len(lines) == 10000:
            chunk = "".join(lines)
            out.write(chunk)
            size += len(chunk)
            lines.clear()
    tail = "".join(lines) + ("\n  ]\n}\n" if objects else "]\n}\n")
    out.write(tail)
    size += len(tail)
    return {"objects": objects, "entities": entities, "hyperlinks": hyperlinks, "file_bytes": size}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objects", type=int, required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--short-texts", action="store_true", help="two short described hyperlinks per object")
    args = parser.parse_args()
    with open(args.out, "w", encoding="ascii", newline="\n") as out:
        facts = write(args.objects, out, "short" if args.short_texts else "full")
    print(json.dumps(facts))


if __name__ == "__main__":
    sys.exit(main())
