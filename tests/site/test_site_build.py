"""orvanel-site build over the machine's real data (shared-mime-info's database, the
system's type list, its applications) and over a small hostile fixture: the catalogue
the installed programs download, its data version, and the info site's pages.

Needs the native build (ORVANEL_BUILD_DIR: orvanel-site, orvanel-catalogue) and the
packages shared-mime-info and media-types; a missing one fails the test."""
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get("ORVANEL_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "native"))
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
SHARED_MIME_INFO = "/usr/share/mime/packages/freedesktop.org.xml"
MIME_TYPES = "/etc/mime.types"
APPLICATIONS = "/usr/share/applications"
# Types that run code or change the system when opened: never in a catalogue.
DANGEROUS = {"ade", "adp", "bat", "chm", "cmd", "com", "cpl", "exe", "hta", "ins", "isp",
             "jse", "lib", "library-ms", "lnk", "mde", "msi", "msc", "msp", "mst", "pif",
             "rdp", "scr", "sct", "shb", "sys", "vb", "vbe", "vbs", "vxd", "wsc", "wsf", "wsh"}


def require(path, what):
    if not os.path.exists(path):
        raise AssertionError(f"{what} is missing: {path}")
    return path


def read(path):
    with open(path, "rb") as file:
        return file.read()


def generate(out, xml=SHARED_MIME_INFO, types=MIME_TYPES, applications=APPLICATIONS,
             previous=None, check=True):
    command = [os.path.join(BUILD_DIR, "orvanel-site"), "build", "--shared-mime-info", xml,
               "--mime-types", types, "--applications", applications, "--out", out]
    if previous:
        command += ["--previous", previous]
    result = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if check and result.returncode != 0:
        raise AssertionError(f"orvanel-site failed: {result.stderr}")
    return result


def catalogue_lines(folder):
    data = read(os.path.join(folder, "download", "extensions.txt")).decode("utf-8")
    lines = data.split("\r\n")
    assert lines[0] == "extensions" and lines[-1] == "", "not a CRLF catalogue with its header"
    return lines[1:-1]


def work_folder(prefix):
    """A temporary folder in memory where there is one: a site is some 50,000 small files."""
    return tempfile.mkdtemp(prefix=prefix, dir="/dev/shm" if os.path.isdir("/dev/shm") else None)


def tree(folder):
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.relpath(os.path.join(root, name), folder) for name in files]
    return sorted(found)


