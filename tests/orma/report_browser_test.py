#!/usr/bin/env python3
"""orma report in a real browser: Debian's Chromium, headless, through chromedriver.

    report_browser_test.py --orma PATH --fixtures DIR [unittest arguments]

On the report of the demo's drawing and of a drawing with hostile texts (fixtures/hostile.json)
it checks that the rows and counts are those of `orma check --json`, that typing in the filter
hides the rows that do not match, that sorting orders them, that no script from the drawing
runs and no hostile name is a link, that the page allows no script but its own and loads
nothing, that without script it still shows its counts and says where the rows are, and that it
lays out on a narrow screen and for print. On a drawing whose names hide their ends behind a
right-to-left override ("invoice\u202efdp.exe", a file that exists) it checks that the page shows
the override as `orma list` does and that the link still leads to that file. On a drawing of
2100 hyperlinks, more than the page draws at once, it checks that only the rows near the view
are in the document, that scrolling through it page by page shows every row once, in order, in
the columns of the heading, that the filter and the sort reach every row, and what printing
draws. Where the browser cannot run here it says why and exits 77, which CTest counts as
skipped.
"""

import argparse
import base64
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing", "browser"))
from headless_chromium import HeadlessChromium, page_url, wait_two_frames, wait_until_ready, why_not_here  # noqa: E402

ORMA = None
FIXTURES = None

# The columns of the page's table.
HANDLE, CLASS, BLOCK, READ_FROM, LEVEL, NAME, DESCRIPTION, SUB_LOCATION, DISPLAY, CHECK = range(10)

# The rows the page has drawn, in the document's order (the spacer rows that stand for the rows
# not drawn are not rows of the table).
DRAWN = "#hyperlinks tbody tr:not(.spacer)"

# What the page shows of each row drawn, read from its DOM.
ROWS_SCRIPT = """
return Array.from(document.querySelectorAll('%s')).map(function (row) {
  const check = row.cells[9];
  const why = check.querySelector('span');
  const link = row.cells[5].querySelector('a');
  return {cells: Array.from(row.cells).map(function (cell) { return cell.textContent; }),
          index: Number(row.getAttribute('aria-rowindex')),
          hidden: row.hidden || getComputedStyle(row).display === 'none',
          rowBroken: row.classList.contains('broken'),
          verdict: check.firstChild.nodeValue.trim(),
          why: why === null ? null : why.textContent,
          href: link === null ? null : link.href};
});
""" % DRAWN

# The rows drawn that are in the window, at least in part: their row index (the heading is 1),
# name, top and the left edges of their cells.
IN_VIEW = """
function inView() {
  const heading = document.querySelector('#hyperlinks thead tr').getBoundingClientRect();
  return Array.from(document.querySelectorAll('%s')).filter(function (row) {
    const box = row.getBoundingClientRect();
    return box.bottom > heading.bottom && box.top < window.innerHeight;
  }).map(function (row) {
    return {index: Number(row.getAttribute('aria-rowindex')), name: row.cells[5].textContent,
            top: row.getBoundingClientRect().top,
            lefts: Array.from(row.cells).map(function (cell) { return Math.round(cell.getBoundingClientRect().left); })};
  });
}
""" % DRAWN
IN_VIEW_SCRIPT = IN_VIEW + "return inView();"
# Scrolls by arguments[0] pixels and, two frames later, answers the rows in view and whether the
# page is at the end it was scrolled towards.
SCROLL_BY_SCRIPT = IN_VIEW + """
const done = arguments[arguments.length - 1];
window.scrollBy(0, arguments[0]);
requestAnimationFrame(function () { requestAnimationFrame(function () {
  const end = arguments[0] > 0 ? window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 1
                               : window.scrollY <= 0;
  done({rows: inView(), edge: end});
}); });
"""

COUNTS_SCRIPT = """
const counts = {};
for (const id of ['objects', 'objects-with-links', 'links', 'broken', 'not-checked', 'unread'])
  counts[id] = Number(document.getElementById(id).textContent);
return counts;
"""


