#!/usr/bin/env python3
"""The Linux build of the plug-in in a real DAW: Ardour 7, headless.

  render   builds sessions with ardour7-lua (Dummy backend), one stereo track
           with the plug-in at a few settings at 44.1 and 48 kHz, a test clip
           on it, renders each with ardour7-export and checks that the render
           equals `gatehost render` of the same clip and settings sample for
           sample, once Ardour's latency compensation has taken the
           plug-in's latency off.
  latency  rolls a session and moves Lookahead: the latency Ardour reports
           for the plug-in and compensates on its track must follow at once,
           without the plug-in being switched off and on.

Everything Ardour keeps (its configuration, the plug-in scanner's cache)
lives in a private HOME under --work, so nothing of the user's is read or
touched. Ardour's tools exit 0 when they fail, so their output is read
instead: every step looks for the line that says it worked.

Exit status: 0 passed, 1 failed, 77 skipped (Ardour is not installed, or
GATE_SKIP_ARDOUR is set).
"""
import argparse
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import time

SKIP = 77
SUPERCLOCK = 282240000  # Ardour 7's time unit: superclock ticks per second
PLUGIN_NAME = "CorvaneqvGate"
ARDOUR_LIBS = "/usr/lib/ardour7"
SCANNER = os.path.join(ARDOUR_LIBS, "ardour-vst-scanner")
HERE = os.path.dirname(os.path.abspath(__file__))

# Parameter indices and control ranges, as the plug-in reports them; a
# setting is written as control values (the unit the editor shows, in
# tenths where the parameter has a decimal) and given to Ardour as the
# normalised value the plug-in maps back to exactly that control value.
PARAMS = {
    "Lowcut": (0, 0, 301),
    "Highcut": (1, 1, 301),
    "Threshold": (2, -600, 0),
    "Attack": (3, 0, 9999),
    "Hold": (4, 0, 2500),
    "Release": (5, 5, 4000),
    "Depth": (6, -401, 0),
    "Duck": (7, 0, 1),
    "PunchMode": (8, 0, 2),
    "PunchLevel": (9, 0, 200),
    "PunchTune": (10, 20, 16000),
    "Output": (11, -300, 0),
    "Listen": (12, 0, 1),
    "Lookahead": (13, 0, 400),
}

# The settings rendered at each rate: both filters, duck, both punch modes,
# lookahead 0 and 20 ms. "open" keeps the gate open all through the clip, so
# that Ardour's render is the clip itself within rounding: that checks the
# latency the plug-in reports against the delay its audio really has, which
# the comparison with gatehost (which reads the same report) cannot.
SETTINGS = [
    ("open-lookahead20", {"Threshold": -600, "Lookahead": 200}),
    ("filters", {"Lowcut": 131, "Highcut": 241, "Threshold": -300, "Attack": 5, "Hold": 40, "Release": 100,
                 "Depth": -400}),
    ("duck-lookahead20", {"Duck": 1, "Threshold": -240, "Depth": -200, "Release": 300, "Lookahead": 200}),
    ("punch-wide", {"Threshold": -240, "Depth": -401, "PunchMode": 1, "PunchLevel": 80, "Output": -20}),
    ("tuned-lookahead20", {"Lowcut": 101, "Threshold": -240, "Attack": 5, "Hold": 40, "Release": 100,
                           "Depth": -400, "PunchMode": 2, "PunchLevel": 30, "PunchTune": 100,
                           "Lookahead": 200}),
]
RATES = [44100, 48000]
CLIP_SECONDS = 4.0


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def normalised(name, n):
    """The normalised value of control value n, as the plug-in computes it."""
    index, lo, hi = PARAMS[name]
    if name in ("Duck", "Listen"):
        return float(n)
    if name == "PunchMode":
        return f32(n * 0.5)
    return f32((n - lo) * f32(1.0 / (hi - lo)))


class Failure(Exception):
    pass


def log(*parts):
    print("ardour:", *parts, flush=True)


# --- WAV files (32-bit float; Python's wave module reads PCM only) ---------

def write_wav_float(path, rate, channels):
    frames = len(channels[0])
    data = bytearray()
    pack = struct.Struct("<" + "f" * len(channels)).pack
    for i in range(frames):
        data += pack(*(c[i] for c in channels))
    fmt = struct.pack("<HHIIHH", 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + bytes(data))


