// Screens drawn from SVG artwork: the keyed document over librsvg and cairo,
// and the cache of difference images the screen draws from.
#include "screen_svg.h"

#include "emucore.h"
#include "memory/emumem.h"

#include "osdcore.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// a display attribute the document did not have, parked while its shape is shown
constexpr const char *HIDDEN_DISPLAY = "data-svg-hidden-display";

// elements that paint by themselves
bool is_drawable(std::string_view name)
{
	// Names are compared exactly, so a prefixed name such as svg:path does not match. A g element
	// is not listed: in collect() it lends its id to the shapes below it.
	static constexpr std::string_view drawables[] = { "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "text", "image", "use" };
	return std::find(std::begin(drawables), std::end(drawables), name) != std::end(drawables);
}

// subtrees that are only referenced, never drawn where they stand
bool is_undrawn_container(std::string_view name)
{
	static constexpr std::string_view containers[] = { "defs", "clipPath", "mask", "pattern", "symbol", "marker", "linearGradient", "radialGradient", "filter" };
	return std::find(std::begin(containers), std::end(containers), name) != std::end(containers);
}

// Turns parsed text back into XML source for svg_document::text(). The double quote is escaped
// only in attributes, because the writer delimits those with double quotes; in element text it can
// stand as it is.
void escape_into(std::string &out, std::string_view text, bool attribute)
{
	for (char const c : text)
	{
		switch (c)
		{
		case '&': out += "&amp;"; break;
		case '<': out += "&lt;"; break;
		case '>': out += "&gt;"; break;
		case '"': out += attribute ? "&quot;" : "\""; break;
		default: out += c; break;
		}
	}
}

// Sole owner of one librsvg reference, dropped on every early return. Copying is disabled because
// two owners would unref the same handle twice.
class handle_ptr
{
public:
	explicit handle_ptr(RsvgHandle *handle = nullptr) : m_handle(handle) { }
	~handle_ptr() { if (m_handle) g_object_unref(m_handle); }
	handle_ptr(const handle_ptr &) = delete;
	handle_ptr &operator=(const handle_ptr &) = delete;
	RsvgHandle *get() const { return m_handle; }
	// Hands the reference to the caller, who must unref it; the destructor then finds null and
	// does nothing.
	RsvgHandle *release() { RsvgHandle *const result = m_handle; m_handle = nullptr; return result; }

private:
	RsvgHandle *m_handle;
};

// librsvg's parse of the text at 72 dpi, so that physical units map as pixels at 72 dpi do
RsvgHandle *open_handle(const std::string &text, std::string *error)
{
	// On failure the GError belongs to this function: its message is copied into error before it
	// is freed. Callers that only need success or failure pass null for error.
	GError *gerror = nullptr;
	RsvgHandle *const handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(text.data()), text.size(), &gerror);
	if (!handle)
	{
		if (error)
			*error = gerror ? gerror->message : "unreadable";
		if (gerror)
			g_error_free(gerror);
		return nullptr;
	}
	rsvg_handle_set_dpi(handle, 72.0);
	return handle;
}

} // anonymous namespace


//**************************************************************************
//  DOCUMENT
//**************************************************************************

