"""Column values of the items, assigned to meet the target figures."""

from dataset_figures import (
    AFFECTS_EMPTY_ROWS, AFFECTS_NONE_ROWS, AFFECTS_TRAILING_BLANK_ROWS,
    AFFECT_NAMES, ANTIALIGNMENT_ROWS, ANTICLASS_LIMIT, ANTICLASS_NONE_ROWS,
    ANTICLASS_UPPER_NONE_ROWS, CLASSES, CLASS_ROWS, CUT_ROWS_COMMA,
    CUT_ROWS_FRAGMENT, EMPTY_FLAG_ROWS, FLAG_ORDER, FLAG_ROWS, NUMERIC_FIGURES,
    OTHER_SPELL_ROWS, RACES, WEAPON_NEGATIVE_PERC_ROWS, WEAPON_PERC_ROWS,
    WEAPON_SPELL_ROWS)
from dataset_rng import pick
from dataset_words import (
    ATTACK_SPELLS, POTION_SPELLS, SCROLL_SPELLS, WORN_SPELLS)

EQUIPMENT = ('armor', 'weapon', 'worn', 'light', 'other', 'treasure', '')


def free(items, col):
    return [i for i in items if not i.is_fixed(col)]


def assign_damage(rng, items):
    weapons = [i for i in items if i['kind'] == 'weapon']
    ranges = {
        'wield': (2, 4, 3, 8), 'wield two-handed': (3, 6, 5, 12),
        'wield hold': (1, 3, 3, 6), 'projectile': (1, 3, 3, 6),
    }
    dice = [i for i in weapons if not i.is_fixed('damage')
            and not i.uses_no_dice]
    for item in dice:
        lo_n, hi_n, lo_s, hi_s = ranges.get(item['wear'], (1, 4, 4, 10))
        item['damage'] = '%dD%d' % (rng.randint(lo_n, hi_n),
                                    rng.randint(lo_s, hi_s))
    # The extremes: single-sided dice, a swarm of dice and a huge die.
    extremes = pick(rng, [i for i in dice if i['wear'] == 'wield'], 3)
    extremes[0]['damage'] = '1D25'
    extremes[1]['damage'] = '25D1'
    extremes[2]['damage'] = '1D1'


