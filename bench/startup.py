#!/usr/bin/env python3
"""Start-up benchmark, run under Xvfb against the bundled demo server.

Signs in once through the demo server's page (a stand-in browser opens it), then measures, next
to the toolkit's floor (bench_floor: a Qt Quick Controls window with one label, started the same
way) in the same run, the two taking turns:
  - exec -> first frame of the window, over several runs (signed in, so the splash and home follow);
  - exec -> home with its content drawn (the home screen's "drawn home" mark);
  - the process tree's PSS after 10 s of idling (the app with the explorer shown);
  - the CPU time the process tree uses over 30 s of idling there.
Times are taken from the processes' own logs on the monotonic clock, not from when their lines
are read here. With --check-demo it also plays the explorer's first track and checks that the demo server streamed it.

With --compare PROGRAM it measures only the start-up times, for the build and another copy of the
app taking turns with the floor (an A/B of a change).

Usage: bench/startup.py [--build DIR] [--runs N] [--check-demo] [--compare PROGRAM]
       (needs a build: scripts/build.sh)
"""

import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
KEYRING_PASSWORD = "calyra-bench"
FRAME = re.compile(r"frame at ([0-9.]+) interval ([0-9.]+)")
LOG_RULES = "calyra.startup.info=true;calyra.navigation.info=true;calyra.frames.info=true"


def now_ms():
    return time.monotonic() * 1000


def percentile(values, fraction):
    """Nearest-rank percentile."""
    ordered = sorted(values)
    return ordered[max(0, min(len(ordered) - 1, int(round(fraction * len(ordered) + 0.5)) - 1))]


