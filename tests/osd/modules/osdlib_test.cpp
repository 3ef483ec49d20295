/*
 * Checks how osd::dynamic_module searches a list of libraries, binds to the one that has the
 * wanted symbol and closes the others. The tests ask the dynamic linker whether a library is
 * loaded, before and after each step. That state belongs to the whole process, so a library must
 * be absent before a test starts, and helpers must give back the handles they take. Where no
 * suitable second library exists on the host, the tests that need one are skipped.
 */
#include "osdlib.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

using probe_version_function = const char *(*)();
using probe_twice_function = int (*)(int);

// built beside this program by the tests' CMake, and never linked by it
std::string probe_library()
{
	// The link leads to the running program, so the working directory does not matter. If it
	// cannot be read, the path is empty and only the bare file name is returned.
	std::error_code ec;
	return (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "libvexo_osdlib_probe.so").string();
}

// whether the process has the library loaded at all, without loading it
bool is_loaded(const char *library)
{
	// With RTLD_NOLOAD a handle comes back only for a library that is already resident, and that
	// handle counts as one more reference.
	void *const handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
	if (!handle)
		return false;
	// Gives back the reference just taken. Without this the query itself would keep the library
	// loaded and spoil later checks.
	dlclose(handle);
	return true;
}

// a library on this host that lacks zlibVersion, with one symbol of its own,
// and that the process has not loaded yet
struct other_library
{
	const char *name;
	const char *symbol;
};

const other_library *find_other_library()
{
	// Static, because the caller receives a pointer into this table.
	static const other_library candidates[] = {
		{ "libbz2.so.1.0", "BZ2_bzlibVersion" },
		{ "liblzma.so.5", "lzma_version_string" },
		{ "libuuid.so.1", "uuid_generate" },
	};
	for (const other_library &candidate : candidates)
	{
		// A library that something else holds would stay loaded whatever the loader did, so it can
		// show nothing.
		if (is_loaded(candidate.name))
			continue;
		void *const handle = dlopen(candidate.name, RTLD_LAZY);
		if (!handle)
			continue;
		// dlsym on a handle also searches the library's dependencies, so a candidate that pulls in
		// zlib is refused too.
		const bool usable = dlsym(handle, candidate.symbol) && !dlsym(handle, "zlibVersion");
		dlclose(handle);
		// Some libraries stay resident after dlclose, and these would make the later checks fail
		// for no fault of the loader.
		if (usable && !is_loaded(candidate.name))
			return &candidate;
	}
	return nullptr;
}

TEST(OsdDynamicModuleTest, MissingLibraryThenProbe)
{
	const std::string probe = probe_library();
	ASSERT_TRUE(std::filesystem::exists(probe)) << probe << " is not built";
	ASSERT_FALSE(is_loaded(probe.c_str())) << probe << " is loaded before the test";
	{
		// The inner scope destroys the loader before the last check. The first name cannot be
		// opened, so the search has to go on to the probe.
		osd::dynamic_module::ptr loader = osd::dynamic_module::open({ "libvexo-no-such-library.so.7", probe });
		ASSERT_TRUE(loader);
		EXPECT_EQ(loader->get_symbol_address("vexo_no_such_symbol"), nullptr);
		EXPECT_FALSE(is_loaded(probe.c_str())) << "a library without the symbol stayed loaded";

		const auto version = reinterpret_cast<probe_version_function>(loader->get_symbol_address("vexo_probe_version"));
		ASSERT_NE(version, nullptr);
		EXPECT_STREQ(version(), "probe 1.0");
		EXPECT_TRUE(is_loaded(probe.c_str()));
		const auto twice = reinterpret_cast<probe_twice_function>(loader->get_symbol_address("vexo_probe_twice"));
		ASSERT_NE(twice, nullptr);
		EXPECT_EQ(twice(21), 42);
	}
	EXPECT_FALSE(is_loaded(probe.c_str())) << "the loader did not close its library";
}

TEST(OsdDynamicModuleTest, ClosesLibrariesWithoutTheSymbol)
{
	const other_library *const other = find_other_library();
	if (!other)
		GTEST_SKIP() << "no unloaded library besides zlib on this host";

	// The order matters: the other library is tried first, found to lack zlibVersion and closed
	// before zlib is bound.
	osd::dynamic_module::ptr loader = osd::dynamic_module::open({ other->name, "libz.so.1" });
	ASSERT_NE(loader->get_symbol_address("zlibVersion"), nullptr);
	EXPECT_FALSE(is_loaded(other->name)) << other->name << " stayed loaded";
	EXPECT_TRUE(is_loaded("libz.so.1"));

	// bound to zlib now: the first library's own symbols are not looked for
	EXPECT_EQ(loader->get_symbol_address(other->symbol), nullptr);
	EXPECT_FALSE(is_loaded(other->name));
	EXPECT_NE(loader->get_symbol_address("deflate"), nullptr);
}

TEST(OsdDynamicModuleTest, NothingStaysLoadedUntilAHit)
{
	const other_library *const other = find_other_library();
	if (!other)
		GTEST_SKIP() << "no unloaded library besides zlib on this host";

	osd::dynamic_module::ptr loader = osd::dynamic_module::open({ other->name });
	EXPECT_EQ(loader->get_symbol_address("zlibVersion"), nullptr);
	EXPECT_FALSE(is_loaded(other->name));
	// with nothing bound the list is tried again
	EXPECT_NE(loader->get_symbol_address(other->symbol), nullptr);
	EXPECT_TRUE(is_loaded(other->name));
	// Destroying the loader is what closes the library it was bound to.
	loader.reset();
	EXPECT_FALSE(is_loaded(other->name));
}

TEST(OsdDynamicModuleTest, EmptyList)
{
	// An empty list still gives a loader, whose lookups find nothing.
	osd::dynamic_module::ptr loader = osd::dynamic_module::open({});
	EXPECT_EQ(loader->get_symbol_address("zlibVersion"), nullptr);
}

} // anonymous namespace
