// Layout loading of the render targets: the layout given at creation, the
// artwork files of the system, its parents and the fallback, the built-in
// layouts, the views generated for the machine's screens, and the warning
// view when nothing else can be shown.
#include "rendlayload.h"

#include "device/mconfig.h"
#include "emucore.h"
#include "emuinfo.h"
#include "layout.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "render.h"
#include "render/layout/builtin.h"
#include "video/screen.h"

#include "osdcore.h"

#include "corestr.h"
#include "strformat.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace emu::render::detail {

// The native size is reduced to lowest terms so that square_pixels can compare it with the
// physical ratio. A visible area of 320x240 has the divisor 80 and becomes 4:3; one of 256x224 has
// 32 and becomes 8:7.
screen_aspect_info::screen_aspect_info(screen_device &screen)
	: device(screen)
	, rotated((screen.orientation() & ORIENTATION_SWAP_XY) != 0)
{
	std::tie(physical_x, physical_y) = screen.physical_aspect();
	native_x = unsigned(screen.visible_area().width());
	native_y = unsigned(screen.visible_area().height());
	if (unsigned const divisor = std::gcd(native_x, native_y))
	{
		native_x /= divisor;
		native_y /= divisor;
	}
	// Both pairs are swapped together: turning just one would make square_pixels compare a width
	// with a height. A 4:3 screen that is turned counts as 3:4.
	if (rotated)
	{
		std::swap(physical_x, physical_y);
		std::swap(native_x, native_y);
	}
}

namespace {

// the "×" of the grid titles
#define LAYOUT_TIMES "\xc3\x97"

util::xml::data_node &add_node(util::xml::data_node &parent, const char *name)
{
	util::xml::data_node *const node = parent.add_child(name, nullptr);
	if (!node)
		throw emu_fatalerror("Couldn't create XML node??");
	return *node;
}

// add_screen picks one of these two by the type of each coordinate. An unsigned or a double
// converts equally well to int and to float, which makes the call ambiguous, so callers cast
// first.
void set_coordinate(util::xml::data_node &node, const char *name, int value) { node.set_attribute_int(name, value); }
void set_coordinate(util::xml::data_node &node, const char *name, float value) { node.set_attribute_float(name, value); }

// integer coordinates are written as integers, fractional ones in six decimals
template <typename X, typename Y, typename W, typename H>
util::xml::data_node &add_screen(util::xml::data_node &view, unsigned index, X x, Y y, W width, H height)
{
	util::xml::data_node &screen = add_node(view, "screen");
	screen.set_attribute_int("index", int(index));
	util::xml::data_node &bounds = add_node(screen, "bounds");
	set_coordinate(bounds, "x", x);
	set_coordinate(bounds, "y", y);
	set_coordinate(bounds, "width", width);
	set_coordinate(bounds, "height", height);
	return screen;
}

void turn_upside_down(util::xml::data_node &screen)
{
	add_node(screen, "orientation").set_attribute_int("rotate", 180);
}

// Keeps references to the layout node and the screens, so both must outlive it. add_tiled_views
// fills m_scales and add_arranged_view reads it, so no arranged view may be built before that.
class view_builder
{
public:
	view_builder(util::xml::data_node &layout, const std::vector<screen_aspect_info> &screens) : m_layout(layout), m_screens(screens) { }

	util::xml::data_node &add_view(const std::string &title)
	{
		util::xml::data_node &view = add_node(m_layout, "view");
		view.set_attribute("name", util::xml::normalize_string(title.c_str()));
		return view;
	}

	void add_single_views();
	void add_tiled_views();

private:
	struct scale
	{
		float x, y;
	};

	// the screen index that a cell shows, n or above for none
	template <typename Arrangement>
	void add_arranged_view(const std::string &title, unsigned columns, bool gapless, Arrangement &&arrange);
	template <typename Arrangement>
	void add_arranged_pair(const std::string &title, unsigned columns, Arrangement &&arrange)
	{
		add_arranged_view(title, columns, false, arrange);
		add_arranged_view(title + " (Gapless)", columns, true, arrange);
	}

