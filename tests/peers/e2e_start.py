#!/usr/bin/env python3
"""Starts the real kestrova program under its own Xvfb display with a fresh settings folder whose
last used folder is a copy of a real file-set and whose automatic open is on; checks what the
program reports after start-up and that it saved its layout when it closed; keeps a screenshot.

Usage: e2e_start.py --exe PATH --fixture DIR --screenshot FILE.png
"""
import argparse
import configparser
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time


PEERS = os.path.dirname(os.path.abspath(__file__))


def start_xvfb():
    """Starts Xvfb on a display it picks itself (-displayfd), so tests running side by side never
    share one."""
    for _ in range(3):
        r, w = os.pipe()
        proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(w,))
        os.close(w)
        data = b""
        deadline = time.time() + 15
        while not data.endswith(b"\n") and time.time() < deadline and proc.poll() is None:
            ready, _, _ = select.select([r], [], [], 0.2)
            if ready:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                data += chunk
        os.close(r)
        if data.strip().isdigit():
            n = int(data)
            for _ in range(100):
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    return proc, n
                time.sleep(0.05)
        proc.kill()
        proc.wait()
    raise RuntimeError("Xvfb did not start")


def stop_process(proc):
    """Ends a helper process (Xvfb, a peer) politely, then for good."""
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()


def program_env(display, tmp, config_home, data_home, screenshot, extra=None):
    """The driver's environment: its own display, settings and data folders, where its picture goes."""
    env = dict(os.environ)
    for k in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SESSION_MANAGER"):
        env.pop(k, None)
    env.update({
        "DISPLAY": f":{display}",
        "QT_QPA_PLATFORM": "xcb",
        "XDG_CONFIG_HOME": config_home,
        "XDG_DATA_HOME": data_home,
        "XDG_RUNTIME_DIR": tmp,
        "HOME": tmp,
        "KESTROVA_SCREENSHOT": os.path.abspath(screenshot),
    })
    env.update(extra or {})
    if os.path.exists(screenshot):
        os.remove(screenshot)
    return env


def run_program(exe, env, timeout=60):
    """Runs the program (inside a keyring session when one can be had) in its own process group,
    so one that hangs is ended with everything it started. Returns (exit code, stdout, ended)."""
    command = [exe]
    if shutil.which("dbus-run-session") and shutil.which("gnome-keyring-daemon"):
        command = ["dbus-run-session", "--", "sh", "-c", KEYRING_SESSION, "sh", exe]
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True)
    ended = True
    try:
        out_b, err_b = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out_b, err_b = proc.communicate()
        ended = False
    out = out_b.decode("utf-8", "replace")
    sys.stdout.write(out)
    sys.stderr.write(err_b.decode("utf-8", "replace"))
    return proc.returncode, out, ended


# Runs the program inside a private D-Bus session with its own unlocked keyring, so passwords go
# where they go on a desktop and the user's own keyring is never touched.
KEYRING_SESSION = r"""
out=$(printf 'kestrova-e2e' | gnome-keyring-daemon --unlock --components=secrets 2>&1) || { echo "$out" >&2; exit 3; }
eval "$out" 2>/dev/null
i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; do
  i=$((i+1)); [ $i -gt 50 ] && { echo "no secrets service on the bus" >&2; exit 3; }
  sleep 0.1
done
exec "$1"
"""


def count_services(lamedb):
    """Services in a version-4 lamedb: three lines each between 'services' and 'end'."""
    with open(lamedb, "rb") as f:
        lines = f.read().split(b"\n")
    start = lines.index(b"services") + 1
    end = lines.index(b"end", start)
    return (end - start) // 3


def count_bouquets(folder):
    n = 0
    for index in ("bouquets.tv", "bouquets.radio"):
        path = os.path.join(folder, index)
        if os.path.exists(path):
            with open(path, "rb") as f:
                n += sum(1 for line in f if line.startswith(b"#SERVICE") and b"FROM BOUQUET" in line)
    return n


# CTest's SKIP_RETURN_CODE of the end-to-end tests.
SKIP = 77


def require_set(fixture):
    """Skips the test when the receiver set is not there."""
    if not os.path.isfile(os.path.join(fixture, "lamedb")):
        print(f"SKIP: no receiver set at {fixture}: set KESTROVA_REAL_SET to its folder to run this test")
        sys.exit(SKIP)


def copy_set(fixture, dest):
    """A writable copy of a set's files (the files only, without their modes) in a new folder.
    Without the set the test is skipped."""
    require_set(fixture)
    os.makedirs(dest)
    for name in os.listdir(fixture):
        src = os.path.join(fixture, name)
        if os.path.isfile(src):
            shutil.copyfile(src, os.path.join(dest, name))
    return dest


def settings_homes(tmp, general):
    """Fresh settings and data folders under tmp; the program's settings file holds the [General]
    lines given. Returns (config_home, data_home)."""
    config_home = os.path.join(tmp, "config")
    data_home = os.path.join(tmp, "data")
    os.makedirs(os.path.join(config_home, "Kestrova"))
    os.makedirs(data_home)
    with open(os.path.join(config_home, "Kestrova", "Kestrova.ini"), "w") as f:
        f.write("[General]\n" + general)
    return config_home, data_home


