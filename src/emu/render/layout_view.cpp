// Layout files: groups with their bounds and transforms, views with their
// layered items, and the items' run-time state.
#include "layout.h"
#include "problemtally.h"

#include "device/mconfig.h"
#include "emucore.h"
#include "input/ioport.h"
#include "input/ioport_field.h"
#include "machine/machine.h"
#include "video/screen.h"

#include "xmlfile.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <tuple>

using emu::render::detail::layout_reference_error;
using emu::render::detail::layout_syntax_error;

// Row 0 gives the new x and row 1 the new y, each with its shift in the last column. Row 2 stays
// 0, 0, 1 so that transforms can be chained by multiplying them.
const layout_group::transform identity_transform{ { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } } };

namespace {

// Measuring groups and placing items both ask this, so they agree on what an item is. add_items
// sorts these names by their first letters, so a new one needs a case there or it lands among the
// screens.
bool is_item_name(const char *name)
{
	for (const char *item : { "element", "backdrop", "screen", "overlay", "bezel", "cpanel", "marquee" })
		if (!std::strcmp(name, item))
			return true;
	return false;
}

const char *node_name(const util::xml::data_node &node)
{
	return node.get_name() ? node.get_name() : "";
}

render_color multiply(const render_color &a, const render_color &b)
{
	return render_color{ a.a * b.a, a.r * b.r, a.g * b.g, a.b * b.b };
}

// a zero extent divides as one, so empty bounds scale by their destination
float safe_extent(float extent)
{
	return (extent != 0.0f) ? extent : 1.0f;
}

// one more level of groups or repeats for the guard's lifetime
class nesting_guard
{
public:
	explicit nesting_guard(layout_expansion &expansion) : m_expansion(expansion) { m_expansion.enter(); }
	~nesting_guard() { m_expansion.leave(); }
	nesting_guard(const nesting_guard &) = delete;
	nesting_guard &operator=(const nesting_guard &) = delete;

private:
	layout_expansion &m_expansion;
};

// the group is in the chain for the guard's lifetime
class chain_guard
{
public:
	chain_guard(layout_expansion &expansion, const layout_group &group) : m_expansion(expansion) { m_expansion.push_group(group); }
	~chain_guard() { m_expansion.pop_group(); }
	chain_guard(const chain_guard &) = delete;
	chain_guard &operator=(const chain_guard &) = delete;

private:
	layout_expansion &m_expansion;
};

// starts at 1 so that a group that never resolved (generation 0) is unresolved
std::atomic<unsigned long long> s_group_generation{ 1 };

void mark_groups_unresolved()
{
	layout_group::mark_all_unresolved();
}

// The passes of a repeat, in one child environment whose generators step
// after each; a pass returns false to stop early.
template <typename Pass>
void run_repeat(layout_group::environment &env, const util::xml::data_node &repeatnode, layout_expansion &expansion, Pass &&pass)
{
	// A missing count reads as -1 and is refused like zero. The pass is told whether it is the
	// first, which set_repeat_parameter takes as its init argument.
	int const count = env.get_attribute_int(repeatnode, "count", -1);
	if (count <= 0)
		throw layout_syntax_error("repeat must have positive integer count attribute");
	nesting_guard const nested(expansion);
	layout_group::environment local(env);
	for (int i = 0; i < count; ++i)
	{
		// an empty body still costs a pass
		expansion.count();
		bool const more = pass(local, i == 0);
		local.increment_parameters();
		if (!more)
			break;
	}
}

} // anonymous namespace


void union_render_bounds(render_bounds &a, const render_bounds &b)
{
	// Both boxes must be real ones: a zero box at the origin would pull the union towards (0, 0).
	// Hence the callers copy the first box and join only the later ones.
	a.x0 = std::min(a.x0, b.x0);
	a.y0 = std::min(a.y0, b.y0);
	a.x1 = std::max(a.x1, b.x1);
	a.y1 = std::max(a.y1, b.y1);
}


//**************************************************************************
//  EXPANSION LIMITS
//**************************************************************************

void layout_expansion::enter()
{
	// The step is taken back before the throw, because no destructor runs for a guard whose
	// constructor failed.
	if (++depth > LAYOUT_MAX_NESTING)
	{
		--depth;
		throw layout_syntax_error("groups and repeats nested more than %u deep", LAYOUT_MAX_NESTING);
	}
}

