"""The installer (installer/Orvanel.nsi) under Wine, made here with makensis from this
build's programs and the stand-in printer library. PagesAndSilentUninstallTest is the
lean run for the emulated x86 build (its pages, an upgrade's, and silent uninstalls);
InstallerUnderWineTest, the amd64 run and this file's default: a failing step leaves a
first-time machine as it was; silent install into a chosen folder or Program Files
with the Apps & Features entry, the tracking choice and the reports at the site; the
shell opens a file of the catalogue in Orvanel's prompt; an upgrade in place that waits
for a running Orvanel and keeps the ignore list and the tracking choice; uninstall, after
which only the user's choices stay (no emptied extension key, no cached catalogue); the
pages; the update round trip through Orvanel's own update offer; and an install that
cannot reach the site, which registers the catalogue the installer carries, and its
silent uninstall, which shows no window even when the data folder has lost its catalogue."""
import datetime
import os
import shutil
import subprocess
import sys
import time
import unittest

from installer_support import (make_installer, make_signing_certificate, project_version,
                               signature_verified)
from winetest import (BUILD_DIR, FIXTURES_DIR, HELPERS_DIR, WINE_ARCH, LoopbackSite,
                      WineTestCase, make_key_pair, parse_reg, read_reg_text, require)

UNINSTALL_KEY = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
ENTRY_KEY = UNINSTALL_KEY + "\\Orvanel"
EXIT_STEP_FAILED = 2  # the installer's exit code when a step failed or a wait ran out
CMD_DID_NOT_START = 9009 & 0xFF  # cmd's "not found", as the Wine loader hands it on
IDYES = 6
SIGN_RELEASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                            "sign-release.sh")
INSTALL_CALLS = "loaded\nIsInstalled(0)\nInstallPrinter(0)\n"
UNINSTALL_CALLS = "loaded\nRemovePrinter(0)\n"
# Marks the programs of the newer release, so that an upgrade shows which files it left.
RELEASE_B_MARK = b"\0release B of the installer test\0"
# The catalogue the installers carry: older than the site's (4), so that an install
# that reaches the site registers the site's.
# It lists a type twice, once in capitals.
CARRIED_CATALOGUE = (b"extensions\r\norvcarried\r\norvx\\shell\r\n" + b"x" * 300 +
                     b"\r\norvboth\r\nORVBOTH\r\n")
CARRIED_DATA_VERSION = b"3\r\n"
ARCH = {"x86_64": "amd64", "i686": "x86"}[WINE_ARCH]
# The pages of a fresh install and of an upgrade (which keeps its folder), each told by a
# text of the installer's window: its button, else its header.
FRESH_INSTALL_PAGES = [("welcome", "&Next >"), ("licence", "License Agreement"),
                       ("folder", "Choose Install Location"), ("tracking", "Tracking")]
UPGRADE_PAGES = [("welcome", "&Next >"), ("licence", "License Agreement"),
                 ("tracking", "Tracking")]
# What an install puts into its folder (the printer library with it).
INSTALLED_FILES = ["DuvessaInstall.dll", "LICENSE.txt", "Orvanel.exe", "THIRD-PARTY-NOTICES.txt",
                   "data_version.txt", "duvessa_printer.exe", "extensions.txt", "uninstall.exe"]


def analytics(requests):
    return [r for r in requests if r.startswith("/analytics/")]


def catalogue_extensions(catalogue):
    """The extensions of a catalogue's bytes, as Orvanel reads them: one a line, without
    the header, empty lines, lines over 259 bytes and lines with a backslash or a
    control character."""
    found = []
    for line in catalogue.split(b"\n"):
        line = line[:-1] if line.endswith(b"\r") else line
        if not line or line == b"extensions" or len(line) > 259 or b"\\" in line or \
                any(byte < 0x20 or 0x7F <= byte <= 0x9F for byte in line):
            continue
        found.append(line.decode("latin-1"))
    return found


