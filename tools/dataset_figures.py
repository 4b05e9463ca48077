"""Target figures of the embedded data set.

The counts, ranges and value vocabularies that gen_dataset.py aims at.
check_dataset.py states the documented ones again, on its own, to check
the result.
"""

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
