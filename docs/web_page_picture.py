#!/usr/bin/env python3
"""Takes the README's picture of the page: the example's report, in headless Chromium.

usage: web_page_picture.py PAGE EXAMPLE OUTPUT.png
"""

import pathlib
import sys
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

# The browser is started as the page's tests start it.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
import page_test  # noqa: E402


def main(page, example, output):
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        driver = page_test.start_browser(folder, folder / "profile")
        try:
            driver.set_window_size(1000, 900)
            driver.get(pathlib.Path(page).resolve().as_uri())
            driver.find_element(By.ID, "listing-file").send_keys(str(pathlib.Path(example).resolve()))
            WebDriverWait(driver, 30).until(
                lambda d: d.find_element(By.ID, "status").text.startswith("Checked"))
            # The whole page, however tall it comes out.
            height = driver.execute_script("return document.documentElement.scrollHeight")
            driver.set_window_size(1000, height + 100)
            width = driver.execute_script("return document.documentElement.clientWidth")
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            pathlib.Path(output).write_bytes(driver.get_screenshot_as_png())
        finally:
            driver.quit()


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip())
    main(*sys.argv[1:])
