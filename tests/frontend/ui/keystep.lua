-- The window tests' key lockstep, run from a boot.lua. While the file
-- "hold" exists in the folder $VEXO_KEYSTEP, each frame, after the host's
-- input poll and before the UI samples it, writes "FRAME PRESSED" to
-- "parked" (PRESSED 1 when the input code named in "hold" is down) and
-- waits for a line on the FIFO "step". A key pressed while the program is
-- parked and let go at the next park is seen by exactly one sample, however
-- slow the frames are: never missed, never auto-repeated.
local dir = os.getenv("VEXO_KEYSTEP")
if not dir then
	return
end
local frame = 0
emu.register_periodic(function ()
	frame = frame + 1
	local hold = io.open(dir .. "/hold", "r")
	if not hold then
		return
	end
	local token = hold:read("l") or ""
	hold:close()
	local pressed = 0
	local machine = manager:machine()
	if machine and token ~= "" then
		local input = machine:input()
		if input:code_pressed(input:code_from_token(token)) then
			pressed = 1
		end
	end
	-- written whole, then renamed, so that the test never reads half a line
	local parked = io.open(dir .. "/parked.new", "w")
	parked:write(frame .. " " .. pressed .. "\n")
	parked:close()
	os.rename(dir .. "/parked.new", dir .. "/parked")
	-- the program's own opens never wait on a FIFO: a reader in a shell of
	-- its own holds the frame until the test writes its line
	local step = io.popen("head -n 1 '" .. dir .. "/step'")
	if step then
		step:read("a")
		step:close()
	end
end)
