"""What the sound system does to a device's samples on their way to the WAV
file, written on its own: the route's gain, the speaker stream's resampling
of its input, one manager update at a time, and the final mix's clamp.

Every stage is integer arithmetic: the gain is 8.8 fixed point, the
resampling positions carry 22 fraction bits and each output sample is the
source averaged over its interval, taken as a step function, with a
truncating division. A model that follows them gives the file's samples
exactly."""

ATTOSECONDS = 10 ** 18
UPDATES_PER_SECOND = 50
FRAC_BITS = 22
FRAC_ONE = 1 << FRAC_BITS
FRAC_MASK = FRAC_ONE - 1


def s32(x):
    x &= 0xffffffff
    return x - 0x100000000 if x & 0x80000000 else x


def tdiv(a, b):
    """C's division, truncating toward zero"""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def route_gain(gain):
    """a route's float gain as the input stores it, times unit user and output gains"""
    return (int(gain * 256) * 0x100 * 0x100) >> 16


class Resampler:
    """One speaker input fed at source_rate, the speaker stream at rate."""

    def __init__(self, source_rate, rate, gain):
        self.source_rate, self.rate, self.gain = source_rate, rate, gain
        self.a_source = ATTOSECONDS // source_rate
        self.a_out = ATTOSECONDS // rate
        bigger = max(self.a_out, self.a_source)
        if source_rate < rate:
            self.latency = self.a_source + bigger
        elif source_rate == rate:
            self.latency = 0
        else:
            self.latency = bigger
        self.step = ((source_rate << FRAC_BITS) // rate) & 0xffffffff

    def run(self, source, updates, silent_before=0):
        """the speaker's samples over the first `updates` manager updates;
        source(n) is the device's sample n counted from time 0, 0 before
        silent_before"""
        out = []
        index = 0
        update_as = ATTOSECONDS // UPDATES_PER_SECOND
        for k in range(1, updates + 1):
            second = (k - 1) // UPDATES_PER_SECOND
            if k % UPDATES_PER_SECOND:
                target = (k % UPDATES_PER_SECOND) * update_as // self.a_out
            else:
                target = self.rate
            if (second + 1) * self.source_rate + 2 < silent_before:
                out += [0] * (target - index)
            else:
                out += self.chunk(source, second, index, target - index)
            index = target - self.rate if k % UPDATES_PER_SECOND == 0 else target
        return out

    def chunk(self, source, second, index, samples):
        x = index * self.a_out - self.latency
        a = self.a_source
        base = x // a if x >= 0 else -((-x) // a) - 1
        p = second * self.source_rate + base
        out = []
        if self.step == FRAC_ONE:
            return [(source(p + i) * self.gain) >> 8 for i in range(samples)]
        frac = tdiv(x - base * a, (a + FRAC_MASK) >> FRAC_BITS) & 0xffffffff
        if self.step > FRAC_ONE:
            raise ValueError('downsampling is not modelled')
        for _ in range(samples):
            following = (frac + self.step) & 0xffffffff
            if following < FRAC_ONE:
                v = source(p)
                frac = following
            else:
                start, end = frac >> 10, s32(following) >> 10
                v = tdiv(source(p) * (4096 - start) + source(p + 1) * (end - 4096), end - start)
                frac = following & FRAC_MASK
                p += 1
            out.append((v * self.gain) >> 8)
        return out


def clamp16(v):
    return max(-32768, min(32767, v))
