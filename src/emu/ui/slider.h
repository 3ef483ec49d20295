// A slider: a named integer control with a range, a default and a step,
// whose value lives in some other object of the running machine and is read
// and changed through one callback. The UI makes most of them; the OS
// layer's renderers may make their own.
#ifndef VEXO_EMU_UI_SLIDER_H
#define VEXO_EMU_UI_SLIDER_H

#include <cstdint>
#include <functional>
#include <string>

class running_machine;

// the new value that asks a slider's callback only to read
constexpr std::int32_t SLIDER_UNCHANGED = 0x12345678;

// (machine, arg, id, display text or null, new value or SLIDER_UNCHANGED)
// -> the current value, read back after any change
using slider_update = std::function<std::int32_t (running_machine &, void *, int, std::string *, std::int32_t)>;

struct slider_state
{
	slider_update update;
	void *arg = nullptr;        // the object the slider acts on; not owned
	std::int32_t min_value = 0;
	std::int32_t default_value = 0;
	std::int32_t max_value = 0;
	std::int32_t step = 0;
	std::int32_t id = 0;
	std::string description;
};

#endif // VEXO_EMU_UI_SLIDER_H
