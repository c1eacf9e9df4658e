#!/usr/bin/env python3
"""Writes assets/scenes/Motor.json, the garage: an open workshop yard with five bike stands, the walking
rider, the follow camera and the garage's screens. The settings, coin-offer, rating and loading panels are
taken from the menu scene so both screens look alike. Run from the repository root."""
import copy
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "assets", "scenes")

BIKES = ["bike_street", "bike_sport", "bike_dirt", "bike_cruiser", "bike_police"]  # the ride's bike templates, by ID
PRICES = [(0, 0), (1500, 3), (3000, 0), (5000, 5), (8000, 8)]                       # (coins, videos) per bike ID
# A parked bike's lamps that only glow while ridden: the police light bar's glass.
DARK_WHEN_PARKED = {"bike_police": ["LightBarRed", "LightBarBlue"]}
PAINT = [(0.2, 0.75, 1.0), (1.0, 0.35, 0.2), (1.0, 0.75, 0.1), (0.65, 0.4, 1.0), (0.25, 0.45, 1.0)]
STAND_STEP = 4.4  # m between stand centres along the yard
RIDER_MODELS = ["rider_0", "rider_1", "rider_2", "rider_1"]           # menu riders 0..3
LEVELS = 8
UI = "GarageUI"


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def image(sprite, color, raycast=False, **extra):
    c = {"type": "Image", "sprite": sprite, "color": color, "raycastTarget": raycast}
    c.update(extra)
    return c


def text(value, size, color=(1, 1, 1, 1), align=4):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color), "alignment": align, "wrap": False,
            "raycastTarget": False}


def fill(name, *components, children=None, active=True):
    o = {"name": name, "components": list(components)}
    if not active:
        o["active"] = False
    if children:
        o["children"] = children
    return o


def call(method, argument=None, component="UIGarageManager", target=UI):
    c = {"target": target, "method": method, "component": component}
    if argument is not None:
        c["argument"] = argument
    return c


# The light sweep the menu's call-to-action buttons carry.
SHINE = {"type": "Shining", "width": 0.25, "shiningTime": 1.6, "waitForSeconds": 1.4}


def button(name, anchor, pivot, pos, size, color, calls, icon=None, label=None, label_size=30, active=True,
           label_name="Text", shine=False):
    children = []
    if icon:
        children.append(fill("Icon", rect([0, 0.5], [0, 0.5], [0, 0.5], [14, 0], [44, 44]), image(icon, [1, 1, 1, 1])))
    if label is not None:
        shift = 24 if icon else 0
        children.append(fill(label_name, rect([0, 0], [1, 1], [0.5, 0.5], [shift, 0], [-2 * shift, 0]), text(label, label_size)))
    components = [rect(anchor, anchor, pivot, pos, size), image("button", color, True), {"type": "Button", "onClick": calls}]
    if shine:
        components.append(dict(SHINE))
    return fill(name, *components, children=children, active=active)


def box(name, pos, size, color, collider=True, rotation=None, texture=None, tiling=None, emissive=None, shape=0,
        shadows=True, layer=None):
    material = {"color": list(color) + [1], "smoothness": 0.2}
    if texture:
        material["texture"] = texture
        material["tiling"] = tiling or [1, 1]
    if emissive:
        material["emissive"] = emissive
    comps = [{"type": "MeshRenderer", "shape": shape, "size": size, "material": material, "castShadows": shadows}]
    if collider:
        comps.insert(0, {"type": "BoxCollider", "size": size})
    o = {"name": name, "position": pos, "components": comps}
    if rotation:
        o["rotation"] = rotation
    if layer:
        o["layer"] = layer
    return o


def model(name, file, pos, rotation=None, **extra):
    o = {"name": name, "position": pos, "components": [dict({"type": "Model", "model": "models/%s.glb" % file}, **extra)]}
    if rotation:
        o["rotation"] = rotation
    return o


