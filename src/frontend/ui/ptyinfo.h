// The running system's pseudo-terminals: where each terminal device sits and
// the host path of its slave side, read only.
#ifndef VEXO_FRONTEND_UI_PTYINFO_H
#define VEXO_FRONTEND_UI_PTYINFO_H

#include "ui/menu.h"

namespace ui {

class menu_pty_info : public menu
{
public:
	menu_pty_info(vexo_ui_manager &mui, render_container &container);

protected:
	void populate(float &customtop, float &custombottom) override;
	void handle() override;
};

} // namespace ui

#endif // VEXO_FRONTEND_UI_PTYINFO_H
