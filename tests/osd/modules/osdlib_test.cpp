#include "osdlib.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace {

using zlib_version_function = const char *(*)();

// whether the process has the library loaded at all, without loading it
bool is_loaded(const char *library)
{
	void *const handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
	if (!handle)
		return false;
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
	static const other_library candidates[] = {
		{ "libbz2.so.1.0", "BZ2_bzlibVersion" },
		{ "liblzma.so.5", "lzma_version_string" },
		{ "libuuid.so.1", "uuid_generate" },
	};
	for (const other_library &candidate : candidates)
	{
		if (is_loaded(candidate.name))
			continue;
		void *const handle = dlopen(candidate.name, RTLD_LAZY);
		if (!handle)
			continue;
		const bool usable = dlsym(handle, candidate.symbol) && !dlsym(handle, "zlibVersion");
		dlclose(handle);
		if (usable && !is_loaded(candidate.name))
			return &candidate;
	}
	return nullptr;
}

TEST(OsdDynamicModuleTest, MissingLibraryThenZlib)
{
	const bool zlib_was_loaded = is_loaded("libz.so.1");
	{
		osd::dynamic_module::ptr loader = osd::dynamic_module::open({ "libvexo-no-such-library.so.7", "libz.so.1" });
		ASSERT_TRUE(loader);
		EXPECT_EQ(loader->get_symbol_address("vexo_no_such_symbol"), nullptr);
		if (!zlib_was_loaded)
		{
			EXPECT_FALSE(is_loaded("libz.so.1")) << "a library without the symbol stayed loaded";
		}

		const auto version = reinterpret_cast<zlib_version_function>(loader->get_symbol_address("zlibVersion"));
		ASSERT_NE(version, nullptr);
		EXPECT_EQ(std::string(version()).substr(0, 2), "1.");
		EXPECT_TRUE(is_loaded("libz.so.1"));
		EXPECT_NE(loader->get_symbol_address("crc32"), nullptr);
	}
	if (!zlib_was_loaded)
	{
		EXPECT_FALSE(is_loaded("libz.so.1")) << "the loader did not close its library";
	}
}

TEST(OsdDynamicModuleTest, ClosesLibrariesWithoutTheSymbol)
{
	const other_library *const other = find_other_library();
	if (!other)
		GTEST_SKIP() << "no unloaded library besides zlib on this host";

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
	loader.reset();
	EXPECT_FALSE(is_loaded(other->name));
}

TEST(OsdDynamicModuleTest, EmptyList)
{
	osd::dynamic_module::ptr loader = osd::dynamic_module::open({});
	EXPECT_EQ(loader->get_symbol_address("zlibVersion"), nullptr);
}

} // anonymous namespace
