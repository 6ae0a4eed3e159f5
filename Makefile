# The commands a person types. The builds themselves are the presets in
# CMakePresets.json; BUILD and the others choose their directories, and
# CMAKE_FLAGS adds to a preset's settings.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=
# Seconds each fuzz target runs: under make test, and under make fuzz.
FUZZ_TEST_SECONDS ?= 15
FUZZ_SECONDS ?= 600

PREFIX ?= /usr/local
INSTALLED = $(BUILD)/installed-files.txt

.PHONY: deps configure build run test bench fuzz fuzz-build clean install uninstall package

deps:
	@scripts/install-deps.sh

configure: deps
	cmake --preset default -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program, not the tests.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target kolvane
	$(BUILD)/app/kolvane

# Every test, then all of them again on a build with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then each fuzz target briefly.
test: build fuzz-build
	ctest --preset default --test-dir $(BUILD) -j $(JOBS)
	cmake --preset sanitize -B $(ASAN_BUILD) $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --preset sanitize --test-dir $(ASAN_BUILD) -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

# The fuzz targets, with clang's libFuzzer, in a build directory of their own.
fuzz-build: deps
	cmake --preset fuzz -B $(FUZZ_BUILD) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench:
	@scripts/install-deps.sh bench
	cmake --preset bench -B $(BENCH_BUILD) $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/kolvane_bench
	$(BENCH_BUILD)/bench/kolvane_search_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BENCH_BUILD)/bench/kolvane_trial_bench
	$(BENCH_BUILD)/bench/kolvane_peer_bench
	$(BENCH_BUILD)/bench/kolvane_pass_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BENCH_BUILD)/bench/kolvane_marks_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BENCH_BUILD)/bench/kolvane_picture_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

# PREFIX, and DESTDIR for a staged install; uninstall removes what install listed.
install: build
	scripts/install.sh $(BUILD) $(PREFIX) $(INSTALLED)

uninstall:
	scripts/uninstall.sh $(INSTALLED)

# build/kolvane_<version>_<arch>.deb
package: build
	cmake --build $(BUILD) --target package

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
