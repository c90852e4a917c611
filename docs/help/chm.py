#!/usr/bin/env python3
"""Reads the directory of a compiled HTML Help file (ITSF/ITSP/PMGL) and checks
the Corvane:qv Gate help: every page of the project is in the file, the title is
set, and every link and image of the pages, the contents and the index leads to a
file (and anchor) that exists.

  chm.py list FILE.chm
  chm.py check FILE.chm SOURCE_DIR     (SOURCE_DIR holds the .hhp and the pages)
"""
import os
import re
import struct
import sys


class ChmError(Exception):
    pass


def _encint(data, pos):
    """A variable-length integer of the ITS directory: 7 bits a byte, high bit = more."""
    value = 0
    while True:
        if pos >= len(data):
            raise ChmError("directory entry runs past its chunk")
        b = data[pos]
        pos += 1
        value = (value << 7) | (b & 0x7F)
        if not b & 0x80:
            return value, pos


def read_directory(source):
    """Reads a CHM file (a path, or its bytes). Returns (entries, content_offset,
    raw bytes); entries maps each name to (section, offset, length)."""
    if isinstance(source, (bytes, bytearray)):
        raw = bytes(source)
    else:
        with open(source, "rb") as f:
            raw = f.read()
    if len(raw) < 0x58 or raw[:4] != b"ITSF":
        raise ChmError("not an ITSF file")
    version, header_len = struct.unpack_from("<II", raw, 4)
    dir_offset, dir_len = struct.unpack_from("<QQ", raw, 72)
    if version >= 3 and header_len >= 0x60:
        content_offset = struct.unpack_from("<Q", raw, 88)[0]
    else:
        content_offset = dir_offset + dir_len
    if raw[dir_offset:dir_offset + 4] != b"ITSP":
        raise ChmError("no ITSP directory header")
    itsp_len, _, chunk_size = struct.unpack_from("<III", raw, dir_offset + 8)
    num_chunks = struct.unpack_from("<I", raw, dir_offset + 44)[0]
    entries = {}
    base = dir_offset + itsp_len
    for n in range(num_chunks):
        chunk = raw[base + n * chunk_size: base + (n + 1) * chunk_size]
        if len(chunk) < chunk_size:
            raise ChmError("directory chunk %d is cut short" % n)
        if chunk[:4] != b"PMGL":
            continue  # index chunks (PMGI) only repeat names
        free = struct.unpack_from("<I", chunk, 4)[0]
        pos, end = 20, chunk_size - free
        while pos < end:
            name_len, pos = _encint(chunk, pos)
            name = chunk[pos:pos + name_len].decode("utf-8", "replace")
            pos += name_len
            section, pos = _encint(chunk, pos)
            offset, pos = _encint(chunk, pos)
            length, pos = _encint(chunk, pos)
            entries[name] = (section, offset, length)
    return entries, content_offset, raw


def system_record(entries, content_offset, raw, code):
    """The text of one record of the uncompressed #SYSTEM file, or None."""
    if "/#SYSTEM" not in entries:
        return None
    section, offset, length = entries["/#SYSTEM"]
    if section != 0:
        return None
    data = raw[content_offset + offset: content_offset + offset + length]
    pos = 4
    while pos + 4 <= len(data):
        rec, size = struct.unpack_from("<HH", data, pos)
        value = data[pos + 4: pos + 4 + size]
        pos += 4 + size
        if rec == code:
            return value.split(b"\0", 1)[0].decode("latin-1")
    return None


def project_files(hhp):
    """The [FILES] list and the [OPTIONS] of an .hhp project."""
    files, options, section = [], {}, None
    with open(hhp, encoding="latin-1") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1].upper()
            elif section == "FILES":
                files.append(line.replace("\\", "/"))
            elif section == "OPTIONS" and "=" in line:
                key, value = line.split("=", 1)
                options[key.strip()] = value.strip()
    return files, options


LINK = re.compile(r'''(?:href|src)\s*=\s*"([^"]*)"''', re.I)
LOCAL = re.compile(r'''<param\s+name="Local"\s+value="([^"]*)"''', re.I)
ANCHOR = re.compile(r'''(?:name|id)\s*=\s*"([^"]*)"''', re.I)


def check(chm_path, source):
    problems = []
    entries, content_offset, raw = read_directory(chm_path)
    names = {n.lstrip("/") for n in entries if not n.startswith("/#") and not n.startswith("::")}
    hhp = [f for f in os.listdir(source) if f.lower().endswith(".hhp")]
    if len(hhp) != 1:
        return ["expected one .hhp project in %s" % source]
    files, options = project_files(os.path.join(source, hhp[0]))

    for f in files:
        if f not in names:
            problems.append("project file %s is not in the CHM" % f)
    pages = sorted(f for f in os.listdir(source) if f.lower().endswith(".html"))
    for p in pages:
        if p not in files:
            problems.append("page %s is not listed in %s" % (p, hhp[0]))
    for key in ("Contents file", "Index file"):
        if options.get(key) and options[key] not in names:
            problems.append("%s %s is not in the CHM" % (key.lower(), options[key]))
    title = system_record(entries, content_offset, raw, 3)
    if title != options.get("Title"):
        problems.append("title in #SYSTEM is %r, expected %r" % (title, options.get("Title")))
    topic = system_record(entries, content_offset, raw, 2)
    if topic != options.get("Default topic"):
        problems.append("default topic in #SYSTEM is %r" % topic)

    anchors = {}
    for p in pages:
        with open(os.path.join(source, p), encoding="latin-1") as f:
            anchors[p] = set(ANCHOR.findall(f.read()))

    def resolve(origin, target):
        if re.match(r"^[a-z]+:", target, re.I) or not target:
            return
        file_part, _, anchor = target.partition("#")
        file_part = file_part or origin
        if file_part not in names:
            problems.append("%s links to %s, which is not in the CHM" % (origin, target))
        elif anchor and anchor not in anchors.get(file_part, set()):
            problems.append("%s links to %s, but that page has no anchor %s" % (origin, target, anchor))

    for p in pages:
        with open(os.path.join(source, p), encoding="latin-1") as f:
            text = f.read()
        for target in LINK.findall(text):
            resolve(p, target)
        if not re.search(r"<title>[^<]+</title>", text, re.I):
            problems.append("%s has no title" % p)
    for nav in (options.get("Contents file"), options.get("Index file")):
        if nav:
            with open(os.path.join(source, nav), encoding="latin-1") as f:
                for target in LOCAL.findall(f.read()):
                    resolve(nav, target)
    return problems


def main(argv):
    if len(argv) == 3 and argv[1] == "list":
        entries, _, _ = read_directory(argv[2])
        for name in sorted(entries):
            section, offset, length = entries[name]
            print("%-40s section %d  %8d bytes" % (name, section, length))
        return 0
    if len(argv) == 4 and argv[1] == "check":
        try:
            problems = check(argv[2], argv[3])
        except (ChmError, OSError, struct.error) as e:
            problems = ["%s: %s" % (argv[2], e)]
        for p in problems:
            print("help: " + p)
        if problems:
            return 1
        print("help: %s holds every page, image and link target" % os.path.basename(argv[2]))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
