#!/usr/bin/env python3
"""Fails when a lambda, or a braced temporary whose member is called, is written inside a
co_await expression.

g++ 12 destroys such objects twice (a captured shared_ptr or QByteArray loses a reference it
never had). Name the object first, then co_await the call that uses it.
"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
lambda_in_await = re.compile(r"co_await\b[^;{}]*?\[[^\]\[;]*\]\s*(\([^)]*\))?\s*(mutable\s*)?(->\s*[\w:<>, ]+)?\s*\{", re.S)
braced_receiver = re.compile(r"co_await\s+[\w:]+\s*\{[^;{}]*\}\s*\.\s*\w+\s*\(", re.S)
comment = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)

found = []
for folder in ("src", "tests", "tools", "bench"):
    for path in sorted((root / folder).rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        text = comment.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), path.read_text(encoding="utf-8", errors="replace"))
        for pattern, what in ((lambda_in_await, "lambda"), (braced_receiver, "braced temporary")):
            for match in pattern.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{path.relative_to(root)}:{line}: {what} inside a co_await expression")

print("\n".join(found) if found else "no lambda or braced temporary inside a co_await expression")
sys.exit(1 if found else 0)
