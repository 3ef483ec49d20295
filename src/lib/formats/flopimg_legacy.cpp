/*
 * Opens, identifies and creates disk images through tables of format handlers, and gives callers
 * one set of track and sector calls on top of them. Opening lets the candidate formats vote on the
 * file, then the chosen format's construct sets up the floppy, and later calls go through the
 * callbacks held in it. A callback left null generally makes its operation unsupported. One track
 * can be held in memory with a dirty mark; it is written back before another one replaces it,
 * before whole-track reads and writes, and on release.
 */
#include "flopimg_legacy.h"

#include "pool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// Allocated with calloc and released with free, so no constructor or destructor runs and members
// must be plain data for which all zero bits is a valid start: no callbacks, no format, no loaded
// track.
struct floppy_image_legacy
{
	io_generic io;
	// Stays null until an open or create has succeeded.
	const FloppyFormat *format;
	FloppyCallbacks callbacks;
	int loaded_track_head;
	int loaded_track_index;
	u32 loaded_track_size;
	// Owned by the floppy and allocated with malloc. The contents count only while TRACK_LOADED is
	// set; the block itself may outlive that flag.
	void *loaded_track_data;
	u8 loaded_track_status;
	u8 flags;
	// Owns the memory behind tag, which therefore goes away with the floppy.
	object_pool *tags;
	void *tag;
};