	util::xml::data_node &m_layout;
	const std::vector<screen_aspect_info> &m_screens;
	std::vector<scale> m_scales;
};

void view_builder::add_single_views()
{
	for (unsigned i = 0; i < m_screens.size(); ++i)
	{
		const screen_aspect_info &info = m_screens[i];
		util::xml::data_node &view = add_view(util::string_format("Screen %1$u Standard (%2$u:%3$u)", i, info.physical_x, info.physical_y));
		add_screen(view, i, 0, 0, int(info.physical_x), int(info.physical_y));
	}
	// With square pixels this view would repeat the standard one, so the screen is skipped: 4:3
	// with 320x240 pixels adds nothing here, 4:3 with 256x224 adds a view of 8:7.
	for (unsigned i = 0; i < m_screens.size(); ++i)
	{
		const screen_aspect_info &info = m_screens[i];
		if (info.square_pixels())
			continue;
		util::xml::data_node &view = add_view(util::string_format("Screen %1$u Pixel Aspect (%2$u:%3$u)", i, info.native_x, info.native_y));
		add_screen(view, i, 0, 0, int(info.native_x), int(info.native_y));
	}
	if (m_screens.size() != 1)
		return;

	// the mirrored copy sits above, 1% of the smaller side away
	const screen_aspect_info &info = m_screens[0];
	int const width = int(info.physical_x);
	int const height = int(info.physical_y);
	util::xml::data_node &view = add_view("Cocktail");
	// For a 4:3 screen this is -0.03 - 3 = -3.03: the turned copy covers -3.03 to -0.03 and leaves
	// 0.03 before the upright one, which starts at 0.
	float const y = float(-0.01 * double(std::min(info.physical_x, info.physical_y)) - double(info.physical_y));
	turn_upside_down(add_screen(view, 0, 0, y, width, height));
	add_screen(view, 0, 0, 0, width, height);
}

// Needs at least one screen, since the count also serves as a number of columns and so as a
// divisor; make_screen_views calls it with two or more.
void view_builder::add_tiled_views()
{
	unsigned const count = unsigned(m_screens.size());
	m_scales.clear();
	for (const screen_aspect_info &info : m_screens)
	{
		if (info.physical_x == info.physical_y)
			m_scales.push_back(scale{ 1.0f, 1.0f });
		else if (info.physical_x > info.physical_y)
			m_scales.push_back(scale{ 1.0f, float(info.physical_y) / float(info.physical_x) });
		else
			m_scales.push_back(scale{ float(info.physical_x) / float(info.physical_y), 1.0f });
	}

	add_arranged_pair("Left-to-Right", count, [] (unsigned column, unsigned) { return column; });
	add_arranged_pair("Top-to-Bottom", 1, [] (unsigned, unsigned row) { return row; });

	if (count == 2)
	{
		// Both screens are 1 wide, so h0 and h1 are their heights. Screen 1 goes above, turned,
		// and screen 0 below it at y 0. With two 4:3 screens h1 is 0.75, the gap 0.0075 and the
		// upper y -0.7575.
		float const h0 = float(m_screens[0].physical_y) / float(m_screens[0].physical_x);
		float const h1 = float(m_screens[1].physical_y) / float(m_screens[1].physical_x);
		float const gap = std::max(std::min(h0, 1.0f), std::min(h1, 1.0f));
		util::xml::data_node &view = add_view("Cocktail");
		turn_upside_down(add_screen(view, 1, 0, float(double(gap) * -0.01 - double(h1)), 1, h1));
		add_screen(view, 0, 0, 0, 1, h0);
	}

	// Tries grids with mindim on the shorter side until the other side would become the shorter
	// one. Seven screens: 2 gives majdim 4 and remainder 3, kept; 3 gives majdim 3 and remainder
	// 1, which is below 2 and passed over as too empty; 4 gives majdim 2 and ends the loop. Two
	// screens end it at once.
	for (unsigned mindim = 2; ; ++mindim)
	{
		unsigned const majdim = (count + mindim - 1) / mindim;
		if (majdim < mindim)
			break;
		unsigned const remainder = count % majdim;
		if (remainder && (remainder < ((majdim + 1) / 2)))
			continue;
		add_arranged_pair(util::string_format("%1$u" LAYOUT_TIMES "%2$u Left-to-Right, Top-to-Bottom", majdim, mindim), majdim,
				[majdim] (unsigned column, unsigned row) { return column + (row * majdim); });
		// The same grid turned, with indices running down a column of majdim cells before the next
		// column starts. Five screens in two columns of three put 0, 1 and 2 in the first and 3
		// and 4 in the second; the last cell asks for 5, which is no screen, and stays empty.
		add_arranged_pair(util::string_format("%1$u" LAYOUT_TIMES "%2$u Top-to-Bottom, Left-to-Right", mindim, majdim), mindim,
				[majdim] (unsigned column, unsigned row) { return (column * majdim) + row; });
	}
}

// Goes over the grid twice: the first pass finds the widest screen of each column and the tallest
// of each row, the second places the screens by those sizes. arrange must therefore give the same
// answer both times.
template <typename Arrangement>
void view_builder::add_arranged_view(const std::string &title, unsigned columns, bool gapless, Arrangement &&arrange)
{
	unsigned const count = unsigned(m_screens.size());
	unsigned const rows = (count + columns - 1) / columns;

	std::vector<float> widths(columns, 0.0f);
	std::vector<float> heights(rows, 0.0f);
	for (unsigned row = 0; row < rows; ++row)
	{
		for (unsigned column = 0; column < columns; ++column)
		{
			unsigned const index = arrange(column, row);
			if (index < count)
			{
				widths[column] = std::max(widths[column], m_scales[index].x);
				heights[row] = std::max(heights[row], m_scales[index].y);
			}
		}
	}
	float const widest = *std::max_element(widths.begin(), widths.end());
	float const tallest = *std::max_element(heights.begin(), heights.end());
	// Two 4:3 screens side by side have widest 1 and tallest 0.75, so the gap is 0.0075 and the
	// second screen starts at x 1.0075.
	float const gap = gapless ? 0.0f : (0.01f * std::min(widest, tallest));

	// each screen centred in its cell; an empty cell still takes its room
	util::xml::data_node &view = add_view(title);
	float ypos = 0.0f;
	for (unsigned row = 0; row < rows; ++row)
	{
		float xpos = 0.0f;
		for (unsigned column = 0; column < columns; ++column)
		{
			unsigned const index = arrange(column, row);
			if (index < count)
			{
				const scale &s = m_scales[index];
				add_screen(view, index, xpos + ((widths[column] - s.x) * 0.5f), ypos + ((heights[row] - s.y) * 0.5f), s.x, s.y);
			}
			xpos += widths[column] + gap;
		}
		ypos += heights[row] + gap;
	}
}

} // anonymous namespace

