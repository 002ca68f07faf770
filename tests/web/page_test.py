#!/usr/bin/env python3
"""Checks hexcheck-web.html in headless Chromium against the native hexcheck.

Every case runs the same listing through the native program in a fresh
folder and through the page, opened from disk as a person would, and
compares the saved report byte for byte, the failure's message and the bell.

usage: page_test.py --page HTML --hexcheck PROGRAM --example ASM.txt --axe AXE.JS [unittest args]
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
from selenium.webdriver.common.keys import Keys
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None

# How long a wait for what the page says it has done may take before the test
# fails. Only a fault should reach it: a busy machine slows every step, but a
# step that succeeds ends the wait the moment it does.
PATIENCE = 60


def find_program(setting, names):
    path = os.environ.get(setting) or next(filter(None, map(shutil.which, names)), None)
    if not path:
        # A failure, not a skip: without the browser the page would go untested unseen.
        raise RuntimeError(f"no {names[0]} on the PATH (or in {setting})")
    return path


def start_browser(downloads, profile, languages="en-US,en"):
    """A browser whose preferred languages (navigator.languages) are `languages`."""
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
        "intl.accept_languages": languages,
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
        done = subprocess.run([ARGS.hexcheck], cwd=folder, capture_output=True, check=False,
                              env={**os.environ, "LC_ALL": "C"})
        # A listing refused before the report is opened (saved as UTF-16) leaves none.
        result = pathlib.Path(folder, "result.txt")
        report = result.read_bytes() if result.exists() else None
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

    LANGUAGES = "en-US,en"  # the browser's: the page then speaks English

    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="hexcheck-web-"))
        self.downloads = self.folder / "downloads"
        self.downloads.mkdir()
        self.files = 0
        self.driver = start_browser(self.downloads, self.folder / "profile", self.LANGUAGES)
        self.driver.set_script_timeout(PATIENCE)
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.addCleanup(self.driver.quit)
        # Opened as a person would after saving it: one file, alone in a folder.
        page = shutil.copy(ARGS.page, self.folder / "hexcheck-web.html")
        self.page_url = pathlib.Path(page).resolve().as_uri()
        self.driver.get(self.page_url)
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

    def patiently(self):
        """A wait for the page that gives up only after PATIENCE."""
        return WebDriverWait(self.driver, PATIENCE, poll_frequency=0.05)

    def serious_accessibility_violations(self):
        """What axe-core finds serious or critical in the page as it stands, rule and places."""
        self.driver.execute_script(pathlib.Path(ARGS.axe).read_text())
        return self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document, { resultTypes: ['violations'] }).then(
              (r) => done(r.violations.filter((v) => ['serious', 'critical'].includes(v.impact))
                           .map((v) => [v.id, v.nodes.map((n) => n.target.join(' '))])),
              (e) => done(String(e)));""")

    def wait_until(self, condition, what):
        """Waits until `condition()` holds; fails naming `what` the page never showed."""
        try:
            WebDriverWait(self.driver, PATIENCE, poll_frequency=0.05).until(lambda _: condition())
        except TimeoutException:
            self.fail(f"after {PATIENCE} s the page still did not show {what}")

    def wait_for_run(self, start):
        """Starts a run with `start` and waits until the page shows its outcome."""
        self.driver.execute_script(
            "window.beeps = 0; document.getElementById('status').textContent = ''")
        start()
        self.wait_until(
            lambda: self.text("status") and not self.text("status").startswith("Checking"),
            "the outcome of the check in its status")

    def check_file(self, listing):
        # A folder for each file: the button takes a new file only where its path changes.
        self.files += 1
        path = self.folder / f"file-{self.files}" / "ASM.txt"
        path.parent.mkdir()
        path.write_bytes(listing)
        self.wait_for_run(lambda: self.element("listing-file").send_keys(str(path)))

    def check_text(self, text):
        box = self.element("listing-text")
        box.clear()
        box.send_keys(text)
        self.wait_for_run(self.element("check-text").click)

    def set_listing(self, text):
        """Puts `text` into the editor as typing would, characters ChromeDriver cannot type too."""
        self.driver.execute_script("""
            const box = document.getElementById('listing-text');
            box.value = arguments[0];
            box.dispatchEvent(new Event('input'));""", text)

    def reload(self):
        self.driver.refresh()
        self.driver.get_log("performance")  # the page itself, asked for again

    def spoken(self):
        """What the page last handed a screen reader, beyond its status line."""
        return self.text("spoken").rstrip("\u00a0")

    def leaving_is_questioned(self):
        """Whether closing the page now would ask first."""
        return self.driver.execute_script("""
            const leaving = new Event('beforeunload', { cancelable: true });
            dispatchEvent(leaving);
            return leaving.defaultPrevented;""")

    def usable(self, id):
        return self.element(id).get_attribute("aria-disabled") != "true"

    def save(self, button="save", name="result.txt"):
        """Clicks "Save result.txt" and returns the bytes of the file saved."""
        self.clear_downloads()
        self.element(button).click()
        return self.saved(name)

    def clear_downloads(self):
        for old in self.downloads.iterdir():
            old.unlink()

    def saved(self, name):
        """The bytes of the download `name`, once it has ended."""
        saved = self.downloads / name
        # The download has ended when its file is there under its own name alone.
        deadline = time.monotonic() + PATIENCE
        while not saved.exists() or any(self.downloads.glob("*.crdownload")):
            self.assertLess(time.monotonic(), deadline, f"no {name} was saved")
            time.sleep(0.05)
        return saved.read_bytes()

    def alert(self):
        """The failure's text, or None while no failure shows."""
        if self.element("failure-box").get_property("hidden"):
            return None
        return self.text("failure")

    def warning(self):
        """The run's warning, or None while none shows."""
        if self.element("run-warning").get_property("hidden"):
            return None
        return self.text("run-warning")

    def longest_gap(self, action, every_ms):
        """The longest the page's own thread went without running a timer during `action`."""
        self.driver.execute_script("""
            window.longestGap = 0;
            let last = performance.now();
            window.ticker = setInterval(() => {
              const now = performance.now();
              window.longestGap = Math.max(window.longestGap, now - last);
              last = now;
            }, arguments[0]);""", every_ms)
        action()
        return self.driver.execute_script("clearInterval(window.ticker); return window.longestGap")

    def next_frames(self):
        """Waits until the page has drawn two frames: the rows a scroll asks for are drawn in the
        first frame after it."""
        self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            requestAnimationFrame(() => requestAnimationFrame(() => done()));""")

    def shown_report(self):
        """The report lines drawn, by their line number: each as it reads on the page."""
        rows = self.driver.execute_script("""
            return [...document.querySelectorAll('#report .line')]
                .map((row) => [Number(row.dataset.line), row.textContent]);""")
        return dict(rows)

    def expect_as_native(self, listing):
        """The page's run of `listing` ended as the native one did."""
        status, out, err, report = run_native(listing)
        if report is None:
            # No report, so nothing to save: the button says so, and a click saves nothing.
            # The listing saved after it comes after anything that click would have saved.
            self.assertFalse(self.usable("save"))
            self.clear_downloads()
            self.element("save").click()
            self.element("save-listing").click()
            self.saved("ASM.txt")
            self.assertEqual(list(self.downloads.iterdir()), [self.downloads / "ASM.txt"])
            self.assertTrue(self.element("report-box").get_property("hidden"))
            report = b""
        else:
            self.assertTrue(self.usable("save"))
            self.assertEqual(self.save(), report)
        if status == 0:
            self.assertEqual(out, b"\a")
            self.assertIsNone(self.alert())
            # A run that went through says its warning as the program does.
            self.assertEqual(self.warning(), err[len("hexcheck: "):-1] if err else None)
            self.assertEqual(self.driver.execute_script("return window.beeps"), 1)
        else:
            self.assertEqual(status, 1)
            self.assertTrue(err.startswith("hexcheck: ") and err.endswith("\n"), err)
            self.assertEqual(self.alert(), err[len("hexcheck: "):-1])
            self.assertEqual(self.driver.execute_script("return window.beeps"), 0)
        # On the page each report line reads as it stands, but for a dot for the code-0 note.
        lines = report.decode("latin-1").replace("\0", "\u00b7").split("\r\n")[:-1]
        shown = self.shown_report()
        self.assertGreaterEqual(len(shown), min(len(lines), 10))
        for number, text in shown.items():
            self.assertEqual(text, lines[number - 1], f"report line {number}")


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
        ("lines joined by a line feed after a first line ended by CR LF",
         b"0300: 01 02 03 04 05 06 07 08\r\n: 11 22 33 44 55 66 77 08\n: 11 22 33 44 55 66 77 08\n"),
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
        self.assertEqual(self.alert(),
                         "ASM.txt:2: byte value 1A9 does not fit in a byte\n0308: 1A9\n      ^~~")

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