class InstallerTestCase(WineTestCase):
    """A prefix whose machine settings name a loopback site, the catalogue the test's
    installers carry and the stand-in printer library's record; making installers,
    running them, their uninstallers and their pages, and reading what they changed."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.version = project_version()
        cls.work = os.path.join(cls.wine.root, "work")
        os.makedirs(cls.work)
        with open(os.path.join(FIXTURES_DIR, "extensions.txt"), "rb") as file:
            cls.site_catalogue = file.read()
        cls.site = LoopbackSite({"/extensions.txt": cls.site_catalogue, "/data_version.txt": b"4",
                                 "/software_version.txt": cls.version.encode()})
        cls.wine.set_machine_settings(info_site=cls.site.base, download_site=cls.site.base)
        cls.carried = os.path.join(cls.work, "carried")
        os.makedirs(cls.carried)
        for name, data in (("extensions.txt", CARRIED_CATALOGUE),
                           ("data_version.txt", CARRIED_DATA_VERSION)):
            with open(os.path.join(cls.carried, name), "wb") as file:
                file.write(data)
        cls.calls = os.path.join(cls.work, "printer-calls.txt")
        cls.wine.env.update({"DUVESSA_TEST_CALLS": cls.wine.windows_path(cls.calls),
                             "DUVESSA_TEST_IS_INSTALLED": "1", "DUVESSA_TEST_RESULT": "0"})
        cls.program_files = os.path.join(cls.wine.prefix, "drive_c", "Program Files", "Orvanel")
        cls.data_folder = os.path.join(cls.wine.appdata(), "Orvanel")
        cls.first_time = cls.machine_state()

    @classmethod
    def make_release_b_programs(cls):
        """The folder of the newer release's programs: this build's, marked."""
        programs_b = os.path.join(cls.work, "programs-b")
        os.makedirs(programs_b)
        for name in ("Orvanel.exe", "duvessa_printer.exe"):
            with open(os.path.join(BUILD_DIR, name), "rb") as source:
                data = source.read()
            with open(os.path.join(programs_b, name), "wb") as target:
                target.write(data + RELEASE_B_MARK)  # bytes after the image: still runs
        return programs_b

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        super().tearDownClass()

    @classmethod
    def reg_ok(cls, argv):
        result = cls.wine.run(["reg"] + argv)
        if result.returncode != 0:
            raise AssertionError(f"reg {argv}: {result.stderr}")

    @classmethod
    def make_installer(cls, name, version, programs, library, **defines):
        library_path = require(os.path.join(HELPERS_DIR, library, "DuvessaInstall.dll"), library)
        return make_installer(os.path.join(cls.work, f"installer-{name}.exe"), ARCH, version,
                              programs, DUVESSA_LIBRARY=library_path,
                              INFO_SITE="http://built-in.invalid",
                              DOWNLOAD_SITE="http://built-in-download.invalid",
                              CATALOGUE=os.path.join(cls.carried, "extensions.txt"),
                              DATA_VERSION_FILE=os.path.join(cls.carried, "data_version.txt"),
                              **defines)

    @classmethod
    def uninstall_entries(cls):
        """Every Apps & Features entry as {key path (lower case): {value: .reg data}}."""
        target = os.path.join(cls.work, "uninstall.reg")
        if os.path.exists(target):
            os.remove(target)
        cls.reg_ok(["export", UNINSTALL_KEY, cls.wine.windows_path(target), "/y"])
        return parse_reg(read_reg_text(target))

    @classmethod
    def entry(cls):
        return cls.uninstall_entries().get(ENTRY_KEY.lower())

    @classmethod
    def files_under(cls, folder):
        found = []
        for root, _, files in os.walk(folder):
            found += [os.path.relpath(os.path.join(root, f), folder) for f in files]
        return sorted(found) if os.path.isdir(folder) else None

    @classmethod
    def machine_state(cls):
        """What an install may touch: HKEY_CLASSES_ROOT, the entries, the default
        folder and the user's data folder."""
        return {"classes": cls.wine.export(), "entries": cls.uninstall_entries(),
                "program files": cls.files_under(cls.program_files),
                "data folder": cls.files_under(cls.data_folder)}

    def setUp(self):
        if os.path.exists(self.calls):
            os.remove(self.calls)
        self.requests_before = len(self.site.recorded())

    def requests(self):
        return self.site.recorded()[self.requests_before:]

    def printer_calls(self):
        if not os.path.exists(self.calls):
            return ""
        with open(self.calls) as file:
            return file.read()

    def run_command_line(self, program, arguments, timeout=180):
        """Runs the program with this command line as it is: NSIS takes /D= and _?=
        only unquoted, spaces and all, which an argument vector would quote."""
        line = " ".join([self.wine.windows_path(program)] + list(arguments))
        result = self.wine.run(["cmd", "/c", line], timeout=timeout)
        if result.returncode == CMD_DID_NOT_START:
            raise AssertionError(f"cmd did not start {line}: {result.stdout}{result.stderr}")
        return result.returncode

    def install(self, installer, *arguments):
        return self.run_command_line(installer, ["/S"] + list(arguments))

    def uninstall(self, folder):
        """Runs the folder's uninstaller silently and waits for it: a copy of it runs in
        place (`_?=`), as NSIS's own copy would, so its exit code is the uninstall's."""
        copy = os.path.join(self.work, "uninstaller-copy.exe")
        shutil.copy(os.path.join(folder, "uninstall.exe"), copy)
        code = self.run_command_line(copy, ["/S", "_?=" + self.windows_folder(folder)])
        os.remove(copy)
        return code

    def windows_folder(self, unix_folder):
        drive_c = os.path.join(self.wine.prefix, "drive_c")
        return "C:\\" + os.path.relpath(unix_folder, drive_c).replace("/", "\\")

    def class_key(self):
        return self.wine.export().get("orvanel", {})

    def assert_classes_as_before(self, classes):
        """HKEY_CLASSES_ROOT as before the install, but for "*\\shell", which
        unregistration empties rather than deletes; no extension key is left behind."""
        before = self.first_time["classes"]
        for key, values in before.items():
            self.assertEqual(classes.get(key), values, key)
        for key, values in classes.items():
            if key not in before:
                self.assertNotIn("orvanel", key)
                self.assertFalse(key.startswith("."), f"the emptied key {key} stayed")
                self.assertIn({n: d for n, d in values.items() if n != "@key"},
                              [{}, {"": '""'}], key)

    def assert_first_time_machine(self, data_folder=None):
        """As before the first install; the data folder as `data_folder` lists, when
        the user had one, else absent."""
        state = self.machine_state()
        self.assert_classes_as_before(state.pop("classes"))
        expected = dict(self.first_time, **{"data folder": data_folder})
        for part in state:
            with self.subTest(part=part):
                self.assertEqual(state[part], expected[part])

    def screenshot(self, name):
        """A screenshot of the display; xwd now and then fails while a page is being
        drawn: it is taken again a moment later."""
        for _ in range(2):
            try:
                return self.wine.screenshot(name)
            except subprocess.CalledProcessError:
                time.sleep(1)
        return self.wine.screenshot(name)

    def installer_window(self, expected_text, seconds=60):
        """The controls of the installer's window (or its message box) once one of its
        direct controls reads `expected_text`. Modern UI captions its pages "Orvanel
        Setup" or, with a blank sub-caption, "Orvanel Setup "."""
        deadline = time.time() + seconds * self.wine.slowdown
        out = ""
        while time.time() < deadline:
            for caption in ("Orvanel Setup", "Orvanel Setup "):
                code, out = self.wine.driver("show", caption, "500")
                if code == 0 and expected_text in out:
                    return caption, out
            time.sleep(0.5)
        picture = self.wine.screenshot("installer-not-shown")
        raise AssertionError(f"the installer never showed {expected_text!r} (last seen: "
                             f"{out!r}; the display: {picture})")

    def drive_pages(self, pages, picture_prefix):
        """Goes through the installer's pages with Next, from `pages` ((name, a text of the
        window that tells the page)) to the progress page, kept until Next, and the
        finish page; a screenshot of each, named installer-<picture_prefix><name>. The
        texts of the welcome and finish pages (nested pages' too): {name: texts}."""
        texts = {}
        for name, text in pages + [("progress", "Installation Complete"), ("finish", "&Finish")]:
            caption, _ = self.installer_window(text, seconds=180 if name == "progress" else 60)
            time.sleep(1)  # a window just shown is drawn a moment later
            self.screenshot(f"installer-{picture_prefix}{name}")
            if name in ("welcome", "finish"):
                code, texts[name] = self.wine.driver("texts", caption)
                self.assertEqual(code, 0)
            self.assertEqual(self.wine.driver("click", caption, "1")[0], 0)
        return texts

    def assert_finish_counts(self, finish_texts, catalogue):
        """The finish page counts each file type of the catalogue once, however often
        and in whatever letter case the catalogue lists it: the types whose extension
        key now names Orvanel, and those that list it under Open with."""
        listed = catalogue_extensions(catalogue)
        types = {extension.lower() for extension in listed}
        self.assertLess(len(types), len(listed), "the catalogue repeats no type")
        classes = self.wine.export()
        opens = sum(classes.get("." + t, {}).get("") == '"Orvanel"' for t in types)
        offered = sum("orvanel" in classes.get(f".{t}\\openwithprogids", {}) for t in types)
        self.assertGreater(opens, 0)
        self.assertIn(f"Orvanel now opens {opens} file types that nothing else on this computer "
                      f"opened, and is offered under Open with for {offered}.", finish_texts)

    def remove_catalogue_from_data_folder(self):
        """As another administrator's data folder, or one the user cleared."""
        for name in ("extensions.txt", "data_version.txt"):
            os.remove(os.path.join(self.data_folder, name))

    def assert_silent_uninstall_leaves_the_user_choices(self, ignore_list):
        """The silent uninstall ends by itself, shows no window, and leaves the machine
        as before the first install but for the user's ignore list."""
        started = time.time()
        self.assertEqual(self.uninstall(self.program_files), 0)
        # No box waited for anyone: none is left, and the uninstall did not stall.
        self.assertEqual(self.wine.driver("gone", "Error", "0")[0], 0)
        self.assertLess(time.time() - started, 120 * self.wine.slowdown)
        self.assertFalse(os.path.exists(self.program_files))
        self.assert_first_time_machine(["ignore.txt"])
        with open(os.path.join(self.data_folder, "ignore.txt"), "rb") as file:
            self.assertEqual(file.read(), ignore_list)


