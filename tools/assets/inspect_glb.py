#!/usr/bin/env python3
"""Reads exported .glb files back and checks them against the conventions in README.md.

    tools/assets/inspect_glb.py [--table] [--budget] [--readme README.md] FILE.glb ...

Prints per file: triangles, size, node tree, materials, skin joints and clips; exits non-zero when a
file breaks the contract (a missing node or material, a marker with a mesh, a wrong joint count or
clip list, a node with scale). --table prints the bike marker table used in README.md, --budget a
table of triangles and sizes; --readme rewrites both tables in the given README.
Plain Python, no Blender needed.
"""
import json
import math
import os
import struct
import sys

BIKE_NODES = ['Body', 'Handlebar', 'AxleFront', 'WheelFront', 'AxleBack', 'WheelBack', 'RightHand',
              'LeftHand', 'RightFoot', 'LeftFoot', 'Seat', 'HeadlightPoint', 'BrakeLightPoint',
              'ExhaustLeft', 'ExhaustRight', 'EngineSound', 'EventPoint']
BIKE_PARENTS = {'Handlebar': 'Body', 'AxleFront': 'Handlebar', 'WheelFront': 'AxleFront',
                'AxleBack': 'Body', 'WheelBack': 'AxleBack', 'RightHand': 'Handlebar',
                'LeftHand': 'Handlebar', 'HeadlightPoint': 'Handlebar', 'RightFoot': 'Body',
                'LeftFoot': 'Body', 'Seat': 'Body', 'BrakeLightPoint': 'Body', 'ExhaustLeft': 'Body',
                'ExhaustRight': 'Body', 'EngineSound': 'Body', 'EventPoint': 'Body'}
MESH_NODES = {'Body', 'Handlebar', 'WheelFront', 'WheelBack'}
BONES = ['Root', 'Hips', 'Spine', 'Chest', 'Neck', 'Head', 'Shoulder.L', 'UpperArm.L', 'LowerArm.L',
         'Hand.L', 'Shoulder.R', 'UpperArm.R', 'LowerArm.R', 'Hand.R', 'UpperLeg.L', 'LowerLeg.L',
         'Foot.L', 'UpperLeg.R', 'LowerLeg.R', 'Foot.R']
CLIPS = {'Ride': 1.0, 'LeanLeft': 1.0, 'LeanRight': 1.0, 'FootDown': 1.0, 'Air': 1.0, 'LookBack': 1.0,
         'Walk': 1.0, 'Idle': 3.0, 'RideUpright': 1.0}


def read_glb(path):
    with open(path, 'rb') as f:
        data = f.read()
    magic, version, length = struct.unpack_from('<4sII', data, 0)
    if magic != b'glTF' or version != 2 or length != len(data):
        raise ValueError(f'{path}: not a glTF 2 binary')
    clen, ctype = struct.unpack_from('<II', data, 12)
    if ctype != 0x4E4F534A:
        raise ValueError(f'{path}: first chunk is not JSON')
    doc = json.loads(data[20:20 + clen])
    off = 20 + clen
    binary = b''
    if off < len(data):
        blen, _ = struct.unpack_from('<II', data, off)
        binary = data[off + 8:off + 8 + blen]
    return doc, binary


def accessor_floats(doc, binary, index):
    acc = doc['accessors'][index]
    view = doc['bufferViews'][acc['bufferView']]
    comps = {'SCALAR': 1, 'VEC2': 2, 'VEC3': 3, 'VEC4': 4}[acc['type']]
    start = view.get('byteOffset', 0) + acc.get('byteOffset', 0)
    stride = view.get('byteStride', 4 * comps)
    return [struct.unpack_from(f'<{comps}f', binary, start + i * stride) for i in range(acc['count'])]


def triangles(doc):
    total = 0
    for node in doc.get('nodes', []):
        if 'mesh' not in node:
            continue
        for prim in doc['meshes'][node['mesh']]['primitives']:
            if 'indices' in prim:
                total += doc['accessors'][prim['indices']]['count'] // 3
            else:
                total += doc['accessors'][prim['attributes']['POSITION']]['count'] // 3
    return total