util::xml::file::ptr make_screen_views(const std::vector<screen_aspect_info> &screens, bool all_shown)
{
	util::xml::file::ptr root = util::xml::file::create();
	if (!root)
		throw emu_fatalerror("Couldn't create XML document??");
	util::xml::data_node &layout = add_node(*root, "vexolayout");
	layout.set_attribute_int("version", 2);

	view_builder builder(layout, screens);
	builder.add_single_views();
	// Three or more screens get the tiles even when all_shown is set. A single screen gets none,
	// as its tiled views would just repeat the standard one.
	if ((screens.size() >= 3) || ((screens.size() == 2) && !all_shown))
		builder.add_tiled_views();
	return root;
}

} // namespace emu::render::detail


//**************************************************************************
//  LOADING
//**************************************************************************

namespace {

// Passes on each problem of loading layouts that the run has not said yet.
class layout_problems_once : public osd_output
{
public:
	// The filter is in the output chain from construction to destruction, so its life must enclose
	// the loading. The set of texts belongs to the caller, which is how a later load still knows
	// what an earlier one reported.
	explicit layout_problems_once(std::set<std::string> &said) : m_said(said) { osd_output::push(this); }
	~layout_problems_once() { osd_output::pop(this); }

	// The order of the tests matters because insert also records: ordinary messages and those of
	// other threads pass before it is reached and leave no trace in m_said. insert reports true
	// the first time a text is seen; a repeat gives false and is dropped.
	void output_callback(osd_output_channel channel, const util::detail::format_argument_pack<std::ostream> &args) override
	{
		// what other threads say meanwhile is none of the layouts'
		if (((channel != OSD_OUTPUT_CHANNEL_ERROR) && (channel != OSD_OUTPUT_CHANNEL_WARNING)) || (std::this_thread::get_id() != m_thread)
				|| m_said.insert(util::string_format(args)).second)
			pass_down(channel, args);
	}

private:
	std::set<std::string> &m_said;
	// Taken when the object is built, so it must be built on the thread that loads the layouts.
	std::thread::id const m_thread = std::this_thread::get_id();
};

} // anonymous namespace

void render_target::load_layout_files(const internal_layout *layoutfile, bool singlefile)
{
	layout_problems_once const once(m_manager.layout_problems_said());
	const char *const system_dir = m_manager.machine().system().name;
	bool const have_artwork = layoutfile && load_layout_file(system_dir, *layoutfile);
	if (!singlefile)
		load_additional_layout_files(system_dir, have_artwork);
}

void render_target::load_layout_files(const util::xml::data_node &rootnode, bool singlefile)
{
	layout_problems_once const once(m_manager.layout_problems_said());
	const char *const system_dir = m_manager.machine().system().name;
	bool const have_artwork = load_layout_file(m_manager.machine().config().root_device(), system_dir, rootnode);
	if (!singlefile)
		load_additional_layout_files(system_dir, have_artwork);
}

