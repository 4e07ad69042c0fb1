#!/usr/bin/env python3
"""Memory and start-up of the real program on 100,000 persons and 100,000 QR codes.

Starts the stand-in server, an X server (Xvfb with openbox) and the real executable on generated
files, standard output to a file. Measures, in one run:
- Python's csv module reading the same files as start-up does (person file once, QR codes file
  three times), as the yardstick of start-up;
- start-up from the start of the process to its first printed line of the sign-in screen (on_start),
  standard output to a file; the fastest of --starts starts against the fastest of as many
  Python reads, taken in turns, since other load on the machine only ever slows a run down;
- VmRSS and VmHWM from /proc/PID/status at the sign-in screen, at the overview once the sign-in
  refresh pass has finished (every look-up answered 404: the server knows none of the codes), and
  with the detail screen of the last record open (it owns 10 codes).

Usage: bench/real_program.py BUILD_DIR [--records N] [--starts N] [--keep]
Needs Xvfb, openbox and xdotool (scripts/setup installs them).
"""
import argparse
import csv
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
USER, PASSWORD = "bench", "bench-geheim"
ON_START_LINE = b"Verf\xc3\xbcgbare IDs in root: {}\n"
PASS_DONE_LINE = b"Aktualisierung abgeschlossen. N\xc3\xa4chste Aktualisierung in 15 Minuten.\n"
DETAIL_LINE = b"Entering DatensatzScreen\n"
CODES_OF_LAST = 10


def uuid(rng):
    return "%08x-%04x-4%03x-%04x-%012x" % (rng.getrandbits(32), rng.getrandbits(16), rng.getrandbits(12),
                                          0x8000 | rng.getrandbits(14), rng.getrandbits(48))