def quat_apply(q, v):
    x, y, z, w = q
    tx = 2 * (y * v[2] - z * v[1])
    ty = 2 * (z * v[0] - x * v[2])
    tz = 2 * (x * v[1] - y * v[0])
    return (v[0] + w * tx + (y * tz - z * ty), v[1] + w * ty + (z * tx - x * tz), v[2] + w * tz + (x * ty - y * tx))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def world_transforms(doc):
    """Node index -> (position, rotation) in the file's model space."""
    nodes = doc['nodes']
    parent = {}
    for i, n in enumerate(nodes):
        for c in n.get('children', []):
            parent[c] = i
    out = {}

    def get(i):
        if i in out:
            return out[i]
        n = nodes[i]
        t = n.get('translation', [0, 0, 0])
        r = n.get('rotation', [0, 0, 0, 1])
        if i in parent:
            pt, pr = get(parent[i])
            rt = quat_apply(pr, t)
            out[i] = ((pt[0] + rt[0], pt[1] + rt[1], pt[2] + rt[2]), quat_mul(pr, r))
        else:
            out[i] = (tuple(t), tuple(r))
        return out[i]

    for i in range(len(nodes)):
        get(i)
    return out, parent


def check(path, problems):
    doc, binary = read_glb(path)
    name = os.path.basename(path)
    nodes = doc.get('nodes', [])
    by_name = {n.get('name'): i for i, n in enumerate(nodes)}
    world, parent = world_transforms(doc)
    mats = [m.get('name') for m in doc.get('materials', [])]
    print(f'{name}: {triangles(doc)} triangles, {os.path.getsize(path)} bytes, {len(nodes)} nodes')
    print(f'  materials: {", ".join(mats)}')
    for i, n in enumerate(nodes):
        if 'scale' in n and any(abs(s - 1) > 1e-5 for s in n['scale']):
            problems.append(f'{name}: node {n.get("name")} carries scale {n["scale"]}')

    if name.startswith('bike_'):
        for nn in BIKE_NODES:
            if nn not in by_name:
                problems.append(f'{name}: node {nn} missing')
                continue
            i = by_name[nn]
            want = BIKE_PARENTS.get(nn)
            got = nodes[parent[i]].get('name') if i in parent else None
            if got != want:
                problems.append(f'{name}: {nn} has parent {got}, expected {want}')
            has_mesh = 'mesh' in nodes[i]
            if has_mesh != (nn in MESH_NODES):
                problems.append(f'{name}: {nn} {"has" if has_mesh else "lacks"} a mesh')
        for m in ('HeadlightGlass', 'BrakeLightGlass', 'Paint') + (('LightBarRed', 'LightBarBlue')
                                                                     if 'police' in name else ()):
            if m not in mats:
                problems.append(f'{name}: material {m} missing')
        for m in doc.get('materials', []):
            if m.get('name', '').endswith('Glass') and m.get('name') != 'Glass' and not m.get('emissiveFactor'):
                problems.append(f'{name}: material {m["name"]} does not glow')
        if 'AxleBack' in by_name and 'AxleFront' in by_name:
            rb = world[by_name['AxleBack']][0]
            fr = world[by_name['AxleFront']][0]
            print(f'  axles: back {fmt(rb)} front {fmt(fr)} wheelbase {fr[2] - rb[2]:.3f}')
            for nn in ('WheelFront', 'WheelBack', 'AxleFront', 'AxleBack'):
                r = world[by_name[nn]][1]
                if abs(abs(r[3]) - 1) > 1e-4:
                    problems.append(f'{name}: {nn} is rotated at rest {r}')
            wf = world[by_name['WheelFront']][0]
            if max(abs(a - b) for a, b in zip(wf, fr)) > 1e-4:
                problems.append(f'{name}: WheelFront is not at its axle')
        for nn in BIKE_NODES:
            if nn in by_name:
                print(f'  {nn:16s} {fmt(world[by_name[nn]][0])}')
                if nn in MESH_NODES or nn == 'Handlebar':
                    continue
                # Markers face the model's way, except the lamp and pipes, which face backwards.
                fwd = quat_apply(world[by_name[nn]][1], (0, 0, 1))
                want = -1 if nn in ('BrakeLightPoint', 'ExhaustLeft', 'ExhaustRight') else 1
                if fwd[2] * want < 0.7:
                    problems.append(f'{name}: {nn} faces {fmt(fwd)}')
        # The model must stand on the ground with its tyres and face +Z.
        ys = []
        for nn in ('WheelFront', 'WheelBack'):
            n = nodes[by_name[nn]]
            lo, hi = mesh_bounds(doc, n)
            ys.append(lo[1] + world[by_name[nn]][0][1])
        if any(abs(y) > 0.01 for y in ys):
            problems.append(f'{name}: tyres do not touch y = 0 (lowest points {ys})')

    if name.startswith('rider_'):
        skins = doc.get('skins', [])
        if len(skins) != 1:
            problems.append(f'{name}: {len(skins)} skins, expected 1')
        else:
            joints = [nodes[j].get('name') for j in skins[0]['joints']]
            print(f'  skin: {len(joints)} joints')
            if sorted(joints) != sorted(BONES):
                problems.append(f'{name}: joints {joints} differ from the shared armature')
        anims = {}
        for a in doc.get('animations', []):
            times = [accessor_floats(doc, binary, s['input']) for s in a['samplers']]
            anims[a['name']] = max(t[-1][0] for t in times)
        print('  clips: ' + ', '.join(f'{k} {v:.2f} s' for k, v in anims.items()))
        for clip, length in CLIPS.items():
            if clip not in anims:
                problems.append(f'{name}: clip {clip} missing')
            elif abs(anims[clip] - length) > 0.02:
                problems.append(f'{name}: clip {clip} lasts {anims[clip]:.3f} s, expected {length}')
        check_weights(doc, binary, name, problems)
        for n in nodes:
            if 'mesh' in n:
                lo, hi = mesh_bounds(doc, n)
                print(f'  rest pose: feet at y {lo[1]:.3f}, top at y {hi[1]:.3f}')
                if abs(lo[1]) > 0.01:
                    problems.append(f'{name}: the rest pose does not stand on y = 0 (lowest {lo[1]:.3f})')

    if name.startswith('kit_') or name.startswith('sky_'):
        check_facing(doc, binary, name, problems)
        for i, n in enumerate(nodes):
            if 'mesh' in n:
                lo, hi = mesh_bounds(doc, n)
                print(f'  {n.get("name")}: x {lo[0]:.2f}..{hi[0]:.2f} y {lo[1]:.2f}..{hi[1]:.2f} '
                      f'z {lo[2]:.2f}..{hi[2]:.2f}')
    return doc


