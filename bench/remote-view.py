#!/usr/bin/python3
"""What the remote view costs the dashboard, with a real headless Chromium watching.

  bench/remote-view.py [KELVANE] [SECONDS]

Runs `kelvane --device demo --headless --serve 127.0.0.1:0` twice for SECONDS (default 60)
after a warm-up: once with no browser, once with one Chromium showing the page (both screens,
the tables, one event a second). Reports kelvane's CPU seconds a minute (every thread: the
dialog, the serial reader, the simulated chip, the server and the remote view's worker) in
each run and their ratio, and how long after its tick each event reached the page (the page's
Date.now() against the tick's own time, one clock on one machine). Then opens 300 connections
at once and reports how long the server takes to answer again.
Only 127.0.0.1 is reached. Needs chromium, chromium-driver and python3-selenium.
"""
import os
import re
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

KELVANE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "app",
                                                               "kelvane")
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
WARM_UP = 5.0
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime of every thread


def start(folder):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    env.update(HOME=folder, XDG_CONFIG_HOME=folder + "/config", XDG_DATA_HOME=folder + "/data")
    err = open(folder + "/kelvane.err", "w")
    process = subprocess.Popen([KELVANE, "--device", "demo", "--headless", "--serve", "127.0.0.1:0"],
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err, env=env,
                               start_new_session=True)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        found = re.search(r"http://127\.0\.0\.1:([0-9]+)/", open(folder + "/kelvane.err").read())
        if found:
            return process, int(found.group(1))
        time.sleep(0.05)
    sys.exit("kelvane did not start: " + open(folder + "/kelvane.err").read())


def stop(process):
    process.send_signal(signal.SIGTERM)
    process.wait(30)


def browser():
    options = Options()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,800",
                     "--disable-background-networking", "--disable-component-update", "--no-first-run",
                     "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def measure(with_browser):
    with tempfile.TemporaryDirectory(prefix="kelvane-bench-") as folder:
        process, port = start(folder)
        driver = None
        try:
            if with_browser:
                driver = browser()
                driver.get("http://127.0.0.1:%d/" % port)
            time.sleep(WARM_UP)
            before = cpu_seconds(process.pid)
            time.sleep(SECONDS)
            used = cpu_seconds(process.pid) - before
            latencies = driver.execute_script("return window.kelvaneLatencies.slice()") if driver else []
            # The first event of a stream is the tick from before the browser connected,
            # sent as soon as it does: its age says nothing of how fast events go.
            latencies = latencies[1:]
        finally:
            if driver:
                driver.quit()
            stop(process)
    return used * 60.0 / SECONDS, latencies


def recovery():
    """Seconds from 300 connections opened at once to the next answer of /readings."""
    with tempfile.TemporaryDirectory(prefix="kelvane-bench-") as folder:
        process, port = start(folder)
        try:
            time.sleep(2)
            held = [socket.create_connection(("127.0.0.1", port)) for _ in range(300)]
            opened = time.monotonic()
            while True:
                try:
                    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
                        s.sendall(b"GET /readings HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                        if s.recv(16).startswith(b"HTTP/1.1 200"):
                            break
                except OSError:
                    pass
                time.sleep(0.05)
            took = time.monotonic() - opened
            for s in held:
                s.close()
            return took
        finally:
            stop(process)


alone, _ = measure(False)
watched, latencies = measure(True)
print("kelvane --headless --serve, demo device, %.0f s a run:" % SECONDS)
print("  no browser:       %.3f CPU-s/min" % alone)
print("  one browser:      %.3f CPU-s/min   (%.2fx)" % (watched, watched / alone if alone else float("nan")))
if latencies:
    ordered = sorted(latencies)
    print("  event after tick: median %d ms, 95th percentile %d ms, max %d ms (%d events)" %
          (statistics.median(ordered), ordered[int(0.95 * (len(ordered) - 1))], ordered[-1], len(ordered)))
print("  300 connections at once: answering again after %.2f s" % recovery())