def numbered_listing(lines, change=None, jump_at=None):
    """A title, then `lines` clean records in steps of eight from 0800, and
    from listing line `jump_at` on 100 hex further; `change` maps a listing
    line number to the bytes that line holds instead."""
    rng = random.Random(27)
    out = ["A PROGRAM FROM A MAGAZINE"]
    for number in range(2, lines + 2):
        data = " ".join("%02X" % rng.choice([0x00, 0x20, 0x4C, 0xA9, 0x60, 0xEA]) for _ in range(8))
        address = 0x800 + 8 * (number - 2) + (0x100 if jump_at and number >= jump_at else 0)
        out.append("%04X: %s" % (address, (change or {}).get(number, data)))
    return ("\r\n".join(out) + "\r\n").encode("ascii")


class WorkbenchTest(PageTest):
    """A listing of an ordinary program's size: every problem in it one step away."""

    # Line 1 is the title, so that listing and report lines are numbered apart.
    PROBLEMS = {1700: "a9 00 20 4C 60 EA EA EA",  # "?": lower-case letters
                2302: "88 8B 00 00 00 00 00 00"}  # flags
    JUMP = 2403  # the addresses break at this line
    EXPECTED = [
        ["Line 1,700 \u00b7 report line 1,699 \u00b7 \"?\": lower-case a, column 7",
         "3D10 : A9 00 20 4C 60 EA EA EA ($4F)?"],
        ["Line 2,302 \u00b7 report line 2,301 \u00b7 flags",
         "4FE0 : 88 8B 00 00 00 00 00 00 ($03)  {8x}"],
        ["Line 2,403 \u00b7 report line 2,402 \u00b7 break after it",
         "5408 : 4C 00 4C 00 4C 00 20 A9 ($C5) "],
    ]

    def listing(self):
        return numbered_listing(2560, self.PROBLEMS, self.JUMP)

    def problems(self):
        return self.driver.execute_script("""
            return [...document.querySelectorAll('#problem-list .problem')]
                .map((p) => p.textContent.split('\\n'));""")

    def current_report_line(self, in_window=True):
        """The report line chosen, as long as it is drawn and in the report box's view."""
        return self.driver.execute_script("""
            const inWindow = arguments[0];
            const row = document.querySelector('#report .line.current');
            if (!row) return null;
            const box = document.getElementById('report').getBoundingClientRect();
            const r = row.getBoundingClientRect();
            // The page scrolls by whole pixels: a row may end a part of one beyond the window.
            const inView = r.top >= box.top && r.bottom <= box.bottom &&
                           (!inWindow || (r.top > -1 && r.bottom < innerHeight + 1));
            return inView ? [Number(row.dataset.line), row.textContent] : 'not in view';""", in_window)

    def test_every_problem_is_listed_and_one_step_away(self):
        listing = self.listing()
        self.check_file(listing)
        self.expect_as_native(listing)
        self.assertIn("3 problems", self.text("status"))
        self.assertEqual(self.problems(), self.EXPECTED)
        report = run_native(listing)[3].decode("ascii").split("\r\n")
        # Each entry chosen brings its report line into view.
        for index, line in [(2, 2403), (0, 1699), (1, 2301)]:
            self.driver.find_elements(By.CSS_SELECTOR, "#problem-list .problem")[index].click()
            self.assertEqual(self.current_report_line(), [line, report[line - 1]])
        # The entry clicked keeps the focus, and it moves with F8 in the list.
        focused = self.driver.switch_to.active_element
        self.assertEqual(focused.get_attribute("aria-current"), "true")
        self.assertEqual(focused.text.split("\n")[0], self.EXPECTED[1][0])
        focused.send_keys(Keys.F8)
        self.assertEqual(self.driver.switch_to.active_element.text.split("\n")[0], self.EXPECTED[2][0])
        # From anywhere on the page: on to the next, round to the first, and back; focus stays.
        search = self.element("search-text")
        for key, line in [(Keys.F8, 1699), (Keys.F8, 2301), (Keys.SHIFT + Keys.F8, 1699),
                          (Keys.SHIFT + Keys.F8, 2403)]:
            search.send_keys(key)
            self.assertEqual(self.current_report_line()[0], line)
            self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "search-text")
        self.assertEqual(self.driver.execute_script("return window.beeps"), 1)

    def test_the_failing_line_is_shown_with_the_lines_before_it(self):
        listing = numbered_listing(2560, {1700: "1A9"})
        path = self.folder / "prog.txt"
        path.write_bytes(listing)
        self.wait_for_run(lambda: self.element("listing-file").send_keys(str(path)))
        self.assertEqual(self.alert(),
                         "prog.txt:1700: byte value 1A9 does not fit in a byte\n3D10: 1A9\n      ^~~")
        lines = listing.decode().split("\r\n")
        self.assertEqual(self.text("failing-lines").split("\n")[:4], [
            "  1697  " + lines[1696], "  1698  " + lines[1697], "  1699  " + lines[1698],
            "\u25b6 1700  3D10: 1A9"])
        # Heard with the outcome: why, and the line itself.
        self.assertIn("stops at line 1,700: byte value 1A9 does not fit in a byte. "
                      "Line 1,700 reads \u201c3D10: 1A9\u201d. "
                      "result.txt holds the 1,698 report lines before it.", self.text("status"))
        self.assertEqual(self.problems()[-1],
                         ["Line 1,700 \u00b7 the check stops here", *self.alert().split("\n")])
        # The report's last line, the one before the failing line, is in view.
        self.assertEqual(self.current_report_line(in_window=False)[0], 1698)
        self.assertEqual(self.text("file-name"), "Checked file: prog.txt")

    def test_a_failure_before_any_record_says_the_report_is_empty(self):
        listing = b"TITLE\r\n0300: 1A9\r\n"
        self.check_file(listing)
        self.expect_as_native(listing)
        self.assertIn("before any record: result.txt is empty", self.text("status"))
        self.assertNotIn("lines before it", self.text("status"))
        self.assertEqual(self.text("failure-note"),
                         "result.txt is empty: no record comes before this line.")

    def test_a_refused_listing_offers_no_save(self):
        listing = "0300: A9 00\r\n".encode("utf-16")
        self.check_file(listing)
        self.expect_as_native(listing)
        self.assertIn("is refused: hexcheck writes no result.txt", self.text("status"))
        self.assertFalse(self.usable("copy"))

    def test_search_finds_lines_that_are_not_drawn(self):
        self.check_file(self.listing())
        self.assertNotIn(2301, self.shown_report())
        search = self.element("search-text")
        for wanted, line in [("{8X}", 2301), ("5408 : ", 2402), ("0800 : ", 1), ("{8x}", 2301)]:
            search.clear()
            search.send_keys(wanted, Keys.ENTER)
            self.assertEqual(self.current_report_line()[0], line, wanted)
            found = self.driver.execute_script(
                "return document.querySelector('#report .line.current mark.hit').textContent")
            self.assertEqual(found.lower(), wanted.lower())
        search.clear()
        search.send_keys("FFFF :", Keys.ENTER)
        self.assertEqual(self.text("search-note"), '"FFFF :" is not in result.txt.')

    def test_the_first_of_two_failing_lines_is_where_the_check_stops(self):
        listing = b"0300: 01\r\n0308: 1A9\r\n0310: 02\r\n0318: 4C00\r\n"
        self.check_file(listing)
        self.expect_as_native(listing)
        self.assertIn("stops at line 2: byte value 1A9 does not fit in a byte. "
                      "Line 2 reads \u201c0308: 1A9\u201d. result.txt holds the 1 report line before it.",
                      self.text("status"))
        self.assertEqual(self.text("failing-lines"), "  1  0300: 01\n\u25b6 2  0308: 1A9\n")
        # The message's lines, the failing line and the mark under its value among them.
        self.assertEqual(self.problems(),
                         [["Line 2 \u00b7 the check stops here", *self.alert().split("\n")]])

    def test_a_flagged_record_whose_address_breaks_the_run(self):
        # Its flags stand on the line after the marker: one problem for each, both on its record.
        listing = b"0300: 01\r\n0400: 8B 8B\r\n0408: 01\r\n"
        self.check_file(listing)
        self.expect_as_native(listing)
        record = "0400 : 8B 8B 00 00 00 00 00 00 ($00) "
        self.assertEqual(self.problems(), [
            ["Line 2 \u00b7 report line 2 \u00b7 break after it", record],
            ["Line 2 \u00b7 report line 2 \u00b7 flags", record + " {8x} {xB}"]])
        self.assertEqual(self.text("counts"),
                         '3 records \u00b7 1 break \u00b7 0 lines with "?" \u00b7 1 flagged line')
        self.assertIn("2 problems", self.text("status"))

    def test_find_again_goes_on_to_the_next_hit_and_round(self):
        listing = b"0300: 8B 8B\r\n0308: 01\r\n0310: 8B 8B\r\n0318: 8B 8B\r\n"
        self.check_file(listing)
        search = self.element("search-text")
        search.send_keys("{8x}")
        for line in [1, 3, 4, 1]:
            self.element("find-next").click()
            self.assertEqual(self.current_report_line()[0], line)
        self.element("find-previous").click()
        self.assertEqual(self.current_report_line()[0], 4)

    def test_copy_hands_over_the_report_as_it_stands(self):
        listing = pathlib.Path(ARGS.example).read_bytes()
        self.check_file(listing)
        self.driver.execute_script("""
            window.copied = null;
            navigator.clipboard.writeText = (text) => { window.copied = text; return Promise.resolve(); };""")
        self.element("copy").click()
        self.wait_until(lambda: self.driver.execute_script("return window.copied") is not None,
                        "the report handed to the clipboard")
        self.assertEqual(self.driver.execute_script("return window.copied"),
                         run_native(listing)[3].decode("cp1252"))
        self.assertEqual(self.text("status"), "Copied result.txt: 8 lines.")
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "copy")


