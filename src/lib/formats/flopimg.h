// The flux picture of a floppy disk and the handler of one image file format.
// A floppy_image holds, for every quarter-track position and head, the cells
// of one revolution: each cell a 4-bit magnetisation type over a 28-bit
// start position out of REVOLUTION_UNITS. Format handlers recognise their
// files with a score, load them into an image and, where they can, save it
// back; a drive keeps its handlers in a singly linked list.
#ifndef VEXO_LIB_FORMATS_FLOPIMG_H
#define VEXO_LIB_FORMATS_FLOPIMG_H

#include "imageutl.h"

#include "coretypes.h"

#include <vector>

class floppy_image
{
public:
	static constexpr u32 REVOLUTION_UNITS = 200'000'000;

	enum : u32
	{
		TIME_MASK = 0x0fffffff,
		MG_MASK   = 0xf0000000,
		MG_SHIFT  = 28,

		MG_A      = 0U << MG_SHIFT,   // magnetised one way
		MG_B      = 1U << MG_SHIFT,   // magnetised the other way
		MG_N      = 2U << MG_SHIFT,   // not magnetised
		MG_D      = 3U << MG_SHIFT    // damaged: reads as MG_N, never written
	};

	// four characters read little-endian, padded with spaces
	enum : u32
	{
		FORM_NONE = 0x00000000,
		FORM_3    = 0x20202033,
		FORM_35   = 0x20203533,
		FORM_525  = 0x20353235,
		FORM_8    = 0x20202038
	};

	enum : u32
	{
		SSSD = 0x44535353,
		SSDD = 0x44445353,
		SSQD = 0x44515353,
		DSSD = 0x44535344,
		DSDD = 0x44445344,
		DSQD = 0x44515344,
		DSHD = 0x44485344,
		DSED = 0x44455344
	};

	struct track_info
	{
		std::vector<u32> cells;   // empty: never written
		u32 write_splice = 0;
	};

	// 4 x tracks + 1 rows of heads entries; row 4t + s is track t at quarter s
	floppy_image(int tracks, int heads, u32 form_factor);
	virtual ~floppy_image();

	// no index is checked: track below tracks (or equal with subtrack 0),
	// subtrack 0 to 3, head below heads
	std::vector<u32> &get_track_cells(int track, int head, int subtrack = 0) { return m_rows[(track * 4) + subtrack][head].cells; }
	u32 get_write_splice(int track, int head, int subtrack = 0) const { return m_rows[(track * 4) + subtrack][head].write_splice; }
	void set_write_splice(int track, int head, u32 position, int subtrack = 0) { m_rows[(track * 4) + subtrack][head].write_splice = position; }

	u32 get_form_factor() const { return m_form_factor; }
	u32 get_variant() const { return m_variant; }
	void set_variant(u32 variant) { m_variant = variant; }

	void get_maximal_geometry(int &tracks, int &heads) const;
	// the tracks and heads that hold data; no data gives 0 tracks, all heads
	void get_actual_geometry(int &tracks, int &heads) const;
	// 0 whole tracks only, 1 half tracks, 2 quarter tracks
	int get_resolution() const;

	static const char *get_variant_name(u32 form_factor, u32 variant);

private:
	bool row_used(int row) const;

	int m_tracks;
	int m_heads;
	u32 m_form_factor;
	u32 m_variant;
	std::vector<std::vector<track_info> > m_rows;
};

class floppy_image_format_t
{
public:
	floppy_image_format_t();
	virtual ~floppy_image_format_t();

	// 0 for a file of another format; 100 for one with the format's signature
	virtual int identify(io_generic *io, u32 form_factor) = 0;
	virtual bool load(io_generic *io, u32 form_factor, floppy_image *image) = 0;
	// writes nothing unless the format can save
	virtual bool save(io_generic *io, floppy_image *image);

	virtual const char *name() const = 0;
	virtual const char *description() const = 0;
	// comma-separated, without dots
	virtual const char *extensions() const = 0;
	virtual bool supports_save() const = 0;

	floppy_image_format_t *next;

	// links format behind the last handler of this one's list
	void append(floppy_image_format_t *format);
	// the name's extension is one of extensions(), bytes compared as they are
	bool extension_matches(const char *file_name) const;
};

using floppy_format_type = floppy_image_format_t *(*)();

template <class Format>
floppy_image_format_t *floppy_image_format_creator()
{
	return new Format;
}

#endif // VEXO_LIB_FORMATS_FLOPIMG_H
