"""The items of the data set: the documented examples and the generated rest.

Each item has its kind, wear, description and database name here; the other
column values are assigned by dataset_columns.  The columns and their order
come from resources/schema.txt, which the program reads too.
"""

from dataset_describe import (
    art, clashes, describe_armor, describe_simple, describe_weapon,
    describe_worn, repeats_words)
from dataset_figures import (
    CLASSES, EMPTY_WEAR_ROWS, KIND_ROWS, RESERVED_ITEM_WORDS,
    RESERVED_WHAT_WORDS, TRADES, WEAPON_DICE_ROWS, WEAR_COMBO_ROWS)
from dataset_rng import pick
from dataset_words import (
    ARMOR_SLOTS, KIND_QUALITIES, METALS, STOPWORDS, TOOLS, TOOL_MATERIALS,
    TYPE_WORDS, WORN_SLOTS)
import db_schema

# The eq columns, in record order.
_EQ = db_schema.read()['eq']
COLUMNS = _EQ.column_names
TEXT_COLUMNS = _EQ.text_columns


def keyword_name(rng, long, noun, extra):
    """Candidate database names for an item described as long, best first.

    Database names are lower-case keyword lists in a few styles: the
    description itself, its words in order, the noun first, the noun first
    and the rest sorted, or the words with a type word added."""
    text = long.lower().replace(',', '').replace('"', '')
    words = [w for w in text.split() if w not in STOPWORDS]
    # A noun of several words ("arm plates") stays together.
    noun_words = [w for w in noun.lower().split() if w not in STOPWORDS]
    head = ' '.join(noun_words)
    rest = list(words)
    for i in range(len(rest) - len(noun_words) + 1):
        if rest[i:i + len(noun_words)] == noun_words:
            del rest[i:i + len(noun_words)]
            break
    else:
        head = noun_words[-1]
        if head in rest:
            rest.remove(head)
    styles = [
        ('desc', 15), ('plain', 33), ('nounfirst', 30), ('sorted', 13),
        ('typed', 9),
    ]
    first = rng.weighted(styles)
    order = [first] + [s for s, _ in styles if s != first]
    out = []
    for style in order:
        if style == 'desc':
            cand = ' '.join(text.split())
        elif style == 'plain':
            cand = ' '.join(words)
        elif style == 'nounfirst':
            cand = ' '.join([head] + rest)
        elif style == 'sorted':
            cand = ' '.join([head] + sorted(rest))
        elif extra in words:
            continue
        else:
            cand = ' '.join(words + [extra])
        if cand and cand not in out:
            out.append(cand)
    return out


class Item:
    __slots__ = ('cols', 'fixed', 'long', 'noun', 'uses_no_dice',
                 'family')

    def __init__(self, name, kind, wear):
        self.cols = {}
        for col in COLUMNS:
            self.cols[col] = '' if col in TEXT_COLUMNS else 0
        self.cols['affects'] = 'NONE'
        self.cols['name'] = name
        self.cols['kind'] = kind
        self.cols['wear'] = wear
        self.fixed = {}      # column -> True when the value may not change
        self.long = None
        self.noun = ''
        self.uses_no_dice = False
        self.family = ''

    def __getitem__(self, col):
        return self.cols[col]

    def __setitem__(self, col, value):
        self.cols[col] = value

    def fix(self, **values):
        for col, value in values.items():
            self.cols[col] = value
            self.fixed[col] = True

    def is_fixed(self, col):
        return col in self.fixed


