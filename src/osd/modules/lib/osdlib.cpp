/*
 * Finds symbols in shared libraries through dlopen: the first lookup that succeeds binds the
 * object to the library that had the symbol, and later lookups ask that library alone.
 */
#include "osdlib.h"

#include <dlfcn.h>

#include <utility>


namespace {

class dynamic_module_posix_impl : public osd::dynamic_module
{
public:
	explicit dynamic_module_posix_impl(std::vector<std::string> &&libraries) : m_libraries(std::move(libraries)) { }

	dynamic_module_posix_impl(const dynamic_module_posix_impl &) = delete;
	dynamic_module_posix_impl &operator=(const dynamic_module_posix_impl &) = delete;

	// Closing the library invalidates every address handed out, so the object must outlive their
	// use.
	virtual ~dynamic_module_posix_impl() override
	{
		if (m_module)
			dlclose(m_module);
	}

	virtual void *get_symbol_address(const char *symbol) override
	{
		// once bound, stay with that library
		if (m_module)
			return dlsym(m_module, symbol);

		for (const std::string &library : m_libraries)
		{
			void *const module = dlopen(library.c_str(), RTLD_LAZY);
			if (!module)
				continue;
			void *const address = dlsym(module, symbol);
			if (address)
			{
				m_module = module;
				return address;
			}
			// A library without the symbol is released before the next is tried; if none has it, a
			// later lookup starts again from the first.
			dlclose(module);
		}
		return nullptr;
	}

private:
	std::vector<std::string> m_libraries;
	void *m_module = nullptr;
};

} // anonymous namespace


namespace osd {

dynamic_module::ptr dynamic_module::open(std::vector<std::string> &&libraries)
{
	return std::make_unique<dynamic_module_posix_impl>(std::move(libraries));
}

} // namespace osd
