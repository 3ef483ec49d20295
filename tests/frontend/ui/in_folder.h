// A test's working folder for a while: set on construction, and the old one
// put back when it goes.
#ifndef VEXO_TESTS_FRONTEND_UI_IN_FOLDER_H
#define VEXO_TESTS_FRONTEND_UI_IN_FOLDER_H

#include <filesystem>
#include <string>

namespace ui_test {

class in_folder
{
public:
	explicit in_folder(const std::string &path) : m_old(std::filesystem::current_path()) { std::filesystem::current_path(path); }
	~in_folder() { std::filesystem::current_path(m_old); }
	in_folder(const in_folder &) = delete;
	in_folder &operator=(const in_folder &) = delete;

private:
	std::filesystem::path m_old;
};

} // namespace ui_test

#endif // VEXO_TESTS_FRONTEND_UI_IN_FOLDER_H
