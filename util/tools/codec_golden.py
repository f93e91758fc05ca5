#!/usr/bin/env python3
"""Independent encoding, with struct, of the rich value in save_codec_test.cpp
(GoldenRich). Prints the expected bytes as a C++ initializer.
Run: python3 util/tools/codec_golden.py
"""
import struct


def u64(v):
    return struct.pack("<Q", v)


def string(s):
    b = s.encode("utf-8")
    return u64(len(b)) + b


def encoded_map(entries):
    # Entries sorted by the bytes of their encoded keys.
    items = sorted(entries, key=lambda kv: kv[0])
    return u64(len(items)) + b"".join(k + v for k, v in items)


out = b""
out += struct.pack("<?bHiQ", True, -2, 0xBEEF, -123456, 0x0123456789ABCDEF)
out += ((1 << 100) + 5).to_bytes(16, "little")                 # u128
out += struct.pack("<f", -0.0)                                 # f32, sign kept
out += u64(0x7FF8000000000123)                                 # f64 NaN payload kept
out += string("h\u00e9llo")
out += b"\x01\x00"                                             # optional<optional<string>>: present, absent
out += u64(2) + struct.pack("<hhhh", 1, -1, 300, -300)         # vector<pair<i16,i16>>
out += b"\x01" + struct.pack("<i", 5) + b"\x00" + b"\x01" + struct.pack("<i", -7)  # array<optional<i32>,3>
out += encoded_map([(u64(k), struct.pack("<I", v)) for k, v in ((1, 10), (2, 20), (256, 30))])
out += encoded_map([(struct.pack("<i", k), b"\x01" if v else b"\x00") for k, v in ((-1, True), (0, False), (1, True))])
out += encoded_map([(string(k), struct.pack("<i", v)) for k, v in (("zz", 1), ("a", 2), ("b", 3))])
out += encoded_map([(struct.pack("<HH", *k), struct.pack("<d", v)) for k, v in (((1, 0), 0.5), ((256, 0), 1.5))])
out += u64(2) + u64(1) + u64(256)                              # set<u64>, ascending
out += struct.pack("<I", 1)                                    # unit enum: Hunt
out += struct.pack("<I", 2) + u64(77) + b"\x01"                # Order::Attack{target 77, force true}
out += struct.pack("<i", 98304)                                # FixedI32 1.5
out += u64(3) + bytes([0, 127, 255])                           # vector<u8>
print("{" + ", ".join(f"0x{b:02x}" for b in out) + "}")
