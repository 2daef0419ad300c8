#!/usr/bin/env python3
"""Writes the game's scenes and templates under assets/ from the layouts below.

Run it after changing a layout, once the game is built (scripts/build release):
    python3 tools/content/build_content.py
Where a chain lays its slots along its curve, and where a picture's pixels stand as dominoes,
is the game's own sum: the script asks the game's level_layout tool for it.
--check writes everything into a scratch folder instead and fails when it differs from the
committed files. The JSON it writes is committed, so the game itself never needs Python.
"""
import argparse
import filecmp
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ASSETS = os.path.join(SOURCE, "assets")
ROOT = ASSETS  # where the files are written; a scratch folder under --check
DRAFTS_ROOT = os.path.join(SOURCE, "tests", "levels")  # where the draft levels are written
LAYOUT_TOOL = os.path.join(SOURCE, "build", "release", "bin", "level_layout")

DOMINO_HEIGHT = 1.0
DOMINO_WIDTH = 0.5
DOMINO_THICKNESS = 0.12
STEP = 0.6  # chord between neighbouring dominoes: well inside a toppling domino's reach
PLAYER_RADIUS = 0.15  # slim enough to pass between two standing dominoes of a chain
PORTRAIT = 1080 / 1920  # the screen shape the cameras are framed for
PLAYER_CAMERA_OFFSET = (0, 15, -7.5)
PLAYER_CAMERA_PITCH = 55


def layer_index(name):
    """The index of a named layer in the project settings (which this script does not write)."""
    with open(os.path.join(ASSETS, "ProjectSettings.json")) as f:
        layers = json.load(f)["layers"]
    return next(int(i) for i, n in layers.items() if n == name)


def only_layer(name):
    """A trigger's excludeLayers that leave it meeting the one layer: every other bit, as an int32."""
    return ~(1 << layer_index(name))


def write_json(full, doc):
    """Writes doc to the file at `full`, unless the file already holds just that."""
    text = json.dumps(doc, indent=1) + "\n"
    if os.path.exists(full):
        with open(full) as f:
            if f.read() == text:
                return
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(text)


def write(path, doc):
    write_json(os.path.join(ROOT, path + ".json"), doc)


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, **extra):
    o = {"name": name}
    t = {}
    if position is not None:
        t["position"] = list(position)
    if rotation is not None:
        t["rotation"] = list(rotation)
    if scale is not None:
        t["scale"] = scale if isinstance(scale, (int, float)) else list(scale)
    if t:
        o["transform"] = t
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def c(type_name, **fields):
    d = {"type": type_name}
    d.update(fields)
    return d


def mesh(name, kind, material, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, shadows=True):
    return obj(name, [c("MeshRenderer", mesh=kind, material="Materials/" + material, castShadows=shadows)],
               position=position, scale=scale, rotation=rotation)


# ---------------------------------------------------------------- UI helpers

def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return c("UiRect", anchorMin=list(anchor_min), anchorMax=list(anchor_max), pivot=list(pivot),
             anchoredPosition=list(pos), sizeDelta=list(size))


def ui(name, anchor, pos, size, components=(), children=(), active=True, pivot=(0.5, 0.5), stretch=None):
    lo, hi = (stretch if stretch else (anchor, anchor))
    o = obj(name, [rect(lo, hi, pos, size, pivot)] + list(components), children)
    if not active:
        o["active"] = False
    return o


def screen_canvas(**more):
    """A canvas whose whole 1080x1920 layout fits any screen: phones of 9:16 to 9:21, tablets,
    a landscape window, inside the safe area."""
    return c("Canvas", screenMatchMode="Expand", **more)


def image(color, sprite="", raycast=True, **more):
    return c("Image", color=color, sprite=sprite, raycastTarget=raycast, **more)


def text(value, size=48, color=(1, 1, 1, 1), align="MiddleCenter", bold=False):
    """A label of digits the game fills in; words come from label()."""
    return c("Text", text=value, fontSize=size, color=list(color), alignment=align, bold=bold)


def label(key, size=48, color=(1, 1, 1, 1), align="MiddleCenter", bold=False):
    """A label showing the entry of `key` in the player's language (assets/Strings)."""
    return c("Text", key=key, fontSize=size, color=list(color), alignment=align, bold=bold)


def button_object(name, anchor, pos, size, key, color, on_click=None, label_size=56, extra=(), pivot=(0.5, 0.5)):
    button = c("Button")
    if on_click:
        button["onClick"] = on_click
    return ui(name, anchor, pos, size, [image(color, "Rounded"), button] + list(extra),
              [ui("Label", (0.5, 0.5), (0, 0), (0, 0), [label(key, label_size, bold=True)],
                  stretch=((0, 0), (1, 1)))], pivot=pivot)


# ---------------------------------------------------------------- templates

DOMINO_SYMBOL = 0.3  # the symbol's size on a domino's face


def symbol(size, position, rotation=None):
    """Where a domino kind shows its symbol: hidden until a kind is stamped, which fills in the
    sprite (a plain domino, as the picture tool sets, shows none)."""
    return obj("Symbol", [c("SpriteRenderer", enabled=False, sprite="", size=list(size))], position=position,
               rotation=rotation)


def domino_template():
    h, w, d = DOMINO_HEIGHT, DOMINO_WIDTH, DOMINO_THICKNESS
    return {"object": obj(
        "Domino",
        [c("Rigidbody", useGravity=False, constraints=126),
         # Lifted a hair above the ground so a standing domino touches nothing and can sleep.
         c("BoxCollider", center=[0, h / 2 + 0.01, 0], size=[w, h, d]),
         # The dwell volume, for the player alone: a fifth of a step out from each face and no wider
         # than the domino, so a character standing on a neighbouring slot to fill it, or beside
         # the row it has just walked along, does not start its count; one against a face does.
         c("BoxCollider", isTrigger=True, excludeLayers=only_layer("Player"), center=[0, h / 2, 0],
           size=[w, h, d + 0.4]),
         c("PlayerStackObject",
           # Carried a size smaller, so a full stack on the back does not hide the character.
           localEulerAnglesForStack=[90, 0, 0], localPositionForStack=[0, 0, 0], stackHeight=0.105, size=0.75,
           localEulerAnglesForStackArea=[90, 0, 0], localPositionForStackArea=[0, 0, 0],
           stackHeightArea=0.14, sizeArea=1, animationDuration=0.3, jumpPower=1, animationEase="OutCirc",
           stackFeedbacks="Prefabs/Feedbacks/DominoStack", slotDropFeedbacks="Prefabs/Feedbacks/DominoSlotDrop"),
         c("AreaTrigger", progressSample="Prefabs/DwellRing", iconForSprite="Hand"),
         c("DominoController", dropFeedbacks="Prefabs/Feedbacks/DominoDrop", popUp="Prefabs/PopUp")],
        [obj("Mesh", [c("MeshRenderer", mesh="Box", material="Materials/DominoPlain"),
                      c("Outline", color=[1, 1, 1, 1], width=3)],
             # The kind's symbol on the upper half of both faces, a hair off the box.
             [symbol(size=(DOMINO_SYMBOL / w, DOMINO_SYMBOL / h),
                     position=(0, 0.25, side * (0.5 + 0.01 / d))) for side in (-1, 1)],
             position=(0, h / 2, 0), scale=(w, h, d)),
         obj("Pips", [c("MeshRenderer", mesh="Box", material="Materials/Wall", castShadows=False)],
             position=(0, h / 2, 0), scale=(w * 0.8, 0.02, d * 1.02))],
        layer="Domino")}


# What a domino shows and plays only now and then lives in templates of its own: the dwell ring
# and the "+1" are copied onto a domino when it needs them, and every domino shares one player
# of each of its sounds, so a standing domino is five small objects: itself, its mesh with the
# kind's symbol on each face, and its pips.
def dwell_ring_template():
    # A warning around the domino's foot while a stay is counted: the white ring runs
    # down over the second and the red one under it shows through as it does.
    return {"object": obj(
        "Progress", [c("ProgressDisplay", fill="#Progress/Fill", icon="#Progress/Icon")],
        [obj("Warning", [image([0.95, 0.15, 0.1, 0.95], "Ring")], scale=1.2),
         obj("Fill", [image([1, 1, 1, 0.95], "Ring", fillMethod="Radial")], position=(0, 0, -0.005),
             scale=1.2),
         obj("Icon", [image([0.95, 0.15, 0.1, 1], "")], position=(0, 0.45, -0.01), scale=0.3)],
        position=(0, 0.03, 0), rotation=(90, 0, 0), active=False)}


