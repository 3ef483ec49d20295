/*
 * Runs a ROM audit in two stages, from a confirmation prompt to a worker thread that the menu's
 * own frames watch. handle() starts the thread when the start row is selected, then waits up to a
 * frame at a time on the shared count of finished systems. The worker publishes that count and the
 * current system through atomics, which custom_render() reads for the progress box. Once the count
 * reaches the total, handle() joins the thread, saves the availability flags and pops the menu.
 */
#include "ui/auditmenu.h"

#include "ui/syslist.h"
#include "ui/ui.h"

#include "audit.h"
#include "language.h"

#include "emuinfo.h"
#include "input/inputtype.h"
#include "machine/drivenum.h"
#include "machine/emuopts.h"
#include "machine/fileio.h"
#include "machine/machine.h"
#include "machine/replacefile.h"
#include "osdoptions.h"
#include "render/render.h"
#include "video/screen.h"

#include "strformat.h"

#include <algorithm>

namespace ui {

namespace {

// the ARGB fill of the prompt and progress boxes
constexpr rgb_t AUDIT_BOX_COLOR(0xef, 0x10, 0x60, 0x10);

void *const START_REF = reinterpret_cast<void *>(1);

bool usable(media_auditor::summary summary)
{
	return (summary == media_auditor::SUMMARY_GOOD)
			|| (summary == media_auditor::SUMMARY_NONE_NEEDED)
			|| (summary == media_auditor::SUMMARY_BEST_AVAILABLE);
}

} // anonymous namespace

std::string menu_audit::available_file_name()
{
	// The qualifier picks the free function in namespace ui; without it the call would find this
	// member and recurse.
	return ui::available_file_name();
}

menu_audit::menu_audit(vexo_ui_manager &mui, render_container &container, std::vector<ui_system_info> &availablesorted, mode audit_mode)
	: menu(mui, container)
	, m_audit_kind(audit_mode)
	, m_to_audit(0)
	, m_systems(availablesorted)
	, m_done_count(0)
	, m_current_system(nullptr)
	, m_stage(stage::CONFIRM)
	, m_cancel(false)
	, m_frame_wait(std::chrono::nanoseconds(1'000'000'000) / 60)
{
	if (audit_mode == mode::FAST)
	{
		// This test must match the skip in audit_fast(), or the finished count would not meet the
		// total. With 40 systems of which 12 are unavailable, the total is 12.
		m_to_audit = std::size_t(std::count_if(m_systems.begin(), m_systems.end(),
				[] (const ui_system_info &info) { return !info.available; }));
		m_prompt_lines[0] = util::string_format(TR("Audit ROMs for %1$u machines marked unavailable?"), m_to_audit);
	}
	else
	{
		m_to_audit = m_systems.size();
		m_prompt_lines[0] = util::string_format(TR("Audit ROMs for all %1$u machines?"), m_to_audit);
	}
	m_prompt_lines[1] = util::string_format(TR("(results will be saved to %1$s)"), available_file_name());
}

menu_audit::~menu_audit()
{
	// The flag goes up before the join so that the worker stops at its next system instead of
	// finishing the list. The thread is not joinable if the audit never began or handle() has
	// already joined it.
	m_cancel = true;
	if (m_audit_thread.joinable())
		m_audit_thread.join();
}

void menu_audit::populate(float &customtop, float &custombottom)
{
	(void)custombottom;
	item_append(TR("Start Audit"), std::string(), 0, START_REF);
	customtop = (ui().get_line_height() * 2.0f) + (ui().box_tb_border() * 3.0f);
}

void menu_audit::handle()
{
	if (m_stage == stage::CONFIRM)
	{
		const event *const ev = process(0);
		if (ev && (ev->itemref == START_REF) && (ev->iptkey == IPT_UI_SELECT))
		{
			m_stage = stage::AUDITING;
			// The options are complete before the thread starts, since the worker reads them
			// without a lock.
			m_options = std::make_unique<emu_options>();
			m_options->set_value(OPTION_MEDIAPATH, machine().options().media_path(), OPTION_PRIORITY_CMDLINE);
			// The wait becomes the first screen's frame period, at least 1 ns; without a screen
			// the constructor's 1/60 s (16,666,666 ns) stays.
			if (const screen_device *const screen = device_type_iterator<screen_device>(machine().root_device()).first())
				m_frame_wait = std::chrono::nanoseconds(std::max<attoseconds_t>(screen->frame_period_attoseconds() / ATTOSECONDS_PER_NANOSECOND, 1));
			m_audit_thread = std::thread([this] { (m_audit_kind == mode::FAST) ? audit_fast() : audit_all(); });
		}
		return;
	}

	process(PROCESS_CUSTOM_ONLY | PROCESS_NOINPUT);
	// one progress frame a screen frame: the frame ends early only when the
	// last system is done, so drawing never competes with the audit for the CPU
	std::size_t done = m_done_count;
	if (done < m_to_audit)
	{
		std::unique_lock<std::mutex> guard(m_progress_lock);
		m_progress_signal.wait_for(guard, m_frame_wait, [this] { return m_done_count >= m_to_audit; });
		done = m_done_count;
	}
	if (done >= m_to_audit)
	{
		// Reaching the total does not mean the worker has finished: audit_all() copies its results
		// into the list after its last count. The join waits for that copy, so the save below sees
		// it.
		m_audit_thread.join();
		save_available_machines();
		if (menu *const beneath = parent())
			beneath->reset(reset_options::SELECT_FIRST);
		stack_pop();
	}
}

// Results go straight into the shared list, so systems checked before a cancel keep their new
// flag.
void menu_audit::audit_fast()
{
	for (ui_system_info &info : m_systems)
	{
		if (m_cancel)
			return;
		if (info.available)
			continue;
		m_current_system = info.driver;
		driver_enumerator enumerator(*m_options, *info.driver);
		enumerator.next();
		media_auditor auditor(enumerator);
		info.available = usable(auditor.audit_media(util::hash_collection::HASH_TYPES_CRC));
		count_audited();
	}
}

void menu_audit::audit_all()
{
	driver_enumerator enumerator(*m_options);
	media_auditor auditor(enumerator);
	// Results are held by driver index, as the enumerator's order need not be that of m_systems. A
	// cancelled run returns before the copy below and leaves the list as it was.
	std::vector<bool> good(driver_list::total(), false);
	while (enumerator.next())
	{
		if (m_cancel)
			return;
		m_current_system = &enumerator.driver();
		good[std::size_t(enumerator.current())] = usable(auditor.audit_media(util::hash_collection::HASH_TYPES_CRC));
		count_audited();
	}
	for (ui_system_info &info : m_systems)
		info.available = good[std::size_t(info.index)];
}

void menu_audit::count_audited()
{
	// a frame waiting for the last count either saw it already or is woken
	if (++m_done_count < m_to_audit)
		return;
	{
		// The count rises outside the lock, but a waiting frame tests it while holding the lock.
		// Passing through the lock here lets such a frame get from its test into its sleep before
		// the notify, which it would otherwise miss.
		std::lock_guard<std::mutex> guard(m_progress_lock);
	}
	m_progress_signal.notify_all();
}

void menu_audit::save_available_machines()
{
	// the old file stays whole until the new one is stored
	replacing_file out(ui().options().ui_path());
	out.file().set_openflags(out.file().openflags() | OPEN_FLAG_NO_BOM);
	if (out.open(available_file_name()) != osd_file::error::NONE)
	{
		osd_printf_error("Could not write audit results file %s\n%s\n", available_file_name(), out.error());
		return;
	}
	std::string text = "#\n" + available_file_version_line() + "\n#\n\n";
	for (const ui_system_info &info : m_systems)
	{
		if (info.available)
			text.append(info.driver->name).append(1, '\n');
	}
	out.file().write(text.data(), u32(text.size()));
	if (!out.commit())
		osd_printf_error("Could not write audit results file %s\n%s\n", available_file_name(), out.error());
}

void menu_audit::custom_render(void *selectedref, float top, float bottom, float x, float y, float x2, float y2)
{
	(void)selectedref;
	(void)bottom;
	(void)y2;
	const float tb = ui().box_tb_border();
	if (m_stage == stage::CONFIRM)
	{
		const float lr = tb * machine().render().ui_aspect(&container());
		float width = x2 - x;
		for (const std::string &line : m_prompt_lines)
		{
			float linewidth = 0.0f;
			// Draw mode NONE only measures, since the box needs the width of the longer line
			// before anything is drawn.
			ui().draw_text_full(container(), line.c_str(), 0.0f, 0.0f, 1.0f, text_layout::text_justify::CENTER,
					text_layout::word_wrapping::NEVER, vexo_ui_manager::draw_mode::NONE, rgb_t(0xffffffff), rgb_t(0xff000000), &linewidth);
			width = std::max(width, linewidth + (2.0f * lr));
		}
		const float left = (1.0f - width) * 0.5f;
		ui().draw_outlined_box(container(), left, y - top, left + width, y - tb, AUDIT_BOX_COLOR);
		float liney = y - top + tb;
		for (const std::string &line : m_prompt_lines)
		{
			ui().draw_text_full(container(), line.c_str(), left + lr, liney, width - (2.0f * lr), text_layout::text_justify::CENTER,
					text_layout::word_wrapping::NEVER, vexo_ui_manager::draw_mode::NORMAL, colors().text_color(), colors().text_bg_color());
			liney += ui().get_line_height();
		}
	}
	else
	{
		const game_driver *const current = m_current_system;
		// The system in progress is one past the finished count, capped at the total: with 12 to
		// audit, 3 finished shows 4, and 12 finished shows 12, not 13.
		const std::size_t running = std::min(m_done_count + 1, m_to_audit);
		const std::string text = util::string_format(TR("Auditing ROMs for machine %2$u of %3$u...\n%1$s"),
				current ? current->type.fullname() : "", running, m_to_audit);
		ui().draw_text_box(container(), text.c_str(), text_layout::text_justify::CENTER, 0.5f, 0.5f, AUDIT_BOX_COLOR);
	}
}

} // namespace ui
