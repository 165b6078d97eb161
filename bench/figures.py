#!/usr/bin/env python3
"""The program's figures in one run: the pad engine against its arithmetic floor, and the real
program on a pseudo-terminal (key-to-screen latency, bytes per update against the cells that
changed, CPU while idle, start-up time and peak memory).

Builds nothing: give it a build directory (default "build") that already holds veldran and,
for the engine figures, bench/veldran_bench. Python's standard library only.

    python3 bench/figures.py [--quick] [BUILD_DIR]
    python3 bench/figures.py --startup 40 [--against OTHER_BUILD] [BUILD_DIR]

Exits with status 1, and says why, when the program misbehaves: a screen that is not the one
expected (the demonstration table is compared with tests/data/demo_screen.txt), a run that does
not quit with status 0, CPU ticks used while idle, or more than MAX_WRITES write calls for one
update. Each of these is a count, not a time, so a loaded machine does not trip them; timings
are only reported.
"""

import argparse
import codecs
import collections
import fcntl
import json
import os
import pty
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

COLS, ROWS = 80, 25

# One key (or keys) sent and what came back: bytes, seconds to the last byte, the program's
# write calls and its CPU time in microseconds (None where /proc does not tell), and the
# emulated screen before and after.
Step = collections.namedtuple("Step", "keys nbytes secs writes cpu_us before after")
PROMPT_END = "<Q>uit < >"  # the end of the command prompt on row 25
QUIT_PROMPT = "DO YOU REALLY WANT TO QUIT"
DEADLINE_S = 15.0  # for a screen to appear or the program to end: only a fault takes this long
MAX_WRITES = 6  # write calls one update may take, from its first key to the prompt again
# Rows 1 to 24 of the screen after the demonstration inputs (600 ohms in and out, 10 dB), as the
# program's own screen copy writes them.
DEMO_SCREEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data",
                           "demo_screen.txt")


# --------------------------------------------------------------------------------------------
# A small terminal emulator: enough of xterm to follow what curses sends, so that the screen
# the user would see can be compared before and after each key.

