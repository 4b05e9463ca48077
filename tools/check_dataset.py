#!/usr/bin/env python3
"""Checks the embedded equipment data set against its documented figures.

Parses resources/eqdata.dat on its own (split at NUL, sections by the marker
records, values by the record syntax), loads it into an in-memory SQLite
database with the program's own schema (resources/schema.txt) and checks
every documented count, range, vocabulary and query example.  Unless
--no-regen is given it also runs gen_dataset.py into a temporary file and
requires the same bytes, so the committed file cannot drift from its
generator.

Usage: check_dataset.py [--no-regen] [PATH]
Prints each figure that is off and exits 1 if any is.
"""

import os
import re
import sqlite3
import subprocess
import sys
import tempfile

# Run from the source tree: leave no __pycache__ in it.
sys.dont_write_bytecode = True

import db_schema  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PATH = os.path.join(HERE, '..', 'resources', 'eqdata.dat')
GENERATOR = os.path.join(HERE, 'gen_dataset.py')

# The tables as the program declares them.
TABLES = db_schema.read()
SCHEMA = db_schema.create_sql(TABLES)
EQ_COLUMNS = TABLES['eq'].column_names
TEXT_COLUMNS = TABLES['eq'].text_columns
STAT_COLUMNS = ['dam', 'hit', 'armor', 'hp', 'mana', 'age', 'str', 'con',
                'wis', 'int', 'cha', 'dex', 'pearth', 'pair', 'pfire',
                'pwater', 'pspirit', 'mearth', 'mair', 'mfire', 'mwater',
                'mspirit', 'moves']

