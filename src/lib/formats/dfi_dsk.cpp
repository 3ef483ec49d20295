/*
 * Turns DFE2 flux dumps into track cells, one block of the file at a time, each block naming its
 * track and head ahead of a stream of timing bytes. The stream is read twice: first to add up its
 * ticks and find the index pulses, then to place the transitions in proportion to that time. The
 * guessed clock and the time of one revolution carry over from block to block, so the order of the
 * blocks matters.
 */
#include "dfi_dsk.h"

#include "osdcore.h"

#include <cstring>

namespace {

constexpr int BLOCK_HEADER_BYTES = 10;
constexpr u8 NO_TRANSITION = 0x7f;
constexpr u8 INVALID = 0xff;

struct clock_guess
{
	u64 from, to;
	const char *message;
	u64 clock;
};

// Each range spans about 2.5 percent either side of one turn: at 25 MHz and 300 rpm a turn takes
// 0.2 seconds, or 5'000'000 ticks. The ranges don't overlap, so at most one matches.
const clock_guess GUESSES[] = {
	{  4'062'501,  4'270'832, "Guess: speed: 360rpm, clock 25MHz\n",   25'000'000 },
	{  4'875'001,  5'124'999, "Guess: speed: 300rpm, clock 25MHz\n",   25'000'000 },
	{  8'125'001,  8'541'665, "Guess: speed: 360rpm, clock 50MHz\n",   50'000'000 },
	{  9'750'001, 10'249'999, "Guess: speed: 300rpm, clock 50MHz\n",   50'000'000 },
	{ 16'250'001, 17'083'331, "Guess: speed: 360rpm, clock 100MHz\n", 100'000'000 },
	{ 19'500'001, 20'499'998, "Guess: speed: 300rpm, clock 100MHz\n", 100'000'000 },
};

u32 get_be16(const u8 *p) { return (u32(p[0]) << 8) | p[1]; }
u32 get_be32(const u8 *p) { return (get_be16(p) << 16) | get_be16(p + 2); }

// The low seven bits are the ticks since the byte before, and the top bit marks an index pulse:
// 0x85 is a pulse after 5 ticks.
constexpr u32 ticks_of(u8 value) { return (value == NO_TRANSITION) ? 127 : (value & 0x7f); }

} // anonymous namespace

dfi_format::dfi_format()
{
}

const char *dfi_format::name() const { return "dfi"; }
const char *dfi_format::description() const { return "DiscFerret flux dump format"; }
const char *dfi_format::extensions() const { return "dfi"; }
bool dfi_format::supports_save() const { return false; }

int dfi_format::identify(io_generic *io, u32)
{
	char sign[4];
	io_generic_read(io, sign, 0, sizeof(sign));
	if (!std::memcmp(sign, "DFER", 4))
	{
		osd_printf_error("Old type Discferret image detected; the zarn Discferret decoder will not handle this properly, bailing out!\n");
		return 0;
	}
	return std::memcmp(sign, "DFE2", 4) ? 0 : 100;
}