def shown(text):
    """`text` as the page shows a text of the drawing, as `orma list` prints it (terminal_text.h):
    line breaks, tabs and the other control characters, and the characters that reorder a line,
    written out."""
    out = []
    for c in text:
        code = ord(c)
        if c in "\n\r\t":
            out.append({"\n": "\\n", "\r": "\\r", "\t": "\\t"}[c])
        elif code < 0x20 or code == 0x7F:
            out.append(f"\\x{code:02x}")
        elif (0x80 <= code <= 0x9F or code == 0x61C or 0x200E <= code <= 0x200F or 0x2028 <= code <= 0x202E
              or 0x2066 <= code <= 0x2069):
            out.append(f"\\u{{{code:04x}}}")
        else:
            out.append(c)
    return "".join(out)


def orma(*arguments, expect):
    done = subprocess.run([ORMA, *arguments], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if done.returncode != expect:
        raise AssertionError(f"orma {' '.join(arguments)} exited with {done.returncode}, not {expect}:\n"
                             f"{done.stderr.decode(errors='replace')}")
    return done.stdout


def long_description(i):
    """Rows of several heights: every seventh hyperlink's description takes a few lines."""
    return f"Sheet {i}" + (", with the notes of the revisions it went through" * 6 if i % 7 == 0 else "")


def write_long_drawing(path, count):
    """A drawing of `count` lines, each with one hyperlink: "https://example.com/sheet-N.pdf" and
    its description."""
    objects = [{"handle": format(0x100 + i, "X"), "class": "OxDbLine",
                "extendedData": [[1001, "PE_URL"], [1000, f"https://example.com/sheet-{i}.pdf"], [1002, "{"],
                                 [1000, long_description(i)], [1002, "}"]]} for i in range(count)]
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"drawing": 1, "registeredApplications": ["PE_URL"], "objects": objects}, f)


# The rows of the long drawing: more than a page draws whole (50), and than it prints (2000).
LONG = 2100

ENTITY_CLASSES = {"OxDbLine", "OxDbCircle", "OxDbBlockReference"}


# A name that reads "invoiceexe.pdf" where a right-to-left override is drawn, and the file it names.
DISGUISED = "invoice\u202efdp.exe"
DISGUISED_BYTES = b"MZ: the file the disguised name leads to\n"


def write_disguised_drawing(scratch):
    """A drawing named with an override too, whose line holds DISGUISED (the file exists beside
    it), one more disguised name that leads nowhere, and a description of line breaks and a
    pop of the override; its folder and name."""
    folder = os.path.join(scratch, "disguised")
    os.makedirs(folder)
    with open(os.path.join(folder, DISGUISED), "wb") as f:
        f.write(DISGUISED_BYTES)
    name = "plan\u202enosj.json"
    links = [[1001, "PE_URL"], [1000, DISGUISED], [1002, "{"], [1000, "Invoice \u2066" + DISGUISED + "\u2069"],
             [1002, "}"], [1000, "missing\u202efdp.exe"], [1002, "{"], [1000, "two\nlines\u202c"], [1002, "}"]]
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        json.dump({"drawing": 1, "registeredApplications": ["PE_URL"],
                   "objects": [{"handle": "50", "class": "OxDbLine", "extendedData": links}]}, f)
    return folder, name


class Drawing:
    """A drawing in the scratch folder with its check and its report."""

    def __init__(self, scratch, name, check_exit):
        self.folder = scratch
        self.path = os.path.join(scratch, name)
        self.check = json.loads(orma("check", self.path, "--json", expect=check_exit))
        # The objects a check reads: every entity that is not erased.
        with open(self.path, encoding="utf-8") as f:
            self.objects = sum(1 for o in json.load(f)["objects"]
                               if o["class"] in ENTITY_CLASSES and not o.get("erased", False))
        self.page = self.path + ".html"
        orma("report", self.path, "-o", self.page, expect=0)


class ReportInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="orma-report-browser-")
        orma("demo", "--save", os.path.join(cls.scratch, "demo.json"), expect=0)
        shutil.copy(os.path.join(FIXTURES, "hostile.json"), cls.scratch)
        cls.demo = Drawing(cls.scratch, "demo.json", 0)
        cls.hostile = Drawing(cls.scratch, "hostile.json", 1)
        # More rows than the page draws at once, and than it prints.
        write_long_drawing(os.path.join(cls.scratch, "long.json"), LONG)
        cls.long = Drawing(cls.scratch, "long.json", 0)
        cls.disguised = Drawing(*write_disguised_drawing(cls.scratch), 1)
        cls.browser = HeadlessChromium(width=1280, height=900)
        cls.driver = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def open(self, drawing):
        self.browser.set_viewport(1280, 900)
        self.browser.emulate_media("screen")
        self.driver.get(page_url(drawing.page))
        wait_until_ready(self.driver)

    def rows(self):
        return self.driver.execute_script(ROWS_SCRIPT)

    def assert_rows_and_counts_are_the_checks(self, drawing):
        self.open(drawing)
        check = drawing.check
        counts = self.driver.execute_script(COUNTS_SCRIPT)
        self.assertEqual(counts["links"], check["checked"])
        self.assertEqual(counts["broken"], check["broken"])
        self.assertEqual(counts["unread"], len(check["objects"]))
        self.assertEqual(counts["objects"], drawing.objects)
        # One scope: the objects read, those whose read gave hyperlinks, and every hyperlink a row.
        self.assertEqual(counts["objects-with-links"], len({link["readFrom"] for link in check["links"]}))
        rows = self.rows()
        self.assertEqual(len(rows), check["checked"], "a table of up to 50 rows is drawn whole")
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('hyperlinks').getAttribute('aria-rowcount')"), str(check["checked"] + 1))
        for index, (row, link) in enumerate(zip(rows, check["links"])):
            with self.subTest(row=index, name=link["name"][:60]):
                self.assertEqual(row["index"], index + 2)  # the heading is row 1
                self.assertEqual(row["cells"][HANDLE], link["handle"])
                self.assertEqual(row["cells"][READ_FROM], link["readFrom"])
                self.assertEqual(row["cells"][NAME], shown(link["name"]))
                broken = link["problem"] is not None
                self.assertEqual(row["rowBroken"], broken)
                if broken:
                    self.assertEqual(row["verdict"], "broken")
                    self.assertEqual(row["why"], shown(link["problem"]))
                else:
                    self.assertIn(row["verdict"], ("ok", "not checked here"))
                self.assertFalse(row["hidden"])
        return rows

    def test_demo_rows_and_counts_are_those_of_check(self):
        rows = self.assert_rows_and_counts_are_the_checks(self.demo)
        self.assertEqual(len(rows), 5)
        self.assertEqual(rows[0]["cells"][BLOCK], "DOOR")
        self.assertEqual(rows[0]["href"], "https://example.com/door.pdf")

    def test_hostile_rows_and_counts_are_those_of_check(self):
        rows = self.assert_rows_and_counts_are_the_checks(self.hostile)
        by_name = {row["cells"][NAME]: row for row in rows}
        # Texts from the drawing are shown as they are, as text; what a reader cannot see or what
        # would reorder the line is written out.
        script_row = by_name["<script>document.title='pwned'</script>"]
        self.assertEqual(script_row["cells"][DESCRIPTION], "<img src=x onerror=\"document.body.dataset.pwned='img'\">")
        self.assertEqual(rows[1]["cells"][BLOCK], "<b>BLOCK</b> & \"quoted\"")
        long_name = "long-" + "x" * 9995
        self.assertEqual(by_name[long_name]["cells"][NAME], long_name)
        rtl = by_name["https://example.com/\u05e9\u05dc\u05d5\u05dd"]
        self.assertEqual(rtl["cells"][DESCRIPTION], "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645")
        self.assertEqual(rtl["cells"][SUB_LOCATION], "\\u{202e}txt.exe")
        wide = by_name["\u56f3\u9762/\u5e73\u9762\u56f3.pdf"]
        self.assertEqual(wide["cells"][DESCRIPTION], "\u8a2d\u8a08\u56f3 \u2713 \U0001F3D7")
        self.assertEqual(by_name["https://example.com/plain"]["cells"][DESCRIPTION], "\\x1b[31mred\\r\\nline")
        self.assertIn("java\\tscript:alert(1)", by_name)
        # Long and right-to-left texts stay in their cells: the page is no wider than the window.
        self.assertLessEqual(self.driver.execute_script("return document.documentElement.scrollWidth"),
                             self.driver.execute_script("return window.innerWidth"))

    def visible(self):
        return [row["cells"][HANDLE] + " " + row["cells"][NAME] for row in self.rows() if not row["hidden"]]

    def test_typing_in_the_filter_hides_the_rows_that_do_not_match(self):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        self.open(self.demo)
        everything = self.visible()
        box = self.driver.find_element(By.ID, "filter")
        shown = self.driver.find_element(By.ID, "shown")
        self.assertEqual(shown.text, "5 rows")
        box.send_keys("WINDOW")  # any case; matches the block's name
        self.assertEqual(self.visible(), ["1B https://example.com/window.pdf", "1B https://example.com/plans.pdf"])
        self.assertEqual(shown.text, "2 of 5 rows")
        box.send_keys(" data")  # "window datasheet", the description of one of them
        self.assertEqual(self.visible(), ["1B https://example.com/window.pdf"])
        box.send_keys("-nowhere")
        self.assertEqual(self.visible(), [])
        self.assertEqual(shown.text, "0 of 5 rows")
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(Keys.BACKSPACE)
        self.assertEqual(self.visible(), everything)
        self.assertEqual(shown.text, "5 rows")
        # Texts the drawing holds are found as they are written, markup included.
        self.open(self.hostile)
        self.driver.find_element(By.ID, "filter").send_keys("<script>")
        self.assertEqual(len(self.visible()), 2)  # the name, and the data: URL that holds it

    def test_a_click_on_a_heading_sorts_by_its_column(self):
        from selenium.webdriver.common.by import By
        self.open(self.demo)
        headings = self.driver.find_elements(By.CSS_SELECTOR, "#hyperlinks thead th")
        handle, level = headings[HANDLE], headings[LEVEL]
        handle.find_element(By.TAG_NAME, "button").click()
        self.assertEqual([r["cells"][HANDLE] for r in self.rows()], ["1A", "1B", "1B", "21", "22"])
        self.assertEqual(handle.get_attribute("aria-sort"), "ascending")
        handle.find_element(By.TAG_NAME, "button").click()
        # The other way round; rows that tie keep the order of the check.
        self.assertEqual([r["cells"][HANDLE] + " " + r["cells"][NAME][-9:] for r in self.rows()],
                         ["22 walls.pdf", "21 rooms/101", "1B indow.pdf", "1B plans.pdf", "1A /door.pdf"])
        self.assertEqual(handle.get_attribute("aria-sort"), "descending")
        level.find_element(By.TAG_NAME, "button").click()
        self.assertEqual([r["cells"][LEVEL] for r in self.rows()], ["0", "0", "1", "1", "1"])
        self.assertEqual(handle.get_attribute("aria-sort"), "none")

    def assert_nothing_ran(self):
        state = self.driver.execute_script("""
            return {title: document.title,
                    pwned: document.body.dataset.pwned === undefined ? null : document.body.dataset.pwned,
                    scripts: Array.from(document.scripts).map(function (script) { return script.type; }),
                    foreign: document.querySelectorAll('img, iframe, object, embed, svg, math, form, b, i').length,
                    handlers: Array.from(document.querySelectorAll('*')).filter(function (element) {
                      return Array.from(element.attributes).some(function (a) { return a.name.startsWith('on'); });
                    }).length,
                    autofocus: document.querySelectorAll('[autofocus]').length};
        """)
        # The data block, which no browser runs, and the page's own script.
        self.assertEqual(state, {"title": "Hyperlinks of hostile.json", "pwned": None,
                                 "scripts": ["application/json", ""], "foreign": 0, "handlers": 0, "autofocus": 0})

    def test_no_script_from_the_drawing_runs(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        self.open(self.hostile)
        self.assert_nothing_ran()
        # Over every cell, and a click on every name: the texts' would-be handlers do nothing.
        for cell in self.driver.find_elements(By.CSS_SELECTOR, DRAWN + " td"):
            ActionChains(self.driver, duration=0).move_to_element(cell).perform()
        names = self.driver.find_elements(By.CSS_SELECTOR, DRAWN + " td.name")
        self.assertEqual(len(names), len(self.hostile.check["links"]))
        for cell in names:
            if not cell.find_elements(By.TAG_NAME, "a"):
                self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", cell)
                cell.click()
        self.assertEqual(self.driver.current_url, page_url(self.hostile.page))
        self.assert_nothing_ran()

    def test_a_disguised_name_shows_its_override_and_leads_to_its_file(self):
        from selenium.webdriver.common.by import By
        self.assert_rows_and_counts_are_the_checks(self.disguised)
        self.assertEqual(self.driver.title, "Hyperlinks of plan\\u{202e}nosj.json")
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "h1").text, "Hyperlinks of plan\\u{202e}nosj.json")
        page = self.driver.find_element(By.TAG_NAME, "body").text
        for control in ("\u202e", "\u2066", "\u2069", "\u202c", "\n" + "lines"):
            self.assertNotIn(control, self.driver.execute_script("return document.body.textContent"))
        link = self.driver.find_element(By.CSS_SELECTOR, "#hyperlinks tbody a")
        # As drawn: the override written out, the name read in its own order.
        self.assertEqual(link.text, "invoice\\u{202e}fdp.exe")
        row = self.rows()[0]
        self.assertEqual(row["cells"][DESCRIPTION], "Invoice \\u{2066}invoice\\u{202e}fdp.exe\\u{2069}")
        self.assertEqual(row["cells"][DISPLAY], row["cells"][DESCRIPTION])
        missing = self.rows()[1]
        self.assertEqual(missing["cells"][NAME], "missing\\u{202e}fdp.exe")
        self.assertEqual(missing["why"], "not found: " + os.path.join(self.disguised.folder, "missing\\u{202e}fdp.exe"))
        self.assertEqual(missing["cells"][DESCRIPTION], "two\\nlines\\u{202c}")
        self.assertIn("Invoice \\u{2066}invoice\\u{202e}fdp.exe\\u{2069}", page)
        # The link's target is the file itself, unchanged: followed, it gives that file's bytes.
        self.assertEqual(row["href"], pathlib.Path(self.disguised.folder, DISGUISED).as_uri())
        downloads = os.path.join(self.scratch, "downloads")
        os.makedirs(downloads, exist_ok=True)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        link.click()
        deadline = time.monotonic() + 10
        got = []
        while time.monotonic() < deadline:
            got = [name for name in os.listdir(downloads) if not name.endswith(".crdownload")]
            if got:
                break
            time.sleep(0.05)
        self.assertEqual(len(got), 1, os.listdir(downloads))
        with open(os.path.join(downloads, got[0]), "rb") as f:
            self.assertEqual(f.read(), DISGUISED_BYTES)

    def test_hostile_names_are_not_links(self):
        self.open(self.hostile)
        rows = self.rows()
        linked = {row["cells"][NAME]: row["href"] for row in rows if row["href"] is not None}
        # The only names that lead somewhere: an https URL of the block, one with a path in
        # Hebrew (read as a browser reads it, its link escaped) and a plain one.
        self.assertEqual(linked, {"https://example.com/block.pdf": "https://example.com/block.pdf",
                                  "https://example.com/\u05e9\u05dc\u05d5\u05dd":
                                      "https://example.com/%D7%A9%D7%9C%D7%95%D7%9D",
                                  "https://example.com/plain": "https://example.com/plain"})
        protocols = self.driver.execute_script(
            "return Array.from(document.links).map(function (a) { return a.protocol; })")
        self.assertEqual(protocols, ["https:", "https:", "https:"])

    def test_the_page_allows_no_script_but_its_own_and_loads_nothing(self):
        self.open(self.hostile)
        ran = self.driver.execute_script("""
            window.ormaViolations = [];
            document.addEventListener('securitypolicyviolation', function (e) { window.ormaViolations.push(e.violatedDirective); });
            window.ormaRan = false;
            const script = document.createElement('script');
            script.textContent = 'window.ormaRan = true';
            document.body.appendChild(script);
            const style = document.createElement('style');
            style.textContent = 'body { display: none }';
            document.head.appendChild(style);
            return window.ormaRan;
        """)
        self.assertFalse(ran, "an inline script other than the page's own ran")
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and len(self.driver.execute_script("return window.ormaViolations")) < 2:
            time.sleep(0.05)
        self.assertEqual(sorted(self.driver.execute_script("return window.ormaViolations")),
                         ["script-src-elem", "style-src-elem"])
        self.assertNotEqual(self.driver.execute_script("return getComputedStyle(document.body).display"), "none")
        self.assertEqual(self.driver.execute_script("return performance.getEntriesByType('resource').length"), 0)

    def in_view(self):
        return self.driver.execute_script(IN_VIEW_SCRIPT)

    def heading_lefts(self):
        return self.driver.execute_script("""
            return Array.from(document.querySelectorAll('#hyperlinks thead th')).map(function (cell) {
              return Math.round(cell.getBoundingClientRect().left); });""")

    def scroll_to(self, script):
        """Scrolls as `script` says and waits until the rows it brings into view are drawn."""
        self.driver.execute_script(script)
        wait_two_frames(self.driver)

    def assert_long_rows(self, rows):
        for row in rows:
            self.assertEqual(row["name"], f"https://example.com/sheet-{row['index'] - 2}.pdf")

    def test_a_long_table_draws_the_rows_near_the_view_and_every_row_as_one_scrolls(self):
        self.open(self.long)
        self.browser.set_viewport(1280, 1600)  # fewer pages to walk through
        wait_two_frames(self.driver)
        counts = self.driver.execute_script(COUNTS_SCRIPT)
        self.assertEqual(counts["links"], LONG)
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('hyperlinks').getAttribute('aria-rowcount')"), str(LONG + 1))
        drawn = self.rows()
        self.assertLess(len(drawn), LONG / 4, "only the rows near the view are in the document")
        self.assertEqual(drawn[0]["index"], 2)
        self.assertEqual(self.walk(down=True), list(range(2, LONG + 2)))
        self.assertLess(len(self.rows()), LONG / 4)
        # A jump far away, as with the scroll bar, then page by page back up to the top, where
        # the rows above the first drawn after the jump take other heights than the page thought.
        self.scroll_to("window.scrollTo(0, document.documentElement.scrollHeight / 2)")
        middle = self.in_view()
        self.assertTrue(middle)
        self.assert_long_rows(middle)
        self.assertGreater(middle[0]["index"], 300)
        self.assertLess(len(self.rows()), LONG / 4)
        self.assertEqual(self.walk(down=False), list(range(middle[-1]["index"], 1, -1)))
        for _ in range(5):  # the end moves as the rows drawn near it take their heights
            self.scroll_to("window.scrollTo(0, document.documentElement.scrollHeight)")
        self.assertEqual(self.in_view()[-1]["index"], LONG + 1)

    def walk(self, down):
        """Scrolls page by page, a little less than a window each time, down to the end or up to
        the top, and checks that the rows come into view one after the other, in the heading's
        columns, and that what stays in view moves by as much as the page was scrolled, neither
        less nor more, whatever the page draws meanwhile; the rows seen, in the order seen."""
        heading = self.heading_lefts()
        step = self.driver.execute_script("return window.innerHeight") - 120
        step = step if down else -step
        seen = []
        before = None
        rows = self.in_view()
        edge = False
        for _ in range(LONG):
            self.assertTrue(rows, f"nothing in view after row {seen[-1] if seen else None}")
            indexes = [row["index"] for row in rows]
            self.assertEqual(indexes, list(range(indexes[0], indexes[0] + len(indexes))), "rows in view in order")
            self.assert_long_rows(rows)
            for row in rows:
                self.assertEqual(row["lefts"], heading)
            if before is not None and not edge:
                tops = {row["index"]: row["top"] for row in rows}
                kept = [row for row in before if row["index"] in tops]
                self.assertTrue(kept, "rows in view before are still in view")
                for row in kept:
                    self.assertAlmostEqual(row["top"] - tops[row["index"]], step, delta=1)
            before = rows
            for index in (indexes if down else reversed(indexes)):
                if not seen or (index > seen[-1] if down else index < seen[-1]):
                    seen.append(index)
            if seen[-1] == (LONG + 1 if down else 2):
                break
            scrolled = self.driver.execute_async_script(SCROLL_BY_SCRIPT, step)
            rows, edge = scrolled["rows"], scrolled["edge"]
        return seen

    def test_a_long_table_filters_and_sorts_every_row(self):
        from selenium.webdriver.common.by import By
        self.open(self.long)
        box = self.driver.find_element(By.ID, "filter")
        shown = self.driver.find_element(By.ID, "shown")
        box.send_keys("sheet-209")
        # sheet-209, then sheet-2090 to sheet-2099.
        wanted = [209] + list(range(2090, 2100))
        self.assertEqual(self.visible(), [f"{0x100 + i:X} https://example.com/sheet-{i}.pdf" for i in wanted])
        self.assertEqual([row["index"] for row in self.rows()], list(range(2, len(wanted) + 2)))
        self.assertEqual(shown.text, "11 of 2100 rows")
        self.assertEqual(self.driver.execute_script(
            "return document.getElementById('hyperlinks').getAttribute('aria-rowcount')"), "12")
        box.send_keys(".PDF")  # narrows what it showed, in any case
        self.assertEqual(self.visible(), ["1D1 https://example.com/sheet-209.pdf"])
        self.assertEqual(shown.text, "1 of 2100 rows")
        box.send_keys("x")
        self.assertEqual(self.visible(), [])
        self.assertEqual(shown.text, "0 of 2100 rows")
        box.clear()
        box.send_keys(" ")  # a space only is no filter
        self.assertEqual(shown.text, "2100 rows")
        # Names by the numbers in them (sheet-2 before sheet-10), then the other way round.
        name = self.driver.find_elements(By.CSS_SELECTOR, "#hyperlinks thead th button")[NAME]
        name.click()
        self.scroll_to("window.scrollTo(0, 0)")
        self.assertEqual([row["name"] for row in self.in_view()[:4]],
                         [f"https://example.com/sheet-{i}.pdf" for i in (0, 1, 2, 3)])
        name.click()
        self.assertEqual([row["name"] for row in self.in_view()[:3]],
                         [f"https://example.com/sheet-{i}.pdf" for i in (2099, 2098, 2097)])
        for _ in range(5):
            self.scroll_to("window.scrollTo(0, document.documentElement.scrollHeight)")
        self.assertEqual(self.in_view()[-1]["name"], "https://example.com/sheet-0.pdf")
        # The filter keeps the order of the sort.
        box.send_keys("sheet-209")
        self.assertEqual(self.visible(), [f"{0x100 + i:X} https://example.com/sheet-{i}.pdf"
                                          for i in sorted(wanted, reverse=True)])

    def test_without_script_the_page_shows_its_counts_and_says_where_the_rows_are(self):
        self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            self.browser.set_viewport(1280, 900)
            self.driver.get(page_url(self.long.page))
            text = self.driver.find_element("tag name", "body").text
            self.assertIn("The table of the 2100 hyperlinks is drawn by the page's script, which does not run here",
                          text)
            self.assertIn("Hyperlinks\n2100", text)
            self.assertNotIn("Filter", text)
            self.assertFalse(self.driver.find_element("id", "hyperlinks").is_displayed())
        finally:
            self.driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

    def test_printing_a_long_table_draws_its_first_2000_rows_and_says_so(self):
        self.open(self.long)
        self.browser.emulate_media("print")
        wait_two_frames(self.driver)
        printed = self.rows()
        self.assertEqual([row["index"] for row in printed], list(range(2, 2002)))
        note = self.driver.find_element("id", "print-note")
        self.assertEqual(note.text, "Printed: the first 2000 of 2100 rows, in the order shown. "
                                    "The filter narrows the rows to print.")
        self.browser.emulate_media("screen")
        wait_two_frames(self.driver)
        self.assertLess(len(self.rows()), LONG / 4)
        self.assertFalse(note.is_displayed())
        # Printed for real: the rows drawn before the pages are laid out fill many pages.
        pdf = base64.b64decode(self.driver.print_page())
        self.assertTrue(pdf.startswith(b"%PDF-"), pdf[:16])
        pages = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
        self.assertGreater(pages, 2000 // 60, "about 60 rows of one line fit a page")
        self.assertLess(len(self.rows()), LONG / 4, "and the page draws the rows in view again")

    def narrow_layout(self):
        return self.driver.execute_script("""
            const row = document.querySelector('%s');
            return {row: getComputedStyle(row).display, cell: getComputedStyle(row.cells[0]).display,
                    label: getComputedStyle(row.cells[0], '::before').content,
                    wide: document.documentElement.scrollWidth, window: window.innerWidth};
        """ % DRAWN)

    def test_narrow_screen_stacks_each_row(self):
        for drawing in (self.hostile, self.long):
            with self.subTest(drawing=os.path.basename(drawing.path)):
                self.open(drawing)
                self.browser.set_viewport(390, 844, mobile=True)
                wait_two_frames(self.driver)
                layout = self.narrow_layout()
                self.assertEqual(layout["row"], "block")
                self.assertEqual(layout["cell"], "block")
                self.assertEqual(layout["label"], '"Handle: "')
                self.assertLessEqual(layout["wide"], layout["window"])
        # The cards of a long table are drawn as one scrolls, as its rows are.
        self.scroll_to("window.scrollTo(0, document.documentElement.scrollHeight / 3)")
        cards = self.in_view()
        self.assertTrue(cards)
        self.assertGreater(cards[0]["index"], 100)
        self.assertEqual([card["index"] for card in cards], list(range(cards[0]["index"], cards[0]["index"] + len(cards))))
        self.assert_long_rows(cards)
        self.assertLess(len(self.rows()), LONG / 4)

    def test_printed_page_keeps_the_rows_without_the_filter_box(self):
        self.open(self.demo)
        self.browser.emulate_media("print")
        printed = self.driver.execute_script("""
            return {filter: getComputedStyle(document.getElementById('filter')).display,
                    rows: Array.from(document.querySelectorAll('%s')).filter(function (row) {
                      return getComputedStyle(row).display !== 'none'; }).length,
                    heading: getComputedStyle(document.querySelector('#hyperlinks thead')).display,
                    note: getComputedStyle(document.getElementById('print-note')).display};
        """ % DRAWN)
        self.assertEqual(printed, {"filter": "none", "rows": 5, "heading": "table-header-group", "note": "none"})
        pdf = base64.b64decode(self.driver.print_page())
        self.assertTrue(pdf.startswith(b"%PDF-"), pdf[:16])


def main():
    global ORMA, FIXTURES
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--orma", required=True)
    parser.add_argument("--fixtures", required=True)
    args, rest = parser.parse_known_args()
    ORMA, FIXTURES = os.path.abspath(args.orma), os.path.abspath(args.fixtures)
    reason = why_not_here()
    if reason is not None:
        print(f"orma report browser test skipped: {reason}", flush=True)
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
