"""The elevated copy under Wine (where every process is one): it takes its settings only
from HKLM\\SOFTWARE\\Orvanel while administrators alone can change that key; it follows
no link that the user made in %APPDATA%\\Orvanel\\ (a folder link, which Wine shows as a
junction, or a second name of a file elsewhere), nor works in a data folder that the user
does not own or may not write; and it takes the files it is handed
into a folder of its own under %ProgramData%\\Orvanel\\, hashed as written, and starts
only such a copy. The data folder it works in is the user's as the shell keeps it, whatever
its caller's environment says, and the machine identifier's MD5 is MD5 (both found without
the shell and CryptoAPI, which a run without a window does not load)."""
import hashlib
import os
import re
import shutil
import sys
import time
import unittest

from winetest import HELPERS_DIR, LoopbackSite, WineTestCase, make_key_pair, require

IDOK = 1
# The access of a key made by an administrator under HKLM\SOFTWARE.
RESTRICTED_KEY = "O:BAD:(A;CIIO;GR;;;BU)(A;;KA;;;BA)(A;;KR;;;BU)"
COPY_PATH = re.compile(r"^C:\\ProgramData\\(Orvanel-copy-[0-9a-f]{16})\\([^\\]+)$")
USER_SHELL_FOLDERS = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                      "User Shell Folders")


