#!/usr/bin/env python3
"""Takes the README's pictures of the page, in headless Chromium: the example
typed into the editor with the check values printed beside two of its lines, a
byte mistyped against one of them and a mistyped line, and checked, on a
desktop and on a phone.

usage: web_page_picture.py PAGE EXAMPLE DESKTOP.png PHONE-EDITOR.png PHONE-REPORT.png

The desktop's picture is the whole page; a phone's are its screen at the
editor and at the report.
"""

import pathlib
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

# The browser is started as the page's tests start it.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
import page_test  # noqa: E402


def take(page, listing, width, height, mobile, whole=None, editor=None, report=None):
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        driver = page_test.start_browser(folder, folder / "profile")
        try:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile})
            driver.get(pathlib.Path(page).resolve().as_uri())
            box = driver.find_element(By.ID, "listing-text")
            # Put in as typing would; a driver cannot type every character.
            driver.execute_script("""
                arguments[0].value = arguments[1];
                arguments[0].dispatchEvent(new Event('input'));""", box, listing)
            driver.find_element(By.ID, "check-text").click()
            WebDriverWait(driver, 30).until(
                lambda d: "stops at" in d.find_element(By.ID, "status").text)
            # The caret back on the mistyped line, as a person would put it to mend it.
            driver.execute_script("""
                const box = arguments[0];
                const at = box.value.indexOf('0318');
                box.focus();
                box.setSelectionRange(at + 10, at + 10);
                window.scrollTo(0, 0);""", box)
            if editor:
                driver.execute_script("document.getElementById('listing-heading').scrollIntoView()")
                pathlib.Path(editor).write_bytes(driver.get_screenshot_as_png())
            if report:
                driver.execute_script("document.getElementById('problems-box').scrollIntoView()")
                pathlib.Path(report).write_bytes(driver.get_screenshot_as_png())
            if whole:
                # The whole page, however tall it comes out: the editor keeps the
                # height it has on the screen, which would grow with the window.
                full = driver.execute_script("""
                    const box = document.getElementById('listing-text');
                    box.style.height = `${box.offsetHeight}px`;
                    return document.documentElement.scrollHeight""")
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": full, "deviceScaleFactor": 1, "mobile": mobile})
                pathlib.Path(whole).write_bytes(driver.get_screenshot_as_png())
        finally:
            driver.quit()


def main(page, example, desktop, phone_editor, phone_report):
    listing = pathlib.Path(example).read_text(encoding="ascii").replace("\r\n", "\n").strip()
    # A byte mistyped with a digit too many: the check stops there.
    listing = listing.replace("0318: a9 0d", "0318: a9 0d\n0320: 8D 1A9 C0")
    # The check values printed beside two lines; the second line is typed 8C for 8D.
    listing = listing.replace("0300: A9 00 8D 20 C0 60 EA EA", "0300: A9 00 8D 20 C0 60 EA EA \u225fA4")
    listing = listing.replace("0308: 8D 88 B0 0B 8B 18 3B 00", "0308: 8C 88 B0 0B 8B 18 3B 00 \u225f16")
    take(page, listing, 1100, 900, False, whole=desktop)
    take(page, listing, 390, 844, True, editor=phone_editor, report=phone_report)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__.strip())
    main(*sys.argv[1:])
