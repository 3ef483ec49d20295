// A vector display: the points a vector generator emits during a frame,
// drawn into the screen's container as beam lines whose width follows the
// intensity, with an optional random flicker.
#ifndef VEXO_EMU_VIDEO_VECTOR_H
#define VEXO_EMU_VIDEO_VECTOR_H

#include "device/device.h"
#include "device/divideo.h"

#include "bitmap.h"
#include "palette.h"

#include <memory>

class emu_options;
class screen_device;

// shared by every vector device; the UI's sliders change them while a machine runs
class vector_options
{
public:
	static float s_flicker;
	static float s_beam_width_min;
	static float s_beam_width_max;
	static float s_beam_intensity_weight;

	static void init(const emu_options &options);
};

DECLARE_DEVICE_TYPE(VECTOR, vector_device)

class vector_device : public device_t, public device_video_interface
{
public:
	static constexpr int MAX_POINTS = 10000;

	// render flags of the background and of every beam line
	static constexpr u32 BACKGROUND_FLAGS = 0x40100;
	static constexpr u32 LINE_FLAGS = 0x21300;

	struct point
	{
		int x = 0;          // 16.16 fixed point, in visible-area pixels
		int y = 0;
		rgb_t col = 0;
		int intensity = 0;  // 0-255
	};

	vector_device(const machine_config &mconfig, const char *tag, device_t *owner, u32 clock = 0);
	~vector_device() override;

	// the beam travels from the last point to this one, drawing unless intensity is 0
	void add_point(int x, int y, rgb_t color, int intensity);
	void clear_list() { m_vector_index = 0; }

	// the frame's lines into the screen's container; bitmap and clip are not used
	u32 screen_update(screen_device &screen, bitmap_rgb32 &bitmap, const rectangle &cliprect);

	int point_count() const { return m_vector_index; }
	const point &point_at(int index) const { return m_vector_list[index]; }

	static float normalized_sigmoid(float n, float k);

protected:
	void device_start() override;

private:
	std::unique_ptr<point[]> m_vector_list;
	int m_vector_index;
	int m_min_intensity;
	int m_max_intensity;
};

#endif // VEXO_EMU_VIDEO_VECTOR_H