def pop_up_template():
    return {"object": obj(
        "PopUp", [c("OnePointController", animationDirection=[0, 1.6, 0], animationDuration=0.7,
                    easeSettings="OutQuad", text="#PopUp"),
                  c("TextMesh", key="popup.coins", color=[1, 0.9, 0.2, 1], fontSize=0.6, faceCamera=True)],
        position=(0, DOMINO_HEIGHT + 0.3, 0), active=False)}


DOMINO_FEEDBACKS = {
    "DominoStack": [{"kind": "Sound", "name": "pick"}, {"kind": "Haptic", "name": "light"}],
    "DominoSlotDrop": [{"kind": "Sound", "name": "place"}, {"kind": "Particles", "name": "dust"}],
    "DominoDrop": [{"kind": "Sound", "name": "clack"}, {"kind": "Haptic", "name": "light"}],
}


def feedback_template(name):
    return {"object": obj(name, [c("FeedbackPlayer", feedbacks=DOMINO_FEEDBACKS[name])])}


def slot_template():
    return {"object": obj(
        "Slot",
        [c("BoxCollider", isTrigger=True, center=[0, 0.5, 0], size=[1.2, 1, 0.3]), c("DominoSlotController")],
        [obj("Marker", [c("SpriteRenderer", sprite="SlotMarker", size=[0.72, 0.4])],
             [symbol(size=(0.28, 0.28), position=(0, 0, -0.005))],
             position=(0, 0.02, 0), rotation=(90, 0, 0))],
        layer="Domino")}


def splash_template():
    return {"object": obj(
        "Splash", [c("Effect", lifetime=1.0, feedbacks="#Splash"),
                   c("FeedbackPlayer", feedbacks=[{"kind": "Particles", "name": "splash", "duration": 0.6},
                                                  {"kind": "Sound", "name": "pop"}])])}


def player_template():
    return {"object": obj(
        "Player",
        # Turned only by the stick: a knock must not spin the character.
        [c("Rigidbody", mass=1, useGravity=False, constraints=4 | 16 | 32 | 64, drag=0),
         c("CapsuleCollider", radius=PLAYER_RADIUS, height=1.8, center=[0, 0.95, 0]),
         c("JoystickController", joystickBig="Ring", joystickSmall="Disc"),
         c("PlayerController", runSpeed=200, runSpeedPerLevel=10, acceleration=40, animationSpeed=0.7, arrowObject="#Player/Arrow"),
         c("PlayerStackController", stackArea="#Player/StackAnchor", stackDuration=0.2, maxStackSize=5,
           fullSign="#Player/StackAnchor/FullSign"),
         c("FillGuide", stack="#Player", pulseScale=1.45, pulsePeriod=0.8)],
        [obj("Model", [c("Animator"),
                       c("PlayerAnimatorController", stackArea="#Player/StackAnchor",
                         rightHandle="#Player/StackAnchor/RightHandle",
                         leftHandle="#Player/StackAnchor/LeftHandle",
                         rightHandRotation=[0, 0, -90], leftHandRotation=[0, 0, 90])]),
         obj("StackAnchor", [], [obj("RightHandle", position=(0.3, 0.05, 0.25)),
                                 obj("LeftHandle", position=(-0.3, 0.05, 0.25)),
                                 obj("FullSign", [c("TextMesh", key="stack.full", color=[1, 0.85, 0.2, 1], fontSize=0.55,
                                                    faceCamera=True, alignment="MiddleCenter")],
                                     position=(0, 0, DOMINO_HEIGHT / 2), active=False)],
             # On the back, the dominoes lying flat and reaching backwards, above a standing domino's
             # top: walking toward the camera the stack stays behind the head, and it clears the
             # chains the player walks along.
             position=(0, 1.15, -0.3), rotation=(0, 180, 0)),
         # A flat arrowhead on the ground, pointing the way to go.
         obj("Arrow", [], [mesh("Head", "Cone", "Arrow", position=(0, 0, 1.3), scale=(0.45, 0.3, 0.06),
                                rotation=(90, 0, 0), shadows=False)],
             position=(0, 0.1, 0), active=False)],
        tag="Player", layer="Player")}


# ---------------------------------------------------------------- scenes

def start_scene():
    return {"objects": [
        obj("Main Camera", [c("Camera", backgroundColor=[0.36, 0.64, 0.85, 1])], position=(0, 5, -10)),
        obj("Boot", [c("StartController", slider="#Canvas/Loading"), c("AdjustManager")]),
        obj("Canvas", [screen_canvas(), rect((0, 0), (1, 1))], [
            ui("Title", (0.5, 0.62), (0, 0), (900, 200), [label("title", 110, bold=True)]),
            ui("Loading", (0.5, 0.3), (0, 0), (700, 40), [image([0, 0, 0, 0.35], "Rounded"),
                                                          c("Slider", fillImage="#Canvas/Loading/Fill")],
               [ui("Fill", (0, 0), (0, 0), (0, 0), [image([1, 0.85, 0.2, 1], "Rounded", fillMethod="Horizontal")],
                   stretch=((0, 0), (1, 1)))])])]}


