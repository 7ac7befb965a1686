"""Drives the real, windowed game as a player does: its own X server (Xvfb), the game
started with its debug channel, real X pointer events (XTest, through xdotool) and window
pictures (ImageMagick's import). Python 3 standard library only, so the end-to-end tests
need nothing beyond the Debian packages scripts/setup.sh installs.

Every wait polls the debug channel until what it waits for holds or its time is up, so a
loaded machine only makes a run slower, never wrong. A failure raises StepFailed naming
the step; the test saves the last picture and the last answers with it.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time


class StepFailed(Exception):
    """A step of a driven run did not come about: `step` names it."""

    def __init__(self, step, message):
        super().__init__(f"step '{step}': {message}")
        self.step = step


def require_tools(*names):
    """The programs the run needs; a missing one is named (the caller skips the test)."""
    return [n for n in names if shutil.which(n) is None]


class XServer:
    """A private Xvfb: no other test's windows can take our clicks or cover our pictures."""

    def __init__(self, width=1280, height=1024):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 60
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip().isdigit():
            self.close()
            raise StepFailed("start the X server", "Xvfb did not report a display")
        self.display = ":" + number.strip().decode()

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Game:
    """One run of the game executable with its debug channel in `folder`."""

    def __init__(self, exe, folder, display, args=(), env=None):
        self.folder = folder
        self.socket_path = os.path.join(folder, "debug.sock")
        self.out_path = os.path.join(folder, "game.out")
        self.err_path = os.path.join(folder, "game.err")
        full_env = dict(os.environ)
        full_env.update({
            "DISPLAY": display,
            "XDG_DATA_HOME": os.path.join(folder, "data"),
            # No sound server under Xvfb: the silent device, without probing for one.
            "SDL_AUDIODRIVER": "dummy",
        })
        full_env.pop("VELMOTH_EXIT_AFTER_FIRST_FRAME", None)
        full_env.pop("VELMOTH_EXIT_AT_HOME_FRAME", None)
        if env:
            full_env.update(env)
        self.env = full_env
        self.out = open(self.out_path, "wb")
        self.err = open(self.err_path, "wb")
        self.proc = subprocess.Popen(
            [os.path.abspath(exe), "--debug-channel", self.socket_path, *args], env=full_env,
            stdout=self.out, stderr=self.err, cwd=folder)

    def data_folder(self):
        return os.path.join(self.folder, "data", "velmoth")

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        """SIGKILL: the process ends where it stands, nothing is saved on the way out."""
        if self.running():
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self._close_files()

    def quit(self, timeout=60):
        """SIGTERM, as a desktop session ends the game: it quits and saves."""
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
                self._close_files()
                raise StepFailed("quit the game", f"it did not end within {timeout} s of SIGTERM")
        self._close_files()
        return self.proc.returncode

    def _close_files(self):
        for f in (self.out, self.err):
            if not f.closed:
                f.close()

    def output_tail(self, lines=30):
        text = []
        for path in (self.out_path, self.err_path):
            try:
                with open(path, "rb") as f:
                    tail = f.read().decode("utf-8", "replace").splitlines()[-lines:]
            except OSError:
                tail = []
            text.append(f"--- {os.path.basename(path)} (last {lines} lines)\n" + "\n".join(tail))
        return "\n".join(text)


class Channel:
    """The game's debug channel: one request a line, one JSON answer a line."""

    def __init__(self, game, timeout):
        self.game = game
        self.sock = None
        self.buffer = b""
        self.last = {}
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not game.running():
                raise StepFailed("connect to the debug channel",
                                 f"the game ended (exit {game.proc.returncode})")
            if os.path.exists(game.socket_path):
                try:
                    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                    s.connect(game.socket_path)
                    self.sock = s
                    return
                except OSError:
                    s.close()
            time.sleep(0.05)
        raise StepFailed("connect to the debug channel", f"no socket within {timeout} s")

    def ask(self, request, timeout=60):
        if not self.game.running():
            raise StepFailed(f"ask '{request}'", f"the game ended (exit {self.game.proc.returncode})")
        self.sock.settimeout(timeout)
        self.sock.sendall(request.encode() + b"\n")
        while b"\n" not in self.buffer:
            try:
                chunk = self.sock.recv(1 << 16)
            except socket.timeout:
                raise StepFailed(f"ask '{request}'", f"no answer within {timeout} s")
            if not chunk:
                raise StepFailed(f"ask '{request}'", "the channel closed")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        answer = json.loads(line)
        self.last[request] = answer
        return answer

    def close(self):
        if self.sock:
            self.sock.close()


