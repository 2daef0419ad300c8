#!/usr/bin/env python3
"""Checks the #include lines under src/ against the layers the libraries build.

The engine (platform) includes nothing above it; the game's folders include the engine and
each other, never gfx or app; the renderer (gfx) includes only the engine, since it draws engine
components and nothing of the game; the hosts (app, web) sit on top of all of them. Between the game's folders the includes
must not go round in a circle: what two folders both need lives in core, below them.

usage: check_includes.py [--root DIR] [--table]
  --table  print the folder include graph as a table (rows include columns) and exit
"""
import argparse
import re
import sys
from pathlib import Path

PLATFORM = {"platform"}
GAME = {"core", "level", "player", "stack", "domino", "upgrade", "guidance", "game"}
# What each layer may include besides itself; anything else under src/ is refused.
ALLOWED = {
    "platform": PLATFORM,
    "game": PLATFORM | GAME,
    "gfx": PLATFORM | {"gfx"},
    "app": PLATFORM | GAME | {"gfx", "app"},
    "web": PLATFORM | GAME | {"gfx", "app", "web"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer(folder):
    if folder in PLATFORM:
        return "platform"
    if folder in GAME:
        return "game"
    return folder


def scan(src):
    """Yields (file, line number, from folder, to folder) for every quoted include."""
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        folder = path.relative_to(src).parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            parts = Path(target).parts
            if ".." in parts:
                yield path, number, folder, None, target
            elif len(parts) > 1 and (src / parts[0]).is_dir():
                yield path, number, folder, parts[0], target


def cycle(graph):
    """One circle in the graph as a list of folders, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        trail.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, trail)
                if found:
                    return found
        trail.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=Path(__file__).resolve().parents[2], type=Path)
    parser.add_argument("--table", action="store_true")
    args = parser.parse_args()
    src = args.root / "src"

    errors = []
    graph = {}
    for path, number, folder, target_folder, target in scan(src):
        where = f"{path.relative_to(args.root)}:{number}"
        if target_folder is None:
            errors.append(f'{where}: "{target}" climbs out of its folder; name it from src/')
            continue
        if target_folder == folder:
            continue
        graph.setdefault(folder, set()).add(target_folder)
        allowed = ALLOWED.get(layer(folder))
        if allowed is not None and target_folder not in allowed:
            errors.append(f'{where}: {folder} may not include "{target}" '
                          f"({layer(folder)} may include only {', '.join(sorted(allowed))})")

    if args.table:
        folders = sorted(graph.keys() | {t for ts in graph.values() for t in ts})
        folders = [f for f in folders if f in GAME]
        print("| includes | " + " | ".join(folders) + " |")
        print("|---" * (len(folders) + 1) + "|")
        for row in folders:
            cells = ["x" if col in graph.get(row, ()) else "" for col in folders]
            print(f"| {row} | " + " | ".join(cells) + " |")
        return 0

    game_graph = {f: {t for t in ts if t in GAME} for f, ts in graph.items() if f in GAME}
    circle = cycle(game_graph)
    if circle:
        errors.append("the game folders include each other in a circle: " + " -> ".join(circle))

    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"check_includes: {len(errors)} problems", file=sys.stderr)
        return 1
    print("check_includes: the includes keep to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