def main_scene(level_count):
    hud = [
        ui("Currency", (1, 1), (-40, -60), (300, 90), [image([0, 0, 0, 0.3], "Rounded"),
                                                      c("HardCurrencyUI", text="#Canvas/Currency/Amount",
                                                        icon="#Canvas/Currency/Icon")],
           [ui("Icon", (0, 0.5), (45, 0), (70, 70), [image([1, 0.82, 0.2, 1], "Coin")]),
            ui("Amount", (0, 0.5), (180, 0), (180, 80), [text("0", 56, bold=True, align="MiddleLeft")])],
           pivot=(1, 1)),
        # As wide as the space left of the coin counter allows on either side.
        ui("LevelCaption", (0.5, 1), (0, -60), (400, 80), [label("hud.level", 60, bold=True)], pivot=(0.5, 1)),
        ui("Progress", (0.5, 1), (0, -160), (640, 64), [image([0, 0, 0, 0.4], "Rounded"),
                                                       c("Slider", fillImage="#Canvas/Progress/Fill")],
           [ui("Fill", (0, 0), (0, 0), (0, 0), [image([0.3, 0.85, 0.4, 1], "Rounded", fillMethod="Horizontal")],
               stretch=((0, 0), (1, 1))),
            ui("Filled", (0, 0.5), (30, 0), (300, 56), [label("hud.filled", 42, bold=True, align="MiddleLeft")],
               pivot=(0, 0.5)),
            ui("Percent", (1, 0.5), (-30, 0), (160, 56), [label("hud.percent", 42, bold=True, align="MiddleRight")],
               pivot=(1, 0.5))],
           pivot=(0.5, 1)),
        ui("Notice", (0.5, 1), (0, -250), (860, 100), [image([0.75, 0.2, 0.15, 0.9], "Rounded")],
           [ui("Text", (0.5, 0.5), (0, 0), (0, 0), [label("hud.knocked", 46, bold=True)],
               stretch=((0, 0), (1, 1)))],
           pivot=(0.5, 1), active=False),
    ]
    on_load = [{"target": "#LevelSelector", "type": "LevelSelector", "method": "LoadScene"}]
    completed = ui("LevelCompleted", (0.5, 0.5), (0, 0), (0, 0), [image([0, 0, 0, 0.55], "")], [
        ui("Panel", (0.5, 0.5), (0, 60), (860, 900), [image([1, 1, 1, 0.95], "Rounded"),
                                                      c("LayoutGroup", direction="Vertical", spacing=30,
                                                        paddingTop=60, paddingBottom=60,
                                                        childAlignment="UpperCenter")], [
            ui("Title", (0.5, 1), (0, 0), (760, 120), [label("complete.title", 84, (0.2, 0.25, 0.35, 1), bold=True)]),
            ui("LevelNumber", (0.5, 1), (0, 0), (760, 80), [label("hud.level", 56, (0.35, 0.4, 0.5, 1)), c("LevelText")]),
            ui("DominoRow", (0.5, 1), (0, 0), (760, 100), [label("complete.dominoes", 52, (0.35, 0.4, 0.5, 1), align="MiddleLeft")],
               [ui("Count", (1, 0.5), (-20, 0), (300, 100), [text("0", 64, (0.2, 0.25, 0.35, 1), align="MiddleRight", bold=True)],
                   pivot=(1, 0.5))]),
            ui("MoneyRow", (0.5, 1), (0, 0), (760, 100), [label("complete.coins", 52, (0.35, 0.4, 0.5, 1), align="MiddleLeft")],
               [ui("Count", (1, 0.5), (-20, 0), (300, 100), [text("0", 64, (0.9, 0.65, 0.1, 1), align="MiddleRight", bold=True)],
                   pivot=(1, 0.5))]),
            button_object("Continue", (0.5, 1), (0, 0), (560, 150), "complete.continue", [0.3, 0.75, 0.35, 1], on_load)])],
        stretch=((0, 0), (1, 1)), active=False)
    failed = ui("LevelFailed", (0.5, 0.5), (0, 0), (0, 0), [image([0, 0, 0, 0.55], "")], [
        ui("Title", (0.5, 0.6), (0, 0), (800, 140), [label("failed.title", 90, bold=True)]),
        button_object("Retry", (0.5, 0.45), (0, 0), (560, 150), "failed.retry", [0.9, 0.45, 0.25, 1], on_load)],
        stretch=((0, 0), (1, 1)), active=False)
    upgrade = ui("UpgradePanel", (0.5, 0), (0, 80), (1000, 520),
                 [image([1, 1, 1, 0.95], "Rounded"),
                  c("UpgradeUIController", handCursors="#Canvas/HandCursors",
                    speedLevelText="#Canvas/UpgradePanel/Speed/Level",
                    capacityLevelText="#Canvas/UpgradePanel/Capacity/Level",
                    speedButtonText="#Canvas/UpgradePanel/Speed/Buy/Price",
                    capacityButtonText="#Canvas/UpgradePanel/Capacity/Buy/Price",
                    speedButton="#Canvas/UpgradePanel/Speed/Buy",
                    capacityButton="#Canvas/UpgradePanel/Capacity/Buy",
                    speedUpFeedbacks="#Canvas/UpgradePanel/Feedbacks",
                    capacityUpFeedbacks="#Canvas/UpgradePanel/Feedbacks"),
                  c("LayoutGroup", direction="Vertical", spacing=20, paddingTop=40, paddingBottom=40,
                    childAlignment="UpperCenter")],
                 [upgrade_row("Speed", "upgrade.speed"), upgrade_row("Capacity", "upgrade.capacity"),
                  obj("Feedbacks", [c("FeedbackPlayer", feedbacks=[{"kind": "Sound", "name": "upgrade"},
                                                                    {"kind": "Particles", "name": "sparkle"}])])],
                 pivot=(0.5, 0), active=False)
    # At the bottom of the safe area, where the panel stands, not stretched over the screen.
    hands = ui("HandCursors", (0.5, 0), (0, 0), (0, 0), [], [
        # Pointing at each buy button's right end, clear of the price in its middle.
        ui("HandSpeed", (0.5, 0), (445, 385), (110, 110), [image([1, 1, 1, 1], "Hand", raycast=False)]),
        ui("HandCapacity", (0.5, 0), (445, 165), (110, 110), [image([1, 1, 1, 1], "Hand", raycast=False)])],
        active=False)
    return {"objects": [
        obj("GameController", [c("GameController")]),
        obj("LevelSelector", [c("LevelSelector", mainCameraBrain="#Main Camera",
                                mainCamera="#Cameras/PlayerCamera", totalLevel=level_count,
                                levelCompletedUI="#Canvas/LevelCompleted", levelFailedUI="#Canvas/LevelFailed",
                                levelProgressSlider="#Canvas/Progress", levelProgressText="#Canvas/Progress/Percent",
                                levelInfoText="#Canvas/LevelCaption", levelFillText="#Canvas/Progress/Filled",
                                levelNoticeUI="#Canvas/Notice",
                                levelCompleteMoneyText="#Canvas/LevelCompleted/Panel/MoneyRow/Count",
                                levelCompleteDominoText="#Canvas/LevelCompleted/Panel/DominoRow/Count",
                                levelCompleteEffects="#Effects",
                                levelCompletedFeedbacks="#LevelSelector/Won",
                                levelFailedFeedbacks="#LevelSelector/Lost")],
            [obj("Won", [c("FeedbackPlayer", feedbacks=[{"kind": "Sound", "name": "win"},
                                                        {"kind": "Haptic", "name": "success"}])]),
             obj("Lost", [c("FeedbackPlayer", feedbacks=[{"kind": "Sound", "name": "lose"}])])]),
        # Framed for a 9:16 portrait screen; narrower ones see as wide, and more above and below.
        obj("Main Camera", [c("Camera", fieldOfView=60, fitAspect=PORTRAIT, backgroundColor=[0.36, 0.64, 0.85, 1]),
                            c("CameraDirector", defaultBlend=1.0)], position=(0, 10, -16), tag="MainCamera"),
        # High and looking a little ahead of the player, so the screen holds the place the
        # player goes to as well as the one they stand in: an area and a chain at once.
        obj("Cameras", [], [obj("PlayerCamera", [c("VirtualCamera", priority=10, follow="#Player",
                                                   followOffset=list(PLAYER_CAMERA_OFFSET), fieldOfView=60),
                                                 c("ChainFraming", maxZoom=1.4, hud="#Canvas/Progress")],
                                rotation=(PLAYER_CAMERA_PITCH, 0, 0))]),
        obj("Effects", [c("Effect", feedbacks="#Effects"),
                        c("FeedbackPlayer", feedbacks=[{"kind": "Particles", "name": "confetti", "duration": 3},
                                                       {"kind": "Flash", "name": "white", "duration": 0.3}])],
            active=False),
        {"prefab": "Prefabs/Player", "name": "Player", "active": False,
         "transform": {"position": [0, 0, -7]}},
        obj("Canvas", [screen_canvas(), rect((0, 0), (1, 1))], hud + [completed, failed, upgrade, hands]),
        settings_canvas(),
    ]}


