// The Yamaha YMF271 OPX: register banks, timers, the external memory port
// and tone generation.
#include "ymf271.h"

#include "machine/machine.h"
#include "machine/schedule.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>

// Host writes land in a bank of slots held in groups of four, and the sound stream renders those
// groups into four output channels. A group's sync setting picks how its slots combine: one
// four-operator voice, two pairs, a three-operator voice plus a PCM slot, or four PCM slots. Key
// on turns the slot's registers into envelope and LFO steps, and rendering then advances both once
// per output frame before taking a sample. Register writes first bring the stream up to date, so
// earlier frames keep the old settings. Two timers raise a shared interrupt line, and an address
// port reaches external memory.
DEFINE_DEVICE_TYPE(YMF271, ymf271_device, "ymf271", "Yamaha YMF271 OPX")

namespace {

// 23 address bits, the width given to the ROM interface in the constructor. Incrementing 0x7fffff
// under this mask wraps to 0.
constexpr u32 EXT_ADDRESS_MASK = 0x7fffff;
// The clock at which the LFO and envelope time tables apply unscaled. At one frame per 384 clocks
// it gives 44100 frames a second, the rate the step formulas divide by.
constexpr u32 CLOCK_CORRECTION_HZ = 16934400;
// Must stay a power of two, since calculate_op wraps its table index with WAVE_LENGTH - 1. The
// factor 1024 in calculate_step is the same length and has to change with it.
constexpr int WAVE_LENGTH = 1024;
constexpr int WAVEFORM_PCM = 7;
// Volume is a level of 0 to 255 with 16 fraction bits. Adding the largest step gives 0xffffff +
// 0x7f000000 = 0x7fffffff, exactly the s32 maximum.
constexpr s32 VOLUME_MAX = 0xffffff;
// keeps volume + step inside an s32
constexpr s32 ENV_STEP_MAX = 0x7f000000;

// unemulated features
const std::string ALTLOOP_NOTICE = "ymf271 A/L, contact VEXOdev";
const std::string PFM_NOTICE = "ymf271 PFM, contact VEXOdev";

// modulation input markers of an operator
constexpr s64 OP_INPUT_FEEDBACK = -1;
constexpr s64 OP_INPUT_NONE = -2;

// address low nibble to group, and to the PCM slot
constexpr int fm_tab[16] = { 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1 };
// Each valid entry is four times the fm_tab one, so this port reaches just the slots divisible by
// 4, the same ones that own an end flag. Low nibble 5 gives slot 16, which is the second slot of
// group 4.
constexpr int pcm_tab[16] = { 0, 4, 8, -1, 12, 16, 20, -1, 24, 28, 32, -1, 36, 40, 44, -1 };

// Indexed by the 4-bit block read as a signed number n, giving 2^(n+7): block 0 gives 128, block
// 15 is -1 and gives 64, block 8 is -8 and gives 0.5.
constexpr double pow_table[16] = { 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 0.5, 1, 2, 4, 8, 16, 32, 64 };
constexpr double multiple_table[16] = { 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
constexpr double fs_frequency[4] = { 1.0, 0.5, 0.25, 0.125 };
// set_feedback divides these by 16, so setting 7 scales by 4. A full-scale 32767 then shifts the
// phase by 32767 * 256 * 4 >> 16 = 511 entries, about half a wave.
constexpr s64 feedback_level[8] = { 0, 1, 2, 4, 8, 16, 32, 64 };
// Indexed by the modulated slot's own feedback field, which sets modulation depth when the input
// is another operator. The order is not monotonic: setting 4 is the weakest and 7 the strongest.
// At setting 0, a full-scale input shifts the phase by almost two waves.
constexpr s64 modulation_level[8] = { 16, 8, 4, 2, 1, 32, 64, 128 };
// Attenuation in dB by the 4-bit channel level. The last three entries leave a gain of 1 in 65536,
// which is close to silence but not zero.
constexpr double channel_attenuation_table[16] = {
	0.0, 2.5, 6.0, 8.5, 12.0, 14.5, 18.1, 20.6, 24.1, 26.6, 30.1, 32.6, 36.1, 96.1, 96.1, 96.1
};

// LFO pitch depth in cents by pms, and amplitude depth by ams
constexpr double lfo_pitch_cents[8] = { 0, 3.378, 5.0646, 6.7495, 10.1143, 20.1699, 40.1076, 79.307 };
// Setting 1 is the deepest and 3 the shallowest. With setting 2 and the LFO amplitude at 65536,
// the gain becomes 65536 - 16742 = 48794, about 2.6 dB down.
constexpr s32 lfo_amplitude_depth[4] = { 0, 33124, 16742, 4277 };

// Turns a keycode of 0 to 31 into a rate offset of 0 to 31, so higher notes run faster envelopes.
// Keycode 30 gives 15 with keyscale 3, and 31 with keyscale 5, where the sum of 32 is clamped.
constexpr s32 rks_entry(int kc, int keyscale)
{
	switch (keyscale)
	{
	case 0: return 0;
	case 1: return kc >> 3;
	case 2: return kc >> 2;
	case 3: return kc >> 1;
	case 4: return kc;
	case 5: return std::min(kc + 2, 31);
	case 6: return std::min(kc + 4, 31);
	default: return std::min(kc + 8, 31);
	}
}

// The offsets worked out once at compile time, indexed by keycode and then keyscale, so that key
// on needs a single lookup.
struct rks_table_t
{
	s32 v[32][8];
	// Before C++20 a constexpr constructor has to initialise its members, hence the v() ahead of
	// the loops.
	constexpr rks_table_t() : v()
	{
		for (int kc = 0; kc < 32; ++kc)
			for (int ks = 0; ks < 8; ++ks)
				v[kc][ks] = rks_entry(kc, ks);
	}
};
constexpr rks_table_t RKS_Table;

// attack times in ms; rates below 4 are never read
constexpr double ARTime[64] = {
	-1, -1, -1, -1, 6188.12, 4980.68, 4144.76, 3541.04,
	3094.06, 2490.34, 2072.38, 1770.52, 1547.03, 1245.17, 1036.19, 885.26,
	773.51, 622.59, 518.1, 441.63, 386.76, 311.29, 259.05, 221.32,
	193.38, 155.65, 129.52, 110.66, 96.69, 77.82, 64.76, 55.33,
	48.34, 38.91, 32.38, 27.66, 24.17, 19.46, 16.19, 13.83,
	12.09, 9.73, 8.1, 6.92, 6.04, 4.86, 4.05, 3.46,
	3.02, 2.47, 2.14, 1.88, 1.7, 1.38, 1.16, 1.02,
	0.88, 0.7, 0.57, 0.48, 0.43, 0.43, 0.43, 0.07
};

// decay and release times in ms; rates below 4 are never read
constexpr double DCTime[64] = {
	-1, -1, -1, -1, 93599.64, 74837.91, 62392.02, 53475.56,
	46799.82, 37418.96, 31196.01, 26737.78, 23399.91, 18709.48, 15598.0, 13368.89,
	11699.95, 9354.74, 7799.0, 6684.44, 5849.98, 4677.37, 3899.5, 3342.22,
	2924.99, 2338.68, 1949.75, 1671.11, 1462.49, 1169.34, 974.88, 835.56,
	731.25, 584.67, 487.44, 417.78, 365.62, 292.34, 243.72, 208.89,
	182.81, 146.17, 121.86, 104.44, 91.41, 73.08, 60.93, 52.22,
	45.69, 36.55, 33.85, 26.09, 22.83, 18.28, 15.22, 13.03,
	11.41, 9.12, 7.6, 6.51, 5.69, 5.69, 5.69, 5.69
};

// the steps of a zero or tiny clock saturate instead of overflowing
s32 saturate_step(double value, s32 max)
{
	// Written as a negated comparison so that NaN also gives 0. With a zero clock the times are 0,
	// and a first decay of zero span then computes 0 / 0.
	if (!(value > 0.0))
		return 0;
	// The limit is tested before the cast, because converting an out-of-range double or an
	// infinity to s32 is undefined.
	return (value >= double(max)) ? max : s32(value);
}

// the PCM end flag a slot owns, or 0
inline u16 end_status_bit(int slotnum)
{
	// Flags belong to the slots the PCM port can address, so the rest return 0 and callers can
	// mask with the result unconditionally.
	if (slotnum % 4)
		return 0;
	// The bank picks the bit inside a nibble and the group picks the nibble. Slot 36 is bit 3,
	// slot 4 is bit 4, slot 16 is 1 + 4 = bit 5, and slot 44 is 3 + 8 = bit 11.
	return u16(1U << ((slotnum / 12) + 4 * ((slotnum % 12) / 4)));
}

} // anonymous namespace

// LFO rates in Hz, indexed by the 8-bit lfoFreq register and scaled for the clock in
// calculate_clock_correction.
const double ymf271_device::LFO_frequency_table[256] = {
	0.00066, 0.00068, 0.00070, 0.00073, 0.00075, 0.00078, 0.00081, 0.00084,
	0.00088, 0.00091, 0.00096, 0.00100, 0.00105, 0.00111, 0.00117, 0.00124,
	0.00131, 0.00136, 0.00140, 0.00145, 0.00150, 0.00156, 0.00162, 0.00168,
	0.00175, 0.00183, 0.00191, 0.00200, 0.00210, 0.00221, 0.00234, 0.00247,
	0.00263, 0.00271, 0.00280, 0.00290, 0.00300, 0.00312, 0.00324, 0.00336,
	0.00350, 0.00366, 0.00382, 0.00401, 0.00421, 0.00443, 0.00467, 0.00495,
	0.00526, 0.00543, 0.00561, 0.00580, 0.00601, 0.00623, 0.00647, 0.00673,
	0.00701, 0.00731, 0.00765, 0.00801, 0.00841, 0.00885, 0.00935, 0.00990,
	0.01051, 0.01085, 0.01122, 0.01160, 0.01202, 0.01246, 0.01294, 0.01346,
	0.01402, 0.01463, 0.01529, 0.01602, 0.01682, 0.01771, 0.01869, 0.01979,
	0.02103, 0.02171, 0.02243, 0.02320, 0.02403, 0.02492, 0.02588, 0.02692,
	0.02804, 0.02926, 0.03059, 0.03204, 0.03365, 0.03542, 0.03738, 0.03958,
	0.04206, 0.04341, 0.04486, 0.04641, 0.04807, 0.04985, 0.05176, 0.05383,
	0.05608, 0.05851, 0.06117, 0.06409, 0.06729, 0.07083, 0.07477, 0.07917,
	0.08411, 0.08683, 0.08972, 0.09282, 0.09613, 0.09969, 0.10353, 0.10767,
	0.11215, 0.11703, 0.12235, 0.12817, 0.13458, 0.14167, 0.14954, 0.15833,
	0.16823, 0.17365, 0.17944, 0.18563, 0.19226, 0.19938, 0.20705, 0.21533,
	0.22430, 0.23406, 0.24470, 0.25635, 0.26917, 0.28333, 0.29907, 0.31666,
	0.33646, 0.34731, 0.35889, 0.37126, 0.38452, 0.39876, 0.41410, 0.43066,
	0.44861, 0.46811, 0.48939, 0.51270, 0.53833, 0.56666, 0.59814, 0.63333,
	0.67291, 0.69462, 0.71777, 0.74252, 0.76904, 0.79753, 0.82820, 0.86133,
	0.89722, 0.93623, 0.97878, 1.02539, 1.07666, 1.13333, 1.19629, 1.26666,
	1.34583, 1.38924, 1.43555, 1.48505, 1.53809, 1.59509, 1.65640, 1.72266,
	1.79443, 1.87245, 1.95756, 2.05078, 2.15332, 2.26665, 2.39258, 2.53332,
	2.69165, 2.77848, 2.87109, 2.97010, 3.07617, 3.19010, 3.31280, 3.44531,
	3.58887, 3.74490, 3.91513, 4.10156, 4.30664, 4.53331, 4.78516, 5.06664,
	5.38330, 5.55696, 5.74219, 5.94019, 6.15234, 6.38021, 6.62560, 6.89063,
	7.17773, 7.48981, 7.83026, 8.20313, 8.61328, 9.06661, 9.57031, 10.13327,
	10.76660, 11.11391, 11.48438, 11.88039, 12.30469, 12.76042, 13.25120, 13.78125,
	14.35547, 14.97962, 15.66051, 16.40625, 17.22656, 18.13322, 19.14063, 20.26654,
	21.53320, 22.96875, 24.60938, 26.50240, 28.71094, 31.32102, 34.45313, 38.28125,
	43.06641, 49.21875, 57.42188, 68.90625, 86.13281, 114.84375, 172.26563, 344.53125,
};

// Operands index the connection's slots in order: S1 to S4, or A and B.
#define OP(slot, in1, in2) { slot, in1, in2 }
// run_fm hands a negative first input straight to calculate_op, so F and N must equal
// OP_INPUT_FEEDBACK and OP_INPUT_NONE.
constexpr s8 F = -1;    // the first slot's own feedback
constexpr s8 N = -2;    // no modulation input

// A row holds the operators in the order they run, their count, the slot whose output feeds back
// into the first, and a mask of the audible slots. Modulators must come before the operators that
// read them, as run_fm fills its outputs in this order. Row 0 chains S1, S3, S2 and S4, and mask
// 0x8 lets just S4 be heard. Row 1 differs by feeding back S3 instead of S1.
const ymf271_device::connection ymf271_device::s_four_slot[16] = {
	{ { OP(0, F, N), OP(2, 0, N), OP(1, 2, N), OP(3, 1, N) }, 4, 0, 0x8 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, 2, N), OP(3, 1, N) }, 4, 2, 0x8 },
	{ { OP(0, F, N), OP(2, N, N), OP(1, 0, 2), OP(3, 1, N) }, 4, 0, 0x8 },
	{ { OP(0, F, N), OP(2, N, N), OP(1, 2, N), OP(3, 0, 1) }, 4, 0, 0x8 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, 2, 1) }, 4, 0, 0x8 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, 2, 1) }, 4, 2, 0x8 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, 1, N) }, 4, 0, 0xc },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, 1, N) }, 4, 2, 0xc },
	{ { OP(0, F, N), OP(2, N, N), OP(1, 2, N), OP(3, 1, N) }, 4, 0, 0x9 },
	{ { OP(0, F, N), OP(2, N, N), OP(1, N, N), OP(3, 2, 1) }, 4, 0, 0x9 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, N, N) }, 4, 0, 0xe },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, N, N) }, 4, 2, 0xe },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, 0, N), OP(3, 0, N) }, 4, 0, 0xe },
	{ { OP(0, F, N), OP(2, N, N), OP(1, 2, N), OP(3, N, N) }, 4, 0, 0xb },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N), OP(3, 1, N) }, 4, 0, 0xd },
	{ { OP(0, F, N), OP(2, N, N), OP(1, N, N), OP(3, N, N) }, 4, 0, 0xf },
};