def read_wav_float(path):
    """(rate, [channel samples...]) of a 32-bit float WAV file."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise Failure(f"{path}: not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        cid, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = body
        elif cid == b"data":
            data = body
        pos += 8 + size + (size & 1)
    if fmt is None or data is None:
        raise Failure(f"{path}: no fmt or data chunk")
    tag, channels, rate = struct.unpack("<HHI", fmt[:8])
    bits = struct.unpack("<H", fmt[14:16])[0]
    if tag == 0xFFFE and len(fmt) >= 26:  # extensible: the sub-format's first two bytes
        tag = struct.unpack("<H", fmt[24:26])[0]
    if tag != 3 or bits != 32:
        raise Failure(f"{path}: not 32-bit float (format {tag}, {bits} bits)")
    frames = len(data) // (4 * channels)
    values = struct.unpack("<" + "f" * (frames * channels), data[:frames * channels * 4])
    return rate, [list(values[c::channels]) for c in range(channels)]


# --- Ardour, in a private home ----------------------------------------------

class Ardour:
    def __init__(self, work):
        self.work = work
        self.home = os.path.join(work, "home")
        self.vst = os.path.join(work, "vst")
        self.env = dict(os.environ)
        self.env.update(HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        # No sound server, no JACK: nothing to find but the Dummy backend.
        self.env.pop("JACK_DEFAULT_SERVER", None)
        self.env.pop("DISPLAY", None)

    def prepare(self, plugin):
        """A fresh private home whose configuration shows the Dummy backend
        (hidden by default) and looks for VST plug-ins only in our folder,
        which holds a copy of the plug-in, scanned."""
        shutil.rmtree(self.home, ignore_errors=True)
        shutil.rmtree(self.vst, ignore_errors=True)
        config_dir = os.path.join(self.home, ".config", "ardour7")
        os.makedirs(config_dir)
        os.makedirs(self.vst)
        with open(os.path.join(config_dir, "config"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n'
                    '    <Option name="hide-dummy-backend" value="0"/>\n'
                    '    <Option name="use-lxvst" value="1"/>\n'
                    f'    <Option name="plugin-path-lxvst" value="{self.vst}"/>\n'
                    '    <Option name="plugin-path-vst" value=""/>\n'
                    '    <Option name="plugin-path-vst3" value=""/>\n'
                    '  </Config>\n</Ardour>\n')
        copy = os.path.join(self.vst, os.path.basename(plugin))
        shutil.copyfile(plugin, copy)
        os.chmod(copy, 0o755)
        # The session tool trusts a cache entry only when it is newer than
        # the plug-in file, and the scanner stamps it with whole seconds: a
        # copy made in the same second as the scan would count as changed.
        past = time.time() - 60
        os.utime(copy, (past, past))
        out = self.run([SCANNER, "-f", "-v", copy], timeout=120).stdout
        cache_dir = os.path.join(self.home, ".cache", "ardour7", "vst")
        caches = [os.path.join(cache_dir, c) for c in os.listdir(cache_dir)] if os.path.isdir(cache_dir) else []
        # The scanner exits 0 whatever happened: it worked only if it says so.
        if "Found Plugin" not in out or not caches:
            raise Failure("the VST scanner did not index the plug-in:\n" + out)
        if not all(os.path.getmtime(c) > os.path.getmtime(copy) for c in caches):
            raise Failure("the scanner's cache is not newer than the plug-in file")
        log("scanned", copy)
        return copy

    def run(self, argv, timeout):
        env = dict(self.env)
        env["LD_LIBRARY_PATH"] = ARDOUR_LIBS + (":" + env["LD_LIBRARY_PATH"] if env.get("LD_LIBRARY_PATH") else "")
        try:
            return subprocess.run(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  errors="replace", timeout=timeout, cwd=self.work)
        except subprocess.TimeoutExpired as e:
            raise Failure(f"{argv[0]} took more than {timeout} s:\n{e.output or ''}")

    def lua(self, script, args, session_dir, timeout=60, attempts=2):
        """Runs an ardour7-lua script that builds session_dir; its lines,
        which must include "done". A run that takes longer than `timeout`
        seconds (a normal one takes two) is stopped and made again, from an
        empty folder, up to `attempts` runs."""
        for attempt in range(1, attempts + 1):
            shutil.rmtree(session_dir, ignore_errors=True)
            out, status = run_watched(["ardour7-lua", script] + list(args), self.env, self.work, timeout, total=True)
            if status == "silent":
                log(f"ardour7-lua {os.path.basename(script)} ran for {timeout} s (attempt {attempt} of {attempts}):"
                    " stopped")
                continue
            lines = out.splitlines()
            if "done" not in [line.strip() for line in lines]:
                raise Failure(f"ardour7-lua {os.path.basename(script)} did not finish (exit {status}):\n{out}")
            return lines
        raise Failure(f"ardour7-lua {os.path.basename(script)} hung {attempts} times in a row")

    def export(self, session_dir, name, output, silent_timeout=30, attempts=3):
        """Renders the session's range to a 32-bit float WAV file with
        ardour7-export. It sometimes hangs at the start of an export; a run
        that prints nothing for silent_timeout seconds is stopped and
        started again, as is one killed by a signal before it finished, up
        to `attempts` runs."""
        for attempt in range(1, attempts + 1):
            if os.path.exists(output):
                os.remove(output)
            out, status = run_watched(["ardour7-export", "-b", "float", "-o", output, session_dir, name],
                                      self.env, self.work, silent_timeout)
            if status == "silent":
                log(f"ardour7-export printed nothing for {silent_timeout} s (attempt {attempt} of {attempts}):"
                    " stopped, starting again")
                continue
            if isinstance(status, int) and status < 0 and "Done." not in out and attempt < attempts:
                # Seen once in about sixty exports on a loaded machine: the
                # tool aborting in a heap check as the export starts. A crash
                # that repeats fails the case.
                log(f"ardour7-export died of signal {-status} (attempt {attempt} of {attempts}):"
                    f" starting again\n{out}")
                continue
            # It may exit 0 on failure too: only a file it says it finished counts.
            if "Done." not in out or not os.path.isfile(output) or os.path.getsize(output) <= 44:
                raise Failure(f"ardour7-export did not export (exit {status}):\n{out}")
            return out
        raise Failure(f"ardour7-export hung or died {attempts} times in a row on {session_dir}")


def run_watched(argv, env, cwd, timeout, total=False):
    """Runs argv in its own process group and collects its output. Stops it
    (the whole group) when it prints nothing for `timeout` seconds, or, with
    total, when it runs longer than that. Returns (output, exit status or
    "silent")."""
    proc = subprocess.Popen(argv, env=env, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, start_new_session=True)
    chunks = []
    started = last = time.monotonic()
    fd = proc.stdout.fileno()
    try:
        while True:
            now = time.monotonic()
            left = timeout - (now - (started if total else last))
            if left <= 0:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                rest = proc.stdout.read() or b""
                return (b"".join(chunks) + rest).decode(errors="replace"), "silent"
            ready, _, _ = select.select([fd], [], [], min(left, 1.0))
            if ready:
                data = os.read(fd, 65536)
                if not data:
                    break
                chunks.append(data)
                last = time.monotonic()
        proc.wait()
        return b"".join(chunks).decode(errors="replace"), proc.returncode
    finally:
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        proc.stdout.close()


# --- The clip goes into the session by its XML -------------------------------

def add_clip(session_dir, name, rate, clip):
    """Puts the stereo clip on the track "Gate" from the session's start and
    sets the session range to the clip: the clip's channels as two mono
    float sources in the session's audio folder, a whole-file region of them
    and the same region in the track's playlist, no fades."""
    path = os.path.join(session_dir, name + ".ardour")
    with open(path, encoding="utf-8") as f:
        xml = f.read()
    if f'superclocks-per-second="{SUPERCLOCK}"' not in xml:
        raise Failure(f"{path}: not the time unit this test writes ({SUPERCLOCK} ticks per second)")
    audio = os.path.join(session_dir, "interchange", name, "audiofiles")
    os.makedirs(audio, exist_ok=True)
    frames = len(clip[0])
    length = frames * SUPERCLOCK // rate
    if length * rate != frames * SUPERCLOCK:
        raise Failure(f"{rate} Hz does not divide Ardour's time unit")
    ids = [str(990001 + i) for i in range(4)]  # two sources, the whole-file region, the playlist's
    sources = ""
    for channel, side in enumerate("LR"):
        write_wav_float(os.path.join(audio, f"clip-{side}.wav"), rate, [clip[channel]])
        sources += (f'    <Source name="clip-{side}.wav" type="audio" flags="" id="{ids[channel]}" captured-for=""'
                    ' channel="0" origin="" gain="1"/>\n')

    def region(region_id, whole):
        return (f'<Region name="clip" muted="0" opaque="1" locked="0" video-locked="0" automatic="0"'
                f' whole-file="{int(whole)}" import="0" external="0" sync-marked="0" left-of-split="0"'
                ' right-of-split="0" hidden="0" position-locked="0" valid-transients="0" start="a0"'
                f' length="a{length}@a0" sync-position="a0" ancestral-start="a0" ancestral-length="a0@a0"'
                ' stretch="1" shift="1" layering-index="0" tags="" contents="0" envelope-active="0"'
                ' default-fade-in="0" default-fade-out="0" fade-in-active="0" fade-out-active="0"'
                f' fade-before-fx="0" scale-amplitude="1" id="{region_id}" type="audio" first-edit="nothing"'
                f' source-0="{ids[0]}" master-source-0="{ids[0]}" source-1="{ids[1]}" master-source-1="{ids[1]}"'
                ' channels="2"/>')

    def replace_once(text, old, new):
        if text.count(old) != 1:
            raise Failure(f"{path}: expected one {old!r}")
        return text.replace(old, new)

    xml = replace_once(xml, "<Sources/>", "<Sources>\n" + sources + "  </Sources>")
    xml = replace_once(xml, "<Regions/>", "<Regions>\n    " + region(ids[2], True) + "\n  </Regions>")
    xml = replace_once(xml, "<Locations/>",
                       f'<Locations>\n    <Location id="990005" name="session" start="a0" end="a{length}"'
                       ' flags="IsSessionRange" locked="0" timestamp="0" cue="0"/>\n  </Locations>')
    start = xml.find('<Playlist id="')
    end = xml.find("/>", start)
    if start < 0 or end < 0 or 'name="Gate"' not in xml[start:end]:
        raise Failure(f"{path}: no empty playlist of the track Gate")
    xml = xml[:end] + ">\n      " + region(ids[3], False) + "\n    </Playlist>" + xml[end + 2:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(xml)


# --- The cases -----------------------------------------------------------------

def gatehost_render(gatehost, plugin, clip_path, out_path, settings, lead_in):
    argv = [gatehost, "render", clip_path, out_path, "--plugin", plugin, "--lead-in", str(lead_in)]
    for name, n in settings.items():
        argv += ["--set", f"{name}={n}"]
    result = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise Failure("gatehost render failed:\n" + result.stdout)
    latency = None
    for line in result.stdout.splitlines():
        if line.startswith("latency"):
            latency = int(line.split()[1])
    if latency is None:
        raise Failure("gatehost render printed no latency:\n" + result.stdout)
    return latency


def compare(ardour, host, latency, label):
    """Ardour's render, latency-compensated, against gatehost's: Ardour's
    sample i is gatehost's sample i + latency (gatehost's output carries the
    plug-in's delay; its last `latency` samples are past the end of Ardour's
    range). Returns a list of complaints."""
    problems = []
    if len(ardour) != 2:
        return [f"{label}: Ardour rendered {len(ardour)} channels, not 2"]
    frames = len(host[0])
    if len(ardour[0]) != frames:
        problems.append(f"{label}: Ardour rendered {len(ardour[0])} frames, the clip has {frames}")
    n = min(len(ardour[0]), frames) - latency
    for c in range(2):
        a = ardour[c][:n]
        h = host[c][latency:latency + n]
        if a != h:
            diffs = [i for i in range(n) if a[i] != h[i]]
            worst = max(abs(a[i] - h[i]) for i in diffs)
            first = diffs[0]
            # Tell a misaligned render from different samples: does a stretch
            # of Ardour's audio (not silence) match gatehost's elsewhere?
            start = next((i for i in range(n) if abs(a[i]) > 1.0e-3), 0)
            probe = a[start:start + 1024]
            shifted = [s for s in range(-2048, 2049) if s != 0 and latency + start + s >= 0 and
                       probe == host[c][latency + start + s:latency + start + s + 1024]]
            problems.append(f"{label}: channel {c}: {len(diffs)} of {n} samples differ, the first at {first}"
                            f" (Ardour {a[first]!r}, gatehost {h[first]!r}), largest difference {worst:.3g}"
                            + (f"; Ardour's render matches gatehost's moved by {shifted[0]} samples" if shifted else ""))
    if not problems and not any(any(v != 0.0 for v in ch[latency:]) for ch in host):
        problems.append(f"{label}: gatehost's render is silent: nothing was compared")
    return problems


def compare_dry(ardour, clip, latency, label, tolerance=1.0e-5):
    """With the gate open all through, Ardour's latency-compensated render
    is the clip within rounding (the open gain is 1 within a few ulps): the
    plug-in's audio is delayed by exactly the latency it reports. The last
    `latency` samples are left out: there the gate looks ahead into the
    silence after the clip and closes."""
    n = min(len(ardour[0]), len(clip[0])) - latency
    worst = max(abs(ardour[c][i] - clip[c][i]) for c in range(2) for i in range(n))
    if worst <= tolerance:
        return []
    shifts = [s for s in range(-64, 65) if s != 0 and
              max(abs(ardour[0][i] - clip[0][i - s]) for i in range(8192, 16384)) <= tolerance]
    return [f"{label}: Ardour's render with the gate open is not the clip (largest difference {worst:.3g})"
            + (f"; it is the clip moved by {shifts[0]} samples (positive: later): the reported latency is not"
               " the audio's delay"
               if shifts else "")]


def run_render(args, ardour, plugin):
    rates = [int(r) for r in args.rates.split(",")]
    chosen = [s for s in SETTINGS if not args.only or s[0] in args.only.split(",")]
    sessions = []
    for rate in rates:
        clip_path = os.path.join(args.work, f"clip-{rate}.wav")
        demo = subprocess.run([args.gatehost, "demo", clip_path, "--rate", str(rate), "--seconds", str(CLIP_SECONDS)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if demo.returncode != 0:
            raise Failure("gatehost demo failed:\n" + demo.stdout)
        for label, settings in chosen:
            name = f"gate-{rate}-{label}"
            sessions.append(dict(rate=rate, label=label, settings=settings, name=name, clip=clip_path,
                                 dir=os.path.join(args.work, "sessions", name)))
    shutil.rmtree(os.path.join(args.work, "sessions"), ignore_errors=True)
    os.makedirs(os.path.join(args.work, "sessions"))

    t0 = time.monotonic()
    for s in sessions:
        settings_file = os.path.join(args.work, s["name"] + ".lua")
        params = ", ".join(f"[{PARAMS[k][0]}] = {normalised(k, v)!r}" for k, v in s["settings"].items())
        with open(settings_file, "w") as f:
            f.write(f'return {{ plugin = "{PLUGIN_NAME}", dir = "{s["dir"]}", name = "{s["name"]}",'
                    f' rate = {s["rate"]}, params = {{ {params} }} }}\n')
        lines = ardour.lua(os.path.join(HERE, "build_session.lua"), [settings_file], s["dir"])
        if f'session {s["dir"]} {s["name"]}' not in lines:
            raise Failure(f"ardour7-lua did not save the session {s['name']}:\n" + "\n".join(lines))
        preroll = [float(line.split()[1]) for line in lines if line.startswith("export-preroll ")]
        if not preroll or not 0.0 <= preroll[0] <= 60.0:
            raise Failure("ardour7-lua did not tell the export pre-roll:\n" + "\n".join(lines))
        s["preroll"] = preroll[0]
    log(f"built {len(sessions)} sessions in {time.monotonic() - t0:.1f} s")

    problems = []
    for s in sessions:
        rate = s["rate"]
        clip_rate, clip = read_wav_float(s["clip"])
        add_clip(s["dir"], s["name"], rate, clip)
        out = os.path.join(args.work, s["name"] + "-ardour.wav")
        t0 = time.monotonic()
        ardour.export(s["dir"], s["name"], out)
        took = time.monotonic() - t0
        # Ardour runs the plug-in on its export pre-roll (silence) before the
        # range starts: gatehost gets as much silence first.
        lead_in = int(round(s["preroll"] * rate))
        host_out = os.path.join(args.work, s["name"] + "-gatehost.wav")
        latency = gatehost_render(args.gatehost, plugin, s["clip"], host_out, s["settings"], lead_in)
        a_rate, a = read_wav_float(out)
        h_rate, h = read_wav_float(host_out)
        found = compare(a, h, latency, s["name"])
        if s["label"].startswith("open"):
            found += compare_dry(a, clip, latency, s["name"])
        if a_rate != rate:
            found.append(f"{s['name']}: Ardour rendered at {a_rate} Hz, not {rate}")
        problems += found
        peak = max(abs(v) for ch in a for v in ch)
        log(f"{s['name']}: latency {latency} samples, {len(a[0])} frames after {lead_in} of pre-roll,"
            f" peak {peak:.3f}, export {took:.1f} s:"
            f" {'DIFFERENT' if found else 'equal to gatehost render'}")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("case", choices=["render", "latency"])
    parser.add_argument("--gatehost", required=True, help="the native gatehost")
    parser.add_argument("--plugin", required=True, help="the native plug-in (CorvaneqvGate.so)")
    parser.add_argument("--work", required=True, help="a folder for sessions, renders and Ardour's private home")
    parser.add_argument("--rates", default=",".join(map(str, RATES)))
    parser.add_argument("--only", default="", help="render: a comma-separated subset of the settings")
    args = parser.parse_args(argv)

    if os.environ.get("GATE_SKIP_ARDOUR"):
        print("ardour: skipped (GATE_SKIP_ARDOUR is set)")
        return SKIP
    if not shutil.which("ardour7-lua") or not shutil.which("ardour7-export") or not os.path.exists(SCANNER):
        print("ardour: skipped: Ardour 7 is not installed (scripts/setup-ardour.sh installs it)")
        return SKIP
    args.work = os.path.abspath(args.work)
    os.makedirs(args.work, exist_ok=True)
    ardour = Ardour(args.work)
    try:
        plugin = ardour.prepare(os.path.abspath(args.plugin))
        if args.case == "render":
            problems = run_render(args, ardour, plugin)
        else:
            problems = run_latency(args, ardour, plugin)
    except Failure as e:
        print(f"ardour: FAILED: {e}", flush=True)
        return 1
    for p in problems:
        print("ardour: FAILED:", p, flush=True)
    if problems:
        return 1
    log(f"{args.case}: passed")
    return 0


# Lookahead while the session rolls, in control values (tenths of ms).
LATENCY_STEPS = [200, 50, 400, 0]
LATENCY_WAIT = 1.0  # seconds watched after each step
LATENCY_AT_ONCE = 0.25  # seconds by which Ardour must have the new latency


def run_latency(args, ardour, plugin):
    problems = []
    for rate in [int(r) for r in args.rates.split(",")]:
        clip = os.path.join(args.work, f"short-{rate}.wav")
        demo = subprocess.run([args.gatehost, "demo", clip, "--rate", str(rate), "--seconds", "0.1"],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if demo.returncode != 0:
            raise Failure("gatehost demo failed:\n" + demo.stdout)
        # The delay the plug-in's audio gets at each step, as gatehost measures it.
        expected = {n: gatehost_render(args.gatehost, plugin, clip, os.path.join(args.work, "short-out.wav"),
                                       {"Lookahead": n}, 0) for n in LATENCY_STEPS}
        name = f"latency-{rate}"
        sdir = os.path.join(args.work, "sessions", name)
        os.makedirs(os.path.dirname(sdir), exist_ok=True)
        settings_file = os.path.join(args.work, name + ".lua")
        steps = ", ".join(repr(normalised("Lookahead", n)) for n in LATENCY_STEPS)
        with open(settings_file, "w") as f:
            f.write(f'return {{ plugin = "{PLUGIN_NAME}", dir = "{sdir}", name = "{name}", rate = {rate},'
                    f' lookahead = {PARAMS["Lookahead"][0]}, steps = {{ {steps} }}, wait = {LATENCY_WAIT} }}\n')
        lines = ardour.lua(os.path.join(HERE, "latency_follows.lua"), [settings_file], sdir)
        start = [line for line in lines if line.startswith("start ")]
        seen = [dict(kv.split("=") for kv in line.split()[2:]) for line in lines if line.startswith("step ")]
        if not start or "plugin=0 route=0" not in start[0] or len(seen) != len(LATENCY_STEPS):
            raise Failure(f"{name}: the rolling session did not report every step:\n" + "\n".join(lines))
        for n, got in zip(LATENCY_STEPS, seen):
            want = expected[n]
            what = f"{name}: Lookahead {n / 10:g} ms while rolling (audio delayed {want} samples)"
            log(f"{what}: Ardour reports {got['plugin']} for the plug-in, compensates {got['route']} on the track"
                f" (last change {got['after']} ms after the step)")
            if got["rolling"] != "yes":
                problems.append(f"{what}: the session stopped rolling")
            if int(got["plugin"]) != want or int(got["route"]) != want:
                problems.append(f"{what}: {LATENCY_WAIT:g} s later Ardour still reports {got['plugin']} samples for"
                                f" the plug-in and compensates {got['route']} on the track")
            elif int(got["after"]) > LATENCY_AT_ONCE * 1000:
                problems.append(f"{what}: Ardour had the new latency only {got['after']} ms later")
    return problems


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
