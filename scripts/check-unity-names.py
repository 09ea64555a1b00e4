#!/usr/bin/env python3
"""File-local names must differ within a folder.

The libraries compile their files in batches (CMake's unity build), so the anonymous namespaces and
static functions of the files of one folder meet in one unit. Two files that each define `fillCircle`
fail to build only when the batching puts them together, and two overloads of one name may silently
pick each other's: this check names every such pair whatever the batching. It reads the code as text:
a definition starts at the line's first column inside `namespace {` or with `static`.
"""

import collections
import os
import re
import sys

ROOTS = ("app", "plugins", "host", "sample_backend")

DEFINITIONS = (
    # constants and variables: `constexpr qreal kRadius = 4;`, `const QColor kInk{...};`
    re.compile(r"^(?:static\s+)?(?:inline\s+)?(?:constexpr\s+|const\s+)+[\w:<>,\s*&]+?\s(\w+)\s*(?:=|\{|\[)"),
    # functions: a return type, the name and its parameters, not a declaration ending in ';'
    re.compile(r"^(?:static\s+)?(?:inline\s+)?(?:constexpr\s+)?(?:[\w:<>,*&]+\s+)+(\w+)\s*\((?!.*;\s*$)"),
    # types and aliases
    re.compile(r"^(?:struct|class|enum class|enum|using)\s+(\w+)\b(?!\s*::)"),
)


def local_names(path):
    names = []
    anonymous = False
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("namespace {"):
                anonymous = True
                continue
            if anonymous and line.startswith("} // namespace"):
                anonymous = False
                continue
            if not anonymous and not line.startswith("static "):
                continue
            if line.startswith("using namespace"):
                continue
            for pattern in DEFINITIONS:
                match = pattern.match(line)
                if match:
                    names.append((match.group(1), number))
                    break
    return names


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    clashes = []
    for top in ROOTS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            seen = collections.defaultdict(list)
            for name in sorted(files):
                if name.endswith(".cpp"):
                    for symbol, line in local_names(os.path.join(folder, name)):
                        seen[symbol].append(f"{name}:{line}")
            for symbol, places in sorted(seen.items()):
                if len({p.split(":")[0] for p in places}) > 1:
                    clashes.append(f"{os.path.relpath(folder, root)}: {symbol} in {', '.join(places)}")
    if clashes:
        print("check-unity-names: file-local names defined in more than one file of a folder "
              "(rename them, or share one definition):")
        for clash in clashes:
            print("  " + clash)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