// Bit 0 of the mask is A and bit 1 is B. Rows 0 and 3 are the same chain, but row 3 makes the
// modulator audible too.
const ymf271_device::connection ymf271_device::s_two_slot[4] = {
	{ { OP(0, F, N), OP(1, 0, N) }, 2, 0, 0x2 },
	{ { OP(0, F, N), OP(1, 0, N) }, 2, 1, 0x2 },
	{ { OP(0, F, N), OP(1, N, N) }, 2, 0, 0x3 },
	{ { OP(0, F, N), OP(1, 0, N) }, 2, 0, 0x3 },
};

// Masks stay within three bits here, because update_group passes run_fm an array of three slots
// for these rows. Index 1 is S2 and index 2 is S3, so mask 0x6 sounds both of those.
const ymf271_device::connection ymf271_device::s_three_slot[8] = {
	{ { OP(0, F, N), OP(2, 0, N), OP(1, 2, N) }, 3, 0, 0x2 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, 2, N) }, 3, 2, 0x2 },
	{ { OP(0, F, N), OP(2, N, N), OP(1, 0, 2) }, 3, 0, 0x2 },
	{ { OP(0, F, N), OP(2, N, N), OP(1, 2, N) }, 3, 0, 0x3 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N) }, 3, 0, 0x6 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N) }, 3, 2, 0x6 },
	{ { OP(0, F, N), OP(2, N, N), OP(1, N, N) }, 3, 0, 0x7 },
	{ { OP(0, F, N), OP(2, 0, N), OP(1, N, N) }, 3, 0, 0x7 },
};
#undef OP