def fixed_items():
    """The items that the documented examples name, with their values."""
    items = []

    def add(name, kind, wear, long=None, **values):
        item = Item(name, kind, wear)
        item.fix(name=name, kind=kind, wear=wear)
        item.fix(**values)
        item.long = long
        items.append(item)
        return item

    all_classes = ','.join(CLASSES)
    zero_stats = {}
    for col in COLUMNS:
        if col not in TEXT_COLUMNS and col not in ('weight', 'value'):
            zero_stats[col] = 0
    plain = dict(zero_stats, damage='', affects='NONE', spells='',
                 antialignment='')

    # Armor worn on the wrist: damroll +1, strength +2, warriors only.
    add('a battle band', 'armor', 'wrist', None,
        **dict(plain, dam=1, str=2, weight=5, value=20000, flags='glow,magic',
               anticlass=','.join(c for c in CLASSES if c != 'warrior')))
    add('a black mithril stiletto', 'weapon', 'wield',
        'a black mithril stiletto',
        **dict(plain, damage='3D1', dam=3, dex=2, weight=3, value=15000,
               affects='DetInvis', antialignment='!good,!neutral',
               flags='dark,invisible,magic',
               anticlass='artificer,barbarian,chaos cleric,druid,magic user,'
                         'monk,order cleric,paladin,ranger,warrior'))
    add('accursed sword greatsword fireblade', 'weapon', 'wield two-handed',
        'the accursed greatsword Fireblade',
        **dict(plain, damage='3D5', dam=3, pfire=11, pwater=-3,
               spells='firebolt', perc_cast=5, castlevel=20,
               antialignment='!evil,!neutral',
               anticlass=','.join(c for c in CLASSES if c not in
                                  ('anti-paladin', 'paladin', 'warrior'))))
    add('black laced boots', 'armor', 'feet', 'a pair of black laced boots',
        **dict(plain, ac=2, hit=2, cha=2, affects='Sneak', flags='magic',
               anticlass='centaur,barbarian,half giant,minotaur,monkeon,'
                         'order cleric,paladin,ogier'))
    add('black murky potion', 'potion', 'take', 'a black murky potion',
        **dict(plain, spells='strength, free action', castlevel=15,
               flags='magic,!rent', anticlass='none'))
    add('bone wand', 'wand', 'hold', 'a bone wand',
        **dict(plain, charges=15, castlevel=15, spells='energy drain',
               anticlass='anti-paladin,barbarian,elf,paladin,ranger,thief,'
                         'warrior'))
    add("adamantine trapper's claw trap", 'tool', 'hold',
        "an adamantine trapper's claw trap",
        **dict(plain, perc_cast=6, spells='Trapper', charges=100,
               anticlass='none'))
    add('amulet engraved sunburst', 'worn', 'neck',
        'an amulet engraved with a sunburst',
        **dict(plain, affects='Infra ', anticlass='barbarian'))
    add("a'dam adam collar", 'worn', 'neck', "an a'dam collar",
        **dict(plain, anticlass=all_classes))
    add('abacus oak small silver device', 'other', 'hold',
        'a small abacus of oak and silver',
        **dict(plain, dam=1, mana=5, anticlass='barbarian,monk'))
    # An arrow that carries its spell rather than casting it on a hit.
    add('arrows barbed acid', 'weapon', 'projectile',
        'a quiver of acid-barbed arrows',
        **dict(plain, damage='2D4', castlevel=10, spells='acid arrow',
               anticlass='none'))
    # Items that the examples find by name; their values are free.
    add("a'dam adam bracelet", 'worn', 'wrist', "an a'dam bracelet")
    add('yeti fur boots', 'armor', 'feet', 'a pair of yeti fur boots')
    add('yeti skin robe thick', 'armor', 'body', 'a thick robe of yeti skin')
    add('yeti white pelt', 'armor', 'about', 'a white yeti pelt')
    add('zodiac rod', 'staff', 'hold', 'the Zodiac Rod')
    add('cloak black balrog skin', 'armor', 'about',
        'a black cloak of balrog skin')
    add('ring gold serpent', 'worn', 'finger', 'a gold serpent ring')
    add('poncho green silver scale mail', 'armor', 'body',
        'a green and silver, scale mail poncho')
    add('plain boots', 'armor', 'feet', 'a pair of plain boots')
    add('scroll ysafg', 'scroll', 'take', 'a scroll which reads "ysafg"')
    add('balrog whip flaming', 'weapon', 'wield', 'a flaming balrog whip')
    add('a mantle of bear fur', 'armor', 'about', 'a mantle of bear fur')
    return items


