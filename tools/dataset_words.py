"""Word lists for the data set generator.

The spells that each kind of item draws from, and the made-up vocabulary
of item descriptions, database names and creatures.
"""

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

STOPWORDS = ('a', 'an', 'the', 'some', 'of', 'and', 'with', 'pair', 'set')
SOFT_NOUNS = ('tunic', 'robe', 'vest', 'jerkin', 'coat', 'doublet', 'surcoat',
              'shirt', 'gambeson', 'poncho', 'cap', 'hood', 'mask', 'hat',
              'headband', 'leggings', 'trousers', 'breeches', 'kilt',
              'sandals', 'shoes', 'slippers', 'moccasins', 'riding boots',
              'boots', 'gloves', 'mittens', 'handwraps', 'fingerless gloves',
              'sleeves', 'armbands', 'cloak', 'cape', 'mantle', 'shroud',
              'wrap', 'greatcloak', 'pelt', 'belt', 'girdle', 'sash',
              'baldric', 'war belt', 'cuff', 'band', 'wristguard', 'bracer',
              'collar')

WOODEN_WEAPONS = ('club', 'cudgel', 'quarterstaff', 'great club', 'spear',
                  'longspear', 'pike', 'longbow', 'composite bow', 'war bow',
                  'recurve bow', 'greatbow', 'siege bow', 'shortbow',
                  'hunting bow', 'staff sling', 'baton', 'lance', 'javelins',
                  'arrows', 'barbed arrows', 'bolts', 'darts', 'heavy crossbow',
                  'arbalest', 'hand crossbow', 'training stick')
SOFT_WEAPONS = ('whip', 'scourge', 'sling', 'weighted net', 'bolas', 'lasso',
                'garrote', 'fishing net', 'chain')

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