std::unique_ptr<svg_document> svg_document::parse(const char *text, std::size_t length, std::string &error)
{
	// The input comes with a length and need not end in a zero byte, while string_read takes a C
	// string; the copy supplies the terminator.
	std::string const copy(text, length);
	util::xml::parse_error xmlerror;
	util::xml::parse_options opts;
	opts.error = &xmlerror;
	// The tree is written out again by text(), and spaces inside text elements can be visible in
	// the drawing.
	opts.flags = util::xml::PARSE_FLAG_KEEP_WHITESPACE;

	std::unique_ptr<svg_document> doc(new svg_document);
	doc->m_tree = util::xml::file::string_read(copy.c_str(), &opts);
	if (!doc->m_tree)
	{
		error = util::string_format("line %d, column %d: %s", xmlerror.error_line, xmlerror.error_column,
				xmlerror.error_message ? xmlerror.error_message : "not XML");
		return nullptr;
	}
	util::xml::data_node *const root = doc->m_tree->get_child("svg");
	if (!root)
	{
		error = "no svg element";
		return nullptr;
	}
	// Must run before the first text() call, because it gives the shapes the internal ids that
	// key_bounds() later looks up in the handle built from that text.
	doc->collect(*root, nullptr, true);

	// the unchanged document once: its size and the shapes' bounds
	std::vector<bool> const all_on(doc->m_key_names.size(), true);
	handle_ptr handle(open_handle(doc->text(all_on), &error));
	if (!handle.get())
		return nullptr;

	gdouble width = 0, height = 0;
	if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height))
	{
		// no absolute size: the view box's
		gboolean has_width, has_height, has_viewbox;
		RsvgLength w, h;
		RsvgRectangle viewbox;
		rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
		if (has_viewbox)
		{
			width = viewbox.width;
			height = viewbox.height;
		}
	}
	// A missing, infinite or NaN size becomes 0, which the renderer tests for before it divides by
	// it.
	doc->m_width = (std::isfinite(width) && width > 0) ? width : 0;
	doc->m_height = (std::isfinite(height) && height > 0) ? height : 0;
	// The handle is kept for the life of the document so that key_bounds() can measure shapes
	// without parsing again; the destructor unrefs it.
	doc->m_original = handle.release();
	return doc;
}

svg_document::~svg_document()
{
	if (m_original)
		g_object_unref(static_cast<RsvgHandle *>(m_original));
}

// Walks the tree depth first and registers each drawn shape under a key: its own id, or else the
// id of the nearest enclosing g that has one. In a g with id "a", a path without id goes to key
// "a" and a rect with id "b" to key "b". Shapes with neither get no key, so apply() leaves them
// permanently as they are.
void svg_document::collect(util::xml::data_node &node, const char *group_id, bool drawn)
{
	for (util::xml::data_node *child = node.get_first_child(); child; child = child->get_next())
	{
		const char *const name = child->get_name();
		if (!name)
			continue;
		std::string_view const element(name);
		// The flag is passed down, so anything at any depth below a defs or clipPath stays
		// unregistered and keeps its id.
		bool const child_drawn = drawn && !is_undrawn_container(element);
		const char *const id = child->get_attribute_string("id", nullptr);
		const char *const own = (id && *id) ? id : nullptr;

		if (child_drawn && is_drawable(element) && (own || group_id))
		{
			// Copied before the id attribute is overwritten below, since own points into that
			// attribute's value.
			std::string const key_name(own ? own : group_id);
			// Key numbers are dense and start at 0, in order of first appearance. A name seen
			// again returns its existing number, so one key can switch several shapes.
			auto [found, added] = m_key_ids.try_emplace(key_name, int(m_key_names.size()));
			if (added)
			{
				m_key_names.push_back(key_name);
				m_key_shapes.emplace_back();
			}
			shape entry;
			entry.node = child;
			entry.key = found->second;
			// Several shapes may share a key, so each needs an id of its own to be measured
			// separately. The number is the shape's index in m_shapes.
			entry.internal_id = util::string_format("svg-shape-%d", int(m_shapes.size()));
			// Presence is stored apart from the value because an empty attribute and an absent one
			// must be restored differently.
			entry.had_display = child->has_attribute("display");
			entry.display = child->get_attribute_string("display", "");
			entry.had_style = child->has_attribute("style");
			entry.style = child->get_attribute_string("style", "");
			child->set_attribute("id", entry.internal_id.c_str());
			m_key_shapes[entry.key].push_back(int(m_shapes.size()));
			m_shapes.push_back(std::move(entry));
		}

		// Only a g passes its id on. The pointer stays valid during the recursion because ids are
		// rewritten on drawable elements only, and g is not one.
		const char *const inner_group = (element == "g" && own) ? own : group_id;
		collect(*child, inner_group, child_drawn);
	}
}

int svg_document::find_key(std::string_view id) const
{
	auto const found = m_key_ids.find(std::string(id));
	return (found != m_key_ids.end()) ? found->second : -1;
}

