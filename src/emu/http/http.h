// The HTTP server the machine manager owns: files below a document root, the
// GET routes the core registers and WebSocket endpoints, on one loopback
// port and one server thread.
#ifndef VEXO_EMU_HTTP_H
#define VEXO_EMU_HTTP_H

#include "coretypes.h"
#include "uniquefd.h"

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace asio {
// Names only: the header holds these library classes through pointers, so code that includes it
// need not pull in asio or the server library.
class io_context;
}

namespace webpp {
class http_server;
class ws_server;
class Connection;
class Request;
class Response;
}

class http_manager
{
public:
	// What a handler sees of a request. Strings come back by value, so a handler may keep them
	// after the request object is gone.
	class http_request
	{
	public:
		virtual std::string get_resource() = 0;
		virtual std::string get_path() = 0;
		virtual std::string get_query() = 0;
		virtual std::string get_fragment() = 0;
		virtual std::string get_header(const std::string &name) = 0;
		// A list, because HTTP lets the same header appear more than once.
		virtual std::vector<std::string> get_headers(const std::string &name) = 0;
		virtual std::string get_body() = 0;
		virtual ~http_request() = default;
	};

	// Handlers work on this interface instead of the server library's own response, so the routes
	// do not depend on that library.
	class http_response
	{
	public:
		virtual void set_status(int status) = 0;
		virtual void set_content_type(const std::string &type) = 0;
		virtual void set_body(const std::string &body) = 0;
		virtual void append_body(const std::string &body) = 0;
		virtual ~http_response() = default;
	};

	class websocket_connection
	{
	public:
		// In the WebSocket protocol opcode 1 marks a text frame and 2 a binary one; the message
		// handler gets its opcode as the same kind of int.
		virtual void send_message(const std::string &payload, int opcode) = 0;
		virtual void close() = 0;
		virtual ~websocket_connection() = default;
	};

	using http_request_ptr = std::shared_ptr<http_request>;
	using http_response_ptr = std::shared_ptr<http_response>;
	using websocket_connection_ptr = std::shared_ptr<websocket_connection>;
	using http_handler = std::function<void (http_request_ptr, http_response_ptr)>;
	using websocket_open_handler = std::function<void (websocket_connection_ptr)>;
	using websocket_message_handler = std::function<void (websocket_connection_ptr, const std::string &, int)>;
	using websocket_close_handler = std::function<void (websocket_connection_ptr, int, const std::string &)>;
	using websocket_error_handler = std::function<void (websocket_connection_ptr, const std::error_code &)>;

	// The four callbacks of one WebSocket path. Because of enable_shared_from_this an endpoint has
	// to be owned by a shared_ptr before shared_from_this is called on it.
	struct websocket_endpoint : public std::enable_shared_from_this<websocket_endpoint>
	{
		websocket_open_handler on_open;
		websocket_message_handler on_message;
		websocket_close_handler on_close;
		websocket_error_handler on_error;
	};
	using websocket_endpoint_ptr = std::shared_ptr<websocket_endpoint>;

	// An enabled manager listens on 127.0.0.1:port from here on; one whose port
	// cannot be opened prints why and stays disabled.
	http_manager(bool enabled, u16 port, const char *root);
	// Has to be defined where http_server and ws_server are complete types, since the unique_ptr
	// members delete them from here.
	virtual ~http_manager();
	http_manager(const http_manager &) = delete;
	http_manager &operator=(const http_manager &) = delete;

	bool is_enabled() const { return m_enabled; }

	void add_http_handler(const std::string &path, http_handler handler);
	void remove_http_handler(const std::string &path);
	// Returns once no handler of a removed route runs any more.
	void clear();

	websocket_endpoint_ptr add_endpoint(const std::string &path, websocket_open_handler on_open,
			websocket_message_handler on_message, websocket_close_handler on_close, websocket_error_handler on_error);
	void remove_endpoint(const std::string &path);

	// Reads a file below the document root; false for a path that leaves it.
	bool read_file(std::ostream &out, const std::string &path);
	void serve_document(http_request_ptr request, http_response_ptr response, const std::string &path);
	void serve_template(http_request_ptr request, http_response_ptr response, const std::string &path,
			std::function<bool (std::string &)> substitute, char init, char term);

private:
	// Declared but not defined here, so its layout can change without touching the code that
	// includes this header.
	struct websocket_connection_impl;

	// These four take the endpoint as a shared_ptr by value, so it outlives the callback even if
	// the endpoint's table entry is removed while the callback runs.
	void on_open(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection);
	void on_message(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection, const std::string &text, int opcode);
	void on_close(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection, int status, const std::string &reason);
	void on_error(websocket_endpoint_ptr endpoint, std::shared_ptr<webpp::Connection> connection, const std::error_code &error);
	void serve_file(std::shared_ptr<webpp::Response> response, std::shared_ptr<webpp::Request> request);
	bool resolve(const std::string &path, std::string &resolved) const;
	// The returned unique_fd hands ownership of the descriptor to the caller; filename and status
	// are filled in as further results.
	util::unique_fd open_below_root(const std::string &path, std::string &filename, int &status) const;

	bool m_enabled;
	// Declared before the servers, and members are destroyed in reverse order, so this reference
	// is let go only after both servers are gone.
	std::shared_ptr<asio::io_context> m_io_context;
	std::unique_ptr<webpp::http_server> m_server;
	std::unique_ptr<webpp::ws_server> m_wsserver;
	// Must be joined or detached before the members are destroyed: a std::thread that is still
	// joinable in its destructor ends the program.
	std::thread m_server_thread;
	std::string m_root;
	std::string m_canonical_root;
	util::unique_fd m_root_fd;   // the root's directory, for opening what lies below it in one call
	std::mutex m_handlers_mutex;
	std::unordered_map<std::string, http_handler> m_handlers;
	std::unordered_map<std::string, websocket_endpoint_ptr> m_ws_endpoints;
	std::mutex m_connections_mutex;
	// The raw pointer key serves as identity and keeps no connection alive. An entry has to go
	// when its connection does, because a later connection may get the same address.
	std::unordered_map<webpp::Connection *, websocket_connection_ptr> m_ws_connections;
};

#endif // VEXO_EMU_HTTP_H