class EditorTest(PageTest):
    """The listing typed in: each line checked as it is typed, kept, saved."""

    def outcomes(self):
        """Each editor line drawn: its number, its outcome and how it is marked."""
        return self.driver.execute_script("""
            const numbers = [...document.querySelectorAll('#gutter-rows .row')];
            const outcomes = [...document.querySelectorAll('#outcome-rows .row')];
            return numbers.map((n, i) => [n.textContent, outcomes[i].textContent,
                                          outcomes[i].className.replace('row', '').trim()]);""")

    def wait_for_outcomes(self, expected):
        try:
            WebDriverWait(self.driver, PATIENCE, poll_frequency=0.05).until(
                lambda _: self.outcomes()[:len(expected)] == expected)
        except TimeoutException:
            self.assertEqual(self.outcomes()[:len(expected)], expected)

    TYPED = [
        ("a clean line", "0300: A9 00 8D 20 C0 60 EA EA", [["1", "($A4) ", ""]]),
        ("flags and a break", "TITLE\n0300: 01\n0308: 8D 88 B0 0B 8B 18 3B 00\n0400: 20 ED FD",
         [["1", "", ""], ["2", "($01) ", ""], ["3", "($16)  {8x} {x8} {xB}", ""],
          ["4", "# ($30) ", ""]]),
        ("a colon alone, the caret gone on", ":\n", [["1", "($00)\u00b7", ""]]),
        ("a failing line, then lines the report stops before", "0300: 01\n0308: 1A9\n0310: a9\n0400: 1A9",
         [["1", "($01) ", ""], ["2", "\u2716 byte value 1A9 does not fit in a byte", "stop"],
          ["3", "($A9)?", "after"], ["4", "\u2716 byte value 1A9 does not fit in a byte", "after"]]),
    ]

    def test_each_typed_line_shows_its_outcome_with_no_button_pressed(self):
        box = self.element("listing-text")
        status = self.text("status")
        for name, typed, expected in self.TYPED:
            with self.subTest(name):
                box.clear()
                box.send_keys(typed)
                self.wait_for_outcomes(expected)
        # Typing is quiet: no check asked for, no beep, nothing announced, the caret's line in view.
        self.assertEqual(self.text("status"), status)
        self.assertEqual(self.driver.execute_script("return window.beeps"), 0)
        self.assertTrue(self.element("report-box").get_property("hidden"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "listing-text")
        self.assertEqual(self.text("cursor-line"),
                         "Line 4: byte value 1A9 does not fit in a byte "
                         "(after line 2, where the check stops: not in result.txt)")

    def test_outcomes_equal_the_report_of_a_check(self):
        text = "BELL DEMO\n0300: A9 00 8D 20 C0 60 EA EA\n0308: 8D 88 ca \u00e9 \u20ac\n\n0400: 20\n0408:   \n:"
        self.check_text(text)
        self.expect_as_native(text.replace("\n", "\r\n").encode("cp1252"))
        self.assertEqual([o[1] for o in self.outcomes() if o[1]],
                         ["($A4) ", "($CF)? {8x}", "# ($20) ", "# ($00)\u00b7", "# ($00)\u00b7"])

    def test_a_character_of_two_units_becomes_one_question_mark(self):
        # An emoji is two UTF-16 units but one character: one "?" byte in ASM.txt.
        text = "0300: A9 00 \U0001F600\n0308: 01"
        self.set_listing(text)
        self.wait_for_outcomes([["1", "($A9)?", ""], ["2", "($01) ", ""]])
        self.wait_for_run(self.element("check-text").click)
        self.expect_as_native(b"0300: A9 00 ?\r\n0308: 01")
        self.assertEqual(self.save(button="save-listing", name="ASM.txt"), b"0300: A9 00 ?\r\n0308: 01")

    def test_the_listing_is_saved_as_asm_txt_with_cr_lf(self):
        self.set_listing("TITLE\n0300: 01 \u00e9\u20ac\n\n0308: 02\n")
        self.assertEqual(self.save(button="save-listing", name="ASM.txt"),
                         b"TITLE\r\n0300: 01 \xe9\x80\r\n\r\n0308: 02\r\n")

    def test_the_listing_is_kept_over_a_reload_until_cleared(self):
        box = self.element("listing-text")
        box.send_keys("0300: A9 00\n0308: 01")
        self.wait_until(lambda: self.driver.execute_script(
            "return localStorage.getItem('hexcheck-web:listing')") == "0300: A9 00\n0308: 01",
                        "the listing kept in the browser's storage")
        self.reload()
        self.assertEqual(self.element("listing-text").get_property("value"), "0300: A9 00\n0308: 01")
        self.wait_for_outcomes([["1", "($A9) ", ""], ["2", "($01) ", ""]])
        # Cleared only with a yes.
        self.element("clear-listing").click()
        self.element("replace-no").click()
        self.assertEqual(self.element("listing-text").get_property("value"), "0300: A9 00\n0308: 01")
        self.element("clear-listing").click()
        self.element("replace-yes").click()
        # The dialog's close event, and so the answer, comes after the click.
        self.wait_until(lambda: self.element("listing-text").get_property("value") == "",
                        "the editor cleared")
        self.reload()
        self.assertEqual(self.element("listing-text").get_property("value"), "")

    def test_a_store_that_refuses_is_a_warning_heard_once_and_leaving_asks(self):
        for error, said in [("QuotaExceededError", "its storage is full."),
                            ("SecurityError", "it refuses to store this page's data.")]:
            with self.subTest(error):
                self.reload()
                self.driver.execute_script("""
                    window.announced = [];
                    const spoken = document.getElementById('spoken');
                    new MutationObserver(() => announced.push(spoken.textContent))
                      .observe(spoken, { childList: true, characterData: true, subtree: true });
                    Storage.prototype.setItem = () => { throw new DOMException('no', arguments[0]); };""",
                                           error)
                self.assertFalse(self.leaving_is_questioned())
                box = self.element("listing-text")
                box.send_keys("0300: 01")
                sentence = (f"Not kept in this browser: {said} What you typed stays here until you "
                            "close the page: save it as ASM.txt.")
                self.patiently().until(lambda _: self.text("store-note") == sentence)
                self.assertIn("warning", self.element("store-note").get_attribute("class"))
                box.send_keys("\n0308: 02")
                self.patiently().until(lambda _: "($02)" in self.text("cursor-line"))
                self.assertEqual(self.driver.execute_script("return window.announced"), [sentence])
                self.assertTrue(self.leaving_is_questioned())
                self.assertTrue(self.element("listing-text").get_property("value").endswith("0300: 01\n0308: 02"))
        # A warning stands out from the notes around it.
        looks = self.driver.execute_script("""
            const style = (id) => getComputedStyle(document.getElementById(id));
            const note = document.querySelector('.from-text > .note:last-child');
            return [style('store-note').borderLeftWidth, style('store-note').color, getComputedStyle(note).color];""")
        self.assertNotEqual(looks[0], "0px")
        self.assertNotEqual(looks[1], looks[2])

    def test_typing_in_another_tab_replaces_nothing_unasked(self):
        mine = self.driver.current_window_handle
        box = self.element("listing-text")
        box.send_keys("0300: 01 MINE")
        self.patiently().until(lambda _: "Kept in this browser" in self.text("store-note"))
        # On a busy machine the keys come slowly and the page keeps part of them first: the
        # other tab must open on the whole line, or the rest kept later is a different listing.
        self.patiently().until(lambda _: self.driver.execute_script(
            "return localStorage.getItem('hexcheck-web:listing')") == "0300: 01 MINE")
        self.driver.switch_to.new_window("tab")
        self.driver.get(self.page_url)
        self.driver.get_log("performance")  # the page itself, opened again
        theirs = self.driver.current_window_handle
        self.element("listing-text").send_keys("\n0308: 02 THEIRS")
        kept = "0300: 01 MINE\n0308: 02 THEIRS"
        self.patiently().until(
            lambda _: self.driver.execute_script("return localStorage.getItem('hexcheck-web:listing')") == kept)
        self.driver.switch_to.window(mine)
        self.patiently().until(lambda _: not self.element("other-tab").get_property("hidden"))
        self.assertEqual(self.text("other-tab-note"), "Another tab of this page kept a different listing "
                         "(2 lines). This tab's listing is not kept until you choose.")
        # Typing here keeps nothing over the other tab's listing, and leaving asks first.
        box = self.element("listing-text")
        # The line checker hears of a keystroke when the page would keep it.
        box.send_keys("\n0310: 03")
        self.patiently().until(lambda _: "($03)" in self.text("cursor-line"))
        self.assertEqual(self.driver.execute_script("return localStorage.getItem('hexcheck-web:listing')"), kept)
        self.assertNotIn("Kept in this browser", self.text("store-note"))
        self.assertTrue(self.leaving_is_questioned())
        # Taking the other tab's listing can be undone; keeping this one keeps it.
        self.element("take-other").click()
        self.assertEqual(box.get_property("value"), kept)
        self.assertTrue(self.element("other-tab").get_property("hidden"))
        self.element("undo").click()
        self.assertEqual(box.get_property("value"), "0300: 01 MINE\n0310: 03")
        self.patiently().until(
            lambda _: self.driver.execute_script("return localStorage.getItem('hexcheck-web:listing')")
            == "0300: 01 MINE\n0310: 03")
        self.driver.switch_to.window(theirs)
        self.patiently().until(lambda _: not self.element("other-tab").get_property("hidden"))
        self.element("keep-mine").click()
        self.patiently().until(
            lambda _: self.driver.execute_script("return localStorage.getItem('hexcheck-web:listing')") == kept)
        self.assertFalse(self.leaving_is_questioned())

    def test_clear_and_replace_can_be_undone(self):
        box = self.element("listing-text")
        box.send_keys("0300: 01 MY WORK")
        self.element("clear-listing").click()
        self.element("replace-yes").click()
        self.patiently().until(lambda _: box.get_property("value") == "")
        box.send_keys(Keys.CONTROL, "z")
        self.assertEqual(box.get_property("value"), "0300: 01 MY WORK")
        self.check_file(b"TITLE\r\n0300: A9 00\r\n")
        self.element("load-file").click()
        self.element("replace-yes").click()
        self.patiently().until(lambda _: box.get_property("value") == "TITLE\n0300: A9 00\n")
        self.assertEqual(self.text("editor-note"),
                         "ASM.txt is in the editor. Undo, or Ctrl+Z in the editor, brings back what was there.")
        self.element("undo").click()
        self.assertEqual(box.get_property("value"), "0300: 01 MY WORK")
        self.assertTrue(self.element("undo").get_property("hidden"))

    def test_a_file_with_mixed_line_ends_says_they_were_changed(self):
        for name, listing, said in [
                ("mixed", b"0300: 01\r\n0308: 02\n0310: 03\r", " Its line ends were mixed (CR LF, CR, LF): "
                 "here each line ends the same way, so the listing checked from the editor is no longer "
                 "ASM.txt byte for byte."),
                ("one kind", b"0300: 01\n0308: 02\n", "")]:
            with self.subTest(name):
                self.check_file(listing)
                self.element("load-file").click()
                if self.element("replace-dialog").get_property("open"):
                    self.element("replace-yes").click()
                self.patiently().until(
                    lambda _: self.element("listing-text").get_property("value").startswith("0300: 01\n0308: 02"))
                self.assertEqual(self.text("editor-note"), "ASM.txt is in the editor." + said +
                                 " Undo, or Ctrl+Z in the editor, brings back what was there.")
                if said:
                    self.assertEqual(self.spoken(), self.text("editor-note"))

    def test_line_numbers_are_whole_however_many_lines(self):
        for size in ["desktop", "phone"]:
            with self.subTest(size):
                if size == "phone":
                    ScreenTest.use_phone(self)
                self.set_listing("0300: 01\n" * 120_000)
                self.driver.execute_script("""
                    const box = document.getElementById('listing-text');
                    box.scrollTop = box.scrollHeight;
                    box.dispatchEvent(new Event('scroll'));""")
                self.patiently().until(
                    lambda _: self.outcomes() and self.outcomes()[-1][0] == "120001")
                cut = self.driver.execute_script("""
                    return [...document.querySelectorAll('#gutter-rows .row')]
                      .filter((row) => row.scrollWidth > row.clientWidth).map((row) => row.textContent);""")
                self.assertEqual(cut, [])

    def test_the_caret_line_is_heard_when_asked_and_typing_is_quiet(self):
        box = self.element("listing-text")
        box.send_keys("0300: 8B 8B\n0308: 1A9")
        self.patiently().until(lambda _: "1A9 does not fit" in self.text("cursor-line"))
        self.assertEqual(self.spoken(), "")
        box.send_keys(Keys.F9)
        self.assertEqual(self.spoken(), "Line 2: the check stops here: byte value 1A9 does not fit in a byte")
        box.send_keys(Keys.UP)
        self.element("say-line").click()
        self.assertEqual(self.spoken(), "Line 1: 0300 : 8B 8B 00 00 00 00 00 00 ($00)  {8x} {xB}")

    def test_an_opened_file_replaces_typed_work_only_after_a_yes(self):
        self.element("listing-text").send_keys("0300: 01 MY WORK")
        listing = b"TITLE\r\n0300: A9 00\r\n"
        self.check_file(listing)
        self.assertEqual(self.element("listing-text").get_property("value"), "0300: 01 MY WORK")
        self.element("load-file").click()
        self.assertTrue(self.element("replace-dialog").get_property("open"))
        self.element("replace-no").click()
        self.assertEqual(self.element("listing-text").get_property("value"), "0300: 01 MY WORK")
        self.element("load-file").click()
        self.element("replace-yes").click()
        self.wait_until(
            lambda: self.element("listing-text").get_property("value") == "TITLE\n0300: A9 00\n",
            "the file's listing in the editor")
        self.wait_for_outcomes([["1", "", ""], ["2", "($A9) ", ""]])

    def test_a_failing_line_is_shown_in_the_editor(self):
        self.check_text("0300: 01\n0308: 02\n0310: 1A9\n0318: 04")
        self.assertIn("stops at line 3", self.text("status"))
        self.assertEqual(self.alert(),
                         "ASM.txt:3: byte value 1A9 does not fit in a byte\n0310: 1A9\n      ^~~")
        self.element("show-failure").click()
        box = self.element("listing-text")
        self.assertEqual(self.driver.execute_script(
            "const b = arguments[0]; return b.value.slice(b.selectionStart, b.selectionEnd)", box),
            "0310: 1A9")
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "listing-text")

    def test_a_problem_chosen_brings_its_line_of_the_editor_into_view(self):
        text = numbered_listing(100, {80: "8B 8B"}).decode().replace("\r\n", "\n")
        for size in ["desktop", "phone"]:
            with self.subTest(size):
                if size == "phone":
                    ScreenTest.use_phone(self)
                self.set_listing(text)
                self.wait_for_run(self.element("check-text").click)
                self.driver.find_element(By.CSS_SELECTOR, "#problem-list .problem").click()
                marked = self.driver.execute_script("""
                    const row = document.querySelector('#gutter-rows .row.current-line');
                    const box = document.getElementById('listing-text').getBoundingClientRect();
                    const r = row.getBoundingClientRect();
                    return [row.textContent, r.top >= box.top && r.bottom <= box.bottom,
                            r.top >= 0 && r.bottom <= innerHeight];""")
                self.assertEqual(marked, ["80", True, True])

    def test_focus_stays_and_the_outcome_is_announced(self):
        self.element("listing-text").send_keys("0300: 8B 8B\n0400: 01")
        self.wait_for_run(self.element("check-text").click)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "check-text")
        self.assertEqual(self.element("status").get_attribute("role"), "status")
        self.assertEqual(self.text("status"),
                         "Checked ASM.txt (21 bytes): result.txt has 4 lines. 2 records \u00b7 1 break "
                         "\u00b7 0 lines with \"?\" \u00b7 1 flagged line. 2 problems, listed below.")

    def test_text_dragged_into_the_editor_is_the_browsers_to_put_there(self):
        prevented = self.driver.execute_script("""
            const box = document.getElementById('listing-text');
            const text = new DataTransfer();
            text.setData('text/plain', '0300: 01');
            const files = new DataTransfer();
            files.items.add(new File(['0300: 01'], 'ASM.txt'));
            return [text, files].map((data) => ['dragover', 'drop'].map((type) => {
              const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data });
              box.dispatchEvent(event);
              return event.defaultPrevented;
            }));""")
        self.assertEqual(prevented, [[False, False], [True, True]])

    def longest_gap_typing(self, box, keys):
        """The longest the page's thread went without running a timer while
        `keys` were typed at the end of `box`."""
        self.driver.execute_script("""
            const box = arguments[0];
            box.focus();
            box.setSelectionRange(box.value.length, box.value.length);""", box)
        return self.longest_gap(lambda: box.send_keys(keys), 10)

    def test_a_long_listing_stays_smooth_to_type_in(self):
        lines = numbered_listing(50_000).decode().replace("\r\n", "\n")
        # The reference: a bare text area with the same text, which the browser alone keeps up.
        bare = self.driver.execute_script("""
            const bare = document.createElement('textarea');
            bare.rows = 12;
            bare.value = arguments[0];
            document.body.append(bare);
            return bare;""", lines)
        self.set_listing(lines)
        self.wait_for_outcomes([["1", "", ""]])
        keys = "\nFFFF: 8B 8B 01"
        reference = self.longest_gap_typing(bare, keys)
        gap = self.longest_gap_typing(self.element("listing-text"), keys)
        self.wait_until(lambda: "($01)  {8x} {xB}" in self.text("cursor-line"),
                        "the typed line's report line")
        print(f"\n50,000 lines typed in: the page's thread at most {gap:.0f} ms without a timer, "
              f"{reference:.0f} ms in a bare text area", file=sys.stderr)
        # What a key costs does not grow with the listing: only the rows in view are drawn.
        rows = self.driver.execute_script("""
            const box = document.getElementById('listing-text');
            const row = parseFloat(getComputedStyle(box).lineHeight);
            return [document.querySelectorAll('#gutter-rows .row').length,
                    document.querySelectorAll('#outcome-rows .row').length,
                    Math.ceil(box.clientHeight / row) + 1];""")
        self.assertLessEqual(rows[0], rows[2])
        self.assertLessEqual(rows[1], rows[2])
        # The caret's line stays in view: the box scrolled to it, and its row is drawn.
        self.assertEqual(self.outcomes()[-1][0], "50003")


