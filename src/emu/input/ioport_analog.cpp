// Analog fields: the host's axes and the increment and decrement keys
// accumulate once per frame in fixed internal units, and every read maps the
// accumulated value, interpolated over the frame, into the field's bits.
#include "ioport_field.h"

#include "input.h"
#include "machine/machine.h"

#include <cmath>

namespace {

// fixed point with 24 fractional bits
constexpr s64 compute_scale(s32 num, s32 den)
{
	// A quarter, compute_scale(1, 4), comes out as 4194304.
	return (s64(num) << 24) / den;
}

constexpr s64 recip_scale(s64 scale)
{
	// Twice the 24 fractional bits go in so that 24 remain: the scale of a quarter gives 67108864,
	// which is 4.0. A scale of zero would divide by zero, so the absolute branch below tests for
	// it.
	return (s64(1) << 48) / scale;
}

constexpr s32 apply_scale(s32 value, s64 scale)
{
	// Division cuts toward zero where a right shift would round down: -3 at one half gives -1, the
	// mirror of 3.
	return s32((s64(value) * scale) / (s64(1) << 24));
}

} // anonymous namespace

analog_field::analog_field(ioport_field &field)
	: m_field(field)
	, m_adjdefvalue(field.defvalue() & field.mask())
	, m_adjmin(field.minval() & field.mask())
	, m_adjmax(field.maxval() & field.mask())
	, m_sensitivity(field.sensitivity())
	, m_reverse(field.analog_reverse())
	, m_delta(field.delta())
	, m_centerdelta(field.centerdelta())
{
	// This has to precede the switch, where the pedals already divide by the sensitivity.
	set_sensitivity(m_sensitivity);

	if (!(field.mask() & 1))
	{
		// A mask of 0xff00 gives a shift of 8, and a limit of 0x1000 becomes 0x10.
		for (ioport_value mask = field.mask(); mask && !(mask & 1); mask >>= 1)
			++m_shift;
		m_adjdefvalue >>= m_shift;
		m_adjmin >>= m_shift;
		m_adjmax >>= m_shift;
	}

	switch (field.type())
	{
	case IPT_PEDAL:
	case IPT_PEDAL2:
	case IPT_PEDAL3:
		// pedals rest released, at the bottom of their range
		m_center = INPUT_ABSOLUTE_MIN;
		m_accum = apply_inverse_sensitivity(m_center);
		[[fallthrough]];
	case IPT_AD_STICK_X:
	case IPT_AD_STICK_Y:
	case IPT_AD_STICK_Z:
	case IPT_PADDLE:
	case IPT_PADDLE_V:
		m_absolute = true;
		m_autocenter = true;
		m_interpolate = !field.analog_reset();
		break;

	case IPT_LIGHTGUN_X:
	case IPT_LIGHTGUN_Y:
		m_absolute = true;
		break;

	case IPT_POSITIONAL:
	case IPT_POSITIONAL_V:
		m_positionalscale = compute_scale(s32(field.maxval()), INPUT_ABSOLUTE_MAX - INPUT_ABSOLUTE_MIN);
		m_adjmin = 0;
		// Here maxval counts the positions, so eight of them run from 0 to 7.
		m_adjmax = s32(field.maxval()) - 1;
		m_wraps = field.analog_wraps();
		m_autocenter = !m_wraps;
		break;

	case IPT_DIAL:
	case IPT_DIAL_V:
	case IPT_TRACKBALL_X:
	case IPT_TRACKBALL_Y:
	case IPT_MOUSE_X:
	case IPT_MOUSE_Y:
		m_wraps = true;
		m_interpolate = !field.analog_reset();
		break;

	default:
		throw emu_fatalerror("Unknown analog port type -- don't know if it is absolute or not\n");
	}

	if (m_absolute)
	{
		if ((m_adjdefvalue == m_adjmin) || (m_adjdefvalue == m_adjmax))
		{
			// the rest position sits at one end: one scale over the whole travel
			m_single_scale = true;
			m_reverse_val = INPUT_ABSOLUTE_MAX;
			m_scalepos = m_scaleneg = compute_scale(m_adjmax - m_adjmin, INPUT_ABSOLUTE_MAX - INPUT_ABSOLUTE_MIN);
		}
		else
		{
			// Each side of the rest value gets its own scale: with limits 0 and 255 and a rest
			// value of 64, full travel covers 191 upward and 64 downward.
			m_scalepos = compute_scale(m_adjmax - m_adjdefvalue, INPUT_ABSOLUTE_MAX);
			m_scaleneg = compute_scale(m_adjdefvalue - m_adjmin, INPUT_ABSOLUTE_MAX);
			if (m_adjmin > m_adjmax)
				m_scaleneg = -m_scaleneg;
		}

		// an empty range leaves the keys without effect rather than dividing by zero
		m_keyscalepos = m_scalepos ? recip_scale(m_scalepos) : 0;
		m_keyscaleneg = m_scaleneg ? recip_scale(m_scaleneg) : 0;
	}
	else if (m_positionalscale && !m_wraps)
	{
		// The limits are distances from the default. Eight positions with default 3 reach from -3
		// to 4 units, and their sum, 1, is the reversal point: -3 turns into 4 and 4 into -3.
		m_minimum = -m_adjdefvalue * INPUT_RELATIVE_PER_PIXEL;
		m_maximum = (m_adjmax - m_adjdefvalue) * INPUT_RELATIVE_PER_PIXEL;
		m_scalepos = m_scaleneg = compute_scale(1, INPUT_RELATIVE_PER_PIXEL);
		m_reverse_val = field.analog_reset() ? 0 : m_maximum + m_minimum;
		m_keyscalepos = m_keyscaleneg = recip_scale(m_scalepos);
	}
	else
	{
		if (!m_positionalscale && (m_adjmin > m_adjmax))
			m_adjmin = -m_adjmin;
		// From here on the maximum is exclusive, so that maximum less minimum is the number of
		// values to wrap over: 0 to 255 gives 256.
		++m_adjmax;
		m_minimum = (m_adjmin - m_adjdefvalue) * INPUT_RELATIVE_PER_PIXEL;
		m_maximum = (m_adjmax - m_adjdefvalue) * INPUT_RELATIVE_PER_PIXEL;
		m_scalepos = m_scaleneg = compute_scale(1, INPUT_RELATIVE_PER_PIXEL);
		if (field.analog_reset())
			m_reverse_val = 0;
		else
			m_reverse_val = m_maximum + m_minimum - (m_positionalscale ? 1 : INPUT_RELATIVE_PER_PIXEL);
		m_keyscalepos = m_keyscaleneg = recip_scale(m_scalepos);
	}
}

