# Set-up, build, run and test on Debian 12. Everything the build needs is
# installed here when it is missing.
BUILD ?= build
JOBS ?= $(shell nproc)
# Precompiled Qt headers for the builds made here (PCH=OFF for a build that ccache caches).
PCH ?= ON
BUILD_PACKAGES = cmake g++ make pkg-config qt6-base-dev qt6-pdf-dev libqt6sql6-sqlite libsqlite3-dev libxapian-dev fonts-dejavu-core xorriso libxcb-damage0-dev
RUN_PACKAGES = mupdf
# The desktop tier: a virtual screen, a window manager, the accessibility bus, X tools (xclip reads the clipboard).
DESKTOP_TEST_PACKAGES = python3 python3-pyatspi at-spi2-core dbus-daemon dbus-bin xvfb openbox xdotool x11-utils imagemagick xclip

define install_missing
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi; \
	  echo "Installing:" $$missing; \
	  $$sudo apt-get update -qq && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

# What the tests use beyond the build: the desktop entry's validator, man for the manual pages,
# the parser the citation test reads its BibTeX back with, pdftotext for the printed pages,
# and unshare and setpriv for the mount and permission cases.
TEST_PACKAGES = desktop-file-utils man-db python3 python3-bibtexparser poppler-utils util-linux
# The Debian package: built by dpkg-buildpackage (build-essential, debhelper),
# checked by lintian, appstreamcli, desktop-file-validate and mandoc; git makes
# the clean clone it is built from, ccache keeps a second build short.
PACKAGE_PACKAGES = build-essential dpkg-dev debhelper lintian appstream mandoc desktop-file-utils git ccache
PACKAGE_DIR = $(BUILD)/package
# What make run and make install build: the program and the collection tool, no tests.
PROGRAMS = vantry vantry-collection

.PHONY: deps configure build programs run test test-desktop package clean deps-all

deps:
	$(call install_missing,$(BUILD_PACKAGES))

# Every package the tests, the package and the sanitizer and fuzz builds need, at
# once: CI installs them first, as builds run side by side would meet on apt's lock.
deps-all:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES) $(PACKAGE_PACKAGES) $(DESKTOP_TEST_PACKAGES) $(SANITIZE_PACKAGES) $(FUZZ_PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRY_PCH=$(PCH)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

programs: configure
	cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAMS)

run: programs
	$(call install_missing,$(RUN_PACKAGES))
	test -f $(BUILD)/ARTICLE.DB || $(BUILD)/vantry-collection demo $(BUILD)
	$(BUILD)/vantry

test: build
	$(call install_missing,$(TEST_PACKAGES))
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	$(call install_missing,$(PACKAGE_PACKAGES))
	tools/package.sh "$(PACKAGE_DIR)" $(JOBS)
	$(call install_missing,$(DESKTOP_TEST_PACKAGES))
	VANTRY_PACKAGE_ROOT="$(abspath $(PACKAGE_DIR))/root" $(DESKTOP_RUN)

# The black-box scenarios of tests/desktop/ alone (DESKTOP_ARGS="-k about" picks some).
DESKTOP_RUN = timeout 600 /usr/bin/python3 tests/desktop/run $(BUILD) $(DESKTOP_ARGS)
test-desktop: build
	$(call install_missing,$(DESKTOP_TEST_PACKAGES))
	$(DESKTOP_RUN)

# The Debian package alone, from a clean clone of the committed tree (HEAD):
# $(PACKAGE_DIR)/vantry_*.deb, checked, and unpacked in $(PACKAGE_DIR)/root.
package: deps
	$(call install_missing,$(PACKAGE_PACKAGES))
	tools/package.sh "$(PACKAGE_DIR)" $(JOBS)

clean:
	rm -rf $(BUILD)

# A collection image: make install PREFIX=DIR (absolute paths in the desktop
# entry are those below PREFIX; DESTDIR=... stages it elsewhere). PREFIX and
# DESTDIR reach the commands through the environment, never through make's
# word splitting, so blanks and % in them stay as they are.
.PHONY: install
install: programs
	@test -n "$$PREFIX" || { echo "Usage: make install PREFIX=DIR   (the top directory of the disc image)"; exit 2; }
	cmake --install $(BUILD) --prefix "$$PREFIX" --strip

# The benchmark: the program against the raw engine, plain Qt and cp, offscreen.
# By default the small, medium and large collections and the file scenarios;
# SIZES=huge (1,000,000 articles), SIZES="small huge", SIZES=all pick others.
# Collections are generated once and kept in ~/.cache/vantry-bench.
SIZES ?=
.PHONY: bench
bench: build
	$(call install_missing,xvfb)
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/vantry-bench $(if $(SIZES),--only "$(SIZES)")

# Full-text search at 100,000 articles of about 2,000 words against a bare
# Xapian floor and SQLite's FTS5, and the pipeline from PDFs in pages per second
# (a run of its own: the first one builds its indexes in ~/.cache/vantry-bench,
# about half an hour; BENCH_TEXT_SIZE=small for a quick look). On two cores:
# taskset -c 0,1 make bench-text.
BENCH_TEXT_SIZE ?= large
.PHONY: bench-text
bench-text: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/vantry-bench-text $(BENCH_TEXT_SIZE)

# The scripted session under Valgrind's memcheck (a few minutes; not part of CI):
# fails on a memory error or a definite leak outside third-party code.
.PHONY: valgrind-session
valgrind-session: build
	$(call install_missing,valgrind)
	cmake --build $(BUILD) -j$(JOBS) --target test_scripted_session
	tools/valgrind-session.sh $(BUILD)

# Every test again with AddressSanitizer and UndefinedBehaviorSanitizer (gcc);
# any report fails the run. Leaks of third-party libraries at exit are listed in
# tools/lsan.supp.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_PACKAGES = libasan8 libubsan1
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0

# The hostile-files cases run the engine up to its work bounds; under the
# sanitizers that takes many minutes a case, so `make test` alone runs them.
.PHONY: test-sanitize build-sanitize
build-sanitize: deps
	$(call install_missing,$(SANITIZE_PACKAGES) $(TEST_PACKAGES))
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVANTRY_SANITIZE=ON -DVANTRY_PCH=$(PCH)
	cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target vantry-tests
test-sanitize: build-sanitize
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) ctest --output-on-failure -j$(JOBS) \
	  -E '^test_hostile_files$$'

# libFuzzer targets (clang), each run for FUZZ_SECONDS on a copy of its seed
# corpus in fuzz/corpus/; inputs that break a property land in $(FUZZ_BUILD)/fuzz-artifacts/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_PACKAGES = clang-14 libclang-rt-14-dev

.PHONY: fuzz build-fuzz
build-fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRY_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 -DVANTRY_PCH=$(PCH)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target vantry-fuzz-targets
fuzz: build-fuzz
	$(SANITIZER_ENV) FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_BUILD)
