// An INI file the menus rewrite, set up for a write the host refuses: the
// old text in the file and in a copy beside it, and the error output kept.
// expect_kept() then checks that the old file is still there byte for byte
// (by cmp), that no temporary file is left, and that the terminal was told
// which file was not written, with its path and the host's reason.
#ifndef VEXO_TESTS_FRONTEND_UI_REFUSED_WRITE_H
#define VEXO_TESTS_FRONTEND_UI_REFUSED_WRITE_H

#include "osd_output_capture.h"
#include "test_command.h"
#include "temporaries.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace ui_test {

class refused_write
{
public:
	refused_write(const std::string &target, const std::string &old_text)
		: m_target(target)
		, m_copy(target + ".copy")
		, m_capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_ERROR))
	{
		for (const std::string *path : { &m_target, &m_copy })
			std::ofstream(*path, std::ios::binary) << old_text;
	}

	void expect_kept() const
	{
		EXPECT_EQ(0, vexo_test::run("cmp " + vexo_test::quote(m_copy) + " " + vexo_test::quote(m_target)).status);
		EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(m_target));
		// the last lines: a fixture's validity notes may come first
		const std::string errors = m_capture.text(OSD_OUTPUT_CHANNEL_ERROR);
		const std::string said = "Could not write INI file " + std::filesystem::path(m_target).filename().string() + "\n"
				"Error writing " + m_target + ": " + std::strerror(EFBIG) + "\n";
		EXPECT_TRUE(errors.ends_with(said)) << errors;
	}

private:
	const std::string m_target;
	const std::string m_copy;
	osd_output_capture m_capture;
};

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_REFUSED_WRITE_H
