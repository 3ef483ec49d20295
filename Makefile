# Two entry points: `make run` builds and starts the emulator, `make test`
# builds the sanitizer configuration and runs every test.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all run build test bench deps clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	$(CMAKE) -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF
	$(CMAKE) --build build/release -j $(JOBS)

run: build
	./build/release/vexo $(ARGS)

test: deps
	$(CMAKE) -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXO_SANITIZE=ON
	$(CMAKE) --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j$(JOBS)

bench: deps
	$(CMAKE) -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXO_BUILD_TESTS=OFF -DVEXO_BUILD_BENCH=ON
	$(CMAKE) --build build/bench -j $(JOBS) --target vexo_benchmarks
	./build/bench/bench/vexo_benchmarks $(ARGS)

# `make fuzz` builds the libFuzzer targets with Clang and fuzzes each for
# FUZZ_SECONDS; `make fuzz-check` replays the kept inputs and a short run.
FUZZ_SECONDS ?= 600
FUZZ_DIR ?= build/fuzz
.PHONY: fuzz fuzz-build fuzz-check

fuzz-build: deps
	$(CMAKE) -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXO_BUILD_FUZZ=ON
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS) --target vexo_fuzzers

fuzz: fuzz-build
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh long $(FUZZ_DIR)

fuzz-check: fuzz-build
	bash fuzz/run.sh regress $(FUZZ_DIR)

clean:
	rm -rf build
