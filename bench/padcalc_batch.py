#!/usr/bin/env python3
"""padcalc's batch throughput: random designs run as one batch (csv output of all six pads),
next to the same kind of designs run one process each; and the batch's peak memory. Beside
them, designs between equal impedances as one batch (all eight pads, the bridged ones too),
and the six pads' batch as json.

Builds nothing: give it a build directory (default "build") that already holds padcalc.
Python's standard library only; Linux (peak memory from /proc/PID/status).

    python3 bench/padcalc_batch.py [--quick] [--rows N] [--single N] [--repeat N] [BUILD_DIR]
    python3 bench/padcalc_batch.py --against OTHER_DIR [--against ...] [--args "..."] [BUILD_DIR]

With --against, it measures nothing else: the batches of BUILD_DIR's padcalc and each other
one (a build with a fast path taken out, say) run in turns, as many rounds as --repeat, and
each one's rate is printed with its ratio to the first; --args adds options to every batch
("--rounding veldran --pick nearest", say).

Each measurement is taken --repeat times and the fastest counts, as benchmarks usually do: on
a shared machine the same run can take half as long again when other work lands on its core.
The slowest is printed beside it. Both sides write their csv to /dev/null, so that they are
compared on the same sink; the batch is run once more into a file, whose rate is printed too
and whose rows are checked.
"""

import argparse
import math
import os
import random
import subprocess
import sys
import tempfile
import time

TARGET_DESIGNS_PER_S = 100_000
TARGET_SPEEDUP = 300
TARGET_PEAK_MB = 50
TARGET_EQUAL_SHARE = 0.75  # of the six pads' batch rate, for designs between equal impedances
TARGET_JSON_SHARE = 0.75  # of the six pads' csv rate, for the same batch as json


def min_pad_loss_db(z_in, z_out):
    """The minimum loss of a pad matched at both ends, power terms."""
    ratio = z_in / z_out
    return 20.0 * math.log10(math.sqrt(ratio) + math.sqrt(ratio - 1.0))


def random_designs(count, seed):
    """Designs padcalc accepts: Z(in) >= Z(out), a loss from 0.5 to 60 dB well above the
    minimum, rounded to what a script would write."""
    rng = random.Random(seed)
    rows = []
    while len(rows) < count:
        z_out = round(10 ** rng.uniform(0.0, 4.0), 1)
        z_in = round(min(10000.0, z_out * 10 ** rng.uniform(0.0, 1.0)), 1)
        z_out = max(z_out, 1.0)
        if z_in < z_out:
            continue
        low = max(0.5, min_pad_loss_db(z_in, z_out) + 0.5)
        if low > 59.0:
            continue
        rows.append((z_in, z_out, round(rng.uniform(low, 60.0), 2)))
    return rows


def equal_designs(count, seed):
    """Designs between equal impedances, as 50, 75 and 600 ohm lines have them: the minimum
    pad loss is 0, so the loss runs from 0.5 to 60 dB."""
    rng = random.Random(seed)
    rows = []
    for _ in range(count):
        z = max(round(10 ** rng.uniform(0.0, 4.0), 1), 1.0)
        rows.append((z, z, round(rng.uniform(0.5, 60.0), 2)))
    return rows


def write_designs(path, designs):
    with open(path, "w") as f:
        f.write("zin,zout,loss\n")
        f.writelines(f"{z_in},{z_out},{loss}\n" for z_in, z_out, loss in designs)


