// The temporary files a replaced file's writer left in a folder.
#ifndef VEXO_TESTS_SUPPORT_TEMPORARIES_H
#define VEXO_TESTS_SUPPORT_TEMPORARIES_H

#include <filesystem>
#include <string>
#include <vector>

namespace vexo_test {

// the names ending in ".tmp" in the folder of path (none for a missing folder)
inline std::vector<std::string> temporaries_beside(const std::filesystem::path &path)
{
	std::vector<std::string> found;
	std::error_code error;
	for (const auto &entry : std::filesystem::directory_iterator(path.parent_path(), error))
	{
		std::string const name = entry.path().filename().string();
		if ((name.size() > 4) && name.ends_with(".tmp"))
			found.push_back(name);
	}
	return found;
}

inline std::vector<std::string> const NO_TEMPORARIES;

} // namespace vexo_test

#endif // VEXO_TESTS_SUPPORT_TEMPORARIES_H