def assign_spell_columns(rng, items):
    """spells, charges, castlevel and perc_cast, which go together by kind."""
    by_kind = {}
    for item in items:
        by_kind.setdefault(item['kind'], []).append(item)

    def level(lo=3, hi=30):
        return rng.randint(lo, hi)

    repeated = False
    for item in by_kind['potion'] + by_kind['scroll']:
        if item.is_fixed('spells'):
            continue
        pool = POTION_SPELLS if item['kind'] == 'potion' else SCROLL_SPELLS
        n = rng.weighted([(1, 55), (2, 32), (3, 13)])
        spells = [rng.choice(pool) for _ in range(n)]
        if not repeated and item['kind'] == 'potion' and n >= 2:
            spells = ['cure critic', 'cure critic']
            repeated = True
        if item['name'] == 'scroll ysafg':
            spells = ['word of recall']
        item['spells'] = ', '.join(spells)
        item['castlevel'] = level(5, 30)
    for item in by_kind['wand']:
        if item.is_fixed('spells'):
            continue
        item['spells'] = rng.choice(ATTACK_SPELLS)
        item['charges'] = rng.randint(2, 30)
        item['castlevel'] = level(5, 28)
    for item in by_kind['staff']:
        if item.is_fixed('charges'):
            continue
        item['charges'] = rng.randint(3, 40)
        item['castlevel'] = level(10, 30)
    for item in by_kind['tool']:
        if item.is_fixed('charges'):
            continue
        item['charges'] = rng.randint(10, 110)
        item['perc_cast'] = rng.randint(1, 40)
    # The tool that lasts longest and the most efficient one.
    tools = free(by_kind['tool'], 'charges')
    tools[0]['charges'] = 120
    tools[1]['perc_cast'] = 100

    weapons = by_kind['weapon']
    fixed_spelled = [i for i in weapons if i['spells']]
    spelled = fixed_spelled + pick(
        rng, [i for i in weapons if not i.is_fixed('spells')],
        WEAPON_SPELL_ROWS - len(fixed_spelled),
        lambda i: 0.3 if i.uses_no_dice else 1.0)
    fixed_plain = [i for i in spelled if i.is_fixed('perc_cast')
                   and not i['perc_cast']]
    projectiles = [i for i in spelled if i['wear'] == 'projectile'
                   and not i.is_fixed('perc_cast')]
    without = WEAPON_SPELL_ROWS - WEAPON_PERC_ROWS - len(fixed_plain)
    # Projectiles carry their spell; most other weapons cast it on a hit.
    no_percent = projectiles[:without]
    rest = [i for i in spelled if not i.is_fixed('perc_cast')
            and i not in no_percent]
    no_percent += pick(rng, rest, without - len(no_percent))
    for item in spelled:
        if item.is_fixed('spells'):
            continue
        item['spells'] = rng.choice(ATTACK_SPELLS)
        item['castlevel'] = level(5, 30)
        if item not in no_percent:
            item['perc_cast'] = rng.skewed(35, 4)
    cursed = pick(rng, [i for i in spelled if i['perc_cast']
                        and not i.is_fixed('perc_cast')],
                  WEAPON_NEGATIVE_PERC_ROWS)
    for n, item in enumerate(cursed):
        item['perc_cast'] = [-9, -3, -5, -1][n]

    # Armor, worn and light items that cast a spell: all with charges but
    # one pair of gauntlets that casts on a hit instead.
    casters = pick(rng, [i for i in items if i['kind'] in
                         ('armor', 'worn', 'light') and not i.fixed],
                   OTHER_SPELL_ROWS,
                   lambda i: 3.0 if i['kind'] == 'light' else 1.0)
    striker = None
    for item in casters:
        if item['wear'] == 'hands' and striker is None:
            striker = item
    if striker is None:
        striker = casters[0]
    for item in casters:
        if item['kind'] == 'light':
            item['spells'] = rng.choice(['create light', 'lords light',
                                         'starshine', 'faerie fire',
                                         'detect invisibility'])
        else:
            item['spells'] = rng.choice(WORN_SPELLS)
        item['castlevel'] = level(5, 30)
        if item is striker:
            item['spells'] = 'chill touch'
            item['perc_cast'] = 7
        else:
            item['charges'] = rng.randint(1, 12)
    # The highest casting level.
    pick(rng, [i for i in by_kind['staff'] if not i.fixed], 1)[0][
        'castlevel'] = 31


STAT_COLUMNS = ['dam', 'hit', 'armor', 'hp', 'mana', 'age', 'str', 'con',
                'wis', 'int', 'cha', 'dex', 'pearth', 'pair', 'pfire',
                'pwater', 'pspirit', 'mearth', 'mair', 'mfire', 'mwater',
                'mspirit', 'moves']
# Chance of a negative value (a drawback) for each statistic.
NEGATIVE_SHARE = {
    'dam': 0.04, 'hit': 0.07, 'armor': 0.35, 'hp': 0.08, 'mana': 0.1,
    'age': 0.35, 'str': 0.15, 'con': 0.2, 'wis': 0.2, 'int': 0.25,
    'cha': 0.25, 'dex': 0.2, 'pearth': 0.2, 'pair': 0.2, 'pfire': 0.2,
    'pwater': 0.25, 'pspirit': 0.25, 'mearth': 0.2, 'mair': 0.2,
    'mfire': 0.2, 'mwater': 0.25, 'mspirit': 0.15, 'moves': 0.15,
}
KIND_STAT_WEIGHT = {
    'dam': {'weapon': 6.0, 'worn': 1.2, 'armor': 1.0},
    'hit': {'weapon': 3.0, 'worn': 1.5, 'armor': 1.2},
    'armor': {'armor': 2.0, 'worn': 2.0},
    'hp': {'armor': 2.0, 'worn': 1.5},
    'mana': {'worn': 2.0, 'armor': 1.0, 'light': 1.0, 'other': 1.5},
}
SLOT_STAT_WEIGHT = {
    'moves': {'feet': 5.0, 'legs': 3.0},
    'hp': {'body': 2.0},
    'mana': {'head': 2.0, 'neck': 1.5, 'hold': 2.0},
    'dex': {'hands': 3.0},
    'str': {'arms': 2.0, 'waiste': 2.0},
}


