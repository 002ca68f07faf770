#!/usr/bin/env python3
"""Checks hexcheck-web.html in headless Chromium against the native hexcheck.

Every case runs the same listing through the native program in a fresh
folder and through the page, opened from disk as a person would, and
compares the saved report byte for byte, the failure's message and the bell.

usage: page_test.py --page HTML --hexcheck PROGRAM --example ASM.txt [unittest args]
Chromium and ChromeDriver are found on the PATH, or named by HEXCHECK_CHROMIUM
and HEXCHECK_CHROMEDRIVER.
"""

import argparse
import base64
import http.server
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None


def find_program(setting, names):
    path = os.environ.get(setting) or next(filter(None, map(shutil.which, names)), None)
    if not path:
        # A failure, not a skip: without the browser the page would go untested unseen.
        raise RuntimeError(f"no {names[0]} on the PATH (or in {setting})")
    return path


def start_browser(downloads, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program(
        "HEXCHECK_CHROMIUM", ["chromium", "chromium-browser", "google-chrome"])
    for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1100,900"]:
        options.add_argument(flag)
    # Chromium will not start as root inside its sandbox; people who use the page are not root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    service = Service(executable_path=find_program("HEXCHECK_CHROMEDRIVER", ["chromedriver"]))
    driver = webdriver.Chrome(service=service, options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


def run_native(listing):
    """What the native hexcheck makes of `listing`: status, stdout, stderr, report."""
    with tempfile.TemporaryDirectory() as folder:
        pathlib.Path(folder, "ASM.txt").write_bytes(listing)
        done = subprocess.run([ARGS.hexcheck], cwd=folder, capture_output=True, check=False)
        # A listing refused before the report is opened (saved as UTF-16) leaves none.
        result = pathlib.Path(folder, "result.txt")
        report = result.read_bytes() if result.exists() else b""
    return done.returncode, done.stdout, done.stderr.decode("latin-1"), report


# Counts the beeps: each is one oscillator of the page's Web Audio.
COUNT_BEEPS = """
window.beeps = 0;
const original = AudioContext.prototype.createOscillator;
AudioContext.prototype.createOscillator = function () {
  window.beeps++;
  return original.call(this);
};
"""


class PageTest(unittest.TestCase):
    """A browser with the page open from disk, and a folder for its downloads."""

    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="hexcheck-web-"))
        self.downloads = self.folder / "downloads"
        self.downloads.mkdir()
        self.files = 0
        self.driver = start_browser(self.downloads, self.folder / "profile")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.addCleanup(self.driver.quit)
        # Opened as a person would after saving it: one file, alone in a folder.
        page = shutil.copy(ARGS.page, self.folder / "hexcheck-web.html")
        self.driver.get(pathlib.Path(page).resolve().as_uri())
        self.driver.execute_script(COUNT_BEEPS)
        self.driver.get_log("performance")  # from here on, every request is one too many
        self.expect_console_errors = False

    def tearDown(self):
        self.assertEqual(self.requests(), [], "the page made requests after it loaded")
        if not self.expect_console_errors:
            errors = [e["message"] for e in self.driver.get_log("browser")
                      if e["level"] == "SEVERE"]
            self.assertEqual(errors, [], "the page logged errors")

    def requests(self):
        """The URLs the page asked for since the last call, but those its policy refused."""
        sent, refused = {}, set()
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            params = message["params"]
            if message["method"] == "Network.requestWillBeSent":
                sent[params["requestId"]] = params["request"]["url"]
            elif message["method"] == "Network.loadingFailed" and params.get("blockedReason") == "csp":
                refused.add(params["requestId"])
        # The page's own blob: URLs (its worker, a saved report) stay inside it.
        return [url for id, url in sent.items()
                if id not in refused and not url.startswith(("blob:", "data:"))]

    def element(self, id):
        return self.driver.find_element(By.ID, id)

    def text(self, id):
        return self.element(id).get_property("textContent")

    def wait_for_run(self, start, timeout=20):
        """Starts a run with `start` and waits until the page shows its outcome."""
        self.driver.execute_script(
            "window.beeps = 0; document.getElementById('status').textContent = ''")
        start()
        WebDriverWait(self.driver, timeout, poll_frequency=0.05).until(
            lambda _: self.text("status") and not self.text("status").startswith("Checking"))

    def check_file(self, listing, timeout=20):
        # A folder for each file: the button takes a new file only where its path changes.
        self.files += 1
        path = self.folder / f"file-{self.files}" / "ASM.txt"
        path.parent.mkdir()
        path.write_bytes(listing)
        self.wait_for_run(lambda: self.element("listing-file").send_keys(str(path)), timeout)

    def check_text(self, text):
        box = self.element("listing-text")
        box.clear()
        box.send_keys(text)
        self.wait_for_run(self.element("check-text").click)

    def save(self, timeout=60):
        """Clicks "Save result.txt" and returns the bytes of the file saved."""
        for old in self.downloads.iterdir():
            old.unlink()
        self.element("save").click()
        saved = self.downloads / "result.txt"
        deadline = time.monotonic() + timeout
        while not saved.exists() or any(self.downloads.glob("*.crdownload")):
            self.assertLess(time.monotonic(), deadline, "no result.txt was saved")
            time.sleep(0.05)
        return saved.read_bytes()

    def alert(self):
        """The failure's text, or None while no failure shows."""
        if self.element("failure-box").get_property("hidden"):
            return None
        return self.text("failure")

    def expect_as_native(self, listing):
        """The page's run of `listing` ended as the native one did."""
        status, out, err, report = run_native(listing)
        self.assertEqual(self.save(), report)
        if status == 0:
            self.assertEqual(out, b"\a")
            self.assertIsNone(self.alert())
            self.assertEqual(self.driver.execute_script("return window.beeps"), 1)
        else:
            self.assertEqual(status, 1)
            self.assertTrue(err.startswith("hexcheck: ") and err.endswith("\n"), err)
            self.assertEqual(self.alert(), err[len("hexcheck: "):-1])
            self.assertEqual(self.driver.execute_script("return window.beeps"), 0)
        # On the page the report reads as it stands, but for a line end of its
        # own and a dot for the code-0 note.
        shown = report.decode("latin-1").replace("\r\n", "\n").replace("\0", "\u00b7")
        self.assertEqual(self.text("report"), shown)