s32 analog_field::apply_sensitivity(s32 value) const
{
	return s32(std::lround(double(s64(value) * m_sensitivity) / 100.0));
}

s32 analog_field::apply_inverse_sensitivity(s32 value) const
{
	// The accumulator holds movement before sensitivity, so anything in scaled units comes through
	// here first: at 50 percent, 200 is stored as 400 and read as 200 again.
	return s32((s64(value) * 100) / m_sensitivity);
}

s32 analog_field::apply_min_max(s32 value) const
{
	// A wrapping control accumulates without limits; apply_settings folds it into range on each
	// read.
	if (m_wraps)
		return value;
	s32 const adjmin = apply_inverse_sensitivity(m_minimum);
	s32 const adjmax = apply_inverse_sensitivity(m_maximum);
	if (value > adjmax)
		return adjmax;
	if (value < adjmin)
		return adjmin;
	return value;
}

s32 analog_field::apply_settings(s32 value) const
{
	value = apply_min_max(value);
	value = apply_sensitivity(value);

	// Reversal has the full-travel offset of a single-scale field in m_reverse_val already, hence
	// the else.
	if (m_reverse)
		value = m_reverse_val - value;
	else if (m_single_scale)
		value += INPUT_ABSOLUTE_MAX;

	value = apply_scale(value, (value < 0) ? m_scaleneg : m_scalepos) + m_adjdefvalue;

	if (m_wraps)
	{
		s32 const range = m_adjmax - m_adjmin;
		if (range != 0)
		{
			// The remainder takes the sign of the dividend. Over 0 to 255, where m_adjmax is 256,
			// a value of -1 leaves -1 and becomes 255, while 256 becomes 0.
			s32 const remainder = (value - m_adjmin) % range;
			value = (remainder < 0) ? remainder + m_adjmax : remainder + m_adjmin;
		}
	}
	return value;
}

