#!/usr/bin/env python3
"""Where a build's time went, from ninja's log: steps and seconds per kind, and the slowest steps.

    scripts/build-profile.py build/.ninja_log [--top N]

The log holds each step's wall time. On a loaded machine those stretch with the load, so read the
shares, and take the total CPU time from `/usr/bin/time -v ninja ...` (user + sys); a build on two
idle cores takes about half of that.
"""
import argparse
import collections
import re


def kind(output):
    if output.endswith(".gch"):
        return "precompiled headers"
    if output.endswith("_autogen/timestamp") or "/mocs_compilation.cpp" in output and not output.endswith(".o"):
        return "autogen (moc, uic, rcc scans)"
    if "/.rcc/qmlcache/" in output:
        return "qmlcachegen and its compiles"
    if output.endswith("mocs_compilation.cpp.o"):
        return "moc output compiles"
    if output.endswith(".o"):
        top = output.split("/", 1)[0]
        return f"compiles: {top}/" if top in ("src", "tests", "bench", "tools") else "compiles: other"
    if output.endswith(".a") or "." not in output.rsplit("/", 1)[-1]:
        return "links (libraries, executables)"
    return "other (rcc, protoc, type registration, configure)"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--top", type=int, default=15)
    args = parser.parse_args()
    steps = {}
    with open(args.log) as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _mtime, output, command = line.rstrip("\n").split("\t")
            # A step with several outputs has one line per output; keep its first.
            steps.setdefault((start, end, command), output)
    per_kind = collections.defaultdict(lambda: [0, 0.0])
    durations = []
    for (start, end, _), output in steps.items():
        seconds = (int(end) - int(start)) / 1000
        entry = per_kind[kind(output)]
        entry[0] += 1
        entry[1] += seconds
        durations.append((seconds, output))
    total = sum(seconds for seconds, _ in durations)
    print(f"{len(steps)} steps, {total / 60:.1f} min summed over steps")
    for name, (count, seconds) in sorted(per_kind.items(), key=lambda item: -item[1][1]):
        print(f"  {name:<45} {count:4} steps {seconds / 60:6.1f} min {100 * seconds / total:5.1f} %")
    print(f"slowest {args.top}:")
    for seconds, output in sorted(durations, reverse=True)[: args.top]:
        print(f"  {seconds:7.1f} s  {output}")


if __name__ == "__main__":
    main()