// Edits the shared tree in place to match the state. It always works from the saved display and
// style values, so calls may follow each other in any order without the edits piling up.
void svg_document::apply(const std::vector<bool> &state)
{
	for (shape &entry : m_shapes)
	{
		// A key beyond the end of a short state vector counts as off.
		bool const on = (std::size_t(entry.key) < state.size()) && state[entry.key];
		util::xml::data_node &node = *entry.node;
		if (on)
		{
			// A shape that had no display attribute gets the added one renamed rather than
			// removed; the writer in text() leaves out that name. So its "none" stays in the tree
			// but does not reach librsvg.
			if (entry.had_display)
				node.set_attribute("display", entry.display.c_str());
			else if (util::xml::data_node::attribute_node *const attr = node.get_attribute("display"))
				attr->name = HIDDEN_DISPLAY;
			if (entry.had_style)
				node.set_attribute("style", entry.style.c_str());
			continue;
		}
		// Undoes the renaming first, so that set_attribute reuses the parked attribute instead of
		// adding a second one at each off and on cycle.
		if (util::xml::data_node::attribute_node *const attr = node.get_attribute(HIDDEN_DISPLAY))
			attr->name = "display";
		node.set_attribute("display", "none");
		// an inline style would win over the attribute
		if (entry.had_style)
			node.set_attribute("style", (entry.style + ";display:none").c_str());
	}
}

// Serializes the tree after applying the state, so it changes the document even though it returns
// a string. Every call to render() goes through here and parses the result anew.
std::string svg_document::text(const std::vector<bool> &state)
{
	apply(state);
	std::string out;
	out.reserve(4096);
	struct writer
	{
		std::string &out;
		void node(const util::xml::data_node &n)
		{
			const char *const name = n.get_name();
			if (!name)
				return;
			out += '<';
			out += name;
			for (util::xml::data_node::attribute_node const &attr : n.attributes())
			{
				if (attr.name == HIDDEN_DISPLAY)
					continue;
				out += ' ';
				out += attr.name;
				out += "=\"";
				escape_into(out, attr.value, true);
				out += '"';
			}
			out += '>';
			escape_into(out, n.get_value(), false);
			for (const util::xml::data_node *child = n.get_first_child(); child; child = child->get_next())
				node(*child);
			out += "</";
			out += name;
			out += '>';
		}
	};
	writer w{ out };
	for (const util::xml::data_node *child = m_tree->get_first_child(); child; child = child->get_next())
		w.node(*child);
	return out;
}

// Fills pixels, which must hold width times height words, with the drawing placed at the top left
// on black. If parsing or drawing fails, it returns false and the buffer is still plain black.
bool svg_document::render(const std::vector<bool> &state, double scale, int width, int height, u32 *pixels)
{
	std::fill(pixels, pixels + std::size_t(width) * height, 0xff000000U);
	if (width <= 0 || height <= 0)
		return true;
	handle_ptr handle(open_handle(text(state), nullptr));
	if (!handle.get())
		return false;

	cairo_surface_t *const surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
	cairo_t *const cr = cairo_create(surface);
	// The viewport is the scaled document, not the whole surface, so any space left at the right
	// or bottom stays black.
	RsvgRectangle const viewport = { 0, 0, m_width * scale, m_height * scale };
	bool const drawn = rsvg_handle_render_document(handle.get(), cr, &viewport, nullptr);
	cairo_destroy(cr);
	// Cairo requires a flush before the surface memory is read directly.
	cairo_surface_flush(surface);

	if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
	{
		// cairo's words are premultiplied already: only the alpha goes
		const u8 *const data = cairo_image_surface_get_data(surface);
		// The stride is in bytes and may exceed width times 4, so source rows are found through it
		// while the destination is packed. As an example of the pixel step, half transparent white
		// is stored as 0x80808080 and becomes 0xff808080, its look over black.
		int const stride = cairo_image_surface_get_stride(surface);
		for (int y = 0; y < height; y++)
		{
			const u32 *const src = reinterpret_cast<const u32 *>(data + std::ptrdiff_t(y) * stride);
			u32 *const dest = pixels + std::size_t(y) * width;
			for (int x = 0; x < width; x++)
				dest[x] = 0xff000000U | (src[x] & 0x00ffffffU);
		}
	}
	cairo_surface_destroy(surface);
	return drawn;
}