def set_pieces():
    pieces = [
        box("Floor", [0, -0.25, 1], [30, 0.5, 22], [0.5, 0.5, 0.52], texture="asphalt", tiling=[0.2, 0.2], shadows=False),
        box("Apron", [0, 0.005, 4.2], [22, 0.01, 4.4], [0.36, 0.37, 0.4], collider=False, shadows=False),
        box("Stripe", [0, 0.012, 1.7], [22, 0.01, 0.12], [1, 0.82, 0.2], collider=False, shadows=False),
        box("BackWall", [0, 2, 9.2], [30, 4, 0.4], [0.78, 0.74, 0.68]),
        box("WallBand", [0, 3.7, 8.95], [30, 0.3, 0.1], [0.85, 0.25, 0.18], collider=False),
        box("WallLeft", [-13.2, 1.2, 1], [0.4, 2.4, 22], [0.7, 0.67, 0.62]),
        box("WallRight", [13.2, 1.2, 1], [0.4, 2.4, 22], [0.7, 0.67, 0.62]),
        box("FenceFront", [0, 0.5, -9.5], [26.4, 1, 0.2], [0.35, 0.36, 0.4], shadows=False),
        model("Workshop", "kit_garage", [-8, 0, 12.5], [0, 180, 0]),
        model("Shop", "kit_shop", [5, 0, 13.5], [0, 180, 0]),
        model("Tower", "kit_tower", [16, 0, 16]),
        model("Tree1", "kit_tree_pine", [-17, 0, 4]),
        model("Tree2", "kit_tree_round", [17, 0, 2]),
        model("Tree3", "kit_tree_pine", [-16, 0, -6]),
        model("Barrier1", "kit_barrier", [-10.5, 0, -3], [0, 90, 0]),
        model("Barrier2", "kit_barrier", [10.5, 0, -3], [0, 90, 0]),
        model("Cone1", "kit_cone", [-4.5, 0, -1.2]),
        model("Cone2", "kit_cone", [4.5, 0, -1.2]),
        model("Cone3", "kit_cone", [-11, 0, -7]),
        box("Workbench", [-11.6, 0.45, 5.5], [1.6, 0.9, 3.2], [0.55, 0.38, 0.24]),
        box("Toolboard", [-12.9, 1.8, 5.5], [0.1, 1.4, 3.0], [0.3, 0.32, 0.36], collider=False),
        box("Crate1", [11.5, 0.5, 6.5], [1, 1, 1], [0.6, 0.45, 0.28], rotation=[0, 20, 0]),
        box("Crate2", [11.7, 1.4, 6.4], [0.8, 0.8, 0.8], [0.6, 0.45, 0.28], rotation=[0, -10, 0]),
    ]
    for i, (x, z) in enumerate([(11.8, 3.5), (12.2, 2.7), (11.6, 1.9)]):
        pieces.append(box("Tyre%d" % (i + 1), [x, 0.15 + 0.0 * i, z], [0.7, 0.3, 0.7], [0.1, 0.1, 0.1], collider=False,
                          shape=1))
    pieces.append({"name": "Stands", "components": [{"type": "CheckAvailableMotor"}], "children": [stand(i) for i in range(len(BIKES))]})
    return fill("Garage", children=pieces)


def stand(i):
    x = STAND_STEP * (i - 0.5 * (len(BIKES) - 1))
    price, videos = PRICES[i]
    r, g, b = PAINT[i]
    children = [
        box("Platform", [0, 0.08, 0], [3.2, 0.16, 3.2], [0.22, 0.23, 0.26], collider=False, shape=1),
        box("Rim", [0, 0.06, 0], [3.5, 0.12, 3.5], [r * 0.6, g * 0.6, b * 0.6], collider=False, shape=1,
            emissive=[r * 0.5, g * 0.5, b * 0.5]),
        fill("Available",
             {"type": "MeshRenderer", "shape": 1, "size": [3.7, 0.05, 3.7],
              "material": {"color": [0.2, 0.9, 0.35, 1], "emissive": [0.1, 0.8, 0.25]}, "castShadows": False}),
        # Low enough that the opening view shows the signs beside the coin counter, not under it.
        box("Sign", [0, 1.55, 1.6], [1.6, 0.5, 0.08], [r, g, b], collider=False, emissive=[r * 0.6, g * 0.6, b * 0.6]),
        box("SignPost", [0, 0.7, 1.65], [0.08, 1.4, 0.08], [0.3, 0.3, 0.32], collider=False),
        model("Bike", BIKES[i], [0.55, 0.16, -0.7], [0, -28, 0],
              **({"darkMaterials": DARK_WHEN_PARKED[BIKES[i]]} if BIKES[i] in DARK_WHEN_PARKED else {})),
    ]
    children[2]["position"] = [0, 0.02, 0]
    return {"name": "Stand%d" % i, "position": [x, 0, 5.2],
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3.4, 2, 4.2], "center": [0, 1, -0.4]},
                           {"type": "PickMotor", "ID": i, "PriceToUnlock": price, "PriceReward": videos,
                            "Available": "Garage/Stands/Stand%d/Available" % i}],
            "children": children}


