#include "flopimg.h"

#include <cstring>

//-------------------------------------------------
//  the flux image
//-------------------------------------------------

floppy_image::floppy_image(int tracks, int heads, u32 form_factor)
	: m_tracks(tracks)
	, m_heads(heads)
	, m_form_factor(form_factor)
	, m_variant(0)
	, m_rows(std::size_t((4 * tracks) + 1), std::vector<track_info>(std::size_t(heads)))
{
}

floppy_image::~floppy_image() = default;

void floppy_image::get_maximal_geometry(int &tracks, int &heads) const
{
	tracks = m_tracks;
	heads = m_heads;
}

bool floppy_image::row_used(int row) const
{
	for (const track_info &entry : m_rows[row])
		if (!entry.cells.empty())
			return true;
	return false;
}

void floppy_image::get_actual_geometry(int &tracks, int &heads) const
{
	// the sub-positions of the last track and the extra row are not looked at
	int last = (4 * (m_tracks - 1));
	while ((last >= 0) && !row_used(last))
		--last;
	if (last < 0)
	{
		tracks = 0;
		heads = m_heads;
		return;
	}
	heads = 1;
	for (int head = m_heads - 1; head > 0; --head)
	{
		bool used = false;
		for (int row = 0; (row <= last) && !used; ++row)
			used = !m_rows[row][head].cells.empty();
		if (used)
		{
			heads = head + 1;
			break;
		}
	}
	tracks = (last / 4) + 1;
}

int floppy_image::get_resolution() const
{
	unsigned mask = 0;
	for (int row = 0; row <= (4 * (m_tracks - 1)); ++row)
		if (row_used(row))
			mask |= 1U << (row % 4);
	if (mask & 0x0a)
		return 2;
	if (mask & 0x04)
		return 1;
	return 0;
}

const char *floppy_image::get_variant_name(u32 form_factor, u32 variant)
{
	(void)form_factor;
	switch (variant)
	{
	case SSSD: return "Single side, single density";
	case SSDD: return "Single side, double density";
	case SSQD: return "Single side, quad density";
	case DSDD: return "Double side, double density";
	case DSQD: return "Double side, quad density";
	case DSHD: return "Double side, high density";
	case DSED: return "Double side, extended density";
	default:   return "Unknown";   // DSSD included: a valid variant without a text
	}
}

//-------------------------------------------------
//  format handlers
//-------------------------------------------------

floppy_image_format_t::floppy_image_format_t()
	: next(nullptr)
{
}

floppy_image_format_t::~floppy_image_format_t() = default;

bool floppy_image_format_t::save(io_generic *io, floppy_image *image)
{
	(void)io;
	(void)image;
	return false;
}

void floppy_image_format_t::append(floppy_image_format_t *format)
{
	floppy_image_format_t *last = this;
	while (last->next)
		last = last->next;
	last->next = format;
}

bool floppy_image_format_t::extension_matches(const char *file_name) const
{
	const char *const dot = std::strrchr(file_name, '.');
	if (!dot)
		return false;
	const char *const ext = dot + 1;
	const std::size_t length = std::strlen(ext);
	const char *entry = extensions();
	for (;;)
	{
		const char *const comma = std::strchr(entry, ',');
		const std::size_t entry_length = comma ? std::size_t(comma - entry) : std::strlen(entry);
		if ((entry_length == length) && !std::memcmp(entry, ext, length))
			return true;
		if (!comma)
			return false;
		entry = comma + 1;
	}
}