// Allocation waits for device_start, so the stream pointer stays null until then and
// rom_bank_updated has to test it.
ymf271_device::ymf271_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, YMF271, tag, owner, clock)
	, device_sound_interface(mconfig, *this)
	, device_rom_interface(mconfig, *this, 23)
	, m_groups()
	, m_regs_main()
	, m_timerA(0)
	, m_timerB(0)
	, m_irqstate(0)
	, m_status(0)
	, m_end_status(0)
	, m_enable(0)
	, m_ext_address(0)
	, m_ext_rw(0)
	, m_ext_readlatch(0)
	, m_master_clock(0)
	, m_timer_event_a(nullptr)
	, m_timer_event_b(nullptr)
	, m_stream(nullptr)
	, m_irq_line(*this)
{
}

// Slots are allocated before init_state, which registers the addresses of their fields for saving.
// The rate arrays are allocated here but not filled: that is left to calculate_clock_correction,
// called by device_clock_changed.
void ymf271_device::device_start()
{
	m_timer_event_a = timer_alloc(0);
	m_timer_event_b = timer_alloc(1);
	m_irq_line.resolve();
	m_master_clock = clock();
	m_slots = std::make_unique<YMF271Slot[]>(SLOTS);
	m_attack_time = std::make_unique<double[]>(64);
	m_decay_time = std::make_unique<double[]>(64);
	m_lfo_rate = std::make_unique<double[]>(256);
	init_tables();
	init_state();
	// Four channels times clock / 384 frames makes one second of output. At 16934400 Hz that is
	// 176400 values for 44100 frames.
	m_mix_accum.resize(clock() / 96);
	m_stream = stream_alloc(0, 4, int(clock() / 384));
}

// Silences the slots and stops both timers, but leaves the slots' pitch, level and address
// registers as they were. Clearing bad_waveform_logged lets update_pcm report a bad waveform once
// more.
void ymf271_device::device_reset()
{
	for (YMF271Slot &slot : std::span(m_slots.get(), SLOTS))
	{
		slot.active = 0;
		slot.volume = 0;
		slot.bad_waveform_logged = false;
	}
	m_timer_event_a->reset();
	m_timer_event_b->reset();
	m_enable = 0;
	m_irqstate = 0;
	m_status = 0;
	if (!m_irq_line.isnull())
		m_irq_line(0);
}

// step_valid is not part of the saved state, so it is cleared here and the next update_lfo
// recomputes the step from the loaded registers.
void ymf271_device::device_post_load()
{
	for (YMF271Slot &slot : std::span(m_slots.get(), SLOTS))
		slot.step_valid = false;
}

// Keeps the stream rate at one frame per 384 clocks. Notes already sounding keep their envelope
// and LFO steps, since those are computed at key on.
void ymf271_device::device_clock_changed()
{
	u32 const old_clock = m_master_clock;
	m_master_clock = clock();
	if (m_master_clock != old_clock)
	{
		// The buffer grows but does not shrink. After a drop in clock it holds more than a second,
		// which merely allows longer chunks in sound_stream_update.
		if (m_master_clock > old_clock)
			m_mix_accum.resize(m_master_clock / 96);
		m_stream->set_sample_rate(int(m_master_clock / 384));
	}
	// Runs even when the clock is unchanged, because device_start leaves the rate arrays unfilled.
	calculate_clock_correction();
}

void ymf271_device::rom_bank_updated()
{
	if (m_stream)
		m_stream->update();
}

// Both timers re-arm themselves from the current period register, so a new period written while a
// timer runs takes effect at its next expiry.
void ymf271_device::device_timer(emu_timer &timer, u32 id, int param, void *ptr)
{
	(void)timer;
	(void)param;
	(void)ptr;
	switch (id)
	{
	case 0:
		// The status bit is set whether or not the interrupt is enabled, so a host can poll it.
		m_status |= 1;
		if (m_enable & 4)
		{
			m_irqstate |= 1;
			if (!m_irq_line.isnull())
				m_irq_line(1);
		}
		// Period 255 gives 1536 clocks, or 4 output frames, and period 0 gives 256 times as many.
		m_timer_event_a->adjust(clocks_to_attotime(u32(1536) * (256 - m_timerA)));
		break;

	case 1:
		m_status |= 2;
		if (m_enable & 8)
		{
			m_irqstate |= 2;
			if (!m_irq_line.isnull())
				m_irq_line(1);
		}
		// The unit is four times timer A's: period 255 lasts 6144 clocks, or 16 output frames.
		m_timer_event_b->adjust(clocks_to_attotime(u32(6144) * (256 - m_timerB)));
		break;

	default:
		fatalerror("Unknown id in ymf271_device::device_timer");
	}
}

