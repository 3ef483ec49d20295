// The HTTP/1.x server: reads a head and a body sized by Content-Length,
// picks a handler by method and path pattern and writes its response; keeps
// an HTTP/1.1 connection for the next request, starting from the bytes
// already read past the last one.
#ifndef VEXO_WEBPP_SERVER_HTTP_H
#define VEXO_WEBPP_SERVER_HTTP_H

#include "webpp_asio.h"

#include <istream>
#include <sstream>
#include <utility>

namespace webpp {

template <class socket_type>
class ServerBase
{
public:
	// A request's body, sized by Content-Length.
	class Content : public std::istream
	{
	public:
		Content() : std::istream(&m_buffer) { }
		void assign(const char *data, std::size_t length) { m_buffer.str(std::string(data, length)); }
		std::size_t size() const { return m_buffer.view().size(); }
		std::string string() const { return std::string(m_buffer.view()); }

	private:
		std::stringbuf m_buffer;
	};

	// The body bytes all connections hold at once.
	using body_budget = std::atomic<std::size_t>;

	class Request : public webpp::Request
	{
	public:
		// takes the peer the connection's buffer records; none leaves it empty
		explicit Request(std::shared_ptr<byte_buffer> buffer);
		~Request() override;

		// charges the body's bytes received so far, length in all, until the
		// request ends; false when the bodies held already leave no room
		bool reserve_body(const std::shared_ptr<body_budget> &budget, std::uint64_t length);

		Content content;
		std::shared_ptr<byte_buffer> read_buffer;   // the connection's, carried to its next request

	private:
		std::shared_ptr<body_budget> m_budget;
		std::size_t m_charged = 0;
	};

	// An open file that a response sends as its body.
	struct file_body
	{
		~file_body();

		int fd = -1;
		off_t offset = 0;
		off_t size = 0;
	};

	// Collects the answer; a HEAD request gets the same head without the body.
	class Response final : public webpp::Response
	{
	public:
		// the status line says the request's version; an answer to an
		// HTTP/1.1 request that ends its connection says so
		Response(std::shared_ptr<socket_type> s, bool head_only, bool http_11 = false, bool closing = false)
			: socket(std::move(s)), close(closing), m_head_only(head_only), m_http_11(http_11) { }
		~Response() override;

		Response &status(int code) override;
		void type(const std::string &text) override;
		void send(const std::string &body) override;
		std::size_t size() const override { return output.size(); }
		void send_file(int fd, std::uint64_t size) override;

		// files up to this size go out with their head in one write
		static constexpr std::uint64_t SMALL_FILE_BYTES = 64 * 1024;
		// armed only when the answer has to wait for the socket; every write
		// that makes progress starts it again
		deadline_ptr timeout;

		std::string output;
		std::shared_ptr<socket_type> socket;
		std::shared_ptr<file_body> body;    // sent after output, from the file
		std::string header_text;
		bool failed = false;                // a throwing handler: 500 and a close
		bool close = false;                 // the connection ends after this answer

		bool http_11() const { return m_http_11; }

	private:
		bool const m_head_only;
		bool const m_http_11;
		int m_file = -1;                    // a file read into output, closed once the answer is out
	};

	using regex_orderable = webpp::regex_orderable;
	using handler = std::function<void (std::shared_ptr<Response>, std::shared_ptr<Request>)>;

	// Listens on the loopback address only.
	struct Settings
	{
		std::uint16_t port = 80;
		std::int64_t request_timeout = 5;   // seconds for a head; 0 no limit
		std::int64_t content_timeout = 300; // seconds a body or an answer may go without progress; 0 no limit
		// connections open at once; 0 takes it from the descriptor limit at
		// start, leaving room for the rest of the process
		std::size_t max_connections = 0;
		bool reuse_address = true;
	};

	ServerBase() = default;
	virtual ~ServerBase();
	ServerBase(const ServerBase &) = delete;
	ServerBase &operator=(const ServerBase &) = delete;

	// Opens the listener and arms the first accept, throwing std::system_error
	// naming the failed step ("open", "set_option", "bind", "listen"); runs
	// the context unless the owner supplied it.
	virtual void start();
	// Closes the listener (errors ignored); stops an own context. The
	// listener is the context's: call it where the context runs, or once the
	// thread that ran it has ended.
	void stop();
	virtual void accept() = 0;
	// the connections taken at once; past it a new client is turned away
	std::size_t connection_limit() const { return m_connection_limit; }

	void on_get(const std::string &pattern, handler function);

	Settings settings;
	std::function<void (std::shared_ptr<Request>, const std::error_code &)> on_error;
	std::function<void (std::shared_ptr<socket_type>, std::shared_ptr<Request>)> on_upgrade;
	std::map<regex_orderable, std::map<std::string, std::pair<std::vector<path2regex::Token>, handler>>> resources;
	std::mutex resource_mutex;
	std::map<std::string, handler> default_resources;
	std::shared_ptr<body_budget> const bodies = std::make_shared<body_budget>(0);
	// the connections open now, WebSockets among them
	std::shared_ptr<connection_count> const connections = std::make_shared<connection_count>(0);
	std::shared_ptr<asio::io_context> io_context;
	bool external_context = false;  // the owner runs and stops io_context
	std::unique_ptr<asio::ip::tcp::acceptor> acceptor;

protected:
	void read_request_and_content(std::shared_ptr<socket_type> socket, std::shared_ptr<byte_buffer> buffer = nullptr);
	// false for a head that is refused, with the status in refusal
	bool parse_request(std::shared_ptr<Request> request, std::size_t size, int &refusal);
	// an HTTP/1.1 request for the WebSocket protocol, with a server to take it
	bool wants_websocket(const Request &request) const;
	void find_resource(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request);
	void write_response(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, const handler &function, bool head_only);
	// writes output, then the file body; callback gets the result
	template <class Callback> void send(std::shared_ptr<Response> response, Callback callback);
	timer_ptr get_timeout_timer(std::shared_ptr<socket_type> socket, std::int64_t seconds);
	// HTTP/1.0, or "close" among the Connection tokens
	static bool closes_after(const Request &request);
	void report(const std::shared_ptr<Request> &request, const std::error_code &error)
	{
		if (on_error)
			on_error(request, error);
	}

	std::size_t m_connection_limit = 0;

private:
	void read_head(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, timer_ptr timer, std::size_t scanned);
	void head_complete(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, std::size_t head_size);
	void read_content(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, std::uint64_t length, deadline_ptr deadline);
	// whether a handler takes the method (HEAD is GET without the body)
	bool serves(const std::string &method);
	template <class Callback> void send_body(std::shared_ptr<Response> response, Callback callback);
	void sent(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, const timer_ptr &timer, const std::error_code &error, bool close);
	void answer_and_close(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, int code, const char *extra = "");
	// one answer of the server's own, with no body, that may keep the connection
	void answer(std::shared_ptr<socket_type> socket, std::shared_ptr<Request> request, int code, bool close, const char *extra = "");
	void linger(std::shared_ptr<socket_type> socket, std::shared_ptr<byte_buffer> buffer);
};

extern template class ServerBase<HTTP>;

// The server over plain TCP sockets.
class Server : public ServerBase<HTTP>
{
public:
	void accept() override;

private:
	void take_connections();
	// out of descriptors: the listener is tried again a while later
	void retry_later();
	// past the connection limit: 503 and the end, without the event loop
	static void turn_away(int fd);

	std::unique_ptr<asio::steady_timer> m_retry;
};

class http_server : public Server
{
};

} // namespace webpp

#endif // VEXO_WEBPP_SERVER_HTTP_H