FILE_SIZE = 933736
ROWS = {'eq': 2761, 'namemap': 2471, 'pops': 2804}
SAMPLES = {
    'eq': "'a battle band', '', 1, 0, 0, 0, 'armor', 'wrist', 5, 20000, 0, 0,"
          " 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
          "'NONE', '', 0, '', 'glow,magic', 'anti-paladin,artificer,"
          "barbarian,bard,chaos cleric,druid,magic user,monk,order cleric,"
          "paladin,ranger,thief'",
    'namemap': "'a''dam adam bracelet', 'an a''dam bracelet'",
    'pops': "'a balrog demon', 'a black cloak of balrog skin'",
}
NUMERIC_FIGURES = {
    'dam': (-5, 30, 759), 'hit': (-20, 30, 484), 'armor': (-40, 40, 401),
    'ac': (-5, 10, 867), 'weight': (0, 500, 2745), 'value': (0, 200000, 2654),
    'hp': (-30, 115, 207), 'mana': (-50, 76, 293), 'age': (-16, 50, 141),
    'str': (-9, 4, 164), 'con': (-3, 2, 62), 'wis': (-10, 5, 58),
    'int': (-10, 2, 69), 'cha': (-4, 3, 63), 'dex': (-5, 3, 148),
    'pearth': (-4, 11, 60), 'pair': (-4, 12, 59), 'pfire': (-10, 24, 56),
    'pwater': (-12, 10, 66), 'pspirit': (-13, 11, 46),
    'mearth': (-8, 21, 59), 'mair': (-7, 13, 61), 'mfire': (-7, 13, 71),
    'mwater': (-36, 13, 63), 'mspirit': (-3, 24, 58), 'moves': (-80, 47, 131),
    'charges': (0, 120, 149), 'castlevel': (0, 31, 495),
    'perc_cast': (-9, 100, 267),
}
KIND_ROWS = {
    'armor': 1024, 'weapon': 657, 'worn': 418, 'light': 88, 'potion': 83,
    'other': 80, '': 75, 'container': 71, 'wand': 64, 'treasure': 36,
    'scroll': 30, 'food': 28, 'tool': 25, 'staff': 21,
    'liquid container': 14, 'key': 13, 'map': 13, 'boat': 9, 'portal': 5,
    'trash': 3, 'note': 2, 'dice': 1, 'newspaper': 1,
}
WEAR_POSITIONS = [
    'about', 'arms', 'body', 'feet', 'finger', 'hands', 'head', 'hold',
    'launcher', 'legs', 'neck', 'projectile', 'shield', 'take', 'two-handed',
    'waiste', 'wield', 'wrist',
]
WEAR_COMBOS = {
    'wield two-handed': 214, 'wield hold': 91,
    'wield launcher two-handed': 17, 'launcher two-handed': None,
    'wield hold launcher': None, 'wield launcher': None,
    'hands wield two-handed': None, 'neck hold': None,
}
FLAG_ROWS = {
    'magic': 1974, 'glow': 497, 'nobits': 457, 'hum': 215, 'dark': 187,
    '!rent': 163, '!donate': 110, 'curse': 54, 'invisible': 51, 'bless': 37,
    '!invis': 26, 'evil': 2, 'lock': 2, 'diseased': 1,
}
ANTIALIGNMENT_ROWS = {
    '': 1917, '!good': 211, '!evil': 139, '!neutral': 24,
    '!good,!neutral': 249, '!evil,!neutral': 214, '!evil,!good': 4,
    '!good,!evil': 3,
}
AFFECT_NAMES = (
    'Absorbtion Artifact Barkskin Blind BreatheWater CloakDark Curse DSight '
    'Dark DeathDoor Des DetEvil DetGood DetInvis DetMagic DetTrap '
    'EndureElement FShield Faerie Fear FeathFall Flamegloss FleetFeet FreeAct '
    'Ghost HalfSanc Haste Hide Infra Invis KnowAlign Light MoveSil NoPoison '
    'NoSteal NoSummon Poison ProtEvil ProtGood Sanc SenseLife Sil Slow Sneak '
    'Still Stoneskin Sust Tongues Tread VShroud Vorpalize WallThorn Watwalk'
).split()
SPELL_NAMES = [s.strip() for s in (
    'acid arrow, aid, anchor, armor, balefire, barkskin, black mantle, bless, '
    'blindness, breathe water, burning hands, call lightning, chill touch, '
    'color spray, confusion, control undead, control weather, '
    'create darkness, create food, create light, creeping doom, cure blind, '
    'cure critic, cure disease, cure light, cure serious, curse, desecrate, '
    'despair, detect good, detect invisibility, detect magic, detect poison, '
    'detect traps, dispel evil, dispel good, dispel magic, drain essence, '
    'earthquake, enchant armor, endure element, energy drain, enfeeblement, '
    'faerie fire, featherfall, fire breath, fireball, firebolt, fireshield, '
    'flamestrike, fleetfeet, free action, gate, gust of wind, harm, haste, '
    'heal critical, heal light, heal serious, hold monster, hold person, '
    'hold undead, icelance, icestorm, identify, infravision, invisibility, '
    'life leech, lightning bolt, lords light, magic missile, poison, '
    'protection from evil, protection from good, ravage, remove curse, '
    'remove poison, roar, sanctuary, sandstorm, sense life, shield, '
    'shocking grasp, silence, sleep, slow, smite, soul shatter, spook, '
    'starshine, still, stoneskin, strength, sunray, sustain, teleport major, '
    'tongues, vampiric touch, vengeance shroud, vigorize critical, '
    'vigorize light, vigorize serious, wall of thorns, war chant, waterwalk, '
    'word of recall').split(',')]
TRADES = ['Collier', 'Fisherman', 'Gemologist', 'Herbalist', 'Miner',
          'StoneCutter', 'Trapper', 'Woodcutter']
