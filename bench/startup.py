#!/usr/bin/env python3
"""Start-up of the application: from the process's start to the first frame of the home screen,
and to a usable printer list with one printer announced.

The fake printer (build/bin/fake-printer) is started once and announced over DNS-SD on its private
bus, as the roads and tools/try-everything.sh do (this needs root; without it the printer is not
announced and the printer moments are not reached). Then orvio is started RUNS times, each time on a
fresh settings folder (a new user past the welcome screens: --skip-welcome), offscreen, with
ORVIO_MOMENTS=1, which makes it write a line "orvio-moment NAME MICROSECONDS" (CLOCK_MONOTONIC) on
its error output at each moment:
  main             the program's main function has begun (the program and its libraries loaded)
  first-frame      the window has drawn its first frame (the home screen)
  printer-listed   the printer list holds the announced printer
  printer-current  the printer is the current one, on the home screen
This program reads the same clock just before it starts orvio and prints each moment's distance
from there in milliseconds, one line per run and moment ("startup: NAME MS"), then the median of
each. orvio is ended (SIGTERM) once every moment has come, or after 60 s.

Usage: bench/startup.py [--runs N] [--orvio PROGRAM] [--display] [--frame-only]
  --orvio       the program to start (default: build/bin/orvio)
  --display     on the desktop's display instead of offscreen
  --frame-only  without an announced printer (not root): the first two moments alone
Exit 1 when a moment did not come in a run, or when the printer cannot be announced and
--frame-only is not given.
"""
import argparse
import os
import re
import selectors
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

MOMENTS = ("main", "first-frame", "printer-listed", "printer-current")
LIMIT_S = 60


def start_printer(fake_printer, folder):
    """The fake printer, announced; its process, bus address and ports."""
    printer = subprocess.Popen([fake_printer, "--name", "Bench Printer", "--output", str(folder / "job.prn")],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    found = {}
    deadline = time.monotonic() + 30
    for line in printer.stdout:
        if m := re.match(r"^snmp\s+(\d+)$", line.strip()):
            found["snmp"] = m.group(1)
        elif m := re.match(r"^ndx\s+(\d+)$", line.strip()):
            found["ndx"] = m.group(1)
        elif m := re.match(r"^try:\s+DBUS_SYSTEM_BUS_ADDRESS=(\S+)", line):
            found["bus"] = m.group(1)
        if line.startswith("try:") or time.monotonic() > deadline:
            break
    if "snmp" not in found or "ndx" not in found:
        printer.kill()
        sys.exit("startup: the fake printer did not start")
    return printer, found


def one_start(orvio, printer, display):
    """The moments of one start, in ms from just before it."""
    with tempfile.TemporaryDirectory(prefix="orvio-startup-") as home:
        env = dict(os.environ)
        for name in ("CONFIG", "DATA", "CACHE", "RUNTIME"):
            path = Path(home) / name.lower()
            path.mkdir(mode=0o700)
            env[f"XDG_{name}_HOME" if name != "RUNTIME" else "XDG_RUNTIME_DIR"] = str(path)
        env["ORVIO_MOMENTS"] = "1"
        if not display:
            env["QT_QPA_PLATFORM"] = "offscreen"
        if "bus" in printer:
            env["DBUS_SYSTEM_BUS_ADDRESS"] = printer["bus"]
        wanted = MOMENTS if "bus" in printer else MOMENTS[:2]
        arguments = [orvio, "--skip-welcome", "--snmp-port", printer["snmp"], "--ndx-port", printer["ndx"]]
        started = time.monotonic_ns()
        process = subprocess.Popen(arguments, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        moments = {}
        selector = selectors.DefaultSelector()
        selector.register(process.stderr, selectors.EVENT_READ)
        pending = b""
        deadline = time.monotonic() + LIMIT_S
        while any(m not in moments for m in wanted) and time.monotonic() < deadline:
            if not selector.select(timeout=max(0.0, deadline - time.monotonic())):
                break
            chunk = os.read(process.stderr.fileno(), 65536)
            if not chunk:
                break
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                if m := re.match(rb"^orvio-moment (\S+) (\d+)$", line):
                    moments[m.group(1).decode()] = (int(m.group(2)) * 1000 - started) / 1e6
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        return moments, wanted


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--orvio", default=str(root / "build/bin/orvio"))
    parser.add_argument("--display", action="store_true")
    parser.add_argument("--frame-only", action="store_true")
    options = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="orvio-startup-printer-") as folder:
        printer_process, printer = start_printer(str(root / "build/bin/fake-printer"), Path(folder))
        if "bus" not in printer:
            if not options.frame_only:
                printer_process.kill()
                sys.exit("startup: the printer is not announced (announcing needs root); "
                         "--frame-only measures the first frame alone")
            print("startup: the printer is not announced: no printer moments", file=sys.stderr)
        try:
            figures = {m: [] for m in MOMENTS}
            missing = False
            for _ in range(options.runs):
                moments, wanted = one_start(options.orvio, printer, options.display)
                for name in wanted:
                    if name in moments:
                        figures[name].append(moments[name])
                        print(f"startup: {name} {moments[name]:.0f} ms", flush=True)
                    else:
                        print(f"startup: {name} did not come within {LIMIT_S} s", flush=True)
                        missing = True
            for name, values in figures.items():
                if values:
                    print(f"startup: median {name} {statistics.median(values):.0f} ms ({len(values)} runs)")
        finally:
            printer_process.terminate()
            printer_process.wait()
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
