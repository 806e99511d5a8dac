#!/usr/bin/env python3
"""Keeps the house plan true without anyone watching.

1. Layers: every `#include "<folder>/..."` in src/<library>/ must name the
   library itself or one it may use (the USES of its korvel_library line in
   CMakeLists.txt, followed down). A library that includes one above it fails.
2. Class index: src/README.md lists every class declared at namespace level in
   a header of src/ with the header it lives in; a class missing from the
   index, or an entry whose header does not declare it, fails.

Usage: house_check.py <source root> [--write-index]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
SRC = ROOT / "src"
INDEX_BEGIN = "<!-- class index: kept by tests/house/house_check.py --write-index -->"
INDEX_END = "<!-- end of class index -->"


def declared_layers():
    text = (ROOT / "CMakeLists.txt").read_text()
    uses = {}
    for m in re.finditer(r"^korvel_library\((\w+)([^)]*)\)", text, re.M):
        words = m.group(2).split()
        deps, taking = [], False
        for w in words:
            if w in ("USES", "PUBLIC", "PRIVATE", "LIBS"):
                taking = w == "USES"
            elif taking:
                deps.append(w)
        uses[m.group(1)] = deps
    return uses


def allowed(uses):
    closure = {}

    def down(lib):
        if lib not in closure:
            closure[lib] = {lib}
            for d in uses.get(lib, []):
                closure[lib] |= down(d)
        return closure[lib]

    for lib in uses:
        down(lib)
    return closure


def layering_faults():
    uses = declared_layers()
    may = allowed(uses)
    faults = []
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        rel = path.relative_to(SRC)
        lib = rel.parts[0]
        if lib not in may:
            continue  # the program's entry (src/app) sits on top of every layer
        for n, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = re.match(r'\s*#\s*include\s+"([a-z]+)/', line)
            if m and m.group(1) in uses and m.group(1) not in may[lib]:
                faults.append(f"src/{rel}:{n}: {lib} includes {m.group(1)}, a layer it may not use ({line.strip()})")
    return faults


def declared_classes():
    found = {}
    pattern = re.compile(r"^(?:class|struct)\s+(?:Q_DECL_\w+\s+)?([A-Z]\w+)\b(?!\s*;)", re.M)
    for header in sorted(SRC.rglob("*.h")):
        rel = str(header.relative_to(SRC))
        for m in pattern.finditer(header.read_text(errors="replace")):
            name = m.group(1)
            if re.match(r"[TE][A-Z]", name):
                found.setdefault(name, []).append(rel)
    return found


def index_text(classes):
    lines = [INDEX_BEGIN, "", "| class | header |", "|---|---|"]
    for name in sorted(classes, key=str.lower):
        lines.append(f"| `{name}` | `{', '.join(classes[name])}` |")
    lines += ["", INDEX_END]
    return "\n".join(lines)


def index_faults(classes):
    readme = SRC / "README.md"
    text = readme.read_text() if readme.exists() else ""
    if INDEX_BEGIN not in text or INDEX_END not in text:
        return ["src/README.md has no class index; write it with --write-index"]
    block = text[text.index(INDEX_BEGIN):text.index(INDEX_END)]
    listed = {m.group(1): [h.strip() for h in m.group(2).split(",")]
              for m in re.finditer(r"^\| `(\w+)` \| `([^`]+)` \|$", block, re.M)}
    faults = []
    for name, headers in sorted(classes.items()):
        if name not in listed:
            faults.append(f"class {name} ({', '.join(headers)}) is missing from the index in src/README.md")
        elif sorted(listed[name]) != sorted(headers):
            faults.append(f"index says {name} is in {', '.join(listed[name])}, it is in {', '.join(headers)}")
    for name in sorted(set(listed) - set(classes)):
        faults.append(f"index lists {name}, which no header of src/ declares")
    return faults


def write_index(classes):
    readme = SRC / "README.md"
    text = readme.read_text()
    begin, end = text.index(INDEX_BEGIN), text.index(INDEX_END) + len(INDEX_END)
    readme.write_text(text[:begin] + index_text(classes) + text[end:])


def main():
    classes = declared_classes()
    if "--write-index" in sys.argv:
        write_index(classes)
    faults = layering_faults() + index_faults(classes)
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} fault(s) in the house order")
        return 1
    print("layers and class index are true")
    return 0


if __name__ == "__main__":
    sys.exit(main())
