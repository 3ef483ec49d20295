// Palette adjustment and dirty tracking.
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Keeps raw colours together with their adjusted copies, and tells each attached client which
// copies changed. Setters store a new raw colour or adjustment, then recompute just the affected
// entries through update_adjusted_color, which marks an index in the clients only when the
// resulting colour differs. A client links itself into the palette's list and holds a reference
// for as long as it lives. It owns two dirty states: the palette marks into the current one, and a
// successful dirty_list call swaps them, so that the caller can read one while the other fills.
constexpr rgb_t k_black(0xff000000);
constexpr rgb_t k_white(0xffffffff);

// Truncates toward zero and clamps to 0..255; clamping before the
// conversion keeps out-of-range values (and NaN) away from the cast.
u8 clamp_component(float value)
{
	// Written as a negated test because any comparison with NaN is false, which sends NaN to 0
	// here.
	if (!(value > 0.0f))
		return 0;
	if (value >= 255.0f)
		return 255;
	return u8(value);
}

u8 clamp_component(s64 value)
{
	return u8(std::clamp<s64>(value, 0, 255));
}

// Weighted luminance in thousandths of a level, 0..255000.
u32 luminance(rgb_t colour)
{
	// The weights add up to 1000, so white gives 255000 and a green of 100 alone gives 58700.
	return 299 * u32(colour.r()) + 587 * u32(colour.g()) + 114 * u32(colour.b());
}

// Level of luminance y when ymin..ymax is spread over lum_min..lum_max
// levels. The spread scales by one level more than the span so each level
// gets an equal share; only y == ymax would land past lum_max and is pinned
// there. A range of one luminance has nothing to spread and goes to lum_min.
s64 normalized_level(s64 y, s64 ymin, s64 ymax, s64 lum_min, s64 lum_max)
{
	if (ymax == ymin)
		return lum_min;
	if (y == ymax)
		return lum_max;
	// With 0..200000 spread over levels 0..255, y = 100000 gives 100000 * 256 / 200000 = 128, and
	// y = 199999 still truncates to 255.
	return lum_min + ((y - ymin) * (lum_max - lum_min + 1)) / (ymax - ymin);
}

} // anonymous namespace

//**************************************************************************
//  palette_client::dirty_state
//**************************************************************************

const u32 *palette_client::dirty_state::dirty_list(u32 &min, u32 &max) const
{
	min = m_min;
	max = m_max;
	// A maximum below the minimum is the empty state that reset leaves behind.
	if (m_max < m_min || m_bits.empty())
		return nullptr;
	return m_bits.data();
}

void palette_client::dirty_state::resize(u32 count)
{
	// Rounds up to whole words and clears the bits past count. For 40 indices that is two words,
	// the second masked to its low 8 bits; a multiple of 32 must skip the mask, which would come
	// out as 0 and wipe a full word.
	m_bits.assign((std::size_t(count) + 31) / 32, ~u32(0));
	if (count % 32)
		m_bits.back() &= (u32(1) << (count % 32)) - 1;
	if (count == 0)
	{
		// Nothing can be marked: leave the state empty.
		reset();
		return;
	}
	m_min = 0;
	m_max = count - 1;
}

void palette_client::dirty_state::mark_dirty(u32 index)
{
	// Index 70 is bit 6 of word 2. The index must be below the count given to resize, as nothing
	// checks it here.
	m_bits[index / 32] |= u32(1) << (index % 32);
	m_min = std::min(m_min, index);
	m_max = std::max(m_max, index);
}

void palette_client::dirty_state::reset()
{
	// Only words between the lowest and highest mark can hold bits, so the rest are not touched.
	if (m_min <= m_max)
	{
		for (std::size_t word = m_min / 32; word <= m_max / 32 && word < m_bits.size(); word++)
			m_bits[word] = 0;
	}
	// Crosses the bounds so that the first mark sets both: with two words they become 63 and 0,
	// and marking 5 turns them into 5 and 5. Without any words the minimum wraps to the largest
	// u32, which also reads as empty.
	m_max = 0;
	m_min = u32(m_bits.size() * 32 - 1);
}

//**************************************************************************
//  palette_client
//**************************************************************************

