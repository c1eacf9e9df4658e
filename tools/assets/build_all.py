"""Rebuilds every generated asset: textures first (models embed them), then bikes, riders, kit, sky.

blender -b --factory-startup --python-exit-code 1 --python tools/assets/build_all.py -- REPO_ROOT [NAME...]
With names, only the matching assets are rebuilt (e.g. bike_sport rider_0).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bikes  # noqa: E402
import kit  # noqa: E402
import riders  # noqa: E402
import sky  # noqa: E402
import textures  # noqa: E402


def main():
    args = sys.argv[sys.argv.index('--') + 1:] if '--' in sys.argv else []
    if not args:
        raise SystemExit('usage: build_all.py -- REPO_ROOT [NAME...]')
    root, wanted = args[0], set(args[1:])
    models = os.path.join(root, 'assets', 'models')
    os.makedirs(models, exist_ok=True)

    # Textures first: the kit and the sky embed them.
    tex = textures.build_all(os.path.join(root, 'assets', 'textures'))
    jobs = []
    for style in ('sport', 'dirt', 'cruiser', 'street', 'police'):
        jobs.append(('bike_' + style, lambda p, s=style: bikes.build(s, p)))
    for index in sorted(riders.RIDERS):
        jobs.append((f'rider_{index}', lambda p, i=index: riders.build(i, p)))
    for piece, _, _ in kit.PIECES:
        jobs.append(('kit_' + piece, lambda p, k=piece: kit.build(k, tex, p)))
    jobs.append(('sky_dome', lambda p: sky.build(tex, p)))
    for name, fn in jobs:
        if wanted and name not in wanted:
            continue
        start = time.time()
        path = os.path.join(models, name + '.glb')
        tris = fn(path)
        print(f'asset {name}: {tris} triangles, {os.path.getsize(path)} bytes, {time.time() - start:.1f} s')


main()
