// CD description files mounted directly: CUE sheets with BIN or WAV track
// files, cdrdao TOC files, GDI files, Nero NRG images and plain ISO images.
// Messages go to standard output, each beginning "ERROR: ".
#ifndef VEXO_LIB_UTIL_CHDCD_H
#define VEXO_LIB_UTIL_CHDCD_H

#include "cdrom.h"

#include <array>
#include <string>

// where one track's frames lie
struct chdcd_track_source
{
	std::string fname;
	// byte offset of the first frame
	u32 offset = 0;
	// swap each pair of bytes when reading
	bool swap = false;
	// frame positions of INDEX 00 (all ones when none was given) and INDEX 01
	u32 idx0offs = 0;
	u32 idx1offs = 0;
};

struct chdcd_track_input_info
{
	void reset() { track.fill(chdcd_track_source()); }

	std::array<chdcd_track_source, CD_MAX_TRACKS> track;
};

// the kind is chosen by the file name
chd_error chdcd_parse_toc(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo);
chd_error chdcd_parse_cue(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo);
chd_error chdcd_parse_nero(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo);
chd_error chdcd_parse_iso(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo);
chd_error chdcd_parse_gdi(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo);
chd_error chdcd_parse_cdrdao(const char *tocfname, cdrom_toc &outtoc, chdcd_track_input_info &outinfo);

#endif // VEXO_LIB_UTIL_CHDCD_H
