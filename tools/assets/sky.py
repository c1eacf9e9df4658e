"""The sky dome (the sky.png panorama on the inside of a sphere) and a ring of distant hills."""
import math

import common as C

RADIUS = 900.0


def dome(b, cols=32, rows=12):
    """Sphere from 10 degrees below the horizon to the zenith, faces turned inwards, equirectangular
    UVs (a seam column is doubled so U runs 0..1)."""
    verts, uvs_at = [], []
    lats = [math.radians(-10 + 100 * j / rows) for j in range(rows + 1)]
    for j, lat in enumerate(lats):
        for i in range(cols + 1):
            lon = 2 * math.pi * i / cols
            verts.append((RADIUS * math.cos(lat) * math.sin(lon), RADIUS * math.sin(lat),
                          RADIUS * math.cos(lat) * math.cos(lon)))
            uvs_at.append((i / cols, 0.5 + lat / math.pi))
    faces, uvs = [], []
    for j in range(rows):
        for i in range(cols):
            a = j * (cols + 1) + i
            f = (a + cols + 1, a + cols + 2, a + 1, a)  # counter-clockwise seen from inside
            faces.append(f)
            uvs.append([uvs_at[k] for k in f])
    b.add(verts, faces, 'Sky', uvs=uvs, smooth=True, closed=False)


def hills(b, segments=48):
    """A ring of hills between 600 and 850 m, heights from a fixed sum of waves."""
    verts, faces = [], []
    for i in range(segments):
        t = 2 * math.pi * i / segments
        h = 45 + 35 * math.sin(3 * t + 0.5) + 22 * math.sin(7 * t + 1.3) + 12 * math.sin(13 * t + 2.1)
        for (r, y) in ((600.0, -2.0), (700.0 + 40 * math.sin(5 * t), h), (850.0, h * 0.6 + 30)):
            verts.append((r * math.sin(t), y, r * math.cos(t)))
    for i in range(segments):
        a, c = i * 3, ((i + 1) % segments) * 3
        for k in range(2):
            faces.append((a + k, a + k + 1, c + k + 1, c + k))
    b.add(verts, faces, 'Hills', closed=False)


def build(tex, path):
    C.reset_scene()
    mat = C.material('Sky', '#000000', roughness=1.0, texture=tex['sky'])
    nodes = mat.node_tree.nodes
    bsdf = nodes['Principled BSDF']
    image = next(n for n in nodes if n.type == 'TEX_IMAGE')
    # Drawn unlit: the panorama is the emission, and also the base colour for a lit fallback.
    mat.node_tree.links.new(image.outputs['Color'], bsdf.inputs['Emission'])
    bsdf.inputs['Emission Strength'].default_value = 1.0
    C.material('Hills', '#6f9a72', roughness=1.0)
    sky_b, hill_b = C.MeshBuilder(), C.MeshBuilder()
    dome(sky_b)
    hills(hill_b)
    C.make_object('SkyDome', sky_b)
    C.make_object('Hills', hill_b)
    C.export_glb(path)
    return sky_b.triangles() + hill_b.triangles()
