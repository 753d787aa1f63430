#!/usr/bin/env python3
"""A relay between the till and the back-end simulator that loses answers.

    answer-drop-relay.py LISTEN_PORT UPSTREAM_PORT [--drop PATH]... [--hold PATH]...
                         [--delay PATH=SECONDS]... [--idle-close SECONDS]
                         [--close-as-sent SECONDS]

Listens on 127.0.0.1:LISTEN_PORT and forwards every HTTP/1.1 request to
127.0.0.1:UPSTREAM_PORT. The first request to each PATH given with --drop
(the path without its query, e.g. /sale/member/vipRecharge/recharge) is
forwarded and its whole answer read, so the back end has done the work; then
the till's connection is closed without a byte of that answer, as when a
relay or the network fails between the work and the answer. Every later
request to that path goes through. Every request to a PATH given with --hold
is read and never forwarded: the back end never sees it, and the till's
connection stays open without an answer until the till closes it (a relay
that hangs before the back end). The answer to every request to a PATH
given with --delay is read whole and sent only after SECONDS (a slow back
end, for leaving a look-up and seeing where its answer lands). With
--idle-close, a connection of the till on which no request starts within
SECONDS of its last answer (or of its opening) is closed, as a web server or
a load balancer in front of a back end closes an idle kept connection; a
request the till sends at that moment meets the close. With
--close-as-sent, that moment is met every time: a request that starts on a
kept connection idle at least SECONDS since its last answer is not read and
its connection is closed (the back end's close and the till's request
crossed on the way), logged as "CLOSED AS SENT"; the back end never sees
it. Each request is logged on stdout, after the time in seconds, as
"<method> <path> -> <status>", "-> DROPPED" or "-> HELD", each idle close as "idle close".

Only for trying the till on this machine: it speaks plain HTTP on the
loopback and reads bodies by Content-Length or chunks.
"""
import argparse
import select
import socket
import sys
import threading
import time

lock = threading.Lock()


def log(text):
    with lock:
        print(f"{time.time():.3f} {text}", flush=True)


def read_head(sock, buf):
    """Reads up to the blank line; returns (head bytes, rest) or (None, buf) at EOF."""
    while b"\r\n\r\n" not in buf:
        chunk = sock.recv(65536)
        if not chunk:
            return None, buf
        buf += chunk
    head, rest = buf.split(b"\r\n\r\n", 1)
    return head + b"\r\n\r\n", rest


def header(head, name):
    for line in head.split(b"\r\n")[1:]:
        key, _, value = line.partition(b":")
        if key.strip().lower() == name:
            return value.strip()
    return None


def read_exact(sock, buf, n):
    while len(buf) < n:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed inside a body")
        buf += chunk
    return buf[:n], buf[n:]


def read_chunked(sock, buf):
    out = b""
    while True:
        while b"\r\n" not in buf:
            chunk = sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed inside a chunked body")
            buf += chunk
        line, buf = buf.split(b"\r\n", 1)
        out += line + b"\r\n"
        size = int(line.split(b";")[0], 16)
        if size == 0:
            # Trailers up to the blank line.
            while not buf.startswith(b"\r\n") and b"\r\n\r\n" not in buf:
                chunk = sock.recv(65536)
                if not chunk:
                    raise ConnectionError("closed inside trailers")
                buf += chunk
            if buf.startswith(b"\r\n"):
                return out + b"\r\n", buf[2:]
            trailers, buf = buf.split(b"\r\n\r\n", 1)
            return out + trailers + b"\r\n\r\n", buf
        data, buf = read_exact(sock, buf, size + 2)
        out += data


def read_message(sock, buf, is_answer, method=b""):
    head, buf = read_head(sock, buf)
    if head is None:
        return None, buf
    if is_answer and (method == b"HEAD" or head.split(b" ")[1][:1] in (b"1",) or head.split(b" ")[1] in (b"204", b"304")):
        return head, buf
    if (header(head, b"transfer-encoding") or b"").lower() == b"chunked":
        body, buf = read_chunked(sock, buf)
        return head + body, buf
    length = header(head, b"content-length")
    if length is not None:
        body, buf = read_exact(sock, buf, int(length))
        return head + body, buf
    if is_answer:
        # No length: the answer runs to the close.
        body = buf
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            body += chunk
        return head + body, b""
    return head, buf


