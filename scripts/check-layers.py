#!/usr/bin/env python3
"""Checks the layers of the program's folders (docs/architecture.md).

Reads every #include "..." in the folders below and fails when a folder
includes one it may not use: above it, or across (views/ and
framework/win32/ know nothing of each other), when the folders' includes
make a circle, when a portable folder includes a Windows header, or when a
window property is used outside the window framework (objects are handed
to the pages and dialogs that need them, never found on a window, where
this check could not see the path between layers).

usage: scripts/check-layers.py [--report] [ROOT]
  --report  also prints each folder's lines (non-blank) and the includes
            between folders
"""
import os
import re
import sys

# Lowest first; each folder with the folders it may include.
LAYERS = {
    "framework": set(),
    "elf": {"framework"},
    "framework/win32": {"framework"},
    "views": {"elf", "framework"},
    "views/win32": {"views", "framework/win32", "elf", "framework"},
    "app": {"views/win32", "views", "framework/win32", "elf", "framework"},
}
PORTABLE = {"framework", "elf", "views"}
WINDOWS_HEADERS = {
    "windows.h", "windowsx.h", "windef.h", "winbase.h", "winnt.h", "winuser.h", "wingdi.h", "winerror.h",
    "winreg.h", "wtypes.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h", "shlwapi.h", "objbase.h",
    "ole2.h", "oleauto.h", "uxtheme.h", "richedit.h", "tchar.h", "mmsystem.h", "dwmapi.h",
}
SOURCES = (".h", ".hpp", ".cpp", ".inc", ".rc")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
# The window framework binds its objects to their windows with a property;
# nothing else uses one.
PROPERTY = re.compile(r"\b(?:Set|Get|Remove)Prop[AW]?\s*\(")
PROPERTY_FOLDERS = {"framework/win32"}


def folder_of(path):
    """The layer a path from the root belongs to, or None."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[1] == "win32" and parts[0] in ("framework", "views"):
        return parts[0] + "/win32"
    if len(parts) >= 2 and parts[0] in LAYERS:
        return parts[0]
    return None


def circles(edges):
    """Each circle of folders, as a path that comes back to its start."""
    found = []
    state = {}

    def visit(node, path):
        state[node] = "open"
        for target in sorted(edges.get(node, ())):
            if state.get(target) == "open":
                found.append(path[path.index(target):] + [target])
            elif target not in state:
                visit(target, path + [target])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [node])
    return found


def main(argv):
    report = "--report" in argv
    args = [a for a in argv if a != "--report"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    lines = {folder: 0 for folder in LAYERS}
    includes = {}  # (from, to) -> include lines
    for top in ("framework", "elf", "views", "app"):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")
                source = folder_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        if line.strip():
                            lines[source] += 1
                        quoted = QUOTED.match(line)
                        if quoted:
                            included = quoted.group(1)
                            # A bare name is a file beside the includer.
                            if "/" not in included:
                                included = os.path.dirname(path) + "/" + included
                            target = folder_of(included)
                            where = "%s:%d: %s" % (path, number, quoted.group(1))
                            if target is None:
                                faults.append("%s: outside the program's folders" % where)
                            elif target != source:
                                includes[(source, target)] = includes.get((source, target), 0) + 1
                                if target not in LAYERS[source]:
                                    faults.append("%s: %s may not include %s" % (where, source, target))
                        if source not in PROPERTY_FOLDERS and PROPERTY.search(line.split("//")[0]):
                            faults.append("%s:%d: a window property outside the window framework" % (path, number))
                        angled = ANGLED.match(line)
                        if angled and source in PORTABLE and angled.group(1).lower() in WINDOWS_HEADERS:
                            faults.append("%s:%d: <%s> in portable code" % (path, number, angled.group(1)))
    edges = {}
    for source, target in includes:
        edges.setdefault(source, set()).add(target)
    for circle in circles(edges):
        faults.append("include circle: " + " -> ".join(circle))

    if report:
        total = sum(lines.values())
        print("folder            lines  share")
        for folder in LAYERS:
            print("%-16s %6d  %4.1f %%" % (folder, lines[folder], 100.0 * lines[folder] / max(total, 1)))
        print("%-16s %6d" % ("all", total))
        print()
        print("includes between folders (include lines)")
        for folder in LAYERS:
            used = ["%s %d" % (target, includes[(folder, target)]) for target in LAYERS if (folder, target) in includes]
            print("%-16s -> %s" % (folder, ", ".join(used) if used else "-"))
        print()
    for fault in faults:
        print("check-layers: " + fault, file=sys.stderr)
    if faults:
        return 1
    print("check-layers: %d folders, no include against the layers, no circle" % len(LAYERS))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
