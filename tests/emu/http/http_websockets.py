#!/usr/bin/python3
"""A WebSocket client library against the HTTP manager: "/" sends
"update_machine" once and answers nothing; a page of another host is
refused; "/echo" returns text and binary
messages; a ping's payload comes back; a close 1000 is echoed."""
import asyncio
import sys

import websockets


async def main(port):
    base = f"ws://127.0.0.1:{port}"
    async with websockets.connect(base + "/") as ws:
        assert await asyncio.wait_for(ws.recv(), 10) == "update_machine"
        await ws.send("hello?")
        try:
            extra = await asyncio.wait_for(ws.recv(), 0.3)
            raise AssertionError(f"unexpected {extra!r}")
        except asyncio.TimeoutError:
            pass
    try:
        async with websockets.connect(base + "/", origin="http://example.com"):
            raise AssertionError("a page of another host opened a socket")
    except websockets.exceptions.InvalidHandshake as refused:
        assert "403" in str(refused), refused
    async with websockets.connect(base + "/echo", max_size=None) as ws:
        await ws.send("text")
        assert await asyncio.wait_for(ws.recv(), 10) == "text"
        blob = bytes(i * 13 & 0xFF for i in range(70 * 1000))
        await ws.send(blob)
        assert await asyncio.wait_for(ws.recv(), 10) == blob
        pong = await ws.ping(b"abc")
        await asyncio.wait_for(pong, 10)
        await ws.close(1000)
        assert ws.close_code == 1000, ws.close_code
    print("ok")


asyncio.run(main(int(sys.argv[1])))
