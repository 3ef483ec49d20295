// The WebSocket server: the opening handshake, the endpoint a path selects,
// the frame reader and the per-connection write queue.
#ifndef VEXO_WEBPP_SERVER_WS_H
#define VEXO_WEBPP_SERVER_WS_H

#include "webpp_asio.h"

#include <deque>
#include <istream>
#include <ostream>
#include <sstream>

namespace webpp {

template <class socket_type>
class SocketServerBase
{
public:
	using written_callback = std::function<void (const std::error_code &)>;

	// One received frame, unmasked; the stream reads its payload.
	class Message : public std::istream, public std::enable_shared_from_this<Message>
	{
	public:
		Message(std::uint8_t first, std::string &&payload)
			: std::istream(&m_buffer), first_byte(first), length(payload.size()), m_buffer(std::move(payload)) { }

		unsigned opcode() const { return first_byte & 0x0f; }
		std::string_view view() const { return m_buffer.view(); }
		std::string string() const { return std::string(view()); }

		std::uint8_t first_byte;
		std::size_t length;

	private:
		std::stringbuf m_buffer;
	};

	// An outgoing byte sequence: a frame's header or its payload.
	class SendStream : public std::ostream, public std::enable_shared_from_this<SendStream>
	{
	public:
		SendStream() : std::ostream(&m_buffer) { }

		std::size_t size() const { return m_buffer.view().size(); }
		std::string_view data() const { return m_buffer.view(); }

	private:
		std::stringbuf m_buffer;
	};

	class Connection;

	// Every connection's queued bytes, counted together: past
	// MAX_QUEUED_TOTAL_BYTES the connections that hold most are cut.
	struct queue_registry
	{
		std::atomic<std::size_t> total{ 0 };
		std::mutex mutex;
		std::unordered_map<Connection *, std::weak_ptr<Connection>> connections;
		std::atomic_flag shedding = ATOMIC_FLAG_INIT;
	};

	struct QueuedFrame
	{
		std::shared_ptr<SendStream> header;
		std::shared_ptr<SendStream> payload;
		written_callback on_written;
	};

	class Connection : public webpp::Connection
	{
	public:
		explicit Connection(std::shared_ptr<socket_type> s, std::shared_ptr<std::atomic<std::size_t>> frames = nullptr)
			: socket(std::move(s)), strand(asio::make_strand(socket->get_executor())), budget(std::move(frames)) { }

		// writes the first queued frame, then the next until the queue is empty
		static void send_from_queue(std::shared_ptr<Connection> connection);

		std::shared_ptr<socket_type> socket;
		asio::strand<asio::any_io_executor> strand;
		std::deque<QueuedFrame> write_queue;
		std::atomic_flag close_sent = ATOMIC_FLAG_INIT;
		std::unique_ptr<asio::steady_timer> idle_timer;
		bool ended = false;     // left its endpoint: the idle wait stops

		// The queue's bytes, each frame counted with QUEUED_FRAME_COST. Past
		// MAX_QUEUED_BYTES the frames a client's input makes wait: reading
		// stops until the queue is back under it, and a client that does not
		// take the queue under it within the drain timeout is disconnected.
		// All connections' queues count in the registry's total too.
		std::atomic<std::size_t> queued_bytes{ 0 };
		std::shared_ptr<queue_registry> registry;
		bool cut = false;       // chosen to be cut for the total (registry's mutex)
		void add_queued(std::size_t count)
		{
			queued_bytes += count;
			if (registry)
				registry->total += count;
		}
		void remove_queued(std::size_t count)
		{
			queued_bytes -= count;
			if (registry)
				registry->total -= count;
		}
		// Reading waits while the queue is past its bound, or while it holds
		// anything and all queues together are past theirs: what a client
		// makes the server send is held to the budget as it comes.
		bool must_wait() const
		{
			std::size_t const queued = queued_bytes.load();
			return (queued > MAX_QUEUED_BYTES) || (queued && registry && (registry->total.load() > MAX_QUEUED_TOTAL_BYTES));
		}
		// strand only: where reading goes on once the queue has drained
		std::function<void (std::shared_ptr<Connection>)> held_read;
		std::unique_ptr<asio::steady_timer> drain_timer;
		bool draining = false;  // the drain timer runs
		std::size_t drain_timeout = 0;

		// a received text message, checked as its fragments come
		utf8_check text;
		bool in_text = false;
		bool in_message = false;    // a fragmented message waits for its last frame

		// the bytes of a frame begun, held against the server's budget
		std::shared_ptr<std::atomic<std::size_t>> budget;
		std::size_t held = 0;
		deadline_ptr frame_deadline;
		// holds count bytes in all; false when the budget has no room left
		bool hold(std::size_t count)
		{
			if (!budget || (count == held))
				return true;
			if ((count > held) && (budget->fetch_add(count - held) + (count - held) > MAX_BUFFERED_BODY_BYTES))
			{
				*budget -= count - held;
				return false;
			}
			if (count < held)
				*budget -= held - count;
			held = count;
			return true;
		}
		~Connection() override
		{
			hold(0);
			remove_queued(queued_bytes.load());
			if (registry)
			{
				std::lock_guard<std::mutex> lock(registry->mutex);
				registry->connections.erase(this);
			}
		}