def check_weights(doc, binary, name, problems):
    for mesh in doc.get('meshes', []):
        for prim in mesh['primitives']:
            attrs = prim['attributes']
            if 'WEIGHTS_0' not in attrs or 'JOINTS_0' not in attrs:
                problems.append(f'{name}: a rider primitive is not skinned')
                continue
            for w in accessor_floats(doc, binary, attrs['WEIGHTS_0']):
                if abs(sum(w) - 1) > 0.01:
                    problems.append(f'{name}: vertex weights sum to {sum(w):.3f}')
                    return


def mesh_triangles(doc, binary, node):
    """Every triangle of a node's mesh as three positions (the file's own frame)."""
    for prim in doc['meshes'][node['mesh']]['primitives']:
        pos = accessor_floats(doc, binary, prim['attributes']['POSITION'])
        acc = doc['accessors'][prim['indices']]
        view = doc['bufferViews'][acc['bufferView']]
        fmt = {5121: 'B', 5123: 'H', 5125: 'I'}[acc['componentType']]
        idx = struct.unpack_from(f'<{acc["count"]}{fmt}', binary, view.get('byteOffset', 0) + acc.get('byteOffset', 0))
        for t in range(0, len(idx) - 2, 3):
            yield pos[idx[t]], pos[idx[t + 1]], pos[idx[t + 2]]


