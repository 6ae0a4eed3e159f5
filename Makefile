# The commands a person types. Everything else is CMake's.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLVANE_WERROR=ON
# Seconds each fuzz target runs: under make test, and under make fuzz.
FUZZ_TEST_SECONDS ?= 15
FUZZ_SECONDS ?= 600
# Any sanitizer report fails the test that made it; leaks of other libraries
# are listed, with reasons, in tests/lsan.supp.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

PREFIX ?= /usr/local
INSTALLED = $(BUILD)/installed-files.txt

.PHONY: deps build run test bench fuzz fuzz-build clean install uninstall package

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/kolvane

# Every test, then all of them again on a build with AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, then each fuzz target briefly.
test: build fuzz-build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKOLVANE_SANITIZE=ON -DKOLVANE_CIPHER_ONLY=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(SANITIZER_ENV) ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TEST_SECONDS)

# The fuzz targets, with clang's libFuzzer, in a build directory of their own.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DKOLVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The marks benchmark runs three times, not five: its pass on 1 MiB of one
# character takes about 40 s a run.
bench:
	@scripts/install-deps.sh bench
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DKOLVANE_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target kolvane_bench kolvane_peer_bench kolvane_pass_bench kolvane_marks_bench kolvane_picture_bench
	$(BENCH_BUILD)/bench/kolvane_bench
	$(BENCH_BUILD)/bench/kolvane_peer_bench
	$(BENCH_BUILD)/bench/kolvane_pass_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	$(BENCH_BUILD)/bench/kolvane_marks_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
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
