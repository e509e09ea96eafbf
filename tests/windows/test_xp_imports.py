"""The i686 programs load on Windows XP SP3: every function that Orvanel.exe and
duvessa_printer.exe import, from whichever DLL, is one that XP SP3's system DLLs
export (xp-imports.txt). A Vista call brought in by libcurl, the C++ runtime or our
own code fails here with its name."""
import os
import sys
import unittest

import pefile

BUILD_DIR = os.environ.get("ORVANEL_WIN_BUILD_DIR", "")
LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xp-imports.txt")
PROGRAMS = ("Orvanel.exe", "duvessa_printer.exe")
# Systems up to XP SP3, the oldest the programs promise.
UP_TO_XP = {"95", "98", "NT4", "2000", "XP", "XPSP1", "XPSP2", "XPSP3"}


def read_list(path):
    """{(dll, function): first Windows} from the list; lower-case DLL names."""
    allowed = {}
    with open(path, encoding="utf-8") as file:
        for number, raw in enumerate(file, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            fields = line.split()
            if len(fields) != 3:
                raise AssertionError(f"{path}:{number}: not 'dll function first-windows': {raw!r}")
            dll, function, since = fields
            allowed[(dll.lower(), function)] = since
    return allowed


def imports(pe):
    """(dll, function) for every import of the file, delay-loaded ones included; a
    function imported by ordinal is named '#<ordinal>'."""
    found = set()
    for attribute in ("DIRECTORY_ENTRY_IMPORT", "DIRECTORY_ENTRY_DELAY_IMPORT"):
        for entry in getattr(pe, attribute, []):
            dll = entry.dll.decode().lower()
            for symbol in entry.imports:
                name = symbol.name.decode() if symbol.name else f"#{symbol.ordinal}"
                found.add((dll, name))
    return found


def not_on_xp(found, allowed):
    """The imports that XP SP3 does not have (or that the list does not vouch for),
    as sorted 'dll function' texts."""
    refused = []
    for dll, function in found:
        since = allowed.get((dll, function))
        if since is None or since not in UP_TO_XP:
            refused.append(f"{dll} {function}" + (f" (since {since})" if since else ""))
    return sorted(refused)


class XpImportsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.allowed = read_list(LIST)

    def test_the_list_holds_only_what_xp_sp3_has(self):
        later = sorted(f"{dll} {function} {since}" for (dll, function), since
                       in self.allowed.items() if since not in UP_TO_XP)
        self.assertEqual(later, [])

    def test_the_check_names_what_vista_added(self):
        # A small fixture of calls that Vista and later brought, beside ones XP has.
        found = {("kernel32.dll", "GetTickCount64"), ("kernel32.dll", "InitializeCriticalSectionEx"),
                 ("kernel32.dll", "AcquireSRWLockExclusive"), ("ws2_32.dll", "inet_pton"),
                 ("bcrypt.dll", "BCryptGenRandom"), ("ws2_32.dll", "#23"),
                 ("kernel32.dll", "GetTickCount"), ("ws2_32.dll", "getaddrinfo")}
        self.assertEqual(not_on_xp(found, self.allowed),
                         ["bcrypt.dll BCryptGenRandom", "kernel32.dll AcquireSRWLockExclusive",
                          "kernel32.dll GetTickCount64", "kernel32.dll InitializeCriticalSectionEx",
                          "ws2_32.dll #23", "ws2_32.dll inet_pton"])
        self.assertEqual(not_on_xp(found, {**self.allowed, ("kernel32.dll", "GetTickCount64"):
                                           "Vista"})[2], "kernel32.dll GetTickCount64 (since Vista)")

    def test_every_import_of_the_programs_is_on_xp_sp3(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                path = os.path.join(BUILD_DIR, name)
                self.assertTrue(os.path.isfile(path), f"no {name} in {BUILD_DIR!r}")
                pe = pefile.PE(path)
                self.assertEqual(pe.FILE_HEADER.Machine, 0x14C, f"{name} is not an i686 program")
                found = imports(pe)
                self.assertTrue(found, f"{name} imports nothing: not a program of this build?")
                refused = not_on_xp(found, self.allowed)
                self.assertEqual(refused, [], f"{name} imports what Windows XP SP3 lacks: "
                                 + ", ".join(refused))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
