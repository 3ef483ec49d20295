// The output server. Everything that touches a socket runs on the server
// thread: the emulation thread hands it lines through a locked outbox and
// takes the clients' requests back through a locked queue.
#include "output_network.h"

#include "output_request.h"

#include "device/gamedrv.h"
#include "machine/machine.h"

#include "osdcore.h"

#include "strformat.h"

#include <asio.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using asio::ip::tcp;
using line_ptr = std::shared_ptr<const std::string>;

constexpr auto ACCEPT_RETRY_DELAY = std::chrono::milliseconds(100);
// how long the closing line may take to reach a slow client
constexpr auto CLOSE_GRACE = std::chrono::seconds(2);
// lines waiting for the server thread; more are dropped
constexpr std::size_t MAX_OUTBOX_LINES = 65536;

} // anonymous namespace

const osd_module_creator OUTPUT_NETWORK = &module_creator<output_network>;


// The state behind the module, split between two threads. The clients, timers and acceptor belong
// to the thread in run() and need no lock. The outbox, the requests and the listening result are
// crossed by both threads, and each has its own mutex.
class output_network::server
{
public:
	class session;

	server(unsigned short port, std::string system_name) : m_port(port), m_system_name(std::move(system_name)) { }

	void run();
	void post_line(std::string &&line);
	void shut_down();
	std::vector<output_request> take_requests();
	unsigned short wait_listening();

	// server thread only
	void deliver_to_all(const line_ptr &line);
	void drop(const std::shared_ptr<session> &client);
	void add_request(output_request request);
	const std::string &system_name() const { return m_system_name; }
	bool closing() const { return m_closing; }

private:
	void do_accept();
	void flush_outbox();
	void report_listening(unsigned short port);

	// Declared ahead of the acceptor, the timers and the clients, which all refer to it, so that
	// it is destroyed after them.
	asio::io_context m_context;
	std::unique_ptr<tcp::acceptor> m_acceptor;
	asio::steady_timer m_retry_timer{ m_context };
	asio::steady_timer m_close_timer{ m_context };
	std::set<std::shared_ptr<session> > m_clients;
	unsigned short m_port;
	const std::string m_system_name;
	bool m_closing = false;

	std::mutex m_outbox_lock;
	std::vector<std::string> m_outbox;
	// Swapped with m_outbox at each flush, so both vectors keep their capacity. Only
	// flush_outbox() touches it, on the server thread.
	std::vector<std::string> m_flushing;
	bool m_flush_posted = false;
	// Set when listening failed: no thread will ever flush the outbox then, so post_line() must
	// not fill it.
	bool m_inert = false;

	std::mutex m_request_lock;
	std::vector<output_request> m_requests;

	std::mutex m_listen_lock;
	std::condition_variable m_listen_signal;
	bool m_listen_known = false;
	unsigned short m_listen_port = 0;
};


// One client: the batches of lines it has not been sent yet go out in one
// write, and what it sends is read as lines.
class output_network::server::session : public std::enable_shared_from_this<session>
{
public:
	session(tcp::socket &&socket, server &owner) : m_socket(std::move(socket)), m_server(owner) { }

	void start()
	{
		deliver(std::make_shared<const std::string>(util::string_format("vexo_start = %s\r", m_server.system_name())));
		do_read();
	}

	void deliver(const line_ptr &batch)
	{
		// m_queued_bytes counts the batches being written as well as those waiting. With 4194000
		// bytes unsent, a batch of 304 bytes still fits the limit of 4194304, and one of 305 drops
		// the client.
		if (m_queued_bytes + batch->size() > MAX_CLIENT_BACKLOG)
		{
			m_server.drop(shared_from_this());
			return;
		}
		m_queue.push_back(batch);
		m_queued_bytes += batch->size();
		// A non-empty m_sending means a write is under way. Its handler picks up the queue later,
		// so two writes never interleave on the socket.
		if (m_sending.empty())
			do_write();
	}

	// after the lines already queued
	void close_when_sent()
	{
		m_close_pending = true;
		// An idle client closes here, which fails its pending read, and that handler drops it.
		// Otherwise the write handler closes once the queue has run empty.
		if (m_sending.empty() && m_queue.empty())
			close();
	}

	void close()
	{
		asio::error_code ignored;
		m_socket.shutdown(tcp::socket::shutdown_both, ignored);
		m_socket.close(ignored);
	}

private:
	void do_read()
	{
		// The handler holds its own reference, so a session dropped from the set lives on until
		// its pending operation has completed.
		auto self = shared_from_this();
		m_socket.async_read_some(asio::buffer(m_receive, sizeof(m_receive)),
			[this, self] (const asio::error_code &error, std::size_t length)
			{
				if (error)
				{
					m_server.drop(self);
					return;
				}
				m_requests.clear();
				// Requests completed before an overlong line are in m_requests even when this
				// returns false, so they are passed on before the client is dropped.
				const bool reading = m_reader.feed(std::string_view(m_receive, length), m_requests);
				for (const output_request request : m_requests)
					m_server.add_request(request);
				if (!reading)
				{
					m_server.drop(self);
					return;
				}
				do_read();
			});
	}

