#!/usr/bin/env python3
"""Resolves the faulting address of a minidump through a symbol store, as a crash-report service does:
the exception stream gives the address, the module list the module it lies in (base, image size,
PE time stamp and its CodeView record: PDB name, GUID and age); the store gives that module's binary
and PDB by those keys, and llvm-symbolizer names the function, source file and line.

    minidump.py LLVM_BIN STORE DUMP

Prints the module, the offset and the frames (innermost first); fails when the store has no PDB for
the module or one whose GUID and age are not the module's.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import symbolstore  # noqa: E402

MODULE_LIST, EXCEPTION = 4, 6


class Minidump:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        signature, _, count, directory = struct.unpack_from("<4sIII", self.data)
        if signature != b"MDMP":
            raise ValueError("%s is not a minidump" % path)
        self.streams = {}
        for i in range(count):
            kind, size, rva = struct.unpack_from("<III", self.data, directory + 12 * i)
            self.streams[kind] = (rva, size)

    def stream(self, kind):
        if kind not in self.streams:
            raise ValueError("the dump has no stream of type %d" % kind)
        return self.streams[kind][0]

    def exception(self):
        """(code, address) of the exception that the dump was written for."""
        rva = self.stream(EXCEPTION)
        code, _, _, address = struct.unpack_from("<IIQQ", self.data, rva + 8)
        return code, address

    def text(self, rva):
        length = struct.unpack_from("<I", self.data, rva)[0]
        return self.data[rva + 4:rva + 4 + length].decode("utf-16-le")

    def modules(self):
        rva = self.stream(MODULE_LIST)
        count = struct.unpack_from("<I", self.data, rva)[0]
        for i in range(count):
            at = rva + 4 + 108 * i
            base, size, _, timestamp, name_rva = struct.unpack_from("<QIIII", self.data, at)
            cv_size, cv_rva = struct.unpack_from("<II", self.data, at + 24 + 52)
            codeview = symbolstore.parse_codeview(self.data[cv_rva:cv_rva + cv_size]) if cv_size else None
            yield {"base": base, "size": size, "timestamp": timestamp, "name": self.text(name_rva),
                   "codeview": codeview}


def resolve(llvm_bin, store, dump_path):
    dump = Minidump(dump_path)
    code, address = dump.exception()
    module = next((m for m in dump.modules() if m["base"] <= address < m["base"] + m["size"]), None)
    if module is None:
        sys.exit("exception 0x%08x at 0x%x lies in no module of the dump" % (code, address))
    file_name = module["name"].replace("\\", "/").rsplit("/", 1)[-1]
    offset = address - module["base"]
    print("exception 0x%08x in %s+0x%x" % (code, file_name, offset))

    key = "%08X%x" % (module["timestamp"], module["size"])
    binary = os.path.join(store, file_name, key, file_name)
    if not os.path.isfile(binary):
        sys.exit("the store has no %s for time stamp and size %s" % (file_name, key))
    image = symbolstore.PeImage(binary)
    # A dump without the module's CodeView record: the stored binary's own entry names the PDB.
    guid, age, pdb_name = module["codeview"] or image.codeview
    print("module's PDB: %s %s age %d (%s)" % (pdb_name, guid, age,
                                               "from the dump" if module["codeview"] else "from the stored binary"))
    pdb = os.path.join(store, pdb_name, "%s%X" % (guid, age), pdb_name)
    if not os.path.isfile(pdb):
        sys.exit("the store has no PDB %s" % os.path.relpath(pdb, store))
    if symbolstore.pdb_identity(llvm_bin, pdb) != (guid, age):
        sys.exit("%s does not match the module: it is the PDB of another build" % os.path.relpath(pdb, store))

    # The binary and its PDB side by side, where llvm-symbolizer looks for the name in the entry.
    with tempfile.TemporaryDirectory() as work:
        shutil.copyfile(binary, os.path.join(work, file_name))
        shutil.copyfile(pdb, os.path.join(work, pdb_name))
        out = subprocess.run([os.path.join(llvm_bin, "llvm-symbolizer"), "--obj=" + file_name, "--inlines",
                              "0x%x" % (image.image_base + offset)],
                             cwd=work, check=True, capture_output=True, text=True).stdout
    frames = [line for line in out.splitlines() if line]
    if len(frames) < 2 or frames[0] == "??":
        sys.exit("llvm-symbolizer cannot resolve the address:\n" + out)
    for function, place in zip(frames[0::2], frames[1::2]):
        print("frame: %s at %s" % (function, place))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    resolve(*sys.argv[1:])