namespace {

// Shared by floppy_create and floppy_format_track when they have to build an option set for a
// caller who passed none.
const util::option_guide::entry floppy_option_entries[] = {
	{ util::option_guide::entry::INT, 'H', "heads", "Heads" },
	{ util::option_guide::entry::INT, 'T', "tracks", "Tracks" },
	{ util::option_guide::entry::INT, 'S', "sectors", "Sectors" },
	{ util::option_guide::entry::INT, 'L', "sectorlength", "Sector Bytes" },
	{ util::option_guide::entry::INT, 'I', "interleave", "Interleave" },
	{ util::option_guide::entry::INT, 'F', "firstsectorid", "First Sector" }
};

// Indexed by floperr_t value, so the order must follow that enumeration.
const char *const error_texts[] = {
	"The operation completed successfully",
	"Fatal internal error",
	"This operation is unsupported",
	"Out of memory",
	"Seek error",
	"Invalid image",
	"Attempted to write to read only image",
	"No space left on image",
	"Parameter out of range",
	"Required parameter not specified"
};

void print_unsure()
{
	std::printf("Loading image that is not 100%% recognized\n");
}

// Builds an empty floppy around the caller's file. On failure the result is null and the file is
// untouched, so the caller still has to deal with it.
floperr_t setup(void *fp, const io_procs *procs, int flags, floppy_image_legacy **result)
{
	*result = nullptr;
	auto *const floppy = static_cast<floppy_image_legacy *>(std::calloc(1, sizeof(floppy_image_legacy)));
	if (!floppy)
		return FLOPERR_OUT_OF_MEMORY;
	floppy->tags = pool_alloc_lib(nullptr);
	if (!floppy->tags)
	{
		std::free(floppy);
		return FLOPERR_OUT_OF_MEMORY;
	}
	floppy->io.procs = procs;
	floppy->io.file = fp;
	floppy->io.filler = 0xff;
	floppy->flags = u8(flags);
	*result = floppy;
	return FLOPERR_SUCCESS;
}

// Stores the loaded track if it was changed, then forgets it. On an error both flags stay set, so
// the changes are still held and the buffer must not be reused. On success TRACK_LOADED is cleared
// as well, which makes the next floppy_load_track read the track again.
floperr_t write_back(floppy_image_legacy *floppy)
{
	if (floppy->loaded_track_status & TRACK_DIRTY)
	{
		if (!floppy->callbacks.write_track)
			return FLOPERR_UNSUPPORTED;
		const floperr_t err = floppy->callbacks.write_track(floppy, floppy->loaded_track_head, floppy->loaded_track_index, 0, floppy->loaded_track_data, floppy->loaded_track_size);
		if (err)
			return err;
	}
	floppy->loaded_track_status &= ~(TRACK_LOADED | TRACK_DIRTY);
	return FLOPERR_SUCCESS;
}

// the file stays open for a failed open or create
void release(floppy_image_legacy *floppy, bool close_file)
{
	if (!floppy)
		return;
	// The order matters: writing back needs the callbacks and whatever the format keeps, destruct
	// may still use the tag and the file, and only then are the file, the buffer and the pool
	// given up.
	write_back(floppy);
	// The format is recorded only after an open or create has succeeded, so a floppy released
	// earlier is not passed to destruct.
	if (floppy->format && floppy->format->destruct)
		floppy->format->destruct(floppy, floppy->format);
	if (close_file)
		io_generic_close(&floppy->io);
	std::free(floppy->loaded_track_data);
	pool_free_lib(floppy->tags);
	std::free(floppy);
}

bool extension_passes(const FloppyFormat *format, const char *extension)
{
	// An empty extension, or a format that lists none, lets the format through; otherwise the
	// extension has to be in its list.
	return !*extension || !format->extensions || image_find_extension(format->extensions, extension);
}

// A format without an identify function gets vote 1: enough to be chosen when nothing else claims
// the file, but beaten by any format that votes higher.
floperr_t vote_of(floppy_image_legacy *floppy, const FloppyFormat *format, int *vote)
{
	*vote = 1;
	if (!format->identify)
		return FLOPERR_SUCCESS;
	*vote = 0;
	return format->identify(floppy, format, vote);
}

// Picks the best format from a table that ends at the first row without construct. With a null
// outfloppy it only identifies: the winning row is returned and nothing is constructed. Every
// failure leaves the row at -1 and the file open.
floperr_t choose(void *fp, const io_procs *procs, const char *extension, const FloppyFormat *formats, int flags, floppy_image_legacy **outfloppy, int *row)
{
	if (outfloppy)
		*outfloppy = nullptr;
	*row = -1;
	if (!extension)
		extension = "";
	floppy_image_legacy *floppy;
	floperr_t err = setup(fp, procs, flags, &floppy);
	if (err)
		return err;

	int best_vote = 0, best = -1;
	for (int i = 0; formats[i].construct; ++i)
	{
		if (!extension_passes(&formats[i], extension))
			continue;
		int vote;
		// An identify function that fails ends the whole search, even if an earlier row has
		// already voted for the file.
		err = vote_of(floppy, &formats[i], &vote);
		if (err)
		{
			release(floppy, false);
			return err;
		}
		// Only a higher vote replaces the leader, so a tie goes to the earlier row and a vote of 0
		// is never chosen. Votes of 50, 50 and 20 pick row 0.
		if (vote > best_vote)
		{
			best_vote = vote;
			best = i;
		}
	}
	if (best < 0)
	{
		release(floppy, false);
		return FLOPERR_INVALID_IMAGE;
	}
	if (!outfloppy)
	{
		// A vote of 100 stands for certain recognition; anything less is accepted with a notice.
		if (best_vote != 100)
			print_unsure();
		release(floppy, false);
		*row = best;
		return FLOPERR_SUCCESS;
	}
	err = formats[best].construct(floppy, &formats[best], nullptr);
	if (err)
	{
		release(floppy, false);
		return err;
	}
	floppy->format = &formats[best];
	if (best_vote != 100)
		print_unsure();
	*row = best;
	*outfloppy = floppy;
	return FLOPERR_SUCCESS;
}

// Lets transfer work the same way for sectors addressed by their number and by their index on the
// track, by choosing the matching set of callbacks.
struct sector_access
{
	bool indexed;
	floperr_t length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *length) const
	{
		// The indexed form has no separate length query, so the general info callback is asked
		// with null for every other value.
		return indexed
				? floppy->callbacks.get_indexed_sector_info(floppy, head, track, sector, nullptr, nullptr, nullptr, length, nullptr)
				: floppy->callbacks.get_sector_length(floppy, head, track, sector, length);
	}
	floperr_t read(floppy_image_legacy *floppy, int head, int track, int sector, void *buffer, std::size_t length) const
	{
		return indexed
				? floppy->callbacks.read_indexed_sector(floppy, head, track, sector, buffer, length)
				: floppy->callbacks.read_sector(floppy, head, track, sector, buffer, length);
	}
	floperr_t write(floppy_image_legacy *floppy, int head, int track, int sector, const void *buffer, std::size_t length, int ddam) const
	{
		return indexed
				? floppy->callbacks.write_indexed_sector(floppy, head, track, sector, buffer, length, ddam)
				: floppy->callbacks.write_sector(floppy, head, track, sector, buffer, length, ddam);
	}
	// Has to be checked before the other methods, which call their callbacks without a null test.
	// Writing needs the read callback too, because a partly covered sector is read first.
	bool supported(const floppy_image_legacy *floppy, bool writing) const
	{
		const FloppyCallbacks &c = floppy->callbacks;
		if (indexed)
			return c.get_indexed_sector_info && c.read_indexed_sector && (!writing || c.write_indexed_sector);
		return c.get_sector_length && c.read_sector && (!writing || c.write_sector);
	}
};

