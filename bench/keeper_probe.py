#!/usr/bin/env python3
"""Measures a running keeper (lister --watch) from outside, as a finder sees it.

Starts the keeper with the command given after "--" in LISTS (the lists'
folder), waits for its first listing and change log, then:
  - single: creates COUNT files one at a time, each in another folder of the
    tree, and times each until its "+" record is in the change log;
  - burst: creates 10,000 files in a new folder as fast as it can (as an
    unzip does), times until all are in the change log, and until the kept
    lists equal a fresh listing (FRESH_CMD run once the burst is over);
  - idle: the keeper's CPU time (user + system) over IDLE seconds with
    nothing changing, and its peak and current memory.
Prints one JSON object.

Usage: keeper_probe.py TREE LISTS FRESH_DIR [--count N] [--idle S]
       [--fresh CMD...] -- KEEPER_CMD...
"""
import argparse
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import time


def read_new(path, state):
    """The complete lines appended to the log since the last call; a log
    started anew (another first line) is read from its start."""
    try:
        with open(path, "rb") as log:
            header = log.readline()
            if header != state.get("header"):
                state["header"], state["offset"] = header, 0
            log.seek(state["offset"])
            data = log.read()
    except OSError:
        return []
    end = data.rfind(b"\n")
    if end < 0:
        return []
    state["offset"] += end + 1
    return data[: end + 1].splitlines()


def wait_for(predicate, timeout, step=0.002):
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if predicate():
            return time.monotonic()
        time.sleep(step)
    return None


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def memory_kb(pid, key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def keeper_pids(root_pid, prefix):
    """The keeper and the processes it started; under wine (PREFIX given)
    every process of that prefix, its wineserver included."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(parent, []).append(int(entry))
            if prefix:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if f"WINEPREFIX={prefix}".encode() in environ.read().split(b"\0"):
                        children.setdefault(-1, []).append(int(entry))
        except (OSError, ValueError):
            continue
    found, waiting = set(children.get(-1, [])), [root_pid]
    while waiting:
        pid = waiting.pop()
        if pid not in found:
            found.add(pid)
        waiting.extend(c for c in children.get(pid, []) if c not in found)
    return sorted(found)


def folders_of(tree, wanted):
    found = []
    for place, subfolders, _ in os.walk(tree):
        subfolders[:] = [s for s in subfolders if not s.startswith(".")]
        if len(place) < 200 and not os.path.islink(place):
            found.append(place)
        if len(found) >= wanted * 20:
            break
    random.Random(1).shuffle(found)
    return found[:wanted]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def same_lists(kept, fresh, details=True):
    for name in ("file.txt", "file_arranged.txt"):
        try:
            with open(os.path.join(kept, name), "rb") as a, open(os.path.join(fresh, name), "rb") as b:
                if a.read() != b.read():
                    return False
        except OSError:
            return False
    if not details:
        return True
    try:  # the details' header holds the list's write time: compare the records
        with open(os.path.join(kept, "file_arranged.details"), "rb") as a, open(
            os.path.join(fresh, "file_arranged.details"), "rb"
        ) as b:
            return a.read()[64:] == b.read()[64:]
    except OSError:
        return False


def main():
    args = sys.argv[1:]
    split = args.index("--")
    keeper_cmd = args[split + 1 :]
    parser = argparse.ArgumentParser()
    parser.add_argument("tree")
    parser.add_argument("lists")
    parser.add_argument("fresh_dir")
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--idle", type=float, default=60)
    parser.add_argument("--fresh", default="")
    parser.add_argument("--start-timeout", type=float, default=600)
    parser.add_argument("--wineprefix", default="")
    options = parser.parse_args(args[:split])
    log_path = os.path.join(options.lists, "file_arranged.changes")
    results = {}
    made_paths = []

    start = time.monotonic()
    keeper = subprocess.Popen(keeper_cmd, cwd=options.lists, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=open(os.path.join(options.lists, "keeper.err"), "wb"))
    try:
        if wait_for(lambda: os.path.exists(log_path), options.start_timeout, 0.05) is None:
            raise SystemExit("the keeper wrote no change log")
        results["first_listing_s"] = round(time.monotonic() - start, 2)
        time.sleep(3)
        state = {"offset": 0}
        read_new(log_path, state)

        # One change at a time.
        latencies = []
        for index, folder in enumerate(folders_of(options.tree, options.count)):
            name = f"keeper-probe-{index}.txt"
            needle = name.encode()
            made = time.monotonic()
            made_paths.append(os.path.join(folder, name))
            with open(made_paths[-1], "w") as made_file:
                made_file.write("x")
            seen = wait_for(lambda: any(l.startswith(b"+") and needle in l for l in read_new(log_path, state)), 10)
            latencies.append((seen - made) if seen else 10.0)
            time.sleep(0.05)
        results["single_count"] = len(latencies)
        results["single_p50_s"] = round(percentile(latencies, 0.5), 3)
        results["single_p99_s"] = round(percentile(latencies, 0.99), 3)
        results["single_max_s"] = round(max(latencies), 3)

        # A burst, as an unzip makes one.
        time.sleep(3)
        read_new(log_path, state)
        burst = os.path.join(options.tree, "keeper-probe-burst")
        shutil.rmtree(burst, ignore_errors=True)  # an earlier run's, cut short
        os.mkdir(burst)
        for index in range(10000):
            with open(os.path.join(burst, f"unzipped-{index:05}.dat"), "w") as made_file:
                made_file.write("x")
        burst_end = time.monotonic()
        burst_end_wall = time.time()
        logged = set()

        def all_logged():
            for line in read_new(log_path, state):
                if line.startswith(b"+") and b"unzipped-" in line:
                    logged.add(line.split(b"|", 1)[0])
            return len(logged) >= 10000

        seen = wait_for(all_logged, 30, 0.01)
        results["burst_findable_s"] = round(seen - burst_end, 2) if seen else None
        if options.fresh:
            subprocess.run(shlex.split(options.fresh), cwd=options.fresh_dir, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            equal = wait_for(lambda: same_lists(options.lists, options.fresh_dir, False), 60, 0.1)
            results["burst_lists_equal_s"] = round(equal - burst_end, 2) if equal else None
            if equal:  # when the keeper had written them: the fresh listing takes a while itself
                written = os.stat(os.path.join(options.lists, "file_arranged.txt")).st_mtime
                results["burst_lists_written_s"] = round(written - burst_end_wall, 2)
            results["burst_details_equal"] = same_lists(options.lists, options.fresh_dir)

        # Idle.
        time.sleep(35)  # past the settle and the rewrite of the burst
        pids = keeper_pids(keeper.pid, options.wineprefix)
        before = sum(cpu_seconds(p) for p in pids)
        time.sleep(options.idle)
        after = sum(cpu_seconds(p) for p in pids)
        results["idle_s"] = options.idle
        results["idle_cpu_s"] = round(after - before, 3)
        results["peak_rss_mb"] = round(max(memory_kb(p, "VmHWM") for p in pids) / 1024, 1)
        results["rss_mb"] = round(max(memory_kb(p, "VmRSS") for p in pids) / 1024, 1)
    finally:
        for made_path in made_paths:
            try:
                os.remove(made_path)
            except OSError:
                pass
        shutil.rmtree(os.path.join(options.tree, "keeper-probe-burst"), ignore_errors=True)
        keeper.terminate()
        try:
            keeper.wait(30)
        except subprocess.TimeoutExpired:
            keeper.kill()
    print(json.dumps(results))


if __name__ == "__main__":
    main()
