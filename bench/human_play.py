#!/usr/bin/env python3
"""How a sloppy person fares: plays each of the first levels with the human-like bot
(--bot human) under many seeds and reports, per level, how many runs finished within the
time limit, their median time next to the precise bot's, and how many dominoes fell before
the finale was offered (the human-like bot never pushes one over on purpose, so each of
those is an accident).

Each level starts from the save a player would have there: the one the precise bot leaves
after playing the levels before it from a fresh start (its coins and upgrades; the
onboarding done after the first level).

usage: bench/human_play.py [--levels 4] [--from 0] [--seeds 20] [--seconds 300] [--jobs N]
(--from K reports only levels K and later; the precise bot still plays the ones before.)
Needs the release build (scripts/build release).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "build", "release", "bin", "dominoes")
LINE = re.compile(r"^level (\d+): ([0-9.]+) s, .*, (\d+) knocked over before the finale$", re.M)
STUCK = re.compile(r"level (\d+) was not completed; stopped after ([0-9.]+) s of it, (\d+) knocked")


def run(args, data):
    out = subprocess.run([GAME, "--headless", "--data-dir", data] + args,
                         capture_output=True, text=True)
    text = out.stdout + out.stderr
    m = LINE.search(text)
    if out.returncode == 0 and m:
        return True, float(m.group(2)), int(m.group(3))
    m = STUCK.search(text)
    if m:
        return False, float(m.group(2)), int(m.group(3))
    raise SystemExit(f"dominoes {' '.join(args)} failed:\n{text}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--levels", type=int, default=4)
    parser.add_argument("--from", dest="first", type=int, default=0)
    parser.add_argument("--seeds", type=int, default=20)
    parser.add_argument("--seconds", type=float, default=300)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    o = parser.parse_args()
    if not os.path.exists(GAME):
        raise SystemExit(f"{GAME} is missing: scripts/build release")

    work = tempfile.mkdtemp(prefix="human-play-")
    try:
        # The save at the start of each level (none for the first), and the precise bot's
        # time for the level from there: its run leaves the save for the next level.
        saves, precise = [None], []
        for level in range(o.levels):
            data = os.path.join(work, f"precise{level}")
            os.makedirs(data)
            if saves[level]:
                shutil.copy(saves[level], data)
            done, seconds, _ = run(["--bot", "--levels", "1"], data)
            if not done:
                raise SystemExit(f"the precise bot did not finish level {level}")
            precise.append(seconds)
            saves.append(os.path.join(data, "save.db"))

        def one(job):
            level, seed = job
            data = os.path.join(work, f"run{level}-{seed}")
            os.makedirs(data)
            if saves[level]:
                shutil.copy(saves[level], data)
            return job, run(["--bot", "human", "--seed", str(seed), "--levels", "1",
                             "--seconds", str(o.seconds)], data)

        jobs = [(level, seed) for level in range(o.first, o.levels) for seed in range(1, o.seeds + 1)]
        results = {}
        with concurrent.futures.ThreadPoolExecutor(o.jobs) as pool:
            for job, result in pool.map(one, jobs):
                results[job] = result

        print(f"human-like bot, {o.seeds} seeds a level, {o.seconds:g} s each at most")
        print("level  finished  median s  precise s  ratio  median falls  max falls")
        for level in range(o.first, o.levels):
            rows = [results[(level, seed)] for seed in range(1, o.seeds + 1)]
            times = [t for done, t, _ in rows if done]
            falls = [f for _, _, f in rows]
            median = statistics.median(times) if times else float("nan")
            print(f"{level:5}  {len(times):5}/{o.seeds:<3} {median:8.1f}  {precise[level]:9.1f}  "
                  f"{median / precise[level]:5.2f}  {statistics.median(falls):12g}  {max(falls):9}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