void layout_expansion::count()
{
	// This total only grows, unlike the depth, so one object used for a whole file limits the file
	// and not each view. It stops short files whose nested repeats multiply, such as 1000 rounds
	// of 1000.
	if (++expanded > LAYOUT_MAX_EXPANDED)
		throw layout_syntax_error("layout expands to more than %u items", LAYOUT_MAX_EXPANDED);
}

void layout_expansion::count(const util::xml::data_node &node)
{
	// Kept for layout_file's error message, which names the line of the last node counted.
	line = node.get_line();
	count();
}

void layout_expansion::push_group(const layout_group &group)
{
	// Groups are told apart by address. If a places b and b places a, the chain holds a and b when
	// a comes again, and the message lists a b a.
	if (std::find(chain.begin(), chain.end(), &group) != chain.end())
	{
		std::string names;
		auto const add = [&names] (const layout_group &g)
		{
			names.push_back(' ');
			names.append(g.get_groupnode().get_attribute_string("name", ""));
		};
		for (const layout_group *g : chain)
			add(*g);
		add(group);
		throw layout_syntax_error("recursively nested groups %s", names);
	}
	chain.push_back(&group);
}


//**************************************************************************
//  GROUPS
//**************************************************************************

layout_group::layout_group(const util::xml::data_node &groupnode) : m_groupnode(groupnode)
{
}

bool layout_group::bounds_resolved() const
{
	// A group counts as resolved only while its stamp equals the current generation, so raising
	// the counter makes all groups unresolved at once without visiting them.
	return m_resolved_generation == s_group_generation.load(std::memory_order_relaxed);
}

void layout_group::set_bounds_resolved()
{
	m_resolved_generation = s_group_generation.load(std::memory_order_relaxed);
}

void layout_group::mark_all_unresolved()
{
	s_group_generation.fetch_add(1, std::memory_order_relaxed);
}

void layout_group::resolve_bounds(environment &env, layout_group_map &groupmap)
{
	if (bounds_resolved())
		return;
	layout_expansion expansion;
	resolve_bounds(env, groupmap, expansion);
}

void layout_group::resolve_bounds(environment &env, layout_group_map &groupmap, layout_expansion &expansion)
{
	// The group joins the chain before the early return, so one met again inside itself is refused
	// even when its bounds are already known.
	chain_guard const inchain(expansion, *this);
	if (bounds_resolved())
		return;
	nesting_guard const nested(expansion);
	// A group with nothing to measure keeps this unit square; the first box found replaces it, as
	// empty is still true.
	m_bounds = { 0.0f, 0.0f, 1.0f, 1.0f };
	environment local(env);
	bool empty = true;
	scan(local, m_groupnode, groupmap, expansion, empty, false, true);
}

// Joins the children's boxes into m_bounds. The empty flag is shared by reference with the scans
// of nested repeats, so the first box at any level replaces the default. A bounds node overrides
// the boxes joined so far and, by marking the group resolved, ends the loops at all levels.
void layout_group::scan(environment &env, const util::xml::data_node &parent, layout_group_map &groupmap, layout_expansion &expansion, bool &empty, bool repeat, bool init)
{
	auto const take = [this, &empty] (const render_bounds &b)
	{
		if (empty)
			m_bounds = b;
		else
			union_render_bounds(m_bounds, b);
		empty = false;
	};

	for (const util::xml::data_node *child = parent.get_first_child(); child && !bounds_resolved(); child = child->get_next())
	{
		expansion.count(*child);
		const char *const name = node_name(*child);
		if (!std::strcmp(name, "bounds"))
		{
			env.parse_bounds(child, m_bounds);
			set_bounds_resolved();
		}
		else if (!std::strcmp(name, "param"))
		{
			if (repeat)
				env.set_repeat_parameter(*child, init);
			else
				env.set_parameter(*child);
		}
		else if (is_item_name(name))
		{
			render_bounds b;
			env.parse_bounds(child->get_child("bounds"), b);
			take(b);
		}
		else if (!std::strcmp(name, "group"))
		{
			// Bounds on the reference already say where the group goes, so the group itself need
			// not be measured.
			if (const util::xml::data_node *const boundsnode = child->get_child("bounds"))
			{
				render_bounds b;
				env.parse_bounds(boundsnode, b);
				take(b);
				continue;
			}
			const char *const ref = env.get_attribute_string(*child, "ref", nullptr);
			if (!ref)
				throw layout_syntax_error("nested group must have ref attribute");
			auto const found = groupmap.find(ref);
			if (found == groupmap.end())
				throw layout_syntax_error("unable to find group %s", ref);
			int const orientation = env.parse_orientation(child->get_child("orientation"));
			environment local(env);
			found->second.resolve_bounds(local, groupmap, expansion);
			render_bounds b = found->second.m_bounds;
			// Swapped axes exchange the size and keep the top left corner: 4 by 3 becomes 3 by 4.
			// Flips leave the box as it is, so they are not looked at.
			if (orientation & ORIENTATION_SWAP_XY)
			{
				float const width = b.x1 - b.x0;
				float const height = b.y1 - b.y0;
				b.x1 = b.x0 + height;
				b.y1 = b.y0 + width;
			}
			take(b);
		}
		else if (!std::strcmp(name, "repeat"))
		{
			run_repeat(env, *child, expansion, [&] (environment &local, bool first)
			{
				scan(local, *child, groupmap, expansion, empty, true, first);
				return !bounds_resolved();
			});
		}
		else
		{
			throw layout_syntax_error("unknown group element %s", name);
		}
	}
	// The end of a repeat's body is not the end of the group, so only the outer scan marks it
	// resolved.
	if (!repeat)
		set_bounds_resolved();
}

