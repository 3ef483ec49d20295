# Two entry points: `make run` builds and starts the emulator, `make test`
# builds the sanitizer configuration and runs every test.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

# `make test CXX=clang++` tests with Clang (CC follows CXX unless given).
# Each compiler has its own test directory, so that neither reuses a cache
# the other made. WERROR=1 turns every warning into an error.
ifneq ($(origin CXX),default)
ifeq ($(origin CC),default)
CC := $(if $(findstring clang,$(CXX)),clang,gcc)
endif
COMPILERS := -DCMAKE_C_COMPILER=$(CC) -DCMAKE_CXX_COMPILER=$(CXX)
endif
TEST_DIR := build/test$(if $(findstring clang,$(CXX)),-clang)
WERROR_FLAG = -DVEXO_WERROR=$(if $(filter 1 ON on yes,$(WERROR)),ON,OFF)

.PHONY: all run build test-build test test-bench-build release-build test-release bench bench-check configs deps clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF -DVEXO_BUILD_RUN_SET=ON
	$(CMAKE) --build build/release -j $(JOBS)

# One run of the ZN test set $(SYSTEM).zip in build/release/roms, one of the
# nine roots the build writes there (coh1000a coh1000c coh1000t coh1000w
# coh1001l coh1002e coh1002m coh1002v coh3002c; the empty system when the
# build has no such set yet): in a window when there is a display, else
# five headless seconds. The run's files go to build/release; ARGS adds
# options after the defaults, so they win.
SYSTEM ?= coh1002m
run: build
	cd build/release && SYSTEM=$(SYSTEM) bash ../../scripts/run.sh vexo roms $(ARGS)

# `make test-build` stops after the build.
test-build: deps
	$(CMAKE) -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_SANITIZE=ON $(COMPILERS) $(WERROR_FLAG)
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)

# The benchmarks compiled in the tree of `make test-build`, over the libraries
# it has built, with its compiler; nothing is run. Only the benchmark program
# is built, and the tree keeps the benchmarks from then on.
test-bench-build:
	$(CMAKE) -S . -B $(TEST_DIR) -DVEXO_BUILD_BENCH=ON
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS) --target vexo_benchmarks

# A test that sets no time limit of its own fails after 15 minutes, so that
# a hung test ends the run instead of stalling it.
test: test-build
	cd $(TEST_DIR) && ctest --output-on-failure --timeout 900 -j$(JOBS)

# The second test pass: Clang at -O2 with the assertions live as in the test
# build, no sanitizers; the benchmarks are built in the same tree.
RELEASE_TEST_DIR := build/test-clang-release
release-build: deps
	$(CMAKE) -S . -B $(RELEASE_TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS_RELEASE=-O2 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXO_BUILD_BENCH=ON $(WERROR_FLAG)
	$(CMAKE) --build $(RELEASE_TEST_DIR) -j $(JOBS)

test-release: release-build
	cd $(RELEASE_TEST_DIR) && ctest --output-on-failure --timeout 900 -j$(JOBS)

# Every benchmark of that tree once, as briefly as it allows: none may crash
# or report an error. No figure is judged.
bench-check: release-build
	bash bench/check.sh $(RELEASE_TEST_DIR)/bench/vexo_benchmarks

# Every configuration: GCC or Clang, Release or RelWithDebInfo, sanitizers on
# or off, each built into build/configs and tested, with a table at the end.
# CONFIGS names some of them (gcc-release-plain, clang-relwithdebinfo-san...).
configs:
	JOBS=$(JOBS) WERROR=$(if $(filter 0 OFF off no,$(WERROR)),0,1) bash scripts/check-configs.sh $(CONFIGS)

bench: deps
	$(CMAKE) -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF -DVEXO_BUILD_BENCH=ON
	$(CMAKE) --build build/bench -j $(JOBS) --target vexo_benchmarks
	./build/bench/bench/vexo_benchmarks $(ARGS)

# `make fuzz` builds the libFuzzer targets with Clang and fuzzes each for
# FUZZ_SECONDS; `make fuzz-check` replays the kept inputs and a short run.
FUZZ_SECONDS ?= 600
FUZZ_DIR ?= build/fuzz
.PHONY: fuzz fuzz-build fuzz-check

# The fuzz targets are built as fuzzers usually are, at -O1 with line tables
# only: a crash's backtrace names every file and line, and the tree takes a
# seventh less processor time to build than at -O2 with full debug
# information.
FUZZ_FLAGS := -O1 -gline-tables-only
fuzz-build: deps
	$(CMAKE) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(FUZZ_FLAGS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_FLAGS)" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXO_BUILD_FUZZ=ON $(WERROR_FLAG)
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS) --target vexo_fuzzers

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh long $(FUZZ_DIR)

fuzz-check: fuzz-build
	bash fuzz/run.sh regress $(FUZZ_DIR)

clean:
	rm -rf build
