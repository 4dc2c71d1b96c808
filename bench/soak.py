#!/usr/bin/env python3
"""Soak benchmark: continuous playback for --minutes (default 60) under Xvfb with openbox, against
the bundled demo server, looking for memory growth and for anything the app logs as going wrong.

Signs in through the demo server's page, then starts the app with a stored shared-listening
session (the demo server's "demo-session", code DEMO42), so the session is polled every 2 s and
the playback state pushed to it all along. Searches the catalogue for --query (default "Sillage":
the four short pieces of "Petites Pièces", 32 s in all), plays the results from the first row,
turns repeat all on through MPRIS (LoopStatus "Playlist") and shows the full player (Ctrl+L) at
1400 x 860, so the side panel shows too. The demo server's access tokens live 120 s, so the
tokens are refreshed all along as well.

Every second MPRIS (org.mpris.MediaPlayer2.calyra on the private session bus) is read: the tracks
played are the changes of mpris:trackid, a round of the queue is a return to the first track.
Every minute the PSS (smaps_rollup) and the CPU seconds of the app's process tree are sampled,
with the session polls the demo server answered in that minute.

Goals: PSS growth from minute 5 to the end under 5 MiB; no warning or error in the app's log; the
queue played round more than once (for runs long enough to see it); the session polled all along.
Exits with 1 when one is missed.

Usage: bench/soak.py [--build DIR] [--minutes N] [--query TEXT]   (needs a build, and scripts/setup.sh --bench)
"""

import argparse
import os
import re
import subprocess
import sys
import time

from playing import Playing
from startup import bench_arguments, cpu_seconds, parse_in_private_session, pss_by_mapping, pss_kib, tree, xdotool

WIDTH, HEIGHT = 1400, 860
SESSION_ID = "demo-session"
MPRIS = ["gdbus", "call", "--session", "--dest", "org.mpris.MediaPlayer2.calyra",
         "--object-path", "/org/mpris/MediaPlayer2", "--timeout", "5"]
TRACK_ID = re.compile(r"'mpris:trackid': <(?:objectpath )?'([^']*)'>")
STATUS = re.compile(r"'PlaybackStatus': <'(\w+)'>")
LOOP = re.compile(r"'LoopStatus': <'(\w+)'>")
ANSWER = re.compile(r"(\w+) (\S+) -> (\d+)")
# Qt's own level marks every line, so a warning tells itself from an informational line.
MESSAGE_PATTERN = ("%{if-debug}debug%{endif}%{if-info}info%{endif}%{if-warning}warning%{endif}"
                   "%{if-critical}critical%{endif}%{if-fatal}fatal%{endif} %{category}: %{message}")
QUIET_LEVELS = ("debug ", "info ")
GROWTH_GOAL_KIB = 5 * 1024
GROWTH_FROM_MINUTE = 5


