#!/usr/bin/env python3
"""padcalc's output compared between two builds: a fixed list of invocations (every format,
type, series, rounding, pick, level, tolerance, combination, sweep, batch, Touchstone file
and stepped kind) run with each padcalc, and every difference in standard output, standard
error, exit status and the files a run leaves in its folder reported.

Python's standard library only. Each run gets a fresh folder of its own (the batch files are
written there first, the same for both sides), and both programs are started as "padcalc",
so that their messages can be compared as they stand.

    python3 bench/compare_outputs.py OLD_PADCALC NEW_PADCALC [--only SUBSTRING] [--list]
                                     [--expect NAME ...] [--context N]

The exit status is 0 when every run gives the same bytes (runs named by --expect may differ,
and are reported as expected when they do), 1 when some other run differs, 2 on a usage
error.
"""

import argparse
import difflib
import os
import random
import subprocess
import sys
import tempfile


def batch_rows(seed, count, equal=False):
    """Designs of every kind a batch may hold: some with a type, series or level column,
    some that fail (the loss not above the minimum), a blank and a comment line."""
    rng = random.Random(seed)
    lines = ["zin,zout,loss,type,series,level"]
    types = ["", "power", "voltage", "current", "volt-current"]
    series = ["", "E6", "E12", "E24", "E48", "E96", "E192"]
    for i in range(count):
        z_out = round(10 ** rng.uniform(0.0, 4.0), 1)
        z_out = max(z_out, 1.0)
        z_in = z_out if equal else round(min(10000.0, z_out * 10 ** rng.uniform(0.0, 1.0)), 1)
        loss = round(rng.uniform(0.5, 60.0), 2)
        level = "" if rng.random() < 0.5 else str(round(rng.uniform(-20.0, 20.0), 1))
        lines.append(f"{z_in},{z_out},{loss},{rng.choice(types)},{rng.choice(series)},{level}")
        if i == count // 2:
            lines.append("")
            lines.append("# a comment")
    return "\n".join(lines) + "\n"


FILES = {
    "mixed.csv": batch_rows(1, 40),
    "equal.csv": batch_rows(2, 30, equal=True),
    "plain.csv": "zin,zout,loss\n600,150,20\n600,150,10\n600,600,6\n75,50,12\n",
    "bad.csv": "zin,zout,loss\n600,150,x\n600,700,20\n,,\n600,150,20,7\n",
    "drawer.csv": "ohms,count,rating_w,tolerance_pct\n" + "".join(
        f"{v},{2 if v > 2000 else 4},{0.25 if v <= 680 else 0.6},1\n"
        for v in [10, 15, 22, 33, 47, 68, 100, 150, 220, 330, 470, 680, 1000, 1500, 2200,
                  3300, 4700, 6800]),
    "few.csv": "ohms,count\n10,1\n47,1\n100,2\n470,1\n1000,1\n",
    "decades.csv": "ohms,count,rating_w,tolerance_pct\n" + "".join(
        f"{v * m},{2 if v * m >= 3300 else 4},{0.25 if v * m <= 680 else 0.6},1\n"
        for m in [10, 100, 1000] for v in [1, 1.5, 2.2, 3.3, 4.7, 6.8]),
    "unknown.csv": "zin,zout,loss,foo\n600,150,20,1\n",
    "noloss.csv": "zin,zout,series\n600,150,E12\n600,600,E96\n",
    "stock.csv": "ohms,count,rating_w,tolerance_pct\n" + "".join(
        f"{v * d:g},{c},0.25,1\n" for d in [1, 10, 100, 1000, 10000]
        for v, c in [(1.0, 4), (1.5, 2), (2.2, 6), (3.3, 3), (4.7, 8), (6.8, 2)]),
    # As a spreadsheet saves them: a UTF-8 byte order mark before the header, lines ended CR LF.
    "bom.csv": "\ufeffOhms,Count,Rating_W\r\n" + "".join(
        f"{v * d:g},{c},0.25\r\n" for d in [1, 10, 100, 1000]
        for v, c in [(1.0, 4), (2.2, 6), (4.7, 8)]),
    "bom-comment.csv": "\ufeff# from the drawer\nohms\n100\n470\n47\n1000\n",
    "bom-bad.csv": "\ufeffohms,count\r\n100,2\r\n47,x\r\n",
    "bom-only.csv": "\ufeff",
    "bom-batch.csv": "\ufeffzin,zout,loss\r\n600,150,20\r\n75,50,10\r\n",
}

