// Artwork layouts: elements drawn from their components into per-state
// textures, groups placed through transforms, and files of views whose items
// show screens and elements.
#ifndef VEXO_EMU_LAYOUT_H
#define VEXO_EMU_LAYOUT_H

#include "layout_env.h"
#include "machine/output.h"
#include "render.h"

#include "bitmap.h"
#include "input/inputcode.h"

#include <array>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class device_t;
class ioport_field;
class ioport_port;
class render_container;
class render_font;
class running_machine;
class screen_device;
namespace util::xml { class data_node; }

// what a damaged document may ask for before it is refused
constexpr unsigned LAYOUT_MAX_NESTING = 32;          // groups and repeats inside each other
constexpr unsigned LAYOUT_MAX_EXPANDED = 500'000;    // nodes visited through repeats and groups
constexpr unsigned LAYOUT_MAX_REEL_SYMBOLS = 65'536;
constexpr u64 LAYOUT_MAX_FILE_BYTES = 32 << 20;      // a layout file's text, before it is parsed


//**************************************************************************
//  ELEMENTS
//**************************************************************************

class layout_element
{
public:
	using environment = emu::render::detail::layout_environment;

	class component;
	class texture;

	layout_element(environment &env, const util::xml::data_node &elemnode, const char *dirname);
	layout_element(const layout_element &) = delete;
	layout_element &operator=(const layout_element &) = delete;
	virtual ~layout_element();

	running_machine &machine() const { return m_machine; }
	int default_state() const { return m_defstate; }
	int maxstate() const { return m_maxstate; }
	const std::vector<std::unique_ptr<component> > &components() const { return m_components; }

	// the state must lie in 0 to maxstate
	render_texture *state_texture(int state);
	// state texture records made so far
	std::size_t texture_count() const { return m_textures.size(); }

	// the scaler of every state texture; param is the texture record
	static void element_scale(bitmap_argb32 &dest, bitmap_argb32 &source, const rectangle &sbounds, void *param);

	using make_component_func = std::unique_ptr<component> (*)(environment &env, const util::xml::data_node &compnode, const char *dirname);

private:
	class rect_component;
	class disk_component;
	class image_component;
	class text_component;
	class simplecounter_component;
	class dotmatrix_component;
	class reel_component;
	class led7seg_component;
	class led8seg_gts1_component;
	class led14seg_component;
	class led14segsc_component;
	class led16seg_component;
	class led16segsc_component;

	template <class T> static std::unique_ptr<component> make_component(environment &env, const util::xml::data_node &compnode, const char *dirname);
	template <int D> static std::unique_ptr<component> make_dotmatrix_component(environment &env, const util::xml::data_node &compnode, const char *dirname);

	static const std::map<std::string, make_component_func> s_make_component;

	running_machine &m_machine;
	std::vector<std::unique_ptr<component> > m_components;
	int m_defstate;
	int m_maxstate;
	// made on demand: a huge maxstate costs nothing until its states are shown
	std::map<int, texture> m_textures;
};

// One state's render texture, allocated when first asked for.
class layout_element::texture
{
public:
	texture() = default;
	texture(const texture &) = delete;
	texture &operator=(const texture &) = delete;
	texture(texture &&that) noexcept;
	texture &operator=(texture &&that) noexcept;
	~texture();

	layout_element *m_element = nullptr;
	render_texture *m_texture = nullptr;
	int m_state = 0;
};

// Something an element draws: in one state, or in all of them (-1).
class layout_element::component
{
public:
	component(environment &env, const util::xml::data_node &compnode, const char *dirname);
	component(const component &) = delete;
	component &operator=(const component &) = delete;
	virtual ~component() = default;

	virtual int maxstate() const { return m_state; }
	virtual void draw(running_machine &machine, bitmap_argb32 &dest, const rectangle &bounds, int state) = 0;

	int state() const { return m_state; }
	const render_bounds &bounds() const { return m_bounds; }
	const render_color &color() const { return m_color; }
	void normalize_bounds(float xoffs, float yoffs, float xscale, float yscale);

protected:
	void draw_text(render_font &font, bitmap_argb32 &dest, const rectangle &bounds, const char *str, int align);

