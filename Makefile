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

clean:
	rm -rf build
