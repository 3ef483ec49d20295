// Reference-counted colour tables with gamma, brightness and contrast
// adjustment per group, and per-consumer tracking of changed colours.
#ifndef VEXO_LIB_UTIL_PALETTE_H
#define VEXO_LIB_UTIL_PALETTE_H

#include "bitmap.h"
#include "coretypes.h"

#include <vector>

class palette_t;

// One consumer's view of a palette: which adjusted colours changed since it
// last asked. Two dirty states are used in turn so the bits handed out stay
// readable until the next call.
class palette_client
{
public:
	class dirty_state
	{
	public:
		// Null when nothing is marked; min and max are reported either way.
		const u32 *dirty_list(u32 &min, u32 &max) const;
		// Marks indices 0..count-1 dirty.
		void resize(u32 count);
		void mark_dirty(u32 index);
		void reset();

	private:
		std::vector<u32> m_bits;
		u32 m_min = 0;
		u32 m_max = 0;
	};

	explicit palette_client(palette_t &palette);
	palette_client(const palette_client &) = delete;
	palette_client &operator=(const palette_client &) = delete;
	~palette_client();

	palette_t &palette() const { return m_palette; }
	palette_client *next() const { return m_next; }

	// The bits stay valid until the following call.
	const u32 *dirty_list(u32 &min, u32 &max);

private:
	friend class palette_t;

	palette_t &m_palette;
	palette_client *m_next = nullptr;
	dirty_state *m_current;
	dirty_state *m_other;
	dirty_state m_dirty_states[2];
};

// Adjusted colour of entry e in group g lives at g * num_colors() + e; after
// the groups come a fixed black and a fixed white pen. Indices are not
// checked.
class palette_t
{
public:
	static palette_t *alloc(u32 entries, u32 groups = 1);

	palette_t(const palette_t &) = delete;
	palette_t &operator=(const palette_t &) = delete;

	void ref() { m_refs++; }
	void deref();

	u32 num_colors() const { return m_entries; }
	u32 num_groups() const { return m_groups; }
	u32 max_index() const { return m_entries * m_groups + 2; }
	u32 black_entry() const { return m_entries * m_groups; }
	u32 white_entry() const { return black_entry() + 1; }

	// Brightness is held as (brightness - 1.0) * 256.
	float brightness() const { return m_brightness; }
	float contrast() const { return m_contrast; }
	float gamma() const { return m_gamma; }

	rgb_t entry_color(u32 index) const { return m_raw[index]; }
	float entry_contrast(u32 index) const { return m_raw_contrast[index]; }

	const rgb_t *entry_list_raw() const { return m_raw.data(); }
	const rgb_t *entry_list_adjusted() const { return m_adjusted.data(); }
	const u32 *entry_list_adjusted_rgb15() const { return m_adjusted15.data(); }

	void entry_set_color(u32 index, rgb_t rgb);
	void entry_set_red_level(u32 index, u8 level);
	void entry_set_green_level(u32 index, u8 level);
	void entry_set_blue_level(u32 index, u8 level);
	void entry_set_contrast(u32 index, float contrast);

	// 1.0 leaves colours unchanged.
	void set_brightness(float brightness);
	void set_contrast(float contrast);
	void set_gamma(float gamma);
	void group_set_brightness(u32 group, float brightness);
	void group_set_contrast(u32 group, float contrast);

	// Rescales the luminance of entries start..end to lum_min..lum_max; a
	// negative bound keeps the range's own darkest or brightest level.
	void normalize_range(u32 start, u32 end, s32 lum_min, s32 lum_max);

private:
	friend class palette_client;

	palette_t(u32 entries, u32 groups);
	~palette_t() = default;

	void update_adjusted_color(u32 group, u32 index);
	void update_entry(u32 index);
	void update_group(u32 group);
	void update_all();

	u32 m_refs = 1;
	u32 m_entries;
	u32 m_groups;
	float m_brightness = 0.0f;
	float m_contrast = 1.0f;
	float m_gamma = 1.0f;
	u8 m_gamma_table[256];
	std::vector<rgb_t> m_raw;
	std::vector<float> m_raw_contrast;
	std::vector<rgb_t> m_adjusted;
	std::vector<u32> m_adjusted15;
	std::vector<float> m_group_brightness;
	std::vector<float> m_group_contrast;
	palette_client *m_clients = nullptr;
};

#endif // VEXO_LIB_UTIL_PALETTE_H
