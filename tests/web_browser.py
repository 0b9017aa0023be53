#!/usr/bin/env python3
"""barscreen-web in a real browser: headless Chromium driven by Selenium against the console,
a broker of the test's own, two agents and two simulated screens, all on 127.0.0.1.

    web_browser.py BARSCREEN-WEB BARSCREEN-AGENT BARSCREEN-SIM BARSCREEN-CLI
"""
import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.support.ui import WebDriverWait

WEB, AGENT, SIM, CLI = sys.argv[1:5]
WAIT = 60
SCREENS = ["shop1/window", "shop2/door"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_listening(port, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        try:
            socket.create_connection(("127.0.0.1", port), 0.5).close()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError(f"nothing listens on {port}")


class Fleet:
    """The broker, the simulated screens with their agents, and the console."""

    def __init__(self, top):
        self.top = pathlib.Path(top)
        self.processes = []
        env = dict(os.environ, HOME=str(self.top), XDG_STATE_HOME=str(self.top / "state"),
                   XDG_CONFIG_HOME=str(self.top / "config"), LC_ALL="C.UTF-8")
        env.pop("STATE_DIRECTORY", None)
        self.env = env
        broker_port = free_port()
        (self.top / "mosquitto.conf").write_text(
            f"listener {broker_port} 127.0.0.1\nallow_anonymous true\n")
        self.broker_port = broker_port
        self.start_broker()
        self.broker = f"mqtt://127.0.0.1:{broker_port}"
        self.logs = []
        for i, name in enumerate(SCREENS):
            port = free_port()
            log = self.top / f"screen{i}.log"
            self.logs.append(log)
            self.start([SIM, "--headless", "--tcp", f"127.0.0.1:{port}", "--log", str(log)],
                       f"sim{i}.out")
            wait_listening(port)
            self.start([AGENT, "--broker", self.broker, "--name", name,
                        "--port", f"tcp://127.0.0.1:{port}"], f"agent{i}.log")
        self.users = self.top / "users"
        for user, role in [("olga", "operator"), ("vera", "viewer")]:
            subprocess.run([WEB, "--add-user", user, "--role", role, "--users", str(self.users)],
                           input=f"{user}-pw\n".encode(), check=True, env=env)
        self.port = free_port()
        self.start([WEB, "--broker", self.broker, "--listen", f"127.0.0.1:{self.port}",
                    "--users", str(self.users), "--lists", str(self.top / "lists")], "web.log")
        wait_listening(self.port)
        self.url = f"http://127.0.0.1:{self.port}/"

    def start_broker(self):
        self.start(["mosquitto", "-c", str(self.top / "mosquitto.conf")], "mosquitto.log")
        self.mosquitto = self.processes[-1]
        wait_listening(self.broker_port)

    def stop_broker(self):
        self.mosquitto.terminate()
        self.mosquitto.wait(10)

    def start(self, command, log):
        with open(self.top / log, "ab") as out:
            self.processes.append(subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                                   env=self.env))

    def applied(self, i, command):
        """Frames of `command` the simulated screen applied, from its log."""
        if not self.logs[i].exists():
            return 0
        wanted = f'"command":"{command}"'
        return sum(1 for line in self.logs[i].read_text().splitlines()
                   if wanted in line and '"outcome":"applied"' in line)

    def stop(self):
        for p in reversed(self.processes):
            p.terminate()
        for p in self.processes:
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()


def browser(downloads):
    options = webdriver.ChromeOptions()
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--window-size=1280,1600",
                 f"--user-data-dir={tempfile.mkdtemp(dir=downloads)}"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    # The page follows the browser's languages: Chinese, as on the desk.
    options.add_experimental_option("prefs", {"intl.accept_languages": "zh-CN,zh"})
    options.binary_location = shutil.which("chromium")
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    return driver


FETCH = """
const [method, path, body, token, done] = arguments;
const headers = {'Content-Type': 'application/json'};
if (token) headers['X-CSRF-Token'] = token;
fetch(path, {method, headers, body}).then((r) => done(r.status), (e) => done(String(e)));
"""


class Console(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="barscreen-web-")
        cls.fleet = Fleet(cls.dir)
        cls.downloads = pathlib.Path(cls.dir) / "downloads"
        cls.downloads.mkdir()
        cls.driver = browser(cls.downloads)
        cls.driver.set_script_timeout(WAIT)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.fleet.stop()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def until(self, condition, what):
        # An element found just before the page is drawn anew (a reload, a logout) is looked
        # for again, not taken for a failure.
        return WebDriverWait(self.driver, WAIT, 0.1,
                             ignored_exceptions=(StaleElementReferenceException,)).until(
            lambda d: condition(), what)

    def el(self, id):
        return self.driver.find_element(By.ID, id)

    def fetch(self, method, path, body=None, token=None):
        return self.driver.execute_async_script(FETCH, method, path, body, token)

    def login(self, user):
        self.driver.delete_all_cookies()
        self.driver.get(self.fleet.url)
        self.until(lambda: self.el("login").is_displayed(), "the login form")
        self.el("login-user").send_keys(user)
        self.el("login-password").send_keys(f"{user}-pw", Keys.ENTER)
        self.until(lambda: self.el("console").is_displayed(), "the console after login")

    def cell(self, name, column):
        # Read in one step: the table is drawn anew when the page reloads the screens.
        return self.driver.execute_script(
            "const row = document.querySelector(`tr[data-name=\"${arguments[0]}\"]`);"
            "return row ? row.cells[arguments[1]].textContent : null", name, column)

    def test_an_operator_composes_previews_and_sends_to_both_screens(self):
        self.login("olga")
        self.until(lambda: all(self.cell(n, 2) == "在线" for n in SCREENS), "both agents online")
        # Each agent has set its screen's clock: the row says when.
        self.until(lambda: all(self.cell(n, 6).startswith("20") for n in SCREENS),
                   "the screens' clocks set")

        # A character without a GBK form is refused at the field, and nothing can be sent.
        text = self.el("text")
        text.send_keys("价格ก")
        self.until(lambda: "ก" in self.el("text-check").text, "the field refused")
        self.assertEqual(text.get_attribute("aria-invalid"), "true")
        self.el("list-name").send_keys("news")
        self.assertFalse(self.el("send").is_enabled())
        self.assertEqual(self.fetch("GET", "/api/record"), 200)
        record = self.driver.execute_async_script(
            "fetch('/api/record').then((r) => r.json()).then(arguments[0])")
        self.assertEqual(record, [])

        # Two colours: the text typed in yellow, its first two characters painted red.
        text.send_keys(Keys.BACKSPACE, Keys.BACKSPACE, Keys.BACKSPACE, "今日特价")
        self.until(lambda: "8 / 509" in self.el("text-check").text, "the field accepted")
        self.assertEqual(text.get_attribute("aria-invalid"), "false")
        self.driver.execute_script("arguments[0].setSelectionRange(0, 2)", text)
        self.driver.find_element(By.CSS_SELECTOR, '#colour option[value="2"]').click()
        self.el("paint").click()
        spans = self.el("text-colours").find_elements(By.TAG_NAME, "span")
        self.assertEqual([s.get_attribute("class") for s in spans], ["c2", "c2", "c0", "c0"])
        self.assertEqual("".join(s.text for s in spans), "今日特价")
        self.until(lambda: self.driver.execute_script(
            "return document.getElementById('preview').naturalWidth") > 0, "the preview")
        self.until(lambda: int(self.el("entry").get_attribute("data-frames") or 0) > 1,
                   "the entry in motion")

        self.el("select-all").click()
        self.assertTrue(self.el("send").is_enabled())
        self.el("send").click()
        for name in SCREENS:
            self.until(lambda: self.cell(name, 3).startswith("已有节目表"),
                       f"{name} holds the list")
        self.assertIn("news", self.cell(SCREENS[0], 3))
        for i in range(2):
            self.assertEqual(self.fleet.applied(i, "ResetScreen"), 1)
            self.assertGreaterEqual(self.fleet.applied(i, "SendProgram"), 1)
        # The page keeps the list as the core made it: two colours, red first.
        saved = self.driver.execute_async_script(
            "fetch('/api/lists/news').then((r) => r.json()).then(arguments[0])")
        self.assertEqual(saved["programs"][0]["colours"], [2, 2, 0, 0])
        self.until(lambda: "olga" in self.el("record").text, "the send recorded")
        # The README's picture of the page: BARSCREEN_WEB_SCREENSHOT=docs/web.png.
        if os.environ.get("BARSCREEN_WEB_SCREENSHOT"):
            self.driver.save_screenshot(os.environ["BARSCREEN_WEB_SCREENSHOT"])

        # A change without the session's token is refused.
        self.assertEqual(self.fetch("POST", "/api/live",
                                    json.dumps({"screens": SCREENS, "text": "x"})), 403)

    def test_a_converted_text_downloads_as_the_cli_converts_it(self):
        self.login("olga")
        source = pathlib.Path(self.dir) / "offers.txt"
        source.write_text("欢迎光临\n今日特价 9.9\nOpen 9-21\n", encoding="utf-8")
        self.el("list-name").send_keys("offers")
        self.el("convert-text").send_keys(str(source))
        self.until(lambda: "offers" in self.el("list-state").text, "the text converted")
        self.el("download-list").click()
        downloaded = self.downloads / "offers.qsd"
        self.until(downloaded.exists, "the download")
        cli = pathlib.Path(self.dir) / "cli.qsd"
        subprocess.run([CLI, "convert", str(source), "-o", str(cli)], check=True,
                       env=self.fleet.env)
        self.until(lambda: downloaded.stat().st_size == cli.stat().st_size, "the whole file")
        self.assertEqual(downloaded.read_bytes(), cli.read_bytes())

    def test_a_viewer_sees_and_cannot_send_and_no_session_sees_nothing(self):
        self.login("vera")
        self.until(lambda: all(self.cell(n, 2) == "在线" for n in SCREENS), "both agents online")
        self.assertEqual(self.driver.find_elements(By.ID, "send"), [])
        self.assertEqual(self.driver.find_elements(By.ID, "save-list"), [])
        token = self.driver.execute_async_script(
            "fetch('/api/session').then((r) => r.json()).then((s) => arguments[0](s.csrf))")
        self.assertEqual(self.fetch("POST", "/api/publish",
                                    json.dumps({"list": "news", "screens": SCREENS}), token), 403)
        self.el("logout").click()
        self.until(lambda: self.el("login").is_displayed(), "the login form again")
        self.assertEqual(self.fetch("GET", "/api/screens"), 401)

    def test_the_operator_puts_up_a_live_for_a_while(self):
        self.login("olga")
        self.until(lambda: self.cell(SCREENS[0], 2) == "在线", "the agent online")
        self.driver.find_element(By.CSS_SELECTOR, f'tr[data-name="{SCREENS[0]}"] input').click()
        self.el("message").send_keys("暂停服务")
        self.el("message-for").send_keys("2s")
        self.el("live").click()
        self.until(lambda: "显示到" in self.el("send-state").text, "the end shown")
        self.until(lambda: self.fleet.applied(0, "LivePlay") == 1, "the live on the screen")
        # Taken down by the agent at the end the page asked for.
        self.until(lambda: self.fleet.applied(0, "SendScreenNumber") == 1, "the live taken down")
        self.until(lambda: self.cell(SCREENS[0], 4).startswith("expire done"), "the row says so")
        self.assertEqual(self.fleet.applied(1, "LivePlay"), 0)

    def test_the_page_says_when_the_broker_is_gone_and_recovers(self):
        self.login("olga")
        self.until(lambda: self.el("broker").text == "已连接 MQTT 服务器", "the broker connected")
        self.fleet.stop_broker()
        self.until(lambda: self.el("broker").text.startswith("没有连接 MQTT 服务器"),
                   "the broker gone")
        self.fleet.start_broker()
        self.until(lambda: self.el("broker").text == "已连接 MQTT 服务器", "the broker back")
        self.until(lambda: all(self.cell(n, 2) == "在线" for n in SCREENS), "both agents back")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
