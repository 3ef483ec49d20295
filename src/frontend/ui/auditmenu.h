// The audit menu of the system chooser: after a confirmation it checks the
// ROM sets of the systems marked unavailable, or of every system, on a
// worker thread while it shows the progress, stores the results in the
// chooser's list and writes them to the available-systems file.
#ifndef VEXO_FRONTEND_UI_AUDITMENU_H
#define VEXO_FRONTEND_UI_AUDITMENU_H

#include "ui/menu.h"
#include "ui/utils.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class emu_options;
struct game_driver;

namespace ui {

class menu_audit : public menu
{
public:
	enum class mode : int { FAST = 0, ALL = 1 };

	menu_audit(vexo_ui_manager &mui, render_container &container, std::vector<ui_system_info> &availablesorted, mode audit_mode);
	~menu_audit() override;

	// the name of the file the results go to, "vexo_avail.ini"
	static std::string available_file_name();

protected:
	void custom_render(void *selectedref, float top, float bottom, float x, float y, float x2, float y2) override;

private:
	enum class stage : int { CONFIRM = 0, AUDITING = 1 };

	void populate(float &customtop, float &custombottom) override;
	void handle() override;

	void audit_fast();
	void audit_all();
	void save_available_machines();
	void count_audited();

	std::thread m_audit_thread;
	mode m_audit_kind;
	std::size_t m_to_audit;
	std::string m_prompt_lines[2];
	std::vector<ui_system_info> &m_systems;
	std::atomic<std::size_t> m_done_count;
	std::atomic<const game_driver *> m_current_system;
	stage m_stage;

	// The worker audits along its own copy of the media paths, taken when
	// the audit starts, and stops between systems once the menu goes; an
	// audit cut short writes no file.
	std::unique_ptr<emu_options> m_options;
	std::atomic<bool> m_cancel;

	// Each system audited is signalled, so that a frame during the audit
	// waits for the progress (up to one screen frame) instead of spinning
	// beside the worker.
	std::mutex m_progress_lock;
	std::condition_variable m_progress_signal;
	std::chrono::nanoseconds m_frame_wait;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_AUDITMENU_H