def settings_canvas():
    """The pause button in the HUD's free top-left corner, and the settings panel it opens, on
    a canvas of their own in front of every other (a level's TOPPLE! button included)."""
    box = "#SettingsCanvas/Panel/Box"
    dark = (0.2, 0.25, 0.35, 1)
    pause = ui("Pause", (0, 1), (40, -55), (100, 100), [image([0, 0, 0, 0.3], "Rounded"), c("Button")], [
        ui("Left", (0.5, 0.5), (-15, 0), (18, 52), [image([1, 1, 1, 1], "", raycast=False)]),
        ui("Right", (0.5, 0.5), (15, 0), (18, 52), [image([1, 1, 1, 1], "", raycast=False)])],
        pivot=(0, 1))
    panel = ui("Panel", (0.5, 0.5), (0, 0), (0, 0), [image([0, 0, 0, 0.6], "")], [
        ui("Box", (0.5, 0.5), (0, 0), (860, 960), [image([1, 1, 1, 0.97], "Rounded"),
                                                    # As tall as the buttons it shows: QUIT is
                                                    # hidden where the host cannot quit.
                                                    c("LayoutGroup", direction="Vertical", spacing=22,
                                                      paddingTop=45, paddingBottom=45,
                                                      childAlignment="UpperCenter", fitLength=True)], [
            ui("Title", (0.5, 1), (0, 0), (760, 100), [label("settings.title", 76, dark, bold=True)]),
            button_object("Sound", (0.5, 1), (0, 0), (640, 110), "settings.sound.on", [0.3, 0.6, 0.9, 1],
                          label_size=52),
            button_object("Haptics", (0.5, 1), (0, 0), (640, 110), "settings.haptics.on", [0.3, 0.6, 0.9, 1],
                          label_size=52),
            ui("LanguageCaption", (0.5, 1), (0, 0), (640, 60), [label("settings.language", 44, dark)]),
            button_object("Language", (0.5, 1), (0, 0), (640, 110), "language.name", [0.45, 0.5, 0.6, 1],
                          label_size=52),
            button_object("Resume", (0.5, 1), (0, 0), (640, 120), "settings.resume", [0.3, 0.75, 0.35, 1],
                          label_size=56),
            button_object("Quit", (0.5, 1), (0, 0), (640, 110), "settings.quit", [0.85, 0.35, 0.3, 1],
                          label_size=52)])],
        stretch=((0, 0), (1, 1)), active=False)
    return obj("SettingsCanvas", [
        screen_canvas(sortingOrder=10), rect((0, 0), (1, 1)),
        c("SettingsPanel", panel="#SettingsCanvas/Panel", pauseButton="#SettingsCanvas/Pause",
          resumeButton=box + "/Resume", soundButton=box + "/Sound", soundText=box + "/Sound/Label",
          hapticsButton=box + "/Haptics", hapticsText=box + "/Haptics/Label",
          languageButton=box + "/Language", quitButton=box + "/Quit")],
        [pause, panel])


def upgrade_row(name, key):
    return ui(name, (0.5, 1), (0, 0), (920, 200), [image([0.93, 0.95, 0.98, 1], "Rounded")], [
        ui("Name", (0, 0.5), (40, 30), (400, 80), [label(key, 56, (0.2, 0.25, 0.35, 1), align="MiddleLeft", bold=True)],
           pivot=(0, 0.5)),
        ui("Level", (0, 0.5), (40, -40), (400, 70), [label("upgrade.level", 48, (0.4, 0.45, 0.55, 1), align="MiddleLeft")],
           pivot=(0, 0.5)),
        ui("Buy", (1, 0.5), (-30, 0), (330, 150), [image([0.3, 0.75, 0.35, 1], "Rounded"), c("Button")], [
            ui("Coin", (0, 0.5), (60, 0), (70, 70), [image([1, 0.82, 0.2, 1], "Coin", raycast=False)]),
            ui("Price", (0.5, 0.5), (40, 0), (160, 100), [text("10", 60, bold=True)])], pivot=(1, 0.5))])


# ---------------------------------------------------------------- levels

def ground(width, depth):
    hw, hd = width / 2, depth / 2
    t = 0.5
    walls = [("WallN", (0, 0.5, hd + t / 2), (width + 2 * t, 1, t)), ("WallS", (0, 0.5, -hd - t / 2), (width + 2 * t, 1, t)),
             ("WallE", (hw + t / 2, 0.5, 0), (t, 1, depth)), ("WallW", (-hw - t / 2, 0.5, 0), (t, 1, depth))]
    return [obj("Ground", [c("BoxCollider", center=[0, -0.5, 0], size=[width + 4, 1, depth + 4])],
                # The grass runs on past the walls, so a view over a wall shows land, not sky.
                [mesh("Surface", "Box", "Ground", position=(0, -0.5, 0), scale=(width + 60, 1, depth + 60),
                      shadows=False)]),
            obj("Walls", [], [obj(n, [c("BoxCollider", size=list(s))], [mesh("Mesh", "Box", "Wall", scale=s)], position=p)
                              for n, p, s in walls])]


def arrows(count, offset=(0, 0, 0), camera_offset=(0, 8, -6), lift=0.0):
    """Hidden guide arrows, `lift` higher or lower than over a production area's pile; each gets
    its camera wired once its path is known."""
    made = []
    for i in range(count):
        at = (offset[0] + 1.5 * i, offset[1], offset[2])
        cam = obj("Camera", [c("VirtualCamera", priority=0, fieldOfView=45)],
                  position=camera_offset)
        made.append(obj(f"GuideArrow{i + 1}", [c("AreaArrowController", delay=1)],
                        # An arrow pointing down at the target: a cone under a short shaft.
                        [mesh("Head", "Cone", "Arrow", position=(0, 2.35 + lift, 0), rotation=(180, 0, 0),
                              scale=(0.9, 0.35, 0.9), shadows=False),
                         mesh("Shaft", "Cylinder", "Arrow", position=(0, 3.1 + lift, 0), scale=(0.38, 0.42, 0.38),
                              shadows=False), cam],
                        position=at, active=False))
    return made


def fix_arrow_refs(node, path):
    """Points each guide arrow at its own camera, and the camera at the arrow."""
    here = path + "/" + node["name"] if path else node["name"]
    for comp in node.get("components", []):
        if comp["type"] == "AreaArrowController":
            comp["virtualCamera"] = "#" + here + "/Camera"
            for child in node["children"]:
                if child["name"] == "Camera":
                    child["components"][0]["lookAt"] = "#" + here
    for child in node.get("children", []):
        fix_arrow_refs(child, here)


AREA_PAD = 3.3  # drawn: the trigger, 3 across, and the character's radius around it


def pad_trigger(pad, **extra):
    """The trigger of a pad the character stands on: the drawn pad less the character's radius
    on every side, so what the pad does begins once the character's middle is on it, not the
    moment its side brushes the pad's edge."""
    inner = round(pad - 2 * PLAYER_RADIUS, 6)
    inner = int(inner) if inner == int(inner) else inner
    return c("BoxCollider", isTrigger=True, center=[0, 1, 0], size=[inner, 2, inner], **extra)


def area(name, position, kind, arrow_count=0, capacity=15, production=2.0):
    pile = obj("Pile", position=(0, 0.05, 0))
    # The marker takes the kind's tint and the symbol its symbol, on the side of the pad that
    # faces the camera, clear of the pile.
    children = [pile,
                mesh("Pad", "Box", "Pad", position=(0, 0.01, 0), scale=(AREA_PAD, 0.02, AREA_PAD), shadows=False),
                obj("Marker", [c("SpriteRenderer", sprite="AreaPad", size=[AREA_PAD, AREA_PAD])],
                    position=(0, 0.03, 0), rotation=(90, 0, 0)),
                symbol(size=(0.8, 0.8), position=(0, 0.035, -1.0), rotation=(90, 0, 0))]
    children += arrows(arrow_count)
    tuning = {"maxCapacity": capacity}
    if production != 2.0:
        tuning["productionDuration"] = production
    # The pad meets the character alone: its pile stands inside it, and would otherwise be paired
    # with it, dominoes and pad, from the level's first step, for events nothing listens to.
    return obj(name, [pad_trigger(AREA_PAD, excludeLayers=only_layer("Player")),
                      c("StackAreaController", stackArea=f"#{name}/Pile", stackObject="Prefabs/Domino",
                        **tuning),
                      c("DominoStackAreaController", dominoAsset=f"Dominoes/{kind}")],
               children, position=position, tag="StackArea")


DWELL_PAD = 2.5


def dwell_area(name, position, components, sprite, color, extra_children=()):
    """A pad the player stands on for a while; the stay counts once the character is on it."""
    hover = c("SpriteHoverController", spriteRenderer=f"#{name}/Marker", hoverColor=[1, 1, 1, 1])
    return obj(name, [pad_trigger(DWELL_PAD)] + components + [hover],
               [obj("Marker", [c("SpriteRenderer", sprite=sprite, size=[DWELL_PAD, DWELL_PAD], color=color)],
                    position=(0, 0.03, 0), rotation=(90, 0, 0)),
                obj("Progress", [], [obj("Fill", [image([1, 1, 1, 0.9], "Ring", fillMethod="Radial")], scale=2.0),
                                     obj("Icon", [image([1, 1, 1, 1], "")], scale=0.8)],
                    position=(0, 0.05, 0), rotation=(90, 0, 0), active=False)] + list(extra_children),
               position=position)


