#!/usr/bin/env python3
"""How far apart the domino kinds' colours are, for normal vision and for the three kinds of
colour blindness, as the content has them.

    python3 tools/content/kind_colours.py [--assets DIR]

Reads every kind under assets/Dominoes/ (the standing and the fallen material, the slot
marker's tint) and the ground of the level scenes, and prints a table of colour differences
(CAM02-UCS delta E) under normal vision, deuteranopia, protanopia and tritanopia. Two kinds
must differ by at least 20 (standing dominoes, fallen dominoes and slot markers alike), and
every slot marker must stand out from the ground by at least 25. The exit status is 0 when
every pair holds, 1 when one does not (each is named), 2 when the content cannot be read.

The colours are taken as the content authors them (sRGB), before the light of the scene.
"""
import argparse
import glob
import json
import math
import os
import sys

KIND_LIMIT = 20.0
GROUND_LIMIT = 25.0

# ---------------------------------------------------------------- colour blindness
#
# G. M. Machado, M. M. Oliveira and L. A. F. Fernandes, "A Physiologically-based Model for
# Simulation of Color Vision Deficiency", IEEE Transactions on Visualization and Computer
# Graphics 15(6), 2009. The paper publishes, for each deficiency and severity, the 3x3 matrix
# that maps a linear RGB colour to the one a viewer with that deficiency perceives; these are
# its matrices for full severity (1.0), the dichromacies.
DEFICIENCIES = {
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}
VISIONS = ["normal"] + list(DEFICIENCIES)


def mul(m, v):
    return tuple(sum(m[r][k] * v[k] for k in range(3)) for r in range(3))


def to_linear(c):
    """sRGB (IEC 61966-2-1) to linear light."""
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def seen(rgb, vision):
    """The linear RGB a viewer with `vision` perceives for an sRGB colour, kept in the gamut."""
    linear = tuple(to_linear(c) for c in rgb)
    if vision == "normal":
        return linear
    return tuple(min(max(c, 0.0), 1.0) for c in mul(DEFICIENCIES[vision], linear))


# ---------------------------------------------------------------- CAM02-UCS
#
# N. Moroney, M. D. Fairchild, R. W. G. Hunt, C. Li, M. R. Luo and T. Newman, "The CIECAM02
# Color Appearance Model", IS&T/SID Color Imaging Conference, 2002 (and CIE 159:2004), for
# lightness J, colourfulness M and hue h; M. R. Luo, G. Cui and C. Li, "Uniform Colour Spaces
# Based on CIECAM02 Colour Appearance Model", Color Research & Application 31(4), 2006, for the
# uniform space CAM02-UCS built on them. Viewing conditions: an sRGB display, D65 white,
# adapting luminance 64/pi/5 cd/m2 (64 lux, a grey world of 20%), background 20, average
# surround.

SRGB_TO_XYZ = ((0.4124, 0.3576, 0.1805),
               (0.2126, 0.7152, 0.0722),
               (0.0193, 0.1192, 0.9505))
M_CAT02 = ((0.7328, 0.4296, -0.1624),
           (-0.7036, 1.6975, 0.0061),
           (0.0030, 0.0136, 0.9834))
M_HPE = ((0.38971, 0.68898, -0.07868),
         (-0.22981, 1.18340, 0.04641),
         (0.0, 0.0, 1.0))


def inverse(m):
    (a, b, c), (d, e, f), (g, h, i) = m
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return ((((e * i - f * h) / det), ((c * h - b * i) / det), ((b * f - c * e) / det)),
            (((f * g - d * i) / det), ((a * i - c * g) / det), ((c * d - a * f) / det)),
            (((d * h - e * g) / det), ((b * g - a * h) / det), ((a * e - b * d) / det)))


