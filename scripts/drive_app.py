#!/usr/bin/env python3
"""Drives the test build of the program (build-test/e2e/bin/orvex_app) against the sample backend, from a
list of commands, to walk through screens and take pictures of the running program. ORVEX_BUILD_DIR names
another build folder of the work tree (e.g. build) to run its programs instead.

    python3 scripts/drive_app.py [--lang en] [--theme light] [--out DIR] [--backend-args "--fresh"]
        [--tours-seen USER_ID:TOUR,TOUR...] < walk.txt

It starts the sample backend on a free port and the program offscreen with a fresh home folder,
serves the program's hook socket and its secret store, and reads one command a line:

    # a comment
    wait <hook command> = <answer>       waits (20 s) until the hook answers exactly that
    until <hook command> ~ <text>        waits until the answer contains the text
    expect <hook command> = <answer>     asks once; a different answer stops the walk
    shot <name>                          waits until the screen settles, saves <out>/<name>.png
    shown <name>                         the same from what the window shows (what earlier paints left)
    sleep <seconds>                      only for what has no condition to wait on (animations)
    account <user> <password> <lang> <theme>
                                         sets a sample account's language and theme on the backend
    restart                              ends the program and starts it again on the same folder
    <anything else>                      sent to the hook as it stands (click, set, key, route, scroll, ...)

--tours-seen marks guided tours (and "_intro", the notice before the first) as already seen by the
user of that id, so that pictures of a returning user show no tour.

Every answer is printed. The exit status is 1 when a wait, an until or an expect failed.
"""

import argparse
import json
import os
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The build folder whose programs it runs: the test command's by default.
BUILD = os.path.join(ROOT, os.environ.get("ORVEX_BUILD_DIR", "build-test"))


class SecretStore:
    """The program's keychain in the hook build: one short connection per operation."""

    def __init__(self, path):
        self.values = {}
        self.server = socket.socket(socket.AF_UNIX)
        self.server.bind(path)
        self.server.listen(8)
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            conn, _ = self.server.accept()
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def serve(self, conn):
        f = conn.makefile("rwb")
        for line in f:
            parts = line.decode().strip().split(" ")
            if parts[0] == "get":
                answer = self.values.get(parts[1], "-")
            else:
                if parts[0] == "put":
                    self.values[parts[1]] = parts[2] if len(parts) > 2 else ""
                elif parts[0] == "del":
                    self.values.pop(parts[1], None)
                answer = "ok"
            f.write((answer + "\n").encode())
            f.flush()


def start_backend(args):
    backend = subprocess.Popen([os.path.join(BUILD, "bin/orvex_sample_backend"), "--port", "0"] + args,
                               stdout=subprocess.PIPE, text=True)
    first = backend.stdout.readline().strip()
    base = first.rsplit(" ", 1)[-1]
    threading.Thread(target=lambda: [None for _ in backend.stdout], daemon=True).start()
    return backend, base


def seed_preferences(home, lang, theme, tours_seen=""):
    folder = os.path.join(home, "data", "Orvex", "Orvex Pro")
    os.makedirs(folder, exist_ok=True)
    db = sqlite3.connect(os.path.join(folder, "preferences.sqlite"))
    db.execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)")
    values = [("language", lang), ("theme_mode", theme)]
    if tours_seen:
        user, _, tours = tours_seen.partition(":")
        values.append(("guides_seen_v1:" + user, json.dumps([t for t in tours.split(",") if t])))
    for key, value in values:
        if value:
            db.execute("INSERT OR REPLACE INTO prefs (key, value) VALUES (?, ?)", (key, value))
    db.commit()
    db.close()


def backend_call(base, path, body, token=None, form=False):
    # Each endpoint reads the encoding its Part names: the profile takes form fields.
    if form:
        data, kind = urllib.parse.urlencode(body).encode(), "application/x-www-form-urlencoded"
    else:
        data, kind = json.dumps(body).encode(), "application/json"
    request = urllib.request.Request(base + path, data=data, headers={"Content-Type": kind})
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read())


def set_account(base, user, password, lang, theme):
    signed = backend_call(base, "orvex-api/auth/login.php", {"username": user, "password": password})
    token = signed["data"]["token"]
    backend_call(base, "orvex-api/auth/profile.php", {"preferred_lang": lang, "theme_mode": theme}, token, form=True)


class Program:
    def __init__(self, hook_path, env):
        self.hook_path = hook_path
        self.env = env
        self.server = socket.socket(socket.AF_UNIX)
        self.server.bind(hook_path)
        self.server.listen(1)
        self.process = None
        self.file = None

    def start(self):
        self.process = subprocess.Popen([os.path.join(BUILD, "e2e/bin/orvex_app")], env=self.env)
        conn, _ = self.server.accept()
        self.file = conn.makefile("rwb")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)

    def ask(self, command, quiet=False):
        self.file.write((command + "\n").encode())
        self.file.flush()
        answer = self.file.readline().decode().strip()
        if not quiet:
            print(command, "->", answer, flush=True)
        return answer

    def wait(self, command, test, seconds=20):
        end = time.time() + seconds
        answer = ""
        while time.time() < end:
            answer = self.ask(command, quiet=True)
            if test(answer):
                print(command, "->", answer, flush=True)
                return True
            time.sleep(0.2)
        print("FAILED:", command, "->", answer, flush=True)
        return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lang", default="")
    parser.add_argument("--theme", default="")
    parser.add_argument("--out", default=os.path.join(BUILD, "shots"))
    parser.add_argument("--backend-args", default="")
    parser.add_argument("--tours-seen", default="")
    options = parser.parse_args()

    home = tempfile.mkdtemp(prefix="orvex-drive-")
    seed_preferences(home, options.lang, options.theme, options.tours_seen)
    backend, base = start_backend(options.backend_args.split())
    print("backend", base, "home", home, flush=True)
    hook = os.path.join(home, "hook")
    secrets = SecretStore(hook + "-secrets")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), ORVEX_BASE_URL=base, ORVEX_TEST_HOOK=hook,
               ORVEX_PROBE_HOST="localhost",
               ORVEX_EARTHLINK_API_BASE=base.rstrip("/") + "/earthlink/api/reseller/")
    program = Program(hook, env)
    program.start()
    os.makedirs(options.out, exist_ok=True)
    failed = False
    try:
        for line in sys.stdin:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            word, _, rest = line.partition(" ")
            if word in ("wait", "expect") and " = " in rest:
                command, _, want = rest.partition(" = ")
                if word == "wait":
                    ok = program.wait(command, lambda a: a == want)
                else:
                    ok = program.ask(command) == want
                if not ok:
                    failed = True
                    print("FAILED: wanted", want, flush=True)
                    break
            elif word == "until" and " ~ " in rest:
                command, _, want = rest.partition(" ~ ")
                if not program.wait(command, lambda a: want in a):
                    failed = True
                    break
            elif word in ("shot", "shown"):
                program.wait("settled", lambda a: a == "yes")
                program.ask(word + " " + os.path.join(options.out, rest + ".png"))
            elif word == "sleep":
                time.sleep(float(rest))
            elif word == "account":
                set_account(base, *rest.split())
                print("account", rest, flush=True)
            elif word == "restart":
                program.stop()
                program.start()
            else:
                program.ask(line)
    finally:
        program.stop()
        backend.terminate()
        backend.wait(10)
        secrets.server.close()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
