// How a quad maps its texture into the SDL texture the kernels fill.
#include "blit13.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

float sign_of(float d)
{
	return d > 0.0f ? 1.0f : d < 0.0f ? -1.0f : 0.0f;
}

// saturating, so that wild texture coordinates cannot overflow the conversion
std::int32_t round_to_int(float x)
{
	const double rounded = std::floor(double(x) + 0.5);
	if (!(rounded > -2147483648.0))
		return INT32_MIN;
	return rounded >= 2147483647.0 ? INT32_MAX : std::int32_t(rounded);
}

// How many samples from start in steps of step stay within [0, limit) of 16.16
// positions, capped at cap; 0 when start itself is outside.
std::int64_t samples_inside(std::int64_t start, std::int64_t step, std::int64_t limit, std::int64_t cap)
{
	if (start < 0 || start >= limit)
		return 0;
	if (step > 0)
		return std::min(cap, (limit - 1 - start) / step + 1);
	if (step < 0)
		return std::min(cap, start / -step + 1);
	return cap;
}

} // namespace

void quad_setup_data::compute(const render_primitive &prim, int prescale)
{
	const float s = (prim.flags & PRIMFLAG_SCREENTEX_MASK) ? float(prescale) : 1.0f;
	const float tex_w = float(prim.texture.width), tex_h = float(prim.texture.height);
	const render_quad_texuv &tc = prim.texcoords;
	const float du_x = tc.tr.u - tc.tl.u, dv_x = tc.tr.v - tc.tl.v;
	const float du_y = tc.bl.u - tc.tl.u, dv_y = tc.bl.v - tc.tl.v;

	dudx = round_to_int(65536.0f * sign_of(du_x) / s);
	dvdx = round_to_int(65536.0f * sign_of(dv_x) / s);
	dudy = round_to_int(65536.0f * sign_of(du_y) / s);
	dvdy = round_to_int(65536.0f * sign_of(dv_y) / s);
	startu = round_to_int(65536.0f * tex_w * tc.tl.u);
	startv = round_to_int(65536.0f * tex_h * tc.tl.v);
	width = round_to_int(std::fabs(du_x * tex_w + dv_x * tex_h) * s);
	height = round_to_int(std::fabs(du_y * tex_w + dv_y * tex_h) * s);
	// sample texel centres; a start outside the texture draws nothing below
	const std::int64_t start_u = std::int64_t(startu) + (dudx + dudy) / 2, start_v = std::int64_t(startv) + (dvdx + dvdy) / 2;
	startu = std::int32_t(std::clamp<std::int64_t>(start_u, INT32_MIN, INT32_MAX));
	startv = std::int32_t(std::clamp<std::int64_t>(start_v, INT32_MIN, INT32_MAX));

	// the first row, then every row's first and last sample
	// positions must fit the kernels' signed 32-bit sums
	const std::int64_t limit_u = std::min<std::int64_t>(std::int64_t(prim.texture.width) << 16, std::int64_t(1) << 31);
	const std::int64_t limit_v = std::min<std::int64_t>(std::int64_t(prim.texture.height) << 16, std::int64_t(1) << 31);
	std::int64_t w = std::max<std::int64_t>(width, 0), h = std::max<std::int64_t>(height, 0);
	w = samples_inside(start_u, dudx, limit_u, w);
	w = samples_inside(start_v, dvdx, limit_v, w);
	if (w == 0)
		h = 0;
	const std::int64_t last_u = start_u + (w - 1) * std::int64_t(dudx), last_v = start_v + (w - 1) * std::int64_t(dvdx);
	h = samples_inside(start_u, dudy, limit_u, h);
	h = samples_inside(start_v, dvdy, limit_v, h);
	h = samples_inside(last_u, dudy, limit_u, h);
	h = samples_inside(last_v, dvdy, limit_v, h);
	if (h == 0)
		w = 0;
	width = std::int32_t(w);
	height = std::int32_t(h);
}
