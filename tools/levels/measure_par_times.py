#!/usr/bin/env python3
"""Rides every level headless the way players do and prints the two times its par times are made from.

  plain: full throttle from the start and nothing else, what anyone does on a first ride.
  skilled: the quickest of a set of nitro plans (the nitro held from a moment for a while, on top of full
           throttle), which is what a player who learns the level finds: the boost on the straights, none
           into the bumps and jumps.

Run from the repository root with a built game (make build), then copy the table it prints into
PLAIN_AND_SKILLED_TIMES in build_ride_scenes.py and regenerate the scenes:

  python3 tools/levels/measure_par_times.py [path/to/motorbike]
"""
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/motorbike"
CONTROLS_BACK = 1.3  # s after the level opens: the controls are given back at 1.2
# (start after the controls are back, seconds held); None holds it to the end.
NITRO_PLANS = [(start, held) for start in (0.0, 2.0, 4.0, 6.0) for held in (1.0, 2.0, 3.0, 4.0, 6.0, None)]


def ride(mode, level, nitro):
    steps = [{"hold": "Vertical", "value": 1}, {"wait": CONTROLS_BACK}]
    if nitro:
        start, held = nitro
        steps += [{"wait": start}, {"hold": "N"}]
        if held is not None:
            steps += [{"wait": held}, {"release": "N"}]
    steps.append({"wait": 45})
    with tempfile.TemporaryDirectory() as data:
        script = os.path.join(data, "script.json")
        with open(script, "w") as f:
            json.dump(steps, f)
        out = subprocess.run([BIN, "--headless", "--data-dir", os.path.join(data, "d"), "--mode", mode, "--level",
                              str(level), "--script", script, "--seconds", "40", "--report"],
                             capture_output=True, text=True, check=True).stdout
    report = json.loads(out.strip().splitlines()[-1])
    return report.get("ride_time") if report.get("finished") else None


def main():
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for mode in ("free", "stunt"):
            for level in range(1, 9):
                for plan in [None] + NITRO_PLANS:
                    jobs[(mode, level, plan)] = pool.submit(ride, mode, level, plan)
    table = {}
    for mode, scene in (("free", "Freemode"), ("stunt", "Stuntmode")):
        rows = []
        for level in range(1, 9):
            plain = jobs[(mode, level, None)].result()
            times = [t for t in (jobs[(mode, level, p)].result() for p in NITRO_PLANS) if t is not None]
            skilled = min(times + ([plain] if plain is not None else []), default=None)
            rows.append([round(plain, 2) if plain else None, round(skilled, 2) if skilled else None])
        table[scene] = rows
    print("PLAIN_AND_SKILLED_TIMES = {")
    for scene, rows in table.items():
        print(f'    "{scene}": {json.dumps(rows)},')
    print("}")


if __name__ == "__main__":
    main()
