// The SPU's reverb processor and the register sets it recognises.
#include "spureverb.h"

#include <algorithm>
#include <cstring>

namespace {

// Takes an int so that callers can add several 16-bit samples first and clamp once. 30000 + 10000
// gives 32767 here, where a plain cast would wrap to -25536.
constexpr s16 sat16(int v)
{
	return s16(std::clamp(v, -32768, 32767));
}

// delays in samples are kept to multiples of four
int delay_samples(float ms, int rate)
{
	// Both the cast and the mask round down: 21.7025 ms at 44,100 Hz is 957.08 samples, cut to 957
	// and then to 956. A time shorter than four samples becomes 0, which turns the all-pass stage
	// off.
	return int(ms / 1000.0f * float(rate)) & ~3;
}

// The frames that end at a ring's write position, in order, as runs that do
// not wrap: run(place in the ring, place among the frames, length).
template <typename Run>
void recent_runs(s32 pos, int frames, int ring_size, Run &&run)
{
	// The mask works as a modulo only for a power of two, and it also brings negative places back
	// into the ring.
	int const mask = ring_size - 1;
	for (int done = 0; done < frames; )
	{
		// With pos 2, 5 frames and a ring of 8, the first run is (5, 0, 3) and the second (0, 3,
		// 2). More frames than the ring holds would visit places twice.
		int const at = int((pos - frames + done) & mask);
		int const length = std::min(frames - done, ring_size - at);
		run(at, done, length);
		done += length;
	}
}

} // anonymous namespace