// A negative offset is out of range; a sector whose length query gives no
// length (or 0) cannot be stepped over, so the transfer is unsupported.
floperr_t transfer(floppy_image_legacy *floppy, const sector_access &access, bool writing, int head, int track, int sector, int offset, u8 *buffer, std::size_t length, int ddam)
{
	// Support is tested before the length, so a format without the callbacks reports unsupported
	// even for an empty transfer. An empty transfer succeeds before the offset is looked at.
	if (!access.supported(floppy, writing))
		return FLOPERR_UNSUPPORTED;
	if (!length)
		return FLOPERR_SUCCESS;
	if (offset < 0)
		return FLOPERR_PARAM_RANGE;

	std::vector<u8> scratch;
	// Counts from the start of the current sector and may begin beyond its end. With 512-byte
	// sectors, offset 600 and length 1000, the first sector is skipped, 424 bytes come from
	// position 88 of the second, 512 from the third and 64 from the fourth.
	u32 position = u32(offset);
	while (length)
	{
		u32 sector_length = 0;
		// Asked again for each sector, so sectors of different lengths on one track are handled.
		// The next sector is simply the number plus one, so a transfer across several sectors
		// needs consecutive numbers.
		floperr_t err = access.length(floppy, head, track, sector, &sector_length);
		if (err)
			return err;
		if (!sector_length)
			return FLOPERR_UNSUPPORTED;
		if (position >= sector_length)
		{
			position -= sector_length;
			++sector;
			continue;
		}
		// A sector that is only partly covered goes through scratch, since the callbacks are given
		// whole sectors here.
		if (position || (length < sector_length))
		{
			scratch.resize(sector_length);
			err = access.read(floppy, head, track, sector, scratch.data(), sector_length);
			if (err)
				return err;
			const std::size_t n = std::min<std::size_t>(sector_length - position, length);
			if (writing)
			{
				// The new bytes are laid over the sector just read, so the bytes around them are
				// written back unchanged.
				std::memcpy(scratch.data() + position, buffer, n);
				err = access.write(floppy, head, track, sector, scratch.data(), sector_length, ddam);
				if (err)
					return err;
			}
			else
				std::memcpy(buffer, scratch.data() + position, n);
			buffer += n;
			length -= n;
			// Becomes 0 when the sector was used to its end. Otherwise the length has run out and
			// the loop stops, so the leftover value is not used.
			position = u32((position + n) % sector_length);
		}
		else
		{
			// Whole sectors go directly between the callback and the caller's buffer. If a later
			// sector fails, the ones before it have already been transferred.
			err = writing
					? access.write(floppy, head, track, sector, buffer, sector_length, ddam)
					: access.read(floppy, head, track, sector, buffer, sector_length);
			if (err)
				return err;
			buffer += sector_length;
			length -= sector_length;
		}
		++sector;
	}
	return FLOPERR_SUCCESS;
}

// Without the callback the data is taken to start at the beginning of the track, offset 0.
floperr_t track_offset(floppy_image_legacy *floppy, int head, int track, u64 *offset)
{
	*offset = 0;
	if (floppy->callbacks.get_track_data_offset)
		return floppy->callbacks.get_track_data_offset(floppy, head, track, offset);
	return FLOPERR_SUCCESS;
}

