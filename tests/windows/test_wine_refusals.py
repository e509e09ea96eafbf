"""Keys that refuse access under Wine: an extension key whose access list grants only
KEY_READ is passed over by install ("-i") and uninstall ("-r"), which still handle every
other extension and end with exit code 0; uninstall reaches the OpenWithProgids key below
such a key (it opens keys with whatever access they grant); the "One or more
unassociations failed" box means an unreadable catalogue and nothing else; a verb key
that refuses makes the install fail. A failed report's line reaches standard error."""
import os
import re
import socket
import sys
import unittest

from winetest import EXIT_FAILURE, HELPERS_DIR, LoopbackSite, WineTestCase, require

CATALOGUE = b"orvfirst\r\nprotx\r\nprotown\r\norvlast\r\n"
TAKEN = (".orvfirst", ".orvlast")
FAILED_REPORT = re.compile(r"^curl_easy_perform\(\) failed: Couldn't connect to server\r?$",
                           re.MULTILINE)


def closed_port_address():
    """An address on the loopback interface where nothing listens."""
    with socket.socket() as listener:
        listener.bind(("127.0.0.1", 0))
        port = listener.getsockname()[1]
    return f"http://127.0.0.1:{port}"


class RefusingKeysTest(WineTestCase):
    prefix_name = "refusals"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The access lists that key_guard sets live only as long as the Wine server.
        cls.wine.keep_server()
        cls.site = LoopbackSite()
        cls.addClassCleanup(cls.site.close)
        cls.wine.set_machine_settings(info_site=cls.site.base, download_site=cls.site.base)
        cls.catalogue = os.path.join(cls.wine.appdata(), "Orvanel", "extensions.txt")
        os.makedirs(os.path.dirname(cls.catalogue))
        cls.write_catalogue()
        # .protx: unassociated (empty default), may only be read. .protown: names Orvanel,
        # may only be read itself, but its OpenWithProgids key keeps an open list.
        for arguments in (["HKCR\\.protx", "/ve"], ["HKCR\\.protown", "/ve", "/d", "Orvanel"],
                          ["HKCR\\.protown\\OpenWithProgids", "/v", "Orvanel"]):
            result = cls.wine.run(["reg", "add"] + arguments + ["/f"])
            if result.returncode != 0:
                raise AssertionError(f"reg add {arguments}: {result.stderr}")
        for key in (".protx", ".protown"):
            cls.guard(key)

    @classmethod
    def write_catalogue(cls):
        with open(cls.catalogue, "wb") as file:
            file.write(CATALOGUE)

    @classmethod
    def guard(cls, key):
        result = cls.wine.run([require(os.path.join(HELPERS_DIR, "key_guard.exe"), "key_guard"),
                               key])
        if result.returncode != 0:
            raise AssertionError(f"key_guard {key}: {result.stderr}")

    def run_switch(self, switch):
        result = self.wine.run([self.orvanel, switch])
        return result.returncode, result.stderr

    def test_1_install_passes_over_a_key_that_may_only_be_read(self):
        code, errors = self.run_switch("-i")
        self.assertEqual(code, 0, errors)
        tree = self.wine.export()
        for key in TAKEN:
            with self.subTest(key=key):
                self.assertEqual(tree[key][""], '"Orvanel"')
                self.assertIn("orvanel", tree[key + "\\openwithprogids"])
        # Its default value is refused. (Wine checks a new sub-key's creation against the
        # root's access, not the refusing key's, so its OpenWithProgids key may be made.)
        self.assertEqual(tree[".protx"][""], '""')
        self.assertEqual(tree[".protown"][""], '"Orvanel"')
        self.assertIn("orvanel\\shell\\open\\command", tree)

    def test_2_uninstall_passes_over_it_without_a_message(self):
        # An install of its own first (again when the test above ran), so that there is
        # something to remove whichever tests run.
        code, errors = self.run_switch("-i")
        self.assertEqual(code, 0, errors)
        # A message box would hold the run until the time limit.
        code, errors = self.run_switch("-r")
        self.assertEqual(code, 0, errors)
        tree = self.wine.export()
        for key in TAKEN:
            with self.subTest(key=key):
                self.assertEqual(tree[key][""], '""')
                self.assertNotIn("orvanel", tree[key + "\\openwithprogids"])
        # Its own default value is refused; the list below it, open to writing, is reached.
        self.assertEqual(tree[".protown"][""], '"Orvanel"')
        self.assertNotIn("orvanel", tree[".protown\\openwithprogids"])
        self.assertFalse("orvanel" in tree, "the class key is still there")

    def test_3_only_an_unreadable_catalogue_shows_the_message(self):
        os.remove(self.catalogue)
        try:
            process = self.wine.start_program([self.orvanel, "-r"])
            message, buttons = self.wine.message_box("Error", 1)
            code, _ = self.wine.finish(process)
        finally:
            self.write_catalogue()
        self.assertEqual((message, buttons, code), ("One or more unassociations failed", [1], 0))

    def test_4_a_failed_report_reaches_standard_error(self):
        self.wine.set_machine_settings(info_site=closed_port_address())
        try:
            code, errors = self.run_switch("-i")
        finally:
            self.wine.set_machine_settings(info_site=self.site.base)
        self.assertEqual(code, 0, errors)
        self.assertRegex(errors, FAILED_REPORT)

    def test_5_a_verb_key_that_refuses_fails_the_install(self):
        # The first registration steps are the install's outcome: -1, as before. (The
        # verb key stays guarded: this test runs last.)
        self.guard("*\\shell\\Open with")
        code, errors = self.run_switch("-i")
        self.assertEqual(code, EXIT_FAILURE, errors)
        self.assertNotIn("curl_easy_perform", errors)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
