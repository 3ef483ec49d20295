// The machine's JSON description: the empty system's body, escaping checked
// against jq, and the "/api/machine" handler's methods and absence.
#include "emu_test_support.h"

#include "emupal.h"
#include "http.h"
#include "machdesc.h"

#include "test_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Compares the text from machine_description_json and the answers of the HTTP handler with fixed
// strings. The first two tests pass a root device to the function directly and, where jq is
// installed, send the same text through the shell so that a second JSON reader has to agree. The
// fixture's tests reach the text through http_manager::handle, with request and response objects
// they make themselves. They depend on serve(), which sets the option, starts the server and
// exports the handlers, in that order.
extern const game_driver driver____empty;

using emu_test::mini_machine;

namespace {

constexpr int COMMAND_LINE_PRIORITY = 151;

// what jq makes of the text, compacted, or "" when it is no JSON
std::string jq_compact(const std::string &json)
{
	// The text is an argument to '%s' and not the format itself, so its backslashes and percent
	// signs reach jq unchanged.
	vexo_test::command_result const result = vexo_test::run("printf '%s' " + vexo_test::quote(json) + " | jq -c .");
	if (!result.ok())
		return std::string();
	std::string out = result.output;
	while (!out.empty() && out.back() == '\n')
		out.pop_back();
	return out;
}

TEST(MachineDescription, EmptySystem)
{
	emu_options options;
	machine_config config(driver____empty, options);
	std::string const body = machine_description_json("___empty", config.root_device());
	EXPECT_EQ(body, "{\"name\":\"___empty\",\"devices\":[\":\",\":screen\"]}");
	if (vexo_test::have_command("jq"))
	{
		// jq prints the value anew, so equality also shows that the body is already compact.
		EXPECT_EQ(jq_compact(body), body);
	}
}

TEST(MachineDescription, EscapesWhatJsonNeeds)
{
	mini_machine m([] (machine_config &config, device_t &)
	{
		config.device_add("quo\"te", PALETTE, 0);
		config.device_add("back\\slash", PALETTE, 0);
	});
	// The \x01 escape ends at the m, which is no hex digit, so the name is the byte 1, "me" and a
	// tab.
	std::string const body = machine_description_json("na\x01me\t", m.root());
	EXPECT_EQ(body, "{\"name\":\"na\\u0001me\\t\",\"devices\":[\":\",\":quo\\\"te\",\":back\\\\slash\"]}");
	if (!vexo_test::have_command("jq"))
		GTEST_SKIP() << "jq is not installed";
	EXPECT_EQ(jq_compact(body), body);
	EXPECT_EQ(vexo_test::run_command("printf '%s' " + vexo_test::quote(body) + " | jq -r '.devices[1], .devices[2]'"), ":quo\"te\n:back\\slash\n");
}

class HttpDescriptionTest : public testing::Test
{
protected:
	// m_manager is built from m_mini's options and m_osd, so it has to stay declared after both.
	HttpDescriptionTest() : m_mini([] (machine_config &, device_t &) { }), m_manager(m_mini.options(), m_osd) { }

	http_manager *serve(const char *http)
	{
		m_mini.options().set_value(OPTION_HTTP, http, COMMAND_LINE_PRIORITY);
		m_manager.start_http_server();
		m_mini.machine(m_manager).export_http_api();
		return m_manager.http();
	}

	mini_machine m_mini;
	emu_test::null_osd m_osd;
	machine_manager m_manager;
};

TEST_F(HttpDescriptionTest, AnswersGetAndHeadOnly)
{
	http_manager *const http = serve("1");
	struct method_case { const char *method; int status; bool body; };
	method_case const cases[] = {
		{ "GET", 200, true }, { "HEAD", 200, true }, { "POST", 405, false }, { "PUT", 405, false }, { "DELETE", 405, false },
	};
	for (method_case const &c : cases)
	{
		SCOPED_TRACE(c.method);
		auto request = std::make_shared<http_manager::http_request>();
		request->method = c.method;
		auto response = std::make_shared<http_manager::http_response>();
		// A refused method still counts as handled: handle() returns true and the 405 is found in
		// the response.
		ASSERT_TRUE(http->handle("/api/machine", request, response));
		EXPECT_EQ(response->status(), c.status);
		if (c.body)
		{
			EXPECT_EQ(response->content_type(), "application/json");
			EXPECT_EQ(response->body(), "{\"name\":\"testsys\",\"devices\":[\":\"]}");
		}
		else
		{
			EXPECT_EQ(response->body().find("testsys"), std::string::npos);
		}
	}
}

TEST_F(HttpDescriptionTest, NothingWithTheServerOff)
{
	http_manager *const http = serve("0");
	// The manager exists even with the option at "0"; it is handle() returning false that shows
	// nothing answers the path.
	ASSERT_NE(http, nullptr);
	auto response = std::make_shared<http_manager::http_response>();
	EXPECT_FALSE(http->handle("/api/machine", std::make_shared<http_manager::http_request>(), response));
}

} // anonymous namespace