class Viewing:
    """CIECAM02's values that depend only on the viewing conditions."""

    def __init__(self, white_xyz, adapting_luminance, background, f=1.0, c=0.69, nc=1.0):
        self.white = white_xyz
        self.c, self.nc = c, nc
        la = adapting_luminance
        self.d = min(max(f * (1 - (1 / 3.6) * math.exp((-la - 42) / 92)), 0.0), 1.0)
        k = 1 / (5 * la + 1)
        self.fl = 0.2 * k ** 4 * (5 * la) + 0.1 * (1 - k ** 4) ** 2 * (5 * la) ** (1 / 3)
        self.n = background / white_xyz[1]
        self.z = 1.48 + math.sqrt(self.n)
        self.nbb = self.ncb = 0.725 * (1 / self.n) ** 0.2
        self.rgb_w = mul(M_CAT02, white_xyz)
        self.hpe_from_cat = tuple(
            tuple(sum(M_HPE[r][k] * inverse(M_CAT02)[k][col] for k in range(3)) for col in range(3))
            for r in range(3))
        self.aw = self.achromatic(self.compressed(white_xyz))

    def compressed(self, xyz):
        """The post-adaptation cone responses R'a, G'a, B'a of a colour."""
        rgb = mul(M_CAT02, xyz)
        yw = self.white[1]
        adapted = tuple((yw * self.d / w + 1 - self.d) * v for v, w in zip(rgb, self.rgb_w))
        out = []
        for v in mul(self.hpe_from_cat, adapted):
            t = (self.fl * abs(v) / 100) ** 0.42
            out.append(math.copysign(400 * t / (27.13 + t), v) + 0.1)
        return out

    def achromatic(self, cones):
        r, g, b = cones
        return (2 * r + g + b / 20 - 0.305) * self.nbb

    def jmh(self, xyz):
        """Lightness J, colourfulness M and hue angle h (radians) of a colour."""
        r, g, b = cones = self.compressed(xyz)
        a = r - 12 * g / 11 + b / 11
        bb = (r + g - 2 * b) / 9
        h = math.atan2(bb, a)
        et = (math.cos(h + 2) + 3.8) / 4
        j = 100 * (self.achromatic(cones) / self.aw) ** (self.c * self.z)
        t = (50000 / 13 * self.nc * self.ncb * et * math.hypot(a, bb)) / (r + g + 21 / 20 * b)
        chroma = t ** 0.9 * math.sqrt(j / 100) * (1.64 - 0.29 ** self.n) ** 0.73
        return j, chroma * self.fl ** 0.25, h


SRGB_VIEWING = Viewing(mul(SRGB_TO_XYZ, (100.0, 100.0, 100.0)), 64 / math.pi / 5, 20)


def ucs(linear_rgb, viewing=SRGB_VIEWING):
    """CAM02-UCS J', a', b' of a linear RGB colour."""
    j, m, h = viewing.jmh(mul(SRGB_TO_XYZ, tuple(100 * v for v in linear_rgb)))
    c1, c2 = 0.007, 0.0228
    mp = math.log(1 + c2 * m) / c2
    return (1 + 100 * c1) * j / (1 + c1 * j), mp * math.cos(h), mp * math.sin(h)


def delta_e(rgb1, rgb2, vision):
    return math.dist(ucs(seen(rgb1, vision)), ucs(seen(rgb2, vision)))


# ---------------------------------------------------------------- content

class ContentError(Exception):
    pass


def load(assets, path):
    """A content file by its asset path ("Dominoes/Red"), as JSON."""
    full = os.path.join(assets, path + ".json")
    try:
        with open(full, encoding="utf-8") as f:
            return json.load(f)
    except OSError as e:
        raise ContentError(f"{full}: cannot be read ({e.strerror})")
    except ValueError as e:
        raise ContentError(f"{full}: not JSON ({e})")


def colour(doc, key, where):
    """An sRGB colour from a content field: [r, g, b] or [r, g, b, a] from 0 to 1, or "#rrggbb"."""
    if not isinstance(doc, dict) or key not in doc:
        raise ContentError(f"{where}: /{key}: missing")
    v = doc[key]
    if isinstance(v, str):
        digits = v[1:]
        if v.startswith("#") and len(digits) in (6, 8) and all(ch in "0123456789abcdefABCDEF" for ch in digits):
            return tuple(int(digits[i:i + 2], 16) / 255 for i in (0, 2, 4))
    elif (isinstance(v, list) and len(v) in (3, 4)
          and all(isinstance(x, (int, float)) and not isinstance(x, bool) and 0 <= x <= 1 for x in v)):
        return tuple(float(x) for x in v[:3])
    raise ContentError(f"{where}: /{key}: expected a colour [r, g, b, a] from 0 to 1 or \"#rrggbb\"")


