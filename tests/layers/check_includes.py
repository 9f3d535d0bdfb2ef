#!/usr/bin/env python3
"""The house drawn from the includes: every #include "layer/file.h" of a
source file names its own layer or one the layer table lets it use, and no
header reaches itself again through its includes.

usage: check_includes.py SRC_DIR LAYER_TABLE
LAYER_TABLE: one line per layer, "name dep dep ...", lowest first (written by
CMake from the libraries it builds)."""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_table(path):
    deps = {}
    for line in Path(path).read_text().splitlines():
        if line.strip():
            name, *rest = line.split()
            deps[name] = set(rest)
    return deps


def closure(deps):
    allowed = {}
    for name in deps:  # lowest first, so every dependency is done already
        seen = set()
        for d in deps[name]:
            if d not in deps:
                raise SystemExit(f"layer {name} depends on unknown layer {d}")
            seen |= {d} | allowed.get(d, set())
        if name in seen:
            raise SystemExit(f"layer {name} depends on itself")
        allowed[name] = seen
    return allowed


def find_cycle(graph):
    state, stack = {}, []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    src, table = Path(sys.argv[1]), sys.argv[2]
    deps = read_table(table)
    allowed = closure(deps)
    problems = []
    graph = {}
    for path in sorted(src.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        layer = path.parent.name
        rel = f"{layer}/{path.name}"
        if layer not in deps:
            problems.append(f"{rel}: folder {layer} is no layer of the table")
            continue
        for inc in INCLUDE.findall(path.read_text()):
            target = inc.split("/")[0]
            if "/" not in inc or target not in deps:
                problems.append(f"{rel}: includes \"{inc}\", which is in no layer")
            elif target != layer and target not in allowed[layer]:
                problems.append(f"{rel}: includes \"{inc}\": {layer} may not use {target}")
            graph.setdefault(rel, set()).add(inc)
    cycle = find_cycle(graph)
    if cycle:
        problems.append("include cycle: " + " -> ".join(cycle))
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"{len(graph)} files, {sum(len(v) for v in graph.values())} includes, "
          f"{len(deps)} layers: no upward include, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
