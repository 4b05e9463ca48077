"""The namemap and pops tables: item descriptions and who carries them."""

from dataset_describe import (
    art, clashes, describe_armor, describe_simple, describe_weapon,
    describe_worn, proper_name, repeats_words, with_article)
from dataset_figures import (
    NAMEMAP_ROWS, POPS_ROWS, RESERVED_WHAT_WORDS, RESERVED_WHO_WORDS)
from dataset_rng import pick
from dataset_words import (
    ARMOR_SLOTS, BEINGS, CREATURE_ADJECTIVES, CREATURE_TITLES, EPITHETS,
    HONORIFICS, PLACES, PROFESSIONS, TRIBES, WORN_SLOTS)

SECOND_NAME_ROWS = 45


def variant_description(long):
    """Another way the game shows the same item."""
    if long.startswith('a pair of '):
        return 'some ' + long[len('a pair of '):]
    if long.startswith('a ') or long.startswith('an '):
        return 'the ' + long.split(' ', 1)[1]
    if long.startswith('the '):
        rest = long[4:]
        return with_article(rest)
    return None


def build_namemap(rng, items):
    longs = set(i.long for i in items if i.long)
    rows = []
    mapped = []
    for item in items:
        if item.long and (item.fixed or item.family == 'twin'):
            mapped.append(item)
    # Items with a second description.
    seconds = []
    for item in items:
        if item.fixed or item.family == 'twin' or not item.long:
            continue
        alt = variant_description(item.long)
        if alt and alt not in longs and not clashes(alt, RESERVED_WHAT_WORDS):
            seconds.append((item, alt))
    seconds = pick(rng, seconds, SECOND_NAME_ROWS)
    second_ids = set(id(i) for i, _ in seconds)
    # Everything else is mapped until the row count is reached.
    need = NAMEMAP_ROWS - len(mapped) - 2 * len(seconds)
    rest = [i for i in items if i.long and id(i) not in second_ids
            and not i.fixed and i.family != 'twin']
    weight = {'weapon': 3.0, 'armor': 3.0, 'worn': 3.0, 'light': 2.0,
              'potion': 2.0, 'scroll': 2.0, 'wand': 2.0, 'staff': 2.0}
    mapped += pick(rng, rest, need, lambda i: weight.get(i['kind'], 1.0))
    for item in mapped:
        rows.append((item['name'], item.long))
    for item, alt in seconds:
        rows.append((item['name'], item.long))
        rows.append((item['name'], alt))
    rows.sort(key=lambda r: (r[0].lower(), r[0], r[1]))
    return rows


def creature_name(rng):
    form = rng.weighted([(0, 40), (1, 14), (2, 14), (3, 10), (4, 8),
                         (5, 8), (6, 6)])
    adj = rng.choice(CREATURE_ADJECTIVES)
    being = rng.choice(BEINGS)
    if form == 0:
        if rng.chance(0.35):
            adj2 = rng.choice(CREATURE_ADJECTIVES)
            if adj2 != adj:
                adj = adj + ' ' + adj2
        return art(adj) + ' %s %s' % (adj, being)
    if form == 1:
        return with_article(being)
    if form == 2:
        return 'the %s %s' % (rng.choice(TRIBES), rng.choice(CREATURE_TITLES))
    if form == 3:
        return '%s %s' % (proper_name(rng), rng.choice(EPITHETS))
    if form == 4:
        return '%s %s' % (rng.choice(HONORIFICS), proper_name(rng))
    if form == 5:
        return '%s, the %s' % (proper_name(rng), rng.choice(PROFESSIONS))
    return 'the %s of %s' % (rng.choice(CREATURE_TITLES),
                             rng.choice(PLACES))


