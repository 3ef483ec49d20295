// The sound options menu: sound output on or off, the output sample rate
// from a fixed list, and external samples on or off. It edits a copy of the
// three settings and writes back, when it goes, those the user changed.
#ifndef VEXO_FRONTEND_UI_SNDMENU_H
#define VEXO_FRONTEND_UI_SNDMENU_H

#include "ui/menu.h"

#include <array>
#include <cstdint>

namespace ui {

class menu_sound_options : public menu
{
public:
	menu_sound_options(vexo_ui_manager &mui, render_container &container);
	~menu_sound_options() override;

	static constexpr std::array<int, 4> m_sound_rate = { 11025, 22050, 44100, 48000 };

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
	void custom_render(void *selectedref, float top, float bottom, float x1, float y1, float x2, float y2) override;

private:
	std::uint16_t m_rate_index;
	int m_sample_rate;
	bool m_samples_enabled;
	bool m_sound_enabled;

	// as the constructor read them, so that only changes are written back
	std::uint16_t m_initial_rate_index;
	bool m_initial_samples_enabled;
	bool m_initial_sound_enabled;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_SNDMENU_H
