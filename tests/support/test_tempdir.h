// A scratch directory for one test, under $VEXO_TEST_TMPDIR (or /tmp), removed
// with everything in it when the object goes.
#ifndef VEXO_TESTS_SUPPORT_TEST_TEMPDIR_H
#define VEXO_TESTS_SUPPORT_TEST_TEMPDIR_H

#include <string>

namespace vexo_test {

class temp_dir
{
public:
	// throws std::runtime_error when no directory can be made
	explicit temp_dir(const char *prefix = "vexo");
	~temp_dir();

	temp_dir(const temp_dir &) = delete;
	temp_dir &operator=(const temp_dir &) = delete;

	bool valid() const { return !m_path.empty(); }
	const std::string &path() const { return m_path; }

	// the full path of a name below the directory
	std::string file(const std::string &name) const { return m_path + '/' + name; }
	std::string operator/(const std::string &name) const { return file(name); }

	// writes a file below the directory and gives its full path
	std::string write(const std::string &name, const std::string &contents) const;

private:
	std::string m_path;
};

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEST_TEMPDIR_H
