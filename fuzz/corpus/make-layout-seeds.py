#!/usr/bin/env python3
"""Writes the seed inputs of the UI layout fuzz targets: JSON layouts of the current and the old
format into fuzz/corpus/GuiLayoutJson, and the binary form of the current one (every JSON object an
object node, arrays array nodes, values value texts) into fuzz/corpus/GuiLayoutBinary."""
import importlib.util
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("studio_seeds", os.path.join(HERE, "make-studio-seeds.py"))
studio_seeds = importlib.util.module_from_spec(spec)
spec.loader.exec_module(studio_seeds)


def widget(classname, options, children=()):
    return {"classname": classname, "options": options, "children": list(children)}


def resource(path):
    return {"path": path, "plistFile": "", "resourceType": 0}


COMMON = {"name": "w", "tag": 1, "actiontag": 2, "width": 40, "height": 20, "x": 3.5, "y": 2, "scaleX": 1,
          "anchorPointX": 0.5, "colorR": 200, "opacity": 128, "ignoreSize": False,
          "layoutParameter": {"type": 2, "align": 3, "relativeToName": "p", "marginLeft": 2}}
CURRENT = {
    "version": "1.2.0.0", "designWidth": 480, "designHeight": 320, "textures": ["s.plist"],
    "widgetTree": widget("Panel", dict(COMMON, bgColorR=255, colorType=1, adaptScreen=True), [
        widget("Button", dict(COMMON, normalData=resource("b.png"), text="go", scale9Enable=True)),
        widget("ImageView", dict(COMMON, fileNameData=resource("i.png")),
               [widget("Text", dict(COMMON, text="t", fontName="f", positionType=1, positionPercentX=0.1))]),
        widget("ListView", dict(COMMON, direction=2, gravity=3), [widget("CheckBox", COMMON)]),
        widget("PageView", COMMON, [widget("Layout", COMMON), widget("Slider", COMMON)]),
        widget("TextAtlas", dict(COMMON, charMapFileData=resource("d.png"), itemWidth=24.9, stringValue="12")),
        widget("TextField", dict(COMMON, maxLengthEnable=True, maxLength=5)),
        widget("LoadingBar", dict(COMMON, percent=40)),
        widget("Mystery", COMMON, [widget("Button", COMMON)]),
    ]),
}
OLD = {"widgetTree": widget("Panel", COMMON, [
    widget("TextButton", dict(COMMON, normal="n.png", useMergedTexture=True)),
    widget("LabelAtlas", dict(COMMON, stringValue="1", charMapFile="d.png", itemWidth=33, itemHeight=40,
                              startCharMap="0")),
    widget("DragPanel", dict(COMMON, direction=3)),
])}


def node_of(key, value):
    if isinstance(value, dict):
        return ("object", key, "", [node_of(k, v) for k, v in value.items()])
    if isinstance(value, list):
        return ("array", key, [("object", "node", "", [node_of(k, v) for k, v in e.items()]) if isinstance(e, dict)
                               else ("free", "", 5, str(e)) for e in value])
    if isinstance(value, bool):
        return ("attr", key, "P" if value else "O", "1" if value else "0", [])
    if isinstance(value, (int, float)):
        return ("attr", key, "T", repr(value), [])
    return ("attr", key, "S", value, [])


studio_seeds.write("GuiLayoutJson", "current", json.dumps(CURRENT).encode())
studio_seeds.write("GuiLayoutJson", "old", json.dumps(OLD).encode())
root = ("object", "root", "", [node_of(k, v) for k, v in CURRENT.items()])
studio_seeds.write("GuiLayoutBinary", "current", studio_seeds.csb(root))
studio_seeds.write("GuiLayoutBinary", "current-compressed", studio_seeds.csb(root, compressed=True))