def in_private_session(argv):
    """Runs this script again inside a private D-Bus session with an unlocked throw-away keyring,
    with settings, caches and the keyring's files in a scratch folder."""
    if os.environ.get("CALYRA_BENCH_SESSION"):
        return False
    scratch = tempfile.mkdtemp(prefix="calyra-bench-")
    os.environ["CALYRA_BENCH_SCRATCH"] = scratch
    for name in ("config", "cache", "data", "runtime", "bin"):
        os.makedirs(os.path.join(scratch, name), mode=0o700)
    for variable, name in (("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
                           ("XDG_DATA_HOME", "data"), ("XDG_RUNTIME_DIR", "runtime")):
        os.environ[variable] = os.path.join(scratch, name)
    script = ('eval "$(printf %s {pw} | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null; '
              'export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK; CALYRA_BENCH_SESSION=1 exec "$@"').format(pw=KEYRING_PASSWORD)
    os.execvp("dbus-run-session", ["dbus-run-session", "--", "sh", "-c", script, "bench",
                                   sys.executable, os.path.abspath(sys.argv[0])] + argv)
    return True


def require_tools(tools, setup="scripts/setup.sh"):
    """Ends the run with what to install when one of the programs the benchmark drives is missing."""
    for tool in tools:
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is needed: {setup} installs it")


def bench_arguments(description):
    """The options every benchmark takes; the caller adds its own."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--verbose", action="store_true", help="echo the app's log")
    return parser


def parse_in_private_session(parser, tools, setup="scripts/setup.sh"):
    """Parses the command line, ends the run when a tool is missing, and goes on inside a private
    session (in_private_session)."""
    argv = sys.argv[1:]
    args = parser.parse_args(argv)
    require_tools(tools, setup)
    in_private_session(argv)
    return args


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Lines:
    """Reads a process's output on a thread; remembers each line with the time it arrived."""

    def __init__(self, stream, echo=None):
        self.lines = []
        self.cond = threading.Condition()
        self.echo = echo
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self.cond:
                self.lines.append((time.monotonic(), line))
                self.cond.notify_all()
            if self.echo:
                self.echo.write(line + "\n")

    def wait_for(self, needle, timeout, start=0):
        """Index and arrival time of the first line from `start` on that contains `needle`."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(start, len(self.lines)):
                    if needle in self.lines[i][1]:
                        return i, self.lines[i][0]
                left = deadline - time.monotonic()
                if left <= 0:
                    tail = "\n".join(line for _, line in self.lines[-15:])
                    raise TimeoutError(f"no line with {needle!r} within {timeout} s; last lines:\n{tail}")
                self.cond.wait(left)

    def frames(self, since_ms, until_ms=None):
        """(time, interval) in ms of the frames logged under calyra.frames between the two
        monotonic times (the app logs CLOCK_MONOTONIC, the clock of time.monotonic())."""
        found = []
        with self.cond:
            for _, line in self.lines:
                match = FRAME.search(line)
                if match:
                    at = float(match.group(1))
                    if at >= since_ms and (until_ms is None or at <= until_ms):
                        found.append((at, float(match.group(2))))
        return found

    def first_frame(self, timeout):
        """Monotonic time in ms of the window's first frame, as the process logged it: the time
        a line arrives here also holds how long this reader waited for a core."""
        index, arrived = self.wait_for("first frame", timeout)
        line = self.lines[index][1]
        # Builds from before the time was logged: the arrival time, as it used to be.
        return float(line.rsplit(" at ", 1)[1]) if " at " in line else arrived * 1000

    def drawn(self, screen, timeout, start=0):
        """Monotonic time in ms of the frame that first showed `screen`'s data."""
        index, _ = self.wait_for(f"drawn {screen} at ", timeout, start)
        return float(self.lines[index][1].rsplit(" at ", 1)[1])

    def count(self, needle):
        with self.cond:
            return sum(1 for _, line in self.lines if needle in line)


def tree(pid):
    """The process and all its descendants."""
    pids, frontier = [pid], [pid]
    while frontier:
        parent = frontier.pop()
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                children = [int(c) for c in f.read().split()]
        except OSError:
            children = []
        pids += children
        frontier += children
    return pids


def pss_kib(pids, field="Pss:"):
    """The processes' PSS, or another smaps_rollup field (Pss_Anon: their private memory's share)."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith(field):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def pss_by_mapping(pid, top=20):
    """The largest contributors to a process's PSS, by mapped file (anonymous memory as one)."""
    sizes, name = {}, "?"
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and not fields[0].endswith(":"):
                name = fields[5] if len(fields) > 5 else "[anon]"
            elif fields[0] == "Pss:":
                sizes[name] = sizes.get(name, 0) + int(fields[1])
    return sorted(sizes.items(), key=lambda item: -item[1])[:top]


def print_largest_mappings(pid, label="", top=20):
    for name, kib in pss_by_mapping(pid, top):
        print(f"{label}{kib / 1024:8.1f} MiB  {name}")


def cpu_seconds(pids):
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total / ticks


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True).stdout.strip()


