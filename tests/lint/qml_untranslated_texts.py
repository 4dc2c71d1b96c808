#!/usr/bin/env python3
"""Fails when a text the listener reads is written in QML as a bare string literal.

Every `text:`, `title:`, `placeholderText:`, `ToolTip.text:` and `tip:` value goes through qsTr()
(with `.arg()` for values), so lupdate finds it and a translation can replace it.
"""
import fnmatch
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")

# Screens other work is rewriting at the moment; remove each entry once its texts are wrapped.
NOT_YET = []
# Names, not words: the same in every language.
NAMES = {"Calyra", "DEV"}

binding = re.compile(r"^\s*(?:ToolTip\.text|text|title|placeholderText|tip)\s*:\s*(.+)$")
translated = re.compile(r"qsTr\(\s*(\"(?:[^\"\\]|\\.)*\"|'(?:[^'\\]|\\.)*')")
literal = re.compile(r"(\"(?:[^\"\\]|\\.)*\"|'(?:[^'\\]|\\.)*')")
compared = re.compile(r"(?:===|!==|==|!=)\s*$")

found = []
for path in sorted((root / "src").rglob("*.qml")):
    relative = path.relative_to(root).as_posix()
    if any(fnmatch.fnmatch(relative, pattern) for pattern in NOT_YET):
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = binding.match(line)
        if not match:
            continue
        value = re.sub(r"//.*$", "", translated.sub("qsTr(_", match.group(1)))
        for text in literal.finditer(value):
            words = text.group(1)[1:-1]
            if compared.search(value[: text.start()]) or words in NAMES or not re.search(r"[^\W\d_]", words):
                continue
            found.append(f"{relative}:{number}: {text.group(1)} is not wrapped in qsTr()")

print("\n".join(found) if found else "every QML text goes through qsTr()")
sys.exit(1 if found else 0)
