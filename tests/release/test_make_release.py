"""scripts/make-release.sh as a publisher meets it, over a build's release.txt whose
installer is a small file of ours and whose publisher is the native build's (the
placeholder sites and the project's test key): every refusal is one line on standard
error and leaves nothing behind; a test release is written whole, says loudly that its
installer is unsigned, and ends with the list of what goes where; scripts/site/site.py
then serves every file of it.

Needs the native build (ORVANEL_BUILD_DIR: its orvanel-catalogue and publisher), openssl
and osslsigncode; a missing one fails the test."""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get("ORVANEL_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "native"))
MAKE_RELEASE = os.path.join(SOURCE_DIR, "scripts", "make-release.sh")
SIGN_RELEASE = os.path.join(SOURCE_DIR, "scripts", "sign-release.sh")
SITE = os.path.join(SOURCE_DIR, "scripts", "site", "site.py")
TEST_KEY = os.path.join(SOURCE_DIR, "publisher", "test-update-key.private.pem")
TEST_PUBLIC_KEY = os.path.join(SOURCE_DIR, "publisher", "test-update-key.pem")
RELEASE_FILES = ["data_version.txt", "extensions.txt", "installer.exe", "software_version.txt",
                 "update-manifest.txt", "update-manifest.txt.sig"]
CATALOGUE = b"extensions\r\nxyz\r\nqqz\r\n"


def require(path, what):
    if not os.path.exists(path):
        raise AssertionError(f"{what} is missing: {path}")
    return path


def read(path):
    with open(path, "rb") as file:
        return file.read()


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)
    return path


def build_publisher():
    path = require(os.path.join(BUILD_DIR, "publisher", "publisher.txt"), "the build's publisher")
    with open(path, encoding="utf-8") as file:
        return dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)


class MakeReleaseTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        require("/usr/bin/openssl", "openssl (scripts/install-deps.sh)")
        require("/usr/bin/osslsigncode", "osslsigncode (scripts/install-deps.sh)")
        cls.tool = require(os.path.join(BUILD_DIR, "orvanel-catalogue"), "the catalogue checker")
        cls.publisher = build_publisher()
        cls.work = tempfile.mkdtemp(prefix="orvanel-make-release-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.installer = write(os.path.join(cls.work, "Orvanel-0.2-x86.exe"), b"MZ\x90\0not signed")
        cls.catalogue = write(os.path.join(cls.work, "extensions.txt"), CATALOGUE)
        cls.other_key = os.path.join(cls.work, "other.pem")
        subprocess.run(["/usr/bin/openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt",
                        "rsa_keygen_bits:2048", "-out", cls.other_key], check=True,
                       capture_output=True, timeout=60)
        cls.previous = os.path.join(cls.work, "previous")
        os.makedirs(cls.previous)
        for name, data in (("software_version.txt", b"0.1"), ("data_version.txt", b"4"),
                           ("extensions.txt", CATALOGUE)):
            write(os.path.join(cls.previous, name), data)

    def setUp(self):
        self.default_release = self.release_txt()

    def release_txt(self, name="release.txt", version="0.2", **publisher):
        sites = dict(self.publisher, **publisher)
        text = (f"version={version}\ninstaller={self.installer}\n"
                f"download_site={sites['download_site']}\ninfo_site={sites['info_site']}\n"
                f"update_key={sites['update_key']}\n")
        return write(os.path.join(self.work, name), text.encode())

    def make_release(self, out, key=TEST_KEY, catalogue=None, data_version="5", release=None,
                     **env):
        environment = {"PATH": "/usr/bin:/bin", "CATALOGUE_TOOL": self.tool, **env}
        return subprocess.run([MAKE_RELEASE, release or self.default_release, key,
                               catalogue or self.catalogue, data_version, out],
                              capture_output=True, text=True, timeout=120, env=environment)

    def folder_listing(self):
        return sorted(os.listdir(self.work))

    def test_refusals_are_one_line_and_write_nothing(self):
        w = self.work
        catalogues = {name: write(os.path.join(w, name + ".txt"), data) for name, data in (
            ("hostname", b"build-machine-07\n"),
            ("header-only", b"extensions\r\n\r\n"),
            ("backslash", b"extensions\r\nxyz\r\nsub\\key\r\n"),
            ("control", b"extensions\nxy\x01z\n"),
            ("too-long", b"extensions\n" + b"x" * 260 + b"\n"),
            ("upper-case", b"extensions\nxyz\nEXE\n"),
            ("changed", CATALOGUE + b"newone\r\n"))}
        test_release = {"TEST_RELEASE": "1", "ALLOW_UNSIGNED": "1"}
        real_sites = {"download_site": "https://downloads.publisher-of-tests.net",
                      "info_site": "https://info.publisher-of-tests.net"}
        cases = [
            # (case, arguments of make_release, what the line says)
            ("placeholder sites", {"ALLOW_UNSIGNED": "1"}, "is a placeholder"),
            ("loopback sites", {"ALLOW_UNSIGNED": "1", "release": self.release_txt(
                "loopback.txt", download_site="http://[::1]:8080",
                info_site="http://localhost:8081", update_key=self.publisher["update_key"])},
             "http://[::1]:8080 is a placeholder"),
            ("a loopback info site", {"ALLOW_UNSIGNED": "1", "release": self.release_txt(
                "loopback-info.txt", download_site="https://downloads.publisher-of-tests.net",
                info_site="http://127.0.0.1:8081", update_key=self.publisher["update_key"])},
             "http://127.0.0.1:8081 is a placeholder"),
            ("documentation sites", {"ALLOW_UNSIGNED": "1", "release": self.release_txt(
                "documentation.txt", download_site="https://download.example.org",
                info_site="https://info.example.org", update_key=self.publisher["update_key"])},
             "https://download.example.org is a placeholder"),
            ("the test key in a release of real sites",
             {"ALLOW_UNSIGNED": "1", "release": self.release_txt("real.txt", **real_sites)},
             "the project's test update key"),
            ("a key of another pair", {"key": self.other_key, **test_release},
             "is not the private half of the update key built into the programs"),
            ("the public key as the private key", {"key": TEST_PUBLIC_KEY, **test_release},
             "is a public key"),
            ("a file that is no key", {"key": self.catalogue, **test_release},
             "is not a private key"),
            ("a missing key", {"key": os.path.join(w, "missing.pem"), **test_release},
             "cannot be read"),
            ("a folder as the key", {"key": w, **test_release}, "cannot be read"),
            ("a file that is no catalogue", {"catalogue": catalogues["hostname"], **test_release},
             "is not an extension catalogue"),
            ("a catalogue that lists nothing",
             {"catalogue": catalogues["header-only"], **test_release}, "lists no extension"),
            ("a line with a backslash", {"catalogue": catalogues["backslash"], **test_release},
             "line 3 is not an extension that the program reads"),
            ("a line with a control character",
             {"catalogue": catalogues["control"], **test_release},
             "line 2 is not an extension that the program reads"),
            ("a line too long", {"catalogue": catalogues["too-long"], **test_release},
             "line 2 is not an extension that the program reads"),
            ("an upper-case extension", {"catalogue": catalogues["upper-case"], **test_release},
             "line 3 has an upper-case letter"),
            ("a missing catalogue", {"catalogue": os.path.join(w, "missing.txt"), **test_release},
             "cannot read"),
            ("a folder as the catalogue", {"catalogue": w, **test_release},
             "is not a regular file"),
            ("a data version that is no number", {"data_version": "5a", **test_release},
             "must be a whole number"),
            ("the previous release's version again",
             {"release": self.release_txt("same.txt", version="0.1"),
              "PREVIOUS_RELEASE": self.previous, **test_release}, "is not above 0.1"),
            ("an older version than the previous release's",
             {"release": self.release_txt("older.txt", version="0.0"),
              "PREVIOUS_RELEASE": self.previous, **test_release}, "is not above 0.1"),
            ("a data version below the previous release's",
             {"data_version": "3", "PREVIOUS_RELEASE": self.previous, **test_release},
             "data version 3 is below 4"),
            ("a changed catalogue under the same data version",
             {"catalogue": catalogues["changed"], "data_version": "4",
              "PREVIOUS_RELEASE": self.previous, **test_release},
             "the catalogue differs from the previous release's"),
            ("a previous release folder without versions",
             {"PREVIOUS_RELEASE": os.path.join(w, "missing"), **test_release},
             "has no software_version.txt"),
            ("an unsigned installer", {"TEST_RELEASE": "1"},
             "the installer has no Authenticode signature"),
        ]
        for case, arguments, expected in cases:
            with self.subTest(case):
                before = self.folder_listing()
                out = os.path.join(w, "refused", "site")
                result = self.make_release(out, **arguments)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("make-release.sh: "), lines[0])
                self.assertIn(expected, lines[0])
                self.assertEqual(result.stdout, "")
                self.assertFalse(os.path.exists(os.path.join(w, "refused")))
                self.assertEqual(self.folder_listing(), before)

    def test_signing_refuses_what_is_no_private_key_and_writes_nothing(self):
        cases = [("the public key", TEST_PUBLIC_KEY, "is not an unencrypted private key"),
                 ("a file that is no key", self.catalogue, "is not an unencrypted private key"),
                 ("a missing file", os.path.join(self.work, "missing.pem"), "cannot be read")]
        for case, key, expected in cases:
            with self.subTest(case):
                before = self.folder_listing()
                out = os.path.join(self.work, "signed")
                result = subprocess.run([SIGN_RELEASE, self.installer, "0.3", key, out],
                                        capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(expected, result.stderr)
                self.assertEqual(self.folder_listing(), before)

    def test_a_folder_of_other_files_is_not_replaced(self):
        out = os.path.join(self.work, "notes")
        os.makedirs(out, exist_ok=True)
        write(os.path.join(out, "notes.txt"), b"mine")
        result = self.make_release(out, TEST_RELEASE="1", ALLOW_UNSIGNED="1")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.splitlines(),
                         [f"make-release.sh: {out} holds notes.txt, so it is not a release "
                          "folder: give another RELEASE_DIR"])
        self.assertEqual(os.listdir(out), ["notes.txt"])

    def test_a_test_release_is_written_whole_and_served(self):
        out = os.path.join(self.work, "release")
        os.makedirs(out, exist_ok=True)
        write(os.path.join(out, "installer.exe"), b"an earlier release's")
        result = self.make_release(out, PREVIOUS_RELEASE=self.previous, TEST_RELEASE="1",
                                   ALLOW_UNSIGNED="1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.splitlines(),
                         ["make-release.sh: WARNING: the installer is NOT Authenticode-signed "
                          "(ALLOW_UNSIGNED=1): Windows warns every user who starts it"])
        self.assertEqual(sorted(os.listdir(out)), RELEASE_FILES)
        self.assertEqual([n for n in os.listdir(self.work) if n.startswith(".")], [])
        self.assertEqual(read(os.path.join(out, "installer.exe")), read(self.installer))
        self.assertEqual(read(os.path.join(out, "software_version.txt")), b"0.2")
        self.assertEqual(read(os.path.join(out, "data_version.txt")), b"5")
        self.assertEqual(read(os.path.join(out, "extensions.txt")), CATALOGUE)
        verified = subprocess.run(
            ["/usr/bin/openssl", "dgst", "-sha256", "-verify", self.publisher["update_key"],
             "-signature", os.path.join(out, "update-manifest.txt.sig"),
             os.path.join(out, "update-manifest.txt")], capture_output=True, text=True)
        self.assertEqual(verified.stdout.strip(), "Verified OK")
        site = self.publisher["download_site"]
        for line in ("  program version: 0.1 -> 0.2", "  data version:    4 -> 5",
                     "  installer:       NOT signed",
                     f"  1. {out}/installer.exe -> {site}/installer.exe",
                     f"  6. {out}/software_version.txt -> {site}/software_version.txt"):
            self.assertIn(line, result.stdout.splitlines())
        self.assert_served(out)

    def assert_served(self, folder):
        """scripts/site/site.py serves each file of the release as it is."""
        port_file = os.path.join(self.work, "port")
        server = subprocess.Popen([sys.executable, SITE, "--root", folder, "--analytics-log",
                                   os.path.join(self.work, "analytics.log"),
                                   "--port-file", port_file])
        try:
            deadline = time.time() + 20
            while not os.path.exists(port_file) and time.time() < deadline:
                time.sleep(0.05)
            port = int(read(port_file))
            for name in RELEASE_FILES:
                with self.subTest(served=name):
                    with urllib.request.urlopen(f"http://127.0.0.1:{port}/{name}",
                                                timeout=10) as reply:
                        self.assertEqual(reply.status, 200)
                        self.assertEqual(reply.read(), read(os.path.join(folder, name)))
        finally:
            server.terminate()
            server.wait(timeout=10)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
