#!/usr/bin/env python3
"""The symbol store of a release, in the layout the platform's debuggers and crash-report services read:

    STORE/NAME.pdb/GUIDAGE/NAME.pdb                  the PDB, by the GUID and age in the binary's CodeView entry
    STORE/FILE/TIMESTAMPSIZEOFIMAGE/FILE             the binary, by its PE time stamp and image size

    symbolstore.py add LLVM_BIN STORE BINARY PDB LIST  puts both in (after checking that they match)
                                                       and writes their places in the store to LIST
    symbolstore.py check LLVM_BIN BINARY PDB          fails unless the PDB is the binary's
    symbolstore.py ids BINARY                        prints the binary's store keys

LLVM_BIN is the folder of the build's llvm-pdbutil, which reads the PDB's GUID and age. A PDB that
does not match the binary is refused: a store must never answer a dump with another build's PDB.
"""
import os
import re
import shutil
import struct
import subprocess
import sys


def guid_text(raw):
    """A GUID's 16 bytes as the store writes them: its text form without braces and dashes."""
    d1, d2, d3 = struct.unpack_from("<IHH", raw)
    return "%08X%04X%04X%s" % (d1, d2, d3, raw[8:16].hex().upper())


def parse_codeview(raw):
    """(GUID text, age, PDB name) of an RSDS record, or None for anything else."""
    if len(raw) < 24 or raw[:4] != b"RSDS":
        return None
    age = struct.unpack_from("<I", raw, 20)[0]
    name = raw[24:].split(b"\0", 1)[0].decode("utf-8", "replace")
    return guid_text(raw[4:20]), age, name


class PeImage:
    """The few fields of a PE file that the store and a dump's module list key on."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        data = self.data
        if data[:2] != b"MZ":
            raise ValueError("%s is not a PE file" % path)
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("%s is not a PE file" % path)
        self.machine, sections, self.timestamp = struct.unpack_from("<HHI", data, pe + 4)
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        opt = pe + 24
        magic = struct.unpack_from("<H", data, opt)[0]
        plus = magic == 0x20B
        self.image_base = struct.unpack_from("<Q" if plus else "<I", data, opt + (24 if plus else 28))[0]
        self.size_of_image = struct.unpack_from("<I", data, opt + 56)[0]
        self.dll_characteristics = struct.unpack_from("<H", data, opt + 70)[0]
        directories = opt + (112 if plus else 96)
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            name, vsize, va, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode(), va, max(vsize, rawsize), rawptr))
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.codeview = self._codeview()

    def offset(self, rva):
        for _, va, size, rawptr in self.sections:
            if va <= rva < va + size:
                return rva - va + rawptr
        raise ValueError("RVA 0x%x lies in no section" % rva)

    def _codeview(self):
        rva, size = self.directories[6]
        for entry in range(rva, rva + size, 28):
            kind, length, _, rawptr = struct.unpack_from("<IIII", self.data, self.offset(entry) + 12)
            if kind == 2:
                return parse_codeview(self.data[rawptr:rawptr + length])
        return None

    def store_key(self):
        return "%08X%x" % (self.timestamp, self.size_of_image)


def pdb_identity(llvm_bin, pdb):
    """(GUID text, age) that the PDB itself carries, read by llvm-pdbutil."""
    out = subprocess.run([os.path.join(llvm_bin, "llvm-pdbutil"), "dump", "-summary", pdb],
                         check=True, capture_output=True, text=True).stdout
    guid = re.search(r"GUID: \{([0-9A-F-]+)\}", out)
    age = re.search(r"Age: (\d+)", out)
    if not guid or not age:
        raise ValueError("llvm-pdbutil shows no GUID and age for %s:\n%s" % (pdb, out))
    return guid.group(1).replace("-", ""), int(age.group(1))


def check(llvm_bin, binary, pdb):
    """The binary's image, once its CodeView entry names the PDB by file name and the PDB's GUID and age."""
    image = PeImage(binary)
    if not image.codeview:
        sys.exit("%s has no CodeView entry" % binary)
    guid, age, name = image.codeview
    if name != os.path.basename(pdb) or "/" in name or "\\" in name:
        sys.exit("%s names its PDB '%s', not the file name %s" % (binary, name, os.path.basename(pdb)))
    if pdb_identity(llvm_bin, pdb) != (guid, age):
        sys.exit("%s is not the PDB of %s (GUID and age %s %d)" % (pdb, binary, guid, age))
    return image


def add(llvm_bin, store, binary, pdb, listing):
    image = check(llvm_bin, binary, pdb)
    guid, age, name = image.codeview
    places = [(pdb, os.path.join(store, name, "%s%X" % (guid, age), name)),
              (binary, os.path.join(store, os.path.basename(binary), image.store_key(), os.path.basename(binary)))]
    lines = []
    for source, target in places:
        # Entries of earlier builds of the same file go: the store holds this build's files.
        top = os.path.dirname(os.path.dirname(target))
        if os.path.isdir(top):
            for old in os.listdir(top):
                if old != os.path.basename(os.path.dirname(target)):
                    shutil.rmtree(os.path.join(top, old))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
        lines.append(os.path.relpath(target, store) + "\n")
    with open(listing, "w") as f:
        f.writelines(lines)


def main(argv):
    if len(argv) == 7 and argv[1] == "add":
        add(*argv[2:])
    elif len(argv) == 5 and argv[1] == "check":
        check(*argv[2:])
    elif len(argv) == 3 and argv[1] == "ids":
        image = PeImage(argv[2])
        guid, age, name = image.codeview or ("-", 0, "-")
        print("%s %s%X %s %s" % (name, guid, age, os.path.basename(argv[2]), image.store_key()))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
