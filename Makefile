# Front door. `make` builds a release, `make test` a sanitized build and runs every test (the
# fuzzers too, briefly), `make fuzz` the fuzzers, `make bench` the benchmarks, `make demo` the
# hub on the sample content.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all release test fuzz bench demo deps clean

all: release

deps:
	@bash scripts/install-deps.sh

release: deps
	cmake -S . -B build/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSPROUT_TESTS=OFF
	cmake --build build/release -j $(JOBS)

test: deps
	cmake -S . -B build/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DSPROUT_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
	python3 scripts/check_includes.py build/test/sprout_targets.txt
	cmake --build build/test -j $(JOBS)
	cd build/test && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz
	cd build/fuzz && ctest --output-on-failure -j 2

# The fuzzers need clang's libFuzzer; only the parsers and the engine are built (docs/fuzzing.md).
fuzz: deps
	cmake -S . -B build/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DSPROUT_TESTS=OFF -DSPROUT_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS) --target sprout_fuzzers

bench: deps
	cmake -S . -B build/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSPROUT_TESTS=OFF -DSPROUT_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	bash bench/run.sh build/bench

demo: release
	bash scripts/demo.sh build/release

clean:
	rm -rf build out
