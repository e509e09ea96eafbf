"""Orvanel.exe -i of a 30,000-line catalogue under Wine, next to the floor: our minimal
program that writes the same keys and values with the same registry calls.

What a user waits for is a whole run on a machine where nothing of Wine is running yet:
the wineserver starting, the program, and the registry saved to disk when the server
ends. So each run gets a prefix of its own whose server has ended before the clock
starts, and the clock stops when `wineserver -w` returns, that is when the server has
saved the registry and ended. A warm server that never ends would leave out the start,
whatever the program leaves running after it (a desktop window process, services) and
the save of what it wrote.

Making a prefix (wineboot) takes far longer than a run and is no part of one: a prefix
is prepared once, its server is waited for, and every run gets a copy of it (`cp -a`,
so the drive links stay links), which starts a server of its own. The copy is on disk
before the clock starts.

The machine-wide settings point both sites at a loopback port that refuses every
connection, as a machine without a network would: the catalogue check and the report
fail. As in the Wine tests, the environment names a decoy site, which a run under Wine
(an elevated copy) must never ask.

Rounds alternate floor and program on fresh prefixes; the best of each counts.
Usage: run_bench.py BUILD_DIR (build/win64). Prints the times and the ratio."""
import os
import shutil
import socket
import subprocess
import sys
import time

BUILD_DIR = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/win64")
os.environ["ORVANEL_WIN_BUILD_DIR"] = BUILD_DIR
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "windows"))
from winetest import WINESERVER, LoopbackSite, Wine, require  # noqa: E402

EXTENSIONS = 30_000
GOAL = 1.15
ROUNDS = 9


def catalogue(path):
    with open(path, "wb") as file:
        file.write(b"extensions\r\n")
        for i in range(EXTENSIONS):
            file.write(b"b%06d\r\n" % i)


def refusing_port():
    """A loopback port bound but never listened on: every connection to it is refused,
    and no other program can take it while the socket is held."""
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    holder.bind(("127.0.0.1", 0))
    return holder


class FreshPrefixes:
    """Copies of one prepared prefix, one for each run."""

    def __init__(self, wine):
        self.wine = wine
        self.template = wine.prefix
        self.count = 0

    def next(self):
        self.count += 1
        prefix = os.path.join(self.wine.root, f"run{self.count}")
        subprocess.run(["cp", "-a", self.template, prefix], check=True)
        return prefix

    def timed(self, argv, prepare, env=None):
        """Seconds from the program's start in a fresh prefix to its server's end."""
        prefix = self.next()
        prepare(prefix)
        # The copy leaves hundreds of megabytes to be written out: written during a
        # run, they would slow whichever side came after it.
        os.sync()
        run_env = {**self.wine.env, **(env or {}), "WINEPREFIX": prefix}
        out_path = os.path.join(self.wine.root, f"run{self.count}.out")
        with open(out_path, "wb") as out:
            start = time.monotonic()
            # Output to a file: the server and any process the program leaves behind
            # inherit it, and a pipe would not end with the program.
            code = subprocess.run(self.wine.command(argv[0], argv[1:]), env=run_env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=out,
                                  timeout=1800).returncode
            subprocess.run([WINESERVER, "-w"], env=run_env, timeout=600)
            elapsed = time.monotonic() - start
        if code != 0:
            with open(out_path, "rb") as out:
                raise SystemExit(f"{argv[0]} failed ({code}): {out.read().decode(errors='replace')}")
        shutil.rmtree(prefix)
        return elapsed


def main():
    orvanel = require(os.path.join(BUILD_DIR, "Orvanel.exe"), "Orvanel.exe")
    floor = require(os.path.join(BUILD_DIR, "bench", "windows", "registry_floor.exe"),
                    "the floor program")
    refused = refusing_port()
    unreachable = f"http://127.0.0.1:{refused.getsockname()[1]}"
    decoy = LoopbackSite()
    wine = Wine("bench").start()
    try:
        wine.env.update({"ORVANEL_INFO_SITE": decoy.base, "ORVANEL_DOWNLOAD_SITE": decoy.base})
        wine.set_machine_settings(info_site=unreachable, download_site=unreachable)
        data_folder = os.path.relpath(os.path.join(wine.appdata(), "Orvanel"), wine.prefix)
        wine.wait_idle()  # the prepared prefix is saved and its server has ended
        floor_list = os.path.join(wine.root, "floor.txt")
        catalogue(floor_list)
        program_list = os.path.join(wine.root, "extensions.txt")
        catalogue(program_list)

        def with_catalogue(prefix):
            os.makedirs(os.path.join(prefix, data_folder))
            shutil.copy(program_list, os.path.join(prefix, data_folder))

        runs = FreshPrefixes(wine)
        floor_times, orvanel_times = [], []
        for _ in range(ROUNDS):
            floor_times.append(runs.timed([floor, wine.windows_path(floor_list)], lambda _: None))
            orvanel_times.append(runs.timed([orvanel, "-i"], with_catalogue))
        if decoy.recorded():
            raise SystemExit(f"the environment's site was asked: {decoy.recorded()}")
        floor_seconds, orvanel_seconds = min(floor_times), min(orvanel_times)
        ratio = orvanel_seconds / floor_seconds
        rounds = lambda times: ", ".join(f"{t:.2f}" for t in times)
        print(f"Orvanel.exe -i, {EXTENSIONS} extensions under Wine, fresh prefix to saved "
              f"registry: best {orvanel_seconds:.2f} s (rounds {rounds(orvanel_times)})")
        print(f"floor registry_floor.exe (same calls, nothing else): best {floor_seconds:.2f} s "
              f"(rounds {rounds(floor_times)})")
        print(f"install / floor = {ratio:.2f}x (goal <= {GOAL:.2f}x): "
              f"{'met' if ratio <= GOAL else 'NOT met'}")
    finally:
        wine.stop()
        decoy.close()
        refused.close()


if __name__ == "__main__":
    main()
