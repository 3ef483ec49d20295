// CD description files from outside: a CUE, cdrdao TOC or GDI text with one
// track file beside it, or an NRG or ISO image, parsed and then mounted. A
// parsed table keeps within its 99 tracks, and every frame read stays in
// its buffer, whatever the text claims.
#include "fuzz_support.h"

#include "cdrom.h"
#include "chdcd.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char *, 5> KINDS = { "d.cue", "d.toc", "d.gdi", "d.nrg", "d.iso" };
constexpr u32 FRAMES_READ = 4;

void read_some(cdrom_file &file)
{
	const cdrom_toc &toc = *cdrom_get_toc(&file);
	VEXO_FUZZ_CHECK(toc.numtrks <= CD_MAX_TRACKS);
	// a buffer of exactly one frame, so a read past it shows
	std::vector<u8> buffer(CD_MAX_SECTOR_DATA);
	std::vector<u8> subcode(CD_MAX_SUBCODE_DATA);
	for (u32 t = 0; t <= toc.numtrks; t++)
	{
		u32 const start = cdrom_get_track_start(&file, t);
		for (u32 f = 0; f < FRAMES_READ; f++)
		{
			for (u32 type = CD_TRACK_MODE1; type <= CD_TRACK_RAW_DONTCARE; type++)
				cdrom_read_data(&file, start + f, buffer.data(), type, f & 1);
			cdrom_read_subcode(&file, start + f, subcode.data(), f & 1);
		}
	}
}

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	vexo_fuzz::silence_diagnostics();
	vexo_fuzz::input_cursor input(data, size);
	const char *const kind = KINDS[input.take_u8() % KINDS.size()];
	std::string_view const description = input.take_bytes(input.take_u16());
	std::string_view const track = input.rest();
	std::string const path = vexo_fuzz::write_scratch_file(kind, description.data(), description.size());
	vexo_fuzz::write_scratch_file("t.bin", track.data(), track.size());

	cdrom_toc toc;
	chdcd_track_input_info info;
	chd_error const err = chdcd_parse_toc(path.c_str(), toc, info);
	VEXO_FUZZ_CHECK(chd_file::error_string(err) != nullptr);
	// a sheet that parses describes at least one track
	if (err == CHDERR_NONE)
	{
		VEXO_FUZZ_CHECK((toc.numtrks >= 1) && (toc.numtrks <= CD_MAX_TRACKS));
		// every count a whole number the metadata can write back; the frames
		// a sheet places in the track file lie within it
		u64 total = 0;
		for (u32 t = 0; t < toc.numtrks; t++)
		{
			cdrom_track_info const &entry = toc.tracks[t];
			total += u64(entry.pregap) + entry.frames + entry.postgap;
			bool const sheet = (kind[2] != 'n') && (kind[2] != 'i');
			if (sheet && (entry.padframes == 0) && (info.track[t].fname == vexo_fuzz::scratch_directory() + "/t.bin"))
				VEXO_FUZZ_CHECK(info.track[t].offset + u64(entry.frames) * (entry.datasize + entry.subsize) <= track.size());
		}
		VEXO_FUZZ_CHECK(total <= CD_MAX_COUNT);
	}

	if (cdrom_file *const file = cdrom_open(path.c_str()))
	{
		read_some(*file);
		cdrom_close(file);
	}
	return 0;
}