DESIGNS = [
    ["--zin", "600", "--zout", "150", "--loss", "20"],
    ["--zin", "600", "--zout", "600", "--loss", "10"],
    ["--zin", "50", "--zout", "50", "--loss", "3"],
    ["--zin", "10000", "--zout", "1", "--loss", "60"],
    ["--zin", "75", "--zout", "50", "--loss", "6"],
    ["--zin", "1", "--zout", "1", "--loss", "0.5"],
]


def cases():
    """(name, arguments, standard input) of every run."""
    out = []

    def add(name, args, stdin=None):
        out.append((name, args, stdin))

    for d, design in enumerate(DESIGNS):
        for fmt in ["text", "csv", "json", "spice", "svg"]:
            add(f"d{d}-{fmt}", design + ["--format", fmt])
        add(f"d{d}-bench", design + ["--format", "spice", "--spice-bench"])
        add(f"d{d}-exact-spice", design + ["--format", "spice", "--values", "exact"])
        add(f"d{d}-exact-svg", design + ["--format", "svg", "--values", "exact"])
        for t in ["voltage", "current", "volt-current"]:
            for fmt in ["text", "csv"]:
                add(f"d{d}-{t}-{fmt}", design + ["--type", t, "--format", fmt])
        for s in ["E6", "E12", "E48", "E96", "E192"]:
            add(f"d{d}-{s}", design + ["--series", s, "--format", "csv"])
        add(f"d{d}-veldran", design + ["--rounding", "veldran"])
        add(f"d{d}-veldran-vc", design + ["--rounding", "veldran", "--type", "volt-current"])
        add(f"d{d}-veldran-best", design + ["--rounding", "veldran", "--pick", "best",
                                            "--format", "csv"])
        add(f"d{d}-nearest", design + ["--pick", "nearest", "--format", "csv"])
        add(f"d{d}-level", design + ["--level", "+4"])
        add(f"d{d}-level-json", design + ["--level", "-10", "--format", "json"])
        add(f"d{d}-tol-text", design + ["--tolerance", "1"])
        add(f"d{d}-tol-csv", design + ["--tolerance", "5", "--format", "csv"])
        add(f"d{d}-tol-json", design + ["--tolerance", "10", "--format", "json"])
        add(f"d{d}-combine", design + ["--combine"])
        add(f"d{d}-combine-csv", design + ["--combine", "--format", "csv"])
        add(f"d{d}-combine-json", design + ["--combine", "--format", "json", "--level", "0"])
        add(f"d{d}-tight", design + ["--loss-tolerance", "0.01", "--z-tolerance", "0.1",
                                     "--format", "csv"])
        add(f"d{d}-all", design + ["--combine", "--tolerance", "2", "--level", "3",
                                   "--series", "E12", "--format", "csv"])
        for pad in ["T", "PI", "L", "H", "O", "U", "BT", "BH"]:
            add(f"d{d}-ts-{pad}", design + ["--pad", pad, "--format", "touchstone",
                                            "--freq", "1e3,1e6,1e9"])
        add(f"d{d}-ts-exact", design + ["--pad", "PI", "--format", "touchstone",
                                        "--values", "exact", "--freq", "10:100:30"])
        add(f"d{d}-pads", design + ["--pad", "T,U,H", "--format", "csv", "--no-header"])
        add(f"d{d}-bridged", design + ["--pad", "BT,BH", "--tolerance", "1"])
    for t in ["voltage", "current", "volt-current"]:
        for fmt in ["text", "csv", "json"]:
            add(f"deep-{t}-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "40", "--type",
                                    t, "--format", fmt, "--level", "10"])
        add(f"deep-{t}-veldran", ["--zin", "75", "--zout", "50", "--loss", "30", "--type", t,
                                  "--rounding", "veldran"])
    # Stock, parts of real size, the one-resistor pads and power ratings.
    for d, design in enumerate(DESIGNS[:3]):
        for fmt in ["text", "csv", "json", "svg", "spice"]:
            add(f"d{d}-stock-{fmt}", design + ["--stock", "drawer.csv", "--format", fmt,
                                               "--level", "10"])
            add(f"d{d}-rparts-{fmt}", design + ["--pad", "RSERIES,RSHUNT", "--format", fmt])
        for fmt in ["text", "csv", "json"]:
            add(f"d{d}-parasitics-{fmt}", design + ["--parasitics", "0.5,0.05", "--freq",
                                                    "1e6,1e8,1e10", "--format", fmt])
            add(f"d{d}-rating-{fmt}", design + ["--level", "30", "--ratings",
                                                "0.125,0.25,0.5,1,2", "--format", fmt])
        add(f"d{d}-parasitics-tol", design + ["--parasitics", "1,0.1", "--freq",
                                              "1e7:1e10:dec3", "--tolerance", "1",
                                              "--level", "0", "--format", "csv"])
        add(f"d{d}-rparts-all", design + ["--pad", "T,RSERIES,RSHUNT", "--level", "0",
                                          "--combine", "--tolerance", "2", "--format", "csv"])
    add("rparts-bridged", ["--zin", "600", "--zout", "600", "--loss", "10", "--pad",
                           "BT,BH,RSERIES,RSHUNT", "--level", "0", "--combine", "--tolerance",
                           "2", "--format", "csv"])
    add("batch-stock", ["--batch", "mixed.csv", "--format", "csv", "--stock", "drawer.csv"])
    add("batch-parasitics", ["--batch", "plain.csv", "--format", "csv", "--parasitics",
                             "0.5,0.05", "--freq", "1e6,1e9"])
    add("batch-rparts", ["--batch", "plain.csv", "--format", "csv", "--pad", "RSERIES,RSHUNT",
                         "--level", "4"])
    # Sweeps.
    add("sweep-loss", ["--zin", "600", "--zout", "600", "--loss", "3,6,10,20", "--pad", "T"])
    add("sweep-handbook", ["--zin", "600", "--zout", "150", "--loss", "12:30:2"])
    add("sweep-csv", ["--zin", "600,300", "--zout", "150:600:150", "--loss", "12,20",
                      "--format", "csv"])
    add("sweep-json", ["--zin", "600", "--zout", "600", "--loss", "1:4:1", "--level",
                       "0,10", "--format", "json"])
    add("sweep-text", ["--zin", "600,50", "--zout", "50", "--loss", "30,40", "--tolerance",
                       "1"])
    add("sweep-zin-low", ["--zin", "100,200", "--zout", "300:400:100", "--loss", "20"])
    add("sweep-max", ["--zin", "1:10000:1", "--zout", "1:10000:1", "--loss", "1:60:1",
                      "--max-designs", "1000"])
    # Batches.
    for fmt in ["text", "csv", "json"]:
        add(f"batch-mixed-{fmt}", ["--batch", "mixed.csv", "--format", fmt])
        add(f"batch-equal-{fmt}", ["--batch", "equal.csv", "--format", fmt])
        add(f"batch-equal-tol-{fmt}", ["--batch", "equal.csv", "--format", fmt,
                                       "--tolerance", "1"])
    add("batch-bt", ["--batch", "equal.csv", "--format", "csv", "--tolerance", "1", "--pad",
                     "BT"])
    add("batch-bh", ["--batch", "equal.csv", "--format", "csv", "--tolerance", "1", "--pad",
                     "BH"])
    for pct in ["0", "0.001", "50"]:
        add(f"batch-bh-tol{pct}", ["--batch", "equal.csv", "--format", "csv", "--tolerance", pct,
                                   "--pad", "BH"])
    add("batch-combine", ["--batch", "mixed.csv", "--format", "csv", "--combine",
                          "--tolerance", "3"])
    add("batch-noheader", ["--batch", "plain.csv", "--format", "csv", "--no-header"])
    add("batch-stdin", ["--batch", "-", "--format", "csv", "--level", "4"],
        FILES["plain.csv"])
    add("batch-bad", ["--batch", "bad.csv"])
    add("batch-bad-max", ["--batch", "bad.csv", "--max-errors", "2"])
    add("batch-missing", ["--batch", "nowhere.csv"])
    add("batch-unknown-column", ["--batch", "unknown.csv"])
    add("batch-no-loss", ["--batch", "noloss.csv"])
    add("batch-loss-option", ["--batch", "noloss.csv", "--loss", "20", "--format", "csv"])
    # Stepped attenuators.
    for kind in ["series", "ladder", "shunt"]:
        base = ["--stepped", kind, "--total", "10000", "--positions", "8", "--step", "4"]
        for fmt in ["text", "csv", "json", "spice", "svg"]:
            add(f"stepped-{kind}-{fmt}", base + ["--format", fmt])
        add(f"stepped-{kind}-mute", base + ["--mute", "--load", "100000"])
        add(f"stepped-{kind}-source", base + ["--source", "600", "--load", "47000",
                                              "--series", "E12", "--format", "csv"])
        add(f"stepped-{kind}-steps", ["--stepped", kind, "--total", "50000", "--steps",
                                      "2,4,6,10,20,40", "--mute"])
        add(f"stepped-{kind}-nearest", base + ["--pick", "nearest", "--format", "json"])
        add(f"stepped-{kind}-tol", base + ["--tolerance", "1", "--load", "20000"])
        add(f"stepped-{kind}-tol-csv", base + ["--tolerance", "5", "--format", "csv"])
        add(f"stepped-{kind}-bench", base + ["--format", "spice", "--spice-bench",
                                             "--position", "3", "--load", "100000"])
    base = ["--stepped", "ladder", "--total", "10000", "--positions", "8", "--step", "4"]
    for fmt in ["text", "csv", "json"]:
        add(f"stepped-combine-{fmt}", base + ["--combine", "--format", fmt])
        add(f"stepped-channels-{fmt}", ["--stepped", "shunt", "--total", "10000",
                                        "--positions", "8", "--step", "4", "--channels", "2",
                                        "--source-volts", "2", "--format", fmt])
        add(f"stepped-match-{fmt}", ["--stepped", "series", "--total", "10000", "--positions",
                                     "8", "--step", "4", "--match", "0.1", "--format", fmt])
        add(f"stepped-min-part-{fmt}", base + ["--min-part", "100", "--format", fmt])
        add(f"stepped-stock-{fmt}", base + ["--stock", "drawer.csv", "--format", fmt])
        add(f"switched-level-{fmt}", ["--stepped", "switched", "--zin", "600", "--sections",
                                      "1,2,4", "--pad", "T", "--level", "10", "--tolerance",
                                      "1", "--format", fmt])
    add("stepped-noheader", base + ["--format", "csv", "--no-header"])
    add("stepped-ladder-low", ["--stepped", "ladder", "--total", "10000", "--positions", "8",
                               "--step", "4", "--load", "100"])
    for pad in ["T", "PI", "BT"]:
        base = ["--stepped", "switched", "--zin", "600", "--sections", "1,2,4,8,16,32",
                "--pad", pad]
        for fmt in ["text", "csv", "json", "spice", "svg"]:
            add(f"switched-{pad}-{fmt}", base + ["--format", fmt])
        add(f"switched-{pad}-tol", base + ["--tolerance", "1"])
        add(f"switched-{pad}-E96", base + ["--series", "E96", "--pick", "nearest",
                                           "--format", "csv"])
        add(f"switched-{pad}-bench", base + ["--format", "spice", "--spice-bench",
                                             "--position", "5"])
    add("switched-unequal", ["--stepped", "switched", "--zin", "600", "--zout", "150",
                             "--sections", "1,2"])
    # Stocks, one-resistor pads, parasitics.
    for fmt in ["text", "csv", "json", "svg"]:
        add(f"stock-{fmt}", ["--zin", "600", "--zout", "600", "--loss", "10", "--stock",
                             "drawer.csv", "--format", fmt, "--level", "10"])
        add(f"stock-few-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "20", "--stock",
                                 "few.csv", "--format", fmt, "--combine"])
    add("ratings-stock", ["--zin", "600", "--zout", "600", "--loss", "10", "--stock",
                          "drawer.csv", "--level", "30", "--format", "json"])
    add("ratings-none", ["--zin", "600", "--zout", "150", "--loss", "20", "--level", "60"])
    add("stock-nearest", ["--zin", "600", "--zout", "600", "--loss", "6", "--stock",
                          "drawer.csv", "--pick", "nearest", "--tolerance", "1"])
    add("stock-bridged", ["--zin", "600", "--zout", "600", "--loss", "10", "--stock",
                          "few.csv", "--pad", "BT,BH", "--format", "csv"])
    add("stock-bridged-tol", ["--zin", "600", "--zout", "600", "--loss", "10", "--stock",
                              "drawer.csv", "--pad", "BT,BH", "--tolerance", "5", "--format",
                              "csv"])
    add("stock-stepped", ["--stepped", "ladder", "--total", "10000", "--positions", "8",
                          "--step", "4", "--stock", "drawer.csv"])
    add("stock-switched", ["--stepped", "switched", "--zin", "600", "--sections", "1,2,4",
                           "--pad", "T", "--stock", "drawer.csv", "--format", "csv"])
    for t in ["power", "voltage", "current", "volt-current"]:
        for fmt in ["text", "csv", "json"]:
            add(f"one-{t}-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "6", "--pad",
                                   "RSERIES,RSHUNT", "--type", t, "--format", fmt,
                                   "--level", "0", "--tolerance", "1", "--combine"])
    add("one-svg", ["--zin", "50", "--zout", "50", "--loss", "3", "--pad", "RSERIES,RSHUNT",
                    "--format", "svg"])
    for fmt in ["text", "csv", "json"]:
        add(f"parasitics-{fmt}", ["--zin", "50", "--zout", "50", "--loss", "10",
                                  "--parasitics", "5,0.5", "--freq", "1e6,1e8,1e9",
                                  "--format", fmt])
    add("parasitics-ts", ["--zin", "75", "--zout", "50", "--loss", "10", "--parasitics",
                          "2,0.2", "--freq", "1e6:1e9:4", "--format", "touchstone", "--pad",
                          "PI"])
    # The parts on hand, parasitics, the one-resistor pads and the stepped options' facets.
    for d, design in enumerate(DESIGNS[:3]):
        add(f"d{d}-stock", design + ["--stock", "stock.csv"])
        add(f"d{d}-stock-csv", design + ["--stock", "stock.csv", "--format", "csv",
                                         "--level", "10"])
        add(f"d{d}-parasitics", design + ["--parasitics", "1.2,0.05", "--freq",
                                          "1e6:1e9:dec2"])
        add(f"d{d}-parasitics-json", design + ["--parasitics", "5,1", "--format", "json",
                                               "--min-return-loss", "15", "--flatness", "1"])
        add(f"d{d}-one-resistor", design + ["--pad", "RSERIES,RSHUNT,T", "--format", "csv"])
    add("batch-stock", ["--batch", "plain.csv", "--stock", "stock.csv", "--format", "csv"])
    add("batch-one-resistor", ["--batch", "plain.csv", "--pad", "RSERIES,RSHUNT",
                               "--format", "json"])
    for kind in ["series", "ladder", "shunt"]:
        base = ["--stepped", kind, "--total", "10000", "--positions", "8", "--step", "4"]
        add(f"stepped-{kind}-min-part", base + ["--min-part", "50"])
        add(f"stepped-{kind}-channels", base + ["--channels", "2", "--format", "csv"])
        add(f"stepped-{kind}-volts", base + ["--source-volts", "2", "--format", "json"])
        add(f"stepped-{kind}-combine", base + ["--combine", "--series", "E12"])
        add(f"stepped-{kind}-match", base + ["--match", "0.1", "--channels", "2"])
        add(f"stepped-{kind}-stock", base + ["--stock", "stock.csv"])
        add(f"stepped-{kind}-pairs-spice", base + ["--combine", "--series", "E6", "--mute",
                                                   "--format", "spice", "--position", "3"])
        add(f"stepped-{kind}-pairs-svg", base + ["--combine", "--series", "E6", "--mute",
                                                 "--load", "47000", "--format", "svg"])
        add(f"stepped-{kind}-exact-spice", base + ["--values", "exact", "--format", "spice",
                                                   "--position", "5", "--load", "20000"])
        add(f"stepped-{kind}-mute-spice", base + ["--mute", "--format", "spice", "--position",
                                                  "9", "--source", "600"])
        add(f"stepped-{kind}-deep", ["--stepped", kind, "--total", "10000", "--positions",
                                     "30", "--step", "4", "--min-part", "100"])
        add(f"stepped-{kind}-deep-json", ["--stepped", kind, "--total", "1000", "--positions",
                                          "12", "--step", "0.05", "--min-part", "100",
                                          "--format", "json"])
        add(f"stepped-{kind}-long", ["--stepped", kind, "--total", "20000", "--positions",
                                     "24", "--step", "2.5", "--load", "100000", "--source",
                                     "100", "--format", "csv"])
        add(f"stepped-{kind}-longer", ["--stepped", kind, "--total", "20000", "--positions",
                                       "40", "--step", "1.5", "--series", "E48", "--combine"])
        add(f"stepped-{kind}-all-json", base + ["--combine", "--channels", "2",
                                                "--source-volts", "1", "--tolerance", "1",
                                                "--match", "0.2", "--min-part", "10", "--load", "50000",
                                                "--format", "json"])
    for pad in ["T", "PI", "BT"]:
        add(f"switched-{pad}-level-json", ["--stepped", "switched", "--zin", "600",
                                           "--sections", "0.5,1,2,4,8", "--pad", pad,
                                           "--level", "20", "--format", "json"] +
            ([] if pad == "BT" else ["--tolerance", "2", "--match", "0.3"]))
        add(f"switched-{pad}-stock", ["--stepped", "switched", "--zin", "600", "--sections",
                                      "1,2,4", "--pad", pad, "--stock", "drawer.csv",
                                      "--level", "0", "--format", "csv"])
    add("switched-T-combine", ["--stepped", "switched", "--zin", "600", "--sections",
                               "1,2,4", "--pad", "T", "--combine", "--match", "0.2"])
    # Stocks saved with a byte order mark, and pairs of parts with parasitics.
    for fmt in ["text", "csv", "json"]:
        add(f"stock-bom-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "20", "--stock",
                                 "bom.csv", "--format", fmt, "--level", "0"])
    add("stock-bom-comment", ["--zin", "600", "--zout", "600", "--loss", "10", "--stock",
                              "bom-comment.csv", "--pad", "T,PI"])
    add("stock-bom-bad", ["--zin", "600", "--zout", "150", "--loss", "20", "--stock",
                          "bom-bad.csv"])
    add("stock-bom-only", ["--zin", "600", "--zout", "150", "--loss", "20", "--stock",
                           "bom-only.csv"])
    add("batch-bom", ["--batch", "bom-batch.csv", "--format", "csv"])
    for d, design in enumerate(DESIGNS[:3]):
        for fmt in ["text", "csv", "json"]:
            add(f"d{d}-combine-parasitics-{fmt}", design + ["--combine", "--parasitics",
                                                            "0.5,0.05", "--freq",
                                                            "1e6,1e8,1e10", "--format", fmt])
    for fmt in ["text", "csv", "json"]:
        add(f"combine-parasitics-pads-{fmt}", ["--zin", "600", "--zout", "600", "--loss", "10",
                                               "--pad", "T,PI,L,H,O,U,BT,BH,RSERIES,RSHUNT",
                                               "--combine", "--parasitics", "2,0.2", "--freq",
                                               "1e6:1e9:dec2", "--format", fmt])
        add(f"combine-parasitics-stock-{fmt}", ["--zin", "600", "--zout", "150", "--loss",
                                                "20", "--stock", "few.csv", "--combine",
                                                "--parasitics", "1,0.1", "--freq", "1e7,1e9",
                                                "--format", fmt])
    add("combine-parasitics-all", ["--zin", "75", "--zout", "50", "--loss", "12", "--combine",
                                   "--parasitics", "1,0.1", "--freq", "1e6,1e8", "--level",
                                   "10", "--tolerance", "1", "--format", "csv"])
    add("combine-parasitics-limits", ["--zin", "50", "--zout", "50", "--loss", "20",
                                      "--combine", "--parasitics", "5,0.5", "--freq",
                                      "1e6:1e10:dec1", "--min-return-loss", "25",
                                      "--flatness", "0.2", "--pad", "T,BT"])
    add("batch-combine-parasitics", ["--batch", "plain.csv", "--format", "csv", "--combine",
                                     "--parasitics", "0.5,0.05", "--freq", "1e6,1e9"])
    add("batch-combine-parasitics-json", ["--batch", "plain.csv", "--format", "json",
                                          "--combine", "--parasitics", "0.5,0.05", "--freq",
                                          "1e8"])
    # Pairs of parts at a level: each part of each pair with its power and its rating.
    for d, design in enumerate(DESIGNS):
        add(f"d{d}-combine-level", design + ["--combine", "--level", "10"])
    for fmt in ["text", "csv", "json"]:
        add(f"combine-level-pads-{fmt}", ["--zin", "600", "--zout", "600", "--loss", "10",
                                          "--pad", "T,PI,L,H,O,U,BT,BH,RSERIES,RSHUNT",
                                          "--combine", "--level", "20", "--format", fmt])
        add(f"combine-level-unequal-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "20",
                                             "--pad", "T,PI,L,H,O,U", "--combine", "--level",
                                             "27", "--format", fmt])
        add(f"combine-level-stock-{fmt}", ["--zin", "600", "--zout", "600", "--loss", "10",
                                           "--stock", "drawer.csv", "--combine", "--level",
                                           "27", "--format", fmt])
        add(f"combine-level-few-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "20",
                                         "--stock", "few.csv", "--combine", "--level", "10",
                                         "--format", fmt])
        add(f"combine-level-ratings-{fmt}", ["--zin", "600", "--zout", "150", "--loss", "20",
                                             "--combine", "--level", "33", "--ratings",
                                             "0.125,0.25,0.5,1", "--margin", "1.5",
                                             "--ambient", "90", "--derate-from", "60",
                                             "--derate-to", "150", "--format", fmt])
        add(f"combine-level-parasitics-{fmt}", ["--zin", "75", "--zout", "50", "--loss", "12",
                                                "--combine", "--parasitics", "1,0.1", "--freq",
                                                "1e6,1e8", "--level", "10", "--format", fmt])
    add("combine-level-none", ["--zin", "600", "--zout", "150", "--loss", "20", "--combine",
                               "--level", "60"])
    add("combine-level-hot", ["--zin", "50", "--zout", "50", "--loss", "6", "--combine",
                              "--level", "20", "--ambient", "160", "--format", "json"])
    add("batch-combine-level-csv", ["--batch", "mixed.csv", "--format", "csv", "--combine"])
    add("batch-combine-level-json", ["--batch", "equal.csv", "--format", "json", "--combine",
                                     "--level", "5", "--pad", "T,BT,BH"])
    add("batch-combine-level-bridged", ["--batch", "equal.csv", "--format", "csv", "--combine",
                                        "--level", "5", "--pad", "BH"])
    add("sweep-combine-level-csv", ["--zin", "600", "--zout", "600,150", "--loss", "12,20",
                                    "--level", "0,10", "--combine", "--format", "csv"])
    add("sweep-combine-level-json", ["--zin", "600", "--zout", "600", "--loss", "3,10",
                                     "--level", "0,10", "--combine", "--format", "json"])
    add("stepped-stray", ["--zin", "600", "--zout", "150", "--loss", "20", "--total", "10"])
    # Errors and plain requests.
    add("none", [])
    add("help", ["--help"])
    add("version", ["-V"])
    add("below-min", ["--zin", "600", "--zout", "150", "--loss", "10"])
    add("zin-low", ["--zin", "100", "--zout", "150", "--loss", "20"])
    add("bridged-unequal", ["--zin", "600", "--zout", "150", "--loss", "20", "--pad", "BT"])
    add("bad-number", ["--zin", "6x0", "--zout", "150", "--loss", "20"])
    add("bad-series", ["--zin", "600", "--zout", "150", "--loss", "20", "--series", "E7"])
    add("ts-no-pad", ["--zin", "600", "--zout", "150", "--loss", "20", "--format",
                      "touchstone"])
    add("stepped-bad", ["--stepped", "ladder", "--total", "1000", "--positions", "1",
                        "--step", "3"])
    return out