// Order counts, because load_layout_file appends to m_filelist: the system's artwork, then
// built-in layouts, parents, the fallback and last the generated views. An override that loads
// replaces all of these but the generated views; one that does not load leaves the usual search in
// force.
void render_target::load_additional_layout_files(const char *basename, bool have_artwork)
{
	using emu::render::detail::screen_aspect_info;

	running_machine &machine = m_manager.machine();
	const machine_config &config = machine.config();
	const game_driver &system = machine.system();
	const emu_options &options = machine.options();

	// a file of the directory's own name, else its "default"
	auto const load_artwork = [this] (const char *dirname) { return load_layout_file(dirname, dirname) || load_layout_file(dirname, "default"); };

	const char *const override_art = options.value(OPTION_OVERRIDE_ARTWORK);
	if (!override_art || !*override_art || !load_artwork(override_art))
	{
		// In the second branch the call stands before have_artwork: the other way round, a layout
		// loaded earlier would keep the default file from being tried.
		if (load_layout_file(basename, system.name))
			have_artwork = true;
		else
			have_artwork = load_layout_file(basename, "default") || have_artwork;

		// Built-in layouts do not set have_artwork, so a system that has nothing else still gets
		// the fallback artwork.
		if (system.default_layout)
			static_cast<void>(load_layout_file(nullptr, *system.default_layout));

		device_t &root = config.root_device();
		for (const auto &[tag, layout] : config.default_layouts())
			static_cast<void>(load_layout_file(nullptr, *layout, root.subdevice(tag)));

		// every ancestor in turn; a chain longer than the list can only be a loop
		std::size_t steps = 0;
		for (int parent = driver_list::find(system.parent); (parent >= 0) && (steps++ < driver_list::total()); parent = driver_list::find(driver_list::driver(parent).parent))
		{
			if (load_artwork(driver_list::driver(parent).name))
				have_artwork = true;
		}

		const char *const fallback_art = options.value(OPTION_FALLBACK_ARTWORK);
		if (!have_artwork && fallback_art && *fallback_art)
			static_cast<void>(load_artwork(fallback_art));
	}

	std::vector<screen_aspect_info> screens;
	for (screen_device &screen : device_type_iterator<screen_device>(config.root_device()))
		screens.emplace_back(screen);
	if (!screens.empty())
	{
		// only two screens ask whether some view already shows them together
		bool all_shown = false;
		if (screens.size() == 2)
		{
			for (layout_view *const view : usable_views())
			{
				// One view must show both screens; two views with one each do not count. The
				// comparison of numbers comes first and spares the search for views with too few
				// screens.
				all_shown = (view->screen_count() >= screens.size()) &&
						std::all_of(screens.begin(), screens.end(), [view] (const screen_aspect_info &info) { return view->has_screen(info.device); });
				if (all_shown)
					break;
			}
		}
		util::xml::file::ptr const generated = emu::render::detail::make_screen_views(screens, all_shown);
		// Fatal, unlike the failure of an artwork file, because this document was built by the
		// program itself and not read from outside.
		if (!load_layout_file(config.root_device(), nullptr, *generated))
			throw emu_fatalerror("Couldn't parse generated layout??");
	}

	if (!view_by_index(0))
	{
		static_cast<void>(load_layout_file(nullptr, layout_noscreens));
		if (m_filelist.empty())
			throw emu_fatalerror("Couldn't parse default layout??");
	}
}

