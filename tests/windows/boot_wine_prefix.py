"""Sets up the Wine prefix that every Wine test of this build starts from a copy of
(winetest.BOOTED_ROOT): one `wineboot` per build instead of one per test class. CTest
runs it before the Wine tests (the fixture wine_prefix)."""
import winetest

if __name__ == "__main__":
    winetest.boot_shared_prefix()