def stat_weight(col):
    kinds = KIND_STAT_WEIGHT.get(col, {'worn': 1.5, 'armor': 1.0,
                                       'weapon': 0.6})
    slots = SLOT_STAT_WEIGHT.get(col, {})

    def weight(item):
        kind = item['kind']
        if kind not in EQUIPMENT:
            return 0.0
        w = kinds.get(kind, 0.3)
        return w * slots.get(item['wear'], 1.0)
    return weight


def signed_value(rng, col, lo, hi):
    if lo < 0 and rng.chance(NEGATIVE_SHARE.get(col, 0.2)):
        return -rng.skewed(-lo, 7 if -lo > 10 else 3)
    return rng.skewed(hi, 7 if hi > 10 else 3)


def set_extremes(rng, rows, col, lo, hi):
    """Makes lo and hi occur, on rows whose value is free."""
    present = [i[col] for i in rows]
    spare = [i for i in rows if not i.is_fixed(col)]
    targets = []
    if lo != 0 and lo not in present:
        targets.append(lo)
    if hi not in present:
        targets.append(hi)
    chosen = rng.sample(spare, len(targets))
    for item, value in zip(chosen, targets):
        item[col] = value


def assign_stats(rng, items):
    for col in STAT_COLUMNS:
        lo, hi, nonzero = NUMERIC_FIGURES[col]
        already = [i for i in items if i[col] != 0]
        candidates = [i for i in items if not i.is_fixed(col) and i[col] == 0]
        chosen = pick(rng, candidates, nonzero - len(already),
                      stat_weight(col))
        for item in chosen:
            if col == 'dam' and item['kind'] == 'weapon':
                item[col] = rng.skewed(10, 4)
            else:
                item[col] = signed_value(rng, col, lo, hi)
        set_extremes(rng, chosen, col, lo, hi)


def assign_ac(rng, items):
    lo, hi, nonzero = NUMERIC_FIGURES['ac']
    armor = [i for i in items if i['kind'] == 'armor']
    fixed = [i for i in armor if i.is_fixed('ac')]
    need = 864 - sum(1 for i in fixed if i['ac'])
    chosen = pick(rng, [i for i in armor if not i.is_fixed('ac')], need,
                  lambda i: 2.0 if i['wear'] in ('body', 'shield') else 1.0)
    for item in chosen:
        if rng.chance(0.02):
            item['ac'] = -rng.randint(1, 3)
        else:
            base = 3 if item['wear'] in ('body', 'shield') else 1
            item['ac'] = min(9, base + rng.skewed(5, 4) - 1)
    set_extremes(rng, chosen, 'ac', lo, hi)
    # One odd item each of kinds other, portal and worn guards its bearer.
    for kind, value in (('other', 1), ('portal', 2), ('worn', 1)):
        pick(rng, [i for i in items if i['kind'] == kind and not i.fixed],
             1)[0]['ac'] = value
    assert sum(1 for i in items if i['ac']) == nonzero


WEIGHT_RANGE = {
    'armor': (2, 40), 'weapon': (2, 35), 'worn': (1, 6), 'light': (1, 10),
    'potion': (1, 2), 'scroll': (1, 1), 'wand': (1, 3), 'staff': (3, 12),
    'container': (2, 60), 'treasure': (1, 8), 'food': (1, 5),
    'tool': (3, 25), 'liquid container': (2, 12), 'key': (1, 1),
    'map': (1, 1), 'boat': (60, 400), 'portal': (1, 1), 'trash': (1, 5),
    'note': (1, 1), 'dice': (1, 1), 'newspaper': (1, 1), 'other': (1, 15),
    '': (1, 30),
}
VALUE_RANGE = {
    'armor': 12000, 'weapon': 15000, 'worn': 12000, 'light': 600,
    'potion': 3000, 'scroll': 2500, 'wand': 8000, 'staff': 12000,
    'container': 900, 'treasure': 30000, 'food': 40, 'tool': 1500,
    'liquid container': 120, 'key': 50, 'map': 400, 'boat': 3000,
    'portal': 1, 'trash': 5, 'note': 5, 'dice': 20, 'newspaper': 5,
    'other': 2500, '': 1500,
}