CLASS_ROWS = {
    'anti-paladin': 869, 'artificer': 1226, 'barbarian': 1873, 'bard': 1183,
    'chaos cleric': 1244, 'druid': 1307, 'magic user': 1355, 'monk': 1671,
    'order cleric': 1321, 'paladin': 939, 'ranger': 858, 'thief': 1284,
    'warrior': 807,
}
CLASSES = sorted(CLASS_ROWS)
RACES = [r.strip() for r in (
    'animal, aracoix, centaur, dragon, dwarf, earth dragon, elf, feral, '
    'fire dragon, frost dragon, ghost, half giant, human, lich, minotaur, '
    'monkeon, ogier, raven, satyr, serpent, shade, sidhe, steed, '
    'storm dragon, sylvan, tiger, undead, untamed, vampire, voadkyn, wolf, '
    'wraith, zombie lord').split(',')]


class Report:
    def __init__(self):
        self.failures = []
        self.checked = 0

    def expect(self, what, got, want):
        self.checked += 1
        if got != want:
            self.failures.append('%s: expected %r, got %r' % (what, want, got))

    def require(self, what, ok, detail=''):
        self.checked += 1
        if not ok:
            self.failures.append(what + (': ' + detail if detail else ''))


# ---------------------------------------------------------------------------
# Parsing.

VALUE_RE = re.compile(r"""[ \t]*(?:
    '(?P<str>(?:[^']|'')*)'           # string literal, '' for a quote
  | (?P<num>[+-]?\d+(?:\.\d+)?)      # number
  | (?P<null>[Nn][Uu][Ll][Ll])        # absent value
)[ \t]*""", re.X)


def parse_record(text):
    """Values of one record, or None when it does not follow the syntax."""
    values = []
    pos = 0
    while True:
        m = VALUE_RE.match(text, pos)
        if not m:
            return None
        if m.group('str') is not None:
            values.append(m.group('str').replace("''", "'"))
        elif m.group('num') is not None:
            num = m.group('num')
            values.append(float(num) if '.' in num else int(num))
        else:
            values.append(None)
        pos = m.end()
        if pos == len(text):
            return values
        if text[pos] != ',':
            return None
        pos += 1


def canonical(values):
    """The record as the data set writes it."""
    out = []
    for v in values:
        if isinstance(v, int):
            out.append(str(v))
        else:
            out.append("'" + v.replace("'", "''") + "'")
    return ', '.join(out)


def read_sections(data, report):
    bad = sorted(set(b for b in data if b != 0 and not 0x20 <= b <= 0x7e))
    report.require('only printable ASCII and NUL', not bad,
                   'bytes %r' % bad[:10])
    report.require('last record followed by one NUL', data.endswith(b'\0'))
    records = data.split(b'\0')
    if records and records[-1] == b'':
        records.pop()
    sections = {'eq': [], 'namemap': [], 'pops': []}
    section = 'eq'
    ended = False
    for i, raw in enumerate(records):
        text = raw.decode('ascii', 'replace')
        if text == 'END':
            ended = True
            report.require('nothing after END', i == len(records) - 1,
                           '%d records follow' % (len(records) - 1 - i))
            break
        if section == 'eq' and text == 'NAMEMAP':
            section = 'namemap'
            continue
        if section == 'namemap' and text == 'POPS':
            section = 'pops'
            continue
        sections[section].append(text)
    report.require('END record present', ended)
    report.require('all three sections present', section == 'pops')
    return sections


def load(sections, report):
    db = sqlite3.connect(':memory:')
    db.executescript(SCHEMA)
    widths = dict((name, len(t.columns)) for name, t in TABLES.items())
    for table in ('eq', 'namemap', 'pops'):
        malformed, miswritten, wrong_width, nulls, dupes = [], [], [], [], []
        marks = ','.join('?' * widths[table])
        for text in sections[table]:
            values = parse_record(text)
            if values is None:
                malformed.append(text)
                continue
            if any(v is None for v in values):
                nulls.append(text)
            elif canonical(values) != text:
                miswritten.append(text)
            if len(values) != widths[table]:
                wrong_width.append(text)
                continue
            try:
                db.execute('INSERT INTO %s VALUES (%s)' % (table, marks),
                           values)
            except sqlite3.IntegrityError:
                dupes.append(text)
        for what, bad in (('malformed', malformed),
                          ('not written as comma, blank, quoted strings, bare'
                           ' integers', miswritten),
                          ('wrong number of values', wrong_width),
                          ('NULL values', nulls), ('duplicate keys', dupes)):
            report.require('%s records: %s' % (table, what), not bad,
                           '%d, first %r' % (len(bad), bad[:1]))
    return db


