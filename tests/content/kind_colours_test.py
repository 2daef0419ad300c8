#!/usr/bin/env python3
"""The colour table of tools/content/kind_colours.py, on small content folders of its own."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "content",
                      "kind_colours.py")

# The kinds and the ground as the game had them before they were chosen for colour-blind
# players; the issue that asked for the change measured these with a tool of its own.
BEFORE = {
    "kinds": {"Red": ([0.86, 0.22, 0.2], [0.45, 0.12, 0.11], [0.95, 0.35, 0.3]),
              "Blue": ([0.2, 0.45, 0.9], [0.1, 0.22, 0.45], [0.3, 0.55, 1]),
              "Yellow": ([0.98, 0.8, 0.2], [0.5, 0.4, 0.1], [1, 0.85, 0.25]),
              "Green": ([0.25, 0.78, 0.35], [0.12, 0.38, 0.17], [0.35, 0.85, 0.45])},
    "ground": [0.55, 0.78, 0.5],
}


def write(root, path, doc):
    full = os.path.join(root, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(doc if isinstance(doc, str) else json.dumps(doc))


def content(root, kinds, ground):
    """A content folder: each kind with its standing, fallen and slot colours, and one level."""
    for name, (standing, fallen, slot) in kinds.items():
        write(root, f"Materials/Domino{name}", {"type": "Material", "color": standing})
        write(root, f"Materials/Domino{name}Broken", {"type": "Material", "color": fallen})
        write(root, f"Dominoes/{name}", {"type": "DominoAsset", "dominoMaterial": f"Materials/Domino{name}",
                                         "brokenMaterial": f"Materials/Domino{name}Broken",
                                         "slotColor": slot, "symbol": "SymbolCircle"})
    write(root, "Materials/Ground", {"type": "Material", "color": ground})
    write(root, "Scenes/Levels/0", {"objects": [
        {"name": "LevelController"},
        {"name": "Ground", "children": [
            {"name": "Surface", "components": [{"type": "MeshRenderer", "material": "Materials/Ground"}]}]}]})


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--assets", root], capture_output=True, text=True)


def table(stdout):
    """{(what, pair): {vision: delta E}} from the printed table."""
    lines = [line for line in stdout.splitlines() if line.startswith("| ")]
    visions = [c.strip() for c in lines[0].strip("|").split("|")][2:-1]
    out = {}
    for line in lines[1:]:
        cells = [c.strip().strip("*") for c in line.strip("|").split("|")]
        out[(cells[0], cells[1])] = dict(zip(visions, (float(c) for c in cells[2:-1])))
    return out


class KindColoursTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name

    def tearDown(self):
        self.dir.cleanup()

    def test_the_old_colours_measure_as_the_issue_found_them_and_fail(self):
        content(self.root, BEFORE["kinds"], BEFORE["ground"])
        result = run(self.root)
        self.assertEqual(result.returncode, 1, result.stderr)
        measured = table(result.stdout)
        for what, pair, vision, expected in [
                ("standing", "Green/Red", "deuteranopia", 15.4),
                ("fallen", "Green/Red", "deuteranopia", 6.9),
                ("standing", "Green/Yellow", "protanopia", 11.1),
                ("standing", "Blue/Green", "tritanopia", 20.6),
                ("slot marker on ground", "Green/Ground", "normal", 9.3)]:
            self.assertAlmostEqual(measured[(what, pair)][vision], expected, delta=0.05,
                                   msg=f"{what} {pair} {vision}")
        self.assertIn("standing Green/Red: delta E 15.4 for deuteranopia, below 20", result.stderr)
        self.assertIn("slot marker on ground Green/Ground: delta E 9.3 for normal, below 25",
                      result.stderr)
        self.assertNotIn("Blue/Yellow", result.stderr)

    def test_colours_far_apart_pass_and_a_pair_too_close_fails(self):
        kinds = {"Red": ([0.84, 0.21, 0.16], [0.59, 0.15, 0.11], [0.7, 0.09, 0.06]),
                 "Blue": ([0.22, 0.43, 0.91], [0.15, 0.3, 0.64], [0.23, 0.41, 0.89])}
        content(self.root, kinds, [0.58, 0.69, 0.4])
        result = run(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(set(table(result.stdout)),
                         {(w, "Blue/Red") for w in ("standing", "fallen", "slot marker")} |
                         {("slot marker on ground", f"{k}/Ground") for k in ("Red", "Blue")})
        # The same red for a second kind, a shade lighter: every vision confuses the two.
        kinds["Pink"] = ([0.9, 0.25, 0.2], [0.63, 0.18, 0.14], [0.7, 0.12, 0.06])
        content(self.root, kinds, [0.58, 0.69, 0.4])
        result = run(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("standing Pink/Red: delta E", result.stderr)

    def test_bad_content_is_named_by_file_and_place(self):
        good = {"Red": ([0.84, 0.21, 0.16],) * 3, "Blue": ([0.22, 0.43, 0.91],) * 3}
        cases = [
            ("Dominoes/Red", '{"type": "DominoAsset", "slotColor": [1, 0, 0]}',
             "Dominoes/Red.json: /dominoMaterial: expected a material's path"),
            ("Dominoes/Blue", {"type": "DominoAsset", "dominoMaterial": "Materials/DominoBlue",
                               "brokenMaterial": "Materials/DominoBlueBroken", "slotColor": [0, 0, 2]},
             "Dominoes/Blue.json: /slotColor: expected a colour"),
            ("Materials/DominoRedBroken", "{not json", "Materials/DominoRedBroken.json: not JSON"),
            ("Materials/Ground", {"type": "Material", "color": "#12345"},
             "Materials/Ground.json: /color: expected a colour"),
            ("Scenes/Levels/0", {"objects": [{"name": "Ground", "children": [
                {"name": "Surface", "components": [{"type": "MeshRenderer", "material": 3}]}]}]},
             "Scenes/Levels/0.json: /objects/0/children/0/components/0/material: expected a material's path"),
            ("Scenes/Levels/0", {"objects": []}, "Levels: no level has a ground"),
        ]
        for path, doc, message in cases:
            with self.subTest(path=path, message=message):
                content(self.root, good, [0.58, 0.69, 0.4])
                write(self.root, path, doc)
                result = run(self.root)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn(message, result.stderr)
        content(self.root, good, [0.58, 0.69, 0.4])
        os.remove(os.path.join(self.root, "Materials", "DominoBlue.json"))
        result = run(self.root)
        self.assertEqual(result.returncode, 2)
        self.assertIn("Materials/DominoBlue.json: cannot be read", result.stderr)


if __name__ == "__main__":
    unittest.main()
