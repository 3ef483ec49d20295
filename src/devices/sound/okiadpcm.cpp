// The OKI ADPCM difference tables.
#include "okiadpcm.h"

#include <cmath>

template <int Variant>
s32 oki_adpcm_decoder<Variant>::step_size(int step)
{
	if constexpr (Variant == 0)
	{
		// the standard OKI/Dialogic steps, 16 to 1552
		return s32(std::floor(16.0 * std::pow(1.1, double(step))));
	}
	else
	{
		// 69 to 2779, grown in single precision as the original tables were
		float base = 64.0f;
		for (int i = 0; i < step; ++i)
			base *= 1.08f;
		return s32(std::floor(base * 1.08f));
	}
}

template <int Variant>
void oki_adpcm_decoder<Variant>::compute_tables()
{
	// a function-local static makes the one fill safe across threads
	static bool const computed = []
	{
		for (int step = 0; step < STEPS; ++step)
		{
			s32 const size = step_size(step);
			for (int code = 0; code < 16; ++code)
			{
				s32 const magnitude = size / 8
						+ ((code & 1) ? size / 4 : 0)
						+ ((code & 2) ? size / 2 : 0)
						+ ((code & 4) ? size : 0);
				s_diff_lookup[step * 16 + code] = (code & 8) ? -magnitude : magnitude;
			}
		}
		return true;
	}();
	s_tables_computed = computed;
}

template class oki_adpcm_decoder<0>;
template class oki_adpcm_decoder<1>;