def write_files(folder, records):
    rng = random.Random(15)
    persons = []
    with open(os.path.join(folder, "personen.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, delimiter=";", lineterminator="\r\n")
        w.writerow(["UUID", "Anrede", "Vorname", "Nachname", "Strasse", "Hausnummer", "Ort", "Postleitzahl"])
        for i in range(records):
            persons.append(uuid(rng))
            w.writerow([persons[-1], "Frau" if i % 2 else "Herr", "Vorname%d" % i, "Nachname%d" % i,
                        "Straße %d" % i, str(i % 300), "Südstadt", "%05d" % (10000 + i % 89999)])
    with open(os.path.join(folder, "qrcodes.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, delimiter=";", lineterminator="\r\n")
        w.writerow(["UUID", "Besitzer", "Erstellt", "UseDate", "Status"])
        for i in range(records):
            owner = persons[-1] if i >= records - CODES_OF_LAST else persons[i]
            used = i % 3 == 0
            w.writerow([uuid(rng), owner, "2024-03-01T09:15:42.123Z",
                        "2024-04-01T12:30:00.000Z" if used else "kein Aktualisierungsdatum",
                        "verwendet" if used else "gültig"])


def python_csv_reads(folder):
    """Seconds Python's csv module takes for the reads of start-up."""
    start = time.perf_counter()
    for name, times in (("personen.csv", 1), ("qrcodes.csv", 3)):
        for _ in range(times):
            with open(os.path.join(folder, name), newline="", encoding="utf-8") as f:
                rows = list(csv.reader(f, delimiter=";"))
            assert len(rows) > 1
    return time.perf_counter() - start


def status_mb(pid):
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                fields[key] = int(value.split()[0]) / 1024.0
    return fields


class Output:
    """The application's standard output, read as it grows."""

    def __init__(self, path):
        self.path = path
        self.text = b""
        self.handle = None

    def poll(self):
        if self.handle is None:
            if not os.path.exists(self.path):
                return
            self.handle = open(self.path, "rb")
        chunk = self.handle.read()
        if chunk:
            self.text += chunk

    def wait_for(self, line, limit, start_at=0, pause=0.001):
        deadline = time.monotonic() + limit
        while True:
            self.poll()
            found = self.text.find(line, start_at)
            if found >= 0 and (found == 0 or self.text[found - 1:found] == b"\n"):
                return found + len(line)
            if time.monotonic() > deadline:
                sys.exit("no line %r within %d s; output in %s" % (line, limit, self.path))
            time.sleep(pause)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--records", type=int, default=100000)
    parser.add_argument("--starts", type=int, default=3, help="start-ups timed (the fastest counts)")
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    args = parser.parse_args()
    app = os.path.abspath(os.path.join(args.build_dir, "velmora"))
    server = os.path.abspath(os.path.join(args.build_dir, "velmora_standin_server"))

    work = tempfile.mkdtemp(prefix="velmora-real-")
    run = os.path.join(work, "run")
    os.mkdir(run)
    os.symlink(os.path.join(SOURCE_DIR, "res"), os.path.join(run, "res"))
    children = []
    try:
        write_files(run, args.records)
        sizes = [os.path.getsize(os.path.join(run, n)) / 1e6 for n in ("personen.csv", "qrcodes.csv")]

        server_log = os.path.join(work, "server.log")
        with open(server_log, "w") as log:
            children.append(subprocess.Popen([server, "--port", "0", "--user", USER, "--password", PASSWORD],
                                             stdout=log, stderr=subprocess.STDOUT))
        port = None
        for _ in range(200):
            with open(server_log) as log:
                m = re.search(r"^listening on 127\.0\.0\.1:(\d+)$", log.read(), re.M)
            if m:
                port = m.group(1)
                break
            time.sleep(0.05)
        if not port:
            sys.exit("the stand-in server does not start")
        with open(os.path.join(run, "config.ini"), "w") as f:
            f.write("[API]\nurl = http://127.0.0.1:%s\n\n[PROXY]\nhttp =\nhttps =\n\n"
                    "[DATABASE]\npath_database = personen.csv\npath_qrcodes = qrcodes.csv\n\n"
                    "[USER]\nremember = False\nusername =\n\n"
                    "[WINDOW]\nsize_set = True\nwidth = 1280\nheight = 800\n" % port)

        # A display number of its own, away from the low ones other X servers take.
        display = next(str(n) for n in random.sample(range(200, 400), 200)
                       if not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n))
        children.append(subprocess.Popen(["Xvfb", ":" + display, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                         stderr=subprocess.DEVNULL))
        for _ in range(400):
            if os.path.exists("/tmp/.X11-unix/X" + display):
                break
            time.sleep(0.05)
        env = dict(os.environ, DISPLAY=":" + display, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        os.environ["DISPLAY"] = env["DISPLAY"]
        ready = os.path.join(work, "wm-ready")
        children.append(subprocess.Popen(["openbox", "--startup", "touch " + ready], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for _ in range(400):
            if os.path.exists(ready):
                break
            time.sleep(0.05)

        # Warm the page cache for both; then, in turns, the yardstick and a start of the program
        # (ended at its sign-in screen but for the last). The fastest of each counts: other load
        # on the machine only ever slows a run down.
        python_csv_reads(run)
        python_times, startup_times = [], []
        for attempt in range(args.starts):
            python_times.append(python_csv_reads(run))
            out_path = os.path.join(work, "app-%d.log" % attempt)
            out = Output(out_path)
            with open(out_path, "wb") as out_file:
                started = time.monotonic()
                proc = subprocess.Popen([app], cwd=run, env=env, stdout=out_file, stderr=subprocess.STDOUT)
            pos = out.wait_for(ON_START_LINE, 60)
            startup_times.append(time.monotonic() - started)
            if attempt + 1 < args.starts:
                proc.terminate()
                proc.wait(timeout=20)
        children.append(proc)
        python_seconds, startup_seconds = min(python_times), min(startup_times)
        time.sleep(1.0)
        at_sign_in = status_mb(proc.pid)

        window = xdotool("search", "--sync", "--onlyvisible", "--name", "^Dashboard Velmora$").split()[0]
        xdotool("windowactivate", "--sync", window)
        time.sleep(0.3)
        xdotool("type", "--delay", "20", USER)
        xdotool("key", "Tab")
        xdotool("type", "--delay", "20", PASSWORD)
        signed_in = time.monotonic()
        xdotool("key", "Return")
        pos = out.wait_for(PASS_DONE_LINE, 600, pos, pause=0.05)
        pass_seconds = time.monotonic() - signed_in
        time.sleep(1.0)
        at_overview = status_mb(proc.pid)

        # The last record alone through the search, then a double click on it.
        xdotool("mousemove", "--window", window, "600", "53", "click", "1")
        xdotool("type", "--delay", "20", "Nachname%d" % (args.records - 1))
        time.sleep(0.5)
        xdotool("mousemove", "--window", window, "600", "103", "click", "--repeat", "2", "--delay", "60", "1")
        out.wait_for(DETAIL_LINE, 60, pos, pause=0.01)
        time.sleep(1.5)
        at_detail = status_mb(proc.pid)

        xdotool("key", "Escape")
        proc.wait(timeout=20)

        ratio = startup_seconds / python_seconds
        sys.stdout.flush()
        print("files: %d persons (%.1f MB), %d QR codes (%.1f MB)" % (args.records, sizes[0], args.records, sizes[1]))
        print("Python csv reads (persons once, QR codes three times): %.3f s (fastest of %s)"
              % (python_seconds, ", ".join("%.3f" % t for t in python_times)))
        print("start-up to on_start: %.3f s (fastest of %s), ratio %.2f (target <= 0.20)"
              % (startup_seconds, ", ".join("%.3f" % t for t in startup_times), ratio))
        print("sign-in screen: VmRSS %.1f MB, VmHWM %.1f MB" % (at_sign_in["VmRSS"], at_sign_in["VmHWM"]))
        print("refresh pass after sign-in: %.1f s (%.0f look-ups/s)" % (pass_seconds, args.records / pass_seconds))
        print("overview after the pass: VmRSS %.1f MB (target <= 80), VmHWM %.1f MB"
              % (at_overview["VmRSS"], at_overview["VmHWM"]))
        print("detail screen open: VmRSS %.1f MB (target <= 90), VmHWM %.1f MB"
              % (at_detail["VmRSS"], at_detail["VmHWM"]))
        print("VmHWM up to the overview (start-up, sign-in, pass): %.1f MB (target <= 120)" % at_overview["VmHWM"])
        print("exit status %d" % proc.returncode)
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()
        if args.keep:
            print("working folder: " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
