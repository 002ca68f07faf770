#!/usr/bin/env python3
"""How long the page's checker takes for a listing of 10^6 lines, in headless Chromium.

    python3 bench/page_check_time.py build/web/hexcheck-web.html [runs]

Opens the page, starts a checker worker from the page's own text, as the page does, and
times from handing it the listing to its answer: the check, the report and every line's
outcome, as the page gets them. Prints each run's time and the median. Run by hand, on an
otherwise quiet machine; not a test.
"""
import os
import pathlib
import shutil
import statistics
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The listing, made in the page: every kind of line (clean, breaks, flags, "?", titles).
CHECK_ONCE = """
const done = arguments[arguments.length - 1];
const lines = [];
let seed = 20, address = 0x300;  // a Park-Miller generator: exact in doubles
const next = (n) => { seed = (seed * 48271) % 2147483647; return seed % n; };
const hex = (v, size) => v.toString(16).toUpperCase().padStart(size, "0");
for (let i = 0; i < 1000000; i++) {
  const kind = next(20);
  if (kind === 0) { lines.push("TITLE OF PAGE " + i); continue; }
  if (kind === 1) address += 0x40;
  const data = [];
  for (let b = 0; b < 8; b++) data.push(hex([0x8B, 0x88, 0xB8, 0x00, next(256)][next(5)], 2));
  lines.push(hex(address & 0xFFFF, 4) + ": " + data.join(" ") + (kind === 2 ? " x" : ""));
  address += 8;
}
const bytes = new TextEncoder().encode(lines.join("\\r\\n") + "\\r\\n");
const url = URL.createObjectURL(
  new Blob([document.getElementById("checker").textContent], { type: "text/javascript" }));
const worker = new Worker(url);
const began = performance.now();
worker.onmessage = (event) => {
  if (event.data.kind !== "run") return;
  const took = performance.now() - began;
  worker.terminate();
  done([took, event.data.status, event.data.kinds.length]);
};
worker.postMessage({ kind: "check", id: 1, bytes: bytes.buffer,
  name: new TextEncoder().encode("ASM.txt"), language: "en" }, [bytes.buffer]);
"""


def main():
    page = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("HEXCHECK_CHROMIUM") or shutil.which("chromium")
    profile = tempfile.mkdtemp()
    for flag in ["--headless=new", "--disable-gpu", "--no-first-run", f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=os.environ.get("HEXCHECK_CHROMEDRIVER")
                      or shutil.which("chromedriver"))
    driver = webdriver.Chrome(service=service, options=options)
    try:
        driver.set_script_timeout(120)
        times = []
        for _ in range(runs):
            driver.get(page.as_uri())
            took, status, lines = driver.execute_async_script(CHECK_ONCE)
            times.append(took)
            print(f"{took:.0f} ms (status {status}, {lines} report lines)")
        print(f"median {statistics.median(times):.0f} ms of {runs} runs")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
