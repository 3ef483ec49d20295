// Runs one ZN system headless and unthrottled for a number of emulated
// seconds, as the frontend would: its ROM sets from a folder, its NVRAM and
// configuration in folders of their own, the final snapshot at the screen's
// native size and the sound in a WAV file.
//   vexo_zn_boot SYSTEM SECONDS ROMPATH NVRAM_DIR CFG_DIR SNAPSHOT_DIR WAV [BIOS]
// or reads a PNG file through the project's reader into a binary PPM file:
//   vexo_zn_boot --png-to-ppm FILE.png OUTPUT.ppm
#include "drivenum.h"
#include "emuopts.h"
#include "gamedrv.h"
#include "machine.h"
#include "main.h"
#include "mconfig.h"
#include "render.h"

#include "osdcore.h"
#include "osdepend.h"

#include "corefile.h"
#include "png.h"
#include "strformat.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// what the core reports, on the program's own streams
class printing_output : public osd_output
{
public:
	printing_output() { osd_output::push(this); }
	~printing_output() override { osd_output::pop(this); }

	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		if ((channel == OSD_OUTPUT_CHANNEL_VERBOSE) || (channel == OSD_OUTPUT_CHANNEL_DEBUG))
			return;
		std::string const text = util::string_format(args);
		std::fputs(text.c_str(), (channel == OSD_OUTPUT_CHANNEL_INFO) ? stdout : stderr);
	}
};

class headless_osd : public osd_interface
{
public:
	void init(running_machine &machine) override { machine.render().target_alloc(); }
	void update(bool skip_redraw) override { (void)skip_redraw; }
	void input_update() override { }
};

int png_to_ppm(const char *png, const char *ppm)
{
	util::core_file::ptr file;
	if (util::core_file::open(png, OPEN_FLAG_READ, file) != osd_file::error::NONE)
	{
		std::fprintf(stderr, "vexo_zn_boot: cannot open %s\n", png);
		return 1;
	}
	bitmap_argb32 bitmap;
	if (png_read_bitmap(*file, bitmap) != png_error::NONE)
	{
		std::fprintf(stderr, "vexo_zn_boot: %s is not a PNG file the reader takes\n", png);
		return 1;
	}
	std::FILE *const out = std::fopen(ppm, "wb");
	if (!out)
	{
		std::fprintf(stderr, "vexo_zn_boot: cannot write %s\n", ppm);
		return 1;
	}
	std::fprintf(out, "P6\n%d %d\n255\n", bitmap.width(), bitmap.height());
	for (s32 y = 0; y < bitmap.height(); ++y)
		for (s32 x = 0; x < bitmap.width(); ++x)
		{
			u32 const pixel = bitmap.pix(y, x);
			u8 const rgb[3] = { u8(pixel >> 16), u8(pixel >> 8), u8(pixel) };
			std::fwrite(rgb, 1, 3, out);
		}
	return (std::fclose(out) == 0) ? 0 : 1;
}

} // anonymous namespace

int main(int argc, char **argv)
{
	if ((argc == 4) && !std::strcmp(argv[1], "--png-to-ppm"))
		return png_to_ppm(argv[2], argv[3]);
	if (argc < 8)
	{
		std::fputs("usage: vexo_zn_boot SYSTEM SECONDS ROMPATH NVRAM_DIR CFG_DIR SNAPSHOT_DIR WAV [BIOS]\n", stderr);
		return 2;
	}
	int const index = driver_list::find(argv[1]);
	if (index < 0)
	{
		std::fprintf(stderr, "vexo_zn_boot: no system \"%s\"\n", argv[1]);
		return 2;
	}

	emu_options options;
	options.set_value(OPTION_SECONDS_TO_RUN, argv[2], 151);
	options.set_value(OPTION_MEDIAPATH, argv[3], 151);
	options.set_value(OPTION_NVRAM_DIRECTORY, argv[4], 151);
	options.set_value(OPTION_CFG_DIRECTORY, argv[5], 151);
	options.set_value(OPTION_SNAPSHOT_DIRECTORY, argv[6], 151);
	options.set_value(OPTION_WAVWRITE, argv[7], 151);
	options.set_value(OPTION_THROTTLE, "0", 151);
	options.set_value(OPTION_SNAPVIEW, "native", 151);
	if (argc > 8)
		options.set_value(OPTION_BIOS, argv[8], 151);

	printing_output output;
	headless_osd osd;
	machine_manager manager(options, osd);
	machine_config config(driver_list::driver(std::size_t(index)), options);
	running_machine machine(config, manager);
	manager.set_machine(&machine);
	int const code = machine.run(false);
	manager.set_machine(nullptr);
	return code;
}