floperr_t read_track_at(floppy_image_legacy *floppy, int head, int track, u64 offset, void *buffer, std::size_t length)
{
	if (!floppy->callbacks.read_track)
		return FLOPERR_UNSUPPORTED;
	// A changed track in memory has to reach the image first, or the read would return its old
	// contents.
	const floperr_t err = write_back(floppy);
	if (err)
		return err;
	return floppy->callbacks.read_track(floppy, head, track, offset, buffer, length);
}

floperr_t write_track_at(floppy_image_legacy *floppy, int head, int track, u64 offset, const void *buffer, std::size_t length)
{
	if (!floppy->callbacks.write_track)
		return FLOPERR_UNSUPPORTED;
	// Tested before the write-back, so a read-only floppy is refused without calling write_track.
	if (floppy->flags & FLOPPY_OPEN_READ_ONLY)
		return FLOPERR_READ_ONLY;
	// Writing back first keeps older changes from landing on top of the new data later. It also
	// drops the loaded track, so the next load sees what is written here.
	const floperr_t err = write_back(floppy);
	if (err)
		return err;
	return floppy->callbacks.write_track(floppy, head, track, offset, buffer, length);
}

} // anonymous namespace

const util::option_guide floppy_option_guide(floppy_option_entries);

// Nothing is constructed and the file stays open. The result is the row in the formats table, or
// -1 if the call fails.
floperr_t floppy_identify(void *fp, const io_procs *procs, const char *extension, const FloppyFormat *formats, int *identified_format)
{
	return choose(fp, procs, extension, formats, FLOPPY_OPEN_READ_ONLY, nullptr, identified_format);
}

// Opens with one given format that still has to accept the file by extension and by vote. With a
// null outfloppy it only tests whether the file is accepted.
floperr_t floppy_open(void *fp, const io_procs *procs, const std::string &extension, const FloppyFormat *format, int flags, floppy_image_legacy **outfloppy)
{
	if (outfloppy)
		*outfloppy = nullptr;
	floppy_image_legacy *floppy;
	floperr_t err = setup(fp, procs, flags, &floppy);
	if (err)
		return err;
	if (!format->construct || !extension_passes(format, extension.c_str()))
	{
		release(floppy, false);
		return FLOPERR_INVALID_IMAGE;
	}
	int vote;
	err = vote_of(floppy, format, &vote);
	// With a single candidate there is nothing to compare with, so any vote above 0 is enough.
	if (!err && (vote <= 0))
		err = FLOPERR_INVALID_IMAGE;
	if (!err && outfloppy)
		err = format->construct(floppy, format, nullptr);
	if (err)
	{
		release(floppy, false);
		return err;
	}
	if (vote != 100)
		print_unsure();
	if (!outfloppy)
	{
		// The check is done and nobody will own the floppy, so it is released while the caller
		// keeps the file.
		release(floppy, false);
		return FLOPERR_SUCCESS;
	}
	floppy->format = format;
	*outfloppy = floppy;
	return FLOPERR_SUCCESS;
}

floperr_t floppy_open_choices(void *fp, const io_procs *procs, const std::string &extension, const FloppyFormat *formats, int flags, floppy_image_legacy **outfloppy)
{
	int row;
	floppy_image_legacy *dummy;
	return choose(fp, procs, extension.c_str(), formats, flags, outfloppy ? outfloppy : &dummy, &row);
}