void analog_field::frame_update(running_machine &machine)
{
	// The last frame's movement was added unclamped; without this, a key held at the limit would
	// pile up travel that has to be undone first.
	m_accum = apply_min_max(m_accum);
	m_previous = m_accum;

	input_item_class itemclass;
	s32 const rawvalue = machine.input().seq_axis_value(m_field.seq(SEQ_TYPE_STANDARD), itemclass);

	s32 delta = 0;
	if (itemclass == ITEM_CLASS_ABSOLUTE)
	{
		// Only a change of the axis takes over, so a stick at rest leaves the value to the keys.
		if (m_previousanalog != rawvalue)
		{
			m_previousanalog = rawvalue;
			if (m_absolute || m_field.analog_reset())
			{
				m_accum = apply_inverse_sensitivity(rawvalue);
			}
			else if (m_positionalscale != 0)
			{
				// the whole stick travel sweeps every position
				s32 value = apply_scale(rawvalue + INPUT_ABSOLUTE_MAX, m_positionalscale) * INPUT_RELATIVE_PER_PIXEL + m_minimum;
				// Full travel yields the position count itself, one past the last position when
				// the field does not wrap.
				if (value > m_maximum)
					value = m_maximum;
				m_accum = apply_inverse_sensitivity(value);
			}
			else
			{
				m_accum += rawvalue;
			}
			m_lastdigital = false;
			// keys do nothing while the stick moves
			return;
		}
		// A stick held still on a relative field acts as a speed and goes on adding its deflection
		// every frame.
		if (!m_absolute && !m_positionalscale)
			m_accum += rawvalue;
	}
	else if ((itemclass == ITEM_CLASS_RELATIVE) && (rawvalue != 0))
	{
		delta = rawvalue;
		m_lastdigital = false;
	}

	// Key deltas are given in the port's own units; this turns them into accumulator units, by the
	// scale of the side the value is on.
	s64 const keyscale = (m_accum >= 0) ? m_keyscalepos : m_keyscaleneg;

	bool keypressed = false;
	if (machine.input().seq_pressed(m_field.seq(SEQ_TYPE_DECREMENT)))
	{
		keypressed = true;
		// With a delta of zero a press moves one unit only once, because m_lastdigital stays set
		// while the key is held.
		if (m_delta != 0)
			delta -= apply_scale(m_delta, keyscale);
		else if (!m_lastdigital)
			delta -= apply_scale(1, keyscale);
		m_lastdigital = true;
	}
	if (machine.input().seq_pressed(m_field.seq(SEQ_TYPE_INCREMENT)))
	{
		keypressed = true;
		if (m_delta != 0)
			delta += apply_scale(m_delta, keyscale);
		else if (!m_lastdigital)
			delta += apply_scale(1, keyscale);
		m_lastdigital = true;
	}

	// with the reset flag a frame reports only its own movement
	if (!m_field.analog_reset())
		delta += m_accum;
	m_accum = delta;

	if (m_autocenter)
	{
		// Only movement by keys is recentered, and m_lastdigital stays set until the center is
		// reached, so one release starts a return over several frames. From 30 with steps of 20
		// toward 0, the value goes 10, then 0.
		if (m_lastdigital && !keypressed)
		{
			s32 const center = apply_inverse_sensitivity(m_center);
			if (m_accum >= center)
			{
				m_accum -= apply_scale(m_centerdelta, m_keyscalepos);
				if (m_accum < center)
				{
					m_accum = center;
					m_lastdigital = false;
				}
			}
			else
			{
				m_accum += apply_scale(m_centerdelta, m_keyscaleneg);
				if (m_accum > center)
				{
					m_accum = center;
					m_lastdigital = false;
				}
			}
		}
	}
	else if (!keypressed)
	{
		m_lastdigital = false;
	}
}

void analog_field::read(ioport_value &result)
{
	if (!m_field.enabled())
		return;

	s32 value = m_accum;
	if (m_interpolate)
		value = m_field.manager().frame_interpolate(m_previous, m_accum);

	value = apply_settings(value);

	// a table too short for the value leaves the value as it is
	if (const ioport_value *const table = m_field.remap_table())
	{
		ioport_value const limit = m_field.mask() >> m_shift;
		if ((value >= 0) && (ioport_value(value) <= limit))
			value = s32(table[value]);
	}

	if (m_field.analog_invert())
		value = ~value;

	// Only the field's own bits change, so fields sharing the port keep theirs. A value of -1
	// under mask 0xff00 sets 0xff00.
	result = (result & ~m_field.mask()) | ((ioport_value(value) << m_shift) & m_field.mask());
}

float analog_field::crosshair_read() const
{
	// This takes the accumulator directly, without the interpolation, remap table or inversion
	// that read applies. Over 0 to 255, a value of 51 gives 0.2.
	s32 const value = s32(ioport_value(apply_settings(m_accum)) & (m_field.mask() >> m_shift));
	return float(value - m_adjmin) / float(m_adjmax - m_adjmin);
}