def serve(client, upstream_port, drops, holds, delays, idle_close, close_as_sent):
    upstream = None
    buf = b""
    answered_at = None
    try:
        while True:
            if idle_close is not None and not buf:
                ready, _, _ = select.select([client], [], [], idle_close)
                if not ready:
                    log(f"idle close after {idle_close} s")
                    return
            if close_as_sent is not None and not buf and answered_at is not None:
                select.select([client], [], [])
                idle = time.time() - answered_at
                if idle >= close_as_sent:
                    peeked = client.recv(65536, socket.MSG_PEEK)
                    if peeked:
                        first = peeked.split(b"\r\n", 1)[0].decode("latin-1")
                        log(f"{first} -> CLOSED AS SENT (idle {idle:.3f} s)")
                    return
            request, buf = read_message(client, buf, False)
            if request is None:
                return
            line = request.split(b"\r\n", 1)[0].decode("latin-1")
            method, target = line.split(" ")[0], line.split(" ")[1]
            path = target.split("?", 1)[0]
            if path in holds:
                log(f"{method} {path} -> HELD")
                # Nothing goes on and nothing comes back; whatever the till
                # sends more is read and dropped until it hangs up.
                while client.recv(65536):
                    pass
                log(f"{method} {path} -> the till hung up")
                return
            # A connection of its own per request: the back end may close an
            # idle one sooner than the till does.
            upstream = socket.create_connection(("127.0.0.1", upstream_port))
            upstream.sendall(request)
            answer, _ = read_message(upstream, b"", True, method.encode())
            upstream.close()
            upstream = None
            if answer is None:
                log(f"{method} {path} -> upstream closed")
                return
            status = answer.split(b" ", 2)[1].decode("latin-1")
            with lock:
                drop = path in drops
                if drop:
                    drops.discard(path)
            if drop:
                log(f"{method} {path} -> DROPPED (upstream answered {status})")
                client.shutdown(socket.SHUT_RDWR)
                return
            if path in delays:
                log(f"{method} {path} -> {status}, answered after {delays[path]} s")
                time.sleep(delays[path])
            else:
                log(f"{method} {path} -> {status}")
            client.sendall(answer)
            answered_at = time.time()
            if (header(answer, b"connection") or b"").lower() == b"close":
                return
    except (ConnectionError, OSError) as e:
        log(f"connection ended: {e}")
    finally:
        client.close()
        if upstream is not None:
            upstream.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("listen_port", type=int)
    parser.add_argument("upstream_port", type=int)
    parser.add_argument("--drop", action="append", default=[], metavar="PATH",
                        help="the first request to this path gets no answer")
    parser.add_argument("--hold", action="append", default=[], metavar="PATH",
                        help="requests to this path never reach the back end and get no answer")
    parser.add_argument("--delay", action="append", default=[], metavar="PATH=SECONDS",
                        help="the answer to every request to this path is held that long, then sent")
    parser.add_argument("--idle-close", type=float, default=None, metavar="SECONDS",
                        help="a kept connection idle that long after its last answer is closed")
    parser.add_argument("--close-as-sent", type=float, default=None, metavar="SECONDS",
                        help="a request on a kept connection idle that long meets its close")
    args = parser.parse_args()
    delays = {}
    for item in args.delay:
        path, _, seconds = item.rpartition("=")
        if not path:
            parser.error(f"--delay wants PATH=SECONDS, not {item!r}")
        delays[path] = float(seconds)
    drops = set(args.drop)
    holds = frozenset(args.hold)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.listen_port))
    server.listen(64)
    log(f"relay 127.0.0.1:{args.listen_port} -> 127.0.0.1:{args.upstream_port}, dropping once: {sorted(drops)}, "
        f"holding: {sorted(holds)}, delaying: {delays}, idle close: {args.idle_close}, "
        f"close as sent: {args.close_as_sent}")
    while True:
        client, _ = server.accept()
        threading.Thread(target=serve, args=(client, args.upstream_port, drops, holds, delays, args.idle_close,
                                                 args.close_as_sent), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
