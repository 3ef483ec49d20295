// The HTTP server the machine manager owns: handlers by path, which the
// running machine registers and clears. Requests are not served over the
// network yet; handle() answers one as the server thread will.
#ifndef VEXO_EMU_HTTP_H
#define VEXO_EMU_HTTP_H

#include "coretypes.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class http_manager
{
public:
	struct http_request
	{
		std::string method = "GET";
	};

	class http_response
	{
	public:
		void set_status(int status) { m_status = status; }
		void set_content_type(std::string type) { m_content_type = std::move(type); }
		void set_body(std::string body) { m_body = std::move(body); }

		int status() const { return m_status; }
		const std::string &content_type() const { return m_content_type; }
		const std::string &body() const { return m_body; }

	private:
		int m_status = 0;
		std::string m_content_type;
		std::string m_body;
	};

	using http_request_ptr = std::shared_ptr<http_request>;
	using http_response_ptr = std::shared_ptr<http_response>;
	using http_handler = std::function<void (http_request_ptr, http_response_ptr)>;

	// an inactive server serves nothing and keeps no handlers
	http_manager(bool active, u16 port, const char *root) : m_active(active), m_port(port), m_root(root ? root : "") { }
	http_manager(const http_manager &) = delete;
	http_manager &operator=(const http_manager &) = delete;

	bool active() const { return m_active; }
	u16 port() const { return m_port; }
	const std::string &root() const { return m_root; }

	void clear()
	{
		if (!m_active)
			return;
		std::lock_guard<std::mutex> lock(m_mutex);
		m_handlers.clear();
	}

	void add_http_handler(const std::string &path, http_handler handler)
	{
		if (!m_active)
			return;
		std::lock_guard<std::mutex> lock(m_mutex);
		m_handlers[path] = std::move(handler);
	}

	// calls the handler of the path; false when none is registered
	bool handle(const std::string &path, http_request_ptr request, http_response_ptr response)
	{
		http_handler handler;
		{
			std::lock_guard<std::mutex> lock(m_mutex);
			auto const found = m_handlers.find(path);
			if (found == m_handlers.end())
				return false;
			handler = found->second;
		}
		handler(std::move(request), std::move(response));
		return true;
	}

private:
	const bool m_active;
	const u16 m_port;
	const std::string m_root;
	std::mutex m_mutex;
	std::map<std::string, http_handler> m_handlers;
};

#endif // VEXO_EMU_HTTP_H
