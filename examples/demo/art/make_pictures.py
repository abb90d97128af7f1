#!/usr/bin/env python3
"""Draws the demo's pictures as 24-bit BMP files into a folder.

The demo's archive is made from them:
    python3 examples/demo/art/make_pictures.py /tmp/pictures
    build/vrt-pack vta /tmp/pictures examples/demo/arc.vta --auto
Pictures with a mask hold the colour in their left half and the mask in the
right half (black opaque, white transparent).
"""
import math
import os
import struct
import sys


class Picture:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[colour for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def shape(self, inside, c, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                if inside(x + 0.5, y + 0.5):
                    self.px[y][x] = c

    def ellipse(self, cx, cy, rx, ry, c):
        self.shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, c,
                   (int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 2, int(cy + ry) + 2))

    def rect(self, x0, y0, x1, y1, c):
        self.shape(lambda x, y: True, c, (x0, y0, x1, y1))

    def save(self, path):
        stride = (self.w * 3 + 3) & ~3
        rows = []
        for y in range(self.h - 1, -1, -1):
            row = bytearray()
            for (r, g, b) in self.px[y]:
                row += bytes((b, g, r))
            row += b"\0" * (stride - self.w * 3)
            rows.append(bytes(row))
        data = b"".join(rows)
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def side_by_side(colour, mask):
    out = Picture(colour.w + mask.w, colour.h)
    for y in range(colour.h):
        out.px[y] = colour.px[y] + mask.px[y]
    return out


def soften(mask):
    out = Picture(mask.w, mask.h)
    for y in range(mask.h):
        for x in range(mask.w):
            total = 0
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    xx, yy = min(max(x + dx, 0), mask.w - 1), min(max(y + dy, 0), mask.h - 1)
                    total += mask.px[yy][xx][0]
            v = total // 9
            out.px[y][x] = (v, v, v)
    return out


def background():
    p = Picture(800, 600)
    for y in range(600):
        c = mix((109, 158, 232), (246, 215, 168), y / 400) if y < 400 else \
            mix((95, 143, 74), (47, 90, 42), (y - 400) / 200)
        p.px[y] = [c] * 800
    p.ellipse(640, 130, 55, 55, (255, 244, 192))
    p.ellipse(150, 420, 260, 60, (77, 122, 61))
    p.ellipse(560, 430, 300, 70, (77, 122, 61))
    p.rect(96, 300, 110, 420, (138, 106, 74))
    p.ellipse(103, 285, 45, 45, (63, 106, 48))
    return p


def person(body, hair):
    colour, mask = Picture(240, 420), Picture(240, 420, (255, 255, 255))
    for pic, fill in ((colour, None), (mask, (0, 0, 0))):
        pic.shape(lambda x, y: 50 <= x <= 190 and y >= 170 and
                  (y >= 210 or math.hypot(max(0, abs(x - 120) - 30), 210 - y) <= 40),
                  fill or body, (40, 160, 200, 420))
        pic.ellipse(120, 85, 68, 50, fill or hair)
        pic.ellipse(120, 115, 60, 62, fill or (242, 211, 184))
        pic.shape(lambda x, y: ((x - 120) / 68) ** 2 + ((y - 85) / 50) ** 2 <= 1 and y < 95,
                  fill or hair, (50, 30, 190, 100))
    colour.ellipse(100, 120, 6, 8, (40, 30, 30))
    colour.ellipse(140, 120, 6, 8, (40, 30, 30))
    colour.ellipse(120, 150, 10, 4, (200, 90, 90))
    return side_by_side(colour, soften(mask))


def sparkle():
    cells = []
    for i in range(3):
        r = 8 + 6 * i
        colour, mask = Picture(48, 48), Picture(48, 48, (255, 255, 255))
        star = lambda x, y: abs(x - 24) * abs(y - 24) <= 12 and abs(x - 24) + abs(y - 24) <= r + 6
        colour.shape(star, (255, 248, 160))
        mask.shape(star, (0, 0, 0))
        cells.append(side_by_side(colour, mask))
    out = Picture(96 * 3, 48)
    for y in range(48):
        out.px[y] = cells[0].px[y] + cells[1].px[y] + cells[2].px[y]
    return out


def cloud():
    colour, mask = Picture(160, 80, (255, 255, 255)), Picture(160, 80, (255, 255, 255))
    for cx, cy, rx, ry in ((80, 45, 70, 28), (55, 35, 35, 25), (105, 32, 40, 28)):
        mask.ellipse(cx, cy, rx, ry, (0, 0, 0))
    return side_by_side(colour, soften(mask))


def flower():
    p = Picture(96, 96)
    for cx, cy in ((48, 20), (48, 76), (20, 48), (76, 48)):
        p.ellipse(cx, cy, 18, 18, (255, 158, 200))
    p.ellipse(48, 48, 14, 14, (255, 224, 112))
    return p


def evening():
    p = Picture(800, 600)
    for y in range(600):
        c = mix((70, 60, 140), (250, 150, 90), y / 420) if y < 420 else \
            mix((60, 70, 50), (30, 40, 30), (y - 420) / 180)
        p.px[y] = [c] * 800
    p.ellipse(400, 420, 70, 70, (255, 190, 110))
    p.rect(0, 420, 800, 600, (52, 62, 44))
    for x0, h in ((40, 120), (160, 180), (250, 90), (560, 150), (660, 200), (740, 110)):
        p.rect(x0, 420 - h, x0 + 70, 420, (40, 40, 60))
    return p


def night():
    p = Picture(800, 600)
    for y in range(600):
        p.px[y] = [mix((10, 14, 40), (40, 50, 90), y / 600)] * 800
    for i in range(90):
        x, y = (i * 173) % 800, (i * 97) % 380
        p.ellipse(x, y, 1.5, 1.5, (255, 255, 230))
    p.ellipse(620, 110, 45, 45, (250, 250, 215))
    p.ellipse(600, 100, 40, 40, (10, 14, 40))
    p.rect(0, 480, 800, 600, (20, 30, 25))
    return p


def wipe_mask():
    # A diagonal ramp with a soft swirl: the wipe sweeps from the top left.
    p = Picture(800, 600)
    for y in range(600):
        row = []
        for x in range(800):
            v = (x + y) / 1400 * 230 + 20 * math.sin(x / 40) * math.cos(y / 40)
            v = int(min(255, max(0, v)))
            row.append((v, v, v))
        p.px[y] = row
    return p


def click_cursor():
    # Three cells: a small triangle that bobs down and back.
    cells = []
    for i in range(3):
        colour, mask = Picture(24, 24), Picture(24, 24, (255, 255, 255))
        tri = lambda x, y, i=i: 4 + 2 * i <= y <= 16 + 2 * i and abs(x - 12) <= (16 + 2 * i - y) * 0.6
        colour.shape(tri, (255, 240, 200))
        mask.shape(tri, (0, 0, 0))
        cells.append(side_by_side(colour, mask))
    out = Picture(48 * 3, 24)
    for y in range(24):
        out.px[y] = cells[0].px[y] + cells[1].px[y] + cells[2].px[y]
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    background().save(os.path.join(out, "bg.bmp"))
    person((208, 90, 110), (58, 42, 42)).save(os.path.join(out, "akane.bmp"))
    person((74, 106, 208), (200, 154, 64)).save(os.path.join(out, "sora.bmp"))
    sparkle().save(os.path.join(out, "sparkle.bmp"))
    cloud().save(os.path.join(out, "cloud.bmp"))
    flower().save(os.path.join(out, "flower.bmp"))
    evening().save(os.path.join(out, "evening.bmp"))
    night().save(os.path.join(out, "night.bmp"))
    wipe_mask().save(os.path.join(out, "mask.bmp"))
    click_cursor().save(os.path.join(out, "cursor.bmp"))


if __name__ == "__main__":
    main()
