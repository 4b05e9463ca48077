#!/usr/bin/env python3
"""Generates the embedded equipment data set, resources/eqdata.dat.

The output is fully determined by SEED: the generator uses its own PRNG
(splitmix64, so no dependence on the Python release), never iterates a set
and never looks at the clock.  Every item, description and creature is made
up here from generic fantasy vocabulary.

The file holds NUL-terminated records: the eq rows, "NAMEMAP", the namemap
rows, "POPS", the pops rows and "END".  Values are written as an SQL VALUES
list (comma and one blank between values, strings in single quotes with
inner quotes doubled, integers bare).

Usage: gen_dataset.py [OUTPUT]   (default: resources/eqdata.dat of the repo)
"""

import math
import os
import sys

SEED = 0x0D1DED0D5EED

COLUMNS = [
    'name', 'damage', 'dam', 'hit', 'armor', 'ac', 'kind', 'wear', 'weight',
    'value', 'hp', 'mana', 'age', 'str', 'con', 'wis', 'int', 'cha', 'dex',
    'pearth', 'pair', 'pfire', 'pwater', 'pspirit', 'mearth', 'mair', 'mfire',
    'mwater', 'mspirit', 'moves', 'charges', 'castlevel', 'affects', 'spells',
    'perc_cast', 'antialignment', 'flags', 'anticlass'
]
TEXT_COLUMNS = ('name', 'damage', 'kind', 'wear', 'affects', 'spells',
                'antialignment', 'flags', 'anticlass')

# ---------------------------------------------------------------------------
# Target figures of the data set.

EQ_ROWS, NAMEMAP_ROWS, POPS_ROWS = 2761, 2471, 2804

KIND_ROWS = [
    ('armor', 1024), ('weapon', 657), ('worn', 418), ('light', 88),
    ('potion', 83), ('other', 80), ('', 75), ('container', 71), ('wand', 64),
    ('treasure', 36), ('scroll', 30), ('food', 28), ('tool', 25),
    ('staff', 21), ('liquid container', 14), ('key', 13), ('map', 13),
    ('boat', 9), ('portal', 5), ('trash', 3), ('note', 2), ('dice', 1),
    ('newspaper', 1),
]

# column: (smallest, largest, rows not zero)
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

FLAG_ROWS = [
    ('magic', 1974), ('glow', 497), ('nobits', 457), ('hum', 215),
    ('dark', 187), ('!rent', 163), ('!donate', 110), ('curse', 54),
    ('invisible', 51), ('bless', 37), ('!invis', 26), ('evil', 2),
    ('lock', 2), ('diseased', 1),
]
EMPTY_FLAG_ROWS = 83
# The order most values keep; some rows shuffle it.
FLAG_ORDER = ['glow', 'hum', 'dark', 'lock', 'evil', 'invisible', 'magic',
              'nobits', '!donate', 'bless', '!invis', '!rent', 'curse',
              'diseased']

ANTIALIGNMENT_ROWS = [
    ('', 1917), ('!good', 211), ('!evil', 139), ('!neutral', 24),
    ('!good,!neutral', 249), ('!evil,!neutral', 214), ('!evil,!good', 4),
    ('!good,!evil', 3),
]

AFFECTS_NONE_ROWS, AFFECTS_TRAILING_BLANK_ROWS, AFFECTS_EMPTY_ROWS = 2162, 69, 1
AFFECT_NAMES = [
    'Absorbtion', 'Artifact', 'Barkskin', 'Blind', 'BreatheWater',
    'CloakDark', 'Curse', 'DSight', 'Dark', 'DeathDoor', 'Des', 'DetEvil',
    'DetGood', 'DetInvis', 'DetMagic', 'DetTrap', 'EndureElement', 'FShield',
    'Faerie', 'Fear', 'FeathFall', 'Flamegloss', 'FleetFeet', 'FreeAct',
    'Ghost', 'HalfSanc', 'Haste', 'Hide', 'Infra', 'Invis', 'KnowAlign',
    'Light', 'MoveSil', 'NoPoison', 'NoSteal', 'NoSummon', 'Poison',
    'ProtEvil', 'ProtGood', 'Sanc', 'SenseLife', 'Sil', 'Slow', 'Sneak',
    'Still', 'Stoneskin', 'Sust', 'Tongues', 'Tread', 'VShroud',
    'Vorpalize', 'WallThorn', 'Watwalk',
]

SPELLS_EMPTY_ROWS = 2262
SPELL_NAMES = [
    'acid arrow', 'aid', 'anchor', 'armor', 'balefire', 'barkskin',
    'black mantle', 'bless', 'blindness', 'breathe water', 'burning hands',
    'call lightning', 'chill touch', 'color spray', 'confusion',
    'control undead', 'control weather', 'create darkness', 'create food',
    'create light', 'creeping doom', 'cure blind', 'cure critic',
    'cure disease', 'cure light', 'cure serious', 'curse', 'desecrate',
    'despair', 'detect good', 'detect invisibility', 'detect magic',
    'detect poison', 'detect traps', 'dispel evil', 'dispel good',
    'dispel magic', 'drain essence', 'earthquake', 'enchant armor',
    'endure element', 'energy drain', 'enfeeblement', 'faerie fire',
    'featherfall', 'fire breath', 'fireball', 'firebolt', 'fireshield',
    'flamestrike', 'fleetfeet', 'free action', 'gate', 'gust of wind', 'harm',
    'haste', 'heal critical', 'heal light', 'heal serious', 'hold monster',
    'hold person', 'hold undead', 'icelance', 'icestorm', 'identify',
    'infravision', 'invisibility', 'life leech', 'lightning bolt',
    'lords light', 'magic missile', 'poison', 'protection from evil',
    'protection from good', 'ravage', 'remove curse', 'remove poison', 'roar',
    'sanctuary', 'sandstorm', 'sense life', 'shield', 'shocking grasp',
    'silence', 'sleep', 'slow', 'smite', 'soul shatter', 'spook', 'starshine',
    'still', 'stoneskin', 'strength', 'sunray', 'sustain', 'teleport major',
    'tongues', 'vampiric touch', 'vengeance shroud', 'vigorize critical',
    'vigorize light', 'vigorize serious', 'wall of thorns', 'war chant',
    'waterwalk', 'word of recall',
]
TRADES = ['Collier', 'Fisherman', 'Gemologist', 'Herbalist', 'Miner',
          'StoneCutter', 'Trapper', 'Woodcutter']