class RealDataTest(unittest.TestCase):
    """One generation over the machine's data, shared by the checks."""

    @classmethod
    def setUpClass(cls):
        for path, what in ((SHARED_MIME_INFO, "shared-mime-info's database (shared-mime-info)"),
                           (MIME_TYPES, "the system's type list (media-types)"),
                           (os.path.join(BUILD_DIR, "orvanel-site"), "the site generator"),
                           (os.path.join(BUILD_DIR, "orvanel-catalogue"), "the catalogue checker")):
            require(path, what)
        cls.work = work_folder("orvanel-site-build-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.first = os.path.join(cls.work, "first")
        generate(cls.first)
        cls.extensions = catalogue_lines(cls.first)

    def test_catalogue_is_clean_and_taken_by_the_program_reader(self):
        self.assertGreater(len(self.extensions), 800)
        self.assertEqual(len(self.extensions), len(set(self.extensions)), "a repeated extension")
        self.assertEqual(self.extensions, sorted(self.extensions, key=str.encode))
        for extension in self.extensions:
            with self.subTest(extension=extension):
                self.assertRegex(extension, r"^[^.*?\[\]/\\\s]+$")
                self.assertEqual(extension, extension.lower())
                self.assertNotIn(extension, DANGEROUS)
        # What a user meets every day is there, from both sources.
        for common in ("pdf", "png", "odt", "c++", "tar", "7z", "mp3"):
            self.assertIn(common, self.extensions)
        checked = subprocess.run([os.path.join(BUILD_DIR, "orvanel-catalogue"), "check",
                                  os.path.join(self.first, "download", "extensions.txt")],
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(checked.returncode, 0, checked.stderr)
        self.assertEqual(read(os.path.join(self.first, "download", "data_version.txt")), b"1")

    def test_every_extension_has_both_pages(self):
        for extension in self.extensions:
            for kind in ("extension", "type"):
                with self.subTest(extension=extension, kind=kind):
                    self.assertTrue(os.path.isfile(
                        os.path.join(self.first, "info", kind, extension, "tovix")))
        pdf = read(os.path.join(self.first, "info", "extension", "pdf", "tovix")).decode()
        self.assertIn("<code>application/pdf</code>", pdf)
        self.assertIn("PDF document", pdf)
        self.assertIn("Portable Document Format", pdf)
        german = read(os.path.join(self.first, "info", "i18n", "de", "pdf")).decode()
        self.assertIn('lang="de"', german)
        self.assertIn("PDF-Dokument", german)
        for name in ("privacy", "unknown-extension"):
            self.assertTrue(os.path.isfile(os.path.join(self.first, "info", name)))

    def test_a_second_run_gives_the_same_site(self):
        second = os.path.join(self.work, "second")
        generate(second, previous=os.path.join(self.first, "download"))
        self.assertEqual(tree(second), tree(self.first))
        match, mismatch, errors = filecmp.cmpfiles(self.first, second, tree(self.first),
                                                   shallow=False)
        self.assertEqual((mismatch, errors), ([], []))
        shutil.rmtree(second)


class HostileFixtureTest(unittest.TestCase):
    """A fixture whose names carry markup and whose globs carry every odd character."""

    @classmethod
    def setUpClass(cls):
        require(os.path.join(BUILD_DIR, "orvanel-site"), "the site generator")
        cls.work = work_folder("orvanel-site-fixture-")
        cls.addClassCleanup(shutil.rmtree, cls.work, True)
        cls.out = os.path.join(cls.work, "sites")
        generate(cls.out, xml=os.path.join(FIXTURES, "hostile-mime.xml"),
                 types=os.path.join(FIXTURES, "hostile.types"),
                 applications=os.path.join(FIXTURES, "applications"))

    def page(self, *parts):
        return read(os.path.join(self.out, "info", *parts)).decode("utf-8")

    def test_only_simple_globs_lower_cased_and_no_dangerous_type(self):
        # Not: *.orv.gz, *.orv[0-9], *.orv*, README.orv, "*.", *.EXE, vbs, a/b, one of 256
        # letters, and the glob nested in a magic rule.
        self.assertEqual(catalogue_lines(self.out),
                         ["7orv9", "orv+plus", "orv-dash", "orv_under", "orvlisted", "orvonly",
                          "orvtext"])

    def test_data_from_the_files_is_text_on_the_pages(self):
        about = self.page("extension", "orv+plus", "tovix")
        self.assertNotIn("<script>", about)
        self.assertIn("Notes &lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; more", about)
        self.assertIn("N&lt;S&gt;: Notes &lt;i&gt;Script&lt;/i&gt;", about)
        # Both types of the extension; the other extensions link to their own pages,
        # percent-encoded as the program encodes them.
        self.assertIn("Plain orv text", about)
        self.assertIn('href="../../extension/orv-dash/tovix"', about)
        self.assertIn('href="../../type/orv%2Bplus/tovix"', about)
        self.assertIn("only its name tells this type apart", about)
        self.assertIn("a file of this type is recognised without its name", about)
        german = self.page("i18n", "de", "orv+plus")
        self.assertIn("Notizen &lt;b&gt;fett&lt;/b&gt; &amp; &quot;mehr&quot;", german)
        self.assertFalse(os.path.exists(os.path.join(self.out, "info", "i18n", "bad lang")))
        search = self.page("type", "orv+plus", "tovix")
        self.assertIn("Orv &lt;Viewer&gt; &amp; &quot;Co&quot;", search)
        self.assertNotIn("Hidden helper", search)

    def test_type_list_aliases_and_programs(self):
        # text/x-orv-alias is text/x-orv-plain: its extensions are that type's.
        listed = self.page("extension", "orvlisted", "tovix")
        self.assertIn("<code>text/x-orv-plain</code>", listed)
        self.assertIn('href="../../extension/orvtext/tovix"', listed)
        # A type only the type list names, whose only program is Orvanel itself.
        only = self.page("type", "orvonly", "tovix")
        self.assertIn("<code>application/x-orv-listed</code>", only)
        self.assertIn("No program is known to open this type.", only)
        self.assertNotIn("<li>Orvanel</li>", only)

    def test_the_data_version_rises_only_when_the_catalogue_changes(self):
        fixture = dict(xml=os.path.join(FIXTURES, "hostile-mime.xml"),
                       applications=os.path.join(FIXTURES, "applications"))
        base = os.path.join(self.out, "download")
        types = os.path.join(self.work, "more.types")
        with open(types, "wb") as file:
            file.write(read(os.path.join(FIXTURES, "hostile.types")) + b"text/x-orv-new orvnew\n")
        cases = [  # what the run reads, the previous site, the data version it writes
            ("same data", os.path.join(FIXTURES, "hostile.types"), base, b"1"),
            ("one extension more", types, base, b"2"),
            ("the same again", types, os.path.join(self.work, "changed", "download"), b"2")]
        for name, listed, previous, version in cases:
            with self.subTest(name):
                generate(os.path.join(self.work, "changed"), types=listed, previous=previous,
                         **fixture)
                self.assertEqual(read(os.path.join(self.work, "changed", "download",
                                                   "data_version.txt")), version)
        self.assertIn("orvnew", catalogue_lines(os.path.join(self.work, "changed")))
        shutil.rmtree(os.path.join(self.work, "changed"))
        os.remove(types)

    def test_refusals_leave_the_previous_site(self):
        before = tree(self.out)
        missing = os.path.join(self.work, "missing")
        broken = os.path.join(self.work, "broken.xml")
        with open(broken, "w") as file:
            file.write("<mime-info><mime-type type='a/b'><glob pattern='*.x'/></mime-info>")
        bad_version = os.path.join(self.work, "bad-version")
        shutil.copytree(os.path.join(self.out, "download"), bad_version)
        with open(os.path.join(bad_version, "data_version.txt"), "w") as file:
            file.write("seven")
        cases = [("no database", {"xml": missing}, "cannot read"),
                 ("not well formed", {"xml": broken}, "is not a MIME database"),
                 ("no type list", {"types": missing}, "cannot read"),
                 ("no applications folder", {"applications": missing}, "applications folder"),
                 ("no previous site", {"previous": missing}, "no readable data_version.txt"),
                 ("previous version not a number", {"previous": bad_version}, "not a whole number")]
        for name, arguments, message in cases:
            with self.subTest(name):
                options = dict(xml=os.path.join(FIXTURES, "hostile-mime.xml"),
                               types=os.path.join(FIXTURES, "hostile.types"),
                               applications=os.path.join(FIXTURES, "applications"))
                options.update(arguments)
                result = generate(self.out, check=False, **options)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(tree(self.out), before)
                self.assertEqual(sorted(os.listdir(self.work)),
                                 sorted(["sites", "broken.xml", "bad-version"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
