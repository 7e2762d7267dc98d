"""The page of `selvaran serve` in headless Chromium: a Bulgarian ledger chosen, the
options found in it confirmed, converted, the summary table and the downloaded ledger
compared with `selvaran batch`. Chromium refuses to run as root with its sandbox, so a
run as root goes on as the unprivileged user nobody, with the sandbox on."""
import os
import pwd
import csv
import io
import json
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ARTIFACTS = os.environ["SELVARAN_ARTIFACTS"]
UNPRIVILEGED = "nobody"


def rerun_unprivileged():
    """As root: the same test as nobody, in a home of its own; its exit status."""
    user = pwd.getpwnam(UNPRIVILEGED)
    os.makedirs(ARTIFACTS, exist_ok=True)
    home = tempfile.mkdtemp(prefix="selvaran-page-test-")
    for folder in (home, ARTIFACTS):
        os.chown(folder, user.pw_uid, user.pw_gid)
    environment = dict(os.environ, HOME=home, TMPDIR=home)
    try:
        return subprocess.run(
            ["setpriv", "--reuid=%d" % user.pw_uid, "--regid=%d" % user.pw_gid, "--clear-groups",
             sys.executable, *sys.argv], env=environment, timeout=240).returncode
    finally:
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__" and os.geteuid() == 0:
    sys.exit(rerun_unprivileged())

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support import expected_conditions as ready  # noqa: E402
from selenium.webdriver.support.select import Select  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

from exports import EXPORTS, expected_output, ledger_path  # noqa: E402
from local_service import DATA, LocalService, tool  # noqa: E402

WAIT = 30


