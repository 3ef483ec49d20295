// The 4-bit OKI/Dialogic ADPCM decoders: a 12-bit signal and a step index
// that each code moves through a difference table shared by all decoders of
// a kind. The second kind has a coarser step list and steeper index moves.
#ifndef VEXO_DEVICES_SOUND_OKIADPCM_H
#define VEXO_DEVICES_SOUND_OKIADPCM_H

#include "coretypes.h"

#include <array>

template <int Variant>
class oki_adpcm_decoder
{
public:
	static constexpr int STEPS = 49;
	static constexpr s32 SIGNAL_MIN = -2048;
	static constexpr s32 SIGNAL_MAX = 2047;

	oki_adpcm_decoder() { compute_tables(); reset(); }

	void reset() { m_signal = -2; m_step = 0; }

	// decodes the low nibble of the code and returns the new signal
	s16 clock(u8 code)
	{
		s32 const signal = m_signal + s_diff_lookup[m_step * 16 + (code & 15)];
		m_signal = (signal > SIGNAL_MAX) ? SIGNAL_MAX : (signal < SIGNAL_MIN) ? SIGNAL_MIN : signal;
		s32 const step = m_step + s_index_shift[code & 7];
		m_step = (step > STEPS - 1) ? STEPS - 1 : (step < 0) ? 0 : step;
		return s16(m_signal);
	}

	// a restored state may hold any numbers; the step indexes the table
	void clamp_restored()
	{
		m_signal = (m_signal > SIGNAL_MAX) ? SIGNAL_MAX : (m_signal < SIGNAL_MIN) ? SIGNAL_MIN : m_signal;
		m_step = (m_step > STEPS - 1) ? STEPS - 1 : (m_step < 0) ? 0 : m_step;
	}

	// fills the difference table once, for every decoder of the kind
	static void compute_tables();
	static s32 diff_lookup(int step, int code) { compute_tables(); return s_diff_lookup[step * 16 + (code & 15)]; }
	// the step size a table row was built from
	static s32 step_size(int step);

	s32 m_signal;
	s32 m_step;

private:
	// the index moves by the code's magnitude bits
	static constexpr std::array<s8, 8> s_index_shift = (Variant == 0)
			? std::array<s8, 8>{ -1, -1, -1, -1, 2, 4, 6, 8 }
			: std::array<s8, 8>{ -2, -2, -2, -2, 2, 6, 9, 11 };
	static inline s32 s_diff_lookup[STEPS * 16] = { };
	static inline bool s_tables_computed = false;
};

extern template class oki_adpcm_decoder<0>;
extern template class oki_adpcm_decoder<1>;

class oki_adpcm_state : public oki_adpcm_decoder<0> { };
class oki_adpcm2_state : public oki_adpcm_decoder<1> { };

#endif // VEXO_DEVICES_SOUND_OKIADPCM_H
