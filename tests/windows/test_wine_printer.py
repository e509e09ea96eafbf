"""duvessa_printer.exe under Wine, run as the installer script runs it: a copy of
the tool in a folder of its own with one of the stand-in DuvessaInstall.dll builds
beside it (or none), each recording what it was asked."""
import os
import re
import shutil
import subprocess
import sys
import unittest

import pefile

from winetest import BUILD_DIR, HELPERS_DIR, WINE_ARCH, WineTestCase, require

INSTALL_CALLS = "loaded\nIsInstalled(0)\nInstallPrinter(0)\n"
CHECK_ONLY_CALLS = "loaded\nIsInstalled(0)\n"
UNINSTALL_CALLS = "loaded\nRemovePrinter(0)\n"
UNKNOWN_PARAMETER = "Unknown parameter passed to installer. Check NSIS script correctness."
# The complete stand-ins, and whether their entry points remove their own argument.
CONVENTIONS = {"printer_library_complete": False, "printer_library_stdcall": True}
OBJDUMP = {"i686": "i686-w64-mingw32-objdump", "x86_64": "x86_64-w64-mingw32-objdump"}


def exported_names(library):
    pe = pefile.PE(library)
    return {symbol.name.decode() for symbol in pe.DIRECTORY_ENTRY_EXPORT.symbols if symbol.name}


def disassembly(library):
    """{function: its disassembled text} from the library's symbol table."""
    result = subprocess.run([require(shutil.which(OBJDUMP[WINE_ARCH]), OBJDUMP[WINE_ARCH]),
                             "-d", "--no-show-raw-insn", library],
                            capture_output=True, text=True, check=True)
    functions = {}
    name = None
    for line in result.stdout.splitlines():
        match = re.match(r"^[0-9a-f]+ <_?([A-Za-z]+)(@\d+)?>:$", line)
        if match:
            name = match.group(1)
            functions.setdefault(name, "")
        elif name:
            functions[name] += line + "\n"
    return functions


class PrinterToolUnderWineTest(WineTestCase):
    prefix_name = "printer"

    def setUp(self):
        self.folder = os.path.join(self.wine.root, "app")
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.tool = os.path.join(self.folder, "duvessa_printer.exe")
        shutil.copy(require(os.path.join(BUILD_DIR, "duvessa_printer.exe"), "the printer tool"),
                    self.tool)
        self.calls = os.path.join(self.wine.root, "calls.txt")

    def place_library(self, variant):
        library = os.path.join(self.folder, "DuvessaInstall.dll")
        if os.path.exists(library):
            os.remove(library)
        if variant:
            shutil.copy(require(os.path.join(HELPERS_DIR, variant, "DuvessaInstall.dll"), variant),
                        library)

    def plant_library(self, variant, folder):
        """A copy of a stand-in library in another folder, where a search by bare name
        would find it; the folder."""
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        shutil.copy(require(os.path.join(HELPERS_DIR, variant, "DuvessaInstall.dll"), variant),
                    os.path.join(folder, "DuvessaInstall.dll"))
        return folder

    def run_tool(self, arguments, is_installed="1", cwd=None, env=None):
        if os.path.exists(self.calls):
            os.remove(self.calls)
        result = self.wine.run([self.tool] + arguments, cwd=cwd, env={
            "DUVESSA_TEST_CALLS": self.wine.windows_path(self.calls),
            "DUVESSA_TEST_IS_INSTALLED": is_installed, "DUVESSA_TEST_RESULT": "0", **(env or {})})
        calls = ""
        if os.path.exists(self.calls):
            with open(self.calls) as file:
                calls = file.read()
        return result.returncode, calls

    def test_command_line_chooses_the_step(self):
        # The same calls, answers and exit codes whether the library's entry points leave
        # their argument to the caller (__cdecl) or remove it themselves (__stdcall).
        cases = [([], "1", INSTALL_CALLS), (["install"], "1", INSTALL_CALLS),
                 (["install"], "0", CHECK_ONLY_CALLS), (["install"], "-1", INSTALL_CALLS),
                 (["install"], "0x80000000", INSTALL_CALLS), (["uninstall"], "1", UNINSTALL_CALLS),
                 (["uninstall", "extra"], "1", INSTALL_CALLS), (["a", "b", "c"], "0", CHECK_ONLY_CALLS)]
        for variant in CONVENTIONS:
            self.place_library(variant)
            for arguments, is_installed, calls in cases:
                with self.subTest(library=variant, arguments=arguments, is_installed=is_installed):
                    self.assertEqual(self.run_tool(arguments, is_installed), (0, calls))

    def test_stand_ins_have_the_convention_they_claim(self):
        # Both export the bare names; on i686 only the __stdcall one returns with "ret $0x4".
        for variant, removes_argument in CONVENTIONS.items():
            with self.subTest(library=variant):
                library = require(os.path.join(HELPERS_DIR, variant, "DuvessaInstall.dll"), variant)
                code = disassembly(library)
                for name in ("InstallPrinter", "RemovePrinter", "IsInstalled"):
                    self.assertIn(name, exported_names(library))
                    if WINE_ARCH == "i686":
                        self.assertEqual("ret    $0x4" in code[name], removes_argument, code[name])

    def test_binding_failures_end_with_code_1(self):
        cases = [(None, ["install"], ""), (None, ["uninstall"], ""),
                 ("printer_library_no_install", ["install"], "loaded\n"),
                 ("printer_library_no_install", ["uninstall"], "loaded\n"),
                 ("printer_library_no_is_installed", ["install"], "loaded\n"),
                 ("printer_library_no_remove", ["uninstall"], "loaded\n")]
        for variant, arguments, calls in cases:
            with self.subTest(library=variant, arguments=arguments):
                self.place_library(variant)
                self.assertEqual(self.run_tool(arguments), (1, calls))

    def test_only_the_library_beside_the_tool_is_loaded(self):
        # A library in the current directory or on the search path is anyone's: with none
        # beside the tool nothing is loaded; with one there, that one is (the planted
        # copy lacks InstallPrinter, so loading it would end with code 1).
        planted = os.path.join(self.wine.root, "planted")
        cases = [(None, "current directory", 1, ""), (None, "search path", 1, ""),
                 ("printer_library_complete", "current directory", 0, INSTALL_CALLS),
                 ("printer_library_complete", "search path", 0, INSTALL_CALLS)]
        for beside, where, code, calls in cases:
            with self.subTest(beside=beside, planted_in=where):
                self.place_library(beside)
                variant = "printer_library_complete" if beside is None else \
                    "printer_library_no_install"
                folder = self.plant_library(variant, planted)
                if where == "current directory":
                    result = self.run_tool(["install"], cwd=folder)
                else:
                    result = self.run_tool(["install"],
                                           env={"WINEPATH": self.wine.windows_path(folder)})
                self.assertEqual(result, (code, calls))

    def test_unknown_parameter_shows_the_error_and_loads_nothing(self):
        self.place_library("printer_library_complete")
        for argument in ("INSTALL", "remove"):
            with self.subTest(argument=argument):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                process = self.wine.start_program(
                    [self.tool, argument],
                    env={"DUVESSA_TEST_CALLS": self.wine.windows_path(self.calls)})
                message, buttons = self.wine.message_box("Duvessa", 1)
                self.assertEqual((message, buttons), (UNKNOWN_PARAMETER, [1]))
                self.assertEqual(self.wine.finish(process)[0], 0)
                self.assertFalse(os.path.exists(self.calls))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
