#!/usr/bin/env python3
"""Fails when the layering of guias slips.

Usage: layering.py <source dir> <build dir>/layering/links.txt <QtWidgets include dir>

Checks, against the table below (the arrows of the house):
  - every #include "..." in a folder names a header of that folder or of a
    folder it may use, and no engine folder includes a Qt Widgets header;
  - every target links, of our targets, only those of folders it may use;
  - no engine target (everything but app, cli and platform/qt) reaches
    Qt Widgets through its links, directly or through any chain of them.
The links come from configure (cmake/GuiasLayering.cmake writes them).
"""

import pathlib
import re
import sys

ENGINE = {
    "errors": set(),
    "units": set(),
    "files": set(),
    "platform": {"errors", "units"},
    "rows": set(),
    "erp": {"errors", "rows", "files"},
    "labels/template": {"errors", "units"},
    "labels/layout": {"labels/template", "units", "files"},
    "labels/fill": {"errors", "labels/template", "labels/barcode", "rows", "platform", "units"},
    "labels/barcode": {"labels/template", "platform", "units"},
    "labels/render": {"labels/template", "labels/barcode", "platform", "units"},
    "labels/print": {"labels/render", "labels/template", "platform", "units"},
}
MAY_USE = {
    **ENGINE,
    "platform/qt": {"platform", "units"},
    "app": set(ENGINE) | {"platform/qt"},
    "cli": set(ENGINE) | {"platform/qt"},
}
WIDGETS = "Qt6::Widgets"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)


def read_links(path):
    """{target: (folder, [dependency, ...])} from links.txt."""
    links = {}
    for line in pathlib.Path(path).read_text().splitlines():
        if line:
            target, folder, deps = line.split("|")
            links[target] = (folder, [d for d in deps.split(",") if d])
    return links


def include_slips(root, widgets_dir):
    slips = []
    for folder, allowed in MAY_USE.items():
        for source in sorted((root / folder).glob("*.[hc]*")):
            text = source.read_text(encoding="utf-8")
            for header in INCLUDE.findall(text):
                used = str(pathlib.PurePosixPath(header).parent)
                if used != folder and used not in allowed:
                    slips.append(f"{source.relative_to(root)} includes \"{header}\": "
                                 f"{folder} may not use {used}")
            if folder not in ENGINE:
                continue
            for header in SYSTEM_INCLUDE.findall(text):
                name = header.removeprefix("QtWidgets/")
                if name.startswith("QtWidgets") or (widgets_dir / name).is_file():
                    slips.append(f"{source.relative_to(root)} includes <{header}>: "
                                 f"{folder} is engine code, which never needs a widget")
    return slips


def path_to(links, start, goal):
    """The chain of links from start to goal, or None."""
    chains = [[start]]
    seen = {start}
    while chains:
        chain = chains.pop(0)
        for dep in links.get(chain[-1], ("", []))[1]:
            if dep == goal:
                return chain + [dep]
            if dep not in seen:
                seen.add(dep)
                chains.append(chain + [dep])
    return None


def link_slips(links):
    slips = []
    folder_of = {t: f for t, (f, _) in links.items() if f != "imported"}
    for target, (folder, deps) in links.items():
        if folder not in MAY_USE:
            continue
        for dep in deps:
            used = folder_of.get(dep)
            if used and used != folder and used not in MAY_USE[folder]:
                slips.append(f"{target} ({folder}) links {dep}: {folder} may not use {used}")
        if folder in ENGINE:
            chain = path_to(links, target, WIDGETS)
            if chain:
                slips.append(f"{target} ({folder}) reaches {WIDGETS}: {' -> '.join(chain)}")
    missing = set(MAY_USE) - {f for f, _ in links.values()}
    slips += [f"no target builds the folder {f}" for f in sorted(missing)]
    return slips


def main():
    if len(sys.argv) != 4:
        print(__doc__.splitlines()[2])
        return 2
    root, links_file, widgets_dir = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    if not (widgets_dir / "QWidget").is_file():
        print(f"layering: {widgets_dir} does not hold the Qt Widgets headers")
        return 2
    slips = include_slips(root, widgets_dir) + link_slips(read_links(links_file))
    for slip in slips:
        print(slip)
    print(f"layering: {len(slips)} slip(s)")
    return 1 if slips else 0


if __name__ == "__main__":
    sys.exit(main())