// Registers the state for saving. A field used as a table index carries a bound equal to the
// table's size, so widening a register or shortening a table means changing the bound here as
// well.
void ymf271_device::init_state()
{
	// the ranges keep a loaded state's table indices and sums inside their tables and integers
	for (int i = 0; i < SLOTS; ++i)
	{
		YMF271Slot &s = m_slots[i];
		save_item(s.ext_en, "m_slots[i].ext_en", i);
		save_item(s.ext_out, "m_slots[i].ext_out", i);
		save_item(s.lfoFreq, "m_slots[i].lfoFreq", i);
		save_item(s.pms, "m_slots[i].pms", i).index(8);
		save_item(s.ams, "m_slots[i].ams", i).index(4);
		save_item(s.detune, "m_slots[i].detune", i);
		save_item(s.multiple, "m_slots[i].multiple", i).index(16);
		save_item(s.tl, "m_slots[i].tl", i).index(128);
		save_item(s.keyscale, "m_slots[i].keyscale", i).index(8);
		save_item(s.ar, "m_slots[i].ar", i).index(32);
		save_item(s.decay1rate, "m_slots[i].decay1rate", i).index(32);
		save_item(s.decay2rate, "m_slots[i].decay2rate", i).index(32);
		save_item(s.decay1lvl, "m_slots[i].decay1lvl", i).index(16);
		save_item(s.relrate, "m_slots[i].relrate", i).index(16);
		save_item(s.block, "m_slots[i].block", i).index(16);
		save_item(s.fns_hi, "m_slots[i].fns_hi", i);
		save_item(s.fns, "m_slots[i].fns", i).index(0x1000);
		save_item(s.feedback, "m_slots[i].feedback", i).index(8);
		save_item(s.waveform, "m_slots[i].waveform", i).index(8);
		save_item(s.accon, "m_slots[i].accon", i);
		save_item(s.algorithm, "m_slots[i].algorithm", i).index(16);
		save_item(s.ch0_level, "m_slots[i].ch0_level", i).index(16);
		save_item(s.ch1_level, "m_slots[i].ch1_level", i).index(16);
		save_item(s.ch2_level, "m_slots[i].ch2_level", i).index(16);
		save_item(s.ch3_level, "m_slots[i].ch3_level", i).index(16);
		save_item(s.startaddr, "m_slots[i].startaddr", i);
		save_item(s.loopaddr, "m_slots[i].loopaddr", i);
		save_item(s.endaddr, "m_slots[i].endaddr", i);
		save_item(s.altloop, "m_slots[i].altloop", i);
		save_item(s.fs, "m_slots[i].fs", i).index(4);
		save_item(s.srcnote, "m_slots[i].srcnote", i);
		save_item(s.srcb, "m_slots[i].srcb", i);
		save_item(s.step, "m_slots[i].step", i);
		save_item(s.stepptr, "m_slots[i].stepptr", i);
		save_item(s.active, "m_slots[i].active", i);
		save_item(s.bits, "m_slots[i].bits", i);
		save_item(s.volume, "m_slots[i].volume", i).range(0, VOLUME_MAX);
		save_item(s.env_state, "m_slots[i].env_state", i).index(4);
		save_item(s.env_attack_step, "m_slots[i].env_attack_step", i).range(0, ENV_STEP_MAX);
		save_item(s.env_decay1_step, "m_slots[i].env_decay1_step", i).range(0, ENV_STEP_MAX);
		save_item(s.env_decay2_step, "m_slots[i].env_decay2_step", i).range(0, ENV_STEP_MAX);
		save_item(s.env_release_step, "m_slots[i].env_release_step", i).range(0, ENV_STEP_MAX);
		save_item(s.feedback_modulation0, "m_slots[i].feedback_modulation0", i);
		save_item(s.feedback_modulation1, "m_slots[i].feedback_modulation1", i);
		save_item(s.lfo_phase, "m_slots[i].lfo_phase", i);
		save_item(s.lfo_step, "m_slots[i].lfo_step", i);
		save_item(s.lfo_amplitude, "m_slots[i].lfo_amplitude", i).range(0, 65536);
		save_item(s.lfo_waveform, "m_slots[i].lfo_waveform", i).index(4);
	}
	for (int i = 0; i < GROUPS; ++i)
	{
		save_item(m_groups[i].sync, "m_groups[i].sync", i).index(4);
		save_item(m_groups[i].pfm, "m_groups[i].pfm", i);
	}
	save_item(m_regs_main, "m_regs_main");
	save_item(m_timerA, "m_timerA").index(256);
	save_item(m_timerB, "m_timerB").index(256);
	save_item(m_irqstate, "m_irqstate");
	save_item(m_status, "m_status");
	save_item(m_end_status, "m_end_status");
	save_item(m_enable, "m_enable");
	save_item(m_ext_address, "m_ext_address").range(0, EXT_ADDRESS_MASK);
	save_item(m_ext_rw, "m_ext_rw");
	save_item(m_ext_readlatch, "m_ext_readlatch");
	save_item(m_master_clock, "m_master_clock");
}


//**************************************************************************
//  HOST INTERFACE
//**************************************************************************

u8 ymf271_device::read(offs_t offset)
{
	switch (offset & 0xf)
	{
	case 0:
		// Bits 0 and 1 are the timer flags, and bits 3 to 6 carry end flags 0 to 3, those of slots
		// 0, 12, 24 and 36. The other eight flags are read at offset 1.
		return u8(m_status | ((m_end_status << 3) & 0x78));

	case 1:
		return u8(m_end_status >> 4);

	case 2:
	{
		if (!m_ext_rw)
			return 0xff;
		// The latched byte is returned before the address advances and the next byte is fetched.
		// With the address set to 0x0fff, the first read returns the old latch and the second
		// returns the byte at 0x1000.
		u8 const ret = m_ext_readlatch;
		m_ext_address = (m_ext_address + 1) & EXT_ADDRESS_MASK;
		m_ext_readlatch = read_byte(m_ext_address);
		return ret;
	}

	default:
		return 0xff;
	}
}

// Even offsets hold a register number and the odd offset after it carries the data, so the host
// has to write the number first. The stored number stays in place for further data writes.
void ymf271_device::write(offs_t offset, u8 data)
{
	m_stream->update();
	offset &= 0xf;
	m_regs_main[offset] = data;
	switch (offset)
	{
	case 0x1: ymf271_write_fm(0, m_regs_main[0x0], data); break;
	case 0x3: ymf271_write_fm(1, m_regs_main[0x2], data); break;
	case 0x5: ymf271_write_fm(2, m_regs_main[0x4], data); break;
	case 0x7: ymf271_write_fm(3, m_regs_main[0x6], data); break;
	case 0x9: ymf271_write_pcm(m_regs_main[0x8], data); break;
	case 0xd: ymf271_write_timer(m_regs_main[0xc], data); break;
	default: break;
	}
}

// The low nibble of the address picks the group and the high nibble the register. The key, pitch,
// algorithm and channel level registers are copied to the slots that play as one voice, so their
// operators start together and share a pitch.
void ymf271_device::ymf271_write_fm(int bank, u8 address, u8 data)
{
	int const group = fm_tab[address & 0xf];
	if (group < 0)
	{
		logerror("ymf271_write_fm invalid group %02X %02X\n", address, data);
		return;
	}
	int const reg = address >> 4;
	bool const synced = (reg == 0) || (reg == 9) || (reg == 10) || (reg == 12) || (reg == 13) || (reg == 14);
	if (synced)
	{
		// Copying happens when the write comes through the bank that leads a voice. A write
		// through another bank leaves the switch and reaches its own slot alone.
		switch (m_groups[group].sync)
		{
		case 0:
			if (bank == 0)
			{
				for (int s = 0; s < 4; ++s)
					write_register(group + 12 * s, reg, data);
				return;
			}
			break;
		case 1:
			if (bank == 0 || bank == 1)
			{
				// Pairs are two banks apart, as in update_group. With bank 1 and group 5, the
				// write goes to slots 17 and 41.
				write_register(group + 12 * bank, reg, data);
				write_register(group + 12 * bank + 24, reg, data);
				return;
			}
			break;
		case 2:
			if (bank == 0)
			{
				// The fourth slot is left out, because it plays as an independent PCM voice in
				// this mode.
				for (int s = 0; s < 3; ++s)
					write_register(group + 12 * s, reg, data);
				return;
			}
			break;
		default:
			break;
		}
	}
	write_register(group + 12 * bank, reg, data);
}

