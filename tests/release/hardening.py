#!/usr/bin/env python3
"""The protections that the platform's binary checkers look for, read from a shipped file:

    hardening.py LLVM_BIN BINARY PDB STACK_PROTECTOR(yes|no)

ASLR (DYNAMIC_BASE), NX (NX_COMPAT) and, for 64-bit files, high-entropy ASLR (HIGH_ENTROPY_VA) are
required; with STACK_PROTECTOR yes the PDB must show the stack protector's check linked in. Control
Flow Guard is reported from the load configuration's GuardFlags, and a file that claims it in its
header (GUARD_CF) must carry the instrumented load configuration that makes the claim true.
"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import symbolstore  # noqa: E402

HIGH_ENTROPY_VA, DYNAMIC_BASE, NX_COMPAT, GUARD_CF = 0x20, 0x40, 0x100, 0x4000
CF_INSTRUMENTED, CF_FUNCTION_TABLE_PRESENT = 0x100, 0x400


def guard_flags(image):
    """GuardFlags of the load configuration, or None when the file has none that holds them."""
    rva, size = image.directories[10]
    if not rva:
        return None
    at = image.offset(rva)
    length = struct.unpack_from("<I", image.data, at)[0]
    field = 0x90 if image.machine == 0x8664 else 0x58
    if min(size, length) < field + 4:
        return None
    return struct.unpack_from("<I", image.data, at + field)[0]


def main(llvm_bin, binary, pdb, stack_protector):
    image = symbolstore.PeImage(binary)
    flags = image.dll_characteristics
    wanted = {"DYNAMIC_BASE": DYNAMIC_BASE, "NX_COMPAT": NX_COMPAT}
    if image.machine == 0x8664:
        wanted["HIGH_ENTROPY_VA"] = HIGH_ENTROPY_VA
    failures = ["lacks %s" % name for name, bit in wanted.items() if not flags & bit]
    has = [name for name, bit in wanted.items() if flags & bit]

    publics = subprocess.run([os.path.join(llvm_bin, "llvm-pdbutil"), "dump", "-publics", pdb],
                             check=True, capture_output=True, text=True).stdout
    protected = "__stack_chk_fail`" in publics
    if protected:
        has.append("stack protector")
    elif stack_protector == "yes":
        failures.append("has no stack protector (no __stack_chk_fail in its PDB)")

    guard = guard_flags(image)
    if guard is not None and guard & CF_INSTRUMENTED and guard & CF_FUNCTION_TABLE_PRESENT:
        has.append("Control Flow Guard (GuardFlags 0x%x)" % guard)
    elif flags & GUARD_CF:
        failures.append("claims GUARD_CF without an instrumented load configuration")
    cfg = "no load configuration" if guard is None else "GuardFlags 0x%x" % guard
    print("%s: DllCharacteristics 0x%04x; %s; %s" % (os.path.basename(binary), flags, ", ".join(has), cfg))
    for failure in failures:
        print("FAIL: %s %s" % (os.path.basename(binary), failure))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
