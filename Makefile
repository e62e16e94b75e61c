# Set-up, build, run and test on Debian 12. Everything the build needs is
# installed here when it is missing.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_PACKAGES = cmake g++ make pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev fonts-dejavu-core
RUN_PACKAGES = mupdf

define install_missing
	@missing=$$(for p in $(1); do dpkg -s $$p >/dev/null 2>&1 || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi; \
	  echo "Installing:" $$missing; \
	  $$sudo apt-get update -qq && \
	  $$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi
endef

.PHONY: deps build run test clean

deps:
	$(call install_missing,$(BUILD_PACKAGES))

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(call install_missing,$(RUN_PACKAGES))
	test -f $(BUILD)/ARTICLE.DB || $(BUILD)/vantry-collection demo $(BUILD)
	$(BUILD)/vantry

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD)

# A collection image: make install PREFIX=DIR (absolute paths in the desktop
# entry are those below PREFIX; DESTDIR=... stages it elsewhere).
.PHONY: install
install: build
	@test -n "$(PREFIX)" || { echo "Usage: make install PREFIX=DIR   (the top directory of the disc image)"; exit 2; }
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(abspath $(PREFIX))" --strip

# The benchmark: the program against the raw engine and cp at three collection
# sizes, offscreen; synthetic collections are cached in bench/cache.
.PHONY: bench
bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bench/vantry-bench

# The scripted session under Valgrind's memcheck (a few minutes; not part of CI):
# fails on a memory error or a definite leak outside third-party code.
.PHONY: valgrind-session
valgrind-session: build
	$(call install_missing,valgrind)
	cmake --build $(BUILD) -j$(JOBS) --target test_scripted_session
	tools/valgrind-session.sh $(BUILD)