// Restarts the slot from its current registers. Envelope rates and the LFO speed are turned into
// steps here, so later writes to them wait for the next key on.
void ymf271_device::key_on(int slotnum)
{
	YMF271Slot &slot = m_slots[slotnum];
	slot.active = 1;
	slot.step = 0;
	slot.stepptr = 0;
	calculate_step(slot);
	m_end_status &= u16(~end_status_bit(slotnum));
	init_envelope(slot);
	init_lfo(slot);
	// the step was taken at the previous note's pitch factor
	slot.step_valid = false;
	slot.feedback_modulation0 = 0;
	slot.feedback_modulation1 = 0;
}

void ymf271_device::write_register(int slotnum, int reg, u8 data)
{
	YMF271Slot &slot = m_slots[slotnum];
	// Any register may feed the step, so the cached one is dropped without checking which register
	// was written.
	slot.step_valid = false;
	switch (reg)
	{
	case 0:
		slot.ext_en = (data >> 7) & 1;
		slot.ext_out = (data >> 3) & 0xf;
		// Writing a 1 restarts the note even if it is already sounding. Writing a 0 moves a
		// sounding slot to its release state and leaves a silent one alone.
		if (data & 1)
			key_on(slotnum);
		else if (slot.active)
			slot.env_state = 3;
		break;
	case 1: slot.lfoFreq = data; break;
	case 2:
		slot.lfo_waveform = data & 3;
		slot.pms = (data >> 3) & 7;
		slot.ams = (data >> 6) & 3;
		break;
	case 3:
		slot.multiple = data & 0xf;
		slot.detune = (data >> 4) & 7;
		break;
	case 4: slot.tl = data & 0x7f; break;
	case 5:
		slot.ar = data & 0x1f;
		slot.keyscale = (data >> 5) & 7;
		break;
	case 6: slot.decay1rate = data & 0x1f; break;
	case 7: slot.decay2rate = data & 0x1f; break;
	case 8:
		slot.relrate = data & 0xf;
		slot.decay1lvl = (data >> 4) & 0xf;
		break;
	case 9:
		// The high bits and block written to register 10 wait in fns_hi until register 9 is
		// written, so the two change pitch together. With fns_hi at 0x35, writing 0x80 gives fns
		// 0x580 and block 3.
		slot.fns = data | ((u32(slot.fns_hi) << 8) & 0xf00);
		slot.block = slot.fns_hi >> 4;
		break;
	case 10: slot.fns_hi = data; break;
	case 11:
		slot.waveform = data & 7;
		slot.feedback = (data >> 4) & 7;
		slot.accon = (data >> 7) & 1;
		break;
	case 12: slot.algorithm = data & 0xf; break;
	case 13:
		slot.ch0_level = data >> 4;
		slot.ch1_level = data & 0xf;
		break;
	case 14:
		slot.ch2_level = data >> 4;
		slot.ch3_level = data & 0xf;
		break;
	default:
		break;
	}
}

// Sets a PCM slot's addresses and sample format. The three addresses are built a byte at a time,
// so a slot that is playing can see a partly updated one between writes.
void ymf271_device::ymf271_write_pcm(u8 address, u8 data)
{
	int const slotnum = pcm_tab[address & 0xf];
	if (slotnum < 0)
	{
		logerror("ymf271_write_pcm invalid slot %02X %02X\n", address, data);
		return;
	}
	if (address > 0x9f)
		return;
	YMF271Slot &slot = m_slots[slotnum];
	slot.step_valid = false;
	switch (address >> 4)
	{
	case 0: slot.startaddr = (slot.startaddr & ~0xffU) | data; break;
	case 1: slot.startaddr = (slot.startaddr & ~0xff00U) | (u32(data) << 8); break;
	case 2:
		slot.startaddr = (slot.startaddr & ~0xff0000U) | (u32(data & 0x7f) << 16);
		slot.altloop = (data >> 7) & 1;
		if (slot.altloop)
			machine().popmessage(ALTLOOP_NOTICE);
		break;
	case 3: slot.endaddr = (slot.endaddr & ~0xffU) | data; break;
	case 4: slot.endaddr = (slot.endaddr & ~0xff00U) | (u32(data) << 8); break;
	case 5: slot.endaddr = (slot.endaddr & ~0xff0000U) | (u32(data & 0x7f) << 16); break;
	case 6: slot.loopaddr = (slot.loopaddr & ~0xffU) | data; break;
	case 7: slot.loopaddr = (slot.loopaddr & ~0xff00U) | (u32(data) << 8); break;
	case 8: slot.loopaddr = (slot.loopaddr & ~0xff0000U) | (u32(data & 0x7f) << 16); break;
	case 9:
		slot.fs = data & 3;
		// Bit 2 chooses the sample width that update_pcm unpacks: 12 bits when set, otherwise 8.
		slot.bits = (data & 4) ? 12 : 8;
		slot.srcnote = (data >> 3) & 3;
		slot.srcb = (data >> 5) & 7;
		break;
	default:
		break;
	}
}

// Acknowledges one timer. bit ^ 3 is the other timer's bit, so the shared line drops only when
// that timer has no interrupt pending.
void ymf271_device::clear_irq(u8 bit)
{
	m_irqstate &= u8(~bit);
	m_status &= u8(~bit);
	if (!m_irq_line.isnull() && !(m_irqstate & (bit ^ 3)))
		m_irq_line(0);
}

void ymf271_device::ymf271_write_timer(u8 address, u8 data)
{
	if (address < 0x10)
	{
		int const group = fm_tab[address];
		if (group < 0)
		{
			logerror("ymf271_write_timer invalid group %02X %02X\n", address, data);
			return;
		}
		m_groups[group].sync = data & 3;
		m_groups[group].pfm = (data >> 7) & 1;
		return;
	}

	switch (address)
	{
	case 0x10: m_timerA = data; break;
	case 0x11: break;
	case 0x12: m_timerB = data; break;
	case 0x13:
		// Starts the timer on a 0 to 1 change of its bit. Writing the register again with the bit
		// still set, for example to acknowledge an interrupt, leaves the running period
		// undisturbed.
		if ((data & 1) && !(m_enable & 1))
			m_timer_event_a->adjust(clocks_to_attotime(u32(1536) * (256 - m_timerA)), 0);
		if ((data & 2) && !(m_enable & 2))
			m_timer_event_b->adjust(clocks_to_attotime(u32(6144) * (256 - m_timerB)), 0);
		if (data & 0x10)
			clear_irq(1);
		if (data & 0x20)
			clear_irq(2);
		// Stored last, because the start tests above compare the new value with the previous one.
		m_enable = data;
		break;
	case 0x14: m_ext_address = (m_ext_address & ~0xffU) | data; break;
	case 0x15: m_ext_address = (m_ext_address & ~0xff00U) | (u32(data) << 8); break;
	case 0x16:
		m_ext_address = (m_ext_address & ~0xff0000U) | (u32(data & 0x7f) << 16);
		m_ext_rw = (data >> 7) & 1;
		break;
	case 0x17:
		// The address advances before the access, as it does for reads: a host that wants to write
		// 0x1000 sets 0x0fff. In read mode the address still advances but nothing is written.
		m_ext_address = (m_ext_address + 1) & EXT_ADDRESS_MASK;
		if (!m_ext_rw)
			space(0).write_byte(m_ext_address, data);
		break;
	default:
		break;
	}
}