def rider(i):
    return {"name": "Rider%d" % i,
            "components": [{"type": "CharacterController", "radius": 0.3, "height": 1.8, "stepOffset": 0.3,
                            "walkSpeed": 2.6, "turnSpeed": 600},
                           {"type": "PlayerManager"}, {"type": "PlayerMovement"}],
            "children": [{"name": "CameraPoint", "position": [0, 1.1, 0]},
                         {"name": "Model", "components": [{"type": "Model", "model": "models/%s.glb" % RIDER_MODELS[i]},
                                                          {"type": "Animation", "clip": "Idle"}]}]}


def level_grid(name, mode_index, color, active):
    buttons = []
    for k in range(LEVELS):
        col, row = k % 4, k // 4
        path = "Canvas/UISelectLevel/%s/Level%d" % (name, k + 1)
        # The level's best time and stars (LevelBestBadge reads them each time the list comes up).
        badge = {"type": "LevelBestBadge", "mode": mode_index, "levelIndex": k, "textBest": path + "/Best",
                 "stars": [path + "/Stars/Star%d" % i for i in range(3)]}
        stars = fill("Stars", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 4], [96, 28]),
                     children=[fill("Star%d" % i, rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-32 + 32 * i, 0], [28, 28]),
                                    image("star_empty", [1, 1, 1, 1])) for i in range(3)])
        buttons.append(fill("Level%d" % (k + 1),
                            rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [-225 + 150 * col, 70 - 150 * row], [128, 128]),
                            image("rounded", color, True), {"type": "Button", "onClick": [call("OnclickSetLevelF", k)]},
                            badge,
                            children=[fill("Number", rect([0, 1], [1, 1], [0.5, 1], [0, -8], [0, 56]), text(str(k + 1), 48)),
                                      stars,
                                      fill("Icon", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 12], [44, 44]),
                                           image("unlock", [1, 1, 1, 0.95])),
                                      fill("Best", rect([0.5, 0], [0.5, 0], [0.5, 1], [0, -2], [140, 22]),
                                           text("", 18, (1, 0.9, 0.5, 1)))]))
    # Shown with its list, so the underline marks the tab that is chosen.
    buttons.append(fill("TabMark", rect([0.5, 1], [0.5, 1], [0.5, 1], [-130 + 260 * mode_index, -108], [240, 8]),
                        image("rounded", [1, 0.92, 0.4, 1])))
    return fill(name, rect([0, 0], [1, 1], [0.5, 0.5], [0, -20], [0, -120]), children=buttons, active=active)


