// The sweep times behind the SPU's envelope rates, in milliseconds; entry 14
// of the linear release is slower than entry 15, as measured.
#include "sputables.h"

namespace spu_tables {

namespace {

// a full sweep at 44,100 frames per second, in single precision throughout
constexpr float rate_of(float ms) { return 1.0f / (ms * 44.1f); }

} // anonymous namespace

// Each value is the share of a full sweep covered in one frame: 1000 ms would give 1/44100. The
// times about double every four entries, as from 53 ms at entry 40 to 110 ms at entry 44, so an
// index works like a coarse exponent with two fraction bits below it. The last entry takes about
// 101 minutes. Valid indexes are 0 to 107.
const float linear_rate[108] =
{
	rate_of(0.05), rate_of(0.06), rate_of(0.07), rate_of(0.09), rate_of(0.1), rate_of(0.12),
	rate_of(0.15), rate_of(0.18), rate_of(0.21), rate_of(0.24), rate_of(0.29), rate_of(0.36),
	rate_of(0.41), rate_of(0.48), rate_of(0.58), rate_of(0.73), rate_of(0.83), rate_of(0.97),
	rate_of(1.2), rate_of(1.5), rate_of(1.7), rate_of(1.9), rate_of(2.3), rate_of(2.9),
	rate_of(3.3), rate_of(3.9), rate_of(4.6), rate_of(5.8), rate_of(6.6), rate_of(7.7),
	rate_of(9.3), rate_of(12), rate_of(13), rate_of(15), rate_of(19), rate_of(23),
	rate_of(27), rate_of(31), rate_of(37), rate_of(46), rate_of(53), rate_of(62),
	rate_of(74), rate_of(93), rate_of(110), rate_of(120), rate_of(150), rate_of(190),
	rate_of(210), rate_of(250), rate_of(300), rate_of(370), rate_of(420), rate_of(500),
	rate_of(590), rate_of(740), rate_of(850), rate_of(990), rate_of(1200), rate_of(1500),
	rate_of(1700), rate_of(2000), rate_of(2400), rate_of(3000), rate_of(3400), rate_of(4000),
	rate_of(4800), rate_of(5900), rate_of(6800), rate_of(7900), rate_of(9500), rate_of(12000),
	rate_of(14000), rate_of(16000), rate_of(19000), rate_of(24000), rate_of(27000), rate_of(32000),
	rate_of(38000), rate_of(48000), rate_of(54000), rate_of(63000), rate_of(76000), rate_of(95000),
	rate_of(109000), rate_of(127000), rate_of(152000), rate_of(190000), rate_of(218000), rate_of(254000),
	rate_of(304000), rate_of(380000), rate_of(436000), rate_of(508000), rate_of(608000), rate_of(760000),
	rate_of(872000), rate_of(1016000), rate_of(1216000), rate_of(1520000), rate_of(1744000), rate_of(2032000),
	rate_of(2432000), rate_of(3040000), rate_of(3488000), rate_of(4064000), rate_of(4864000), rate_of(6080000)
};

// At the same index these sweeps last about 1.75 times as long as the linear ones: 93 ms against
// 53 ms at entry 40. That equals a sweep whose last quarter runs at a quarter of the speed, 0.75 +
// 0.25 * 4. The table is eight entries shorter than the linear one, so an index valid there can be
// past the end here; the last is 99.
const float pos_exp_rate[100] =
{
	rate_of(0.09), rate_of(0.11), rate_of(0.13), rate_of(0.16), rate_of(0.18), rate_of(0.21),
	rate_of(0.25), rate_of(0.32), rate_of(0.36), rate_of(0.42), rate_of(0.51), rate_of(0.64),
	rate_of(0.73), rate_of(0.85), rate_of(1), rate_of(1.3), rate_of(1.5), rate_of(1.7),
	rate_of(2), rate_of(2.5), rate_of(2.9), rate_of(3.4), rate_of(4.1), rate_of(5.1),
	rate_of(5.8), rate_of(6.8), rate_of(8.1), rate_of(10), rate_of(12), rate_of(14),
	rate_of(16), rate_of(20), rate_of(23), rate_of(27), rate_of(33), rate_of(41),
	rate_of(46), rate_of(54), rate_of(65), rate_of(81), rate_of(93), rate_of(110),
	rate_of(130), rate_of(160), rate_of(190), rate_of(220), rate_of(260), rate_of(330),
	rate_of(370), rate_of(430), rate_of(520), rate_of(650), rate_of(740), rate_of(870),
	rate_of(1000), rate_of(1300), rate_of(1500), rate_of(1700), rate_of(2100), rate_of(2600),
	rate_of(3000), rate_of(3500), rate_of(4200), rate_of(5200), rate_of(5900), rate_of(6900),
	rate_of(8300), rate_of(10000), rate_of(12000), rate_of(14000), rate_of(17000), rate_of(21000),
	rate_of(24000), rate_of(28000), rate_of(33000), rate_of(42000), rate_of(48000), rate_of(55000),
	rate_of(67000), rate_of(83000), rate_of(95000), rate_of(111000), rate_of(133000), rate_of(166000),
	rate_of(190000), rate_of(222000), rate_of(266000), rate_of(333000), rate_of(380000), rate_of(444000),
	rate_of(532000), rate_of(666000), rate_of(760000), rate_of(888000), rate_of(1064000), rate_of(1332000),
	rate_of(1520000), rate_of(1776000), rate_of(2128000), rate_of(2664000)
};

// The rates are positive although the name speaks of a fall, so whoever applies them has to supply
// the direction. Times again about double every four entries, from 110 ms at entry 40 to 210 ms at
// entry 44. Every fourth entry reappears in decay_rate and exp_release_rate, so a corrected time
// here has to be changed there as well.
const float neg_exp_rate[108] =
{
	rate_of(0.07), rate_of(0.09), rate_of(0.11), rate_of(0.14), rate_of(0.18), rate_of(0.21),
	rate_of(0.25), rate_of(0.31), rate_of(0.39), rate_of(0.45), rate_of(0.53), rate_of(0.64),
	rate_of(0.81), rate_of(0.93), rate_of(1.1), rate_of(1.3), rate_of(1.6), rate_of(1.9),
	rate_of(2.2), rate_of(2.6), rate_of(3.3), rate_of(3.8), rate_of(4.4), rate_of(5.3),
	rate_of(6.7), rate_of(7.6), rate_of(8.9), rate_of(11), rate_of(13), rate_of(15),
	rate_of(18), rate_of(21), rate_of(27), rate_of(31), rate_of(36), rate_of(43),
	rate_of(53), rate_of(61), rate_of(71), rate_of(86), rate_of(110), rate_of(120),
	rate_of(140), rate_of(170), rate_of(210), rate_of(240), rate_of(290), rate_of(340),
	rate_of(430), rate_of(490), rate_of(570), rate_of(680), rate_of(860), rate_of(980),
	rate_of(1100), rate_of(1400), rate_of(1700), rate_of(2000), rate_of(2300), rate_of(2700),
	rate_of(3400), rate_of(3900), rate_of(4600), rate_of(5500), rate_of(6800), rate_of(7800),
	rate_of(9100), rate_of(11000), rate_of(14000), rate_of(16000), rate_of(18000), rate_of(22000),
	rate_of(27000), rate_of(31000), rate_of(36000), rate_of(44000), rate_of(55000), rate_of(63000),
	rate_of(73000), rate_of(88000), rate_of(109000), rate_of(125000), rate_of(146000), rate_of(175000),
	rate_of(219000), rate_of(250000), rate_of(292000), rate_of(350000), rate_of(438000), rate_of(500000),
	rate_of(584000), rate_of(700000), rate_of(876000), rate_of(1000000), rate_of(1168000), rate_of(1400000),
	rate_of(1752000), rate_of(2000000), rate_of(2336000), rate_of(2800000), rate_of(3504000), rate_of(4000000),
	rate_of(4672000), rate_of(5600000), rate_of(7008000), rate_of(8000000), rate_of(9344000), rate_of(11200000)
};

// Entry i equals neg_exp_rate[4 * i]: entry 10 is 110 ms, the same as entry 40 there. A step of
// one here is therefore a step of four in the finer table, about a doubling of the time. The
// sixteen entries cover exactly the values of a four-bit field, so such an index needs no further
// limit.
const float decay_rate[16] =
{
	rate_of(0.07), rate_of(0.18), rate_of(0.39), rate_of(0.81), rate_of(1.6), rate_of(3.3),
	rate_of(6.7), rate_of(13), rate_of(27), rate_of(53), rate_of(110), rate_of(210),
	rate_of(430), rate_of(860), rate_of(1700), rate_of(3400)
};

// Apart from entries 0 and 14, entry i has the time of linear_rate[4 * i - 1]: entry 13 is 370 ms,
// as is entry 51 there. Because entry 14 breaks the pattern, the table can neither be computed
// from linear_rate nor searched as a sorted list. The index must stay within 0 to 26; a five-bit
// value can exceed that and needs a limit before the lookup.
const float linear_release_rate[27] =
{
	rate_of(0.04), rate_of(0.09), rate_of(0.18), rate_of(0.36), rate_of(0.73), rate_of(1.5),
	rate_of(2.9), rate_of(5.8), rate_of(12), rate_of(23), rate_of(46), rate_of(93),
	rate_of(190), rate_of(370), rate_of(1740), rate_of(1500), rate_of(3000), rate_of(5900),
	rate_of(12000), rate_of(24000), rate_of(48000), rate_of(95000), rate_of(190000), rate_of(380000),
	rate_of(760000), rate_of(1520000), rate_of(3040000)
};

// Entry i equals neg_exp_rate[4 * i] over the whole table, so its first sixteen entries are also
// those of decay_rate; entry 26 is 7008000 ms, as is entry 104 there. Unlike the linear release,
// the times rise without exception. The same limit of 26 applies to the index.
const float exp_release_rate[27] =
{
	rate_of(0.07), rate_of(0.18), rate_of(0.39), rate_of(0.81), rate_of(1.6), rate_of(3.3),
	rate_of(6.7), rate_of(13), rate_of(27), rate_of(53), rate_of(110), rate_of(210),
	rate_of(430), rate_of(860), rate_of(1700), rate_of(3400), rate_of(6800), rate_of(14000),
	rate_of(27000), rate_of(55000), rate_of(109000), rate_of(219000), rate_of(438000), rate_of(876000),
	rate_of(1752000), rate_of(3504000), rate_of(7008000)
};

} // namespace spu_tables