# ---------------------------------------------------------------------------
# Figures.

def rows(db, sql, *args):
    return db.execute(sql, args).fetchall()


def column(db, sql, *args):
    return [r[0] for r in db.execute(sql, args)]


def scalar(db, sql, *args):
    return db.execute(sql, args).fetchone()[0]


def check_tables(db, sections, data, report):
    for table, n in ROWS.items():
        report.expect('%s rows' % table, scalar(db, 'SELECT count(*) FROM '
                                                + table), n)
    low, high = FILE_SIZE * 0.9, FILE_SIZE * 1.1
    report.require('file size within 10%% of %d' % FILE_SIZE,
                   low <= len(data) <= high, '%d bytes' % len(data))
    for table, sample in SAMPLES.items():
        report.require('sample %s record present byte for byte' % table,
                       sample in sections[table])
    for table, col in (('eq', 'name'), ('namemap', 'shortname')):
        keys = column(db, 'SELECT %s FROM %s ORDER BY rowid' % (col, table))
        unordered = [(a, b) for a, b in zip(keys, keys[1:])
                     if a.lower() > b.lower()]
        report.require('%s in case-insensitive order of %s' % (table, col),
                       not unordered, repr(unordered[:3]))
    for col in EQ_COLUMNS:
        want = 'text' if col in TEXT_COLUMNS else 'integer'
        other = scalar(db, 'SELECT count(*) FROM eq WHERE typeof(%s) <> ?'
                       % col, want)
        report.expect('eq.%s values not of type %s' % (col, want), other, 0)


def check_numbers(db, report):
    for col, (lo, hi, nonzero) in NUMERIC_FIGURES.items():
        got = rows(db, 'SELECT min(%s), max(%s), sum(%s <> 0) FROM eq'
                   % (col, col, col))[0]
        report.expect('%s smallest, largest, rows not zero' % col,
                      tuple(got), (lo, hi, nonzero))
    by_kind = dict(rows(db, 'SELECT kind, count(*) FROM eq WHERE ac <> 0 '
                            'GROUP BY kind'))
    report.expect('ac not zero by kind', by_kind,
                  {'armor': 864, 'other': 1, 'portal': 1, 'worn': 1})


def check_damage(db, report):
    dice = re.compile(r'^(\d+)D(\d+)$')
    found = rows(db, "SELECT damage, kind FROM eq WHERE damage <> ''")
    bad = [d for d, _ in found if not dice.match(d)]
    report.require('damage written as dice', not bad, repr(bad[:3]))
    report.expect('rows with dice', len(found), 652)
    report.expect('kinds with dice', sorted(set(k for _, k in found)),
                  ['weapon'])
    report.expect('weapons without dice',
                  scalar(db, "SELECT count(*) FROM eq WHERE kind = 'weapon' "
                             "AND damage = ''"), 5)
    parts = [dice.match(d).groups() for d, _ in found if dice.match(d)]
    counts = [int(c) for c, _ in parts]
    sides = [int(s) for _, s in parts]
    if parts:
        report.expect('dice counts from 1 to 25', (min(counts), max(counts)),
                      (1, 25))
        report.expect('dice sides from 1 to 25', (min(sides), max(sides)),
                      (1, 25))


