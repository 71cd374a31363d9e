#!/usr/bin/env python3
"""Turns Google Benchmark JSON output into markdown tables of ours / baseline / ratio.

A baseline is a benchmark whose name (before any "/arguments") ends in "Baseline" after an
underscore, e.g. BM_DrawText_QtBaseline or FloatGeneral_ToCharsBaseline/8; it is paired with the
benchmark of the same name without that suffix (BM_DrawText, FloatGeneral/8). Times are CPU time
per iteration; the ratio is ours / baseline, so above 1 means ours is slower. A benchmark that
reports the counter PeakBytes (peak memory of work run in a child process) is timed by wall
clock, and gets a second table of its peak memory, ours / baseline; one that reports the counter
ScratchBytes (the most its temporary files held at once) gets a table of those as well.

Usage: ratios.py RESULT.json [RESULT.json ...]   (one table per file, titled by the program)
"""
import json
import os
import re
import sys

BASELINE = re.compile(r"^(?P<ours>.+)_(?P<kind>[A-Za-z]*Baseline)$")
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def split_name(name):
    base, slash, args = name.partition("/")
    return base, slash + args


def format_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def format_rate(rate):
    if rate is None:
        return ""
    for unit, scale in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if rate >= scale:
            return f"{rate / scale:.3g}{unit}/s"
    return f"{rate:.3g}/s"


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    program = os.path.basename(data.get("context", {}).get("executable", path))
    runs = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        peak = b.get("PeakBytes")
        runs[name] = {
            "ns": b["real_time" if peak is not None else "cpu_time"]
            * TO_NS[b.get("time_unit", "ns")],
            "rate": b.get("items_per_second"),
            "peak": peak,
            "scratch": b.get("ScratchBytes"),
        }
    return program, runs


def table(runs):
    baselines = {}  # ours name -> [(kind, name)]
    for name in runs:
        base, args = split_name(name)
        m = BASELINE.match(base)
        if m:
            baselines.setdefault(m.group("ours") + args, []).append((m.group("kind"), name))
    lines = [
        "| Benchmark | Baseline | Ours | Baseline time | Ratio | Ours items/s | Baseline items/s |",
        "|---|---|---:|---:|---:|---:|---:|",
    ]
    for name, ours in runs.items():
        if BASELINE.match(split_name(name)[0]):
            continue
        pairs = baselines.get(name, [])
        if not pairs:
            lines.append(f"| {name} | (none) | {format_time(ours['ns'])} | | | "
                         f"{format_rate(ours['rate'])} | |")
        for kind, base_name in pairs:
            base = runs[base_name]
            ratio = ours["ns"] / base["ns"] if base["ns"] > 0 else float("inf")
            lines.append(f"| {name} | {kind} | {format_time(ours['ns'])} | "
                         f"{format_time(base['ns'])} | {ratio:.2f} | "
                         f"{format_rate(ours['rate'])} | {format_rate(base['rate'])} |")
    extra = [t for t in (bytes_table(runs, baselines, "peak", "peak"),
                         bytes_table(runs, baselines, "scratch", "scratch")) if t]
    return "\n\n".join(["\n".join(lines)] + extra)


def format_bytes(count):
    for unit, scale in (("GB", 1 << 30), ("MB", 1 << 20), ("kB", 1 << 10)):
        if count >= scale:
            return f"{count / scale:.3g} {unit}"
    return f"{count:.0f} B"


def bytes_table(runs, baselines, key, title):
    """The counter key of ours and of its baselines, and their ratio."""
    lines = [f"| Benchmark | Baseline | Ours {title} | Baseline {title} | Ratio |",
             "|---|---|---:|---:|---:|"]
    for name, ours in runs.items():
        if ours[key] is None or BASELINE.match(split_name(name)[0]):
            continue
        for kind, base_name in baselines.get(name, []):
            base = runs[base_name][key]
            if base is None:
                continue
            ratio = f"{ours[key] / base:.2f}" if base > 0 else "-"
            lines.append(f"| {name} | {kind} | {format_bytes(ours[key])} | "
                         f"{format_bytes(base)} | {ratio} |")
    return "\n".join(lines) if len(lines) > 2 else ""


def main(paths):
    if not paths:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    for i, path in enumerate(paths):
        program, runs = load(path)
        if i:
            print()
        print(f"### {program}\n")
        print(table(runs))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
