// A file the menus rewrite, set up for a write the host refuses: the old
// text in the file and in a copy beside it, and the verbose output kept.
// expect_kept() then checks that the old file is still there byte for byte
// (by cmp), that no temporary file is left, and that the one error among the
// machine's own notes names the file and the host's reason.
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
		, m_capture(osd_output_capture::channel_bit(OSD_OUTPUT_CHANNEL_VERBOSE))
	{
		for (const std::string *path : { &m_target, &m_copy })
			std::ofstream(*path, std::ios::binary) << old_text;
	}

	void expect_kept() const
	{
		EXPECT_EQ(0, vexo_test::run("cmp " + vexo_test::quote(m_copy) + " " + vexo_test::quote(m_target)).status);
		EXPECT_EQ(vexo_test::NO_TEMPORARIES, vexo_test::temporaries_beside(m_target));
		const std::string verbose = m_capture.text(OSD_OUTPUT_CHANNEL_VERBOSE);
		const std::string line = "\nError writing " + m_target + ": " + std::strerror(EFBIG) + "\n";
		EXPECT_NE(std::string::npos, verbose.find(line)) << verbose;
		EXPECT_EQ(verbose.find("Error"), verbose.find(line) + 1) << verbose;
	}

private:
	const std::string m_target;
	const std::string m_copy;
	osd_output_capture m_capture;
};

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_REFUSED_WRITE_H