def assign_weight_value(rng, items):
    for item in items:
        if not item.is_fixed('weight'):
            lo, hi = WEIGHT_RANGE[item['kind']]
            item['weight'] = lo + rng.skewed(hi - lo + 1, 3) - 1
        if not item.is_fixed('value'):
            item['value'] = rng.skewed(VALUE_RANGE[item['kind']], 5)
    # Weightless things: the portals, some lights and odd items.
    lo, hi, nonzero = NUMERIC_FIGURES['weight']
    zero = len(items) - nonzero
    portals = [i for i in items if i['kind'] == 'portal']
    rest = pick(rng, [i for i in items if i['kind'] in ('light', 'other', '',
                                                        'note')
                      and not i.is_fixed('weight')], zero - len(portals))
    for item in portals + rest:
        item['weight'] = 0
    boats = [i for i in items if i['kind'] == 'boat']
    boats[0]['weight'] = hi
    # Worthless things.
    lo, hi, nonzero = NUMERIC_FIGURES['value']
    zero = len(items) - nonzero

    def worthless(item):
        if item.is_fixed('value'):
            return 0.0
        return {'trash': 50.0, 'portal': 50.0, 'note': 20.0,
                'newspaper': 20.0, 'key': 6.0, 'food': 4.0, '': 3.0,
                'other': 1.5, 'light': 1.0, 'container': 1.0,
                'potion': 0.2, 'scroll': 0.2}.get(item['kind'], 0.05)
    for item in pick(rng, items, zero, worthless):
        item['value'] = 0
    pick(rng, [i for i in items if i['kind'] == 'weapon' and not i.fixed
               and i['value']], 1)[0]['value'] = hi


def assign_flags(rng, items):
    empty_weight = {'food': 8.0, 'trash': 20.0, 'key': 6.0, 'note': 10.0,
                    'map': 4.0, 'boat': 4.0, 'container': 2.0,
                    'liquid container': 3.0, '': 2.0, 'light': 1.0,
                    'other': 1.0, 'treasure': 1.0}
    pick(rng, [i for i in items if i['kind'] == 'weapon' and not i.fixed],
         1)[0].fix(flags='hum,dark,magic')
    empty = pick(rng, [i for i in items if not i.is_fixed('flags')],
                 EMPTY_FLAG_ROWS,
                 lambda i: empty_weight.get(i['kind'], 0.05))
    empty_ids = set(id(i) for i in empty)
    rows = [i for i in items if id(i) not in empty_ids
            and not i.is_fixed('flags')]
    sets = {}
    for item in rows:
        sets[id(item)] = []
    remaining = {}
    for flag, n in FLAG_ROWS:
        remaining[flag] = n - sum(1 for i in items if i.is_fixed('flags')
                                  and flag in i['flags'].split(','))

    magical = {'potion': 4.0, 'wand': 4.0, 'staff': 4.0, 'scroll': 4.0,
               'worn': 2.0, 'armor': 1.5, 'weapon': 1.5, 'light': 1.0}
    for item in pick(rng, rows, remaining['magic'],
                     lambda i: magical.get(i['kind'], 0.3)):
        sets[id(item)].append('magic')
    remaining['magic'] = 0
    # Rows without magic need another flag.
    bare = [i for i in rows if not sets[id(i)]]
    others = [f for f, _ in FLAG_ROWS if f != 'magic']
    for item in bare:
        pool = [(f, remaining[f]) for f in others if remaining[f] > 0
                and f not in ('diseased', 'evil', 'lock')]
        flag = rng.weighted(pool)
        sets[id(item)].append(flag)
        remaining[flag] -= 1
    flag_weight = {
        'glow': lambda i: 2.0 if 'magic' in sets[id(i)] else 1.0,
        'hum': lambda i: 2.0 if 'magic' in sets[id(i)] else 1.0,
        '!rent': lambda i: 3.0 if i['kind'] in ('potion', 'key', 'food',
                                                'scroll') else 1.0,
        'curse': lambda i: 2.0 if i['kind'] in ('weapon', 'armor', 'worn')
        else 0.3,
        'diseased': lambda i: 1.0 if i['kind'] == 'food' else 0.0,
        'lock': lambda i: 1.0 if i['kind'] == 'container' else 0.0,
        'evil': lambda i: 1.0 if i['kind'] in ('weapon', 'worn') else 0.0,
    }
    for flag in others:
        base = flag_weight.get(flag, lambda i: 1.0)
        chosen = pick(rng, rows, remaining[flag],
                      lambda i, f=flag, b=base: 0.0 if f in sets[id(i)]
                      else b(i))
        for item in chosen:
            sets[id(item)].append(flag)
        remaining[flag] = 0
    for item in rows:
        flags = sorted(sets[id(item)], key=FLAG_ORDER.index)
        if len(flags) > 1 and rng.chance(0.18):
            rng.shuffle(flags)
        item['flags'] = ','.join(flags)
    for item in empty:
        item['flags'] = ''


