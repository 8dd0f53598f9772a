#!/usr/bin/env python3
"""Writes the small seed files of the Plist and ZipEntry fuzz targets next to this script."""
import io
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
            '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">' + body + '</plist>\n')


write("Plist", "scalars", plist("<dict><key>s</key><string>a &amp; b</string><key>i</key><integer>4294967301"
                                "</integer><key>r</key><real>0.5</real><key>t</key><true/><key>f</key><false/>"
                                "</dict>"))
write("Plist", "nested", plist("<dict><key>frames</key><dict><key>a.png</key><dict><key>rect</key>"
                               "<string>{{0,0},{8,8}}</string></dict></dict><key>list</key>"
                               "<array><array/><dict/><integer>-0x1F</integer></array></dict>"))
write("Plist", "left-out", plist("<array><data>AAEC</data><date>2020-01-01T00:00:00Z</date>"
                                 "<string>&#13;&#32;</string><real>+infinity</real></array>"))
write("Plist", "lookup", plist("<dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
                               "<key>filenames</key><dict><key>a.png</key><string>b.pvr</string></dict></dict>"))
write("Plist", "bare-dict", "<dict><key>k</key><string>v</string></dict>")


def archive(entries, method):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression=method) as z:
        for name, contents in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, contents)
    return buffer.getvalue()


write("ZipEntry", "stored", archive([("a.txt", b"alpha alpha alpha")], zipfile.ZIP_STORED))
write("ZipEntry", "deflated", archive([("a.txt", b"alpha " * 40)], zipfile.ZIP_DEFLATED))
write("ZipEntry", "two-entries", archive([("dir/b.txt", b"bravo"), ("a.txt", b"alpha")], zipfile.ZIP_DEFLATED))
write("ZipEntry", "empty-entry", archive([("a.txt", b"")], zipfile.ZIP_STORED))
write("ZipEntry", "other-case", archive([("A.TXT", b"upper")], zipfile.ZIP_STORED))