def canvas(menu):
    taken = {c["name"]: c for c in menu["children"]}

    def retarget(panel):
        panel = copy.deepcopy(panel)

        def walk(o):
            for comp in o.get("components", []):
                for c in comp.get("onClick", []):
                    if c.get("target") == "Logic" and c.get("component") == "UIMenuController":
                        c["target"], c["component"] = UI, "UIGarageManager"
                    elif c.get("target") == "Logic":
                        c["target"] = UI
            for ch in o.get("children", []):
                walk(ch)
        walk(panel)
        return panel

    loading = retarget(taken["UILoading"])
    for comp in loading["components"]:
        if comp["type"] == "Loading":
            comp["NameSecne"] = ["Freemode", "Stuntmode"]
            comp["ActiveMode"] = True

    top = fill("TopBar", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 96]), children=[
        fill("BtnBack", rect([0, 1], [0, 1], [0, 1], [24, -60], [160, 64]), image("button", [0.25, 0.27, 0.32, 0.95], True),
             {"type": "Button", "onClick": [call("OnClickBack")]},
             children=[fill("Icon", rect([0, 0.5], [0, 0.5], [0, 0.5], [12, 0], [40, 40]), image("home", [1, 1, 1, 1])),
                       fill("Text", rect([0, 0], [1, 1], [0.5, 0.5], [24, 0], [-56, 0]), text("HOME", 24))]),
        fill("CoinCounter", rect([1, 1], [1, 1], [1, 1], [-110, -24], [220, 56]), image("rounded", [0, 0, 0, 0.5]),
             children=[fill("Icon", rect([0, 0.5], [0, 0.5], [0, 0.5], [10, 0], [40, 40]), image("coin", [1, 1, 1, 1])),
                       fill("txtCash", rect([0, 0], [1, 1], [0.5, 0.5], [22, 0], [-60, 0]), text("0", 30, align=5))]),
        fill("BtnSetting", rect([1, 1], [1, 1], [1, 1], [-24, -20], [64, 64]), image("button", [0.55, 0.57, 0.62, 1], True),
             {"type": "Button", "onClick": [call("OnClickSetting")]},
             children=[fill("Icon", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [44, 44]), image("settings", [1, 1, 1, 1]))]),
    ])
    controller = fill("UIController", rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), children=[
        fill("Joystick", rect([0, 0], [0, 0], [0.5, 0.5], [150, 150], [200, 200]), image("circle", [1, 1, 1, 0.22], True),
             {"type": "Joystick", "handle": "Canvas/UIController/Joystick/Handle"},
             children=[fill("Handle", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [90, 90]), image("circle", [1, 1, 1, 0.8]))]),
        button("BtnPlay", [1, 0], [1, 0], [-40, 40], [260, 96], [0.2, 0.72, 0.32, 1], [call("OnClickPlayGame")], icon="play",
               label="PLAY", label_size=40, active=False, shine=True),
        button("BtnBuy", [1, 0], [1, 0], [-40, 150], [260, 76], [0.96, 0.6, 0.12, 1],
               [call("UnlockByCoin", component="GarageManager", target="GarageLogic")], icon="coin", label="0",
               label_size=30, active=False, label_name="txtCoin"),
        button("BtnReward", [1, 0], [1, 0], [-40, 240], [260, 76], [0.55, 0.3, 0.85, 1],
               [call("UnlockByVideo", component="GarageManager", target="GarageLogic")], icon="video", label="0/0",
               label_size=30, active=False, label_name="txtReward"),
        fill("Hint", rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 14], [560, 34]), image("rounded", [0, 0, 0, 0.45]), children=[
            fill("Text", rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                 text("WASD or arrows to walk - step onto a stand - Enter to ride", 18, (1, 1, 1, 0.92)))]),
    ])
    tabs = []
    for i, (label, color) in enumerate([("FREE RIDE", [0.16, 0.58, 0.78, 1]), ("STUNT", [0.9, 0.45, 0.12, 1])]):
        tabs.append(button("Tab%s" % ("Free" if i == 0 else "Stunt"), [0.5, 1], [0.5, 1], [-130 + 260 * i, -120], [240, 64],
                           color, [call("OnClickSelectionMode", i)], label=label, label_size=28))
    select = fill("UISelectLevel", rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), image("white", [0.05, 0.07, 0.12, 0.78], True),
                  children=[fill("Title", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -30], [600, 60]), text("SELECT LEVEL", 44))] + tabs +
                  [level_grid("FreeLevels", 0, [0.16, 0.58, 0.78, 1], True),
                   level_grid("StuntLevels", 1, [0.9, 0.45, 0.12, 1], False)], active=False)
    icons = fill("Icons", active=False, children=[
        fill("LevelCurrent", image("star", [1, 1, 1, 1])), fill("LevelCleared", image("check", [1, 1, 1, 1])),
        fill("LevelLocked", image("lock", [1, 1, 1, 1])), fill("BackHome", image("home", [1, 1, 1, 1])),
        fill("BackLevels", image("arrow_left", [1, 1, 1, 1]))])
    children = [controller, select, top, icons, retarget(taken["UISetting"]), retarget(taken["UIGetCoin"]),
                retarget(taken["UIRate"]), loading]
    return {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
            "children": children}