	// everything queued goes out in one write, however many batches
	void do_write()
	{
		// m_sending is empty here, so the swap leaves an empty queue for new batches. It also
		// keeps the strings alive that m_buffers points into until the handler runs.
		m_sending.swap(m_queue);
		m_buffers.clear();
		for (const line_ptr &batch : m_sending)
			m_buffers.emplace_back(batch->data(), batch->size());
		auto self = shared_from_this();
		asio::async_write(m_socket, m_buffers,
			[this, self] (const asio::error_code &error, std::size_t)
			{
				for (const line_ptr &batch : m_sending)
					m_queued_bytes -= batch->size();
				m_sending.clear();
				if (error)
				{
					m_queue.clear();
					m_queued_bytes = 0;
					m_server.drop(self);
					return;
				}
				if (!m_queue.empty())
					do_write();
				else if (m_close_pending)
				{
					close();
					m_server.drop(self);
				}
			});
	}

	tcp::socket m_socket;
	server &m_server;
	std::vector<line_ptr> m_queue;
	std::vector<line_ptr> m_sending;
	std::vector<asio::const_buffer> m_buffers;
	std::size_t m_queued_bytes = 0;
	output_request_reader m_reader;
	std::vector<output_request> m_requests;
	char m_receive[1024];
	bool m_close_pending = false;
};


void output_network::server::report_listening(unsigned short port)
{
	std::lock_guard<std::mutex> guard(m_listen_lock);
	m_listen_known = true;
	m_listen_port = port;
	m_listen_signal.notify_all();
}

unsigned short output_network::server::wait_listening()
{
	std::unique_lock<std::mutex> guard(m_listen_lock);
	// Gives up after ten seconds, and m_listen_port is then still 0, the same answer as for a
	// failure. The flag is needed because 0 alone does not tell whether run() has reported yet.
	m_listen_signal.wait_for(guard, std::chrono::seconds(10), [this] { return m_listen_known; });
	return m_listen_port;
}

void output_network::server::run()
{
	try
	{
		const tcp::endpoint endpoint(asio::ip::address_v4::loopback(), m_port);
		m_acceptor = std::make_unique<tcp::acceptor>(m_context);
		m_acceptor->open(endpoint.protocol());
		m_acceptor->set_option(tcp::acceptor::reuse_address(true));
		m_acceptor->bind(endpoint);
		m_acceptor->listen();
	}
	catch (const std::system_error &error)
	{
		osd_printf_error("Output server: cannot listen on 127.0.0.1:%d: %s\n", int(m_port), error.what());
		{
			std::lock_guard<std::mutex> guard(m_outbox_lock);
			m_inert = true;
			m_outbox.clear();
		}
		m_acceptor.reset();
		// Reported on failure too, since a caller in wait_listening() would otherwise sit out the
		// whole timeout.
		report_listening(0);
		return;
	}
	// Asks the socket rather than m_port, because port 0 lets the system choose.
	report_listening(m_acceptor->local_endpoint().port());
	do_accept();
	// Returns when no work is left, that is, when the acceptor is closed, the timers are done and
	// the clients' operations have ended, or when the close timer stops the context.
	m_context.run();
	m_clients.clear();
}

void output_network::server::do_accept()
{
	m_acceptor->async_accept(
		[this] (const asio::error_code &error, tcp::socket socket)
		{
			// Closing the acceptor completes the pending accept with an error. This test comes
			// first so that the error does not start another retry.
			if (m_closing)
				return;
			if (error)
			{
				// a lasting failure (out of descriptors) would spin without the pause
				m_retry_timer.expires_after(ACCEPT_RETRY_DELAY);
				m_retry_timer.async_wait([this] (const asio::error_code &waited) { if (!waited && !m_closing) do_accept(); });
				return;
			}
			// past the limit a client is closed at once: every client costs
			// each batch a write
			if (m_clients.size() >= MAX_CLIENTS)
			{
				asio::error_code ignored;
				socket.close(ignored);
				do_accept();
				return;
			}
			auto client = std::make_shared<session>(std::move(socket), *this);
			// Inserted before start(), whose greeting goes through deliver() and may already drop
			// the client from the set.
			m_clients.insert(client);
			client->start();
			do_accept();
		});
}

void output_network::server::post_line(std::string &&line)
{
	std::lock_guard<std::mutex> guard(m_outbox_lock);
	if (m_inert || (m_outbox.size() >= MAX_OUTBOX_LINES))
		return;
	m_outbox.push_back(std::move(line));
	// One flush serves all the lines that arrive before it runs: three quick calls post one
	// handler, and the clients get one batch of three lines.
	if (m_flush_posted)
		return;
	m_flush_posted = true;
	asio::post(m_context, [this] { flush_outbox(); });
}