// Echo and Delay differ in one register, the eighth (0x8100 against 0). Like "Reverb off" they
// have a band gain of 0, so process() adds their send dry. The null name stops the loops in
// find_preset() and reach(), so it must stay last. A longer delay added here raises reach() and
// must still be shorter than the ring.
const spu_reverb_preset spu_reverb::presets[PRESET_COUNT + 1] =
{
	{ "Reverb off",
		{ 0 },
		{ 0.0f, 0.0f, { { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } }, 0.0f, 0.0f, 0.0f, 0.0f } },
	{ "Room",
		{ 0x007d, 0x005b, 0x6d80, 0x54b8, 0xbed0, 0x0000, 0x0000, 0xba80, 0x5800, 0x5300, 0x04d6, 0x0333, 0x03f0, 0x0227, 0x0374, 0x01ef,
		  0x0334, 0x01b5, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x01b4, 0x0136, 0x00b8, 0x005c, 0x8000, 0x8000 },
		{ -0.3112f, 0.7832f, { { 20.7f, 31.3f, 40.1711f, 51.6803f }, { 21.7025f, 30.2f, 42.6655f, 48.6691f } }, 0.8f, 0.0f, 0.0f, 0.0f } },
	{ "Studio Small",
		{ 0x0033, 0x0025, 0x70f0, 0x4fa8, 0xbce0, 0x4410, 0xc0f0, 0x9c00, 0x5280, 0x4ec0, 0x03e4, 0x031b, 0x03a4, 0x02af, 0x0372, 0x0266,
		  0x031c, 0x025d, 0x025c, 0x018e, 0x022f, 0x0135, 0x01d2, 0x00b7, 0x018f, 0x00b5, 0x00b4, 0x0080, 0x004c, 0x0026, 0x8000, 0x8000 },
		{ -0.3112f, 0.7832f, { { 24.7f, 44.3f, 49.1711f, 59.6803f }, { 27.7025f, 38.2f, 51.6655f, 59.6691f } }, 0.6462f, 0.0f, 0.0f, 0.0f } },
	{ "Studio Medium",
		{ 0x00b1, 0x007f, 0x70f0, 0x4fa8, 0xbce0, 0x4510, 0xbef0, 0xb4c0, 0x5280, 0x4ec0, 0x0904, 0x076b, 0x0824, 0x065f, 0x07a2, 0x0616,
		  0x076c, 0x05ed, 0x05ec, 0x042e, 0x050f, 0x0305, 0x0462, 0x02b7, 0x042f, 0x0265, 0x0264, 0x01b2, 0x0100, 0x0080, 0x8000, 0x8000 },
		{ -0.3112f, 0.7832f, { { 37.7f, 62.3f, 82.1711f, 71.6803f }, { 43.7025f, 62.2f, 85.6655f, 78.6691f } }, 0.6462f, 0.0f, 0.0f, 0.0f } },
	{ "Studio Large",
		{ 0x00e3, 0x00a9, 0x6f60, 0x4fa8, 0xbce0, 0x4510, 0xbef0, 0xa680, 0x5680, 0x52c0, 0x0dfb, 0x0b58, 0x0d09, 0x0a3c, 0x0bd9, 0x0973,
		  0x0b59, 0x08da, 0x08d9, 0x05e9, 0x07ec, 0x04b0, 0x06ef, 0x03d2, 0x05ea, 0x031d, 0x031c, 0x0238, 0x0154, 0x00aa, 0x8000, 0x8000 },
		{ -0.3112f, 0.7832f, { { 37.7f, 62.3f, 82.1711f, 71.6803f }, { 43.7025f, 62.2f, 85.6655f, 78.6691f } }, 0.8462f, 0.0f, 0.0f, 0.0f } },
	{ "Hall",
		{ 0x01a5, 0x0139, 0x6000, 0x5000, 0x4c00, 0xb800, 0xbc00, 0xc000, 0x6000, 0x5c00, 0x15ba, 0x11bb, 0x14c2, 0x10bd, 0x11bc, 0x0dc1,
		  0x11c0, 0x0dc3, 0x0dc0, 0x09c1, 0x0bc4, 0x07c1, 0x0a00, 0x06cd, 0x09c2, 0x05c1, 0x05c0, 0x041a, 0x0274, 0x013a, 0x8000, 0x8000 },
		{ -0.4222f, 0.8889f, { { 20.37f, 79.63f, 107.4f, 94.44f }, { 31.47f, 72.22f, 116.66f, 105.55f } }, 0.8889f, 0.0f, 0.0f, 0.0f } },
	{ "Space Echo",
		{ 0x033d, 0x0231, 0x7e00, 0x5000, 0xb400, 0xb000, 0x4c00, 0xb000, 0x6000, 0x5400, 0x1ed6, 0x1a31, 0x1d14, 0x183b, 0x1bc2, 0x16b2,
		  0x1a32, 0x15ef, 0x15ee, 0x1055, 0x1334, 0x0f2d, 0x11f6, 0x0c5d, 0x1056, 0x0ae1, 0x0ae0, 0x07a2, 0x0464, 0x0232, 0x8000, 0x8000 },
		{ 0.3951f, 0.7552f, { { 36.7138f, 134.6171f, 24.4758f, 194.0596f }, { 54.1932f, 90.907f, 29.7174f, 200.0f } }, 0.9301f, 109.2563f, 0.4222f, 0.0f } },
	{ "Echo",
		{ 0x0001, 0x0001, 0x7fff, 0x7fff, 0x0000, 0x0000, 0x0000, 0x8100, 0x0000, 0x0000, 0x1fff, 0x0fff, 0x1005, 0x0005, 0x0000, 0x0000,
		  0x1005, 0x0005, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x1004, 0x1002, 0x0004, 0x0002, 0x8000, 0x8000 },
		{ 0.0f, 0.0f, { { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } }, 0.0f, 0.0f, 0.0f, 0.0f } },
	{ "Delay",
		{ 0x0001, 0x0001, 0x7fff, 0x7fff, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x1fff, 0x0fff, 0x1005, 0x0005, 0x0000, 0x0000,
		  0x1005, 0x0005, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x1004, 0x1002, 0x0004, 0x0002, 0x8000, 0x8000 },
		{ 0.0f, 0.0f, { { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } }, 0.0f, 0.0f, 0.0f, 0.0f } },
	{ "Half Echo",
		{ 0x0017, 0x0013, 0x70f0, 0x4fa8, 0xbce0, 0x4510, 0xbef0, 0x8500, 0x5f80, 0x54c0, 0x0371, 0x02af, 0x02e5, 0x01df, 0x02b0, 0x01d7,
		  0x0358, 0x026a, 0x01d6, 0x011e, 0x012d, 0x00b1, 0x011f, 0x0059, 0x01a0, 0x00e3, 0x0058, 0x0040, 0x0028, 0x0014, 0x8000, 0x8000 },
		{ 0.3951f, 0.7552f, { { 36.7138f, 134.6171f, 24.4758f, 194.0596f }, { 54.1932f, 90.907f, 29.7174f, 200.0f } }, 0.7301f, 109.2563f, 0.7222f, 0.0f } },
	{ nullptr, { 0 }, { 0.0f, 0.0f, { { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } }, 0.0f, 0.0f, 0.0f, 0.0f } }
};

