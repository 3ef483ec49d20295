// The CAT702 protocol, and the project's own keyed transform.
#include "cat702.h"

#include "memory/emumem.h"

#include <bit>

DEFINE_DEVICE_TYPE(CAT702, cat702_device, "cat702", "CAT702")

// The byte mixing: the state XOR itself rotated left by 1 and by 4. Each new
// bit is the XOR of three old ones, so the map is linear over GF(2), and the
// key plays no part in it.
u8 cat702_device::byte_mixing(u8 state)
{
	return u8(state ^ std::rotl(state, 1) ^ std::rotl(state, 4));
}

// Column `bit` of the matrix of position `sel`: key byte (sel + bit) mod 8,
// rotated left by sel XOR bit, XOR the identity column. Every key byte
// feeds one column of each matrix, so every key bit reaches eight columns.
u8 cat702_device::compute_sbox_coef(int sel, int bit) const
{
	u8 const keybyte = m_key[(sel + bit) & 7];
	return u8(std::rotl(keybyte, (sel ^ bit) & 7) ^ (1 << (bit & 7)));
}

cat702_device::cat702_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, CAT702, tag, owner, clock)
	, m_region(*this, DEVICE_SELF)
	, m_key{}
	, m_select(1)
	, m_clock(1)
	, m_datain(1)
	, m_state(0)
	, m_bit(0)
	, m_dataout_handler(*this)
{
}

void cat702_device::device_start()
{
	m_key.fill(0xff);
	if (m_region.found())
	{
		if (m_region->bytes() == m_key.size())
		{
			for (std::size_t i = 0; i < m_key.size(); ++i)
				m_key[i] = m_region->base()[i];
		}
		else
		{
			logerror("cat702(%s):region length 0x%x expected 0x%x\n", tag(), m_region->bytes(), unsigned(m_key.size()));
		}
	}
	else
	{
		logerror("cat702(%s):region not found\n", tag());
	}

	m_dataout_handler.resolve_safe();

	save_item(m_select, "m_select");
	save_item(m_state, "m_state");
	save_item(m_bit, "m_bit").index(8);
	// the edge the next clock level makes, and the level that edge samples;
	// "m_clock" is the device's own clock
	save_item(m_clock, "m_clock_level");
	save_item(m_datain, "m_datain");

	m_dataout_handler(1);
}

// a loaded position is a shift count: keep it to a bit of the byte
void cat702_device::device_post_load()
{
	m_bit &= 7;
}

void cat702_device::apply_bit_sbox(int sel)
{
	u8 result = 0;
	for (int i = 0; i < 8; ++i)
	{
		if ((m_state >> i) & 1)
			result ^= compute_sbox_coef(sel, i);
	}
	m_state = result;
}

void cat702_device::write_select(int state)
{
	if (state == m_select)
		return;

	if (state)
	{
		m_dataout_handler(1);
	}
	else
	{
		m_state = INITIAL_STATE;
		m_bit = 0;
	}
	m_select = state;
}

void cat702_device::write_clock(int state)
{
	if (!m_select)
	{
		if (!state && m_clock)
		{
			if (m_bit == 0)
				m_state = byte_mixing(m_state);
			m_dataout_handler((m_state >> m_bit) & 1);
		}
		else if (state && !m_clock)
		{
			if (!m_datain)
				apply_bit_sbox(m_bit);
			m_bit = (m_bit + 1) & 7;
		}
	}
	m_clock = state;
}

void cat702_device::write_datain(int state)
{
	m_datain = state;
}