class InstallerUnderWineTest(InstallerTestCase):
    prefix_name = "installer"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Updates must be signed with the release key of this test.
        cls.release_key, public_key = make_key_pair(os.path.join(cls.wine.root, "keys"))
        with open(public_key, encoding="ascii") as file:
            cls.wine.set_machine_settings(update_key=file.read())
        cls.cert, key = make_signing_certificate(cls.work)
        cls.release_a = cls.make_installer("a", cls.version, BUILD_DIR, "printer_library_complete",
                                           SIGN_CERT=cls.cert, SIGN_KEY=key)
        cls.programs_b = cls.make_release_b_programs()
        cls.release_b = cls.make_installer("b", "99.1", cls.programs_b, "printer_library_complete")
        cls.release_b_impatient = cls.make_installer("b-impatient", "99.1", cls.programs_b,
                                                     "printer_library_complete", WAIT_SECONDS=2)
        cls.failing_printer = cls.make_installer("failing-printer", cls.version, BUILD_DIR,
                                                 "printer_library_no_install")
        cls.docs = os.path.join(cls.wine.root, "Docs")
        os.makedirs(cls.docs)

    def assert_upgraded_keeping_the_choices(self, ignore_list):
        """One entry, now of release B; declined reports and the ignore list kept."""
        entries = [k for k, v in self.uninstall_entries().items()
                   if v.get("displayname") == '"Orvanel"']
        self.assertEqual(entries, [ENTRY_KEY.lower()])
        self.assertEqual(self.entry()["displayversion"], '"99.1"')
        self.assertEqual(self.class_key().get("private"), '"1"')
        with open(os.path.join(self.data_folder, "ignore.txt"), "rb") as file:
            self.assertEqual(file.read(), ignore_list)
        self.assertEqual(analytics(self.requests()), [])

    def test_1_a_failing_step_leaves_a_first_time_machine_as_it_was(self):
        # A folder so deep that the open command for Orvanel.exe in it does not fit in
        # the registry's limit: Orvanel.exe -i fails to register.
        deep = "C:\\" + "\\".join(["d" * 60] * 4)
        deep = deep + "x" * (245 - len(deep))
        cases = [("the printer library", self.failing_printer, [], "loaded\n"),
                 ("the registration", self.release_a, ["/NOREPORTS", f"/D={deep}"], "")]
        for step, installer, arguments, calls in cases:
            with self.subTest(step=step):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                self.assertEqual(self.install(installer, *arguments), EXIT_STEP_FAILED)
                self.assertEqual(self.printer_calls(), calls)
                self.assert_first_time_machine()
                self.assertFalse(os.path.exists(os.path.join(
                    self.wine.prefix, "drive_c", "d" * 60)))

    def test_2_declined_reports_install_into_the_chosen_folder_and_uninstall(self):
        folder = os.path.join(self.wine.prefix, "drive_c", "Chosen Place", "Orvanel")
        self.assertEqual(self.install(self.release_a, "/NOREPORTS",
                                      "/D=" + self.windows_folder(folder)), 0)
        self.assertEqual(self.files_under(folder), INSTALLED_FILES)
        self.assertIsNone(self.files_under(self.program_files))
        self.assertEqual(self.entry()["installlocation"],
                         '"' + self.windows_folder(folder).replace("\\", "\\\\") + '"')
        self.assertEqual(self.class_key().get("private"), '"1"')
        self.assertEqual(self.printer_calls(), INSTALL_CALLS)

        self.assertEqual(self.uninstall(folder), 0)
        self.assertEqual(self.printer_calls(), INSTALL_CALLS + UNINSTALL_CALLS)
        self.assertFalse(os.path.exists(folder))
        # Not even the install report: the flag was there before Orvanel registered.
        self.assertEqual(analytics(self.requests()), [])
        self.assert_first_time_machine()  # the cached catalogue too has gone

    def test_3_silent_install_into_program_files(self):
        self.assertEqual(self.install(self.release_a), 0)
        self.assertEqual(self.files_under(self.program_files), INSTALLED_FILES)
        folder = "C:\\\\Program Files\\\\Orvanel"
        entry = self.entry()
        size_kb = int(entry.pop("estimatedsize").split(":")[1], 16)
        entry.pop("@key")
        # The day of the install, though the clock may have passed midnight meanwhile.
        days = [datetime.date.today() - datetime.timedelta(days=d) for d in (0, 1)]
        self.assertIn(entry.pop("installdate"), [f'"{d:%Y%m%d}"' for d in days])
        self.assertEqual(entry, {
            "displayname": '"Orvanel"', "displayversion": f'"{self.version}"',
            "publisher": '"tovix"', "displayicon": f'"{folder}\\\\Orvanel.exe,0"',
            "installlocation": f'"{folder}"',
            "uninstallstring": f'"\\"{folder}\\\\uninstall.exe\\""',
            "quietuninstallstring": f'"\\"{folder}\\\\uninstall.exe\\" /S"',
            "nomodify": "dword:00000001", "norepair": "dword:00000001",
            # The machine's settings of the sites, not the built-in ones.
            "urlinfoabout": f'"{self.site.base}"', "helplink": f'"{self.site.base}"',
            "urlupdateinfo": f'"{self.site.base}"'})
        installed = sum(os.path.getsize(os.path.join(self.program_files, f))
                        for f in os.listdir(self.program_files))
        self.assertEqual(size_kb, installed // 1024)
        # Release A was made with a certificate: what it put there is signed.
        for name in ("Orvanel.exe", "duvessa_printer.exe", "uninstall.exe"):
            with self.subTest(signed=name):
                self.assertTrue(signature_verified(os.path.join(self.program_files, name),
                                                   self.cert))

        classes = self.wine.export()
        self.assertEqual(classes["orvanel\\shell\\open\\command"][""],
                         f'"\\"{folder}\\\\Orvanel.exe\\" \\"%1\\""')
        # The site's catalogue is newer than the carried one: it is the one registered,
        # and the one kept beside the programs for the uninstall.
        self.assertEqual(classes[".orvnew"][""], '"Orvanel"')
        self.assertNotIn(".orvcarried", classes)
        with open(os.path.join(self.program_files, "extensions.txt"), "rb") as file:
            self.assertEqual(file.read(), self.site_catalogue)
        self.assertNotIn("private", classes["orvanel"])
        reports = analytics(self.requests())
        self.assertEqual(len(reports), 1, reports)
        self.assertIn("&install=true", reports[0])
        self.assertIn(f"&software={self.version}&", reports[0])
        self.assertEqual(self.printer_calls(), INSTALL_CALLS)

        # Wine's shell now opens a file of the catalogue's types in Orvanel's prompt.
        document = os.path.join(self.docs, "notes.orvnew")
        with open(document, "w") as file:
            file.write("content\n")
        self.wine.run(["start", "/unix", document])
        _, _, controls = self.wine.dialog("Orvanel")
        self.assertIn("notes.orvnew", [text for _, _, _, _, text in controls])
        self.assertEqual(self.wine.driver("close", "Orvanel")[0], 0)
        self.assertEqual(self.wine.driver("gone", "Orvanel")[0], 0)

    def test_4_upgrade_in_place_waits_for_orvanel_and_keeps_the_user_choices(self):
        # The user turned reports off and asked not to be shown .orvnew files again.
        process = self.wine.start_program([os.path.join(self.program_files, "Orvanel.exe"),
                                           "-t=off"])
        self.assertEqual(self.wine.message_box("Orvanel", 1)[0], "Tracking has been turned off")
        self.assertEqual(self.wine.finish(process)[0], 0)
        with open(os.path.join(self.data_folder, "ignore.txt"), "wb") as file:
            file.write(b"orvx\r\n")
        with open(os.path.join(self.data_folder, "ignore.txt"), "rb") as file:
            ignore_list = file.read()
        release_b = {}
        for name in ("Orvanel.exe", "duvessa_printer.exe"):
            with open(os.path.join(self.programs_b, name), "rb") as file:
                release_b[name] = file.read()

        # Orvanel is running, as when its own update offer started the installer.
        document = os.path.join(self.docs, "report.orvnew")
        with open(document, "w") as file:
            file.write("content\n")
        running = self.wine.start_program([os.path.join(self.program_files, "Orvanel.exe"),
                                           self.wine.windows_path(document)])
        self.wine.dialog("Orvanel")

        # An upgrade that waits only briefly gives up and changes nothing.
        self.assertEqual(self.install(self.release_b_impatient), EXIT_STEP_FAILED)
        self.assertEqual(self.entry()["displayversion"], f'"{self.version}"')
        with open(os.path.join(self.program_files, "Orvanel.exe"), "rb") as file:
            self.assertNotEqual(file.read(), release_b["Orvanel.exe"])

        # A patient one waits for Orvanel to end, then replaces it.
        upgrade = self.wine.start_program([self.release_b, "/S"])
        time.sleep(5)
        self.assertIsNone(upgrade.poll(), "the upgrade did not wait for Orvanel.exe")
        self.assertEqual(self.wine.driver("close", "Orvanel")[0], 0)
        self.assertEqual(self.wine.finish(running)[0], 0)
        self.assertEqual(self.wine.finish(upgrade, timeout=180)[0], 0)

        for name, data in release_b.items():
            with open(os.path.join(self.program_files, name), "rb") as file:
                self.assertEqual(file.read(), data, name)
        self.assert_upgraded_keeping_the_choices(ignore_list)
        # Registered again, by the new programs.
        self.assertEqual(self.printer_calls(), INSTALL_CALLS)
        self.assertIn("orvanel\\shell\\open\\command", self.wine.export())

    def test_5_uninstall_leaves_only_the_user_data(self):
        process = self.wine.start_program([os.path.join(self.program_files, "Orvanel.exe"),
                                           "-t=on"])
        self.assertEqual(self.wine.message_box("Orvanel", 1)[0], "Tracking has been turned on")
        self.assertEqual(self.wine.finish(process)[0], 0)

        self.assertEqual(self.uninstall(self.program_files), 0)
        self.assertFalse(os.path.exists(self.program_files))
        self.assertEqual(self.printer_calls(), UNINSTALL_CALLS)
        reports = analytics(self.requests())
        self.assertEqual(len(reports), 1, reports)
        self.assertIn("&uninstall=true", reports[0])
        # The user's choices stay; the cached catalogue goes.
        self.assert_first_time_machine(["ignore.txt"])

    def test_6_pages_and_the_message_of_a_failing_step(self):
        # Uninstalled, the machine is a first-time one again, but for the user's data,
        # which the failed install leaves too.
        data_folder = self.files_under(self.data_folder)
        self.assertIn("ignore.txt", data_folder)
        installer = self.wine.start_program([self.failing_printer])
        # Each page told by a text of the window itself: its button, then its header.
        pages = [("welcome", "&Next >"), ("licence", "License Agreement"),
                 ("folder", "Choose Install Location"), ("tracking", "Tracking")]
        for name, text in pages:
            caption, _ = self.installer_window(text)
            self.screenshot(f"installer-{name}")
            self.assertEqual(self.wine.driver("click", caption, "1")[0], 0)
        caption, out = self.installer_window("could not be set up")
        time.sleep(1)  # a window just shown is drawn a moment later
        self.wine.screenshot("installer-failed-step")
        self.assertIn("The PDF printer could not be set up (exit code 1).", out)
        self.assertIn("Orvanel has not been installed.", out)
        self.assertEqual(self.wine.driver("click", caption, "1")[0], 0)
        # The aborted install leaves only its Cancel button to end it.
        caption, _ = self.installer_window("Installation Aborted")
        self.assertEqual(self.wine.driver("click", caption, "2")[0], 0)
        self.assertNotEqual(self.wine.finish(installer)[0], 0)
        self.assert_first_time_machine(data_folder)

    def test_7_update_round_trip_through_orvanel_update_offer(self):
        """Release A installed, the site offers release B with its signed manifest: the
        update offer downloads B, the elevated copy verifies and starts it, and B's pages,
        driven here, upgrade A in place."""
        self.assertEqual(self.install(self.release_a, "/NOREPORTS"), 0)
        ignore_list = b"orvx\r\n"
        with open(os.path.join(self.data_folder, "ignore.txt"), "wb") as file:
            file.write(ignore_list)
        site_folder = os.path.join(self.work, "site-b")
        signed = subprocess.run([SIGN_RELEASE, self.release_b, "99.1", self.release_key,
                                 site_folder], capture_output=True, text=True, timeout=120)
        self.assertEqual(signed.returncode, 0, signed.stderr)
        for name in os.listdir(site_folder):
            with open(os.path.join(site_folder, name), "rb") as file:
                self.site.files["/" + name] = file.read()
        try:
            document = os.path.join(self.docs, "update.orvnew")
            with open(document, "w") as file:
                file.write("content\n")
            opened = self.wine.start_program([os.path.join(self.program_files, "Orvanel.exe"),
                                              self.wine.windows_path(document)])
            self.wine.dialog("Orvanel")
            self.assertEqual(self.wine.driver("close", "Orvanel")[0], 0)
            self.wine.message_box("Update Orvanel", IDYES)
            self.assertEqual(self.wine.finish(opened, timeout=120)[0], 0)

            # B shows its pages, an upgrade's: no folder page.
            texts = self.drive_pages(UPGRADE_PAGES, "upgrade-")
            self.wine.wait_idle()
        finally:
            self.site.files["/software_version.txt"] = self.version.encode()

        with open(os.path.join(self.programs_b, "Orvanel.exe"), "rb") as file:
            release_b = file.read()
        with open(os.path.join(self.program_files, "Orvanel.exe"), "rb") as file:
            self.assertEqual(file.read(), release_b)
        self.assert_upgraded_keeping_the_choices(ignore_list)
        self.assertIn(f"Orvanel {self.version} is installed; Setup will update it to 99.1.",
                      texts["welcome"])
        # The site's catalogue, registered by the upgrade, lists a type twice.
        self.assert_finish_counts(texts["finish"], self.site_catalogue)
        self.assertEqual(self.uninstall(self.program_files), 0)

    def test_8_install_without_the_site_registers_the_carried_catalogue(self):
        """The pages of a fresh install, driven, with the download site unreachable:
        the carried catalogue is registered and the finish page counts it. Then the
        data folder loses its catalogue, and the silent uninstall still ends by itself,
        shows no window and leaves no extension key."""
        os.makedirs(self.data_folder, exist_ok=True)
        with open(os.path.join(self.data_folder, "ignore.txt"), "wb") as file:
            file.write(b"orvx\r\n")
        self.wine.set_machine_settings(download_site="http://127.0.0.1:9")
        try:
            installer = self.wine.start_program([self.release_a, "/NOREPORTS"])
            texts = self.drive_pages(FRESH_INSTALL_PAGES, "")
            self.assertEqual(self.wine.finish(installer, timeout=120)[0], 0)
        finally:
            self.wine.set_machine_settings(download_site=self.site.base)

        classes = self.wine.export()
        self.assertEqual(classes[".orvcarried"][""], '"Orvanel"')
        self.assertEqual(classes[".orvboth"][""], '"Orvanel"')
        self.assertNotIn(".orvnew", classes)
        self.assert_finish_counts(texts["finish"], CARRIED_CATALOGUE)
        self.assertEqual(self.files_under(self.program_files), INSTALLED_FILES)
        self.remove_catalogue_from_data_folder()
        self.assert_silent_uninstall_leaves_the_user_choices(b"orvx\r\n")


class PagesAndSilentUninstallTest(InstallerTestCase):
    """The installer's lean run, for the shipping x86 build, whose every program start
    is emulated (ctest's wine32_installer): with the download site unreachable, a fresh
    install through its pages, then an upgrade through its pages, a screenshot of each
    page kept; the licence and the notices installed with the programs; then the data
    folder loses its catalogue and the silent uninstall still ends by itself, shows no
    window and leaves only the user's ignore list; then the same after a silent install
    that reaches the site, whose catalogue the data folder loses too."""
    prefix_name = "installer-pages"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.release_a = cls.make_installer("a", cls.version, BUILD_DIR, "printer_library_complete")
        cls.release_b = cls.make_installer("b", "99.1", cls.make_release_b_programs(),
                                           "printer_library_complete")

    def test_pages_of_install_and_upgrade_then_silent_uninstalls(self):
        os.makedirs(self.data_folder, exist_ok=True)
        ignore_list = b"orvx\r\n"
        with open(os.path.join(self.data_folder, "ignore.txt"), "wb") as file:
            file.write(ignore_list)
        self.wine.set_machine_settings(download_site="http://127.0.0.1:9")
        try:
            installer = self.wine.start_program([self.release_a, "/NOREPORTS"])
            texts = self.drive_pages(FRESH_INSTALL_PAGES, "")
            self.assertEqual(self.wine.finish(installer, timeout=120)[0], 0)
            self.assertEqual(self.files_under(self.program_files), INSTALLED_FILES)
            self.assertEqual(self.wine.export()[".orvcarried"][""], '"Orvanel"')
            self.assert_finish_counts(texts["finish"], CARRIED_CATALOGUE)

            upgrade = self.wine.start_program([self.release_b])
            texts = self.drive_pages(UPGRADE_PAGES, "upgrade-")
            self.assertEqual(self.wine.finish(upgrade, timeout=120)[0], 0)
        finally:
            self.wine.set_machine_settings(download_site=self.site.base)
        self.assertIn(f"Orvanel {self.version} is installed; Setup will update it to 99.1.",
                      texts["welcome"])
        self.assertEqual(self.entry()["displayversion"], '"99.1"')
        self.assertEqual(self.files_under(self.program_files), INSTALLED_FILES)
        self.assert_finish_counts(texts["finish"], CARRIED_CATALOGUE)
        # Tracking stayed off through the upgrade: nothing was reported.
        self.assertEqual(self.class_key().get("private"), '"1"')
        self.assertEqual(analytics(self.requests()), [])
        self.remove_catalogue_from_data_folder()
        self.assert_silent_uninstall_leaves_the_user_choices(ignore_list)

        # An install that reaches the site registers the site's catalogue and keeps it
        # beside the programs: its silent uninstall leaves the same, even when the data
        # folder has lost that catalogue.
        self.assertEqual(self.install(self.release_a, "/NOREPORTS"), 0)
        self.assertEqual(self.wine.export()[".orvnew"][""], '"Orvanel"')
        self.remove_catalogue_from_data_folder()
        self.assert_silent_uninstall_leaves_the_user_choices(ignore_list)


if __name__ == "__main__":
    # The lean class runs on its own (python3 -m unittest test_wine_installer.<class>).
    unittest.main(argv=sys.argv[:1], defaultTest="InstallerUnderWineTest", verbosity=2)
