"""The installer of this Windows build read back without running it (the only check the
x86 one can have here): a GUI program of the build's machine that asks for
administrator rights, with the project's version and publisher, carrying exactly this
build's programs, the licence, the notices and the configured catalogue; made with a throw-away certificate, signed inside and out; and the release
made from it, the download site's files with a manifest signed by the release key."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import pefile

from installer_support import (extract, make_installer, make_signing_certificate,
                               project_version, signature_verified, tool)
from winetest import BUILD_DIR, NATIVE_DIR, require

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MAKE_RELEASE = os.path.join(SOURCE_DIR, "scripts", "make-release.sh")
# The project's test key: the build's placeholder publisher carries its public half.
TEST_KEY = os.path.join(SOURCE_DIR, "publisher", "test-update-key.private.pem")

PROGRAMS = ("Orvanel.exe", "duvessa_printer.exe")
SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def cached(name):
    """A value of the build's CMake cache."""
    with open(os.path.join(BUILD_DIR, "CMakeCache.txt")) as cache:
        return re.search(rf"^{name}:[A-Z]+=(.*)$", cache.read(), re.M).group(1)


def build_arch():
    return {"win32": "x86", "win64": "amd64"}[os.path.basename(BUILD_DIR.rstrip("/"))]


def read(path):
    with open(path, "rb") as file:
        return file.read()


class InstallerImageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = project_version()
        cls.arch = build_arch()
        cls.installer = require(os.path.join(BUILD_DIR, f"Orvanel-{cls.version}-{cls.arch}.exe"),
                                "the build's installer")
        cls.pe = pefile.PE(cls.installer)
        cls.work = tempfile.mkdtemp(prefix="orvanel-installer-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)

    def test_a_gui_program_of_the_build_machine_that_asks_for_administrator_rights(self):
        machine = {"x86": pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"],
                   "amd64": pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]}[self.arch]
        self.assertEqual(self.pe.FILE_HEADER.Machine, machine)
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem,
                         pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
        manifests = [entry.directory.entries[0].data
                     for kind in self.pe.DIRECTORY_ENTRY_RESOURCE.entries
                     if kind.id == pefile.RESOURCE_TYPE["RT_MANIFEST"]
                     for entry in kind.directory.entries]
        self.assertEqual(len(manifests), 1)
        manifest = self.pe.get_data(manifests[0].struct.OffsetToData,
                                    manifests[0].struct.Size).decode("utf-8")
        self.assertRegex(manifest, r'requestedExecutionLevel\s+level="requireAdministrator"')

    def test_version_information_is_the_project_version(self):
        major, minor = (int(part) for part in self.version.split("."))
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (major << 16 | minor, 0))
        values = {}
        for info in self.pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                self.assertEqual(table.LangID, b"040904b0")  # en-US, as its pages
                values.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.assertEqual(values["CompanyName"], "tovix")
        self.assertRegex(values["LegalCopyright"], r"^Copyright \(c\) 20\d\d tovix$")
        self.assertEqual(values["ProductName"], "Orvanel")
        self.assertEqual(values["ProductVersion"], self.version)
        self.assertEqual(values["FileVersion"], f"{self.version}.0.0")

    def test_carries_exactly_this_build_programs(self):
        folder = os.path.join(self.work, "unpacked")
        listed = extract(self.installer, folder)
        carried = [name for name in listed if not name.startswith("$PLUGINSDIR")]
        sources = {name: os.path.join(BUILD_DIR, name) for name in PROGRAMS}
        sources.update({
            "LICENSE.txt": os.path.join(SOURCE_DIR, "LICENSE"),
            "THIRD-PARTY-NOTICES.txt": os.path.join(SOURCE_DIR, "THIRD-PARTY-NOTICES"),
            "extensions.txt": cached("ORVANEL_CATALOGUE"),
            "data_version.txt": cached("ORVANEL_DATA_VERSION")})
        # The uninstaller is made when the installer runs; 7-Zip names it only.
        self.assertEqual(sorted(set(carried) - {"uninstall.exe"}), sorted(sources))
        for name, source in sources.items():
            with self.subTest(file=name):
                self.assertEqual(read(os.path.join(folder, name)), read(source))

    def test_signed_with_a_certificate_inside_and_out(self):
        cert, key = make_signing_certificate(self.work)
        signed = make_installer(os.path.join(self.work, "signed.exe"), self.arch, self.version,
                                BUILD_DIR, SIGN_CERT=cert, SIGN_KEY=key)
        self.assertTrue(signature_verified(signed, cert))
        folder = os.path.join(self.work, "signed-unpacked")
        extract(signed, folder)
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertTrue(signature_verified(os.path.join(folder, name), cert))
        # The verdict tells: one changed byte and the installer is no longer trusted,
        # nor is the unsigned build's.
        tampered = os.path.join(self.work, "tampered.exe")
        data = bytearray(read(signed))
        data[len(data) // 2] ^= 0x01
        with open(tampered, "wb") as file:
            file.write(data)
        self.assertFalse(signature_verified(tampered, cert))
        self.assertFalse(signature_verified(self.installer, cert))


class ReleaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = project_version()
        cls.arch = build_arch()
        cls.installer = require(os.path.join(BUILD_DIR, f"Orvanel-{cls.version}-{cls.arch}.exe"),
                                "the build's installer")
        cls.work = tempfile.mkdtemp(prefix="orvanel-release-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.openssl = tool("openssl", "openssl")
        cls.key = TEST_KEY
        with open(os.path.join(BUILD_DIR, "release.txt"), encoding="utf-8") as file:
            cls.built = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
        cls.public_key = cls.built["update_key"]
        cls.catalogue = os.path.join(cls.work, "extensions.txt")
        with open(cls.catalogue, "wb") as file:
            file.write(b"extensions\r\norvnew\r\nxyz\r\n")
        cls.catalogue_tool = require(os.path.join(NATIVE_DIR, "orvanel-catalogue"),
                                     "the native build's catalogue checker")

    def make_release(self, out, key=None, catalogue=None, data_version="7", release=None,
                     **env):
        # The build carries the placeholder publisher: a test release.
        environment = dict(os.environ, CATALOGUE_TOOL=self.catalogue_tool, TEST_RELEASE="1",
                           **env)
        return subprocess.run([MAKE_RELEASE, release or os.path.join(BUILD_DIR, "release.txt"),
                               key or self.key, catalogue or self.catalogue, data_version, out],
                              capture_output=True, text=True, timeout=120, env=environment)

    def test_the_download_site_of_the_build_installer(self):
        out = os.path.join(self.work, "site")
        result = self.make_release(out, ALLOW_UNSIGNED="1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("the installer is NOT Authenticode-signed", result.stderr)
        self.assertEqual(sorted(os.listdir(out)),
                         ["data_version.txt", "extensions.txt", "installer.exe",
                          "software_version.txt", "update-manifest.txt",
                          "update-manifest.txt.sig"])
        installer = read(self.installer)
        self.assertEqual(read(os.path.join(out, "installer.exe")), installer)
        self.assertEqual(read(os.path.join(out, "update-manifest.txt")).decode(),
                         f"version={self.version}\nfile=installer.exe\nsize={len(installer)}\n"
                         f"sha256={hashlib.sha256(installer).hexdigest()}\n")
        verified = subprocess.run([self.openssl, "dgst", "-sha256", "-verify", self.public_key,
                                   "-signature", os.path.join(out, "update-manifest.txt.sig"),
                                   os.path.join(out, "update-manifest.txt")],
                                  capture_output=True, text=True, timeout=60)
        self.assertEqual(verified.stdout.strip(), "Verified OK")
        self.assertEqual(read(os.path.join(out, "software_version.txt")), self.version.encode())
        self.assertEqual(read(os.path.join(out, "data_version.txt")), b"7")
        self.assertEqual(read(os.path.join(out, "extensions.txt")), read(self.catalogue))
        self.assertIn(f"  1. {out}/installer.exe -> {self.built['download_site']}/installer.exe",
                      result.stdout.splitlines())

    def test_a_signed_installer_is_released_and_a_tampered_one_refused(self):
        cert, key = make_signing_certificate(self.work)
        signed = make_installer(os.path.join(self.work, "signed.exe"), self.arch, self.version,
                                BUILD_DIR, SIGN_CERT=cert, SIGN_KEY=key)
        tampered = os.path.join(self.work, "tampered.exe")
        data = bytearray(read(signed))
        data[len(data) // 2] ^= 0x01
        with open(tampered, "wb") as file:
            file.write(data)
        for name, installer in (("signed", signed), ("tampered", tampered)):
            release = os.path.join(self.work, f"release-{name}.txt")
            with open(release, "w", encoding="utf-8") as file:
                file.write("".join(f"{k}={v}\n" for k, v in
                                   dict(self.built, installer=installer).items()))
            out = os.path.join(self.work, f"site-{name}")
            result = self.make_release(out, release=release)
            with self.subTest(name):
                if installer == signed:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, "")
                    self.assertIn("  installer:       Authenticode-signed",
                                  result.stdout.splitlines())
                    self.assertEqual(read(os.path.join(out, "installer.exe")), read(signed))
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr.splitlines(),
                                     ["make-release.sh: the installer's Authenticode signature "
                                      f"does not match its content: {tampered}"])
                    self.assertFalse(os.path.exists(out))

    def test_refuses_missing_or_wrong_inputs_and_writes_nothing(self):
        missing = os.path.join(self.work, "missing.pem")
        cases = [("no key", {"key": missing}), ("no catalogue", {"catalogue": missing}),
                 ("empty data version", {"data_version": ""}),
                 ("negative data version", {"data_version": "-1"}),
                 ("data version not a number", {"data_version": "7a"})]
        for name, arguments in cases:
            with self.subTest(case=name):
                out = os.path.join(self.work, "refused")
                result = self.make_release(out, **arguments)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("make-release.sh:", result.stderr)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