		static std::size_t cost(const QueuedFrame &frame) { return frame.header->size() + frame.payload->size() + QUEUED_FRAME_COST; }
		// after the queue has shrunk: stops the drain timer and goes on reading
		static void drained(const std::shared_ptr<Connection> &connection);
		// after the queue has grown, or the connection has ended: starts the
		// drain timer past the bound, or with anything left to send
		static void watch_drain(const std::shared_ptr<Connection> &connection);
		// the drain timer's bound: an ended connection's queue must empty
		static bool must_drain(const Connection &connection)
		{
			std::size_t const queued = connection.queued_bytes.load();
			return connection.ended ? (queued != 0) : (queued > MAX_QUEUED_BYTES);
		}
	};

	struct Endpoint
	{
		std::unordered_set<std::shared_ptr<Connection>> connections;
		std::mutex connections_mutex;
		std::function<void (std::shared_ptr<Connection>)> on_open;
		std::function<void (std::shared_ptr<Connection>, std::shared_ptr<Message>)> on_message;
		std::function<void (std::shared_ptr<Connection>, int, const std::string &)> on_close;
		std::function<void (std::shared_ptr<Connection>, const std::error_code &)> on_error;
	};

	using regex_orderable = webpp::regex_orderable;

	struct Settings
	{
		std::uint16_t port = 80;
		std::size_t request_timeout = 5;   // standalone opening request; 0 no limit
		std::size_t idle_timeout = 0;      // close after this long without traffic; 0 never
		std::size_t drain_timeout = 10;    // seconds a client may leave its queue full
		std::size_t frame_timeout = 5;     // seconds a frame begun may wait for its next bytes; 0 no limit
		bool reuse_address = true;
	};

	static constexpr const char *websocket_guid = webpp::websocket_guid;

	SocketServerBase() = default;
	virtual ~SocketServerBase();
	SocketServerBase(const SocketServerBase &) = delete;
	SocketServerBase &operator=(const SocketServerBase &) = delete;

	// Standalone: listens on the loopback address and runs the context on
	// the calling thread until it is stopped. Throws std::system_error.
	virtual void start();
	virtual void accept() = 0;
	// Opens the standalone listener without running the context.
	void listen();
	// Closes the standalone listener (errors ignored), where the context
	// runs or once the thread that ran it has ended.
	void stop();

	// Answers the opening request held in the connection; the frame reader
	// goes on from read_buffer.
	void write_handshake(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer);

	// Sends one frame (callable from any thread); does nothing for a handle
	// that is not a connection of this kind.
	void send(const std::shared_ptr<webpp::Connection> &connection, std::shared_ptr<SendStream> payload,
			written_callback on_written = nullptr, std::uint8_t first_byte = 0x81);
	// Sends the close frame once; later calls send nothing. A negative status
	// sends a close frame with an empty payload.
	void send_close(const std::shared_ptr<webpp::Connection> &connection, int status, const std::string &reason = "",
			written_callback on_written = nullptr);

	// Finds or makes the endpoint of a pattern; the caller holds endpoint_mutex
	// while handshakes may run.
	Endpoint &endpoint(const std::string &pattern);

	Settings settings;
	// the bytes of frames begun on all connections (the HTTP server's body
	// budget, where the owner shares it)
	std::shared_ptr<std::atomic<std::size_t>> frames = std::make_shared<std::atomic<std::size_t>>(0);
	std::shared_ptr<queue_registry> const queues = std::make_shared<queue_registry>();
	std::map<regex_orderable, Endpoint> endpoints;
	std::mutex endpoint_mutex;
	std::shared_ptr<asio::io_context> io_context;
	std::unique_ptr<asio::ip::tcp::acceptor> acceptor;

protected:
	void read_handshake(std::shared_ptr<Connection> connection);
	// 0, or the status the opening request is refused with
	int parse_handshake(Connection &connection, std::string_view head);
	bool generate_handshake(Connection &connection, std::string &out);
	timer_ptr get_timeout_timer(const std::shared_ptr<Connection> &connection, std::size_t seconds);

private:
	void read_head(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, timer_ptr timer, std::size_t scanned);
	void read_message(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint);
	bool read_message_content(const std::shared_ptr<Connection> &connection, byte_buffer &read_buffer, const frame_head &head, Endpoint &endpoint);
	void read_more(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint);
	// reading waits until the connection's queue has drained
	void hold_reading(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, Endpoint &endpoint);
	// closes with status and reason, as the client is told
	void fail(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const char *reason);
	// and ends the connection once the close frame is out
	void fail_and_close(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const char *reason);
	void watch_frame(const std::shared_ptr<Connection> &connection, Endpoint &endpoint);
	static void stop_watching_frame(Connection &connection);
	static void shed_queues(const std::shared_ptr<queue_registry> &registry, const asio::any_io_executor &executor);
	void refuse(std::shared_ptr<Connection> connection, std::shared_ptr<byte_buffer> read_buffer, int status);
	void connection_close(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, int status, const std::string &reason);
	void connection_error(const std::shared_ptr<Connection> &connection, Endpoint &endpoint, const std::error_code &error);
	void leave(const std::shared_ptr<Connection> &connection, Endpoint &endpoint);
	void timer_idle_expired_function(std::shared_ptr<Connection> connection);
	void reset_idle_timer(const std::shared_ptr<Connection> &connection);
};

extern template class SocketServerBase<WS>;

// The server over plain TCP sockets.
class SocketServer : public SocketServerBase<WS>
{
public:
	void accept() override;

private:
	std::unique_ptr<asio::steady_timer> m_retry;
};

class ws_server : public SocketServer
{
public:
	ws_server() { settings.port = 80; }
};

} // namespace webpp

#endif // VEXO_WEBPP_SERVER_WS_H