def generate_items(rng):
    items = fixed_items()
    taken = {}
    for item in items:
        taken[item['name'].lower()] = item
    longs = {}
    for item in items:
        if item.long:
            longs[item.long] = item

    def add_item(kind, wear, long, noun, family=''):
        if clashes(long, RESERVED_ITEM_WORDS + RESERVED_WHAT_WORDS):
            return None
        if repeats_words(long):
            return None
        if long in longs:
            return None
        for name in keyword_name(rng, long, noun, TYPE_WORDS[kind]):
            if name not in taken and len(name) <= 60:
                item = Item(name, kind, wear)
                item.long = long
                item.noun = noun
                item.family = family
                taken[name] = item
                longs[long] = item
                items.append(item)
                return item
        return None

    def add_twin(kind, wear=None):
        """A second database entry that the game describes the same way."""
        pool = [i for i in items if i['kind'] == kind and i.long
                and not i.fixed and i.family != 'twin'
                and not i.uses_no_dice and wear in (None, i['wear'])]
        if not pool:
            return None
        base = rng.choice(pool)
        for name in keyword_name(rng, base.long, base.noun, TYPE_WORDS[kind]):
            if name not in taken:
                item = Item(name, kind, base['wear'])
                item.long = base.long
                item.noun = base.noun
                item.family = 'twin'
                base.family = 'twin'
                item.uses_no_dice = base.uses_no_dice
                taken[name] = item
                items.append(item)
                return item
        return None

    counts = {}
    for item in items:
        counts[item['kind']] = counts.get(item['kind'], 0) + 1

    # Weapons: wear combinations first, so that their row counts come out.
    weapon_wears = []
    fixed_wears = {}
    for item in items:
        if item['kind'] == 'weapon':
            fixed_wears[item['wear']] = fixed_wears.get(item['wear'], 0) + 1
    for wear, n in WEAR_COMBO_ROWS:
        weapon_wears += [wear] * (n - fixed_wears.get(wear, 0))
    weapon_total = dict(KIND_ROWS)['weapon']
    n_wield = weapon_total - counts['weapon'] - len(weapon_wears)
    no_dice = weapon_total - WEAPON_DICE_ROWS
    weapon_wears += ['wield'] * n_wield
    for i, wear in enumerate(weapon_wears):
        while True:
            bare = i >= len(weapon_wears) - no_dice
            if not bare and rng.chance(0.012):
                if add_twin('weapon', wear) is not None:
                    break
                continue
            long, noun = describe_weapon(rng, wear, bare)
            item = add_item('weapon', wear, long, noun)
            if item is not None:
                item.uses_no_dice = bare
                break

    def fill(kind, describe):
        need = dict(KIND_ROWS)[kind] - counts.get(kind, 0)
        made = 0
        while made < need:
            if kind in ('armor', 'worn') and rng.chance(0.015):
                if add_twin(kind) is not None:
                    made += 1
                continue
            long, noun, wear = describe()
            if add_item(kind, wear, long, noun) is not None:
                made += 1

    def armor():
        slot = rng.weighted(ARMOR_SLOTS)
        long, noun = describe_armor(rng, slot)
        return long, noun, slot

    def worn():
        slot = rng.weighted(WORN_SLOTS)
        long, noun = describe_worn(rng, slot)
        return long, noun, slot

    def simple(kind, wears):
        def make():
            long, noun = describe_simple(rng, kind)
            return long, noun, rng.weighted(wears)
        return make

    fill('armor', armor)
    fill('worn', worn)
    fill('light', simple('light', [('hold', 6), ('take', 4)]))
    fill('potion', simple('potion', [('take', 1)]))
    fill('other', simple('other', [('hold', 5), ('take', 5)]))
    fill('', simple('', [('take', 8), ('hold', 2)]))
    fill('container', simple('container', [('take', 8), ('about', 1),
                                           ('hold', 1)]))
    fill('wand', simple('wand', [('hold', 1)]))
    fill('treasure', simple('treasure', [('take', 1)]))
    fill('scroll', simple('scroll', [('take', 4), ('hold', 1)]))
    fill('food', simple('food', [('take', 1)]))
    fill('staff', simple('staff', [('hold', 1)]))
    fill('liquid container', simple('liquid container', [('take', 2),
                                                         ('hold', 1)]))
    fill('key', simple('key', [('take', 1)]))
    fill('map', simple('map', [('take', 2), ('hold', 1)]))
    fill('boat', simple('boat', [('take', 1)]))
    fill('portal', simple('portal', [('', 1)]))
    fill('trash', simple('trash', [('take', 1)]))
    fill('note', simple('note', [('take', 1)]))
    fill('dice', simple('dice', [('take', 1)]))
    fill('newspaper', simple('newspaper', [('take', 1)]))

    # Tools: every trade, the fixed trapper's trap included.
    need = dict(KIND_ROWS)['tool'] - counts.get('tool', 0)
    trades = list(TRADES)
    while need > 0:
        trade = trades[need % len(trades)]
        noun = rng.choice(TOOLS[trade])
        q = rng.choice(KIND_QUALITIES['tool'])
        mat = rng.choice(TOOL_MATERIALS.get(noun, METALS[:8]))
        long = art(q) + ' %s %s %s' % (q, mat, noun)
        item = add_item('tool', rng.choice(['hold', 'take']), long, noun)
        if item is not None:
            item['spells'] = trade
            need -= 1

    # A talisman worn at the neck that can also be held up.
    talisman = pick(rng, [i for i in items if i['kind'] == 'worn' and
                          i['wear'] == 'neck' and not i.fixed and
                          i.noun in ('talisman', 'amulet', 'medallion')], 1)[0]
    talisman['wear'] = 'neck hold'
    # Odd things lying about that cannot be picked up have no wear at all.
    no_wear = EMPTY_WEAR_ROWS - sum(1 for i in items if i['wear'] == '')
    for item in pick(rng, [i for i in items if i['kind'] == '' and
                           not i.fixed], no_wear):
        item['wear'] = ''
    return items
