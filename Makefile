# The two set-up commands: `make run` builds and starts Quorb, `make test` builds and runs every test.
BUILD_PACKAGES := cmake make g++ libncurses-dev ncurses-term nettle-dev
TEST_PACKAGES := $(BUILD_PACKAGES) libgtest-dev libgmock-dev tmux python3
CLANG_PACKAGES := $(TEST_PACKAGES) clang libclang-rt-14-dev libbenchmark-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60

.PHONY: run build test bench clang fuzz clean

build:
	@tools/ensure-packages $(BUILD_PACKAGES)
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORB_TESTS=OFF
	cmake --build build -j $(JOBS)

# Quorb starts in run/, which holds its settings and creatures; the examples join them there, but
# never over a file of the same name.
run: build
	@mkdir -p run
	cp build/quorb.hlp run/
	cp -n examples/* run/
	cd run && ../build/quorb

test:
	@tools/ensure-packages $(TEST_PACKAGES)
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DQUORB_SANITIZE=ON -DQUORB_TESTS=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench:
	@tools/ensure-packages $(BUILD_PACKAGES) libbenchmark-dev tmux python3
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORB_TESTS=OFF -DQUORB_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	cd build-bench && ctest -L bench --verbose | grep -v "^[0-9]*: Test command"

# The whole tree (tests and benchmarks too) built by clang as released, warnings in src/ as errors.
clang:
	@tools/ensure-packages $(CLANG_PACKAGES)
	CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DQUORB_TESTS=ON -DQUORB_BENCH=ON -DQUORB_WERROR=ON
	cmake --build build-clang -j $(JOBS)

# The fuzz targets, each run for FUZZ_SECONDS.
fuzz:
	@tools/ensure-packages $(CLANG_PACKAGES)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORB_FUZZ=ON -DQUORB_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS)
	tools/run-fuzz build-fuzz/tests/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-test build-bench build-clang build-fuzz