def face_normal(a, b, c):
    e1 = [b[k] - a[k] for k in range(3)]
    e2 = [c[k] - a[k] for k in range(3)]
    return (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])


def check_facing(doc, binary, name, problems):
    """Open surfaces must face the viewer: ground and water up, the sky dome towards its centre."""
    for node in doc.get('nodes', []):
        if 'mesh' not in node:
            continue
        wrong = 0
        for a, b, c in mesh_triangles(doc, binary, node):
            n = face_normal(a, b, c)
            if node.get('name') == 'SkyDome':
                mid = [(a[k] + b[k] + c[k]) / 3 for k in range(3)]
                wrong += sum(n[k] * mid[k] for k in range(3)) >= 0
            elif node.get('name') in ('Water', 'GroundGrass', 'GroundDirt'):
                wrong += n[1] <= 0
        if wrong:
            problems.append(f'{name}: {wrong} faces of {node.get("name")} face away from the viewer')


def mesh_bounds(doc, node):
    lo, hi = [math.inf] * 3, [-math.inf] * 3
    for prim in doc['meshes'][node['mesh']]['primitives']:
        acc = doc['accessors'][prim['attributes']['POSITION']]
        lo = [min(a, b) for a, b in zip(lo, acc['min'])]
        hi = [max(a, b) for a, b in zip(hi, acc['max'])]
    return lo, hi


def fmt(v):
    return '(' + ', '.join(f'{c:.3f}' for c in v) + ')'


def write_tables(path, tables):
    """Replaces each generated table in the README (between <!-- NAME --> and <!-- /NAME -->)."""
    with open(path) as f:
        text = f.read()
    for name, rows in tables.items():
        start, end = f'<!-- {name} -->', f'<!-- /{name} -->'
        if start not in text or end not in text:
            raise SystemExit(f'{path}: no {start} ... {end} section')
        head, rest = text.split(start, 1)
        _, tail = rest.split(end, 1)
        text = head + start + '\n' + '\n'.join(rows) + '\n' + end + tail
    with open(path, 'w') as f:
        f.write(text)


def main():
    args = sys.argv[1:]
    table = '--table' in args or '--readme' in args
    budget = '--budget' in args
    readme = args[args.index('--readme') + 1] if '--readme' in args else None
    files = [a for a in args if not a.startswith('--') and a != readme]
    problems = []
    rows = []
    sizes = []
    for f in files:
        doc = check(f, problems)
        sizes.append((os.path.basename(f), triangles(doc), os.path.getsize(f)))
        if table and os.path.basename(f).startswith('bike_'):
            world, _ = world_transforms(doc)
            by = {n.get('name'): i for i, n in enumerate(doc['nodes'])}
            rows.append((os.path.basename(f)[5:-4], {k: world[by[k]][0] for k in by if k in BIKE_NODES}))
    marker_rows = ['| Bike | Seat | LeftHand | LeftFoot | HeadlightPoint | BrakeLightPoint | ExhaustLeft | ExhaustRight |',
                   '|---|---|---|---|---|---|---|---|']
    for bike, p in rows:
        marker_rows.append(f'| {bike} | ' + ' | '.join(fmt(p[k]) for k in (
            'Seat', 'LeftHand', 'LeftFoot', 'HeadlightPoint', 'BrakeLightPoint', 'ExhaustLeft', 'ExhaustRight')) + ' |')
    budget_rows = ['| File | Triangles | Size (KB) |', '|---|---|---|']
    budget_rows += [f'| {f} | {t} | {b / 1024:.0f} |' for f, t, b in sizes]
    if table:
        print('\n' + '\n'.join(marker_rows))
    if budget:
        print('\n' + '\n'.join(budget_rows))
    if readme:
        write_tables(readme, {'budget': budget_rows, 'markers': marker_rows})
    for p in problems:
        print('PROBLEM: ' + p)
    sys.exit(1 if problems else 0)


if __name__ == '__main__':
    main()
