#!/usr/bin/env python3
"""Large-library benchmark, run under Xvfb with Qt Quick's raster renderer against the bundled
demo server filled with generated tracks (--tracks, all of them favourites).

Signs in through the demo server's page, then measures in the same run:
  - a bare download + simdjson parse of the catalogue's tracks (bench_catalog_fetch);
  - the explorer chosen in the rail (Ctrl+2) -> its rows drawn (the list's "drawn catalog" mark),
    with the catalogue not loaded yet;
  - the process tree's PSS with the list shown, next to the same with the small catalogue;
  - a destination's first frame: Ctrl+2 again, its data loaded already -> the next frame, and ->
    its rows drawn;
  - the explorer's track list scrolled from the top with the mouse wheel, to the bottom or for
    --scroll-seconds: frame intervals (95th percentile, worst) from the window's own frames
    (calyra.frames). The wheel flicks at most at Flickable's 2,500 px/s, so 100,000 rows take
    about an hour end to end; the default two minutes sample the same work per frame;
  - the same for the favourites tab, once a screen for /library marks "drawn library" (pass the
    keys that open it with --library-keys);
  - exec -> home with its content drawn, once the home screen marks "drawn home".

Usage: bench/large_library.py [--build DIR] [--tracks N] [--scroll-seconds S]   (needs a build)
"""

import os
import statistics
import subprocess
import sys
import time

from startup import (Bench, ROOT, bench_arguments, now_ms, parse_in_private_session, percentile,
                     print_largest_mappings, pss_kib, tree, xdotool)

FRAME_BUDGET_MS = 1000 / 60


