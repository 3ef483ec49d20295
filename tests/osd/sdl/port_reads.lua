-- The window runs' view of the game's own inputs: each frame, the values the
-- player and system ports read, written whole to "ports.txt" in the current
-- folder as "FRAME P1 P2 SYSTEM" (hexadecimal; every bit high when nothing
-- is pressed, the ports being active low).
local frame = 0
emu.register_periodic(function ()
	local machine = manager:machine()
	if not machine then
		return
	end
	frame = frame + 1
	local ports = machine:ioport().ports
	local line = string.format("%d %02x %02x %02x\n", frame, ports[":P1"]:read(), ports[":P2"]:read(), ports[":SYSTEM"]:read())
	local file = io.open("ports.new", "w")
	file:write(line)
	file:close()
	os.rename("ports.new", "ports.txt")
end)