// Joins the ink rectangles of the key's shapes, in document pixels at scale 1; the caller applies
// the scale. Returns false and leaves the four outputs unset when no shape has visible ink. The
// key must be a valid index.
bool svg_document::key_bounds(int key, double &left, double &top, double &right, double &bottom) const
{
	bool any = false;
	RsvgRectangle const viewport = { 0, 0, m_width, m_height };
	for (int const index : m_key_shapes[key])
	{
		std::string const id = "#" + m_shapes[index].internal_id;
		RsvgRectangle ink, logical;
		if (!rsvg_handle_get_geometry_for_layer(static_cast<RsvgHandle *>(m_original), id.c_str(), &viewport, &ink, &logical, nullptr))
			continue;
		// Both sizes must be zero to skip a shape: a level line may have width but no height and
		// still counts.
		if (ink.width <= 0 && ink.height <= 0)
			continue;
		if (!any)
		{
			left = ink.x;
			top = ink.y;
			right = ink.x + ink.width;
			bottom = ink.y + ink.height;
			any = true;
			continue;
		}
		left = std::min(left, ink.x);
		top = std::min(top, ink.y);
		right = std::max(right, ink.x + ink.width);
		bottom = std::max(bottom, ink.y + ink.height);
	}
	return any;
}


//**************************************************************************
//  RENDERER
//**************************************************************************

screen_device::svg_renderer::svg_renderer(memory_region &region)
{
	std::string error;
	m_document = svg_document::parse(reinterpret_cast<const char *>(region.base()), region.bytes(), error);
	if (!m_document)
		throw emu_fatalerror("SVG region \"%s\" could not be parsed: %s\n", region.name(), error);
	m_key_count = m_document->key_count();
	// All keys start dark and change only through output_change().
	m_key_state.assign(m_key_count, false);
	double const ratio = m_document->height() ? (m_document->width() / m_document->height()) : 0.0;
	osd_printf_verbose("Parsed SVG '%s', aspect ratio %f\n", region.name(), ratio);
}

screen_device::svg_renderer::~svg_renderer() = default;

int screen_device::svg_renderer::width() const
{
	return int(m_document->width() + 0.5);
}

int screen_device::svg_renderer::height() const
{
	return int(m_document->height() + 0.5);
}

// Static entry point for a callback; param must be the svg_renderer that is to receive the change.
void screen_device::svg_renderer::output_notifier(const char *outname, s32 value, void *param)
{
	static_cast<svg_renderer *>(param)->output_change(outname, value);
}

void screen_device::svg_renderer::output_change(const char *outname, s32 value)
{
	// Outputs are matched to shapes by name alone, and names without a key are ignored. Any
	// nonzero value lights the key. The change shows at the next render(), which reads m_key_state
	// afresh.
	int const key = m_document->find_key(outname);
	if (key >= 0)
		m_key_state[key] = value != 0;
}

// Copies the nonzero pixels of a cached image. Zero can mean "leave alone" because rendered pixels
// have alpha 0xff, so even black is 0xff000000. There is no clipping here: the image has to lie
// within the bitmap.
void screen_device::svg_renderer::blit(bitmap_rgb32 &bitmap, const cached_bitmap &src)
{
	if (!src.sx)
		return;
	const u32 *s = src.image.data();
	for (int y = 0; y < src.sy; y++)
	{
		u32 *const d = &bitmap.pix(src.y + y, src.x);
		for (int x = 0; x < src.sx; x++, s++)
			if (*s)
				d[x] = *s;
	}
}

