// What the Qt debugger's tests share: the application object on the offscreen
// platform, made once per process, and the Z80 test system it debugs.
#ifndef VEXO_TESTS_OSD_MODULES_DEBUGGER_QT_QT_TEST_SUPPORT_H
#define VEXO_TESTS_OSD_MODULES_DEBUGGER_QT_QT_TEST_SUPPORT_H

#include "z80_test_system.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qt_test {

inline QApplication &application()
{
	static int argc = 1;
	static char name[] = "vexo";
	static char *argv[] = { name, nullptr };
	static QApplication *app = nullptr;
	if (!app)
	{
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
		app = new QApplication(argc, argv);
	}
	return *app;
}

class QtDebuggerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		application();
		m_system = std::make_unique<emu_test::dbg::z80_test_system>();
	}
	void TearDown() override
	{
		// windows own views of the machine: they go first
		QList<QPointer<QWidget> > windows;
		for (QWidget *widget : QApplication::topLevelWidgets())
			if (!widget->parentWidget())
				windows << widget;
		for (QPointer<QWidget> &window : windows)
			delete window.data();
		m_system.reset();
	}

	emu_test::dbg::z80_test_system &system() { return *m_system; }
	running_machine &machine() { return m_system->machine(); }

private:
	std::unique_ptr<emu_test::dbg::z80_test_system> m_system;
};

} // namespace qt_test

#endif // VEXO_TESTS_OSD_MODULES_DEBUGGER_QT_QT_TEST_SUPPORT_H
