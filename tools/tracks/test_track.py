#!/usr/bin/env python3
"""Dresses the test track with the track kit: road pieces, ground and surface textures, barriers, cones,
fences, trees, rocks, buildings, a checkpoint arch and the finish gate, the sky dome, and the rider seated on
the bike. Only what is drawn changes: every collider, tag and layer of the ride surfaces stays as it is, so
the ride (and its state hash) does not. Rerunning replaces what an earlier run added (objects named "Kit ...").

    tools/tracks/test_track.py [assets/scenes/TestTrack.json]
"""
import json
import random
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "assets/scenes/TestTrack.json"
scene = json.load(open(path))
objects = [o for o in scene["objects"] if not str(o.get("name", "")).startswith("Kit ")]
rng = random.Random(9)  # the same dressing every run


# Small things are left out beyond these distances (m): in the fog they are a few pixels at most.
DRAW_DISTANCE = {"cone": 90, "barrier": 140, "fence": 150, "rock": 120, "tree_pine": 230, "tree_round": 230}


def kit(name, piece, position, yaw=0.0, shadows=True):
    model = {"type": "Model", "model": f"models/kit_{piece}.glb"}
    if not shadows:
        model["castShadows"] = False
    if piece in DRAW_DISTANCE:
        model["drawDistance"] = DRAW_DISTANCE[piece]
    return {"name": f"Kit {name}", "layer": "Default", "position": [round(v, 3) for v in position],
            "rotation": [0, round(yaw, 2), 0], "components": [model]}


def renderer(o):
    return next(c for c in o["components"] if c["type"] == "MeshRenderer")


# Surfaces keep their colliders; their looks come from the new textures. The ground lies 2 cm under the
# road pieces so the two never fight over the same depth.
for o in objects:
    name = o.get("name", "")
    if name == "Ground":
        r = renderer(o)
        r["material"] = {"color": [0.9, 0.95, 0.85, 1], "texture": "textures/grass.png", "tiling": [0.125, 0.125]}
        r["offset"] = [0, -0.02, 0]
    elif name.startswith("Bump"):
        renderer(o)["material"] = {"color": [1, 0.95, 0.9, 1], "texture": "textures/dirt.png", "tiling": [0.5, 0.5]}
    elif name in ("Ramp Up", "Ramp Down", "Kicker", "Landing", "Table", "Bank", "Kicker Block", "Landing Block"):
        planks = name in ("Ramp Up", "Kicker")
        renderer(o)["material"] = {"color": [1, 1, 1, 1], "texture": "textures/planks.png" if planks else "textures/asphalt.png",
                                   "tiling": [0.25, 0.25]}
objects = [o for o in objects if o.get("name") != "Centre Line"]  # the road pieces carry their own lines

dressing = []
# Road: straight pieces run along the model's +z; turned to the track's +x. Ten metres each.
for i in range(-4, 54):
    dressing.append(kit(f"Road {i}", "road_straight", (10.0 * i, 0.0, 0.0), 90, shadows=False))
# The table-top carries the road and its lines, a centimetre above the collider's top (3 m) so the two never
# fight over one depth; a little narrower than the table, so the pieces' kerbs stay inside its sides.
for x in (150, 160, 170):
    top = kit(f"Table Road {x}", "road_straight", (float(x), 3.01, 0.0), 90, shadows=False)
    top["scale"] = [0.98, 1, 1]
    dressing.append(top)
# Barriers at the jumps, on both edges.
for x in list(range(128, 206, 3)) + list(range(276, 332, 3)):
    for side in (-1, 1):
        dressing.append(kit(f"Barrier {x} {side}", "barrier", (x + 0.5, 0.0, side * 4.6), 90))
# Cones marking the bumps and the bank's entry.
for x in range(52, 94, 4):
    for side in (-1, 1):
        dressing.append(kit(f"Cone {x} {side}", "cone", (x, 0.0, side * 4.3)))
for x in range(312, 324, 2):
    dressing.append(kit(f"Cone bank {x}", "cone", (x, 0.0, 4.3)))
# Fences a little back from the road, the whole way along.
for x in range(-30, 520, 3):
    dressing.append(kit(f"Fence {x}", "fence", (x + 1.5, 0.0, -9.0), 0))
    if not 318 <= x <= 446:  # the bank lies on the +z side there
        dressing.append(kit(f"Fence far {x}", "fence", (x + 1.5, 0.0, 9.0), 0))
# Trees and rocks beyond the fences, thinning out with distance.
for i in range(140):
    x = rng.uniform(-40, 560)
    side = rng.choice((-1, 1))
    z = side * rng.uniform(14, 70)
    if side > 0 and 320 <= x <= 450 and z < 24:
        continue
    kind = rng.choice(("tree_pine", "tree_pine", "tree_round"))
    dressing.append(kit(f"Tree {i}", kind, (x, 0.0, z), rng.uniform(0, 360)))
for i in range(30):
    x = rng.uniform(-20, 540)
    z = rng.choice((-1, 1)) * rng.uniform(10.5, 30)
    dressing.append(kit(f"Rock {i}", "rock", (x, 0.0, z), rng.uniform(0, 360)))
# A few buildings off the road, a checkpoint arch and the finish gate across it.
for i, (piece, x, z, yaw) in enumerate([("house", 40, -26, 180), ("shop", 100, 24, 0), ("garage", 20, 20, 0),
                                        ("house", 230, 30, 0), ("tower", 250, -45, 0), ("shop", 470, -24, 180),
                                        ("house", 520, 26, 0)]):
    dressing.append(kit(f"Building {i}", piece, (x, 0.0, z), yaw))
dressing.append(kit("Checkpoint", "checkpoint", (240.0, 0.0, 0.0), 90))
dressing.append(kit("Finish", "finish", (470.0, 0.0, 0.0), 90))
# The sky: clouds on a dome and hills around the horizon, kept centred on the camera.
dressing.append({"name": "Kit Sky", "components": [{"type": "Model", "model": "models/sky_dome.glb", "castShadows": False,
                                                     "sky": True}]})

# The rider sits on the bike's seat, riding.
for o in objects:
    if o.get("template", "").startswith("bikes/"):
        o["children"] = [{"name": "Model", "children": [{"name": "Body", "children": [{"name": "Seat", "children": [
            {"name": "Rider", "components": [{"type": "Model", "model": "models/rider_0.glb"},
                                             {"type": "Animation", "clip": "Ride"}]}]}]}]}]

scene["objects"] = objects + dressing
with open(path, "w") as f:
    json.dump(scene, f, indent=1)
    f.write("\n")
print(f"{path}: {len(objects)} objects kept, {len(dressing)} added")