def start_peer(python, script, state_dir, extra=()):
    """Starts a peer of this folder that prints "PORT n" once listening; returns (process, port)."""
    proc = subprocess.Popen([python, os.path.join(PEERS, script), "--state", state_dir, *extra],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first = proc.stdout.readline().decode().split()
    if len(first) != 2 or first[0] != "PORT":
        proc.kill()
        raise RuntimeError(script + " did not start")
    return proc, first[1]


def receiver_tree(fixture, tmp):
    """A receiver's file system under tmp/receiver holding the set's files where a receiver keeps them
    (satellites.xml in etc/tuxbox, the rest in etc/enigma2). Returns (root, enigma2 folder, file names)."""
    root = os.path.join(tmp, "receiver")
    enigma2 = os.path.join(root, "etc", "enigma2")
    tuxbox = os.path.join(root, "etc", "tuxbox")
    os.makedirs(enigma2)
    os.makedirs(tuxbox)
    names = sorted(n for n in os.listdir(fixture) if os.path.isfile(os.path.join(fixture, n)))
    for name in names:
        target = tuxbox if name == "satellites.xml" else enigma2
        shutil.copyfile(os.path.join(fixture, name), os.path.join(target, name))
    return root, enigma2, names


def start_ftp_peer(python, root, record):
    """Starts the FTP peer serving root, recording its commands in record; returns (process, port)."""
    proc = subprocess.Popen([python, os.path.join(PEERS, "ftp_peer.py"), "--root", root, "--record", record],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    first = proc.stdout.readline().decode().split()
    if len(first) != 2 or first[0] != "PORT":
        proc.kill()
        raise RuntimeError("the FTP peer did not start")
    return proc, first[1]


def end_peer(proc):
    """Ends a peer by closing its input."""
    if not proc:
        return
    proc.stdin.close()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()


def read_state(text):
    state = {}
    for line in text.splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            state.setdefault(k, v)
    return state


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--fixture", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-")
    xvfb = None
    try:
        set_dir = copy_set(args.fixture, os.path.join(tmp, "set"))
        config_home, data_home = settings_homes(tmp, "LastUsedDirectory=%s\nAutoloadAtStart=1\n" % set_dir)

        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        code, out, ended = run_program(args.exe, env, timeout=120)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)

        check(state.get("title") == "Kestrova - " + set_dir, f"title {state.get('title')!r}")
        check(state.get("menu") == "loaded", f"menu state {state.get('menu')!r}")
        check(state.get("loaded") == "1", "set not loaded")
        check(state.get("changed") == "0", "set marked changed")
        services = count_services(os.path.join(set_dir, "lamedb"))
        check(state.get("services.total") == str(services),
              f"total services {state.get('services.total')!r}, expected {services}")
        check(state.get("services.displayed") == str(services),
              f"displayed services {state.get('services.displayed')!r}, expected {services}")
        bouquets = count_bouquets(set_dir)
        check(state.get("bouquets") == str(bouquets), f"bouquets {state.get('bouquets')!r}, expected {bouquets}")
        check(state.get("status.3") == "Settings-type: 4", f"status panel 3 {state.get('status.3')!r}")
        check(state.get("status.0") == "Profile: (Default)", f"status panel 0 {state.get('status.0')!r}")
        check(state.get("enabled.tbSave") == "0" and state.get("enabled.fmSaveAs") == "1"
              and state.get("enabled.tbFiles") == "1", "menu commands not in the loaded state")
        check(not any(k.startswith("log.Error") or k.startswith("log.Warning") for k in state),
              "warnings or errors were logged")

        # The close saved the layout and kept the folder.
        cfg = configparser.ConfigParser(interpolation=None)
        cfg.optionxform = str
        cfg.read(os.path.join(config_home, "Kestrova", "Kestrova.ini"))
        general = cfg["General"] if cfg.has_section("General") else {}
        check(general.get("ztPanelL.Width") == "526", f"ztPanelL.Width {general.get('ztPanelL.Width')!r}")
        check(general.get("ztPanelRRR.Width") == "182", f"ztPanelRRR.Width {general.get('ztPanelRRR.Width')!r}")
        check(general.get("WindowMaximized") == "0", "WindowMaximized not written")
        check(general.get("Language") == "English", "Language not written")
        check(general.get("LastUsedDirectory") == set_dir, "LastUsedDirectory changed")
        # The default receiver password went into the keyring, the file holds only its marker.
        check(general.get("Dreambox%20Password") == "<keyring>",
              f"Dreambox Password in the file: {general.get('Dreambox%20Password')!r}")
        check(os.path.exists(args.screenshot) and os.path.getsize(args.screenshot) > 1000, "no screenshot")
        # Nothing was written into the set's folder by opening it.
        check(sorted(os.listdir(set_dir)) == sorted(n for n in os.listdir(args.fixture)
                                                    if os.path.isfile(os.path.join(args.fixture, n))),
              "files appeared in the set's folder")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e start-up: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
