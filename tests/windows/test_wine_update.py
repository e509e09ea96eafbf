"""Updates under Wine: the catalogue refresh at install shows the update dialog
(dialog 103) while a slow loopback download runs, and replaces the catalogue; in file
mode the offer of a newer Orvanel downloads the installer through the same dialog with
its signed manifest, and the elevated copy ("-update") takes its own copies into a
folder of its run's own, %ProgramData%\\Orvanel-copy-<random>\\, checks them and starts
exactly the installer it checked. A manifest that is not signed with the update key (the
environment's key included), that is older than the program or than a release an elevated
copy verified before, or not the release the site offers, or an installer that is not the one it names, starts nothing. The release is made by
scripts/make-release.sh with the project's test key, whose public half the build carries: the
programs are given no key."""
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

from winetest import (BUILD_DIR, EXIT_FAILURE, FIXTURES_DIR, HELPERS_DIR, NATIVE_DIR,
                      SETTINGS_KEY, LoopbackSite, WineTestCase, require)

IDOK, IDCANCEL, IDYES, IDNO = 1, 2, 6, 7
WS_SYSMENU = 0x00080000
UPDATE = "Orvanel Update"
REFUSED = "The downloaded update could not be verified. Nothing was installed."
NOT_DOWNLOADED = "The update could not be downloaded. Nothing was installed; try again later."
UPDATE_FILES = ("installer.exe", "update-manifest.txt", "update-manifest.txt.sig")
PROTECTED_INSTALLER = re.compile(
    r"^C:\\ProgramData\\Orvanel-copy-[0-9a-f]{16}\\installer\.exe$")
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
SIGN_RELEASE = os.path.join(SCRIPTS, "sign-release.sh")
MAKE_RELEASE = os.path.join(SCRIPTS, "make-release.sh")
# The project's test key, whose public half the build carries (the placeholder publisher).
TEST_KEY = os.path.join(SCRIPTS, "..", "publisher", "test-update-key.private.pem")


def signed_release(installer, version, private_key, folder):
    """What scripts/sign-release.sh writes for the release: {site path: bytes}."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(folder, "source.exe")
    with open(source, "wb") as file:
        file.write(installer)
    out = os.path.join(folder, "out")
    subprocess.run([SIGN_RELEASE, source, version, private_key, out], check=True,
                   capture_output=True)
    release = {}
    for name in UPDATE_FILES + ("software_version.txt",):
        with open(os.path.join(out, name), "rb") as file:
            release["/" + name] = file.read()
    return release


def made_release(installer, version, folder):
    """The update files of a test release that `make release` makes of `installer` as
    version `version` of this build, with the project's test key: {site path: bytes}."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(BUILD_DIR, "release.txt"), encoding="utf-8") as file:
        built = dict(line.rstrip("\n").split("=", 1) for line in file if "=" in line)
    built.update(version=version, installer=os.path.join(folder, "installer-built.exe"))
    with open(built["installer"], "wb") as file:
        file.write(installer)
    with open(os.path.join(folder, "release.txt"), "w", encoding="utf-8") as file:
        file.write("".join(f"{name}={value}\n" for name, value in built.items()))
    with open(os.path.join(folder, "extensions.txt"), "wb") as file:
        file.write(b"extensions\r\nxyz\r\n")
    out = os.path.join(folder, "out")
    environment = dict(os.environ, TEST_RELEASE="1", ALLOW_UNSIGNED="1",
                       CATALOGUE_TOOL=require(os.path.join(NATIVE_DIR, "orvanel-catalogue"),
                                              "the native build's catalogue checker"))
    result = subprocess.run([MAKE_RELEASE, os.path.join(folder, "release.txt"), TEST_KEY,
                             os.path.join(folder, "extensions.txt"), "1", out],
                            capture_output=True, text=True, env=environment, timeout=120)
    if result.returncode != 0:
        raise AssertionError(f"make-release.sh refused: {result.stderr}")
    release = {}
    for name in UPDATE_FILES + ("software_version.txt",):
        with open(os.path.join(out, name), "rb") as file:
            release["/" + name] = file.read()
    return release


