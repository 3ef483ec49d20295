// Graphics element sets.
#include "drawgfx.h"

namespace {

// 1 << planes; a plane count no pen value could hold gives 0
constexpr u32 pen_values(u16 planes)
{
	return (planes < 32) ? (u32(1) << planes) : 0;
}

} // anonymous namespace

gfx_element::gfx_element(device_palette_interface *palette, const gfx_layout &gl, const u8 *srcdata, u32 xormask, u32 total_colors, u32 color_base)
	: m_palette(palette)
	, m_layout(gl)
	, m_srcdata(srcdata)
	, m_xormask(xormask)
	, m_total_colors(total_colors)
	, m_color_base(color_base)
	, m_color_granularity(pen_values(gl.planes))
	, m_color_depth(pen_values(gl.planes))
{
	// the caller's tables may not outlive the call
	if (gl.extxoffs)
	{
		m_xoffsets.assign(gl.extxoffs, gl.extxoffs + gl.width);
		m_layout.extxoffs = m_xoffsets.data();
	}
	if (gl.extyoffs)
	{
		m_yoffsets.assign(gl.extyoffs, gl.extyoffs + gl.height);
		m_layout.extyoffs = m_yoffsets.data();
	}
}