def area_trigger(name, icon):
    return c("AreaTrigger", progressUI=f"#{name}/Progress", fillImage=f"#{name}/Progress/Fill",
             iconSlot=f"#{name}/Progress/Icon", iconForSprite=icon)


def upgrade_area(name, position, arrow_count=1):
    """The upgrade area; its arrow shows the way in the onboarding's upgrade lesson, which goes
    on in whichever level the player reaches it in."""
    return dwell_area(name, position, [area_trigger(name, "Upgrade"), c("UpgradeTriggerController")],
                      "AreaPad", [0.6, 0.4, 0.95, 1], arrows(arrow_count))


def trash_area(name, position):
    return dwell_area(name, position, [area_trigger(name, "Trash"), c("TrashAreaController"),
                                       c("FeedbackPlayer", feedbacks=[{"kind": "Sound", "name": "trash"},
                                                                      {"kind": "Particles", "name": "poof"}])],
                      "AreaPad", [0.45, 0.45, 0.5, 1])


def bezier(points):
    """Spline points (x, z) with smooth tangents a third of the way to each neighbour."""
    out = []
    for i, p in enumerate(points):
        prev = points[i - 1] if i > 0 else p
        nxt = points[i + 1] if i + 1 < len(points) else p
        tx, tz = (nxt[0] - prev[0]) / 6.0, (nxt[1] - prev[1]) / 6.0
        out.append({"position": [p[0], p[1], 0], "leftTangent": [-tx, -tz, 0], "rightTangent": [tx, tz, 0]})
    return out


def ask_layout(request):
    """The game's answer about where it lays out the request's chains and pictures."""
    if not os.path.exists(LAYOUT_TOOL):
        raise SystemExit(f"{LAYOUT_TOOL} is missing: build the game first (scripts/build release)")
    run = subprocess.run([LAYOUT_TOOL], input=json.dumps(request), capture_output=True, text=True)
    if run.returncode != 0:
        raise SystemExit(f"level_layout failed: {run.stderr.strip()}")
    return json.loads(run.stdout)


def sample_places(pts, step=STEP):
    """Where the chain lays its slots along the spline points, as offsets (x, z) from its origin."""
    return [tuple(p) for p in ask_layout({"chains": [{"points": pts, "step": step}]})["chains"][0]]


def curve(pts):
    """The chain's curve. The chain reads the spline's x and y as the ground's x and z; turned
    onto the ground, its drawing lies where the chain lays its slots."""
    # Drawn in the kind's tint, which the chain gives it.
    return obj("Curve", [c("SpriteShape", points=pts), c("SpriteShapeRenderer", width=0.2)],
               position=(0, 0.03, 0), rotation=(90, 0, 0))


class Chain:
    """A chain's scene object, and where its slots will stand on the ground (x, z)."""

    def __init__(self, node, kind, places):
        self.node = node
        self.kind = kind
        self.places = places

    @property
    def slots(self):
        return len(self.places)


def trigger_domino(at, towards, name="Trigger"):
    """A hand-placed trigger domino whose forward side faces `towards`: the finale tips it that way."""
    yaw = math.degrees(math.atan2(towards[0] - at[0], towards[1] - at[1]))
    return {"prefab": "Prefabs/Domino", "name": name,
            "transform": {"position": [at[0], 0, at[1]], "rotation": [0, yaw % 360, 0]},
            "components": [{"type": "DominoController", "isTrigger": True}]}


def chain(name, origin, kind, points, arrow_count=0, trigger_after=True):
    """A chain along a curve whose last slot is followed by a hand-placed trigger domino facing back."""
    pts = bezier(points)
    places = sample_places(pts)
    ox, oz = origin[0], origin[2]
    world = [(ox + x, oz + z) for x, z in places]
    hand = []
    if trigger_after and places:
        ex, ez = world[-1]
        px, pz = world[-2] if len(world) > 1 else (ox, oz)
        dx, dz = ex - px, ez - pz
        length = math.hypot(dx, dz) or 1
        at = (ex + dx / length * STEP, ez + dz / length * STEP)
        hand.append(trigger_domino(at, (ex, ez)))
        # Stored relative to the chain, like everything under it.
        hand[-1]["transform"]["position"] = [at[0] - ox, 0, at[1] - oz]
        world.append(at)
    children = [curve(pts), obj("HandPlaced", [], hand), obj("Generated")]
    # Low over the empty slot the player is led to.
    children += arrows(arrow_count, offset=(points[len(points) // 2][0] - 1.5, 0, points[len(points) // 2][1]),
                       lift=-0.9)
    return Chain(obj(name, [c("DominoChainController", step=STEP, useSpline=True, dominoAsset=f"Dominoes/{kind}",
                              dominoSample="Prefabs/Domino", squareSample="Prefabs/Slot")],
                     children, position=origin), kind, world)


def along(path, step=STEP):
    """Places `step` apart (as chords) along a polyline, from its first point on."""
    out = [path[0]]
    seg, t = 0, 0.0
    while seg < len(path) - 1:
        # March in small steps to the next place at chord `step` from the last one.
        a, b = path[seg], path[seg + 1]
        t += 0.002
        if t >= 1:
            seg, t = seg + 1, 0.0
            continue
        p = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
        if math.dist(p, out[-1]) >= step:
            out.append(p)
    return out


def chamfer(path, cut=0.7):
    """The path with each corner cut off, so it turns in two half steps."""
    out = [path[0]]
    for a, b, c in zip(path, path[1:], path[2:]):
        for p, q in ((b, a), (b, c)):
            d = math.dist(p, q)
            out.append((p[0] + (q[0] - p[0]) * cut / d, p[1] + (q[1] - p[1]) * cut / d))
    return out + [path[-1]]


def hand_chain(name, kind, path, arrow_count=0):
    """A chain of dominoes placed by hand along a path (world x, z), each facing the one before it;
    the last one is the trigger, so the finale runs back along the path."""
    places = along(path)
    hand = []
    for i, at in enumerate(places):
        towards = places[i - 1] if i > 0 else (2 * at[0] - places[1][0], 2 * at[1] - places[1][1])
        d = trigger_domino(at, towards, f"Domino{i + 1}")
        if i < len(places) - 1:
            d["components"] = []
        hand.append(d)
    hand[-1]["name"] = "Trigger"
    pts = bezier(path)
    mid = path[len(path) // 2]
    children = [curve(pts), obj("HandPlaced", [], hand), obj("Generated")]
    children += arrows(arrow_count, offset=(mid[0] - 1.5, 0, mid[1]), lift=-0.9)
    return Chain(obj(name, [c("DominoChainController", step=STEP, useSpline=False, dominoAsset=f"Dominoes/{kind}",
                              dominoSample="Prefabs/Domino", squareSample="Prefabs/Slot")],
                     children), kind, places)


# ---------------------------------------------------------------- curves (x, z)

def arc(cx, cz, r, a0, a1, n=None):
    """Points on a circle from angle a0 to a1 (degrees, counter-clockwise when a1 > a0)."""
    n = n or max(3, int(abs(a1 - a0) / 30) + 1)
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / (n - 1))),
             cz + r * math.sin(math.radians(a0 + (a1 - a0) * i / (n - 1)))) for i in range(n)]


def spiral(cx, cz, r0, r1, a0, turns, n=None):
    """An Archimedean spiral from radius r0 at angle a0 (degrees) to r1, `turns` turns on
    (counter-clockwise when positive)."""
    n = n or max(4, int(abs(turns) * 12) + 1)
    out = []
    for i in range(n):
        f = i / (n - 1)
        a = math.radians(a0 + 360 * turns * f)
        r = r0 + (r1 - r0) * f
        out.append((cx + r * math.cos(a), cz + r * math.sin(a)))
    return out


def relative(points, origin):
    """Curve points (x, z) as offsets from the chain's origin, which is the first point."""
    return [(x - origin[0], z - origin[1]) for x, z in points]


def curve_chain(name, kind, points, **kw):
    """A spline chain through world points; it starts at the first one."""
    ox, oz = points[0]
    return chain(name, (ox, 0, oz), kind, relative(points, (ox, oz)), **kw)