def restricted(case, pads):
    """The case with only those of its pads that are in pads, None if that leaves none; runs
    of stepped attenuators and runs that design nothing as they stand."""
    name, args, stdin = case
    if "--stepped" in args or not ("--zin" in args or "--batch" in args):
        return case
    if "--pad" not in args:
        return name, args + ["--pad", ",".join(pads)], stdin
    at = args.index("--pad") + 1
    kept = [p for p in args[at].split(",") if p in pads]
    if not kept:
        return None
    return name, args[:at] + [",".join(kept)] + args[at + 1:], stdin


def snapshot(folder):
    """Every file in the folder and its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def run(padcalc, args, stdin):
    with tempfile.TemporaryDirectory(prefix="padcalc-compare-") as folder:
        for name, text in FILES.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        before = snapshot(folder)
        done = subprocess.run(["padcalc"] + args, executable=padcalc, cwd=folder,
                              input=None if stdin is None else stdin.encode(),
                              stdin=subprocess.DEVNULL if stdin is None else None,
                              capture_output=True, timeout=300)
        after = snapshot(folder)
        written = {k: v for k, v in after.items() if before.get(k) != v}
        removed = sorted(set(before) - set(after))
        return {"stdout": done.stdout, "stderr": done.stderr,
                "status": str(done.returncode).encode(), "files": written,
                "removed": removed}


def differences(old, new, context):
    """Lines that say how two runs differ."""
    lines = []
    for part in ["status", "stdout", "stderr"]:
        if old[part] != new[part]:
            lines.append(f"  {part} differs:")
            a = old[part].decode(errors="replace").splitlines()
            b = new[part].decode(errors="replace").splitlines()
            diff = list(difflib.unified_diff(a, b, "old", "new", n=0, lineterm=""))
            for line in diff[2:2 + context]:
                lines.append("    " + (line if len(line) <= 300 else line[:300] + " ..."))
            if len(diff) > 2 + context:
                lines.append(f"    ... {len(diff) - 2 - context} more diff lines")
    for name in sorted(set(old["files"]) | set(new["files"])):
        if old["files"].get(name) != new["files"].get(name):
            lines.append(f"  file {name} differs")
    if old["removed"] != new["removed"]:
        lines.append(f"  removed files differ: {old['removed']} against {new['removed']}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--only", help="run only the cases whose name holds this")
    parser.add_argument("--list", action="store_true", help="list the cases and stop")
    parser.add_argument("--expect", action="append", default=[],
                        help="a case (or a substring of its name) allowed to differ")
    parser.add_argument("--pads", help="runs of pads keep only these (T,PI,...): how to "
                        "see that a change to one pad leaves the others as they were")
    parser.add_argument("--context", type=int, default=12,
                        help="diff lines shown per part (default 12)")
    options = parser.parse_args()
    chosen = [c for c in cases() if not options.only or options.only in c[0]]
    if options.pads:
        chosen = [c for c in (restricted(c, options.pads.split(",")) for c in chosen) if c]
    if options.list:
        for name, args, _ in chosen:
            print(name, " ".join(args))
        return 0
    options.old, options.new = os.path.abspath(options.old), os.path.abspath(options.new)
    for program in [options.old, options.new]:
        if not os.access(program, os.X_OK):
            print(f"compare_outputs: {program} is not an executable", file=sys.stderr)
            return 2
    differing, expected = [], []
    for name, args, stdin in chosen:
        lines = differences(run(options.old, args, stdin), run(options.new, args, stdin),
                            options.context)
        if not lines:
            continue
        if any(e in name for e in options.expect):
            expected.append(name)
            print(f"{name} (expected): padcalc {' '.join(args)}")
        else:
            differing.append(name)
            print(f"{name}: padcalc {' '.join(args)}")
        print("\n".join(lines))
    print(f"{len(chosen)} runs, {len(chosen) - len(differing) - len(expected)} the same, "
          f"{len(expected)} differing as expected, {len(differing)} differing otherwise")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
