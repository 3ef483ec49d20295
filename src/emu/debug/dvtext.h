// The console and error-log views: a text buffer's lines in a window that
// follows the newest line or holds its place while scrolled up.
#ifndef VEXO_EMU_DEBUG_DVTEXT_H
#define VEXO_EMU_DEBUG_DVTEXT_H

#include "debugvw.h"

struct text_buffer;

class debug_view_textbuf : public debug_view
{
public:
	// empties the buffer and follows the bottom again
	void clear();

protected:
	debug_view_textbuf(running_machine &machine, debug_view_type type, debug_view_osd_update_func osdupdate, void *osdprivate, text_buffer &textbuf);

	virtual void view_update() override;
	virtual void view_notify(debug_view_notification type) override;

private:
	text_buffer &m_textbuf;
	bool m_at_bottom = true;
	u32 m_topseq = 0;
};

class debug_view_console : public debug_view_textbuf
{
public:
	debug_view_console(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
};

class debug_view_log : public debug_view_textbuf
{
public:
	debug_view_log(running_machine &machine, debug_view_osd_update_func osdupdate, void *osdprivate);
};

#endif // VEXO_EMU_DEBUG_DVTEXT_H
