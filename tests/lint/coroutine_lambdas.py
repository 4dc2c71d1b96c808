#!/usr/bin/env python3
"""Fails when a lambda is written inside a co_await expression.

g++ 12 destroys such closure objects twice (a captured shared_ptr or QByteArray loses a
reference it never had). Name the lambda first, then co_await the call that takes it.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
lambda_in_await = re.compile(r"co_await\b[^;{}]*?\[[^\]\[;]*\]\s*(\([^)]*\))?\s*(mutable\s*)?(->\s*[\w:<>, ]+)?\s*\{", re.S)
comment = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)

found = []
for folder in ("src", "tests", "tools", "bench"):
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        text = comment.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), path.read_text(encoding="utf-8", errors="replace"))
        for match in lambda_in_await.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            found.append(f"{path.relative_to(root)}:{line}: lambda inside a co_await expression")

print("\n".join(found) if found else "no lambda inside a co_await expression")
sys.exit(1 if found else 0)