// Constructs the format on the file, formats every track if the format can, then runs the final
// step. If any step fails the floppy is released and the error returned, with the file left open.
floperr_t floppy_create(void *fp, const io_procs *procs, const FloppyFormat *format, util::option_resolution *parameters, floppy_image_legacy **outfloppy)
{
	if (outfloppy)
		*outfloppy = nullptr;
	floppy_image_legacy *floppy;
	floperr_t err = setup(fp, procs, 0, &floppy);
	if (err)
		return err;

	// Declared at function level because parameters may point into it until post_format has run.
	std::unique_ptr<util::option_resolution> temporary;
	// Options are made up only for a format that describes some; otherwise construct and the
	// formatting callbacks receive null.
	if (!parameters && format->option_spec)
	{
		temporary.reset(new (std::nothrow) util::option_resolution(floppy_option_guide));
		if (!temporary)
		{
			release(floppy, false);
			return FLOPERR_OUT_OF_MEMORY;
		}
		temporary->set_specification(format->option_spec);
		parameters = temporary.get();
	}

	err = format->construct(floppy, format, parameters);
	if (!err && floppy->callbacks.format_track)
	{
		// A format that installs format_track must install the head and track counts as well, as
		// they are called without a test.
		const int heads = floppy->callbacks.get_heads_per_disk(floppy);
		const int tracks = floppy->callbacks.get_tracks_per_disk(floppy);
		for (int head = 0; !err && (head < heads); ++head)
			for (int track = 0; !err && (track < tracks); ++track)
				err = floppy->callbacks.format_track(floppy, head, track, parameters);
	}
	// Runs once, after the last track has been formatted without an error.
	if (!err && floppy->callbacks.post_format)
		err = floppy->callbacks.post_format(floppy, parameters);
	if (err)
	{
		release(floppy, false);
		return err;
	}
	floppy->format = format;
	// Without an outfloppy the image is finished here: release writes back what is pending and
	// runs destruct, but leaves the file open.
	if (outfloppy)
		*outfloppy = floppy;
	else
		release(floppy, false);
	return FLOPERR_SUCCESS;
}

// Unlike the failure paths, this closes the file too. A null floppy is accepted.
void floppy_close(floppy_image_legacy *floppy)
{
	release(floppy, true);
}

// Points into the floppy itself, so it is valid only until the floppy is released.
FloppyCallbacks *floppy_callbacks(floppy_image_legacy *floppy) { return &floppy->callbacks; }

// The block comes from the floppy's pool and must not be freed by the caller. A second call makes
// floppy_tag return the new block.
void *floppy_create_tag(floppy_image_legacy *floppy, std::size_t tagsize)
{
	floppy->tag = pool_malloc_file_line(floppy->tags, tagsize, __FILE__, __LINE__);
	return floppy->tag;
}

void *floppy_tag(floppy_image_legacy *floppy) { return floppy->tag; }
u8 floppy_get_filler(floppy_image_legacy *floppy) { return floppy->io.filler; }
void floppy_set_filler(floppy_image_legacy *floppy, u8 filler) { floppy->io.filler = filler; }
void floppy_image_read(floppy_image_legacy *floppy, void *buffer, u64 offset, std::size_t buflen) { io_generic_read(&floppy->io, buffer, offset, buflen); }
void floppy_image_write(floppy_image_legacy *floppy, const void *buffer, u64 offset, std::size_t buflen) { io_generic_write(&floppy->io, buffer, offset, buflen); }
void floppy_image_write_filler(floppy_image_legacy *floppy, u8 filler, u64 offset, std::size_t buflen) { io_generic_write_filler(&floppy->io, filler, offset, buflen); }
u64 floppy_image_size(floppy_image_legacy *floppy) { return io_generic_size(&floppy->io); }
int floppy_random_byte(floppy_image_legacy *) { return std::rand(); }

// For get_indexed_sector_info callbacks: callers pass null for values they do not want, as
// floppy_get_sector_count does for all of them, and those are skipped.
void floppy_store_sector_info(int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags, int c, int h, int r, u32 length, unsigned long f)
{
	if (cylinder)
		*cylinder = c;
	if (side)
		*side = h;
	if (sector)
		*sector = r;
	if (sector_length)
		*sector_length = length;
	if (flags)
		*flags = f;
}

int floppy_get_heads_per_disk(floppy_image_legacy *floppy) { return floppy->callbacks.get_heads_per_disk(floppy); }
int floppy_get_tracks_per_disk(floppy_image_legacy *floppy) { return floppy->callbacks.get_tracks_per_disk(floppy); }

u32 floppy_get_track_size(floppy_image_legacy *floppy, int head, int track)
{
	return floppy->callbacks.get_track_size ? floppy->callbacks.get_track_size(floppy, head, track) : 0;
}

