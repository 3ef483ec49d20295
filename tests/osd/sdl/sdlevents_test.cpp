// Host event dispatch: every subscriber of an event's type gets it, and only
// those; events pushed through SDL's own queue.
#include "sdlevents.h"

#include "emu_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class counting_subscriber : public sdl_event_subscriber
{
public:
	void handle_event(SDL_Event &event) override { keys.push_back(event.key.keysym.sym); }
	std::vector<SDL_Keycode> keys;
};

TEST(SdlEventsTest, SubscribersOfAType)
{
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
	emu_test::mini_machine machine([] (machine_config &, device_t &) { });
	sdl_event_manager &manager = sdl_event_manager::instance();
	counting_subscriber first, second, releases;
	const int down[] = { SDL_KEYDOWN };
	const int up[] = { SDL_KEYUP };
	manager.subscribe(down, 1, &first);
	manager.subscribe(down, 1, &second);
	manager.subscribe(up, 1, &releases);

	for (SDL_Keycode key : { SDLK_a, SDLK_b })
	{
		SDL_Event event{};
		event.type = SDL_KEYDOWN;
		event.key.keysym.sym = key;
		ASSERT_EQ(1, SDL_PushEvent(&event));
	}
	manager.process_events(machine.machine());
	EXPECT_EQ((std::vector<SDL_Keycode>{ SDLK_a, SDLK_b }), first.keys);
	EXPECT_EQ(first.keys, second.keys);
	EXPECT_TRUE(releases.keys.empty());

	// an unsubscribed one hears nothing more; a window event of no window is skipped
	manager.unsubscribe(&first);
	SDL_Event event{};
	event.type = SDL_KEYDOWN;
	event.key.keysym.sym = SDLK_c;
	SDL_PushEvent(&event);
	SDL_Event window{};
	window.type = SDL_WINDOWEVENT;
	window.window.event = SDL_WINDOWEVENT_RESIZED;
	window.window.windowID = 12345;
	SDL_PushEvent(&window);
	manager.process_events(machine.machine());
	EXPECT_EQ(2U, first.keys.size());
	EXPECT_EQ(3U, second.keys.size());
	EXPECT_FALSE(manager.has_focus());

	manager.unsubscribe(&second);
	manager.unsubscribe(&releases);
	SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // anonymous namespace
