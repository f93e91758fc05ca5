#!/usr/bin/env python3
"""Independent transcription of the simulation configuration hash stream for
the fixtures of rules/ruleset/config_hash_test.cpp. Reuses the hasher
transcription of util/tools/hasher_golden.py (Python big integers) and
writes each fixture's stream from its description, not from the C++ code.
Run: python3 rules/tools/config_hash_golden.py
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "util", "tools"))
from hasher_golden import M, fold, K, sh_finish, sh_write  # noqa: E402

SEED = 0x6a09e667f3bcc908
ROOT = b"rules-simulation-config-v34"


class Stream:
    def __init__(self):
        self.s = SEED

    def fold(self, v):
        self.s = fold(self.s ^ (v & M), K[0])

    def write(self, b):
        self.s = sh_write(self.s, b)

    def tag(self, t):
        self.fold(len(t))
        self.write(t.encode())

    def string(self, t):
        self.write(t.encode())
        self.fold(0xFF)

    def option(self, t):
        if t is None:
            self.fold(0)
        else:
            self.fold(1)
            self.string(t)


FIXES = ["building-production-queue", "no-collapse-isolated-fences", "no-collapse-detached-bridges",
         "no-pause-uncaptured-tech-anims", "no-stop-sold-gattling-sound",
         "no-alternate-single-burst-unit-sides", "no-unselectable-spawned-aircraft",
         "no-reset-scenario-screen-shake", "no-clear-held-scroll-keys-on-pause"]


def config_hash(layer_hash, countries, ozzar, moltar, fixes_state, flags, mc_sounds=(None, None, None),
                types=(), fog=None):
    st = Stream()
    st.write(ROOT)
    st.fold(layer_hash)
    st.tag("independent-high-bridge-deck-v6")
    st.tag("mind-control-sound-references-v1")
    for snd in mc_sounds:
        st.option(snd)
    # (category, upper-cased name) -> MindClearedSound; the later type wins.
    by_key = {}
    for category, name, sound in types:
        by_key[(category, name.upper().encode())] = sound
    st.fold(len(by_key))
    for (category, upper), sound in sorted(by_key.items()):
        st.fold(category)
        st.string(upper.decode())
        st.option(sound)
    st.tag("country-parent-v1")
    st.fold(len(countries))
    for name, ui, parent in countries:
        st.string(name)
        st.option(ui)
        st.string(parent)
    if ozzar:
        st.tag("ozzar-side-defaults-v1")
    st.tag("rules-build-compatibility-v1")
    if ozzar:
        st.tag("ozzar-plays-v1")
    if fog is not None:
        st.tag("fog-regrowth-rate-v1")
        st.fold(struct.unpack("<Q", struct.pack("<d", fog))[0])
    if moltar:
        st.tag("moltar-features-v1")
    if fixes_state == 1:
        st.tag("moltar-fixes-v1")
    for tag, on in zip(FIXES, flags):
        if on:
            st.tag(tag)
    return sh_finish(st.s)


DEFAULT_FLAGS = [False] + [True] * 8


def main():
    print("empty: 0x%016x" % config_hash(0, [], False, False, 0, DEFAULT_FLAGS))
    print("full: 0x%016x" % config_hash(
        0x0123456789abcdef,
        [("Americans", "Name:Americans", ""), ("Zed", None, "Americans")],
        True, True, 1, [True, False] + [True] * 7,
        ("Vashko", None, "Overload"),
        [(3, "zbase", "zap"), (0, "gi", "one"), (0, "GI", None), (1, "Tank", "t"), (0, "E1", "e")],
        0.1))


if __name__ == "__main__":
    main()