floperr_t floppy_get_sector_length(floppy_image_legacy *floppy, int head, int track, int sector, u32 *sector_length)
{
	if (!floppy->callbacks.get_sector_length)
		return FLOPERR_UNSUPPORTED;
	return floppy->callbacks.get_sector_length(floppy, head, track, sector, sector_length);
}

floperr_t floppy_get_indexed_sector_info(floppy_image_legacy *floppy, int head, int track, int sector_index, int *cylinder, int *side, int *sector, u32 *sector_length, unsigned long *flags)
{
	if (!floppy->callbacks.get_indexed_sector_info)
		return FLOPERR_UNSUPPORTED;
	return floppy->callbacks.get_indexed_sector_info(floppy, head, track, sector_index, cylinder, side, sector, sector_length, flags);
}

// There is no direct count, so indexes are tried from 0 until the callback fails. With nine
// sectors, 0 to 8 succeed and 9 gives a seek error, which marks the end. A seek error at index 0
// is returned as an error, so a track without sectors does not report success, and any other error
// sets the count to 0.
floperr_t floppy_get_sector_count(floppy_image_legacy *floppy, int head, int track, int *sector_count)
{
	int count = 0;
	floperr_t err = FLOPERR_UNSUPPORTED;
	if (floppy->callbacks.get_indexed_sector_info)
	{
		while (!(err = floppy->callbacks.get_indexed_sector_info(floppy, head, track, count, nullptr, nullptr, nullptr, nullptr, nullptr)))
			++count;
		if ((err == FLOPERR_SEEK) && count)
			err = FLOPERR_SUCCESS;
		else
			count = 0;
	}
	if (sector_count)
		*sector_count = count;
	return err;
}

// Returns a pointer into the floppy's own buffer, which holds until another track is loaded or the
// floppy is released. A caller that changes the data must pass dirtify, or the changes are not
// written back.
floperr_t floppy_load_track(floppy_image_legacy *floppy, int head, int track, int dirtify, void **track_data, std::size_t *track_length)
{
	if (track_data)
		*track_data = nullptr;
	if (track_length)
		*track_length = 0;

	if ((floppy->loaded_track_status & TRACK_LOADED) && (floppy->loaded_track_head == head) && (floppy->loaded_track_index == track))
	{
		if (dirtify)
			floppy->loaded_track_status |= TRACK_DIRTY;
	}
	else
	{
		// Must succeed before the buffer is replaced, since it may hold the only copy of changed
		// data. It also clears TRACK_LOADED, so a failure further down does not leave a half-read
		// track marked as loaded.
		floperr_t err = write_back(floppy);
		if (err)
			return err;
		if (!floppy->callbacks.get_track_size || !floppy->callbacks.read_track)
			return FLOPERR_UNSUPPORTED;
		const u32 size = floppy->callbacks.get_track_size(floppy, head, track);
		std::free(floppy->loaded_track_data);
		// malloc(0) may return null, which would look like a lack of memory; one byte avoids that
		// for an empty track.
		floppy->loaded_track_data = std::malloc(size ? size : 1);
		if (!floppy->loaded_track_data)
			return FLOPERR_OUT_OF_MEMORY;
		floppy->loaded_track_head = head;
		floppy->loaded_track_index = track;
		floppy->loaded_track_size = size;
		err = floppy->callbacks.read_track(floppy, head, track, 0, floppy->loaded_track_data, size);
		if (err)
			return err;
		// Set only after the read has succeeded, so a later call cannot take a failed load for a
		// hit.
		floppy->loaded_track_status = TRACK_LOADED | (dirtify ? TRACK_DIRTY : 0);
	}
	if (track_data)
		*track_data = floppy->loaded_track_data;
	if (track_length)
		*track_length = floppy->loaded_track_size;
	return FLOPERR_SUCCESS;
}

floperr_t floppy_read_track(floppy_image_legacy *floppy, int head, int track, void *buffer, std::size_t buffer_len)
{
	return read_track_at(floppy, head, track, 0, buffer, buffer_len);
}

