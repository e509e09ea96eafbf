#!/usr/bin/env python3
"""The source's rooms include one way only: the native entry and its room above the
frontends, the frontends above the native layer, the native layer above the seam, and
the core never below the seam. The native registry store is a library below the native
layer: of the platform it includes only its own folder, the folders library and the
registry seam's types. Prints every include that climbs and fails on one.

Usage: check_includes.py SOURCE_DIR   (the project's src/)
"""
import pathlib
import re
import sys

ROOMS = ("posix", "win32", "terminal", "gtk", "native")

# The rooms of src/platform/ that each folder must not reach.
FORBIDDEN = {
    "platform/posix": ("terminal", "gtk", "native", "win32"),
    "platform/win32": ("posix", "terminal", "gtk", "native"),
    "platform/terminal": ("gtk", "native", "win32"),
    "platform/gtk": ("terminal", "native", "win32"),
    "platform/native": ("win32",),
}
# Everything else but the entries is core: it speaks to the seam's headers only.
ENTRY = "app/entry"

INCLUDE = re.compile(r'^\s*#\s*include\s+"platform/([^/"]+)/')
PLATFORM_INCLUDE = re.compile(r'^\s*#\s*include\s+"(platform/[^"]+)"')

STORE = "platform/posix/store/"
STORE_MAY_INCLUDE = ("platform/posix/store/", "platform/posix/folders/", "platform/Registry.h")


def forbidden_rooms(relative):
    if relative.startswith(ENTRY + "/"):
        return ()
    for folder, rooms in FORBIDDEN.items():
        if relative.startswith(folder + "/"):
            return rooms
    return ROOMS


def main():
    source = pathlib.Path(sys.argv[1])
    climbs = []
    files = sorted(p for p in source.rglob("*") if p.suffix in (".cpp", ".h"))
    for path in files:
        relative = path.relative_to(source).as_posix()
        forbidden = forbidden_rooms(relative)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match.group(1) in forbidden:
                climbs.append(f"{relative}:{number}: {line.strip()}")
            included = PLATFORM_INCLUDE.match(line)
            if (relative.startswith(STORE) and included and
                    not included.group(1).startswith(STORE_MAY_INCLUDE)):
                climbs.append(f"{relative}:{number}: {line.strip()}")
    if not files:
        print(f"no sources under {source}")
        return 1
    for climb in climbs:
        print(climb)
    return 1 if climbs else 0


if __name__ == "__main__":
    sys.exit(main())