def peak_kb(pid):
    """VmHWM of a running process, in kB (None once it has gone). wait4's ru_maxrss would
    count the memory of the Python process that forked it, before the exec."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def run_measured(args, stdout, watch_memory=False):
    """Runs a command; returns (wall seconds, CPU seconds, peak kB or 0)."""
    start = time.perf_counter()
    proc = subprocess.Popen(args, stdout=stdout, stderr=subprocess.PIPE)
    peak = 0
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG if watch_memory else 0)
        if pid != 0:
            break
        peak = max(peak, peak_kb(proc.pid) or 0)
        time.sleep(0.02)
    wall = time.perf_counter() - start
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{' '.join(args)} failed with status {proc.returncode}: {err[:500]}")
    return wall, usage.ru_utime + usage.ru_stime, peak


def compare_builds(padcalcs, opts):
    """The six pads' csv and json batches and the one between equal impedances, each run by
    every padcalc in turns; the fastest of the rounds counts."""
    extra = opts.args.split()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "designs.csv")
        write_designs(path, random_designs(opts.rows, 12))
        equal_path = os.path.join(tmp, "equal.csv")
        write_designs(equal_path, equal_designs(opts.rows, 13))
        batches = [("six pads, csv", path, "csv"), ("six pads, json", path, "json"),
                   ("equal impedances, csv", equal_path, "csv")]
        for name, designs, form in batches:
            walls = [[] for _ in padcalcs]
            for _ in range(opts.repeat):
                for k, padcalc in enumerate(padcalcs):
                    args = [padcalc, "--batch", designs, "--format", form] + extra
                    walls[k].append(run_measured(args, subprocess.DEVNULL)[0])
            first = min(walls[0])
            shown = f"{opts.rows} designs" + (f", {opts.args}" if extra else "")
            print(f"{name} ({shown}): the rate, and its share of the first one's")
            for padcalc, runs in zip(padcalcs, walls):
                print(f"  {opts.rows / min(runs):12,.0f} designs/s  {first / min(runs):.2f}  "
                      f"{padcalc}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rows", type=int, default=1_000_000, help="designs in the batch")
    parser.add_argument("--single", type=int, default=500, help="designs run one process each")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each measurement")
    parser.add_argument("--quick", action="store_true", help="100,000 rows and 200 processes")
    parser.add_argument("--against", action="append", default=[], metavar="DIR",
                        help="another build's padcalc, run in turns with this one's")
    parser.add_argument("--args", default="", help="options added to every batch (--against)")
    opts = parser.parse_args()
    if opts.quick:
        opts.rows, opts.single = 100_000, 200
    padcalc = os.path.join(opts.build, "padcalc")
    if not os.access(padcalc, os.X_OK):
        sys.exit(f"no padcalc in {opts.build}")

    if opts.against:
        others = [os.path.join(d, "padcalc") for d in opts.against]
        for other in others:
            if not os.access(other, os.X_OK):
                sys.exit(f"no padcalc at {other}")
        return compare_builds([padcalc] + others, opts)

    designs = random_designs(opts.rows, 12)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "designs.csv")
        write_designs(path, designs)
        equal_path = os.path.join(tmp, "equal.csv")
        write_designs(equal_path, equal_designs(opts.rows, 13))
        out_path = os.path.join(tmp, "out.csv")
        batch = [padcalc, "--batch", path, "--format", "csv"]
        # The batch writes where the one-process runs below write, to /dev/null: the same sink
        # on both sides, and the figure is padcalc's own work, not the file system's.
        runs = [run_measured(batch, subprocess.DEVNULL, watch_memory=True)
                for _ in range(opts.repeat)]
        wall, cpu, peak_kb = min(runs)
        slowest_wall = max(run[0] for run in runs)
        peak_kb = max(run[2] for run in runs)
        # Between equal impedances, in turns with the six pads' batch so that both meet the
        # same load of the machine.
        # The same batch as json, in turns with it likewise.
        equal_batch = [padcalc, "--batch", equal_path, "--format", "csv"]
        json_batch = [padcalc, "--batch", path, "--format", "json"]
        equal_runs, json_runs = [], []
        for _ in range(opts.repeat):
            equal_runs.append(run_measured(equal_batch, subprocess.DEVNULL)[0])
            runs.append(run_measured(batch, subprocess.DEVNULL))
            json_runs.append(run_measured(json_batch, subprocess.DEVNULL)[0])
            runs.append(run_measured(batch, subprocess.DEVNULL))
        wall = min(run[0] for run in runs)
        equal_wall = min(equal_runs)
        json_wall = min(json_runs)
        # Once more into a file, as a script would keep it: its rate, and its rows checked.
        with open(out_path, "wb") as out:
            file_wall = run_measured(batch, out)[0]
        out_bytes = os.path.getsize(out_path)
        # One row per pad: the six, and the two bridged pads between equal impedances.
        with open(out_path, "rb") as f:
            next(f)
            lines = {row.split(b",", 1)[0] for row in f}

    if len(lines) != len(designs):
        sys.exit(f"the batch wrote rows for {len(lines)} of {len(designs)} designs")
    batch_rate = len(designs) / wall

    rounds = []
    for _ in range(opts.repeat):
        start = time.perf_counter()
        for z_in, z_out, loss in designs[: opts.single]:
            run_measured([padcalc, "--zin", str(z_in), "--zout", str(z_out), "--loss", str(loss),
                          "--format", "csv"], subprocess.DEVNULL)
        rounds.append(time.perf_counter() - start)
    single_rate = opts.single / min(rounds)
    speedup = batch_rate / single_rate

    print(f"batch: {len(designs)} designs, csv of all six pads, {out_bytes / 1e6:.1f} MB out "
          f"to /dev/null; fastest of {opts.repeat} runs")
    print(f"  {batch_rate:,.0f} designs/s wall ({len(designs) / cpu:,.0f} per CPU second), "
          f"target >= {TARGET_DESIGNS_PER_S:,}; slowest run {len(designs) / slowest_wall:,.0f}")
    print(f"  into a file instead: {len(designs) / file_wall:,.0f} designs/s (one run)")
    print(f"  peak memory {peak_kb / 1024:.1f} MB, target < {TARGET_PEAK_MB} MB")
    equal_rate = opts.rows / equal_wall
    equal_share = equal_rate / batch_rate
    print(f"between equal impedances: {opts.rows} designs, csv of all eight pads; "
          f"{equal_rate:,.0f} designs/s, {equal_share:.2f} of the six pads' rate, "
          f"target >= {TARGET_EQUAL_SHARE}")
    json_share = wall / json_wall
    print(f"json: the same {len(designs)} designs, all six pads; "
          f"{len(designs) / json_wall:,.0f} designs/s, {json_share:.2f} of the csv rate, "
          f"target >= {TARGET_JSON_SHARE}")
    print(f"one process each: {opts.single} designs, {single_rate:,.0f} designs/s "
          f"(fastest of {opts.repeat} rounds; slowest {opts.single / max(rounds):,.0f})")
    print(f"  batch / one process each: {speedup:,.0f}x, target >= {TARGET_SPEEDUP}x")
    missed = []
    if batch_rate < TARGET_DESIGNS_PER_S:
        missed.append("throughput")
    if speedup < TARGET_SPEEDUP:
        missed.append("speed-up")
    if peak_kb / 1024 >= TARGET_PEAK_MB:
        missed.append("memory")
    if equal_share < TARGET_EQUAL_SHARE:
        missed.append("equal impedances")
    if json_share < TARGET_JSON_SHARE:
        missed.append("json")
    if missed:
        print("below target: " + ", ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