def check_kind_wear(db, report):
    report.expect('rows by kind',
                  dict(rows(db, 'SELECT kind, count(*) FROM eq GROUP BY kind')),
                  KIND_ROWS)
    wears = dict(rows(db, 'SELECT wear, count(*) FROM eq GROUP BY wear'))
    report.expect('empty wear rows', wears.get('', 0), 8)
    unknown = [w for w in wears if w and w not in WEAR_POSITIONS
               and w not in WEAR_COMBOS]
    report.require('wear values are single positions or listed combinations',
                   not unknown, repr(unknown[:5]))
    for combo, n in WEAR_COMBOS.items():
        if n is None:
            report.require('wear %r occurs' % combo, wears.get(combo, 0) > 0)
        else:
            report.expect('wear %r rows' % combo, wears.get(combo, 0), n)
    report.expect('rows worn exactly as projectile', wears.get('projectile'),
                  19)
    report.expect('kinds of projectiles',
                  column(db, "SELECT DISTINCT kind FROM eq "
                             "WHERE wear = 'projectile'"), ['weapon'])
    used = set()
    for w in wears:
        used.update(w.split())
    report.expect('wear positions used', sorted(used), sorted(WEAR_POSITIONS))


def check_flags(db, report):
    values = column(db, 'SELECT flags FROM eq')
    report.expect('empty flags rows', values.count(''), 83)
    counts = {}
    malformed = []
    for v in values:
        if not v:
            continue
        entries = v.split(',')
        if (' ' in v or '' in entries or len(set(entries)) != len(entries)
                or any(e not in FLAG_ROWS for e in entries)):
            malformed.append(v)
        for e in entries:
            counts[e] = counts.get(e, 0) + 1
    report.require('flags are listed words joined by commas', not malformed,
                   repr(malformed[:3]))
    report.expect('rows by flag', counts, FLAG_ROWS)
    for example in ('glow,magic', 'magic,!rent', 'hum,dark,magic'):
        report.require('flags value %r occurs' % example, example in values)
    orders = {}
    for v in values:
        orders.setdefault(tuple(sorted(v.split(','))), set()).add(v)
    report.require('order of flags varies',
                   any(len(o) > 1 for o in orders.values()))


def check_antialignment(db, report):
    report.expect('rows by antialignment',
                  dict(rows(db, 'SELECT antialignment, count(*) FROM eq '
                                'GROUP BY antialignment')),
                  ANTIALIGNMENT_ROWS)


def check_affects(db, report):
    values = column(db, 'SELECT affects FROM eq')
    report.expect('affects NONE rows', values.count('NONE'), 2162)
    report.expect('affects empty rows', values.count(''), 1)
    trailing = [v for v in values if v.endswith(' ')]
    report.expect('affects with one trailing blank', len(trailing), 69)
    bad = []
    most = 0
    for v in values:
        if v in ('NONE', ''):
            continue
        body = v[:-1] if v.endswith(' ') else v
        names = body.split(' ')
        most = max(most, len(names))
        if any(n not in AFFECT_NAMES for n in names):
            bad.append(v)
    report.require('affects hold listed names, single blanks', not bad,
                   repr(bad[:3]))
    report.expect('most names in one affects value', most, 4)