def browser(downloads, profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1280,1000"):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    return driver


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = LocalService()
        cls.folder = tempfile.mkdtemp(prefix="page-")
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.makedirs(cls.downloads)
        cls.driver = browser(cls.downloads, os.path.join(cls.folder, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.service.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def choose(self, path):
        driver = self.driver
        driver.get("http://%s/" % self.service.host)
        driver.find_element(By.ID, "file").send_keys(path)
        WebDriverWait(driver, WAIT).until(ready.visibility_of_element_located((By.ID, "options")))

    def selected(self, element_id):
        return Select(self.driver.find_element(By.ID, element_id)).first_selected_option \
            .get_attribute("value")

    def value(self, element_id):
        return self.driver.find_element(By.ID, element_id).get_attribute("value")

    def test_convert_and_download_match_the_tool(self):
        self.choose(os.path.join(HERE, "fixtures", "plain.csv"))
        driver = self.driver
        self.assertEqual(self.selected("delimiter"), ";")
        Select(driver.find_element(By.ID, "from-column")).select_by_value("from")
        Select(driver.find_element(By.ID, "date-column")).select_by_value("date")
        Select(driver.find_element(By.ID, "amount-column")).select_by_value("amount")
        to = driver.find_element(By.ID, "to-fixed")
        to.clear()
        to.send_keys("EUR")
        # By the keyboard: the button is reached and pressed without the mouse.
        driver.find_element(By.ID, "convert").send_keys(" ")
        WebDriverWait(driver, WAIT).until(ready.visibility_of_element_located((By.ID, "result")))

        _, expected = tool("batch", "--delimiter", ";", "--amount-column", "amount",
                           "--from-column", "from", "--date-column", "date", "--to", "EUR",
                           "--data", DATA, stdin=open(os.path.join(HERE, "fixtures", "plain.csv"),
                                                      "rb").read())
        # The bytes behind the page's download link, fetched by the page itself.
        link = driver.find_element(By.LINK_TEXT, "Converted ledger (CSV)")
        self.assertEqual(link.get_attribute("download"), "plain-converted.csv")
        downloaded = driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(arguments[0]).then((r) => r.arrayBuffer())"
            ".then((b) => done(Array.from(new Uint8Array(b))));", link.get_attribute("href"))
        self.assertEqual(bytes(downloaded), expected)

        self.assertIn("2 of 3 rows converted, 1 failed",
                      driver.find_element(By.ID, "result-line").text)
        pairs = [[c.text for c in row.find_elements(By.TAG_NAME, "td")]
                 for row in driver.find_elements(By.CSS_SELECTOR, "#pairs tbody tr")]
        self.assertEqual([p[:5] for p in pairs],
                         [["DEM", "EUR", "1", "2000.00", "1022.58"],
                          ["FRF", "EUR", "1", "1234.56", "188.21"]])
        failed = [[c.text for c in row.find_elements(By.TAG_NAME, "td")]
                  for row in driver.find_elements(By.CSS_SELECTOR, "#failed tbody tr")]
        # The failed row, on its line, with the code the tool gave it.
        tool_code = expected.decode().splitlines()[-1].rsplit(";", 1)[1]
        self.assertEqual([f[:2] for f in failed], [["4", tool_code]])
        self.assertIn("three letters", failed[0][2])
        driver.save_screenshot(os.path.join(ARTIFACTS, "serve-page-keyboard.png"))

    def test_exports_convert_as_the_tool_converts(self):
        driver = self.driver
        for export in EXPORTS:
            with self.subTest(file=export["file"]):
                self.choose(ledger_path(export))
                found = {name: self.value(name) for name in export["found"]}
                self.assertEqual(found, export["found"])
                # The preview shows the header as the file's encoding reads it.
                with open(ledger_path(export), "rb") as file:
                    lines = file.read().decode(export["found"]["encoding"]).lstrip("\ufeff")
                header = lines.splitlines()[int(export["found"]["skip-rows"])].split(
                    export["found"]["delimiter"])
                self.assertEqual([c.text for c in
                                  driver.find_elements(By.CSS_SELECTOR, "#preview th")], header)
                driver.save_screenshot(os.path.join(
                    ARTIFACTS, "serve-page-found-" + export["file"].replace(".csv", ".png")))
                for name, value in export["chosen"].items():
                    element = driver.find_element(By.ID, name)
                    if element.tag_name == "select":
                        Select(element).select_by_value(value)
                    else:
                        element.clear()
                        element.send_keys(value)
                driver.find_element(By.ID, "convert").send_keys(" ")
                WebDriverWait(driver, WAIT).until(
                    ready.visibility_of_element_located((By.ID, "result")))

                ledger = ledger_path(export)
                with tempfile.TemporaryDirectory() as folder:
                    summary_file = os.path.join(folder, "summary.json")
                    errors_file = os.path.join(folder, "errors.csv")
                    with open(ledger, "rb") as source:
                        _, expected = tool("batch", *export["tool"], "--data", DATA, "--summary",
                                           summary_file, "--errors", errors_file,
                                           stdin=source.read())
                    with open(summary_file, encoding="utf-8") as file:
                        summary = json.load(file)
                    with open(errors_file, "rb") as file:
                        errors = file.read()
                self.assertEqual(self.fetch("Converted ledger (CSV)"), expected)
                self.assertEqual(expected, expected_output(export))
                self.assertEqual(self.fetch("Failed rows (CSV)"), errors)
                self.assertEqual(json.loads(self.fetch("Summary (JSON)")), summary)

                pairs = [[c.text for c in row.find_elements(By.TAG_NAME, "td")]
                         for row in driver.find_elements(By.CSS_SELECTOR, "#pairs tbody tr")]
                self.assertEqual(
                    pairs, [[p["from"], p["to"], str(p["rows"]), p["amount"], p["converted"],
                             p.get("converted_at_once") or "–",
                             p.get("rounding_difference") or "–", p["round_diff"]]
                            for p in summary["pairs"]])
                failed = [[c.text for c in row.find_elements(By.TAG_NAME, "td")][:2]
                          for row in driver.find_elements(By.CSS_SELECTOR, "#failed tbody tr")]
                # The errors file: line, code, message, the record, in the ledger's
                # delimiter (the first two fields are ASCII whatever the encoding).
                rows = list(csv.reader(io.StringIO(errors.decode("latin-1")),
                                       delimiter=export["found"]["delimiter"]))
                self.assertEqual(failed, [row[:2] for row in rows[1:]])
                driver.save_screenshot(os.path.join(
                    ARTIFACTS, "serve-page-converted-" + export["file"].replace(".csv", ".png")))

    def fetch(self, link_text):
        """The bytes behind one of the page's download links, fetched by the page."""
        link = self.driver.find_element(By.LINK_TEXT, link_text)
        return bytes(self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(arguments[0]).then((r) => r.arrayBuffer())"
            ".then((b) => done(Array.from(new Uint8Array(b))), () => done([]));",
            link.get_attribute("href")))


if __name__ == "__main__":
    unittest.main()
