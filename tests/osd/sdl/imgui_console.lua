-- The ImGui window test's view of the debugger, run from a boot.lua: at
-- every pass of the debugger's loop and every frame, while something has
-- changed, the file $VEXO_IMGUI_CONSOLE is rewritten whole with "stopped N"
-- (passes stopped in a row, at most 3), "pc X" (the main CPU's), "shift N"
-- (how often the program has polled the left Shift key going down or up:
-- odd while it is held, so 1 once the window has the keyboard) and then
-- every line of the debugger console. A poll moves what has been typed
-- into the UI's queue, which the first pass of a stop empties: the test
-- types only once a stop has had its third pass.
local out = os.getenv("VEXO_IMGUI_CONSOLE")
if not out then
	return
end
local stopped, shift, last = 0, 0, nil
emu.register_periodic(function ()
	local machine = manager:machine()
	if not machine then
		return
	end
	local debugger = machine:debugger()
	if not debugger then
		return
	end
	stopped = (debugger.execution_state == "stop") and math.min(stopped + 1, 3) or 0
	local input = machine:input()
	if input:code_pressed(input:code_from_token("KEYCODE_LSHIFT")) ~= (shift % 2 == 1) then
		shift = shift + 1
	end
	local cpu = machine.devices[":maincpu"]
	local pc = cpu and (cpu.state["pc"] or cpu.state["PC"])
	local text = string.format("stopped %d\npc %x\nshift %d\n", stopped, pc and pc.value or 0, shift)
	local log = debugger.consolelog
	for i = 1, #log do
		local line = log[i]
		if line then
			text = text .. line .. "\n"
		end
	end
	if text == last then
		return
	end
	last = text
	-- written whole, then renamed, so that the test never reads half of it
	local file = io.open(out .. ".new", "w")
	file:write(text)
	file:close()
	os.rename(out .. ".new", out)
end)