// Composes a frame from cached images: the background, then each lit key, then corrections where
// lit keys overlap. SVG rendering happens only when the bitmap size changes.
u32 screen_device::svg_renderer::render(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect)
{
	(void)screen;
	(void)cliprect;
	int const width = bitmap.width();
	int const height = bitmap.height();
	if (width != m_sx || height != m_sy)
	{
		m_sx = width;
		m_sy = height;
		double const docw = m_document->width(), doch = m_document->height();
		// The smaller ratio keeps the whole drawing visible and its proportions intact. A 400 by
		// 200 document in an 800 by 600 bitmap gives min(3, 2) = 2 and covers 800 by 400.
		m_scale = (docw > 0 && doch > 0) ? std::min(double(height) / doch, double(width) / docw) : 0.0;
		m_background.resize(std::size_t(width) * height);
		rebuild_cache();
	}

	for (int y = 0; y < height; y++)
		std::memcpy(&bitmap.pix(y), &m_background[std::size_t(y) * width], width * sizeof(u32));

	m_queue.clear();
	for (int key = 0; key < m_key_count; key++)
		if (m_key_state[key])
			m_queue.push_back(key);
	// The queue grows while it is walked, hence the index loop. Single keys come first and
	// combinations behind them, so a combination overwrites the pixels its members drew. With
	// overlapping keys 0 and 1 lit, the order is 0, 1, then the entry for both.
	for (std::size_t next = 0; next < m_queue.size(); next++)
	{
		cached_bitmap const &entry = m_cached[m_queue[next]];
		blit(bitmap, entry);
		for (paired_entry const &pair : entry.pairs)
			if (m_key_state[pair.key])
				m_queue.push_back(pair.cache_entry);
	}
	return 0;
}

void screen_device::svg_renderer::render_state(std::vector<u32> &dest, const std::vector<bool> &state)
{
	dest.resize(std::size_t(m_sx) * m_sy);
	m_document->render(state, m_scale, m_sx, m_sy, dest.data());
}

// Estimates from the shapes' geometry where each key can show, in bitmap pixels, so that
// compute_diff_image() need not scan the full picture.
void screen_device::svg_renderer::compute_initial_bboxes(std::vector<bbox> &bboxes)
{
	// A key without ink keeps the -1 box: it meets no other box in render_in_batches(), and
	// compute_diff_image() gives it an empty image.
	bboxes.assign(m_key_count, bbox{ -1, -1, -1, -1 });
	auto const clampx = [this] (double v) { return std::clamp(int(v), 0, std::max(m_sx - 1, 0)); };
	auto const clampy = [this] (double v) { return std::clamp(int(v), 0, std::max(m_sy - 1, 0)); };
	for (int key = 0; key < m_key_count; key++)
	{
		double left, top, right, bottom;
		if (!m_document->key_bounds(key, left, top, right, bottom))
			continue;
		// Edges are rounded outward to take in partly covered pixels. With scale 2, a left edge of
		// 10.2 becomes 20 and a right edge of 15.3 becomes 32, before clamping.
		bboxes[key].x0 = clampx(std::floor(left * m_scale));
		bboxes[key].y0 = clampy(std::floor(top * m_scale));
		bboxes[key].x1 = clampx(std::ceil(right * m_scale) + 1);
		bboxes[key].y1 = clampy(std::ceil(bottom * m_scale) + 1);
	}
}

