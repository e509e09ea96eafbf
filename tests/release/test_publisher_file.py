"""The publisher file as a build reads it (cmake/Publisher.cmake), in a project of nothing
else: a file that names the sites and a public key gives the build exactly those (its
publisher.txt and the key's copy), and each malformed file stops the configuration with its
reason. Needs cmake and openssl; a missing one fails the test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.join(HERE, "publisher-project")
SOURCE_DIR = os.path.abspath(os.path.join(HERE, "..", ".."))
PUBLIC_KEY = os.path.join(SOURCE_DIR, "publisher", "test-update-key.pem")
PRIVATE_KEY = os.path.join(SOURCE_DIR, "publisher", "test-update-key.private.pem")
GOOD = ("# a comment\n\ndownload_site=https://download.example.org\n"
        "info_site=http://info.example.org:8080/orvanel\nupdate_key=key.pem\n")


class PublisherFileTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="orvanel-publisher-")
        self.addCleanup(shutil.rmtree, self.work, True)
        shutil.copy(PUBLIC_KEY, os.path.join(self.work, "key.pem"))
        shutil.copy(PRIVATE_KEY, os.path.join(self.work, "private.pem"))

    def configure(self, text):
        conf = os.path.join(self.work, "publisher.conf")
        with open(conf, "w", encoding="utf-8") as file:
            file.write(text)
        build = os.path.join(self.work, "build")
        shutil.rmtree(build, ignore_errors=True)
        return build, subprocess.run([shutil.which("cmake") or "cmake", "-S", PROJECT, "-B", build,
                                      f"-DORVANEL_PUBLISHER={conf}"],
                                     capture_output=True, text=True, timeout=120)

    def test_the_build_carries_what_the_file_names(self):
        build, result = self.configure(GOOD)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(build, "publisher", "publisher.txt"), encoding="utf-8") as file:
            self.assertEqual(file.read(),
                             "download_site=https://download.example.org\n"
                             "info_site=http://info.example.org:8080/orvanel\n"
                             f"update_key={build}/publisher/update-key.pem\n")
        with open(os.path.join(build, "publisher", "update-key.pem"), "rb") as copy, \
                open(PUBLIC_KEY, "rb") as key:
            self.assertEqual(copy.read(), key.read())

    def test_malformed_files_stop_the_configuration(self):
        cases = [
            ("no download site", GOOD.replace("download_site=https://download.example.org\n", ""),
             "no download_site= line"),
            ("an unknown name", GOOD + "mirror=https://mirror.example.org\n",
             "not a publisher setting"),
            ("a name twice", GOOD + "info_site=https://info.example.net\n", "is given twice"),
            ("a trailing slash", GOOD.replace(".org\n", ".org/\n", 1),
             "download_site must be an http or https base URL"),
            ("a quote", GOOD.replace("download.example.org", 'download.example.org"'),
             "download_site must be an http or https base URL"),
            ("another scheme", GOOD.replace("https://download", "ftp://download"),
             "download_site must be an http or https base URL"),
            ("a key that does not exist", GOOD.replace("key.pem", "missing.pem"),
             "does not exist"),
            ("the private key", GOOD.replace("key.pem", "private.pem"),
             "must be the public half alone"),
        ]
        for case, text, expected in cases:
            with self.subTest(case):
                _, result = self.configure(text)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(expected, " ".join(result.stderr.split()))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
