#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Checks the include structure of the source tree.

- A library of lib/ includes only its own headers and those of the libraries
  before it: common, model, files, then fit and display (which may not include
  each other). No library includes a header of programs/.
- No circle: a header and its source file count as one unit, and no unit
  reaches itself through the units it includes (directly or by a chain). A
  circle that way is a call circle between two source files as well.

Headers are found by name: in the including file's folder first, then in the
libraries, then anywhere in the tree. Prints each fault and exits 1 when
there is one.
Usage: scripts/check_layout.py [TREE]
"""
import os
import re
import sys

LIB_RANK = {"common": 0, "model": 1, "files": 2, "fit": 3, "display": 3}
SKIP = {".git", "corpus", "out"}
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP and not d.startswith("build")]
        for name in files:
            if name.endswith((".cpp", ".h", ".inc")):
                yield os.path.relpath(os.path.join(folder, name), root)


def library_of(path):
    parts = path.split(os.sep)
    if len(parts) > 2 and parts[0] == "lib" and parts[2] != "tests":
        return parts[1]
    return None


def resolve(name, including, by_name):
    found = by_name.get(os.path.basename(name), [])
    here = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if here in found:
        return here
    libs = [f for f in found if f.startswith("lib" + os.sep) and os.sep + "tests" + os.sep not in f]
    if len(libs) == 1:
        return libs[0]
    return found[0] if len(found) == 1 else None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    files = sorted(sources(root))
    by_name = {}
    for f in files:
        by_name.setdefault(os.path.basename(f), []).append(f)

    faults = []
    edges = {}
    for f in files:
        with open(os.path.join(root, f), errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(m.group(1), f, by_name)
                if target is None:
                    continue
                lib, target_lib = library_of(f), library_of(target)
                if lib and target.startswith("programs" + os.sep):
                    faults.append(f"{f}:{number}: library {lib} includes the program header {target}")
                elif lib and target_lib and target_lib != lib and (
                        LIB_RANK[target_lib] >= LIB_RANK[lib]):
                    faults.append(f"{f}:{number}: library {lib} includes {target} of library "
                                  f"{target_lib}, which is not before it")
                a, b = os.path.splitext(f)[0], os.path.splitext(target)[0]
                if a != b:
                    edges.setdefault(a, set()).add(b)

    # Circles: strongly connected components of more than one unit (Tarjan).
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(100000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                circles.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    for c in circles:
        faults.append("include circle between " + ", ".join(c))

    for fault in faults:
        print("check_layout: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
