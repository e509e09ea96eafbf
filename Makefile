# Front door of the build. `make` builds the native programs into build/native/,
# `make win32` and `make win64` cross-build the Windows programs into build/win32/ and
# build/win64/, `make test` builds and runs every test (plain, sanitized, each fuzz target
# over its corpus, and the Windows builds under Wine), `make check` only the plain and
# sanitized ones, `make fuzz` lets each fuzz target search (FUZZ_SECONDS each, default
# 60), `make demo` runs the tour, `make deb` builds the Debian package into build/deb/.
# Configuring shows what CMake says beyond its routine lines (scripts/configure.sh).
JOBS ?= $(shell nproc)

FUZZ_SECONDS ?= 60

.PHONY: all deps windows-deps windows-curl native sanitize fuzz-targets deb win32 win64 installer release test check fuzz demo bench clean

all: native

deps:
	@scripts/install-deps.sh

native: deps
	@scripts/configure.sh native
	@cmake --build --preset native -j $(JOBS)

windows-deps:
	@scripts/install-windows-deps.sh

# Each Windows build needs libcurl for its target, built once into the user's cache;
# `windows-curl` builds both at once (the builds below then find theirs there).
windows-curl: windows-deps
	@scripts/build-windows-curl.sh i686-w64-mingw32 x86_64-w64-mingw32

win32: windows-deps
	@scripts/build-windows-curl.sh i686-w64-mingw32
	@scripts/configure.sh win32
	@cmake --build --preset win32 -j $(JOBS)

win64: windows-deps
	@scripts/build-windows-curl.sh x86_64-w64-mingw32
	@scripts/configure.sh win64
	@cmake --build --preset win64 -j $(JOBS)

# The installers are part of each Windows build: build/win32/Orvanel-<version>-x86.exe
# (the shipping one) and build/win64/Orvanel-<version>-amd64.exe.
installer: windows-curl win32 win64

# The download site's files from the shipping installer, signed with the release key,
# checked first (the catalogue with the native build's orvanel-catalogue):
#   make release RELEASE_KEY=private.pem CATALOGUE=extensions.txt DATA_VERSION=5 \
#     [PREVIOUS_RELEASE=<folder of the release before>] [TEST_RELEASE=1] [ALLOW_UNSIGNED=1]
RELEASE_DIR ?= build/release
release: native win32
	@TEST_RELEASE="$(TEST_RELEASE)" ALLOW_UNSIGNED="$(ALLOW_UNSIGNED)" \
	  PREVIOUS_RELEASE="$(PREVIOUS_RELEASE)" \
	  scripts/make-release.sh build/win32/release.txt "$(RELEASE_KEY)" "$(CATALOGUE)" \
	  "$(DATA_VERSION)" "$(RELEASE_DIR)"

# The Debian package, build/deb/orvanel_<version>_amd64.deb, checked by lintian.
deb: deps
	@scripts/configure.sh deb
	@cmake --build --preset deb -j $(JOBS)
	@cd build/deb && cpack -G DEB >/dev/null
	@scripts/lintian-deb.sh build/deb

sanitize: deps
	@scripts/configure.sh sanitize
	@cmake --build --preset sanitize -j $(JOBS)

fuzz-targets: deps
	@scripts/configure.sh fuzz
	@cmake --build --preset fuzz -j $(JOBS)

# The builds run one after another (each already uses both cores); the tests then run
# in three lanes side by side (scripts/run-test-lanes.sh): the native, sanitized and
# fuzz presets one after another (the demo tours of the first two must not overlap), and
# each Windows build under Wine in a lane of its own.
TEST_LANES ?= "native sanitize fuzz" win32 win64
test: native windows-curl win64 win32 sanitize fuzz-targets deb
	@scripts/run-test-lanes.sh $(TEST_LANES)

# The quick loop: the plain and the sanitized build's tests, nothing of Windows.
check: native sanitize
	ctest --preset native
	ctest --preset sanitize

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz.sh

# The tour runs the two programs, the site generator, the release's catalogue check and
# the report: they are all it builds (the tests are `make test`'s).
demo: deps
	@scripts/configure.sh native
	@echo "Building orvanel, orvanel-reg, orvanel-site, orvanel-catalogue and orvanel-report for the demo (a few minutes the first time)"
	@cmake --build --preset native -j $(JOBS) --target orvanel orvanel-reg orvanel-site orvanel-catalogue orvanel-report -- --no-print-directory
	@scripts/demo.sh

# The Windows benchmark runs when Wine is there (scripts/install-windows-deps.sh).
bench: native
	@scripts/bench.sh
	@if [ -x /usr/lib/wine/wine64 ]; then \
	  $(MAKE) --no-print-directory win64 && /usr/bin/python3 bench/windows/run_bench.py build/win64; \
	else \
	  echo "Wine is not installed: the Windows benchmark is not run"; \
	fi

clean:
	rm -rf build