class Soak(Playing):
    def __init__(self, args):
        super().__init__(args)
        # No frame log: an hour of it would only cost the app time and this script memory.
        self.env["QT_LOGGING_RULES"] = "calyra.startup.info=true;calyra.navigation.info=true"
        self.env["QT_MESSAGE_PATTERN"] = MESSAGE_PATTERN

    def start_server(self, extra=()):
        # Nothing to resume: the queue comes from the search.
        super(Playing, self).start_server(extra)

    def store_session(self):
        """Writes the shared session's id where the app keeps it, as joining one would."""
        path = os.path.join(os.environ["XDG_CONFIG_HOME"], "Calyra", "calyra.ini")
        with open(path) as f:
            text = f.read()
        line = f"tessel_session_id={SESSION_ID}\n"
        if "[General]\n" in text:
            text = text.replace("[General]\n", "[General]\n" + line, 1)
        else:
            text = "[General]\n" + line + "\n" + text
        with open(path, "w") as f:
            f.write(text)

    def mpris(self, method, *args):
        done = subprocess.run([*MPRIS, "--method", method, *args], env=self.env, capture_output=True,
                              text=True, timeout=10)
        if done.returncode != 0:
            raise RuntimeError(f"MPRIS {method} failed: {done.stderr.strip()}")
        return done.stdout

    def player_properties(self):
        return self.mpris("org.freedesktop.DBus.Properties.GetAll", "org.mpris.MediaPlayer2.Player")

    def start_playing(self):
        """Starts the app, plays the search results with repeat all and shows the full player."""
        app, lines, _ = self.launch()
        lines.wait_for("location /home", 30)
        window = self.window(app)
        xdotool("windowsize", "--sync", window, str(WIDTH), str(HEIGHT))
        xdotool("windowmove", "--sync", window, "0", "0")
        time.sleep(1)

        asked = len(self.server_lines.lines)
        self.press(window, "ctrl+f")
        lines.wait_for("location /search", 10)
        time.sleep(0.5)
        xdotool("type", "--delay", "50", self.args.query)
        self.server_lines.wait_for("/catalog/search", 15, asked)
        time.sleep(2)
        self.click_first_result(window)
        self.server_lines.wait_for("/stream/", 15, asked)

        self.mpris("org.freedesktop.DBus.Properties.Set", "org.mpris.MediaPlayer2.Player", "LoopStatus",
                   "<'Playlist'>")
        properties = self.player_properties()
        if LOOP.search(properties).group(1) != "Playlist":
            raise RuntimeError("repeat all did not take: " + properties)
        at = len(lines.lines)
        self.press(window, "ctrl+l")
        lines.wait_for("location /player", 10, at)
        # Away from every control, so no hover stays drawn.
        xdotool("mousemove", "--sync", str(WIDTH // 3), str(HEIGHT - 100))
        if self.args.picture:
            time.sleep(2)
            subprocess.run(["import", "-window", "root", "-crop", f"{WIDTH}x{HEIGHT}+0+0", self.args.picture],
                           env=self.env, check=False)
        return app, lines

    def click_first_result(self, window):
        """The first result row, in the middle of the body right of the rail, below the field."""
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
        x, y, width = int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"])
        rail = 256 if width >= 1080 else 80
        xdotool("mousemove", "--sync", str(x + rail + (width - rail) // 2), str(y + self.args.first_row_y))
        xdotool("click", "1")

    def soak(self, app, lines):
        """Samples until the time is up; returns the minute rows and the playback record."""
        polls = f"GET /api/calyra/apps/v2/tessel/sessions/{SESSION_ID} -> 200"
        pids = lambda: tree(app.pid)
        start = time.monotonic()
        sample = lambda minute: (minute, pss_kib(pids()), cpu_seconds(pids()), self.server_lines.count(polls),
                                 pss_kib(pids(), "Pss_Anon:"))
        rows = [sample(0)]
        played = {"tracks": 0, "rounds": 0, "first": None, "current": None, "not_playing": 0, "reads": 0}
        next_minute = 1
        mappings = dict(pss_by_mapping(app.pid, None)) if self.args.breakdown else None
        while next_minute <= self.args.minutes:
            if app.poll() is not None:
                raise RuntimeError(f"the app ended with {app.returncode} in minute {next_minute}")
            self.follow_playback(played)
            if time.monotonic() - start >= next_minute * 60:
                row = sample(next_minute)
                rows.append(row)
                previous = rows[-2]
                print(f"minute {row[0]:3d}: PSS {row[1] / 1024:7.1f} MiB (anonymous {row[4] / 1024:.1f}), CPU {row[2] - previous[2]:6.2f} s, "
                      f"session polls {row[3] - previous[3]:3d}, tracks played {played['tracks']}, "
                      f"rounds of the queue {played['rounds']}", flush=True)
                if mappings is not None:
                    mappings = print_growth(mappings, dict(pss_by_mapping(app.pid, None)))
                next_minute += 1
            time.sleep(1)
        return rows, played

    def follow_playback(self, played):
        properties = self.player_properties()
        played["reads"] += 1
        status = STATUS.search(properties)
        if not status or status.group(1) != "Playing":
            played["not_playing"] += 1
        match = TRACK_ID.search(properties)
        track = match.group(1) if match else None
        if not track or track.endswith("/NoTrack") or track == played["current"]:
            return
        if played["first"] is None:
            played["first"] = track
        elif track == played["first"]:
            played["rounds"] += 1
        played["current"] = track
        played["tracks"] += 1


def print_growth(before, after, top=5):
    """The mappings whose PSS grew most between two readings; returns the later one."""
    growth = sorted(((after.get(name, 0) - before.get(name, 0), name) for name in set(before) | set(after)),
                    reverse=True)
    for kib, name in growth[:top]:
        if kib > 0:
            print(f"             {kib / 1024:+7.1f} MiB  {name}")
    return after


def log_problems(lines):
    """Every line of the app's log that is not informational."""
    return [line for _, line in lines.lines if not line.startswith(QUIET_LEVELS)]


def refused(server_lines):
    """The demo server's answers that were no success, by status and path, with their count."""
    counts = {}
    for _, line in server_lines.lines:
        match = ANSWER.match(line)
        if match and not match.group(3).startswith("2"):
            key = f"{match.group(3)} {match.group(1)} {match.group(2).split('?')[0]}"
            counts[key] = counts.get(key, 0) + 1
    return counts


def report(args, rows, played, problems, refusals):
    missed = []
    print()
    print("minute   PSS (MiB)   of it anonymous   CPU in the minute (s)   session polls")
    for (minute, pss, cpu, polls, anon), previous in zip(rows[1:], rows):
        print(f"{minute:6d}   {pss / 1024:9.1f}   {anon / 1024:15.1f}   {cpu - previous[2]:21.2f}   "
              f"{polls - previous[3]:13d}")
    total_cpu = rows[-1][2] - rows[0][2]
    print(f"CPU over {args.minutes} min: {total_cpu:.1f} s ({100 * total_cpu / (60 * args.minutes):.1f} % of one core)")

    if len(rows) > GROWTH_FROM_MINUTE + 1:
        growth = rows[-1][1] - rows[GROWTH_FROM_MINUTE][1]
        verdict = "met" if growth < GROWTH_GOAL_KIB else "MISSED"
        anon_growth = rows[-1][4] - rows[GROWTH_FROM_MINUTE][4]
        print(f"PSS growth from minute {GROWTH_FROM_MINUTE} to minute {rows[-1][0]}: {growth / 1024:+.1f} MiB"
              f"   goal < 5 MiB: {verdict}   (anonymous: {anon_growth / 1024:+.1f} MiB; the rest is the share of "
              f"the mapped libraries, which moves with the other processes that map them)")
        if growth >= GROWTH_GOAL_KIB:
            missed.append("PSS growth")
    else:
        print(f"PSS growth: not judged, the run is not longer than {GROWTH_FROM_MINUTE} minutes")

    print(f"tracks played: {played['tracks']}, rounds of the queue: {played['rounds']}, "
          f"MPRIS read {played['reads']} times, not playing at {played['not_playing']} of them")
    if args.minutes >= 3 and played["rounds"] < 1:
        missed.append("the queue never played round")
    if played["not_playing"] > 2:
        missed.append("playback stopped")

    polls = [row[3] - previous[3] for row, previous in zip(rows[1:], rows)]
    if polls and min(polls) < 20:
        missed.append("the session was not polled all along")

    print("the demo server's answers other than 2xx: " + (", ".join(f"{key} x{n}" for key, n in refusals.items())
                                                          or "none"))
    print(f"warnings and errors in the app's log: {len(problems)}   goal: none")
    for line in problems:
        print(f"  {line}")
    if problems:
        missed.append("log")

    if missed:
        print("goals missed: " + ", ".join(missed))
        return 1
    print("every goal met")
    return 0


def main():
    parser = bench_arguments(__doc__)
    parser.add_argument("--minutes", type=int, default=60, help="how long playback runs")
    parser.add_argument("--query", default="Sillage", help="the search whose results are the queue")
    parser.add_argument("--picture", help="save a picture of the screen once the full player shows")
    parser.add_argument("--breakdown", action="store_true", help="each minute, the mappings whose PSS grew most")
    parser.add_argument("--first-row-y", type=int, default=100, help=argparse.SUPPRESS)
    args = parse_in_private_session(parser, ("xdotool", "Xvfb", "openbox", "gdbus"), "scripts/setup.sh --bench")

    bench = Soak(args)
    try:
        bench.start_display()
        bench.start_window_manager()
        bench.start_server()
        bench.sign_in()
        bench.store_session()
        app, lines = bench.start_playing()
        print(f"playing the results of {args.query!r} with repeat all, the full player shown, "
              f"session {SESSION_ID} polled; sampling for {args.minutes} min", flush=True)
        rows, played = bench.soak(app, lines)
        bench.close(app)
        problems = log_problems(lines)
        refusals = refused(bench.server_lines)
    finally:
        bench.stop_all()
    sys.exit(report(args, rows, played, problems, refusals))


if __name__ == "__main__":
    main()