bool dfi_format::load(io_generic *io, u32, floppy_image *image)
{
	const u64 size = io_generic_size(io);
	if (size <= 4)
		return true;

	int drive_tracks, drive_heads;
	image->get_maximal_geometry(drive_tracks, drive_heads);

	// Stands until a block for track 0 head 0 matches a guess, so blocks ahead of that one are
	// filtered with the limits for 100 MHz.
	u64 clock = 100'000'000;
	u64 onerev_time = 0;
	u64 pos = 4;
	while (pos < size)
	{
		u8 header[BLOCK_HEADER_BYTES];
		if ((size - pos) < BLOCK_HEADER_BYTES)
		{
			osd_printf_error("dfi: Truncated file: the block header at offset %llu ends past the end of the file.\n", static_cast<unsigned long long>(pos));
			return false;
		}
		io_generic_read(io, header, pos, sizeof(header));
		const int track = int(get_be16(header));
		const int head = int(get_be16(header + 2));
		const u32 length = get_be32(header + 6);
		pos += BLOCK_HEADER_BYTES;
		// Compared with the bytes left before the buffer is resized, so a damaged length can't ask
		// for more memory than the file's size.
		if (length > (size - pos))
		{
			osd_printf_error("dfi: Truncated file: the block of track %d head %d (offset %llu, %u bytes) ends past the end of the file.\n",
					track, head, static_cast<unsigned long long>(pos), length);
			return false;
		}
		m_data.resize(length);
		io_generic_read(io, m_data.data(), pos, length);
		pos += length;

		u64 total = 0;
		u64 index_time = 0;
		int index_count = 0;
		for (u32 i = 0; i < length; ++i)
		{
			const u8 value = m_data[i];
			if (value == INVALID)
			{
				osd_printf_error("DFI stream contained a 0xFF at t%d, position%d, THIS SHOULD NEVER HAPPEN! Bailing out!\n", track, int(i));
				return false;
			}
			total += ticks_of(value);
			if (value & 0x80)
			{
				index_time = total;
				++index_count;
				if (!onerev_time)
					onerev_time = total;
			}
		}
		if (!onerev_time)
			onerev_time = total;

		if (!track && !head)
		{
			osd_printf_error("%02d:%d tt=%10d it=%10d\n", 0, 0, int(total), int(index_time));
			osd_printf_error("index_count: %d, onerev_time: %d\n", index_count, int(onerev_time));
			const char *message = "WARNING: Cannot Guess Speed! Assuming 360rpm, 100Mhz clock!\n";
			for (const clock_guess &guess : GUESSES)
				if ((onerev_time >= guess.from) && (onerev_time <= guess.to))
				{
					message = guess.message;
					clock = guess.clock;
				}
			osd_printf_error("%s", message);
			osd_printf_error("Actual rpm based on index: %f\n", onerev_time ? (double(clock) / double(onerev_time) * 60.0) : 0.0);
		}

		// a block of no ticks has no time to scale its transitions by
		const u64 time_base = index_count ? index_time : total;
		if (!time_base)
		{
			osd_printf_error("dfi: Track %d head %d: the block holds no time to place its transitions in.\n", track, head);
			return false;
		}
		if ((track >= drive_tracks) || (head >= drive_heads))
			continue;

		const u64 m = clock / 25'000'000;
		// The limits grow with the clock so that they stay the same in time: 60 ticks at 25 MHz
		// and 240 at 100 MHz are both 2.4 microseconds, and the upper limit is 10.8.
		const u64 shortest = 60 * m;
		const u64 longest = 270 * m;

		std::vector<u32> &cells = image->get_track_cells(track, head);
		cells.clear();
		cells.push_back(floppy_image::MG_A);
		u32 type = floppy_image::MG_B;
		// one past what a real track holds is enough to refuse it
		const std::size_t most = floppy_image::max_track_cells(image->get_form_factor()) + 1;
		auto add = [&] (u64 time) {
			const u64 position = (time * floppy_image::REVOLUTION_UNITS) / time_base;
			// past the revolution: after the last index pulse
			if ((position >= floppy_image::REVOLUTION_UNITS) || (cells.size() >= most))
				return;
			cells.push_back(type | u32(position));
			// Flips only after a cell is stored, so a dropped transition doesn't break the
			// alternation that starts with MG_A.
			type = (type == floppy_image::MG_A) ? floppy_image::MG_B : floppy_image::MG_A;
		};

		u64 time = 0;
		u64 previous = 0;
		for (u32 i = 0; i < length; ++i)
		{
			const u8 value = m_data[i];
			time += ticks_of(value);
			if ((value == NO_TRANSITION) || (value & 0x80))
				continue;
			const u64 delta = time - previous;
			// A gap of shortest or less drops the transition and leaves previous alone, so the
			// next gap is measured from the last one kept. At 100 MHz, a first transition at 1'000
			// followed by ones at 1'200 and 1'500 keeps 1'000 and 1'500.
			if (!previous || ((delta > shortest) && (delta <= longest)))
			{
				add(time);
				previous = time;
			}
			else if (delta > longest)
			{
				if (!(track & 1) && !head)
					osd_printf_error("missed transition, total time for transition is %d\n", int(delta));
				// The midpoint goes in first so that positions keep rising. At 100 MHz, a gap of
				// 1'200 ticks ending at 5'000 gives transitions at 4'400 and 5'000.
				add(time - (delta / 2));
				add(time);
				previous = time;
			}
		}
		if (!image->room_for(track, head, 0, cells.size()))
		{
			cells.clear();
			osd_printf_error("dfi: Track %d head %d holds more flux reversals than a real disk.\n", track, head);
			return false;
		}
	}
	return true;
}

const floppy_format_type FLOPPY_DFI_FORMAT = &floppy_image_format_creator<dfi_format>;