class Bench:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.app = os.path.join(self.build, "src", "calyra")
        self.server_bin = os.path.join(self.build, "tools", "demo-server", "calyra-demo-server")
        self.floor = os.path.join(self.build, "bench", "bench_floor")
        for path in (self.app, self.server_bin, self.floor):
            if not os.access(path, os.X_OK):
                sys.exit(f"{path} is missing: build first (scripts/build.sh)")
        self.scratch = os.environ["CALYRA_BENCH_SCRATCH"]
        self.env = dict(os.environ)
        self.env.update(QT_QPA_PLATFORM="xcb", QT_LOGGING_RULES=LOG_RULES)
        # The browser the sign-in opens: it fetches the page, as a person opening it would.
        browser = os.path.join(self.scratch, "bin", "xdg-open")
        with open(browser, "w") as f:
            f.write(f"#!{sys.executable}\nimport sys, urllib.request\n"
                    "urllib.request.urlopen(sys.argv[1], timeout=10).read()\n")
        os.chmod(browser, 0o755)
        self.env["PATH"] = os.path.join(self.scratch, "bin") + os.pathsep + self.env["PATH"]
        self.processes = []

    def spawn(self, argv, **kwargs):
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.processes.append(process)
        return process

    def start_display(self):
        read_fd, write_fd = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                   pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            sys.exit("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display
        os.environ["DISPLAY"] = self.env["DISPLAY"]

    def start_server(self, extra=()):
        port = free_port()
        self.server = self.spawn([self.server_bin, "--port", str(port), "--no-resume", "--verbose", *extra],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.server_lines = Lines(self.server.stdout)
        self.server_lines.wait_for("http://127.0.0.1", 15)
        self.url = f"http://127.0.0.1:{port}"

    def launch(self, argv=None):
        argv = argv or [self.app, "--server", self.url]
        t0 = time.monotonic()
        app = self.spawn(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return app, Lines(app.stderr, sys.stderr if self.args.verbose else None), t0

    def close(self, app, floor=False):
        """Ends the app with SIGTERM, which it handles by closing cleanly; the floor just ends."""
        app.send_signal(signal.SIGTERM)
        try:
            code = app.wait(15)
        except subprocess.TimeoutExpired:
            app.kill()
            raise RuntimeError("the app did not close on SIGTERM")
        if code != 0 and not (floor and code == -signal.SIGTERM):
            raise RuntimeError(f"the app exited with {code}")

    def window(self, app):
        return xdotool("search", "--sync", "--onlyvisible", "--pid", str(app.pid), "--name", "Calyra").split()[0]

    def press(self, window, keys):
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--clearmodifiers", keys)

    def sign_in(self):
        app, lines, _ = self.launch()
        lines.wait_for("first frame", 30)
        window = self.window(app)
        time.sleep(0.5)
        self.press(window, "Return")  # "Connexion avec …" on the login screen
        lines.wait_for("location /home", 30)
        print("signed in through the demo server's page; the shell shows /home")
        self.close(app)

    def first_frames(self, runs, programs=None):
        """exec -> first frame of the floor and of each program (the app unless told), and exec ->
        home with its content drawn for each (None when the home screen does not mark it). The
        floor and the programs take turns, so a slower spell of the machine weighs on all alike."""
        programs = programs or [self.app]
        floor_times = []
        firsts = {program: [] for program in programs}
        homes = {program: [] for program in programs}
        home_marked = True
        for _ in range(runs):
            floor, lines, t0 = self.launch([self.floor])
            floor_times.append(lines.first_frame(30) - t0 * 1000)
            self.close(floor, floor=True)

            for program in programs:
                app, lines, t0 = self.launch([program, "--server", self.url])
                firsts[program].append(lines.first_frame(30) - t0 * 1000)
                lines.wait_for("location /home", 30)  # signed in: no login screen on the way
                if home_marked:
                    try:
                        homes[program].append(lines.drawn("home", 10) - t0 * 1000)
                    except TimeoutError:
                        home_marked = False
                self.close(app)
        return floor_times, firsts, homes if home_marked else None

    def idle_floor(self):
        floor, lines, _ = self.launch([self.floor])
        lines.wait_for("first frame", 30)
        time.sleep(self.args.settle)
        pss = pss_kib(tree(floor.pid))
        if self.args.verbose:
            print_largest_mappings(floor.pid, "floor ")
        cpu_before = cpu_seconds(tree(floor.pid))
        time.sleep(self.args.cpu_window)
        cpu = cpu_seconds(tree(floor.pid)) - cpu_before
        self.close(floor, floor=True)
        return pss, cpu

    def idle(self):
        app, lines, _ = self.launch()
        index, _ = lines.wait_for("location /home", 30)
        self.press(self.window(app), "ctrl+2")
        lines.wait_for("location /catalog", 30, index)
        time.sleep(self.args.settle)
        tracks_asked = self.server_lines.count("/tracks")
        pss = pss_kib(tree(app.pid))
        if self.args.verbose:
            print_largest_mappings(app.pid)
        cpu_before = cpu_seconds(tree(app.pid))
        time.sleep(self.args.cpu_window)
        cpu = cpu_seconds(tree(app.pid)) - cpu_before
        played = None
        if self.args.check_demo:
            played = self.play_first_track(app)
        self.close(app)
        return pss, cpu, tracks_asked, played

    def play_first_track(self, app):
        """Clicks the explorer's first track and waits for the demo server to stream it."""
        window = self.window(app)
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
        x, y, width = int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"])
        # The first row of "Titres", in the middle of the content area right of the rail.
        rail = 256 if width >= 1080 else 80
        xdotool("mousemove", "--sync", str(x + rail + (width - rail) // 2), str(y + self.args.first_track_y))
        xdotool("click", "1")
        try:
            self.server_lines.wait_for("/stream/", 15)
            return True
        except TimeoutError:
            return False

    def stop_all(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.scratch, ignore_errors=True)


def compare(bench, args):
    """Start-up of two builds side by side: a change's effect stands out of the machine's noise
    better than between two runs, as every round starts the floor and both builds."""
    programs = [bench.app, os.path.abspath(args.compare)]
    floor_times, firsts, homes = bench.first_frames(args.runs, programs)
    floor_first = statistics.median(floor_times)
    print(f"{args.runs} rounds; floor's first frame: median {floor_first:.0f} ms")
    for program in programs:
        first = statistics.median(firsts[program])
        line = f"  {program}: first frame {first:.0f} ms = {first / floor_first:.3f} x"
        if homes:
            home = statistics.median(homes[program])
            gap = statistics.median([h - f for f, h in zip(firsts[program], homes[program])])
            line += f", home drawn {home:.0f} ms = {home / floor_first:.3f} x, first frame -> home {gap:.0f} ms"
        print(line)


def main():
    parser = bench_arguments(__doc__)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--settle", type=float, default=10.0, help="idle seconds before PSS is read")
    parser.add_argument("--cpu-window", type=float, default=30.0, help="idle seconds over which CPU is summed")
    parser.add_argument("--check-demo", action="store_true", help="also play the first track of the explorer")
    parser.add_argument("--compare", metavar="PROGRAM",
                        help="only the start-up times, for this build of the app (a copy of build/src/calyra "
                             "from another tree) and the app taking turns with the floor")
    parser.add_argument("--first-track-y", type=int, default=200, help=argparse.SUPPRESS)
    args = parse_in_private_session(parser, ("xdotool", "Xvfb"))

    bench = Bench(args)
    try:
        bench.start_display()
        bench.start_server()
        bench.sign_in()
        if args.compare:
            compare(bench, args)
            return
        floor_times, firsts, homes = bench.first_frames(args.runs)
        times, home_times = firsts[bench.app], homes[bench.app] if homes else None
        pss, cpu, tracks_asked, played = bench.idle()
        floor_pss, floor_cpu = bench.idle_floor()
    finally:
        bench.stop_all()

    def spread(values):
        values = sorted(values)
        return f"median {statistics.median(values):.0f} ms (min {values[0]:.0f}, max {values[-1]:.0f})"

    floor_first = statistics.median(floor_times)
    print(f"exec -> first frame, {len(times)} runs each:")
    print(f"  app   {spread(times)}   = {statistics.median(times) / floor_first:.2f} x the floor"
          f"   goals <= 280 ms, <= 1.1 x the floor")
    print(f"  floor {spread(floor_times)}")
    if home_times:
        print(f"exec -> home with its content drawn: {spread(home_times)}"
              f"   = {statistics.median(home_times) / floor_first:.2f} x the floor's first frame   goal <= 2 x")
    else:
        print("exec -> home with its content drawn: skipped, the home screen logs no \"drawn home\" mark yet")
    print(f"PSS of the process tree after {args.settle:.0f} s idle: app on the explorer {pss / 1024:.1f} MiB, "
          f"floor {floor_pss / 1024:.1f} MiB (+{(pss - floor_pss) / 1024:.1f} MiB)   goals <= 60 MiB, <= floor + 10 MiB")
    print(f"CPU over {args.cpu_window:.0f} s idle: app {cpu:.2f} s, floor {floor_cpu:.2f} s"
          f"   goals < 0.18 s, <= the floor's")
    print(f"explorer asked the demo server for tracks: {'yes' if tracks_asked else 'no'}")
    if played is not None:
        print(f"first track played from the demo server: {'yes' if played else 'NO'}")


if __name__ == "__main__":
    main()