class Pointer:
    """The X pointer on the game's window, moved and pressed through XTest (xdotool)."""

    def __init__(self, display, timeout):
        self.env = dict(os.environ, DISPLAY=display)
        deadline = time.monotonic() + timeout
        self.window = None
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", "^Velmoth$"], env=self.env,
                                   capture_output=True, text=True)
            ids = found.stdout.split()
            if ids:
                self.window = ids[-1]
                return
            time.sleep(0.1)
        raise StepFailed("find the game window", f"no window named Velmoth within {timeout} s")

    def _xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if done.returncode != 0:
            raise StepFailed("move the pointer", f"xdotool {' '.join(args)}: {done.stderr.strip()}")

    def move(self, x, y):
        self._xdotool("mousemove", "--window", self.window, str(x), str(y))

    def down(self, x, y):
        self.move(x, y)
        self._xdotool("mousedown", "1")

    def up(self, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self._xdotool("mouseup", "1")

    def picture(self, path):
        """The window as the X server shows it."""
        done = subprocess.run(["import", "-window", self.window, path], env=self.env,
                              capture_output=True, text=True)
        return done.returncode == 0


class Driver:
    """Waits, looks and clicks on one running game; `out` keeps the pictures."""

    def __init__(self, game, channel, pointer, out, timeout=90, log=print):
        self.game = game
        self.ch = channel
        self.pointer = pointer
        self.out = out
        self.timeout = timeout
        self.log = log
        self.pictures = []
        self.step = "start"

    # --- reading -------------------------------------------------------------------------
    def ask(self, request):
        return self.ch.ask(request)

    def wait(self, what, predicate, request="all", timeout=None):
        """Polls `request` until predicate(answer) gives something truthy; returns it."""
        deadline = time.monotonic() + (timeout or self.timeout)
        answer = None
        while True:
            answer = self.ask(request)
            got = predicate(answer)
            if got:
                return got
            if time.monotonic() > deadline:
                raise StepFailed(self.step, f"waited {timeout or self.timeout} s for {what}; "
                                            f"last answer: {json.dumps(answer)[:3000]}")
            time.sleep(0.03)

    def frames(self, n):
        """Waits until the game has run `n` more frames."""
        start = self.ask("ping")["frame"]
        self.wait(f"{n} frames", lambda a: a["frame"] >= start + n, request="ping")

    @staticmethod
    def top_screen(answer):
        screens = answer["screens"]["screens"] if "screens" in answer else []
        visible = [s for s in screens if s["visible"] and not s["closing"]]
        return visible[0] if visible else None

    @staticmethod
    def still(screen):
        """The screen stands as shown: no show or hide animation running, fully opaque."""
        return screen is not None and not screen["animating"] and screen["alpha"] > 0.99

    @staticmethod
    def screen_named(answer, name):
        for s in answer["screens"]["screens"]:
            if s["name"] == name and s["visible"] and not s["closing"]:
                return s
        return None

    @staticmethod
    def overlay_button(answer, part):
        for o in answer["screens"]["overlays"]:
            for b in o["buttons"]:
                if part in b["path"] and b["interactable"] and b["reachable"]:
                    return o, b
        return None

    def wait_screen(self, name, timeout=None):
        """The screen `name` shown on top, taking touches, with no ad over it."""
        def ready(a):
            top = self.top_screen(a)
            if not top or top["name"] != name or not a["interactable"]:
                return None
            if self.overlay_button(a, "Close"):
                return None
            return top
        return self.wait(f"the screen {name} on top", ready, timeout=timeout)

    def texts(self, screen):
        return [t["text"] for t in screen["texts"]]

    # --- acting --------------------------------------------------------------------------
    def picture(self, name):
        # What the listing shows is drawn at the end of the next frame.
        self.frames(2)
        path = os.path.join(self.out, f"{len(self.pictures) + 1:02d}-{name}.png")
        if self.pointer.picture(path):
            self.pictures.append(path)
            self.log(f"  picture {os.path.basename(path)}")
        return path

    def click(self, x, y):
        """A tap: the button goes down, stays a few frames, comes up at the same place."""
        self.pointer.down(x, y)
        self.frames(2)
        self.pointer.up()
        self.frames(2)

    def press(self, screen_name, part, timeout=None):
        """Taps the button of the top screen whose path holds `part`."""
        def find(a):
            top = self.top_screen(a)
            if not top or top["name"] != screen_name or not a["interactable"]:
                return None
            if not self.still(top):
                return None
            for b in top["buttons"]:
                if part in b["path"] and b["interactable"] and b["reachable"]:
                    return b
            return None
        # A player taps once the button stands still (screens slide and scale in).
        b, prev = None, None
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            b = self.wait(f"{screen_name}'s button {part}", find, timeout=timeout)
            if prev and prev["rect"] == b["rect"]:
                break
            if time.monotonic() > deadline:
                raise StepFailed(self.step, f"{screen_name}'s button {part} never stood still")
            prev = b
            self.frames(3)
        self.log(f"  tap {screen_name}/{b['path']} at ({b['x']}, {b['y']})")
        self.click(b["x"], b["y"])
        return b

    def close_ad(self, timeout=None):
        """Waits for the test ad over the game and closes it with its close button."""
        overlay, b = self.wait("an ad with its close button",
                               lambda a: self.overlay_button(a, "Close"), timeout=timeout)
        self.log(f"  ad: {' / '.join(t['text'] for t in overlay['texts'])}")
        return overlay, b

    def tap_close_ad(self, b):
        self.click(b["x"], b["y"])
        self.wait("the ad gone", lambda a: not self.overlay_button(a, "Close"))

    # --- play ----------------------------------------------------------------------------
    def board_still(self, a):
        """Play is waiting for a pick: nothing flying, dropping or collecting."""
        play = a.get("play")
        if not play or play["over"] or play["paused"] or play["pending_drops"]:
            return False
        if play["picks_under_way"] or play["collections_under_way"]:
            return False
        if not a["interactable"]:
            return False
        if any(not o["settled"] for o in a["holder"]["objects"]):
            return False
        # Objects thrown back may roll a while; each pick checks the highlight first.
        return bool(a["board"]["objects"])

    def pick(self, choose, what):
        """Picks one board object as a player does: the finger goes down on it, the game
        highlights what is under the finger; if that is the chosen object the finger lifts
        there, else it slides off to an empty spot so nothing is picked, and it tries again.
        `choose(answer)` names the object (an entry of the board listing) or None."""
        for attempt in range(8):
            a = self.wait("the board waiting for a pick",
                          lambda a: a if self.board_still(a) else None)
            # Resting objects first: their points stay good while the finger comes.
            resting = dict(a, board=dict(a["board"], objects=[
                o for o in a["board"]["objects"] if o["resting"]]))
            target = choose(resting) or choose(a)
            if not target:
                raise StepFailed(self.step, f"no object to pick for {what}; board: "
                                            f"{json.dumps(a['board'])[:2000]}")
            self.pointer.down(target["x"], target["y"])
            sel = self.wait("the highlight under the finger",
                            lambda b: b["board"]["selected"] or
                            ({"object": None} if b["frame"] > a["frame"] + 30 else None))
            if sel.get("object") == target["object"]:
                self.pointer.up()
                # Handed to play: on its way to the holder (or already there).
                def taken(b):
                    play = b.get("play") or {}
                    return (play.get("over") or play.get("picks_under_way") or
                            play.get("collections_under_way") or
                            any(o["object"] == target["object"] for o in b["holder"]["objects"]))
                self.wait(f"{target['id']} taken", taken)
                return target
            # Something else is under the finger (the pile moved): lift it where nothing is.
            self.pointer.up(2, 2)
            self.log(f"  {what}: the finger found {sel.get('id')} instead of {target['id']}; again")
            self.frames(10)
        raise StepFailed(self.step, f"could not pick for {what} in 8 tries")


def coin_events(data_folder):
    """The coin changes the Firebase stand-in logged ("resource_event" with name "coin"), in
    the order they were sent: dicts of flow, source, before, after and the log's seq."""
    events = []
    path = os.path.join(data_folder, "sdk_log.jsonl")
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
    except OSError:
        return events
    for line in lines:
        try:
            record = json.loads(line)
        except ValueError:
            continue  # the last line, cut by a kill
        data = record.get("data") or {}
        if record.get("sdk") != "firebase_analytics" or record.get("record") != "event":
            continue
        if data.get("name") != "resource_event":
            continue
        p = {q["name"]: q["value"] for q in data.get("parameters", [])}
        if p.get("name") != "coin":
            continue
        p["seq"] = record.get("seq")
        events.append(p)
    return events


def saved_prefs(data_folder):
    """The preferences file as the next run reads it (integers, floats and strings)."""
    import sqlite3
    path = os.path.join(data_folder, "prefs.sqlite")
    with tempfile.TemporaryDirectory() as tmp:
        # A copy (with its write-ahead log), so reading never changes what the game left.
        for suffix in ("", "-wal"):
            if os.path.exists(path + suffix):
                shutil.copy(path + suffix, os.path.join(tmp, "prefs.sqlite" + suffix))
        db = sqlite3.connect(os.path.join(tmp, "prefs.sqlite"))
        try:
            tables = [r[0] for r in db.execute("select name from sqlite_master where type='table'")]
            values = {}
            for table in tables:
                cols = [r[1] for r in db.execute(f"pragma table_info({table})")]
                if "key" in cols:
                    for row in db.execute(f"select * from {table}"):
                        entry = dict(zip(cols, row))
                        values[entry["key"]] = entry.get("value", entry)
            return values
        finally:
            db.close()
