// The host's event queue: one manager drains SDL's queue, keeps the focus
// window and pointer presence, and hands each event to its subscribers.
#ifndef VEXO_OSD_SDL_SDLEVENTS_H
#define VEXO_OSD_SDL_SDLEVENTS_H

#include <SDL2/SDL.h>

#include <memory>
#include <mutex>
#include <unordered_map>

class osd_window;
class running_machine;
class sdl_window_info;

class sdl_event_subscriber
{
public:
	virtual ~sdl_event_subscriber() = default;
	virtual void handle_event(SDL_Event &event) = 0;
};

template <typename Subscriber>
class event_manager_t
{
public:
	virtual ~event_manager_t() = default;

	void subscribe(const int *event_types, int count, Subscriber *subscriber)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		for (int i = 0; i < count; ++i)
			m_subscribers.emplace(event_types[i], subscriber);
	}

	void unsubscribe(Subscriber *subscriber)
	{
		std::lock_guard<std::mutex> lock(m_lock);
		for (auto it = m_subscribers.begin(); it != m_subscribers.end(); )
			it = (it->second == subscriber) ? m_subscribers.erase(it) : std::next(it);
	}

	virtual void process_events(running_machine &machine) = 0;

protected:
	event_manager_t() = default;

	std::mutex m_lock;
	std::unordered_multimap<int, Subscriber *> m_subscribers;
};

class sdl_event_manager : public event_manager_t<sdl_event_subscriber>
{
public:
	static sdl_event_manager &instance();

	void process_events(running_machine &machine) override;

	bool has_focus() const { return bool(m_focus_window); }
	const std::shared_ptr<sdl_window_info> &focus_window() const { return m_focus_window; }
	bool pointer_inside() const { return m_pointer_inside; }

	// a destroyed window gives up the focus, so that no later event reaches its freed target
	void forget_window(const sdl_window_info *window);

private:
	sdl_event_manager() = default;

	void process_window_event(running_machine &machine, const SDL_Event &event);

	bool m_pointer_inside = true;
	std::shared_ptr<sdl_window_info> m_focus_window;
};

#endif // VEXO_OSD_SDL_SDLEVENTS_H