	// segment primitives of the LED digits, writing one colour
	static void draw_segment_horizontal_caps(bitmap_argb32 &dest, int minx, int maxx, int midy, int width, int caps, rgb_t color);
	static void draw_segment_horizontal(bitmap_argb32 &dest, int minx, int maxx, int midy, int width, rgb_t color);
	static void draw_segment_vertical_caps(bitmap_argb32 &dest, int miny, int maxy, int midx, int width, int caps, rgb_t color);
	static void draw_segment_vertical(bitmap_argb32 &dest, int miny, int maxy, int midx, int width, rgb_t color);
	static void draw_segment_diagonal_1(bitmap_argb32 &dest, int minx, int maxx, int miny, int maxy, int width, rgb_t color);
	static void draw_segment_diagonal_2(bitmap_argb32 &dest, int minx, int maxx, int miny, int maxy, int width, rgb_t color);
	static void draw_segment_decimal(bitmap_argb32 &dest, int midx, int midy, int width, rgb_t color);
	static void apply_skew(bitmap_argb32 &dest, int skewwidth);

	// one step of drawing a digit: a shape lit by a state bit, a gap (bit -1) or the slant
	struct led_step
	{
		u8 shape;
		s8 bit;
	};
	static void draw_led_digit(bitmap_argb32 &dest, const render_color &color, int height, int state, const led_step *steps, std::size_t count);

private:
	int m_state;
	render_bounds m_bounds;
	render_color m_color;
};


//**************************************************************************
//  GROUPS
//**************************************************************************

class layout_group;
using layout_group_map = std::unordered_map<std::string, layout_group>;

// the groups being expanded, innermost last, and what has been expanded so far
struct layout_expansion
{
	std::vector<const layout_group *> chain;
	unsigned depth = 0;
	unsigned expanded = 0;
	int line = 0;                       // of the last node visited, for messages

	void enter();                       // one more level of groups or repeats
	void leave() { --depth; }
	void count();                       // one more node visited
	void count(const util::xml::data_node &node);
	void push_group(const layout_group &group);
	void pop_group() { chain.pop_back(); }
};

class layout_group
{
public:
	using environment = emu::render::detail::layout_environment;
	using transform = std::array<std::array<float, 3>, 3>;

	explicit layout_group(const util::xml::data_node &groupnode);

	const util::xml::data_node &get_groupnode() const { return m_groupnode; }
	const render_bounds &bounds() const { return m_bounds; }
	bool bounds_resolved() const;

	void resolve_bounds(environment &env, layout_group_map &groupmap);
	void resolve_bounds(environment &env, layout_group_map &groupmap, layout_expansion &expansion);
	transform make_transform(int orientation, const render_bounds &dest) const;
	transform make_transform(int orientation, const transform &trans) const;
	transform make_transform(int orientation, const render_bounds &dest, const transform &trans) const;
	void set_bounds_unresolved() { m_resolved_generation = 0; }
	// A parameter the bounds may read has changed: every group resolves
	// again when next used. One step, however many groups there are.
	static void mark_all_unresolved();

private:
	void set_bounds_resolved();

	void scan(environment &env, const util::xml::data_node &parent, layout_group_map &groupmap, layout_expansion &expansion, bool &empty, bool repeat, bool init);

	const util::xml::data_node &m_groupnode;
	render_bounds m_bounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	unsigned long long m_resolved_generation = 0;  // resolved while this was the generation
};

extern const layout_group::transform identity_transform;

void union_render_bounds(render_bounds &a, const render_bounds &b);


//**************************************************************************
//  VIEWS
//**************************************************************************

class layout_view
{
public:
	using environment = emu::render::detail::layout_environment;
	using element_map = std::unordered_map<std::string, layout_element>;
	using transform = layout_group::transform;

	class item
	{
	public:
		item(environment &env, const util::xml::data_node &itemnode, element_map &elemmap, int orientation, const transform &trans, const render_color &color);
		item(const item &) = delete;
		item &operator=(const item &) = delete;

		layout_element *element() const { return m_element; }
		screen_device *screen() const { return m_screen; }
		int orientation() const { return m_orientation; }
		const render_bounds &bounds() const { return m_bounds; }
		const render_bounds &rawbounds() const { return m_rawbounds; }
		const render_color &color() const { return m_color; }
		int blend_mode() const { return m_blend_mode; }
		const std::string &input_tag() const { return m_input_tag; }
		ioport_port *input_port() const { return m_input_port; }
		ioport_value input_mask() const { return m_input_mask; }
		u8 input_shift() const { return m_input_shift; }
		bool has_output() const { return m_have_output; }

