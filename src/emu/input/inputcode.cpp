// Sequences of host input codes: building, editing and the structural check.
#include "inputcode.h"

// Default construction leaves end_code in all 16 slots, the same content reset() gives.
const input_seq input_seq::empty_seq;

// The end code moves up behind the new code; slot 15 has no room behind it, so a full sequence
// carries none. With 16 codes in, the call changes nothing.
input_seq &input_seq::operator+=(input_code code) noexcept
{
	int const slot = length();
	if (slot >= MAX_SIZE)
		return *this;
	m_code[slot] = code;
	if (slot + 1 < MAX_SIZE)
		m_code[slot + 1] = end_code;
	return *this;
}

input_seq &input_seq::operator|=(input_code code) noexcept
{
	// the default form is replaced, not extended
	if (is_default())
	{
		m_code[0] = code;
		m_code[1] = end_code;
		return *this;
	}
	// An alternative takes two slots, marker and code. With 15 codes in use it is dropped whole,
	// as a lone OR would open a group without a code.
	int const slot = length();
	if (slot >= MAX_SIZE - 1)
		return *this;
	m_code[slot] = or_code;
	m_code[slot + 1] = code;
	if (slot + 2 < MAX_SIZE)
		m_code[slot + 2] = end_code;
	return *this;
}

void input_seq::backspace() noexcept
{
	int const size = length();
	if (size > 0)
		m_code[size - 1] = end_code;
}

void input_seq::replace(input_code oldcode, input_code newcode) noexcept
{
	for (input_code &code : m_code)
		if (code == oldcode)
			code = newcode;
}

namespace {

bool contains(const std::array<input_code, input_seq::MAX_SIZE> &list, int count, input_code code) noexcept
{
	for (int index = 0; index < count; ++index)
		if (list[index] == code)
			return true;
	return false;
}

} // anonymous namespace

// Walks the alternatives up to the first end code. Only switches may be negated, and within one
// alternative no code may stand both plain and negated: A NOT B OR B passes, A NOT A fails.
bool input_seq::is_valid() const noexcept
{
	if (is_default())
		return m_code[1] == end_code;

	std::array<input_code, MAX_SIZE> positive;
	std::array<input_code, MAX_SIZE> negative;
	int positives = 0;
	int negatives = 0;
	input_code lastcode;
	for (input_code const code : m_code)
	{
		if (code == input_code())
			return false;
		if ((code == end_code) || (code == or_code))
		{
			// a group needs a plain code and may not end in a marker
			if ((positives == 0) || lastcode.internal())
				return false;
			if (code == end_code)
				return true;
			// Zero counts are enough to empty both lists, since contains() looks no further than
			// the count.
			positives = negatives = 0;
		}
		else if (code == not_code)
		{
			if (lastcode == not_code)
				return false;
		}
		else if (lastcode == not_code)
		{
			if (contains(positive, positives, code) || (code.item_class() != ITEM_CLASS_SWITCH))
				return false;
			negative[negatives++] = code;
		}
		else
		{
			if (contains(negative, negatives, code))
				return false;
			positive[positives++] = code;
		}
		lastcode = code;
	}
	return false;
}