def luminance(css):
    """The relative luminance of an rgb() colour, as WCAG reckons it."""
    parts = [float(x) / 255 for x in css[css.index("(") + 1:css.index(")")].split(",")[:3]]
    linear = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in parts]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


class ScreenTest(PageTest):
    """A phone's width, a touch screen, a dark scheme, and axe-core's accessibility rules."""

    def use_phone(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})

    def use_scheme(self, scheme):
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": scheme}]})

    def test_a_phone_shows_each_record_line_whole(self):
        self.use_phone()
        listing = b"0300: A9 00 8D 20 C0 60 EA EA\r\n0308: 8D 88 B0 0B 8B 18 3B 00\r\n" \
                  b"0310: BD B0 8B 1B 00 60 EA EA\r\n0400: 01\r\n"
        self.check_file(listing)
        self.expect_as_native(listing)
        fits = self.driver.execute_script("""
            const box = document.getElementById('report');
            const right = box.getBoundingClientRect().right;
            const rows = [...box.querySelectorAll('.line')];
            // The record text, up to its note, ends inside the box; the flags may go below.
            const ends = rows.filter((row) => row.dataset.mark !== '#' && row.textContent !== '').map((row) => {
              const range = document.createRange();
              const text = [...row.childNodes].find((n) => n.nodeType === 3);
              range.setStart(text, 0);
              range.setEnd(text, Math.min(text.length, 37));
              return range.getBoundingClientRect().right;
            });
            return { page: document.documentElement.scrollWidth, sideways: box.scrollWidth - box.clientWidth,
                     ends, right, flagsBelow: [...box.querySelectorAll('.wraps .flags')].length };""")
        self.assertLessEqual(fits["page"], 390)
        self.assertLessEqual(fits["sideways"], 0)
        for end in fits["ends"]:
            self.assertLessEqual(end, fits["right"])
        self.assertEqual(fits["flagsBelow"], 2)
        # After the check the report is in view (scrolled to a whole pixel, its top may be a part of one above).
        top = self.driver.execute_script("return document.getElementById('result').getBoundingClientRect().top")
        self.assertTrue(-1 < top < 200, top)

    def test_a_line_typed_on_a_phone_shows_its_check_value_beside_it(self):
        self.use_phone()
        self.element("listing-text").send_keys("0300: A9 00 8D 20 C0 60 EA EA")
        self.wait_until(lambda: self.driver.execute_script(
            "return document.querySelector('#outcome-rows .row')?.textContent") == "($A4) ",
                        "the typed line's check value")
        place = self.driver.execute_script("""
            const row = document.querySelector('#outcome-rows .row').getBoundingClientRect();
            const line = document.querySelector('#gutter-rows .row').getBoundingClientRect();
            return [row.left, row.right, row.top - line.top];""")
        self.assertGreater(place[0], 200)
        self.assertLessEqual(place[1], 390)
        self.assertEqual(place[2], 0)  # on the typed line's row

    def test_typing_moves_no_button(self):
        """The texts that come a moment after each key move nothing a person may be about to
        click, on a desktop or a phone."""
        buttons = ["check-text", "save-listing", "clear-listing", "save"]
        box = self.element("listing-text")
        for size in ["desktop", "phone"]:
            if size == "phone":
                self.use_phone()
            for name, typed, shown in [
                    ("a break", "0300: 8B 8B\n0400: 01", "# ($01) "),
                    ("lines after a failing one",
                     "0300: 01\n0308: 1A9\n0310: 8D 88 B0 0B 8B 18 3B 00\n0400: 04",
                     "# ($04) "),
                    ("the eighth byte's hint", "0300: 01 02 03 04 05 06 07 08 09",
                     "\u2716 byte value 809 does not fit in a byte (after the seventh space the "
                     "rest of the line is read as the eighth byte: a line holds at most eight "
                     "bytes; this one holds 9)")]:
                with self.subTest(f"{size}, {name}"):
                    self.set_listing("")
                    self.wait_until(lambda: self.text("cursor-line").startswith("Line 1: no colon"),
                                    "the empty editor's first line")
                    places = self.places(buttons)
                    box.send_keys(typed)
                    self.wait_until(lambda: shown in self.driver.execute_script("""
                        return [...document.querySelectorAll('#outcome-rows .row')]
                            .map((row) => row.textContent);"""), f"the outcome {shown!r}")
                    self.wait_until(lambda: self.driver.execute_script(
                        "return localStorage.getItem('hexcheck-web:listing')") == typed,
                                    "the listing kept")
                    self.assertEqual(self.places(buttons), places)

    def places(self, ids):
        return self.driver.execute_script("""
            return arguments[0].map((id) => {
              const r = document.getElementById(id).getBoundingClientRect();
              return [id, r.left, r.top + scrollY];
            });""", ids)

    def test_controls_are_big_enough_for_a_finger(self):
        self.use_phone()
        self.check_file(pathlib.Path(ARGS.example).read_bytes())
        small = self.driver.execute_script("""
            return [...document.querySelectorAll('button, input')]
              .filter((c) => c.offsetParent !== null && !c.closest('dialog'))
              .map((c) => [c.id || c.textContent, c.getBoundingClientRect().height])
              .filter(([, height]) => height < 44);""")
        self.assertEqual(small, [])

    def test_a_dark_scheme_is_followed(self):
        for scheme, dark in [("light", False), ("dark", True)]:
            with self.subTest(scheme):
                self.use_scheme(scheme)
                colours = self.driver.execute_script("""
                    const style = getComputedStyle(document.body);
                    return [style.backgroundColor, style.color];""")
                self.assertEqual(luminance(colours[0]) < 0.1, dark, colours)
                self.assertEqual(luminance(colours[1]) > 0.5, dark, colours)

    # Typed, so that the editor shows each line's outcome: flags, a break, "?" and a failure.
    LONG_LINES = ("TITLE\n0300: 8D 88 B0 0B 8B 18 3B 00\n0400: BD B0 8B 1B 00 60 EA EA\n"
                  "0408: a9 00 8B 8B\n0410: 4C00 01\n")

    def cut_off(self, selector):
        """The elements of `selector` whose text does not show whole."""
        return self.driver.execute_script("""
            return [...document.querySelectorAll(arguments[0])]
              .filter((e) => e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1)
              .map((e) => e.textContent);""", selector)

    def test_every_flag_failure_and_problem_reads_whole(self):
        for size in ["desktop", "phone"]:
            with self.subTest(size):
                if size == "phone":
                    self.use_phone()
                self.check_text(self.LONG_LINES)
                self.assertIn("stops at line 5", self.text("status"))
                # Line 4's "?" and its flags are a problem of each kind.
                self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#problem-list .problem")), 6)
                self.assertEqual(self.cut_off("#problem-list .problem, #failure, #failing-lines"), [])
                # The editor's line of each outcome, whole under the editor, on screen while typing.
                if size == "phone":  # with the keyboard up, as much of the screen as is left
                    self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                        "width": 390, "height": 300, "deviceScaleFactor": 1, "mobile": True})
                box = self.element("listing-text")
                for line, outcome in [(2, "($16)  {8x} {x8} {xB}"), (3, "# ($FD)  {Bx} {xB}"),
                                      (4, "($A9)? {8x} {xB}"), (5, "\u2716 byte value 4C00 does not fit in a byte")]:
                    self.driver.execute_script("""
                        const [box, line] = arguments;
                        const at = box.value.split('\\n').slice(0, line - 1).join('\\n').length + 1;
                        box.focus();
                        box.setSelectionRange(at, at);
                        document.getElementById('gutter-rows').children[line - 1]
                          .getBoundingClientRect().top;
                        scrollBy(0, box.getBoundingClientRect().top);""", box, line)
                    self.patiently().until(
                        lambda _: self.text("cursor-line").startswith(f"Line {line}: "))
                    shown = self.text("cursor-line")
                    value = self.driver.execute_script(
                        "return document.querySelectorAll('#outcome-rows .row')[arguments[0] - 1].textContent", line)
                    self.assertEqual(value, outcome)
                    for piece in outcome.lstrip("# \u2716").split("  "):
                        self.assertIn(piece.strip(), shown)
                    self.assertEqual(self.cut_off("#cursor-line"), [])
                    place = self.driver.execute_script("""
                        const r = document.getElementById('cursor-line').getBoundingClientRect();
                        return r.top >= 0 && r.bottom <= innerHeight;""")
                    self.assertTrue(place, f"line {line}: the caret's line is off the screen")

    def test_key_notes_are_hidden_on_a_touch_screen(self):
        for size, touch in [("desktop", False), ("phone", True)]:
            with self.subTest(size):
                if touch:
                    self.use_phone()
                shown = self.driver.execute_script("""
                    return [matchMedia('(hover: none) and (pointer: coarse)').matches,
                            [...document.querySelectorAll('.keys-note')]
                              .map((n) => getComputedStyle(n).display !== 'none')];""")
                self.assertEqual(shown, [touch, [not touch, not touch]])

    def test_a_tablet_editor_takes_the_height_there_is(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 820, "height": 1180, "deviceScaleFactor": 1, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
        place = self.driver.execute_script("""
            const box = document.getElementById('listing-text').getBoundingClientRect();
            const buttons = document.getElementById('check-text').getBoundingClientRect();
            return [box.height / innerHeight, buttons.bottom <= innerHeight];""")
        self.assertGreater(place[0], 0.5)
        self.assertTrue(place[1], "the editor pushes its buttons off the screen")

    def printed_text(self):
        """The page printed to PDF, as text."""
        pdf = base64.b64decode(self.driver.execute_cdp_cmd("Page.printToPDF", {})["data"])
        path = self.folder / "printed.pdf"
        path.write_bytes(pdf)
        done = subprocess.run([find_program("HEXCHECK_PDFTOTEXT", ["pdftotext"]), "-layout", str(path), "-"],
                              capture_output=True, check=True)
        return done.stdout.decode("utf-8")

    def test_printed_the_listing_with_its_outcomes_then_the_report(self):
        listing = numbered_listing(287, {10: "8B 8B a9", 30: "1A9"}, jump_at=20)
        path = self.folder / "prog.txt"
        path.write_bytes(listing)
        self.wait_for_run(lambda: self.element("listing-file").send_keys(str(path)))
        text = self.printed_text()
        pages = text.split("\f")[:-1]
        self.assertGreater(len(pages), 1)
        for number, page in enumerate(pages, 1):
            self.assertIn("prog.txt", page)
            self.assertIn(f"Page {number} of {len(pages)}", page)
        lines = listing.decode().split("\r\n")
        report = run_native(listing)[3].decode().split("\r\n")
        self.assertRegex(text, r"\?F\s+10\s+" + lines[9] + r"\s+\(\$A9\)\? \{8x\} \{xB\}")
        self.assertRegex(text, r"#\s+20\s+" + lines[19] + r"\s+\(\$\w\w\)\n")
        self.assertRegex(text, "\u2716\\s+30\\s+" + lines[29] + "\\s+byte value 1A9 does not fit in a byte")
        self.assertIn("prog.txt:30: byte value 1A9 does not fit in a byte", text)
        # The report after the listing, every line of it.
        at = text.index("result.txt (30 lines)")
        self.assertGreater(at, text.index(lines[29]))
        for line in report[:-1]:
            self.assertIn(line.strip(), text[at:])
        for control in ["Check the listing", "Save result.txt", "Find in result.txt", "Choose a listing"]:
            self.assertNotIn(control, text)
        # Typed and not yet checked: the editor's listing with what each line gives.
        self.reload()
        self.set_listing("0300: 8B 8B\n0308: 1A9\n0310: 01")
        self.patiently().until(
            lambda _: self.driver.execute_script(
                "return document.querySelectorAll('#outcome-rows .row')[2]?.textContent") == "($01) ")
        text = self.printed_text()
        self.assertIn("ASM.txt", text.split("\n")[0])
        self.assertRegex(text, r"F 1\s+0300: 8B 8B\s+\(\$00\)\s+\{8x\} \{xB\}\n")
        self.assertRegex(text, "\u2716 2\\s+0308: 1A9\\s+byte value 1A9 does not fit in a byte\n")
        self.assertRegex(text, r"3\s+0310: 01\s+\(\$01\)\s+\(after the stop: not in result.txt\)")
        self.assertNotIn("prog.txt", text)

    def test_no_serious_accessibility_violation_in_either_scheme(self):
        listing = numbered_listing(40, {10: "8B 8B a9", 30: "1A9"}, jump_at=20)
        for size in ["desktop", "phone"]:
            if size == "phone":
                self.use_phone()
            self.element("listing-text").send_keys("0300: 01\n0308: 1A9")
            self.check_file(listing)
            for scheme in ["light", "dark"]:
                with self.subTest(f"{size}, {scheme}"):
                    self.use_scheme(scheme)
                    self.assertEqual(self.serious_accessibility_violations(), [])


# What each language calls a few of the page's texts, and a message of the checker's.
SPOKEN = {
    "en": {"check-text": "Check the listing", "save": "Save result.txt",
           "message": "ASM.txt:2: byte value 1A9 does not fit in a byte", "counts": "1 record"},
    "de": {"check-text": "Listing prüfen", "save": "result.txt speichern",
           "message": "ASM.txt:2: Wert 1A9 passt nicht in ein Byte", "counts": "1 Datenzeile"},
    "fr": {"check-text": "Vérifier le listing", "save": "Enregistrer result.txt",
           "message": "ASM.txt:2: la valeur 1A9 ne tient pas dans un octet",
           "counts": "1 ligne de données"},
}

# The page's own texts, each text node but the names, marks and the person's listing and report.
PAGE_TEXTS = """
    const skipped = 'script, pre, #editor, #report, #problem-list, #cursor-line, [translate=no]';
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    const texts = [];
    for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
      const text = node.data.trim().replace(/\\s+/g, ' ');
      if (text === '' || node.parentElement.closest(skipped) !== null) continue;
      if (/^(hexcheck|ASM\\.txt|result\\.txt|[#F?\\u2716])$/.test(text)) continue;
      texts.push(text);
    }
    for (const element of document.querySelectorAll('[aria-label]'))
      texts.push(element.getAttribute('aria-label'));
    return texts;"""


class LanguageTest(PageTest):
    """The page in the browser's language, German and French, or in the one chosen on it."""

    def start_in(self, languages):
        """Starts the page anew in a browser whose preferred languages are `languages`."""
        self.driver.quit()
        self.driver = start_browser(self.downloads, self.folder / f"profile-{languages}", languages)
        self.addCleanup(self.driver.quit)
        page = self.folder / "hexcheck-web.html"
        self.driver.get(page.resolve().as_uri())
        self.driver.get_log("performance")

    def wait_for_run(self, start):
        # The status is in the page's language: the busy box says when the check is over.
        self.driver.execute_script("document.getElementById('status').textContent = ''")
        start()
        self.wait_until(lambda: self.text("status") and self.element("busy").get_property("hidden"),
                        "the outcome of the check in its status")

    def expect_spoken(self, language):
        spoken = SPOKEN[language]
        self.assertEqual(self.driver.execute_script("return document.documentElement.lang"), language)
        self.assertEqual(self.element("language").get_property("value"), language)
        for id in ["check-text", "save"]:
            self.assertEqual(self.text(id), spoken[id])

    def test_the_page_follows_the_browsers_preferred_languages(self):
        english = self.driver.execute_script(PAGE_TEXTS)
        for languages, language in [("de-DE,de,en", "de"), ("fr-CA,en", "fr"), ("es-ES,fr", "fr"),
                                    ("es-ES,es", "en"), ("de-AT", "de")]:
            with self.subTest(languages):
                self.start_in(languages)
                self.expect_spoken(language)
                texts = self.driver.execute_script(PAGE_TEXTS)
                self.assertEqual(len(texts), len(english))
                if language != "en":
                    # Every text of the page is translated: none is left as the English one.
                    untranslated = [e for e, t in zip(english, texts) if e == t]
                    self.assertEqual(untranslated, [])

    def test_a_run_speaks_the_language_and_its_report_does_not(self):
        listing = b"0300: 01\r\n0308: 1A9\r\n"
        reports = {}
        for languages, language in [("en-US", "en"), ("de-DE", "de"), ("fr-FR", "fr")]:
            with self.subTest(language):
                self.start_in(languages)
                self.check_file(listing)
                spoken = SPOKEN[language]
                self.assertEqual(self.alert(), spoken["message"] + "\n0308: 1A9\n      ^~~")
                self.assertIn(spoken["counts"], self.text("counts"))
                reports[language] = self.save()
                # The editor's line checker speaks it too.
                self.set_listing("0300: 1A9")
                self.wait_until(
                    lambda: self.text("cursor-line").endswith(spoken["message"][len("ASM.txt:2: "):]),
                    "the caret line's message in its language")
        self.assertEqual(reports["de"], reports["en"])
        self.assertEqual(reports["fr"], reports["en"])
        self.assertEqual(reports["en"], run_native(listing)[3])

    def test_the_language_chosen_on_the_page_is_kept(self):
        self.start_in("de-DE,de")
        self.expect_spoken("de")
        Select(self.element("language")).select_by_value("fr")
        self.expect_spoken("fr")
        self.check_file(b"0300: 1A9\r\n")
        self.assertEqual(self.alert(),
                         "ASM.txt:1: la valeur 1A9 ne tient pas dans un octet\n0300: 1A9\n      ^~~")
        self.reload()
        self.expect_spoken("fr")
        Select(self.element("language")).select_by_value("en")
        self.expect_spoken("en")
        self.reload()
        self.expect_spoken("en")

    def test_no_serious_accessibility_violation_in_either_language(self):
        for languages in ["de-DE", "fr-FR"]:
            self.start_in(languages)
            for size in ["desktop", "phone"]:
                with self.subTest(f"{languages}, {size}"):
                    if size == "phone":
                        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                            "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
                    self.element("listing-text").send_keys("0300: 01\n0308: 1A9")
                    self.check_file(numbered_listing(40, {10: "8B 8B a9", 30: "1A9"}, jump_at=20))
                    self.assertEqual(self.serious_accessibility_violations(), [])
                    width = self.driver.execute_script("return document.documentElement.scrollWidth")
                    self.assertLessEqual(width, 390 if size == "phone" else 1100)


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


class MistakesTest(PageTest):
    """Finding a listing's typing mistakes: printed check values, the problems by kind, what earns
    a line its "?", no false marks and a report of the text as it was; on a desktop and a phone."""

    # Line 3 is typed EB for EA: its check value is E6, not the A5 printed beside it.
    TYPED = ("TITLE\n0300: A9 00 8D 20 C0 60 EA EA \u225fA4\n0308: EB 00 8D 20 C0 60 EA EA \u225fA5\n"
             "0310: 01 \u225f01")
    # What hexcheck reads of it: printed values never go into ASM.txt.
    LISTING = (b"TITLE\r\n0300: A9 00 8D 20 C0 60 EA EA\r\n0308: EB 00 8D 20 C0 60 EA EA\r\n"
               b"0310: 01")

    SIZES = ["desktop", "phone"]

    def fresh_page(self, size):
        """The page opened anew, nothing kept, at the size of a desktop or of a phone."""
        if size == "phone":
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
            self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True})
        # Cleared, so that the page keeps nothing as it is left, then opened, not reloaded: a
        # reload may give the text box back what it held.
        self.set_listing("")
        self.driver.execute_script("localStorage.removeItem('hexcheck-web:problem-kinds')")
        self.driver.get("about:blank")
        self.driver.get(self.page_url)
        self.driver.get_log("performance")
        self.driver.execute_script(COUNT_BEEPS)

    def outcome_row(self, line):
        return self.driver.execute_script("""
            const row = document.querySelectorAll('#outcome-rows .row')[arguments[0] - 1];
            return row ? [row.textContent, row.title] : null;""", line)

    def wait_for_outcome(self, line, text):
        self.wait_until(lambda: (self.outcome_row(line) or [None])[0] == text,
                        f"{text!r} beside editor line {line}")

    def caret_to(self, line):
        """Puts the caret at the start of editor line `line` and waits until its line says so."""
        self.driver.execute_script("""
            const [box, line] = arguments;
            const at = line === 1 ? 0 : box.value.split('\\n').slice(0, line - 1).join('\\n').length + 1;
            box.focus();
            box.setSelectionRange(at, at);""", self.element("listing-text"), line)
        self.wait_until(lambda: self.text("cursor-line").startswith(f"Line {line}: "),
                        f"the caret's line {line} said")

    def current_problem(self):
        return self.driver.execute_script("""
            const entry = document.querySelector('#problem-list .problem[aria-current="true"]');
            return entry ? entry.textContent.split('\\n') : null;""")

    def test_a_check_value_not_as_printed_is_marked_counted_and_listed(self):
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                self.set_listing(self.TYPED)
                # In the editor, on its line, with both values.
                self.wait_for_outcome(3, "($E6) \u2260A5")
                self.assertIn("check value E6, printed A5", self.outcome_row(3)[1])
                self.assertEqual(self.outcome_row(2)[0], "($A4) ")
                self.assertEqual(self.outcome_row(4)[0], "($01) ")
                self.wait_for_run(self.element("check-text").click)
                # Checked and saved as hexcheck reads ASM.txt, byte for byte.
                self.expect_as_native(self.LISTING)
                self.assertEqual(self.save("save-listing", "ASM.txt"), self.LISTING)
                self.assertIn("1 check value not as printed", self.text("counts"))
                self.assertIn("1 problem, listed below", self.text("status"))
                self.element("next-problem").click()
                self.assertEqual(self.current_problem(), [
                    "Line 3 \u00b7 report line 2 \u00b7 check value E6, printed A5",
                    "0308 : EB 00 8D 20 C0 60 EA EA ($E6) "])
                marked = self.driver.execute_script("""
                    return [...document.querySelectorAll('#report .line.mismatch')].map((row) => {
                      const printed = row.querySelector('.printed-value');
                      return [row.dataset.line, getComputedStyle(printed, '::before').content,
                              printed.getBoundingClientRect().width > 0];
                    });""")
                self.assertEqual(marked, [["2", '"\u2260A5"', True]])

    def test_printed_values_are_kept_over_a_reload_and_in_a_file_of_the_page_own(self):
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                self.set_listing(self.TYPED)
                self.wait_until(lambda: self.driver.execute_script(
                    "return localStorage.getItem('hexcheck-web:listing')") == self.TYPED, "the listing kept")
                self.reload()
                self.driver.execute_script(COUNT_BEEPS)
                self.assertEqual(self.element("listing-text").get_property("value"), self.TYPED)
                own = self.save("save-printed", "ASM-check-values.txt")
                self.assertEqual(own, self.TYPED.replace("\n", "\r\n").encode("utf-8"))
                # Opened again: checked without its printed values, and put back into the editor whole.
                self.set_listing("")
                self.files += 1
                path = self.folder / f"file-{self.files}" / "ASM-check-values.txt"
                path.parent.mkdir()
                path.write_bytes(own)
                self.wait_for_run(lambda: self.element("listing-file").send_keys(str(path)))
                self.expect_as_native(self.LISTING)
                self.assertIn("1 check value not as printed", self.text("counts"))
                self.element("load-file").click()
                self.wait_until(lambda: self.element("listing-text").get_property("value") == self.TYPED,
                                "the file's text with its printed values in the editor")
                self.wait_for_outcome(3, "($E6) \u2260A5")

    # A printed value unlike line 2's, flags, a "?", a break, a failing line whose address
    # was read; after it flags, a "?" and a printed value unlike line 8's.
    KINDS = ("TITLE\n0300: 01 02 \u225f04\n0308: 8B 8B\n0310: a9\n0400: 01\n0408: 1A9\n0410: 8B 8B\n"
             "0418: O1 \u225f01")

    def test_problems_by_kind_are_counted_chosen_and_stepped_through(self):
        after = "after the stop, not in result.txt"
        every = [
            "Line 2 \u00b7 report line 1 \u00b7 check value 03, printed 04",
            "Line 3 \u00b7 report line 2 \u00b7 flags",
            'Line 4 \u00b7 report line 3 \u00b7 "?": lower-case a, column 7',
            "Line 5 \u00b7 report line 4 \u00b7 break after it",
            "Line 6 \u00b7 the check stops here",
            f"Line 7 \u00b7 {after} \u00b7 flags",
            f"Line 8 \u00b7 {after} \u00b7 check value 00, printed 01",
            f'Line 8 \u00b7 {after} \u00b7 "?": letter O, column 7',
        ]
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                self.check_text(self.KINDS)
                # The line after the failing one follows its address: no false break.
                self.wait_for_outcome(7, "($00)  {8x} {xB}")
                self.assertIn("8 problems", self.text("status"))
                counts = self.driver.execute_script("""
                    return [...document.querySelectorAll('#problem-kinds label')].map((label) =>
                        [label.querySelector('input').value, label.querySelector('.kind-count').textContent]);""")
                self.assertEqual(counts, [["failure", "(1)"], ["mismatch", "(2)"], ["foreign", "(2)"],
                                          ["break", "(1)"], ["flags", "(2)"]])
                # From the report's last line, in view after the failure: the break, on and round.
                stepped = []
                for _ in range(len(every) + 1):
                    self.element("next-problem").click()
                    stepped.append(self.current_problem()[0])
                self.assertEqual(stepped, every[3:] + every[:4])
                # Flags left out: the list and the steps keep to the errors.
                self.driver.find_element(By.CSS_SELECTOR, "#problem-kinds input[value=flags]").click()
                errors = [where for where in every if not where.endswith("flags")]
                drawn = self.driver.execute_script("""
                    return [...document.querySelectorAll('#problem-list .problem')]
                        .map((p) => p.textContent.split('\\n')[0]);""")
                self.assertEqual(drawn, errors[:len(drawn)])
                self.driver.find_element(By.CSS_SELECTOR, "#problem-list .problem").click()
                self.assertEqual(self.current_problem()[0], errors[0])
                search = self.element("search-text")
                stepped = []
                for _ in range(len(errors)):
                    search.send_keys(Keys.F8)
                    stepped.append(self.current_problem()[0])
                self.assertEqual(stepped, errors[1:] + errors[:1])
                search.send_keys(Keys.SHIFT + Keys.F8)
                self.assertEqual(self.current_problem()[0], errors[-1])
                self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "search-text")
                # The choice is kept in the browser.
                self.reload()
                self.check_text(self.KINDS)
                self.assertFalse(self.driver.find_element(
                    By.CSS_SELECTOR, "#problem-kinds input[value=flags]").is_selected())
                self.element("next-problem").click()
                self.assertIn(self.current_problem()[0], errors)

    def test_a_question_mark_names_its_characters_and_the_editor_marks_them(self):
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                # The x after the tab stands where the tab's stop puts it.
                self.set_listing("0300: A9 00\n0308: a9 O1\tx2")
                self.wait_for_outcome(2, "($A9)?")
                self.caret_to(2)
                self.assertIn('"?": lower-case a, column 7; letter O, column 10; tab, column 12; 1 more',
                              self.text("cursor-line"))
                # Each mark stands over its character, as the text box draws the line.
                places = self.driver.execute_script("""
                    const box = document.getElementById('listing-text');
                    const style = getComputedStyle(box);
                    const probe = document.createElement('div');
                    probe.style.cssText = 'position: absolute; white-space: pre; top: 0; left: 0';
                    probe.style.font = style.font;
                    probe.style.tabSize = style.tabSize;
                    probe.textContent = box.value.split('\\n')[1];
                    document.body.append(probe);
                    const origin = box.getBoundingClientRect();
                    const textLeft = origin.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
                    const row = document.querySelectorAll('#gutter-rows .row')[1].getBoundingClientRect();
                    const places = [...document.querySelectorAll('#char-marks .char-mark')].map((mark, k) => {
                      const at = [6, 9, 11, 12][k];
                      const range = document.createRange();
                      range.setStart(probe.firstChild, at);
                      range.setEnd(probe.firstChild, at + 1);
                      const character = range.getBoundingClientRect();
                      const m = mark.getBoundingClientRect();
                      return [Math.round(m.left - textLeft - (character.left - probe.getBoundingClientRect().left)),
                              Math.round(m.width - character.width), Math.round(m.top - row.top)];
                    });
                    probe.remove();
                    return places;""")
                self.assertEqual(places, [[0, 0, 0]] * 4)
                self.wait_for_run(self.element("check-text").click)
                self.element("next-problem").click()
                self.assertEqual(self.current_problem()[0], 'Line 2 \u00b7 report line 2 \u00b7 "?": '
                                 "lower-case a, column 7; letter O, column 10; tab, column 12; 1 more")

    def test_the_caret_line_holding_only_its_address_is_not_marked(self):
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                box = self.element("listing-text")
                box.send_keys("0300: 01\n0338:")
                self.wait_until(lambda: self.text("cursor-line") == "Line 2: nothing follows the colon yet",
                                "the caret's line said to be typed still")
                self.assertEqual(self.outcome_row(2)[0], "")
                # Once the caret has left it, the line is what result.txt gives it.
                box.send_keys(Keys.UP)
                self.wait_for_outcome(2, "# ($00)\u00b7")

    def test_a_report_of_an_edited_text_says_so_until_checked_again(self):
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                self.check_text("0300: 01\n0308: a9")
                self.assertTrue(self.element("stale-note").get_property("hidden"))
                self.element("listing-text").send_keys(Keys.BACKSPACE, "A")
                self.wait_until(lambda: not self.element("stale-note").get_property("hidden"),
                                "the report said to be of the text as it was")
                self.assertIn("has been edited since", self.text("stale-note"))
                self.wait_for_run(self.element("check-text").click)
                self.assertTrue(self.element("stale-note").get_property("hidden"))
                self.assertIn("(18 bytes)", self.text("status"))

    def test_f8_in_the_editor_goes_to_the_next_problem_in_its_text(self):
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                self.set_listing("0300: 01\n0308: 02\n0310: a9\n0318: 03\n0400: 04 \u225f05\n0408: 8B 8B")
                self.wait_for_outcome(6, "($00)  {8x} {xB}")
                self.caret_to(1)
                box = self.element("listing-text")
                for keys, line in [(Keys.F8, 3), (Keys.F8, 5), (Keys.F8, 6), (Keys.F8, 3),
                                   (Keys.SHIFT + Keys.F8, 6), (Keys.SHIFT + Keys.F8, 5)]:
                    box.send_keys(keys)
                    self.wait_until(lambda: self.text("cursor-line").startswith(f"Line {line}: "),
                                    f"the caret on line {line}")
                    self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "listing-text")
                self.assertIn("\u2260 check value 04, printed 05", self.text("cursor-line"))
                self.assertEqual(self.spoken(), self.text("cursor-line"))

    def test_the_failure_message_reads_whole_in_a_fixed_width_font(self):
        # A dump line of 32 bytes: its message is longer than a phone is wide.
        listing = b"02F8: 01\r\n0300: " + b" ".join([b"71 06 20 00 04 A9 85 04"] * 4) + b"\r\n"
        for size in self.SIZES:
            with self.subTest(size):
                self.fresh_page(size)
                self.check_file(listing)
                message = run_native(listing)[2][len("hexcheck: "):-1]
                self.assertEqual(self.alert(), message)
                shown = self.driver.execute_script("""
                    const failure = document.getElementById('failure');
                    const first = failure.querySelector('.failure-first');
                    const style = getComputedStyle(first);
                    return [style.fontFamily, style.whiteSpace, first.scrollWidth <= first.clientWidth,
                            document.documentElement.scrollWidth <= innerWidth];""")
                # Its first line wraps inside the box; what follows it keeps its columns.
                self.assertIn("mono", shown[0].lower())
                self.assertEqual(shown[1:], ["pre-wrap", True, True])
                self.assertEqual(self.driver.execute_script(
                    "return getComputedStyle(document.querySelector('#failure')).fontFamily"), shown[0])