# ---------------------------------------------------------------- picture fields

def png(path, width, height, pixels):
    """Writes an RGBA PNG; pixels(x, y) gives (r, g, b, a) with y counted from the bottom row."""
    rows = bytearray()
    for row in range(height):
        rows.append(0)
        y = height - 1 - row
        for x in range(width):
            rows.extend(pixels(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)

    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    full = os.path.join(ROOT, path)
    if os.path.exists(full):
        with open(full, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def picture(sprite, size, dots, line):
    """A picture for the image-to-dominoes tool: opaque white pixels at `dots` (each one domino),
    a faint trail through `line` to show the drawing, transparent elsewhere."""
    dots = set(dots)
    trail = set()
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            for w in range(-3, 4):
                trail.add((round(x0 + (x1 - x0) * i / n) + w, round(y0 + (y1 - y0) * i / n)))

    def pixel(x, y):
        if (x, y) in dots:
            return (255, 255, 255, 255)
        if (x, y) in trail:
            return (235, 235, 240, 150)
        return (0, 0, 0, 0)
    png(sprite + ".png", size, size, pixel)


def field_spots(dots, ppu, size):
    """Where the tool stands a domino for each white pixel of a `size` square picture, from
    the tool's object."""
    picture = {"width": size, "height": size, "pixelsPerUnit": ppu, "pixels": [list(d) for d in dots]}
    return [tuple(p) for p in ask_layout({"pictures": [picture]})["pictures"][0]]


def field(name, sprite, dots, size, ppu=100):
    """The image-to-dominoes tool over a picture drawn through `dots`, with the dominoes the tool
    picks from the picture already laid out (the game's own scan, asked of level_layout), so the
    level's start does not decode and scan the picture; their places, in drawing order."""
    picture(sprite, size, dots, dots)
    request = {"png": os.path.join(ROOT, sprite + ".png"), "pixelsPerUnit": ppu}
    laid = ask_layout({"fields": [request]})["fields"][0]
    if sorted(tuple(p) for p in laid["pixels"]) != sorted(set(dots)):
        raise SystemExit(f"{sprite}: the tool picks other pixels than the dots drawn: {laid['pixels']}")
    names = [f"Domino{i + 1}" for i in range(len(laid["spots"]))]
    dominoes = [{"prefab": "Prefabs/Domino", "name": n, "transform": {"position": [x, 0, z]}}
                for n, (x, z) in zip(names, laid["spots"])]
    node = obj(name, [c("DominoCreatorTest", dominoSample="Prefabs/Domino", spriteRenderer=f"#{name}/Picture",
                        points=laid["pixels"], dominos=[f"#{name}/{n}" for n in names])],
               [obj("Picture", [c("SpriteRenderer", sprite=sprite, pixelsPerUnit=ppu)],
                    position=(0, 0.02, 0), rotation=(90, 0, 0))] + dominoes)
    return node, field_spots(dots, ppu, size)


# ---------------------------------------------------------------- checks and framing

# The finale's view between the HUD at the top and the TOPPLE! button at the bottom, as shares
# of the screen's height from -1 (bottom) to 1 (top).
FINALE_BAND = (-0.55, 0.7)


def frame_camera(points, pitch=56, fov=55, aspect=PORTRAIT, margin=1.0, band=FINALE_BAND):
    """A camera looking along +z, pitched down, that sees every point (x, z) from the ground to
    a domino's height inside the screen's `band`, from as close as it can, and of the places
    that close the one that centres them in the band."""
    down = math.radians(pitch)
    fwd = (0, -math.sin(down), math.cos(down))
    up = (0, math.cos(down), math.sin(down))
    tan_v = math.tan(math.radians(fov / 2))
    tan_h = tan_v * aspect
    xs = [p[0] for p in points]
    cx = (min(xs) + max(xs)) / 2
    pts = []
    for x, z in points:
        for dx, dz in ((margin, 0), (-margin, 0), (0, margin), (0, -margin)):
            for y in (0, DOMINO_HEIGHT):
                pts.append((x + dx, y, z + dz))

    def vertical(cam):
        """The lowest and highest point on the screen (-1 to 1), or None if one is behind."""
        lo, hi = 1e9, -1e9
        for p in pts:
            v = (p[0] - cam[0], p[1] - cam[1], p[2] - cam[2])
            depth = v[0] * fwd[0] + v[1] * fwd[1] + v[2] * fwd[2]
            if depth <= 0.5 or abs(v[0]) / depth > tan_h:
                return None
            y = (v[1] * up[1] + v[2] * up[2]) / depth / tan_v
            lo, hi = min(lo, y), max(hi, y)
        return lo, hi

    def sees(cam):
        r = vertical(cam)
        return r is not None and r[0] >= band[0] and r[1] <= band[1]

    def place(tz, d):
        return (cx - fwd[0] * d, -fwd[1] * d, tz - fwd[2] * d)

    found = []
    zs = [p[1] for p in points]
    for i in range(81):
        tz = min(zs) - 4 + (max(zs) - min(zs) + 8) * i / 80
        lo, hi = 1.0, 200.0
        if not sees(place(tz, hi)):
            continue
        for _ in range(40):
            mid = (lo + hi) / 2
            if sees(place(tz, mid)):
                hi = mid
            else:
                lo = mid
        found.append((hi, tz))
    nearest = min(d for d, _ in found)
    centre = (band[0] + band[1]) / 2

    def off_centre(item):
        d, tz = item
        lo, hi = vertical(place(tz, d * 1.03))
        return abs((lo + hi) / 2 - centre)
    d, tz = min((item for item in found if item[0] <= nearest * 1.03), key=off_centre)
    cam = place(tz, d * 1.03)
    return (round(cam[0], 2), round(cam[1], 2), round(cam[2], 2)), (pitch, 0, 0)


def stands_of(nodes):
    """Where the player stands still: the areas, as (name, (x, z), half size), each as large as
    its trigger volume or its drawn pad, whichever is larger."""
    out = []
    for n in nodes:
        pads = [comp["size"][0] for child in n.get("children", []) for comp in child.get("components", [])
                if child["name"] == "Marker" and comp["type"] == "SpriteRenderer"]
        for comp in n.get("components", []):
            if comp["type"] == "BoxCollider" and comp.get("isTrigger"):
                pos = n["transform"]["position"]
                out.append((n["name"], (pos[0], pos[2]), max([comp["size"][0]] + pads) / 2))
    return out


def onboarding(area, chain):
    """The onboarding, led through the level's first production area and chain. It plays out
    in the first level; in the others it stays only for a lesson the first one ended in the
    middle of."""
    return obj("OnBoarding", [c("OnBoardingController", stackAreaController=f"#{area}",
                                dominoChainController=f"#{chain}")])


def level(name, size, chains, others, fields=()):
    """A level scene: ground and walls, the monitor, the finale's camera framing every chain,
    area and picture domino, its TOPPLE! button and the onboarding."""
    # Whether the player can play it is --validate's to say: it checks the scene the game loads.
    stands = stands_of(others)
    seen = [p for ch in chains for p in ch.places]
    seen += [(x + dx, z + dz) for _, (x, z), half in stands for dx in (-half, half) for dz in (-half, half)]
    seen += [p for _, dots in fields for p in dots]
    position, rotation = frame_camera(seen)
    width, depth = size
    objects = ground(width, depth) + [
        obj("LevelController", [c("LevelController", virtualCamera="#LevelCamera", dominoDropSpeed=0.35)]),
        obj("LevelCamera", [c("VirtualCamera", priority=0, fieldOfView=55)],
            position=position, rotation=rotation),
        obj("FinishTrigger", [screen_canvas(), rect((0, 0), (1, 1)), c("LevelCompleteTrigger", button="#FinishTrigger/Topple")],
            [button_object("Topple", (0.5, 0), (0, 260), (620, 200), "level.topple", [0.95, 0.55, 0.15, 1], label_size=80,
                           on_click=[{"target": "#FinishTrigger/Cheer", "type": "FeedbackPlayer",
                                      "method": "PlayFeedbacks"}]),
             # Confetti over the whole topple, from the press on.
             ui("Cheer", (0.5, 0.5), (0, 0), (0, 0),
                [c("FeedbackPlayer", feedbacks=[{"kind": "Particles", "name": "confetti", "duration": 4}])])],
            active=False),
    ]
    production = [n for n in others if any(comp["type"] == "StackAreaController" for comp in n.get("components", []))]
    others = others + [onboarding(production[0]["name"], chains[0].node["name"])]
    objects += production + [ch.node for ch in chains] + [n for n in others if n not in production]
    objects += [node for node, _ in fields]
    for o in objects:
        fix_arrow_refs(o, "")
    return {"objects": objects}, sum(ch.slots for ch in chains)


def level0():
    """The first level, with the onboarding: one kind, one straight chain."""
    red = chain("ChainRed", (2.5, 0, -3), "Red", [(0, 0), (0, 4), (0, 7.2)], arrow_count=2)
    return level("level 0", (14, 22), [red], [
        area("AreaRed", (-3.5, 0, -5), "Red", arrow_count=1),
        upgrade_area("UpgradeArea", (-3.5, 0, 4)),
        trash_area("TrashArea", (4, 0, -8.5)),
    ])


def level1():
    """Two kinds, two S-bends."""
    red = chain("ChainRed", (-3, 0, -4), "Red", [(0, 0), (1.5, 3), (-1, 6), (0.5, 9)])
    blue = chain("ChainBlue", (3, 0, -4), "Blue", [(0, 0), (-1.5, 3), (1, 6), (-0.5, 9)])
    return level("level 1", (16, 24), [red, blue], [
        area("AreaRed", (-5, 0, -8.5), "Red"), area("AreaBlue", (5, 0, -8.5), "Blue"),
        upgrade_area("UpgradeArea", (0, 0, 8.5)),
        trash_area("TrashArea", (0, 0, -9.5)),
    ])


def level2():
    """A spiral, and an S-bend of a second kind."""
    yellow = curve_chain("ChainYellow", "Yellow", spiral(-3, 4.5, 1.6, 4.3, 90, 1.15))
    blue = curve_chain("ChainBlue", "Blue", [(5.5, -5), (6.8, -2), (4.2, 1), (6.8, 4), (4.8, 7.5), (2.5, 9)])
    return level("level 2", (18, 26), [yellow, blue], [
        area("AreaYellow", (-5.65, 0, -7.5), "Yellow", capacity=25, production=1.0),
        area("AreaBlue", (6, 0, -9.5), "Blue", capacity=20, production=1.5),
        upgrade_area("UpgradeArea", (-1.7, 0, -11.3)),
        trash_area("TrashArea", (2.0, 0, -11.3)),
    ])


def level3():
    """Loops: a ring open to the south, a teardrop, and a wave of a third kind."""
    red = curve_chain("ChainRed", "Red", arc(-4.5, 5, 3.2, -60, 240, 11))
    green = curve_chain("ChainGreen", "Green", [(3.0, -4.5), (3.0, -1), (3.0, 2.5)] +
                        arc(5.8, 2.5, 2.8, 180, -100, 10)[1:])
    blue = curve_chain("ChainBlue", "Blue", [(-8.5, -2.2), (-6, -1.2), (-3.5, -2.2), (-1, -1.2), (0.8, -2.2)])
    return level("level 3", (20, 28), [red, green, blue], [
        area("AreaRed", (-4.5, 0, 11.1), "Red", capacity=25, production=1.0),
        area("AreaGreen", (6.5, 0, -8), "Green", capacity=25, production=1.0),
        area("AreaBlue", (-2.5, 0, -11.5), "Blue", capacity=20, production=1.5),
        upgrade_area("UpgradeArea", (2.5, 0, -11.5)),
        trash_area("TrashArea", (7, 0, -12)),
    ])


def level4():
    """Hand-placed dominoes: a zigzag and a chevron set by hand, beside two curves."""
    yellow = hand_chain("ChainYellow", "Yellow",
                        chamfer([(-8, -3.5), (-6, -1.5), (-4, -3.5), (-2, -1.5), (0, -3.5), (1.6, -1.9)]))
    green = hand_chain("ChainGreen", "Green", chamfer([(7.5, 1.5), (4.5, 4.5), (7.5, 7.5), (7.5, 12.2)]))
    red = curve_chain("ChainRed", "Red", [(-8, 1), (-6, 3.5), (-7.5, 6.5), (-5, 9.5), (-1.5, 10.5)])
    blue = curve_chain("ChainBlue", "Blue", [(-2.5, 1), (0.5, 1.8), (1, 4.5), (-1.5, 6.5)])
    return level("level 4", (20, 28), [yellow, green, red, blue], [
        area("AreaYellow", (-6.85, 0, -9), "Yellow", capacity=25, production=1.0),
        area("AreaGreen", (7, 0, -5.5), "Green", capacity=25, production=1.0),
        area("AreaRed", (-2.5, 0, -12), "Red", capacity=25, production=1.0),
        area("AreaBlue", (6.5, 0, -10.5), "Blue", capacity=20, production=1.5),
        upgrade_area("UpgradeArea", (2.5, 0, -11.5)),
        trash_area("TrashArea", (2.5, 0, -8)),
    ])


def level8():
    """A red hook and a green wave."""
    red = curve_chain("ChainRed", "Red", [(-6, -3), (-4, 1), (-6.5, 4.5), (-4, 8), (-1, 9.5)])
    green = curve_chain("ChainGreen", "Green", [(3, -3.5), (6, -1.5), (3.5, 1.5), (6.5, 4.5), (4, 8)])
    return level("level 8", (18, 26), [red, green], [
        area("AreaRed", (-6, 0, -9.5), "Red", capacity=25, production=1.0),
        area("AreaGreen", (6, 0, -9.5), "Green", capacity=25, production=1.0),
        upgrade_area("UpgradeArea", (-1.7, 0, -11.3)),
        trash_area("TrashArea", (2.0, 0, -11.3)),
    ])


def arc_dots(size, radius, a0, a1, first_gap, shrink):
    """Whole pixels along an arc of the picture (centre in the middle, radius in pixels, angles in
    degrees, counter-clockwise), each nearer its successor than its predecessor, so that each
    domino faces the next one and a topple runs along the arc from the first."""
    centre = size / 2
    dots = [(round(centre + radius * math.cos(math.radians(a0))),
             round(centre + radius * math.sin(math.radians(a0))))]
    a, gap = math.radians(a0), first_gap
    while True:
        # The whole pixel on the arc ahead nearest to the wanted distance.
        best = None
        for k in range(1600):
            b = a + k * 0.0005
            if b > math.radians(a1):
                break
            q = (round(centre + radius * math.cos(b)), round(centre + radius * math.sin(b)))
            err = abs(math.dist(q, dots[-1]) - gap)
            if best is None or err < best[0]:
                best = (err, q, b)
        if best is None or best[2] > math.radians(a1) or best[0] > 0.5:
            return dots
        dots.append(best[1])
        a = best[2]
        gap -= shrink


def lead_chain(name, kind, at, way, points, **kw):
    """A chain that starts right beside a picture domino at `at`: its first slot stands 0.8 from it
    on the side `way` points to, facing it, and the curve leaves that way through `points`."""
    n = math.hypot(*way)
    ux, uz = way[0] / n, way[1] / n
    origin = (at[0] + ux * 0.2, at[1] + uz * 0.2)
    return curve_chain(name, kind, [origin, (origin[0] + ux * 1.2, origin[1] + uz * 1.2)] + points, **kw)


def level5():
    """A picture field: the image-to-dominoes tool sets an arch of dominoes from a drawing; the
    finale topples it on its way from one chain into the next."""
    size, ppu = 800, 100
    node, spots = field("Picture", "Sprites/Arch", arc_dots(size, 320, -30, 210, 93, 0.8), size, ppu)
    # The topple runs from the arch's east foot round to its west foot.
    red = lead_chain("ChainRed", "Red", spots[0], (spots[0][0] - spots[1][0], spots[0][1] - spots[1][1]),
                     [(4.5, -4.5), (7, -3.5), (8, -0.5), (7.5, 2.5)])
    blue = lead_chain("ChainBlue", "Blue", spots[-1], (spots[-1][0] - spots[-2][0], spots[-1][1] - spots[-2][1]),
                      [(-4.5, -4.5), (-7, -3.8), (-8.5, -0.5), (-8, 3.5), (-6, 7), (-2.5, 9), (2, 9.5), (6.5, 8)])
    green = curve_chain("ChainGreen", "Green", [(9.5, -7.5), (9.5, -4), (10, -1)])
    return level("level 5", (22, 30), [red, blue, green], [
        area("AreaRed", (6.6, 0, -8.1), "Red", capacity=20, production=1.5),
        area("AreaBlue", (-6.5, 0, -9.5), "Blue", capacity=30, production=1.0),
        area("AreaGreen", (2.5, 0, -12.5), "Green", capacity=20, production=1.5),
        upgrade_area("UpgradeArea", (-2.5, 0, -12.5)),
        trash_area("TrashArea", (9, 0, -13.4)),
    ], fields=[(node, spots)])


def level6():
    """Four kinds: a curl, an S-bend, a ring and a long wave."""
    red = curve_chain("ChainRed", "Red", spiral(-5.5, 7.5, 1.6, 4.0, 0, 1.0))
    blue = curve_chain("ChainBlue", "Blue", [(-9, -4.5), (-7, -2), (-8.5, 0.5), (-6, 2.5), (-3, 2), (-0.5, 3.2)])
    yellow = curve_chain("ChainYellow", "Yellow", arc(5, 8, 3, 250, -40, 11))
    green = curve_chain("ChainGreen", "Green", [(-3.5, -3.5), (-0.5, -2), (2.5, -3.5), (5.5, -2), (8.5, -3.5),
                                                 (9, 0.5), (6.5, 2.5)])
    return level("level 6", (22, 30), [red, blue, yellow, green], [
        area("AreaRed", (-7.5, 0, -10), "Red", capacity=30, production=1.0),
        area("AreaBlue", (-3, 0, -12.5), "Blue", capacity=25, production=1.0),
        area("AreaYellow", (7.5, 0, -10), "Yellow", capacity=30, production=1.0),
        area("AreaGreen", (3, 0, -12.5), "Green", capacity=30, production=1.0),
        upgrade_area("UpgradeArea", (3, 0, -7.2)),
        trash_area("TrashArea", (-3, 0, -7.2)),
    ])


def level7():
    """The grand run: four kinds over two spirals, a ring, a hand-set staircase and long curves."""
    red = curve_chain("ChainRed", "Red", spiral(-6, 9, 1.6, 4.2, 90, 1.1))
    yellow = curve_chain("ChainYellow", "Yellow", spiral(6.5, 9.5, 1.6, 3.8, 90, -1.0))
    blue = curve_chain("ChainBlue", "Blue", arc(0, 1.5, 2.8, -60, 240, 11))
    green = hand_chain("ChainGreen", "Green", chamfer([(-10, -4.5), (-7.5, -2), (-10, 0.5), (-7.5, 3)]))
    red2 = curve_chain("ChainRedEast", "Red", [(5, -4), (8, -3), (10, -0.5), (9.5, 3), (7, 4.5)])
    green2 = curve_chain("ChainGreenWest", "Green", [(-5.5, -4.5), (-4.8, -1.5), (-5.8, 1.5), (-4.8, 4)])
    return level("level 7", (24, 32), [red, yellow, blue, green, red2, green2], [
        area("AreaRed", (-8, 0, -11), "Red", capacity=35, production=0.8),
        area("AreaBlue", (-3.5, 0, -13.5), "Blue", capacity=25, production=1.0),
        area("AreaYellow", (8, 0, -11), "Yellow", capacity=30, production=1.0),
        area("AreaGreen", (3.5, 0, -13.5), "Green", capacity=35, production=0.8),
        upgrade_area("UpgradeArea", (3.5, 0, -7.6)),
        trash_area("TrashArea", (-3.5, 0, -7.6)),
    ])


# The game's levels, in the order it plays them.
LEVELS = [level0, level1, level2, level3, level4, level5, level6, level7]
# Levels being made, by the scene index they are played at: outside the game's round, kept
# under tests/levels/ (see docs/LEVELS.md).
DRAFTS = {8: level8}


def build(only=None):
    """Writes the templates, the scenes and the levels; only the level of that index if given."""
    write("Prefabs/Domino", domino_template())
    write("Prefabs/DwellRing", dwell_ring_template())
    write("Prefabs/PopUp", pop_up_template())
    for name in DOMINO_FEEDBACKS:
        write(f"Prefabs/Feedbacks/{name}", feedback_template(name))
    write("Prefabs/Slot", slot_template())
    write("Prefabs/Splash", splash_template())
    write("Prefabs/Player", player_template())
    for i, make in enumerate(LEVELS):
        if only is not None and i != only:
            continue
        doc, slots = make()
        write(f"Scenes/Levels/{i}", doc)
        print(f"Scenes/Levels/{i}: {slots} slots", file=sys.stderr)
    for i, make in sorted(DRAFTS.items()):
        if only is not None and i != only:
            continue
        doc, slots = make()
        write_json(os.path.join(DRAFTS_ROOT, f"{i}.json"), doc)
        print(f"draft Scenes/Levels/{i}: {slots} slots", file=sys.stderr)
    write("Scenes/Start", start_scene())
    write("Scenes/Main", main_scene(len(LEVELS)))


def stale_files(made_root, committed_root):
    """The files under made_root that differ from (or are missing in) committed_root."""
    stale = []
    for folder, _, files in os.walk(made_root):
        for name in files:
            made = os.path.join(folder, name)
            rel = os.path.relpath(made, made_root)
            committed = os.path.join(committed_root, rel)
            if not os.path.exists(committed) or not filecmp.cmp(made, committed, shallow=False):
                stale.append(rel)
    return stale


def main():
    global ROOT, DRAFTS_ROOT, LAYOUT_TOOL
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true",
                        help="fail when the committed files differ from what the script writes")
    parser.add_argument("--out", metavar="DIR",
                        help="write a whole content folder there instead, the drafts among the "
                             "levels, for dominoes --assets DIR")
    parser.add_argument("--only", metavar="N", type=int,
                        help="with --out: write the level of index N alone (and the templates), "
                             "which is quicker")
    parser.add_argument("--layout", default=LAYOUT_TOOL, help="the game's level_layout tool")
    args = parser.parse_args()
    if args.only is not None and not args.out:
        parser.error("--only goes with --out: the committed content is written whole")
    LAYOUT_TOOL = args.layout
    if args.out:
        # The files the script does not write come from assets/. Only what differs is copied,
        # and write() leaves alone what it would not change, so a game watching the folder
        # sees the files that did change, once.
        for folder, _, files in os.walk(ASSETS):
            for name in files:
                source = os.path.join(folder, name)
                target = os.path.join(args.out, os.path.relpath(source, ASSETS))
                if not os.path.exists(target) or not filecmp.cmp(source, target, shallow=False):
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    shutil.copy2(source, target)
        ROOT = args.out
        DRAFTS_ROOT = os.path.join(args.out, "Scenes", "Levels")
        build(args.only)
        return
    if not args.check:
        build()
        return
    scratch = tempfile.mkdtemp(prefix="dominoes-content.")
    try:
        ROOT = os.path.join(scratch, "assets")
        DRAFTS_ROOT = os.path.join(scratch, "drafts")
        build()
        stale = ["assets/" + f for f in stale_files(ROOT, ASSETS)]
        if os.path.isdir(DRAFTS_ROOT):
            stale += ["tests/levels/" + f for f in stale_files(DRAFTS_ROOT, os.path.join(SOURCE, "tests", "levels"))]
        if stale:
            raise SystemExit("these differ from what tools/content/build_content.py writes; rerun it:\n  "
                             + "\n  ".join(sorted(stale)))
        print("assets/ and tests/levels/ are what tools/content/build_content.py writes", file=sys.stderr)
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