def check_spells(db, report):
    found = rows(db, 'SELECT kind, spells, charges, castlevel, perc_cast '
                     'FROM eq')
    report.expect('empty spells rows', sum(1 for r in found if not r[1]),
                  2262)
    bad, several, repeated = [], set(), False
    for kind, spells, _, _, _ in found:
        if not spells:
            continue
        if kind == 'tool':
            if spells not in TRADES:
                bad.append(spells)
            continue
        names = spells.split(', ')
        if any(n not in SPELL_NAMES for n in names):
            bad.append(spells)
        if len(names) > 1:
            several.add(kind)
        if len(set(names)) < len(names):
            repeated = True
    report.require('spells are listed names joined by comma and blank',
                   not bad, repr(bad[:3]))
    report.expect('kinds with several spells', sorted(several),
                  ['potion', 'scroll'])
    report.require('a spell repeated within a value', repeated)

    def kind_rows(kind):
        return [r for r in found if r[0] == kind]
    tools = kind_rows('tool')
    report.require('every tool holds a trade with uses and efficiency',
                   all(r[1] in TRADES and r[2] and r[4] for r in tools))
    report.expect('trades in use', sorted(set(r[1] for r in tools)),
                  sorted(TRADES))
    for kind in ('potion', 'scroll'):
        report.require('every %s has spells and a castlevel' % kind,
                       all(r[1] and r[3] for r in kind_rows(kind)))
    report.require('every wand has a spell, charges and castlevel',
                   all(r[1] and r[2] and r[3] for r in kind_rows('wand')))
    report.require('every staff has charges and castlevel and no spell',
                   all(not r[1] and r[2] and r[3] for r in kind_rows('staff')))
    weapons = kind_rows('weapon')
    spelled = [r for r in weapons if r[1]]
    report.expect('weapons with a spell', len(spelled), 257)
    report.require('weapons with a spell have a castlevel',
                   all(r[3] for r in spelled))
    report.expect('weapons with a spell and perc_cast',
                  sum(1 for r in spelled if r[4]), 241)
    negative = [r for r in found if r[4] < 0]
    report.expect('negative perc_cast rows (all weapons)',
                  (len(negative), sorted(set(r[0] for r in negative))),
                  (4, ['weapon']))
    casters = [r for r in found if r[0] in ('armor', 'worn', 'light')
               and r[1] and r[2] and r[3]]
    report.expect('kinds of armor, worn, light with spell, charges, level',
                  sorted(set(r[0] for r in casters)),
                  ['armor', 'light', 'worn'])
    kinds = sorted(set(r[0] for r in found if r[1]))
    report.expect('kinds that hold spells', kinds,
                  ['armor', 'light', 'potion', 'scroll', 'tool', 'wand',
                   'weapon', 'worn'])


def check_anticlass(db, report):
    values = column(db, 'SELECT anticlass FROM eq')
    report.expect('anticlass none rows', values.count('none'), 440)
    report.expect('anticlass NONE rows', values.count('NONE'), 10)
    report.expect('empty anticlass rows', values.count(''), 0)
    names = set(CLASSES + RACES)
    counts = dict((c, 0) for c in CLASSES)
    bad, fragments, commas, too_long = [], [], 0, []
    longest = 0
    for v in values:
        if v in ('none', 'NONE'):
            continue
        longest = max(longest, len(v))
        if len(v) > 255:
            too_long.append(v)
        entries = v.split(',')
        if len(v) == 255:
            last = entries.pop()
            if last == '':
                commas += 1
            elif last not in names:
                if any(n.startswith(last) for n in names):
                    fragments.append(last)
                else:
                    bad.append(v)
        elif v.endswith(','):
            bad.append(v)
        for e in entries:
            if e in counts:
                counts[e] += 1
            elif e not in names:
                bad.append(v)
    report.require('anticlass entries are classes or races', not bad,
                   repr(bad[:3]))
    report.require('anticlass at most 255 characters', not too_long)
    report.expect('longest anticlass', longest, 255)
    report.expect('rows by barred class', counts, CLASS_ROWS)
    report.expect('anticlass values cut after a comma', commas, 4)
    report.require('anticlass values cut inside a name', len(fragments) > 0)


def check_links(db, report):
    orphans = scalar(db, 'SELECT count(*) FROM namemap WHERE shortname NOT IN'
                         ' (SELECT name FROM eq)')
    report.expect('namemap shortnames that are no eq name', orphans, 0)
    report.require('some items have no namemap row',
                   scalar(db, 'SELECT count(*) FROM eq WHERE name NOT IN '
                              '(SELECT shortname FROM namemap)') > 0)
    report.require('some long names come from two short names',
                   scalar(db, 'SELECT count(*) FROM (SELECT longname FROM '
                              'namemap GROUP BY longname '
                              'HAVING count(*) > 1)') > 0)
    report.require('some short names have two long names',
                   scalar(db, 'SELECT count(*) FROM (SELECT shortname FROM '
                              'namemap GROUP BY shortname '
                              'HAVING count(*) > 1)') > 0)
    report.require('some pops items have no namemap entry',
                   scalar(db, 'SELECT count(*) FROM pops WHERE what NOT IN '
                              '(SELECT longname FROM namemap)') > 0)


