// What the OPN tests share: a sine on one FM channel and its pitch, measured
// from its zero crossings and by sox.
#ifndef VEXO_TESTS_DEVICES_SOUND_OPN_TEST_SUPPORT_H
#define VEXO_TESTS_DEVICES_SOUND_OPN_TEST_SUPPORT_H

#include "sox_pitch.h"

#include <cstddef>
#include <string>
#include <vector>

namespace opn_test {

// Operator 4 alone of FM channel index c (0-5), algorithm 7, both sides on,
// keyed on; write(bank, register, value) reaches the chip.
template <typename Write>
void tone(Write &&write, int c, int fnum = 618, int block = 4, int mul = 1)
{
	int const bank = c / 3, r = c % 3;
	write(bank, 0xb0 + r, 0x07);
	write(bank, 0xb4 + r, 0xc0);
	for (int op = 0; op < 4; op++)
	{
		write(bank, 0x30 + r + op * 4, mul);
		write(bank, 0x40 + r + op * 4, op == 3 ? 0 : 0x7f);
		write(bank, 0x50 + r + op * 4, 0x1f);
		write(bank, 0x80 + r + op * 4, 0x0f);
	}
	write(bank, 0xa4 + r, (block << 3) | (fnum >> 8));
	write(bank, 0xa0 + r, fnum & 0xff);
	write(0, 0x28, 0x80 | (bank ? 4 : 0) | r);
}

// from the rising zero crossings; 0 when fewer than two
template <typename Sample>
double frequency_of(std::vector<Sample> const &s, int rate)
{
	int first = -1, last = -1, crossings = 0;
	for (std::size_t i = 1; i < s.size(); i++)
	{
		if (s[i - 1] < 0 && s[i] >= 0)
		{
			if (first < 0)
				first = int(i);
			last = int(i);
			crossings++;
		}
	}
	if (crossings < 2)
		return 0.0;
	return double(crossings - 1) * rate / double(last - first);
}

// sox's stat of a render near the pitch hz: a low-pass from twice to four
// times it first, since the rough frequency would read the log-sine table's
// steps as extra pitch (267 Hz for the 261.9 Hz note)
inline sound_test::sox_stats sox_stat_near(std::vector<s32> const &s, int rate, double hz)
{
	return sound_test::sox_stat(s, rate, "sinc -" + std::to_string(int(hz * 3.0)) + " -t " + std::to_string(int(hz * 2.0)));
}

} // namespace opn_test

#endif // VEXO_TESTS_DEVICES_SOUND_OPN_TEST_SUPPORT_H