def assign_antialignment(rng, items):
    weight = {'weapon': 3.0, 'armor': 2.0, 'worn': 2.5, 'light': 1.0,
              'other': 1.0, 'staff': 1.5, 'wand': 1.0}
    rows = free(items, 'antialignment')
    for value, n in ANTIALIGNMENT_ROWS:
        if not value:
            continue
        n -= sum(1 for i in items if i.is_fixed('antialignment')
                 and i['antialignment'] == value)
        chosen = pick(rng, [i for i in rows if not i['antialignment']], n,
                      lambda i: weight.get(i['kind'], 0.2))
        for item in chosen:
            item['antialignment'] = value


def assign_affects(rng, items):
    eligible = {'worn': 3.0, 'armor': 2.0, 'weapon': 1.5, 'light': 1.0,
                'other': 1.0, 'treasure': 0.5, '': 0.5}
    rows = free(items, 'affects')
    fixed_named = [i for i in items if i.is_fixed('affects')
                   and i['affects'] not in ('NONE', '')]
    n_named = len(items) - AFFECTS_NONE_ROWS - AFFECTS_EMPTY_ROWS
    named = pick(rng, rows, n_named - len(fixed_named),
                 lambda i: eligible.get(i['kind'], 0.0))
    named_ids = set(id(i) for i in named)
    for item in named:
        n = rng.weighted([(1, 70), (2, 20), (3, 7), (4, 3)])
        names = []
        while len(names) < n:
            name = rng.choice(AFFECT_NAMES)
            if name not in names:
                names.append(name)
        item['affects'] = ' '.join(names)
    # Every ability occurs, and the documented combinations do.
    for k, name in enumerate(AFFECT_NAMES):
        named[(k * 7) % len(named)]['affects'] = name
    named[-1]['affects'] = 'Curse Still Blind Sil'
    named[-2]['affects'] = 'FleetFeet FeathFall'
    trailing = pick(rng, [i for i in named if i is not named[-1]
                          and i is not named[-2]],
                    AFFECTS_TRAILING_BLANK_ROWS
                    - sum(1 for i in fixed_named
                          if i['affects'].endswith(' ')))
    for item in trailing:
        item['affects'] += ' '
    trailing[0]['affects'] = 'DetInvis '
    empty = pick(rng, [i for i in rows if id(i) not in named_ids],
                 AFFECTS_EMPTY_ROWS, lambda i: 1.0 if i['kind'] == 'worn'
                 else 0.0)
    for item in empty:
        item['affects'] = ''


def anticlass_text(rng, classes, races, sort_all):
    if sort_all:
        return ','.join(sorted(classes + races))
    cls = sorted(classes, key=CLASSES.index)
    if rng.chance(0.2):
        rng.shuffle(cls)
    return ','.join(cls + races)


