/*
 * Places rectangles in square bins of one size, opening another bin while some are left. Each bin
 * is a binary tree, its nodes held by index in one list shared by all bins. Placing a rectangle in
 * a free node shrinks the node to it and hangs the two leftover areas below as children. pack()
 * sorts the input, fills bin after bin, then flattens each tree into a list.
 */
#include "rectpacker.h"

#include <algorithm>

namespace {

// Marks a node that holds no rectangle. Leaves that stay free are listed in the packs too, under
// this hash.
constexpr std::uint32_t FREE_HASH = 0xffffffff;

} // anonymous namespace

void rectangle_packer::clear()
{
	m_pack_size = 0;
	m_num_packed = 0;
	m_rects.clear();
	m_nodes.clear();
	m_roots.clear();
}

bool rectangle_packer::pack(const std::vector<packable_rectangle> &rectangles, std::vector<std::vector<packed_rectangle>> &packs, int pack_size)
{
	clear();
	m_pack_size = pack_size;
	for (const packable_rectangle &input : rectangles)
		m_rects.push_back({ 0, 0, input.width, input.height, input.hash, input.format, input.rowpixels, input.palette, input.base, { -1, -1 }, false });
	// Largest area first, so that big rectangles get the empty bins and small ones the gaps.
	std::sort(m_rects.begin(), m_rects.end(), [] (const rectangle &a, const rectangle &b) { return a.width * a.height > b.width * b.height; });

	while (m_num_packed < int(m_rects.size()))
	{
		const int root = int(m_nodes.size());
		m_nodes.push_back({ 0, 0, pack_size, pack_size, FREE_HASH, 0, 0, nullptr, nullptr, { -1, -1 }, false });
		m_roots.push_back(root);
		// A fresh bin that takes nothing means no remaining rectangle fits at all; stopping here
		// avoids opening bins for ever. The caller's packs are then left untouched.
		if (!fill(root))
			return false;
	}

	packs.resize(m_roots.size());
	for (std::size_t bin = 0; bin < m_roots.size(); ++bin)
	{
		// The caller may pass packs from an earlier run, and resize() keeps their contents.
		packs[bin].clear();
		add_pack_to_array(m_roots[bin], packs[bin]);
	}
	return true;
}

// Depth first, a node's first child before its second, walked on a stack of
// its own: thousands of glyphs would otherwise nest as deep in calls.
bool rectangle_packer::fill(int node)
{
	bool placed_here = false;
	std::vector<int> pending{ node };
	while (!pending.empty())
	{
		const int current = pending.back();
		pending.pop_back();
		// The list is sorted, so the first that fits is the largest that fits.
		for (std::size_t i = 0; i < m_rects.size(); ++i)
		{
			if (m_rects[i].packed || !fits(m_rects[i], m_nodes[current]))
				continue;
			++m_num_packed;
			split(current, int(i));
			// the node list may grow: take the children by index
			pending.push_back(m_nodes[current].children[1]);
			pending.push_back(m_nodes[current].children[0]);
			placed_here = placed_here || current == node;
			break;
		}
	}
	return placed_here;
}

void rectangle_packer::split(int node, int rect)
{
	// A copy, since the node list grows below. It is still free, so the children inherit FREE_HASH
	// and no children of their own.
	const rectangle parent = m_nodes[node];
	rectangle &r = m_rects[rect];
	rectangle a = parent, b = parent, c = parent, d = parent;
	a.y = parent.y + r.height; a.width = r.width; a.height = parent.height - r.height;
	b.x = parent.x + r.width; b.width = parent.width - r.width;
	c.x = parent.x + r.width; c.width = parent.width - r.width; c.height = r.height;
	d.y = parent.y + r.height; d.height = parent.height - r.height;
	const int area_a = a.width * a.height, area_b = b.width * b.height, area_c = c.width * c.height, area_d = d.width * d.height;
	rectangle first, second;
	// Of the two ways to cut the rest, the one with the largest single area wins. For 60 by 20 in
	// 100 by 100, a and b have 4800 and 4000, c and d 800 and 8000, so d comes first and c second.
	if (std::max(area_c, area_d) < std::max(area_a, area_b))
	{
		first = area_a > area_b ? a : b;
		second = area_a > area_b ? b : a;
	}
	else
	{
		first = area_d >= area_c ? d : c;
		second = area_d >= area_c ? c : d;
	}
	const int first_index = int(m_nodes.size());
	m_nodes.push_back(first);
	m_nodes.push_back(second);
	// Taken only after both insertions, which may move the nodes in memory.
	rectangle &placed = m_nodes[node];
	placed.width = r.width;
	placed.height = r.height;
	placed.hash = r.hash;
	placed.format = r.format;
	placed.rowpixels = r.rowpixels;
	placed.palette = r.palette;
	placed.base = r.base;
	placed.children[0] = first_index;
	placed.children[1] = first_index + 1;
	r.packed = true;
}

void rectangle_packer::add_pack_to_array(int node, std::vector<packed_rectangle> &list) const
{
	// the placements in the order they were made: a node, its first subtree, its second
	std::vector<int> pending{ node };
	while (!pending.empty())
	{
		const int index = pending.back();
		pending.pop_back();
		// A node with hash 0 is left out together with everything below it.
		if (index == -1 || m_nodes[index].hash == 0)
			continue;
		const rectangle &current = m_nodes[index];
		list.push_back({ current.hash, current.format, current.width, current.height, current.x, current.y, current.rowpixels, current.palette, current.base });
		pending.push_back(current.children[1]);
		pending.push_back(current.children[0]);
	}
}
