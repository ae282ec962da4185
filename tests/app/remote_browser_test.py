#!/usr/bin/python3
"""The remote view in a real browser: Debian's Chromium, headless, driven by chromedriver.

  remote_browser_test.py KELVANE SIMCHIP REFERENCE_DIR CASE
  CASE: live       the page shows both screens, they change while the demo device moves,
                   "No update" shows within 5 s of kelvane stopping (SIGSTOP) and goes
                   after SIGCONT
        reference  the page at 390x844 and 1280x800 against the reference images, over a
                   fixed replay (KELVANE_UPDATE_REFERENCES=1 rewrites them)

Only 127.0.0.1 is ever reached. Exit 77: what is needed is not installed (skipped).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("python3-selenium is not installed")
    sys.exit(77)

SKIP = 77
KELVANE, SIMCHIP, REFERENCES, CASE = sys.argv[1:5]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def wait_for(what, condition, timeout=60.0, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    fail("timed out waiting for " + what)


class Kelvane:
    def __init__(self, folder, args):
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "GPSD_UNITS"):
            env.pop(name, None)
        env["HOME"] = folder
        env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
        env["XDG_DATA_HOME"] = os.path.join(folder, "data")
        self.err_path = os.path.join(folder, "kelvane.err")
        self.err = open(self.err_path, "w")
        self.process = subprocess.Popen([KELVANE, "--headless", "--serve", "127.0.0.1:0"] + args,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=self.err,
                                        env=env, start_new_session=True)

        def port():
            if self.process.poll() is not None:
                fail("kelvane ended: " + open(self.err_path).read())
            found = re.search(r"http://127\.0\.0\.1:([0-9]+)/", open(self.err_path).read())
            return found and int(found.group(1))
        self.port = wait_for("kelvane to say where it serves", port)

    def end(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGCONT)
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(30)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.err.close()


def browser(width, height):
    chromium = shutil.which("chromium")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        print("chromium and chromium-driver are not installed")
        sys.exit(SKIP)
    options = Options()
    options.binary_location = chromium
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=%d,%d" % (width, height),
                     "--force-device-scale-factor=1", "--hide-scrollbars", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-default-apps", "--metrics-recording-only", "--no-pings",
                     "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                     "--font-render-hinting=none"):
        options.add_argument(argument)
    session = webdriver.Chrome(service=Service(driver), options=options)
    # The viewport itself at that size (a headless window has a minimum width of its own).
    session.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < height})
    return session


def shown(driver, name):
    """The frame the canvas of that screen shows, when it shows one and is on the page."""
    return driver.execute_script(
        "const c = document.getElementById(arguments[0]); const b = c.parentElement;"
        "return c.dataset.frame && getComputedStyle(b).display !== 'none' && "
        "b.getBoundingClientRect().width > 0 ? c.dataset.frame : null;", name)


def live():
    with tempfile.TemporaryDirectory(prefix="kelvane-browser-") as folder:
        kelvane = Kelvane(folder, ["--device", "demo"])
        driver = browser(1280, 800)
        try:
            driver.get("http://127.0.0.1:%d/" % kelvane.port)
            first = wait_for("both screens on a wide page",
                             lambda: shown(driver, "detail") and shown(driver, "satellite") and shown(driver, "detail"))
            wait_for("the Detail View to change as the device moves",
                     lambda: (shown(driver, "detail") or first) != first)
            state = driver.find_element("id", "state").text
            if not state.startswith("Fix") and "fix" not in state.lower():
                fail("the state line says " + repr(state))
            rows = driver.execute_script("return document.querySelectorAll('#sats tbody tr').length")
            if rows < 4:
                fail("the satellite table has %d rows" % rows)

            os.kill(kelvane.process.pid, signal.SIGSTOP)
            stopped = time.monotonic()
            text = wait_for("the page to say no update came",
                            lambda: driver.execute_script(
                                "return document.getElementById('screens').classList.contains('stale') ? "
                                "document.getElementById('stale').textContent : null"), timeout=30)
            waited = time.monotonic() - stopped
            if not re.fullmatch(r"No update for [0-9]+ s", text):
                fail("the notice says " + repr(text))
            print("'No update' showed %.1f s after SIGSTOP" % waited)
            if waited > 5.0:
                fail("'No update' took %.1f s" % waited)
            wait_for("the count to go on", lambda: driver.execute_script(
                "return document.getElementById('stale').textContent") != text, timeout=30)

            os.kill(kelvane.process.pid, signal.SIGCONT)
            wait_for("the page to recover", lambda: not driver.execute_script(
                "return document.getElementById('screens').classList.contains('stale')"), timeout=60)
            before = shown(driver, "detail")
            wait_for("the screens to move again", lambda: (shown(driver, "detail") or before) != before)
        finally:
            driver.quit()
            kelvane.end()
    print("live: passed")


def compare(shot, reference):
    """Fraction of pixels that differ by more than a little in any channel."""
    from PIL import Image, ImageChops
    a = Image.open(shot).convert("RGB")
    b = Image.open(reference).convert("RGB")
    if a.size != b.size:
        return 1.0
    difference = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v > 48 else 0)
    histogram = difference.histogram()
    return histogram[255] / float(a.size[0] * a.size[1])


def reference():
    try:
        import PIL  # noqa: F401
    except ImportError:
        print("python3-pil is not installed")
        sys.exit(SKIP)
    update = os.environ.get("KELVANE_UPDATE_REFERENCES") == "1"
    with tempfile.TemporaryDirectory(prefix="kelvane-browser-") as folder:
        recording = os.path.join(folder, "drive.nmea")
        subprocess.run([SIMCHIP, "--record", recording, "--epochs", "3", "--start", "1700000000", "--seed", "7"],
                       check=True, stdout=subprocess.DEVNULL)
        # At the end of the replay the screens keep its last values: a page that stays still.
        kelvane = Kelvane(folder, ["--replay", recording])
        try:
            for width, height in ((390, 844), (1280, 800)):
                driver = browser(width, height)
                try:
                    driver.get("http://127.0.0.1:%d/" % kelvane.port)
                    wait_for("the screens", lambda: shown(driver, "detail"))
                    # Settled: the source said it went quiet, and the screens show that.
                    wait_for("the replay's end to show", lambda: driver.execute_script(
                        "return /data/i.test(document.getElementById('state').textContent)"), timeout=60)
                    time.sleep(2.0)
                    wait_for("the screens", lambda: shown(driver, "detail"))
                    name = "remote_page_%dx%d.png" % (width, height)
                    shot = os.path.join(folder, name)
                    driver.save_screenshot(shot)
                    target = os.path.join(REFERENCES, name)
                    if update or not os.path.exists(target):
                        shutil.copyfile(shot, target)
                        print("wrote " + target)
                        continue
                    differing = compare(shot, target)
                    print("%s: %.2f%% of the pixels differ" % (name, 100 * differing))
                    # The readings table's fix age moves on; the rest must stay as it was.
                    if differing > 0.02:
                        kept = os.path.join(tempfile.gettempdir(), "kelvane-" + name)
                        shutil.copyfile(shot, kept)
                        fail("%s differs from its reference in %.2f%% of its pixels (the shot: %s)" %
                             (name, 100 * differing, kept))
                finally:
                    driver.quit()
        finally:
            kelvane.end()
    print("reference: passed")


if CASE == "live":
    live()
elif CASE == "reference":
    reference()
else:
    fail("unknown case " + CASE)
