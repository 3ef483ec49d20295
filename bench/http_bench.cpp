// The HTTP server over loopback: requests per second for a file and a route,
// on one kept connection and on a new connection each; WebSocket frame
// headers and unmasking; and the file route against Python's static server.
#include "http/http.h"
#include "webpp.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Measures servers through blocking loopback sockets, with the client on the benchmark's own
// thread. http_rig owns the served folder and the manager; fetch_new and fetch_kept are the two
// client styles, one ending at the peer's close and the other at the announced length. The
// comparison starts a Python server as a child process on the same folder and interleaves timed
// rounds of both. The frame benchmarks use no sockets and time only the WebSocket helpers. environ
// is declared for posix_spawn, which passes it on to the child.
extern char **environ;

namespace {

// The address has port 0, so bind picks an unused port and getsockname reads it back. The socket
// is closed before returning so that the server can bind the number itself.
std::uint16_t free_port()
{
	int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
	socklen_t length = sizeof(address);
	::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
	::close(fd);
	return ntohs(address.sin_port);
}

// Returns a connected socket that the caller must close, or -1.
int connect_to(std::uint16_t port)
{
	int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_port = htons(port);
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
	{
		::close(fd);
		return -1;
	}
	// Sends small requests at once instead of holding them back to be merged with later data.
	int const one = 1;
	::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
	return fd;
}

// One request on a new connection; the bytes of the answer, -1 on failure.
long fetch_new(std::uint16_t port, const std::string &request, std::vector<char> &buffer)
{
	int const fd = connect_to(port);
	if (fd < 0)
		return -1;
	::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
	// The answer ends when the server closes, so the request must be one that makes it close, as
	// the HTTP/1.0 ones here do. An error in mid-answer also ends the loop, and the bytes so far
	// are returned; callers therefore check the count.
	long total = 0;
	for (;;)
	{
		ssize_t const n = ::recv(fd, buffer.data(), buffer.size(), 0);
		if (n <= 0)
			break;
		total += n;
	}
	::close(fd);
	return total;
}

// One request on a kept connection: reads the head, then Content-Length bytes.
bool fetch_kept(int fd, const std::string &request, std::string &pending, std::vector<char> &buffer)
{
	::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
	std::size_t end;
	// pending carries over between calls, and a read may bring body bytes along with the head, so
	// it is searched before anything more is received.
	while ((end = pending.find("\r\n\r\n")) == std::string::npos)
	{
		ssize_t const n = ::recv(fd, buffer.data(), buffer.size(), 0);
		if (n <= 0)
			return false;
		pending.append(buffer.data(), std::size_t(n));
	}
	// The name, colon and space are 16 characters, hence the offset below. The server must send
	// the header in exactly this spelling.
	std::size_t const at = pending.find("Content-Length: ");
	std::size_t const length = std::strtoul(pending.c_str() + at + 16, nullptr, 10);
	// The body starts 4 bytes after end, past the blank line: with end at 100 and a length of
	// 1024, the answer is 1128 bytes.
	while (pending.size() < end + 4 + length)
	{
		ssize_t const n = ::recv(fd, buffer.data(), buffer.size(), 0);
		if (n <= 0)
			return false;
		pending.append(buffer.data(), std::size_t(n));
	}
	// Removes just this answer, so that the next call starts at its own head.
	pending.erase(0, end + 4 + length);
	return true;
}

bool wait_for_listener(std::uint16_t port)
{
	// A new process needs time before it listens, so connecting is retried about every 20 ms until
	// the deadline.
	auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (std::chrono::steady_clock::now() < deadline)
	{
		int const fd = connect_to(port);
		if (fd >= 0)
		{
			::close(fd);
			return true;
		}
		::poll(nullptr, 0, 20);
	}
	return false;
}

// A folder with a 1 KiB and a 1 MiB file and a manager serving it.
struct http_rig
{
	http_rig()
		: folder(std::filesystem::temp_directory_path() / ("vexo_http_bench_" + std::to_string(::getpid())))
	{
		std::filesystem::create_directories(folder);
		std::ofstream(folder / "small.txt", std::ios::binary) << std::string(1024, 's');
		std::ofstream(folder / "large.bin", std::ios::binary) << std::string(1024 * 1024, 'l');
		// port has its initializer at its declaration, so it is set before this body runs. The
		// files are written first, so they exist once the server can answer.
		manager = std::make_unique<http_manager>(true, port, folder.c_str());
		// The handler holds its own reference to the body, which keeps the string alive after the
		// constructor returns.
		auto const body = std::make_shared<const std::string>(1024, 'r');
		manager->add_http_handler("/route", [body] (http_manager::http_request_ptr, http_manager::http_response_ptr response)
				{
					response->set_content_type("text/plain");
					response->set_body(*body);
				});
	}
	~http_rig()
	{
		// The server goes first, so that it is not serving from the folder while it is removed.
		manager.reset();
		// The overload with an error code does not throw on a file system error, which matters in
		// a destructor.
		std::error_code ignored;
		std::filesystem::remove_all(folder, ignored);
	}

