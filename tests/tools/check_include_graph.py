#!/usr/bin/env python3
"""Checks the include graph of src/: no cycle between units, and every folder uses only the
folders the map below allows (the same map as the README's "Source map").

A unit is a header and its .cpp together (src/imaging/io/ImageIO.h + ImageIO.cpp). A folder is the
first level under src/, except that the engine's layers count apart: imaging/codecs, imaging/io,
imaging/ops and imaging/print each are a folder of their own, and the files directly in imaging/
are the engine's core.

usage: check_include_graph.py SRC_DIR [--print]
       check_include_graph.py --self-test
Exit 0 when the graph is sound; 1 with every cycle and every forbidden use listed otherwise.
--self-test runs the check on small made-up trees, so a check that could no longer fail is seen.
"""
import os
import re
import sys

# Which folders each folder may include from (besides itself). A folder missing here is an error,
# so a new folder gets its line in this map and in the README together.
ALLOWED = {
    "base": set(),
    "imaging": {"base"},
    "imaging/codecs": {"base", "imaging"},
    "imaging/io": {"base", "imaging", "imaging/codecs"},
    "imaging/ops": {"base", "imaging"},
    "imaging/print": {"base", "imaging", "imaging/ops"},
    "cli": {"base", "imaging", "imaging/io", "imaging/ops", "imaging/print", "files"},
    "platform": {"base"},
    "shell": {"base", "platform"},
    "widgets": {"base", "imaging", "imaging/io", "imaging/ops", "platform"},
    "settings": {"base", "platform", "shell", "widgets"},
    "browse": {"base", "imaging", "imaging/io", "imaging/ops", "platform", "shell", "widgets", "settings"},
    "files": {"base", "imaging", "imaging/io", "imaging/ops", "platform", "shell", "widgets", "settings", "browse"},
    "editing": {"base", "imaging", "imaging/io", "imaging/ops", "platform", "shell", "widgets", "settings", "browse"},
    "printing": {"base", "imaging", "imaging/io", "imaging/ops", "imaging/print", "platform", "shell", "widgets",
                 "settings", "browse"},
    "app": {"base", "imaging", "imaging/io", "imaging/ops", "imaging/print", "platform", "shell", "widgets",
            "settings", "browse", "files", "editing", "printing"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(unit):
    parts = unit.split("/")
    if parts[0] == "imaging" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def read_graph(src):
    edges = {}
    for dirpath, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            unit = os.path.splitext(rel)[0]
            edges.setdefault(unit, set())
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    if not os.path.exists(os.path.join(src, inc)):
                        inc = os.path.normpath(os.path.join(os.path.dirname(rel), inc))
                        if not os.path.exists(os.path.join(src, inc)):
                            continue  # a generated header (ui_, moc_) or one outside src/
                    target = os.path.splitext(inc)[0]
                    if target != unit:
                        edges[unit].add(target)
    return edges


def cycles(edges):
    """Strongly connected components of more than one unit (Tarjan, iterative)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def problems_in(src):
    edges = read_graph(src)
    problems = []
    for component in cycles(edges):
        problems.append("include cycle: " + " -> ".join(component))
    uses = {}
    for unit, targets in sorted(edges.items()):
        a = folder_of(unit)
        if a not in ALLOWED:
            problems.append(f"folder {a}/ is not in the map (unit {unit})")
            continue
        for target in sorted(targets):
            b = folder_of(target)
            if a == b:
                continue
            uses.setdefault(a, set()).add(b)
            if b not in ALLOWED[a]:
                problems.append(f"{a}/ may not use {b}/: {unit} includes {target}")
    return problems, uses


def self_test():
    import tempfile

    def tree(files):
        root = tempfile.mkdtemp()
        for path, includes in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.writelines(f'#include "{inc}"\n' for inc in includes)
        return root

    cases = [
        # A header and its .cpp are one unit: a.cpp -> b.h and b.cpp -> a.h is a cycle.
        ({"imaging/A.h": [], "imaging/A.cpp": ["imaging/B.h"], "imaging/B.h": [], "imaging/B.cpp": ["imaging/A.h"]},
         "include cycle: imaging/A -> imaging/B"),
        ({"imaging/A.h": ["imaging/ops/Op.h"], "imaging/ops/Op.h": []}, "imaging/ may not use imaging/ops/"),
        ({"widgets/W.h": ["app/FormBrowse.h"], "app/FormBrowse.h": []}, "widgets/ may not use app/"),
        ({"newfolder/X.h": []}, "folder newfolder/ is not in the map"),
        ({"app/A.h": ["widgets/W.h"], "widgets/W.h": ["imaging/B.h"], "imaging/B.h": []}, None),
    ]
    failed = 0
    for files, expected in cases:
        problems, _ = problems_in(tree(files))
        found = any(p.startswith(expected) for p in problems) if expected else not problems
        if not found:
            failed += 1
            print(f"self-test: expected {expected!r}, got {problems}")
    return 1 if failed else 0


def main():
    if "--self-test" in sys.argv:
        return self_test()
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    problems, uses = problems_in(sys.argv[1])
    if "--print" in sys.argv:
        for a in sorted(uses):
            print(f"{a} -> {', '.join(sorted(uses[a]))}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