class UpdatesUnderWineTest(WineTestCase):
    prefix_name = "update"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with open(os.path.join(FIXTURES_DIR, "extensions.txt"), "rb") as file:
            catalogue = file.read()
        # Long enough for the bar to be seen moving.
        cls.catalogue = catalogue + b"".join(b"orvgen%04d\r\n" % i for i in range(400))
        with open(os.path.join(HELPERS_DIR, "installer_stand_in.exe"), "rb") as file:
            cls.installer = file.read()
        cls.keys = os.path.join(cls.wine.root, "keys")
        # The release as the publisher makes it, checked with the key built into the
        # programs: nothing names another.
        cls.private_key = TEST_KEY
        cls.release = made_release(cls.installer, "0.3", os.path.join(cls.keys, "0.3"))
        cls.site = LoopbackSite(
            {"/data_version.txt": b"7", "/extensions.txt": cls.catalogue,
             "/software_version.txt": b"0.2"}, slow={"/extensions.txt": 6, "/installer.exe": 6})
        cls.installer_log = os.path.join(cls.wine.root, "installer.log")
        cls.wine.set_machine_settings(info_site=cls.site.base, download_site=cls.site.base)
        cls.wine.env["ORVANEL_TEST_INSTALLER_LOG"] = cls.wine.windows_path(cls.installer_log)
        cls.data_folder = os.path.join(cls.wine.appdata(), "Orvanel")
        os.makedirs(cls.data_folder)
        cls.copies = os.path.join(cls.wine.prefix, "drive_c", "ProgramData")
        cls.document = os.path.join(cls.wine.root, "report.xyz")
        with open(cls.document, "w") as file:
            file.write("content\n")

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        super().tearDownClass()

    def temporary_files(self):
        """The downloads' own files (tmp_file.<random>) left in the data folder."""
        return [n for n in os.listdir(self.data_folder) if n.startswith("tmp_file")]

    def data_file(self, name):
        path = os.path.join(self.data_folder, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as file:
            return file.read()

    def watch_update_dialog(self):
        """The update dialog's style and controls, and the bar's positions while it
        is open; Escape is pressed on the way and must change nothing."""
        style, caption, controls = self.wine.dialog(UPDATE)
        self.assertEqual(self.wine.driver("command", UPDATE, str(IDCANCEL))[0], 0)
        positions = []
        while True:
            code, out = self.wine.driver("position", UPDATE)
            if code != 0:
                break
            positions.append(int(out))
        return style, caption, controls, positions

    def test_1_install_refreshes_the_catalogue_through_the_update_dialog(self):
        with open(os.path.join(self.data_folder, "data_version.txt"), "w") as file:
            file.write("3\n")
        process = self.wine.start_program([self.orvanel, "-i"])
        style, caption, controls, positions = self.watch_update_dialog()
        self.assertEqual(self.wine.finish(process)[0], 0)
        self.assertEqual(caption, UPDATE)
        self.assertEqual(style & WS_SYSMENU, 0)  # no close box
        self.assertEqual([(cid, cls.lower()) for cid, cls, _, _, _ in controls],
                         [(1010, "msctls_progress32")])
        self.assertTrue(any(0 < p < 100 for p in positions), positions)
        self.assertEqual(positions, sorted(positions))
        self.assertEqual(self.data_file("extensions.txt"), self.catalogue)
        self.assertEqual(self.temporary_files(), [])
        self.assertEqual(self.data_file("data_version.txt").strip(), b"7")
        registry = self.wine.export()
        self.assertEqual(registry[".orvgen0399"][""], '"Orvanel"')

    def start_file_mode(self):
        process = self.wine.start_program([self.orvanel, self.wine.windows_path(self.document)])
        self.wine.dialog("Orvanel")
        self.wine.driver("close", "Orvanel")  # the prompt ends without any action
        return process

    def offer(self, release, offered=b"0.3"):
        """The site offers `release` (site path -> bytes) as version `offered`."""
        self.site.files.update(release)
        self.site.files["/software_version.txt"] = offered
        if os.path.exists(self.installer_log):
            os.remove(self.installer_log)

    def started_installers(self, expected):
        """The paths the installer stand-in was started with, once `expected` starts have
        been recorded, or after the time a start would have needed when none is expected."""
        deadline = time.time() + (20 if expected else 3)
        while time.time() < deadline:
            if expected and os.path.exists(self.installer_log):
                break
            time.sleep(0.2)
        if not os.path.exists(self.installer_log):
            return []
        with open(self.installer_log, encoding="utf-8") as file:
            return file.read().splitlines()

    def copies_left(self):
        return sorted(name for name in os.listdir(self.copies) if name.startswith("Orvanel-copy-"))

    def new_copies(self, before):
        """Copy folders made since `before` and still there. (A started installer's folder
        goes at the next restart, which Wine plays when its server starts anew.)"""
        return [folder for folder in self.copies_left() if folder not in before]

    def test_2_newer_program_declined(self):
        self.offer(self.release)
        before = len(self.site.recorded())
        process = self.start_file_mode()
        message, buttons = self.wine.message_box("Update Orvanel", IDNO)
        self.assertEqual((message, buttons),
                         ("Download and install the latest version of Orvanel?", [IDYES, IDNO]))
        self.assertEqual(self.wine.finish(process)[0], 0)
        asked = [r for r in self.site.recorded()[before:]]
        self.assertEqual(asked, ["/software_version.txt"])

    def test_3_signed_release_downloaded_and_its_protected_copy_started(self):
        self.offer(self.release)
        process = self.start_file_mode()
        self.wine.message_box("Update Orvanel", IDYES)
        _, caption, _, _ = self.watch_update_dialog()
        self.assertEqual(self.wine.finish(process)[0], 0)
        self.assertEqual(caption, UPDATE)
        # The installer runs on its own, started by the elevated copy from its own folder.
        started = self.started_installers(1)
        self.assertEqual(len(started), 1, started)
        self.assertRegex(started[0], PROTECTED_INSTALLER)
        with open(self.wine_path_to_unix(started[0]), "rb") as file:
            self.assertEqual(file.read(), self.installer)
        # The elevated copy took the files from the data folder.
        self.wine.wait_idle()
        self.assertEqual([n for n in UPDATE_FILES if self.data_file(n) is not None], [])

    def wine_path_to_unix(self, path):
        return os.path.join(self.wine.prefix, "drive_c", *path[3:].split("\\"))

    def test_4_update_that_does_not_verify_starts_nothing(self):
        tampered = dict(self.release)
        signature = bytearray(tampered["/update-manifest.txt.sig"])
        signature[len(signature) // 2] ^= 0x01
        tampered["/update-manifest.txt.sig"] = bytes(signature)
        swapped = dict(self.release)
        swapped["/installer.exe"] = self.installer + b"\0"
        unsigned = dict(self.release)
        unsigned["/update-manifest.txt.sig"] = b""
        cases = [
            ("signature tampered", tampered, b"0.3"),
            ("unsigned", unsigned, b"0.3"),
            # Not there at all (404): told apart, since trying later may help.
            ("manifest missing", dict(self.release, **{"/update-manifest.txt": None}), b"0.3"),
            # The environment names the decoy key: an elevated copy must not believe it.
            ("signed with the environment's key",
             signed_release(self.installer, "0.3", self.decoy_private_key,
                            os.path.join(self.keys, "decoy")), b"0.3"),
            ("an older release replayed",
             signed_release(self.installer, "0.2", self.private_key,
                            os.path.join(self.keys, "0.2")), b"0.3"),
            ("a release the site does not offer", self.release, b"0.4"),
            ("an installer that is not the one the manifest names", swapped, b"0.3"),
        ]
        for case, release, offered in cases:
            with self.subTest(case):
                expected = REFUSED
                if None in release.values():
                    expected = NOT_DOWNLOADED
                    release = {k: v for k, v in release.items() if v is not None}
                    for path in set(self.release) - set(release):
                        self.site.files.pop(path, None)
                self.offer(release, offered)
                copies_before = self.copies_left()
                try:
                    process = self.start_file_mode()
                    self.wine.message_box("Update Orvanel", IDYES)
                    self.watch_update_dialog()
                    message, buttons = self.wine.message_box("Update Orvanel", IDOK)
                    self.assertEqual(self.wine.finish(process)[0], 0)
                    self.wine.wait_idle()
                finally:
                    self.offer(self.release)
                self.assertEqual((message, buttons), (expected, [IDOK]))
                self.assertEqual(self.started_installers(0), [])
                self.assertEqual(self.new_copies(copies_before), [])
                self.assertEqual(self.temporary_files(), [])
                for name in UPDATE_FILES:
                    path = os.path.join(self.data_folder, name)
                    if os.path.exists(path):
                        os.remove(path)

    def put_update(self, files):
        for name, data in files.items():
            with open(os.path.join(self.data_folder, name), "wb") as file:
                file.write(data)

    def test_5_elevated_copy_checks_what_it_took_not_what_was_downloaded(self):
        # The files in the data folder are swapped after the user's process checked them:
        # the elevated copy runs on its own, as it would after the user's approval.
        genuine = {name: self.release["/" + name] for name in UPDATE_FILES}
        swapped = dict(genuine)
        swapped["installer.exe"] = bytearray(self.installer)
        swapped["installer.exe"][len(self.installer) // 2] ^= 0x01
        swapped["installer.exe"] = bytes(swapped["installer.exe"])
        older = {name: signed_release(self.installer, "0.2", self.private_key,
                                      os.path.join(self.keys, "0.2"))["/" + name]
                 for name in UPDATE_FILES}
        cases = [("the installer swapped for one of the same size", swapped),
                 ("an older signed release put in place", older)]
        self.offer(self.release)
        for case, files in cases:
            with self.subTest(case):
                self.put_update(files)
                copies_before = self.copies_left()
                process = self.wine.start_program([self.orvanel, "-update"])
                message, _ = self.wine.message_box("Update Orvanel", IDOK)
                self.assertEqual(self.wine.finish(process)[0], EXIT_FAILURE)
                self.assertEqual(message, REFUSED)
                self.assertEqual(self.started_installers(0), [])
                self.assertEqual(self.new_copies(copies_before), [])
        with self.subTest("the genuine release"):
            self.put_update(genuine)
            self.assertEqual(self.wine.run([self.orvanel, "-update"]).returncode, 0)
            started = self.started_installers(1)
            self.assertEqual(len(started), 1, started)
            self.assertRegex(started[0], PROTECTED_INSTALLER)

    def highest_release(self):
        """HighestRelease of the machine-wide settings as reg.exe reads it; None when absent."""
        result = self.wine.run(["reg", "query", SETTINGS_KEY, "/v", "HighestRelease"])
        found = re.search(r"HighestRelease\s+REG_SZ\s+(\S+)", result.stdout)
        return found.group(1) if found else None

    def forget_highest_release(self):
        self.wine.run(["reg", "delete", SETTINGS_KEY, "/v", "HighestRelease", "/f"])
        self.assertIsNone(self.highest_release())

    def test_6_older_release_refused_once_a_newer_one_was_verified(self):
        # 0.3 is above this program and signed: taken on its own (test 5), refused here
        # once the elevated copy has verified 0.4, whatever the site offers then.
        self.forget_highest_release()
        self.addCleanup(self.forget_highest_release)
        newer = signed_release(self.installer, "0.4", self.private_key,
                               os.path.join(self.keys, "0.4"))
        self.offer(newer, b"0.4")
        self.put_update({name: newer["/" + name] for name in UPDATE_FILES})
        self.assertEqual(self.wine.run([self.orvanel, "-update"]).returncode, 0)
        self.assertEqual(len(self.started_installers(1)), 1)
        self.assertEqual(self.highest_release(), "0.4")

        self.offer(self.release, b"0.3")
        self.put_update({name: self.release["/" + name] for name in UPDATE_FILES})
        copies_before = self.copies_left()
        process = self.wine.start_program([self.orvanel, "-update"])
        message, buttons = self.wine.message_box("Update Orvanel", IDOK)
        self.assertEqual(self.wine.finish(process)[0], EXIT_FAILURE)
        self.assertEqual((message, buttons), (REFUSED, [IDOK]))
        self.assertEqual(self.started_installers(0), [])
        self.assertEqual(self.new_copies(copies_before), [])
        self.assertEqual(self.highest_release(), "0.4")

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
