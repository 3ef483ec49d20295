// The index of the category INI files and the favourites list, both over
// the UI options; neither reads a file yet.
#ifndef VEXO_FRONTEND_UI_INIFILE_H
#define VEXO_FRONTEND_UI_INIFILE_H

class ui_options;

class inifile_manager
{
public:
	explicit inifile_manager(ui_options &options) : m_options(options) { }
	ui_options &options() const { return m_options; }

private:
	ui_options &m_options;
};

class favorite_manager
{
public:
	explicit favorite_manager(ui_options &options) : m_options(options) { }
	ui_options &options() const { return m_options; }

private:
	ui_options &m_options;
};

#endif // VEXO_FRONTEND_UI_INIFILE_H
