#!/usr/bin/env python3
"""The Help and Tools extras in the real program under its own Xvfb: the start-up question is
answered, a skin is chosen from Tools > Skins and kept in the settings, and the about box and the
language tool open from their menus (pictures of each next to the screenshot)."""
import argparse
import configparser
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_start import program_env, read_state, run_program, settings_homes, start_xvfb, stop_process  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()

    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    tmp = tempfile.mkdtemp(prefix="kestrova-e2e-")
    xvfb = None
    try:
        config_home, data_home = settings_homes(tmp, "")
        xvfb, display = start_xvfb()
        env = program_env(display, tmp, config_home, data_home, args.screenshot)
        code, out, ended = run_program(args.exe, env, timeout=120)
        check(ended, "the program did not end")
        check(code == 0, f"exit code {code}")
        state = read_state(out)

        chosen = state.get("skin.chosen")
        check(bool(chosen), "no skin chosen")
        check(state.get("opened.about", "").endswith("TFormAbout"), f"about box {state.get('opened.about')!r}")
        check(state.get("opened.language_tool", "").endswith("TFormLanguageTool"),
              f"language tool {state.get('opened.language_tool')!r}")
        cfg = configparser.ConfigParser(interpolation=None)
        cfg.optionxform = str
        cfg.read(os.path.join(config_home, "Kestrova", "Kestrova.ini"))
        general = cfg["General"] if cfg.has_section("General") else {}
        check(general.get("Skinv6") == chosen, f"Skinv6 {general.get('Skinv6')!r}, chosen {chosen!r}")
        # The question was answered by closing it: no automatic check.
        check(general.get("AutoCheckVersion") in ("0", "false"),
              f"AutoCheckVersion {general.get('AutoCheckVersion')!r}")
        folder = os.path.dirname(os.path.abspath(args.screenshot))
        for name in ("skin", "about", "language_tool"):
            path = os.path.join(folder, f"e2e_extras_{name}.png")
            check(os.path.exists(path) and os.path.getsize(path) > 1000, f"no picture {name}")
    finally:
        if xvfb:
            stop_process(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)

    if failures:
        print("FAILED:\n  " + "\n  ".join(failures))
        return 1
    print("e2e extras: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