// Orients the group's bounds and fits them to dest. Take a group 4 wide at the origin, flipped in
// x, and dest from 10 to 18: the edges map to 0 and -4, the scale is 8 / 4 = 2 and the shift is 10
// - (-4 * 2) = 18, so x = 0 lands at 18 and x = 4 at 10.
layout_group::transform layout_group::make_transform(int orientation, const render_bounds &dest) const
{
	VEXO_ASSERT(bounds_resolved(), "a group is placed only once its bounds are resolved");
	transform result = identity_transform;
	// The axes are swapped before the flips, so the flips act on the output's axes.
	if (orientation & ORIENTATION_SWAP_XY)
	{
		result[0] = { 0.0f, 1.0f, 0.0f };
		result[1] = { 1.0f, 0.0f, 0.0f };
	}
	if (orientation & ORIENTATION_FLIP_X)
		for (float &m : result[0])
			m = -m;
	if (orientation & ORIENTATION_FLIP_Y)
		for (float &m : result[1])
			m = -m;

	float const x0 = result[0][0] * m_bounds.x0 + result[0][1] * m_bounds.y0;
	float const x1 = result[0][0] * m_bounds.x1 + result[0][1] * m_bounds.y1;
	float const y0 = result[1][0] * m_bounds.x0 + result[1][1] * m_bounds.y0;
	float const y1 = result[1][0] * m_bounds.x1 + result[1][1] * m_bounds.y1;
	float const xscale = (dest.x1 - dest.x0) / safe_extent(std::fabs(x1 - x0));
	float const yscale = (dest.y1 - dest.y0) / safe_extent(std::fabs(y1 - y0));
	result[0][0] *= xscale;
	result[0][1] *= xscale;
	result[0][2] = dest.x0 - std::min(x0, x1) * xscale;
	result[1][0] *= yscale;
	result[1][1] *= yscale;
	result[1][2] = dest.y0 - std::min(y0, y1) * yscale;
	return result;
}

layout_group::transform layout_group::make_transform(int orientation, const transform &trans) const
{
	// Without a destination the group keeps its own place and size, with width and height
	// exchanged when the axes are, just as scan measures it.
	render_bounds const dest = (orientation & ORIENTATION_SWAP_XY)
			? render_bounds{ m_bounds.x0, m_bounds.y0, m_bounds.x0 + m_bounds.y1 - m_bounds.y0, m_bounds.y0 + m_bounds.x1 - m_bounds.x0 }
			: m_bounds;
	return make_transform(orientation, dest, trans);
}

layout_group::transform layout_group::make_transform(int orientation, const render_bounds &dest, const transform &trans) const
{
	transform const next = make_transform(orientation, dest);
	transform result{};
	// The group's own transform works first and that of its surroundings after it; in the other
	// order the group would be scaled and shifted in the wrong space.
	for (int r = 0; r < 3; ++r)
		for (int c = 0; c < 3; ++c)
			result[r][c] = trans[r][0] * next[0][c] + trans[r][1] * next[1][c] + trans[r][2] * next[2][c];
	return result;
}


//**************************************************************************
//  ITEMS
//**************************************************************************