palette_client::palette_client(palette_t &palette) :
	m_palette(palette),
	m_next(palette.m_clients),
	m_current(&m_dirty_states[0]),
	m_other(&m_dirty_states[1])
{
	palette.ref();
	// The fixed black and white pens are not counted, since they are never adjusted. Everything
	// starts out dirty, so the first dirty_list call reports the whole palette.
	const u32 count = palette.m_entries * palette.m_groups;
	m_dirty_states[0].resize(count);
	m_dirty_states[1].resize(count);
	palette.m_clients = this;
}

palette_client::~palette_client()
{
	// Walks the links rather than the clients, so removing the head of the list needs no special
	// case.
	for (palette_client **link = &m_palette.m_clients; *link; link = &(*link)->m_next)
	{
		if (*link == this)
		{
			*link = m_next;
			break;
		}
	}
	// Must come last: it may delete the palette, whose client list was just edited.
	m_palette.deref();
}

const u32 *palette_client::dirty_list(u32 &min, u32 &max)
{
	// When nothing is marked there is no swap, so bits handed out earlier are left alone.
	const u32 *const bits = m_current->dirty_list(min, max);
	if (!bits)
		return nullptr;

	// The caller reads these bits while the palette marks into the other
	// state, which is cleared of what it reported last time.
	std::swap(m_current, m_other);
	m_current->reset();
	return bits;
}

//**************************************************************************
//  palette_t
//**************************************************************************

palette_t *palette_t::alloc(u32 entries, u32 groups)
{
	// Owned by its reference count; the last deref deletes it.
	return new palette_t(entries, groups);
}

palette_t::palette_t(u32 entries, u32 groups) :
	m_entries(entries),
	m_groups(groups),
	m_raw(entries, k_black),
	m_raw_contrast(entries, 1.0f),
	m_adjusted(std::size_t(entries) * groups + 2, k_black),
	m_adjusted15(std::size_t(entries) * groups + 2, 0),
	m_group_brightness(groups, 0.0f),
	m_group_contrast(groups, 1.0f)
{
	// An identity table matches the initial gamma of 1.0. Raw and adjusted colours both start
	// black, so they agree without an update.
	for (int i = 0; i < 256; i++)
		m_gamma_table[i] = u8(i);
	m_adjusted[white_entry()] = k_white;
	m_adjusted15[white_entry()] = k_white.as_rgb15();
}

void palette_t::deref()
{
	// The object may be gone after this, so a caller must not use the palette once it has given up
	// its reference.
	if (--m_refs == 0)
		delete this;
}

void palette_t::update_adjusted_color(u32 group, u32 index)
{
	// Contrasts multiply and brightness offsets add, after the gamma lookup; alpha passes through
	// unchanged. With an identity gamma, a component of 100 at contrast 1.5 and offset 64 becomes
	// 214.
	const float contrast = m_contrast * m_group_contrast[group] * m_raw_contrast[index];
	const float brightness = m_brightness + m_group_brightness[group];
	auto adjust = [this, contrast, brightness] (u8 component)
	{
		return clamp_component(float(m_gamma_table[component]) * contrast + brightness);
	};

	const rgb_t raw = m_raw[index];
	const rgb_t adjusted(raw.a(), adjust(raw.r()), adjust(raw.g()), adjust(raw.b()));
	const u32 target = group * m_entries + index;
	// A change that clamping hides, such as raising the brightness of pure white, ends here and
	// marks nothing.
	if (u32(m_adjusted[target]) == u32(adjusted))
		return;

	m_adjusted[target] = adjusted;
	m_adjusted15[target] = adjusted.as_rgb15();
	for (palette_client *client = m_clients; client; client = client->m_next)
		client->m_current->mark_dirty(target);
}

void palette_t::update_entry(u32 index)
{
	for (u32 group = 0; group < m_groups; group++)
		update_adjusted_color(group, index);
}

void palette_t::update_group(u32 group)
{
	for (u32 index = 0; index < m_entries; index++)
		update_adjusted_color(group, index);
}

void palette_t::update_all()
{
	for (u32 group = 0; group < m_groups; group++)
		update_group(group);
}

void palette_t::entry_set_color(u32 index, rgb_t rgb)
{
	if (u32(m_raw[index]) == u32(rgb))
		return;
	m_raw[index] = rgb;
	update_entry(index);
}

void palette_t::entry_set_red_level(u32 index, u8 level)
{
	const rgb_t raw = m_raw[index];
	// Going through entry_set_color keeps its shortcut for an unchanged colour and its update of
	// every group.
	entry_set_color(index, rgb_t(raw.a(), level, raw.g(), raw.b()));
}