//**************************************************************************
//  TABLES
//**************************************************************************

void ymf271_device::init_tables()
{
	m_wave_table = std::make_unique<s16[]>(8 * WAVE_LENGTH);
	m_pitch_lfo_table = std::make_unique<double[]>(4 * 8 * 256);
	m_amp_lfo_table = std::make_unique<s32[]>(4 * 256);
	m_env_volume = std::make_unique<s32[]>(256);
	m_channel_attenuation = std::make_unique<s32[]>(16);
	m_total_level = std::make_unique<s32[]>(128);

	for (int j = 0; j < WAVE_LENGTH; ++j)
	{
		// Samples sit half a step off zero, at odd multiples of pi / 1024, so the 1024 entries
		// cover one full period.
		double const m = std::sin(((j * 2) + 1) * M_PI / WAVE_LENGTH);
		// Runs at twice the speed, which fits a whole period into the first half of waveforms 4
		// and 5.
		double const m2 = std::sin(((j * 4) + 1) * M_PI / WAVE_LENGTH);
		bool const first_half = j < (WAVE_LENGTH / 2);
		s16 *const w = m_wave_table.get();
		w[0 * WAVE_LENGTH + j] = s16(m * 32767.0);
		w[1 * WAVE_LENGTH + j] = s16(m * m * (first_half ? 32767.0 : -32768.0));
		w[2 * WAVE_LENGTH + j] = s16((first_half ? m : -m) * 32767.0);
		w[3 * WAVE_LENGTH + j] = first_half ? s16(m * 32767.0) : 0;
		w[4 * WAVE_LENGTH + j] = first_half ? s16(m2 * 32767.0) : 0;
		w[5 * WAVE_LENGTH + j] = first_half ? s16(std::fabs(m2) * 32767.0) : 0;
		w[6 * WAVE_LENGTH + j] = 32767;
		// Waveform 7 selects external PCM data, so an FM operator set to it reads zeros and stays
		// silent.
		w[7 * WAVE_LENGTH + j] = 0;
	}

	for (int k = 0; k < 256; ++k)
	{
		double const q = double(k & 63) / 64.0;
		double shape[4];
		shape[0] = 0.0;
		// A ramp from 0 to 1 over the first half, then from -1 back to 0 over the second.
		shape[1] = double(k & 127) / 127.0 - ((k >= 128) ? 1.0 : 0.0);
		shape[2] = (k < 128) ? 1.0 : -1.0;
		switch (k >> 6)
		{
		case 0: shape[3] = q; break;
		case 1: shape[3] = 1.0 - q; break;
		case 2: shape[3] = -q; break;
		default: shape[3] = -(1.0 - q); break;
		}
		// Turns cents into a frequency ratio, with 1200 cents to the octave. update_lfo must index
		// with the same order: waveform, depth, phase.
		for (int w = 0; w < 4; ++w)
			for (int d = 0; d < 8; ++d)
				m_pitch_lfo_table[(w * 8 + d) * 256 + k] = std::pow(2.0, (lfo_pitch_cents[d] * shape[w]) / 1200.0);

		// Amplitude runs from 0, no effect, up to 65536, full depth. Waveform 0 stays at 0, so it
		// gives no tremolo whatever the ams setting.
		m_amp_lfo_table[0 * 256 + k] = 0;
		m_amp_lfo_table[1 * 256 + k] = 65536 - 256 * k;
		m_amp_lfo_table[2 * 256 + k] = (k < 128) ? 65536 : 0;
		m_amp_lfo_table[3 * 256 + k] = (k < 128) ? 65536 - 512 * (k & 127) : 512 * (k & 127);
	}

	// 0.375 dB a step
	for (int l = 0; l < 256; ++l)
		m_env_volume[l] = s32(65536.0 / std::pow(10.0, (double(l) / 2.6666666666666665) / 20.0));
	for (int l = 0; l < 16; ++l)
		m_channel_attenuation[l] = s32(65536.0 / std::pow(10.0, channel_attenuation_table[l] / 20.0));
	// 0.75 dB a step
	for (int l = 0; l < 128; ++l)
		m_total_level[l] = s32(65536.0 / std::pow(10.0, (0.75 * double(l)) / 20.0));
}

void ymf271_device::calculate_clock_correction()
{
	// A zero clock gives a correction of 0 instead of a division by zero. The envelope times then
	// become 0, and saturate_step handles the steps that follow from them.
	double const correction = clock() ? double(CLOCK_CORRECTION_HZ) / double(clock()) : 0.0;
	for (int i = 0; i < 256; ++i)
		m_lfo_rate[i] = LFO_frequency_table[i] * correction;
	for (int i = 0; i < 64; ++i)
	{
		// Converts milliseconds to output frames. At the reference clock the 6188.12 ms entry
		// becomes about 272896 frames.
		m_attack_time[i] = ARTime[i] * correction * 44100.0 / 1000.0;
		m_decay_time[i] = DCTime[i] * correction * 44100.0 / 1000.0;
	}
}


//**************************************************************************
//  PITCH, ENVELOPE AND LFO
//**************************************************************************

void ymf271_device::calculate_step(YMF271Slot &slot)
{
	double st;
	if (slot.waveform == WAVEFORM_PCM)
	{
		// PCM pitch has an implied top bit of 0x800. With fns 0, block 0, multiple 1, fs 0 and no
		// LFO shift, 4096 * 128 / 8 = 65536, which is one sample per frame.
		st = double(2 * (slot.fns | 0x800)) * pow_table[slot.block];
		st *= fs_frequency[slot.fs];
		st *= multiple_table[slot.multiple];
		st *= slot.lfo_pitch_factor;
		st /= 8.0;
	}
	else
	{
		// FM has no implied bit, so fns 0 holds the phase still. With fns 0x800, block 0 and
		// multiple 1 the step is 65536, one table entry per frame.
		st = double(2 * slot.fns) * pow_table[slot.block];
		st *= multiple_table[slot.multiple];
		st *= 1024.0;
		st *= slot.lfo_pitch_factor;
		st /= 8192.0;
	}
	slot.step = u32(s64(st));
	slot.step_valid = true;
}