layout_view::item::item(environment &env, const util::xml::data_node &itemnode, element_map &elemmap, int orientation, const transform &trans, const render_color &color)
	: m_element(find_element(env, itemnode, elemmap))
	, m_output_device(env.device())
	, m_output_name(env.get_attribute_string(itemnode, "name", ""))
	, m_input_tag(make_input_tag(env, itemnode))
	, m_orientation(combine_orientation(env.parse_orientation(itemnode.get_child("orientation")), orientation))
	, m_rawbounds(make_bounds(env, itemnode, trans))
	, m_color(multiply(color, env.parse_color(itemnode.get_child("color"))))
	, m_blend_mode(get_blend_mode(env, itemnode))
{
	m_have_output = !m_output_name.empty();
	m_input_mask = ioport_value(env.get_attribute_int(itemnode, "inputmask", 0));
	// countr_zero of 0 gives the full width of the type, and shifting by that much is undefined,
	// hence the 0 for an empty mask. A mask of 0x30 gives 4.
	m_input_shift = m_input_mask ? u8(std::countr_zero(m_input_mask)) : 0;
	m_input_raw = env.get_attribute_int(itemnode, "inputraw", 0) != 0;

	// The index counts the machine's screens from 0 in the iterator's order. One past the last
	// finds nothing, which is refused below for a screen without a tag and ignored for other
	// items.
	int const index = env.get_attribute_int(itemnode, "index", -1);
	if (index >= 0)
	{
		int position = 0;
		for (screen_device &screen : device_type_iterator<screen_device>(env.device().mconfig().root_device()))
		{
			if (position++ == index)
			{
				m_screen = &screen;
				break;
			}
		}
	}

	const char *const type = node_name(itemnode);
	if (!std::strcmp(type, "screen"))
	{
		// A tag wins over the index. A reference error makes layout_file drop just this view,
		// whereas a syntax error refuses the whole file.
		if (const char *const tag = env.get_attribute_string(itemnode, "tag", nullptr))
		{
			m_screen = dynamic_cast<screen_device *>(env.device().subdevice(tag));
			if (!m_screen)
				throw layout_reference_error("invalid screen tag '%d'", tag);
		}
		else if (!m_screen)
		{
			// as written: an index too large for an int reads as none at all
			throw layout_reference_error("invalid screen index %s", env.get_attribute_string(itemnode, "index", "(none)"));
		}
	}
	else if (!m_element)
	{
		throw layout_syntax_error("item of type %s require an element tag", type);
	}
}

// Returns null when no element is named, leaving it to the constructor whether that is allowed,
// but throws for an unknown name. The pointer leads into the element map, which must outlive the
// item.
layout_element *layout_view::item::find_element(environment &env, const util::xml::data_node &itemnode, element_map &elemmap)
{
	const char *const attribute = !std::strcmp(node_name(itemnode), "element") ? "ref" : "element";
	const char *const name = env.get_attribute_string(itemnode, attribute, nullptr);
	if (!name)
		return nullptr;
	auto const found = elemmap.find(name);
	if (found == elemmap.end())
		throw layout_syntax_error("unable to find element %s", name);
	return &found->second;
}

std::string layout_view::item::make_input_tag(environment &env, const util::xml::data_node &itemnode)
{
	const char *const tag = env.get_attribute_string(itemnode, "inputtag", nullptr);
	// The tag is relative to the layout's device, while resolve_tags looks it up from the root, so
	// it is completed here.
	return tag ? env.device().subtag(tag) : std::string();
}