def snapshot(folder):
    """Every file below `folder` with its bytes."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                files[os.path.relpath(path, folder)] = file.read()
    return files


class ElevatedCopyUnderWineTest(WineTestCase):
    prefix_name = "elevated"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The access lists the tests give keys live only as long as the Wine server.
        cls.wine.keep_server()
        # A newer catalogue on the site: an install downloads and records it.
        cls.site = LoopbackSite({"/data_version.txt": b"7", "/extensions.txt": b"orvsite\r\n",
                                 "/software_version.txt": b"0.2"})
        cls.wine.set_machine_settings(info_site=cls.site.base, download_site=cls.site.base)
        cls.probe_program = require(os.path.join(HELPERS_DIR, "platform_probe.exe"),
                                    "the platform probe")
        cls.data_folder = os.path.join(cls.wine.appdata(), "Orvanel")
        cls.copies = os.path.join(cls.wine.prefix, "drive_c", "ProgramData")
        cls.installer_log = os.path.join(cls.wine.root, "installer.log")
        cls.wine.env["ORVANEL_TEST_INSTALLER_LOG"] = cls.wine.windows_path(cls.installer_log)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        super().tearDownClass()

    def setUp(self):
        if os.path.islink(self.data_folder):
            os.remove(self.data_folder)
        shutil.rmtree(self.data_folder, ignore_errors=True)
        os.makedirs(self.data_folder)
        for name in ("elsewhere", "outside"):
            shutil.rmtree(os.path.join(self.wine.root, name), ignore_errors=True)
        if os.path.exists(self.installer_log):
            os.remove(self.installer_log)

    def folder_elsewhere(self, files):
        """A folder outside the data folder holding `files` (name -> bytes)."""
        folder = os.path.join(self.wine.root, "elsewhere")
        os.makedirs(folder)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(data)
        return folder

    def link_data_folder_to(self, folder):
        os.rmdir(self.data_folder)
        os.symlink(folder, self.data_folder)

    def probe(self, *arguments):
        """The probe's exit code and its "key<TAB>value" lines as a dict."""
        result = self.wine.run([self.probe_program] + list(arguments))
        lines = dict(line.split("\t", 1) for line in result.stdout.splitlines() if "\t" in line)
        return result.returncode, lines

    def copies_left(self):
        return sorted(name for name in os.listdir(self.copies) if name.startswith("Orvanel-copy-"))

    def new_copies(self, before):
        """Copy folders made since `before` and still there (a started program's folder goes
        at the next restart, which Wine plays when its server starts anew)."""
        return [folder for folder in self.copies_left() if folder not in before]

    # Settings.

    def test_1_settings_come_from_the_administrators_key_only(self):
        _, public_key = make_key_pair(os.path.join(self.wine.root, "keys"))
        with open(public_key, encoding="ascii") as file:
            pem = file.read()
        self.wine.set_machine_settings(info_site="https://info.test.example", update_key=pem)
        self.wine.run(["reg", "add", "HKLM\\SOFTWARE\\Orvanel", "/v", "CaFile", "/t", "REG_DWORD",
                       "/d", "1", "/f"])
        try:
            code, settings = self.probe("settings")
            self.assertEqual(code, 0)
            self.assertEqual(settings, {
                "elevated": "1", "info_site": "https://info.test.example",
                "download_site": self.site.base,
                # The multi-string's lines, each ended by a line feed (\n in the output).
                "update_key": "\\n".join(pem.strip().splitlines()) + "\\n",
                "ca_file": "-",  # not a string
                "registry": "-"})  # no such setting on Windows
            # A key that users may change, through its access list or as its owner, holds
            # nothing an elevated copy believes.
            for access in ("O:BAD:(A;;KA;;;BA)(A;;KA;;;BU)", "O:BUD:(A;;KA;;;BA)(A;;KR;;;BU)",
                           "O:BAD:(A;;KA;;;BA)(A;;KA;;;WD)", "O:BA"):
                with self.subTest(access=access):
                    self.assertEqual(self.probe("settings-key-access", access)[0], 0)
                    self.assertEqual(self.probe("settings"), (0, {
                        "elevated": "1", "info_site": "-", "download_site": "-",
                        "update_key": "-", "ca_file": "-", "registry": "-"}))
        finally:
            self.probe("settings-key-access", RESTRICTED_KEY)
            self.wine.set_machine_settings(info_site=self.site.base, update_key=None)
            self.wine.run(["reg", "delete", "HKLM\\SOFTWARE\\Orvanel", "/v", "CaFile", "/f"])
        self.assertEqual(self.probe("settings")[1]["info_site"], self.site.base)

    # Links in the data folder.

    def test_2_install_does_not_follow_a_linked_data_folder(self):
        elsewhere = self.folder_elsewhere({"extensions.txt": b"orvelsewhere\r\n",
                                           "data_version.txt": b"3\r\n"})
        before = snapshot(elsewhere)
        self.link_data_folder_to(elsewhere)
        self.wine.run([self.orvanel, "-i"])
        self.assertEqual(snapshot(elsewhere), before)
        registry = self.wine.export()
        self.assertNotIn(".orvelsewhere", registry)
        self.assertNotIn(".orvsite", registry)

    def test_3_install_does_not_use_second_names_of_files_elsewhere(self):
        outside = self.folder_elsewhere({"catalogue.txt": b"orvlinked\r\n",
                                         "version.txt": b"3\r\n"})
        before = snapshot(outside)
        os.link(os.path.join(outside, "catalogue.txt"),
                os.path.join(self.data_folder, "extensions.txt"))
        os.link(os.path.join(outside, "version.txt"),
                os.path.join(self.data_folder, "data_version.txt"))
        self.wine.run([self.orvanel, "-i"])
        self.assertEqual(snapshot(outside), before)
        self.assertNotIn(".orvlinked", self.wine.export())
        self.assertEqual([n for n in os.listdir(self.data_folder) if n.startswith("tmp_file")], [])

    def test_4_uninstall_does_not_read_through_a_linked_data_folder(self):
        self.wine.run(["reg", "add", "HKCR\\.orvelsewhere", "/ve", "/d", "Orvanel", "/f"])
        self.link_data_folder_to(self.folder_elsewhere({"extensions.txt": b"orvelsewhere\r\n"}))
        process = self.wine.start_program([self.orvanel, "-r"])
        # The catalogue cannot be read, so the extensions in it stay as they are.
        message, _ = self.wine.message_box("Error", IDOK)
        self.assertEqual(self.wine.finish(process)[0], 0)
        self.assertEqual(message, "One or more unassociations failed")
        self.assertEqual(self.wine.export()[".orvelsewhere"][""], '"Orvanel"')

    # Protected copies.

    @staticmethod
    def installer_stand_in():
        with open(os.path.join(HELPERS_DIR, "installer_stand_in.exe"), "rb") as file:
            return file.read()

    def put_in_data_folder(self, name, data):
        with open(os.path.join(self.data_folder, name), "wb") as file:
            file.write(data)

    def test_5_a_taken_file_is_copied_and_hashed_and_its_copy_removed_at_the_end(self):
        payload = os.urandom(300_000)
        self.put_in_data_folder("installer.exe", payload)
        code, copy = self.probe("take", "installer.exe", str(len(payload)))
        self.assertEqual(code, 0)
        self.assertEqual(COPY_PATH.match(copy["path"]).group(2), "installer.exe")
        self.assertEqual((copy["size"], copy["sha256"]),
                         (str(len(payload)), hashlib.sha256(payload).hexdigest()))
        # Handed over, the caller's file is gone; nothing was started from the copy, so
        # nothing is left of it either.
        self.assertFalse(os.path.exists(os.path.join(self.data_folder, "installer.exe")))
        self.assertEqual(self.copies_left(), [])

    def test_6_what_is_no_plain_file_of_the_data_folder_is_not_taken(self):
        payload = b"MZ" + os.urandom(1000)
        cases = [("installer.exe", len(payload) - 1, "longer than allowed"),
                 ("absent.exe", 10_000, "missing"),
                 ("..\\installer.exe", 10_000, "a path"),
                 ("folder.exe", 10_000, "a folder"),
                 ("linked.exe", 10_000, "a second name of a file elsewhere"),
                 ("installer.exe", 10_000, "in a linked data folder")]
        for name, limit, case in cases:
            with self.subTest(case):
                self.setUp()
                outside = self.folder_elsewhere({"installer.exe": payload})
                self.put_in_data_folder("installer.exe", payload)
                os.makedirs(os.path.join(self.data_folder, "folder.exe"))
                os.link(os.path.join(outside, "installer.exe"),
                        os.path.join(self.data_folder, "linked.exe"))
                if case == "in a linked data folder":
                    shutil.rmtree(self.data_folder)
                    os.makedirs(self.data_folder)
                    self.link_data_folder_to(outside)
                self.assertEqual(self.probe("take", name, str(limit)), (3, {}))
                self.assertEqual(self.copies_left(), [])

    def test_7_the_copy_is_what_is_started(self):
        self.put_in_data_folder("installer.exe", self.installer_stand_in())
        code, copy = self.probe("take", "installer.exe", "10000000", "start")
        self.assertEqual(code, 0)
        deadline = time.time() + 60  # a loaded machine starts Wine programs slowly
        while not os.path.exists(self.installer_log) and time.time() < deadline:
            time.sleep(0.2)
        with open(require(self.installer_log, "the installer's record"), encoding="utf-8") as file:
            self.assertEqual(file.read().splitlines(), [copy["path"]])
        # A started program may still use its folder: it stays until the next restart.
        self.assertEqual(self.copies_left(), [COPY_PATH.match(copy["path"]).group(1)])

    def test_8_nothing_but_a_copy_taken_in_the_same_run_is_started(self):
        self.put_in_data_folder("installer.exe", self.installer_stand_in())
        in_data_folder = self.wine.windows_path(os.path.join(self.data_folder, "installer.exe"))
        self.assertEqual(self.probe("start", in_data_folder)[0], 4)
        time.sleep(3)  # a started program would have written its record by now
        self.assertFalse(os.path.exists(self.installer_log))

    def test_9_what_a_user_put_at_the_machines_orvanel_folder_neither_stops_nor_gets_a_copy(self):
        squat = os.path.join(self.copies, "Orvanel")

        def as_file():
            with open(squat, "wb") as file:
                file.write(b"taken first")

        def as_folder_of_the_user():
            os.makedirs(squat)
            with open(os.path.join(squat, "note.txt"), "wb") as file:
                file.write(b"the user's")

        def as_link_to_a_folder_elsewhere():
            os.symlink(self.folder_elsewhere({"note.txt": b"elsewhere"}), squat)

        def squatted():
            if os.path.isdir(squat):
                return snapshot(squat)
            with open(squat, "rb") as file:
                return file.read()

        payload = b"MZ" + os.urandom(5000)
        for make_squat in (as_file, as_folder_of_the_user, as_link_to_a_folder_elsewhere):
            with self.subTest(make_squat.__name__):
                self.setUp()
                make_squat()
                before, copies_before = squatted(), self.copies_left()
                try:
                    self.put_in_data_folder("installer.exe", payload)
                    code, copy = self.probe("take", "installer.exe", str(len(payload)))
                    self.assertEqual(code, 0)
                    self.assertEqual(COPY_PATH.match(copy["path"]).group(2), "installer.exe")
                    self.assertEqual(copy["sha256"], hashlib.sha256(payload).hexdigest())
                    # Nothing went into (or through) what the user put there.
                    self.assertEqual(squatted(), before)
                    self.assertEqual(self.new_copies(copies_before), [])
                finally:
                    if os.path.isdir(squat) and not os.path.islink(squat):
                        shutil.rmtree(squat)
                    else:
                        os.remove(squat)

    def test_10_no_folder_above_the_data_folder_may_be_a_link(self):
        # The shell folder names C:\above\Roaming; "above" is a real folder, then a Unix link
        # to one (which Wine shows as a junction) that a user could turn elsewhere.
        above = os.path.join(self.wine.prefix, "drive_c", "above")

        def remove_above():
            if os.path.islink(above):
                os.remove(above)
            shutil.rmtree(above, ignore_errors=True)

        payload = b"MZ" + os.urandom(5000)
        try:
            self.assertEqual(self.wine.run(["reg", "add", USER_SHELL_FOLDERS, "/v", "AppData",
                                            "/t", "REG_SZ", "/d", "C:\\above\\Roaming",
                                            "/f"]).returncode, 0)
            for linked, expected_code in ((False, 0), (True, 3)):
                with self.subTest(linked=linked):
                    self.setUp()
                    target = os.path.join(self.wine.root, "elsewhere")
                    os.makedirs(os.path.join(target, "Roaming", "Orvanel"))
                    with open(os.path.join(target, "Roaming", "Orvanel", "installer.exe"),
                              "wb") as file:
                        file.write(payload)
                    if linked:
                        os.symlink(target, above)
                    else:
                        os.rename(target, above)
                    before, copies_before = snapshot(above), self.copies_left()
                    code, _ = self.probe("take", "installer.exe", str(len(payload)))
                    self.assertEqual(code, expected_code)
                    # Taken, the file leaves the user's folder; refused, nothing there changes.
                    if linked:
                        self.assertEqual(snapshot(above), before)
                    else:
                        self.assertEqual(snapshot(above), {})
                    self.assertEqual(self.new_copies(copies_before), [])
                    remove_above()
        finally:
            self.wine.run(["reg", "add", USER_SHELL_FOLDERS, "/v", "AppData", "/t",
                           "REG_EXPAND_SZ", "/d", "%USERPROFILE%\\AppData\\Roaming", "/f"])
            remove_above()

    def test_10a_the_data_folder_must_be_one_the_user_controls(self):
        # The shell folder names C:\mine\Roaming, which anyone may point elsewhere: at a
        # folder of another owner, or one the user may not write, the elevated copy takes
        # nothing there and makes no folder in it. (Wine shows a Unix folder of another
        # user as owned by someone else, and one without write permission as not writable.)
        mine = os.path.join(self.wine.prefix, "drive_c", "mine")
        roaming = os.path.join(mine, "Roaming")
        orvanel = os.path.join(roaming, "Orvanel")
        payload = b"MZ" + os.urandom(3000)

        def made(owner=None, mode=0o755, with_data_folder=True):
            shutil.rmtree(mine, ignore_errors=True)
            os.makedirs(orvanel if with_data_folder else roaming)
            changed = orvanel if with_data_folder else roaming
            if with_data_folder:
                with open(os.path.join(orvanel, "installer.exe"), "wb") as file:
                    file.write(payload)
            if owner is not None:
                os.chown(changed, owner, -1)
            os.chmod(changed, mode)

        nobody = 65534
        cases = [("the user's own folder", {}, 0),
                 ("a folder of another user", {"owner": nobody}, 3),
                 ("a folder the user may not write", {"mode": 0o555}, 3)]
        try:
            self.assertEqual(self.wine.run(["reg", "add", USER_SHELL_FOLDERS, "/v", "AppData",
                                            "/t", "REG_SZ", "/d", "C:\\mine\\Roaming",
                                            "/f"]).returncode, 0)
            for case, ownership, expected_code in cases:
                with self.subTest(case):
                    if "owner" in ownership and os.geteuid() != 0:
                        self.skipTest("only root can give a folder to another user")
                    made(**ownership)
                    copies_before = self.copies_left()
                    code, _ = self.probe("take", "installer.exe", str(len(payload)))
                    self.assertEqual(code, expected_code)
                    self.assertEqual(snapshot(orvanel),
                                     {} if expected_code == 0 else {"installer.exe": payload})
                    self.assertEqual(self.new_copies(copies_before), [])
            if os.geteuid() == 0:
                with self.subTest("no data folder made in a folder of another user"):
                    made(owner=nobody, with_data_folder=False)
                    self.wine.run([self.orvanel, "-i"], timeout=120)
                    self.assertEqual(os.listdir(roaming), [])
        finally:
            self.wine.run(["reg", "add", USER_SHELL_FOLDERS, "/v", "AppData", "/t",
                           "REG_EXPAND_SZ", "/d", "%USERPROFILE%\\AppData\\Roaming", "/f"])
            shutil.rmtree(mine, ignore_errors=True)

    # The data folder and the digest of the platform layer.

    def test_11_the_data_folder_is_the_shells_whatever_the_environment_says(self):
        user_folders = USER_SHELL_FOLDERS
        redirected = os.path.join(self.wine.prefix, "drive_c", "redirected")
        os.makedirs(redirected, exist_ok=True)
        # The folders the environment names exist, so that taking them would show.
        os.makedirs(os.path.join(self.wine.prefix, "drive_c", "decoy", "AppData", "Roaming"),
                    exist_ok=True)
        decoy = {"USERPROFILE": "C:\\decoy", "APPDATA": "C:\\decoy\\AppData\\Roaming"}
        default = "C:\\users\\" + os.path.basename(os.path.dirname(os.path.dirname(
            self.wine.appdata()))) + "\\AppData\\Roaming"
        # (the shell folder's value and type, the folder expected)
        cases = [("%USERPROFILE%\\AppData\\Roaming", "REG_EXPAND_SZ", default),
                 ("C:\\redirected", "REG_SZ", "C:\\redirected"),
                 ("%SystemDrive%\\redirected", "REG_EXPAND_SZ", "C:\\redirected")]
        try:
            for value, kind, expected in cases:
                with self.subTest(value=value):
                    added = self.wine.run(["reg", "add", user_folders, "/v", "AppData", "/t", kind,
                                           "/d", value, "/f"])
                    self.assertEqual(added.returncode, 0, added.stderr)
                    result = self.wine.run([self.probe_program, "data-folder"], env=decoy)
                    found = dict(line.split("\t", 1) for line in result.stdout.splitlines())
                    self.assertEqual(found["folder"].lower(), expected.lower())
                    self.assertEqual(found["folder"], found["shell"])
        finally:
            self.wine.run(["reg", "add", user_folders, "/v", "AppData", "/t", "REG_EXPAND_SZ",
                           "/d", cases[0][0], "/f"])

    def test_12_the_machine_identifiers_digest_is_md5(self):
        texts = ["abc", "message digest", "46549791D45E", "000000000000", "x" * 1000]
        result = self.wine.run([self.probe_program, "md5"] + texts)
        self.assertEqual(result.returncode, 0, result.stderr)
        digests = [line.split("\t", 1)[1] for line in result.stdout.splitlines()]
        self.assertEqual(digests, [hashlib.md5(t.encode()).hexdigest() for t in texts])
        # RFC 1321's own example, lest the library here and the program agree on a fault.
        self.assertEqual(digests[0], "900150983cd24fb0d6963f7d28e17f72")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