def main():
    with open(os.path.join(SCENES, "Character.json")) as f:
        menu_scene = json.load(f)
    menu_canvas = [o for o in menu_scene["objects"] if o.get("name") == "Canvas"][0]
    music = [o for o in menu_scene["objects"] if o.get("name") == "Music"]
    objects = [
        {"template": "services/Manager"}, {"template": "services/AudioManager"}, {"template": "services/DebugManager"},
        fill("Render Settings", {"type": "RenderSettings", "skyColor": [0.32, 0.55, 0.88], "horizonColor": [0.78, 0.86, 0.94],
                                 "groundColor": [0.42, 0.4, 0.37], "ambientIntensity": 0.55, "fogDensity": 0.008,
                                 "shadowDistance": 30}),
        {"name": "Sun", "rotation": [48, -30, 0],
         "components": [{"type": "Light", "lightType": 0, "color": [1, 0.95, 0.86], "intensity": 1.15, "shadows": True}]},
        {"name": "Main Camera", "position": [0, 3.2, -7.5], "rotation": [20, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 50, "farClipPlane": 300}, {"type": "AudioListener"},
                        {"type": "GarageCamera", "offset": [0, 4.4, -7.4], "damping": 5}]},
    ] + music + [
        set_pieces(),
        {"name": "Player", "children": [{"name": "Spawn", "position": [0, 0.02, -2.5]}]},
        fill("Riders", children=[rider(i) for i in range(len(RIDER_MODELS))], active=False),
        {"name": "GarageLogic", "components": [{"type": "GarageManager", "LeftJoystick": "Canvas/UIController/Joystick",
                                                 "CameraGarage": "Main Camera",
                                                 "ListChar": ["Riders/Rider%d" % i for i in range(len(RIDER_MODELS))],
                                                 "TranChar": "Player/Spawn"}]},
        {"name": UI, "components": [
            {"type": "UIGarageManager", "UIController": "Canvas/UIController", "UISelectLevel": "Canvas/UISelectLevel",
             "UIContenLevel": ["Canvas/UISelectLevel/FreeLevels", "Canvas/UISelectLevel/StuntLevels"],
             "LevelButtonFree": ["Canvas/UISelectLevel/FreeLevels/Level%d" % (k + 1) for k in range(LEVELS)],
             "LevelButtonStunt": ["Canvas/UISelectLevel/StuntLevels/Level%d" % (k + 1) for k in range(LEVELS)],
             "IconLevel": ["Canvas/Icons/LevelCurrent", "Canvas/Icons/LevelCleared", "Canvas/Icons/LevelLocked"],
             "UILoading": "Canvas/UILoading", "UISetting": "Canvas/UISetting", "UIGetCoin": "Canvas/UIGetCoin",
             "UIRate": "Canvas/UIRate", "BtnPlay": "Canvas/UIController/BtnPlay", "BtnBuy": "Canvas/UIController/BtnBuy",
             "BtnReward": "Canvas/UIController/BtnReward", "txtCash": "Canvas/TopBar/CoinCounter/txtCash",
             "txtReward": "Canvas/UIController/BtnReward/txtReward", "txtCoin": "Canvas/UIController/BtnBuy/txtCoin",
             "ImageBack": "Canvas/TopBar/BtnBack/Icon", "Icon": ["Canvas/Icons/BackHome", "Canvas/Icons/BackLevels"],
             "TextBtn": "Canvas/TopBar/BtnBack/Text", "Garage": "Garage", "Player": "Player"},
            {"type": "SoundManager", "EnableSFx": "Canvas/UISetting/Window/BtnSound/On",
             "DisableSFx": "Canvas/UISetting/Window/BtnSound/Off", "EnableMusic": "Canvas/UISetting/Window/BtnMusic/On",
             "DisbleMusic": "Canvas/UISetting/Window/BtnMusic/Off"}]},
        canvas(menu_canvas),
    ]
    with open(os.path.join(SCENES, "Motor.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
