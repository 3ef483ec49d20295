// Screens drawn from SVG artwork: a document whose shapes are keyed by id
// and switched on and off by the machine's outputs of the same names, drawn
// from a cached background and difference images per key and per
// overlapping combination of keys.
#ifndef VEXO_EMU_SCREEN_SVG_H
#define VEXO_EMU_SCREEN_SVG_H

#include "machine/output.h"
#include "screen.h"

#include "bitmap.h"
#include "coretypes.h"
#include "xmlfile.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class memory_region;

// The parsed document and its keyed shapes, rasterised by librsvg. Every
// drawable element with an id, or inside a group with one, belongs to the
// key of that id.
class svg_document
{
public:
	// null, with the reason in error, when the text is no SVG document
	static std::unique_ptr<svg_document> parse(const char *text, std::size_t length, std::string &error);
	~svg_document();
	svg_document(const svg_document &) = delete;
	svg_document &operator=(const svg_document &) = delete;

	// size in document units (pixels at 72 dpi)
	double width() const { return m_width; }
	double height() const { return m_height; }

	int key_count() const { return int(m_key_names.size()); }
	const std::string &key_name(int key) const { return m_key_names[key]; }
	// the key of an id, or -1
	int find_key(std::string_view id) const;
	int shape_count(int key) const { return int(m_key_shapes[key].size()); }

	// The document with the shapes of the keys that are off hidden, at
	// scale from the top left corner, into width × height words of
	// 0xffRRGGBB (premultiplied); false when librsvg refuses it.
	bool render(const std::vector<bool> &state, double scale, int width, int height, u32 *pixels);
	// the union of the key's shapes' bounds in document units; false when none
	bool key_bounds(int key, double &left, double &top, double &right, double &bottom) const;
	// the document text for a state, as it is handed to librsvg
	std::string text(const std::vector<bool> &state);

private:
	struct shape
	{
		util::xml::data_node *node;
		int key;
		std::string internal_id;
		bool had_display;
		std::string display;
		bool had_style;
		std::string style;
	};

	svg_document() = default;
	void collect(util::xml::data_node &node, const char *group_id, bool drawn);
	void apply(const std::vector<bool> &state);

	util::xml::file::ptr m_tree;
	std::vector<shape> m_shapes;
	std::vector<std::vector<int>> m_key_shapes;
	std::vector<std::string> m_key_names;
	std::unordered_map<std::string, int> m_key_ids;
	double m_width = 0;
	double m_height = 0;
	void *m_original = nullptr;     // librsvg's handle of the document with every shape as it stands
};


class screen_device::svg_renderer
{
public:
	struct bbox
	{
		int x0, y0, x1, y1;
	};

	struct paired_entry
	{
		int key;
		int cache_entry;
	};

	struct cached_bitmap
	{
		int x = 0, y = 0;
		int sx = 0, sy = 0;
		std::vector<u32> image;
		std::vector<paired_entry> pairs;
	};

	// fatal when the region holds no SVG document
	explicit svg_renderer(memory_region &region);
	~svg_renderer();

	u32 render(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect);

	static void output_notifier(const char *outname, s32 value, void *param);
	void output_change(const char *outname, s32 value);

	int width() const;
	int height() const;

	// the cache as the last render built it
	const std::vector<cached_bitmap> &cache() const { return m_cached; }
	int key_count() const { return m_key_count; }
	double scale() const { return m_scale; }
	const svg_document &document() const { return *m_document; }

	static void blit(bitmap_rgb32 &bitmap, const cached_bitmap &src);

private:
	void rebuild_cache();
	void render_state(std::vector<u32> &dest, const std::vector<bool> &state);
	void compute_initial_bboxes(std::vector<bbox> &bboxes);
	bool compute_mask_intersection_bbox(int key1, int key2, bbox &bb) const;
	void compute_diff_image(const std::vector<u32> &rendered, const bbox &bb, cached_bitmap &dest) const;
	void compute_dual_diff_image(const std::vector<u32> &rendered, const bbox &bb, const cached_bitmap &src1, const cached_bitmap &src2, cached_bitmap &dest) const;
	// switches on the keys of each group in batches whose boxes do not meet
	// and renders each batch once
	template <typename Each>
	void render_in_batches(const std::vector<int> &entries, const std::vector<bbox> &boxes, const std::vector<std::vector<int>> &keys,
			std::vector<u32> &scratch, Each &&each);

	std::unique_ptr<svg_document> m_document;
	std::vector<bool> m_key_state;
	int m_key_count;
	int m_sx = 0, m_sy = 0;
	double m_scale = 1.0;
	std::vector<u32> m_background;
	std::vector<cached_bitmap> m_cached;
	std::vector<int> m_queue;
};

#endif // VEXO_EMU_SCREEN_SVG_H