// Starts at the format's data offset within the track, where floppy_read_track starts at 0.
floperr_t floppy_read_track_data(floppy_image_legacy *floppy, int head, int track, void *buffer, std::size_t buffer_len)
{
	// read_track_at tests this again; here it keeps the offset query from being made for an
	// operation that cannot follow.
	if (!floppy->callbacks.read_track)
		return FLOPERR_UNSUPPORTED;
	u64 offset;
	const floperr_t err = track_offset(floppy, head, track, &offset);
	return err ? err : read_track_at(floppy, head, track, offset, buffer, buffer_len);
}

floperr_t floppy_write_track(floppy_image_legacy *floppy, int head, int track, const void *buffer, std::size_t buffer_len)
{
	return write_track_at(floppy, head, track, 0, buffer, buffer_len);
}

floperr_t floppy_write_track_data(floppy_image_legacy *floppy, int head, int track, const void *buffer, std::size_t buffer_len)
{
	if (!floppy->callbacks.write_track)
		return FLOPERR_UNSUPPORTED;
	if (floppy->flags & FLOPPY_OPEN_READ_ONLY)
		return FLOPERR_READ_ONLY;
	u64 offset;
	const floperr_t err = track_offset(floppy, head, track, &offset);
	return err ? err : write_track_at(floppy, head, track, offset, buffer, buffer_len);
}

// Without params an option set is always built, even for a format with no option_spec, so the
// callback gets a non-null pointer here, which floppy_create does not promise.
floperr_t floppy_format_track(floppy_image_legacy *floppy, int head, int track, util::option_resolution *params)
{
	if (!floppy->callbacks.format_track)
		return FLOPERR_UNSUPPORTED;
	std::unique_ptr<util::option_resolution> temporary;
	if (!params)
	{
		temporary.reset(new (std::nothrow) util::option_resolution(floppy_option_guide));
		if (!temporary)
			return FLOPERR_OUT_OF_MEMORY;
		if (floppy->format && floppy->format->option_spec)
			temporary->set_specification(floppy->format->option_spec);
		params = temporary.get();
	}
	return floppy->callbacks.format_track(floppy, head, track, params);
}

floperr_t floppy_read_sector(floppy_image_legacy *floppy, int head, int track, int sector, int offset, void *buffer, std::size_t buffer_len)
{
	return transfer(floppy, sector_access{ false }, false, head, track, sector, offset, static_cast<u8 *>(buffer), buffer_len, 0);
}

floperr_t floppy_write_sector(floppy_image_legacy *floppy, int head, int track, int sector, int offset, const void *buffer, std::size_t buffer_len, int ddam)
{
	// transfer has one buffer parameter for both directions. When writing it only reads from the
	// buffer, so casting away const does not let the caller's data change.
	return transfer(floppy, sector_access{ false }, true, head, track, sector, offset, const_cast<u8 *>(static_cast<const u8 *>(buffer)), buffer_len, ddam);
}

// Addresses sectors by their index on the track, so a longer transfer moves on in index order
// whatever the sector numbers are.
floperr_t floppy_read_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector_index, int offset, void *buffer, std::size_t buffer_len)
{
	return transfer(floppy, sector_access{ true }, false, head, track, sector_index, offset, static_cast<u8 *>(buffer), buffer_len, 0);
}

floperr_t floppy_write_indexed_sector(floppy_image_legacy *floppy, int head, int track, int sector_index, int offset, const void *buffer, std::size_t buffer_len, int ddam)
{
	return transfer(floppy, sector_access{ true }, true, head, track, sector_index, offset, const_cast<u8 *>(static_cast<const u8 *>(buffer)), buffer_len, ddam);
}

bool floppy_is_read_only(floppy_image_legacy *floppy) { return floppy->flags & FLOPPY_OPEN_READ_ONLY; }

// Needs a floppy returned by a successful open or create; while construct is still running the
// format is null.
const char *floppy_format_description(floppy_image_legacy *floppy) { return floppy->format->description; }

const char *floppy_error(floperr_t err)
{
	// Values outside the table give null, so callers must be ready for a missing text.
	return ((err >= 0) && (err < floperr_t(std::size(error_texts)))) ? error_texts[err] : nullptr;
}