// Derives the slot's four envelope steps from its rates and pitch, then starts the attack. The
// pitch registers have to be set before key on for the key scaling to follow the new note.
void ymf271_device::init_envelope(YMF271Slot &slot)
{
	int n;
	if (slot.waveform != WAVEFORM_PCM)
		n = (slot.fns < 0x780) ? 0 : (slot.fns < 0x900) ? 1 : (slot.fns < 0xa80) ? 2 : 3;
	else
	{
		u32 const f = slot.fns & 0x7ff;
		n = (f < 0x100) ? 0 : (f < 0x300) ? 1 : (f < 0x500) ? 2 : 3;
	}
	// The block gives the upper three bits and the fns range the lower two. An FM slot with block
	// 3 and fns 0x900 has n = 2 and keycode 14; keyscale 3 makes the offset 7, so ar 10 runs at
	// rate 27.
	int const keycode = (slot.block & 7) * 4 + n;
	int const rks = RKS_Table.v[keycode][slot.keyscale];

	auto phase_step = [] (int rate, const double *time, double span) -> s32
	{
		// Rates below 4 hold the level, which also keeps the -1 entries of the time tables from
		// being read. Sums can reach 93, hence the clamp to 63 below.
		if (rate < 4)
			return 0;
		return saturate_step((span / time[std::min(rate, 63)]) * 65536.0, ENV_STEP_MAX);
	};
	slot.env_attack_step = phase_step(rks + 2 * slot.ar, m_attack_time.get(), 255.0);
	// The table time covers the drop to the sustain level, 16 levels per unit of decay1lvl. A
	// setting of 0 gives a step of 0, and update_envelope then leaves this stage at once.
	slot.env_decay1_step = phase_step(rks + 2 * slot.decay1rate, m_decay_time.get(), 16.0 * slot.decay1lvl);
	slot.env_decay2_step = phase_step(rks + 2 * slot.decay2rate, m_decay_time.get(), 255.0);
	// relrate has four bits rather than five, so it is scaled by 4 to span the same rate range.
	slot.env_release_step = phase_step(rks + 4 * slot.relrate, m_decay_time.get(), 255.0);

	// The attack starts from level 95, which is 160 steps of 0.375 dB, or 60 dB, below full
	// volume.
	slot.volume = 95 << 16;
	slot.env_state = 0;
}

// Moves the envelope one frame on through attack, first decay, second decay and release, states 0
// to 3. Only a key off enters state 3.
void ymf271_device::update_envelope(YMF271Slot &slot)
{
	switch (slot.env_state)
	{
	case 0:
		slot.volume += slot.env_attack_step;
		// Reaching level 255 snaps the volume to exactly 255 << 16, which keeps the table index in
		// calculate_slot_volume from going negative.
		if (slot.volume > 0xfeffff)
		{
			slot.volume = 255 << 16;
			slot.env_state = 1;
		}
		return;

	case 1:
		slot.volume -= slot.env_decay1_step;
		// Compares whole levels: decay1lvl 4 ends this stage at 255 - 64 = 191. A volume that has
		// already dropped to 0 or below is left for the shutdown test below.
		if (slot.volume > 0 && (slot.volume >> 16) <= (255 - 16 * slot.decay1lvl))
			slot.env_state = 2;
		break;

	case 2:
		slot.volume -= slot.env_decay2_step;
		break;

	default:
		slot.volume -= slot.env_release_step;
		break;
	}
	if (slot.volume <= 0)
	{
		slot.active = 0;
		slot.volume = 0;
	}
}

void ymf271_device::init_lfo(YMF271Slot &slot)
{
	slot.lfo_phase = 0;
	slot.lfo_amplitude = 0;
	// Ratios in the pitch table are above zero, so a factor of 0 cannot match one and the first
	// update_lfo has to recompute the step.
	slot.lfo_pitch_factor = 0.0;
	// The phase has 8 fraction bits over 256 table positions. At the reference clock, 344.53125 Hz
	// gives a step of 512, two positions per frame.
	slot.lfo_step = saturate_step(((m_lfo_rate[slot.lfoFreq] * 256.0) / 44100.0) * 256.0, std::numeric_limits<s32>::max());
}

void ymf271_device::update_lfo(YMF271Slot &slot)
{
	// Added as unsigned so that a long note wraps the phase instead of overflowing a signed
	// integer.
	slot.lfo_phase = s32(u32(slot.lfo_phase) + u32(slot.lfo_step));
	int const index = (slot.lfo_phase >> 8) & 0xff;
	slot.lfo_amplitude = m_amp_lfo_table[slot.lfo_waveform * 256 + index];
	double const factor = m_pitch_lfo_table[(slot.lfo_waveform * 8 + slot.pms) * 256 + index];
	// the step depends on the registers and this factor alone
	if (slot.step_valid && factor == slot.lfo_pitch_factor)
		return;
	slot.lfo_pitch_factor = factor;
	calculate_step(slot);
}

// Combines envelope, tremolo and total level into a gain where 65536 is unity. Level 239 is 16
// steps or 6 dB down, giving 32845; tl 8 takes off another 6 dB, giving 16461.
s64 ymf271_device::calculate_slot_volume(const YMF271Slot &slot) const
{
	s64 lfo_volume = 65536;
	if (slot.ams)
	{
		// a 32-bit product: the deepest setting wraps at the LFO's peak
		s32 const product = s32(u32(slot.lfo_amplitude) * u32(lfo_amplitude_depth[slot.ams]));
		lfo_volume = 65536 - (product >> 16);
	}
	s64 const env_volume = (s64(m_env_volume[255 - (slot.volume >> 16)]) * lfo_volume) >> 16;
	return (env_volume * m_total_level[slot.tl]) >> 16;
}


//**************************************************************************
//  OPERATORS AND CONNECTIONS
//**************************************************************************

s64 ymf271_device::calculate_op(int slotnum, s64 input)
{
	YMF271Slot &slot = m_slots[slotnum];
	update_envelope(slot);
	update_lfo(slot);
	s64 const env = calculate_slot_volume(slot);

	s64 modulation;
	if (input == OP_INPUT_FEEDBACK)
	{
		// Averages the feedback of the two previous frames. The newer value then moves to the
		// older place, and set_feedback supplies the next one after the connection has run.
		modulation = (slot.feedback_modulation0 + slot.feedback_modulation1) / 2;
		slot.feedback_modulation0 = slot.feedback_modulation1;
	}
	else if (input == OP_INPUT_NONE)
		modulation = 0;
	else
		modulation = (input * 256) * modulation_level[slot.feedback];

	// Negative modulation wraps in the unsigned sum, and the mask then brings the index back into
	// the table from the other end.
	u32 const index = u32((slot.stepptr + u64(modulation)) >> 16) & (WAVE_LENGTH - 1);
	s64 const sample = m_wave_table[slot.waveform * WAVE_LENGTH + index];
	slot.stepptr += slot.step;
	return (sample * env) >> 16;
}

void ymf271_device::set_feedback(int slotnum, s64 value)
{
	YMF271Slot &slot = m_slots[slotnum];
	slot.feedback_modulation1 = ((value * 256) * feedback_level[slot.feedback]) / 16;
}

// Renders one frame of a voice. Operators run in table order, with the output of each kept for
// those that read it later.
void ymf271_device::run_fm(const connection &conn, const int *slots, s32 *mixp)
{
	s64 out[4] = { 0, 0, 0, 0 };
	for (int o = 0; o < conn.count; ++o)
	{
		const connection::op &op = conn.ops[o];
		s64 input;
		if (op.in1 < 0)
			input = op.in1;
		else
			input = out[op.in1] + ((op.in2 >= 0) ? out[op.in2] : 0);
		out[op.slot] = calculate_op(slots[op.slot], input);
	}
	set_feedback(slots[0], out[conn.feedback]);

	s64 acc[4] = { 0, 0, 0, 0 };
	for (int o = 0; o < 4; ++o)
	{
		// The mask also keeps slots[o] in bounds: two- and three-operator tables set no bit beyond
		// the slots their caller passes.
		if (!(conn.outputs & (1 << o)))
			continue;
		const YMF271Slot &slot = m_slots[slots[o]];
		acc[0] += out[o] * m_channel_attenuation[slot.ch0_level];
		acc[1] += out[o] * m_channel_attenuation[slot.ch1_level];
		acc[2] += out[o] * m_channel_attenuation[slot.ch2_level];
		acc[3] += out[o] * m_channel_attenuation[slot.ch3_level];
	}
	for (int k = 0; k < 4; ++k)
		mixp[k] += s32(acc[k] >> 16);
}

