"""Debian's Chromium, headless, driven through chromedriver with selenium (Debian's chromium,
chromium-driver and python3-selenium): what the report's browser test, its benchmark and the
README's screenshot share, so that all three see the page the same way.

    with HeadlessChromium(width=1280, height=900) as browser:
        browser.driver.get(page_url("report.html"))

    headless_chromium.py screenshot PAGE.html OUT.png [--width 1280]
        a picture of the whole page, once its script has set it up

Each browser starts with a fresh profile of its own, removed when it quits, and with what would
reach the network switched off; as root Chromium's sandbox cannot start, so it runs without.
"""

import argparse
import os
import pathlib
import shutil
import tempfile

FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage", "--hide-scrollbars"]


def why_not_here():
    """Why the browser cannot run on this machine, or None when it can."""
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed (or this is not Debian's python3)"
    if shutil.which("chromium") is None:
        return "chromium is not installed"
    if shutil.which("chromedriver") is None:
        return "chromedriver (Debian's chromium-driver) is not installed"
    return None


def page_url(path):
    """The file: URL of a page on disk."""
    return pathlib.Path(path).resolve().as_uri()


class HeadlessChromium:
    def __init__(self, width=1280, height=900):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self._profile = tempfile.mkdtemp(prefix="orma-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for flag in FLAGS + [f"--user-data-dir={self._profile}", f"--window-size={width},{height}"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(executable_path=shutil.which("chromedriver"), log_path=os.devnull)
        try:
            self.driver = webdriver.Chrome(service=service, options=options)
        except BaseException:
            shutil.rmtree(self._profile, ignore_errors=True)
            raise
        self.set_viewport(width, height)

    def set_viewport(self, width, height, mobile=False):
        """Makes the page's viewport exactly `width` by `height` CSS pixels."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})

    def emulate_media(self, media):
        """Lays the page out for "print" or "screen"."""
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": media})

    def quit(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.quit()


def wait_until_ready(driver, seconds=30):
    """Waits until the report page's script has set the page up: it shows the filter box last."""
    from selenium.webdriver.support.ui import WebDriverWait
    WebDriverWait(driver, seconds).until(
        lambda d: d.execute_script("const t = document.getElementById('tools'); return t !== null && !t.hidden"))


def wait_two_frames(driver):
    """Waits until the browser has drawn two frames: what the page's script does in the next
    frame (it draws rows as the view changes) is then on the screen."""
    driver.execute_async_script(
        "const done = arguments[0]; requestAnimationFrame(function () { requestAnimationFrame(done); });")


def screenshot(page, out, width):
    """A PNG of the whole of `page`, `width` CSS pixels wide."""
    with HeadlessChromium(width=width, height=100) as browser:
        browser.driver.get(page_url(page))
        wait_until_ready(browser.driver)
        # The page draws the rows a taller view shows, which may make it taller again.
        height = 0
        for _ in range(10):
            wanted = browser.driver.execute_script("return document.documentElement.scrollHeight")
            if wanted == height:
                break
            height = wanted
            browser.set_viewport(width, height)
            wait_two_frames(browser.driver)
        browser.driver.save_screenshot(out)


def main():
    parser = argparse.ArgumentParser(description="Debian's Chromium, headless")
    commands = parser.add_subparsers(dest="command", required=True)
    shot = commands.add_parser("screenshot", help="a picture of the whole page")
    shot.add_argument("page")
    shot.add_argument("out")
    shot.add_argument("--width", type=int, default=1280)
    args = parser.parse_args()
    reason = why_not_here()
    if reason is not None:
        raise SystemExit(f"headless_chromium: {reason}")
    screenshot(args.page, args.out, args.width)


if __name__ == "__main__":
    main()
