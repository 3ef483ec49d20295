// The host's video option values as the command line or an INI file give
// them, one per line: the resolutions, the aspects, the video and scale
// modes, the screen count and prescale, the UI mode key. Whatever they hold,
// the configuration keeps its ranges and the parsed numbers are the ones the
// text names.
#include "fuzz_support.h"

#include "drawsdl.h"
#include "monitor_common.h"
#include "osdsdl.h"
#include "sdlopts.h"

#include "osdcore.h"

#include <string>
#include <vector>

namespace {

// the warnings of bad values are the point; nothing is printed
class silent_output : public osd_output
{
public:
	void output_callback(osd_output_channel, const util::detail::format_argument_pack<std::ostream> &) override { }
};

constexpr const char *s_options[] = { "resolution0", "resolution", "aspect0", "aspect", "video", "scalemode", "numscreens", "prescale", "uimodekey" };

} // anonymous namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	const std::string text(reinterpret_cast<const char *>(data), size);
	std::vector<std::string> values;
	for (std::size_t start = 0; start <= text.size() && values.size() < std::size(s_options); )
	{
		const std::size_t end = std::min(text.find('\n', start), text.size());
		values.push_back(text.substr(start, end - start));
		start = end + 1;
	}

	sdl_options options;
	for (std::size_t i = 0; i < values.size(); ++i)
	{
		if (values[i].find('\0') != std::string::npos)
			return 0;
		try
		{
			options.set_value(s_options[i], std::string(values[i]), OPTION_PRIORITY_CMDLINE);
		}
		catch (...)
		{
			return 0;
		}
	}

	sdl_osd_interface osd(options);
	silent_output silent;
	osd_output::push(&silent);
	osd.extract_video_config();
	VEXO_FUZZ_CHECK((video_config.numscreens >= 1) && (video_config.numscreens <= 4));
	VEXO_FUZZ_CHECK((video_config.prescale >= 1) && (video_config.prescale <= 8));
	VEXO_FUZZ_CHECK(video_config.video_mode == VIDEO_MODE_SOFT);
	VEXO_FUZZ_CHECK((video_config.scalemode >= 0) && (video_config.scalemode <= 6));

	const osd_window_config config = sdl_osd_interface::window_config_for(options, 0);
	VEXO_FUZZ_CHECK(config.aspect == 0.0f);
	const float aspect = monitor_module_base::get_aspect(options.value("aspect"), options.value("aspect0"), 1);
	VEXO_FUZZ_CHECK((aspect == aspect) && (aspect >= 0.0f) && (aspect < 1e30f));
	(void)sdl_osd_interface::ui_mode_key(options.value("uimodekey"));
	osd_output::pop(&silent);
	return 0;
}
