#!/usr/bin/env python3
"""The console's screens page in headless Chromium: milliseconds from the navigation's start to
every screen's row in the table, after logging in.

    web_render.py URL USER PASSWORD SCREENS
"""
import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

url, user, password, screens = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
options = webdriver.ChromeOptions()
for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             f"--user-data-dir={tempfile.mkdtemp()}"]:
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
options.binary_location = shutil.which("chromium")
driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
try:
    driver.get(url)
    WebDriverWait(driver, 30).until(lambda d: d.find_element(By.ID, "login").is_displayed())
    driver.find_element(By.ID, "login-user").send_keys(user)
    driver.find_element(By.ID, "login-password").send_keys(password, Keys.ENTER)
    WebDriverWait(driver, 30).until(lambda d: d.find_element(By.ID, "console").is_displayed())
    times = []
    for _ in range(3):  # signed in: each load renders the whole table anew
        driver.get(url)
        WebDriverWait(driver, 60, 0.01).until(lambda d: d.execute_script(
            "return document.querySelectorAll('#screens tr[data-name]').length") >= screens)
        times.append(driver.execute_script("return performance.now()"))
    print(sorted(times)[1])
finally:
    driver.quit()
