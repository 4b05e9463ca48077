#!/usr/bin/env python3
"""Generates the embedded equipment data set, resources/eqdata.dat.

The output is fully determined by SEED: the generator uses its own PRNG
(splitmix64, so no dependence on the Python release), never iterates a set
and never looks at the clock.  Every item, description and creature is made
up here from generic fantasy vocabulary.

The file holds NUL-terminated records: the eq rows, "NAMEMAP", the namemap
rows, "POPS", the pops rows and "END".  Values are written as an SQL VALUES
list (comma and one blank between values, strings in single quotes with
inner quotes doubled, integers bare), eq's in the column order of
resources/schema.txt.

The work is shared out among the modules beside this one:
  dataset_figures   the target figures (counts, ranges, vocabularies)
  dataset_words     word lists for descriptions, names and spells
  dataset_rng       the deterministic random numbers
  dataset_describe  item descriptions
  dataset_items     the items, with their database names
  dataset_columns   the column values, assigned to meet the figures
  dataset_links     the namemap and pops rows

Usage: gen_dataset.py [OUTPUT]   (default: resources/eqdata.dat of the repo)
"""

import os
import sys

# Run from the source tree: leave no __pycache__ in it.
sys.dont_write_bytecode = True

from dataset_columns import (  # noqa: E402
    assign_ac, assign_affects, assign_antialignment, assign_anticlass,
    assign_damage, assign_flags, assign_spell_columns, assign_stats,
    assign_weight_value)
from dataset_items import COLUMNS, generate_items  # noqa: E402
from dataset_links import build_namemap, build_pops  # noqa: E402
from dataset_rng import Rng  # noqa: E402

SEED = 0x0D1DED0D5EED


def sql_value(value):
    if isinstance(value, int):
        return str(value)
    return "'" + value.replace("'", "''") + "'"


def record(values):
    return ', '.join(sql_value(v) for v in values)


def build(seed=SEED):
    rng = Rng(seed)
    items = generate_items(rng)
    assign_damage(rng, items)
    assign_spell_columns(rng, items)
    assign_stats(rng, items)
    assign_ac(rng, items)
    assign_weight_value(rng, items)
    assign_flags(rng, items)
    assign_antialignment(rng, items)
    assign_affects(rng, items)
    assign_anticlass(rng, items)
    namemap = build_namemap(rng, items)
    pops = build_pops(rng, items, namemap)

    items.sort(key=lambda i: (i['name'].lower(), i['name']))
    out = []
    for item in items:
        out.append(record([item[c] for c in COLUMNS]))
    out.append('NAMEMAP')
    for short, long in namemap:
        out.append(record([short, long]))
    out.append('POPS')
    for who, what in pops:
        out.append(record([who, what]))
    out.append('END')
    data = ''.join(r + '\0' for r in out).encode('ascii')
    return data


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    path = argv[1] if len(argv) > 1 else os.path.join(
        here, '..', 'resources', 'eqdata.dat')
    data = build()
    with open(path, 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
