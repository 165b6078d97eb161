#!/usr/bin/env python3
"""padcalc's tolerance spread of the bridged pads side by side: one batch of designs between
equal impedances run with `--tolerance 1 --pad BH` and the same batch with `--pad BT`, in
turns in one run, and the bridged-H spread's time per design over the bridged-T one's.

Builds nothing: give it a build directory (default "build") that holds padcalc; with
--against, other builds' padcalc run in the same turns (the build before a change, say), each
one's times printed beside the first one's. Python's standard library only.

    python3 bench/padcalc_spread.py [--rows N] [--repeat N] [--tolerance PCT]
                                    [--against OTHER_DIR ...] [BUILD_DIR]

Each batch is run --repeat times and the fastest counts (the slowest printed beside it): on a
shared machine the same run can take half as long again when other work lands on its core.
Both write their csv to /dev/null. It exits non-zero when the first build's bridged-H spread
takes more than TARGET_RATIO times the bridged-T one.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from padcalc_batch import equal_designs, run_measured, write_designs  # noqa: E402

TARGET_RATIO = 8.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--rows", type=int, default=2000, help="designs in the batch")
    parser.add_argument("--repeat", type=int, default=3, help="runs of each batch")
    parser.add_argument("--tolerance", default="1", help="--tolerance of both batches")
    parser.add_argument("--against", action="append", default=[], metavar="DIR",
                        help="another build's padcalc, run in turns with this one's")
    opts = parser.parse_args()
    padcalcs = [os.path.join(d, "padcalc") for d in [opts.build] + opts.against]
    for padcalc in padcalcs:
        if not os.access(padcalc, os.X_OK):
            sys.exit(f"no padcalc at {padcalc}")
    pads = ["BT", "BH"]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "equal.csv")
        write_designs(path, equal_designs(opts.rows, 25))
        walls = {(k, pad): [] for k in range(len(padcalcs)) for pad in pads}
        for _ in range(opts.repeat):
            for k, padcalc in enumerate(padcalcs):
                for pad in pads:
                    args = [padcalc, "--batch", path, "--format", "csv", "--tolerance",
                            opts.tolerance, "--pad", pad]
                    walls[(k, pad)].append(run_measured(args, open(os.devnull, "w"))[0])
    print(f"{opts.rows} designs between equal impedances, --tolerance {opts.tolerance}, csv; "
          f"ms per design, the fastest of {opts.repeat} (the slowest)")
    ratios = []
    for k, padcalc in enumerate(padcalcs):
        ms = {pad: 1000.0 * min(walls[(k, pad)]) / opts.rows for pad in pads}
        slow = {pad: 1000.0 * max(walls[(k, pad)]) / opts.rows for pad in pads}
        ratios.append(ms["BH"] / ms["BT"])
        print(f"  BT {ms['BT']:8.4f} ({slow['BT']:.4f})  BH {ms['BH']:8.4f} ({slow['BH']:.4f})"
              f"  BH/BT {ratios[-1]:6.2f}  {padcalc}")
        if k > 0:
            first_bt = min(walls[(0, "BT")])
            first_bh = min(walls[(0, "BH")])
            print(f"      its times over the first build's: BT {min(walls[(k, 'BT')]) / first_bt:.2f},"
                  f" BH {min(walls[(k, 'BH')]) / first_bh:.2f}")
    if ratios[0] > TARGET_RATIO:
        print(f"the bridged-H spread takes {ratios[0]:.1f} times the bridged-T one "
              f"(target at most {TARGET_RATIO:g})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
