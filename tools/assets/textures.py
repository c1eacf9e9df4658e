"""Generated textures: seamless value noise from a fixed seed, written by a small PNG encoder so the
bytes depend on nothing but this file (no image library, no timestamps)."""
import os
import struct
import zlib

import numpy as np

SIZE = 512


def write_png(path, rgb):
    """rgb: (h, w, 3) floats in 0..1 (sRGB)."""
    img = (np.clip(rgb, 0, 1) * 255 + 0.5).astype(np.uint8)
    h, w, _ = img.shape
    raw = b''.join(b'\x00' + img[y].tobytes() for y in range(h))

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(png)


def noise(rng, h, w, cells_y, cells_x):
    """Smooth value noise that wraps at the edges (cells must divide the size)."""
    grid = rng.random_sample((cells_y, cells_x))
    ys = np.arange(h) * cells_y / h
    xs = np.arange(w) * cells_x / w
    y0 = np.floor(ys).astype(int)
    x0 = np.floor(xs).astype(int)
    fy = ys - y0
    fx = xs - x0
    fy = fy * fy * (3 - 2 * fy)
    fx = fx * fx * (3 - 2 * fx)
    y1 = (y0 + 1) % cells_y
    x1 = (x0 + 1) % cells_x
    a = grid[y0][:, x0]
    b = grid[y0][:, x1]
    c = grid[y1][:, x0]
    d = grid[y1][:, x1]
    top = a + (b - a) * fx[None, :]
    bot = c + (d - c) * fx[None, :]
    return top + (bot - top) * fy[:, None]


def fractal(rng, h, w, base=4, octaves=5, rolloff=0.5):
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        cy = base * 2 ** o
        cx = base * 2 ** o * w // h
        total += amp * noise(rng, h, w, cy, cx)
        norm += amp
        amp *= rolloff
    return total / norm


def colourise(t, lo, hi):
    lo, hi = np.array(lo), np.array(hi)
    return lo[None, None, :] + (hi - lo)[None, None, :] * t[:, :, None]


def asphalt(rng):
    n = fractal(rng, SIZE, SIZE, 8, 5)
    grit = rng.random_sample((SIZE, SIZE))
    t = 0.35 + 0.4 * n + 0.25 * (grit - 0.5)
    img = colourise(np.clip(t, 0, 1), (0.2, 0.2, 0.22), (0.42, 0.42, 0.44))
    light = grit > 0.985
    img[light] = img[light] * 0.5 + 0.33
    return img


def road(rng):
    """Asphalt with markings: U runs across the 8 m road, V along one 10 m piece (one dash period)."""
    img = asphalt(rng)
    wear = fractal(rng, SIZE, SIZE, 8, 4)
    u = (np.arange(SIZE) + 0.5) / SIZE
    v = (np.arange(SIZE) + 0.5) / SIZE
    edge = ((u > 0.045) & (u < 0.065)) | ((u > 0.935) & (u < 0.955))
    centre = (u > 0.492) & (u < 0.508)
    dash = (v > 0.25) & (v < 0.75)
    mask = np.zeros((SIZE, SIZE), bool)
    mask[:, edge] = True
    mask[np.ix_(dash, centre)] = True
    paint = mask & (wear > 0.25)
    white = np.array((0.93, 0.93, 0.9))
    img[paint] = img[paint] * 0.12 + white * 0.88
    # Darker wheel tracks along each lane.
    track = np.exp(-((u[None, :] - 0.27) / 0.07) ** 2) + np.exp(-((u[None, :] - 0.73) / 0.07) ** 2)
    return img * (1 - 0.12 * track[:, :, None])


def dirt(rng):
    n = fractal(rng, SIZE, SIZE, 4, 6, 0.55)
    fine = fractal(rng, SIZE, SIZE, 32, 3)
    img = colourise(np.clip(0.15 + 0.9 * n * 0.7 + 0.3 * fine, 0, 1), (0.36, 0.25, 0.15), (0.66, 0.5, 0.32))
    pebbles = fractal(rng, SIZE, SIZE, 64, 2) > 0.72
    img[pebbles] = img[pebbles] * 0.6 + np.array((0.62, 0.58, 0.52)) * 0.4
    return img


def grass(rng):
    n = fractal(rng, SIZE, SIZE, 4, 5, 0.55)
    blades = rng.random_sample((SIZE, SIZE))
    t = np.clip(0.25 + 0.6 * n + 0.25 * (blades - 0.5), 0, 1)
    img = colourise(t, (0.22, 0.42, 0.14), (0.46, 0.68, 0.26))
    flowers = (blades > 0.9993)
    img[flowers] = np.array((0.98, 0.92, 0.5))
    return img


def planks(rng):
    """Wooden boards across the ramp (U across, V up the slope; 8 boards per texture)."""
    n = fractal(rng, SIZE, SIZE, 4, 4)
    v = (np.arange(SIZE) + 0.5) / SIZE
    board = np.floor(v * 8).astype(int)
    shade = rng.random_sample(8)[board]
    grain = fractal(rng, SIZE, SIZE, 2, 5) * 0.5 + 0.5 * np.sin(np.arange(SIZE)[None, :] * 0.35 + n * 9) * 0.5
    t = np.clip(0.3 + 0.3 * shade[:, None] + 0.3 * grain, 0, 1)
    img = colourise(t, (0.45, 0.3, 0.16), (0.78, 0.58, 0.34))
    seam = (v * 8) % 1 < 0.035
    img[seam, :] *= 0.45
    return img


def sky(rng):
    """Equirectangular 1024 x 512: zenith at the top row, the horizon at the middle; clouds above it."""
    h, w = 512, 1024
    lat = (0.5 - (np.arange(h) + 0.5) / h) * np.pi  # +pi/2 at the top
    up = np.sin(lat)
    t = np.clip(up, 0, 1) ** 0.55
    zenith = np.array((0.24, 0.5, 0.86))
    horizon = np.array((0.78, 0.88, 0.96))
    img = horizon[None, None, :] + (zenith - horizon)[None, None, :] * t[:, None, None]
    img = np.repeat(img, w, axis=1)
    below = up < 0
    img[below] = horizon * 0.92
    clouds = fractal(rng, h, w, 4, 6, 0.55)
    band = np.clip(up * 6, 0, 1) * np.clip(1.2 - up * 1.3, 0, 1)
    c = np.clip((clouds - 0.44) * 4.5, 0, 1) * band[:, None]
    shade = np.clip(1 - (fractal(rng, h, w, 8, 3) - 0.5) * 0.8, 0.75, 1)
    cloud_col = np.array((1.0, 1.0, 1.0))[None, None, :] * shade[:, :, None]
    return img * (1 - c[:, :, None]) + cloud_col * c[:, :, None]


TEXTURES = [('asphalt', asphalt), ('asphalt_road', road), ('dirt', dirt), ('grass', grass), ('planks', planks),
            ('sky', sky)]


def build_all(folder):
    os.makedirs(folder, exist_ok=True)
    paths = {}
    for i, (name, fn) in enumerate(TEXTURES):
        rng = np.random.RandomState(1000 + i)
        path = os.path.join(folder, name + '.png')
        write_png(path, fn(rng))
        paths[name] = path
    return paths