	// The process id in the name keeps simultaneous runs apart.
	std::filesystem::path const folder;
	std::uint16_t const port = free_port();
	std::unique_ptr<http_manager> manager;
};

void BM_HttpRequests(benchmark::State &state)
{
	// Static, so the four argument combinations share one server, which lives until the process
	// exits.
	static http_rig rig;
	bool const route = state.range(0) != 0;
	bool const kept = state.range(1) != 0;
	std::string const target = route ? "/route" : "/small.txt";
	std::string const request = "GET " + target + (kept ? " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" : " HTTP/1.0\r\n\r\n");
	std::vector<char> buffer(65536);
	std::string pending;
	// If this connect fails, fd is -1, the first fetch fails on it and the benchmark reports the
	// error.
	int const fd = kept ? connect_to(rig.port) : -1;
	for (auto _ : state)
	{
		// The body alone is 1024 bytes, so a complete answer with its head must be longer.
		bool const ok = kept ? fetch_kept(fd, request, pending, buffer) : (fetch_new(rig.port, request, buffer) > 1024);
		if (!ok)
		{
			state.SkipWithError("request failed");
			break;
		}
	}
	if (fd >= 0)
		::close(fd);
	state.SetItemsProcessed(state.iterations());
	state.SetLabel(std::string(route ? "route" : "1 KiB file") + (kept ? ", kept connection" : ", new connection"));
}
// Real time, because this thread mostly waits for the server and its CPU time would leave that
// out.
BENCHMARK(BM_HttpRequests)->ArgsProduct({ { 0, 1 }, { 1, 0 } })->UseRealTime();

void BM_FrameBuild(benchmark::State &state)
{
	std::size_t const size = std::size_t(state.range(0));
	std::string const payload(size, 'p');
	std::string frame;
	// Ten bytes is the longest header of an unmasked frame: two fixed bytes and a 64-bit length.
	// Reserving it keeps allocation out of the loop.
	frame.reserve(size + 10);
	for (auto _ : state)
	{
		std::uint8_t header[10];
		// 0x82 marks a final binary frame.
		std::size_t const length = webpp::build_frame_header(0x82, size, header);
		frame.assign(reinterpret_cast<const char *>(header), length);
		frame.append(payload);
		benchmark::DoNotOptimize(frame.data());
	}
	state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}
// 125 is the largest payload whose length fits the two-byte header; 65536 is the smallest that
// needs the ten-byte one.
BENCHMARK(BM_FrameBuild)->Arg(125)->Arg(65536);

void BM_Unmask(benchmark::State &state)
{
	std::size_t const size = std::size_t(state.range(0));
	std::vector<std::uint8_t> data(size, 0x5a);
	for (auto _ : state)
	{
		// Works in place, so the bytes change from pass to pass while the amount of work stays the
		// same.
		webpp::unmask(data.data(), size, 0x78563412);
		benchmark::DoNotOptimize(data.data());
	}
	state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}
BENCHMARK(BM_Unmask)->Arg(125)->Arg(65536);

// seconds for count fetches of target on new connections
double time_fetches(std::uint16_t port, const std::string &target, int count, std::vector<char> &buffer, bool &ok)
{
	std::string const request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
	auto const start = std::chrono::steady_clock::now();
	// The fetch stands before the &&, so all count requests are made even after one has failed,
	// and ok stays false from then on.
	for (int i = 0; i < count; ++i)
		ok = (fetch_new(port, request, buffer) > 1024) && ok;
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy because it sorts. Seven rounds give index 3, the true middle; the list must not be
// empty.
double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

void BM_HttpVsPythonStatic(benchmark::State &state)
{
	http_rig rig;
	std::uint16_t const python_port = free_port();
	std::string const port_text = std::to_string(python_port);
	std::string const folder = rig.folder.string();
	// The pointers refer to folder and port_text, which must outlive the spawn call; the null ends
	// the list.
	char const *const argv[] = { "/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder.c_str(), port_text.c_str(), nullptr };
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// The Python server logs each request, which would otherwise mix with the benchmark's output.
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t python = -1;
	int const spawned = posix_spawn(&python, argv[0], &actions, nullptr, const_cast<char **>(argv), environ);
	posix_spawn_file_actions_destroy(&actions);
	// A successful spawn does not mean the server is listening, so a connection is tried as well.
	if ((spawned != 0) || !wait_for_listener(python_port))
	{
		// Without a child, python holds no process id to signal. waitpid collects the ended child
		// so that no zombie remains.
		if (spawned == 0)
		{
			::kill(python, SIGTERM);
			::waitpid(python, nullptr, 0);
		}
		state.SkipWithError("python3 -m http.server did not start");
		return;
	}

	// The two servers take turns, a round of each at a time, and each one's
	// median round counts: a load that comes and goes on the machine falls
	// on both alike instead of on whichever ran through it.
	constexpr int ROUNDS = 7, SMALL = 100, LARGE = 10;
	std::vector<char> buffer(1 << 20);
	bool ok = true;
	std::vector<double> ours_small, python_small, ours_large, python_large;
	for (auto _ : state)
	{
		for (int round = 0; round < ROUNDS; ++round)
		{
			ours_small.push_back(time_fetches(rig.port, "/small.txt", SMALL, buffer, ok));
			python_small.push_back(time_fetches(python_port, "/small.txt", SMALL, buffer, ok));
			ours_large.push_back(time_fetches(rig.port, "/large.bin", LARGE, buffer, ok));
			python_large.push_back(time_fetches(python_port, "/large.bin", LARGE, buffer, ok));
		}
	}
	::kill(python, SIGTERM);
	::waitpid(python, nullptr, 0);
	// Tested after the child has been stopped, so this early return leaves no process behind.
	if (!ok)
	{
		state.SkipWithError("a fetch failed");
		return;
	}
	double const ours_s = median(ours_small), python_s = median(python_small);
	double const ours_l = median(ours_large), python_l = median(python_large);
	state.counters["ours_rps"] = SMALL / ours_s;
	state.counters["python_rps"] = SMALL / python_s;
	// Each large file is 1 MiB, so files per second is also MiB per second.
	state.counters["ours_MBps"] = LARGE / ours_l;
	state.counters["python_MBps"] = LARGE / python_l;
	// Python's time over ours, so above 1 the manager is faster: 0.02 s against 0.01 s gives 2.
	state.counters["ratio"] = python_s / ours_s;
	state.counters["ratio_mb"] = python_l / ours_l;
}
BENCHMARK(BM_HttpVsPythonStatic)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // anonymous namespace
