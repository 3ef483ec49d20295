// The OS layer's option set: the emulator's options plus the host's table.
#ifndef VEXO_OSD_MODULES_LIB_OSDOPTIONS_H
#define VEXO_OSD_MODULES_LIB_OSDOPTIONS_H

#include "machine/emuopts.h"

#include <string_view>

// the priorities of values the command line and the host itself set
constexpr int OPTION_PRIORITY_CMDLINE = 151;
constexpr int OPTION_PRIORITY_MAXIMUM = 255;

constexpr const char *OSDOPTION_UIMODEKEY = "uimodekey";
constexpr const char *OSDOPTION_NUMPROCESSORS = "numprocessors";
constexpr const char *OSDOPTION_BENCH = "bench";
constexpr const char *OSDOPTION_WATCHDOG = "watchdog";
constexpr const char *OSDOPTION_VIDEO = "video";
constexpr const char *OSDOPTION_SOUND = "sound";
constexpr const char *OSDOPTION_AUDIO_LATENCY = "audio_latency";
constexpr const char *OSDOPTION_SCREEN = "screen";
constexpr const char *OSDOPTION_ASPECT = "aspect";

class osd_options : public emu_options
{
public:
	osd_options();

	static const options_entry s_option_entries[];
};

// the OS table for an option set the UI builds of its own
void osd_setup_osd_specific_emu_options(emu_options &opts);

// A window's size as the "resolution" options write it,
// "<width>x<height>[x<depth>][@<refresh>]", each number whole and within
// its range; false for any other text ("auto" too). Depth and refresh are
// 0 when not given.
struct osd_resolution { int width = 0, height = 0, depth = 0, refresh = 0; };
bool osd_parse_resolution(std::string_view text, osd_resolution &result);
// "<numerator>:<denominator>" of the "aspect" options, both whole and 1 or more
bool osd_parse_aspect(std::string_view text, int &numerator, int &denominator);

#endif // VEXO_OSD_MODULES_LIB_OSDOPTIONS_H