const spu_reverb_preset *spu_reverb::find_preset(const u16 *regs)
{
	// All 32 values must match exactly, so a set that is only partly written normally finds
	// nothing. regs must point at 32 readable values.
	for (const spu_reverb_preset *p = presets; p->name; ++p)
		if (std::equal(std::begin(p->regs), std::end(p->regs), regs))
			return p;
	return nullptr;
}

// make_unique zeroes the array, so a new processor starts from silence. The buffer size uses the
// parameter because m_buffers is initialised before m_max_delay.
spu_reverb::spu_reverb(int rate, int max_delay)
	: m_buffers(std::make_unique<s16[]>(std::size_t(BUFFERS) * std::size_t(max_delay)))
	, m_history{ 0, 0, 0, 0 }
	, m_pos(0)
	, m_max_delay(max_delay)
	, m_rate(rate)
{
}

spu_reverb::~spu_reverb() = default;

void spu_reverb::clear()
{
	std::memset(m_buffers.get(), 0, std::size_t(BUFFERS) * std::size_t(m_max_delay) * sizeof(s16));
	std::fill(std::begin(m_history), std::end(m_history), s16(0));
	m_pos = 0;
}

int spu_reverb::reach(int rate)
{
	// Starts at 1 because the band filter reads its own previous output even when no delay is
	// longer.
	int longest = 1;
	for (const spu_reverb_preset *p = presets; p->name; ++p)
	{
		// The same test as in process(): the delays of a preset without band gain are never read,
		// so they need no saved history.
		if (!(p->params.band_gain > 0.0f))
			continue;
		for (const auto &channel : p->params.comb_delay_ms)
			for (float const ms : channel)
				longest = std::max(longest, delay_samples(ms, rate));
		longest = std::max(longest, delay_samples(p->params.allpass_delay_ms, rate));
	}
	// At 44,100 Hz the 200 ms comb decides this, giving 8820 samples.
	return longest;
}

// window needs room for BUFFERS * frames samples, with buffer b starting at b * frames. frames
// must not exceed the ring, and load_recent() must get the same count or the buffers land in the
// wrong places.
void spu_reverb::save_recent(s16 *window, int frames, s16 (&history)[4], s32 &pos) const
{
	for (int b = 0; b < BUFFERS; b++)
		recent_runs(m_pos, frames, m_max_delay, [this, window, frames, b] (int at, int from, int length)
		{
			std::memcpy(window + std::size_t(b) * frames + from, buffer(b) + at, std::size_t(length) * sizeof(s16));
		});
	std::copy(std::begin(m_history), std::end(m_history), history);
	pos = m_pos;
}

void spu_reverb::load_recent(const s16 *window, int frames, const s16 (&history)[4], s32 pos)
{
	// Clearing first leaves silence, not remains of the earlier sound, in the places older than
	// the window.
	clear();
	// Set before the copy, since recent_runs() places the samples relative to it. The mask keeps a
	// position from a state inside the ring: -1 becomes the last place.
	m_pos = pos & (m_max_delay - 1);
	for (int b = 0; b < BUFFERS; b++)
		recent_runs(m_pos, frames, m_max_delay, [this, window, frames, b] (int at, int from, int length)
		{
			std::memcpy(buffer(b) + at, window + std::size_t(b) * frames + from, std::size_t(length) * sizeof(s16));
		});
	std::copy(std::begin(history), std::end(history), m_history);
}