class LargeListingTest(PageTest):
    LINES = 1_000_000

    def test_a_million_lines_keep_the_page_responsive_and_save_whole(self):
        listing = large_listing(self.LINES)
        began = time.monotonic()
        gap = self.longest_gap(lambda: self.check_file(listing), 20)
        took = time.monotonic() - began
        print(f"\n{self.LINES} lines: {took:.2f} s from choosing the file to the report shown; "
              f"the page's thread at most {gap:.0f} ms without a timer", file=sys.stderr)
        status, out, err, report = run_native(listing)
        self.assertEqual(status, 0, err)
        saved = self.save()
        self.assertEqual(len(saved), len(report))
        self.assertTrue(saved == report, "the saved report differs from the native one")
        # Only the lines in view are drawn, but every line can be scrolled to, within the
        # height browsers allow an element (about 17.9 million pixels in Firefox).
        self.assertLess(len(self.shown_report()), 100)
        lines = report.decode("ascii").split("\r\n")[:-1]
        for place in [1.0, 0.5, 0.0]:
            self.driver.execute_script("""
                const box = document.getElementById('report');
                box.scrollTop = (box.scrollHeight - box.clientHeight) * arguments[0];""", place)
            self.next_frames()
            shown = self.shown_report()
            for number, text in shown.items():
                self.assertEqual(text, lines[number - 1], f"report line {number}")
            if place == 1.0:
                self.assertEqual(max(shown), len(lines))
            if place == 0.0:
                self.assertEqual(min(shown), 1)
        height = self.driver.execute_script("return document.getElementById('report').scrollHeight")
        self.assertLess(height, 17_000_000)
        # The page's search reaches the last line, and so does the last problem.
        self.element("search-text").send_keys(lines[-1])
        self.element("find-previous").click()
        self.assertEqual(self.driver.execute_script(
            "return Number(document.querySelector('#report .line.current').dataset.line)"), len(lines))
        # Too long for the editor, and the page says so.
        self.assertTrue(self.element("load-file").get_property("hidden"))
        self.assertEqual(self.text("file-too-long"), "ASM.txt has 1,000,000 lines, more than the editor "
                         "takes (50,000), where typing would slow down: it is checked as a file, as it is, "
                         "and stays out of the editor.")

    def test_a_long_check_shows_its_progress_and_can_be_cancelled(self):
        listing = large_listing(self.LINES)
        path = self.folder / "big" / "ASM.txt"
        path.parent.mkdir()
        path.write_bytes(listing)
        self.driver.execute_script("document.getElementById('listing-file').focus()")
        self.element("listing-file").send_keys(str(path))
        self.wait_until(lambda: self.driver.execute_script(
            "return document.getElementById('progress').value") > 0, "the check's progress")
        self.assertFalse(self.element("busy").get_property("hidden"))
        # Another check asked for meanwhile is not started, and the page says why.
        self.element("check-text").click()
        self.assertEqual(self.text("status"),
                         f"Checking ASM.txt ({len(listing):,} bytes)\u2026 Another check can start "
                         "when this one ends, or after Cancel.")
        self.element("cancel").click()
        self.assertEqual(self.text("status"), "The check of ASM.txt was cancelled: there is no report.")
        # The focus, on Cancel as it goes, is back where the check was asked for.
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "listing-file")
        self.assertTrue(self.element("busy").get_property("hidden"))
        self.assertFalse(self.usable("save"))
        # The checker is ready for the next listing at once.
        self.check_file(b"0300: 01\r\n")
        self.expect_as_native(b"0300: 01\r\n")
        self.assertEqual(self.driver.execute_script("return window.beeps"), 1)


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
            // Each of the six is refused, and so never sent, once its violation is reported.
            document.addEventListener('securitypolicyviolation', () => {
              if (refused.length === 6) done(refused.sort());
            });""", base)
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
    parser.add_argument("--axe", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.hexcheck = os.path.abspath(ARGS.hexcheck)
    unittest.main(argv=[sys.argv[0], "-v"] + rest)
