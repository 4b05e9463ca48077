"""Deterministic random numbers for the data set generator."""

import math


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