class Emulator:
    """An 80x25 screen fed with the bytes the program writes. Each cell is (text, attr), attr
    holding the bold and reverse bits; erased cells are blank and normal."""

    BOLD, REVERSE = 1, 2
    BLANK = (" ", 0)

    def __init__(self):
        self.cells = [[self.BLANK] * COLS for _ in range(ROWS)]
        self.x = self.y = 0
        self.attr = 0
        self.wrap_pending = False
        self.autowrap = True
        self.top, self.bottom = 0, ROWS - 1
        self.saved = (0, 0, 0)
        self.last_char = " "
        self.bells = 0
        self.unknown = {}  # sequences not understood, with their counts
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.state = "ground"
        self.seq = ""
        self.charsets = {"(": "B", ")": "B"}  # G0 and G1: ASCII or "0", line drawing
        self.shifted = False  # SO selects G1, SI G0
        self.designating = "("

    # The screen as text rows and as a copy for diffing.
    def row(self, r):
        return "".join(c[0] for c in self.cells[r])

    def snapshot(self):
        return [list(r) for r in self.cells], self.x, self.y

    def feed(self, data):
        for ch in self.decoder.decode(data):
            self.put(ch)

    def _unknown(self, what):
        self.unknown[what] = self.unknown.get(what, 0) + 1

    def put(self, ch):
        o = ord(ch)
        if self.state == "ground":
            if o == 0x1B:
                self.state, self.seq = "esc", ""
            elif o < 0x20 or o == 0x7F:
                self.control(o)
            else:
                self.printable(ch)
        elif self.state == "esc":
            if ch == "[":
                self.state, self.seq = "csi", ""
            elif ch in "()*+":
                self.state, self.designating = "charset", ch
            elif ch == "]":
                self.state = "osc"
            else:
                self.state = "ground"
                self.escape(ch)
        elif self.state == "charset":
            self.state = "ground"
            self.charsets[self.designating] = ch
            if ch not in "B0":
                self._unknown("ESC %s %s" % (self.designating, ch))
        elif self.state == "osc":
            if o == 0x07 or o == 0x9C:
                self.state = "ground"
            elif o == 0x1B:
                self.state = "osc_esc"
        elif self.state == "osc_esc":
            self.state = "ground" if ch == "\\" else "osc"
        elif self.state == "csi":
            if 0x40 <= o <= 0x7E:
                self.state = "ground"
                self.csi(self.seq, ch)
            elif o == 0x1B:
                self.state, self.seq = "esc", ""
            else:
                self.seq += ch

    def control(self, o):
        if o == 0x07:
            self.bells += 1
        elif o == 0x08:
            if self.x > 0:
                self.x -= 1
            self.wrap_pending = False
        elif o == 0x09:
            self.x = min(COLS - 1, (self.x // 8 + 1) * 8)
            self.wrap_pending = False
        elif o == 0x0D:
            self.x = 0
            self.wrap_pending = False
        elif o in (0x0A, 0x0B, 0x0C):
            self.linefeed()
        elif o in (0x0E, 0x0F):
            self.shifted = o == 0x0E
        elif o != 0x00:
            self._unknown("C0 %02x" % o)

    def linefeed(self):
        self.wrap_pending = False
        if self.y == self.bottom:
            self.scroll_up(1)
        elif self.y < ROWS - 1:
            self.y += 1

    def scroll_up(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.cells[top]
            self.cells.insert(self.bottom, [self.BLANK] * COLS)

    def scroll_down(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.cells[self.bottom]
            self.cells.insert(top, [self.BLANK] * COLS)

    # The line-drawing set, as far as a screen like this one could use it.
    DEC_GRAPHICS = dict(zip("`afgjklmnqtuvwx~", "\u25c6\u2592\u00b0\u00b1\u2518\u2510"
                            "\u250c\u2514\u253c\u2500\u251c\u2524\u2534\u252c\u2502\u00b7"))

    def printable(self, ch):
        if self.charsets[")" if self.shifted else "("] == "0":
            ch = self.DEC_GRAPHICS.get(ch, ch)
        if self.wrap_pending and self.autowrap:
            self.x = 0
            self.linefeed()
        self.wrap_pending = False
        self.cells[self.y][self.x] = (ch, self.attr)
        self.last_char = ch
        if self.x == COLS - 1:
            self.wrap_pending = True
        else:
            self.x += 1

    def escape(self, ch):
        if ch == "7":
            self.saved = (self.x, self.y, self.attr)
        elif ch == "8":
            self.x, self.y, self.attr = self.saved
        elif ch == "D":
            self.linefeed()
        elif ch == "E":
            self.x = 0
            self.linefeed()
        elif ch == "M":
            if self.y == self.top:
                self.scroll_down(1)
            elif self.y > 0:
                self.y -= 1
        elif ch == "c":
            self.__init__()
        elif ch not in "=>":
            self._unknown("ESC " + ch)

    def erase(self, r, c0, c1):
        for c in range(c0, c1):
            self.cells[r][c] = self.BLANK

    def csi(self, params, final):
        private = params[:1] in ("?", ">", "=")
        body = (params[1:] if private else params).rstrip(" !\"#$%&'()*+,-./")
        try:
            args = [int(p) if p else 0 for p in body.split(";")] if body else []
        except ValueError:
            self._unknown("CSI " + params + final)
            return
        n = args[0] if args and args[0] > 0 else 1
        if final != "m":
            self.wrap_pending = False
        if private:
            if final in "hl":
                on = final == "h"
                for a in args:
                    if a == 7:
                        self.autowrap = on
                    elif a in (1049, 47, 1047):
                        self.cells = [[self.BLANK] * COLS for _ in range(ROWS)]
            return
        if final in "Hf":
            self.y = min(ROWS - 1, max(1, args[0] if args else 1) - 1)
            self.x = min(COLS - 1, max(1, args[1] if len(args) > 1 else 1) - 1)
        elif final == "A":
            self.y = max(0, self.y - n)
        elif final == "B":
            self.y = min(ROWS - 1, self.y + n)
        elif final == "C":
            self.x = min(COLS - 1, self.x + n)
        elif final == "D":
            self.x = max(0, self.x - n)
        elif final in "G`":
            self.x = min(COLS - 1, n - 1)
        elif final == "d":
            self.y = min(ROWS - 1, n - 1)
        elif final == "K":
            mode = args[0] if args else 0
            if mode == 0:
                self.erase(self.y, self.x, COLS)
            elif mode == 1:
                self.erase(self.y, 0, self.x + 1)
            else:
                self.erase(self.y, 0, COLS)
        elif final == "J":
            mode = args[0] if args else 0
            if mode == 0:
                self.erase(self.y, self.x, COLS)
                for r in range(self.y + 1, ROWS):
                    self.erase(r, 0, COLS)
            elif mode == 1:
                for r in range(0, self.y):
                    self.erase(r, 0, COLS)
                self.erase(self.y, 0, self.x + 1)
            elif mode in (2, 3):
                for r in range(ROWS):
                    self.erase(r, 0, COLS)
        elif final == "X":
            self.erase(self.y, self.x, min(COLS, self.x + n))
        elif final == "P":
            row = self.cells[self.y]
            del row[self.x:self.x + n]
            row.extend([self.BLANK] * (COLS - len(row)))
        elif final == "@":
            row = self.cells[self.y]
            for _ in range(n):
                row.insert(self.x, self.BLANK)
            del row[COLS:]
        elif final in "LM":
            if self.top <= self.y <= self.bottom:
                (self.scroll_down if final == "L" else self.scroll_up)(n, self.y)
        elif final == "S":
            self.scroll_up(n)
        elif final == "T":
            self.scroll_down(n)
        elif final == "b":
            for _ in range(n):
                self.printable(self.last_char)
        elif final == "r":
            self.top = (args[0] if args and args[0] else 1) - 1
            self.bottom = (args[1] if len(args) > 1 and args[1] else ROWS) - 1
            self.x = self.y = 0
        elif final == "m":
            for a in args or [0]:
                if a == 0:
                    self.attr = 0
                elif a == 1:
                    self.attr |= self.BOLD
                elif a == 22:
                    self.attr &= ~self.BOLD
                elif a == 7:
                    self.attr |= self.REVERSE
                elif a == 27:
                    self.attr &= ~self.REVERSE
        elif final == "s":
            self.saved = (self.x, self.y, self.attr)
        elif final == "u":
            self.x, self.y, self.attr = self.saved
        elif final not in "thlnq":
            self._unknown("CSI " + params + final)


MOVE_BYTES = 5  # a cursor move along a row, ESC [ n G: what reaching a run costs at the least
CLEAR_BYTES = 3  # ESC [ K: blanks to the end of the row


def changed_cells(before, after):
    """Compares two snapshots (cells, cursor column, cursor row). Returns the cells that
    differ; the runs they form on their rows (gaps shorter than a cursor move joined, as
    rewriting those cells costs no more than moving over them); and a rough floor of the bytes
    the change needs: each run's UTF-8 bytes, blanks up to the row's end as one erase, plus a
    cursor move for each run that does not start where the cursor stands."""
    n = runs = floor = 0
    cells_b, x, y = before
    cells_a = after[0]
    for r, (rb, ra) in enumerate(zip(cells_b, cells_a)):
        changed = [i for i, (cb, ca) in enumerate(zip(rb, ra)) if cb != ca]
        n += len(changed)
        spans = []  # [start, end) of each run
        for i in changed:
            if spans and i - spans[-1][1] < MOVE_BYTES:
                spans[-1][1] = i + 1
            else:
                spans.append([i, i + 1])
        for start, end in spans:
            runs += 1
            if (start, r) != (x, y):
                floor += MOVE_BYTES
            text = [ra[j][0] for j in range(start, end)]
            if all(c[0] == " " for c in ra[end:]):  # the run may end with an erase
                blanks = len(text) - len("".join(text).rstrip(" "))
                if blanks > CLEAR_BYTES:
                    text = text[:len(text) - blanks]
                    floor += CLEAR_BYTES
            floor += sum(len(c.encode("utf-8")) for c in text)
            x, y = end, r
    return n, runs, floor


# --------------------------------------------------------------------------------------------
# The program on a pseudo-terminal.

class Session:
    """One run of veldran on its own 80x25 pseudo-terminal, with the emulated screen."""

    def __init__(self, binary, term, args=()):
        self.emu = Emulator()
        self.total_bytes = 0
        self.last_byte_at = None
        self.pending = []
        self.closed = False
        self.status = None
        env = dict(os.environ, TERM=term, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("ESCDELAY", None)
        self.spawned_at = time.perf_counter()
        pid, fd = pty.fork()
        if pid == 0:  # the child: size the terminal, then become veldran
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
                os.execve(binary, [binary] + list(args), env)
            finally:
                os._exit(127)
        self.pid, self.fd = pid, fd

    def read_some(self, timeout):
        """Reads what arrives within the timeout, raw: the bytes wait in `pending` until
        flush() hands them to the emulator, so that the time of each read is not delayed by
        the emulation of the one before. The number of bytes read (0 on a timeout)."""
        if self.closed:
            return 0
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return 0
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # EIO: the program has closed the terminal
            data = b""
        if not data:
            self.closed = True
            return 0
        self.last_byte_at = time.perf_counter()
        self.total_bytes += len(data)
        self.pending.append(data)
        return len(data)

    def flush(self):
        for data in self.pending:
            self.emu.feed(data)
        self.pending.clear()

    def wait_for(self, done, quiet, deadline=DEADLINE_S):
        """Reads until no byte has come for `quiet` seconds and done(screen) holds. Returns the
        time of the last byte, or None when the deadline passes first."""
        end = time.perf_counter() + deadline
        while True:
            while self.read_some(quiet) > 0:
                pass
            self.flush()
            if done(self.emu):
                return self.last_byte_at
            if time.perf_counter() > end or self.closed:
                return None
            self.read_some(end - time.perf_counter())

    def key(self, data, done, quiet):
        """Sends keys and waits for the screen they lead to; a Step."""
        before = self.emu.snapshot()
        start_bytes = self.total_bytes
        start_writes = self.write_calls()
        start_cpu = self.cpu_ns()
        sent_at = time.perf_counter()
        os.write(self.fd, data)
        last = self.wait_for(done, quiet)
        if last is None or last < sent_at:
            raise RuntimeError("no expected screen after %r; row 25: %r"
                               % (data, self.emu.row(ROWS - 1)))
        writes, cpu = self.write_calls(), self.cpu_ns()
        if writes is not None and start_writes is not None:
            writes -= start_writes
        cpu_us = None if cpu is None or start_cpu is None else (cpu - start_cpu) / 1000.0
        return Step(data, self.total_bytes - start_bytes, last - sent_at, writes, cpu_us, before,
                    self.emu.snapshot())

    def cpu_ns(self):
        """The CPU time the program has used so far, in ns (None if not known)."""
        try:
            with open("/proc/%d/schedstat" % self.pid) as f:
                return int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            return None

    def write_calls(self):
        """The write system calls the program has made so far (None if not counted)."""
        try:
            with open("/proc/%d/io" % self.pid) as f:
                for line in f:
                    if line.startswith("syscw:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def settle(self, deadline=DEADLINE_S):
        """Waits until the program has stopped running: asleep, and its CPU time the same over
        50 ms. What it still does after its last byte must not count as idle time."""
        end = time.perf_counter() + deadline
        last = self.cpu_ns()
        while time.perf_counter() < end:
            time.sleep(0.05)
            now = self.cpu_ns()
            if now == last and self.state() == "S":
                return
            last = now

    def state(self):
        """The process state from /proc/PID/stat: R running or runnable, S asleep, ..."""
        with open("/proc/%d/stat" % self.pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            rest = f.read().rsplit(")", 1)[1].split()
        return int(rest[11]) + int(rest[12])  # utime + stime

    def vm_hwm_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def quit(self, quiet):
        """Quits through the confirmation and collects the exit status."""
        self.key(b"q", prompt_for(QUIT_PROMPT), quiet)
        os.write(self.fd, b"y")
        end = time.perf_counter() + DEADLINE_S
        while not self.closed and time.perf_counter() < end:
            self.read_some(0.1)
        self.flush()
        self.finish()

    def kill(self):
        """Ends a run that a failure left going."""
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.finish()

    def finish(self):
        for _ in range(int(DEADLINE_S / 0.02)):
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
                break
            time.sleep(0.02)
        else:
            os.kill(self.pid, signal.SIGKILL)
            self.status = os.waitpid(self.pid, 0)[1]
        os.close(self.fd)


def prompt_shown(emu):
    return emu.row(ROWS - 1).rstrip().endswith(PROMPT_END)


def first_screen(emu):
    return prompt_shown(emu) and "AUDIO FREQUENCY PADS" in emu.row(0)


def table_shown(emu):
    return (emu.row(18).startswith("[STD]") and emu.row(21).startswith("R3 =")
            and prompt_shown(emu))


def table_for(loss):
    """The table shown after a loss entry: the LOSS field holds the new value."""
    field = "%6.2f" % float(loss)
    return lambda emu: table_shown(emu) and emu.row(11)[51:57] == field


def prompt_for(word):
    return lambda emu: word in emu.row(ROWS - 1)


def echoed(text):
    return lambda emu: emu.row(ROWS - 1).rstrip().endswith(text)


def pager_page(n):
    return lambda emu: ("[SCRN# %d of" % n) in emu.row(ROWS - 1)


class Figures:
    """What the terminal runs collect."""

    def add_cpu(self, name, step):
        if step.cpu_us is not None:
            self.cpu_us.setdefault(name, []).append(step.cpu_us)

    def __init__(self):
        self.startup_ms = []
        self.baseline_ms = []  # /bin/echo on the same kind of pseudo-terminal
        self.first_table_ms = []
        self.update_table_ms = []
        self.vm_hwm_kb = []
        self.updates = {}  # name -> [bytes, writes, changed cells, runs, floor], first run only
        self.steps = {}  # name -> [[keys, bytes, writes, changed cells, runs, floor]]
        self.echo_ms = []  # a typed digit to its echo
        self.cpu_us = {}  # name -> the program's CPU time for each such key, microseconds
        self.idle = {}  # name -> (seconds, ticks, bytes written meanwhile)
        self.exit_codes = []
        self.checks = []  # what looked wrong on the emulated screen
        self.unknown = {}


def entry(s, fig, keys, field_prompt, value, quiet):
    """The start of a numeric entry: the command key, then the digits one by one. Returns the
    steps; the echo times of the digits go into fig."""
    steps = [s.key(keys, prompt_for(field_prompt), quiet)]
    typed = ""
    for ch in value:
        typed += ch
        steps.append(s.key(ch.encode(), echoed(typed), quiet))
        fig.echo_ms.append(steps[-1].secs * 1000.0)
        fig.add_cpu("a digit echoed", steps[-1])
    return steps


def add_update(fig, name, steps):
    """Totals bytes, changed cells, runs and the floor over the steps of one update; the first
    time an update is seen, its steps are kept too."""
    total = [0, 0, 0, 0, 0]  # bytes, writes, cells, runs, floor
    detail = []
    for step in steps:
        n, r, m = changed_cells(step.before, step.after)
        one = [step.nbytes, step.writes, n, r, m]
        detail.append([step.keys] + one)
        total = [None if a is None or b is None else a + b for a, b in zip(total, one)]
    if total[1] is not None and total[1] > MAX_WRITES:
        fig.checks.append("%s: %d write calls (at most %d)" % (name, total[1], MAX_WRITES))
    if name not in fig.updates:
        fig.updates[name] = total
        fig.steps[name] = detail


def spawn_baseline(term, quiet):
    """Spawn to the last byte for a program that only prints a word: what starting any
    program on this pseudo-terminal costs here. None without /bin/echo."""
    if not os.access("/bin/echo", os.X_OK):
        return None
    s = Session("/bin/echo", term, ["ready"])
    last = s.wait_for(lambda emu: emu.row(0).startswith("ready"), quiet)
    while not s.closed:
        s.read_some(1.0)
    s.finish()
    return None if last is None else (last - s.spawned_at) * 1000.0


def startup_once(binary, term, quiet):
    """Spawn to the last byte of the first full screen, ms; the run then quits."""
    s = Session(binary, term)
    try:
        last = s.wait_for(first_screen, quiet)
        if last is None:
            raise RuntimeError("no first screen; row 25: %r" % s.emu.row(ROWS - 1))
        s.quit(quiet)
    except BaseException:
        s.kill()
        raise
    return (last - s.spawned_at) * 1000.0


def print_startup(binaries, term, quiet, nruns):
    """Start-up alone: each program and /bin/echo spawned in turns, nruns times, on the same
    kind of pseudo-terminal; the medians and their ratio to /bin/echo's."""
    times = {b: [] for b in binaries}
    echo = []
    for _ in range(nruns):
        for b in binaries:
            times[b].append(startup_once(b, term, quiet))
        ms = spawn_baseline(term, quiet)
        if ms is not None:
            echo.append(ms)
    rows = [["/bin/echo", "%.2f" % median(echo), "%.2f" % min(echo), "%.2f" % max(echo), "1.00"]]
    for b in binaries:
        rows.append([b, "%.2f" % median(times[b]), "%.2f" % min(times[b]),
                     "%.2f" % max(times[b]), "%.2f" % (median(times[b]) / median(echo))])
    print_table("Start-up in turns (%d runs each; spawn to the first full screen, ms)" % nruns,
                ["program", "median", "min", "max", "x echo"], rows)


def measure_idle(s, fig, label, idle_s):
    """CPU ticks and bytes the program uses while it waits, untouched, for idle_s seconds."""
    s.settle()
    t0, b0 = s.cpu_ticks(), s.total_bytes
    time.sleep(idle_s)
    s.read_some(0)
    s.flush()
    ticks, nbytes = s.cpu_ticks() - t0, s.total_bytes - b0
    fig.idle[label] = (idle_s, ticks, nbytes)
    if ticks or nbytes:
        fig.checks.append("%s: %d CPU ticks and %d bytes in %d s (want none)"
                          % (label, ticks, nbytes, idle_s))


def check_demo_screen(emu, fig):
    """Rows 1 to 24 of the emulated screen against the demonstration screen's copy."""
    try:  # 24 lines, each ending in CR CR LF
        with open(DEMO_SCREEN, "rb") as f:
            want = [line.decode("cp437").rstrip(" ") for line in f.read().split(b"\r\r\n")[:-1]]
    except OSError:
        want = None
    if want is None or len(want) != ROWS - 1:
        if not emu.row(19).startswith("R1 =     300.0"):  # without the copy: one row
            fig.checks.append("table row 20 reads %r" % emu.row(19).rstrip())
        return
    for r, text in enumerate(want):
        got = emu.row(r).rstrip(" ")
        if got != text:
            fig.checks.append("demonstration screen, row %d reads %r, not %r" % (r + 1, got, text))


def one_run(binary, term, fig, quiet, idle_s, repeats):
    s = Session(binary, term)
    try:
        blank = s.emu.snapshot()
        last = s.wait_for(first_screen, quiet)
        if last is None:
            raise RuntimeError("no first screen; row 25: %r" % s.emu.row(ROWS - 1))
        fig.startup_ms.append((last - s.spawned_at) * 1000.0)
        add_update(fig, "start-up, the first full screen",
                   [Step(b"", s.total_bytes, 0.0, s.write_calls(), None, blank, s.emu.snapshot())])

        # The demo case: 600 ohms in and out, 10 dB.
        steps = entry(s, fig, b"i", "INPUT IMPEDANCE", "600", quiet)
        steps.append(s.key(b"\r", prompt_shown, quiet))
        add_update(fig, "Z(in) entry  i 600 Enter", steps)
        steps = entry(s, fig, b"o", "OUTPUT IMPEDANCE", "600", quiet)
        steps.append(s.key(b"\r", prompt_shown, quiet))
        steps = entry(s, fig, b"l", "LOSS/ATTENUATION", "10", quiet)
        enter = s.key(b"\r", table_for("10"), quiet)
        fig.first_table_ms.append(enter.secs * 1000.0)
        fig.add_cpu("Enter, first table", enter)
        add_update(fig, "loss entry, first table  l 10 Enter", steps + [enter])
        check_demo_screen(s.emu, fig)

        # The loss again and again: every table value changes.
        for i in range(repeats):
            value = "20" if i % 2 == 0 else "10"
            steps = entry(s, fig, b"l", "LOSS/ATTENUATION", value, quiet)
            enter = s.key(b"\r", table_for(value), quiet)
            fig.update_table_ms.append(enter.secs * 1000.0)
            fig.add_cpu("Enter, new table", enter)
            add_update(fig, "loss re-entry, new table  l 20 Enter", steps + [enter])

        if idle_s:
            measure_idle(s, fig, "idle at the prompt", idle_s)

        # The viewer: open it, one page on, back to the main screen.
        main_screen = s.emu.snapshot()
        step = s.key(b"?", pager_page(1), quiet)
        add_update(fig, "viewer: open, page 1  ?", [step])
        if "SCRN# 1 of 7" not in s.emu.row(ROWS - 1):
            fig.checks.append("viewer footer reads %r" % s.emu.row(ROWS - 1).rstrip())
        if idle_s:
            measure_idle(s, fig, "idle in the viewer", idle_s)
        step = s.key(b"\r", pager_page(2), quiet)
        add_update(fig, "viewer: next page  Enter", [step])
        step = s.key(b"\x1b", table_shown, quiet)
        add_update(fig, "viewer: close  Esc", [step])
        if step.after[0] != main_screen[0]:
            fig.checks.append("the main screen after the viewer differs from the one before")

        fig.vm_hwm_kb.append(s.vm_hwm_kb())
        s.quit(quiet)
        fig.exit_codes.append(os.waitstatus_to_exitcode(s.status))
        for k, v in s.emu.unknown.items():
            fig.unknown[k] = fig.unknown.get(k, 0) + v
    except BaseException:
        s.kill()
        raise


# --------------------------------------------------------------------------------------------
# The engine, through veldran_bench.

def engine_figures(bench, quick):
    args = [bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % (3 if quick else 5),
            "--benchmark_report_aggregates_only=true",
            "--benchmark_enable_random_interleaving=true",  # a change of load hits all alike
            "--benchmark_min_time=%s" % ("0.05" if quick else "0.3"),
            "--benchmark_min_warmup_time=%s" % ("0.05" if quick else "0.2"),  # the clock settles
            "--benchmark_filter=BM_(PadDesign|Formulas|RoundRows|Std|DecideDesign|"
            "ArithmeticFloor|Exp|Log|PowTen)$"]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            medians[b["run_name"]] = b["cpu_time"] * scale
    return medians


def median(values):
    return statistics.median(values) if values else float("nan")


def print_table(title, header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    print(title)
    line = "  ".join("-" * w for w in widths)
    print(line)
    print("  ".join(str(h).ljust(w) if i == 0 else str(h).rjust(w)
                    for i, (h, w) in enumerate(zip(header, widths))))
    print(line)
    for r in rows:
        print("  ".join(str(c).ljust(w) if i == 0 else str(c).rjust(w)
                        for i, (c, w) in enumerate(zip(r, widths))))
    print()


def print_engine(bench, quick):
    m = engine_figures(bench, quick)
    floor = m.get("BM_ArithmeticFloor", float("nan"))

    def row(label, name, per_design=True):
        v = m.get(name, float("nan"))
        return [label, "%.1f" % v, "%.1f x" % (v / floor) if per_design else "-"]

    print_table("Pad engine (median ns of cpu time; floor = %.1f ns)" % floor,
                ["what", "ns", "/ floor"], [
                    row("one design: min_pad_loss + exact_pads + 18 std", "BM_PadDesign"),
                    row("  formulas only: min_pad_loss + exact_pads", "BM_Formulas"),
                    row("  rounding only: round_row 1 to 3 (18 std)", "BM_RoundRows"),
                    row("arithmetic floor: 1 exp, 1 log, 10 sqrt, 14 div", "BM_ArithmeticFloor"),
                    row("std, one call", "BM_Std", False),
                    row("  std::pow(10.0, i), one call", "BM_PowTen", False),
                    row("  exp, one call", "BM_Exp", False),
                    row("  log, one call", "BM_Log", False),
                    row("decide_design: minimum, exact values, width check", "BM_DecideDesign"),
                ])


def print_terminal(fig, nruns, steps):
    def spread(values, fmt="%.2f"):
        return [fmt % f(values) for f in (median, min, max)]

    print_table("Terminal (%d runs; medians, with min and max)" % nruns,
                ["what", "median", "min", "max"], [
                    ["start-up: spawn to the first full screen, ms"] + spread(fig.startup_ms),
                    ["  for comparison: spawn of /bin/echo to its output, ms"]
                    + spread(fig.baseline_ms),
                    ["key to screen: Enter to the last byte of the first table, ms"]
                    + spread(fig.first_table_ms),
                    ["key to screen: Enter to the last byte of a new table, ms"]
                    + spread(fig.update_table_ms),
                    ["key to screen: a digit typed to its echo, ms"] + spread(fig.echo_ms),
                ] + [["program CPU time: %s, us" % name] + spread(values, "%.0f")
                     for name, values in fig.cpu_us.items()] + [
                    ["peak memory VmHWM before quitting, kB"] + spread(fig.vm_hwm_kb, "%d"),
                ])

    def ratios(nbytes, cells, floor):
        return ["%.2f" % (nbytes / cells) if cells else "-",
                "%.2f" % (nbytes / floor) if floor else "-"]

    def shown(v):
        return "-" if v is None else v

    rows = []
    for name, (nbytes, writes, cells, runs, floor) in fig.updates.items():
        rows.append([name, nbytes, shown(writes), cells, runs, floor]
                    + ratios(nbytes, cells, floor))
        if steps:
            for keys, nb, w, n, r, m in fig.steps[name]:
                if not keys:
                    continue
                rows.append(["    key %r" % keys.decode(), nb, shown(w), n, r, m]
                            + ratios(nb, n, m))
    print_table("Bytes written per update, from the key to the prompt again (first run)",
                ["update", "bytes", "writes", "cells", "runs", "floor", "bytes/cell",
                 "bytes/floor"], rows)
    print("  writes: write system calls the program made for it (/proc/PID/io)\n"
          "  cells: cells that changed, summed over the keys of the update (emulated screen)\n"
          "  runs: stretches of changed cells on a row (gaps under %d cells joined)\n"
          "  floor: UTF-8 bytes of the runs, %d for an erase to the row's end, %d for each"
          " cursor move\n  (attribute changes not counted)\n"
          % (MOVE_BYTES, CLEAR_BYTES, MOVE_BYTES))

    rows = [[name, "%d s" % secs, ticks, nbytes]
            for name, (secs, ticks, nbytes) in fig.idle.items()]
    print_table("CPU while idle (ticks of 1/%d s, utime + stime; bytes written meanwhile)"
                % os.sysconf("SC_CLK_TCK"), ["state", "time", "ticks", "bytes"], rows)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build_dir", nargs="?", default="build")
    ap.add_argument("--quick", action="store_true", help="a short run, for smoke checks")
    ap.add_argument("--term", default="xterm-256color", help="TERM for the program")
    ap.add_argument("--steps", action="store_true", help="bytes and cells of every key too")
    ap.add_argument("--startup", type=int, metavar="N",
                    help="start-up alone: N spawns of veldran, in turns with /bin/echo")
    ap.add_argument("--against", metavar="OTHER_BUILD", action="append", default=[],
                    help="with --startup: that build's veldran in the same turns (repeatable)")
    opts = ap.parse_args()

    quiet = 0.08 if opts.quick else 0.15  # seconds without output that end an update
    idle_s = 2 if opts.quick else 10
    nruns = 3 if opts.quick else 5
    repeats = 1 if opts.quick else 4  # loss re-entries in each run
    binary = os.path.join(opts.build_dir, "veldran")
    bench = os.path.join(opts.build_dir, "bench", "veldran_bench")
    if not os.access(binary, os.X_OK):
        sys.exit("figures: no %s; build it first" % binary)
    if opts.startup:
        binaries = [binary] + [os.path.join(b, "veldran") for b in opts.against]
        try:
            print_startup(binaries, opts.term, quiet, opts.startup)
        except (RuntimeError, OSError) as e:
            sys.exit("figures: FAILED: %s" % e)
        return

    print("veldran figures (%s run, TERM=%s)\n" % ("quick" if opts.quick else "full", opts.term))
    if os.access(bench, os.X_OK):
        print_engine(bench, opts.quick)
    else:
        print("Pad engine: no %s (configure with Google Benchmark installed)\n" % bench)

    fig = Figures()
    try:
        for i in range(nruns):
            one_run(binary, opts.term, fig, quiet, idle_s if i == 0 else 0, repeats)
            ms = spawn_baseline(opts.term, quiet)
            if ms is not None:
                fig.baseline_ms.append(ms)
    except (RuntimeError, OSError) as e:
        sys.exit("figures: FAILED: run %d of %d: %s" % (i + 1, nruns, e))
    print_terminal(fig, nruns, opts.steps)

    failed = False
    if any(c != 0 for c in fig.exit_codes):
        print("exit codes after q, y: %s" % fig.exit_codes)
        failed = True
    else:
        print("every run quit cleanly (q, y; exit code 0)")
    for c in fig.checks:
        print("check failed: " + c)
        failed = True
    if fig.unknown:
        print("sequences the emulator did not follow (cell counts may be off): %s"
              % ", ".join("%r x%d" % kv for kv in sorted(fig.unknown.items())))
    if failed:
        sys.exit("figures: FAILED (see above)")


if __name__ == "__main__":
    main()
