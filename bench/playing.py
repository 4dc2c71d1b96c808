#!/usr/bin/env python3
"""Playback benchmark: what the interface costs while music plays, under Xvfb with a window
manager (openbox, so the window can be minimised) against the bundled demo server.

The demo server offers "Longue Traversée" (4:05, synced lyrics) as the playback to resume. Signs
in through the demo server's page, then measures in the same run, over --seconds each:
  (a) the app playing it with the full player shown (1400 x 860, so the side panel shows) and the
      "Paroles" tab open, the synced lyrics scrolling;
  (b) the same app with its window minimised;
  (c) the mpv command line playing the same stream (no video, null audio output), the floor;
and the app's process tree's PSS while playing. The app and mpv both use mpv's null audio output
(CALYRA_AUDIO_OUTPUT=null), so neither depends on a sound server.

Usage: bench/playing.py [--build DIR] [--seconds S]   (needs a build, and scripts/setup.sh --bench)
"""

import json
import os
import re
import subprocess
import time
import urllib.parse
import urllib.request

from startup import Bench, Lines, bench_arguments, cpu_seconds, now_ms, parse_in_private_session, pss_kib, tree, xdotool

TRACK = "t31"
STREAM = re.compile(r"(/\S*/stream/" + TRACK + r"\S*)")
WIDTH, HEIGHT = 1400, 860


class Playing(Bench):
    def __init__(self, args):
        super().__init__(args)
        self.env["CALYRA_AUDIO_OUTPUT"] = "null"

    def start_server(self, extra=()):
        # The usual start, but with the long track to resume instead of no resume at all.
        super().start_server(("--resume-track", TRACK, *extra))

    def start_window_manager(self):
        self.spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)

    def cpu_over(self, pids_of):
        before = cpu_seconds(pids_of())
        time.sleep(self.args.seconds)
        return cpu_seconds(pids_of()) - before

    def app_playing(self):
        """CPU with the full player and its lyrics shown, then minimised; PSS while playing."""
        asked_before = len(self.server_lines.lines)
        app, lines, _ = self.launch()
        lines.wait_for("location /home", 30)
        window = self.window(app)
        xdotool("windowsize", "--sync", window, str(WIDTH), str(HEIGHT))
        xdotool("windowmove", "--sync", window, "0", "0")
        # The resume loads the track paused at its start.
        self.server_lines.wait_for(f"/stream/{TRACK}", 30, asked_before)
        time.sleep(1)
        self.press(window, "space")
        self.press(window, "ctrl+l")
        lines.wait_for("location /player", 10)
        time.sleep(1)
        self.click_lyrics_tab(window)
        # Playing, the seek bar and the lyrics draw (after the click's own hover frames); a still
        # window means Space came before the track was ready.
        since = now_ms()
        time.sleep(self.args.settle)
        if not lines.frames(since + 1000):
            self.press(window, "space")
            since = now_ms()
            time.sleep(self.args.settle)
            if not lines.frames(since + 1000):
                raise RuntimeError("the full player drew nothing: playback did not start")
        if self.args.picture:
            subprocess.run(["import", "-window", "root", self.args.picture], check=False)
        shown = self.cpu_over(lambda: tree(app.pid))
        pss = pss_kib(tree(app.pid))

        xdotool("windowminimize", "--sync", window)
        time.sleep(self.args.settle)
        minimised = self.cpu_over(lambda: tree(app.pid))
        self.close(app)
        return shown, minimised, pss

    def click_lyrics_tab(self, window):
        """The side panel takes two fifths of the body right of the rail; "Paroles" is its second tab."""
        geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).splitlines())
        x, y, width = int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"])
        rail, padding, gap = 216, 20, 16
        panel = (width - rail - 2 * padding - gap) * 2 / 5
        xdotool("mousemove", "--sync", str(int(x + width - padding - panel / 4)), str(y + 92))
        xdotool("click", "1")
        # Away from the panel, so no hover stays drawn.
        xdotool("mousemove", "--sync", str(x + width // 3), str(y + height_of(geometry) - 100))

    def stream_url_and_token(self):
        """The stream the app played, and a token of our own from the same sign-in page."""
        index, _ = self.server_lines.wait_for(f"/stream/{TRACK}", 1)
        path = STREAM.search(self.server_lines.lines[index][1]).group(1).split("?")[0]
        state = os.urandom(16).hex()
        api = self.url + "/api/calyra/apps/v2/sso"
        start = json.load(urllib.request.urlopen(f"{api}/start?state={state}", timeout=10))
        authorize = find_key(start, "authorize_url")
        urllib.request.urlopen(authorize, timeout=10).read()
        status = json.load(urllib.request.urlopen(f"{api}/status?state={state}", timeout=10))
        return self.url + path, find_key(status, "access_token")

    def mpv_playing(self, url, token):
        mpv = self.spawn(["mpv", "--no-config", "--no-video", "--ao=null", "--really-quiet",
                          f"--http-header-fields=Authorization: Bearer {token}", url],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(self.args.settle)
        if mpv.poll() is not None:
            raise RuntimeError(f"mpv ended at once with {mpv.returncode}")
        cpu = self.cpu_over(lambda: tree(mpv.pid))
        pss = pss_kib(tree(mpv.pid))
        mpv.terminate()
        mpv.wait(10)
        return cpu, pss


def height_of(geometry):
    return int(geometry["HEIGHT"])


def find_key(value, key):
    """A key's value anywhere in a JSON answer (the envelope nests it)."""
    if isinstance(value, dict):
        if key in value:
            return value[key]
        value = list(value.values())
    if isinstance(value, list):
        for item in value:
            found = find_key(item, key)
            if found is not None:
                return found
    return None


def main():
    parser = bench_arguments(__doc__)
    parser.add_argument("--seconds", type=float, default=30.0, help="how long CPU is summed in each state")
    parser.add_argument("--settle", type=float, default=5.0, help="seconds before each measure starts")
    parser.add_argument("--picture", help="save a picture of the screen while the lyrics scroll")
    args = parse_in_private_session(parser, ("xdotool", "Xvfb", "mpv", "openbox"), "scripts/setup.sh --bench")

    bench = Playing(args)
    try:
        bench.start_display()
        bench.start_window_manager()
        bench.start_server()
        bench.sign_in()
        shown, minimised, pss = bench.app_playing()
        mpv_cpu, mpv_pss = bench.mpv_playing(*bench.stream_url_and_token())
    finally:
        bench.stop_all()

    window = f"{args.seconds:.0f} s"
    scale = 30.0 / args.seconds
    print(f"CPU over {window} of playback (app and its children):")
    print(f"  full player with lyrics   {shown:.2f} s   over mpv: {(shown - mpv_cpu) * scale:+.2f} s per 30 s   goal <= 0.30 s")
    print(f"  window minimised          {minimised:.2f} s   over mpv: {(minimised - mpv_cpu) * scale:+.2f} s per 30 s   goal <= 0.05 s")
    print(f"  mpv alone (null output)   {mpv_cpu:.2f} s")
    print(f"PSS while playing: app {pss / 1024:.1f} MiB, mpv alone {mpv_pss / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
