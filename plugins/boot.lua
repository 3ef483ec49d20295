-- Starts the plugins the user enabled: each is the module "init.lua" of its
-- folder, whose startplugin registers what it does. A plugin that fails to
-- load or start is reported and the others still start.
local enabled = {}
local folders = {}
for name, plugin in pairs(manager:plugins()) do
	if plugin.start and plugin.type ~= "library" then
		enabled[#enabled + 1] = plugin
	end
	-- a plugin finds its own modules, and the libraries, as name.module
	local parent = plugin.directory:match("^(.*)[/\\][^/\\]+[/\\]?$")
	if parent and not folders[parent] then
		folders[parent] = true
		package.path = parent .. "/?.lua;" .. parent .. "/?/init.lua;" .. package.path
	end
end
table.sort(enabled, function (a, b) return a.name < b.name end)

-- an error's text, made under protection: its own __tostring may fail too
local function error_text(value)
	local made, text = pcall(tostring, value)
	if made and type(text) == "string" then
		return text
	end
	return "(an error value of type " .. type(value) .. " that cannot be shown)"
end

for _, plugin in ipairs(enabled) do
	local loaded, module = pcall(dofile, plugin.directory .. "/init.lua")
	if not loaded then
		emu.print_error("error loading plugin " .. plugin.name .. ": " .. error_text(module))
	elseif type(module) ~= "table" or type(module.startplugin) ~= "function" then
		emu.print_error("plugin " .. plugin.name .. " has no startplugin")
	else
		package.loaded[plugin.name] = module
		local started, message = pcall(module.startplugin)
		if not started then
			emu.print_error("error starting plugin " .. plugin.name .. ": " .. error_text(message))
		end
	end
end