		// read for every element item on every frame: the output path stays inline
		int state() const
		{
			if (m_have_output)
				return m_output.resolved() ? m_output.get() : 0;
			return m_input_port ? input_state() : 0;
		}
		render_container *screen_container(running_machine &machine) const;
		void resolve_tags();

	private:
		friend class layout_view;

		int input_state() const;

		static layout_element *find_element(environment &env, const util::xml::data_node &itemnode, element_map &elemmap);
		static std::string make_input_tag(environment &env, const util::xml::data_node &itemnode);
		static render_bounds make_bounds(environment &env, const util::xml::data_node &itemnode, const transform &trans);
		static int get_blend_mode(environment &env, const util::xml::data_node &itemnode);

		// what state() reads every frame, together at the front
		output_manager::item_proxy m_output;
		ioport_port *m_input_port = nullptr;
		ioport_field *m_input_field = nullptr;
		ioport_value m_input_mask = 0;
		u8 m_input_shift = 0;
		bool m_have_output = false;
		bool m_input_raw = false;

		layout_element *const m_element;
		device_t &m_output_device;
		std::string const m_output_name;
		std::string const m_input_tag;
		screen_device *m_screen = nullptr;
		int const m_orientation;
		render_bounds m_bounds = { 0.0f, 0.0f, 0.0f, 0.0f };
		render_bounds const m_rawbounds;
		render_color const m_color;
		int m_blend_mode;
	};
	using item_list = std::list<item>;

	layout_view(environment &env, const util::xml::data_node &viewnode, element_map &elemmap, layout_group_map &groupmap);
	// the expansion limits of the file, shared by its views
	layout_view(environment &env, const util::xml::data_node &viewnode, element_map &elemmap, layout_group_map &groupmap, layout_expansion *expansion);
	layout_view(const layout_view &) = delete;
	layout_view &operator=(const layout_view &) = delete;
	~layout_view();

	const std::string &name() const { return m_name; }
	item_list &items() { return m_items; }
	const item_list &items() const { return m_items; }
	const std::vector<std::reference_wrapper<screen_device> > &screens() const { return m_screens; }
	unsigned screen_count() const { return unsigned(m_screens.size()); }
	bool has_screen(screen_device &screen) const;
	float effective_aspect() const { return m_effaspect; }
	float screen_aspect() const { return m_scraspect; }
	const render_bounds &bounds() const { return m_bounds; }
	const render_bounds &screen_bounds() const { return m_scrbounds; }
	const render_bounds &explicit_bounds() const { return m_expbounds; }
	bool has_art() const { return m_has_art; }

	void recompute(render_layer_config config);
	void resolve_tags();

private:
	struct layer_lists
	{
		item_list backdrops, screens, overlays, bezels, cpanels, marquees;
	};

	static std::string make_name(environment &env, const util::xml::data_node &viewnode);
	void add_items(layer_lists &layers, environment &env, const util::xml::data_node &parentnode, element_map &elemmap, layout_group_map &groupmap,
			int orientation, const transform &trans, const render_color &color, bool root, bool repeat, bool init, layout_expansion &expansion);

	std::string m_name;
	float m_effaspect = 1.0f;
	float m_scraspect = 1.0f;
	std::vector<std::reference_wrapper<screen_device> > m_screens;
	render_bounds m_bounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	render_bounds m_scrbounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	render_bounds m_expbounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	item_list m_items;
	bool m_has_art = false;
};


//**************************************************************************
//  FILES
//**************************************************************************

class layout_file
{
public:
	using element_map = layout_view::element_map;
	using view_list = std::list<layout_view>;
	using environment = emu::render::detail::layout_environment;

	// an unusable document throws emu_fatalerror
	// the path, where the document came from a file, names it in messages
	layout_file(device_t &owner, const util::xml::data_node &rootnode, const char *dirname, const char *filename = nullptr, const char *path = nullptr);
	layout_file(const layout_file &) = delete;
	layout_file &operator=(const layout_file &) = delete;
	~layout_file();

	const element_map &elements() const { return m_elemmap; }
	view_list &views() { return m_viewlist; }
	const view_list &views() const { return m_viewlist; }

private:
	void add_elements(const char *dirname, environment &env, const util::xml::data_node &parentnode, layout_group_map &groupmap,
			bool repeat, bool init, layout_expansion &expansion);

	// the views go first: their items point at the elements
	element_map m_elemmap;
	view_list m_viewlist;
};

#endif // VEXO_EMU_LAYOUT_H