def build_pops(rng, items, namemap):
    mapped_longs = []
    seen = set()
    for _, long in namemap:
        if long not in seen:
            seen.add(long)
            mapped_longs.append(long)
    kind_of = {}
    for item in items:
        if item.long:
            kind_of.setdefault(item.long, item['kind'])
    reserved = set(['the Zodiac Rod', 'a gold serpent ring'])
    pool = [l for l in mapped_longs if l not in reserved]
    weight = {'weapon': 3.0, 'armor': 3.0, 'worn': 3.0, 'light': 1.5,
              'potion': 1.5, 'scroll': 1.0, 'other': 1.0, 'wand': 1.0,
              'staff': 1.0, 'container': 1.0, 'food': 1.0, 'treasure': 1.5}
    pool_weights = [(l, weight.get(kind_of.get(l, ''), 0.5)) for l in pool]
    common = [l for l, _ in pool_weights[::7]][:300]

    # Things creatures carry that have no namemap entry.
    unmapped = []
    known = set(mapped_longs) | set(i.long for i in items if i.long)
    while len(unmapped) < 130:
        kind = rng.weighted([('armor', 4), ('weapon', 3), ('worn', 3),
                             ('food', 1), ('treasure', 1), ('key', 1)])
        if kind == 'armor':
            long, _ = describe_armor(rng, rng.weighted(ARMOR_SLOTS))
        elif kind == 'weapon':
            long, _ = describe_weapon(rng, 'wield')
        elif kind == 'worn':
            long, _ = describe_worn(rng, rng.weighted(WORN_SLOTS))
        else:
            long, _ = describe_simple(rng, kind)
        if long not in known and not clashes(long, RESERVED_WHAT_WORDS) \
                and not repeats_words(long):
            known.add(long)
            unmapped.append(long)
    unmapped.append('a scroll which reads "qaxol"')
    unmapped.append('a letter sealed with "K" in wax')

    def loot():
        x = rng.random()
        if x < 0.06:
            return rng.choice(unmapped)
        if x < 0.35:
            return rng.choice(common)
        return rng.weighted(pool_weights)

    groups = []     # (who, [what, ...]) in file order
    groups.append(("Bar'adin the Dragon", ['the Zodiac Rod']))
    groups.append(('a bard', ['a green and silver, scale mail poncho',
                              'a pair of plain boots']))
    groups.append(('a balrog demon', ['a black cloak of balrog skin',
                                      'a flaming balrog whip']))
    groups.append(('the balrog doomlord', ['a flaming balrog whip',
                                           'a black cloak of balrog skin',
                                           loot()]))
    groups.append(('The Polar Bear', ['a mantle of bear fur']))
    groups.append(('the Polar Bear', ['a mantle of bear fur', loot()]))
    groups.append(('a yeti', ['a white yeti pelt']))
    groups.append(('the yeti matriarch', ['a thick robe of yeti skin',
                                          'a pair of yeti fur boots']))
    groups.append(('a wandering scribe', ['a scroll which reads "ysafg"',
                                          'a scroll which reads "qaxol"']))
    groups.append(('an old slave trader', ["an a'dam collar",
                                           "an a'dam bracelet"]))
    serpent_bearers = ['the serpent cult priestess', 'a serpent cultist',
                       'a fanatical serpent cultist', 'the cult matriarch',
                       'a cult enforcer', 'a temple acolyte',
                       'the keeper of the serpent shrine']
    for who in serpent_bearers:
        groups.append((who, ['a gold serpent ring', loot()]))
    special = len(groups)

    whos = set(g[0].lower() for g in groups)
    rows = sum(len(set(g[1])) for g in groups)
    while rows < POPS_ROWS:
        who = creature_name(rng)
        if who.lower() in whos or clashes(who, RESERVED_WHO_WORDS):
            continue
        whos.add(who.lower())
        n = min(rng.weighted([(1, 30), (2, 26), (3, 20), (4, 12), (5, 7),
                              (6, 5)]), POPS_ROWS - rows)
        carried = []
        while len(carried) < n:
            what = loot()
            if what not in carried:
                carried.append(what)
        groups.append((who, carried))
        rows += n
    # The named creatures live among the others, in zones of their own.
    specials = groups[:special]
    others = groups[special:]
    out = list(others)
    step = len(others) // (len(specials) + 1)
    for k, group in enumerate(specials):
        out.insert((k + 1) * step + k, group)
    pops = []
    seen = set()
    for who, carried in out:
        for what in carried:
            if (who, what) not in seen:
                seen.add((who, what))
                pops.append((who, what))
    return pops
