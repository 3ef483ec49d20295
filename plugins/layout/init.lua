-- The script text of an artwork layout is data: it runs only in the
-- sandbox, with its own environment, and its failures are reported.
local exports = {
	name = "layout",
	version = "0.0.1",
	description = "Runs the script text of artwork layouts in the sandbox",
	license = "BSD-3-Clause",
	author = { name = "Vexo developers" } }

local layout = exports

function layout.startplugin()
	local sandbox = require("sandbox")
	emu.register_callback(function (text)
		if type(text) ~= "string" then
			return nil
		end
		local results = table.pack(sandbox.run(text, "=layout script"))
		if not results[1] then
			emu.print_error("layout script: " .. tostring(results[2]))
		end
		return results[1]
	end, "layout")
end

return exports
