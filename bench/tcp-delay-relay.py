#!/usr/bin/env python3
"""A TCP relay on loopback that holds every chunk for a while in each direction, so that each
round trip over it takes twice the delay longer, as on a distant network.

    tcp-delay-relay.py TARGET_PORT [DELAY_MS]

Listens on a free port of 127.0.0.1, prints it on a line of its own once it listens, and relays
each connection to 127.0.0.1:TARGET_PORT. Each chunk read from one side is written to the other
DELAY_MS (default 10) after it was read, in order: a delay, not a slower link. Runs until killed.
"""
import asyncio
import sys


async def delay_line(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await queue.get()
            if data is None:
                break
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            writer.write(data)
            await writer.drain()
        # The other side's end of sending, passed on once what came before it has gone.
        if writer.can_write_eof():
            writer.write_eof()

    sender = asyncio.create_task(deliver())
    try:
        while data := await reader.read(256 * 1024):
            queue.put_nowait((loop.time() + delay, data))
    except ConnectionError:
        pass
    queue.put_nowait((0, None))
    try:
        await sender
    except ConnectionError:
        pass


async def relay(target_port, delay, client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.close()
        return
    await asyncio.gather(
        delay_line(client_reader, server_writer, delay),
        delay_line(server_reader, client_writer, delay),
        return_exceptions=True,
    )
    for writer in (client_writer, server_writer):
        writer.close()


async def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    target_port = int(sys.argv[1])
    delay = (float(sys.argv[2]) if len(sys.argv) == 3 else 10.0) / 1000.0
    server = await asyncio.start_server(
        lambda r, w: relay(target_port, delay, r, w), "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass
