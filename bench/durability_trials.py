#!/usr/bin/env python3
"""Trials of the real program (the test build, e2e/bin/orvex_app) against the sample backend: payments
and partial payments, each ended at a random moment by kill -9 or SIGTERM (also inside the undo banner),
some made while the backend cannot be reached, then a restart. It counts what the backend recorded
against what the user was told:

    lost     the user was told the payment was recorded or kept for later (or the program was asked
             to end, SIGTERM, while the banner still counted down, with the disk or the backend there
             to take it) and the backend never recorded it
    doubled  the backend recorded one payment of the user twice (two operations)
    false    the user was told it was not saved and the backend recorded it anyway

    python3 bench/durability_trials.py [--trials 30] [--seed 1] [--disk-full]

--disk-full runs the whole trial inside a user and mount namespace of its own (unshare, no root) with
the program's data folder on a tmpfs of fixed size, which a filler file fills at random moments while
the program runs (and empties before the restart). ORVEX_BUILD_DIR names the build folder (default
build-test, as scripts/drive_app.py). The exit status is 1 when anything was lost or doubled.
"""

import argparse
import json
import os
import random
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import http.client
import http.server

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import drive_app  # noqa: E402

PAY_PATHS = {
    "orvex-api/debts/pay_remaining.php": "payAll",
    "orvex-api/debts/apply_partial_payment.php": "partial",
}
SAVED = ("Payment recorded successfully", "Partial payment recorded")
QUEUED = "the operation is saved"
NOT_SAVED = "could not save the operation"


def form_field(body, name):
    match = re.search(rb'name="' + name.encode() + rb'"\r\n\r\n(.*?)\r\n--', body, re.S)
    return match.group(1).decode() if match else ""


class Proxy:
    """Between the program and the backend: records the payments the backend answered and can stop
    answering at all (a closed port, as an unreachable server)."""

    def __init__(self, upstream):
        self.upstream = upstream.rstrip("/").split("//", 1)[1]
        self.applied = []  # (kind, username, op id)
        self.repeated = 0  # the same operation arrived again and was answered "already recorded"
        self.lock = threading.Lock()
        self.port = 0
        self.server = None
        self.connections = set()
        self.up()

    def handler(self):
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def setup(self):
                super().setup()
                with proxy.lock:
                    proxy.connections.add(self.connection)

            def finish(self):
                with proxy.lock:
                    proxy.connections.discard(self.connection)
                super().finish()

            def forward(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else b""
                upstream = http.client.HTTPConnection(proxy.upstream, timeout=30)
                headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
                upstream.request(self.command, self.path, body=body, headers=headers)
                reply = upstream.getresponse()
                data = reply.read()
                path = self.path.lstrip("/").split("?", 1)[0]
                if path in PAY_PATHS and reply.status == 200:
                    with proxy.lock:
                        if b"Already recorded" in data:
                            proxy.repeated += 1
                        else:
                            proxy.applied.append(
                                (PAY_PATHS[path], form_field(body, "username"), form_field(body, "client_op_id")))
                self.send_response(reply.status)
                for k, v in reply.getheaders():
                    if k.lower() not in ("transfer-encoding", "content-length", "connection"):
                        self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                upstream.close()

            do_GET = do_POST = do_PUT = do_DELETE = forward

        return Handler

    def up(self):
        if self.server:
            return
        http.server.ThreadingHTTPServer.allow_reuse_address = True
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self.handler())
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def down(self):
        if not self.server:
            return
        self.server.shutdown()
        self.server.server_close()
        self.server = None
        with self.lock:
            for c in list(self.connections):
                try:
                    c.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    @property
    def base(self):
        return "http://127.0.0.1:%d/" % self.port

    def applied_for(self, kind, username, since):
        with self.lock:
            return [op for op in self.applied[since:] if op[0] == kind and op[1] == username]


class Disk:
    """The data folder on a tmpfs of fixed size (inside our own namespaces) and a file that fills it."""

    def __init__(self, folder, megabytes):
        self.folder = folder
        self.filler = os.path.join(folder, "filler.bin")
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm" % megabytes, "orvex-trial", folder], check=True)

    def fill(self):
        # Written unbuffered until the file system refuses; the file is closed, so removing it frees the space.
        fd = os.open(self.filler, os.O_WRONLY | os.O_CREAT | os.O_APPEND)
        chunk = b"\0" * 65536
        try:
            while True:
                os.write(fd, chunk)
        except OSError:
            pass
        finally:
            os.close(fd)

    def free(self):
        if os.path.exists(self.filler):
            os.remove(self.filler)

    def usage(self):
        st = os.statvfs(self.folder)
        return (st.f_blocks - st.f_bfree) * st.f_frsize // 1024, st.f_blocks * st.f_frsize // 1024


def outbox_size(home):
    path = os.path.join(home, "data", "Orvex", "Orvex Pro", "preferences.sqlite")
    try:
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=2)
        row = db.execute("SELECT value FROM prefs WHERE key = 'debt_outbox_v1'").fetchone()
        db.close()
    except sqlite3.Error:
        return -1
    if not row or not row[0]:
        return 0
    try:
        return len(json.loads(row[0]))
    except ValueError:
        return -1


class Trials:
    def __init__(self, options):
        self.options = options
        self.rng = random.Random(options.seed)
        self.home = tempfile.mkdtemp(prefix="orvex-trials-")
        self.disk = Disk(os.path.join(self.home, "data"), options.disk_megabytes) if options.disk_full else None
        drive_app.seed_preferences(self.home, "en", "light")
        self.backend, base = drive_app.start_backend([])
        self.proxy = Proxy(base)
        # The sample manager reads Arabic unless told otherwise; the toasts are read in English.
        drive_app.set_account(base, "manager", "manager123", "en", "light")
        hook = os.path.join(self.home, "hook")
        self.secrets = drive_app.SecretStore(hook + "-secrets")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"), ORVEX_BASE_URL=self.proxy.base,
                   ORVEX_TEST_HOOK=hook, ORVEX_PROBE_HOST="localhost")
        self.program = drive_app.Program(hook, env)
        self.results = []

    def ask(self, command):
        return self.program.ask(command, quiet=True)

    def wait(self, command, test, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            answer = self.ask(command)
            if test(answer):
                return answer
            time.sleep(0.15)
        raise RuntimeError("gave up waiting on %s (last: %s)" % (command, self.ask(command)))

    def click_when_shown(self, name, seconds=30):
        self.wait("find " + name, lambda a: "visible" in a.split(" | "), seconds)
        return self.ask("click " + name)

    def start(self):
        self.program.start()
        page = self.wait("page", lambda a: a in ("login", "ownSystemShell", "systemChoice") or "store" in a, 60)
        if page == "login":
            self.ask("set usernameEdit manager")
            self.ask("set passwordEdit manager123")
            self.ask("click submitButton")
            page = self.wait("page", lambda a: a in ("systemChoice", "ownSystemShell"), 60)
        if page == "systemChoice":
            self.ask("click systemCard_orvex")
            self.wait("page", lambda a: a == "ownSystemShell", 60)
        # What waits in the outbox goes first, so that the next trial pays another debtor.
        end = time.time() + 90
        while outbox_size(self.home) != 0 and time.time() < end:
            time.sleep(0.3)
        self.click_when_shown("shell.tab.debts")

    def end(self, how):
        self.exit_s = None
        process = self.program.process
        process.send_signal(signal.SIGKILL if how == "kill -9" else signal.SIGTERM)
        sent = time.time()
        try:
            process.wait(20)
            self.exit_s = round(time.time() - sent, 2)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(10)
            return False
        return True

    def trial(self, index):
        o = self.options
        kind = o.kind or ("partial" if self.rng.random() < 0.3 else "payAll")
        offline = o.offline == "yes" if o.offline else self.rng.random() < 0.4
        fill = o.fill or (self.rng.choice(["before", "after"]) if self.disk and self.rng.random() < 0.6 else "no")
        fill_disk = bool(self.disk) and fill != "no"
        how = o.end or ("kill -9" if self.rng.random() < 0.5 else "SIGTERM")
        # Some trials end a moment after the user was told how it went, the others at any moment.
        after_told = o.after_told if o.after_told is not None else self.rng.random() < 0.3
        delay = o.delay if o.delay is not None else self.rng.uniform(0.0, 2.0) if after_told else self.rng.uniform(0.3, 12.0)
        self.wait("settled", lambda a: a == "yes", 60)
        since = len(self.proxy.applied)
        if fill_disk and fill == "before":
            self.disk.fill()
        if offline:
            self.proxy.down()
        if kind == "payAll":
            self.click_when_shown("payAll")
            self.click_when_shown("confirm")
        else:
            self.click_when_shown("payPartial")
            self.wait("find amount", lambda a: "visible" in a.split(" | "))
            self.ask("set amount 1000")
            self.click_when_shown("confirm")
        key = self.wait("bannerkey", lambda a: a.startswith(kind + ":"), 20)
        username = key.split(":")[1]
        told = None  # "saved", "queued", "not saved" or the error shown
        in_banner = True
        if fill_disk and not os.path.exists(self.disk.filler):
            self.disk.fill()
        toasts = []
        started = time.time()
        end = started + (60 if after_told else delay)
        while time.time() < end:
            toast = self.ask("toast")
            in_banner = self.ask("bannerkey") == key
            if toast != "none" and toast not in toasts:
                toasts.append(toast)
            if toast != "none" and told is None and not in_banner:
                if toast.startswith(SAVED):
                    told = "saved"
                elif QUEUED in toast:
                    told = "queued"
                elif NOT_SAVED in toast:
                    told = "not saved"
                if told and after_told:
                    end = time.time() + delay
            time.sleep(0.1)
        delay = time.time() - started
        page = self.ask("page")
        in_banner = self.ask("bannerkey") == key
        ended = self.end(how)
        self.program.file = None
        self.proxy.up()
        if self.disk:
            self.disk.free()
            if os.environ.get("TRIALS_DEBUG"):
                for folder, _, files in os.walk(self.disk.folder):
                    for f in files:
                        print("file", os.path.join(folder, f), os.path.getsize(os.path.join(folder, f)), flush=True)
                print("disk", self.disk.usage(), flush=True)
        self.start()
        applied = self.proxy.applied_for(kind, username, since)
        # Ended inside the banner with neither the disk nor the backend to take it, nothing can keep
        # it: counted apart, not as lost.
        stranded = how == "SIGTERM" and in_banner and offline and fill_disk
        expected = told in ("saved", "queued") or (how == "SIGTERM" and in_banner and not stranded)
        result = {
            "trial": index, "kind": kind, "debtor": username, "offline": offline, "disk_full": fill_disk,
            "end": how, "after_told": after_told, "after_s": round(delay, 1), "in_banner": in_banner, "told": told or "-",
            "recorded": len(applied), "stranded": stranded, "lost": expected and not applied, "doubled": len(applied) > 1,
            "false": told == "not saved" and bool(applied), "ended_in_time": ended, "exit_s": self.exit_s, "page": page,
            "toasts": toasts,
        }
        self.results.append(result)
        print(json.dumps(result), flush=True)

    def run(self):
        try:
            self.start()
            for i in range(self.options.trials):
                self.trial(i + 1)
        finally:
            try:
                self.program.stop()
            except Exception:  # noqa: BLE001 (the program may have gone with a trial)
                pass
            self.backend.terminate()
            self.backend.wait(10)
            self.proxy.down()
        r = self.results
        told = [x for x in r if x["told"] in ("saved", "queued")
                or (x["end"] == "SIGTERM" and x["in_banner"] and not x["stranded"])]
        print("trials %d (%s), told saved or queued or ended by SIGTERM inside the banner %d, "
              "lost %d, doubled %d, told not saved but recorded %d, told not saved %d, "
              "killed -9 inside the banner %d (recorded %d), ended inside the banner offline on a full disk %d, "
              "repeated deliveries answered once %d"
              % (len(r), "disk filling" if self.disk else "disk free", len(told), sum(x["lost"] for x in r),
                 sum(x["doubled"] for x in r), sum(x["false"] for x in r),
                 sum(x["told"] == "not saved" for x in r),
                 sum(x["end"] == "kill -9" and x["in_banner"] for x in r),
                 sum(x["end"] == "kill -9" and x["in_banner"] and x["recorded"] > 0 for x in r),
                 sum(x["stranded"] for x in r), self.proxy.repeated), flush=True)
        if not self.options.keep:
            shutil.rmtree(self.home, ignore_errors=True)
        return 1 if any(x["lost"] or x["doubled"] for x in r) else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--trials", type=int, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--disk-full", action="store_true")
    parser.add_argument("--disk-megabytes", type=int, default=24)
    parser.add_argument("--keep", action="store_true", help="keep the home folder")
    # Fixed choices, to repeat one kind of trial.
    parser.add_argument("--kind", choices=["payAll", "partial"])
    parser.add_argument("--offline", choices=["yes", "no"])
    parser.add_argument("--fill", choices=["before", "after", "no"])
    parser.add_argument("--end", choices=["kill -9", "SIGTERM"])
    parser.add_argument("--delay", type=float)
    parser.add_argument("--after-told", type=lambda v: v == "yes", default=None)
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.disk_full and not options.inside:
        # A namespace of our own lets us mount a tmpfs without root.
        sys.exit(subprocess.call(["unshare", "--map-current-user", "--mount", sys.executable] + sys.argv + ["--inside"]))
    sys.exit(Trials(options).run())


if __name__ == "__main__":
    main()