def assign_anticlass(rng, items):
    rows = free(items, 'anticlass')
    none_weight = {'potion': 8.0, 'scroll': 8.0, 'food': 10.0, 'key': 10.0,
                   'map': 10.0, 'trash': 10.0, 'note': 10.0, 'dice': 10.0,
                   'newspaper': 10.0, 'boat': 10.0, 'portal': 10.0,
                   'liquid container': 8.0, 'container': 6.0, '': 4.0,
                   'treasure': 6.0, 'other': 3.0, 'light': 2.0, 'tool': 6.0,
                   'wand': 1.5, 'staff': 1.5}
    fixed_none = sum(1 for i in items if i.is_fixed('anticlass')
                     and i['anticlass'] == 'none')
    nones = pick(rng, rows, ANTICLASS_NONE_ROWS + ANTICLASS_UPPER_NONE_ROWS
                 - fixed_none, lambda i: none_weight.get(i['kind'], 0.3))
    for item in nones:
        item['anticlass'] = 'none'
    for item in pick(rng, nones, ANTICLASS_UPPER_NONE_ROWS):
        item['anticlass'] = 'NONE'
    barred = [i for i in rows if not i['anticlass']]
    sets = {}
    for item in barred:
        sets[id(item)] = []
    # How many classes each row bars: many items are for one or two
    # classes only, others keep out one or two.
    total = sum(n for _, n in CLASS_ROWS) - sum(
        sum(1 for e in i['anticlass'].split(',') if e in CLASSES)
        for i in items if i.is_fixed('anticlass'))
    target = {}
    for item in barred:
        target[id(item)] = rng.weighted([(12, 14), (11, 12), (10, 10),
                                         (9, 8), (8, 8), (7, 8), (6, 8),
                                         (5, 7), (4, 7), (3, 7), (2, 6),
                                         (1, 6), (0, 1)])
    scale = total / float(sum(target.values()))
    for key in target:
        target[key] = target[key] * scale
    for cls, n in sorted(CLASS_ROWS, key=lambda cn: -cn[1]):
        n -= sum(1 for i in items if i.is_fixed('anticlass')
                 and cls in i['anticlass'].split(','))

        def weight(item, cls=cls):
            room = target[id(item)] - len(sets[id(item)])
            w = max(room, 0.05)
            w *= w
            align = item['antialignment']
            if cls == 'paladin' and '!good' in align:
                w *= 3.0
            if cls == 'anti-paladin' and '!evil' in align:
                w *= 3.0
            if cls in ('order cleric', 'chaos cleric', 'magic user',
                       'druid') and item['kind'] == 'weapon' and \
                    item['wear'] == 'wield two-handed':
                w *= 2.0
            return w
        for item in pick(rng, barred, n, weight):
            sets[id(item)].append(cls)

    # Races: a few rows bar some, rows that bar no class bar races only,
    # and the longest rows bar so many that they are cut.
    with_races = {}
    for item in barred:
        if not sets[id(item)] or rng.chance(0.2):
            with_races[id(item)] = rng.sample(RACES, rng.randint(1, 6))
    for k, race in enumerate(RACES):
        holder = barred[(k * 37 + 11) % len(barred)]
        races = with_races.setdefault(id(holder), [])
        if race not in races:
            races.append(race)
    for item in barred:
        races = with_races.get(id(item), [])
        item['anticlass'] = anticlass_text(rng, sets[id(item)], races,
                                           rng.chance(0.3))
        assert len(item['anticlass']) < ANTICLASS_LIMIT

    long_rows = sorted(barred, key=lambda i: -len(sets[id(i)]))
    long_rows = pick(rng, long_rows[:200], CUT_ROWS_COMMA + CUT_ROWS_FRAGMENT)
    whole = set(CLASSES + RACES)
    for n, item in enumerate(long_rows):
        want_comma = n < CUT_ROWS_COMMA
        classes = sorted(sets[id(item)], key=CLASSES.index)
        for _ in range(1000):
            races = list(RACES)
            rng.shuffle(races)
            text = ','.join(classes + races)[:ANTICLASS_LIMIT]
            last = text.split(',')[-1]
            if want_comma and text.endswith(','):
                break
            if not want_comma and last and last not in whole:
                break
        else:
            raise RuntimeError('no cut anticlass value found')
        item['anticlass'] = text
