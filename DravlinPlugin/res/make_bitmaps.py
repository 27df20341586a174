#!/usr/bin/env python3
"""Draws the two faces of the Reply button, normal (gray and silver) and hot
(blue), at each display scale the plug-in ships: 100 % (bitmap112.bmp and
bitmap111.bmp, 150 x 108), 150 % (bitmap114.bmp and bitmap113.bmp, 225 x 162)
and 200 % (bitmap116.bmp and bitmap115.bmp, 300 x 216). Each size is drawn
afresh from the same shapes; the pixel caption is drawn with square cells of a
whole number of pixels. 24 bits per pixel, bottom-up, uncompressed. Standard
library only; run it from anywhere."""
import math
import os
import struct

WIDTH, HEIGHT = 150, 108
CORNER_RADIUS = 16.0
BORDER = 2.0
SUPERSAMPLE = 4
WHITE = (255, 255, 255)

# 5 x 9 cells: rows 0-6 above the baseline, 7-8 the descender.
GLYPHS = {
    ' ': [],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'e': [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    'h': ["#....", "#....", "#.##.", "##..#", "#...#", "#...#", "#...#"],
    'i': ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    'l': [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    'p': [".....", ".....", "####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."],
    'r': [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    's': [".....", ".....", ".####", "#....", ".###.", "....#", "####."],
    't': [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    'w': [".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."],
    'y': [".....", ".....", "#...#", "#...#", "#...#", "#...#", ".####", "....#", ".###."],
}
TEXT_SCALE = 2
CAPTION = [("Reply with", 8), ("Vistrel", 31)]  # text and top row at 100 %

NORMAL = {'top': (200, 202, 210), 'bottom': (112, 114, 124), 'border': (84, 86, 94), 'shadow': (60, 62, 70)}
HOT = {'top': (132, 182, 248), 'bottom': (26, 78, 176), 'border': (16, 46, 118), 'shadow': (10, 30, 86)}

# Scale, then the file of each face; the resource ids follow the names (resource.h).
FACES = [
    (1, [('bitmap112.bmp', NORMAL), ('bitmap111.bmp', HOT)]),
    (1.5, [('bitmap114.bmp', NORMAL), ('bitmap113.bmp', HOT)]),
    (2, [('bitmap116.bmp', NORMAL), ('bitmap115.bmp', HOT)]),
]


def scaled(v, scale):
    return int(math.floor(v * scale + 0.5))


def text_mask(scale, width):
    """Set of (x, y) pixels covered by the caption, centred per line."""
    cell = scaled(TEXT_SCALE, scale)
    pixels = set()
    for text, top in CAPTION:
        top = scaled(top, scale)
        advance = 6 * cell
        left = (width - (len(text) * advance - cell)) // 2
        for i, ch in enumerate(text):
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit != '#':
                        continue
                    for dy in range(cell):
                        for dx in range(cell):
                            pixels.add((left + i * advance + col * cell + dx, top + row * cell + dy))
    return pixels


def rounded_rect_distance(x, y):
    """Signed distance to the button's outline; negative inside."""
    half_w, half_h = WIDTH / 2.0, HEIGHT / 2.0
    qx = abs(x - half_w) - (half_w - CORNER_RADIUS)
    qy = abs(y - half_h) - (half_h - CORNER_RADIUS)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER_RADIUS


def distance_to_segment(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - (ax + t * vx), py - (ay + t * vy))


def lerp(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


LOGO_CX, LOGO_CY = WIDTH / 2.0, 78.0


def logo_colour(x, y, theme):
    """A white ring around a dark disc carrying a white V; None outside it."""
    r = math.hypot(x - LOGO_CX, y - LOGO_CY)
    if r > 21.0:
        return None
    if r > 17.5:
        return WHITE
    stroke = min(distance_to_segment(x, y, LOGO_CX - 9, LOGO_CY - 8, LOGO_CX, LOGO_CY + 9),
                 distance_to_segment(x, y, LOGO_CX + 9, LOGO_CY - 8, LOGO_CX, LOGO_CY + 9))
    return WHITE if stroke < 2.6 else theme['border']


def scene_colour(x, y, theme):
    d = rounded_rect_distance(x, y)
    if d >= 0.0:
        return WHITE
    if d > -BORDER:
        return theme['border']
    logo = logo_colour(x, y, theme)
    if logo is not None:
        return logo
    return lerp(theme['top'], theme['bottom'], y / HEIGHT)


def render(theme, scale):
    """The face at scale times the 100 % size; the shapes are sampled in 100 % units."""
    width, height = scaled(WIDTH, scale), scaled(HEIGHT, scale)
    caption = text_mask(scale, width)
    offset = scaled(1, scale)
    shadow = {(x + offset, y + offset) for (x, y) in caption}
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            if (px, py) in caption:
                row.append(WHITE)
                continue
            if (px, py) in shadow:
                row.append(theme['shadow'])
                continue
            acc = [0.0, 0.0, 0.0]
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    c = scene_colour((px + (sx + 0.5) / SUPERSAMPLE) / scale,
                                     (py + (sy + 0.5) / SUPERSAMPLE) / scale, theme)
                    for i in range(3):
                        acc[i] += c[i]
            n = SUPERSAMPLE * SUPERSAMPLE
            row.append(tuple(int(round(v / n)) for v in acc))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(rows):  # bottom-up
        line = bytearray()
        for (r, g, b) in row:
            line += bytes((b, g, r))
        line += b'\0' * (stride - len(line))
        image += line
    header_size = 14 + 40
    file_header = struct.pack('<2sIHHI', b'BM', header_size + len(image), 0, 0, header_size)
    info_header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(file_header + info_header + image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for scale, faces in FACES:
        for name, theme in faces:
            write_bmp(os.path.join(here, name), render(theme, scale))


if __name__ == '__main__':
    main()
