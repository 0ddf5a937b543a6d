#!/usr/bin/env python3
"""Runs the README's runnable commands as written, against a fresh demo company.

usage: readme_commands.py SOURCE_FOLDER BUILD_FOLDER

A runnable command is a line of a code block whose info string is
"sh runnable" (a line ending in a backslash goes on on the next; lines
starting with "#" are comments). They run one after another in a scratch
folder laid out as a clone is after scripts/demo.sh: scripts/ and examples/
are the source's, build/demo/ starts empty (so the demo company is written
afresh), and build/demo/build/ is BUILD_FOLDER, whose programs
scripts/demo.sh takes as they are (GUIAS_DEMO_PROGRAMS). Each command must
end with 0; every page the demo's print service kept must hold a barcode
that zbarimg reads.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def runnable_commands(readme):
    commands, block, pending = [], None, ""
    for number, line in enumerate(open(readme, encoding="utf-8"), 1):
        fence = re.match(r"^```\s*(.*?)\s*$", line)
        if fence:
            block = None if block is not None else fence.group(1)
            continue
        if block != "sh runnable" or (not pending and (not line.strip() or line.lstrip().startswith("#"))):
            continue
        pending += line.rstrip("\n")
        if pending.endswith("\\"):
            pending = pending[:-1] + " "
            continue
        commands.append((number, pending.strip()))
        pending = ""
    return commands


def words(text):
    return " ".join(re.sub(r"\\f[BIRP]|`", "", text).split())


def readme_exit_codes(readme):
    rows = re.findall(r"^\| (\d) \| (.*) \|$", open(readme, encoding="utf-8").read(), re.M)
    return {code: words(meaning) for code, meaning in rows}


def manual_exit_codes(page):
    text = open(page, encoding="utf-8").read()
    section = text.split(".SH EXIT STATUS\n", 1)[1].split("\n.SH ", 1)[0]
    codes = {}
    for item in section.split(".TP\n")[1:]:
        code, meaning = item.split("\n", 1)
        codes[code.removeprefix(".B ")] = words(meaning.replace(".B ", ""))
    return codes


def scratch_clone(source, build):
    folder = tempfile.mkdtemp(prefix="guias-readme-")
    for name in ("scripts", "examples"):
        os.symlink(os.path.join(source, name), os.path.join(folder, name))
    os.makedirs(os.path.join(folder, "build", "demo"))
    os.symlink(build, os.path.join(folder, "build", "demo", "build"))
    return folder


def main():
    source, build = (os.path.abspath(p) for p in sys.argv[1:3])
    commands = runnable_commands(os.path.join(source, "README.md"))
    if len(commands) < 3:
        sys.exit(f"README.md: only {len(commands)} runnable commands found; the marker is a fence with 'sh runnable'")
    for needed in ("cupsd", "lpadmin", "pdftoppm", "zbarimg"):
        if not shutil.which(needed, path=os.environ.get("PATH", "") + ":/usr/sbin"):
            sys.exit(f"{needed} is not installed (scripts/install-deps.sh installs it)")

    table, manual = (readme_exit_codes(os.path.join(source, "README.md")),
                     manual_exit_codes(os.path.join(source, "packaging", "man", "guias-print.1")))
    if not table or table != manual:
        sys.exit(f"README.md's exit codes are not guias-print(1)'s:\n{table}\n{manual}")

    folder = scratch_clone(source, build)
    environment = dict(os.environ, GUIAS_DEMO_PROGRAMS=build)
    for name in ("GUIAS_CONFIG", "GUIAS_PASSWORD", "CUPS_SERVER", "PRINTER", "LPDEST"):
        environment.pop(name, None)
    failed = False
    try:
        for number, command in commands:
            print(f"README.md:{number}: {command}", flush=True)
            done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=folder, env=environment,
                                  capture_output=True, text=True, timeout=240)
            sys.stdout.write(done.stdout + done.stderr)
            if done.returncode != 0:
                print(f"README.md:{number}: FAILED with exit code {done.returncode}")
                failed = True
        pages = sorted(glob.glob(os.path.join(folder, "build", "demo", "printed", "job-*.png")))
        if not failed and not pages:
            print("the demo's print service kept no page")
            failed = True
        for page in pages:
            read = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Scode39.enable", page],
                                  capture_output=True, text=True)
            print(f"{os.path.basename(page)}: {read.stdout.strip() or 'no barcode read'}")
            failed = failed or read.returncode != 0 or not read.stdout.strip()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