# The documented examples.  Columns not given are the defaults below.
NAMED_ITEMS = {
    'a black mithril stiletto': dict(
        damage='3D1', dam=3, dex=2, kind='weapon', wear='wield', weight=3,
        value=15000, affects='DetInvis', antialignment='!good,!neutral',
        flags='dark,invisible,magic',
        anticlass='artificer,barbarian,chaos cleric,druid,magic user,monk,'
                  'order cleric,paladin,ranger,warrior'),
    'accursed sword greatsword fireblade': dict(
        damage='3D5', dam=3, pfire=11, pwater=-3, spells='firebolt',
        perc_cast=5, castlevel=20, antialignment='!evil,!neutral',
        kind='weapon', classes_except=['anti-paladin', 'paladin', 'warrior']),
    'black laced boots': dict(
        kind='armor', ac=2, hit=2, cha=2, affects='Sneak', flags='magic',
        classes_only=['barbarian', 'order cleric', 'paladin'],
        races_include=['monkeon']),
    'black murky potion': dict(
        kind='potion', spells='strength, free action', perc_cast=0,
        castlevel=15, flags='magic,!rent', anticlass='none'),
    'bone wand': dict(
        kind='wand', charges=15, castlevel=15, spells='energy drain',
        entries=['anti-paladin', 'barbarian', 'elf', 'paladin', 'ranger',
                 'thief', 'warrior']),
    "adamantine trapper's claw trap": dict(
        kind='tool', perc_cast=6, spells='Trapper', charges=100,
        anticlass='none'),
    'amulet engraved sunburst': dict(affects='Infra ', anticlass='barbarian'),
    "a'dam adam collar": dict(damage='', entries=CLASSES, not_kind=[
        'potion', 'scroll', 'tool']),
    'abacus oak small silver device': dict(dam=1, mana=5,
                                           anticlass='barbarian,monk'),
}
DEFAULTS = dict([(c, 0) for c in STAT_COLUMNS + ['ac', 'charges', 'castlevel',
                                                  'perc_cast']],
                affects='NONE', spells='', antialignment='')


def check_items(db, report):
    for name, wanted in NAMED_ITEMS.items():
        found = rows(db, 'SELECT * FROM eq WHERE name = ?', name)
        report.expect('item %r present' % name, len(found), 1)
        if not found:
            continue
        row = dict(zip(EQ_COLUMNS, found[0]))
        want = dict(DEFAULTS)
        want.update((k, v) for k, v in wanted.items() if k in EQ_COLUMNS)
        for col, value in want.items():
            report.expect('%s.%s' % (name, col), row[col], value)
        entries = row['anticlass'].split(',')
        if 'classes_except' in wanted:
            report.expect('%s barred classes' % name,
                          sorted(e for e in entries if e in CLASSES),
                          sorted(c for c in CLASSES
                                 if c not in wanted['classes_except']))
        if 'classes_only' in wanted:
            report.expect('%s barred classes' % name,
                          sorted(e for e in entries if e in CLASSES),
                          sorted(wanted['classes_only']))
            report.require('%s bars races %r' % (name, wanted['races_include']),
                           all(r in entries for r in wanted['races_include']))
        if 'entries' in wanted:
            report.expect('%s anticlass entries' % name, sorted(entries),
                          sorted(wanted['entries']))
        if 'not_kind' in wanted:
            report.require('%s has nothing to show' % name,
                           row['kind'] not in wanted['not_kind'])