class ReportTest(PageTest):

    FILES = [
        ("the example", None),
        ("a failing line", b"TITLE\r\n\r\n0300: A9 00\r\n0308: 8D 88 B0 0B\r\n\r\n0310: 01 1A9 02\r\n"
                           b"0318: 01\r\n"),
        ("lines that end in LF alone", b"0300: A9 00 8D\n0308: 20 C0\n"),
        ("bytes 0 and FF", b"0300: 00 FF\x00 01\xff\r\n\xff0308: 02\r\n:\r\n0310:\x00\r\n"),
        ("an empty file", b""),
        ("lines ending in CR alone, a lone LF kept", b"0300: 01\r0308: 02\n03\r0310: 8B 8B\r"),
        ("a line too long", b"0300: 01\r\n0308: 02" + b" " * 40000 + b"03\r\n"),
        ("an address beyond 32 bits", b"0300: 01\r\n123456789: 02\r\n"),
        ("a UTF-8 byte-order mark", b"\xef\xbb\xbf0300: A9 00\r\n0308: 01\r\n"),
        ("a file saved as UTF-16", "0300: A9 00\r\n".encode("utf-16")),
        ("more than eight bytes on a line", b"0300: 01 02 03 04 05 06 07 08 09 0A\r\n"),
    ]

    def test_files_give_the_native_report_message_and_bell(self):
        for name, listing in self.FILES:
            with self.subTest(name):
                if listing is None:
                    listing = pathlib.Path(ARGS.example).read_bytes()
                self.check_file(listing)
                self.expect_as_native(listing)

    def test_example_counts_and_marks(self):
        self.check_file(pathlib.Path(ARGS.example).read_bytes())
        self.assertEqual(self.text("counts"),
                         '6 records \u00b7 1 break \u00b7 1 line with "?" \u00b7 2 flagged lines')
        marks = self.driver.execute_script(
            "return [...document.querySelectorAll('#report .line')].map(l => l.dataset.mark)")
        self.assertEqual(marks, ["", "F", "F", "?", "", "#", "", ""])

    def test_failure_shows_the_hint_for_a_line_feed_after_a_first_line_ended_by_cr(self):
        self.check_file(b"TITLE\r0300: A9 00\n0308: 1A9\n")
        self.assertIn("(the line holds a line feed; in a file whose first line ends with CR, only "
                      "CR and CR LF end a line)", self.alert())
        self.assertTrue(self.alert().startswith("ASM.txt:2: "), self.alert())

    def test_lf_line_ends_read_as_cr_lf(self):
        self.check_file(b"0300: A9 00\n0308: 1A9\n")
        self.assertEqual(self.alert(), "ASM.txt:2: byte value 1A9 does not fit in a byte")

    def test_text_box_lines_end_in_cr_lf(self):
        text = "BELL DEMO\n0300: A9 00 8D 20 C0 60 EA EA\n0308: 8D 88 caf\u00e9 \u20ac \u65e5\n\n0400: 20"
        self.check_text(text)
        self.expect_as_native(text.replace("\n", "\r\n").encode("cp1252", errors="replace"))

    def test_a_file_dropped_on_the_page_is_checked(self):
        listing = b"0300: 8B 8B\r\n0400: 01 FF\r\n"
        self.wait_for_run(lambda: self.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
            const files = new DataTransfer();
            files.items.add(new File([bytes], "ASM.txt"));
            document.querySelector("h1").dispatchEvent(
                new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: files }));
            """, base64.b64encode(listing).decode()))
        self.expect_as_native(listing)

    def test_a_second_run_replaces_the_first(self):
        self.check_file(b"0300: 01 1A9\r\n")
        self.assertIsNotNone(self.alert())
        self.check_file(b"0300: 01\r\n")
        self.expect_as_native(b"0300: 01\r\n")


def large_listing(lines):
    """A listing of `lines` lines of every kind: clean, with breaks, flags, foreign characters."""
    rng = random.Random(20)
    out = []
    address = 0x300
    for i in range(lines):
        kind = rng.randrange(20)
        if kind == 0:
            out.append("TITLE OF PAGE %d" % i)
            continue
        if kind == 1:
            address += 0x40  # a break
        data = " ".join("%02X" % rng.choice([0x8B, 0x88, 0xB8, 0x00, rng.randrange(256)])
                        for _ in range(8))
        out.append("%04X: %s%s" % (address & 0xFFFF, data, " x" if kind == 2 else ""))
        address += 8
    return ("\r\n".join(out) + "\r\n").encode("ascii")


class LargeListingTest(PageTest):
    LINES = 1_000_000

    def test_a_million_lines_keep_the_page_responsive_and_save_whole(self):
        listing = large_listing(self.LINES)
        # The longest the page's own thread went without running a timer during the run.
        self.driver.execute_script("""
            window.longestGap = 0;
            let last = performance.now();
            window.ticker = setInterval(() => {
              const now = performance.now();
              window.longestGap = Math.max(window.longestGap, now - last);
              last = now;
            }, 20);""")
        began = time.monotonic()
        self.check_file(listing, timeout=240)
        took = time.monotonic() - began
        gap = self.driver.execute_script("clearInterval(window.ticker); return window.longestGap")
        print(f"\n{self.LINES} lines: {took:.2f} s from choosing the file to the report shown; "
              f"the page's thread at most {gap:.0f} ms without a timer", file=sys.stderr)
        status, out, err, report = run_native(listing)
        self.assertEqual(status, 0, err)
        saved = self.save()
        self.assertEqual(len(saved), len(report))
        self.assertTrue(saved == report, "the saved report differs from the native one")
        shown = self.driver.execute_script("return document.querySelectorAll('#report .line').length")
        self.assertEqual(shown, 1000)
        self.assertIn("The saved result.txt holds them all.", self.text("shown-note"))
        # Generous, for a loaded machine: the page holding all million lines
        # stopped its thread for over a minute.
        self.assertLess(gap, 1500)


class _Counter(http.server.BaseHTTPRequestHandler):
    hits = []

    def do_GET(self):
        _Counter.hits.append(self.path)
        self.send_response(200)
        self.end_headers()

    def log_message(self, *args):
        pass


class NetworkTest(PageTest):

    def test_policy_lets_nothing_out(self):
        """Every way a page could reach a server, tried from inside it, is refused."""
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), _Counter)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        self.expect_console_errors = True  # the refusals are logged
        refused = self.driver.execute_async_script("""
            const [base, done] = arguments;
            const refused = [];
            document.addEventListener('securitypolicyviolation',
                                      (e) => refused.push(e.effectiveDirective));
            fetch(base + '/fetch').catch(() => {});
            new Image().src = base + '/image';
            const script = document.createElement('script');
            script.src = base + '/script';
            document.head.append(script);
            const style = document.createElement('link');
            style.rel = 'stylesheet';
            style.href = base + '/style';
            document.head.append(style);
            new FontFace('f', `url(${base}/font)`).load().catch(() => {});
            try { new WebSocket(base.replace('http', 'ws') + '/socket'); } catch {}
            setTimeout(() => done(refused.sort()), 1500);""", base)
        self.assertEqual(_Counter.hits, [])
        self.assertEqual(refused, ["connect-src", "connect-src", "font-src", "img-src",
                                   "script-src-elem", "style-src-elem"])

    def test_a_run_and_its_save_make_no_request(self):
        listing = pathlib.Path(ARGS.example).read_bytes()
        self.check_file(listing)
        self.check_text("0300: 01")
        self.expect_as_native(b"0300: 01")
        # tearDown checks that nothing went out.


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True)
    parser.add_argument("--hexcheck", required=True)
    parser.add_argument("--example", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.hexcheck = os.path.abspath(ARGS.hexcheck)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)