void palette_t::entry_set_green_level(u32 index, u8 level)
{
	const rgb_t raw = m_raw[index];
	entry_set_color(index, rgb_t(raw.a(), raw.r(), level, raw.b()));
}

void palette_t::entry_set_blue_level(u32 index, u8 level)
{
	const rgb_t raw = m_raw[index];
	entry_set_color(index, rgb_t(raw.a(), raw.r(), raw.g(), level));
}

void palette_t::entry_set_contrast(u32 index, float contrast)
{
	if (m_raw_contrast[index] == contrast)
		return;
	m_raw_contrast[index] = contrast;
	update_entry(index);
}

void palette_t::set_brightness(float brightness)
{
	// Converted before the comparison because the member holds the offset: 1.25 becomes 64 and 0.5
	// becomes -128.
	brightness = (brightness - 1.0f) * 256.0f;
	if (m_brightness == brightness)
		return;
	m_brightness = brightness;
	update_all();
}

void palette_t::set_contrast(float contrast)
{
	if (m_contrast == contrast)
		return;
	m_contrast = contrast;
	update_all();
}

void palette_t::set_gamma(float gamma)
{
	if (m_gamma == gamma)
		return;
	m_gamma = gamma;

	// With gamma 2.0, component 64 becomes the square root of 64/255 times 255, about 127.7,
	// stored as 127.
	const float exponent = 1.0f / gamma;
	for (int i = 0; i < 256; i++)
	{
		const float level = float(i) * (1.0f / 255.0f);
		const float t = float(std::pow(double(level), double(exponent)));
		m_gamma_table[i] = clamp_component(t * 255.0f);
	}
	update_all();
}

void palette_t::group_set_brightness(u32 group, float brightness)
{
	brightness = (brightness - 1.0f) * 256.0f;
	if (m_group_brightness[group] == brightness)
		return;
	m_group_brightness[group] = brightness;
	// Other groups do not depend on this value, so their colours need no update.
	update_group(group);
}

void palette_t::group_set_contrast(u32 group, float contrast)
{
	if (m_group_contrast[group] == contrast)
		return;
	m_group_contrast[group] = contrast;
	update_group(group);
}

void palette_t::normalize_range(u32 start, u32 end, s32 lum_min, s32 lum_max)
{
	// Without entries, m_entries - 1 would wrap to the largest u32.
	if (m_entries == 0)
		return;
	end = std::min(end, m_entries - 1);

	// Starting from the opposite extremes lets the first colour set both. The scan has to finish
	// before the second loop, which overwrites the raw colours it reads.
	u32 ymin = 255000;
	u32 ymax = 0;
	for (u32 index = start; index <= end; index++)
	{
		const u32 y = luminance(m_raw[index]);
		ymin = std::min(ymin, y);
		ymax = std::max(ymax, y);
	}
	// The range's own bound is rounded to the nearest level, so a luminance of 12600 gives 13.
	const s64 target_min = (lum_min < 0) ? s64((ymin + 500) / 1000) : s64(lum_min);
	const s64 target_max = (lum_max < 0) ? s64((ymax + 500) / 1000) : s64(lum_max);

	for (u32 index = start; index <= end; index++)
	{
		const rgb_t raw = m_raw[index];
		const s64 y = luminance(raw);
		// Colour differences from the old luminance are kept and added to the new level below.
		// They can be negative, hence the signed type. A grey has u = v = 0 and stays grey.
		const s64 u = ((s64(raw.b()) - y / 1000) * 492) / 1000;
		const s64 v = ((s64(raw.r()) - y / 1000) * 877) / 1000;
		const s64 target = normalized_level(y, ymin, ymax, target_min, target_max);
		// Integer steps lose a little: pure red, normalized alone with both bounds negative, has
		// target 76, u = -37 and v = 156, and comes back as 253, 0, 1.
		const u8 r = clamp_component(target + (v * 1140) / 1000);
		const u8 g = clamp_component(target - (u * 395) / 1000 - (v * 581) / 1000);
		const u8 b = clamp_component(target + (u * 2032) / 1000);
		// Alpha is set to opaque whatever the entry had before.
		entry_set_color(index, rgb_t(0xff, r, g, b));
	}
}
