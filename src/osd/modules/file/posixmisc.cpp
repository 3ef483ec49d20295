// Environment, process, executable memory, debugger and clipboard services.
#include "osdfile.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<osd_clipboard_text_hook> s_clipboard_hook = nullptr;

} // anonymous namespace


const char *osd_getenv(const char *name)
{
	return std::getenv(name);
}


int osd_setenv(const char *name, const char *value, int overwrite)
{
	return ::setenv(name, value, overwrite);
}


int osd_getpid()
{
	return int(::getpid());
}


void osd_process_kill()
{
	::kill(::getpid(), SIGKILL);
	// Reached only if the signal did not end the process; _Exit runs no atexit handlers or static
	// destructors either.
	std::_Exit(EXIT_FAILURE);
}


void *osd_alloc_executable(std::size_t size)
{
	void *const block = ::mmap(nullptr, size, PROT_EXEC | PROT_READ | PROT_WRITE, MAP_ANONYMOUS | MAP_SHARED, -1, 0);
	// mmap reports failure as MAP_FAILED, which is not null, so it is translated for callers that
	// test the pointer.
	return (block == MAP_FAILED) ? nullptr : block;
}


// size must be the one given to osd_alloc_executable, since munmap works on an address range and
// keeps no record of the allocation.
void osd_free_executable(void *ptr, std::size_t size)
{
	if (ptr)
		::munmap(ptr, size);
}


void osd_break_into_debugger(const char *message)
{
	// standard output may be carrying a listing the user asked for
	std::fprintf(stderr, "Ignoring VEXO exception: %s\n", message ? message : "");
}


void osd_set_clipboard_text_hook(osd_clipboard_text_hook hook) noexcept
{
	s_clipboard_hook.store(hook, std::memory_order_release);
}


std::string osd_get_clipboard_text()
{
	// Loaded once, so a hook cleared by another thread between the test and the call can't lead to
	// a call through null.
	const osd_clipboard_text_hook hook = s_clipboard_hook.load(std::memory_order_acquire);
	return hook ? hook() : std::string();
}
