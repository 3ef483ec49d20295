/*
 * Shows one cassette deck as a list of menu rows and turns the keys pressed on them into deck
 * commands. populate builds the rows and gives each a reference number; handle rebuilds them, lets
 * the menu base process input, and acts on the reference that the event brings back. No tape state
 * is kept here: position, length and play state are read from the device whenever the rows are
 * built.
 */
#include "ui/tapectrl.h"

#include "ui/ui.h"

#include "language.h"

#include "input/inputtype.h"

#include "strformat.h"

#include <cstdint>

namespace ui {

namespace {

// the rows' references
enum : std::uintptr_t
{
	// These numbers travel as the rows' item pointers and are never dereferenced.
	TAPECMD_NULL = 0, TAPECMD_STOP, TAPECMD_PLAY, TAPECMD_RECORD, TAPECMD_REWIND, TAPECMD_FAST_FORWARD,
	TAPECMD_SLIDER, TAPECMD_SELECT
};

void *ref_of(std::uintptr_t ref) { return reinterpret_cast<void *>(ref); }

constexpr double STEP_SECONDS = 1.0;
constexpr double WIND_SECONDS = 30.0;

} // anonymous namespace

menu_tape_control::menu_tape_control(vexo_ui_manager &mui, render_container &container, cassette_image_device *device)
	: menu_device_control<cassette_image_device>(mui, container, device)
{
}

menu_tape_control::~menu_tape_control() = default;

void menu_tape_control::get_time_string(std::string &dest, cassette_image_device *cassette, int *curpos, int *endpos)
{
	// Fractions are cut off, so 75.9 of 1800.0 seconds gives "0075/1800". With a length of zero
	// the text shows position 0, while curpos still receives the device's own position.
	const double t0 = cassette->get_position();
	const double t1 = cassette->get_length();
	const int position = int(t0);
	const int length = int(t1);
	dest = util::string_format("%04d/%04d", (t1 != 0.0) ? position : 0, length);
	if (curpos)
		*curpos = position;
	if (endpos)
		*endpos = length;
}

void menu_tape_control::populate(float &, float &)
{
	cassette_image_device *const cassette = current_device();
	if (!cassette)
		return;

	const bool loaded = cassette->exists();
	item_append(current_display_name(), loaded ? std::string(cassette->filename()) : std::string("No Tape Image loaded"),
			current_device_flags(), ref_of(TAPECMD_SELECT));
	// Without a tape only the device row is offered, so the transport rows cannot be chosen on an
	// empty deck.
	if (!loaded)
		return;

	const cassette_state state = cassette->get_state();
	// Parentheses around the status mean that the deck is set to play or record while its motor is
	// disabled.
	const bool motor_disabled = (state & CASSETTE_MASK_MOTOR) == CASSETTE_MOTOR_DISABLED;
	const char *status;
	switch (state & CASSETTE_MASK_UISTATE)
	{
	case CASSETTE_STOPPED:
		status = TR("stopped");
		break;
	case CASSETTE_PLAY:
		status = motor_disabled ? TR("(playing)") : TR("playing");
		break;
	default:
		status = motor_disabled ? TR("(recording)") : TR("recording");
		break;
	}

	std::string timepos;
	get_time_string(timepos, cassette, nullptr, nullptr);
	const double position = cassette->get_position();
	const double length = cassette->get_length();
	// The arrows show where a step is still possible: only right at position 0, only left at the
	// end, neither on a tape of zero length.
	u32 flags = 0;
	if (length > 0.0)
	{
		if (position > 0.0)
			flags |= FLAG_LEFT_ARROW;
		if (position < length)
			flags |= FLAG_RIGHT_ARROW;
	}
	item_append(status, timepos, flags, ref_of(TAPECMD_SLIDER));

	item_append(TR("Pause/Stop"), std::string(), 0, ref_of(TAPECMD_STOP));
	item_append(TR("Play"), std::string(), 0, ref_of(TAPECMD_PLAY));
	item_append(TR("Record"), std::string(), 0, ref_of(TAPECMD_RECORD));
	item_append(TR("Rewind"), std::string(), 0, ref_of(TAPECMD_REWIND));
	item_append(TR("Fast Forward"), std::string(), 0, ref_of(TAPECMD_FAST_FORWARD));
}

void menu_tape_control::handle()
{
	// Rebuilding on each call keeps the time and status row current while the tape moves; the
	// remembered position keeps the selection on its row.
	repopulate(reset_options::REMEMBER_POSITION);
	const event *const ev = process(PROCESS_LR_REPEAT);
	cassette_image_device *const cassette = current_device();
	if (!ev || !cassette)
		return;

	const std::uintptr_t ref = reinterpret_cast<std::uintptr_t>(ev->itemref);
	switch (ev->iptkey)
	{
	case IPT_UI_SELECT:
		switch (ref)
		{
		case TAPECMD_STOP:
			cassette->change_state(CASSETTE_STOPPED, CASSETTE_MASK_UISTATE);
			break;
		case TAPECMD_PLAY:
			cassette->change_state(CASSETTE_PLAY, CASSETTE_MASK_UISTATE);
			break;
		case TAPECMD_RECORD:
			cassette->change_state(CASSETTE_RECORD, CASSETTE_MASK_UISTATE);
			break;
		case TAPECMD_REWIND:
			// The second argument 1 makes the offset relative to the current position; the 0 used
			// for the status row below counts from the start, so selecting that row returns to the
			// beginning.
			cassette->seek(-WIND_SECONDS, 1);
			break;
		case TAPECMD_FAST_FORWARD:
			cassette->seek(WIND_SECONDS, 1);
			break;
		case TAPECMD_SLIDER:
			cassette->seek(0.0, 0);
			break;
		default:
			break;
		}
		break;
	case IPT_UI_LEFT:
		// Left and right step the tape on the status row but change the deck on the device row; on
		// the other rows they do nothing.
		if (ref == TAPECMD_SLIDER)
			cassette->seek(-STEP_SECONDS, 1);
		else if (ref == TAPECMD_SELECT)
			previous();
		break;
	case IPT_UI_RIGHT:
		if (ref == TAPECMD_SLIDER)
			cassette->seek(STEP_SECONDS, 1);
		else if (ref == TAPECMD_SELECT)
			next();
		break;
	default:
		break;
	}
}

} // namespace ui
