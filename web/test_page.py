#!/usr/bin/env python3
"""The browser build's end-to-end test: serves the page on the loopback address, loads it in
headless Chromium (driven through chromedriver), presses keys and checks from screenshots that the
logo, then the title menu, then the first level appear; that the loop runs at about 60 ticks a
second; and that a settings change (F9, the scale mode) survives a reload.

    web/test_page.py PAGE_DIR REFERENCE_DIR [SHOT_DIR]

REFERENCE_DIR holds main_menu.bmp, written by the native game's --dump-screens from the same
episode, and level1_start.bmp, the first level of a new game at Medium after two idle seconds as
the native romp-dat play renders it. Screenshots are kept in SHOT_DIR when given.
"""

import base64
import gzip
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib

SCREEN_W, SCREEN_H, TALL_H = 320, 200, 240
WINDOW_W, WINDOW_H = 800, 720
ENTER, F9, F12 = "\ue006", "\ue039", "\ue03c"  # WebDriver: Return (code "Enter"), F9, F12
MAX_WASM_BYTES = 2_000_000
MAX_WASM_GZIP_BYTES = 700_000
MAX_MEAN_PASS_MS = 2.0

failures = []
passes = 0


def check(condition, what):
    global passes
    if condition:
        passes += 1
        print(f"  ok: {what}")
    else:
        failures.append(what)
        print(f"  FAILED: {what}")
    return condition


# --------------------------------------------------------------------------------------------
# Pictures: PNG screenshots and the reference BMPs as rows of (r, g, b).


def decode_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour})")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        filt, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + left) & 255
            elif filt == 2:
                line[i] = (line[i] + up) & 255
            elif filt == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif filt == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def read_bmp(path):
    data = open(path, "rb").read()
    offset = struct.unpack("<I", data[10:14])[0]
    width, height = struct.unpack("<ii", data[18:26])
    bits = struct.unpack("<H", data[28:30])[0]
    if bits != 24 or (width, abs(height)) != (SCREEN_W, SCREEN_H):
        raise ValueError(f"{path}: not a 320 x 200 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    picture = []
    for y in range(SCREEN_H):
        row_y = SCREEN_H - 1 - y if height > 0 else y
        row = data[offset + row_y * stride:offset + row_y * stride + width * 3]
        picture.append([(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]) for x in range(width)])
    return picture


def picture_rect(w, h, fit, aspect43=True):
    """Where the game draws its 320 x 200 picture in a w x h canvas (as the desktop game does)."""
    if fit:
        aspect = 4 / 3 if aspect43 else 16 / 10
        if w / h > aspect:
            rw, rh = round(aspect * h), h
        else:
            rw, rh = w, round(w / aspect)
    else:
        tall = TALL_H if aspect43 else SCREEN_H
        s = min(max(1, w // SCREEN_W), max(1, h // tall))
        rw, rh = SCREEN_W * s, tall * s
        if rw > w or rh > h:
            s = max(1, min(w // SCREEN_W, h // SCREEN_H))
            rw, rh = SCREEN_W * s, SCREEN_H * s
    return (w - rw) // 2, (h - rh) // 2, rw, rh


def sample_frame(png, canvas, fit):
    """The screenshot's picture sampled back to 320 x 200, one point at each pixel's centre."""
    width, height, channels, rows = decode_png(png)
    ratio = canvas["width"] / canvas["cssWidth"]  # drawing-buffer pixels per screenshot pixel
    x0, y0, rw, rh = picture_rect(canvas["width"], canvas["height"], fit)
    frame = []
    for y in range(SCREEN_H):
        sy = int(canvas["top"] + (y0 + (y + 0.5) * rh / SCREEN_H) / ratio)
        row = rows[min(sy, height - 1)]
        out = []
        for x in range(SCREEN_W):
            sx = int(canvas["left"] + (x0 + (x + 0.5) * rw / SCREEN_W) / ratio)
            i = min(sx, width - 1) * channels
            out.append((row[i], row[i + 1], row[i + 2]))
        frame.append(out)
    return frame


def match(frame, reference, rows=range(SCREEN_H)):
    """The share of pixels (in the given rows) whose colour equals the reference's, within 8 a channel."""
    same = total = 0
    for y in rows:
        for a, b in zip(frame[y], reference[y]):
            total += 1
            if all(abs(p - q) <= 8 for p, q in zip(a, b)):
                same += 1
    return same / total


def colours(frame):
    return len({c for row in frame for c in row})


# --------------------------------------------------------------------------------------------
# The browser, through chromedriver's WebDriver interface.


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    def __init__(self, port, profile):
        self.base = f"http://127.0.0.1:{port}"
        args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                f"--user-data-dir={profile}", f"--window-size={WINDOW_W},{WINDOW_H}"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": shutil.which("chromium") or "/usr/bin/chromium", "args": args},
            "goog:loggingPrefs": {"browser": "ALL"}}}}
        self.session = self.call("POST", "/session", caps)["sessionId"]

    def call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                return json.loads(reply.read())["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"chromedriver {method} {path}: {e.read().decode(errors='replace')[:500]}")

    def s(self, path):
        return f"/session/{self.session}{path}"

    def open(self, url):
        self.call("POST", self.s("/url"), {"url": url})

    def js(self, script, *args):
        return self.call("POST", self.s("/execute/sync"), {"script": script, "args": list(args)})

    def screenshot(self):
        return base64.b64decode(self.call("GET", self.s("/screenshot")))

    def press(self, key):
        self.call("POST", self.s("/actions"), {"actions": [{"type": "key", "id": "keyboard", "actions": [
            {"type": "keyDown", "value": key}, {"type": "pause", "duration": 80},
            {"type": "keyUp", "value": key}]}]})
        self.call("DELETE", self.s("/actions"))

    def click(self, x, y):
        self.call("POST", self.s("/actions"), {"actions": [{"type": "pointer", "id": "mouse",
            "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pointerMove", "x": x, "y": y, "origin": "viewport"},
                {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 50},
                {"type": "pointerUp", "button": 0}]}]})
        self.call("DELETE", self.s("/actions"))

    def console(self):
        return [entry.get("message", "") for entry in self.call("POST", self.s("/se/log"), {"type": "browser"})]

    def close(self):
        try:
            self.call("DELETE", self.s(""), timeout=20)
        except Exception:
            pass


def wait_for(what, condition, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise RuntimeError(f"timed out waiting for {what}")


CANVAS_JS = """
const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();
return {left: r.left, top: r.top, cssWidth: r.width, cssHeight: r.height, width: c.width, height: c.height};
"""
READ_CFG_JS = """
try { return FS.readFile('/save/ghoul_romp.cfg', {encoding: 'utf8'}); } catch (e) { return null; }
"""


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    page, references = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    title_ref = read_bmp(os.path.join(references, "main_menu.bmp"))
    level_ref = read_bmp(os.path.join(references, "level1_start.bmp"))

    wasm = open(os.path.join(page, "index.wasm"), "rb").read()
    wasm_gzip = len(gzip.compress(wasm, 9))
    print(f"web: index.wasm is {len(wasm)} bytes, {wasm_gzip} gzipped")
    check(len(wasm) < MAX_WASM_BYTES, f"index.wasm under {MAX_WASM_BYTES} bytes")
    check(wasm_gzip < MAX_WASM_GZIP_BYTES, f"index.wasm gzipped under {MAX_WASM_GZIP_BYTES} bytes")

    work = tempfile.mkdtemp(prefix="romp-web-test.")
    processes = []
    browser = None
    try:
        http_port, driver_port = free_port(), free_port()
        quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL, "stdin": subprocess.DEVNULL}
        processes.append(subprocess.Popen([sys.executable, "-m", "http.server", str(http_port), "--bind",
                                           "127.0.0.1", "--directory", page], **quiet))
        processes.append(subprocess.Popen(["chromedriver", f"--port={driver_port}"], **quiet))
        url = f"http://127.0.0.1:{http_port}/index.html"

        def ready(port):
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/", timeout=2):
                    return True
            except urllib.error.HTTPError:
                return True
            except OSError:
                return False

        wait_for("the web server", lambda: ready(http_port), 20)
        wait_for("chromedriver", lambda: ready(driver_port), 20)
        browser = Browser(driver_port, os.path.join(work, "profile"))

        shot_number = [0]

        def frame_now(name, fit=False):
            png = browser.screenshot()
            shot_number[0] += 1
            if shots:
                with open(os.path.join(shots, f"{shot_number[0]:02d}-{name}.png"), "wb") as f:
                    f.write(png)
            return sample_frame(png, browser.js(CANVAS_JS), fit)

        def load():
            browser.open(url)
            wait_for("the game to start", lambda: browser.js(
                "return typeof Module !== 'undefined' && Module.calledRun === true"), 30)

        def to_title_menu(fit=False):
            # Logo, intro and title each leave on a key press, some after a fade: a key is pressed
            # whenever a screenshot shows that the title menu is not there yet.
            best = 0.0
            for _ in range(10):
                frame = frame_now("title", fit)
                best = match(frame, title_ref)
                if best >= 0.9:
                    break
                browser.press(ENTER)
                time.sleep(0.3)
            return best

        print("web: first visit")
        load()
        message = browser.js("return document.getElementById('message').textContent")
        check("start the sound" in message, f"the page asks for a key or click for the sound ({message!r})")
        time.sleep(1.2)  # the logo fades in over half a second
        logo = frame_now("logo")
        check(colours(logo) >= 3 and match(logo, title_ref) < 0.5,
              f"the logo shows ({colours(logo)} colours, {match(logo, title_ref):.0%} like the title menu)")
        canvas = browser.js(CANVAS_JS)
        browser.click(int(canvas["left"] + 4), int(canvas["top"] + 4))
        time.sleep(0.2)
        check(browser.js("return document.getElementById('message').textContent").strip() == "",
              "the sound note goes with the first click")

        best = to_title_menu()
        check(best >= 0.9, f"the title menu shows ({best:.1%} of pixels as the native game draws it)")

        # The tick count seen from outside, between two of the page's reports some seconds apart.
        def next_report(after):
            return wait_for("the page's loop measure", lambda: browser.js(
                "const s = Module.rompStats; return s && s.ticks !== arguments[0] ? s.ticks : null", after), 10)

        current = "return Module.rompStats ? Module.rompStats.ticks : -1"
        ticks0 = next_report(browser.js(current))
        t0 = time.monotonic()
        time.sleep(3.0)  # past the next report: the one after it ends the span
        ticks1 = next_report(browser.js(current))
        elapsed = time.monotonic() - t0
        stats = browser.js("return Module.rompStats || null")
        check(stats is not None, "the page reports its loop measure")
        if stats:
            print(f"web: in the page: {stats['ticksPerSecond']:.1f} ticks/s, {stats['framesPerSecond']:.1f} frames/s,"
                  f" tick + render {stats['meanMs']:.3f} ms mean, {stats['maxMs']:.3f} ms longest")
            rate = (ticks1 - ticks0) / elapsed
            check(50 <= stats["ticksPerSecond"] <= 70 and 50 <= rate <= 70,
                  f"about 60 ticks a second ({stats['ticksPerSecond']:.1f} in the page, {rate:.1f} seen from outside)")
            check(stats["framesPerSecond"] >= 20, f"frames advance ({stats['framesPerSecond']:.1f} a second)")
            check(stats["meanMs"] < MAX_MEAN_PASS_MS, f"a tick and its render under {MAX_MEAN_PASS_MS} ms on average")

        # New game, skill Medium (the cursor's start), the first level.
        browser.press(ENTER)
        time.sleep(0.6)
        browser.press(ENTER)
        level, like_title = None, 1.0
        for _ in range(6):
            time.sleep(0.5)
            level = frame_now("level1")
            like_title = match(level, title_ref)
            if like_title < 0.5 and colours(level) >= 8:
                break
        like_level = match(level, level_ref)
        hud_rows = range(SCREEN_H - 24, SCREEN_H)
        like_hud = match(level, level_ref, hud_rows)
        print(f"web: first level: {like_level:.1%} like the native game's, its bottom rows {like_hud:.1%},"
              f" {like_title:.1%} like the title menu")
        check(like_title < 0.5 and like_level >= 0.8, "the first level shows")

        # F9: the scale mode becomes "fit", and the settings file is written and stored.
        count = browser.js("return Module.rompPersistCount || 0")
        browser.press(F9)
        wait_for("the settings to be stored", lambda: browser.js(
            "return (Module.rompPersistCount || 0) > arguments[0] && !Module.rompPersisting", count), 10)
        cfg = browser.js(READ_CFG_JS) or ""
        check("fit" in cfg.split("scale_mode", 1)[-1].splitlines()[0] if "scale_mode" in cfg else False,
              "F9 writes the scale mode fit into the settings")

        # F12: the screenshot is written and offered to the player as a download.
        browser.press(F12)
        shot = None
        try:
            shot = wait_for("the screenshot's download", lambda: browser.js("return Module.rompLastDownload || null"), 10)
        except RuntimeError:
            pass
        check(shot is not None and shot["name"].startswith("romp_") and shot["name"].endswith(".png"),
              f"F12 offers the screenshot as a download ({shot})")
        if shot:
            head = browser.js("return Array.from(FS.readFile('/save/' + arguments[0]).slice(0, 8))", shot["name"])
            check(bytes(head or []) == b"\x89PNG\r\n\x1a\n" and shot["size"] > 1000,
                  f"the screenshot is a PNG file ({shot['size']} bytes)")

        print("web: after a reload")
        load()
        cfg = browser.js(READ_CFG_JS) or ""
        check("scale_mode" in cfg and "fit" in cfg.split("scale_mode", 1)[1].splitlines()[0],
              "the settings file is back after the reload")
        best = to_title_menu(fit=True)
        check(best >= 0.9, f"the title menu is drawn fitted to the canvas ({best:.1%} as the native game)")
        errors = [line for line in browser.console() if "Aborted" in line or "exception" in line.lower()]
        check(not errors, f"no errors in the console {errors[:3]}")
    except Exception as e:  # a step that could not run at all
        failures.append(str(e))
        print(f"  FAILED: {e}")
    finally:
        if browser:
            browser.close()
        for p in processes:
            p.terminate()
        for p in processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)

    print(f"web page: {passes} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