def material_colour(assets, doc, key, where):
    if not isinstance(doc.get(key), str):
        raise ContentError(f"{where}: /{key}: expected a material's path")
    path = doc[key]
    return colour(load(assets, path), "color", os.path.join(assets, path + ".json"))


def kinds(assets):
    """Each kind by name: its standing, fallen and slot-marker colours."""
    out = {}
    for full in sorted(glob.glob(os.path.join(assets, "Dominoes", "*.json"))):
        name = os.path.splitext(os.path.basename(full))[0]
        doc = load(assets, "Dominoes/" + name)
        if not isinstance(doc, dict) or doc.get("type") != "DominoAsset":
            continue
        out[name] = {"standing": material_colour(assets, doc, "dominoMaterial", full),
                     "fallen": material_colour(assets, doc, "brokenMaterial", full),
                     "slot": colour(doc, "slotColor", full)}
    if len(out) < 2:
        raise ContentError(f"{os.path.join(assets, 'Dominoes')}: fewer than two domino kinds")
    return out


def grounds(assets):
    """The ground materials of the level scenes: the mesh under each scene's "Ground" object."""
    found = {}
    for full in sorted(glob.glob(os.path.join(assets, "Scenes", "Levels", "*.json"))):
        scene = os.path.relpath(full, assets)[:-len(".json")]
        doc = load(assets, scene)
        objects = doc.get("objects", []) if isinstance(doc, dict) else []
        for i, o in enumerate(objects):
            if not isinstance(o, dict) or o.get("name") != "Ground":
                continue
            for k, child in enumerate(o.get("children", [])):
                for m, comp in enumerate(child.get("components", []) if isinstance(child, dict) else []):
                    if isinstance(comp, dict) and comp.get("type") == "MeshRenderer":
                        where = f"{full}: /objects/{i}/children/{k}/components/{m}"
                        path = comp.get("material")
                        if not isinstance(path, str):
                            raise ContentError(f"{where}/material: expected a material's path")
                        found[path] = colour(load(assets, path), "color", os.path.join(assets, path + ".json"))
    if not found:
        raise ContentError(f"{os.path.join(assets, 'Scenes', 'Levels')}: no level has a ground")
    return found


# ---------------------------------------------------------------- the table

def rows(assets):
    """(what, first, second, limit, {vision: delta E}) for every pair that must stand apart."""
    ks = kinds(assets)
    names = list(ks)
    out = []
    for look, label in (("standing", "standing"), ("fallen", "fallen"), ("slot", "slot marker")):
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                out.append((label, a, b, KIND_LIMIT,
                            {v: delta_e(ks[a][look], ks[b][look], v) for v in VISIONS}))
    for path, ground in grounds(assets).items():
        for a in names:
            out.append(("slot marker on ground", a, os.path.basename(path), GROUND_LIMIT,
                        {v: delta_e(ks[a]["slot"], ground, v) for v in VISIONS}))
    return out


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--assets", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                         "..", "..", "assets"),
                        help="the content folder (default: the game's assets/)")
    args = parser.parse_args(argv)
    try:
        table = rows(os.path.normpath(args.assets))
    except ContentError as e:
        print(e, file=sys.stderr)
        return 2
    print("| what | pair | " + " | ".join(VISIONS) + " | at least |")
    print("|---|---|" + "---:|" * (len(VISIONS) + 1))
    failures = []
    for what, a, b, limit, values in table:
        cells = []
        for v in VISIONS:
            low = values[v] < limit
            cells.append(f"**{values[v]:.1f}**" if low else f"{values[v]:.1f}")
            if low:
                failures.append(f"{what} {a}/{b}: delta E {values[v]:.1f} for {v}, below {limit:g}")
        print(f"| {what} | {a}/{b} | " + " | ".join(cells) + f" | {limit:g} |")
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
