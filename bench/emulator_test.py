#!/usr/bin/env python3
"""The figures script's terminal emulator against a real terminal: veldran runs in a tmux pane of
80x25 while tmux copies every byte the program writes to a file (pipe-pane). At two screens, the
demonstration table and the first page of the information viewer, the pane's text, its
reverse-video cells and its cursor must be what the emulator makes of those same bytes. Once
with TERM=xterm-256color (what figures.py uses by default) and once with tmux-256color.

    python3 bench/emulator_test.py BUILD_DIR/veldran

Exits 0 when every screen matches, 1 with the differences, 77 (skipped) without tmux.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import figures  # noqa: E402

DEADLINE_S = 15.0  # for any one screen to appear; generous, for a loaded machine


class Pane:
    """veldran in a pane of a private tmux server, its output copied to a file."""

    def __init__(self, binary, term, folder):
        self.sock = os.path.join(folder, "sock")
        self.out = os.path.join(folder, "out")
        go = os.path.join(folder, "go")
        # The program starts only once the copy runs, so that the file holds all it wrote.
        command = ("while [ ! -e %s ]; do sleep 0.01; done; exec env -u ESCDELAY TERM=%s %s"
                   % (go, term, binary))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "t", command, ";",
                  "set", "-g", "status", "off")
        self.tmux("pipe-pane", "-t", "t", "cat > %s" % self.out)
        open(go, "w").close()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.sock, "-f", "/dev/null"] + list(args),
                              check=True, capture_output=True, text=True).stdout

    def capture(self):
        """The pane as rows of (character, reverse) cells, blank and normal where nothing was
        written, and the cursor's column and row."""
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "t")
        cells = [[(" ", False)] * figures.COLS for _ in range(figures.ROWS)]
        reverse = False  # the SGR state carries over from one row to the next
        r = c = i = 0
        while i < len(text) and r < figures.ROWS:
            ch = text[i]
            if ch == "\x1b" and text.startswith("[", i + 1):
                end = i + 2
                while not ("\x40" <= text[end] <= "\x7e"):
                    end += 1
                if text[end] == "m":
                    for p in (text[i + 2:end] or "0").split(";"):
                        if p in ("", "0", "27"):
                            reverse = False
                        elif p == "7":
                            reverse = True
                i = end + 1
                continue
            if ch == "\n":
                r, c = r + 1, 0
            elif c < figures.COLS:
                cells[r][c] = (ch, reverse)
                c += 1
            i += 1
        x, y = self.tmux("display", "-p", "-t", "t", "#{cursor_x} #{cursor_y}").split()
        return cells, int(x), int(y)

    def row_25(self):
        return self.tmux("capture-pane", "-p", "-t", "t", "-S", "24", "-E", "24").rstrip("\n")

    def wait_row_25(self, done):
        """Waits until row 25 satisfies done and the pane and the copy have stopped changing."""
        end = time.monotonic() + DEADLINE_S
        last = None
        while time.monotonic() < end:
            now = (self.capture(), os.path.getsize(self.out) if os.path.exists(self.out) else 0)
            if done(self.row_25()) and now == last:
                return
            last = now
            time.sleep(0.2)
        raise RuntimeError("row 25 reads %r" % self.row_25())

    def send(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def close(self):
        subprocess.run(["tmux", "-S", self.sock, "kill-server"], capture_output=True)


def emulated(path):
    """The emulator's screen after the bytes in the file, in the capture's form."""
    emu = figures.Emulator()
    with open(path, "rb") as f:
        emu.feed(f.read())
    cells = [[(ch, bool(attr & emu.REVERSE)) for ch, attr in row] for row in emu.cells]
    return (cells, emu.x, emu.y), emu.unknown


def differences(what, real, emu):
    """The rows and cursor positions in which the emulator's screen is not the pane's."""
    out = []
    for r, (rr, er) in enumerate(zip(real[0], emu[0])):
        text_r = "".join(ch for ch, _ in rr).rstrip()
        text_e = "".join(ch for ch, _ in er).rstrip()
        if text_r != text_e:
            out.append("%s, row %d: tmux %r, emulator %r" % (what, r + 1, text_r, text_e))
        rev_r = [c for c, (ch, rev) in enumerate(rr) if rev]
        rev_e = [c for c, (ch, rev) in enumerate(er) if rev]
        if rev_r != rev_e:
            out.append("%s, row %d: reverse video in columns %s (tmux), %s (emulator)"
                       % (what, r + 1, rev_r, rev_e))
    if real[1:] != emu[1:]:
        out.append("%s: cursor at %s (tmux), %s (emulator)" % (what, real[1:], emu[1:]))
    return out


def run(binary, term):
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        pane = Pane(binary, term, folder)
        try:
            pane.wait_row_25(lambda row: row.endswith(figures.PROMPT_END))
            for key, prompt, value in (("i", "INPUT IMPEDANCE", "600"),
                                       ("o", "OUTPUT IMPEDANCE", "600"),
                                       ("l", "LOSS/ATTENUATION", "10")):
                pane.send(key)
                pane.wait_row_25(lambda row: prompt in row)
                pane.send("-l", value)
                pane.send("Enter")
                pane.wait_row_25(lambda row: row.endswith(figures.PROMPT_END))
            for what, key, shown in (("table", None, figures.PROMPT_END),
                                     ("viewer page 1", "?", "SCRN# 1 of 7")):
                if key:
                    pane.send(key)
                    pane.wait_row_25(lambda row: shown in row)
                screen, unknown = emulated(pane.out)
                problems += differences("%s %s" % (term, what), pane.capture(), screen)
                if unknown:
                    problems.append("%s %s: sequences not followed: %s" % (term, what, unknown))
        except RuntimeError as e:
            problems.append("%s: no expected screen: %s" % (term, e))
        finally:
            pane.close()
    return problems


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if shutil.which("tmux") is None:
        print("emulator_test: no tmux, skipped")
        sys.exit(77)
    binary = os.path.abspath(sys.argv[1])
    problems = run(binary, "xterm-256color") + run(binary, "tmux-256color")
    for p in problems:
        print(p)
    if problems:
        sys.exit("emulator_test: FAILED: the emulator's screen is not tmux's")
    print("emulator_test: both terminals, both screens match")


if __name__ == "__main__":
    main()
