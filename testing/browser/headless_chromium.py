"""Debian's Chromium, headless, driven through chromedriver with selenium (Debian's chromium,
chromium-driver and python3-selenium): what the report's browser test, its benchmark and the
README's screenshot share, so that all three see the page the same way.

    with HeadlessChromium(width=1280, height=900) as browser:
        browser.driver.get(page_url("report.html"))

Each browser starts with a fresh profile of its own, removed when it quits, and with what would
reach the network switched off; as root Chromium's sandbox cannot start, so it runs without.
"""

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
