"""Item descriptions, as the game shows them, made up from the word lists."""

from dataset_figures import (
    RESERVED_ITEM_WORDS, RESERVED_WHAT_WORDS, RESERVED_WHO_WORDS)
from dataset_words import (
    ARMOR_NOUNS, BEASTS, BEAST_PARTS, BLADE_QUALITIES, BOATS, CLOTHS, CODAS,
    COLORS, COLOR_ONLY, CONTAINERS, FOODS, GEMSTONES, HARD_QUALITIES, KEYS,
    KIND_QUALITIES, LIGHTS, LIQUID_CONTAINERS, MAPS, METALS, NO_DICE_WEAPONS,
    NUCLEI, ODDITIES, ONSETS, OTHERS, PLACES, PORTALS, POTION_LOOKS,
    SOFT_NOUNS, SOFT_QUALITIES, SOFT_WEAPONS, STOPWORDS, SUFFIXES,
    THING_QUALITIES, TRASH, TREASURES, UNIQUE_ADJECTIVES, WEAPON_NOUNS,
    WOODEN_WEAPONS, WOODS, WORN_NOUNS)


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


def repeats_words(text):
    """True for descriptions such as "a hide shirt trimmed with hide"."""
    words = [w for w in text.lower().replace(',', '').split()
             if w not in STOPWORDS]
    return len(words) != len(set(words))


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