render_bounds layout_view::item::make_bounds(environment &env, const util::xml::data_node &itemnode, const transform &trans)
{
	render_bounds b;
	env.parse_bounds(itemnode.get_child("bounds"), b);
	float const x0 = trans[0][0] * b.x0 + trans[0][1] * b.y0 + trans[0][2];
	float const y0 = trans[1][0] * b.x0 + trans[1][1] * b.y0 + trans[1][2];
	float const x1 = trans[0][0] * b.x1 + trans[0][1] * b.y1 + trans[0][2];
	float const y1 = trans[1][0] * b.x1 + trans[1][1] * b.y1 + trans[1][2];
	// A flip exchanges the corners, so they are sorted again to keep x0 <= x1 and y0 <= y1.
	return render_bounds{ std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
}

int layout_view::item::get_blend_mode(environment &env, const util::xml::data_node &itemnode)
{
	const char *const mode = env.get_attribute_string(itemnode, "blend", nullptr);
	if (!mode)
	{
		const char *const type = node_name(itemnode);
		// -1 marks a screen whose blending the file left open; the view's constructor may turn it
		// into BLENDMODE_ADD once it knows the other layers.
		if (!std::strcmp(type, "screen"))
			return -1;
		return !std::strcmp(type, "overlay") ? BLENDMODE_RGB_MULTIPLY : BLENDMODE_ALPHA;
	}
	if (!std::strcmp(mode, "none"))
		return BLENDMODE_NONE;
	if (!std::strcmp(mode, "alpha"))
		return BLENDMODE_ALPHA;
	if (!std::strcmp(mode, "multiply"))
		return BLENDMODE_RGB_MULTIPLY;
	if (!std::strcmp(mode, "add"))
		return BLENDMODE_ADD;
	throw layout_syntax_error("unknown blend mode %s", mode);
}

void layout_view::item::resolve_tags()
{
	if (m_have_output)
	{
		m_output.resolve(m_output_device, m_output_name);
		if (m_element)
			m_output.set(m_element->default_state());
	}
	if (!m_input_tag.empty())
	{
		m_input_port = m_output_device.machine().root_device().ioport(m_input_tag);
		if (m_input_port)
		{
			for (ioport_field &field : m_input_port->fields())
			{
				// The first field that shares a bit with the mask decides. If it has a condition,
				// another field may apply at another time, so none is stored and input_state looks
				// it up at each read.
				if (field.mask() & m_input_mask)
				{
					if (field.condition().none())
						m_input_field = &field;
					break;
				}
			}
		}
	}
}

// To be called only once resolve_tags has found the port.
int layout_view::item::input_state() const
{
	ioport_value const value = m_input_port->read();
	// Raw input gives the masked bits as a number: mask 0x30 and value 0x25 give 0x20 >> 4 = 2.
	if (m_input_raw)
		return int((value & m_input_mask) >> m_input_shift);
	const ioport_field *const field = m_input_field ? m_input_field : m_input_port->field(m_input_mask);
	if (!field)
		return 0;
	// A difference from the default counts as 1, so active-low inputs work as well: mask 0x04,
	// default 0x04 and value 0 give 1.
	return ((value ^ field->defvalue()) & m_input_mask) ? 1 : 0;
}

render_container *layout_view::item::screen_container(running_machine &machine) const
{
	return m_screen ? machine.render().screen_container(*m_screen) : nullptr;
}


//**************************************************************************
//  VIEWS
//**************************************************************************

layout_view::layout_view(environment &env, const util::xml::data_node &viewnode, element_map &elemmap, layout_group_map &groupmap)
	: layout_view(env, viewnode, elemmap, groupmap, nullptr)
{
}

layout_view::layout_view(environment &env, const util::xml::data_node &viewnode, element_map &elemmap, layout_group_map &groupmap, layout_expansion *expansion)
	: m_name(make_name(env, viewnode))
{
	// layout_file passes its own limits, so that its views add up; a view built without them gets
	// fresh ones.
	layout_expansion own;
	layout_expansion &limits = expansion ? *expansion : own;

	// Parameters set while reading the view go into this child environment, not into the one the
	// next view starts from.
	environment local(env);
	local.set("viewname", std::string(m_name));
	layer_lists layers;
	try
	{
		add_items(layers, local, viewnode, elemmap, groupmap, ROT0, identity_transform, render_color{ 1.0f, 1.0f, 1.0f, 1.0f }, true, false, true, limits);
	}
	catch (...)
	{
		// The file goes on with its other views after a reference error, so bounds measured under
		// this view's parameters must not survive.
		mark_groups_unresolved();
		throw;
	}

	// With several backdrops and no overlay, the backdrops go first and the screens left at -1 are
	// added to them. Otherwise the screens go first, and the backdrops come after the overlays and
	// are added, whatever blend mode the file gave them.
	if (layers.overlays.empty() && (layers.backdrops.size() > 1))
	{
		for (item &screen : layers.screens)
			if (screen.m_blend_mode == -1)
				screen.m_blend_mode = BLENDMODE_ADD;
		m_items.splice(m_items.end(), layers.backdrops);
		m_items.splice(m_items.end(), layers.screens);
	}
	else
	{
		for (item &backdrop : layers.backdrops)
			backdrop.m_blend_mode = BLENDMODE_ADD;
		m_items.splice(m_items.end(), layers.screens);
		m_items.splice(m_items.end(), layers.overlays);
		m_items.splice(m_items.end(), layers.backdrops);
	}
	m_items.splice(m_items.end(), layers.bezels);
	m_items.splice(m_items.end(), layers.cpanels);
	m_items.splice(m_items.end(), layers.marquees);

	recompute(LAYER_CONFIG_DEFAULT);
	// The next view may set other parameters, so it has to measure the groups afresh.
	mark_groups_unresolved();
}

layout_view::~layout_view() = default;

std::string layout_view::make_name(environment &env, const util::xml::data_node &viewnode)
{
	const char *const name = env.get_attribute_string(viewnode, "name", nullptr);
	if (!name)
		throw layout_syntax_error("view must have name attribute");
	device_t &device = env.device();
	// Views of the root device keep their plain name; others get the tag without its leading
	// colon, so Front on :cart becomes cart Front.
	if (!device.owner())
		return std::string(name);
	const char *const tag = device.tag();
	return util::string_format("%s %s", (tag[0] == ':') ? (tag + 1) : tag, name);
}

// Walks the body of a view, group or repeat and appends its items to the layers, calling itself
// for nested bodies. The orientation, transform and colour carry what the surroundings impose;
// root is true just for the view's own node.
void layout_view::add_items(layer_lists &layers, environment &env, const util::xml::data_node &parentnode, element_map &elemmap, layout_group_map &groupmap,
		int orientation, const transform &trans, const render_color &color, bool root, bool repeat, bool init, layout_expansion &expansion)
{
	// unresolved turns false when this level resolves a group and true again at a parameter
	// change. Measured bounds depend on the parameters, so a change after measuring must make the
	// groups unresolved; the flag avoids raising the generation when this level has measured
	// nothing since.
	bool envchanged = false;
	bool unresolved = true;
	for (const util::xml::data_node *child = parentnode.get_first_child(); child; child = child->get_next())
	{
		expansion.count(*child);
		const char *const name = node_name(*child);
		if (!std::strcmp(name, "bounds"))
		{
			// Only the view's own bounds count here; those of a group were read when it was
			// resolved.
			if (root)
				env.parse_bounds(child, m_expbounds);
		}
		else if (!std::strcmp(name, "param"))
		{
			if (!unresolved)
				mark_groups_unresolved();
			if (repeat)
				env.set_repeat_parameter(*child, init);
			else
				env.set_parameter(*child);
			envchanged = true;
			unresolved = true;
		}
		else if (is_item_name(name))
		{
			item_list *list;
			switch (name[0])
			{
			// The second letter parts backdrop from bezel; element and screen share the default
			// list.
			case 'b': list = (name[1] == 'a') ? &layers.backdrops : &layers.bezels; break;
			case 'o': list = &layers.overlays; break;
			case 'c': list = &layers.cpanels; break;
			case 'm': list = &layers.marquees; break;
			default: list = &layers.screens; break;
			}
			list->emplace_back(env, *child, elemmap, orientation, trans, color);
			if (std::strcmp(name, "screen"))
				m_has_art = true;
		}
		else if (!std::strcmp(name, "group"))
		{
			const char *const ref = env.get_attribute_string(*child, "ref", nullptr);
			if (!ref)
				throw layout_syntax_error("nested group must have ref attribute");
			auto const found = groupmap.find(ref);
			if (found == groupmap.end())
				throw layout_syntax_error("unable to find group %s", ref);
			layout_group &group = found->second;
			unresolved = false;
			group.resolve_bounds(env, groupmap, expansion);

			const util::xml::data_node *const orientnode = child->get_child("orientation");
			int const grouporient = env.parse_orientation(orientnode);
			transform grouptrans = trans;
			// With bounds the group is fitted into them; with an orientation alone it turns in
			// place at its own size; with neither its items use the surrounding transform as it
			// is.
			if (const util::xml::data_node *const boundsnode = child->get_child("bounds"))
			{
				render_bounds dest;
				env.parse_bounds(boundsnode, dest);
				grouptrans = group.make_transform(grouporient, dest, trans);
			}
			else if (orientnode)
			{
				grouptrans = group.make_transform(grouporient, trans);
			}
			// Colours multiply on the way down: a group of alpha 0.5 placed within another of 0.5
			// ends at 0.25.
			render_color const groupcolor = multiply(env.parse_color(child->get_child("color")), color);

			// a group that places itself, directly or through others, never ends
			chain_guard const inchain(expansion, group);
			nesting_guard const nested(expansion);
			environment local(env);
			// Inside the group repeat is false again, even if the reference stands in a repeat, so
			// the group's parameters are set as plain ones.
			add_items(layers, local, group.get_groupnode(), elemmap, groupmap, combine_orientation(grouporient, orientation),
					grouptrans, groupcolor, false, false, true, expansion);
		}
		else if (!std::strcmp(name, "repeat"))
		{
			run_repeat(env, *child, expansion, [&] (environment &local, bool first)
			{
				add_items(layers, local, *child, elemmap, groupmap, orientation, trans, color, false, true, first, expansion);
				return true;
			});
		}
		else
		{
			throw layout_syntax_error("unknown view item %s", name);
		}
	}
	// The caller works with its own parameters, so bounds measured with the ones changed here must
	// not be reused.
	if (envchanged && !unresolved)
		mark_groups_unresolved();
}

bool layout_view::has_screen(screen_device &screen) const
{
	return std::any_of(m_screens.begin(), m_screens.end(), [&screen] (screen_device &s) { return &s == &screen; });
}

// Works from the raw bounds each time, so calling it again with another config does not let
// rounding errors add up.
void layout_view::recompute(render_layer_config config)
{
	m_bounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	m_scrbounds = { 0.0f, 0.0f, 0.0f, 0.0f };
	m_screens.clear();

	bool first = true;
	bool scrfirst = true;
	for (item &curitem : m_items)
	{
		if (first)
			m_bounds = curitem.m_rawbounds;
		else
			union_render_bounds(m_bounds, curitem.m_rawbounds);
		first = false;
		if (curitem.m_screen)
		{
			if (scrfirst)
				m_scrbounds = curitem.m_rawbounds;
			else
				union_render_bounds(m_scrbounds, curitem.m_rawbounds);
			scrfirst = false;
			m_screens.emplace_back(*curitem.m_screen);
		}
	}
	// Bounds given in the view replace the joined ones if they have a width; items may then lie
	// partly outside 0 to 1.
	if (m_expbounds.x1 > m_expbounds.x0)
		m_bounds = m_expbounds;

	float const bw = safe_extent(m_bounds.x1 - m_bounds.x0);
	float const bh = safe_extent(m_bounds.y1 - m_bounds.y0);
	float tx0, ty0, tw, th;
	// Here the screens' box fills 0 to 1 and the rest may lie outside. With a view from 0 to 8 and
	// screens from 2 to 6, xscale is 8 / 4 = 2 and tx0 is -2 / 8 * 2 = -0.5; an edge at 2 then
	// lands at -0.5 + 2 * 0.25 = 0 and one at 6 lands at 1.
	if ((config & LAYER_CONFIG_ZOOM_TO_SCREEN) && !m_screens.empty())
	{
		float const sw = safe_extent(m_scrbounds.x1 - m_scrbounds.x0);
		float const sh = safe_extent(m_scrbounds.y1 - m_scrbounds.y0);
		m_scraspect = sw / sh;
		float const xscale = bw / sw;
		float const yscale = bh / sh;
		tx0 = (m_bounds.x0 - m_scrbounds.x0) / bw * xscale;
		ty0 = (m_bounds.y0 - m_scrbounds.y0) / bh * yscale;
		tw = xscale;
		th = yscale;
	}
	else
	{
		m_effaspect = bw / bh;
		tx0 = 0.0f;
		ty0 = 0.0f;
		tw = 1.0f;
		th = 1.0f;
	}

	float const xscale = tw / bw;
	float const yscale = th / bh;
	for (item &curitem : m_items)
	{
		curitem.m_bounds.x0 = tx0 + (curitem.m_rawbounds.x0 - m_bounds.x0) * xscale;
		curitem.m_bounds.x1 = tx0 + (curitem.m_rawbounds.x1 - m_bounds.x0) * xscale;
		curitem.m_bounds.y0 = ty0 + (curitem.m_rawbounds.y0 - m_bounds.y0) * yscale;
		curitem.m_bounds.y1 = ty0 + (curitem.m_rawbounds.y1 - m_bounds.y0) * yscale;
	}
}

void layout_view::resolve_tags()
{
	for (item &curitem : m_items)
		curitem.resolve_tags();
}


//**************************************************************************
//  FILES
//**************************************************************************

layout_file::layout_file(device_t &owner, const util::xml::data_node &rootnode, const char *dirname, const char *filename, const char *path)
{
	// Declared outside the try block so that the handler can still read the line.
	layout_expansion expansion;
	try
	{
		environment env(owner, filename);
		const util::xml::data_node *const layoutnode = rootnode.get_child("vexolayout");
		if (!layoutnode)
			throw layout_syntax_error("missing vexolayout node");
		int const version = layoutnode->get_attribute_int("version", 0);
		if (version != 2)
			throw layout_syntax_error("unsupported version %d", version);

		layout_group_map groupmap;
		// Elements and groups are read before any view, so a view may use ones defined after it in
		// the file, and it starts from the final values of the file's parameters.
		add_elements(dirname, env, *layoutnode, groupmap, false, true, expansion);

		// a file of many bad views says the first few and counts the rest
		util::problem_tally refused;
		for (const util::xml::data_node *viewnode = layoutnode->get_child("view"); viewnode; viewnode = viewnode->get_next_sibling("view"))
		{
			try
			{
				// A view that throws is not added to the list, and the guards have restored the
				// depth and the chain by then, so the shared limits serve the next view.
				m_viewlist.emplace_back(env, *viewnode, m_elemmap, groupmap, &expansion);
			}
			catch (const layout_reference_error &err)
			{
				if (!refused.count())
					continue;
				if (path)
					osd_printf_warning("Error instantiating layout view %s of %s: %s\n", env.get_attribute_string(*viewnode, "name", ""), path, err.what());
				else
					osd_printf_warning("Error instantiating layout view %s: %s\n", env.get_attribute_string(*viewnode, "name", ""), err.what());
			}
		}
		if (refused.unsaid())
			osd_printf_warning("Error instantiating layout views of %s: %u more not shown\n", path ? path : (filename ? filename : "the system"), refused.unsaid());
	}
	catch (const layout_syntax_error &err)
	{
		// Views go first, as their items point into the element map.
		m_viewlist.clear();
		m_elemmap.clear();
		if (expansion.line > 0)
			throw emu_fatalerror("Error parsing XML layout at line %d: %s", expansion.line, err.what());
		throw emu_fatalerror("Error parsing XML layout: %s", err.what());
	}
}

layout_file::~layout_file() = default;

// Reads definitions only. A group keeps just its node here and is measured when something places
// it, with the parameters in force there and not those in force here.
void layout_file::add_elements(const char *dirname, environment &env, const util::xml::data_node &parentnode, layout_group_map &groupmap,
		bool repeat, bool init, layout_expansion &expansion)
{
	for (const util::xml::data_node *child = parentnode.get_first_child(); child; child = child->get_next())
	{
		expansion.count(*child);
		const char *const name = node_name(*child);
		if (!std::strcmp(name, "param"))
		{
			if (repeat)
				env.set_repeat_parameter(*child, init);
			else
				env.set_parameter(*child);
		}
		else if (!std::strcmp(name, "element"))
		{
			const char *const elemname = env.get_attribute_string(*child, "name", nullptr);
			if (!elemname)
				throw layout_syntax_error("element lacks name attribute");
			std::string key(elemname);
			// Checked first, so that a duplicate costs neither the counting nor the building of
			// its components.
			if (m_elemmap.find(key) != m_elemmap.end())
				throw layout_syntax_error("duplicate element name %s", key);
			// each component is made and kept, so each counts as an item does
			for (const util::xml::data_node *component = child->get_first_child(); component; component = component->get_next())
				expansion.count();
			m_elemmap.emplace(std::piecewise_construct, std::forward_as_tuple(std::move(key)), std::forward_as_tuple(env, *child, dirname));
		}
		else if (!std::strcmp(name, "group"))
		{
			const char *const groupname = env.get_attribute_string(*child, "name", nullptr);
			if (!groupname)
				throw layout_syntax_error("group lacks name attribute");
			if (!groupmap.emplace(std::piecewise_construct, std::forward_as_tuple(groupname), std::forward_as_tuple(*child)).second)
				throw layout_syntax_error("duplicate group name %s", groupname);
		}
		else if (!std::strcmp(name, "repeat"))
		{
			run_repeat(env, *child, expansion, [&] (environment &local, bool first)
			{
				add_elements(dirname, local, *child, groupmap, true, first, expansion);
				return true;
			});
		}
		else if (repeat || (std::strcmp(name, "view") && std::strcmp(name, "script")))
		{
			// Views and scripts are passed over at the top level, where the constructor reads the
			// views afterwards; inside a repeat they are refused.
			throw layout_syntax_error("unknown layout item %s", name);
		}
	}
}
