# The commands a person types. Everything else is CMake's.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_WERROR=ON

.PHONY: deps build run test bench clean

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/kolvane

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKOLVANE_SANITIZE=ON -DKOLVANE_CIPHER_ONLY=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	@scripts/install-deps.sh bench
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKOLVANE_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS) --target kolvane_bench kolvane_peer_bench kolvane_pass_bench kolvane_marks_bench
	$(BUILD)/bench/kolvane_bench
	$(BUILD)/bench/kolvane_peer_bench
	$(BUILD)/bench/kolvane_pass_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BUILD)/bench/kolvane_marks_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