void output_network::server::flush_outbox()
{
	{
		std::lock_guard<std::mutex> guard(m_outbox_lock);
		m_flushing.swap(m_outbox);
		// Cleared under the same lock as the swap. A line added afterwards then posts a new flush
		// and cannot be left behind in the outbox.
		m_flush_posted = false;
	}
	// the lines that came together go to each client as one batch
	std::string batch;
	for (const std::string &line : m_flushing)
		batch += line;
	m_flushing.clear();
	if (!batch.empty())
		deliver_to_all(std::make_shared<const std::string>(std::move(batch)));
}

void output_network::server::deliver_to_all(const line_ptr &line)
{
	// a client dropped on the way leaves the set, so walk a copy
	const std::vector<std::shared_ptr<session> > clients(m_clients.begin(), m_clients.end());
	for (const auto &client : clients)
		client->deliver(line);
}

// May be called twice for one client, as when a failed write and a failed read both report it:
// closing ignores errors and erasing an absent client does nothing. When the last client goes
// during closing, cancelling the timer lets run() end before the grace time is over.
void output_network::server::drop(const std::shared_ptr<session> &client)
{
	client->close();
	m_clients.erase(client);
	if (m_closing && m_clients.empty())
		m_close_timer.cancel();
}

void output_network::server::add_request(output_request request)
{
	std::lock_guard<std::mutex> guard(m_request_lock);
	// a client that floods requests gets no more than the emulation thread can run
	if (m_requests.size() < 256)
		m_requests.push_back(request);
}

std::vector<output_request> output_network::server::take_requests()
{
	std::vector<output_request> taken;
	std::lock_guard<std::mutex> guard(m_request_lock);
	taken.swap(m_requests);
	return taken;
}

void output_network::server::shut_down()
{
	// Posted, so that the sockets and m_closing are touched on the server thread only. After a
	// failed listen run() has already returned, and the handler is simply never run.
	asio::post(m_context, [this]
		{
			// Takes the closing line along with anything else still in the outbox, so it is queued
			// at each client before close_when_sent() looks at the queue.
			flush_outbox();
			m_closing = true;
			m_retry_timer.cancel();
			if (m_acceptor)
			{
				asio::error_code ignored;
				m_acceptor->close(ignored);
			}
			if (m_clients.empty())
				return;
			m_close_timer.expires_after(CLOSE_GRACE);
			// A cancelled wait arrives with an error and is ignored. Only a full grace period
			// stops the context, abandoning the clients that are still behind.
			m_close_timer.async_wait([this] (const asio::error_code &error) { if (!error) m_context.stop(); });
			const std::vector<std::shared_ptr<session> > clients(m_clients.begin(), m_clients.end());
			for (const auto &client : clients)
				client->close_when_sent();
		});
}


output_network::output_network() : output_network(PORT)
{
}

output_network::output_network(unsigned short port) : osd_module("output", "network"), m_port(port)
{
}

output_network::~output_network()
{
	// The thread must be joined before m_server_thread is destroyed, or the program terminates.
	// After an earlier exit() this returns at once.
	exit();
}

// a name too long for the line is cut, so that the line still ends where
// the client looks for its end
std::string output_network::format_line(const char *outname, std::int32_t value)
{
	const std::string_view name = outname ? outname : "none";
	const std::string end = util::string_format(" = %d\r", value);
	// For the value 1 the end " = 1\r" takes 5 bytes, which leaves 1019 of the 1024 for the name.
	std::string line(name.substr(0, MAX_LINE - end.size()));
	line += end;
	return line;
}

int output_network::init(const osd_options &options)
{
	(void)options;
	if (m_server_thread.joinable())
		return 0;
	// Read here once and copied into the server, so the server thread never has to reach for the
	// machine.
	const std::string name = machine() ? machine()->system().name : "";
	m_server = std::make_unique<server>(m_port, name);
	m_server_thread = std::thread([this] { m_server->run(); });
	return 0;
}

void output_network::exit()
{
	if (!m_server_thread.joinable())
		return;
	// The order matters: the closing line has to be in the outbox before the shutdown is posted,
	// and the server may go only after the join, because the thread runs inside it.
	notify("vexo_stop", 1);
	m_server->shut_down();
	m_server_thread.join();
	m_server.reset();
}

void output_network::notify(const char *outname, std::int32_t value)
{
	if (m_server)
		m_server->post_line(format_line(outname, value));
}

unsigned short output_network::listening_port()
{
	return m_server ? m_server->wait_listening() : 0;
}

void output_network::frame_update()
{
	if (!m_server || !machine())
		return;
	running_machine &running = *machine();
	// Takes the whole queue under one short lock and runs it in order of arrival. Without a
	// machine the requests stay queued for a later frame.
	for (const output_request request : m_server->take_requests())
	{
		switch (request)
		{
		case output_request::pause:
			if ((running.phase() == machine_phase::RUNNING) && !running.paused())
				running.pause();
			break;
		case output_request::resume:
			if (running.paused())
				running.resume();
			break;
		case output_request::save:
			running.schedule_save("auto");
			break;
		case output_request::load:
			running.schedule_load("auto");
			break;
		case output_request::none:
			break;
		}
	}
}
