// Test support for artwork layouts: a started machine with screens, layout
// documents read from text, and element textures drawn at a chosen size.
#ifndef VEXO_TESTS_EMU_LAYOUT_LAYOUT_RIG_H
#define VEXO_TESTS_EMU_LAYOUT_LAYOUT_RIG_H

#include "video_rig.h"

#include "render/layout.h"
#include "render/layout_env.h"

#include "xmlfile.h"

#include <memory>
#include <string>
#include <vector>

namespace layout_test {

using emu::render::detail::layout_environment;
using emu::render::detail::layout_syntax_error;

// a 640×480 screen "screen" and a 320×240 screen "second"
inline void two_screens(machine_config &config, device_t &)
{
	emu_test::add_screen(config, "screen", 700, 500, rectangle(0, 639, 0, 479), ATTOSECONDS_PER_SECOND / 60);
	emu_test::add_screen(config, "second", 400, 300, rectangle(0, 319, 0, 239), ATTOSECONDS_PER_SECOND / 60);
}

class layout_rig
{
public:
	explicit layout_rig(emu_test::config_function configure = two_screens) : m_rig(std::move(configure)) { m_rig.start(); }
	~layout_rig() { m_rig.stop(); }

	running_machine &machine() { return m_rig.machine(); }
	device_t &root() { return machine().root_device(); }
	template <class DeviceClass = screen_device>
	DeviceClass &device(const char *tag) { return m_rig.device<DeviceClass>(tag); }
	void set_option(const char *name, const char *value) { m_rig.set_option(name, value); }

	// the document stays alive with the rig
	const util::xml::data_node &document(const std::string &text)
	{
		util::xml::parse_options opts;
		util::xml::parse_error error;
		opts.error = &error;
		m_docs.push_back(util::xml::file::string_read(text.c_str(), &opts));
		if (!m_docs.back())
			throw std::runtime_error("test layout is not well-formed XML: " + text);
		return *m_docs.back();
	}
	// the first element child of a document, for reading one node
	const util::xml::data_node &node(const std::string &text) { return *document(text).get_first_child(); }

	std::unique_ptr<layout_file> load(const std::string &text, const char *dirname = nullptr)
	{
		return std::make_unique<layout_file>(root(), document(text), dirname);
	}
	// the fatal error's text, or empty when the document loaded
	std::string load_error(const std::string &text)
	{
		try
		{
			load(text);
		}
		catch (const emu_fatalerror &err)
		{
			return err.what();
		}
		return std::string();
	}

	// an element made from one "element" node
	std::unique_ptr<layout_element> element(const std::string &text, const char *dirname = nullptr)
	{
		layout_environment env(root());
		return std::make_unique<layout_element>(env, node(text), dirname);
	}

	// the element's texture for the state as its scaler draws it at the size
	static bitmap_argb32 draw(layout_element &element, int state, s32 width, s32 height)
	{
		bitmap_argb32 result(width, height);
		result.fill(0x00000000, result.cliprect());
		render_texture *const texture = element.state_texture(state);
		bitmap_argb32 unused;
		texture->scaler()(result, unused, rectangle(0, width - 1, 0, height - 1), texture->scaler_param());
		return result;
	}

private:
	emu_test::video_rig m_rig;
	std::vector<util::xml::file::ptr> m_docs;
};

// "<vexolayout version="2">" + body + "</vexolayout>"
inline std::string layout_text(const std::string &body)
{
	return "<?xml version=\"1.0\"?>\n<vexolayout version=\"2\">\n" + body + "\n</vexolayout>\n";
}

} // namespace layout_test

#endif // VEXO_TESTS_EMU_LAYOUT_LAYOUT_RIG_H