// Compressed data that does not inflate throws, and nothing here catches it, whereas text that
// gives no valid layout is warned about and returns false. Without a device the root device owns
// the layout.
bool render_target::load_layout_file(const char *dirname, const internal_layout &layout_data, device_t *device)
{
	// a record that cannot describe one inflation is as bad as a damaged stream
	if ((!layout_data.data && layout_data.compressed_size) || (layout_data.compressed_size > UINT_MAX) || (layout_data.decompressed_size >= UINT_MAX))
		throw emu_fatalerror("decompression error\n");

	// one inflation into the exact size recorded, kept terminated
	std::unique_ptr<char []> const text = std::make_unique<char []>(layout_data.decompressed_size + 1);
	// The checks above make both sizes fit zlib's uInt counters, so the casts lose nothing.
	// make_unique zeroes the buffer, and its one extra byte ends the text for string_read.
	z_stream stream{};
	stream.next_in = const_cast<Bytef *>(layout_data.data);
	stream.avail_in = uInt(layout_data.compressed_size);
	stream.next_out = reinterpret_cast<Bytef *>(text.get());
	stream.avail_out = uInt(layout_data.decompressed_size);
	if (inflateInit(&stream) != Z_OK)
		throw emu_fatalerror("could not inflateInit");
	int const inflated = inflate(&stream, Z_NO_FLUSH);
	// Called before the result of inflate is judged, so zlib's own memory is released on the
	// throwing path too. Z_OK passes like Z_STREAM_END: inflate returns it when it made progress
	// but has not yet processed the end of the stream.
	int const ended = inflateEnd(&stream);
	if ((inflated != Z_OK) && (inflated != Z_STREAM_END))
		throw emu_fatalerror("decompression error\n");
	if (ended != Z_OK)
		throw emu_fatalerror("inflateEnd error\n");

	util::xml::file::ptr const rootnode = util::xml::file::string_read(text.get(), nullptr);
	device_t &owner = device ? *device : m_manager.machine().config().root_device();
	if (!rootnode || !load_layout_file(owner, dirname, *rootnode))
	{
		osd_printf_warning("Improperly formatted XML string, ignoring\n");
		return false;
	}
	return true;
}

// Looks for dirname/filename.lay, or filename.lay without a dirname. False means that no layout
// was added; a warning says why, except when no file was found, the usual outcome as callers try
// several names.
bool render_target::load_layout_file(const char *dirname, const char *filename)
{
	std::string relative = std::string(filename) + ".lay";
	if (dirname)
		relative = std::string(dirname) + '/' + relative;

	// an archive's entry is decompressed only once its length has been checked
	emu_file layoutfile(m_manager.machine().options().art_path(), OPEN_FLAG_READ | OPEN_FLAG_NO_PRELOAD);
	layoutfile.set_restrict_to_mediapath(1);
	osd_file::error err = layoutfile.open(relative);
	// a folder by the name opens and reads as nothing: said, and passed over as a missing file is
	while ((err == osd_file::error::NONE) && (special_file_kind(layoutfile.fullpath()) == "a folder"))
	{
		osd_printf_warning("%s is a folder, not a layout file\n", layoutfile.fullpath());
		err = layoutfile.open_past_plain();
	}
	if (err != osd_file::error::NONE)
	{
		if (err != osd_file::error::NOT_FOUND)
			osd_printf_warning("Could not read layout file %s\n", open_failure_text(layoutfile));
		return false;
	}
	if (layoutfile.size() > LAYOUT_MAX_FILE_BYTES)
	{
		osd_printf_warning("Layout file %s is larger than %u bytes, ignoring\n", layoutfile.fullpath(), unsigned(LAYOUT_MAX_FILE_BYTES));
		return false;
	}

	util::xml::parse_error error;
	util::xml::parse_options options;
	options.error = &error;
	util::xml::file::ptr rootnode;
	try
	{
		rootnode = util::xml::file::read(layoutfile, &options);
	}
	catch (const emu_fatalerror &)
	{
		// an archive's entry that does not decompress
		osd_printf_warning("Could not read layout file %s\n", layoutfile.fullpath());
		return false;
	}
	if (!rootnode)
	{
		if (error.error_message)
			osd_printf_warning("Error parsing XML file '%s' at line %d column %d: %s, ignoring\n", layoutfile.fullpath(), error.error_line, error.error_column, error.error_message);
		else
			osd_printf_warning("Error parsing XML file '%s', ignorning\n", layoutfile.fullpath());
		return false;
	}
	if (!load_layout_file(m_manager.machine().config().root_device(), dirname, *rootnode, filename, layoutfile.fullpath().c_str()))
	{
		osd_printf_warning("Improperly formatted XML file '%s', ignoring\n", layoutfile.fullpath());
		return false;
	}
	return true;
}

// The other overloads end here. A document that throws while its layout is built is neither kept
// in m_filelist nor handed to layout_file_cb, so the callback sees just accepted layouts.
bool render_target::load_layout_file(device_t &device, const char *dirname, const util::xml::data_node &rootnode, const char *filename, const char *path)
{
	try
	{
		m_filelist.emplace_back(device, rootnode, dirname, filename, path);
	}
	catch (const emu_fatalerror &error)
	{
		// the caller warns that the file was ignored; this says where and why
		std::string text(error.what());
		osd_printf_warning("Layout not loaded: %s\n", strtrimspace(text));
		return false;
	}
	// a script in the document is handed on as text, never run here
	emulator_info::layout_file_cb(rootnode);
	return true;
}
