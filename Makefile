# Oradel: `make run` builds and starts the editor, `make test` builds and runs every test.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
FILE ?=

APT_PACKAGES := build-essential cmake pkg-config git \
	libgtk-3-dev libwebkit2gtk-4.1-dev libboost-dev nlohmann-json3-dev \
	libcurl4-openssl-dev libsodium-dev libbrotli-dev libssl-dev uuid-dev \
	libgtest-dev libgmock-dev libbenchmark-dev libmd4c-dev clang clang-format libclang-rt-14-dev \
	minisign chromium chromium-driver webkit2gtk-driver \
	xvfb xauth xclip dbus-x11 at-spi2-core procps iproute2 util-linux jwm libxtst-dev stress-ng

.PHONY: all deps page native build run test check check-page native-only check-native test-checks test-native test-page test-e2e test-e2e-browser test-e2e-window \
	test-sessions test-sanitize test-main-lane test-under-load bench clean

all: build

# Installs only what is missing, so repeated runs stay fast.
deps:
	@missing=$$(for p in $(APT_PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@command -v node >/dev/null || (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm)
	@for d in page e2e bench; do \
	  if [ ! -f $$d/node_modules/.package-lock.json ] || [ $$d/package-lock.json -nt $$d/node_modules/.package-lock.json ]; then \
	    (cd $$d && npm ci --no-audit --no-fund); \
	  fi; \
	done

page: deps
	cd page && npm run build

native: page
	cmake -S . -B $(BUILD) -DORADEL_PAGE_DIST=$(CURDIR)/page/dist
	cmake --build $(BUILD) -j $(JOBS)

build: native

run: build
	./$(BUILD)/oradel $(FILE)

# Each stage of make test notes its time here; the times are printed at the end.
STAGE_LOG = $(CURDIR)/$(BUILD)/test-stages.log
TIMED = bash $(CURDIR)/tools/checks/timed.sh $(STAGE_LOG)
# Inside make test everything is built once beforehand: the lanes build nothing.
BUILT ?=
NEEDS_BUILD = $(if $(BUILT),,build)
NEEDS_DEPS = $(if $(BUILT),,deps)
NEEDS_PAGE = $(if $(BUILT),,page)

# Lint, layout and the platform seam; the layout check fails on the files that
# differ from the formatters' settings.
test-checks: $(NEEDS_DEPS)
	$(TIMED) lint bash -c 'cd page && npx eslint .'
	$(TIMED) layout tools/checks/format.sh --strict
	$(TIMED) platform-seam tools/checks/platform_includes.sh

test-page: $(NEEDS_DEPS)
	$(TIMED) page-unit bash -c 'cd page && npx vitest run'

test-native: $(NEEDS_BUILD)
	$(TIMED) native bash -c 'cd $(BUILD) && ctest --output-on-failure -j $(JOBS)'

# One file alone: make test-e2e FILE=e2e/window/cross_selection.test.mjs (the
# file starts the engine it tests: headless Chromium or the real window).
test-e2e: $(NEEDS_BUILD)
	$(TIMED) e2e bash e2e/run.sh $(CURDIR)/$(BUILD) $(if $(FILE),$(abspath $(FILE)),all)
test-e2e-browser: $(NEEDS_BUILD)
	$(TIMED) e2e-browser bash e2e/run.sh $(CURDIR)/$(BUILD) browser
test-e2e-window: $(NEEDS_BUILD)
	$(TIMED) e2e-window bash e2e/run.sh $(CURDIR)/$(BUILD) window

# The quick loop: the checks make test runs first, the page unit tests and the
# native tests not labelled slow, side by side. The page's bundle is built only
# when there is none: the native tests do not read the page's sources.
check: deps native-only
	@$(MAKE) --no-print-directory -j 3 --output-sync=target BUILT=1 STAGE_LOG=/dev/null test-checks test-page check-native
# The page alone, without a native build: lint, layout, seam and unit tests.
check-page: deps
	@$(MAKE) --no-print-directory -j 2 --output-sync=target BUILT=1 STAGE_LOG=/dev/null test-checks test-page
# The native build with the page bundled as it is.
native-only: $(if $(wildcard page/dist/index.html),,page)
	cmake -S . -B $(BUILD) -DORADEL_PAGE_DIST=$(CURDIR)/page/dist >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
check-native:
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE slow

# Random editing sessions in Chromium and in the real window, more and longer
# than the fixed seeds of test-e2e: make test-sessions SEEDS=1-500 STEPS=40
SEEDS ?= 1-100
STEPS ?= 32
test-sessions: build
	cd e2e && SESSION_SEEDS=$(SEEDS) SESSION_STEPS=$(STEPS) ORADEL_BUILD=$(CURDIR)/$(BUILD) ORADEL_BIN=$(CURDIR)/$(BUILD)/oradel \
	  ORADEL_ROOT=$(CURDIR) xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 \
	  page/editor/sessions.test.mjs window/sessions.test.mjs

# The native tests once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# any report ends the test with a failure. Warnings stay warnings there: the
# instrumentation leads g++'s flow analysis to false alarms the plain build has not.
SANITIZE_BUILD ?= build-asan
SANITIZE_FLAGS := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SANITIZE_TARGETS := base_tests ide_tests ide_guard_tests os_tests pty_tests workspace_tests plugin_tests app_core_tests
test-sanitize: $(NEEDS_PAGE)
	cmake -S . -B $(SANITIZE_BUILD) -DORADEL_PAGE_DIST=$(CURDIR)/page/dist -DORADEL_BENCH=OFF -DORADEL_WERROR=OFF \
	  -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
	$(TIMED) sanitize-build cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target $(SANITIZE_TARGETS)
	cd $(SANITIZE_BUILD) && $(TIMED) sanitize-tests env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -E '_NOT_BUILT|ide_reader_fuzz|PluginGtkUi'

# Three lanes side by side, each stage's output shown whole when it ends: the
# checks, unit tests and window tests one after another; the headless Chromium
# and endpoint tests; the sanitizer tree's build and its tests.
test: build
	@rm -f $(STAGE_LOG)
	@rc=0; $(MAKE) --no-print-directory -j 3 --output-sync=target BUILT=1 \
	  test-main-lane test-e2e-browser test-sanitize || rc=$$?; \
	bash tools/checks/stage_times.sh $(STAGE_LOG); exit $$rc
test-main-lane:
	$(MAKE) --no-print-directory -j 1 BUILT=1 test-checks test-page test-native test-e2e-window

# The whole test run with every core kept busy by niced load.
test-under-load: deps
	bash tests/under_load.sh

# perf splits the web process's time by thread in the workspace benchmark.
bench: build
	@dpkg-query -W -f='$${Status}\n' linux-perf 2>/dev/null | grep -q '^install ok installed' || \
	  (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends linux-perf)
	bash bench/run.sh $(CURDIR)/$(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) page/dist