// Compares a render with the background inside bb, finds the tight box of the changes, then stores
// the rendered colour where the two differ and 0 elsewhere. m_background must already be rendered
// at the current size.
void screen_device::svg_renderer::compute_diff_image(const std::vector<u32> &rendered, const bbox &bb, cached_bitmap &dest) const
{
	int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
	for (int y = bb.y0; y < bb.y1; y++)
		for (int x = bb.x0; x < bb.x1; x++)
		{
			std::size_t const index = std::size_t(y) * m_sx + x;
			if (rendered[index] == m_background[index])
				continue;
			if (x0 < 0)
			{
				x0 = x1 = x;
				y0 = y1 = y;
				continue;
			}
			x0 = std::min(x0, x);
			x1 = std::max(x1, x);
			y0 = std::min(y0, y);
			y1 = std::max(y1, y);
		}

	dest.image.clear();
	if (x0 < 0)
	{
		// Zero size marks an image with nothing to draw; blit() returns at once, and overlap tests
		// with it find no pixels.
		dest.x = dest.y = dest.sx = dest.sy = 0;
		return;
	}
	dest.x = x0;
	dest.y = y0;
	dest.sx = x1 - x0 + 1;
	dest.sy = y1 - y0 + 1;
	dest.image.resize(std::size_t(dest.sx) * dest.sy);
	u32 *out = dest.image.data();
	for (int y = y0; y <= y1; y++)
		for (int x = x0; x <= x1; x++)
		{
			std::size_t const index = std::size_t(y) * m_sx + x;
			*out++ = (rendered[index] != m_background[index]) ? rendered[index] : 0;
		}
}

// Finds the box around the pixels where both images are set but differ, with inclusive corners.
// Returns false and leaves bb unset if there are none.
bool screen_device::svg_renderer::compute_mask_intersection_bbox(int key1, int key2, bbox &bb) const
{
	cached_bitmap const &a = m_cached[key1];
	cached_bitmap const &b = m_cached[key2];
	int const ox0 = std::max(a.x, b.x), oy0 = std::max(a.y, b.y);
	int const ox1 = std::min(a.x + a.sx, b.x + b.sx), oy1 = std::min(a.y + a.sy, b.y + b.sy);
	bool any = false;
	for (int y = oy0; y < oy1; y++)
		for (int x = ox0; x < ox1; x++)
		{
			u32 const pa = a.image[std::size_t(y - a.y) * a.sx + (x - a.x)];
			u32 const pb = b.image[std::size_t(y - b.y) * b.sx + (x - b.x)];
			// Where both hold the same colour, the order of drawing makes no difference, so such
			// pixels do not call for a combined entry.
			if (!pa || !pb || pa == pb)
				continue;
			if (!any)
			{
				bb = bbox{ x, y, x, y };
				any = true;
				continue;
			}
			bb.x0 = std::min(bb.x0, x);
			bb.x1 = std::max(bb.x1, x);
			bb.y0 = std::min(bb.y0, y);
			bb.y1 = std::max(bb.y1, y);
		}
	return any;
}

// Builds the image of a combination: the joint render's colour where the two sources are both set
// and disagree, 0 elsewhere. The zeros let the pixels already drawn by the members show through.
// Here bb is inclusive, as compute_mask_intersection_bbox() returns it.
void screen_device::svg_renderer::compute_dual_diff_image(const std::vector<u32> &rendered, const bbox &bb, const cached_bitmap &src1, const cached_bitmap &src2, cached_bitmap &dest) const
{
	auto const at = [] (const cached_bitmap &src, int x, int y) -> u32
	{
		if (x < src.x || y < src.y || x >= src.x + src.sx || y >= src.y + src.sy)
			return 0;
		return src.image[std::size_t(y - src.y) * src.sx + (x - src.x)];
	};
	dest.x = bb.x0;
	dest.y = bb.y0;
	dest.sx = bb.x1 - bb.x0 + 1;
	dest.sy = bb.y1 - bb.y0 + 1;
	dest.image.resize(std::size_t(dest.sx) * dest.sy);
	u32 *out = dest.image.data();
	for (int y = bb.y0; y <= bb.y1; y++)
		for (int x = bb.x0; x <= bb.x1; x++)
		{
			u32 const p1 = at(src1, x, y), p2 = at(src2, x, y);
			*out++ = (p1 && p2 && p1 != p2) ? rendered[std::size_t(y) * m_sx + x] : 0;
		}
}