// Plays one slot from external memory and adds it to the mix. Positions are sample numbers
// relative to startaddr, with 16 fraction bits, and endaddr itself still plays.
void ymf271_device::update_pcm(int slotnum, s32 *mixp, int samples)
{
	YMF271Slot &slot = m_slots[slotnum];
	if (!slot.active)
		return;
	if (slot.waveform != WAVEFORM_PCM)
	{
		// a guest's register choice: it must not stop the machine
		if (!slot.bad_waveform_logged)
			logerror("Waveform %d in update_pcm!!!\n", slot.waveform);
		slot.bad_waveform_logged = true;
		return;
	}

	u16 const end_bit = end_status_bit(slotnum);
	for (int i = 0; i < samples; ++i)
	{
		if ((slot.stepptr >> 16) > slot.endaddr)
		{
			// Jumps back by the loop length and keeps the overshoot, so the pitch stays even
			// across the loop. With end 100 and loop 20, position 101.25 becomes 21.25.
			slot.stepptr = u64(s64(slot.stepptr) + (s64(slot.loopaddr) - s64(slot.endaddr)) * 65536);
			m_end_status |= end_bit;
			// Still past the end when a step exceeds the loop length or loopaddr lies beyond
			// endaddr. The position then falls back to the loop start, or failing that to the end,
			// keeping its fraction.
			if ((slot.stepptr >> 16) > slot.endaddr)
			{
				slot.stepptr = (slot.stepptr & 0xffff) | (u64(slot.loopaddr) << 16);
				if ((slot.stepptr >> 16) > slot.endaddr)
					slot.stepptr = (slot.stepptr & 0xffff) | (u64(slot.endaddr) << 16);
			}
		}

		s64 sample;
		if (slot.bits == 8)
			sample = s16(u16(read_byte(u32(slot.startaddr + u32(slot.stepptr >> 16))) << 8));
		else
		{
			// Two 12-bit samples share three bytes. The first uses byte 0 and the high nibble of
			// byte 1, the second byte 2 and the low nibble of byte 1. Sample 5 is the second of
			// pair 2, so it comes from bytes 8 and 7.
			u32 const base = u32(slot.startaddr + 3 * u32(slot.stepptr >> 17));
			if (slot.stepptr & 0x10000)
				sample = s16(u16((read_byte(base + 2) << 8) | ((read_byte(base + 1) << 4) & 0xf0)));
			else
				sample = s16(u16((read_byte(base) << 8) | (read_byte(base + 1) & 0xf0)));
		}

		update_envelope(slot);
		update_lfo(slot);
		s64 const gain = calculate_slot_volume(slot);
		u8 const levels[4] = { slot.ch0_level, slot.ch1_level, slot.ch2_level, slot.ch3_level };
		for (int k = 0; k < 4; ++k)
		{
			// Caps the gain at unity. With ams 1 at the LFO's peak, the wrapped product can lift
			// the slot gain to 97948.
			s64 const channel_gain = std::min<s64>((gain * m_channel_attenuation[levels[k]]) >> 16, 65536);
			mixp[4 * i + k] += s32((sample * channel_gain) >> 16);
		}
		slot.stepptr += slot.step;
	}
}

// Renders one group by its sync mode. In the FM modes the first slot of a voice supplies both the
// algorithm and the active flag, which is tested once before the block is rendered.
void ymf271_device::update_group(int group, s32 *mixp, int samples)
{
	int const s1 = group, s2 = group + 12, s3 = group + 24, s4 = group + 36;
	switch (m_groups[group].sync)
	{
	case 0:
		if (m_slots[s1].active)
		{
			int const slots[4] = { s1, s2, s3, s4 };
			const connection &conn = s_four_slot[m_slots[s1].algorithm & 0xf];
			for (int i = 0; i < samples; ++i)
				run_fm(conn, slots, mixp + 4 * i);
		}
		break;

	case 1:
		for (int pair = 0; pair < 2; ++pair)
		{
			// Pairs are S1 with S3 and S2 with S4, matching the slots that ymf271_write_fm copies
			// to in this mode.
			int const slots[2] = { pair ? s2 : s1, pair ? s4 : s3 };
			if (!m_slots[slots[0]].active)
				continue;
			const connection &conn = s_two_slot[m_slots[slots[0]].algorithm & 3];
			for (int i = 0; i < samples; ++i)
				run_fm(conn, slots, mixp + 4 * i);
		}
		break;

	case 2:
		if (m_slots[s1].active)
		{
			int const slots[3] = { s1, s2, s3 };
			const connection &conn = s_three_slot[m_slots[s1].algorithm & 7];
			for (int i = 0; i < samples; ++i)
				run_fm(conn, slots, mixp + 4 * i);
		}
		// S4 plays whether or not the three-operator voice is active.
		update_pcm(s4, mixp, samples);
		break;

	default:
		update_pcm(s1, mixp, samples);
		update_pcm(s2, mixp, samples);
		update_pcm(s3, mixp, samples);
		update_pcm(s4, mixp, samples);
		break;
	}
}

void ymf271_device::sound_stream_update(sound_stream &stream, stream_sample_t **inputs, stream_sample_t **outputs, int samples)
{
	(void)stream;
	(void)inputs;
	for (int g = 0; g < GROUPS; ++g)
	{
		const YMF271Group &group = m_groups[g];
		if (!group.pfm || group.sync == 3)
			continue;
		machine().popmessage(PFM_NOTICE);
		logerror("ymf271 Group %d: PFM, Sync = %d, Waveform Slot1 = %d, Slot2 = %d, Slot3 = %d, Slot4 = %d\n",
				g, group.sync, m_slots[g].waveform, m_slots[g + 12].waveform, m_slots[g + 24].waveform, m_slots[g + 36].waveform);
	}

	// the accumulator holds one second of output: longer updates go in pieces
	int const chunk_max = int(m_mix_accum.size() / 4);
	// Clocks below 384 Hz leave no room for a whole frame, so the outputs are filled with silence.
	// Without this exit the loop below would make no progress.
	if (chunk_max == 0)
	{
		for (int k = 0; k < 4; ++k)
			std::fill_n(outputs[k], samples, 0);
		return;
	}
	for (int done = 0; done < samples; )
	{
		int const chunk = std::min(samples - done, chunk_max);
		s32 *const mixp = m_mix_accum.data();
		// Groups add to the buffer rather than overwrite it, so each chunk has to start from zero.
		std::fill_n(mixp, 4 * chunk, 0);
		for (int g = 0; g < GROUPS; ++g)
			update_group(g, mixp, chunk);
		// Splits the interleaved frames into the four output channels, dividing by 4 to leave
		// headroom for the sum of many slots.
		for (int i = 0; i < chunk; ++i)
			for (int k = 0; k < 4; ++k)
				outputs[k][done + i] = mixp[4 * i + k] >> 2;
		done += chunk;
	}
}
