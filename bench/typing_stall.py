#!/usr/bin/env python3
"""The longest the page stalls while a person types in a listing of 5,000 lines, in headless
Chromium.

    /usr/bin/python3 bench/typing_stall.py build/web/hexcheck-web.html [keys]

Puts a listing of 5,000 lines into the editor (clean lines, some with a printed check value,
some with a "?", flags and breaks), waits for the editor's outcomes, then types `keys` keys
(200 unless given) one after the other as a person would: a few in the middle of a line, a new
line now and then, a printed value, and Backspace. Each key is sent by the browser's own input
(DevTools' Input.dispatchKeyEvent) and the script waits for the page to draw a frame before the
next. What it prints, from the page's own clock:
- the longest task of the page's thread (Chrome's long-task entries, every task over 50 ms);
- the longest time from a key to the next frame the page drew, which holds the key's own work
  (the editor's rows drawn again) and whatever ran before it.
Run by hand, on an otherwise quiet machine; not a test.
"""
import pathlib
import shutil
import statistics
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

MAKE_LISTING = """
const lines = ["A PROGRAM OF 5,000 LINES"];
let seed = 20, address = 0x800;  // a Park-Miller generator: exact in doubles
const next = (n) => { seed = (seed * 48271) % 2147483647; return seed % n; };
const hex = (v, size) => v.toString(16).toUpperCase().padStart(size, "0");
for (let i = 1; i < 5000; i++) {
  if (next(200) === 0) address += 0x100;
  const data = [];
  for (let b = 0; b < 8; b++) data.push(hex([0x8B, 0x20, 0xA9, 0x4C, next(256)][next(5)], 2));
  let line = hex(address & 0xFFFF, 4) + ": " + data.join(" ");
  if (next(50) === 0) line = line.toLowerCase();
  if (next(3) === 0) line += " \\u225f" + hex(next(256), 2);
  lines.push(line);
  address += 8;
}
const box = document.getElementById("listing-text");
box.value = lines.join("\\n");
box.dispatchEvent(new Event("input"));
box.focus();
box.setSelectionRange(box.value.indexOf("\\n", box.value.length >> 1) - 10,
  box.value.indexOf("\\n", box.value.length >> 1) - 10);
"""

# From the first key on: the listing put in is not typing.
WATCH_LONG_TASKS = """
window.longTasks = [];
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
}).observe({ type: "longtask", buffered: false });
"""

# Resolves after the page has drawn the frame that follows, with the time since `start`.
NEXT_FRAME = """
const [start, done] = [arguments[0], arguments[arguments.length - 1]];
requestAnimationFrame(() => done(performance.now() - start));
"""


def key(driver, text=None, code=None):
    """One key as the browser gets it from a keyboard: down, the character, up."""
    if code is not None:
        base = {"windowsVirtualKeyCode": code[1], "code": code[0], "key": code[0]}
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "rawKeyDown", **base})
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp", **base})
    else:
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyDown", "text": text})
        driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": "keyUp"})


def main(page, keys=200):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or shutil.which("chromium-browser")
    profile = tempfile.mkdtemp(prefix="hexcheck-stall-")
    for flag in ["--headless=new", "--disable-gpu", "--no-first-run", "--window-size=1100,900",
                 f"--user-data-dir={profile}", "--no-sandbox"]:
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.set_script_timeout(120)
    try:
        driver.get(pathlib.Path(page).resolve().as_uri())
        driver.execute_script(MAKE_LISTING)
        # The editor's outcomes for the whole listing, before typing starts.
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const wait = () => document.querySelector('#outcome-rows .row')?.textContent
              ? done() : setTimeout(wait, 50);
            wait();""")
        driver.execute_script(WATCH_LONG_TASKS)
        plan = list("A9 ") + ["Backspace"] * 3 + ["Enter"] + list("0800: 01 \u225f01") + ["Enter"]
        frames = []
        for i in range(keys):
            step = plan[i % len(plan)]
            start = driver.execute_script("return performance.now()")
            if step == "Backspace":
                key(driver, code=("Backspace", 8))
            elif step == "Enter":
                key(driver, text="\r")
            else:
                key(driver, text=step)
            frames.append(driver.execute_async_script(NEXT_FRAME, start))
        long_tasks = driver.execute_script("return window.longTasks")
        print(f"{keys} keys in a listing of 5,000 lines")
        print(f"longest task: {max(long_tasks, default=0):.0f} ms "
              f"({len(long_tasks)} tasks over 50 ms)")
        print(f"from a key to the next frame: median {statistics.median(frames):.1f} ms, "
              f"longest {max(frames):.1f} ms")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    main(sys.argv[1], *map(int, sys.argv[2:]))