class LargeLibrary(Bench):
    def __init__(self, args):
        super().__init__(args)
        self.fetcher = os.path.join(self.build, "bench", "bench_catalog_fetch")
        if not os.access(self.fetcher, os.X_OK):
            sys.exit(f"{self.fetcher} is missing: build first (scripts/build.sh)")
        # The raster renderer, whatever the machine offers.
        self.env["QT_QUICK_BACKEND"] = "software"

    def use_server(self, extra):
        self.start_server(extra)
        self.sign_in()

    def bare_fetch(self, runs):
        """Median download and parse times in ms, and the answer's size in bytes. The first
        answer is left out: the demo server writes it then, and keeps it for the next ones."""
        out = subprocess.run([self.fetcher, self.url, str(runs + 1)], env=self.env, check=True,
                             capture_output=True, text=True, timeout=600).stdout.split("\n")
        rows = [line.split() for line in out if line.startswith("download")][1:]
        download = statistics.median(float(r[1]) for r in rows)
        parse = statistics.median(float(r[3]) for r in rows)
        return download, parse, int(rows[0][5]), int(rows[0][7])

    def content_point(self, window, y_fraction=0.5):
        """A point in the middle of the content area, right of the rail."""
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
        x, y, width, height = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        rail = 256 if width >= 1080 else 80
        return x + rail + (width - rail) // 2, y + int(height * y_fraction)

    def choose(self, lines, window, keys, location):
        """Presses `keys` and waits for the router to show `location`; returns the monotonic ms
        at which the key was sent and the index of the navigation line."""
        start = len(lines.lines)
        xdotool("windowfocus", "--sync", window)
        keys = keys.split()
        if len(keys) == 1:
            xdotool("key", "--clearmodifiers", keys[0])
        else:
            # One after another, with time for each page to load; only the location is awaited.
            xdotool("key", "--clearmodifiers", "--delay", "300", *keys)
        sent = now_ms()
        index, _ = lines.wait_for(f"location {location}", 30, start)
        return sent, index

    def scroll(self, lines, window, seconds):
        """Scrolls the list under the pointer downwards with the wheel until it stops moving (no
        frame for 2 s) or `seconds` pass. Returns the frame intervals in between, whether the end
        was reached, and how long it scrolled."""
        x, y = self.content_point(window, 0.6)
        xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(1)
        start = now_ms()
        wheel = subprocess.Popen(["xdotool", "click", "--repeat", "1000000", "--delay", "8", "5"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        reached_end = False
        try:
            while now_ms() - start < seconds * 1000:
                time.sleep(0.5)
                last = lines.frames(start)
                if now_ms() - start > 3000 and (not last or now_ms() - last[-1][0] > 2000):
                    reached_end = True
                    break
        finally:
            wheel.terminate()
            wheel.wait(5)
        stop = now_ms()
        frames = lines.frames(start, stop)
        # The first frame's interval reaches back to before the scrolling began.
        intervals = [interval for _, interval in frames[1:]]
        return intervals, reached_end, (stop - start) / 1000

    def explorer_with_small_catalogue(self):
        """PSS of the process tree with the explorer's list shown, on the hand-written catalogue."""
        app, lines, _ = self.launch()
        lines.wait_for("location /home", 30)
        window = self.window(app)
        _, index = self.choose(lines, window, "ctrl+2", "/catalog")
        lines.drawn("catalog", 60, index)
        time.sleep(self.args.settle)
        pss = pss_kib(tree(app.pid))
        if self.args.verbose:
            print_largest_mappings(app.pid, top=12)
        self.close(app)
        return pss

    def large_run(self):
        results = {}
        app, lines, t0 = self.launch()
        lines.wait_for("location /home", 60)
        try:
            results["home"] = lines.drawn("home", 15) - t0 * 1000
        except TimeoutError:
            results["home"] = None
        window = self.window(app)
        time.sleep(1)

        sent, index = self.choose(lines, window, "ctrl+2", "/catalog")
        results["rows"] = lines.drawn("catalog", 120, index) - sent
        time.sleep(self.args.settle)
        results["pss"] = pss_kib(tree(app.pid))
        if self.args.verbose:
            print_largest_mappings(app.pid, top=12)

        # Back home and to the explorer again: its data is loaded now.
        self.choose(lines, window, "ctrl+1", "/home")
        time.sleep(2)
        sent, index = self.choose(lines, window, "ctrl+2", "/catalog")
        drawn = lines.drawn("catalog", 30, index)
        later = [at for at, _ in lines.frames(sent)]
        results["destination_frame"] = later[0] - sent if later else None
        results["destination_drawn"] = drawn - sent
        time.sleep(2)

        results["catalog_scroll"] = self.scroll(lines, window, self.args.scroll_seconds)

        results["library_scroll"] = None
        if self.args.library_keys:
            try:
                _, index = self.choose(lines, window, self.args.library_keys, "/library")
                lines.drawn("library", 120, index)
                time.sleep(2)
                results["library_scroll"] = self.scroll(lines, window, self.args.scroll_seconds)
            except TimeoutError:
                pass
        self.close(app)
        return results


def scroll_line(name, scroll):
    intervals, reached_end, seconds = scroll
    if not intervals:
        return f"{name}: no frames while scrolling"
    p95, worst = percentile(intervals, 0.95), max(intervals)
    end = "top to bottom" if reached_end else f"stopped after {seconds:.0f} s, before the end"
    return (f"{name}: {len(intervals)} frames over {seconds:.0f} s ({end}); 95th percentile {p95:.1f} ms, "
            f"worst {worst:.1f} ms, over 16.7 ms: {sum(1 for i in intervals if i > FRAME_BUDGET_MS)}"
            f"   goals p95 <= 16.7 ms, none over 50 ms")


def main():
    parser = bench_arguments(__doc__)
    parser.add_argument("--tracks", type=int, default=100_000)
    parser.add_argument("--fetch-runs", type=int, default=3)
    parser.add_argument("--settle", type=float, default=5.0, help="seconds before PSS is read")
    parser.add_argument("--scroll-seconds", type=float, default=120.0,
                        help="longest time a list is scrolled when its end is not reached before")
    parser.add_argument("--library-keys", default="",
                        help="xdotool keys that open the favourites tab (/library) from the explorer")
    args = parse_in_private_session(parser, ("xdotool", "Xvfb"))

    bench = LargeLibrary(args)
    try:
        bench.start_display()
        bench.use_server([])
        small_pss = bench.explorer_with_small_catalogue()
        bench.use_server(["--tracks", str(args.tracks), "--favorites", str(args.tracks)])
        download, parse, size, count = bench.bare_fetch(args.fetch_runs)
        results = bench.large_run()
    finally:
        bench.stop_all()

    bare = download + parse
    print(f"catalogue: {count} tracks, answer {size / 1e6:.1f} MB")
    print(f"bare download + simdjson parse: {download:.0f} + {parse:.0f} = {bare:.0f} ms")
    print(f"explorer chosen -> rows drawn: {results['rows']:.0f} ms = {results['rows'] / bare:.2f} x download + parse"
          f"   goal <= 2 x")
    growth = (results["pss"] - small_pss) * 1024
    print(f"PSS with the list shown: {results['pss'] / 1024:.1f} MiB, {small_pss / 1024:.1f} MiB with the small "
          f"catalogue: +{growth / 1e6:.1f} MB = {growth / size:.2f} x the answer   goal <= 1.5 x")
    if results["destination_frame"] is not None:
        print(f"destination chosen, data loaded -> next frame {results['destination_frame']:.0f} ms, "
              f"-> rows drawn {results['destination_drawn']:.0f} ms   goal <= 50 ms")
    print(scroll_line("explorer's track list scrolled", results["catalog_scroll"]))
    if results["library_scroll"]:
        print(scroll_line("favourites tab scrolled", results["library_scroll"]))
    else:
        print("favourites tab scrolled: skipped, no screen for /library marks \"drawn library\" "
              "(or --library-keys was not given)")
    if results["home"] is not None:
        print(f"exec -> home with its content drawn ({count} tracks): {results['home']:.0f} ms")
    else:
        print("exec -> home with its content drawn: skipped, the home screen logs no \"drawn home\" mark yet")


if __name__ == "__main__":
    main()