// Saves SVG renders by lighting the keys of several entries at once when their boxes do not meet.
// After each render it calls each(entry) for the batch, which must take what it needs from scratch
// before the next batch overwrites it.
template <typename Each>
void screen_device::svg_renderer::render_in_batches(const std::vector<int> &entries, const std::vector<bbox> &boxes, const std::vector<std::vector<int>> &keys,
		std::vector<u32> &scratch, Each &&each)
{
	auto const meet = [] (const bbox &a, const bbox &b)
	{
		if (a.x0 < 0 || b.x0 < 0)
			return false;
		return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
	};

	std::vector<int> pending = entries;
	std::vector<int> batch;
	std::vector<bool> state(m_key_count, false);
	while (!pending.empty())
	{
		batch.clear();
		std::vector<int> rest;
		for (int const entry : pending)
		{
			// With boxes spanning 0 to 10, 5 to 15 and 20 to 30 on the same rows, the first and
			// third share a render and the second waits. The first pending entry meets an empty
			// batch and is always accepted, so the loop ends.
			bool const clash = std::any_of(batch.begin(), batch.end(), [&] (int other) { return meet(boxes[entry], boxes[other]); });
			(clash ? rest : batch).push_back(entry);
		}
		std::fill(state.begin(), state.end(), false);
		for (int const entry : batch)
			for (int const key : keys[entry])
				state[key] = true;
		render_state(scratch, state);
		for (int const entry : batch)
			each(entry);
		pending.swap(rest);
	}
}

// Rebuilds all images for the current m_sx, m_sy and m_scale. The background comes first since the
// key images are differences from it, and the key images come before the combinations, which are
// found by comparing them.
void screen_device::svg_renderer::rebuild_cache()
{
	m_cached.clear();
	std::vector<u32> scratch;
	std::vector<bool> const all_off(m_key_count, false);
	render_state(m_background, all_off);
	if (m_sx <= 0 || m_sy <= 0)
		return;

	std::vector<bbox> boxes;
	compute_initial_bboxes(boxes);
	// Entries 0 to m_key_count - 1 are the single keys, so a key number is also its cache index;
	// combinations are appended after them. m_cached, keys, extends and boxes share this indexing
	// and must grow together.
	m_cached.resize(m_key_count);

	// every entry, key or combination: the keys it stands for and the entry it extends
	std::vector<std::vector<int>> keys(m_key_count);
	std::vector<int> extends(m_key_count, -1);
	std::vector<int> layer;
	for (int key = 0; key < m_key_count; key++)
	{
		keys[key] = { key };
		layer.push_back(key);
	}
	render_in_batches(layer, boxes, keys, scratch, [&] (int key) { compute_diff_image(scratch, boxes[key], m_cached[key]); });

	while (true)
	{
		std::vector<int> added;
		for (std::size_t i = 0; i + 1 < layer.size(); i++)
		{
			int const entry = layer[i];
			// Trying only keys above the entry's last one builds each set once, in ascending
			// order: keys 0, 1 and 2 together can come only from the entry for 0 and 1, not from
			// the one for 0 and 2.
			for (int key = keys[entry].back() + 1; key < m_key_count; key++)
			{
				bbox box;
				if (!compute_mask_intersection_bbox(entry, key, box))
					continue;
				// Entries are held by index because emplace_back may move the elements of
				// m_cached.
				int const created = int(m_cached.size());
				m_cached.emplace_back();
				keys.push_back(keys[entry]);
				keys.back().push_back(key);
				extends.push_back(entry);
				boxes.push_back(box);
				// This link is what render() follows: when the entry is drawn and this key is lit
				// too, the created entry is queued.
				m_cached[entry].pairs.push_back(paired_entry{ key, created });
				added.push_back(created);
			}
		}
		if (added.empty())
			break;

		render_in_batches(added, boxes, keys, scratch, [&] (int entry)
		{
			cached_bitmap result;
			// The two sources are the entry being extended and the image of the single key added
			// last, the same pair whose overlap gave the box.
			compute_dual_diff_image(scratch, boxes[entry], m_cached[extends[entry]], m_cached[keys[entry].back()], result);
			result.pairs = std::move(m_cached[entry].pairs);
			m_cached[entry] = std::move(result);
		});
		// The new combinations become the layer to extend, so each round adds one key to the sets;
		// the loop stops when a round creates none.
		layer.swap(added);
	}
}