def check_queries(db, report):
    def like(table, col, text, select='*'):
        pattern = '%' + text.replace("'", "''") + '%'
        return rows(db, "select %s from %s where %s like '%s'"
                    % (select, table, col, pattern))

    report.expect('item yeti', [r[0] for r in like('eq', 'name', 'yeti')],
                  ['yeti fur boots', 'yeti skin robe thick',
                   'yeti white pelt'])
    report.expect("item a'dam", [r[0] for r in like('eq', 'name', "a'dam")],
                  ["a'dam adam bracelet", "a'dam adam collar"])
    zodiac = [("Bar'adin the Dragon", 'the Zodiac Rod')]
    report.expect('pops zodiac', like('pops', 'what', 'zodiac'), zodiac)
    report.expect("loads bar'adin", like('pops', 'who', "bar'adin"), zodiac)
    report.expect('namemap of the Zodiac Rod',
                  column(db, 'select shortname from namemap where '
                             "longname = 'the Zodiac Rod'"), ['zodiac rod'])
    report.require('item zodiac rod present',
                   scalar(db, "SELECT count(*) FROM eq WHERE name = "
                              "'zodiac rod'") == 1)
    report.expect('loads a bard creatures',
                  like('pops', 'who', 'a bard', 'distinct who'), [('a bard',)])
    report.expect('loads a bard items',
                  like('pops', 'who', 'a bard', 'who,what'),
                  [('a bard', 'a green and silver, scale mail poncho'),
                   ('a bard', 'a pair of plain boots')])
    report.expect('loads balrog', like('pops', 'who', 'balrog',
                                       'distinct who'),
                  [('a balrog demon',), ('the balrog doomlord',)])
    report.expect('loads polar bear', like('pops', 'who', 'polar bear',
                                           'distinct who'),
                  [('The Polar Bear',), ('the Polar Bear',)])
    serpent = like('pops', 'what', 'gold serpent')
    report.expect('pops gold serpent rows, descriptions',
                  (len(serpent), sorted(set(w for _, w in serpent))),
                  (7, ['a gold serpent ring']))
    report.require('pops holds a scroll which reads "ysafg"',
                   scalar(db, 'SELECT count(*) FROM pops WHERE what = ?',
                          'a scroll which reads "ysafg"') > 0)
    report.expect('namemap of the abacus',
                  column(db, 'select longname from namemap where shortname ='
                             " 'abacus oak small silver device'"),
                  ['a small abacus of oak and silver'])


def check_regeneration(data, report):
    fd, path = tempfile.mkstemp(suffix='.dat')
    os.close(fd)
    try:
        proc = subprocess.run([sys.executable, GENERATOR, path],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        report.require('generator runs', proc.returncode == 0,
                       proc.stderr.decode('utf-8', 'replace')[-500:])
        with open(path, 'rb') as f:
            fresh = f.read()
        same = fresh == data
        where = ''
        if not same:
            n = next((i for i, (a, b) in enumerate(zip(fresh, data))
                      if a != b), min(len(fresh), len(data)))
            where = 'first difference at byte %d (%d vs %d bytes)' % (
                n, len(fresh), len(data))
        report.require('committed file equals the generator output', same,
                       where)
    finally:
        os.unlink(path)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    regen = '--no-regen' not in argv
    path = args[0] if args else DEFAULT_PATH
    with open(path, 'rb') as f:
        data = f.read()
    report = Report()
    sections = read_sections(data, report)
    db = load(sections, report)
    check_tables(db, sections, data, report)
    check_numbers(db, report)
    check_damage(db, report)
    check_kind_wear(db, report)
    check_flags(db, report)
    check_antialignment(db, report)
    check_affects(db, report)
    check_spells(db, report)
    check_anticlass(db, report)
    check_links(db, report)
    check_items(db, report)
    check_queries(db, report)
    if regen:
        check_regeneration(data, report)
    for failure in report.failures:
        print('OFF: ' + failure)
    print('%d figures checked, %d off (%d bytes)' % (
        report.checked, len(report.failures), len(data)))
    return 1 if report.failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