# Spell families by the items that carry them.
ATTACK_SPELLS = [
    'acid arrow', 'balefire', 'blindness', 'burning hands', 'call lightning',
    'chill touch', 'color spray', 'confusion', 'creeping doom', 'curse',
    'desecrate', 'despair', 'dispel evil', 'dispel good', 'drain essence',
    'earthquake', 'energy drain', 'enfeeblement', 'faerie fire',
    'fire breath', 'fireball', 'firebolt', 'flamestrike', 'gust of wind',
    'harm', 'hold monster', 'hold person', 'hold undead', 'icelance',
    'icestorm', 'life leech', 'lightning bolt', 'magic missile', 'poison',
    'ravage', 'roar', 'sandstorm', 'shocking grasp', 'silence', 'sleep',
    'slow', 'smite', 'soul shatter', 'spook', 'starshine', 'still', 'sunray',
    'vampiric touch', 'wall of thorns',
]
POTION_SPELLS = [
    'aid', 'armor', 'barkskin', 'bless', 'breathe water', 'cure blind',
    'cure critic', 'cure disease', 'cure light', 'cure serious',
    'detect good', 'detect invisibility', 'detect magic', 'detect poison',
    'detect traps', 'endure element', 'featherfall', 'fireshield',
    'fleetfeet', 'free action', 'haste', 'heal critical', 'heal light',
    'heal serious', 'infravision', 'invisibility', 'lords light',
    'protection from evil', 'protection from good', 'remove curse',
    'remove poison', 'sanctuary', 'sense life', 'shield', 'stoneskin',
    'strength', 'sustain', 'tongues', 'vigorize critical', 'vigorize light',
    'vigorize serious', 'waterwalk', 'word of recall', 'poison', 'sleep',
    'blindness', 'black mantle', 'war chant', 'vengeance shroud',
]
SCROLL_SPELLS = [
    'identify', 'word of recall', 'teleport major', 'enchant armor',
    'remove curse', 'bless', 'armor', 'fireball', 'lightning bolt',
    'magic missile', 'sanctuary', 'create food', 'create light',
    'create darkness', 'detect magic', 'gate', 'control weather',
    'control undead', 'anchor', 'dispel magic', 'sense life', 'tongues',
    'protection from evil', 'protection from good', 'cure light', 'heal light',
]
WORN_SPELLS = [
    'armor', 'bless', 'sanctuary', 'fireshield', 'invisibility', 'haste',
    'cure light', 'cure serious', 'create light', 'detect invisibility',
    'stoneskin', 'barkskin', 'word of recall', 'teleport major', 'shield',
    'fleetfeet', 'featherfall', 'waterwalk', 'lords light', 'sustain',
    'vengeance shroud', 'black mantle', 'infravision', 'dispel magic',
]

CLASS_ROWS = [
    ('anti-paladin', 869), ('artificer', 1226), ('barbarian', 1873),
    ('bard', 1183), ('chaos cleric', 1244), ('druid', 1307),
    ('magic user', 1355), ('monk', 1671), ('order cleric', 1321),
    ('paladin', 939), ('ranger', 858), ('thief', 1284), ('warrior', 807),
]
CLASSES = [c for c, _ in CLASS_ROWS]
RACES = [
    'animal', 'aracoix', 'centaur', 'dragon', 'dwarf', 'earth dragon', 'elf',
    'feral', 'fire dragon', 'frost dragon', 'ghost', 'half giant', 'human',
    'lich', 'minotaur', 'monkeon', 'ogier', 'raven', 'satyr', 'serpent',
    'shade', 'sidhe', 'steed', 'storm dragon', 'sylvan', 'tiger', 'undead',
    'untamed', 'vampire', 'voadkyn', 'wolf', 'wraith', 'zombie lord',
]
ANTICLASS_NONE_ROWS, ANTICLASS_UPPER_NONE_ROWS = 440, 10
ANTICLASS_LIMIT = 255
CUT_ROWS_COMMA, CUT_ROWS_FRAGMENT = 4, 11

# Counts of the spell columns by kind (see assign_spell_columns).
WEAPON_SPELL_ROWS, WEAPON_PERC_ROWS, WEAPON_NEGATIVE_PERC_ROWS = 257, 241, 4
WEAPON_DICE_ROWS = 652
OTHER_SPELL_ROWS = 40       # armor, worn and light items that cast a spell

WEAR_COMBO_ROWS = [
    ('wield two-handed', 214), ('wield hold', 91),
    ('wield launcher two-handed', 17), ('projectile', 19),
    ('launcher two-handed', 3), ('wield hold launcher', 2),
    ('wield launcher', 2), ('hands wield two-handed', 1), ('launcher', 2),
]
EMPTY_WEAR_ROWS = 8

# Names that the query examples depend on: a search for these substrings
# must find exactly the rows planted for it, so nothing else may contain them.
RESERVED_ITEM_WORDS = ['yeti', "a'dam"]
RESERVED_WHAT_WORDS = ['zodiac', 'gold serpent']
RESERVED_WHO_WORDS = ['a bard', 'balrog', 'polar bear', "bar'adin"]


# ---------------------------------------------------------------------------
# Deterministic random numbers.

