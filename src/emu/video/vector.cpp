// Vector displays: points collected during a frame, drawn as beam lines.
#include "video/vector.h"

#include "machine/emuopts.h"
#include "machine/machine.h"
#include "render/render.h"
#include "screen.h"

#include <algorithm>
#include <cmath>

// Turns a stream of beam positions into line primitives for the renderer. Points gather in a fixed
// array allocated at device start, and each screen update walks that array in order, joining every
// lit point to the one before it. The update leaves the list as it is, so the same lines are drawn
// again until clear_list rewinds the index. Width and flicker settings are static and shared by
// all instances.
DEFINE_DEVICE_TYPE(VECTOR, vector_device, "vector_device", "VECTOR")

float vector_options::s_flicker = 0.0f;
float vector_options::s_beam_width_min = 0.0f;
float vector_options::s_beam_width_max = 0.0f;
float vector_options::s_beam_intensity_weight = 0.0f;

void vector_options::init(const emu_options &options)
{
	s_beam_width_min = options.beam_width_min();
	s_beam_width_max = options.beam_width_max();
	s_beam_intensity_weight = options.beam_intensity_weight();
	s_flicker = options.flicker();
}

vector_device::vector_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock)
	: device_t(mconfig, VECTOR, tag, owner, clock)
	, device_video_interface(mconfig, *this)
	, m_vector_index(0)
	, m_min_intensity(255)
	, m_max_intensity(0)
{
}

vector_device::~vector_device() = default;

void vector_device::device_start()
{
	vector_options::init(machine().options());
	m_vector_index = 0;
	m_vector_list = std::make_unique<point[]>(MAX_POINTS);
}

// Bends n by k while keeping 0 at 0 and, for k below 1, 1 at 1. With k = 0 the result is n itself;
// for n = 0.5, k = 0.5 gives 0.25 and k = -0.5 gives 0.75.
float vector_device::normalized_sigmoid(float n, float k)
{
	double const dn = n;
	double const dk = k;
	return float((dn - dn * dk) / (dk - 2.0 * dk * std::fabs(dn) + 1.0));
}

void vector_device::add_point(int x, int y, rgb_t color, int intensity)
{
	if (intensity > 254)
	{
		intensity = 255;
	}
	else if (intensity < 1)
	{
		intensity = 0;
	}
	if (intensity > 0)
	{
		// Blank moves are left out, so they can't pull the minimum to 0. The range is taken before
		// flicker dims the value.
		m_min_intensity = std::min(m_min_intensity, intensity);
		m_max_intensity = std::max(m_max_intensity, intensity);

		// flicker 0 leaves the machine's random sequence untouched
		if (vector_options::s_flicker != 0.0f)
		{
			float const random = float(machine().rand() & 0xff);
			// With intensity 200, flicker 0.5 and a random byte of 255, 100 is subtracted and 100
			// remains. A point dimmed to 0 becomes a blank move.
			float const dimmed = float(intensity) - std::trunc((random / 255.0f) * float(intensity) * vector_options::s_flicker);
			intensity = int(std::clamp(dimmed, 0.0f, 255.0f));
		}
	}

	point &newpoint = m_vector_list[m_vector_index];
	newpoint.x = x;
	newpoint.y = y;
	newpoint.col = color;
	newpoint.intensity = intensity;

	// a full list keeps overwriting its last slot, which is never drawn
	if (m_vector_index + 1 < MAX_POINTS)
		++m_vector_index;
	else
		logerror("*** Warning! Vector list overflow!\n");
}

u32 vector_device::screen_update(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect)
{
	(void)bitmap;
	(void)cliprect;

	const rectangle &visarea = screen.visible_area();
	// Maps 16.16 pixels to the container's 0 to 1 range: on an area 640 wide starting at 0, x =
	// 320 << 16 becomes 0.5.
	float const xscale = 1.0f / (65536.0f * float(visarea.max_x + 1 - visarea.min_x));
	float const yscale = 1.0f / (65536.0f * float(visarea.max_y + 1 - visarea.min_y));
	// the coordinates are 16.16, so the area's offset is too
	float const xoffset = 65536.0f * float(visarea.min_x);
	float const yoffset = 65536.0f * float(visarea.min_y);

	if (!screen.container())
		return 0;
	render_container &container = *screen.container();
	container.empty();
	container.add_quad(0.0f, 0.0f, 1.0f, 1.0f, rgb_t(0xff000000), nullptr, BACKGROUND_FLAGS);

	// The beam restarts at coordinate 0,0 on each update, so a lit first point draws a line from
	// there.
	float lastx = 0.0f;
	float lasty = 0.0f;
	float const width_range = vector_options::s_beam_width_max - vector_options::s_beam_width_min;
	for (int i = 0; i < m_vector_index; ++i)
	{
		const point &curpoint = m_vector_list[i];
		float const x = float(curpoint.x);
		float const y = float(curpoint.y);
		if (curpoint.intensity != 0)
		{
			float beam_width = vector_options::s_beam_width_min;
			if (m_min_intensity != m_max_intensity)
				beam_width += normalized_sigmoid(float(curpoint.intensity) / 255.0f, vector_options::s_beam_intensity_weight) * width_range;
			// Intensity replaces the colour's top byte, its alpha, so dimmer lines are more
			// transparent.
			rgb_t const colour((u32(curpoint.intensity) << 24) | (curpoint.col & 0xffffff));
			container.add_line(
					(lastx - xoffset) * xscale, (lasty - yoffset) * yscale,
					(x - xoffset) * xscale, (y - yoffset) * yscale,
					beam_width / 512.0f, colour, LINE_FLAGS);
		}
		// Blank points move the beam too; otherwise the next line would start from the wrong
		// place.
		lastx = x;
		lasty = y;
	}
	return 0;
}
