// Loading a symbol from the first of a list of shared libraries that has it.
#ifndef VEXO_OSD_MODULES_LIB_OSDLIB_H
#define VEXO_OSD_MODULES_LIB_OSDLIB_H

#include <memory>
#include <string>
#include <vector>


namespace osd {

class dynamic_module
{
public:
	using ptr = std::unique_ptr<dynamic_module>;

	// nothing is loaded until the first lookup
	static ptr open(std::vector<std::string> &&libraries);

	virtual ~dynamic_module() = default;

	// null when no library of the list provides the symbol
	virtual void *get_symbol_address(const char *symbol) = 0;
};

} // namespace osd

#endif // VEXO_OSD_MODULES_LIB_OSDLIB_H