void spu_reverb::process(s16 *out, const s16 *send, const spu_reverb_params *p, int volume_left, int volume_right, u32 bytes)
{
	u32 const frames = bytes / 4;
	// The dry path applies no volume and leaves the buffers, history and write position alone, so
	// an earlier tail is still there when a preset with gain returns.
	if (!p || !(p->band_gain > 0.0f))
	{
		for (u32 i = 0; i < frames * 2; i++)
			out[i] = sat16(out[i] + send[i]);
		return;
	}

	// Filters the whole run before the combs start, because they read both current and delayed
	// band samples. The run must therefore not overwrite band samples still to be read: frames may
	// be at most the ring size less the longest delay, for example 7564 with a delay of 8820 in a
	// ring of 16384.
	bandpass(send, p, frames);

	int delays[2][4];
	for (int c = 0; c < 2; c++)
		for (int k = 0; k < 4; k++)
			delays[c][k] = delay_samples(p->comb_delay_ms[c][k], m_rate);
	// Gains become integers in units of 1/32768, undone by the >> 15 after each product: 0.8
	// becomes 26213.
	int const comb_gain = int(p->comb_gain * 32767.0f);
	int const allpass_delay = delay_samples(p->allpass_delay_ms, m_rate);
	int const allpass_gain = int(32767.0f * p->allpass_gain);
	int const volumes[2] = { volume_left, volume_right };
	comb_allpass1(send, out, delays, comb_gain, allpass_delay, allpass_gain, volumes, frames);
}

// Leaves the write position where it was: the comb stage moves it.
void spu_reverb::bandpass(const s16 *send, const spu_reverb_params *p, u32 frames)
{
	int const mask = m_max_delay - 1;
	int const a = int(p->band_feedback * 32767.0f);
	int const b = int(32767.0f * p->band_gain);
	int pos = m_pos;
	for (u32 i = 0; i < frames; i++, pos = (pos + 1) & mask)
	{
		for (int c = 0; c < 2; c++)
		{
			s16 *const bnd = band(c);
			int const x = send[i * 2 + c];
			// Sums the input, the input two frames back and the fed-back previous output; the
			// input one frame back is only held for the next frame.
			int const t = x + m_history[c * 2 + 1] + ((a * bnd[(pos - 1) & mask]) >> 15);
			// the product wraps as the 32-bit arithmetic it models
			int const v = int(u32(t) * u32(b));
			// 0x3fffffff is the largest product that still gives 32767 after the shift. From
			// silence, an input of 1000 with a gain of 0.7832 (25663) gives 25663000, stored as
			// 783.
			bnd[pos] = (v > 0x3fffffff) ? s16(0x7fff) : s16(std::max(v >> 15, -32768));
			// The older sample moves on before the newer one is replaced; the other order would
			// lose it.
			m_history[c * 2 + 1] = m_history[c * 2];
			m_history[c * 2] = s16(x);
		}
	}
}

void spu_reverb::comb_allpass1(const s16 *send, s16 *out, const int (&delays)[2][4], int comb_gain, int allpass_delay, int allpass_gain, const int *volumes, u32 frames)
{
	int const mask = m_max_delay - 1;
	for (u32 i = 0; i < frames; i++)
	{
		for (int c = 0; c < 2; c++)
		{
			s16 *const bnd = band(c);
			int sum = 0;
			for (int k = 0; k < 4; k++)
			{
				s16 *const cmb = comb(c, k);
				int const j = (m_pos - delays[c][k]) & mask;
				// Each comb feeds back its own output from the same distance at which it reads the
				// band signal.
				cmb[m_pos] = sat16(((cmb[j] * comb_gain) >> 15) + bnd[j]);
				sum += cmb[m_pos];
			}
			// The mean of four 16-bit values fits 16 bits again, so the cast into the all-pass
			// input loses nothing.
			int s = sum >> 2;
			if (allpass_delay)
			{
				s16 *const in = allpass_in(c);
				s16 *const apo = allpass_out(c);
				int const j = (m_pos - allpass_delay) & mask;
				in[m_pos] = s16(s);
				// bnd[m_pos] is this frame's band sample, already written by bandpass(). The
				// difference can reach 65535, and times a gain of 32767 that is 2147385345, just
				// inside an int, so the gain must stay within 1.0.
				apo[m_pos] = sat16(in[j] + (((apo[j] - bnd[m_pos]) * allpass_gain) >> 15));
				s = apo[m_pos];
			}
			// What out already holds, the wet signal and the dry send are clamped once, as a sum.
			// The volume scales only the wet part: 16384 halves it.
			out[i * 2 + c] = sat16(out[i * 2 + c] + ((s * volumes[c]) >> 15) + send[i * 2 + c]);
		}
		// Moves once both channels are done, as they share the position. After the run it stands
		// where the next bandpass() call starts writing.
		m_pos = (m_pos + 1) & mask;
	}
}