class Rng:
    """splitmix64; only integer and float arithmetic, identical everywhere."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def random(self):
        return (self.next64() >> 11) / float(1 << 53)

    def below(self, n):
        return (self.next64() * n) >> 64

    def randint(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def chance(self, p):
        return self.random() < p

    def choice(self, seq):
        return seq[self.below(len(seq))]

    def weighted(self, pairs):
        total = sum(w for _, w in pairs)
        x = self.random() * total
        for value, w in pairs:
            x -= w
            if x < 0:
                return value
        return pairs[-1][0]

    def shuffle(self, seq):
        for i in range(len(seq) - 1, 0, -1):
            j = self.below(i + 1)
            seq[i], seq[j] = seq[j], seq[i]

    def sample(self, seq, k):
        pool = list(seq)
        self.shuffle(pool)
        return pool[:k]

    def skewed(self, top, halves):
        """An integer in 1..top, small values more likely: u ** (halves/2).

        Built from products and one square root, which IEEE arithmetic
        rounds exactly, so the result does not depend on the C library."""
        u = self.random()
        x = math.sqrt(u) if halves % 2 else 1.0
        for _ in range(halves // 2):
            x *= u
        return 1 + int((top - 1) * x + 0.5)


def pick(rng, rows, n, weight=None):
    """Chooses n of rows, preferring heavier ones; rows of weight 0 never.

    The result keeps the order of rows, so it does not depend on ties."""
    if n <= 0:
        return []
    keyed = []
    for i, row in enumerate(rows):
        w = 1.0 if weight is None else weight(row)
        u = rng.random()
        if w > 0:
            keyed.append(((u + 1e-12) / w, i))
    if len(keyed) < n:
        raise ValueError('cannot pick %d of %d rows' % (n, len(keyed)))
    keyed.sort()
    chosen = sorted(i for _, i in keyed[:n])
    return [rows[i] for i in chosen]


# ---------------------------------------------------------------------------
# Vocabulary for descriptions and names.

COLORS = [
    'black', 'white', 'red', 'crimson', 'scarlet', 'blue', 'azure', 'green',
    'emerald', 'grey', 'silvery', 'golden', 'brown', 'dark', 'pale', 'violet',
    'purple', 'amber', 'jet-black', 'blood-red', 'sea-green', 'sky-blue',
    'midnight-blue', 'rust-red', 'bone-white', 'ash-grey', 'dusky',
    'shimmering', 'smoky', 'mottled', 'striped', 'russet', 'ochre', 'teal',
]
METALS = [
    'iron', 'steel', 'bronze', 'copper', 'silver', 'gold', 'mithril',
    'adamantine', 'black iron', 'cold iron', 'electrum', 'platinum', 'brass',
    'pewter', 'star-forged', 'meteoric',
]
STUFFS = [
    'oak', 'ash', 'yew', 'ebony', 'bone', 'ivory', 'obsidian', 'jade',
    'crystal', 'glass', 'granite', 'coral', 'amber', 'onyx', 'marble', 'horn',
    'chitin', 'driftwood', 'willow', 'soapstone', 'basalt',
]
CLOTHS = ['leather', 'hide', 'silk', 'wool', 'linen', 'velvet', 'fur',
          'felt', 'canvas', 'studded leather', 'cured hide', 'hemp']
# Adjectives by what they can describe.
HARD_QUALITIES = [
    'old', 'rusty', 'battered', 'fine', 'ornate', 'engraved', 'heavy',
    'light', 'small', 'large', 'ancient', 'worn', 'polished', 'gleaming',
    'tarnished', 'spiked', 'studded', 'runed', 'crude', 'simple', 'elegant',
    'sturdy', 'cracked', 'dented', 'massive', 'bulky', 'blackened', 'charred',
    'frost-rimed', 'glowing', 'humming', 'dull', 'plain', 'rough', 'gilded',
    'filigreed', 'hammered', 'burnished', 'pitted', 'jeweled', 'fluted',
    'scorched', 'dwarven', 'elven', 'knightly', 'ceremonial',
]
BLADE_QUALITIES = [
    'old', 'rusty', 'battered', 'fine', 'ornate', 'engraved', 'jagged',
    'heavy', 'light', 'ancient', 'polished', 'gleaming', 'tarnished',
    'runed', 'twisted', 'crude', 'simple', 'elegant', 'notched', 'balanced',
    'wicked', 'cruel', 'sleek', 'massive', 'blackened', 'charred',
    'frost-rimed', 'glowing', 'humming', 'dull', 'barbed', 'serrated',
    'hooked', 'curved', 'broad', 'slender', 'weighted', 'gilded', 'keen',
    'chipped', 'bloodstained', 'dwarven', 'elven', 'orcish', 'jeweled',
]
SOFT_QUALITIES = [
    'old', 'fine', 'thick', 'thin', 'worn', 'padded', 'quilted',
    'embroidered', 'tattered', 'frayed', 'stained', 'laced', 'braided',
    'beaded', 'simple', 'plain', 'elegant', 'heavy', 'light', 'soft',
    'rough', 'patched', 'fur-lined', 'threadbare', 'dyed', 'woven',
    'tasseled', 'ragged', 'supple', 'oiled', 'elven',
]
THING_QUALITIES = [
    'old', 'small', 'large', 'fine', 'ornate', 'engraved', 'polished',
    'cracked', 'carved', 'simple', 'plain', 'ancient', 'heavy', 'tiny',
    'worn', 'glowing', 'humming', 'tarnished', 'gilded', 'dusty', 'chipped',
    'strange', 'curious', 'delicate', 'battered', 'painted', 'crude',
]
KIND_QUALITIES = {
    'food': ['fresh', 'stale', 'mouldy', 'juicy', 'dried', 'smoked', 'ripe',
             'large', 'small', 'salted', 'tasty', 'warm', 'crusty', 'spiced'],
    'treasure': ['flawless', 'cloudy', 'uncut', 'polished', 'large', 'small',
                 'glittering', 'cracked', 'rough-cut', 'tiny', 'perfect',
                 'brilliant', 'dull'],
    'light': ['flickering', 'smoky', 'bright', 'dim', 'old', 'sputtering',
              'small', 'large', 'glowing', 'battered', 'brass-bound',
              'everburning', 'shaded'],
    'liquid container': ['old', 'battered', 'small', 'large', 'stoppered',
                         'dented', 'cracked', 'leaky', 'sealed', 'empty',
                         'worn'],
    'key': ['old', 'rusty', 'small', 'large', 'ornate', 'bent', 'heavy',
            'tiny', 'notched', 'worn', 'polished'],
    'map': ['tattered', 'faded', 'old', 'detailed', 'crude', 'stained',
            'crumpled', 'torn', 'yellowed'],
    'boat': ['small', 'sturdy', 'leaky', 'old', 'narrow', 'light', 'battered',
             'painted', 'tarred', 'swift'],
    'trash': ['old', 'dirty', 'smelly', 'useless', 'filthy'],
    'note': ['crumpled', 'folded', 'stained', 'scrawled', 'torn', 'sealed'],
    'scroll': ['old', 'yellowed', 'crumpled', 'tattered', 'faded', 'sealed',
               'brittle', 'torn', 'singed', 'waxed'],
    'wand': ['fine', 'ornate', 'engraved', 'polished', 'runed', 'twisted',
             'gnarled', 'carved', 'slender', 'crooked', 'cracked', 'smooth',
             'glowing', 'humming', 'short', 'charred'],
    'container': ['old', 'small', 'large', 'battered', 'sturdy', 'worn',
                  'patched', 'stained', 'heavy', 'light', 'studded',
                  'padded', 'iron-bound', 'oiled'],
    'tool': ['old', 'sturdy', 'worn', 'fine', 'heavy', 'light', 'simple',
             'well-used', 'sharp', 'dull', 'masterwork', 'crude', 'notched'],
}
WOODS = ['oak', 'ash', 'yew', 'ebony', 'willow', 'hickory', 'ironwood',
         'driftwood', 'bone', 'horn', 'elm', 'thornwood']
GEMSTONES = ['ruby', 'sapphire', 'emerald', 'opal', 'garnet', 'onyx',
             'amethyst', 'moonstone', 'pearl', 'topaz', 'bloodstone',
             'diamond', 'tourmaline', 'jade', 'jasper', 'agate']
BEASTS = [
    'wolf', 'bear', 'troll', 'wyvern', 'basilisk', 'drake', 'dragon',
    'lizard', 'boar', 'stag', 'panther', 'lion', 'tiger', 'shark', 'spider',
    'scorpion', 'manticore', 'griffon', 'harpy', 'ogre', 'giant', 'demon',
    'cobra', 'mammoth', 'bat', 'raven', 'eagle', 'owl', 'hydra', 'salamander',
    'wyrm', 'chimera', 'bull', 'ram', 'elk', 'hound', 'jackal', 'hyena',
    'sea serpent', 'cave bear', 'frost giant', 'fire beetle', 'nightmare',
]
# Beasts with the parts of them that get worked into gear.
BEAST_PARTS = [
    'wolf fur', 'wolf hide', 'bear fur', 'bear hide', 'troll hide',
    'troll skin', 'wyvern scale', 'wyvern hide', 'basilisk scale',
    'basilisk hide', 'drake scale', 'dragon scale', 'dragon hide',
    'lizard skin', 'boar hide', 'stag hide', 'stag leather', 'panther skin',
    'lion hide', 'tiger skin', 'shark skin', 'spider silk', 'scorpion chitin',
    'manticore hide', 'griffon feathers', 'ogre hide', 'giant hide',
    'demon hide', 'demon skin', 'cobra skin', 'mammoth fur', 'mammoth hide',
    'bat leather', 'raven feathers', 'owl feathers', 'hydra scale',
    'salamander skin', 'wyrm scale', 'chimera hide', 'bull hide', 'ram fleece',
    'elk hide', 'hyena pelt', 'sea serpent scale', 'cave bear fur',
    'frost giant hide', 'fire beetle chitin', 'nightmare hide',
]
SUFFIXES = [
    'fire', 'frost', 'the deep', 'shadows', 'light', 'the moon', 'the sun',
    'the stars', 'storms', 'thorns', 'the dead', 'souls', 'valor',
    'the hunt', 'wisdom', 'the sage', 'protection', 'warding', 'might',
    'speed', 'stealth', 'the wind', 'the sea', 'the mountain', 'the forest',
    'kings', 'the ancients', 'despair', 'ruin', 'blood', 'venom',
    'the serpent', 'the owl', 'the wolf', 'dawn', 'dusk', 'the grave',
    'the abyss', 'embers', 'the tides', 'silence', 'the void', 'mercy',
    'the crusader', 'the wanderer', 'the pilgrim', 'the watch', 'the flame',
]
COLOR_ONLY = COLORS[:25]
UNIQUE_ADJECTIVES = [
    'Sunfire', 'Moonshadow', 'Stormcall', 'Frostbite', 'Nightfall',
    'Dawnbreaker', 'Ashen', 'Starlit', 'Thunder', 'Gloom', 'Ember',
    'Whisper', 'Iron', 'Silver', 'Crimson', 'Raven', 'Dread', 'Wyrm',
    'Storm', 'Grave', 'Winter', 'Summer', 'Thorn', 'Blood', 'Soul',
]
ONSETS = ['k', 'v', 'th', 'm', 'd', 's', 'z', 'r', 'l', 'g', 'br', 'dr',
          'kr', 't', 'n', 'f', 'h', 'c', 'ph', 'sh', 'gr', 'st', 'j', 'w']
NUCLEI = ['a', 'e', 'i', 'o', 'u', 'ae', 'ai', 'ou', 'y', 'ei', 'ia']
CODAS = ['r', 'n', 'th', 'l', 's', 'x', 'm', 'rn', 'ld', 'sh', 'k', 'd',
         '', '', '', 'nd', 'rk', 'lm', 'st']


def art(word):
    low = word.lower()
    if low.startswith(('one', 'uni', 'use', 'eu')):
        return 'a'
    return 'an' if low[0] in 'aeiou' else 'a'


def with_article(text):
    return art(text) + ' ' + text


def proper_name(rng):
    while True:
        parts = []
        for _ in range(rng.weighted([(2, 6), (3, 3), (1, 1)])):
            parts.append(rng.choice(ONSETS) + rng.choice(NUCLEI)
                         + rng.choice(CODAS))
        name = ''.join(parts)
        if 4 <= len(name) <= 10 and not clashes(name, RESERVED_ITEM_WORDS
                                                + RESERVED_WHAT_WORDS
                                                + RESERVED_WHO_WORDS):
            return name[0].upper() + name[1:]


def clashes(text, words):
    low = text.lower()
    return any(w in low for w in words)


# Armor and worn things by wear position: (noun phrase, plural?)
ARMOR_NOUNS = {
    'body': [('breastplate', 0), ('hauberk', 0), ('tunic', 0), ('robe', 0),
             ('vest', 0), ('jerkin', 0), ('cuirass', 0), ('coat', 0),
             ('doublet', 0), ('surcoat', 0), ('brigandine', 0),
             ('chain mail shirt', 0), ('scale mail', 0), ('plate armor', 0),
             ('ring mail', 0), ('shirt', 0), ('gambeson', 0), ('poncho', 0)],
    'head': [('helm', 0), ('helmet', 0), ('cap', 0), ('hood', 0),
             ('coif', 0), ('skullcap', 0), ('mask', 0), ('hat', 0),
             ('great helm', 0), ('visor', 0), ('headband', 0)],
    'legs': [('leggings', 1), ('greaves', 1), ('trousers', 1),
             ('breeches', 1), ('leg plates', 1), ('kilt', 0), ('chausses', 1)],
    'feet': [('boots', 1), ('sandals', 1), ('shoes', 1), ('slippers', 1),
             ('sabatons', 1), ('moccasins', 1), ('riding boots', 1)],
    'hands': [('gloves', 1), ('gauntlets', 1), ('mittens', 1),
              ('handwraps', 1), ('fingerless gloves', 1)],
    'arms': [('sleeves', 1), ('vambraces', 1), ('arm guards', 1),
             ('armbands', 1), ('arm plates', 1), ('rerebraces', 1)],
    'shield': [('shield', 0), ('buckler', 0), ('tower shield', 0),
               ('kite shield', 0), ('targe', 0), ('round shield', 0),
               ('pavise', 0)],
    'about': [('cloak', 0), ('cape', 0), ('mantle', 0), ('shroud', 0),
              ('wrap', 0), ('greatcloak', 0)],
    'waiste': [('belt', 0), ('girdle', 0), ('sash', 0), ('baldric', 0),
               ('war belt', 0)],
    'wrist': [('bracer', 0), ('wristguard', 0), ('cuff', 0), ('band', 0)],
    'neck': [('gorget', 0), ('neckguard', 0), ('collar', 0)],
}
WORN_NOUNS = {
    'finger': [('ring', 0), ('band', 0), ('signet', 0), ('ring', 0)],
    'neck': [('amulet', 0), ('necklace', 0), ('pendant', 0), ('torc', 0),
             ('choker', 0), ('talisman', 0), ('medallion', 0), ('scarf', 0),
             ('locket', 0), ('collar', 0)],
    'wrist': [('bracelet', 0), ('bangle', 0), ('wristband', 0),
              ('armlet', 0)],
    'about': [('cloak', 0), ('cape', 0), ('mantle', 0), ('stole', 0)],
    'waiste': [('belt', 0), ('sash', 0), ('cord', 0), ('girdle', 0)],
    'head': [('circlet', 0), ('crown', 0), ('diadem', 0), ('tiara', 0),
             ('earring', 0)],
    'hold': [('orb', 0), ('holy symbol', 0), ('tome', 0), ('totem', 0),
             ('sceptre', 0), ('prayer beads', 1), ('fetish', 0)],
    'hands': [('gloves', 1), ('finger rings', 1)],
    'arms': [('armbands', 1)],
    'body': [('robe', 0), ('vestments', 1)],
    'feet': [('anklets', 1)],
}
ARMOR_SLOTS = [('body', 20), ('head', 13), ('legs', 11), ('feet', 11),
               ('hands', 10), ('arms', 10), ('shield', 10), ('about', 7),
               ('waiste', 4), ('wrist', 3), ('neck', 1)]
WORN_SLOTS = [('finger', 30), ('neck', 25), ('wrist', 12), ('about', 9),
              ('waiste', 8), ('head', 6), ('hold', 6), ('hands', 1),
              ('arms', 1), ('body', 1), ('feet', 1)]

# Weapons by the wear they take.  (noun, smallest dice, largest dice)
WEAPON_NOUNS = {
    'wield': ['long sword', 'broadsword', 'sabre', 'scimitar', 'falchion',
              'cutlass', 'rapier', 'mace', 'morning star', 'flail', 'club',
              'cudgel', 'warhammer', 'war axe', 'spear', 'trident', 'whip',
              'sickle', 'scourge', 'estoc', 'bastard sword', 'hand axe',
              'battle axe', 'tulwar', 'khopesh', 'war pick', 'sword',
              'blade', 'lance', 'hammer'],
    'wield two-handed': ['greatsword', 'claymore', 'greataxe', 'maul',
                         'quarterstaff', 'halberd', 'pike', 'glaive',
                         'scythe', 'poleaxe', 'war scythe', 'great maul',
                         'two-handed sword', 'bardiche', 'voulge',
                         'longspear', 'zweihander', 'great club'],
    'wield hold': ['dagger', 'dirk', 'knife', 'stiletto', 'kris',
                   'main gauche', 'short sword', 'hatchet', 'hand axe',
                   'throwing knife', 'sai', 'baton', 'parrying dagger',
                   'gladius', 'short blade', 'punch dagger'],
    'wield launcher two-handed': ['longbow', 'composite bow', 'war bow',
                                  'heavy crossbow', 'recurve bow'],
    'launcher two-handed': ['greatbow', 'arbalest', 'siege bow'],
    'wield hold launcher': ['hand crossbow'],
    'wield launcher': ['sling', 'staff sling'],
    'launcher': ['shortbow', 'hunting bow'],
    'hands wield two-handed': ['spiked knuckles'],
    'projectile': ['arrows', 'bolts', 'darts', 'sling stones',
                   'throwing stars', 'javelins', 'barbed arrows'],
}
NO_DICE_WEAPONS = ['weighted net', 'bolas', 'lasso', 'training stick',
                   'garrote', 'fishing net', 'chain']

POTION_LOOKS = ['murky', 'bubbling', 'fizzing', 'thick', 'clear', 'cloudy',
                'glowing', 'swirling', 'oily', 'milky', 'sparkling',
                'steaming', 'viscous', 'foul-smelling', 'sweet', 'bitter']
FOODS = ['loaf of bread', 'apple', 'ration', 'strip of jerky', 'wedge of cheese',
         'mushroom', 'meat pie', 'handful of berries', 'haunch of meat',
         'honey cake', 'smoked fish', 'turnip', 'sausage', 'bowl of stew',
         'pear', 'waybread', 'roasted chicken', 'onion']
CONTAINERS = ['bag', 'sack', 'backpack', 'pouch', 'chest', 'box', 'coffer',
              'quiver', 'basket', 'purse', 'satchel', 'trunk', 'casket',
              'scroll case', 'kit bag', 'strongbox']
LIQUID_CONTAINERS = ['flask', 'waterskin', 'canteen', 'wineskin', 'bottle',
                     'jug', 'decanter', 'drinking horn', 'tankard']
LIGHTS = ['torch', 'lantern', 'candle', 'lamp', 'glowstone', 'orb of light',
          'ball of light', 'brazier', 'candelabra', 'oil lamp', 'firefly jar',
          'shard of sunlight']
TREASURES = ['gem', 'ruby', 'sapphire', 'emerald', 'diamond', 'pearl',
             'opal', 'topaz', 'pile of coins', 'statuette', 'idol',
             'goblet', 'chalice', 'figurine', 'nugget', 'crown jewel']
OTHERS = ['feather', 'holy symbol', 'lute', 'flute', 'drum', 'mirror',
          'bell', 'skull', 'book', 'orb', 'pipe', 'figurine', 'horn',
          'hourglass', 'compass', 'spyglass', 'music box', 'quill',
          'ink pot', 'candle stub', 'harp', 'lyre', 'bagpipe', 'sextant',
          'abacus', 'prism', 'rune stone', 'tarot deck', 'whistle', 'censer']
ODDITIES = ['lump', 'shard', 'totem', 'idol', 'tablet', 'anvil', 'pillar',
            'fragment', 'relic', 'trinket', 'bauble',
            'effigy', 'fetish', 'husk', 'egg', 'claw', 'fang', 'tooth',
            'scale', 'sliver', 'ingot', 'ornament', 'carving', 'curio']
TOOLS = {
    'Collier': ['coal shovel', 'charcoal rake', 'kiln tongs'],
    'Fisherman': ['fishing pole', 'fishing rod', 'casting net'],
    'Gemologist': ['jeweler loupe', 'gem chisel', 'cutting wheel'],
    'Herbalist': ['herb sickle', 'mortar and pestle', 'gathering knife'],
    'Miner': ['pickaxe', 'mining pick', 'rock drill'],
    'StoneCutter': ['stone chisel', 'mason hammer', 'quarry wedge'],
    'Trapper': ['snare', 'jaw trap', 'pit trap kit'],
    'Woodcutter': ['felling axe', 'bucksaw', 'splitting maul'],
}
KEYS = ['key', 'skeleton key', 'door key', 'gate key', 'vault key']
MAPS = ['map', 'chart', 'sea chart', 'treasure map']
BOATS = ['raft', 'canoe', 'rowboat', 'coracle', 'skiff', 'punt']
PORTALS = ['shimmering portal', 'swirling vortex', 'moongate',
           'rift in the air', 'glowing archway']
TRASH = ['broken bottle', 'pile of rubbish', 'pile of bones']
PLACES = ['the Northern Reaches', 'the Sunken Vale', 'Kharn Hollow',
          'the Ember Wastes', 'the Mistmoor', 'Greywatch', 'the Salt Coast',
          'the Old Barrows', 'the Thornwood', 'Duskhaven', 'the Glass Sea',
          'Highcairn', 'the Howling Steppe']


# ---------------------------------------------------------------------------
# Items.

STOPWORDS = ('a', 'an', 'the', 'some', 'of', 'and', 'with', 'pair', 'set')


def repeats_words(text):
    """True for descriptions such as "a hide shirt trimmed with hide"."""
    words = [w for w in text.lower().replace(',', '').split()
             if w not in STOPWORDS]
    return len(words) != len(set(words))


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


SOFT_SLOTS = ('about', 'waiste')
SOFT_NOUNS = ('tunic', 'robe', 'vest', 'jerkin', 'coat', 'doublet', 'surcoat',
              'shirt', 'gambeson', 'poncho', 'cap', 'hood', 'mask', 'hat',
              'headband', 'leggings', 'trousers', 'breeches', 'kilt',
              'sandals', 'shoes', 'slippers', 'moccasins', 'riding boots',
              'boots', 'gloves', 'mittens', 'handwraps', 'fingerless gloves',
              'sleeves', 'armbands', 'cloak', 'cape', 'mantle', 'shroud',
              'wrap', 'greatcloak', 'pelt', 'belt', 'girdle', 'sash',
              'baldric', 'war belt', 'cuff', 'band', 'wristguard', 'bracer',
              'collar')


def describe_armor(rng, slot):
    noun, plural = rng.choice(ARMOR_NOUNS[slot])
    soft = noun in SOFT_NOUNS
    qual = rng.choice(SOFT_QUALITIES if soft else HARD_QUALITIES)
    if soft:
        mat = rng.choice(CLOTHS)
    elif slot == 'shield':
        mat = rng.choice(METALS + WOODS[:6] + ['hide', 'chitin'])
    else:
        mat = rng.choice(METALS)
    color = rng.choice(COLORS)
    pattern = rng.weighted([(0, 14), (1, 18), (2, 12), (3, 10), (4, 8),
                            (5, 8), (6, 3), (7, 3), (8, 6), (9, 9)])
    if pattern == 9:
        trim = rng.choice(BEAST_PARTS if soft else
                          ['gold', 'silver', 'brass', 'bronze', 'mithril',
                           'black enamel', 'red lacquer', 'runes'])
        verb = rng.choice(['trimmed with', 'lined with'] if soft else
                          ['inlaid with', 'chased with', 'etched with'])
        words = [qual, mat, noun, verb, trim]
    elif pattern == 0:
        words = [qual, noun]
    elif pattern == 1:
        words = [qual, mat, noun]
    elif pattern == 2:
        words = [color, mat, noun]
    elif pattern == 3:
        words = [color, noun, 'of', rng.choice(BEAST_PARTS)]
    elif pattern == 4:
        words = [mat, noun, 'of', rng.choice(SUFFIXES)]
    elif pattern == 5:
        words = [qual, color, noun]
    elif pattern == 6:
        words = [rng.choice(BEAST_PARTS), noun]
    elif pattern == 7:
        return ('the %s %s of %s' % (rng.choice(UNIQUE_ADJECTIVES),
                                     noun.title(), proper_name(rng)), noun)
    else:
        words = [qual, noun, 'of', rng.choice(SUFFIXES)]
    phrase = ' '.join(words)
    if plural:
        return 'a pair of ' + phrase, noun
    return with_article(phrase), noun


def describe_worn(rng, slot):
    noun, plural = rng.choice(WORN_NOUNS[slot])
    soft = noun in SOFT_NOUNS or noun in ('scarf', 'stole', 'cord',
                                          'vestments', 'prayer beads')
    qual = rng.choice(SOFT_QUALITIES if soft else HARD_QUALITIES)
    if soft:
        mat = rng.choice(CLOTHS)
    elif noun in ('tome', 'holy symbol', 'totem', 'fetish'):
        mat = rng.choice(WOODS + ['silver', 'gold', 'leather-bound'])
    else:
        mat = rng.choice(METALS + ['bone', 'ivory', 'jade', 'obsidian',
                                   'coral', 'crystal'])
    stone = rng.choice(GEMSTONES)
    pattern = rng.weighted([(0, 12), (1, 20), (2, 14), (3, 12), (4, 8),
                            (5, 6), (6, 4)])
    if soft and pattern in (2, 6):
        pattern = 1
    if pattern == 0:
        words = [qual, noun]
    elif pattern == 1:
        words = [mat, noun]
        if rng.chance(0.6):
            words.insert(0, qual)
    elif pattern == 2:
        words = [mat, noun, 'set with', with_article(stone)]
    elif pattern == 3:
        words = [mat, noun, 'of', rng.choice(SUFFIXES)]
    elif pattern == 4:
        words = [rng.choice(COLOR_ONLY), noun, 'of', rng.choice(BEASTS),
                 rng.choice(['bone', 'teeth', 'fur', 'feathers', 'scales'])]
    elif pattern == 5:
        return ('the %s of %s' % (noun.title(), proper_name(rng)), noun)
    else:
        words = [noun, 'engraved with', with_article(rng.choice(
            ['rune', 'sigil', 'star', 'eye', 'crescent', 'flame', 'owl',
             'skull', 'wave', 'oak leaf']))]
    phrase = ' '.join(words)
    if plural:
        return 'a pair of ' + phrase, noun
    return with_article(phrase), noun


WOODEN_WEAPONS = ('club', 'cudgel', 'quarterstaff', 'great club', 'spear',
                  'longspear', 'pike', 'longbow', 'composite bow', 'war bow',
                  'recurve bow', 'greatbow', 'siege bow', 'shortbow',
                  'hunting bow', 'staff sling', 'baton', 'lance', 'javelins',
                  'arrows', 'barbed arrows', 'bolts', 'darts', 'heavy crossbow',
                  'arbalest', 'hand crossbow', 'training stick')
SOFT_WEAPONS = ('whip', 'scourge', 'sling', 'weighted net', 'bolas', 'lasso',
                'garrote', 'fishing net', 'chain')


def describe_weapon(rng, wear, no_dice=False):
    noun = rng.choice(NO_DICE_WEAPONS if no_dice else WEAPON_NOUNS[wear])
    if noun in WOODEN_WEAPONS:
        mat = rng.choice(WOODS)
        qual = rng.choice(['old', 'fine', 'carved', 'polished', 'heavy',
                           'light', 'crude', 'simple', 'elegant', 'sturdy',
                           'cracked', 'balanced', 'gnarled', 'runed',
                           'blackened', 'charred', 'glowing', 'elven',
                           'orcish', 'painted', 'iron-shod'])
    elif noun in SOFT_WEAPONS:
        mat = rng.choice(['leather', 'braided leather', 'hide', 'hemp',
                          'silk', 'sinew', 'iron-linked'])
        qual = rng.choice(['old', 'long', 'short', 'frayed', 'supple',
                           'knotted', 'barbed', 'weighted', 'cruel',
                           'oiled', 'braided'])
    else:
        mat = rng.choice(METALS + ['bone', 'obsidian', 'crystal'])
        qual = rng.choice(BLADE_QUALITIES)
    if wear == 'projectile':
        qty = rng.choice(['a bundle of', 'a quiver of', 'a handful of',
                          'a sheaf of', 'some'])
        if noun in ('sling stones', 'throwing stars', 'darts'):
            qty = rng.choice(['a pouch of', 'a handful of', 'some'])
        words = [qual, noun] if rng.chance(0.5) else [mat, noun]
        return qty + ' ' + ' '.join(words), noun
    pattern = rng.weighted([(0, 14), (1, 22), (2, 10), (3, 12), (4, 6),
                            (5, 5), (6, 4), (7, 9)])
    if (no_dice or noun in SOFT_WEAPONS) and pattern in (4, 5, 7):
        pattern = 1
    if pattern == 7:
        if noun in WOODEN_WEAPONS:
            part = rng.choice(['bound in', 'banded with', 'tipped with'])
            trim = rng.choice(['iron', 'bronze', 'silver', 'brass', 'copper'])
        else:
            part = rng.choice(['with a hilt of', 'with a grip of',
                               'inlaid with', 'etched with'])
            trim = rng.choice(['bone', 'ivory', 'ebony', 'gold', 'silver',
                               'sharkskin', 'runes', 'black enamel',
                               'braided leather', 'jade'])
        words = [qual, mat, noun, part, trim]
    elif pattern == 0:
        words = [qual, noun]
    elif pattern == 1:
        words = [qual, mat, noun]
    elif pattern == 2:
        words = [rng.choice(COLOR_ONLY), mat, noun]
    elif pattern == 3:
        words = [mat, noun, 'of', rng.choice(SUFFIXES)]
    elif pattern == 4:
        words = [rng.choice(BEASTS), rng.choice(['bone', 'fang', 'tooth',
                                                 'horn', 'claw']), noun]
    elif pattern == 5:
        if 'bow' in noun:
            title = rng.choice(['Bow', 'Longbow', 'Stringer'])
        elif noun in SOFT_WEAPONS:
            title = rng.choice(['Lash', 'Scourge', 'Coil'])
        else:
            title = rng.choice(['Blade', 'Edge', 'Fang', 'Reaver', 'Cleaver',
                                'Brand', 'Bane', 'Splitter', 'Thorn',
                                'Talon'])
        return ('the %s %s' % (rng.choice(UNIQUE_ADJECTIVES), title), noun)
    else:
        words = [qual, noun, 'of', proper_name(rng)]
    phrase = ' '.join(words)
    return with_article(phrase), noun


def describe_simple(rng, kind):
    """Descriptions of the kinds that are neither armor nor weapons."""
    q = rng.choice(KIND_QUALITIES.get(kind, THING_QUALITIES))
    c = rng.choice(COLOR_ONLY)
    if kind == 'potion':
        form = rng.below(4)
        look = rng.choice(POTION_LOOKS)
        if form == 0:
            return art(c) + ' %s %s potion' % (c, look), 'potion'
        if form == 1:
            return 'a vial of %s %s liquid' % (look, c), 'vial'
        if form == 2:
            return art(look) + ' %s %s draught' % (look, c), 'draught'
        return 'a %s potion of %s' % (look, rng.choice(SUFFIXES)), 'potion'
    if kind == 'scroll':
        form = rng.below(3)
        if form == 0:
            return 'a scroll of %s' % rng.choice(SUFFIXES), 'scroll'
        if form == 1:
            return art(q) + ' %s %s parchment' % (q, c), 'parchment'
        return 'a %s scroll inscribed with %s runes' % (q, c), 'scroll'
    if kind == 'wand':
        mat = rng.choice(METALS + WOODS + ['crystal', 'obsidian', 'glass'])
        if rng.chance(0.5):
            return art(mat) + ' %s wand' % mat, 'wand'
        return art(q) + ' %s %s wand of %s' % (q, mat, rng.choice(SUFFIXES)), \
            'wand'
    if kind == 'staff':
        q = rng.choice(KIND_QUALITIES['wand'])
        mat = rng.choice(WOODS + ['crystal', 'obsidian'])
        return art(q) + ' %s %s staff of %s' % (q, mat, rng.choice(SUFFIXES)), \
            'staff'
    if kind == 'light':
        noun = rng.choice(LIGHTS)
        return art(q) + ' %s %s' % (q, noun), noun
    if kind == 'container':
        noun = rng.choice(CONTAINERS)
        if noun in ('chest', 'box', 'coffer', 'trunk', 'casket',
                    'strongbox'):
            mat = rng.choice(WOODS[:6] + ['iron', 'bronze', 'brass'])
        else:
            mat = rng.choice(CLOTHS)
        if rng.chance(0.5):
            return art(q) + ' %s %s %s' % (q, mat, noun), noun
        return art(c) + ' %s %s' % (c, noun), noun
    if kind == 'treasure':
        noun = rng.choice(TREASURES)
        if noun in ('statuette', 'idol', 'goblet', 'chalice', 'figurine'):
            mat = rng.choice(['gold', 'silver', 'jade', 'ivory', 'electrum',
                              'platinum', 'crystal'])
            return art(q) + ' %s %s %s' % (q, mat, noun), noun
        return art(q) + ' %s %s' % (q, noun), noun
    if kind == 'food':
        noun = rng.choice(FOODS)
        return art(q) + ' %s %s' % (q, noun), noun
    if kind == 'liquid container':
        noun = rng.choice(LIQUID_CONTAINERS)
        return art(q) + ' %s %s' % (q, noun), noun
    if kind == 'key':
        noun = rng.choice(KEYS)
        mat = rng.choice(METALS)
        return art(q) + ' %s %s %s' % (q, mat, noun), noun
    if kind == 'map':
        noun = rng.choice(MAPS)
        return art(q) + ' %s %s of %s' % (q, noun, rng.choice(PLACES)), noun
    if kind == 'boat':
        noun = rng.choice(BOATS)
        return art(q) + ' %s %s' % (q, noun), noun
    if kind == 'portal':
        noun = rng.choice(PORTALS)
        return art(c) + ' %s %s' % (c, noun), noun
    if kind == 'trash':
        noun = rng.choice(TRASH)
        return art(q) + ' %s %s' % (q, noun), noun
    if kind == 'note':
        return art(q) + ' %s note' % q, 'note'
    if kind == 'dice':
        return 'a pair of carved bone dice', 'dice'
    if kind == 'newspaper':
        return "a copy of the Town Crier's broadsheet", 'broadsheet'
    if kind == 'other':
        noun = rng.choice(OTHERS)
        mat = rng.choice(METALS[:8] + WOODS[:6] + ['glass', 'crystal',
                                                   'ivory', 'jade'])
        if rng.chance(0.5):
            return art(q) + ' %s %s %s' % (q, mat, noun), noun
        return art(c) + ' %s %s' % (c, noun), noun
    # items of no recorded kind
    noun = rng.choice(ODDITIES)
    mat = rng.choice(['stone', 'bone', 'iron', 'bronze', 'obsidian', 'jade',
                      'clay', 'wooden', 'crystal', 'granite', 'amber'])
    return art(q) + ' %s %s %s' % (q, mat, noun), noun


TOOL_MATERIALS = {
    'casting net': ['hemp', 'knotted', 'tarred'],
    'mortar and pestle': ['granite', 'marble', 'soapstone'],
    'fishing pole': ['bamboo', 'willow', 'ash'],
    'fishing rod': ['bamboo', 'willow', 'ash'],
    'jeweler loupe': ['brass', 'silver', 'gold-rimmed'],
    'snare': ['wire', 'hemp', 'gut'],
    'pit trap kit': ['canvas', 'leather'],
}


TYPE_WORDS = {'armor': 'armor', 'weapon': 'weapon', 'worn': 'jewelry',
              'potion': 'potion', 'scroll': 'scroll', 'wand': 'wand',
              'staff': 'staff', 'light': 'light', 'container': 'container',
              'other': 'device', '': 'thing', 'treasure': 'treasure',
              'food': 'food', 'tool': 'tool', 'liquid container': 'drink',
              'key': 'key', 'map': 'map', 'boat': 'boat', 'portal': 'portal',
              'trash': 'trash', 'note': 'note', 'dice': 'dice',
              'newspaper': 'paper'}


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


# ---------------------------------------------------------------------------
# Column assignment.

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


# ---------------------------------------------------------------------------
# namemap and pops.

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


CREATURE_ADJECTIVES = [
    'old', 'young', 'large', 'small', 'fierce', 'hungry', 'wandering',
    'sleeping', 'grizzled', 'scarred', 'hooded', 'armored', 'ancient',
    'black', 'white', 'red', 'grey', 'pale', 'shadowy', 'drunken', 'tired',
    'angry', 'cunning', 'wild', 'rabid', 'giant', 'lesser', 'greater',
    'elder', 'burly', 'lean', 'one-eyed', 'hulking', 'sneering', 'nervous',
    'haughty', 'limping', 'battle-scarred', 'feral', 'spectral', 'rotting',
]
BEINGS = [
    'goblin', 'hobgoblin', 'orc', 'troll', 'ogre', 'kobold', 'gnoll',
    'dwarf', 'elf', 'gnome', 'halfling', 'giant', 'wolf', 'bear', 'boar',
    'spider', 'wyvern', 'drake', 'serpent', 'lizardman', 'skeleton',
    'zombie', 'ghoul', 'wraith', 'specter', 'vampire', 'rat', 'cat', 'hound',
    'stag', 'eagle', 'hawk', 'crow', 'owl', 'minotaur', 'centaur', 'satyr',
    'nymph', 'dryad', 'treant', 'golem', 'imp', 'demon', 'djinn', 'naga',
    'basilisk', 'griffon', 'harpy', 'hydra', 'shark', 'crab', 'beetle',
    'scorpion', 'mummy', 'guard', 'knight', 'priest', 'priestess', 'acolyte',
    'mage', 'sorcerer', 'witch', 'merchant', 'hunter', 'fisherman', 'miner',
    'sailor', 'pirate', 'bandit', 'brigand', 'assassin', 'monk', 'druid',
    'ranger', 'warrior', 'soldier', 'noble', 'peasant', 'farmer', 'beggar',
    'cultist', 'necromancer', 'mercenary', 'scout', 'archer', 'squire',
    'hermit', 'smuggler', 'pilgrim',
]
TRIBES = ['goblin', 'hobgoblin', 'orc', 'troll', 'ogre', 'kobold', 'gnoll',
          'lizardman', 'dwarf', 'elf', 'gnome', 'giant', 'bandit', 'pirate',
          'cultist', 'mercenary', 'minotaur', 'centaur', 'satyr', 'naga',
          'brigand', 'smuggler', 'dark elf', 'hill giant', 'frost giant']
PROFESSIONS = [
    'blacksmith', 'innkeeper', 'shopkeeper', 'armorer', 'weaponsmith',
    'alchemist', 'tanner', 'weaver', 'cook', 'stablehand', 'scribe',
    'jeweler', 'fletcher', 'baker', 'butcher', 'healer', 'herbalist',
    'cartographer', 'ferryman', 'gravedigger', 'jailer', 'sage', 'bowyer',
    'ranger', 'knight', 'sorceress', 'priestess', 'warlock', 'hunter',
    'necromancer', 'mercenary', 'sailor', 'fisherman', 'miner', 'guard',
]
CREATURE_TITLES = [
    'chieftain', 'shaman', 'king', 'queen', 'warlord', 'captain', 'guard',
    'priest', 'lord', 'matron', 'elder', 'champion', 'sentry', 'scout',
    'brute', 'overseer', 'high priest', 'torturer', 'jailer', 'warden',
]
EPITHETS = ['the Smith', 'the Bold', 'the Cruel', 'the Wise', 'the Red',
            'the Old', 'the Mad', 'the Hunter', 'the Unbroken', 'the Pale',
            'the Merchant', 'the Wanderer', 'the Silent', 'the Black',
            'the Tall', 'the Lame', 'the Fair', 'the Grim', 'the Sly']
HONORIFICS = ['Lord', 'Lady', 'Sir', 'Dame', 'Captain', 'Master', 'Mistress',
              'Brother', 'Sister', 'Father', 'Mother', 'Old', 'King',
              'Queen', 'Prince', 'Princess', 'Baron', 'Count']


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


# ---------------------------------------------------------------------------
# Output.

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
